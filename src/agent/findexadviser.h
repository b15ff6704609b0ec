#pragma once
// TfrmIndexAdviser: a statement, the indexes of the tables it reads with whether its plan
// uses them, and the indexes worth creating. The window holds the statement (with the SQL
// window's history), its connection and database, and the two trees; the analysis that fills
// them is installed by SetIndexAnalysis.
#include "agent/findexadviser_model.h"
#include "agent/findexadviser_sql.h"
#include "controls/qvmemo_assist.h"
#include "shell/iexecutewindow.h"
#include "shell/qvforms.h"

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QPushButton;
class QSplitter;
class TfrmMain;
class TqvCommandBar;
class TqvMemo;
class Params;
class TqvNumEdit;
class TqvStringGrid;
class TqvTreeNode;
class TqvTreeView;
class ServerWindowConnections;
class Connection;

class TfrmIndexAdviser final : public TqvForm, public IExecuteWindow, public ICodeAssistOwner {
    Q_OBJECT
public:
    // A new adviser on AOwner's connection, shown. Any number may be open. A refused
    // database list is told and throws SilentAbort; no window stays.
    static TfrmIndexAdviser* Create(TfrmObject& AOwner);
    ~TfrmIndexAdviser() override;

    // What 解析 runs: IndexAnalysis::run unless another is installed; nullptr puts it back.
    using Analysis = std::function<void(TfrmIndexAdviser&)>;
    static void SetIndexAnalysis(Analysis analysis);

    [[nodiscard]] bool ExecuteEnabled() const override;
    void Execute() override;
    // Puts a statement into the editor (the capture window's hand-over).
    void SetStatement(const QString& text);
    [[nodiscard]] QString Database() const;
    // Code assist in the editor, names resolved in the chosen database.
    void WMCodeAssist(int x, int y) override;
    // The schema unqualified names resolve to in the chosen database (GetDefaultSchema).
    [[nodiscard]] QString CodeAssistSchema();
    // The schema unqualified names resolve to in database: the connection's when it is the
    // connection's database, else the user's default schema read there (the connection then
    // stays in that database); the connection's on a failed read.
    [[nodiscard]] QString GetDefaultSchema(const QString& database);
    // A changed editor text becomes the newest entry of the SQL window's history (a failed
    // write is told on the status line); the text counts as unchanged afterwards.
    void StoreHistory();

    void actExecExecute();
    void actPrevExecute();
    void actNextExecute();
    void actLogExecute();
    void actOpenExecute();
    void actDeleteExecute();
    // The commands on the selected proposal (findexadviser_proposal.cpp).
    void actTestExecute();
    void actCreateExecute();
    void actNameChangeExecute();
    // The open of the selected index and the renaming of the selected proposal, as the user
    // starts them: a failure says what did not happen.
    void openSelectedIndex();
    void renameProposal();
    // 作成, テスト and 名前の変更: on while the focus is in the proposals or on their buttons
    // and the selected node is a proposal not yet created.
    void UpdateProposalActions();
    // Rebinds the window to the chosen connection and lists its databases; a refused list is
    // told and throws SilentAbort, and the analysis stays off while the list is empty.
    void cmbConnectionChange();
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    [[nodiscard]] int historyPosition() const { return m_history.position(); }

    // Asks the server for the estimated plan of the editor's statement in the chosen
    // database: the index operators into PlanIndexList, the statement's cost into PlanCost.
    // False when there was nothing to ask, the statement has parameter markers, the server
    // refused, or it did not answer with a plan (the user was told; the statement is sent only
    // after a harmless probe came back as a plan); switching the plan mode off afterwards
    // throws on failure.
    bool ExecutePlan();
    // The parameter step of a capture: without parameters the value grid stays hidden.
    void CheckBind(const Params& params);
    [[nodiscard]] PlanCapture& capture() { return m_capture; }

    TqvCommandBar* tolCmd = nullptr;
    QAction* actExec = nullptr;
    QAction* actPrev = nullptr;
    QAction* actNext = nullptr;
    QAction* actLog = nullptr;
    QAction* actExit = nullptr;
    QAction* actCreate = nullptr;
    QAction* actTest = nullptr;
    QAction* actNameChange = nullptr;
    QAction* mnuOpen = nullptr;
    QAction* mnuDelete = nullptr;
    QComboBox* cmbConnection = nullptr;
    QComboBox* cmbDatabase = nullptr;
    TqvNumEdit* txtColCount = nullptr;
    TqvMemo* txtSQL = nullptr;
    QSplitter* splParam = nullptr;
    TqvStringGrid* grdParam = nullptr;
    TqvTreeView* lstIndex = nullptr;
    TqvTreeView* lstNewIndex = nullptr;
    QMenu* popIndex = nullptr;
    QMenu* popNewIndex = nullptr;
    QPushButton* btnCreate = nullptr;
    QPushButton* btnTest = nullptr;
    QWidget* pnlColCount = nullptr;
    QWidget* pnlSQL = nullptr;
    QWidget* pnlIndex = nullptr;
    QWidget* pnlNewIndex = nullptr;
    QSplitter* splIndex = nullptr;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    explicit TfrmIndexAdviser(TfrmObject& owner);
    void createActions();
    void createLayout();
    QWidget* createTreePane(const QString& name, TqvTreeView*& tree, const QString& first, const QString& last);
    void connectSignals();
    void applyCaptions();
    void loadHistoryEntry(const QString& fileName);
    void showLoadedText(const QString& text);
    void txtColCountChange();
    void updateIndexPopup();
    // The selected node when it is an index of the current-index tree.
    [[nodiscard]] TqvTreeNode* selectedIndexNode() const;
    // The selected node when it is a proposal not yet created.
    [[nodiscard]] TqvTreeNode* selectedNewProposal() const;
    void connectProposalSignals();
    // The cost of the editor's statement by a new capture; nullopt when the capture refused
    // (told), or when switching the plan mode off failed (told here) unless goOnAfterError,
    // which makes that an empty cost.
    std::optional<QString> testCost(bool goOnAfterError);
    // The main window's commit after a test, on the adviser's connection, once the user
    // agreed that it commits the transaction's other changes too.
    void commitAfterTest();
    // ExecutePlan's steps from the use line to the plan rows; server errors propagate.
    bool capturePlan(Connection& connection, const QString& text);

    ServerWindowConnections* m_connections = nullptr;
    AdviserHistoryWalk m_history;
    PlanCapture m_capture;
    QMetaObject::Connection m_focusWatch;
};

// Registers "actToolIndexAdviser" (a new adviser on the current connection).
void InstallIndexAdviser(TfrmMain& main);
