/*
 * Ties the designer to its string grid and turns grid edits, drops and double clicks into rows,
 * joins and new SQL. setGrid hooks the signals, the draw callback and the event filter; later
 * handlers read the statement kind in FSQLType to decide which cells are open. Edits arrive in
 * gridSetEditText, columns in ColumnsToGrid, joins in ConnectDrop and renamed aliases in
 * AliasChanged, and these four finish with DesignToSQL once they have changed something.
 * ColumnsToGrid and AliasChanged stand back while FSQLDesign is set.
 */
#include "sqleditor/qvsqlbld.h"

#include "controls/qvgrid.h"

#include <QPainter>

using namespace Qt::StringLiterals;

void TqvSQLDesigner::setGrid(TqvStringGrid* grid)
{
    // The old grid is unhooked before the new one is taken, or its signals would still reach
    // handlers that by then work on FGrid, the new grid. A null grid stops after this and leaves
    // the three grid members null.
    for (const QMetaObject::Connection& c : m_gridLinks)
        disconnect(c);
    m_gridLinks.clear();
    if (FGrid) {
        FGrid->setOnDrawCell({});
        FGrid->viewport()->removeEventFilter(this);
    }
    FGrid = grid;
    m_gridWidget = grid;
    m_gridViewport = grid ? grid->viewport() : nullptr;
    if (!grid)
        return;
    grid->setColCount(gcCount);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    // One fixed caption row and one empty row to type in.
    grid->setRowCount(2);
    grid->setOnDrawCell([this](QPainter* p, int col, int row, const QStyleOptionViewItem& option) {
        gridDrawCell(p, col, row, option);
    });
    m_gridLinks.push_back(connect(grid, &TqvStringGrid::OnSetEditText, this,
                                  [this](int col, int row, const QString&) { gridSetEditText(col, row); }));
    // The handler fills the emitter's list through a reference, so it must run inside the emit; a
    // queued call would come too late for the grid to show the items.
    m_gridLinks.push_back(connect(
        grid, &TqvStringGrid::OnGetPickListitems, this,
        [this](int col, int, QStringList& items) { gridPickList(col, items); }, Qt::DirectConnection));
    // Model indexes do not count the fixed rows and columns, while the grid's own cell numbers do:
    // model row 0 is grid row 1 here.
    m_gridLinks.push_back(connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                                  [this](const QModelIndex& ix) {
                                      if (ix.isValid() && FGrid)
                                          gridSelectCell(ix.column() + FGrid->FixedCols(), ix.row() + FGrid->FixedRows());
                                  }));
    grid->viewport()->setAcceptDrops(true);
    grid->viewport()->installEventFilter(this);
    grid->Save();
}

void TqvSQLDesigner::applyGridKind()
{
    if (!FGrid)
        return;
    // The alias column changes meaning with the statement kind, so its caption in row 0 changes
    // too. The repaint is needed because gridDrawCell greys cells by the same kind.
    FGrid->setCells(gcAlias, 0, GridAliasCaption(FSQLType));
    FGrid->SetEditStyles(gcShow, ShowsAllColumns(FSQLType) ? geCheckBox : geViewCheckBox);
    FGrid->viewport()->update();
}

void TqvSQLDesigner::gridSelectCell(int col, int)
{
    // goEditing holds for the whole grid, so it is switched as the current cell moves from column
    // to column. Options are set only when they differ.
    TqvGridOptions options = FGrid->Options();
    options.setFlag(goEditing, GridCellEditable(FSQLType, col));
    if (options != FGrid->Options())
        FGrid->setOptions(options);
}

void TqvSQLDesigner::gridDrawCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option)
{
    // Captions and active cells keep the grid's own drawing; the rest are painted over in the
    // button colour, with their content still readable.
    if (row < FGrid->FixedRows() || GridCellActive(FSQLType, col))
        return;
    painter->save();
    painter->fillRect(option.rect, palette().color(QPalette::Button));
    if (col == gcShow) {
        FGrid->DrawCheck(painter, col, row, option.rect, false);
    } else {
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          FGrid->Cells(col, row));
    }
    painter->restore();
}

bool TqvSQLDesigner::gridRowBlank(int row) const
{
    // A row counts as blank when the seven columns are all null, so a lone mark in gcShow makes it
    // a used row.
    for (int c = 0; c < gcCount; ++c) {
        if (!FGrid->GetIsNull(c, row))
            return false;
    }
    return true;
}

void TqvSQLDesigner::ensureEmptyLastRow()
{
    const int last = FGrid->RowCount() - 1;
    // The first test covers a grid with nothing below its captions.
    if (last < FGrid->FixedRows() || !gridRowBlank(last))
        FGrid->setRowCount(FGrid->RowCount() + 1);
}

void TqvSQLDesigner::gridSetEditText(int col, int row)
{
    if (!FGrid->IsChanged())
        return;
    // A sort needs both its direction and its position: emptying one empties the other.
    if (col == gcSort && FGrid->GetIsNull(gcSort, row))
        FGrid->setCells(gcSortOrder, row, QString());
    else if (col == gcSortOrder && FGrid->GetIsNull(gcSortOrder, row))
        FGrid->setCells(gcSort, row, QString());
    // Taken before the grid grows, since the row is no longer last afterwards. With RowCount 2,
    // naming an item in row 1 gives RowCount 3 and a fresh row 2.
    const bool lastRow = row == FGrid->RowCount() - 1;
    if (lastRow && (!FGrid->GetIsNull(gcItem, row) || !FGrid->GetIsNull(gcAlias, row))) {
        FGrid->setRowCount(FGrid->RowCount() + 1);
        // A new output column starts as shown, unless the edit was to the show cell itself, whose
        // value then stands.
        if (col != gcShow && ShowsAllColumns(FSQLType))
            FGrid->setCells(gcShow, row, u"1"_s);
    }
    DesignToSQL();
    // Tested again because the grid may be gone by the time DesignToSQL returns.
    if (FGrid)
        FGrid->Save();
}

void TqvSQLDesigner::gridPickList(int col, QStringList& items)
{
    switch (col) {
    case gcItem:
        items = PickColumns();
        break;
    case gcSort:
        items = PickSortTypes();
        break;
    case gcGroup:
        items = PickGroupTypes();
        break;
    default:
        break;
    }
}

QStringList TqvSQLDesigner::PickColumns() const
{
    QStringList out;
    // Entries follow the order of the boxes. A box with alias a offers "a.*" for its star; where
    // GetRefName is empty, the bare column names are offered.
    for (const TqvSQLBuildTable* box : FTables) {
        const QString ref = box->GetRefName();
        for (const QString& column : box->ItemList()->columns())
            out.append(ColumnReference(ref, column));
    }
    return out;
}

void TqvSQLDesigner::appendGridColumn(const QString& ref)
{
    // Callers must have checked FGrid. The reference goes into the blank last row, and the closing
    // setRowCount puts a new row under it, so repeated calls fill rows one after another.
    ensureEmptyLastRow();
    const int row = FGrid->RowCount() - 1;
    for (int c = gcAlias; c < gcCount; ++c)
        FGrid->setCells(c, row, QString());
    FGrid->setCells(gcItem, row, ref);
    FGrid->setCells(gcShow, row, ShowsAllColumns(FSQLType) ? u"1"_s : QString());
    FGrid->setRowCount(FGrid->RowCount() + 1);
}

void TqvSQLDesigner::ColumnsToGrid(TqvSQLBuildTable* box)
{
    if (FSQLDesign || !FGrid)
        return;
    const QString ref = box->GetRefName();
    for (const QString& column : box->ItemList()->selectedColumns())
        appendGridColumn(ColumnReference(ref, column));
    // Run once after the whole selection is in, not per column.
    DesignToSQL();
}

void TqvSQLDesigner::gridDrop(const TListBoxEx* source)
{
    if (!FGrid || source->selectedColumns().isEmpty())
        return;
    ColumnsToGrid(source->box());
}

bool TqvSQLDesigner::CanConnect(const TListBoxEx* source, const TListBoxEx* target, int targetRow) const
{
    // A list cannot be joined to itself, and both boxes must still be registered with this
    // designer.
    if (!source || !target || source == target || !FTables.contains(source->box()) || !FTables.contains(target->box()))
        return false;
    // A targetRow of -1, a drop below the last row, yields a null item and so a refusal. "*" names
    // no single column and cannot be an end of a join.
    const QListWidgetItem* dragged = source->currentItem();
    const QListWidgetItem* under = target->item(targetRow);
    return dragged && under && dragged->text() != u"*"_s && under->text() != u"*"_s;
}

TqvSQLBuildConnect* TqvSQLDesigner::ConnectDrop(const TListBoxEx* source, const TListBoxEx* target, int targetRow)
{
    if (!CanConnect(source, target, targetRow))
        return nullptr;
    TqvSQLBuildConnect* c = AddConnect(source->box(), target->box(), source->currentItem()->text(),
                                       target->item(targetRow)->text());
    // Painting is also what computes the new line's points, so an immediate repaint leaves them
    // ready for HitTest.
    FBackGround->repaint();
    DesignToSQL();
    return c;
}

void TqvSQLDesigner::AliasChanged(TqvSQLBuildTable* box, const QString& oldAlias)
{
    const QString alias = box->Alias();
    // An empty old alias would make RenameAliasRefs search for a bare dot, so it is turned away
    // here.
    if (alias == oldAlias || FSQLDesign || !FGrid || oldAlias.isEmpty())
        return;
    for (int r = FGrid->FixedRows(); r < FGrid->RowCount(); ++r) {
        // Items and conditions are the cells rewritten: going from a to b, "a.id" becomes "b.id".
        for (const int c : {int(gcItem), int(gcCondition)})
            FGrid->setCells(c, r, RenameAliasRefs(FGrid->Cells(c, r), oldAlias, alias));
    }
    DesignToSQL();
}
