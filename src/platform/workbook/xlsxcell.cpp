/*
 * Converts between the values a program holds and the forms a sheet stores: cell references,
 * escaped cell text, numbers, date serials and number formats. The functions share no state and
 * can be called in any order. Row and column numbers count from 1, and limits come from the shared
 * constants. Input that cannot be represented is handled in different ways: a bad position throws,
 * a bad reference clears a flag, a date out of range gives no value, and overlong text is cut.
 */
#include "platform/workbook/xlsxcell.h"

#include "platform/workbook/workbookerror.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Column letters have no zero digit, hence the column - 1 in both steps. 703 gives 'A' and leaves
// 27, which gives 'A' and leaves 1, which gives the last 'A': "AAA". A column of 0 or less gives
// an empty string.
QString columnName(int column)
{
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

QString cellName(int row, int column)
{
    return columnName(column) + QString::number(row);
}

namespace {

// Takes one reference such as "$AB$12", with either "$" optional, and writes the results only on
// success. Here A makes 1 and B makes 1 * 26 + 2 = 28, so the cell is row 12, column 28.
bool parseCell(QStringView ref, int* row, int* column)
{
    int i = 0;
    int col = 0;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        // Tested after each letter, so a long run of letters stops here before col can overflow.
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    bool ok = false;
    // Everything left must be the row number, so a missing number or trailing text fails the
    // conversion.
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || col == 0 || r < 1 || r > kMaxRows)
        return false;
    *row = r;
    *column = col;
    return true;
}

}   // namespace

// A single cell gives a rectangle of one cell. The result means something only when *ok is true;
// if the second corner fails, the first is already filled in.
CellRect parseRange(QStringView ref, bool* ok)
{
    CellRect r;
    const qsizetype colon = ref.indexOf(u':');
    const QStringView first = colon < 0 ? ref : ref.left(colon);
    *ok = parseCell(first, &r.top, &r.left);
    r.bottom = r.top;
    r.right = r.left;
    if (*ok && colon >= 0)
        *ok = parseCell(ref.mid(colon + 1), &r.bottom, &r.right);
    return r;
}

QString rangeName(const CellRect& r)
{
    const QString first = cellName(r.top, r.left);
    if (r.top == r.bottom && r.left == r.right)
        return first;
    return first + u':' + cellName(r.bottom, r.right);
}

void checkCell(int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw WorkbookError(WorkbookError::Kind::CellRange,
                            u"セルの位置 (行 %1, 列 %2) がシートの範囲 (1 ～ %3 行, 1 ～ %4 列) を超えています。"_s
                                .arg(QString::number(row), QString::number(column),
                                     QString::number(kMaxRows), QString::number(kMaxColumns)));
}

QString cutCellText(const QString& text)
{
    if (text.size() <= kMaxCellText)
        return text;
    const QString marker = QString::fromUtf16(kCutMarker);
    // The marker's length is taken off first, so the cut text with its marker still fits in
    // kMaxCellText UTF-16 units.
    qsizetype keep = kMaxCellText - marker.size();
    // A high surrogate at the cut would lose its other half and leave a broken character, so it is
    // dropped too.
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + marker;
}

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_x0041_" at i would be read back as "A": such text keeps its underscore escaped.
bool looksEscaped(const QString& s, qsizetype i)
{
    // The sequence is 7 characters long, and this bound has to be tested before the fixed
    // positions after i are read.
    if (i + 7 > s.size() || s[i + 1] != u'x' || s[i + 6] != u'_')
        return false;
    return isHex(s[i + 2]) && isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]);
}

void appendEscape(QByteArray& out, char16_t c)
{
    // Four hex digits, highest first: a vertical tab, 0x0B, becomes "_x000B_".
    static const char kHex[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(c >> shift) & 0xF];
    out += '_';
}

}   // namespace

// Cuts the text to the cell limit, then escapes it for XML. Characters that XML cannot carry are
// written in the sheet's own _xHHHH_ form, which spreadsheet programs turn back into the
// character.
QByteArray cellTextXml(const QString& input)
{
    const QString text = cutCellText(input);
    // Text with nothing to escape skips the loop below. The test is stricter than necessary: an
    // underscore, or any unit from 0xD800 up, sends the text through the loop, which may still
    // leave it unchanged.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'_' && c < 0xD800;
    });
    if (plain)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case u'&': out += "&amp;"; continue;
            case u'<': out += "&lt;"; continue;
            case u'>': out += "&gt;"; continue;
            case u'\t': case u'\n': out += char(c); continue;
            case u'_':
                // A literal "_x0041_" is written as "_x005F_x0041_", which reads back as the
                // original text. Other underscores stay as they are.
                if (looksEscaped(text, i))
                    appendEscape(out, c);
                else
                    out += '_';
                continue;
            default:
                // A carriage return is escaped here as well, because an XML reader would turn a
                // raw one into a line feed.
                if (c < 0x20)
                    appendEscape(out, c);
                else
                    out += char(c);
                continue;
            }
        }
        // XML 1.0 does not allow these two code points, not even as character references.
        if (c == 0xFFFE || c == 0xFFFF) {
            appendEscape(out, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            // Both halves are converted together, as a pair makes one UTF-8 sequence, and the
            // second is then skipped. A surrogate without its partner has no valid UTF-8 form and
            // is escaped below.
            out += QStringView(text).mid(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendEscape(out, c);
        } else {
            const QChar one(c);
            out += QStringView(&one, 1).toUtf8();
        }
    }
    return out;
}

namespace {

// 2^53 - 1: every integer up to it has a double of its own.
constexpr qint64 kMaxExactInteger = (qint64(1) << 53) - 1;
// A decimal number with up to 15 significant digits survives the trip through a double and back.
constexpr int kExactDigits = 15;

// Accepts ASCII digits only, so signs, exponents and digits of other scripts fail. An empty view
// passes, which is what lets ".5" and "5." count as numbers.
bool allDigits(QStringView s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}   // namespace

// Turns decimal text into a number only when no digit would be lost. Text that is not a plain
// decimal goes to verbatim(), and so does a number too long for a double, but with m_rightAligned
// set.
CellValue CellValue::exactNumber(QStringView text)
{
    QStringView body = text;
    if (!body.isEmpty() && (body.front() == u'-' || body.front() == u'+'))
        body = body.mid(1);
    const qsizetype dot = body.indexOf(u'.');
    QStringView whole = dot < 0 ? body : body.left(dot);
    QStringView fraction = dot < 0 ? QStringView() : body.mid(dot + 1);
    if (whole.isEmpty() && fraction.isEmpty())
        return verbatim(text.toString());
    if (!allDigits(whole) || !allDigits(fraction))
        return verbatim(text.toString());
    // Zeros at the end of the fraction do not change the value: "5.00" becomes the integer 5, and
    // "1.50" counts two digits.
    while (!fraction.isEmpty() && fraction.back() == u'0')
        fraction.chop(1);
    if (fraction.isEmpty()) {
        bool ok = false;
        const QString sign = text.front() == u'-' ? u"-"_s : QString();
        const qint64 v = (sign + (whole.isEmpty() ? u"0"_s : whole.toString())).toLongLong(&ok);
        // 9007199254740991 still passes. One more, or a value too large for toLongLong, falls
        // through to the verbatim result at the end.
        if (ok && v >= -kMaxExactInteger && v <= kMaxExactInteger)
            return CellValue(v);
    } else {
        qsizetype lead = 0;
        const QString digits = whole.toString() + fraction.toString();
        // Leading zeros are not significant: "0.00125" has the digits 000125, of which three
        // count.
        while (lead < digits.size() && digits[lead] == u'0')
            ++lead;
        if (digits.size() - lead <= kExactDigits)
            return CellValue(text.toString().toDouble());
    }
    CellValue v = verbatim(text.toString());
    v.m_rightAligned = true;
    return v;
}

std::optional<double> dateSerial(QDate date, QTime time)
{
    static const QDate kFirst(1900, 1, 1);
    static const QDate kLast(9999, 12, 31);
    // Sheets count 1900-02-29, a day that never was: from March 1900 on, days count from
    // 1899-12-30; before it, from 1899-12-31.
    static const QDate kLeapBug(1900, 3, 1);
    if (!date.isValid() || date < kFirst || date > kLast)
        return std::nullopt;
    // The two bases leave out serial 60, the day that never was: 1900-02-28 is 59 and 1900-03-01
    // is 61.
    const QDate base = date < kLeapBug ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    return double(base.daysTo(date)) + (time.isValid() ? timeSerial(time) : 0.0);
}

// The time as a fraction of a day, so 18:00 is 0.75. An invalid time gives 0.
double timeSerial(QTime time)
{
    constexpr double kMsPerDay = 86400000.0;
    return time.isValid() ? time.msecsSinceStartOfDay() / kMsPerDay : 0.0;
}

namespace {

// A number format being written: separators stand as they are, other literal text is
// gathered into one quoted run.
class FormatText {
public:
    void literal(QChar c)
    {
        if (c == u' ' || c == u'/' || c == u'-' || c == u':' || c == u'.' || c == u',' || c == u'(' || c == u')') {
            flush();
            m_out += c;
        } else if (c == u'"') {
            // A quote cannot stand inside a quoted run, so the run is closed and the quote is
            // written with a backslash.
            flush();
            m_out += u"\\\""_s;
        } else {
            m_quoted += c;
        }
    }
    void field(const QString& code)
    {
        flush();
        m_out += code;
    }
    QString done()
    {
        flush();
        return m_out;
    }

private:
    void flush()
    {
        if (!m_quoted.isEmpty())
            m_out += u'"' + m_quoted + u'"';
        m_quoted.clear();
    }

    QString m_out;
    QString m_quoted;
};

// Translates a run of one Qt pattern letter to its sheet code. Months and minutes both become m; a
// spreadsheet tells them apart by the hours or seconds beside them. Milliseconds become "000"
// whatever the count.
QString fieldFormat(QChar letter, qsizetype count)
{
    switch (letter.unicode()) {
    case u'd': return count >= 4 ? u"dddd"_s : QString(count, u'd');
    case u'M': return count >= 4 ? u"mmmm"_s : QString(count, u'm');
    case u'y': return count >= 3 ? u"yyyy"_s : u"yy"_s;
    case u'h': case u'H': return count >= 2 ? u"hh"_s : u"h"_s;
    case u'm': return count >= 2 ? u"mm"_s : u"m"_s;
    case u's': return count >= 2 ? u"ss"_s : u"s"_s;
    case u'z': return u"000"_s;
    case u't': return QString();   // a time zone: the sheet's values have none
    default: return {};
    }
}

}   // namespace

// Walks the Qt pattern once, sending fields and literal text to FormatText. "yyyy年M月d日" becomes
// yyyy"年"m"月"d"日", because each field closes the literal run before it.
QString dateNumberFormat(const QString& qtPattern)
{
    static const QString kFields = u"dMyhHmszt"_s;
    FormatText out;
    const qsizetype n = qtPattern.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = qtPattern[i];
        if (c == u'\'') {
            qsizetype j = i + 1;
            // Two apostrophes outside a quoted part stand for one apostrophe.
            if (j < n && qtPattern[j] == u'\'') {
                out.literal(c);
                i = j + 1;
                continue;
            }
            for (; j < n; ++j) {
                if (qtPattern[j] != u'\'') {
                    out.literal(qtPattern[j]);
                } else if (j + 1 < n && qtPattern[j + 1] == u'\'') {
                    out.literal(qtPattern[j]);
                    ++j;
                } else {
                    break;
                }
            }
            i = j + 1;
            continue;
        }
        // Must come before the literal fallback. An "a" without a following "p" is ordinary text.
        if ((c == u'A' || c == u'a') && i + 1 < n && (qtPattern[i + 1] == u'P' || qtPattern[i + 1] == u'p')) {
            out.field(c == u'A' ? u"AM/PM"_s : u"am/pm"_s);
            i += 2;
            continue;
        }
        if (kFields.contains(c)) {
            qsizetype j = i;
            while (j < n && qtPattern[j] == c)
                ++j;
            out.field(fieldFormat(c, j - i));
            i = j;
            continue;
        }
        out.literal(c);
        ++i;
    }
    return out.done();
}
