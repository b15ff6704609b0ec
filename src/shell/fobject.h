#pragma once
// The object list window: one per server connection. It owns the connection (through its
// TdmSQLServer), reads what the other windows need to know about the session, registers
// the connection in the main window and offers the shared SQL helpers of the connection.
#include "core/qvsub_options.h"
#include "platform/db/dberror.h"
#include "shell/iobjectlistwindow.h"
#include "shell/shell_sql.h"
#include "shell/iqvform.h"
#include "shell/fobject_model.h"
#include "shell/fobject_tree_model.h"
#include "shell/objactions_model.h"
#include "shell/typededits.h"

#include <QAction>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Connection;
class Query;
class QComboBox;
class QMdiSubWindow;
class QMenu;
class QMimeData;
class QSplitter;
class QStringListModel;
class QTimer;
class QToolBar;
class QToolButton;
class TdmSQLServer;
class TfrmMain;
class TqvListView;
class TqvTreeNode;
class TqvTreeView;
struct TqvListItem;
struct ObjectListLayout;
struct ObjectListReadFailure;

class TfrmObject : public QWidget, public IObjectListWindow, public IQvForm {
    Q_OBJECT
public:
    // Opens the connection of a logon and returns the window, shown in the main window and
    // entered in its connection box. SID is the database to start in ("" for the login's
    // default), UserID the login ("" for Windows authentication). Throws DbError when the
    // connection cannot be opened, and whatever a later step throws; nothing of the
    // window, its connection or its connection-box entry stays behind then. Without a
    // connection a new ODBC one is made; tests hand in a scripted one.
    static TfrmObject* Create(TfrmMain& main, const QString& SID, const QString& UserID, const QString& Password,
                              const QString& Server, std::unique_ptr<Connection> connection = nullptr);
    ~TfrmObject() override;

    TdmSQLServer* dmSQLServer() const { return m_dm; }
    TfrmMain& mainForm() const { return m_main; }

    // ---- what the windows of the connection read --------------------------------------
    int DBVer() const override { return m_dbVer; }
    int g_DBVer() const { return m_dbVer; }
    bool IsAzure() const override { return m_isAzure; }
    // The major version the server itself reports (GetDBVersion), never the forced one: what
    // the server accepts, where a statement has a form per version. 99 when unknown.
    int ServerVer() const;
    // DBVer, IsAzure and ServerVer: what the catalog texts and builders of the connection's
    // windows read.
    ServerKind serverKind() const { return ServerKind{m_dbVer, m_isAzure, ServerVer()}; }
    QString g_UserID;        // the login as the server names it
    QString g_Password;
    QString g_Server;
    QString g_DataBase;      // the database the session works in
    QString g_User;          // the database user of the session there
    QString g_Schema;        // that user's default schema
    bool g_Win_Attest = false;
    int MYSID = 0;           // the session id, 0 when unknown
    int Disp = 0;            // tree display mode: 0 all databases, 1 the logon database, 2 chosen
    QString FViewType;       // prefix of the stored list column widths (set by the list filling)
    QPointer<QWidget> FieldWindow;
    bool Fragment_flg = false;
    bool Fragment_Gflg = false;

    // " (2)" and on when an open connection had this one's text first (see
    // TfrmMain::AddConnection), else nothing: what captions add to the connection's label so
    // that the user can tell the windows of two such logons apart. The label the workspace
    // and the recent objects keep stays GetConnectInfo.
    QString ConnectionSuffix() const { return ConnectionNumberSuffix(m_connectionNumber); }
    // The label with the database, and the suffix: the connection's entry in the main
    // window's box, and so what every caption, question, refusal and status word about the
    // connection names it by (the first logon's text reads as its label alone).
    QString ConnectionCaption() const { return GetConnectInfo(QString(), QString(), true) + ConnectionSuffix(); }

    // ---- IObjectListWindow --------------------------------------------------------------
    QString GetConnectInfo(const QString& Schema, const QString& ObjectName, bool IsAddDB) const override;
    int ObjectCount() const override;
    int SelectedObjectCount() const override;
    void SetCommandList() override;
    void SetReportList() override;
    void UserCommandClick(const QString& caption) override;
    void ReportClick(const QString& caption, int outputType) override;

    // ---- IQvForm ------------------------------------------------------------------------
    // Asks the windows this one owns, the last opened first; the first refusal keeps all open.
    // Then the question about the connection's open transaction and the edits being typed in
    // its grids: the answer is only kept, for CarryOutClose, so that a Cancel at a later box
    // finds every edit typed and the transaction as it was. The edits are listed first
    // (PrepareClose), before any window asks.
    void PrepareClose() override;
    bool CloseQuery() override;
    // Writes or drops the edits being typed, then ends the connection's transaction as the
    // answer to CloseQuery said (commit or roll back the user's levels); AutoTran's own
    // transaction is committed by the close itself. A refused write stops the close, told.
    bool CarryOutClose() override;
    void CloseStopped() override;

    // ---- shared SQL helpers ------------------------------------------------------------
    // Runs one batch as written (no parameters: colons and braces go to the server as they
    // stand). Server errors reach the caller.
    void ExecuteSQL(const QString& SQLText);
    // The same, handing each info message of the batch (PRINT, progress, completion lines)
    // to onMessage as the driver hands it over.
    void ExecuteSQL(const QString& SQLText, const DbMessageCallback& onMessage);
    // Runs one batch of a command that changes the server (a rename, a drop, a switch) as
    // one unit: in a transaction of its own, or under a savepoint of the one the server
    // holds. A failure or a stop at Esc takes all of it back, and its text says so and what
    // the server then holds. Not for statements SQL Server refuses inside a transaction
    // (ALTER DATABASE, BACKUP and the like).
    void ExecuteChange(const QString& SQLText);
    // Runs a script batch by batch at its "go" lines (a repeat count runs a batch that many
    // times). Without IgnoreError the first failing batch ends the script with its error;
    // batches already run stay done. With IgnoreError every error is dropped.
    void ExecuteSQL(const QStringList& SQLText, bool IgnoreError);
    // The shared general query, open on the result; valid until its next user.
    Query& OpenSQL(const QString& SQLText);
    // The same with the :NAME markers bound by position to ParamData, as wide strings.
    // More values than markers is an error.
    Query& OpenSQL(const QString& SQLText, const QStringList& ParamData);
    [[nodiscard]] QString Use(const QString& DataBase) const;
    // The window's own query of an index's key columns (the index maintenance of servers
    // before 9 reads it between its statements).
    [[nodiscard]] Query& qryIdxCol() const;
    [[nodiscard]] QString VerStr(int Version, const QString& S1, const QString& S2) const;
    [[nodiscard]] QString GetCurrentSchema() const { return g_Schema; }
    // The list fillers: ListData is emptied and filled; server errors reach the caller.
    void GetDatabase(QStringList& ListData);
    void GetUser(QStringList& ListData, const QString& Database, bool IsGrant);
    void GetObject(QStringList& ListData, const QString& Database, const QString& Schema, const QString& ObjectType);
    void GetFileGroup(QStringList& ListData);
    void GetDataType(QStringList& ListData, int ObjType);
    void GetCollationType(QStringList& ListData);

    // The window of ObjectType for the object (an empty name: a new one), owned by this
    // window, through the opener its library registered; nullptr when none is registered,
    // the code has no window, or building it failed or found the window already open.
    QWidget* OpenObject(int ObjectType, const QString& DataBase, const QString& Schema, const QString& ObjectName,
                        TOpenMode OpenMode, bool ShowRefObject, int DefTopRecord, const QString& ParentObject);

    // An empty window of that kind in the session's database and schema.
    void NewObject(int ObjType) override;
    // "新規作成(&N)" and the kind items: the type code the sender carries in its data.
    void actNewExecute(const QAction* sender);
    // Opens every selected list item as the open mode option says, or on the given page,
    // in list order until Esc: each is entered in the recent objects and deselected.
    // defTopRecord above 0 replaces the record count of a data page.
    void OpenSelectedObjects();
    void OpenSelectedObjects(TOpenMode mode, int defTopRecord = 0);
    // Asks a record count, then opens the selection on the data page with it.
    void actOpenDataTopExecute();
    // Opens each selected object that has a dependency page on that page; the first window
    // that cannot be built (or is already open) ends the loop, the rest staying selected.
    void actCrossExecute();
    // Opens the run window of each selected procedure or function (other objects are only
    // deselected), and a new synonym window aimed at each selected object; the loop ends as
    // actCrossExecute's does.
    void actExecExecute();
    void actSynonymExecute();
    // Hands every selected object to the bulk-copy window.
    void actLoadExecute();

    // Refills the list (the main window's reload command).
    void Reload();
    void ReloadRequest() override { RefillList(); }
    // Reload for the user's commands: an error is shown, not thrown.
    void RefillList();
    // Copies the main window's command-holder keys onto the window's commands of the same
    // names.
    void SetShortCut() override;

    // ---- object menu (fobject_menu.cpp) -------------------------------------------------
    QMenu* MergedMenu() const override { return m_mnuObject; }
    QMenu* mnuObject() const { return m_mnuObject; }
    QMenu* mnuNew1() const { return m_mnuNew1; }
    QMenu* mnuIndexFragment() const { return m_mnuIndexFragment; }
    // The object menu's commands by action name ("actOpen", "actDelete", "actCopy", ...).
    [[nodiscard]] QAction* ObjectAction(const QString& name) const;
    // Most commands on the selected objects live in other libraries; each registers here at
    // program start, and its item stays disabled until then. The opening commands are the
    // window's own.
    using ObjectCommand = std::function<void(TfrmObject& window)>;
    static void SetObjectCommand(const QString& actionName, ObjectCommand command);
    // Refines the items' state after the window's own rule (a command is on when it is there
    // and, unless it needs none, objects are selected).
    using ObjectMenuUpdate = std::function<void(TfrmObject& window)>;
    static void SetObjectMenuUpdate(ObjectMenuUpdate update);
    // Runs a user command by its name on this window's connection (and selection); until one
    // is registered UserCommandClick does nothing.
    using UserCommandRunner = std::function<void(TfrmObject& window, const QString& name)>;
    static void SetUserCommandRunner(UserCommandRunner runner);
    // Runs a report definition (its menu item's caption and tag) for the selected objects;
    // until one is registered ReportClick does nothing.
    using ReportCommand = std::function<void(TfrmObject& window, const QString& definition, int tag)>;
    static void SetReportCommand(ReportCommand command);
    // The bulk-copy window, opened with the selected objects ("BCP(&L)"); the item stays
    // disabled until one is registered.
    using BulkLoadOpener = std::function<void(TfrmObject& window, const QList<BulkLoadItem>& objects)>;
    static void SetBulkLoadOpener(BulkLoadOpener opener);
    [[nodiscard]] static bool HasBulkLoadOpener();
    // What decides the menu now: the selection, the tree, the server and the menus' contents.
    [[nodiscard]] ObjectMenuInputs objectMenuInputs() const;
    // The level of the tree's current node, -1 without one.
    [[nodiscard]] int listTreeLevel() const;
    void mnuObjectClick();
    // The new-object items a server of this version offers.
    void mnuNew1Click();

    // The window's parts, for the tree, list and workspace code and for tests.
    TqvTreeView* lstTree() const { return m_lstTree; }
    TqvListView* lstObject() const { return m_lstObject; }
    QComboBox* cmbTree() const { return m_cmbTree; }
    QComboBox* cmbFind() const { return m_cmbFind; }
    QWidget* pnlFind() const { return m_pnlFind; }
    QToolButton* btnTree1() const { return m_btnTree1; }
    QToolButton* btnTree2() const { return m_btnTree2; }
    QToolButton* btnLevel0() const { return m_btnLevel0; }
    QToolButton* btnLevel1() const { return m_btnLevel1; }
    QToolButton* btnShowFragment() const { return m_btnShowFragment; }
    QToolButton* FTaskButton() const;
    QMenu* mnuCommand() const { return m_mnuCommand; }
    QMenu* mnuReport() const { return m_mnuReport; }
    // The list is being refilled: its change event must not reach the status line.
    bool listFilling() const { return m_listFilling; }
    // The last refill lost reads it told the user of; the status line says so.
    bool ListReadFailed() const override { return m_listReadFailed; }
    QMenu* popTree() const { return m_popTree; }
    QWidget* pnlTree() const { return m_pnlTree; }
    QSplitter* spl1() const { return m_splitter; }

    // ---- object tree (fobject_tree.cpp) -------------------------------------------------
    // Rebuilds the tree from the server's databases, the display mode and the options. The
    // object list is not refilled. A failure to list the databases reaches the caller.
    void ShowTree();
    // ShowTree for the user's commands: a failure is told, not thrown.
    void ShowTreeTold();
    // The tree's order as its buttons say.
    [[nodiscard]] TreeOrder treeOrder() const;
    // The node the tree popup was last opened on; null after a rebuild.
    [[nodiscard]] TqvTreeNode* FRSelected() const { return m_frSelected; }
    // The popup's commands by action name ("actLogon", "actNew", "actUser", ...).
    [[nodiscard]] QAction* TreeAction(const QString& name) const;
    void btnTreeClick();
    void btnLevel0Click();
    void btnLevel1Click();
    // A choice of the display-mode box (its item index).
    void cmbTreeChange(int index);
    // Sets FRSelected and the popup items for the selected node.
    void popTreePopup();
    void actLogonExecute();
    void actNewExecute();

    // The tree popup's database commands open windows of other libraries; each registers
    // here at program start, and its item stays disabled until then. The command gets the
    // window and the database of the popup's node.
    using TreeCommand = std::function<void(TfrmObject& window, const QString& database)>;
    static void SetTreeCommand(const QString& actionName, TreeCommand command);

    // Refills the list for the selected tree node without the find box's name condition:
    // the objects a source search looks through.
    void RefillForGrep() { ShowObject(true); }

    // GUI\OBJECT: window state (only while this is the main window's only child), size in
    // the normal state and the tree's width.
    void LoadLayout();
    void SaveLayout();

protected:
    TfrmObject(TfrmMain& main, std::unique_ptr<Connection> connection);
    // Create's road on a window already built (a derived one in tests).
    static TfrmObject* Open(TfrmObject* window, const QString& SID, const QString& UserID, const QString& Password,
                            const QString& Server);

    // Refills the list from the catalog for the selected node; IsGrep leaves the find box out.
    virtual void ShowObject(bool IsGrep);
    // Refills the main window's workspace pane; ignoreThis leaves this window's entries out
    // (it is closing).
    virtual void ShowWorkSpace(bool ignoreThis);

    void closeEvent(QCloseEvent* event) override;

private:
    void createLayout();
    void createToolBar();
    void createFindPanel();
    void setUpTree();
    void connectTreeSignals();
    void lstTreeChange();
    // RefillList's road, for the search's refill too.
    void refillTold(bool IsGrep);
    void fillTree(const ObjectTreeNode& server);
    void runTreeCommand(const QString& actionName);
    void Connect(QString SID, QString UserID, const QString& Password, const QString& Server);
    void SetConnectionParams(const QString& SID, const QString& UserID, const QString& Password,
                             const QString& Server);
    void ReadSessionFacts(QString& SID, QString& UserID, const QString& Server);
    void MoveToSessionDatabase(QString& SID, const QString& UserID);
    void ApplyViewOptions();
    void CreateTaskButton(const QString& UserID, const QString& Server);
    void Abandon();
    void FormActivate();
    void FormClose();
    // A transaction begun by the user's own BEGIN TRAN is never ended without asking: commit,
    // roll back, or keep the window (false); AutoTran's is committed only after the user was
    // told. Only asks: the answer goes to m_closeEnd.
    bool askCloseTransaction();
    // The same for a connection found lost (`why` the driver's text): nothing can be written
    // or committed there, so the close offers only to go, dropping the edits being typed.
    bool askCloseLost(TypedEdits typed, const QString& why);
    // Commits what is open as the window closes; returns the status text saying what it
    // committed ("" for nothing).
    QString CommitOnClose();
    void WriteCloseSettings();
    void CloseOwnedWindows();
    // The first column of the first row of sql; nullopt for no row or a server error.
    std::optional<QString> sessionValue(const QString& sql);
    void fillSorted(QStringList& ListData, const std::function<void(QStringList&)>& read);
    void fillInOrder(QStringList& ListData, const QString& sql);
    // The list refill's steps.
    void StoreListWidths();
    void BuildListLayout(const ObjectListLayout& layout);
    bool CheckFragmentPermission(const QString& database);
    void CollectFragmentation(const QString& database);
    void InstallListDrawing();
    void createObjectMenu();
    QAction* createListAction(const QString& name);
    void connectListKeys();
    [[nodiscard]] bool commandAvailable(const QString& name) const;
    void runObjectCommand(const QString& name);
    // The launchers' walk over the selection, in list order until Esc, with progress; each
    // item is deselected once handled. The step names in failureText the window it is about
    // to build; the first window that fails (or is already open) ends the walk, its item and
    // those after it staying selected, and a failure other than a silent abort is shown.
    using LaunchStep = std::function<void(const TqvListItem& item, QString& failureText)>;
    void launchForSelection(const LaunchStep& step);
    QMimeData* dragData(const QList<int>& rows) const;
    // Renames the object of a list row on the server; the server's text when it refuses.
    std::optional<QString> RenameListItem(int row, const QString& newName);
    // The refill's reads; a read the server refuses goes to failures, the others go on.
    // allDatabases: the list is of every database.
    void FillList(bool IsGrep, QList<ObjectListReadFailure>& failures, bool& allDatabases);
    void FillFromStatement(const QString& sql, const ObjectListLayout& layout, bool toggleDown, const QString& typed,
                           bool& stopped);

    TfrmMain& m_main;
    TdmSQLServer* m_dm = nullptr;                 // owned by the main window
    std::unique_ptr<Query> m_qryObject;
    std::unique_ptr<Query> m_qryExec;
    std::unique_ptr<Query> m_qryIdxFragment;
    std::unique_ptr<Query> m_qryIdxCol;
    std::unique_ptr<Query> m_qryFragmentPerms;
    int m_dbVer = 99;
    mutable int m_serverVer = -1;   // read when first asked after a forced version
    bool m_isAzure = false;
    bool m_inConnectionBox = false;
    int m_connectionNumber = 1;   // of the connection box entry
    bool m_closed = false;
    // What the close question decided for the user's levels of the transaction, and the status
    // text saying what CarryOutClose ended (kept for the close to show last).
    enum class CloseEnd { Keep, Commit, Rollback };
    CloseEnd m_closeEnd = CloseEnd::Keep;
    // The edits being typed in the connection's grids, and whether the answer writes them
    // (before the transaction ends) or drops them.
    enum class TypedEnd { Keep, Write, Drop };
    TypedEnd m_closeTyped = TypedEnd::Keep;
    TypedEdits m_closeEdits;
    QString m_closeEnded;
    bool m_closeRolledBack = false;
    // The close was answered for a lost connection: it commits nothing as the window goes.
    bool m_closeLost = false;
    QPointer<QMdiSubWindow> m_sub;
    QPointer<QAction> m_taskAction;               // the task button, held by the task bar

    QToolBar* m_pnlTool = nullptr;
    QToolButton* m_btnTree1 = nullptr;
    QToolButton* m_btnTree2 = nullptr;
    QToolButton* m_btnLevel0 = nullptr;
    QToolButton* m_btnLevel1 = nullptr;
    QComboBox* m_cmbTree = nullptr;
    QWidget* m_pnlTree = nullptr;
    TqvTreeView* m_lstTree = nullptr;
    QMetaObject::Connection m_treeChange;        // detached while the tree is rebuilt
    QTimer* m_treeChangeDelay = nullptr;
    QMenu* m_popTree = nullptr;
    TqvTreeNode* m_frSelected = nullptr;         // a node of the current tree, or null
    QSplitter* m_splitter = nullptr;
    QWidget* m_pnlFind = nullptr;
    QToolButton* m_btnWhere = nullptr;
    QToolButton* m_btnGrep = nullptr;
    QComboBox* m_cmbFind = nullptr;
    QToolButton* m_btnShowFragment = nullptr;
    TqvListView* m_lstObject = nullptr;
    QMenu* m_mnuCommand = nullptr;
    QMenu* m_mnuReport = nullptr;
    QMenu* m_mnuObject = nullptr;
    QMenu* m_mnuNew1 = nullptr;
    QMenu* m_mnuIndexFragment = nullptr;
    QHash<QString, QAction*> m_objectActions;
    QStringList m_listWidthValues;   // where each column of the list's layout keeps its width
    QString m_listKind;              // the kind the list shows ("%" for all), empty when none
    bool m_listFilling = false;
    bool m_refilling = false;
    bool m_listReadFailed = false;
    // A refill asked for while a loop over the list's selection held it (true: for the
    // search), run once the loop has ended.
    std::optional<bool> m_refillAfterWalk;
};

// Tells every child window of the main window, in its child order, that the set of open
// connections changed.
void BroadcastDBChange(TfrmMain& main);

// "データを開く(件数指定)": asks a record count starting from value, with the box "既定値にする"
// bound to makeDefault. False on cancel, value and makeDefault unchanged then.
bool AskRecordCount(QString& value, bool& makeDefault);
