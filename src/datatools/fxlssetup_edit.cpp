// The report definition editor's editing: the tab list, loading and saving a definition, the
// kind step, the item grids and their row commands, the definition commands, switching tabs
// and the close query.
#include "datatools/fxlssetup.h"

#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "datatools/qvxls_model.h"

#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Shared by the tab switch and the close query, so both put the same question.
const QString kXlsChangedQuestion = u"情報が変更されています。保存しますか？"_s;

enum ItemColumn { icRow = 0, icCol = 1, icItem = 2 };

// Reads a grid's rows below its title rows, the blank entry row at the end included. Nothing is
// skipped here, so index i of the list is grid row FixedRows() + i, which InputCheck relies on to
// find a faulty cell again. Rows without an item are passed over later, by the check and by the
// conversion.
QList<XlsGridRow> rowsOf(const TqvStringGrid& grid)
{
    QList<XlsGridRow> rows;
    for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
        rows.append({grid.Cells(icRow, r), grid.Cells(icCol, r), grid.Cells(icItem, r)});
    return rows;
}

} // namespace

void TfrmXLSSetup::connectSignals()
{
    connect(actOk, &QAction::triggered, this, &TfrmXLSSetup::actOkExecute);
    connect(actAdd, &QAction::triggered, this, &TfrmXLSSetup::actAddExecute);
    connect(actDelete, &QAction::triggered, this, &TfrmXLSSetup::actDeleteExecute);
    connect(actRefresh, &QAction::triggered, this, &TfrmXLSSetup::actRefreshExecute);
    connect(actExit, &QAction::triggered, this, &TfrmXLSSetup::reject);
    connect(btnXLSFile, &QToolButton::clicked, this, &TfrmXLSSetup::btnXLSFileClick);
    // textChanged also fires when the window itself fills a field, so loading a definition marks
    // it changed on the way; LoadDefinition therefore resets m_changed as one of its last steps.
    for (TqvStrEdit* edit : {txtName, txtXlsFile, static_cast<TqvStrEdit*>(txtBodyTop),
                             static_cast<TqvStrEdit*>(txtBodyCount)})
        connect(edit, &QLineEdit::textChanged, this, &TfrmXLSSetup::setChanged);
    // idClicked answers a click only, not setChecked, so showing a definition's output type does
    // not come through here.
    connect(m_outputType, &QButtonGroup::idClicked, this, &TfrmXLSSetup::setChanged);
    // Fires for setCurrentIndex too, but not when the index stays the same; clearFields and
    // showDefinition therefore also call the slot themselves, and its key comparison makes a
    // second run harmless.
    connect(cmbDataType, &QComboBox::currentIndexChanged, this, &TfrmXLSSetup::cmbDataTypeSelect);
    // Queued: a question must not open inside the tab bar's own mouse press. A change the
    // window made itself is blocked, and one overtaken by another arrives stale.
    connect(tabReport, &QTabBar::currentChanged, this, [this](int index) {
        if (index == tabReport->currentIndex())
            tabReportChange(index);
    }, Qt::QueuedConnection);
    for (ItemGrid& g : m_grids)
        connectGrid(g);
}

void TfrmXLSSetup::connectGrid(ItemGrid& g)
{
    // The lambdas keep the enum value and look the grid up when they run, instead of holding on to
    // the reference passed in.
    const XlsGrid which = g.which;
    // The slot answers by filling the emitter's list through a reference, so it has to run before
    // the emit returns; hence the direct connection.
    connect(g.grid, &TqvStringGrid::OnGetPickListitems, this,
            [this, which](int col, int, QStringList& items) {
                if (col == icItem)
                    items = offeredItemTitles(typeKey(), which);
            },
            Qt::DirectConnection);
    connect(g.grid, &TqvStringGrid::OnSetEditText, this,
            [this, which](int, int row, const QString& value) { gridSetEditText(itemGrid(which), row, value); });
    connect(g.add, &QAction::triggered, this, [this, which] { gridAdd(which); });
    connect(g.remove, &QAction::triggered, this, [this, which] { gridDelete(which); });
    connect(g.up, &QAction::triggered, this, [this, which] { gridUp(which); });
    connect(g.down, &QAction::triggered, this, [this, which] { gridDown(which); });
    // The row commands depend on the current row and on the row count, so each signal that can
    // move either one re-evaluates them. The connections belong to the model and selection model
    // the grid has now; giving it others later would leave the commands stale.
    const auto update = [this, which] { updateRowActions(itemGrid(which)); };
    connect(g.grid->selectionModel(), &QItemSelectionModel::currentChanged, this, update);
    connect(g.grid->model(), &QAbstractItemModel::rowsInserted, this, update);
    connect(g.grid->model(), &QAbstractItemModel::rowsRemoved, this, update);
    connect(g.grid->model(), &QAbstractItemModel::modelReset, this, update);
    connect(g.grid->model(), &QAbstractItemModel::layoutChanged, this, update);
    // No signal has come yet, so the first state is set by hand.
    updateRowActions(g);
}

// ---- state ---------------------------------------------------------------------------------

QString TfrmXLSSetup::typeKey() const
{
    // The combo index is used as an index into kOfferedRepKinds, so the entries must be in that
    // array's order. Without a choice the index is -1 and the key is empty.
    const int index = cmbDataType->currentIndex();
    if (index < 0 || index >= int(kOfferedRepKinds.size()))
        return {};
    return RepDataTitles(kOfferedRepKinds[std::size_t(index)], 1);
}

QStringList TfrmXLSSetup::captions() const
{
    QStringList names;
    for (int i = 0; i < tabReport->count(); ++i)
        names << tabReport->tabText(i);
    return names;
}

void TfrmXLSSetup::setChanged()
{
    m_changed = true;
    updateActions();
}

void TfrmXLSSetup::updateActions()
{
    // Nothing watches m_changed or the selected tab, so code that sets either one has to call this
    // afterwards.
    const DefinitionCommands commands = definitionCommands(tabReport->currentIndex() >= 0, m_changed);
    actOk->setEnabled(commands.save);
    actAdd->setEnabled(commands.add);
    actDelete->setEnabled(commands.remove);
    actRefresh->setEnabled(commands.revert);
}

void TfrmXLSSetup::updateRowActions(const ItemGrid& g)
{
    // The row commands ask the same function again when they run, so the enabling here and their
    // own refusal cannot drift apart.
    const GridRowCommands commands = gridRowCommands(g.grid->Row(), g.grid->RowCount());
    g.add->setEnabled(commands.add);
    g.remove->setEnabled(commands.remove);
    g.up->setEnabled(commands.up);
    g.down->setEnabled(commands.down);
}

XlsSetupInput TfrmXLSSetup::input() const
{
    XlsSetupInput in;
    in.typeKey = typeKey();
    in.name = txtName->text();
    in.xlsFile = txtXlsFile->text();
    in.bodyTop = txtBodyTop->ValueInt();
    in.bodyCount = txtBodyCount->ValueInt();
    // Each id but 1 is taken as 0, including the -1 a button group answers when nothing is
    // checked.
    in.outputType = m_outputType->checkedId() == 1 ? 1 : 0;
    in.header = rowsOf(*grdHeaderCol);
    in.body1 = rowsOf(*grdBodyCol1);
    in.body2 = rowsOf(*grdBodyCol2);
    const int selected = tabReport->currentIndex();
    // The selected tab is left out, so a definition saved under its own name is no duplicate: with
    // tabs A, B, C and B selected, the other names are A and C.
    for (int i = 0; i < tabReport->count(); ++i) {
        if (i != selected)
            in.otherNames << tabReport->tabText(i);
    }
    return in;
}

// ---- the tab list and one definition -------------------------------------------------------

void TfrmXLSSetup::selectTab(int index)
{
    // With the signal blocked no tabReportChange follows, so m_shownTab and the fields are left to
    // the caller.
    const QSignalBlocker block(tabReport);
    tabReport->setCurrentIndex(index);
}

void TfrmXLSSetup::ListDefinitions()
{
    {
        // Removing tabs and adding the first one both move the current index; unblocked, each move
        // would queue a tab change for a list that is still being built.
        const QSignalBlocker block(tabReport);
        while (tabReport->count() > 0)
            tabReport->removeTab(0);
        for (const QString& name : listReportDefinitions())
            tabReport->addTab(name);
        tabReport->setCurrentIndex(tabReport->count() > 0 ? 0 : -1);
    }
    // Set before loading, so that the shown tab is right even when its definition cannot be read.
    // loadShown tells that failure itself; one from listing the names passes on to the caller.
    m_shownTab = tabReport->currentIndex();
    loadShown();
}

void TfrmXLSSetup::clearFields()
{
    txtName->clear();
    txtXlsFile->clear();
    // Shown as "0", not left empty: the input check then names what is missing.
    txtBodyTop->setText(u"0"_s);
    txtBodyCount->setText(u"0"_s);
    rdoFile->setChecked(true);
    // Dropping the kind runs the kind step, which empties the grids and m_typeKey.
    cmbDataType->setCurrentIndex(-1);
    cmbDataTypeSelect();
    // The kind step empties the grids only when the kind differs from the last one; if none was
    // chosen before either, typed rows would survive without this.
    for (ItemGrid& g : m_grids)
        g.grid->Clear();
}

// The order of the steps matters: the name goes in before the kind, because the kind step proposes
// a name while txtName is null, and the grid rows go in after it, because a new kind empties the
// grids.
void TfrmXLSSetup::showDefinition(const ReportDefinition& def)
{
    txtName->setText(tabReport->tabText(tabReport->currentIndex()));
    txtXlsFile->setText(resolveFormForEditor(def.xlsFile));
    txtBodyTop->setText(QString::number(def.bodyTop));
    txtBodyCount->setText(QString::number(def.bodyCount));
    (def.outputType == 1 ? rdoSheet : rdoFile)->setChecked(true);
    // A type that is not among the offered kinds leaves -1, so the combo shows no choice and the
    // input check asks for one.
    int kind = -1;
    for (std::size_t i = 0; i < kOfferedRepKinds.size(); ++i) {
        if (RepDataTitles(kOfferedRepKinds[i], 1) == def.type)
            kind = int(i);
    }
    cmbDataType->setCurrentIndex(kind);
    cmbDataTypeSelect();
    const std::pair<XlsGrid, const QList<ReportItem>*> sections[] = {
        {XlsGrid::Header, &def.header}, {XlsGrid::Body1, &def.body}, {XlsGrid::Body2, &def.body2}};
    for (const auto& [which, items] : sections) {
        TqvStringGrid& grid = *itemGrid(which).grid;
        for (const ReportItem& item : *items) {
            // Each item fills the entry row and then appends a new one. With title row 0 and entry
            // row 1, the first item goes to row 1 and row 2 becomes the entry row.
            const int row = grid.RowCount() - 1;
            grid.setCells(icRow, row, QString::number(item.row));
            grid.setCells(icCol, row, QString::number(item.col));
            // The file holds keys (column 1 of the title table) while the grid shows titles
            // (column 0); itemsOf turns them back on saving.
            grid.setCells(icItem, row, RepDataTitles(RepDataOfTitle(item.key, 1), 0));
            grid.InsertRow(grid.RowCount());
        }
        // Leaves the entry row blank, so that it is read as a row without an item.
        for (int col = icRow; col <= icItem; ++col)
            grid.setCells(col, grid.RowCount() - 1, QString());
    }
}

void TfrmXLSSetup::LoadDefinition()
{
    // Cleared before the file is read. The read is complete before showDefinition touches a field,
    // so a refused file leaves the fields empty and not half filled.
    clearFields();
    const int index = tabReport->currentIndex();
    const QString caption = index >= 0 ? tabReport->tabText(index) : QString();
    if (!caption.isEmpty())
        showDefinition(readReportDefinition(reportDefinitionPath(caption), Merge::All));
    // Set here as well, because the kind step returns early, without setting it, when the kind has
    // not changed.
    rdoOutputType->setEnabled(outputTypeEnabled(typeKey()));
    // Keeps the loaded name as the saved value, against which SaveDefinition recognises a rename.
    // A new tab has no caption and so normally keeps an empty one.
    txtName->Save();
    // Has to follow the filling, whose signals have set the flag.
    m_changed = false;
    updateActions();
}

void TfrmXLSSetup::tellReadFailure(const std::exception& e, const QString& whatFailed)
{
    // A SilentAbort means the user has already been told, so a second box is left out.
    if (dynamic_cast<const SilentAbort*>(&e))
        return;
    if (const auto* refused = dynamic_cast<const ReportDefinitionError*>(&e))
        MsgBox(whatFailed + u'\n' + refused->message(), MB_ICONERROR);
    else
        ShowErrorBox(e, whatFailed);
}

void TfrmXLSSetup::loadShown()
{
    try {
        LoadDefinition();
    } catch (const std::exception& e) {
        // The tab stays, shown empty and unchanged, so that a file that cannot be read can
        // still be deleted (a changed definition offers no delete) or written over.
        txtName->Save();
        // LoadDefinition was left before its own reset, while clearing the fields may already have
        // set the flag.
        m_changed = false;
        updateActions();
        const int index = tabReport->currentIndex();
        tellReadFailure(e, u"レポート定義 %1 を読み込めませんでした。"_s.arg(index >= 0 ? tabReport->tabText(index) : QString()));
    }
}

// Catches what listing the names throws; failures to load the first definition have already been
// told in loadShown.
void TfrmXLSSetup::listShown()
{
    try {
        ListDefinitions();
    } catch (const std::exception& e) {
        tellReadFailure(e, u"レポート定義の一覧を読み込めませんでした。"_s);
    }
}

void TfrmXLSSetup::cmbDataTypeSelect()
{
    const QString key = typeKey();
    // Compared by key, so choosing the same kind again keeps the rows. Only a real change goes on
    // to empty the grids, whose items were offered for the former kind.
    if (key == m_typeKey)
        return;
    m_changed = true;
    for (ItemGrid& g : m_grids)
        g.grid->Clear();
    m_typeKey = key;
    // Only a missing name is filled in, so a typed or loaded one outlives a change of kind. The
    // captions of all tabs, the selected one included, count as taken.
    if (!key.isEmpty() && txtName->IsNull())
        txtName->setText(proposedDefinitionName(cmbDataType->currentText(), captions()));
    rdoOutputType->setEnabled(outputTypeEnabled(key));
    updateActions();
}

bool TfrmXLSSetup::InputCheck()
{
    const std::optional<XlsInputProblem> problem = checkXlsSetupInput(input());
    if (!problem)
        return true;
    MsgBox(problem->message, MB_ICONWARNING);
    using Field = XlsInputProblem::Field;
    switch (problem->field) {
    case Field::Type:
        cmbDataType->setFocus();
        break;
    case Field::Name:
        txtName->setFocus();
        break;
    case Field::XlsFile:
        txtXlsFile->setFocus();
        break;
    case Field::BodyTop:
        txtBodyTop->setFocus();
        break;
    case Field::BodyCount:
        txtBodyCount->setFocus();
        break;
    case Field::GridRow:
    case Field::GridCol: {
        TqvStringGrid* g = itemGrid(problem->grid).grid;
        g->setFocus();
        // The problem's index counts from the first row below the title: with one fixed row, index
        // 2 is grid row 3. The cursor goes to the row or the column cell, whichever was refused.
        g->setCurrentCell(problem->field == Field::GridRow ? icRow : icCol, g->FixedRows() + problem->index);
        break;
    }
    }
    return false;
}

bool TfrmXLSSetup::SaveDefinition()
{
    if (!InputCheck())
        return false;
    const XlsSetupInput in = input();
    // The name as of the last load or save. It is empty for a tab that was never saved, which then
    // has nothing to rename.
    const QString loaded = txtName->SaveValue();
    try {
        // Written first, renamed second: when the write throws, the rename is not reached. On
        // either failure m_changed stays set, so the edits remain on screen and can be saved
        // again.
        writeReportDefinition(in.name, definitionOfInput(in));
        if (!loaded.isEmpty() && in.name != loaded)
            renameReportDefinition(loaded, in.name);
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"レポート定義 %1 を保存できませんでした。"_s.arg(in.name));
        return false;
    }
    // From here on the new name is the one a later rename starts from. The tab's caption is not
    // touched; callers that keep the window open list the definitions again.
    txtName->Save();
    m_changed = false;
    updateActions();
    return true;
}

// ---- the item grids ------------------------------------------------------------------------

void TfrmXLSSetup::gridSetEditText(ItemGrid& g, int row, const QString& value)
{
    // Text typed into the entry row turns it into an item row, so a new blank one is appended: in
    // a grid of 4 rows, typing in row 3 adds row 4. Emptying a cell adds none.
    if (!value.isEmpty() && row == g.grid->RowCount() - 1)
        g.grid->InsertRow(g.grid->RowCount());
    setChanged();
}

void TfrmXLSSetup::gridAdd(XlsGrid which)
{
    ItemGrid& g = itemGrid(which);
    // The new row takes the current row's place and pushes that one down: on row 2, a blank row 2
    // appears and the former one becomes row 3. The title and entry rows are refused.
    const int row = g.grid->Row();
    if (!gridRowCommands(row, g.grid->RowCount()).add)
        return;
    g.grid->setFocus();
    g.grid->InsertRow(row);
    g.grid->setCurrentCell(g.grid->Col(), row);
    setChanged();
    updateRowActions(g);
}

void TfrmXLSSetup::gridDelete(XlsGrid which)
{
    ItemGrid& g = itemGrid(which);
    const int row = g.grid->Row();
    // Refuses the title row and the entry row, so the grid keeps its blank last row.
    if (!gridRowCommands(row, g.grid->RowCount()).remove)
        return;
    g.grid->setFocus();
    g.grid->DeleteRow(row);
    setChanged();
    updateRowActions(g);
}

void TfrmXLSSetup::gridUp(XlsGrid which)
{
    ItemGrid& g = itemGrid(which);
    const int row = g.grid->Row();
    // Refused on the first item row, which would otherwise trade places with the title. The cursor
    // follows the moved row, so repeated calls carry the same item on upwards.
    if (gridRowCommands(row, g.grid->RowCount()).up) {
        g.grid->MoveRow(row, row - 1);
        g.grid->setCurrentCell(g.grid->Col(), row - 1);
        g.grid->scrollTo(g.grid->currentIndex());
    }
    setChanged();
    updateRowActions(g);
}

void TfrmXLSSetup::gridDown(XlsGrid which)
{
    ItemGrid& g = itemGrid(which);
    const int row = g.grid->Row();
    // Refused on the last item row, so that the blank entry row stays last.
    if (gridRowCommands(row, g.grid->RowCount()).down) {
        g.grid->MoveRow(row, row + 1);
        g.grid->setCurrentCell(g.grid->Col(), row + 1);
        g.grid->scrollTo(g.grid->currentIndex());
    }
    setChanged();
    updateRowActions(g);
}

// ---- the definition commands ---------------------------------------------------------------

void TfrmXLSSetup::actOkExecute()
{
    // A cell still being typed belongs to what is registered.
    ExitActiveControl();
    // Tested after leaving the control, since the cell committed there may be the first change.
    if (!m_changed)
        return;
    // Listing again brings in a new or changed name and shows the first tab. After a refused save
    // the tab and its edits stay.
    if (SaveDefinition())
        listShown();
}

void TfrmXLSSetup::actAddExecute()
{
    ExitActiveControl();
    // Tested after leaving the control: a value committed there counts as a change and refuses the
    // new tab, whose loading would drop it.
    if (!definitionCommands(tabReport->currentIndex() >= 0, m_changed).add)
        return;
    {
        const QSignalBlocker block(tabReport);
        tabReport->setCurrentIndex(tabReport->addTab(QString()));
    }
    m_shownTab = tabReport->currentIndex();
    loadShown();
    // Has to follow loadShown, which leaves the definition unchanged. Marked as changed, the new
    // tab can be registered or reverted, and leaving it brings up the question.
    setChanged();
    txtName->setFocus();
}

void TfrmXLSSetup::actDeleteExecute()
{
    const int index = tabReport->currentIndex();
    if (!definitionCommands(index >= 0, m_changed).remove)
        return;
    if (MsgBoxFmt(u"この%sを削除しますか？"_s, {u"レポート定義"_s}, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // A tab added and left unsaved has no file yet.
    const QString caption = tabReport->tabText(index);
    if (!caption.isEmpty()) {
        QFile file(reportDefinitionPath(caption));
        // When the file cannot be removed the user is told, and the listing below shows its tab
        // again.
        if (file.exists() && !file.remove())
            MsgBox(file.fileName() + u"\n"_s + file.errorString(), MB_ICONERROR);
    }
    listShown();
}

void TfrmXLSSetup::actRefreshExecute()
{
    // Everything is read from the files again, so a tab added but never saved disappears and the
    // first tab is shown.
    if (MsgBox(u"全ての変更を取り消しますか？"_s, MB_YESNO | MB_ICONQUESTION) == IDYES)
        listShown();
}

// ---- switching tabs and closing ------------------------------------------------------------

void TfrmXLSSetup::tabReportChange(int index)
{
    // Going to another tab and back before the queued call runs ends on the shown tab, where
    // nothing needs loading or asking.
    if (index == m_shownTab)
        return;
    if (m_changed) {
        const int answer = MsgBox(kXlsChangedQuestion, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer != IDNO) {
            // Cancel keeps the shown tab; Yes registers it and shows the list from its start,
            // unless the input check kept the tab and its edits.
            selectTab(m_shownTab);
            // The shown tab must be selected again before saving, because input() leaves out the
            // selected tab's caption: with the new tab still selected, the definition's own name
            // would count as a duplicate.
            if (answer == IDYES && SaveDefinition())
                listShown();
            return;
        }
    }
    // Reached without changes or after No, in which case loading the new tab overwrites the edits.
    m_shownTab = index;
    loadShown();
}

// Escape and the window's close button also end up here in a QDialog, so the question covers each
// of these ways out.
void TfrmXLSSetup::reject()
{
    ExitActiveControl();
    if (m_changed) {
        const int answer = MsgBox(kXlsChangedQuestion, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return;
        if (answer == IDYES) {
            // The window closes only once the definition is written; a refused check or a failed
            // write keeps it open with the edits.
            if (SaveDefinition())
                QDialog::done(QDialog::Accepted);
            return;
        }
    }
    QDialog::reject();
}
