// The database window's file and filegroup grids and the auto-growth panel, wired to the
// rules of fdb_grid_model.
#include "admin/fdb.h"

#include "admin/adminsession.h"

#include "admin/fdb_load.h"
#include "admin/fserverpath.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <QApplication>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Row 0 of the grid is its heading, so grid row r lands at index r - 1. The rules in
// fdb_grid_model take this list together with 1-based row numbers.
QList<QStringList> allRows(const TqvStringGrid* grid)
{
    QList<QStringList> rows;
    for (int r = 1; r < grid->RowCount(); ++r)
        rows << grid->Rows(r).mid(0, grid->ColCount());
    return rows;
}

// The reverse of allRows: two data rows make a grid of three. A row shorter than the grid fills
// its missing cells with empty text, which also wipes what stood there before.
void putRows(TqvStringGrid* grid, const QList<QStringList>& rows)
{
    grid->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, r + 1, rows[r].value(c));
}

// The option belongs to the whole grid, not to a cell, so the select handlers must set it again
// each time the current cell moves.
void setEditing(TqvStringGrid* grid, bool on)
{
    TqvGridOptions options = grid->Options();
    options.setFlag(goEditing, on);
    grid->setOptions(options);
}

} // namespace

// The panel's buttons are wired to clicked, which Qt sends for a user's click but not for
// setChecked. That lets showPanel set the buttons without running these handlers.
void Tfrmdb::connectGridSignals()
{
    connect(grdFile->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { grdFileSelectCell(grdFile->Col(), grdFile->Row()); });
    connect(grdFile, &TqvStringGrid::OnSetEditText, this, [this](int col, int row) { grdFileSetEditText(col, row); });
    // The slot fills the caller's list through a reference, so it has to run before the signal
    // returns.
    connect(grdFile, &TqvStringGrid::OnGetPickListitems, this,
            [this](int col, int row, QStringList& items) { grdFileGetPickListitems(col, row, items); },
            Qt::DirectConnection);
    connect(grdFile, &TqvStringGrid::OnEditButtonClick, this, [this] { RunWindowAction([this] { grdFileEditButtonClick(); }); });
    // A size is a whole number of megabytes. A text the file cannot take is refused with a
    // word on every road into the cell (Tab, Return, a click elsewhere, a paste), and the cell
    // keeps what it held: a dropped point would turn 2.5 into 25 without a word.
    connect(
        grdFile, &TqvStringGrid::OnBeforeSetEditText, this,
        [this](TqvStringGrid*, int col, int row, QString& value) {
            if (col != kFileSize || m_loading || FileSizeTextValid(value))
                return;
            // Writing the old cell text into value is what refuses the edit, since the grid reads
            // it back after the signal. Other columns, and cells filled while loading, pass
            // unchecked.
            value = grdFile->Cells(col, row);
            MsgBox(u"初期サイズには 1 以上の整数を MB 単位で入力してください。"_s, MB_ICONWARNING);
        },
        Qt::DirectConnection);
    connect(grdFileGroup->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { grdFileGroupSelectCell(grdFileGroup->Col(), grdFileGroup->Row()); });
    connect(grdFileGroup, &TqvStringGrid::OnSetEditText, this,
            [this](int col, int row) { grdFileGroupSetEditText(col, row); });
    connect(btnColDelete, &QToolButton::clicked, this, [this] { btnColDeleteClick(); });
    connect(Btngrpdel, &QToolButton::clicked, this, [this] { btnColDeleteClick(); });

    // The box has already changed when this runs. The new panel is shown first because
    // StoreFileGrowth reads its values back from the controls.
    connect(chkAutoExt, &QAbstractButton::clicked, this, [this](bool checked) {
        showPanel(AutoExtClicked(PanelState(), checked));
        StoreFileGrowth(grdFile->Row());
    });
    // Nothing is stored yet: the focus moves to the edit with its default value, and the row gets
    // the value when that edit is left or a compile starts.
    const auto chooseGrowth = [this](GrowthPanel::Growth growth, TqvNumEdit* edit) {
        showPanel(GrowthChosen(PanelState(), growth));
        edit->setFocus();
    };
    connect(rdoExtPercent, &QAbstractButton::clicked, this,
            [=, this] { chooseGrowth(GrowthPanel::Growth::Percent, txtPersentSize); });
    connect(rdoExtMB, &QAbstractButton::clicked, this, [=, this] { chooseGrowth(GrowthPanel::Growth::MB, txtMbSize); });
    connect(rdoMaxLimit, &QAbstractButton::clicked, this, [this] {
        showPanel(MaxChosen(PanelState(), GrowthPanel::Max::Limit));
        txtMaxsize->setFocus();
    });
    // No limit has no edit to leave, so this choice is stored at once, unlike the limit above.
    connect(rdoMaxUnlimited, &QAbstractButton::clicked, this, [this] {
        showPanel(MaxChosen(PanelState(), GrowthPanel::Max::Unlimited));
        StoreFileGrowth(grdFile->Row());
    });
    // The result can be dropped, as a refusal has already shown its message and put the focus
    // back.
    for (TqvNumEdit* edit : {txtPersentSize, txtMbSize, txtMaxsize})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] { (void)leaveGrowthEdit(edit); });
}

// ---- the panel ----------------------------------------------------------------------------------

GrowthPanel Tfrmdb::PanelState() const
{
    GrowthPanel panel;
    panel.autoExt = chkAutoExt->isChecked();
    // With neither button checked the state is None, which AutoExtClicked later replaces with MB.
    panel.growth = rdoExtPercent->isChecked() ? GrowthPanel::Growth::Percent
                   : rdoExtMB->isChecked()    ? GrowthPanel::Growth::MB
                                              : GrowthPanel::Growth::None;
    panel.max = rdoMaxLimit->isChecked()       ? GrowthPanel::Max::Limit
                : rdoMaxUnlimited->isChecked() ? GrowthPanel::Max::Unlimited
                                               : GrowthPanel::Max::None;
    panel.percent = txtPersentSize->text();
    panel.mb = txtMbSize->text();
    panel.maxMB = txtMaxsize->text();
    panel.percentEnabled = txtPersentSize->isEnabled();
    panel.mbEnabled = txtMbSize->isEnabled();
    panel.maxEnabled = txtMaxsize->isEnabled();
    return panel;
}

void Tfrmdb::showPanel(const GrowthPanel& panel)
{
    // Disabling an edit that has the focus can end its editing and call leaveGrowthEdit. The flag
    // makes that call return before it checks or stores a half-shown panel; the rollback resets it
    // on every way out.
    const QScopedValueRollback showing(m_panelShowing, true);
    chkAutoExt->setChecked(panel.autoExt);
    pnlAutoExt->setEnabled(panel.autoExt);
    rdoExtPercent->setChecked(panel.growth == GrowthPanel::Growth::Percent);
    rdoExtMB->setChecked(panel.growth == GrowthPanel::Growth::MB);
    rdoMaxLimit->setChecked(panel.max == GrowthPanel::Max::Limit);
    rdoMaxUnlimited->setChecked(panel.max == GrowthPanel::Max::Unlimited);
    txtPersentSize->setText(panel.percent);
    txtMbSize->setText(panel.mb);
    txtMaxsize->setText(panel.maxMB);
    txtPersentSize->setEnabled(panel.percentEnabled);
    txtMbSize->setEnabled(panel.mbEnabled);
    txtMaxsize->setEnabled(panel.maxEnabled);
}

void Tfrmdb::ShowFileGrowth(int row)
{
    // The present panel is passed as the base because a row without growth changes only the check
    // box and leaves the other values as they are.
    if (row >= 1)
        showPanel(::ShowFileGrowth(grdFile->Rows(row), PanelState()));
}

void Tfrmdb::StoreFileGrowth(int row)
{
    // Row 0 is the heading, and a grid without a current row gives a number below 1; neither has a
    // file to store to.
    if (row < 1 || row >= grdFile->RowCount())
        return;
    const QStringList stored = ::StoreFileGrowth(grdFile->Rows(row).mid(0, kFileColumnCount), PanelState());
    // Only the three growth columns are written back, so the name, size and path cells stay
    // untouched.
    for (int col : {kFileGrowth, kFileGrowthKind, kFileMaxSize})
        grdFile->setCells(col, row, stored[col]);
    OnChange();
}

// True means the caller may go on: the value was stored, or there was nothing to check. False
// means the message was shown and the edit has the focus again.
bool Tfrmdb::leaveGrowthEdit(TqvNumEdit* edit)
{
    // The message box takes the focus, which ends the edit once more: that one is not asked.
    if (m_panelShowing || m_checkingEdit || !edit->isEnabled())
        return true;
    const QScopedValueRollback checking(m_checkingEdit, true);
    if (!GrowthValueValid(edit->text())) {
        MsgBox(u"値を入力してください。"_s, MB_ICONWARNING);
        edit->setFocus();
        return false;
    }
    StoreFileGrowth(grdFile->Row());
    return true;
}

// A shortcut can start a compile while an edit still has the focus, so its editingFinished has not
// come yet. This does the same check by hand for the three growth edits; any other focused control
// passes.
bool Tfrmdb::exitActiveControl()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == txtMbSize || focus == txtMaxsize)
        return leaveGrowthEdit(static_cast<TqvNumEdit*>(focus));
    if (focus == txtPersentSize)
        (void)leaveGrowthEdit(txtPersentSize);   // its refusal does not stop the compile
    return true;
}

// ---- the file grid --------------------------------------------------------------------------------

void Tfrmdb::grdFileSelectCell(int col, int row)
{
    if (row < 1)
        return;
    // The panel shows one file at a time, so it has to follow the current row; storing later
    // writes to that same row.
    ShowFileGrowth(row);
    // The whole grid is passed because a log file's row may go only while another log file
    // remains.
    btnColDelete->setEnabled(FileRowDeletable(allRows(grdFile), row));
    setEditing(grdFile, FileCellEditable(grdFile->Rows(row), col));
}

void Tfrmdb::grdFileSetEditText(int col, int row)
{
    // Keeps a blank entry row at the bottom. With a heading and two rows, text typed in row 2
    // raises the count from 3 to 4, and row 3 becomes the entry row.
    if (!grdFile->Cells(col, row).isEmpty() && row == grdFile->RowCount() - 1)
        grdFile->setRowCount(grdFile->RowCount() + 1);
    // Cells filled while loading do not count as the user's changes.
    if (!m_loading && (Modified() || grdFile->GetIsChangedCell(col, row)))
        SetModified(true);
}

void Tfrmdb::grdFileGetPickListitems(int col, int row, QStringList& items)
{
    if (col == kFileType) {
        items = FileTypePickList();
        return;
    }
    if (col != kFileGroup)
        return;
    QStringList groups;
    if (grdFile->Cells(kFileType, row) == kDataFileType) {
        // A new database has no groups on the server, so the names come from the filegroup grid.
        // An existing one is asked on the server, so a group typed but not yet compiled is not
        // offered. If the read fails, the list stays empty.
        if (IsNew()) {
            for (int r = 1; r < grdFileGroup->RowCount(); ++r)
                groups << grdFileGroup->Cells(kGroupName, r);
        } else {
            (void)TryRead(
                [&] {
                    const WindowDatabaseKeeper keep(OwnerForm());
                    groups = loadFileGroupNames(OwnerForm()->dmSQLServer()->Connection(), txtName->text());
                },
                u"ファイルグループの一覧を読み込めませんでした。"_s);
        }
    }
    items = FileGroupPickList(grdFile->Cells(kFileType, row), groups);
}

void Tfrmdb::grdFileEditButtonClick()
{
    const int row = grdFile->Row();
    QString path = grdFile->Cells(kFilePath, row);
    if (!ServerPathDialog::Execute(this, u"ファイル作成先を選択して下さい。"_s, ServerPathDialog::Kind::Folder, path))
        return;
    while (path.endsWith(u'\\') || path.endsWith(u'/'))
        path.chop(1);
    grdFile->SetEditText(kFilePath, row, path);
}

// ---- the filegroup grid ---------------------------------------------------------------------------

void Tfrmdb::grdFileGroupSelectCell(int col, int row)
{
    if (row < 1)
        return;
    Btngrpdel->setEnabled(GroupRowDeletable(row));
    // Whether the read-only box can be changed depends on the cell being entered, yet the style is
    // set for the column, so it is worked out again on each move.
    const bool viewOnly = GroupReadOnlyViewOnly(row, col, grdFileGroup->GetChecked(kGroupDefault, row));
    grdFileGroup->SetEditStyles(kGroupReadOnly, viewOnly ? geViewCheckBox : geCheckBox);
    setEditing(grdFileGroup, GroupCellEditable(row, col, G_FGrpRowCnt));
}

void Tfrmdb::grdFileGroupSetEditText(int col, int row)
{
    // Ticking a new default has to clear the old one, as only one group can hold it. Only the two
    // check columns are copied back, which leaves names and file counts alone.
    if (col == kGroupDefault && grdFileGroup->GetChecked(kGroupDefault, row)) {
        QList<QStringList> rows = allRows(grdFileGroup);
        SetDefaultFileGroup(rows, row);
        for (int r = 1; r <= rows.size(); ++r)
            for (int c : {kGroupReadOnly, kGroupDefault})
                grdFileGroup->setCells(c, r, rows[r - 1].value(c));
    }
    if (!grdFileGroup->Cells(col, row).isEmpty() && row == grdFileGroup->RowCount() - 1)
        grdFileGroup->setRowCount(grdFileGroup->RowCount() + 1);
    if (!m_loading && (Modified() || grdFileGroup->GetIsChangedCell(col, row)))
        SetModified(true);
}

void Tfrmdb::btnColDeleteClick()
{
    // Both delete buttons come here, and the page on show decides which grid is meant; on any
    // other page nothing happens.
    TqvStringGrid* grid = pagObject->currentWidget() == tabDefine    ? grdFile
                          : pagObject->currentWidget() == tabFileGrp ? grdFileGroup
                                                                     : nullptr;
    if (!grid)
        return;
    // The last row is the blank entry row and must stay. With rows 1 to 3, rows 1 and 2 can be
    // removed, while row 3 only has its cells emptied below.
    if (grid->Row() < grid->RowCount() - 1) {
        grid->setFocus();
        grid->DeleteRow(grid->Row());
        grid->viewport()->update();
        SetModified(true);
    }
    // The current row is read again, since the deletion may have moved it onto the entry row.
    if (grid->Row() == grid->RowCount() - 1)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, grid->Row(), QString());
}

// ---- the check before a compile -------------------------------------------------------------------

void Tfrmdb::ValidateFileRows()
{
    // The focused edit is checked before anything is stored, so a refused value never
    // reaches the row.
    if (!exitActiveControl())
        throw SilentAbort();
    StoreFileGrowth(grdFile->Row());
    const FileRowCheck check = CheckFileRows(allRows(grdFile), PanelState());
    // The rows go back even when the check failed: blank rows were dropped, and the failure's row
    // number counts the rows that are left.
    putRows(grdFile, check.rows);
    if (!check.failure)
        return;
    MsgBox(check.failure->message, MB_ICONWARNING);
    // Row 0 means the grid as a whole is at fault, so there is no cell to go to. Otherwise the
    // page is brought forward first, because a hidden grid cannot take the focus.
    if (check.failure->row >= 1) {
        pagObject->setCurrentWidget(tabDefine);
        grdFile->setFocus();
        grdFile->setCurrentCell(check.failure->col, check.failure->row);
    }
    // The message has been shown, so this only stops the compile.
    throw SilentAbort();
}
