// The schedule encoding: catalog rows read into editor values and grid cells, the parameter
// lines written back from either, and which editor controls each kind opens.
#include "agent/jobschedule_model.h"
#include "core/qvsub_options.h"
#include "support/qvtest.h"

namespace jobschedule_model_test {

using namespace Qt::StringLiterals;

namespace {

// name, enabled, freq_type, freq_interval, freq_subday_type, freq_subday_interval,
// freq_relative_interval, freq_recurrence_factor, start date, end date, start time, end time
QStringList catalogRow(int type, int interval, int subday, int subdayInterval, int relative, int recurrence,
                       const QString& startTime = u"0"_s)
{
    // The order is fixed, and tests overwrite single fields by position: index 1 is the enabled
    // flag and index 8 the start date. Numbers, dates and times are all passed as text, times
    // without leading zeros.
    return {u"S1"_s,
            u"1"_s,
            QString::number(type),
            QString::number(interval),
            QString::number(subday),
            QString::number(subdayInterval),
            QString::number(relative),
            QString::number(recurrence),
            u"20240105"_s,
            u"99991231"_s,
            startTime,
            u"235959"_s};
}

// The same row with the id first and the fields the job's schedule listing orders so.
QStringList jobScheduleRow(const QString& id, const QStringList& row)
{
    // The id moves every field up by one, so the enabled flag is at index 2 here and not at 1.
    return QStringList{id} + row;
}

// Ends in a comma and a blank because the enabled flag and the kind are appended to this same
// line.
const QString kHead = u"EXEC msdb.dbo.sp_add_schedule @schedule_name = N'S1', "_s;

// Whatever a test does not set keeps its default: interval, day of month and repetition count are
// 1, the day mask is 1 (Sunday), and the end is 2999-12-31 23:59:59. The start at 02:00:00 needs a
// leading zero when written, so a lost zero would show.
ScheduleValues valuesOf(const QString& kind, const QString& subday)
{
    ScheduleValues v = defaultSchedule(QDate(2024, 1, 5));
    v.kindText = kind;
    v.subdayText = subday;
    v.startTime = QTime(2, 0, 0);
    return v;
}

} // namespace

// The lists are compared as one joined string, so a changed code, text or position fails. The
// order is not always that of the codes: hours (8) stand before minutes (4), and the weekend (10)
// before the weekdays (9).
TEST(JobScheduleModel, CodeTablesKeepListOrderAndCodes)
{
    QStringList kinds;
    for (const ScheduleCode& c : scheduleKinds())
        kinds << u"%1 %2"_s.arg(c.code).arg(c.text);
    EXPECT_EQ(kinds.join(u'|'), u"1 1回のみ|4 日ごと|8 週ごと|16 月ごと(日付指定)|32 月ごと(相対指定)|"
                                u"64 SQLServerAgent起動時|128 CPUアイドル時"_s);
    QStringList days;
    for (const ScheduleCode& c : scheduleDayCodes())
        days << u"%1 %2"_s.arg(c.code).arg(c.text);
    EXPECT_EQ(days.join(u'|'), u"1 日曜日|2 月曜日|3 火曜日|4 水曜日|5 木曜日|6 金曜日|7 土曜日|8 毎日|10 土日|9 平日"_s);
    QStringList subdays;
    for (const ScheduleCode& c : scheduleSubdayTypes())
        subdays << u"%1 %2"_s.arg(c.code).arg(c.text);
    EXPECT_EQ(subdays.join(u'|'), u"1 1回のみ|8 時間指定|4 分指定"_s);
    // Seconds have a code but no entry in the table, so the lookup gives an empty text. Rows that
    // repeat by seconds therefore show no repetition text.
    EXPECT_EQ(scheduleText(scheduleSubdayTypes(), ssSeconds), QString());
    EXPECT_EQ(scheduleCode(scheduleWeeks(), u"最終週"_s), 16);
    // The boxes start with Sunday, so index 6 is Saturday, the day with mask bit 64.
    EXPECT_EQ(scheduleDayBoxes().at(6).checkBox, u"chkSaturday"_s);
}

TEST(JobScheduleModel, ReadsCatalogRows)
{
    // The editor's interval has two sources. A daily row takes it from freq_interval; weekly and
    // monthly rows take it from the recurrence factor, because their freq_interval holds the days.
    // So catalogRow(16, 15, 1, 0, 0, 2) reads as every 2 months on day 15. The repetition count is
    // replaced only for hours and minutes: a row that runs once a day keeps the old 5 even when
    // its own count is 1. The repetition text is always replaced, and becomes empty for a code
    // without an entry.
    struct Case {
        const char* why;
        QStringList row;
        QString kind, interval;
        int mask;
        QString dayOfMonth, week, day, subday, subdayInterval;
    };
    // The values before the read are all distinct from what a row writes, so a field the
    // row's kind does not use shows that it kept its old value.
    const Case cases[] = {
        {"weekly mask 127 checks every day", catalogRow(8, 127, 1, 0, 0, 2), u"週ごと"_s, u"2"_s, 127, u"7"_s,
         u"第2週"_s, u"毎日"_s, u"1回のみ"_s, u"5"_s},
        {"weekly mask 65 is Saturday and Sunday", catalogRow(8, 65, 4, 15, 0, 1), u"週ごと"_s, u"1"_s, 65,
         u"7"_s, u"第2週"_s, u"毎日"_s, u"分指定"_s, u"15"_s},
        {"a mask above 127 checks each day once", catalogRow(8, 200, 8, 3, 0, 1), u"週ごと"_s, u"1"_s, 127,
         u"7"_s, u"第2週"_s, u"毎日"_s, u"時間指定"_s, u"3"_s},
        {"daily takes the interval from freq_interval", catalogRow(4, 3, 1, 1, 0, 0), u"日ごと"_s, u"3"_s, 2,
         u"7"_s, u"第2週"_s, u"毎日"_s, u"1回のみ"_s, u"5"_s},
        {"monthly by date", catalogRow(16, 15, 1, 0, 0, 2), u"月ごと(日付指定)"_s, u"2"_s, 2, u"15"_s, u"第2週"_s,
         u"毎日"_s, u"1回のみ"_s, u"5"_s},
        {"relative day 9 is the weekdays", catalogRow(32, 9, 1, 0, 8, 1), u"月ごと(相対指定)"_s, u"1"_s, 2, u"7"_s,
         u"第4週"_s, u"平日"_s, u"1回のみ"_s, u"5"_s},
        {"relative day 10 is the weekend", catalogRow(32, 10, 1, 0, 16, 1), u"月ごと(相対指定)"_s, u"1"_s, 2,
         u"7"_s, u"最終週"_s, u"土日"_s, u"1回のみ"_s, u"5"_s},
        {"week code 3 reads as the last week", catalogRow(32, 2, 1, 0, 3, 1), u"月ごと(相対指定)"_s, u"1"_s, 2,
         u"7"_s, u"最終週"_s, u"月曜日"_s, u"1回のみ"_s, u"5"_s},
        {"day code 0 reads as the weekend", catalogRow(32, 0, 1, 0, 1, 1), u"月ごと(相対指定)"_s, u"1"_s, 2, u"7"_s,
         u"第1週"_s, u"土日"_s, u"1回のみ"_s, u"5"_s},
        {"agent start sets the kind only", catalogRow(64, 0, 0, 0, 0, 0), u"SQLServerAgent起動時"_s, u"9"_s, 2,
         u"7"_s, u"第2週"_s, u"毎日"_s, u""_s, u"5"_s},
        {"seconds show no text and keep the interval", catalogRow(4, 1, 2, 30, 0, 0), u"日ごと"_s, u"1"_s, 2,
         u"7"_s, u"第2週"_s, u"毎日"_s, u""_s, u"5"_s},
    };
    ScheduleValues before;
    before.kindText = u"x"_s;
    before.interval = u"9"_s;
    before.dayMask = 2;
    before.dayOfMonth = u"7"_s;
    before.weekText = u"第2週"_s;
    before.dayText = u"毎日"_s;
    before.subdayText = u"y"_s;
    before.subdayInterval = u"5"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case reads over the same old values, so nothing one row set can leak into the next.
        const ScheduleValues v = scheduleFromRow(c.row, before);
        EXPECT_EQ(v.name, u"S1"_s);
        EXPECT_TRUE(v.enabled);
        EXPECT_EQ(v.kindText, c.kind);
        EXPECT_EQ(v.interval, c.interval);
        EXPECT_EQ(v.dayMask, c.mask);
        EXPECT_EQ(v.dayOfMonth, c.dayOfMonth);
        EXPECT_EQ(v.weekText, c.week);
        EXPECT_EQ(v.dayText, c.day);
        EXPECT_EQ(v.subdayText, c.subday);
        EXPECT_EQ(v.subdayInterval, c.subdayInterval);
    }
}

TEST(JobScheduleModel, ReadsDatesAndTimesFromTheirDigits)
{
    // The catalog time is a number without leading zeros: 93000 has five digits and means
    // 09:30:00, so the hour cannot simply be the first two characters.
    QStringList row = catalogRow(1, 0, 1, 0, 0, 0, u"93000"_s);
    row[8] = u"20241231"_s;
    row[1] = u"0"_s;
    const ScheduleValues v = scheduleFromRow(row, ScheduleValues{});
    EXPECT_FALSE(v.enabled);
    EXPECT_EQ(v.startDate, QDate(2024, 12, 31));
    EXPECT_EQ(v.endDate, QDate(9999, 12, 31));
    EXPECT_EQ(v.startTime, QTime(9, 30, 0));
    EXPECT_EQ(v.endTime, QTime(23, 59, 59));
    // Midnight is the shortest form, a single 0, and must still give a valid time.
    EXPECT_EQ(scheduleFromRow(catalogRow(1, 0, 1, 0, 0, 0, u"0"_s), {}).startTime, QTime(0, 0, 0));
}

TEST(JobScheduleModel, DefaultScheduleIsOnceFromTodayToTheYear2999)
{
    const ScheduleValues v = defaultSchedule(QDate(2024, 3, 1));
    EXPECT_TRUE(v.enabled);
    EXPECT_EQ(v.kindText, u"1回のみ"_s);
    EXPECT_EQ(v.dayMask, 1);
    // The three texts are joined so that one comparison covers them; the next line does the same
    // with the three numbers.
    EXPECT_EQ(v.weekText + v.dayText + v.subdayText, u"第1週日曜日1回のみ"_s);
    EXPECT_EQ(v.interval + v.dayOfMonth + v.subdayInterval, u"111"_s);
    EXPECT_EQ(v.startDate, QDate(2024, 3, 1));
    EXPECT_EQ(v.startTime, QTime(0, 0, 0));
    EXPECT_EQ(v.endDate, QDate(2999, 12, 31));
    EXPECT_EQ(v.endTime, QTime(23, 59, 59));
}

TEST(JobScheduleModel, WritesTheNightlyExampleLineForLine)
{
    ScheduleValues v = valuesOf(u"日ごと"_s, u"1回のみ"_s);
    v.name = u"NIGHTLY"_s;
    // The true asks for the closing line that returns the new id. As the last line it has no
    // comma, and the line before it keeps one. No end date or time is written, because the
    // schedule runs once a day.
    const QStringList lines =
        scheduleParamLines(u"EXEC msdb.dbo.sp_add_schedule @schedule_name = N'NIGHTLY', "_s, v, true);
    const QStringList expected = {
        u"EXEC msdb.dbo.sp_add_schedule @schedule_name = N'NIGHTLY', @enabled = 1, @freq_type = 4,"_s,
        u"    @freq_interval          = 1,"_s,
        u"    @freq_subday_type       = 1,"_s,
        u"    @freq_subday_interval   = 1,"_s,
        u"    @active_start_date      = 20240105,"_s,
        u"    @active_start_time      = 020000,"_s,
        u"    @schedule_id            = @NewId output"_s,
    };
    EXPECT_EQ(lines, expected);
}

// Rules the cases pin down: the last line has no comma, whichever line that is; agent start and
// idle write nothing beyond the kind; end date and time appear only for a recurring kind that
// repeats by hours or minutes. The end date's value plays no part, since the default 29991231 is
// written too once the schedule repeats by minutes.
TEST(JobScheduleModel, WritesEachKindsLines)
{
    struct Case {
        const char* why;
        ScheduleValues values;
        bool requestId;
        QStringList lines;
    };
    // The repetition by minutes must not reach the statement, as this kind has neither a
    // repetition nor a start.
    ScheduleValues agent = valuesOf(u"SQLServerAgent起動時"_s, u"分指定"_s);
    ScheduleValues idle = valuesOf(u"CPUアイドル時"_s, u"1回のみ"_s);
    idle.enabled = false;
    ScheduleValues weeklyNoDay = valuesOf(u"週ごと"_s, u"1回のみ"_s);
    // With no day checked there is no mask to write, so the @freq_interval line is left out. The
    // interval of 2 still goes out as the recurrence factor.
    weeklyNoDay.dayMask = 0;
    weeklyNoDay.interval = u"2"_s;
    ScheduleValues weeklyHours = valuesOf(u"週ごと"_s, u"時間指定"_s);
    // 65 is 1 for Sunday plus 64 for Saturday, and is written as that sum.
    weeklyHours.dayMask = 65;
    weeklyHours.subdayInterval = u"6"_s;
    weeklyHours.endDate = QDate(2024, 6, 30);
    weeklyHours.endTime = QTime(18, 0, 0);
    ScheduleValues monthly = valuesOf(u"月ごと(日付指定)"_s, u"分指定"_s);
    // For this kind the day of the month becomes @freq_interval, and the editor's interval becomes
    // @freq_recurrence_factor.
    monthly.dayOfMonth = u"31"_s;
    monthly.interval = u"3"_s;
    // Only the count's own line drops out; the repetition type is still written.
    monthly.subdayInterval = QString();
    ScheduleValues weekdays = valuesOf(u"月ごと(相対指定)"_s, u"1回のみ"_s);
    weekdays.dayText = u"平日"_s;
    weekdays.weekText = u"第3週"_s;
    // A copy, so the two cases differ in day and week only. The week codes are not the week
    // numbers: the third week is 4 and the last is 16.
    ScheduleValues weekend = weekdays;
    weekend.dayText = u"土日"_s;
    weekend.weekText = u"最終週"_s;
    // Each of the three texts has no code, so the day, week and repetition type lines are missing.
    // The end lines are missing too, because the text is neither hours nor minutes. The repetition
    // count needs no lookup and stays.
    ScheduleValues unknownTexts = weekdays;
    unknownTexts.dayText = u"祝日"_s;
    unknownTexts.weekText = u"第5週"_s;
    unknownTexts.subdayText = u"秒指定"_s;
    // Falls back to freq_type 1, and like a schedule that runs once it writes no repetition or end
    // lines, although minutes are chosen.
    const ScheduleValues unknownKind = valuesOf(u"毎時"_s, u"分指定"_s);

    const QString first = kHead + u"@enabled = 1, @freq_type = "_s;
    const QString start = u"    @active_start_date      = 20240105,"_s;
    // The start time is needed in two forms, with a comma when the end lines follow and without
    // one when it closes the statement.
    const QString startTime = u"    @active_start_time      = 020000,"_s;
    const QString startTimeLast = u"    @active_start_time      = 020000"_s;
    const Case cases[] = {
        {"agent start alone is one line without its comma", agent, false, {first + u"64"_s}},
        {"agent start with the id keeps the first comma", agent, true,
         {first + u"64,"_s, u"    @schedule_id            = @NewId output"_s}},
        {"disabled idle schedule", idle, false, {kHead + u"@enabled = 0, @freq_type = 128"_s}},
        {"weekly without a day writes no day line", weeklyNoDay, false,
         {first + u"8,"_s, u"    @freq_recurrence_factor = 2,"_s, u"    @freq_subday_type       = 1,"_s,
          u"    @freq_subday_interval   = 1,"_s, start, startTimeLast}},
        {"weekly every 6 hours has its end", weeklyHours, false,
         {first + u"8,"_s, u"    @freq_interval          = 65,"_s, u"    @freq_recurrence_factor = 1,"_s,
          u"    @freq_subday_type       = 8,"_s, u"    @freq_subday_interval   = 6,"_s, start, startTime,
          u"    @active_end_date        = 20240630,"_s, u"    @active_end_time        = 180000"_s}},
        {"an empty value writes no line", monthly, false,
         {first + u"16,"_s, u"    @freq_interval          = 31,"_s, u"    @freq_recurrence_factor = 3,"_s,
          u"    @freq_subday_type       = 4,"_s, start, startTime, u"    @active_end_date        = 29991231,"_s,
          u"    @active_end_time        = 235959"_s}},
        {"weekdays are 9", weekdays, false,
         {first + u"32,"_s, u"    @freq_interval          = 9,"_s, u"    @freq_relative_interval = 4,"_s,
          u"    @freq_recurrence_factor = 1,"_s, u"    @freq_subday_type       = 1,"_s,
          u"    @freq_subday_interval   = 1,"_s, start, startTimeLast}},
        {"the weekend is 10 and the last week 16", weekend, false,
         {first + u"32,"_s, u"    @freq_interval          = 10,"_s, u"    @freq_relative_interval = 16,"_s,
          u"    @freq_recurrence_factor = 1,"_s, u"    @freq_subday_type       = 1,"_s,
          u"    @freq_subday_interval   = 1,"_s, start, startTimeLast}},
        {"texts outside their tables write no line", unknownTexts, false,
         {first + u"32,"_s, u"    @freq_recurrence_factor = 1,"_s, u"    @freq_subday_interval   = 1,"_s, start,
          startTimeLast}},
        {"an unknown kind is written as once", unknownKind, false, {first + u"1,"_s, start, startTimeLast}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(scheduleParamLines(kHead, c.values, c.requestId), c.lines);
    }
}

// Option is global, so a changed format would carry over into later tests. The old formats are put
// back in TearDown, which also runs after a failed assertion.
class ScheduleTimeFormat : public ::testing::Test {
protected:
    void TearDown() override
    {
        Option.TimeFormat = m_time;
        Option.DateFormat = m_date;
    }

private:
    // Copied while the fixture is constructed, which is before the test body changes anything.
    QString m_time = Option.TimeFormat;
    QString m_date = Option.DateFormat;
};

TEST_F(ScheduleTimeFormat, DisplayFormatsNeverReachTheStatement)
{
    // With these formats 14:05:09 would display as 2:05 PM or 14:05, and both lose the seconds.
    // The statement has to carry 140509 each time, so the writer must use a fixed format of its
    // own.
    for (const QString& format : {u"h:mm AP"_s, u"HH:mm"_s}) {
        SCOPED_TRACE(format.toStdString());
        Option.TimeFormat = format;
        Option.DateFormat = u"dd.MM.yy"_s;
        ScheduleValues v = valuesOf(u"日ごと"_s, u"分指定"_s);
        v.startTime = QTime(14, 5, 9);
        const QStringList lines = scheduleParamLines(kHead, v, false);
        EXPECT_TRUE(lines.contains(u"    @active_start_time      = 140509,"_s)) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(lines.contains(u"    @active_start_date      = 20240105,"_s));
        // An hour below ten checks the leading zero, which the h format would drop.
        v.startTime = QTime(2, 0, 0);
        EXPECT_TRUE(scheduleParamLines(kHead, v, false).contains(u"    @active_start_time      = 020000,"_s));
    }
}

// The cells run: id, name, kind, interval, day of month, week, day, repetition count, repetition
// type, start date and time, end date and time, enabled. As in the editor, the interval comes from
// freq_interval for daily rows and from the recurrence factor for weekly and monthly ones. The
// weekly row with freq_interval 5 and factor 3 thus shows interval 3, the days 日, 火 and the day
// value 5. The day value stays 0 for the other kinds, also where the day cell has a text.
TEST(JobScheduleModel, GridRowsFollowTheKind)
{
    struct Case {
        const char* why;
        QStringList fields;
        QStringList cells;
        int dayValue;
    };
    const QString dates = u"2024/01/05"_s;
    const Case cases[] = {
        {"once", jobScheduleRow(u"7"_s, catalogRow(1, 0, 1, 0, 0, 0, u"93000"_s)),
         {u"7"_s, u"S1"_s, u"1回のみ"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u"1回のみ"_s, dates, u"09:30:00"_s,
          u"9999/12/31"_s, u"23:59:59"_s, u"1"_s},
         0},
        {"daily every 10 minutes", jobScheduleRow(u"8"_s, catalogRow(4, 2, 4, 10, 0, 0)),
         {u"8"_s, u"S1"_s, u"日ごと"_s, u"2"_s, u""_s, u""_s, u""_s, u"10"_s, u"分指定"_s, dates, u"00:00:00"_s,
          u"9999/12/31"_s, u"23:59:59"_s, u"1"_s},
         0},
        {"weekly Sunday and Tuesday", jobScheduleRow(u"9"_s, catalogRow(8, 5, 8, 2, 0, 3)),
         {u"9"_s, u"S1"_s, u"週ごと"_s, u"3"_s, u""_s, u""_s, u"日, 火"_s, u"2"_s, u"時間指定"_s, dates,
          u"00:00:00"_s, u"9999/12/31"_s, u"23:59:59"_s, u"1"_s},
         5},
        {"monthly on the 15th", jobScheduleRow(u"10"_s, catalogRow(16, 15, 1, 1, 0, 2)),
         {u"10"_s, u"S1"_s, u"月ごと(日付指定)"_s, u"2"_s, u"15"_s, u""_s, u""_s, u""_s, u"1回のみ"_s, dates,
          u"00:00:00"_s, u"9999/12/31"_s, u"23:59:59"_s, u"1"_s},
         0},
        {"relative: last weekday", jobScheduleRow(u"11"_s, catalogRow(32, 9, 2, 30, 16, 1)),
         {u"11"_s, u"S1"_s, u"月ごと(相対指定)"_s, u"1"_s, u""_s, u"最終週"_s, u"平日"_s, u""_s, u""_s, dates,
          u"00:00:00"_s, u"9999/12/31"_s, u"23:59:59"_s, u"1"_s},
         0},
        {"agent start", jobScheduleRow(u"12"_s, catalogRow(64, 0, 0, 0, 0, 0)),
         {u"12"_s, u"S1"_s, u"SQLServerAgent起動時"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, dates,
          u"00:00:00"_s, u"9999/12/31"_s, u"23:59:59"_s, u"1"_s},
         0},
        {"cpu idle", jobScheduleRow(u"13"_s, catalogRow(128, 0, 0, 0, 0, 0)),
         {u"13"_s, u"S1"_s, u"CPUアイドル時"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, dates, u"00:00:00"_s,
          u"9999/12/31"_s, u"23:59:59"_s, u"1"_s},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ScheduleRow row = scheduleGridRow(c.fields);
        EXPECT_EQ(row.cells, c.cells);
        EXPECT_EQ(row.dayValue, c.dayValue);
    }
    QStringList disabled = jobScheduleRow(u"1"_s, catalogRow(1, 0, 1, 0, 0, 0));
    // A disabled schedule leaves its cell empty; it does not show 0.
    disabled[2] = u"0"_s;
    EXPECT_EQ(scheduleGridRow(disabled).cells.at(ScheduleRow::colEnabled), QString());
}

TEST(JobScheduleModel, GridRowTellsWhichCellsItSets)
{
    // A lookup by id fills only the cells the schedule's kind sets; the rest keep their text.
    const ScheduleRow once = scheduleGridRow(jobScheduleRow(u"7"_s, catalogRow(1, 0, 1, 0, 0, 0)));
    // An unset cell and a set but empty one look the same in the cells, so the row has to say
    // which it is. The column number is printed because the loop would otherwise not tell which
    // one failed.
    for (int col : {ScheduleRow::colInterval, ScheduleRow::colDayOfMonth, ScheduleRow::colWeek,
                    ScheduleRow::colDay, ScheduleRow::colSubdayInterval})
        EXPECT_FALSE(once.sets(col)) << col;
    for (int col : {ScheduleRow::colId, ScheduleRow::colUnit, ScheduleRow::colSubday, ScheduleRow::colEndTime,
                    ScheduleRow::colEnabled})
        EXPECT_TRUE(once.sets(col)) << col;
    // Tells a kind without weekdays from a weekly schedule whose mask happens to be 0.
    EXPECT_FALSE(once.hasDayValue);
    const ScheduleRow weekly = scheduleGridRow(jobScheduleRow(u"9"_s, catalogRow(8, 127, 8, 2, 0, 3)));
    EXPECT_TRUE(weekly.hasDayValue);
    EXPECT_EQ(weekly.cells.at(ScheduleRow::colDay), u"日, 月, 火, 水, 木, 金, 土"_s);
}

TEST(JobScheduleModel, WeekDayText)
{
    // Each bit is one day, from Sunday at 1 up to Saturday at 64. 5 is 1 + 4, Sunday and Tuesday,
    // and a mask of 0 gives no text at all.
    EXPECT_EQ(GetWeekDayText(5), u"日, 火"_s);
    EXPECT_EQ(GetWeekDayText(1), u"日"_s);
    EXPECT_EQ(GetWeekDayText(64), u"土"_s);
    EXPECT_EQ(GetWeekDayText(0), QString());
}

TEST(JobScheduleModel, GridRowsWriteTheirCellTexts)
{
    // A daily schedule run once a day: its repetition count cell is empty, so it writes no line.
    ScheduleRow daily = scheduleGridRow(jobScheduleRow(QString(), catalogRow(4, 1, 1, 1, 0, 0)));
    daily.cells[ScheduleRow::colStartDate] = u"2024/01/01"_s;
    daily.cells[ScheduleRow::colStartTime] = u"08:30:00"_s;
    daily.cells[ScheduleRow::colEndDate] = u"2024/12/31"_s;
    const QString head = u"EXEC msdb.dbo.sp_add_jobschedule @job_name = N'nightly', @name = N'd1', "_s;
    // The slashes and colons are taken out of the cells, so 2024/01/01 becomes 20240101 and
    // 08:30:00 becomes 083000. The end date set above is not written, because the schedule runs
    // once a day.
    EXPECT_EQ(scheduleParamLinesFromGrid(head, daily),
              (QStringList{head + u"@enabled = 1, @freq_type = 4,"_s, u"    @freq_interval          = 1,"_s,
                           u"    @freq_subday_type       = 1,"_s, u"    @active_start_date      = 20240101,"_s,
                           u"    @active_start_time      = 083000"_s}));

    // Cell texts are written as they stand: the caller checks them first.
    ScheduleRow weekly = scheduleGridRow(jobScheduleRow(u"4"_s, catalogRow(8, 5, 4, 15, 0, 2)));
    // Only the colons are removed and nothing is padded, so this text comes out as 1800 and not as
    // 180000.
    weekly.cells[ScheduleRow::colEndTime] = u"18:0:0"_s;
    EXPECT_EQ(scheduleParamLinesFromGrid(head, weekly),
              (QStringList{head + u"@enabled = 1, @freq_type = 8,"_s, u"    @freq_interval          = 5,"_s,
                           u"    @freq_recurrence_factor = 2,"_s, u"    @freq_subday_type       = 4,"_s,
                           u"    @freq_subday_interval   = 15,"_s, u"    @active_start_date      = 20240105,"_s,
                           u"    @active_start_time      = 000000,"_s, u"    @active_end_date        = 99991231,"_s,
                           u"    @active_end_time        = 1800"_s}));

    // A single line, so it carries no comma, just as when the editor's values are written.
    ScheduleRow idle = scheduleGridRow(jobScheduleRow(u"5"_s, catalogRow(128, 0, 0, 0, 0, 0)));
    EXPECT_EQ(scheduleParamLinesFromGrid(head, idle), QStringList{head + u"@enabled = 1, @freq_type = 128"_s});

    // The weekly day line comes from the hidden day value, not from the day cell's text.
    weekly.dayValue = 0;
    // The day cell still reads 日, 火, yet the line is gone. The search does not match
    // @freq_subday_interval, which is still written.
    EXPECT_FALSE(scheduleParamLinesFromGrid(head, weekly).join(u'\n').contains(u"@freq_interval"_s));
}

// The unit text and the maximum of the repetition depend on the repetition text alone, so agent
// start still reports minutes and 60 while its controls are closed. The end opens for a recurring
// kind whose repetition is anything but once: with an empty text it is open, although the maximum
// is 0.
TEST(JobScheduleModel, ControlStateByKindAndRepetition)
{
    struct Case {
        QString kind, subday;
        // Two adjacent literals that the compiler joins into eight digits, split so that start and
        // end stand apart from the six other controls.
        const char* enabled;   // interval, days, day of month, week/day, subday list, subday interval, start, end
        QString unit, subdayUnit;
        int intervalMax, subdayMax;
    };
    // The interval maximum is 31 for daily schedules and 100 for the other kinds. An unknown kind
    // opens the start only, as a schedule that runs once does.
    const Case cases[] = {
        {u"1回のみ"_s, u"1回のみ"_s, "000000" "10", u""_s, u""_s, 100, 0},
        {u"1回のみ"_s, u"分指定"_s, "000000" "10", u""_s, u"分ごとに実行"_s, 100, 60},
        {u"日ごと"_s, u"1回のみ"_s, "100010" "10", u"日ごとに実行"_s, u""_s, 31, 0},
        {u"日ごと"_s, u"時間指定"_s, "100011" "11", u"日ごとに実行"_s, u"時間ごとに実行"_s, 31, 24},
        {u"日ごと"_s, u""_s, "100011" "11", u"日ごとに実行"_s, u""_s, 31, 0},
        {u"週ごと"_s, u"分指定"_s, "110011" "11", u"週ごとに実行"_s, u"分ごとに実行"_s, 100, 60},
        {u"月ごと(日付指定)"_s, u"1回のみ"_s, "101010" "10", u"ヶ月ごとに実行"_s, u""_s, 100, 0},
        {u"月ごと(相対指定)"_s, u"時間指定"_s, "100111" "11", u"ヶ月ごとに実行"_s, u"時間ごとに実行"_s, 100, 24},
        {u"SQLServerAgent起動時"_s, u"分指定"_s, "000000" "00", u""_s, u"分ごとに実行"_s, 100, 60},
        {u"CPUアイドル時"_s, u"1回のみ"_s, "000000" "00", u""_s, u""_s, 100, 0},
        {u"毎時"_s, u"時間指定"_s, "000000" "10", u""_s, u"時間ごとに実行"_s, 100, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.kind + u" / "_s + c.subday).toStdString());
        const ScheduleControlState s = scheduleControlState(c.kind, c.subday);
        // The order has to match the digits in the table above, since the flags are compared by
        // position.
        const bool flags[] = {s.interval, s.dayBoxes, s.dayOfMonth, s.weekAndDay,
                              s.subdayType, s.subdayInterval, s.start, s.end};
        // Built as one string so that a failure prints the whole pattern next to the expected one.
        std::string got;
        for (bool f : flags)
            got += f ? '1' : '0';
        EXPECT_EQ(got, c.enabled);
        EXPECT_EQ(s.unitText, c.unit);
        EXPECT_EQ(s.subdayUnitText, c.subdayUnit);
        EXPECT_EQ(s.intervalMax, c.intervalMax);
        EXPECT_EQ(s.subdayIntervalMax, c.subdayMax);
    }
}

} // namespace jobschedule_model_test
