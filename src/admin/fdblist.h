#pragma once
// TfrmDbList: the databases of one server connection with their owner, creation time, state,
// user count and collation, and the server-level commands on the selected ones (new, open,
// copy on Azure, script output, delete, online, offline, backup, detach, shrink). A
// server-level window: its own connection box with every connection, one window per
// connection key. Texts and reads live in fdblist_build and fdblist_load.
#include "admin/fdblist_build.h"
#include "shell/qvforms.h"

class QAction;
class QComboBox;
class QMenu;
class ServerWindowConnections;
class TqvCommandBar;
class TqvListView;

class TfrmDbList final : public TqvForm {
    Q_OBJECT
public:
    // Opens the list for AOwner's connection; an open window of the same key comes forward
    // and the call ends in SilentAbort.
    static TfrmDbList* Create(TfrmObject& AOwner);
    ~TfrmDbList() override;

    // Reads the list again: a failing read is told and keeps the rows read so far.
    void Reload(QObject* Sender) override;
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    QMenu* MergedMenu() const override { return mnuObject; }

    // The chosen entry becomes the main window's current connection and the list's.
    void cmbConnectionChange();
    // The commands' states for the selection and the connection.
    void UpdateActions();

    void actNewExecute();
    void actOpenExecute();
    void actCopyExecute();
    void actScriptExecute();
    void actDeleteExecute();
    void actOnlineExecute();
    void actOfflineExecute();
    void actBackupExecute();
    void actDetachExecute();
    void actShrinkExecute();

    [[nodiscard]] DbListEnv listEnv() const;

    TqvCommandBar* tolCmd = nullptr;
    QComboBox* cmbConnection = nullptr;
    TqvListView* lstDataBase = nullptr;
    QMenu* mnuObject = nullptr;
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actCopy = nullptr;
    QAction* actScript = nullptr;
    QAction* actDelete = nullptr;
    QAction* actOnline = nullptr;
    QAction* actOffline = nullptr;
    QAction* actBackup = nullptr;
    QAction* actDetach = nullptr;
    QAction* actShrink = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;

protected:
    bool FormKeyDown(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit TfrmDbList(TfrmMain& main);
    void createActions();
    void createLayout();
    void connectSignals();
    void applyCaptions();
    [[nodiscard]] TfrmObject& owner() const;
    [[nodiscard]] bool logonIsMaster() const;
    // Online or offline of every selected database, then the list, the tree and the
    // transaction again.
    void setSelectedState(bool online);
    // Runs step over the selection (progress, Esc, the item deselected once done); the
    // first failure ends the walk and is thrown once the transaction is restarted.
    void walkCommitted(const std::function<void(int row)>& step);

    ServerWindowConnections* m_connections = nullptr;
};

// Registers "actAdminDatabase" and the tree's "actDatabase".
void InstallDatabaseList(TfrmMain& main);
