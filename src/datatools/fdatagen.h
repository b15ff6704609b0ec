#pragma once
// The test-data generator window: opened modally for one table or view on its owner's
// connection, it lists the columns with their set types. The column model and its catalog
// reads live in fdatagen_model and fdatagen_load; this window copies them to its controls.
#include "controls/qvmemo_assist.h"
#include "controls/rdata_host.h"
#include "datatools/fdatagen_build_values.h"
#include "datatools/fdatagen_doc_model.h"
#include "datatools/fdatagen_load.h"
#include "datatools/fdatagen_run_model.h"
#include "shell/qvforms.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QStackedWidget;
class QDateEdit;
class Connection;
class Params;
class Query;
class QEventLoop;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;
class TfraData;
class TfrmObject;
class TqvComboBox;
class TqvListView;
class TqvNumEdit;
class TqvUpDown;
class TqvMemo;
class TqvStringGrid;

// The key rows of an update (run or trial): typed as the edit road binds them, as text for the
// log, and the key columns' type names for the CAST of datetime and smalldatetime keys.
struct DataGenKeyRows {
    QStringList columns;
    std::vector<std::vector<QVariant>> values;
    std::vector<QString> texts;
    QStringList typeNames;
};

class TfrmDataGenerate final : public TqvForm, public IDataFrameHost, public ICodeAssistOwner {
    Q_OBJECT
public:
    // Opens the generator for DataBase.Schema.ObjectName on AOwner's connection and returns
    // when it closes. A missing object opens nothing; server errors pass to the caller after
    // the clean-up.
    static void ShowWindow(TfrmObject& AOwner, const QString& DataBase, const QString& Schema,
                           const QString& ObjectName);
    // Tests run their steps instead of the modal loop; an empty function restores the loop.
    using ModalRunner = std::function<void(TfrmDataGenerate&)>;
    static void SetModalRunner(ModalRunner runner);

    [[nodiscard]] const QList<TColParams>& ColParams() const { return m_columns; }
    [[nodiscard]] const DataGenKeys& Keys() const { return m_keys; }

    // The column list's rows as shown: a header click re-sorts them, each keeps its entry.
    [[nodiscard]] QList<DataGenListRow> ListRows() const;
    // The run's statements for the target table, or for tableName (a trial copy) in its schema;
    // the template files are read first.
    [[nodiscard]] QString GetInsertSQL(const QString& tableName = QString());
    [[nodiscard]] QString GetUpdateSQL(const QString& tableName = QString());
    // The link tables of the link columns, read whole on the owner's connection; a failing
    // read is raised with nothing left open.
    void OpenLinkQueries();
    void NextLinkRows(IDataGenRandom& random);
    void CloseLinkQueries();
    // Element `index` of each planned parameter for the run's row `row` (under its parent row
    // in parent mode): the link tables move on first.
    void SetParamValues(qint64 row, int index, const DataGenParamPlan& plan, Params& params, IDataGenRandom& random,
                        const QStringList* parentColumns = nullptr, const QStringList* parentRow = nullptr);
    [[nodiscard]] const DataGenLinkQueries& LinkQueries() const { return m_links; }

    QWidget* pnlName = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QComboBox* cmbSchema = nullptr;
    QLineEdit* txtName = nullptr;
    QPushButton* btnExec = nullptr;
    QPushButton* btnTest = nullptr;
    QPushButton* btnExit = nullptr;
    QTabWidget* pagGenerate = nullptr;
    QWidget* tabOption = nullptr;
    QWidget* tabLog = nullptr;
    // the mode
    QRadioButton* rdoNormal = nullptr;
    QRadioButton* rdoMaster = nullptr;
    QRadioButton* rdoUpdate = nullptr;
    QLabel* lblCount = nullptr;
    TqvNumEdit* txtCount = nullptr;
    QLabel* lblMasterTable = nullptr;
    TqvComboBox* cmbMasterDatabase = nullptr;
    TqvComboBox* cmbMasterSchema = nullptr;
    TqvComboBox* cmbMasterTable = nullptr;
    QLabel* lblCountFromTo = nullptr;
    QLabel* lblCountTilde = nullptr;
    TqvNumEdit* txtCountFrom = nullptr;
    TqvNumEdit* txtCountTo = nullptr;
    TqvMemo* txtWhere = nullptr;
    // the column list and its setting panel
    TqvListView* lstColumn = nullptr;
    QLabel* lblSetType = nullptr;
    QComboBox* cmbSetType = nullptr;
    QLabel* lblNull = nullptr;
    TqvNumEdit* txtNull = nullptr;
    TqvUpDown* updNull = nullptr;
    QStackedWidget* pagSetType = nullptr;
    QWidget* tabNone = nullptr;
    QWidget* tabNumber = nullptr;
    QWidget* tabVariable = nullptr;
    QWidget* tabMasterColumn = nullptr;
    QWidget* tabStr = nullptr;
    QWidget* tabDate = nullptr;
    QWidget* tabTemplate = nullptr;
    QWidget* tabIn = nullptr;
    QWidget* tabLinkColumn = nullptr;
    TqvNumEdit* txtNumFrom = nullptr;
    TqvNumEdit* txtNumTo = nullptr;
    QLabel* lblMarume = nullptr;
    TqvNumEdit* txtMarume = nullptr;
    QCheckBox* chkZeros = nullptr;
    QCheckBox* chkPrefix = nullptr;
    QLineEdit* txtPrefix = nullptr;
    TqvMemo* txtVariable = nullptr;
    QComboBox* cmbColumn = nullptr;
    QComboBox* cmbStrType = nullptr;
    QLabel* lblStrDigit = nullptr;
    QLineEdit* txtStrDigit = nullptr;
    QCheckBox* chkStrFull = nullptr;
    QComboBox* cmbDateType = nullptr;
    QDateEdit* dtpDateFrom = nullptr;
    QLabel* lblDateTilde = nullptr;
    QDateEdit* dtpDateTo = nullptr;
    QComboBox* cmbTemplate1 = nullptr;
    QLineEdit* txtTemplateSep = nullptr;
    QComboBox* cmbTemplate2 = nullptr;
    TqvStringGrid* grdIn = nullptr;
    TqvComboBox* cmbLinkDatabase = nullptr;
    TqvComboBox* cmbLinkOwner = nullptr;
    TqvComboBox* cmbLinkTable = nullptr;
    TqvComboBox* cmbLinkColumn = nullptr;
    TqvMemo* txtLog = nullptr;
    TfraData* fraData = nullptr;

    // IDataFrameHost: the trial's result; an INSERT script of it targets the generator's table.
    [[nodiscard]] TDataHostKind DataHostKind() const override { return TDataHostKind::DataGenerator; }
    [[nodiscard]] TInsertTarget InsertTarget() const override;
    // ICodeAssistOwner: code assist in the fixed-value and condition memos.
    void WMCodeAssist(int x, int y) override;

    // The options page (fdatagen_panel.cpp). Sender-less calls come from the settings reader
    // and the column loader.
    void rdoNormalClick();
    void lstColumnSelectItem(int row);
    void ShowColumnSetting();
    void StoreColumnSetting();
    void cmbSetTypeSelect();
    void cmbMasterTableSelect(bool bySender);
    [[nodiscard]] bool TableHasRows(const QString& tableName);
    void lstColumnKeyDown(int key);

    // The settings document (fdatagen_settings.cpp): written before a run or trial, a failed
    // write told as a warning (the run goes on, the last document stays whole); read once at
    // the first activation, then the mode's controls enabled.
    [[nodiscard]] QString SettingsPath() const;
    // What a failed command of the window is told under: the caption and the table.
    [[nodiscard]] QString ActionContext() const;
    // Runs a command of the window: a failure is told under ActionContext.
    void RunCommand(const std::function<void()>& command);
    void SaveSettings();
    void LoadSettings();
    void FormActivate();

    // The runs (fdatagen_run.cpp), each on the owner's connection inside a transaction that
    // every commit renews; the log in txtLog.
    void ExecNormal();
    void ExecMaster();
    void ExecUpdate();
    void ClearLog();
    void AppendLog(const QString& line);
    [[nodiscard]] QStringList LogLines() const;
    // The input check (fdatagen_command.cpp): the first failure is shown, its control focused,
    // and SilentAbort raised.
    void InputCheck();
    [[nodiscard]] bool FixedValueIsValid(const QString& selectText);
    void btnExecClick();
    void btnExitClick();
    // The trial run (fdatagen_trial.cpp): at most 100 rows into a scratch copy, shown, dropped.
    void btnTestClick();
    // Tests record which run the run command starts (0 normal, 1 parent, 2 update) instead.
    using RunStarter = std::function<void(TfrmDataGenerate&, int mode)>;
    void SetRunStarter(RunStarter runner) { m_runner = std::move(runner); }
    // Tests fix the seed of every run's random values.
    void SetRunSeed(std::function<quint64()> seed) { m_seed = std::move(seed); }
    // Tests fix the clock the default date keys start from.
    void SetClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // Tests stand in for Esc in the trial's loops: each call is one poll, true when pressed.
    void SetTrialCancelPoll(std::function<bool()> poll) { m_trialCancel = std::move(poll); }
    void grdInSetEditText(int row);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* e) override;

private:
    explicit TfrmDataGenerate(TfrmObject& owner);
    void createLayout();
    void createOptionPage();
    QWidget* createModeGroup();
    QWidget* createSettingPanel();
    void createSetTypePages();
    void connectOptionSignals();
    void OnChange();
    void applyWindowSettings(const DataGenWindowSettings& w);
    class RunScope;
    void runUseLine();
    void prepareStatement(Query& exec, const QString& sql, const DataGenParamPlan& plan, int arraySize);
    [[nodiscard]] quint64 nextSeed();
    void endTransaction(Connection& db);
    [[nodiscard]] DataGenKeyRows readKeyRows(Connection& db, const QString& sql);
    [[nodiscard]] DataGenParentRows ReadParentRows(Connection& db);
    [[nodiscard]] QString keyCondition(const DataGenKeyRows& keys, bool tsql) const;
    // `created` turns true once the copy exists, also when a later batch of the script fails.
    void createAzureCopy(Connection& db, const QString& copy, bool& created);
    // nested: the trial ran in a savepoint of the open transaction (the user's BEGIN TRAN, or
    // AutoTran's with the user's pending edits), which it leaves open; otherwise nothing was
    // open and the copy is dropped in a transaction of its own.
    void endTrial(Connection& db, const QString& useLine, const QString& copy, bool nested);
    // Returns to the savepoint the trial set in the open transaction: the copy goes with it.
    void undoTrial(Connection& db);
    void trialFillNormal(Connection& db, const QString& copy);
    void trialFillParent(Connection& db, const QString& copy);
    void trialFillUpdate(Connection& db, const QString& copy);
    [[nodiscard]] bool trialCancelled();
    void txtNullChange();
    void cmbLinkColumnDropDown();
    void resetParentRow(int row);
    void resetParentRows();
    void setCaption(int row, const QString& caption, const QString& summary);
    [[nodiscard]] TColParams* selectedEntry();
    [[nodiscard]] QString joinedName(const QString& db, const QString& schema, const QString& table) const;
    [[nodiscard]] QStringList parentColumnsOf(const QString& name);
    void setupResultFrame();
    void applyEditorLooks();
    [[nodiscard]] DataGenNames names() const;
    [[nodiscard]] bool CheckClusteredIndex();
    [[nodiscard]] bool LoadColumns();
    void ReadWindowSize();
    void WriteWindowSize();
    void ClearColParams();
    void runModal();

    TfrmObject& FOwner;
    QList<TColParams> m_columns;
    DataGenKeys m_keys;
    DataGenLinkQueries m_links;
    QString FSetSqlKind;
    QString FMasterTable;
    QString FLinkTable;
    bool FChanging = false;
    bool m_activated = false;
    bool m_logEmpty = true;
    std::function<quint64()> m_seed;
    RunStarter m_runner;
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
    std::function<bool()> m_trialCancel;
    QEventLoop* m_loop = nullptr;
};
