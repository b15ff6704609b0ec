// Whether a statement text is a single SELECT that only reads.
#include "core/qvsub_parser.h"

#include <vector>

namespace {

struct Word {
    QString upper;   // a word's text in upper case; ";" for a statement end
    int depth = 0;   // parentheses around it
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
}

// Skips a quoted text that starts at i (its opening character) and ends with `close`, a
// doubled closing character staying inside. Returns the position after it.
qsizetype skipQuoted(QStringView s, qsizetype i, QChar close)
{
    for (++i; i < s.size(); ++i) {
        if (s[i] != close)
            continue;
        if (i + 1 < s.size() && s[i + 1] == close)
            ++i;
        else
            return i + 1;
    }
    return i;
}

// T-SQL block comments nest.
qsizetype skipBlockComment(QStringView s, qsizetype i)
{
    int level = 0;
    while (i < s.size()) {
        if (s.sliced(i).startsWith(u"/*")) {
            ++level;
            i += 2;
        } else if (s.sliced(i).startsWith(u"*/")) {
            i += 2;
            if (--level == 0)
                return i;
        } else {
            ++i;
        }
    }
    return i;
}

// The words of the text outside literals, quoted names and comments, with ";" as a word of
// its own; a quoted name or a literal leaves no word. False for unbalanced parentheses.
bool wordsOf(QStringView s, std::vector<Word>& words)
{
    int depth = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c == u'\'')
            i = skipQuoted(s, i, u'\'');
        else if (c == u'"')
            i = skipQuoted(s, i, u'"');
        else if (c == u'[')
            i = skipQuoted(s, i, u']');
        else if (s.sliced(i).startsWith(u"--")) {
            while (i < s.size() && s[i] != u'\n')
                ++i;
        } else if (s.sliced(i).startsWith(u"/*"))
            i = skipBlockComment(s, i);
        else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            if (--depth < 0)
                return false;
            ++i;
        } else if (c == u';') {
            words.push_back({QStringLiteral(";"), depth});
            ++i;
        } else if (isWordChar(c)) {
            const qsizetype from = i;
            while (i < s.size() && isWordChar(s[i]))
                ++i;
            // N'...' is a literal, not the word N.
            if (i - from == 1 && (c == u'N' || c == u'n') && i < s.size() && s[i] == u'\'')
                continue;
            words.push_back({s.sliced(from, i - from).toString().toUpper(), depth});
        } else {
            ++i;
        }
    }
    return depth == 0;
}

bool isOneOf(const QString& word, std::initializer_list<const char16_t*> list)
{
    for (const char16_t* w : list)
        if (word == QStringView(w))
            return true;
    return false;
}

// Words that begin a statement of their own (or write) where a SELECT's clauses stand.
bool startsAnotherStatement(const QString& w)
{
    return isOneOf(w, {u"INSERT", u"UPDATE", u"DELETE", u"MERGE", u"EXEC", u"EXECUTE", u"DECLARE", u"SET", u"IF",
                       u"WHILE", u"BEGIN", u"COMMIT", u"ROLLBACK", u"SAVE", u"CREATE", u"ALTER", u"DROP",
                       u"TRUNCATE", u"GRANT", u"DENY", u"REVOKE", u"USE", u"PRINT", u"RAISERROR", u"THROW",
                       u"WAITFOR", u"BACKUP", u"RESTORE", u"DBCC", u"KILL", u"BULK", u"GOTO", u"RETURN", u"OPEN",
                       u"FETCH", u"CLOSE", u"DEALLOCATE", u"RECONFIGURE", u"SHUTDOWN", u"CHECKPOINT",
                       u"READTEXT", u"WRITETEXT", u"UPDATETEXT", u"SEND", u"RECEIVE", u"GO"});
}

} // namespace

bool IsSingleReadingSelect(const QString& sql)
{
    std::vector<Word> words;
    if (!wordsOf(sql, words))
        return false;
    // Trailing semicolons end the statement; one anywhere else starts another.
    while (!words.empty() && words.back().upper == u";")
        words.pop_back();
    if (words.empty() || (words.front().upper != u"SELECT" && words.front().upper != u"WITH"))
        return false;
    bool statementSeen = words.front().upper == u"SELECT";
    for (size_t i = 1; i < words.size(); ++i) {
        const Word& w = words[i];
        if (w.upper == u";" || w.upper == u"INTO")
            return false;
        if (w.depth > 0)
            continue;
        if (startsAnotherStatement(w.upper))
            return false;
        if (w.upper != u"SELECT")
            continue;
        // The statement of a WITH; after it, a SELECT only as a set operator's right side.
        const QString& before = words[i - 1].depth == 0 ? words[i - 1].upper : QString();
        if (statementSeen && !isOneOf(before, {u"UNION", u"ALL", u"EXCEPT", u"INTERSECT"}))
            return false;
        statementSeen = true;
    }
    return statementSeen;
}
