/*
 * Rewrites a formula's text in one left-to-right scan that shifts its relative cell references and
 * copies everything else as it stands. shiftFormula passes over quoted runs and bracketed groups
 * first, then hands the start of a word to moveReference, which reads the column and row parts,
 * moves them and reports where the reference ended. The scan accepts that result only when the
 * reference fills the whole word. No state outlives a call.
 */
#include "platform/workbook/xlsxformula.h"

#include "platform/workbook/xlsxcell.h"

using namespace Qt::StringLiterals;

namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "$" counts as a word character so that "$A$1" reaches moveReference as one word, from its first
// "$".
bool isFormulaNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'\\' || c == u'$';
}

struct Part {
    bool absolute = false;
    int value = 0;     // column number or row number
    qsizetype end = 0;
};

// "$AB" or "AB" at i.
bool readColumn(const QString& f, qsizetype i, Part* p)
{
    p->absolute = i < f.size() && f[i] == u'$';
    qsizetype j = i + (p->absolute ? 1 : 0);
    int col = 0;
    const qsizetype start = j;
    // Letters are digits of base 26 without a zero: "AB" is 1 * 26 + 2 = 28. Three letters reach
    // past the last column, "XFD" = 16384, so the limit is still checked below.
    while (j < f.size() && isAsciiLetter(f[j]) && j - start < 3) {
        col = col * 26 + (f[j].toUpper().unicode() - u'A' + 1);
        ++j;
    }
    if (j == start || col > kMaxColumns)
        return false;
    p->value = col;
    p->end = j;
    return true;
}

bool readRow(const QString& f, qsizetype i, Part* p)
{
    p->absolute = i < f.size() && f[i] == u'$';
    qsizetype j = i + (p->absolute ? 1 : 0);
    const qsizetype start = j;
    qint64 row = 0;
    // Eight digits are one more than the largest row has, so a longer number is either rejected as
    // too large or leaves a digit behind, which shiftFormula then refuses as a partial word.
    while (j < f.size() && isDigit(f[j]) && j - start < 8) {
        row = row * 10 + (f[j].unicode() - u'0');
        ++j;
    }
    if (j == start || row < 1 || row > kMaxRows)
        return false;
    p->value = int(row);
    p->end = j;
    return true;
}

QString moved(const Part& p, int by, int max, bool column, bool* off)
{
    int v = p.value;
    if (!p.absolute)
        v += by;
    // Moving B3 by -2 columns gives column 0 and sets off; the caller then replaces the whole
    // reference. off is only ever set, so one flag serves both parts.
    if (v < 1 || v > max)
        *off = true;
    const QString text = column ? columnName(v) : QString::number(v);
    return p.absolute ? u'$' + text : text;
}

// The reference starting at i, moved; empty when no reference starts there.
QString moveReference(const QString& f, qsizetype i, int rows, int columns, qsizetype* end)
{
    bool off = false;
    Part col, row;
    if (readColumn(f, i, &col)) {
        if (readRow(f, col.end, &row)) {                          // A1
            *end = row.end;
            const QString r = moved(col, columns, kMaxColumns, true, &off) + moved(row, rows, kMaxRows, false, &off);
            return off ? u"#REF!"_s : r;
        }
        Part col2;
        // The check after the second column keeps "B:C1" from being read as the columns B:C.
        if (col.end < f.size() && f[col.end] == u':' && readColumn(f, col.end + 1, &col2)
            && (col2.end >= f.size() || !isFormulaNameChar(f[col2.end]))) {   // A:C
            *end = col2.end;
            const QString r = moved(col, columns, kMaxColumns, true, &off) + u':'
                              + moved(col2, columns, kMaxColumns, true, &off);
            return off ? u"#REF!"_s : r;
        }
        return {};
    }
    Part row2;
    if (readRow(f, i, &row) && row.end < f.size() && f[row.end] == u':' && readRow(f, row.end + 1, &row2)
        && (row2.end >= f.size() || !isFormulaNameChar(f[row2.end]))) {        // 1:3
        *end = row2.end;
        const QString r = moved(row, rows, kMaxRows, false, &off) + u':' + moved(row2, rows, kMaxRows, false, &off);
        return off ? u"#REF!"_s : r;
    }
    return {};
}

// Copies the quoted run starting at i (with doubled quotes inside) and returns its end.
qsizetype skipQuoted(const QString& f, qsizetype i, QChar quote, QString& out)
{
    qsizetype j = i + 1;
    while (j < f.size()) {
        if (f[j] == quote) {
            if (j + 1 < f.size() && f[j + 1] == quote) {
                j += 2;
                continue;
            }
            ++j;
            break;
        }
        ++j;
    }
    out += QStringView(f).mid(i, j - i);
    return j;
}

}   // namespace

QString shiftFormula(const QString& f, int rows, int columns)
{
    QString out;
    out.reserve(f.size() + 8);
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        if (c == u'"' || c == u'\'') {
            i = skipQuoted(f, i, c, out);
            continue;
        }
        if (c == u'[') {
            int depth = 0;
            const qsizetype start = i;
            do {
                if (f[i] == u'[')
                    ++depth;
                else if (f[i] == u']')
                    --depth;
                ++i;
            } while (i < f.size() && depth > 0);
            out += QStringView(f).mid(start, i - start);
            continue;
        }
        if (!isFormulaNameChar(c)) {
            out += c;
            ++i;
            continue;
        }
        // A whole word: a reference only if it is one entirely (not a function or name).
        qsizetype end = 0;
        const QString ref = moveReference(f, i, rows, columns, &end);
        // "LOG10(" reads as column LOG, row 10, and only the parenthesis shows it to be a
        // function. In "A1:B2" the colon ends the first word, so both corners are moved
        // separately.
        const bool whole = !ref.isEmpty() && (end >= f.size() || (!isFormulaNameChar(f[end]) && f[end] != u'('));
        if (whole) {
            out += ref;
            i = end;
            continue;
        }
        // The word is copied to its end: resuming inside "Data2024" would find "ata2024" and move
        // it as a cell.
        qsizetype j = i;
        while (j < f.size() && isFormulaNameChar(f[j]))
            ++j;
        out += QStringView(f).mid(i, j - i);
        i = j;
    }
    return out;
}
