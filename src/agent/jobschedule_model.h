#pragma once
// An Agent schedule as both schedule editors show it: the codes msdb stores and the Japanese
// texts that stand for them, a catalog row read into editor values or into the job window's
// grid cells, the enabled state of the editor's controls, and the parameter lines of the
// msdb schedule procedures. Dates and times always travel as yyyyMMdd and HHmmss, whatever
// the user's display formats are.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

// A code with the text that stands for it in a list.
struct ScheduleCode {
    int code = 0;
    QString text;
};

// freq_type values.
enum ScheduleKind : int {
    skOnce = 1,
    skDaily = 4,
    skWeekly = 8,
    skMonthlyDate = 16,
    skMonthlyRelative = 32,
    skAgentStart = 64,
    skCpuIdle = 128,
};

// freq_subday_type values; 2 (seconds) is stored by other tools but has no text here.
enum ScheduleSubday : int { ssOnce = 1, ssSeconds = 2, ssMinutes = 4, ssHours = 8 };

// The kinds in the order of the kind list: 1回のみ, 日ごと, 週ごと, 月ごと(日付指定),
// 月ごと(相対指定), SQLServerAgent起動時, CPUアイドル時.
[[nodiscard]] const QList<ScheduleCode>& scheduleKinds();
// Weeks of the month for relative monthly schedules: 1 第1週, 2 第2週, 4 第3週, 8 第4週, 16 最終週.
[[nodiscard]] const QList<ScheduleCode>& scheduleWeeks();
// Day codes of relative monthly schedules in list order: 1 日曜日 .. 7 土曜日, 8 毎日,
// 10 土日, 9 平日 (the list shows the weekend before the weekdays; the codes are msdb's).
[[nodiscard]] const QList<ScheduleCode>& scheduleDayCodes();
// Repetition within the day in list order: 1 1回のみ, 8 時間指定, 4 分指定.
[[nodiscard]] const QList<ScheduleCode>& scheduleSubdayTypes();

// One day box of a weekly schedule.
struct ScheduleDayBox {
    int bit = 0;          // 1 Sunday .. 64 Saturday
    QString checkBox;     // chkSunday .. chkSaturday
    QString caption;      // 日曜日 .. 土曜日
    QString abbreviation; // 日 .. 土
};
// Sunday to Saturday.
[[nodiscard]] const QList<ScheduleDayBox>& scheduleDayBoxes();
// The caption of the group of day boxes: 実行曜日(週)
[[nodiscard]] QString scheduleDayGroupCaption();

// The text of a code in a table, empty when the table has no such code.
[[nodiscard]] QString scheduleText(const QList<ScheduleCode>& table, int code);
// The code of a text in a table (exact match), 0 when the table has no such text.
[[nodiscard]] int scheduleCode(const QList<ScheduleCode>& table, const QString& text);
// Daily, weekly and both monthly kinds: only they repeat within a day and have an end.
[[nodiscard]] bool isRecurringSchedule(int kind);
[[nodiscard]] bool isRecurringScheduleText(const QString& kindText);

// The abbreviations of the set day bits from Sunday, joined by ", " (5 gives "日, 火").
[[nodiscard]] QString GetWeekDayText(int value);

// The values of the schedule editor's controls.
struct ScheduleValues {
    QString name;
    bool enabled = true;
    QString kindText;        // cmbType
    QString interval;        // spnInterval: days, or weeks or months between runs
    int dayMask = 0;         // checked day boxes, sum of their bits
    QString dayOfMonth;      // spnDay
    QString weekText;        // cmbWeek
    QString dayText;         // cmbDay
    QString subdayText;      // cmbSubdayType
    QString subdayInterval;  // spnSubdayInterval
    QDate startDate;
    QTime startTime;
    QDate endDate;
    QTime endTime;
};

// A new schedule: enabled, once, interval 1, Sunday, day 1, first week, Sunday, once a day
// with interval 1, from today 00:00:00 to 2999/12/31 23:59:59.
[[nodiscard]] ScheduleValues defaultSchedule(const QDate& today);

// Reads a catalog row (name, enabled, freq_type, freq_interval, freq_subday_type,
// freq_subday_interval, freq_relative_interval, freq_recurrence_factor, active_start_date,
// active_end_date, active_start_time, active_end_time) over `before`: what the row's kind
// does not use keeps its value, as the editor's controls keep theirs. A date or time the
// row does not hold as digits reads as an invalid QDate or QTime.
[[nodiscard]] ScheduleValues scheduleFromRow(const QStringList& fields, ScheduleValues before);

// A schedule as a row of the job window's schedule grid.
struct ScheduleRow {
    enum Column {
        colId, colName, colUnit, colInterval, colDayOfMonth, colWeek, colDay, colSubdayInterval,
        colSubday, colStartDate, colStartTime, colEndDate, colEndTime, colEnabled, kColumnCount
    };
    QStringList cells = QStringList(kColumnCount, QString());
    quint32 setCells = 0;   // bit c: the row read set cell c (a lookup keeps the others)
    int dayValue = 0;       // weekly day bits, hidden in the day cell
    bool hasDayValue = false;
    bool changed = false;   // edited since it was read: a shared schedule is updated too

    [[nodiscard]] bool sets(int col) const { return (setCells >> col) & 1u; }
};

// A catalog row of the job's schedules (schedule_id, schedule_name, enabled, freq_type,
// freq_interval, freq_subday_type, freq_subday_interval, freq_relative_interval,
// freq_recurrence_factor, active_start_date, active_end_date, active_start_time,
// active_end_time) as grid cells: dates yyyy/MM/dd and times HH:mm:ss cut from the
// stored digits, the enabled cell "1" or empty.
[[nodiscard]] ScheduleRow scheduleGridRow(const QStringList& fields);

// Which controls of the schedule editor take input for a kind and a repetition text.
struct ScheduleControlState {
    bool interval = false;
    bool dayBoxes = false;
    bool dayOfMonth = false;
    bool weekAndDay = false;
    bool subdayType = false;
    bool subdayInterval = false;
    bool start = false;
    bool end = false;
    QString unitText;         // beside the interval box; empty while it is disabled
    QString subdayUnitText;   // beside the repetition interval box
    int intervalMax = 100;
    int subdayIntervalMax = 0;   // 0: the box keeps its maximum
};
[[nodiscard]] ScheduleControlState scheduleControlState(const QString& kindText, const QString& subdayText);

// The parameter lines of an msdb schedule call: `head` (the call up to the name and its
// ", ") starts the first line; each value line is written only when it has a value, and the
// last line loses its final character (its comma). With `requestId` the new schedule's id
// goes to @NewId.
[[nodiscard]] QStringList scheduleParamLines(const QString& head, const ScheduleValues& values, bool requestId);
// The same lines from a schedule grid row's texts: dates lose their "/" and times their
// ":" but are written as entered; the weekly days come from the row's day value.
[[nodiscard]] QStringList scheduleParamLinesFromGrid(const QString& head, const ScheduleRow& row);
