// The constraint window's type switch, column lists, foreign-key grid and drop-downs.
#include "objects/tables/fconst.h"

#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_cancel.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "objects/tables/fconst_build.h"
#include "objects/tables/fconst_load.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "sqleditor/rmemo.h"

#include <QKeyEvent>
#include <QLayout>
#include <QStackedWidget>

using namespace Qt::StringLiterals;

namespace {

// Trims before it takes the brackets off, so that they are the outermost characters. The plain
// name is what the catalog queries take as a parameter and what the exit handlers compare.
QString boxText(const QComboBox* box)
{
    return UnbracketName(box->currentText().trimmed());
}

} // namespace

void TfrmConst::cmbConstTypeChange()
{
    const ConstraintType type = currentType();
    // The type's numeric value is the index here, so the pages must stand in the order of
    // ConstraintType's values. A new type needs its page at the matching place, or the index runs
    // past the array.
    QWidget* const pages[] = {tabPrimary, tabUnique, tabForeign, tabCheck, tabDefault};
    QWidget* page = pages[int(type)];
    pagType->setCurrentWidget(page);
    // The same condition under which constraintCreateScript writes the state; for the other cases
    // the box would have no effect.
    chkEnabled->setEnabled(!IsNew() && (type == ConstraintType::Foreign || type == ConstraintType::Check));
    const bool key = type == ConstraintType::PrimaryKey || type == ConstraintType::Unique;
    if (key) {
        // The primary and unique pages share one key editor, which moves to the page now shown.
        // Going from primary to check and back moves nothing, as its parent is still the primary
        // page. Qt hides a widget when its parent changes, hence the show().
        if (pnlIndex->parentWidget() != page) {
            pnlIndex->setParent(page);
            page->layout()->addWidget(pnlIndex);
            pnlIndex->show();
        }
        // A load has just read both lists.
        if (!m_reading) {
            ShowTableColumn();
            ShowIndexColumn();
        }
    }
    // Storage belongs to the index behind a key, and on Azure the scripts write no storage clause.
    pagObject->setTabVisible(pagObject->indexOf(tabStorage), key && !azure());
    if (pageActive(PageRole::Define) && OwnerForm())
        (type == ConstraintType::Check ? fraMemoC : fraMemoD)->ShowData();
}

// ---- column lists --------------------------------------------------------------------------

void TfrmConst::ShowTableColumn()
{
    const QString schema = boxText(cmbSchema);
    const QString table = boxText(cmbTableName);
    // Set ahead of the early return, so it names the table of the last refresh even when that left
    // the list empty. cmbTableNameExit compares with it to tell whether the table has changed.
    m_columnsTable = table;
    lstTabCol->clear();
    if (schema.isEmpty() || table.isEmpty() || !OwnerForm())
        return;
    const WaitCursor wait;
    lstTabCol->addItems(loadConstraintTableColumns(connection(), boxText(cmbDefDatabase), schema, table));
}

// Reads by the constraint's name, because the index behind a primary or unique key bears the same
// name. The list is cleared first, so a name the server does not know as an index leaves it empty.
void TfrmConst::ShowIndexColumn()
{
    const QString schema = boxText(cmbSchema);
    const QString table = boxText(cmbTableName);
    const QString name = UnbracketName(txtName->text().trimmed());
    lstIdxCol->clear();
    if (schema.isEmpty() || table.isEmpty() || name.isEmpty() || !OwnerForm())
        return;
    const WaitCursor wait;
    const ServerKind server = OwnerForm()->serverKind();
    for (const KeyColumn& c : loadIndexKeyColumns(connection(), server, boxText(cmbDatabase), schema, table, name)) {
        auto* item = new QListWidgetItem(keyColumnText(c), lstIdxCol);
        // The visible text may end in " DESC", so the raw name and the direction are kept apart as
        // item data. addKeyColumns needs the raw name to find duplicates.
        item->setData(Qt::UserRole, c.name);
        item->setData(Qt::UserRole + 1, c.descending);
    }
}

// Appends in the order of tableRows and skips names already in the key. With A DESC and B present,
// inserting A, B and C adds only C, ascending, and A keeps its direction. OnChange runs once at
// the end, and not at all if nothing was added.
void TfrmConst::addKeyColumns(const QList<int>& tableRows)
{
    QStringList present;
    for (int i = 0; i < lstIdxCol->count(); ++i)
        present << lstIdxCol->item(i)->data(Qt::UserRole).toString();
    bool added = false;
    for (const int row : tableRows) {
        const QString name = lstTabCol->item(row)->text();
        if (present.contains(name))
            continue;
        auto* item = new QListWidgetItem(name, lstIdxCol);
        item->setData(Qt::UserRole, name);
        item->setData(Qt::UserRole + 1, false);
        present << name;
        added = true;
    }
    if (added)
        OnChange();
}

void TfrmConst::btnInsAllClick()
{
    QList<int> rows;
    for (int i = 0; i < lstTabCol->count(); ++i)
        rows << i;
    addKeyColumns(rows);
}

// Collects the selection in list order, not in the order of the clicks: picking C and then A
// appends A before C. The Enter key in the table's column list comes here too.
void TfrmConst::btnInsClick()
{
    QList<int> rows;
    for (int i = 0; i < lstTabCol->count(); ++i) {
        if (lstTabCol->item(i)->isSelected())
            rows << i;
    }
    addKeyColumns(rows);
}

void TfrmConst::btnDelClick()
{
    bool removed = false;
    // Runs from the end because taking an item moves the later ones up. With rows 1 and 2
    // selected, 2 goes first and 1 is still at its place.
    for (int i = lstIdxCol->count() - 1; i >= 0; --i) {
        if (lstIdxCol->item(i)->isSelected()) {
            // takeItem hands the item over to the caller, so it must be deleted here.
            delete lstIdxCol->takeItem(i);
            removed = true;
        }
    }
    if (removed)
        OnChange();
}

void TfrmConst::btnDelAllClick()
{
    lstIdxCol->clear();
    OnChange();
}

// An emptied box returns early and leaves m_columnsTable alone. Clearing the table and typing the
// same name again therefore still counts as no change.
void TfrmConst::cmbTableNameExit()
{
    // Only a table that changed: leaving the box as it was keeps the chosen key columns.
    if (boxText(cmbTableName) == m_columnsTable || boxText(cmbSchema).isEmpty() || boxText(cmbTableName).isEmpty())
        return;
    ShowTableColumn();
    ShowIndexColumn();
}

// ---- foreign key ---------------------------------------------------------------------------

void TfrmConst::cmbRefSchemaExit()
{
    const QString schema = boxText(cmbRefSchema);
    const QString table = boxText(cmbRefTable);
    const QString index = boxText(cmbRefIndex);
    if (schema.isEmpty() || index.isEmpty() || !OwnerForm())
        return;
    // Only a reference that changed: the pairs shown (a loaded key's own) stay otherwise.
    const QStringList reference{schema, table, index};
    if (reference == m_pairsReference)
        return;
    const WaitCursor wait;
    const ServerKind server = OwnerForm()->serverKind();
    // An index on X and Y gives two rows, each with one side still empty for the user to choose.
    showPairs(loadReferencePairs(connection(), server, boxText(cmbDefDatabase), schema, table, index));
    // Remembered only after the pairs are shown: should the read throw, the old reference stays
    // and leaving a box again repeats the attempt.
    m_pairsReference = reference;
    // Column 1 is the one updateForeignEditing opens for input.
    grdForeign->setCurrentCell(0, 1);
}

// Typing is allowed in column 1 alone, and only on a row whose column 0 has text, so an empty row
// cannot be filled in by hand. The options are touched only when the answer changes.
void TfrmConst::updateForeignEditing()
{
    const bool editable = grdForeign->Col() == 1 && grdForeign->Row() >= 1 &&
                          !grdForeign->Cells(0, grdForeign->Row()).isEmpty();
    TqvGridOptions options = grdForeign->Options();
    if (editable == bool(options & goEditing))
        return;
    // Focus goes back to the grid while goEditing is still set, so an open editor loses it before
    // editing is withdrawn.
    if (!editable && grdForeign->isEditorShowing())
        grdForeign->setFocus();
    options.setFlag(goEditing, editable);
    grdForeign->setOptions(options);
}

// ---- drop-downs ----------------------------------------------------------------------------

void TfrmConst::cmbDefDatabaseDropDown()
{
    // These handlers read their names at each opening, so a list follows the boxes it depends on.
    // Without an owner form there is nothing to ask, and the list stays as it is.
    if (!OwnerForm())
        return;
    QStringList names;
    OwnerForm()->GetDatabase(names);
    refillDropDown(cmbDefDatabase, names);
}

void TfrmConst::cmbTableNameDropDown()
{
    if (!OwnerForm())
        return;
    QStringList names;
    OwnerForm()->GetObject(names, cmbDefDatabase->currentText(), cmbSchema->currentText(), u"TABLE"_s);
    names.sort();
    refillDropDown(cmbTableName, names);
}

void TfrmConst::cmbRefSchemaDropDown()
{
    if (!OwnerForm())
        return;
    QStringList names;
    OwnerForm()->GetUser(names, cmbDatabase->currentText(), false);
    names.sort();
    refillDropDown(cmbRefSchema, names);
}

void TfrmConst::cmbRefTableDropDown()
{
    if (!OwnerForm())
        return;
    QStringList names;
    OwnerForm()->GetObject(names, cmbDatabase->currentText(), cmbRefSchema->currentText(), u"TABLE"_s);
    refillDropDown(cmbRefTable, names);
}

void TfrmConst::cmbRefIndexDropDown()
{
    if (!OwnerForm())
        return;
    const WaitCursor wait;
    const ServerKind server = OwnerForm()->serverKind();
    refillDropDown(cmbRefIndex, loadReferencedIndexes(connection(), server, boxText(cmbDatabase),
                                                      boxText(cmbRefSchema), boxText(cmbRefTable)));
}

void TfrmConst::cmbDefColumnDropDown()
{
    if (!OwnerForm())
        return;
    const WaitCursor wait;
    // Asks the server rather than copying lstTabCol, because cmbConstTypeChange fills that list
    // for key types only.
    refillDropDown(cmbDefColumn, loadConstraintTableColumns(connection(), boxText(cmbDefDatabase),
                                                            boxText(cmbSchema), boxText(cmbTableName)));
}

// ---- keys and leaving boxes ----------------------------------------------------------------

bool TfrmConst::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving a box is only observed: the event still goes on to the base class. Both exit
    // handlers compare with what was last read, so moving through unchanged boxes costs no query.
    if (event->type() == QEvent::FocusOut) {
        if (watched == cmbTableName)
            runAction([this] { cmbTableNameExit(); });
        else if (watched == cmbRefSchema || watched == cmbRefTable || watched == cmbRefIndex || watched == cmbDefColumn)
            runAction([this] { cmbRefSchemaExit(); });
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true ends the key here, so neither the list nor the window behind it acts on
        // it as well.
        if (watched == lstTabCol && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnInsClick();
            return true;
        }
        if (watched == lstIdxCol && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
    }
    return TqvDefinitionForm::eventFilter(watched, event);
}
