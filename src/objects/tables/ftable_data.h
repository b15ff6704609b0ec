#pragma once
// The table window's data page: the record limit, the shown columns, the history period of a
// system-versioned table, the condition grid and the free condition decide the SELECT that
// the data frame opens. The statement itself is ftable_dataselect_build's.
#include "controls/rdata_host.h"
#include "objects/tables/ftable_dataselect_build.h"
#include "objects/tables/ftable_model.h"

#include <QWidget>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QRadioButton;
class QSplitter;
class QTimeEdit;
class QToolButton;
class TfraData;
class TfrmTable;
class TqvCheckBox;
class TqvComboBox;
class TqvNumEdit;
class TqvStringGrid;

// The condition grid's columns: the name, then the cells of WhereCell.
inline constexpr int kWhereGridColumns = 1 + wcCount;

class TTableDataPage final : public QWidget, public IDataFrameHost {
    Q_OBJECT
public:
    explicit TTableDataPage(TfrmTable& window);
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
    // The SELECT of the page. Renumbers the sort cells and puts the free condition at the
    // top of its history; a limit that is no whole number of at least 1 is told and ends in
    // SilentAbort with nothing changed.
    [[nodiscard]] QString GetDataSQL();
    // Before the window closes (also when the user then stays): the frame writes its
    // column widths and closes its query, and the grids let go of it.
    void CloseData();

    void btnExecClick();
    void btnFieldClick();
    void btnWhereClick();
    void btnGrdWhereClearClick();
    void btnExecSQLClick();
    void rdoDataDispModeClick();
    void cmbHistoryDispModeChange();

    // IDataFrameHost
    [[nodiscard]] TDataHostKind DataHostKind() const override { return TDataHostKind::Table; }
    [[nodiscard]] QString FieldComment(int fieldIndex) const override;
    void RefreshBeforeExport() override;
    [[nodiscard]] TInsertTarget InsertTarget() const override;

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

    TfrmTable& m_window;
    bool m_historyLoaded = false;
};
