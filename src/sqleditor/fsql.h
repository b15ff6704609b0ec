#pragma once
// TfrmSQL: the window in which the user writes T-SQL and runs it batch by batch on the
// connection chosen in its own connection box. Each result set gets a page of its own, the
// info messages of a run a page after them, and statements with :NAME parameters take their
// values from the bind-variable grid.
#include "controls/rdata_host.h"
#include "platform/db/dbquery.h"
#include "shell/iexecutewindow.h"
#include "shell/qvforms.h"
#include "sqleditor/rmemo.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPainter;
class QPlainTextEdit;
class QShowEvent;
class QSplitter;
class QStyleOptionViewItem;
class QTabWidget;
class QToolBar;
class QToolButton;
class TfraData;
class TfraExplan;
class TfraSQLBuild;
class TqvStringGrid;
struct SqlBatch;

class TfrmSQL final : public TqvForm, public IDataFrameHost, public IExecuteWindow, public IMemoFrameHost {
    Q_OBJECT
public:
    // Builds the window on the main window's current connection; AOwner gives the caption
    // until the connection box has found its entry.
    explicit TfrmSQL(TfrmObject& AOwner);
    ~TfrmSQL() override;
    // Builds and shows a window.
    static TfrmSQL* Create(TfrmObject& AOwner);
    // A new window on AOwner with text as its whole text, its plan button down, run at once:
    // it shows the plan of text.
    static TfrmSQL* ShowPlanFor(TfrmObject& AOwner, const QString& text);

    // Runs the editor's text (or its selection with partial execution on): the "use" line
    // of the database box, then each batch between "go" lines. A failure of the "use" step
    // reaches the caller; batch errors are shown and may let the run go on; a statement
    // whose parameters the grid does not show yet ends the run silently after filling it.
    void actExecExecute();
    // actExec's own road: a failure of the "use" step is shown.
    void actExecClick();
    // Whether the text is a query (the data frame opens it).
    [[nodiscard]] bool IsSelectStatement(const QString& Text) const;
    // No parameters: the grid goes. Otherwise the grid shows their names; unchanged names
    // bind the typed values as wide strings, anything else asks for values and throws
    // SilentAbort.
    void BindParams(Params& params);

    void ShowResultArea(bool Visible);
    void ShowParamGrid(bool Visible);
    void ResetSelectionMode();

    // The connection box: re-points the window to the chosen connection, refills the
    // database box and sets the caption.
    void cmbDBNameSelect();
    // The set of connections changed: the box follows the main window's; the window closes
    // when its connection is gone.
    void DBChange(QObject* Sender) override;
    // F5 outside the editor reaches the window as the main window's reload: it runs too.
    void Reload(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // The history and file commands and the builder's buttons belong to other parts of the
    // window; until one is connected its action stays disabled.
    void SetCommandHandler(QAction* action, std::function<void()> handler);

    // IExecuteWindow: F5 in the editor.
    [[nodiscard]] bool ExecuteEnabled() const override;
    void Execute() override { actExecClick(); }
    // IDataFrameHost
    [[nodiscard]] TDataHostKind DataHostKind() const override { return TDataHostKind::SQLWindow; }

    // The window's parts.
    QToolBar* tolCmd = nullptr;
    QToolBar* tolOption = nullptr;
    QWidget* pnlName = nullptr;
    QComboBox* cmbDBName = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QWidget* pnlSQL = nullptr;
    QWidget* pnlBuild = nullptr;
    QSplitter* splParam = nullptr;
    TqvStringGrid* grdParam = nullptr;
    TfraMemo* fraMemo = nullptr;
    QSplitter* splResult = nullptr;
    QTabWidget* pagData = nullptr;
    QWidget* tabData = nullptr;
    TfraData* fraData = nullptr;
    QTabWidget* pagExplan = nullptr;
    QWidget* tabExplan = nullptr;
    TfraExplan* fraExplan = nullptr;   // the plan page's frame
    QPlainTextEdit* txtMessage = nullptr;   // the messages page, in pagData only after a run that produced one
    QMenu* mnuTool = nullptr;
    QMenu* MergedMenu() const override { return mnuTool; }
    Query qrySQL;

    QAction* actExec = nullptr;
    QAction* actPrev = nullptr;
    QAction* actNext = nullptr;
    QAction* actLog = nullptr;
    QAction* actOpen = nullptr;
    QAction* actSave = nullptr;
    QAction* actExit = nullptr;
    QAction* actInsTable = nullptr;
    QAction* actDelTable = nullptr;
    QAction* actHideResult = nullptr;
    QAction* btnShowDesign = nullptr;
    QAction* btnExplan = nullptr;

    // The builder pane (fsql_design.cpp): shown with half its height for the builder, which
    // then reads the editor's text; RebuildDesign reads it again after a load when shown.
    TfraSQLBuild* fraBuild = nullptr;
    void ShowDesignPane(bool Visible);
    void RebuildDesign();

    // State of the last run, for the history commands and tests.
    int FLog = -1;
    [[nodiscard]] const QList<QPointer<TfraData>>& fraDatas() const { return m_fraDatas; }
    [[nodiscard]] int FSQLCount() const { return m_sqlCount; }
    [[nodiscard]] int FTab() const { return m_tab; }

    // History and script files (fsql_history.cpp, fsql_files.cpp).
    // Older (actPrev) and newer (actNext) history entries, and the history dialog (actLog).
    void actPrevExecute();
    void actNextExecute();
    void actLogExecute();
    // The editor gets the files' texts one after the other, sorted by path ignoring case.
    // Every file is read before the editor changes: a file that cannot be read throws
    // TextFileError and leaves the editor as it was.
    void OpenFiles(const QStringList& paths);
    // The editor's lines into path, in the options' encoding without a byte-order mark.
    // Throws TextFileError; the old file stays whole on failure.
    void SaveToFile(const QString& path) const;
    void actOpenExecute();
    void actSaveExecute();
    // Files dropped on the window: OpenFiles, a failure told to the user.
    void DropFiles(const QStringList& paths);

signals:
    // The editor got the text of a history entry or of files; the builder pane rebuilds its
    // design from it when it is shown.
    void EditorTextLoaded();

protected:
    void ReleaseForClose() override;
    // A window closed on its own while the user's BEGIN TRAN is open says so: the
    // transaction and its locks stay with the connection, not with this window.
    void closeEvent(QCloseEvent* event) override;
    bool FormKeyDown(QKeyEvent* event) override;
    void FormActivate() override;
    void showEvent(QShowEvent* event) override;

private:
    struct RunState;
    class ExtraResultHost;

    void createActions();
    void createToolBar();
    QWidget* createNamePanel();
    void createLayout();
    void createMenu();
    void connectSignals();
    void applyImages();
    void FormCreateSteps();
    void fillConnectionBox();
    void updateExecEnabled();

    // Execution steps (fsql_exec.cpp).
    // Every result's edit not yet posted goes to the server before a run or the close
    // frees the results; false when the user stays with an edit that could not be posted.
    [[nodiscard]] bool postResultEdits();
    void resetResults();
    void runBatches(RunState& run);
    // True when the run must stop.
    bool ExecuteBatch(RunState& run, const QString& text);
    bool batchFailed(RunState& run, const QString& message);
    // The text a failure of the run is told by: a lost session's names the connection.
    [[nodiscard]] QString failureText(const DbError& e) const;
    // After every batch: the connection's transaction state follows the server's. True when
    // the batch ended the transaction and may have rolled it back (SyncAfterBatch).
    bool syncTransaction(const QString& batch, const QString& failure);
    TfraData* frameForBatch();
    TfraData* newResultFrame();
    [[nodiscard]] IDataFrameHost* extraResultHost() const;
    void placeResult(TfraData* frame);
    // The next page, 結果2 on, with the frame and, when given, a widget above it.
    void addResultPage(TfraData* frame, QWidget* above);
    // A result set (rowCount -1, with the server's text when its rows failed to come) or a
    // statement's row count that a batch returned after its first result set.
    struct LaterResult {
        std::vector<FieldDef> fields;
        RowStore rows;
        QString failure;
        qint64 rowCount = -1;
    };
    [[nodiscard]] static bool hasResultSet(const std::vector<LaterResult>& later);
    void placeLaterResults(std::vector<LaterResult>& later);
    void reportRowCounts(RunState& run, std::vector<LaterResult>& later);
    void collectMessages(const Query& query);
    void showMessages();
    void finishRun();

    // History (fsql_history.cpp): the execution's step writes a changed text as the newest
    // entry; creation writes both index files. Failures go to the message panel and the
    // run's messages, never stop the run.
    void writeHistory();
    void writeHistoryIndexes();
    void createHistoryCommands();
    void createFileCommands();   // fsql_files.cpp
    void loadHistoryEntry(const QString& fileName);
    void showLoadedText(const QString& text);
    void reportHistoryProblem(const QString& text);

    // Plan mode (fsql_plan.cpp): the plan page, and the run lines explained instead of run.
    void createPlanPage();
    void runPlan(const QStringList& runLines);

    // The bind-variable grid (fsql_bind.cpp).
    void createParamGrid();
    void grdParamSelectCell(int col);
    void drawParamCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option) const;

    std::vector<QPointer<QWidget>> m_boxForms;   // the connection window of each cmbDBName entry
    QList<QPointer<TfraData>> m_fraDatas;
    QList<QPointer<TfraData>> m_heldFrames;   // the later result sets of the last run's batches
    int m_sqlCount = 0;
    bool m_isFirstSelect = false;
    int m_tab = 0;
    int L_nResultTabHeight = 0;
    QStringList m_messages;
    std::unique_ptr<ExtraResultHost> m_extraHost;
    bool m_shown = false;
    bool m_closeTold = false;
    // The editor was changed before files replaced its text: the loaded text counts as
    // changed for the history, as the editor's own flag no longer says so.
    bool m_historyPending = false;
};
