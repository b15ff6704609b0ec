// Whether a statement text is a single SELECT that only reads, and whether an ORDER BY may be
// appended to it.
#include "core/qvsub_parser.h"

#include "core/qvsub_format_lex.h"
#include "core/qvsub_keywords.h"

#include <vector>

namespace {

struct Word {
    QString upper;   // a word's text in upper case; ";" for a statement end
    int depth = 0;   // parentheses around it
};

// The words of the text outside literals, quoted names and comments (the formatter's tokens),
// with ";" as a word of its own; a bracketed name is a word no keyword equals. False for
// unbalanced parentheses.
bool wordsOf(const QString& s, std::vector<Word>& words)
{
    int depth = 0;
    for (const qvformat::Token& t : qvformat::lexSql(s, false)) {
        const QStringView text = QStringView(s).sliced(t.start, t.len);
        if (t.kind == qvformat::Tok::Word) {
            words.push_back({text.toString().toUpper(), depth});
        } else if (t.kind != qvformat::Tok::Punct) {
            continue;
        } else if (text == u"(") {
            ++depth;
        } else if (text == u")") {
            if (--depth < 0)
                return false;
        } else if (text == u";") {
            words.push_back({QStringLiteral(";"), depth});
        }
    }
    return depth == 0;
}

// wordsOf for one statement: the semicolons that end it are left out, so a ";" among the
// words starts another statement.
bool statementWordsOf(const QString& s, std::vector<Word>& words)
{
    if (!wordsOf(s, words))
        return false;
    while (!words.empty() && words.back().upper == u";")
        words.pop_back();
    return true;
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

// A sequence's next value is taken by every run of the query that names it; the OPEN...
// functions hand their text to another server or provider, which may write.
bool changesWhenRead(const std::vector<Word>& words, size_t i)
{
    const QString& w = words[i].upper;
    if (w == u"FOR")
        return i >= 2 && words[i - 1].upper == u"VALUE" && words[i - 2].upper == u"NEXT";
    return isOneOf(w, {u"OPENQUERY", u"OPENROWSET", u"OPENDATASOURCE"});
}

} // namespace

bool IsSingleReadingSelect(const QString& sql)
{
    std::vector<Word> words;
    if (!statementWordsOf(sql, words))
        return false;
    if (words.empty() || (words.front().upper != u"SELECT" && words.front().upper != u"WITH"))
        return false;
    bool statementSeen = words.front().upper == u"SELECT";
    for (size_t i = 1; i < words.size(); ++i) {
        const Word& w = words[i];
        if (w.upper == u";" || w.upper == u"INTO" || changesWhenRead(words, i))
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

bool CanAppendOrderBy(const QString& sql)
{
    std::vector<Word> words;
    if (!statementWordsOf(sql, words))
        return false;
    for (size_t i = 0; i < words.size(); ++i) {
        const QString& w = words[i].upper;
        const QString& next = i + 1 < words.size() ? words[i + 1].upper : QString();
        // A sequence's next value may not stand in a query that is ordered, at any depth.
        if (w == u"FOR" && i >= 2 && words[i - 1].upper == u"VALUE" && words[i - 2].upper == u"NEXT")
            return false;
        if (words[i].depth > 0)
            continue;
        // The statement's own TOP picks its rows before an appended clause would order them:
        // with the clause the server returns other rows than those shown.
        if (w == u";" || w == u"OPTION" || w == u"COMPUTE" || w == u"TOP" || (w == u"ORDER" && next == u"BY"))
            return false;
        // FOR XML, FOR JSON and FOR BROWSE end the query; FOR SYSTEM_TIME follows a table name.
        if (w == u"FOR" && next != u"SYSTEM_TIME")
            return false;
    }
    return true;
}

qsizetype OrderByInsertPoint(const QString& sql)
{
    const std::vector<qvformat::Token> tokens = qvformat::lexSql(sql, false);
    qsizetype end = sql.size();
    bool semicolon = false;
    for (auto t = tokens.rbegin(); t != tokens.rend(); ++t) {
        if (t->kind == qvformat::Tok::LineComment || t->kind == qvformat::Tok::BlockComment)
            continue;
        if (t->kind == qvformat::Tok::Punct && QStringView(sql).sliced(t->start, t->len) == u";") {
            semicolon = true;
            continue;
        }
        end = t->start + t->len;
        break;
    }
    return semicolon ? end : sql.size();
}

namespace {

// Reads the commit-only statements of a batch: COMMIT [TRAN | TRANSACTION | WORK] [name], a
// BEGIN ... END block of them, and one of them under IF or WHILE guards that can only let a
// commit of what is open run (@@TRANCOUNT > 0, XACT_STATE() = 1), with no ELSE.
class CommitReader {
public:
    explicit CommitReader(std::vector<QStringView> words) : m_words(std::move(words)) {}

    bool batch()
    {
        bool commits = false;
        while (m_i < m_words.size()) {
            if (is(u";")) {
                ++m_i;
                continue;
            }
            if (!statement())
                return false;
            commits = true;
        }
        return commits;
    }

private:
    bool is(QStringView word, size_t ahead = 0) const
    {
        return m_i + ahead < m_words.size() && m_words[m_i + ahead].compare(word, Qt::CaseInsensitive) == 0;
    }
    bool take(QStringView word)
    {
        if (!is(word))
            return false;
        ++m_i;
        return true;
    }

    bool statement()
    {
        if (take(u"IF") || take(u"WHILE")) {
            if (!guard() || !statement())
                return false;
            while (take(u";")) {
            }
            // An ELSE runs something when nothing is open.
            return !is(u"ELSE");
        }
        if (take(u"BEGIN")) {
            bool any = false;
            while (!take(u"END")) {
                if (m_i >= m_words.size())
                    return false;
                if (take(u";"))
                    continue;
                if (!statement())
                    return false;
                any = true;
            }
            return any;
        }
        if (!take(u"COMMIT"))
            return false;
        if (take(u"TRAN") || take(u"TRANSACTION") || take(u"WORK")) {
            // A transaction's name or a variable holding it; a keyword starts another statement.
            if (m_i < m_words.size() && m_words[m_i].size() > 0 && isWordStart(m_words[m_i])
                && !IsReservedWord(m_words[m_i]))
                ++m_i;
        }
        return true;
    }

    // "@@TRANCOUNT > 0" or "XACT_STATE() = 1", in any number of parentheses.
    bool guard()
    {
        int open = 0;
        while (take(u"("))
            ++open;
        bool known = false;
        if (take(u"@@TRANCOUNT"))
            known = take(u">") && take(u"0");
        else if (take(u"XACT_STATE"))
            known = take(u"(") && take(u")") && take(u"=") && take(u"1");
        if (!known)
            return false;
        for (; open > 0; --open)
            if (!take(u")"))
                return false;
        return true;
    }

    static bool isWordStart(QStringView w)
    {
        const QChar c = w.front();
        return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#' || c == u'[';
    }

    std::vector<QStringView> m_words;
    size_t m_i = 0;
};

}   // namespace

bool OnlyCommits(const QString& sql)
{
    std::vector<QStringView> words;   // outside comments; the guards' marks kept, any other mark fails
    for (const qvformat::Token& t : qvformat::lexSql(sql, false)) {
        const QStringView text = QStringView(sql).sliced(t.start, t.len);
        if (t.kind == qvformat::Tok::LineComment || t.kind == qvformat::Tok::BlockComment)
            continue;
        if (t.kind == qvformat::Tok::Word
            || (t.kind == qvformat::Tok::Punct
                && (text == u";" || text == u">" || text == u"=" || text == u"(" || text == u")")))
            words.push_back(text);
        else
            return false;
    }
    return CommitReader(std::move(words)).batch();
}
