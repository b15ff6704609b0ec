#pragma once
// TfrmUserList: the security principals of one connection, one kind per tab (logins, users,
// schemas, database roles, server roles) over one shared list, for one database or all of
// them. From the list the principals' windows open, new ones are started, their scripts go
// to files and they are dropped in batches. A server-level window: it carries its own
// connection and database boxes. The rules live in fusrlist_model, the queries in
// fusrlist_sql.
#include "objects/common/scriptwriter_sql.h"
#include "platform/db/dbquery.h"
#include "security/fusrlist_model.h"
#include "shell/qvforms.h"

class QAction;
class QComboBox;
class QIODevice;
class QLabel;
class QMenu;
class QTabWidget;
class ServerWindowConnections;
class TfrmMain;
class TqvCommandBar;
class TqvListView;

class TfrmUserList final : public TqvForm {
    Q_OBJECT
public:
    // The list on AOwner's connection, on the login tab; Database chooses the database box's
    // entry (empty: the connection's database). SilentAbort when the window of that
    // connection is open already (it comes to the front).
    static TfrmUserList* Create(TfrmObject& AOwner, const QString& Database);
    ~TfrmUserList() override;

    [[nodiscard]] UserListTab ActiveTab() const;
    void SetActiveTab(UserListTab tab);
    [[nodiscard]] QWidget* TabPage(UserListTab tab) const;

    // Refills the list of the active tab: one pass per database of the box with "(すべて)"
    // on the tabs that list one database, else one.
    void Reload(QObject* Sender) override;
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    [[nodiscard]] QMenu* MergedMenu() const override { return mnuObject; }

    // The text of qryObject for the active tab, the server and Database.
    void SetQuerySQL(const QString& Database);
    // A principal's permission script into Stream (users, database roles, logins; nothing for
    // schemas and server roles). Never throws: a failure comes back as the result.
    ScriptWriteResult OutputResource(int ObjectType, const QString& Database, const QString& Schema,
                                     const QString& ObjectName, QIODevice& Stream);

    void actNewExecute();
    void actOpenExecute();
    void actScriptExecute();
    void actDeleteExecute();
    void cmbConnectionChange();
    void pagUsrListChange();
    // The commands' states for the tab, the server and the selection.
    void UpdateActions();

    TqvCommandBar* tolCmd = nullptr;
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actScript = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QMenu* mnuObject = nullptr;
    QTabWidget* pagUsrList = nullptr;
    TqvListView* lstObject = nullptr;
    QComboBox* cmbConnection = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QLabel* lblDatabase = nullptr;
    Query qryObject;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    explicit TfrmUserList(TfrmMain& main);
    void createActions();
    void createLayout();
    void connectSignals();
    void applyCaptions();
    void fillDatabaseBox();
    void applyTabStates();
    void placeList();
    void readPass(const QString& database, const UserListSession& session);
    [[nodiscard]] UserListSession session() const;

    ServerWindowConnections* m_connections = nullptr;
    QWidget* m_pages[kUserListTabCount] = {};
    bool m_opening = false;   // inside Create: a failed database list keeps the window shut
};

// Registers the main window's "ユーザー情報(&U)" and the object list tree's command of the
// same name (on a database node: that database chosen).
void InstallUserListWindow(TfrmMain& main);
