// The table window's column grid: editable cells, pick lists, the adjustments a change
// brings, the comment editor and the row commands.
#include "objects/tables/ftable.h"

#include "controls/fmemo.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "shell/fobject.h"

#include <QAction>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

// Connects the column grid's events to the handlers below, which keep the cell texts, the window's
// modified flag and the state of the row commands in step. Selecting a cell settles whether and
// how it can be edited, opening a list asks for its items, and a picked item or typed text may
// adjust other cells of the same row before the row is checked for changes. The handlers share one
// rule: the last row is an empty entry row. Typing into it appends a new one, and moving or
// deleting rows leaves it at the end.
void TfrmTable::connectGrid()
{
    grdColumn->setOnSelectCell([this](int col, int row) { grdColumnSelectCell(col, row); });
    // The handler fills the caller's list through a reference, so it has to run before the emit
    // returns; a queued call could not hand the items back.
    connect(
        grdColumn, &TqvStringGrid::OnGetPickListitems, this,
        [this](int col, int row, QStringList& items) {
            runAction([&] { grdColumnGetPickListitems(col, row, items); });
        },
        Qt::DirectConnection);
    connect(grdColumn, &TqvStringGrid::OnSelectListItems, this,
            [this](TqvStringGrid*, int col, int row, int) {
                // The editor shows the picked item; the cell takes it when the editor commits.
                TqvInplaceEditor* editor = grdColumn->InplaceEditor();
                const QString picked = editor ? editor->text() : grdColumn->Cells(col, row);
                grdColumnSelectListItems(col, row, picked);
            });
    connect(grdColumn, &TqvStringGrid::OnSetEditText, this,
            [this](int col, int row, const QString& value) { grdColumnSetEditText(col, row, value); });
    connect(grdColumn, &TqvStringGrid::OnEditButtonClick, this, [this] { grdColumnEditButtonClick(); });
    // Type and length are typed in ASCII: no input method there; text keeps the case typed.
    connect(grdColumn, &TqvStringGrid::OnShowEditor, this,
            [](TqvStringGrid*, int col, int, TqvInplaceEditor* editor) {
                if (editor)
                    editor->setAttribute(Qt::WA_InputMethodEnabled, col != tgType && col != tgLength);
            });
    grdColumn->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        // Azure SQL Database keeps no comments, and a computed column's definition is the
        // server's: those cells look read-only.
        if (row < grdColumn->FixedRows())
            return;
        const TableColumn* loaded = loadedRowColumn(row);
        const bool computedType = col == tgType && loaded && loaded->properties.computed;
        if (!computedType && !(azure() && col == tgComment))
            return;
        // The fill covers the whole cell, so its text is drawn again on top; save and restore keep
        // the changed pen from reaching whatever is painted next.
        painter->save();
        painter->fillRect(option.rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          grdColumn->Cells(col, row));
        painter->restore();
    });
    connect(btnColInsert, &QToolButton::clicked, this, [this] { btnColInsertClick(); });
    connect(btnColDelete, &QToolButton::clicked, this, [this] { btnColDeleteClick(); });
    connect(actColUp, &QAction::triggered, this, [this] { actColUpExecute(); });
    connect(actColDown, &QAction::triggered, this, [this] { actColDownExecute(); });
    // The move commands depend on the row count as well as on the current row, so inserted,
    // removed and reset rows refresh them too.
    connect(grdColumn->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { actColUpdate(); });
    connect(grdColumn->model(), &QAbstractItemModel::rowsInserted, this, [this] { actColUpdate(); });
    connect(grdColumn->model(), &QAbstractItemModel::rowsRemoved, this, [this] { actColUpdate(); });
    connect(grdColumn->model(), &QAbstractItemModel::modelReset, this, [this] { actColUpdate(); });
}

// ---- cells -----------------------------------------------------------------------------------

void TfrmTable::grdColumnSelectCell(int col, int row)
{
    // The edit style is set for the whole default column, yet the choice depends on the row's
    // type, so it is set anew at each selection of a default cell.
    const QString type = grdColumn->Cells(tgType, row);
    if (col == tgDefault)
        grdColumn->SetEditStyles(tgDefault, TypeHasDefaultPickList(type) ? gePickList : geSimple);
    // Editing is an option of the whole grid, not of a cell: it is switched to suit the cell being
    // selected, and a row without a loaded column counts as not computed.
    TqvGridOptions options = grdColumn->Options();
    const TableColumn* loaded = loadedRowColumn(row);
    options.setFlag(goEditing, ColumnCellEditable(col, grdColumn->Cells(tgName, row), type, azure(),
                                                  loaded && loaded->properties.computed));
    if (options != grdColumn->Options())
        grdColumn->setOptions(options);
}

// A failed read is told under the list it could not read and ends the drop-down (the cell
// keeps its text); the cache stays empty, so the next drop-down asks again.
void TfrmTable::fetchOnce(QStringList& cache, const QString& whatFailed, const std::function<void(QStringList&)>& fetch)
{
    // A non-empty cache is the only sign of an earlier read, so a read that found no names is
    // repeated as well.
    if (!cache.isEmpty())
        return;
    // The names are collected in a local list and copied after RunRead returns, so an exception
    // that leaves RunRead cannot leave a half-filled cache.
    QStringList names;
    RunRead(
        [&] {
            const WaitCursor wait;
            fetch(names);
        },
        whatFailed);
    cache = names;
}

// Types and collations are read through the owner form once and then served from the cache;
// without an owner the cached list is handed out as it is, even empty. Defaults and masks depend
// on the row's type and are worked out on each call. Other columns leave the list untouched.
void TfrmTable::grdColumnGetPickListitems(int col, int row, QStringList& items)
{
    TfrmObject* owner = OwnerForm();
    const QString type = grdColumn->Cells(tgType, row);
    switch (col) {
    case tgType:
        if (owner)
            fetchOnce(FDataType, u"型の一覧を読み込めませんでした。"_s,
                      [owner](QStringList& names) { owner->GetDataType(names, 45); });
        items = FDataType;
        break;
    case tgCollation:
        if (owner)
            fetchOnce(FCollType, u"照合順序の一覧を読み込めませんでした。"_s,
                      [owner](QStringList& names) { owner->GetCollationType(names); });
        items = FCollType;
        break;
    case tgDefault:
        items = DefaultPickList(type);
        break;
    case tgMask:
        FMaskType = MaskPickList(type);
        items = FMaskType;
        break;
    default:
        break;
    }
}

// Works from the picked text, because the type cell still holds the old type until the editor
// commits. A collation the new type cannot take is cleared, and the mask is recomputed from the
// new type and the present mask.
void TfrmTable::grdColumnSelectListItems(int col, int row, const QString& picked)
{
    if (col != tgType)
        return;
    if (!TypeTakesCollation(picked))
        grdColumn->setCells(tgCollation, row, QString());
    grdColumn->setCells(tgMask, row, MaskAfterTypePick(picked, grdColumn->Cells(tgMask, row)));
    markModifiedByCell(tgCollation, row);
    markModifiedByCell(tgMask, row);
}

// Can raise the modified flag but never lower it, so undoing one edit does not hide another.
void TfrmTable::markModifiedByCell(int col, int row)
{
    // O(1) against the snapshot: a value typed back to its loaded text changes nothing.
    SetModified(Modified() || grdColumn->GetIsChangedCell(col, row));
}

void TfrmTable::grdColumnSetEditText(int col, int row, const QString& value)
{
    // SQL Server allows no NULL in a primary key or identity column, so either choice sets the
    // not-null cell. Taking the choice back leaves that cell set.
    if (col == tgPrimary && value == u"1"_s)
        grdColumn->setCells(tgNotNull, row, u"1"_s);
    if (col == tgDefault && value.toUpper().contains(u"IDENTITY("_s))
        grdColumn->setCells(tgNotNull, row, u"1"_s);
    // Text in the entry row makes it a real column: with 6 rows, typing in row 5 appends row 6 as
    // the new entry row.
    if (!value.isEmpty() && row == grdColumn->RowCount() - 1) {
        grdColumn->InsertRow(grdColumn->RowCount());
        grdColumn->setObjects(tgName, row, QVariant());
        grdColumn->setObjects(tgName, row + 1, QVariant());
        if (TqvInplaceEditor* editor = grdColumn->InplaceEditor(); editor && grdColumn->isEditorShowing())
            editor->deselect();
    }
    markModifiedByCell(col, row);
    markModifiedByCell(tgNotNull, row);
    UpdateActions();
}

void TfrmTable::grdColumnEditButtonClick()
{
    const int col = grdColumn->Col();
    const int row = grdColumn->Row();
    TqvInplaceEditor* editor = grdColumn->InplaceEditor();
    // The open editor counts only when it stands on the current cell; otherwise its text belongs
    // to another one.
    const bool editing = editor && grdColumn->isEditorShowing() && editor->col() == col && editor->row() == row;
    // What the open editor shows, typed but not yet stored, is what the dialog starts from.
    QString text = editing ? editor->text() : grdColumn->Cells(col, row);
    // The dialog changes the text in place; a result other than 1, or a text equal to the stored
    // cell, writes nothing.
    if (TfrmMemo::ShowWindow(text) != 1 || text == grdColumn->Cells(col, row))
        return;
    // The open editor follows the cell (the view refreshes it), so its commit keeps the text.
    grdColumn->SetEditText(col, row, text);
}

// ---- rows ------------------------------------------------------------------------------------

void TfrmTable::btnColInsertClick()
{
    grdColumn->setFocus();
    // The blank row takes the current position: inserting at row 3 makes the former row 3 row 4,
    // and the current cell is set to the blank one.
    const int row = grdColumn->Row();
    grdColumn->InsertRow(row);
    grdColumn->setObjects(tgName, row, QVariant());
    grdColumn->setCurrentCell(grdColumn->Col(), row);
    actColUpdate();
}

void TfrmTable::btnColDeleteClick()
{
    const int row = grdColumn->Row();
    const int last = grdColumn->RowCount() - 1;
    if (row != last) {
        grdColumn->setFocus();
        grdColumn->DeleteRow(row);
        grdColumn->viewport()->update();
        SetModified(true);
    }
    // The current row is read again, since deleting the last real column can leave the entry row
    // current.
    if (grdColumn->Row() == grdColumn->RowCount() - 1) {
        // The entry row stays, empty.
        const int entry = grdColumn->RowCount() - 1;
        for (int c = 0; c < tgColumnCount; ++c)
            grdColumn->setCells(c, entry, QString());
        grdColumn->setObjects(tgName, entry, QVariant());
        // An open editor holds its own copy of the text, which its commit would write back into
        // the emptied cell.
        if (TqvInplaceEditor* editor = grdColumn->InplaceEditor(); editor && grdColumn->isEditorShowing())
            editor->setText(QString());
    }
    actColUpdate();
    UpdateActions();
}

// With 6 rows, row 5 is the entry row: up is enabled for rows 2 to 4, and down stops at row 3,
// because row 4 would change places with the entry row.
void TfrmTable::actColUpdate()
{
    const int row = grdColumn->Row();
    actColUp->setEnabled(row > 1 && row < grdColumn->RowCount() - 1);
    actColDown->setEnabled(row < grdColumn->RowCount() - 2);
}

void TfrmTable::actColUpExecute()
{
    const int row = grdColumn->Row();
    if (!(row > 1 && row < grdColumn->RowCount() - 1))
        return;
    grdColumn->MoveRow(row, row - 1);
    grdColumn->setCurrentCell(grdColumn->Col(), row - 1);
    // Scrolls only when the moved row would end up above the visible part.
    if (row - 1 < grdColumn->TopRow())
        grdColumn->setTopRow(row - 1);
    SetModified(true);
    actColUpdate();
    UpdateActions();
}

void TfrmTable::actColDownExecute()
{
    const int row = grdColumn->Row();
    if (row >= grdColumn->RowCount() - 2)
        return;
    grdColumn->MoveRow(row, row + 1);
    grdColumn->setCurrentCell(grdColumn->Col(), row + 1);
    // With top row 1 and 10 visible rows, the last visible row is 10. Moving row 10 to 11 sets the
    // top row to 2, so rows 2 to 11 show; moving row 9 to 10 computes 1 and leaves the view where
    // it was.
    const int lastVisible = grdColumn->TopRow() + grdColumn->VisibleRowCount() - 1;
    if (row + 1 >= lastVisible)
        grdColumn->setTopRow(row + 1 - grdColumn->VisibleRowCount() + 1);
    SetModified(true);
    actColUpdate();
    UpdateActions();
}
