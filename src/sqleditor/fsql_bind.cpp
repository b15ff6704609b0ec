// The bind-variable grid: names of a statement's parameters with the values the user types.
#include "sqleditor/fsql.h"

#include "controls/qvgrid.h"
#include "core/widgets/qvsub_abort.h"
#include "shell/fmain.h"
#include "sqleditor/fsql_model.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QSplitter>
#include <QStyleOptionViewItem>

using namespace Qt::StringLiterals;

// Two columns, names and values; the row count of 2 is only a start, as BindParams sets it to fit
// each statement.
void TfrmSQL::createParamGrid()
{
    grdParam = new TqvStringGrid(splParam);
    grdParam->setObjectName(u"grdParam"_s);
    grdParam->setColCount(2);
    grdParam->setRowCount(2);
    grdParam->setFixedRows(1);
    grdParam->setColWidths(0, 120);
    grdParam->setColWidths(1, 134);
    grdParam->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        drawParamCell(painter, col, row, option);
    });
    // The editing option belongs to the whole grid, not to one column, so it is switched each time
    // the current cell moves.
    connect(grdParam->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { grdParamSelectCell(current.column()); });
}

// Names are the statement's: only values are edited.
void TfrmSQL::grdParamSelectCell(int col)
{
    if (col == 1) {
        grdParam->setOptions(grdParam->Options() | goEditing);
        return;
    }
    grdParam->setOptions(grdParam->Options() & ~TqvGridOptions(goEditing));
    // An editor opened on a value is hidden here, or it could stay on screen after the move to a
    // name.
    if (TqvInplaceEditor* editor = grdParam->InplaceEditor(); editor && grdParam->isEditorShowing())
        editor->hide();
}

void TfrmSQL::drawParamCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option) const
{
    if (col != 0 || row < 1)
        return;
    painter->fillRect(option.rect, option.palette.color(QPalette::Button));
    painter->setPen(option.palette.color(QPalette::WindowText));
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, grdParam->Cells(col, row));
}

void TfrmSQL::ShowParamGrid(bool Visible)
{
    if (Visible)
        fraMemo->actHidePalette->trigger();
    grdParam->setVisible(Visible);
}

void TfrmSQL::BindParams(Params& params)
{
    if (params.isEmpty()) {
        ShowParamGrid(false);
        return;
    }
    // A value still in the cell editor is the user's latest.
    if (TqvInplaceEditor* editor = grdParam->InplaceEditor(); editor && grdParam->isEditorShowing())
        editor->InputComplite();
    // Asked before ShowParamGrid(true) below, as PlanBindGrid needs the state the user left.
    // isHidden reads the grid's own flag, whether or not the window itself is on screen.
    const bool visible = !grdParam->isHidden();
    if (!visible) {
        const int width = pnlSQL->width() / 3;
        // A panel 900 wide gives the grid 300, and its value column 300 - 120 - 1 = 179, where 120
        // is the name column's width.
        splParam->setSizes({pnlSQL->width() - width, width});
        grdParam->setColWidths(1, qMax(0, width - 120 - 1));
    }
    // The rows are copied out before the calls below resize and overwrite the grid.
    BindRows shown;
    for (int r = 1; r < grdParam->RowCount(); ++r) {
        shown.names.append(grdParam->Cells(0, r));
        shown.values.append(grdParam->Cells(1, r));
    }
    QStringList names;
    for (const Param& p : params)
        names.append(p.name());
    const BindPlan plan = PlanBindGrid(shown, visible, names);
    // One row more than there are names, for the header: three parameters make four rows.
    grdParam->setRowCount(int(names.size()) + 1);
    grdParam->setHeader({u"バインド変数名"_s, u"値"_s});
    for (int i = 0; i < names.size(); ++i) {
        grdParam->setCells(0, i + 1, plan.rows.names.at(i));
        grdParam->setCells(1, i + 1, plan.rows.values.at(i));
    }
    grdParam->setFixedRows(1);
    grdParam->setCurrentCell(1, 1);
    ShowParamGrid(true);
    // The grid is already filled and shown with the first value cell current, so the user can type
    // and run again. The throw keeps this statement from running without its values.
    if (plan.changed) {
        mainForm().SetMessage(u"バインド変数値を入力して下さい。"_s);
        throw SilentAbort();
    }
    // Value i belongs to parameter i, because the names were collected in the order of params.
    for (int i = 0; i < params.count(); ++i) {
        const QString value = plan.rows.values.at(i);
        params[i].setKind(ParamKind::In);
        params[i].setAsWideString(value);
        params[i].setSize(BindSize(value));
    }
}
