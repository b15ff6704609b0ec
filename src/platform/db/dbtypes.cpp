#include "platform/db/dbtypes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QUuid>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <type_traits>
#include <utility>

#include <sql.h>
#include <sqlext.h>

using namespace Qt::StringLiterals;

namespace {
constexpr int kSsVariant = -150;
constexpr int kSsXml = -152;
constexpr int kSsTime2 = -154;
constexpr int kSsTimestampOffset = -155;
}

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Unknown: return u"Unknown"_s;
    case FieldType::String: return u"String"_s;
    case FieldType::WideString: return u"WideString"_s;
    case FieldType::Memo: return u"Memo"_s;
    case FieldType::WideMemo: return u"WideMemo"_s;
    case FieldType::FixedChar: return u"FixedChar"_s;
    case FieldType::FixedWideChar: return u"FixedWideChar"_s;
    case FieldType::Byte: return u"Byte"_s;
    case FieldType::SmallInt: return u"SmallInt"_s;
    case FieldType::Integer: return u"Integer"_s;
    case FieldType::LargeInt: return u"LargeInt"_s;
    case FieldType::Single: return u"Single"_s;
    case FieldType::Float: return u"Float"_s;
    case FieldType::Currency: return u"Currency"_s;
    case FieldType::BCD: return u"BCD"_s;
    case FieldType::FMTBcd: return u"FMTBcd"_s;
    case FieldType::Boolean: return u"Boolean"_s;
    case FieldType::Date: return u"Date"_s;
    case FieldType::Time: return u"Time"_s;
    case FieldType::DateTime: return u"DateTime"_s;
    case FieldType::TimeStamp: return u"TimeStamp"_s;
    case FieldType::Bytes: return u"Bytes"_s;
    case FieldType::VarBytes: return u"VarBytes"_s;
    case FieldType::Blob: return u"Blob"_s;
    case FieldType::Guid: return u"Guid"_s;
    case FieldType::Variant: return u"Variant"_s;
    }
    return u"Unknown"_s;
}

bool isStringType(FieldType t)
{
    switch (t) {
    case FieldType::String: case FieldType::WideString: case FieldType::Memo:
    case FieldType::WideMemo: case FieldType::FixedChar: case FieldType::FixedWideChar:
        return true;
    default:
        return false;
    }
}

bool isNumericType(FieldType t)
{
    switch (t) {
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer:
    case FieldType::LargeInt: case FieldType::Single: case FieldType::Float:
    case FieldType::Currency: case FieldType::BCD: case FieldType::FMTBcd:
        return true;
    default:
        return false;
    }
}

bool isBinaryType(FieldType t)
{
    return t == FieldType::Bytes || t == FieldType::VarBytes || t == FieldType::Blob;
}

bool isLargeType(FieldType t)
{
    return t == FieldType::Memo || t == FieldType::WideMemo || t == FieldType::Blob
        || t == FieldType::Variant;
}

namespace {

// Drivers without fixed-length strings of their own (SQLite's) report a column declared char
// or nchar as varchar: the declared name decides, so padding rules read the same everywhere.
std::optional<FieldType> declaredFixedChar(const QString& typeName)
{
    if (typeName == u"char"_s)
        return FieldType::FixedChar;
    if (typeName == u"nchar"_s)
        return FieldType::FixedWideChar;
    return std::nullopt;
}

} // namespace

FieldType fieldTypeFor(int sqlType, const QString& typeName, int size, int precision, int scale,
                       const FormatOptions& fmt)
{
    const QString tn = typeName.toLower();
    switch (sqlType) {
    case SQL_CHAR: return FieldType::FixedChar;
    case SQL_VARCHAR:
        if (const auto fixed = declaredFixedChar(tn))
            return *fixed;
        return size <= 0 ? FieldType::Memo : FieldType::String;
    case SQL_LONGVARCHAR: return FieldType::Memo;
    case SQL_WCHAR: return FieldType::FixedWideChar;
    case SQL_WVARCHAR:
        if (const auto fixed = declaredFixedChar(tn))
            return *fixed;
        return size <= 0 ? FieldType::WideMemo : FieldType::WideString;
    case SQL_WLONGVARCHAR: return FieldType::WideMemo;
    case kSsXml: return FieldType::WideMemo;
    case SQL_TINYINT: return FieldType::Byte;
    case SQL_SMALLINT: return FieldType::SmallInt;
    case SQL_INTEGER: return FieldType::Integer;
    case SQL_BIGINT: return FieldType::LargeInt;
    case SQL_BIT: return FieldType::Boolean;
    case SQL_REAL: return FieldType::Single;
    case SQL_FLOAT:
    case SQL_DOUBLE: return FieldType::Float;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        if (tn.contains(u"money"_s))
            return fmt.currencyAsBcd ? FieldType::BCD : FieldType::Currency;
        if (precision <= fmt.maxBcdPrecision && scale <= fmt.maxBcdScale)
            return FieldType::BCD;
        return FieldType::FMTBcd;
    case SQL_TYPE_DATE:
    case SQL_DATE: return FieldType::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case kSsTime2: return FieldType::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
    case kSsTimestampOffset: return FieldType::TimeStamp;
    case SQL_BINARY: return FieldType::Bytes;
    case SQL_VARBINARY: return size <= 0 ? FieldType::Blob : FieldType::VarBytes;
    case SQL_LONGVARBINARY: return FieldType::Blob;
    case SQL_GUID: return FieldType::Guid;
    case kSsVariant: return FieldType::Variant;
    default: return FieldType::Unknown;
    }
}

namespace {

// 1e+20 reads as 1E20 and 1e-07 as 1E-7, the way the program has always shown them.
// Writes into out, which has room for the whole of buf; returns the length written.
qsizetype styledFloat(const char* buf, const char* end, char16_t* out)
{
    qsizetype n = 0;
    for (const char* p = buf; p < end; ++p) {
        if (*p != 'e') {
            out[n++] = char16_t(*p);
            continue;
        }
        out[n++] = u'E';
        ++p;
        if (*p == '-')
            out[n++] = u'-';
        ++p;
        while (p + 1 < end && *p == '0')
            ++p;
        for (; p < end; ++p)
            out[n++] = char16_t(*p);
        break;
    }
    return n;
}

QString styledFloat(const char* buf, const char* end)
{
    char16_t out[kFloatTextRoom];
    return QString::fromUtf16(out, styledFloat(buf, end, out));
}

// A real reads back through a double wherever it is read: SQL Server reads a literal as a
// float before it narrows it to a real column, and typed text is read the same way here. One
// real's shortest text (7.038531E-26) narrows from its double to the next real; it takes a
// ninth digit, which every real reads back with.
template <class T>
bool readsBackThroughDouble(T v, const char* buf, const char* end)
{
    if constexpr (std::is_same_v<T, float>) {
        double d = 0;
        return std::from_chars(buf, end, d).ec != std::errc() || float(d) == v;
    } else {
        return true;
    }
}

template <class T>
qsizetype shortestText(T v, char16_t* out)
{
    char buf[kFloatTextRoom];
    auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general);
    if (!readsBackThroughDouble(v, buf, res.ptr))
        res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, 9);
    return styledFloat(buf, res.ptr, out);
}

// The whole text of a value laid out as floatText lays out `shown` digits: with an exponent
// only where the shown text has one (its exponent below -4 or from `shown` on), so that a
// value showing 123456789.123457 is given as 123456789.12345679, not in another notation.
template <class T>
QString wholeText(T v, int shown)
{
    char buf[kFloatTextRoom];
    auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
    if (!readsBackThroughDouble(v, buf, res.ptr))
        res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific, 8);
    const char* e = std::find(buf, res.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e + 1 < res.ptr && e[1] == '+'), res.ptr, exponent);
    if (exponent < -4 || exponent >= shown) {
        char16_t out[kFloatTextRoom];
        return QString::fromUtf16(out, styledFloat(buf, res.ptr, out));
    }
    QString digits;
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9')
            digits += QLatin1Char(*p);
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString text = buf[0] == '-' ? u"-"_s : QString();
    if (exponent < 0) {
        text += u"0."_s + QString(-exponent - 1, u'0') + digits;
    } else {
        const qsizetype whole = exponent + 1;
        text += digits.left(whole) + QString(std::max<qsizetype>(0, whole - digits.size()), u'0');
        if (digits.size() > whole)
            text += u'.' + digits.mid(whole);
    }
    return text;
}

// A stored float or real read back as its type; nullopt when the text is none.
template <class T>
std::optional<T> storedFloat(QStringView stored)
{
    char buf[kFloatTextRoom];
    if (stored.isEmpty() || stored.size() >= qsizetype(sizeof buf))
        return std::nullopt;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i].unicode() > 0x7f)
            return std::nullopt;
        buf[i] = char(stored[i].unicode());
    }
    T v{};
    const auto res = std::from_chars(buf, buf + stored.size(), v);
    if (res.ec != std::errc() || res.ptr != buf + stored.size())
        return std::nullopt;
    return v;
}

template <class T>
qsizetype shortestScientific(T v, char16_t* out)
{
    char buf[kFloatTextRoom];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::scientific);
    return styledFloat(buf, res.ptr, out);
}

} // namespace

qsizetype scientificText(double v, char16_t* out)
{
    return shortestScientific(v, out);
}

qsizetype scientificText(float v, char16_t* out)
{
    return shortestScientific(v, out);
}

QString floatText(double v, int digits)
{
    // std::to_chars is several times faster than QString::number.
    char buf[kFloatTextRoom];
    const auto res = std::to_chars(buf, buf + sizeof(buf), v, std::chars_format::general, digits);
    return styledFloat(buf, res.ptr);
}

qsizetype roundTripText(double v, char16_t* out)
{
    return shortestText(v, out);
}

qsizetype roundTripText(float v, char16_t* out)
{
    return shortestText(v, out);
}

QString roundTripText(double v)
{
    char16_t out[kFloatTextRoom];
    return QString::fromUtf16(out, roundTripText(v, out));
}

QString roundTripText(float v)
{
    char16_t out[kFloatTextRoom];
    return QString::fromUtf16(out, roundTripText(v, out));
}

QString decimalText(QString t)
{
    if (t.startsWith(u'.'))
        t.prepend(u'0');
    else if (t.startsWith(u"-."_s))
        t.insert(1, u'0');
    return t;
}

QString binaryText(const char* data, qsizetype len)
{
    static const char16_t kHex[] = u"0123456789ABCDEF";
    QString s(2 + 2 * len, Qt::Uninitialized);
    QChar* out = s.data();
    *out++ = u'0';
    *out++ = u'x';
    for (qsizetype i = 0; i < len; ++i) {
        const auto b = static_cast<unsigned char>(data[i]);
        *out++ = QChar(kHex[b >> 4]);
        *out++ = QChar(kHex[b & 15]);
    }
    return s;
}

QByteArray bytesFromText(const QString& text)
{
    QString hex = text;
    if (hex.startsWith(u"0x"_s, Qt::CaseInsensitive))
        hex = hex.mid(2);
    return QByteArray::fromHex(hex.toLatin1());
}

QString boolText(bool v)
{
    static const QString yes = u"True"_s;
    static const QString no = u"False"_s;
    return v ? yes : no;
}

QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Bool: return boolText(v.toBool());
    case QMetaType::Double: return floatText(v.toDouble());
    // a real widened to double would show digits it never had (0.1 as 0.100000001490116)
    case QMetaType::Float: return floatText(double(v.toFloat()), kSingleDigits);
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        return binaryText(b.constData(), b.size());
    }
    case QMetaType::QDate: return v.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime: return v.toTime().toString(u"hh:mm:ss.zzz"_s);
    case QMetaType::QDateTime: return v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s);
    case QMetaType::QUuid: return v.toUuid().toString(QUuid::WithoutBraces).toUpper();
    default: return v.toString();
    }
}

namespace {

int digitsValue(QStringView s, qsizetype from, qsizetype count)
{
    int v = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        if (i >= s.size() || s[i] < u'0' || s[i] > u'9')
            return -1;
        v = v * 10 + (s[i].unicode() - u'0');
    }
    return v;
}

// The stored form "yyyy-MM-dd[ hh:mm:ss[.f...]]" read by hand, without a time zone:
// QDateTime::fromString and local times cost microseconds a call (the zone file is looked up),
// and exports show every value of a result. nullopt for any other form.
struct DateAndTime {
    QDate date;
    QTime time;
};

std::optional<DateAndTime> storedDateTime(QStringView t)
{
    const int y = digitsValue(t, 0, 4), mo = digitsValue(t, 5, 2), d = digitsValue(t, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || t[4] != u'-' || t[7] != u'-')
        return std::nullopt;
    if (t.size() == 10)
        return DateAndTime{QDate(y, mo, d), QTime(0, 0)};
    const int h = digitsValue(t, 11, 2), mi = digitsValue(t, 14, 2), sec = digitsValue(t, 17, 2);
    if (h < 0 || mi < 0 || sec < 0 || t[10] != u' ' || t[13] != u':' || t[16] != u':')
        return std::nullopt;
    int ms = 0;
    if (t.size() > 19) {
        if (t[19] != u'.')
            return std::nullopt;
        for (qsizetype i = 20; i < t.size(); ++i) {
            if (t[i] < u'0' || t[i] > u'9')
                return std::nullopt;
            if (i < 23)
                ms = ms * 10 + (t[i].unicode() - u'0');
        }
        for (qsizetype i = std::min<qsizetype>(t.size(), 23); i < 23; ++i)
            ms *= 10;
    }
    const QTime time(h, mi, sec, ms);
    if (!time.isValid())
        return std::nullopt;
    return DateAndTime{QDate(y, mo, d), time};
}

} // namespace

QDateTime naiveDateTime(const QString& text, const QString& format)
{
    return QDateTime::fromString(text + u" Z"_s, format + u" t"_s);
}

namespace {

QDateTime parseDateTime(const QString& text)
{
    if (text.size() >= 10)
        if (const std::optional<DateAndTime> fast = storedDateTime(text))
            return QDateTime(fast->date, fast->time, Qt::UTC);
    // Servers give 7 fraction digits at most; Qt reads milliseconds only.
    QString t = text.trimmed();
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0) {
        qsizetype end = dot + 1;
        while (end < t.size() && t[end].isDigit())
            ++end;
        QString frac = t.mid(dot + 1, end - dot - 1).left(3);
        while (frac.size() < 3)
            frac.append(u'0');
        t = t.left(dot) + u'.' + frac;
        return naiveDateTime(t, u"yyyy-MM-dd hh:mm:ss.zzz"_s);
    }
    QDateTime dt = naiveDateTime(t, u"yyyy-MM-dd hh:mm:ss"_s);
    if (!dt.isValid())
        dt = naiveDateTime(t, u"yyyy-MM-dd"_s);
    return dt;
}


QTime parseTime(QStringView text)
{
    QString at = u"2000-01-01 "_s;
    at += text.trimmed();
    const QDateTime dt = parseDateTime(at);
    return dt.isValid() ? dt.time() : QTime();
}

struct Formats {
    QString date = u"yyyy/MM/dd"_s;
    QString time = u"HH:mm:ss"_s;
};

Formats& formats()
{
    static Formats f;
    return f;
}

// The default formats are written here: QLocale's general formatter costs more than reading
// the rest of a catalog row. Other formats, and years of other than four digits, go to Qt.
void putDigits(QChar*& p, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = QChar(char16_t(u'0' + value % 10));
        value /= 10;
    }
    p += width;
}

// a, b and c in sep-separated fields of widthA, 2 and 2 digits.
QString joinFields(int a, int widthA, QChar sep, int b, int c)
{
    QString s(widthA + 6, Qt::Uninitialized);
    QChar* p = s.data();
    putDigits(p, a, widthA);
    *p++ = sep;
    putDigits(p, b, 2);
    *p++ = sep;
    putDigits(p, c, 2);
    return s;
}

QString dateText(QDate d)
{
    if (formats().date != u"yyyy/MM/dd"_s || d.year() < 1 || d.year() > 9999)
        return d.toString(formats().date);
    return joinFields(d.year(), 4, u'/', d.month(), d.day());
}

QString timeText(QTime t)
{
    if (formats().time != u"HH:mm:ss"_s)
        return t.toString(formats().time);
    return joinFields(t.hour(), 2, u':', t.minute(), t.second());
}

// A date with its time as dateText + " " + timeText. Grids and the object list show one for
// every row: in the default formats it is written in one piece.
QString dateTimeText(QDate d, QTime t)
{
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (formats().date != u"yyyy/MM/dd"_s || formats().time != u"HH:mm:ss"_s || y < 1 || y > 9999)
        return dateText(d) + u' ' + timeText(t);
    QString s(19, Qt::Uninitialized);
    QChar* p = s.data();
    putDigits(p, y, 4);
    *p++ = u'/';
    putDigits(p, m, 2);
    *p++ = u'/';
    putDigits(p, day, 2);
    *p++ = u' ';
    putDigits(p, t.hour(), 2);
    *p++ = u':';
    putDigits(p, t.minute(), 2);
    *p++ = u':';
    putDigits(p, t.second(), 2);
    return s;
}

// A datetimeoffset keeps its zone in the text; it is shown as the server wrote it.
bool hasOffset(QStringView stored)
{
    return stored.size() > 19 && (stored.indexOf(u'+', 19) > 0 || stored.indexOf(u'-', 19) > 0);
}

} // namespace

bool isDateTimeType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime || t == FieldType::TimeStamp;
}

void setDateTimeFormats(const QString& date, const QString& time)
{
    formats().date = date.isEmpty() ? u"yyyy/MM/dd"_s : date;
    formats().time = time.isEmpty() ? u"HH:mm:ss"_s : time;
}

QString dateFormat()
{
    return formats().date;
}

QString timeFormat()
{
    return formats().time;
}

bool showsDisplayText(FieldType t)
{
    return isDateTimeType(t) || t == FieldType::Float || t == FieldType::Single;
}

namespace {

enum class QuickNumber { Read, NotANumber, Unsure };

// Reads a float's stored text without QString::toDouble, which costs more than the rest of a
// grid cell's painting. The dataset stores plain decimal numbers, which std::from_chars reads
// to the same double; anything else it cannot read whole is left to toDouble (Unsure), except
// a text that begins with a letter no number can begin with.
QuickNumber quickDouble(QStringView s, double& v)
{
    char buf[48];
    if (s.isEmpty())
        return QuickNumber::Unsure;
    // Judged before the text is copied: a grid's float column may hold names in every row.
    const char16_t first = s[0].unicode();
    if (((first >= u'a' && first <= u'z') || (first >= u'A' && first <= u'Z'))
        && first != u'i' && first != u'I' && first != u'n' && first != u'N')   // "inf", "nan"
        return QuickNumber::NotANumber;
    if (s.size() > qsizetype(sizeof buf))
        return QuickNumber::Unsure;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c > 0x7f)
            return QuickNumber::Unsure;
        buf[i] = char(c);
    }
    const char* end = buf + s.size();
    const auto res = std::from_chars(buf, end, v, std::chars_format::general);
    return res.ec == std::errc() && res.ptr == end ? QuickNumber::Read : QuickNumber::Unsure;
}

} // namespace

std::optional<QString> changedDisplayText(FieldType t, QStringView stored)
{
    switch (t) {
    case FieldType::Float:
    case FieldType::Single: {
        double v = 0;
        const QuickNumber quick = quickDouble(stored, v);
        if (quick == QuickNumber::NotANumber)
            return std::nullopt;
        bool ok = quick == QuickNumber::Read;
        if (!ok)
            v = stored.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return t == FieldType::Single ? floatText(double(float(v)), kSingleDigits) : floatText(v);
    }
    case FieldType::Date: {
        const std::optional<DateAndTime> at = stored.size() >= 10 ? storedDateTime(stored.left(10)) : std::nullopt;
        const QDate d = at ? at->date : QDate::fromString(stored.left(10), u"yyyy-MM-dd"_s);
        if (!d.isValid())
            return std::nullopt;
        return dateText(d);
    }
    case FieldType::Time: {
        const QTime tm = parseTime(stored);
        if (!tm.isValid())
            return std::nullopt;
        return timeText(tm);
    }
    case FieldType::DateTime:
    case FieldType::TimeStamp: {
        if (hasOffset(stored))
            return std::nullopt;
        DateAndTime at;
        if (const std::optional<DateAndTime> fast = stored.size() >= 10 ? storedDateTime(stored) : std::nullopt) {
            at = *fast;
        } else {
            const QDateTime dt = parseDateTime(stored.toString());
            if (!dt.isValid())
                return std::nullopt;
            at = {dt.date(), dt.time()};
        }
        if (!at.date.isValid())
            return std::nullopt;
        if (at.time == QTime(0, 0))
            return dateText(at.date);
        return dateTimeText(at.date, at.time);
    }
    default:
        return std::nullopt;
    }
}

QString displayText(FieldType t, const QString& stored)
{
    if (std::optional<QString> shown = changedDisplayText(t, stored))
        return std::move(*shown);
    return stored;
}

QString displayText(FieldType t, QString&& stored)
{
    if (std::optional<QString> shown = changedDisplayText(t, stored))
        return std::move(*shown);
    return std::move(stored);
}

DateTimeRange columnDateRange(const FieldDef& d)
{
    const QString tn = d.typeName.section(u' ', 0, 0).toLower();
    const QTime endOfDay(23, 59, 59, 999);
    if (tn == u"datetime"_s)
        return {QDateTime(QDate(1753, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(9999, 12, 31), endOfDay, Qt::UTC)};
    if (tn == u"smalldatetime"_s)
        // Seconds round to the minute: 23:59:30 on the last day would be the day after.
        return {QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC),
                QDateTime(QDate(2079, 6, 6), QTime(23, 59, 29, 999), Qt::UTC)};
    return {QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), QDateTime(QDate(9999, 12, 31), endOfDay, Qt::UTC)};
}

QString dateRangeRefusal(const FieldDef& d, const QString& stored, const QString& typed)
{
    if (d.type != FieldType::Date && d.type != FieldType::DateTime && d.type != FieldType::TimeStamp)
        return QString();
    // The date and time as written; a datetimeoffset's zone follows them.
    const QStringView head = QStringView(stored).left(stored.size() >= 19 ? 19 : 10);
    const std::optional<DateAndTime> at = head.size() >= 10 ? storedDateTime(head) : std::nullopt;
    if (!at || !at->date.isValid())
        return QString();
    const DateTimeRange range = columnDateRange(d);
    const QDateTime value(at->date, at->time, Qt::UTC);
    if (value >= range.first && value <= range.last)
        return QString();
    const QString tn = d.typeName.section(u' ', 0, 0).toLower();
    return u"'%1' は %2 の範囲 (%3 ～ %4) を外れた日付のため、書き込めません。"_s.arg(
        typed.isEmpty() ? stored : typed, tn.isEmpty() ? u"列"_s : tn, dateText(range.first.date()), dateText(range.last.date()));
}

namespace {

// A format's own letters, without the text it quotes ('...').
QString formatLetters(const QString& format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        else if (!quoted)
            out += c;
    }
    return out;
}

// A date or time as held, taken apart: its day (invalid for a time), its time of day to the
// millisecond and every digit of its fraction, trailing zeros dropped.
struct HeldDateTime {
    QDate date;
    QTime time;
    QString digits;
};

std::optional<HeldDateTime> heldDateTime(FieldType t, const QString& stored)
{
    HeldDateTime held;
    if (t == FieldType::Time) {
        held.time = parseTime(stored);
        if (!held.time.isValid())
            return std::nullopt;
    } else {
        const std::optional<DateAndTime> at = stored.size() >= 10 ? storedDateTime(stored) : std::nullopt;
        if (!at || !at->date.isValid())
            return std::nullopt;
        held.date = at->date;
        held.time = t == FieldType::Date ? QTime(0, 0) : at->time;
    }
    const qsizetype dot = stored.indexOf(u'.', std::max<qsizetype>(0, stored.lastIndexOf(u':')));
    if (dot >= 0 && t != FieldType::Date) {
        held.digits = stored.mid(dot + 1);
        while (held.digits.endsWith(u'0'))
            held.digits.chop(1);
        if (!std::ranges::all_of(held.digits, [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
    }
    return held;
}

// The digits of a fraction as a text of the value shows them: at least three.
QString fractionText(QString digits)
{
    while (digits.size() < 3)
        digits += u'0';
    return u'.' + digits;
}

} // namespace

QString editText(FieldType t, const QString& stored)
{
    // An infinity or NaN, which another back end may hold, shows as it is.
    if (t == FieldType::Float) {
        if (const std::optional<double> v = storedFloat<double>(stored); v && std::isfinite(*v))
            return wholeText(*v, kFloatDigits);
    }
    if (t == FieldType::Single) {
        if (const std::optional<float> v = storedFloat<float>(stored); v && std::isfinite(*v))
            return wholeText(*v, kSingleDigits);
    }
    // A datetimeoffset shows as the server wrote it, every part of it already.
    if (!isDateTimeType(t) || hasOffset(stored))
        return displayText(t, stored);
    const std::optional<HeldDateTime> held = heldDateTime(t, stored);
    if (!held)
        return displayText(t, stored);
    // The shown form is handed out only where it reads back as every part of the value: a
    // two-digit year would come back in the century the reading guesses, a time without its
    // seconds or digits at :00 or cut to milliseconds.
    bool whole = true;
    QString shown;
    if (held->date.isValid()) {
        whole = formatLetters(formats().date).contains(u"yyyy"_s)
                && QDate::fromString(dateText(held->date), formats().date) == held->date;
        shown = dateText(held->date);
    }
    // A date-time at midnight shows its date alone, which reads back as midnight.
    const bool timeShown = t == FieldType::Time
                           || (t != FieldType::Date && (held->time != QTime(0, 0) || !held->digits.isEmpty()));
    if (timeShown) {
        const QString time = timeText(held->time);
        const QTime toSecond(held->time.hour(), held->time.minute(), held->time.second());
        const QTime read = QTime::fromString(time, formats().time);
        if (!held->digits.isEmpty() && read == toSecond && formatLetters(formats().time).endsWith(u"ss"_s)) {
            // Seconds shown last: the digits follow them as typed text carries them.
            shown += (shown.isEmpty() ? QString() : u" "_s) + time + fractionText(held->digits);
        } else {
            whole = whole && read == held->time && held->digits.size() <= 3;
            shown += (shown.isEmpty() ? QString() : u" "_s) + time;
        }
    }
    if (whole)
        return shown;
    // The stored form, which every reading of typed dates takes whatever the formats.
    QString full;
    if (held->date.isValid())
        full = held->date.toString(u"yyyy-MM-dd"_s);
    if (timeShown) {
        if (!full.isEmpty())
            full += u' ';
        full += held->time.toString(u"HH:mm:ss"_s);
        if (!held->digits.isEmpty())
            full += fractionText(held->digits);
    }
    return full;
}

QVariant typedValue(FieldType t, const QString& text, bool isNull)
{
    if (isNull)
        return QVariant();
    switch (t) {
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer:
        return text.toInt();
    case FieldType::LargeInt: return text.toLongLong();
    case FieldType::Single: case FieldType::Float: return text.toDouble();
    case FieldType::Boolean: return text == u"True"_s || text == u"1"_s;
    case FieldType::Bytes: case FieldType::VarBytes: case FieldType::Blob:
        return bytesFromText(text);
    case FieldType::Date: return QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
    case FieldType::Time: return parseTime(text);
    case FieldType::DateTime: case FieldType::TimeStamp: return parseDateTime(text);
    default: return text;   // strings, exact decimals, GUIDs, variants
    }
}

int defaultDisplayWidth(const FieldDef& def)
{
    constexpr int kOther = 10;
    switch (def.type) {
    case FieldType::String: case FieldType::WideString:
    case FieldType::FixedChar: case FieldType::FixedWideChar:
        return def.size > 0 ? def.size : kOther;
    case FieldType::Byte: return 3;
    case FieldType::SmallInt: return 6;
    case FieldType::Integer: return 11;
    case FieldType::LargeInt: return 20;
    case FieldType::Boolean: return 5;
    case FieldType::BCD: case FieldType::FMTBcd:
        return def.precision > 0 ? def.precision + 2 : kOther;
    case FieldType::Date: return 10;
    case FieldType::Time: return 8;
    case FieldType::DateTime: case FieldType::TimeStamp: return 18;
    case FieldType::Bytes: case FieldType::VarBytes:
        return def.size > 0 ? 2 + 2 * def.size : kOther;
    case FieldType::Guid: return 38;
    default:
        return kOther;
    }
}
