/*
 * Turns the stored text of a field into an SQL literal chosen by the field's type. Numbers and
 * binary values are written without quotes only after each character has been checked, and a text
 * that fails its check falls back to a quoted string. Dates are first split into views of their
 * parts and then put together again in the server's neutral form. Results are appended to the
 * caller's string, and a thin wrapper builds a new string for a single value.
 */
#include "core/qvsub_sqlvalue.h"

#include "core/qvsub_text.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// QChar::isDigit would also accept the digits of other scripts, which must not get into an
// unquoted literal.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool digitsAt(QStringView s, qsizetype from, qsizetype count)
{
    // The length test lets callers probe any position without checking the size first.
    if (from + count > s.size())
        return false;
    for (qsizetype i = from; i < from + count; ++i)
        if (!isAsciiDigit(s[i]))
            return false;
    return true;
}

// A stored date or date-time: "yyyy-MM-dd[ hh:mm[:ss[.f...]]][ +hh:mm]".
struct StampParts {
    // The parts are views into the text given to stampParts and hold only as long as that text
    // does.
    QStringView year, month, day;
    QStringView time;     // "hh:mm[:ss[.f...]]", empty without a time
    QStringView offset;   // "+hh:mm", "-hh:mm", "Z" or empty
};

std::optional<StampParts> stampParts(QStringView s)
{
    // The size is tested before s[4] and s[7] are read. Only the shape is checked, not the ranges:
    // a month of 13 passes.
    if (!digitsAt(s, 0, 4) || s.size() < 10 || s[4] != u'-' || !digitsAt(s, 5, 2) || s[7] != u'-'
        || !digitsAt(s, 8, 2))
        return std::nullopt;
    StampParts p{s.sliced(0, 4), s.sliced(5, 2), s.sliced(8, 2), {}, {}};
    qsizetype i = 10;
    if (i < s.size() && (s[i] == u' ' || s[i] == u'T')) {
        const qsizetype from = ++i;
        if (!digitsAt(s, i, 2) || i + 2 >= s.size() || s[i + 2] != u':' || !digitsAt(s, i + 3, 2))
            return std::nullopt;
        i += 5;
        if (i < s.size() && s[i] == u':') {
            if (!digitsAt(s, i + 1, 2))
                return std::nullopt;
            i += 3;
            if (i < s.size() && s[i] == u'.') {
                ++i;
                while (i < s.size() && isAsciiDigit(s[i]))
                    ++i;
            }
        }
        // For "2024-01-31 13:45:00.5 +09:00" the time starts at 11 and becomes "13:45:00.5"; the
        // loop below skips the blank and leaves "+09:00" as the offset.
        p.time = s.sliced(from, i - from);
    }
    while (i < s.size() && s[i] == u' ')
        ++i;
    if (i < s.size()) {
        const QStringView rest = s.sliced(i);
        const bool zone = rest == u"Z" || (rest.size() == 6 && (rest[0] == u'+' || rest[0] == u'-')
                                           && digitsAt(rest, 1, 2) && rest[3] == u':' && digitsAt(rest, 4, 2));
        if (!zone)
            return std::nullopt;
        p.offset = rest;
    }
    return p;
}

// "yyyyMMdd" for a date alone, "yyyy-MM-ddThh:mm:ss[.f]" with a time: the forms the server
// reads the same under every DATEFORMAT and language setting.
bool appendStamp(QString& out, QStringView stored)
{
    const std::optional<StampParts> p = stampParts(stored);
    // An offset without a time, as in "2024-01-31Z", has no literal form here. Nothing has been
    // appended yet, so the caller can still write the text as a quoted string.
    if (!p || (p->time.isEmpty() && !p->offset.isEmpty()))
        return false;
    out += u'\'';
    if (p->time.isEmpty()) {
        out += p->year;
        out += p->month;
        out += p->day;
    } else {
        out += stored.first(10);
        out += u'T';
        out += p->time;
        // Five characters mean "hh:mm", and the form with T needs seconds: "2024-01-31 13:45"
        // becomes '2024-01-31T13:45:00'.
        if (p->time.size() == 5)
            out += u":00"_s;
        out += p->offset;
    }
    out += u'\'';
    return true;
}

// Digits, sign, point and exponent only: a number the server reads as one, never text that
// could end the statement.
bool isNumberText(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (!isAsciiDigit(c) && c != u'-' && c != u'+' && c != u'.' && c != u'E' && c != u'e')
            return false;
    return true;
}

bool isBinaryText(QStringView s)
{
    // "0x" with no digits passes; it is the literal of an empty binary value.
    if (s.size() < 2 || s[0] != u'0' || (s[1] != u'x' && s[1] != u'X'))
        return false;
    for (const QChar c : s.sliced(2))
        if (!isAsciiDigit(c) && !(c >= u'A' && c <= u'F') && !(c >= u'a' && c <= u'f'))
            return false;
    return true;
}

} // namespace

void AppendSQLValueLiteral(QString& out, FieldType type, QStringView stored, bool isNull)
{
    if (isNull) {
        out += u"NULL"_s;
        return;
    }
    // The cut comes before the switch so that it applies to every type, and the checks below see
    // only the shortened text.
    if (const qsizetype nul = stored.indexOf(QChar(0)); nul >= 0)
        stored = stored.first(nul);
    // There is no default branch: a type added to FieldType but not here would append nothing and
    // leave a gap in the statement.
    switch (type) {
    case FieldType::String: case FieldType::Memo: case FieldType::FixedChar: case FieldType::Variant:
    case FieldType::Time: case FieldType::Guid:
        AppendSQLString(out, stored);
        return;
    case FieldType::WideString: case FieldType::WideMemo: case FieldType::FixedWideChar:
        out += u'N';
        AppendSQLString(out, stored);
        return;
    case FieldType::Date: case FieldType::DateTime: case FieldType::TimeStamp:
        if (!appendStamp(out, stored))
            AppendSQLString(out, stored);
        return;
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
    case FieldType::Single: case FieldType::Float: case FieldType::Currency: case FieldType::BCD:
    case FieldType::FMTBcd:
        if (isNumberText(stored))
            out += stored;
        else
            AppendSQLString(out, stored);
        return;
    case FieldType::Boolean:
        // The conditional binds weaker than the "or", so both comparisons form its condition.
        // Anything except "True" in any case or "1" gives 0, an empty text included.
        out += stored.compare(u"True", Qt::CaseInsensitive) == 0 || stored == u"1" ? u'1' : u'0';
        return;
    case FieldType::Bytes: case FieldType::VarBytes: case FieldType::Blob:
        if (isBinaryText(stored))
            out += stored;
        else
            AppendSQLString(out, stored);
        return;
    case FieldType::Unknown:
        // A type this program does not know (CLR types): its text fails loudly at the server
        // where NULL would lose the value without a word.
        out += u'N';
        AppendSQLString(out, stored);
        return;
    }
}

QString SQLValueLiteral(FieldType type, QStringView stored, bool isNull)
{
    QString out;
    // Four more characters cover the N and two quotes, or the word NULL for an empty text. Doubled
    // quotes may still make the string grow.
    out.reserve(stored.size() + 4);
    AppendSQLValueLiteral(out, type, stored, isNull);
    return out;
}

// Both names stand for the same SQL Server type, so either one counts.
bool IsRowVersionColumn(const FieldDef& def)
{
    // Only a binary column: other drivers name a date-time type "timestamp".
    return isBinaryType(def.type)
        && (def.typeName.compare(u"timestamp"_s, Qt::CaseInsensitive) == 0
            || def.typeName.compare(u"rowversion"_s, Qt::CaseInsensitive) == 0);
}
