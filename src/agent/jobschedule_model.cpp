/*
 * Translates job schedules between the server's rows, the editor's values, the grid's cells and
 * the parameter lines of a T-SQL call. The code tables pair the server's numbers with display
 * texts, and both the editor and the grid carry the texts, so writing a statement looks each text
 * up again to get its number. Reading goes through scheduleFromRow or scheduleGridRow; writing
 * goes through scheduleParamLines or scheduleParamLinesFromGrid, which both fill a ParamTexts for
 * the shared paramLines. scheduleControlState derives from the same texts which inputs apply.
 */
#include "agent/jobschedule_model.h"

using namespace Qt::StringLiterals;

namespace {

const QString kDateDigits = u"yyyyMMdd"_s;
const QString kTimeDigits = u"HHmmss"_s;

// The value lines align their "=" under each other, as the statements are read by people.
const QString kFreqInterval = u"    @freq_interval          = "_s;
const QString kRecurrence = u"    @freq_recurrence_factor = "_s;
const QString kRelative = u"    @freq_relative_interval = "_s;
const QString kSubdayType = u"    @freq_subday_type       = "_s;
const QString kSubdayInterval = u"    @freq_subday_interval   = "_s;
const QString kStartDate = u"    @active_start_date      = "_s;
const QString kStartTime = u"    @active_start_time      = "_s;
const QString kEndDate = u"    @active_end_date        = "_s;
const QString kEndTime = u"    @active_end_time        = "_s;
// Ends in a comma like the other lines, so that paramLines can cut the last one whichever line
// comes last.
const QString kIdRequest = u"    @schedule_id            = @NewId output,"_s;

// The texts a parameter list is written from, whichever editor holds them.
struct ParamTexts {
    bool enabled = true;
    QString kind;
    QString interval;
    // Sum of the weekday bits from scheduleDayBoxes; 0 leaves the parameter out.
    int dayMask = 0;
    QString dayOfMonth;
    QString week;
    QString day;
    QString subday;
    QString subdayInterval;
    QString startDate;
    QString startTime;
    QString endDate;
    QString endTime;
};

QStringList paramLines(const QString& head, const ParamTexts& t, bool requestId)
{
    const int found = scheduleCode(scheduleKinds(), t.kind);
    // scheduleCode gives 0 for an empty or unknown text; the schedule is then written as one that
    // runs once.
    const int kind = found ? found : int(skOnce);
    QStringList lines;
    lines << u"%1@enabled = %2, @freq_type = %3,"_s.arg(head, t.enabled ? u"1"_s : u"0"_s, QString::number(kind));
    // An empty text drops its whole line, so the parameter is not passed at all instead of being
    // passed without a value.
    const auto add = [&lines](const QString& label, const QString& value) {
        if (!value.isEmpty())
            lines << label + value + u',';
    };
    // Codes of 0 mean "not found" or "no day ticked" and are left out in the same way.
    const auto addCode = [&add](const QString& label, int code) {
        if (code > 0)
            add(label, QString::number(code));
    };
    // @freq_interval changes its meaning with the kind: a day count for daily, a sum of day bits
    // for weekly, the day of the month, or a day code for relative monthly. Except for daily, the
    // "every n" number therefore goes to @freq_recurrence_factor. Every 2 weeks on Monday and
    // Wednesday gives interval 2 + 8 = 10 and factor 2.
    switch (kind) {
    case skDaily:
        add(kFreqInterval, t.interval);
        break;
    case skWeekly:
        addCode(kFreqInterval, t.dayMask);
        add(kRecurrence, t.interval);
        break;
    case skMonthlyDate:
        add(kFreqInterval, t.dayOfMonth);
        add(kRecurrence, t.interval);
        break;
    case skMonthlyRelative:
        addCode(kFreqInterval, scheduleCode(scheduleDayCodes(), t.day));
        addCode(kRelative, scheduleCode(scheduleWeeks(), t.week));
        add(kRecurrence, t.interval);
        break;
    default:
        break;
    }
    const bool recurring = isRecurringSchedule(kind);
    const int subday = scheduleCode(scheduleSubdayTypes(), t.subday);
    if (recurring) {
        addCode(kSubdayType, subday);
        add(kSubdayInterval, t.subdayInterval);
    }
    // Schedules tied to the agent's start or an idle CPU have no start date or time; for them just
    // the head line and perhaps the id request remain.
    if (kind != skAgentStart && kind != skCpuIdle) {
        add(kStartDate, t.startDate);
        add(kStartTime, t.startTime);
    }
    if (recurring && (subday == ssMinutes || subday == ssHours)) {
        add(kEndDate, t.endDate);
        add(kEndTime, t.endTime);
    }
    // The id request has to be added before the last comma is cut. The list is never empty here,
    // as the head line is always written.
    if (requestId)
        lines << kIdRequest;
    lines.last().chop(1);
    return lines;
}

QString cell(const QStringList& fields, int i)
{
    return fields.value(i).trimmed();
}

// A stored hhmmss number without its leading zeros, as six digits.
QString timeDigits(const QString& stored)
{
    // For example "93000" becomes "093000" and midnight, stored as "0", becomes "000000".
    return stored.rightJustified(6, u'0');
}

// The stored digits cut into the grid's yyyy/MM/dd and HH:mm:ss; not parsed, so the cell
// shows what msdb holds.
QString gridDate(const QString& stored)
{
    // "20240105" becomes "2024/01/05". scheduleParamLinesFromGrid undoes this by removing the
    // slashes, so the digits come back unchanged.
    return u"%1/%2/%3"_s.arg(stored.left(4), stored.mid(4, 2), stored.mid(6, 2));
}

QString gridTime(const QString& stored)
{
    const QString digits = timeDigits(stored);
    return u"%1:%2:%3"_s.arg(digits.left(2), digits.mid(2, 2), digits.mid(4, 2));
}

// Any week other than the four first ones is the last week, any day code outside 1..9 the
// weekend, as the server treats them.
QString weekTextOf(int code)
{
    const QString text = scheduleText(scheduleWeeks(), code);
    return text.isEmpty() ? u"最終週"_s : text;
}

QString dayTextOf(int code)
{
    // The server's weekend code 10 lies outside the range and so gets the same text that the table
    // holds for it.
    return code >= 1 && code <= 9 ? scheduleText(scheduleDayCodes(), code) : u"土日"_s;
}

// The day bits taken from Saturday down, as a mask above 127 still checks each box once.
int dayMaskOf(int stored)
{
    // Values from 0 to 127 come out unchanged: 10 gives 8 + 2. For 130 each subtraction leaves
    // enough for the next bit (66, 34, 18, 10, 6, 4, 3), so the result is 127.
    int rest = stored;
    int mask = 0;
    for (int bit = 64; bit >= 1; bit /= 2) {
        if (rest >= bit) {
            mask |= bit;
            rest -= bit;
        }
    }
    return mask;
}

} // namespace

const QList<ScheduleCode>& scheduleKinds()
{
    static const QList<ScheduleCode> kinds = {
        {skOnce, u"1回のみ"_s},
        {skDaily, u"日ごと"_s},
        {skWeekly, u"週ごと"_s},
        {skMonthlyDate, u"月ごと(日付指定)"_s},
        {skMonthlyRelative, u"月ごと(相対指定)"_s},
        {skAgentStart, u"SQLServerAgent起動時"_s},
        {skCpuIdle, u"CPUアイドル時"_s},
    };
    return kinds;
}

const QList<ScheduleCode>& scheduleWeeks()
{
    static const QList<ScheduleCode> weeks = {
        {1, u"第1週"_s}, {2, u"第2週"_s}, {4, u"第3週"_s}, {8, u"第4週"_s}, {16, u"最終週"_s},
    };
    return weeks;
}

const QList<ScheduleCode>& scheduleDayCodes()
{
    // Codes 1 to 7 count the days from Sunday and are no bits: Tuesday is 3 here but 4 in
    // scheduleDayBoxes. The two tables must not be mixed.
    static const QList<ScheduleCode> days = {
        {1, u"日曜日"_s}, {2, u"月曜日"_s}, {3, u"火曜日"_s}, {4, u"水曜日"_s}, {5, u"木曜日"_s},
        {6, u"金曜日"_s}, {7, u"土曜日"_s}, {8, u"毎日"_s},   {10, u"土日"_s},  {9, u"平日"_s},
    };
    return days;
}

const QList<ScheduleCode>& scheduleSubdayTypes()
{
    static const QList<ScheduleCode> types = {{ssOnce, u"1回のみ"_s}, {ssHours, u"時間指定"_s}, {ssMinutes, u"分指定"_s}};
    return types;
}

const QList<ScheduleDayBox>& scheduleDayBoxes()
{
    // The bits are the powers of two from Sunday's 1 to Saturday's 64, so a set of days is their
    // sum.
    static const QList<ScheduleDayBox> boxes = {
        {1, u"chkSunday"_s, u"日曜日"_s, u"日"_s},     {2, u"chkMonday"_s, u"月曜日"_s, u"月"_s},
        {4, u"chkTuesday"_s, u"火曜日"_s, u"火"_s},    {8, u"chkWednesday"_s, u"水曜日"_s, u"水"_s},
        {16, u"chkThursday"_s, u"木曜日"_s, u"木"_s},  {32, u"chkFriday"_s, u"金曜日"_s, u"金"_s},
        {64, u"chkSaturday"_s, u"土曜日"_s, u"土"_s},
    };
    return boxes;
}

QString scheduleDayGroupCaption()
{
    return u"実行曜日(週)"_s;
}

QString scheduleText(const QList<ScheduleCode>& table, int code)
{
    // An unknown code gives an empty text, which callers test to choose a fallback.
    for (const ScheduleCode& c : table)
        if (c.code == code)
            return c.text;
    return {};
}

// The match is exact, so a changed display text must change in the table as well. Since 0 reports
// "not found", no entry may use 0 as its code. The caller has to pass the right table: the text
// for "once" stands in both scheduleKinds and scheduleSubdayTypes.
int scheduleCode(const QList<ScheduleCode>& table, const QString& text)
{
    for (const ScheduleCode& c : table)
        if (c.text == text)
            return c.code;
    return 0;
}

bool isRecurringSchedule(int kind)
{
    return kind == skDaily || kind == skWeekly || kind == skMonthlyDate || kind == skMonthlyRelative;
}

bool isRecurringScheduleText(const QString& kindText)
{
    return isRecurringSchedule(scheduleCode(scheduleKinds(), kindText));
}

// Joins the short names of the set bits in the order Sunday to Saturday: 42 = 2 + 8 + 32 gives "月,
// 水, 金". Bits above 64 are ignored, and 0 gives an empty text.
QString GetWeekDayText(int value)
{
    QStringList days;
    for (const ScheduleDayBox& box : scheduleDayBoxes())
        if (value & box.bit)
            days << box.abbreviation;
    return days.join(u", "_s);
}

// Fills the values of all kinds, not just of the one that runs once, so that a switch to another
// kind finds usable ones. The day mask 1 is Sunday, the same day as day code 1.
ScheduleValues defaultSchedule(const QDate& today)
{
    ScheduleValues v;
    v.enabled = true;
    v.kindText = scheduleText(scheduleKinds(), skOnce);
    v.interval = u"1"_s;
    v.dayMask = 1;
    v.dayOfMonth = u"1"_s;
    v.weekText = scheduleText(scheduleWeeks(), 1);
    v.dayText = scheduleText(scheduleDayCodes(), 1);
    v.subdayText = scheduleText(scheduleSubdayTypes(), ssOnce);
    v.subdayInterval = u"1"_s;
    v.startDate = today;
    v.startTime = QTime(0, 0, 0);
    v.endDate = QDate(2999, 12, 31);
    v.endTime = QTime(23, 59, 59);
    return v;
}

// Lays one server row over before. Values the row's kind does not use, such as the day mask of a
// daily schedule, keep what before held, and so does the kind text when the code is unknown.
// Columns count from the name at 0; missing ones read as empty texts.
ScheduleValues scheduleFromRow(const QStringList& fields, ScheduleValues before)
{
    ScheduleValues v = std::move(before);
    v.name = fields.value(0);
    v.enabled = cell(fields, 1) == u"1"_s;
    const int kind = cell(fields, 2).toInt();
    const QString interval = cell(fields, 3);
    const QString recurrence = cell(fields, 7);
    if (const QString text = scheduleText(scheduleKinds(), kind); !text.isEmpty())
        v.kindText = text;
    switch (kind) {
    case skDaily:
        v.interval = interval;
        break;
    case skWeekly:
        // The row's interval column holds the day bits here, so the number of weeks comes from the
        // recurrence column.
        v.interval = recurrence;
        v.dayMask = dayMaskOf(interval.toInt());
        break;
    case skMonthlyDate:
        v.interval = recurrence;
        v.dayOfMonth = interval;
        break;
    case skMonthlyRelative:
        v.interval = recurrence;
        v.weekText = weekTextOf(cell(fields, 6).toInt());
        v.dayText = dayTextOf(interval.toInt());
        break;
    default:
        break;
    }
    // Digits that form no date, such as "0", give an invalid QDate. Its toString is empty, so
    // scheduleParamLines later leaves that parameter out.
    v.startDate = QDate::fromString(cell(fields, 8), kDateDigits);
    v.endDate = QDate::fromString(cell(fields, 9), kDateDigits);
    const int subday = cell(fields, 4).toInt();
    v.subdayText = scheduleText(scheduleSubdayTypes(), subday);
    if (subday == ssMinutes || subday == ssHours)
        v.subdayInterval = cell(fields, 5);
    // The six-digit pattern needs the padding, as the server's number for half past nine is just
    // "93000".
    v.startTime = QTime::fromString(timeDigits(cell(fields, 10)), kTimeDigits);
    v.endTime = QTime::fromString(timeDigits(cell(fields, 11)), kTimeDigits);
    return v;
}

// Turns one server row into grid cells. The columns sit one place further right than in
// scheduleFromRow, because the schedule id comes first.
ScheduleRow scheduleGridRow(const QStringList& fields)
{
    ScheduleRow row;
    // Records the written columns as bits in setCells, so a cell set to an empty text differs from
    // one not set. cells must already have an entry for col, since indexing does not extend the
    // list.
    const auto put = [&row](int col, const QString& text) {
        row.cells[col] = text;
        row.setCells |= 1u << col;
    };
    put(ScheduleRow::colId, cell(fields, 0));
    put(ScheduleRow::colName, fields.value(1));
    const int kind = cell(fields, 3).toInt();
    const QString interval = cell(fields, 4);
    const QString recurrence = cell(fields, 8);
    switch (kind) {
    case skDaily:
        put(ScheduleRow::colInterval, interval);
        break;
    case skWeekly:
        put(ScheduleRow::colInterval, recurrence);
        // The cell shows just the short day names, so the number is kept beside it;
        // scheduleParamLinesFromGrid writes the mask from dayValue and does not parse the names.
        row.dayValue = interval.toInt();
        row.hasDayValue = true;
        put(ScheduleRow::colDay, GetWeekDayText(row.dayValue));
        break;
    case skMonthlyDate:
        put(ScheduleRow::colInterval, recurrence);
        put(ScheduleRow::colDayOfMonth, interval);
        break;
    case skMonthlyRelative:
        put(ScheduleRow::colInterval, recurrence);
        put(ScheduleRow::colWeek, weekTextOf(cell(fields, 7).toInt()));
        put(ScheduleRow::colDay, dayTextOf(interval.toInt()));
        break;
    default:
        break;
    }
    put(ScheduleRow::colUnit, scheduleText(scheduleKinds(), kind));
    put(ScheduleRow::colEnabled, cell(fields, 2) == u"1"_s ? u"1"_s : QString());
    put(ScheduleRow::colStartDate, gridDate(cell(fields, 9)));
    put(ScheduleRow::colEndDate, gridDate(cell(fields, 10)));
    const int subday = cell(fields, 5).toInt();
    put(ScheduleRow::colSubday, scheduleText(scheduleSubdayTypes(), subday));
    // The interval cell stays unset unless the job repeats by minutes or hours.
    if (subday == ssMinutes || subday == ssHours)
        put(ScheduleRow::colSubdayInterval, cell(fields, 6));
    put(ScheduleRow::colStartTime, gridTime(cell(fields, 11)));
    put(ScheduleRow::colEndTime, gridTime(cell(fields, 12)));
    return row;
}

ScheduleControlState scheduleControlState(const QString& kindText, const QString& subdayText)
{
    ScheduleControlState s;
    const int kind = scheduleCode(scheduleKinds(), kindText);
    const bool recurring = isRecurringSchedule(kind);
    s.interval = recurring;
    s.subdayType = recurring;
    // A kind text not in the table gives code 0, which leaves the start inputs open and the
    // recurring ones closed.
    s.start = kind != skAgentStart && kind != skCpuIdle;
    s.intervalMax = kind == skDaily ? 31 : 100;
    s.dayBoxes = kind == skWeekly;
    s.dayOfMonth = kind == skMonthlyDate;
    s.weekAndDay = kind == skMonthlyRelative;
    switch (kind) {
    case skDaily:
        s.unitText = u"日ごとに実行"_s;
        break;
    case skWeekly:
        s.unitText = u"週ごとに実行"_s;
        break;
    case skMonthlyDate:
    case skMonthlyRelative:
        s.unitText = u"ヶ月ごとに実行"_s;
        break;
    default:
        break;
    }
    const int subday = scheduleCode(scheduleSubdayTypes(), subdayText);
    // A repetition the list does not offer (seconds) still repeats, so its interval and end
    // stay open; only "once a day" has neither.
    s.subdayInterval = recurring && subday != ssOnce;
    // An end applies just where the job repeats within the day, so it follows the subday interval.
    s.end = s.subdayInterval;
    if (subday == ssHours) {
        s.subdayUnitText = u"時間ごとに実行"_s;
        s.subdayIntervalMax = 24;
    } else if (subday == ssMinutes) {
        s.subdayUnitText = u"分ごとに実行"_s;
        s.subdayIntervalMax = 60;
    }
    return s;
}

QStringList scheduleParamLines(const QString& head, const ScheduleValues& values, bool requestId)
{
    ParamTexts t;
    t.enabled = values.enabled;
    t.kind = values.kindText;
    t.interval = values.interval;
    t.dayMask = values.dayMask;
    t.dayOfMonth = values.dayOfMonth;
    t.week = values.weekText;
    t.day = values.dayText;
    t.subday = values.subdayText;
    t.subdayInterval = values.subdayInterval;
    // Fixed digit patterns: a display format such as "HH:mm" or "h:mm AP" would write a
    // time the server reads differently or refuses.
    t.startDate = values.startDate.toString(kDateDigits);
    // An invalid time also turns into an empty text, which paramLines drops.
    t.startTime = values.startTime.toString(kTimeDigits);
    t.endDate = values.endDate.toString(kDateDigits);
    t.endTime = values.endTime.toString(kTimeDigits);
    return paramLines(head, t, requestId);
}

// Writes the lines straight from the cells. Unset cells are empty and drop out in paramLines, and
// the schedule id is not requested.
QStringList scheduleParamLinesFromGrid(const QString& head, const ScheduleRow& row)
{
    const QStringList& c = row.cells;
    ParamTexts t;
    t.enabled = c.value(ScheduleRow::colEnabled) == u"1"_s;
    t.kind = c.value(ScheduleRow::colUnit);
    t.interval = c.value(ScheduleRow::colInterval);
    t.dayMask = row.dayValue;
    t.dayOfMonth = c.value(ScheduleRow::colDayOfMonth);
    t.week = c.value(ScheduleRow::colWeek);
    t.day = c.value(ScheduleRow::colDay);
    t.subday = c.value(ScheduleRow::colSubday);
    t.subdayInterval = c.value(ScheduleRow::colSubdayInterval);
    // value returns a copy, so removing the separators leaves the row's own cell as it was:
    // "2024/01/05" is written as 20240105 and "09:30:00" as 093000.
    t.startDate = c.value(ScheduleRow::colStartDate).remove(u'/');
    t.startTime = c.value(ScheduleRow::colStartTime).remove(u':');
    t.endDate = c.value(ScheduleRow::colEndDate).remove(u'/');
    t.endTime = c.value(ScheduleRow::colEndTime).remove(u':');
    return paramLines(head, t, false);
}
