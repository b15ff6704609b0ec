// The job window's step and schedule grids: which cell takes input, the greyed cells, the
// pick lists, what an edit brings with it, the command editor, the day dialog and the row
// buttons.
#include "agent/fjob.h"

#include "agent/fjob_grid_model.h"
#include "agent/fjob_load.h"
#include "agent/fsqlmemo.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QStyleOptionViewItem>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// One replaceable editor shared by every job window in the process. It stays empty until
// SetCommandEditor stores one, and while it is empty grdStepEditButtonClick opens TfrmSqlMemo
// instead.
TfrmJob::CommandEditor& commandEditor()
{
    static TfrmJob::CommandEditor editor;
    return editor;
}

// Row 0 is the heading and the last row is the blank entry row. With RowCount() at 5, the data
// rows are 1 to 3 and row 4 is the entry row.
bool isDataRow(const TqvStringGrid* grid, int row)
{
    return row >= 1 && row <= grid->RowCount() - 2;
}

bool isEntryRow(const TqvStringGrid* grid, int row)
{
    return row == grid->RowCount() - 1;
}

// The attached values go with the text because the schedule grid keeps its changed mark and weekly
// day bits in them; clearing the text alone would leave those behind.
void emptyRow(TqvStringGrid* grid, int row)
{
    for (int c = 0; c < grid->ColCount(); ++c) {
        grid->setCells(c, row, QString());
        grid->setObjects(c, row, QVariant());
    }
}

// Swaps every cell but the step number, hidden values included.
void swapRows(TqvStringGrid* grid, int a, int b)
{
    // Starting at 1 leaves column 0 in place, so the numbers stay in order and the up and down
    // buttons need no renumbering afterwards.
    for (int c = 1; c < grid->ColCount(); ++c) {
        const QString text = grid->Cells(c, a);
        const QVariant data = grid->Objects(c, a);
        grid->setCells(c, a, grid->Cells(c, b));
        grid->setObjects(c, a, grid->Objects(c, b));
        grid->setCells(c, b, text);
        grid->setObjects(c, b, data);
    }
}

} // namespace

void TJobGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The index counts from the first cell that is not fixed, so the fixed columns and rows are
    // added: with one fixed row, index row 0 is grid row 1. The handler runs before the base class
    // so that the editing option already suits the new cell when the base class handles the move.
    if (m_onSelectCell && current.isValid())
        m_onSelectCell(current.column() + FixedCols(), current.row() + FixedRows());
    TqvStringGrid::currentChanged(current, previous);
}

void TfrmJob::SetCommandEditor(CommandEditor editor)
{
    commandEditor() = std::move(editor);
}

int TfrmJob::serverVersion() const
{
    // Without an owner form the version is 0, which falls below the 9 that the schedule id list
    // and lookup ask for, so both stay off.
    return OwnerForm() ? OwnerForm()->DBVer() : 0;
}

void TfrmJob::connectGrids()
{
    grdStep->setOnSelectCell([this](int col, int row) { grdStepSelectCell(col, row); });
    grdSchedule->setOnSelectCell([this](int col, int row) { grdScheduleSelectCell(col, row); });
    // The handler fills the sender's list through a reference, so it has to run inside the emit; a
    // queued call would come too late for the sender to see the items.
    connect(
        grdStep, &TqvStringGrid::OnGetPickListitems, this,
        [this](int col, int row, QStringList& items) { grdStepGetPickListitems(col, row, items); },
        Qt::DirectConnection);
    connect(
        grdSchedule, &TqvStringGrid::OnGetPickListitems, this,
        [this](int col, int row, QStringList& items) { grdScheduleGetPickListitems(col, row, items); },
        Qt::DirectConnection);
    connect(grdStep, &TqvStringGrid::OnSetEditText, this,
            [this](int col, int row, const QString& value) { grdStepSetEditText(col, row, value); });
    connect(grdSchedule, &TqvStringGrid::OnSetEditText, this,
            [this](int col, int row, const QString& value) { grdScheduleSetEditText(col, row, value); });
    // Each opening of a cell editor drops the cached users, so the list is read afresh once per
    // opening, while repeated requests from the open editor use the cache.
    connect(grdStep, &TqvStringGrid::OnShowEditor, this, [this] { m_stepUsers.reset(); });
    connect(grdStep, &TqvStringGrid::OnEditButtonClick, this, [this] { grdStepEditButtonClick(); });
    connect(grdSchedule, &TqvStringGrid::OnEditButtonClick, this, [this] { grdScheduleEditButtonClick(); });
    // Greying is worked out from the row's current cells at each paint, so a change that affects
    // it needs only a repaint and no stored state.
    grdStep->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        drawGreyed(grdStep, painter, col, row, option, stepCellGreyed(grdStep->Rows(row), col));
    });
    grdSchedule->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        drawGreyed(grdSchedule, painter, col, row, option, scheduleCellGreyed(grdSchedule->Rows(row), col));
    });
    connect(btnColInsert, &QToolButton::clicked, this, [this] { btnColInsertClick(); });
    connect(btnColDelete, &QToolButton::clicked, this, [this] { btnColDeleteClick(); });
    connect(btnUP, &QToolButton::clicked, this, [this] { btnUPClick(); });
    connect(btnDown, &QToolButton::clicked, this, [this] { btnDownClick(); });
    connect(btnInsSchedule, &QToolButton::clicked, this, [this] { btnInsScheduleClick(); });
    connect(btnDelSchedule, &QToolButton::clicked, this, [this] { btnDelScheduleClick(); });
}

void TfrmJob::drawGreyed(TqvStringGrid* grid, QPainter* painter, int col, int row, const QStyleOptionViewItem& option,
                         bool greyed)
{
    if (!greyed || !isDataRow(grid, row))
        return;
    // The pen set here must not carry over to whatever is painted next with the same painter,
    // hence the save and restore.
    painter->save();
    painter->fillRect(option.rect, palette().color(QPalette::Button));
    painter->setPen(palette().color(QPalette::ButtonText));
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      grid->Cells(col, row));
    painter->restore();
}

void TfrmJob::setEditing(TqvStringGrid* grid, bool editable)
{
    TqvGridOptions options = grid->Options();
    // An editor left open from an earlier cell would go on taking input over a read-only one, so
    // it is hidden before the option goes off.
    if (!editable && grid->InplaceEditor())
        grid->InplaceEditor()->hide();
    options.setFlag(goEditing, editable);
    // This runs on every cell move, so the options are written only when the flag really changes.
    if (options != grid->Options())
        grid->setOptions(options);
}

// ---- step grid -----------------------------------------------------------------------------

void TfrmJob::grdStepSelectCell(int ACol, int ARow)
{
    // goEditing covers the whole grid, so it is decided again for each cell the cursor enters,
    // from the row's texts at that moment.
    setEditing(grdStep, stepCellEditable(grdStep->Rows(ARow), ACol));
}

void TfrmJob::grdStepGetPickListitems(int ACol, int ARow, QStringList& Items)
{
    // Cleared first, so a column without a list, a missing owner and a failed read end with no
    // items rather than with old ones.
    Items.clear();
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    switch (ACol) {
    case jscDatabase:
        TryRead([&] { owner->GetDatabase(Items); }, u"データベースの一覧を読み込めませんでした。"_s);
        break;
    case jscUser: {
        const QString database = grdStep->Cells(jscDatabase, ARow);
        if (database.isEmpty())
            break;
        // The cached names count only for the same row and database; retyping the database of the
        // row makes the next request read again.
        if (!m_stepUsers || m_stepUsers->row != ARow || m_stepUsers->database != database) {
            // Stored with an empty list before the read, so that a failed read also counts as
            // answered and the next request does not ask the server and report again.
            m_stepUsers = StepUsers{ARow, database, {}};
            // A database the login cannot enter offers no users, and the name can still be
            // typed: told once, and the keys typed after the box go on into the cell.
            QStringList names;
            (void)TryRead(
                [&] { names = loadJobStepUsers(owner->dmSQLServer()->Connection(), owner->serverKind(), database); },
                u"データベース %1 のユーザーの一覧を読み込めませんでした。"_s.arg(database));
            // The OnShowEditor handler resets m_stepUsers, so it is tested again after the read
            // instead of being assumed to hold the entry still.
            if (m_stepUsers)
                m_stepUsers->names = names;
        }
        Items = m_stepUsers ? m_stepUsers->names : QStringList();
        break;
    }
    case jscSuccess:
    case jscFailure:
        Items = jobStepActionList();
        break;
    default:
        break;
    }
}

void TfrmJob::renumberSteps()
{
    // Stops before the entry row, which gets its number only once it has become a data row.
    for (int row = 1; row <= grdStep->RowCount() - 2; ++row)
        grdStep->setCells(jscNumber, row, QString::number(row));
}

void TfrmJob::grdStepSetEditText(int ACol, int ARow, const QString& Value)
{
    // Cells written while a job is being loaded are not edits: they must neither add rows nor mark
    // the job modified.
    if (m_loading)
        return;
    // The action decides whether the step number cell beside it looks greyed, so the whole
    // viewport is repainted, not just the edited cell.
    if (ACol == jscSuccess || ACol == jscFailure)
        grdStep->viewport()->update();
    // The first text typed into the entry row makes it a step, and a new blank row is added below.
    // With RowCount() at 4, typing in row 3 gives 5 rows: row 3 is now data and row 4 is the entry
    // row. The type defaults to TSQL unless the type itself is what was typed.
    if (!Value.isEmpty() && isEntryRow(grdStep, ARow)) {
        if (ACol != jscSubsystem)
            grdStep->setCells(jscSubsystem, ARow, u"TSQL"_s);
        grdStep->setRowCount(grdStep->RowCount() + 1);
        emptyRow(grdStep, grdStep->RowCount() - 1);
    }
    renumberSteps();
    SetModified(Modified() || grdStep->GetIsChangedCell(ACol, ARow));
    UpdateActions();
}

void TfrmJob::grdStepEditButtonClick()
{
    TfrmObject* owner = OwnerForm();
    const int row = grdStep->Row();
    if (!owner || grdStep->Col() != jscCommand || !stepCellEditable(grdStep->Rows(row), jscCommand))
        return;
    QString command = grdStep->Cells(jscCommand, row);
    const QString database = grdStep->Cells(jscDatabase, row);
    const int result = commandEditor() ? commandEditor()(*owner, database, command)
                                       : TfrmSqlMemo::ShowWindow(*owner, database, command);
    // A result of 1 means the text was accepted. Cancelling, or accepting the same text, leaves
    // the job's modified state alone.
    if (result != 1 || command == grdStep->Cells(jscCommand, row))
        return;
    grdStep->SetEditText(jscCommand, row, command);
    SetModified(true);
    UpdateActions();
}

void TfrmJob::btnColInsertClick()
{
    grdStep->setFocus();
    // The lower bound of 1 keeps an insert from landing on the heading row.
    const int row = std::max(grdStep->Row(), 1);
    grdStep->InsertRow(row);
    emptyRow(grdStep, row);
    // The new row is a data row from the start and so misses the entry row branch of
    // grdStepSetEditText that would give it its type.
    grdStep->setCells(jscSubsystem, row, u"TSQL"_s);
    renumberSteps();
}

void TfrmJob::btnColDeleteClick()
{
    const int row = grdStep->Row();
    // A data row is removed, but the entry row is only cleared, because the grid must keep one
    // blank row at its end.
    if (isDataRow(grdStep, row)) {
        grdStep->setFocus();
        grdStep->DeleteRow(row);
        grdStep->viewport()->update();
        SetModified(true);
    } else if (isEntryRow(grdStep, row)) {
        emptyRow(grdStep, row);
    }
    renumberSteps();
    UpdateActions();
}

void TfrmJob::btnDownClick()
{
    const int row = grdStep->Row();
    // The last step cannot move down, as the row below it is the entry row: with RowCount() at 5,
    // rows 1 and 2 can move.
    if (row <= 0 || row >= grdStep->RowCount() - 2)
        return;
    swapRows(grdStep, row, row + 1);
    // The selection follows the moved step, so repeated clicks carry the same step further.
    grdStep->setCurrentCell(grdStep->Col(), row + 1);
    SetModified(true);
    UpdateActions();
}

void TfrmJob::btnUPClick()
{
    const int row = grdStep->Row();
    // The first step and the entry row stay put: with RowCount() at 5, rows 2 and 3 can move up.
    if (row <= 1 || row >= grdStep->RowCount() - 1)
        return;
    swapRows(grdStep, row, row - 1);
    grdStep->setCurrentCell(grdStep->Col(), row - 1);
    SetModified(true);
    UpdateActions();
}

// ---- schedule grid -------------------------------------------------------------------------

void TfrmJob::grdScheduleSelectCell(int ACol, int ARow)
{
    const QStringList row = grdSchedule->Rows(ARow);
    // The edit style belongs to the whole day column, so it is set anew from the unit of the row
    // being entered. Rows without a day editor also get the pick list style; whether they take
    // input is settled by setEditing below.
    if (ACol == ScheduleRow::colDay) {
        const ScheduleDayEditor editor = scheduleDayEditor(row.value(ScheduleRow::colUnit));
        grdSchedule->SetEditStyles(ACol, editor == ScheduleDayEditor::Dialog ? geEllipsis : gePickList);
    }
    setEditing(grdSchedule, scheduleCellEditable(row, ACol, serverVersion()));
}

void TfrmJob::grdScheduleGetPickListitems(int ACol, int ARow, QStringList& Items)
{
    Q_UNUSED(ARow);
    Items.clear();
    TfrmObject* owner = OwnerForm();
    if (ACol != ScheduleRow::colId) {
        Items = schedulePickList(ACol);
        return;
    }
    if (!owner || serverVersion() < 9)
        return;
    QStringList used;
    for (int row = 1; row <= grdSchedule->RowCount() - 2; ++row)
        used << grdSchedule->Cells(ScheduleRow::colId, row);
    TryRead(
        [&] {
            QStringList ids;
            for (const ScheduleRow& r : loadScheduleLookup(owner->dmSQLServer()->Connection(), u"%"_s))
                ids << r.cells.value(ScheduleRow::colId);
            // Items is set only after the read has finished, so an error on the way leaves the
            // list empty.
            Items = scheduleIdPickList(ids, used);
        },
        u"スケジュールの一覧を読み込めませんでした。"_s);
}

void TfrmJob::grdScheduleSetEditText(int ACol, int ARow, const QString& Value)
{
    if (m_loading)
        return;
    // True for cells that the id lookup below writes. Those writes come back through this handler
    // and must not add a row, start another lookup or set the changed mark.
    const bool fill = m_lookingUp;
    if (!fill && !Value.isEmpty() && isEntryRow(grdSchedule, ARow)) {
        grdSchedule->setRowCount(grdSchedule->RowCount() + 1);
        emptyRow(grdSchedule, grdSchedule->RowCount() - 1);
        grdSchedule->SetChecked(ScheduleRow::colEnabled, ARow, true);
    }
    // The day bits and the day text are preset together, so a row that has just become weekly
    // already has a valid day, Sunday, with bit value 1.
    if (ACol == ScheduleRow::colUnit && scheduleCode(scheduleKinds(), Value) == skWeekly) {
        grdSchedule->setObjects(kScheduleDayValueColumn, ARow, kDefaultWeeklyDays);
        grdSchedule->setCells(ScheduleRow::colDay, ARow, GetWeekDayText(kDefaultWeeklyDays));
    }
    if (ACol == ScheduleRow::colId && !Value.isEmpty() && serverVersion() >= 9 && !fill) {
        // The rollback clears the flag again on every way out, including the early return and an
        // exception.
        const QScopedValueRollback lookingUp(m_lookingUp, true);
        TryRead(
            [&] {
                const QList<ScheduleRow> found = loadScheduleLookup(OwnerForm()->dmSQLServer()->Connection(), Value);
                if (found.isEmpty())
                    return;
                const ScheduleRow& schedule = found.front();
                // Columns the schedule does not set keep what the row had, and the id is skipped
                // because it is the value just entered.
                for (int c = 0; c < ScheduleRow::kColumnCount; ++c)
                    if (schedule.sets(c) && c != ScheduleRow::colId)
                        grdSchedule->SetEditText(c, ARow, schedule.cells[c]);
                // Comes after the loop because filling in a weekly unit puts the Sunday default
                // into this value, which the schedule's own days must replace.
                if (schedule.hasDayValue)
                    grdSchedule->setObjects(kScheduleDayValueColumn, ARow, schedule.dayValue);
                // The row now shows what the server holds, so a mark left by earlier edits is
                // taken away.
                grdSchedule->setObjects(kScheduleMarkColumn, ARow, QVariant());
            },
            u"スケジュール %1 を読み込めませんでした。"_s.arg(Value));
    } else if (!fill) {
        grdSchedule->setObjects(kScheduleMarkColumn, ARow, 1);
    }
    grdSchedule->viewport()->update();
    SetModified(Modified() || grdSchedule->GetIsChangedCell(ACol, ARow));
    UpdateActions();
}

bool TfrmJob::EditWeekDays(int ARow)
{
    const QList<ScheduleDayBox>& boxes = scheduleDayBoxes();
    const int value = grdSchedule->Objects(kScheduleDayValueColumn, ARow).toInt();
    // The dialog writes its ticks back through references into this array, so it must outlive the
    // call, and it has room for seven boxes. A value of 1 ticks just the Sunday box.
    bool checked[7] = {};
    TCheckList checks;
    for (int i = 0; i < boxes.size(); ++i) {
        checked[i] = (value & boxes[i].bit) != 0;
        checks << TCheckItem{boxes[i].caption, std::ref(checked[i])};
    }
    if (MsgDlgCheck(u"曜日の設定"_s, MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON2, checks) != IDOK)
        return false;
    int chosen = 0;
    for (int i = 0; i < boxes.size(); ++i)
        if (checked[i])
            chosen |= boxes[i].bit;
    // A weekly schedule needs at least one day, so an empty choice is refused and the row keeps
    // its old days.
    if (chosen == 0) {
        MsgBox(u"曜日はどれか一日を必ず選択してください"_s, MB_ICONQUESTION | MB_DEFBUTTON2);
        return false;
    }
    const QString text = GetWeekDayText(chosen);
    // The same text means the same days: this counts as accepted, but nothing is marked as
    // changed.
    if (text == grdSchedule->Cells(ScheduleRow::colDay, ARow))
        return true;
    SetModified(true);
    // Bits and text must change together: the text is what the grid shows, and the bits are what
    // the next opening of this dialog reads.
    grdSchedule->setObjects(kScheduleDayValueColumn, ARow, chosen);
    grdSchedule->setCells(ScheduleRow::colDay, ARow, text);
    grdSchedule->setObjects(kScheduleMarkColumn, ARow, 1);
    UpdateActions();
    return true;
}

void TfrmJob::grdScheduleEditButtonClick()
{
    const int row = grdSchedule->Row();
    if (grdSchedule->Col() != ScheduleRow::colDay ||
        scheduleDayEditor(grdSchedule->Cells(ScheduleRow::colUnit, row)) != ScheduleDayEditor::Dialog)
        return;
    EditWeekDays(row);
}

void TfrmJob::btnInsScheduleClick()
{
    grdSchedule->setFocus();
    const int row = std::max(grdSchedule->Row(), 1);
    grdSchedule->InsertRow(row);
    emptyRow(grdSchedule, row);
}

void TfrmJob::btnDelScheduleClick()
{
    const int row = grdSchedule->Row();
    // Works like the step grid's delete but without renumbering, since the first column holds
    // schedule ids and not positions.
    if (isDataRow(grdSchedule, row)) {
        grdSchedule->setFocus();
        grdSchedule->DeleteRow(row);
        grdSchedule->viewport()->update();
        SetModified(true);
    } else if (isEntryRow(grdSchedule, row)) {
        emptyRow(grdSchedule, row);
    }
    UpdateActions();
}
