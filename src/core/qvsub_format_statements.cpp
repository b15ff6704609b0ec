#include "core/qvsub_format_state.h"

#include <string_view>
#include <unordered_map>

// Where a T-SQL statement starts. Scripts rarely end statements with ";": a statement word
// at the statement's own level (outside parentheses) starts the next one, unless the
// statement open there takes that word (INSERT ... SELECT, INSERT ... EXEC, UPDATE ... SET,
// CASE ... END, GRANT SELECT, FOR UPDATE, ON DELETE, ALTER TABLE ... DROP, ...).

namespace qvformat {

namespace {

const std::unordered_map<std::string_view, Kw>& keywordMap()
{
    static const std::unordered_map<std::string_view, Kw> map = {
        {"SELECT", Kw::Select}, {"INSERT", Kw::Insert}, {"UPDATE", Kw::Update}, {"DELETE", Kw::Delete},
        {"MERGE", Kw::Merge}, {"SET", Kw::Set}, {"DECLARE", Kw::Declare}, {"IF", Kw::If},
        {"ELSE", Kw::Else}, {"WHILE", Kw::While}, {"BEGIN", Kw::Begin}, {"END", Kw::End},
        {"EXEC", Kw::Exec}, {"EXECUTE", Kw::Execute}, {"PRINT", Kw::Print},
        {"RAISERROR", Kw::Raiserror}, {"THROW", Kw::Throw}, {"RETURN", Kw::Return},
        {"FETCH", Kw::Fetch}, {"OPEN", Kw::Open}, {"CLOSE", Kw::Close},
        {"DEALLOCATE", Kw::Deallocate}, {"GOTO", Kw::Goto}, {"WAITFOR", Kw::Waitfor},
        {"USE", Kw::Use}, {"CREATE", Kw::Create}, {"ALTER", Kw::Alter}, {"DROP", Kw::Drop},
        {"GRANT", Kw::Grant}, {"DENY", Kw::Deny}, {"REVOKE", Kw::Revoke},
        {"TRUNCATE", Kw::Truncate}, {"BACKUP", Kw::Backup}, {"RESTORE", Kw::Restore},
        {"WITH", Kw::With}, {"BREAK", Kw::Break}, {"CONTINUE", Kw::Continue},
        {"COMMIT", Kw::Commit}, {"ROLLBACK", Kw::Rollback}, {"SAVE", Kw::Save}, {"DBCC", Kw::Dbcc},
        {"CHECKPOINT", Kw::Checkpoint}, {"KILL", Kw::Kill}, {"RECONFIGURE", Kw::Reconfigure},
        {"REVERT", Kw::Revert}, {"SHUTDOWN", Kw::Shutdown}, {"ENABLE", Kw::Enable},
        {"DISABLE", Kw::Disable}, {"BULK", Kw::Bulk}, {"READTEXT", Kw::Readtext},
        {"WRITETEXT", Kw::Writetext}, {"UPDATETEXT", Kw::Updatetext}, {"SETUSER", Kw::Setuser},
        {"RECEIVE", Kw::Receive}, {"SEND", Kw::Send},
        {"FROM", Kw::From}, {"WHERE", Kw::Where}, {"AND", Kw::And}, {"OR", Kw::Or},
        {"BETWEEN", Kw::Between}, {"GROUP", Kw::Group}, {"ORDER", Kw::Order}, {"BY", Kw::By},
        {"HAVING", Kw::Having}, {"RIGHT", Kw::Right}, {"LEFT", Kw::Left}, {"INNER", Kw::Inner},
        {"OUTER", Kw::Outer}, {"FULL", Kw::Full}, {"CROSS", Kw::Cross}, {"JOIN", Kw::Join},
        {"ON", Kw::On}, {"VALUES", Kw::Values}, {"INTO", Kw::Into}, {"UNION", Kw::Union},
        {"EXCEPT", Kw::Except}, {"INTERSECT", Kw::Intersect}, {"FOR", Kw::For}, {"CASE", Kw::Case},
        {"AS", Kw::As}, {"ALL", Kw::All}, {"DEFAULT", Kw::Default}, {"TRAN", Kw::Tran},
        {"TRANSACTION", Kw::Transaction}, {"DISTRIBUTED", Kw::Distributed}, {"DIALOG", Kw::Dialog},
        {"CONVERSATION", Kw::Conversation}, {"OF", Kw::Of}, {"AFTER", Kw::After}, {"THEN", Kw::Then},
        {"ROW", Kw::Row}, {"ROWS", Kw::Rows}, {"XMLNAMESPACES", Kw::Xmlnamespaces}, {"NOT", Kw::Not},
        {"OPTION", Kw::Option},
    };
    return map;
}

} // namespace

// Only words of ASCII letters are keywords: a letter outside ASCII whose case mapping is an
// ASCII letter must not make a word a keyword after it was upper-cased once.
Kw keywordOf(QStringView word)
{
    char buf[16];
    if (word.size() < 2 || word.size() > 15)
        return Kw::None;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c >= u'a' && c <= u'z')
            buf[i] = char(c - u'a' + 'A');
        else if (c >= u'A' && c <= u'Z')
            buf[i] = char(c);
        else
            return Kw::None;
    }
    const auto& map = keywordMap();
    const auto it = map.find(std::string_view(buf, size_t(word.size())));
    return it == map.end() ? Kw::None : it->second;
}

Kw Formatter::kw(size_t i) const
{
    return i < m_t.size() && m_t[i].kind == Tok::Word ? keywordOf(text(i)) : Kw::None;
}

bool Formatter::isPunct(size_t i, QStringView p) const
{
    return i < m_t.size() && m_t[i].kind == Tok::Punct && text(i) == p;
}

// "name:" at the start of a statement.
bool Formatter::isLabel(size_t i) const
{
    return m_t[i].kind == Tok::Word && isPunct(i + 1, u":") && !m_t[i + 1].blank;
}

// WITH name AS (, WITH name (columns) AS (, WITH XMLNAMESPACES: a common table expression.
bool Formatter::startsCte(size_t i) const
{
    size_t j = m_nextSig[i];
    if (kw(j) == Kw::Xmlnamespaces)
        return true;
    if (j >= m_t.size() || (m_t[j].kind != Tok::Word && m_t[j].kind != Tok::QuotedName))
        return false;
    j = m_nextSig[j];
    if (isPunct(j, u"(")) {
        int depth = 0;
        for (; j < m_t.size(); j = m_nextSig[j]) {
            if (isPunct(j, u"("))
                ++depth;
            else if (isPunct(j, u")") && --depth == 0)
                break;
            else if (m_t[j].kind == Tok::GoLine || isPunct(j, u";"))
                return false;
        }
        j = m_nextSig[j];
    }
    return kw(j) == Kw::As && isPunct(m_nextSig[j], u"(");
}

// Words that, standing right before a statement word, make it part of their statement:
// GRANT SELECT, FOR UPDATE, INSTEAD OF INSERT, ON DELETE, THEN UPDATE, CREATE OR ALTER,
// BULK INSERT, WITH EXECUTE AS, INNER MERGE JOIN, ...
bool Formatter::takenByPrevious(Kw k) const
{
    if (m_prev >= m_t.size())
        return false;
    const Token& p = m_t[m_prev];
    if (p.kind == Tok::Punct) {
        const QStringView t = text(p);
        return t == u"," || t == u"=" || t == u"(" || t == u"::" || t == u".";
    }
    switch (kw(m_prev)) {
    case Kw::Grant: case Kw::Deny: case Kw::Revoke: case Kw::For: case Kw::After: case Kw::Of:
    case Kw::On: case Kw::Then: case Kw::Or: case Kw::Bulk: case Kw::With: case Kw::Inner:
    case Kw::Left: case Kw::Right: case Kw::Full: case Kw::Outer: case Kw::Cross:
        return true;
    case Kw::Else:
        return k == Kw::If;
    case Kw::Union: case Kw::Except: case Kw::Intersect: case Kw::All:
        return k == Kw::Select;
    case Kw::Row: case Kw::Rows:
        return k == Kw::Fetch;
    default:
        return false;
    }
}

bool Formatter::startsStatement(size_t i, Kw k) const
{
    const Frame& f = m_frames.front();
    if (k == Kw::None || !isStatementWord(k)) {
        if (!isLabel(i))
            return false;
        return !m_open || f.caseDepth == 0;
    }
    if (!m_open)
        return k != Kw::With || startsCte(i);
    if (f.caseDepth > 0 && (k == Kw::End || k == Kw::Else))
        return false;
    if (takenByPrevious(k))
        return false;
    const bool alterOpen = (m_first == Kw::Alter || m_first == Kw::Drop) && !m_asSeen;
    switch (k) {
    case Kw::Select:
        return !(f.stmt == Stmt::Insert && !f.source) && f.stmt != Stmt::With;
    case Kw::Exec: case Kw::Execute:
        return !(f.stmt == Stmt::Insert && !f.source);
    case Kw::Insert: case Kw::Delete:
        return m_first != Kw::Merge;
    case Kw::Update:
        return m_first != Kw::Merge && !isPunct(m_nextSig[i], u"(");
    case Kw::Set:
        return !(f.stmt == Stmt::Update && !f.setSeen) && m_first != Kw::Merge && !alterOpen;
    case Kw::With:
        return startsCte(i);
    case Kw::Alter: case Kw::Drop: case Kw::Open: case Kw::Close: case Kw::Enable: case Kw::Disable:
        return !alterOpen;
    case Kw::If:
        return !alterOpen;
    default:
        return true;
    }
}

} // namespace qvformat
