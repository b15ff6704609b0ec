// Typed-in dates and times: the forms people type read whole into the instant their column
// holds, or refused with the reason. Every road a typed date takes (both grids, a paste, a
// sql_variant cell, a procedure's parameter) comes through typedDateTime.
#include "platform/db/dbtypes.h"
#include "platform/db/dbhalfwidth.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A date and time type as typed text meets it: its name in a declaration, the digits of a
// second it holds and whether it holds an offset.
struct DateTimeSteps {
    QString name;      // "datetime", "smalldatetime", "date", "time", "datetime2", "datetimeoffset"
    int digits = 7;    // fraction digits kept as typed (datetime: 3, in its 1/300 s steps)
    bool offset = false;
};

DateTimeSteps stepsOf(const FieldDef& d)
{
    QString tn = d.typeName.section(u' ', 0, 0).toLower();
    int scale = d.scale;
    if (const qsizetype open = tn.indexOf(u'('); open > 0) {
        bool ok = false;
        const int declared = tn.mid(open + 1).chopped(tn.endsWith(u')') ? 1 : 0).toInt(&ok);
        scale = ok ? declared : -1;
        tn.truncate(open);
    }
    static const QStringList known{u"datetime"_s, u"smalldatetime"_s, u"date"_s, u"time"_s, u"datetime2"_s,
                                   u"datetimeoffset"_s};
    if (!known.contains(tn)) {
        // Another back end's name, or none: the kind tells the type, at 100 ns.
        tn = d.type == FieldType::Date ? u"date"_s : d.type == FieldType::Time ? u"time"_s : u"datetime2"_s;
        scale = 7;
    }
    if (tn == u"datetime"_s)
        return {tn, 3, false};
    if (tn == u"smalldatetime"_s || tn == u"date"_s)
        return {tn, 0, false};
    // A scale not known (a column read as text) is the type's most; the server rounds to its own.
    return {tn, scale < 0 || scale > 7 ? 7 : scale, tn == u"datetimeoffset"_s};
}

QString typeText(const DateTimeSteps& s)
{
    if (s.name == u"datetime2"_s || s.name == u"time"_s || s.name == u"datetimeoffset"_s)
        return u"%1(%2)"_s.arg(s.name).arg(s.digits);
    return s.name;
}

// A two-digit year is read as SQL Server reads one by default (its two digit year cutoff
// 2049), never by today's date: the same text is the same day every year.
constexpr int kLastTwoDigitYear = 2049;

int yearOfTwoDigits(int yy)
{
    return yy <= kLastTwoDigitYear % 100 ? 2000 + yy : 1900 + yy;
}

QString twoDigitYearNote()
{
    return u"2 桁の年は、00～49 を 2000 年代、50～99 を 1900 年代の年として読みます。"_s;
}

// Typed text taken apart: its date, its time of day to the second, the digits of its fraction
// as typed and its offset ("+hh:mm"), each empty when not typed. `leftover` is what follows a
// date and time read whole, as typed; `read` is false when the text is no date or time at all.
struct DateTimeParts {
    bool read = false;
    bool twoDigitYear = false;
    QDate date;
    QTime time;
    QString fraction;
    QString offset;
    QString leftover;
};

} // namespace

QString halfWidth(QString s)
{
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = QChar(u' ');
    }
    return s;
}

namespace {

// Where a part stands in a Qt date format: "dd/MM/yy" is day, month, year.
enum class DatePart { Year, Month, Day };
using DateOrder = std::array<DatePart, 3>;

DateOrder orderOf(const QString& format)
{
    std::array<std::pair<qsizetype, DatePart>, 3> at{
        {{format.indexOf(u'y'), DatePart::Year}, {format.indexOf(u'M'), DatePart::Month}, {format.indexOf(u'd'), DatePart::Day}}};
    if (std::ranges::any_of(at, [](const auto& p) { return p.first < 0; }))
        return {DatePart::Year, DatePart::Month, DatePart::Day};
    std::ranges::sort(at);
    return {at[0].second, at[1].second, at[2].second};
}

// How far a form reads at a place: not there, there but naming no day or time (a 13th month,
// 24:00), or read.
enum class Reading { Absent, Invalid, Read };

// Year, month and day typed as `fields` in `order`: a year of four digits, or two read by the
// cutoff; a month and day of one or two digits.
Reading dateOf(const std::array<QStringView, 3>& fields, const DateOrder& order, DateTimeParts& p)
{
    int y = -1, m = -1, d = -1;
    for (size_t k = 0; k < 3; ++k) {
        const QStringView f = fields[k];
        if (order[k] == DatePart::Year) {
            if (f.size() == 2)
                p.twoDigitYear = true;
            y = f.size() == 4 ? f.toInt() : f.size() == 2 ? yearOfTwoDigits(f.toInt()) : -1;
        } else {
            (order[k] == DatePart::Month ? m : d) = f.size() <= 2 ? f.toInt() : -1;
        }
    }
    p.date = y > 0 ? QDate(y, m, d) : QDate();
    return p.date.isValid() ? Reading::Read : Reading::Invalid;
}

// A date at the start of `s`: "yyyy年M月d日"; three fields between "/", "-" or "." (a year of
// four digits first, else in the order of the date format in force); or digits run together,
// as the date format in force writes them when it has no separators, or "yyyymmdd". `at` is
// left after the date, and `kanji` set for the first form, which a time may follow unspaced.
Reading readDate(const QString& s, qsizetype& at, bool& kanji, DateTimeParts& p)
{
    static const QRegularExpression kanjiDate(u"^([0-9]{4})年([0-9]{1,2})月([0-9]{1,2})日"_s);
    static const QRegularExpression separated(u"^([0-9]+)([/.\\-])([0-9]+)\\2([0-9]+)"_s);
    static const QRegularExpression runTogether(u"^[0-9]+"_s);
    constexpr DateOrder iso{DatePart::Year, DatePart::Month, DatePart::Day};
    if (const QRegularExpressionMatch m = kanjiDate.match(s); m.hasMatch()) {
        at = m.capturedLength();
        kanji = true;
        return dateOf({m.capturedView(1), m.capturedView(2), m.capturedView(3)}, iso, p);
    }
    if (const QRegularExpressionMatch m = separated.match(s); m.hasMatch()) {
        at = m.capturedLength();
        const std::array<QStringView, 3> fields{m.capturedView(1), m.capturedView(3), m.capturedView(4)};
        return dateOf(fields, fields[0].size() == 4 ? iso : orderOf(dateFormat()), p);
    }
    const QRegularExpressionMatch m = runTogether.match(s);
    if (!m.hasMatch())
        return Reading::Absent;
    const QStringView digits = m.capturedView();
    // The date format's own fields when it runs them together ("ddMMyyyy"), each as wide as
    // the format writes it.
    static const QRegularExpression fieldsOnly(u"^(y+|M+|d+)(y+|M+|d+)(y+|M+|d+)$"_s);
    if (const QRegularExpressionMatch f = fieldsOnly.match(dateFormat());
        f.hasMatch() && f.capturedLength() == digits.size()) {
        DateTimeParts own;
        const std::array<QStringView, 3> fields{digits.left(f.capturedLength(1)),
                                                digits.mid(f.capturedLength(1), f.capturedLength(2)),
                                                digits.right(f.capturedLength(3))};
        if (dateOf(fields, orderOf(dateFormat()), own) == Reading::Read) {
            at = digits.size();
            p.date = own.date;
            p.twoDigitYear = own.twoDigitYear;
            return Reading::Read;
        }
    }
    if (digits.size() != 8)
        return Reading::Absent;
    at = 8;
    return dateOf({digits.left(4), digits.mid(4, 2), digits.right(2)}, iso, p);
}

// A time of day at `at` in `s`: hours and minutes of one or two digits, the seconds too, then
// a fraction after the seconds and one offset ("Z", "+hh:mm" or "+hhmm", a blank before it
// allowed). `at` is left after what was read.
Reading readTime(const QString& s, qsizetype& at, DateTimeParts& p)
{
    static const QRegularExpression clock(u"\\G([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2})(?:\\.([0-9]+))?)?(?![0-9])"_s);
    const QRegularExpressionMatch m = clock.match(s, at);
    if (!m.hasMatch())
        return Reading::Absent;
    at = m.capturedEnd();
    p.time = QTime(m.capturedView(1).toInt(), m.capturedView(2).toInt(), m.hasCaptured(3) ? m.capturedView(3).toInt() : 0);
    if (!p.time.isValid())
        return Reading::Invalid;
    p.fraction = m.captured(4);
    static const QRegularExpression offset(u"\\G ?(?:([Zz])|([+-][0-9]{2}):?([0-9]{2}))"_s);
    if (const QRegularExpressionMatch o = offset.match(s, at); o.hasMatch()) {
        at = o.capturedEnd();
        p.offset = o.hasCaptured(1) ? u"+00:00"_s : o.captured(2) + u':' + o.captured(3);
    }
    return Reading::Read;
}

// The text in a date or time format of the options that the forms above do not cover (a
// format with month names): read by Qt whole, a two-digit year by the cutoff.
bool readInOwnFormats(const QString& s, DateTimeParts& p)
{
    const QString date = dateFormat(), time = timeFormat();
    const bool twoDigits = date.contains(u"yy"_s) && !date.contains(u"yyyy"_s);
    const auto byCutoff = [&](QDate d) {
        p.twoDigitYear = twoDigits;
        return twoDigits ? QDate(yearOfTwoDigits(d.year() % 100), d.month(), d.day()) : d;
    };
    if (const QDateTime dt = naiveDateTime(s, date + u' ' + time); dt.isValid()) {
        p.date = byCutoff(dt.date());
        p.time = dt.time();
    } else if (const QDate d = QDate::fromString(s, date); d.isValid()) {
        p.date = byCutoff(d);
    } else if (const QTime t = QTime::fromString(s, time); t.isValid()) {
        p.time = t;
    } else {
        return false;
    }
    // Qt reads a format's fraction as milliseconds; the digits are kept as typed.
    if (p.time.msec() > 0) {
        p.fraction = u"%1"_s.arg(p.time.msec(), 3, 10, QChar(u'0'));
        p.time = QTime(p.time.hour(), p.time.minute(), p.time.second());
    }
    return true;
}

DateTimeParts readParts(const QString& typed)
{
    DateTimeParts p;
    const QString s = halfWidth(typed).trimmed();
    qsizetype at = 0;
    bool kanji = false;
    const Reading date = readDate(s, at, kanji, p);
    Reading time = Reading::Absent;
    if (date == Reading::Absent) {
        time = readTime(s, at, p);
        if (time == Reading::Absent)
            p.read = readInOwnFormats(s, p);
        else
            p.read = time == Reading::Read;
    } else if (date == Reading::Read) {
        // A time after the date, past a blank or a "T" (none needed after "日").
        qsizetype next = at;
        if (next < s.size() && s[next] == u'T' && !kanji) {
            ++next;
        } else {
            while (next < s.size() && s[next] == u' ')
                ++next;
        }
        if (next > at || kanji)
            time = readTime(s, next, p);
        if (time != Reading::Absent)
            at = next;
        p.read = time != Reading::Invalid;
    }
    if (p.read && at < s.size() && !(date == Reading::Absent && time == Reading::Absent))
        p.leftover = typed.trimmed().mid(at);
    return p;
}

bool allZero(QStringView digits)
{
    return std::ranges::all_of(digits, [](QChar c) { return c == u'0'; });
}

// An offset SQL Server holds: -14:00 to +14:00.
bool offsetHeld(const QString& offset)
{
    const int h = offset.mid(1, 2).toInt(), m = offset.mid(4, 2).toInt();
    return m < 60 && h * 60 + m <= 14 * 60;
}

} // namespace

QString dateTimeTypeText(const FieldDef& column)
{
    return typeText(stepsOf(column));
}

QString storedOffset(QStringView stored)
{
    static const QRegularExpression offset(u"\\d ([+-]\\d{2}:\\d{2})$"_s);
    const QRegularExpressionMatch m = offset.match(stored);
    return m.hasMatch() ? m.captured(1) : QString();
}

TypedDateTime typedDateTime(const FieldDef& column, const QString& typed, const QString& heldOffset)
{
    const DateTimeSteps steps = stepsOf(column);
    const QString type = typeText(steps);
    TypedDateTime out;
    const DateTimeParts p = readParts(typed);
    const QString yearNote = p.twoDigitYear ? twoDigitYearNote() : QString();
    const auto refuse = [&](TypedDateTime::Fault fault, const QString& reason) {
        out.fault = fault;
        out.reason = reason;
        out.refusal = u"'%1' は %2 型の値として正しくありません。"_s.arg(typed.trimmed(), type) + reason + yearNote;
        return out;
    };
    if (!p.read) {
        out.fault = TypedDateTime::Fault::NoDate;
        out.refusal = u"'%1' は正しい日付または時刻ではありません。"_s.arg(typed.trimmed());
        return out;
    }
    if (!p.leftover.isEmpty())
        return refuse(TypedDateTime::Fault::Leftover,
                      u"日付と時刻のあとの '%1' は読めません。"_s.arg(p.leftover));
    const bool date = steps.name == u"date"_s, time = steps.name == u"time"_s;
    if (date && p.time.isValid() && !p.date.isValid())
        return refuse(TypedDateTime::Fault::TimePart, u"date 型は時刻を持てません。"_s);
    if (time && p.date.isValid())
        return refuse(TypedDateTime::Fault::DatePart, u"time 型は日付を持てません。"_s);
    if (!time && !p.date.isValid())
        return refuse(TypedDateTime::Fault::DatePart, u"%1 型には日付が必要です。"_s.arg(type));
    if (!p.offset.isEmpty() && !steps.offset)
        return refuse(TypedDateTime::Fault::Offset,
                      u"%1 型はタイムゾーンのオフセット (%2) を持てません。"_s.arg(type, p.offset));
    if (!p.offset.isEmpty() && !offsetHeld(p.offset))
        return refuse(TypedDateTime::Fault::Offset, u"オフセットは -14:00 から +14:00 までです。"_s);
    if (date && p.time.isValid() && (p.time != QTime(0, 0) || !allZero(p.fraction)))
        return refuse(TypedDateTime::Fault::TimePart, u"date 型は時刻を持てません。"_s);

    // Outside its column's days, a value is refused as such whatever its seconds.
    FieldDef ranged = column;
    ranged.typeName = steps.name;
    const QString day = (p.date.isValid() ? p.date : QDate(1900, 1, 1)).toString(u"yyyy-MM-dd"_s);
    const QString clock = (p.time.isValid() ? p.time : QTime(0, 0)).toString(u"hh:mm:ss"_s);
    if (const QString why = dateRangeRefusal(ranged, day + u' ' + clock, typed.trimmed()); !why.isEmpty()) {
        const DateTimeRange range = columnDateRange(ranged);
        const auto shown = [](const QDateTime& end) {
            return displayText(FieldType::Date, end.date().toString(u"yyyy-MM-dd"_s));
        };
        refuse(TypedDateTime::Fault::Range,
               u"%1 型の日付は %2 から %3 までです。"_s.arg(type, shown(range.first), shown(range.last)));
        out.refusal = why + yearNote;
        return out;
    }

    // The fraction as typed, less the zeros past what the type holds, which change nothing.
    QString digits = p.fraction;
    while (digits.size() > std::max(steps.digits, 3) && digits.endsWith(u'0'))
        digits.chop(1);
    if (steps.name == u"datetime"_s) {
        // 1/300 s: .000, .003, .007, .010 ... The server rounds any other to one of these.
        const QString ms = (digits + u"000"_s).left(3);
        if (digits.size() > 3 || !QStringView(u"037").contains(ms[2]))
            return refuse(TypedDateTime::Fault::Steps,
                          u"datetime 型の秒の端数は .000、.003、.007 のいずれかで終わる 3 桁まで (1/300 秒刻み) です。"_s);
    } else if (steps.name == u"smalldatetime"_s) {
        if ((p.time.isValid() && p.time.second() != 0) || !allZero(digits))
            return refuse(TypedDateTime::Fault::Steps, u"smalldatetime 型は分単位の値のため、秒は 00 です。"_s);
    } else if (!date && digits.size() > steps.digits && !allZero(QStringView(digits).mid(steps.digits))) {
        return refuse(TypedDateTime::Fault::Steps,
                      steps.digits == 0 ? u"%1 型は秒の端数を持てません。"_s.arg(type)
                                        : u"%1 型の秒の端数は %2 桁までです。"_s.arg(type).arg(steps.digits));
    }
    if (digits.size() > std::max(steps.digits, 3))
        digits.truncate(std::max(steps.digits, 3));
    while (digits.size() < 3)
        digits += u'0';

    if (date) {
        out.stored = p.date.toString(u"yyyy-MM-dd"_s);
    } else if (time) {
        out.stored = p.time.toString(u"hh:mm:ss"_s) + u'.' + digits;
    } else {
        const QTime at = p.time.isValid() ? p.time : QTime(0, 0);
        out.stored = p.date.toString(u"yyyy-MM-dd"_s) + u' ' + at.toString(u"hh:mm:ss"_s) + u'.' + digits;
        // A datetimeoffset typed without one keeps the offset it held; a new one is UTC, as
        // the server would read it.
        if (steps.offset)
            out.stored += u' ' + (!p.offset.isEmpty() ? p.offset : !heldOffset.isEmpty() ? heldOffset : u"+00:00"_s);
    }
    return out;
}
