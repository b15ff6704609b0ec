/*
 * Decides how the step and schedule grids of a job behave: which cells open for editing, which are
 * greyed, and what their drop-down lists offer. The answers depend on the row's current texts,
 * which are turned back into codes, so they can change whenever the action, unit or frequency cell
 * does. Greying is derived from the editing rules, so a change to those shows in both. Two further
 * functions handle command text: one alters lines that read "go", the other splits the text into
 * batches.
 */
#include "agent/fjob_grid_model.h"

#include "agent/fjob_model.h"
#include "core/qvsub_batch.h"

using namespace Qt::StringLiterals;

namespace {

bool isGoToStep(const QString& action)
{
    return action == jobStepActionText(4);
}

bool isStartEvent(int kind)
{
    return kind == skAgentStart || kind == skCpuIdle;
}

bool repeatsWithinDay(const QString& subday)
{
    const int code = scheduleCode(scheduleSubdayTypes(), subday);
    return code == ssHours || code == ssMinutes;
}

// One-time and start-event schedules have no end, whatever the frequency says. For other kinds,
// any frequency text but the one for ssOnce leaves the end cells open.
bool hasEnd(int kind, const QString& subday)
{
    return kind != skOnce && !isStartEvent(kind) && subday != scheduleText(scheduleSubdayTypes(), ssOnce);
}

} // namespace

// Only T-SQL steps can be edited; a row of another subsystem is locked in all its cells. An empty
// subsystem counts as T-SQL, so a fresh row accepts input. The target step cells open only while
// their own action is "go to step".
bool stepCellEditable(const QStringList& row, int col)
{
    const QString type = row.value(jscSubsystem);
    if ((type != u"TSQL"_s && !type.isEmpty()) || col <= jscNumber || col == jscSubsystem || col >= kJobStepColumns)
        return false;
    if (col == jscSuccessStep)
        return isGoToStep(row.value(jscSuccess));
    if (col == jscFailureStep)
        return isGoToStep(row.value(jscFailure));
    return true;
}

// The number column is never greyed although it can't be edited either.
bool stepCellGreyed(const QStringList& row, int col)
{
    return col > jscNumber && col < kJobStepColumns && !stepCellEditable(row, col);
}

// The unit decides most cells. A weekly row, for example, opens the day cell through its dialog
// but keeps the week and day-of-month cells shut.
bool scheduleCellEditable(const QStringList& row, int col, int serverVersion)
{
    const QString unit = row.value(ScheduleRow::colUnit);
    const int kind = scheduleCode(scheduleKinds(), unit);
    const QString subday = row.value(ScheduleRow::colSubday);
    switch (col) {
    case ScheduleRow::colId: return serverVersion >= 9;
    case ScheduleRow::colName:
    case ScheduleRow::colUnit: return true;
    case ScheduleRow::colInterval:
    case ScheduleRow::colSubday: return isRecurringSchedule(kind);
    case ScheduleRow::colDayOfMonth: return kind == skMonthlyDate;
    case ScheduleRow::colWeek: return kind == skMonthlyRelative;
    case ScheduleRow::colDay: return scheduleDayEditor(unit) != ScheduleDayEditor::None;
    // The repeat count needs both a recurring unit and a frequency in hours or minutes.
    case ScheduleRow::colSubdayInterval: return isRecurringSchedule(kind) && repeatsWithinDay(subday);
    case ScheduleRow::colStartDate:
    case ScheduleRow::colStartTime: return !isStartEvent(kind);
    case ScheduleRow::colEndDate:
    case ScheduleRow::colEndTime: return hasEnd(kind, subday);
    default: return false;   // the enabled box toggles without an editor
    }
}

bool scheduleCellGreyed(const QStringList& row, int col)
{
    switch (col) {
    case ScheduleRow::colId:
    case ScheduleRow::colName:
    case ScheduleRow::colUnit:
    case ScheduleRow::colEnabled: return false;
    // The fixed 9 has no effect on the result: the version matters only to the id cell, which has
    // already returned above.
    default:
        // Apart from the id, the greyed cells are exactly those no unit lets the user edit.
        return col < ScheduleRow::kColumnCount && !scheduleCellEditable(row, col, 9);
    }
}

ScheduleDayEditor scheduleDayEditor(const QString& unit)
{
    switch (scheduleCode(scheduleKinds(), unit)) {
    case skWeekly: return ScheduleDayEditor::Dialog;
    case skMonthlyRelative: return ScheduleDayEditor::List;
    default: return ScheduleDayEditor::None;
    }
}

QStringList schedulePickList(int col)
{
    const auto texts = [](const QList<ScheduleCode>& table) {
        QStringList list;
        for (const ScheduleCode& c : table)
            list << c.text;
        return list;
    };
    switch (col) {
    case ScheduleRow::colUnit: return texts(scheduleKinds());
    case ScheduleRow::colWeek: return texts(scheduleWeeks());
    case ScheduleRow::colDay: return texts(scheduleDayCodes());
    case ScheduleRow::colSubday: return texts(scheduleSubdayTypes());
    default: return {};
    }
}

// The blank first entry lets the user clear the id, which makes the row a new schedule when
// scripted. With server ids 3, 5, 8 and 5 in use, the list is blank, 3, 8.
QStringList scheduleIdPickList(const QStringList& serverIds, const QStringList& usedIds)
{
    QStringList list{QString()};
    for (const QString& id : serverIds)
        if (!usedIds.contains(id))
            list << id;
    return list;
}

QString sqlMemoOkText(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        // A line break written as CR LF keeps its CR; the test is on the line's own text.
        const bool cr = line.endsWith(u'\r');
        const QString own = cr ? line.chopped(1) : line;
        // The whole line must be "go" in any case; "GO" comes back in lower case with a blank
        // after it, while " go" stays as it is.
        if (own.toLower() == u"go"_s)
            line = cr ? u"go \r"_s : u"go "_s;
    }
    return lines.join(u'\n');
}

QStringList sqlMemoCheckBatches(const QString& text)
{
    QStringList batches;
    for (const SqlBatch& batch : SplitBatches(QStringView(text), BatchTrim::Trimmed))
        batches << BatchText(QStringView(text), batch).toString();
    return batches;
}
