#pragma once
// The data page of the table and view windows: the record limit, the shown columns, the
// history period of a system-versioned table, the condition grid and the free condition
// decide the SELECT that the data frame opens. The statement itself is
// ftable_dataselect_build's.
#include "controls/rdata_host.h"
#include "objects/tables/ftable_dataselect_build.h"
#include "objects/tables/ftable_model.h"

#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QRadioButton;
class QTimeEdit;
class QToolButton;
class TfraData;
class TfrmTable;
class TqvDefinitionForm;
class TqvCheckBox;
class TqvComboBox;
class TqvNumEdit;
class TqvStringGrid;

// The condition grid's columns: the name, then the cells of WhereCell.
inline constexpr int kWhereGridColumns = 1 + wcCount;

// What the data page needs of its window beyond the definition windows' shared protocol.
class IDataPageWindow {
public:
    virtual ~IDataPageWindow() = default;
    [[nodiscard]] virtual DataSelectObject DataObject() const = 0;
    // The window's own row count for the page; 0 leaves the option's.
    [[nodiscard]] virtual int DataTopRecord() const = 0;
    // The column grid's columns, in its order.
    [[nodiscard]] virtual QList<DataColumn> DataColumns() const = 0;
    // The comment in the column grid's row `row` (0 for the first column).
    [[nodiscard]] virtual QString DataColumnComment(int row) const = 0;
    // The columns the SELECT lists (the window's FShowFld).
    [[nodiscard]] virtual QStringList& DataShowFields() = 0;
    [[nodiscard]] virtual ScriptEnv DataScriptEnv() const = 0;
    // Runs a user's action the window's way: SilentAbort quietly, other failures shown.
    virtual void DataRunAction(const std::function<void()>& action) = 0;
    // Before the SELECT is opened.
    virtual void DataBeforeOpen() {}
    // The columns the server computes itself, which take no writing.
    [[nodiscard]] virtual QStringList DataComputedColumns() const { return {}; }
};

class TTableDataPage final : public QWidget, public IDataFrameHost {
    Q_OBJECT
public:
    explicit TTableDataPage(TfrmTable& window);
    TTableDataPage(TqvDefinitionForm& window, IDataPageWindow& subject);
    ~TTableDataPage() override;

    // ---- controls -----------------------------------------------------------------------
    QWidget* pnlWhere = nullptr;   // tool bar, condition row, history row and condition grid
    QWidget* tolField = nullptr;
    QToolButton* btnExec = nullptr;
    QToolButton* btnField = nullptr;
    QToolButton* btnWhere = nullptr;
    QToolButton* btnGrdWhereClear = nullptr;
    QToolButton* btnExecSQL = nullptr;
    QWidget* pnlCondition = nullptr;
    TqvComboBox* cmbWhere = nullptr;
    TqvCheckBox* chkIncNull = nullptr;
    QLabel* lblRecord = nullptr;
    TqvNumEdit* txtRecord = nullptr;
    QWidget* pnlWhereTmp = nullptr;
    QButtonGroup* rdoDataDispMode = nullptr;   // 0 "現状", 1 "履歴"
    QRadioButton* rdoCurrent = nullptr;
    QRadioButton* rdoHistory = nullptr;
    QLabel* lblHistoryDispMode = nullptr;
    TqvComboBox* cmbHistoryDispMode = nullptr;
    QLabel* lblHistoryPeriod = nullptr;
    QDateEdit* cmbHistoryStartDate = nullptr;
    QTimeEdit* cmbHistoryStartTime = nullptr;
    QLabel* lblHistoryTo = nullptr;
    QDateEdit* cmbHistoryEndDate = nullptr;
    QTimeEdit* cmbHistoryEndTime = nullptr;
    TqvStringGrid* grdWhere = nullptr;
    TqvStringGrid* grdParam = nullptr;   // part of the layout; never shown or filled
    QSplitter* splWhere = nullptr;
    TfraData* fraData = nullptr;

    // The page's work after a load: the Azure clustered-index warning, the frame's names,
    // the SELECT opened in the frame, the grid's current cell. SilentAbort after the limit's
    // warning; a failing open reaches the caller.
    void Show();
    // The load's step: the condition grid follows the loaded columns by name, auto-quoting
    // as the option says; the shown columns lose those that are gone; the history row is
    // shown for a system-versioned table.
    void ColumnsLoaded(const TableDef& table);
    void ColumnsLoaded(const QList<DataColumn>& columns, bool history = false);
    // The SELECT of the page. Renumbers the sort cells and puts the free condition at the
    // top of its history; a limit that is no whole number of at least 1 is told and ends in
    // SilentAbort with nothing changed.
    [[nodiscard]] QString GetDataSQL();
    // Before the window closes (also when the user then stays): the frame writes its
    // column widths and closes its query, and the grids let go of it.
    void CloseData();
    // Puts the condition panel on top of splitter (the page's own splWhere, or another
    // page's), keeping its contents.
    void MovePanelTo(QSplitter* splitter);

    void btnExecClick();
    void btnFieldClick();
    void btnWhereClick();
    void btnGrdWhereClearClick();
    void btnExecSQLClick();
    void rdoDataDispModeClick();
    void cmbHistoryDispModeChange();

    // IDataFrameHost
    [[nodiscard]] TDataHostKind DataHostKind() const override;
    [[nodiscard]] QString FieldComment(int fieldIndex) const override;
    bool RefreshBeforeExport() override;
    [[nodiscard]] TInsertTarget InsertTarget() const override;
    [[nodiscard]] QStringList ComputedFields() const override;
    [[nodiscard]] QString FieldTypeReadAsText(int fieldIndex) const override;
    [[nodiscard]] std::function<QString(const QString& column)> FieldRead(int fieldIndex) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createToolBar();
    void createConditionRow();
    void createHistoryRow();
    void createWhereGrid();
    void createLayout();
    void connectSignals();
    void resetHistory();
    void placeWhereGrid();
    void layoutConditionRow();
    void commitWhereEditor();
    void syncWhereEditor();
    void loadHistoryOnce();
    void rememberCondition(const QString& text);
    void runPageChange();
    [[nodiscard]] DataSelectSpec selectSpec() const;
    [[nodiscard]] QList<WhereRow> whereRows() const;
    void setWhereRows(const QList<WhereRow>& rows);

    class TableSubject;
    TTableDataPage(TqvDefinitionForm& window, std::unique_ptr<IDataPageWindow> own);

    std::unique_ptr<IDataPageWindow> m_own;
    TqvDefinitionForm& m_window;
    IDataPageWindow& m_subject;
    QPointer<QSplitter> m_otherSplitter;   // a splitter the panel was moved into
    // Kept, not asked: the frame may ask while the window is being torn down.
    const TDataHostKind m_hostKind;
    bool m_historyLoaded = false;
};
