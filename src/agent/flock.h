#pragma once
// TfrmLock: the locks a server holds now, with the last statement of the process that holds
// the chosen one (the lock page), and lock events read from trace files (the statistics
// page). The lock page reads on a second session of the owner's logon for each refresh and
// each selection, never on the owner's session.
#include "shell/qvforms.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QRadioButton;
class QTimeEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class Query;
class ServerWindowConnections;
class TfrmMain;
class TqvCommandBar;
class TqvListView;

class TfrmLock final : public TqvForm {
    Q_OBJECT
public:
    // The monitor of AOwner's connection on its lock page, shown and filled; Database empty
    // lists every database. An open monitor of that connection comes forward instead
    // (SilentAbort).
    static TfrmLock* Create(TfrmObject& AOwner, const QString& Database);
    ~TfrmLock() override;

    // Refills the lock list. A second session that cannot be opened is told and the list
    // keeps its rows.
    void Reload(QObject* Sender) override;
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    QMenu* MergedMenu() const override { return mnuLock; }

    void cmbConnectionChange();
    void pagObjectChange();

    // ---- the statistics page (flock_stats.cpp) ----------------------------------------
    // Counts the lock events of the trace files modified at or after the threshold, on the
    // owner's connection; only while the page shows.
    void actExecExecute();
    // Chooses the trace folder.
    void actSelectFolderExecute();
    // The lock events and statements of the selected statistics row's objects.
    void ShowLockDetail();
    // The selected details' statements, each with a "go" line, to the clipboard.
    void mnuSQLCopyClick();
    void actExcelExecute();
    void actCopyExecute();
    // The statement of the process of the selected lock; a deselection keeps the pane.
    void lstLockSelectItem();

    TqvCommandBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actSelectFolder = nullptr;
    QAction* actReload = nullptr;
    QAction* actExit = nullptr;
    QComboBox* cmbConnection = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QTabWidget* pagObject = nullptr;
    QWidget* tabLock = nullptr;
    QWidget* tabStats = nullptr;
    QSplitter* splLock = nullptr;
    TqvListView* lstLock = nullptr;
    TqvListView* lstCursor = nullptr;
    QMenu* mnuLock = nullptr;
    QMenu* popCursor = nullptr;

    QDateEdit* dtpFromDate = nullptr;
    QTimeEdit* dtpFromTime = nullptr;
    QRadioButton* rdoAll = nullptr;
    QRadioButton* rdoLock = nullptr;
    QRadioButton* rdoDeadLock = nullptr;
    QCheckBox* chkShowSysObj = nullptr;
    TqvListView* lstLockStats = nullptr;
    TqvListView* lstLockDetail = nullptr;
    QWidget* tolLockDetail = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QMenu* popLockHistory = nullptr;
    QAction* mnuSQLCopy = nullptr;

protected:
    bool FormCloseQuery() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit TfrmLock(TfrmObject& owner);
    void createActions();
    void createLayout();
    void connectSignals();
    void applyCaptions();
    [[nodiscard]] bool lockPageShown() const;
    void createStatsPage();
    void connectStatsSignals();
    void updateDetailActions();
    void fitSqlColumn();
    // The trace files at or after the pickers' threshold; the folder dialog when the local
    // folder is missing (false: the user cancelled).
    [[nodiscard]] bool traceFiles(QStringList& names);

    ServerWindowConnections* m_connections = nullptr;
};

// The lock list given the records of the lock statement's open result in one change, without
// the rows of the session ownId.
void FillLockList(TqvListView& list, Query& q, int ownId);

// Registers "actAdminLock" (the current connection, every database) and the object tree's
// "actLock" (the node's database).
void InstallLockMonitor(TfrmMain& main);
