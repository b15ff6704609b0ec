/*
 * Examines and edits SQL text with small character scans instead of a full parser. The script
 * routines work in place on a list of lines: one marks and removes repeated USE lines, the other
 * reads the first statement to decide whether a USE line must go in front. The keyword test walks
 * the text from its beginning and jumps over each quoted part or comment, using the block comment
 * scanner for nested ones. The batch separator test judges a single line on its own. No state is
 * kept between calls.
 */
#include "core/qvsub_sqlutil.h"

#include "core/qvsub_text.h"

#include <QDateTime>

#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

QString DequoteName(const QString& Name)
{
    if (!Name.startsWith(u'"'))
        return Name;
    QString result;
    result.reserve(Name.size());
    // The scan starts behind the opening quote. A doubled quote yields one and a single quote ends
    // the name, so "a""b"c gives a"b and drops the c; without a closing quote the rest of the text
    // is taken.
    for (qsizetype i = 1; i < Name.size(); ++i) {
        if (Name[i] == u'"') {
            if (i + 1 < Name.size() && Name[i + 1] == u'"') {
                result += u'"';
                ++i;
                continue;
            }
            break;
        }
        result += Name[i];
    }
    return result;
}

namespace {

bool isUseLine(const QString& line)
{
    // The blank belongs to the test, so "USER" does not match. Leading blanks are not skipped, so
    // an indented line is no USE line here.
    return line.size() >= 4 && QStringView(line).left(4).compare(u"USE ", Qt::CaseInsensitive) == 0;
}

bool isGoLine(const QString& line)
{
    return line.compare(u"GO", Qt::CaseInsensitive) == 0;
}

} // namespace

void RemoveRepeatedUse(QStringList& Lines)
{
    // Lines are only marked in this pass and removed afterwards, which keeps the indexes stable
    // while looking ahead.
    const qsizetype count = Lines.size();
    std::vector<bool> marked(count, false);
    for (qsizetype i = 0; i < count; ++i) {
        // A repeated USE line marked already was examined with the line it repeats: the
        // examination from that line reaches as far as this one's would.
        if (marked[i] || !isUseLine(Lines[i]))
            continue;
        for (qsizetype j = i + 1; j < count; ++j) {
            if (!isUseLine(Lines[j]))
                continue;
            // The comparison is exact, including case. A differing USE line ends this run and
            // starts its own when the outer loop reaches it.
            if (Lines[j] != Lines[i])
                break;
            marked[j] = true;
            if (j + 1 < count && (Lines[j + 1].isEmpty() || isGoLine(Lines[j + 1]))) {
                // In "USE a", "GO", "", "select 1", "USE a", "GO", "" the last three lines are
                // marked: the repeated USE, its GO and the blank line after it.
                marked[j + 1] = true;
                if (isGoLine(Lines[j + 1]) && j + 2 < count && Lines[j + 2].isEmpty())
                    marked[j + 2] = true;
            }
        }
    }
    for (qsizetype i = count - 1; i >= 1; --i) {
        if (marked[i])
            Lines.removeAt(i);
    }
}

namespace {

// The database a "use" line names, without its brackets or double quotes; empty for any
// other line.
QString usedDatabase(QStringView line)
{
    line = line.trimmed();
    if (line.size() < 5 || line.left(4).compare(u"use ", Qt::CaseInsensitive) != 0)
        return {};
    QStringView name = line.mid(4).trimmed();
    // The semicolon goes first so that the closing bracket is the last character: "use [a]]b] ;"
    // gives a]b.
    if (name.endsWith(u';'))
        name = name.chopped(1).trimmed();
    if (name.startsWith(u'[') && name.endsWith(u']') && name.size() > 2)
        return name.mid(1, name.size() - 2).toString().replace(u"]]"_s, u"]"_s);
    return DequoteName(name.toString());
}

} // namespace

void PrependUse(QStringList& Lines, const QString& Database)
{
    if (Database.isEmpty())
        return;
    for (const QString& item : std::as_const(Lines)) {
        // An item may hold several lines; the first that is not blank is the script's start.
        const QString first = item.trimmed().section(u'\n', 0, 0).trimmed();
        if (first.isEmpty())
            continue;
        // Any other statement gives an empty name, which cannot equal Database because an empty
        // Database has returned above.
        if (usedDatabase(first).compare(Database, Qt::CaseInsensitive) == 0)
            return;
        break;
    }
    // Use ends its line with CR LF; a script's items are lines without their ends.
    Lines = QStringList{Use(Database).chopped(2), u"go"_s} + Lines;
}

namespace {

bool isLeftBound(const QString& s, qsizetype pos)
{
    if (pos == 0)
        return true;
    const QChar c = s[pos - 1];
    if (c == u'\t' || c == u'\n' || c == u' ' || c == u'"' || c == u']')
        return true;
    return pos >= 2 && QStringView(s).mid(pos - 2, 2) == u"*/";
}

// A line feed alone bounds the word too: module texts written on Linux end their lines so.
bool isRightBound(const QString& s, qsizetype end)
{
    if (end >= s.size())
        return true;
    const QChar c = s[end];
    if (c == u'\t' || c == u'\r' || c == u'\n' || c == u' ' || c == u'"' || c == u'[')
        return true;
    const QStringView two = QStringView(s).mid(end, 2);
    return two == u"/*" || two == u"--";
}

qsizetype afterNext(const QString& s, QChar c, qsizetype from)
{
    // A missing end character counts as the end of the text, so an unclosed quote or a last line
    // comment covers everything behind it.
    const qsizetype at = s.indexOf(c, from);
    return at < 0 ? s.size() : at + 1;
}

} // namespace

qsizetype AfterBlockComment(QStringView s, qsizetype from)
{
    int depth = 1;
    for (qsizetype i = from + 2; i + 1 < s.size(); ++i) {
        if (s[i] == u'/' && s[i + 1] == u'*') {
            ++depth;
            ++i;
        } else if (s[i] == u'*' && s[i + 1] == u'/') {
            ++i;
            if (--depth == 0)
                return i + 1;
        }
    }
    return s.size();
}

bool IsKeywordAt(const QString& Source, const QString& Keyword, qsizetype Pos)
{
    if (Pos < 0 || Pos >= Source.size())
        return false;
    const QStringView atPos = QStringView(Source).mid(Pos, Keyword.size());
    if ((atPos == u"AS" || atPos == u"RETURNS")
        && !(isLeftBound(Source, Pos) && isRightBound(Source, Pos + Keyword.size())))
        return false;

    // Only a scan from the start can tell whether Pos lies in a quote or comment. A doubled quote
    // needs no special case: 'it''s' reads as two adjoining literals that cover the same
    // characters.
    qsizetype i = 0;
    while (i <= Pos) {
        const QChar c = Source[i];
        const QChar next = i + 1 < Source.size() ? Source[i + 1] : QChar();
        qsizetype after;
        if (c == u'\'')
            after = afterNext(Source, u'\'', i + 1);
        else if (c == u'[')
            after = afterNext(Source, u']', i + 1);
        else if (c == u'"')
            after = afterNext(Source, u'"', i + 1);
        else if (c == u'-' && next == u'-')
            after = afterNext(Source, u'\n', i + 2);
        else if (c == u'/' && next == u'*')
            after = AfterBlockComment(Source, i);
        else {
            ++i;
            continue;
        }
        // "after" is the first position behind the quoted part or comment, so a Pos below it lies
        // inside or on the opening character.
        if (after > Pos)
            return false;
        i = after;
    }
    return true;
}

bool IsBatchSeparator(QStringView Line, int* Count)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    qsizetype i = 0;
    const qsizetype n = Line.size();
    while (i < n && blank(Line[i]))
        ++i;
    if (i + 2 > n || Line.mid(i, 2).compare(u"go", Qt::CaseInsensitive) != 0)
        return false;
    i += 2;
    const qsizetype afterGo = i;
    while (i < n && blank(Line[i]))
        ++i;
    qint64 count = 1;
    if (i < n && Line[i] >= u'0' && Line[i] <= u'9') {
        // "go5" is a word, not "go" with a count
        if (i == afterGo)
            return false;
        count = 0;
        while (i < n && Line[i] >= u'0' && Line[i] <= u'9') {
            count = count * 10 + (Line[i].unicode() - u'0');
            // Checked at each digit, so a long run of digits cannot overflow the 64-bit count.
            // 2147483647 still passes and 2147483648 does not.
            if (count > std::numeric_limits<int>::max())
                return false;
            ++i;
        }
        if (count == 0)
            return false;
        const qsizetype afterCount = i;
        while (i < n && blank(Line[i]))
            ++i;
        // Directly behind the count only a comment may follow: "go 5--x" passes and "go 5x" fails.
        // "go 5 x" gets past this test and is refused by the next one.
        if (i < n && i == afterCount && Line[i] != u'-')
            return false;
    }
    if (i < n && !(i + 1 < n && Line[i] == u'-' && Line[i + 1] == u'-'))
        return false;
    // Count is written on success only; after a false result it keeps the caller's value.
    if (Count)
        *Count = int(count);
    return true;
}

QString UtcToLocalExpr(const QString& Expr)
{
    return u"dateadd(HOUR, 9, "_s + Expr + u')';
}

QString UtcToLocalExpr(const QString& Expr, int OffsetMinutes)
{
    return u"dateadd(MINUTE, "_s + QString::number(OffsetMinutes) + u", "_s + Expr + u')';
}

int ClientUtcOffsetMinutes()
{
    // Qt gives the offset in seconds, so 32400 becomes 540.
    return QDateTime::currentDateTime().offsetFromUtc() / 60;
}

void SelectErrorToken(MemoSelection& Memo, const QString& Schema, int FirstLine, int LastLine,
                      const QString& ErrorMessage)
{
    Q_UNUSED(Schema);
    Q_UNUSED(ErrorMessage);
    if (!Memo.hasSelectedText())
        Memo.MultiLineSelect(FirstLine, LastLine);
}
