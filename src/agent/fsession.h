#pragma once
// TfrmSession: the processes of one server, the last statement the chosen one sent, and
// ending it. Every read and the KILL run on a second session of the owner's login, opened
// for that one use; the owner's own session and its transaction are never touched.
#include "agent/monitorconn_sql.h"
#include "shell/qvforms.h"

class QAction;
class QComboBox;
class QMenu;
class QSplitter;
class QToolButton;
class Query;
class ServerWindowConnections;
class TfrmMain;
class TqvCommandBar;
class TqvListView;

class TfrmSession final : public TqvForm {
    Q_OBJECT
public:
    // The monitor of AOwner's connection, shown and filled; Database empty lists every
    // database. An open monitor of that connection comes forward instead (SilentAbort).
    static TfrmSession* Create(TfrmObject& AOwner, const QString& Database);
    ~TfrmSession() override;

    void Reload(QObject* Sender) override;
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    QMenu* MergedMenu() const override { return mnuSession; }

    void cmbDBNameChange();
    // Fills the statement pane for the selected process; a second session that cannot be
    // opened reaches the caller.
    void ShowInputBuffer();
    // Asks, then ends the selected process on a session of its own and refreshes; a refused
    // KILL reaches the caller after the refresh.
    void actKillExecute();
    void btnUserClick(QToolButton* clicked);

    TqvCommandBar* tolCmd = nullptr;
    QAction* actKill = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;
    QToolButton* btnUser = nullptr;
    QToolButton* btnBG = nullptr;
    QComboBox* cmbDBName = nullptr;
    QComboBox* Cmbdatabase = nullptr;
    QSplitter* spl1 = nullptr;
    TqvListView* lstSession = nullptr;
    TqvListView* lstCursor = nullptr;
    QMenu* mnuSession = nullptr;
    QMenu* popSession = nullptr;
    QMenu* popCursor = nullptr;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    explicit TfrmSession(TfrmObject& owner);
    void createActions();
    void createLayout();
    void connectSignals();
    void applyCaptions();
    void actKillUpdate();
    [[nodiscard]] MonitorConnection openSecondSession() const;
    [[nodiscard]] QString selectedCaption() const;

    ServerWindowConnections* m_connections = nullptr;
    int m_listHeight = 0;   // the process list's height, from GUI\SESSION until the first show
};

// The process list given the records of the list statement's open result, in one change.
void FillSessionList(TqvListView& list, Query& q);

// Registers "actAdminSession" (the current connection, every database) and the object
// tree's "actSession" (the node's database).
void InstallSessionMonitor(TfrmMain& main);
