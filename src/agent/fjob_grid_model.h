#pragma once
// The job window's grid rules without widgets: which cells of a step or schedule row take
// input, which look read-only, what the pick lists offer, and the step command editor's
// rewrite and batches.
#include <QString>
#include <QStringList>

// A step row (12 cells): rows of type "TSQL" or empty are editable except the type, and a
// step number only while its action is "指定ステップに進む"; a step of another subsystem is
// read-only as a whole.
[[nodiscard]] bool stepCellEditable(const QStringList& row, int col);
// The cells that look read-only: every cell but the fixed number column that is not editable.
[[nodiscard]] bool stepCellGreyed(const QStringList& row, int col);

// A schedule row (14 cells) on a server of that major version.
[[nodiscard]] bool scheduleCellEditable(const QStringList& row, int col, int serverVersion);
[[nodiscard]] bool scheduleCellGreyed(const QStringList& row, int col);
// How the day column is edited for a unit: the day dialog for weekly rows, the day list for
// relative monthly rows, not at all otherwise.
enum class ScheduleDayEditor { None, Dialog, List };
[[nodiscard]] ScheduleDayEditor scheduleDayEditor(const QString& unit);

// The pick list of a schedule column (unit, week, day, repetition); empty for another column.
[[nodiscard]] QStringList schedulePickList(int col);
// The id list: an empty first entry, then the server's ids in its order without those other
// rows use already.
[[nodiscard]] QStringList scheduleIdPickList(const QStringList& serverIds, const QStringList& usedIds);
// A weekly row's day set when its unit becomes weekly: Sunday.
inline constexpr int kDefaultWeeklyDays = 1;

// The command as the editor's OK returns it: each line reading exactly "go" in any case
// becomes "go ", which the DDL runner never takes for a batch end inside a job script.
[[nodiscard]] QString sqlMemoOkText(const QString& text);
// The batches the parse check sends, split at go lines (trimmed), blank ones left out.
[[nodiscard]] QStringList sqlMemoCheckBatches(const QString& text);
