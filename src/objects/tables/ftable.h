#pragma once
// TfrmTable: the definition window of one table. Its pages (definition with the column grid
// and the constraint list, source, data, storage, permissions, dependencies, temporal) copy
// between their widgets and a TableDef; loading, scripts and checks are the widget-free
// units' (ftable_load, ftable_build, ftable_grid_model).
#include "controls/qvgrid.h"
#include "objects/common/qvdefform.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/ftable_grid_model.h"
#include "objects/tables/ftable_model.h"

#include <functional>

class QAction;
class QGroupBox;
class QKeyEvent;
struct ConstraintListCommand;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class TfraCross;
class TfraGrant;
class TfraStorage;
class TTableDataPage;
class TqvCheckBox;
class TqvComboBox;
class TqvStrEdit;
class TqvTreeView;
enum class TableCompilePage;

// The column grid: tells its window which cell is about to become current before the
// grid opens its editor there, so the window can lock the cell first.
class TTableColumnGrid final : public TqvStringGrid {
    Q_OBJECT
public:
    using SelectCellHook = std::function<void(int col, int row)>;
    explicit TTableColumnGrid(QWidget* parent = nullptr) : TqvStringGrid(parent) {}
    void setOnSelectCell(SelectCellHook hook) { m_onSelectCell = std::move(hook); }
    // The topmost visible row and the number of rows fully visible.
    [[nodiscard]] int TopRow() const;
    [[nodiscard]] int VisibleRowCount() const;
    void setTopRow(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    SelectCellHook m_onSelectCell;
};

class TfrmTable final : public TqvDefinitionForm {
    Q_OBJECT
public:
    // Opens the window of the table (an empty name: a new table) on the page of the mode;
    // DefTopRecord above 0 replaces the option's row count of the data page. SilentAbort
    // when the table's window is already open (it comes forward) or the table is gone.
    static TfrmTable* Create(TfrmObject& AOwner, const QString& DataBase, const QString& Schema,
                             const QString& ObjectName, TOpenMode OpenMode, int DefTopRecord = 0);

    // Writes the table's script to Stream from its position, as the script options say
    // (writeTableScript), without a window: copy names when both are given, Esc ending the
    // rows. A missing table writes nothing and answers missing; errors reach the caller.
    static ScriptWriteResult GetScript(TfrmObject& AOwner, const QString& Database, const QString& Schema,
                                       const QString& ObjectName, const ScriptStream& Stream,
                                       const QString& NewSchema = QString(), const QString& NewObjectName = QString());

    TfrmTable(TfrmObject& owner, const DefinitionKind& kind, int defTopRecord);
    ~TfrmTable() override;

    // ---- definition page -----------------------------------------------------------------
    QLabel* lblComment = nullptr;
    TqvStrEdit* txtComment = nullptr;
    QToolButton* btnColInsert = nullptr;
    QToolButton* btnColDelete = nullptr;
    QAction* actColUp = nullptr;
    QAction* actColDown = nullptr;
    TTableColumnGrid* grdColumn = nullptr;
    QSplitter* spl1 = nullptr;
    QWidget* pnlConst = nullptr;
    TqvTreeView* lstConst = nullptr;
    QMenu* popConst = nullptr;
    QAction* mnuConstOpen = nullptr;
    QAction* mnuConstDelete = nullptr;
    QAction* mnuConstNew = nullptr;
    QAction* mnuConstEnable = nullptr;
    QAction* mnuConstDisable = nullptr;

    // ---- constraint list commands (ftable_const.cpp) ---------------------------------------
    // Enables the menu's commands for the selected node.
    void popConstPopup();
    // Opens the selected object's window; Enter and a double click do the same.
    void mnuConstOpenClick();
    // Drops the selected object after asking; the Delete key does the same.
    void mnuConstDeleteClick();
    // Opens a new window of the selected node's kind on this table.
    void mnuConstNewClick();
    void mnuConstEnableClick();
    void mnuConstDisableClick();
    // Enter opens, Delete drops; true when the key was taken.
    bool lstConstKeyDown(const QKeyEvent* event);

    // ---- report items (ftable_const.cpp) ---------------------------------------------------
    // Which report definitions are a table's, and writing one for a window; the reports
    // library registers them. Without them the window offers no report items.
    struct ReportHooks {
        std::function<bool(const QString& definition)> isTableReport;
        std::function<void(TfrmTable& window, const QString& definition)> run;
    };
    static void SetReportHooks(ReportHooks hooks);
    // Puts the table reports among the main window's report items into the window's menu
    // and its output menu, the last name first.
    void SetReportList();
    // Writes the report of the item's definition for this window.
    void ReportClick(const QAction* Sender);

    // ---- other pages; the data and dependency pages are empty hosts for their frames (each
    // page's layout takes the frame) ---------------------------------------------------------
    QWidget* tabData = nullptr;
    TTableDataPage* DataPage = nullptr;   // on tabData
    QWidget* tabStorage = nullptr;
    TfraStorage* fraStorage = nullptr;
    QWidget* tabGrant = nullptr;
    TfraGrant* fraGrant = nullptr;
    QWidget* tabCross = nullptr;
    TfraCross* fraCross = nullptr;
    QWidget* tabTemporal = nullptr;

    // ---- temporal page -------------------------------------------------------------------
    TqvCheckBox* chkCreateTmpTbl = nullptr;
    QGroupBox* grpTemporal = nullptr;
    QGroupBox* grpSelectTmpHistTbl = nullptr;
    QLabel* lblTmpHistSchemaName = nullptr;
    TqvComboBox* cmbTmpHistSchema = nullptr;
    QLabel* lblTmpHistTblName = nullptr;
    TqvStrEdit* txtTmpHistTblName = nullptr;
    QPushButton* btnTmpHistTblSelect = nullptr;
    QPushButton* btnTmpHistTblOpen = nullptr;
    TqvCheckBox* chkTmpConsistency = nullptr;
    QGroupBox* grpTmpHistStartCol = nullptr;
    QLabel* lblTmpHistStartCol = nullptr;
    TqvComboBox* cmbTmpHistStartCol = nullptr;
    TqvCheckBox* chkTmpHistStartColHidden = nullptr;
    QGroupBox* grpTmpHistEndCol = nullptr;
    QLabel* lblTmpHistEndCol = nullptr;
    TqvComboBox* cmbTmpHistEndCol = nullptr;
    TqvCheckBox* chkTmpHistEndColHidden = nullptr;

    // ---- window state ----------------------------------------------------------------------
    QStringList FShowFld;
    QStringList FPrimary;
    QStringList FDataType;
    QStringList FCollType;
    QStringList FMaskType;
    QString CopySchema;
    QString CopyTable;
    bool CopyIndex = false;
    bool bBeforechkCreateTmpTbl = false;
    bool bBeforechkTmpHistStartColHidden = false;
    bool bBeforechkTmpHistEndColHidden = false;

    [[nodiscard]] int DefTopRecord() const { return m_defTopRecord; }
    // The table as the widgets show it now, and as the last load read it.
    [[nodiscard]] TableDef EditedTable() const;
    [[nodiscard]] const TableDef& LoadedTable() const { return m_loaded; }
    // Fills the widgets from a table (the load's step), the grid and the tree each filled
    // with painting off.
    void ShowTable(const TableDef& table);
    // The grid rows below the header, the trailing entry row included.
    [[nodiscard]] QList<TableColumn> GridRows() const;

    void ChangedIsNew() override;
    void Compile(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // ---- column grid ---------------------------------------------------------------------
    void grdColumnSelectCell(int col, int row);
    void grdColumnGetPickListitems(int col, int row, QStringList& items);
    void grdColumnSelectListItems(int col, int row, const QString& picked);
    void grdColumnSetEditText(int col, int row, const QString& value);
    void grdColumnEditButtonClick();
    void btnColInsertClick();
    void btnColDeleteClick();
    void actColUpExecute();
    void actColDownExecute();
    void actColUpdate();

    // ---- temporal page ---------------------------------------------------------------------
    void chkCreateTmpTblClick();
    void cmbTmpHistColDropDown(TqvComboBox* box);
    void btnTmpHistTblSelectClick();
    void btnTmpHistTblOpenClick();
    // The temporal checks of a compile; a message, the page and focus, SilentAbort.
    void CheckTemporal();

protected:
    void SetQuerySQL() override;
    bool LoadDefinition() override;
    void ShowPage(QWidget* activePage) override;
    [[nodiscard]] QStringList CreateScript() override;
    [[nodiscard]] QStringList GrantScript() override;
    [[nodiscard]] QStringList DropScript() override;
    void CheckInput() override;
    [[nodiscard]] DefinitionScript CompileScript() override;
    void AfterCompile() override;
    [[nodiscard]] QString DropStatement() override;
    void DeleteObject(TfrmObject& owner) override;
    [[nodiscard]] bool NothingToCompileIsInformation() const override { return true; }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void ReleaseForClose() override;

private:
    friend class TTableDataPage;
    void createDefinePage();
    void createPages();
    void createTemporalPage();
    void connectGrid();
    void connectTemporal();
    void setupGrid();
    [[nodiscard]] ScriptEnv scriptEnv() const;
    // The compile of an existing table (ftable_compile.cpp).
    [[nodiscard]] TableCompilePage compilePage() const;
    [[nodiscard]] DefinitionScript existingTableCompileScript();
    [[nodiscard]] bool azure() const;
    [[nodiscard]] int version() const;
    void fillGrid(const QList<TableColumn>& columns);
    void fillConstraints(const QList<ConstraintGroup>& groups);
    void showTemporal(const TableTemporal& temporal);
    void takeSnapshots();
    void updateTemporalPageVisibility();
    void setTemporalControlsEnabled(bool on);
    void updateConsistencyEnabled();
    void markModifiedByCell(int col, int row);
    // The column a grid row was loaded as; none for a row added in the window.
    [[nodiscard]] const TableColumn* loadedRowColumn(int row) const;
    void fitCommentColumn();
    void placeConstraintPanel();
    void sendTo(const TableCheckProblem& problem);
    void fetchOnce(QStringList& cache, const QString& whatFailed, const std::function<void(QStringList&)>& fetch);
    void arrangeCommands();
    void connectConstraintList();
    void switchConstraint(bool enable);
    void runConstraintCommand(const ConstraintListCommand& command);
    void reloadConstraints();

    TableDef m_loaded;
    int m_defTopRecord = 0;
    bool m_temporalPageAllowed = true;   // false for a history table
    bool m_schemasFilled = false;
    bool m_tableShownOnce = false;
    int m_constHeight = -1;   // the stored ConstHeight; -1: none stored
};

// Registers the window as the opener of tables (type 45) for the object lists.
void InstallTableWindow();
