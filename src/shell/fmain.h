#pragma once
#include "controls/qvimagelist.h"
#include "controls/qvmemo_prop.h"
#include "controls/qvstatusline.h"
#include "shell/fmain_start.h"

#include <QDateTime>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ILogonStep;
class IObjectListWindow;
class QAction;
class QComboBox;
class QLabel;
class QMimeData;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QUrl;
class TdmSQLServer;
class THTMLHelp;
class TqvPrintdata;
class TWorkSpaceList;
struct TqvWorkSpace;

// The multiple-document frame of the program: one child per connection and tool window.
// It owns the connection box, finds open windows by caption and keeps the status line.
class TfrmMain : public QMainWindow, public IStatusLine {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QMdiArea* mdiArea() const { return m_mdi; }
    // The program's help; F1 anywhere asks it for the focused control's topic.
    THTMLHelp* hlpMain() const { return m_hlpMain; }

    // The pictures of the program, indexed by object type code and command image index:
    // imgMain at 16 x 16 for trees, lists and window icons, imgButton at 20 x 20 for menus
    // and tool buttons, holding the same pictures at the same indexes.
    const TqvImageList& imgMain() const { return m_imgMain; }
    const TqvImageList& imgButton() const { return m_imgButton; }

    // The settings every SQL editor takes, loaded and saved with the options.
    TqvMemoProp& prpEditor() const { return SharedEditorProp(); }
    // The program's one page recorder: the print dialog records into it, printouts and
    // the preview read it.
    TqvPrintdata* prtData() const { return m_prtData; }

    // Connection box: one entry per object list window, in the order they connected. An
    // entry is its window, not its text: two logons with one login, server and database are
    // two entries with one text, which the lowest number no open one of them holds tells
    // apart (" (2)" after the second's text). Returns that number (1: the text alone).
    QComboBox* cmbDBName() const { return m_cmbDBName; }
    int AddConnection(QWidget* objectWindow, const QString& text);
    void RemoveConnection(QWidget* objectWindow);
    // Selects the entry of that object list window (none when it has none) without running
    // cmbDBNameChange, as a window does when it becomes active.
    void SelectConnection(const QWidget* objectWindow);

    // The object list window of entry index of the connection box (nullptr outside it), for
    // the windows that copy the box's entries with their windows.
    [[nodiscard]] QWidget* ConnectionFormAt(int index) const;
    // The entry of that object list window, -1 when it has none.
    [[nodiscard]] int ConnectionIndex(const QWidget* objectWindow) const;
    [[nodiscard]] QWidget* CurrentForm() const;
    // Brings a child window the user asked for to the front: restored when minimised, made
    // the active child, and the main window activated with it, so that the keyboard goes
    // to the child even when a box shown while it was built had taken the activation.
    void ShowChildWindow(QMdiSubWindow* sub);
    [[nodiscard]] QWidget* GetDBForm(const QString& ServerName) const;
    // The open child window of that class (or a derived one) with exactly that caption, the
    // last opened first; brought to the front when ShowWindow.
    [[nodiscard]] QWidget* FindWindow(const QMetaObject& AClass, const QString& ACaption, bool ShowWindow);
    template <class T>
    [[nodiscard]] T* FindWindow(const QString& ACaption, bool ShowWindow)
    {
        return qobject_cast<T*>(FindWindow(T::staticMetaObject, ACaption, ShowWindow));
    }

    void SetDefMessage() override;
    void SetLoopMessage(int NowCount, int MaxCount) override;
    // Any text on the message panel ("" clears it), shown at once.
    void SetMessage(const QString& text) override;
    [[nodiscard]] QString MessageText() const;
    [[nodiscard]] static QString DefMessageText(int count, int selected);
    [[nodiscard]] static QString LoopMessageText(int NowCount, int MaxCount);

    void cmbDBNameChange();
    void MenuUpdate();

    // The commands: every action by its name ("actEditCopy"), and the items of the menus and
    // tool bars by theirs ("mnuReload", "btnNewTable"). An item that carries a key of its own
    // is an action of its own that runs its command.
    [[nodiscard]] QAction* Action(const QString& name) const;
    [[nodiscard]] QAction* Item(const QString& name) const;
    // The popup menu of every SQL editor, and that of the task bar's buttons.
    QMenu* popEditor() const { return m_popEditor; }
    QMenu* popTask() const { return m_popTask; }

    // Windows of higher libraries open through these, registered at program start: with
    // the current connection's object list window, or nullptr for windows that need none.
    // An action whose opener is missing stays disabled.
    using WindowOpener = std::function<void(QWidget* currentForm)>;
    void SetWindowOpener(const QString& actionName, WindowOpener opener);
    [[nodiscard]] bool HasWindowOpener(const QString& actionName) const;

    // Every object list window copies the keys of the command holders into its commands.
    void SetShortCut();
    // Shows the active child window's own menu between the view and administration menus.
    void MergeChildMenu(QMdiSubWindow* sub);
    // Asks the current object list window for an empty definition window of that type.
    void btnNewClick(int objType);
    void mnuDisplayClick();
    // 1 to 6 show or hide pnlDB, pnlEdit, pnlTool, pnlAdmin, pnlNewObj, pnlTool2; 7 asks
    // and puts every bar back at its design place.
    void mnuToolClick(int tag);
    void ResetToolBars();
    void mnuWorkSpaceClick();
    void mnuTaskBarClick();
    void mnuStsbarClick();
    void mnuDispListClick();
    void mnuDispReportClick();
    // F5 and "最新の情報に更新(&R)": f5Key when the F5 key chose it. In an SQL editor the key
    // runs its window's execute (or compile) command; otherwise the active window reloads.
    void mnuReloadClick(bool f5Key);
    // The task bar's popup at pos (task bar coordinates): the button there activates its
    // window first; false when the popup was not shown.
    bool popTaskPopup(const QPoint& pos);
    void mnuCloseWindowClick();
    // A right click on the tool bars offers the "ツールバー" submenu.
    QMenu* createPopupMenu() override;

    // Finds the program files of the external SQL Server tools below SQLToolsDir and keeps
    // those that exist in the options, once: with MS_Cooperation on it changes nothing.
    void GetProgramPath();

    // The external tools: each asks first, then starts its program file detached in the
    // file's folder; a start that fails is told.
    void actViewMSExecute();
    void actViewMSProfilerExecute();
    void actViewMSDTSExecute();
    // What the program re-decides while idle: a tool is enabled while a connection is open
    // and its program file exists (Profiler not on Azure), and the report setup needs a
    // selection in the current object list.
    void UpdateIdleActions();

    // The window menu: tiling one above the other (Qt::Horizontal) or side by side,
    // minimising every child window (the last one first) and lining up the minimised ones.
    void TileWindows(Qt::Orientation orientation);
    void MinimizeAllWindows();
    void ArrangeIcons();
    void actHelpAboutExecute();

    // Rebuild the user-command and report menus from their documents and hand them on to
    // every object list window.
    void SetCommandList();
    void SetReportList();
    // Where a report type stands in the report item table (-1 unknown); the report library
    // sets it. Without it no report item carries an output type.
    void SetReportTypeLookup(std::function<int(const QString&)> typeIndex);
    [[nodiscard]] static QKeySequence ShortCutToKeySequence(int shortCut);

    // News check: when the news file named in the settings is newer than the news last
    // read, the news item is marked. The answer comes asynchronously.
    void SetInternetCheck(std::function<bool()> check);   // replaces the system's answer (tests)
    void prcCheckQVInfoUpdated();
    void mnuQvInfoClick();
    [[nodiscard]] bool NewsMarked() const;
    [[nodiscard]] bool NewsCheckRunning() const { return L_bCheckingQvInfo; }
    // A text value at the root of the program's settings ("" when missing); the web
    // addresses of the home page, FAQ and news live there.
    [[nodiscard]] static QString RootSetting(const QString& name);

    // A modeless dialog (find, replace) registers itself while it is open; application-wide
    // shortcuts of the main window are then ignored while it is the active window.
    void RegisterDialog(QWidget* dialog);
    void UnregisterDialog(QWidget* dialog);

    void LoadLayout();
    void SaveLayout();
    [[nodiscard]] static int ClampWorkSpaceSize(int stored, int clientExtent);

    // The logon road of the first paint; without one the window starts unconnected.
    void SetLogonStep(std::shared_ptr<ILogonStep> step);
    // The arguments the first paint reads; the process's own arguments unless set.
    void SetCommandLine(const QStringList& args);
    // False when that SQL history index file exists but could not be read at start: writing
    // the list back would replace entries that are still on disk.
    [[nodiscard]] bool SQLLogIndexWritable() const { return m_sqlLogIndexWritable; }
    [[nodiscard]] bool SQLLogFavoriteIndexWritable() const { return m_sqlLogFavoriteIndexWritable; }
    [[nodiscard]] bool FirstPaintDone() const { return m_firstPaintDone; }
    // True once the program has decided to end: object list windows then close without
    // asking their windows a second time.
    [[nodiscard]] bool ShuttingDown() const { return m_shuttingDown; }
    // The program is ending: set while every window is asked whether it may close, before
    // ShuttingDown; a window that refuses ends it.
    [[nodiscard]] bool Exiting() const { return m_exiting; }

    TWorkSpaceList* lstWorkSpace() const { return m_lstWorkSpace; }
    QToolBar* tolTask() const { return m_tolTask; }
    QMenu* mnuCommandMenu() const { return m_mnuCommandMenu; }
    QMenu* mnuReportMenu() const { return m_mnuReportMenu; }
    QMenu* mnuHelpHomePage() const { return m_mnuHelpHomePage; }
    const std::vector<QToolBar*>& toolBars() const { return m_bars; }
    int workSpaceAlign() const { return m_workSpaceAlign; }
    int workSpaceStyle() const { return m_workSpaceStyle; }
    // Each does nothing while the pane is hidden, and refills it when a child window is open.
    void mnuWorkSpaceTopClick();
    void mnuWorkSpaceBottomClick();
    void mnuWorkSpaceLeftClick();
    void mnuWorkSpaceRightClick();

    static constexpr int kAlignTop = 1, kAlignBottom = 2, kAlignLeft = 3, kAlignRight = 4;

    // Editing commands (fmain_edit.cpp): they act on the control with the keyboard focus and
    // are re-decided for it on focus changes, before their keys are matched and while idle.
    void UpdateEditActions();
    // Commit and rollback: offered with the auto-transaction option and a connection, and
    // whenever the current connection holds an open transaction.
    void UpdateTransactionActions();
    // The table-and-column window, opened with the database, schema and table that the
    // focused editor's selection or list item names (empty parts filled from the connection).
    using FieldWindowOpener = std::function<void(QWidget* currentForm, const QString& database,
                                                 const QString& schema, const QString& table)>;
    void SetFieldWindowOpener(FieldWindowOpener opener);
    // Told of every object the jump to definition opened, with the table of an index.
    using OpenedObjectHook = std::function<void(QWidget* currentForm, int objType, const QString& database,
                                                const QString& schema, const QString& name,
                                                const QString& parentObject)>;
    void SetOpenedObjectHook(OpenedObjectHook hook) { m_openedObjectHook = std::move(hook); }

    // ---- recent objects (fmain_recent.cpp) ------------------------------------------------
    // Puts the object at the front of the recent objects of the current connection, or of
    // the connection of objectListWindow, the window it was opened through. Call it after
    // every open, whether or not a window was built. Nothing happens without a connection.
    void RecentObjectCheck(int ObjectType, const QString& DataBase, const QString& Schema, const QString& ObjectName,
                           const QString& ParentObject);
    void RecentObjectCheck(QWidget* objectListWindow, int ObjectType, const QString& DataBase, const QString& Schema,
                           const QString& ObjectName, const QString& ParentObject);
    // The File menu opens: its recent-object submenu lists the current connection's newest
    // ten objects, and is disabled when it has none.
    void SetRecentObjectMenu();
    void mnuRecentObjectClick(QAction* Sender);

    // ---- workspace pane (fmain_workspace.cpp) ---------------------------------------------
    // Refills the pane from the stored workspace with the entries of the open connections,
    // leaving out those of EraseForm (a closing object list window) unless another open
    // window has its label.
    void ShowWorkSpace(QWidget* EraseForm);
    // Appends the objects not yet listed under the label of objectListWindow's connection;
    // when any was appended the workspace is saved (a failure told) and shown again.
    void AddObjectsToWorkSpace(QWidget* objectListWindow, const QList<TqvWorkSpace>& objects);
    // A drag is taken only from the object list of an open object list window.
    [[nodiscard]] bool lstWorkSpaceDragOver(QObject* Source) const;
    void lstWorkSpaceDragDrop(QObject* Source, const QMimeData* data);
    void lstWorkSpaceDblClick();
    void lstWorkSpaceEdited(int row, const QString& text);
    QMenu* popWorkSpace() const { return m_popWorkSpace; }
    void popWorkSpacePopup();
    void mnuWorkSpaceOpenDefineClick();
    void mnuWorkSpaceOpenSourceClick();
    void mnuWorkSpaceOpenDataClick();
    void mnuWorkSpaceOpenDataTopRecordClick();
    void mnuWorkSpaceExecClick();
    void mnuWorkSpaceRenameClick();
    void mnuWorkSpaceDeleteClick();
    void mnuWorkSpaceIconClick();
    void mnuWorkSpaceListClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    void closeOtherWindows();
    void createCommands();
    void createMenus();
    void createToolBarButtons();
    void createPopups();
    void connectToolCommands();
    void connectWindowCommands();
    void connectEditCommands();
    void connectEditCommandHandlers();
    void connectMacroCommands();   // fmain_macro.cpp
    void UpdateMacroActions();
    // The macro commands' keys belong to them inside an editor, whose own bindings would
    // take them first.
    bool claimMacroKey(QObject* watched, QEvent* event);
    void refreshEditActionsForKey(const QEvent* event);
    void jumpToDefinition();
    void endTransaction(bool commit);
    void readGridsAfterRollback(TdmSQLServer& dm);
    void logOff();
    void startLogonTool(const QString& toolName, const QString& program);
    void startTool(const QString& program, const QStringList& arguments);
    [[nodiscard]] QList<QMdiSubWindow*> minimizedWindows() const;
    void SetActionImages();
    void runOpener(const QString& actionName);
    void enableCommand(const QString& actionName, bool enabled);
    [[nodiscard]] QAction* addItem(QMenu* menu, const QString& itemName, const QString& actionName);
    [[nodiscard]] QAction* proxyItem(const QString& itemName, QAction* command, const QKeySequence& key,
                                     const QString& caption = QString());
    [[nodiscard]] QToolBar* bar(const QString& name) const;
    void updateWindowList();
    bool handleEditorKey(QObject* watched, QEvent* event);
    void createLayout();
    void connectSignals();
    void FormCreate();
    void FormPaint();
    void ReportDamagedSettings();
    bool FormCloseQuery();
    void FormClose();
    void LoadSQLLogIndexes();
    void SetHomePage();
    void mnuUserCommandClick(const QString& caption);
    void mnuReportClick(const QString& caption, int outputType);
    void forEachObjectList(const std::function<void(IObjectListWindow&)>& visit) const;   // last first
    void forEachObjectListInOrder(const std::function<void(IObjectListWindow&)>& visit) const;
    void SetExcelExt();
    [[nodiscard]] bool InternetConnected() const;
    void MarkNews(bool newer);
    void SetWorkSpaceAlign(int align);
    void SetWorkSpaceStyle(int style);
    void SetWorkSpaceSize(int size);
    void createWorkSpaceCommands();
    // Opens a remembered object through the object list window of its connection and enters
    // it in that connection's recent objects; false when that connection is not open.
    bool openRemembered(const TqvWorkSpace& entry, int openMode, int topRecord);
    void openWorkSpaceSelection(int openMode);
    void alignWorkSpace(int align);
    // Saves the workspace; a failure is told and answers false.
    bool saveWorkSpace();
    void purgeClosedConnections(QObject* gone);
    [[nodiscard]] std::vector<QMdiSubWindow*> childWindows() const;
    [[nodiscard]] static IObjectListWindow* objectList(QWidget* w);

    TqvImageList m_imgMain{QSize(16, 16)};
    TqvImageList m_imgButton{QSize(20, 20)};
    QMdiArea* m_mdi = nullptr;
    THTMLHelp* m_hlpMain = nullptr;
    TqvPrintdata* m_prtData = nullptr;
    QSplitter* m_splWorkSpace = nullptr;
    TWorkSpaceList* m_lstWorkSpace = nullptr;
    QMenu* m_popWorkSpace = nullptr;
    QToolBar* m_tolTask = nullptr;
    QComboBox* m_cmbDBName = nullptr;
    QLabel* m_pnlHint = nullptr;
    QLabel* m_pnlMiddle = nullptr;
    QLabel* m_pnlMessage = nullptr;
    QMenu* m_mnuCommandMenu = nullptr;
    QMenu* m_mnuReportMenu = nullptr;
    QMenu* m_mnuHelpHomePage = nullptr;
    QAction* m_mnuTB1 = nullptr;
    QAction* m_mnuTB2 = nullptr;
    QAction* m_mnuQvInfo = nullptr;
    QMenu* m_mnuToolbar = nullptr;
    QMenu* m_mnuWindow = nullptr;
    QPointer<QAction> m_mergedMenu;              // the active child window's menu in the bar
    QMenu* m_popEditor = nullptr;
    QMenu* m_popTask = nullptr;
    QAction* m_windowListStart = nullptr;        // separator before the list of child windows
    QHash<QString, QAction*> m_actions;
    QHash<QString, QAction*> m_items;
    QHash<QString, WindowOpener> m_openers;
    QTimer* m_idleTimer = nullptr;                // runs UpdateIdleActions
    bool m_reloadByF5 = false;                   // the reload item's key event is being handled
    std::vector<QToolBar*> m_bars;               // pnlDB, pnlEdit, pnlTool, pnlTool2, pnlAdmin, pnlNewObj
    std::vector<QPointer<QWidget>> m_dbForms;    // the window of each connection box entry
    QPointer<QWidget> m_dialog;                  // the registered modeless dialog
    std::shared_ptr<ILogonStep> m_logon;
    std::function<int(const QString&)> m_reportTypeIndex;
    std::function<bool()> m_internetCheck;
    OpenedObjectHook m_openedObjectHook;
    std::optional<QStringList> m_commandLine;
    int m_workSpaceAlign = kAlignBottom;
    int m_workSpaceStyle = 1;
    bool m_firstPaintDone = false;
    bool m_shuttingDown = false;
    bool m_exiting = false;
    bool m_layoutRestored = false;
    bool m_hookInstalled = false;
    bool m_sqlLogIndexWritable = true;
    bool m_sqlLogFavoriteIndexWritable = true;

    // News-page check state.
    bool L_bQvInfoInitCheck = false;
    bool L_bCheckingQvInfo = false;
    bool L_bExistNewQvInfo = false;
    bool L_bInternetConnected = false;
    bool L_bExistQvInfoUpFlg = false;

    // Receives the connection windows' destroyed signals. Declared last, so it is destroyed
    // first: the windows still open die with this frame's QWidget base, after every member
    // here is gone, and their last signals must find no receiver.
    QObject m_connectionWatch;
};
