/*
 * Breaks SQL text into its items, tables, conditions, grouping and ordering, appending each to a
 * list of the caller. ParseSQL finds the statement word and hands the rest to a StatementScanner,
 * which walks the text once, tracks clause, quotes and bracket depth, and closes an item when a
 * comma, bracket or keyword ends it. An empty error message selects a lenient mode: keywords count
 * inside brackets too, and a further statement word starts another scan into the same lists.
 * Failures are thrown as ESQLParseError, possibly after the lists have been partly filled.
 */
#include "core/qvsub_parser.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------------------------------
// TqvParseList

int TqvParseList::Add(const QString& objectName, const QString& alias)
{
    const int index = Count();
    Insert(index, objectName, alias);
    return index;
}

// The index must lie in 0 to Count() and is not checked here, unlike in Delete. Room grows in
// steps tracked by m_capacity: 4, 8, 12, then by 16 to 28, 44, 60 and 76, and from there by a
// quarter, so 76 becomes 95.
void TqvParseList::Insert(int index, const QString& objectName, const QString& alias)
{
    if (Count() == m_capacity) {
        m_capacity += m_capacity <= 8 ? 4 : m_capacity <= 64 ? 16 : m_capacity / 4;
        m_items.reserve(size_t(m_capacity));
    }
    m_items.insert(m_items.begin() + index, TqvParseItem{objectName, alias});
}

void TqvParseList::Delete(int index)
{
    // Called only for its range check, which throws before erase() can get an iterator outside the
    // list.
    at(index);
    m_items.erase(m_items.begin() + index);
}

void TqvParseList::Clear()
{
    if (m_items.empty())
        return;
    m_items = {};
    // Lets Insert begin its growth steps at 4 again.
    m_capacity = 0;
}

// Both parts must match exactly, case included. The first match wins.
int TqvParseList::IndexOf(const QString& objectName, const QString& alias) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].FObjectName == objectName && m_items[i].FAlias == alias)
            return int(i);
    }
    return -1;
}

const TqvParseItem& TqvParseList::at(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return m_items[size_t(index)];
}

TqvParseItem& TqvParseList::at(int index)
{
    // Reuses the range check of the const overload. Casting const away is allowed because this
    // object is not const itself.
    return const_cast<TqvParseItem&>(std::as_const(*this).at(index));
}

QString TqvParseList::ObjectName(int index) const { return at(index).FObjectName; }
QString TqvParseList::Alias(int index) const { return at(index).FAlias; }
void TqvParseList::SetObjectName(int index, const QString& value) { at(index).FObjectName = value; }
void TqvParseList::SetAlias(int index, const QString& value) { at(index).FAlias = value; }

// what() carries the message as UTF-8, while m_message keeps the QString.
ESQLParseError::ESQLParseError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

// ---------------------------------------------------------------------------------------
// ParseSQL

namespace {

enum class Clause { SelectList, Assignments, Columns, Values, Tables, Condition, Grouping, Having, Ordering };
enum class Quote { None, Single, Double, Bracket };
// What ends a clause decides whether the end is legal: a select list may stop at the end of the
// text but not at WHERE, and ORDER BY may not be followed by HAVING.
enum class ClauseEnd { AtKeyword, AtHaving, AtEndOfText };

struct Lists {
    TqvParseList& items;
    TqvParseList& tables;
    TqvParseList& orderBy;
    QStringList& where;
    QStringList& groupBy;
    QStringList& having;
};

struct StatementWord {
    QStringView word;
    TqvSQLType kind;
};
// CREATE VIEW matches only with a single space between the words. findStatement filters by first
// letter before looking here, so a word with a new first letter must be added to that test too.
constexpr StatementWord kStatementWords[] = {
    {u"SELECT", sqltSelect}, {u"INSERT", sqltInsert},         {u"UPDATE", sqltUpdate},
    {u"DELETE", sqltDelete}, {u"CREATE VIEW", sqltCreateView},
};

// Folds only a to z, so no letter outside ASCII can match a keyword.
char16_t upperAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
}

// upperWord is upper-case ASCII.
bool matchesAt(QStringView text, qsizetype pos, QStringView upperWord)
{
    if (pos + upperWord.size() > text.size())
        return false;
    for (qsizetype i = 0; i < upperWord.size(); ++i) {
        if (upperAscii(text[pos + i]) != upperWord[i])
            return false;
    }
    return true;
}

// The lengths must be equal, so that a table called ORDERS is not taken for ORDER.
bool isWord(QStringView word, QStringView upperWord)
{
    return word.size() == upperWord.size() && matchesAt(word, 0, upperWord);
}

bool isParserWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'
           || u == u'#' || u == u'$';
}

bool isOperatorChar(QChar c)
{
    return c == u'!' || c == u'<' || c == u'=' || c == u'>';
}

struct Found {
    qsizetype pos = -1;
    qsizetype length = 0;
    TqvSQLType kind = sqltNone;
};

// The statement word is searched anywhere, even inside a longer name: "EXEC sp_updatestats"
// reads as an UPDATE, which the callers accept.
Found findStatement(QStringView text, qsizetype from)
{
    for (qsizetype pos = from; pos < text.size(); ++pos) {
        const char16_t first = upperAscii(text[pos]);
        if (first != u'S' && first != u'I' && first != u'U' && first != u'D' && first != u'C')
            continue;
        for (const StatementWord& w : kStatementWords) {
            if (matchesAt(text, pos, w.word))
                return {pos, w.word.size(), w.kind};
        }
    }
    return {};
}

// One statement, scanned once from just after its statement word. Positions are indexes
// into the whole text.
class StatementScanner {
public:
    // Only SELECT opens with a list of items; the other kinds open with a name, which is read as
    // Tables. The scanner holds a view and references, so the text, the lists and the message must
    // outlive it.
    StatementScanner(QStringView text, const Lists& out, QString& viewName, const QString& errorMessage,
                     const Found& statement)
        : m_s(text), m_n(text.size()), m_out(out), m_viewName(viewName), m_error(errorMessage),
          m_lenient(errorMessage.isEmpty()), m_kind(statement.kind),
          m_clause(statement.kind == sqltSelect ? Clause::SelectList : Clause::Tables),
          m_itemsBefore(out.items.Count())
    {
        m_pos = m_itemStart = m_aliasStart = m_equalPos = statement.pos + statement.length;
    }

    // Returns where a further statement starts (lenient mode only), or -1.
    qsizetype run()
    {
        const qsizetype further = scan();
        // The last clause has no keyword after it to close it, so its pending item is recorded
        // here, before finish() checks the statement as a whole.
        endClause(ClauseEnd::AtEndOfText);
        finish();
        return further;
    }

private:
    // Stay means the handler has already set m_pos, either to the next character to examine or to
    // the end of the text.
    enum class Next { Advance, Stay, FurtherStatement };

    qsizetype scan()
    {
        while (m_pos < m_n) {
            switch (step(m_s[m_pos])) {
            case Next::Advance: ++m_pos; break;
            case Next::Stay: break;
            case Next::FurtherStatement: return m_pos;
            }
        }
        return -1;
    }

    Next step(QChar c)
    {
        switch (c.unicode()) {
        case u'\'':
            onQuote(Quote::Single);
            return Next::Advance;
        case u'"':
            // The view's own name may be written in double quotes.
            if (!(m_kind == sqltCreateView && m_viewName.isEmpty()))
                onQuote(Quote::Double);
            return Next::Advance;
        case u'[':
            if (m_quote == Quote::None)
                m_quote = Quote::Bracket;
            return Next::Advance;
        case u']':
            if (m_quote == Quote::Bracket) {
                // "]]" is a "]" of the name.
                if (m_pos + 1 < m_n && m_s[m_pos + 1] == u']')
                    ++m_pos;
                else
                    m_quote = Quote::None;
            }
            return Next::Advance;
        case u'(':
            if (m_quote == Quote::None)
                onOpen();
            return Next::Advance;
        case u')':
            if (m_quote == Quote::None)
                onClose();
            return Next::Advance;
        case u',':
            // In strict mode a comma in deeper brackets belongs to an expression: in "SELECT
            // ISNULL(a, 0), b" only the second comma ends an item. Column and value lists are
            // themselves bracketed, so there depth 1 counts as well.
            if (m_quote == Quote::None
                && (m_depth == 0 || m_lenient
                    || (m_depth == 1 && (m_clause == Clause::Columns || m_clause == Clause::Values)))) {
                endItem();
                m_itemStart = m_aliasStart = m_equalPos = m_pos + 1;
            }
            return Next::Advance;
        case u'!': case u'<': case u'=': case u'>':
            if ((m_quote == Quote::None && m_depth == 0) || (m_lenient && m_quote != Quote::Bracket))
                return onOperator(c);
            return Next::Advance;
        case u' ': case u'\t': case u'\n': case u'\r':
            // Since keywords are looked for only after blanks, skipping bracketed blanks in strict
            // mode keeps the FROM or WHERE of a subquery from ending the outer clause.
            if (m_quote == Quote::None && (m_depth == 0 || m_lenient))
                return onBlank();
            return Next::Advance;
        default:
            return Next::Advance;
        }
    }

    [[noreturn]] void fail() const { throw ESQLParseError(m_error); }

    // Both ends are inclusive and clamped, so a start mark past the end of the text, as after a
    // final keyword, gives an empty view. The trimmed result still points into the text.
    QStringView text(qsizetype from, qsizetype to) const
    {
        from = qMax<qsizetype>(from, 0);
        to = qMin(to, m_n - 1);
        if (to < from)
            return {};
        return TrimBlankView(m_s.sliced(from, to - from + 1));
    }

    // Token ends often coincide, as at a blank right after an operator. Dropping empty pieces here
    // lets callers close a token without testing first.
    static void add(QStringList& list, QStringView t)
    {
        if (!t.isEmpty())
            list.append(t.toString());
    }

    bool inCondition() const { return m_clause == Clause::Condition || m_clause == Clause::Having; }
    QStringList& conditionList() const { return m_clause == Clause::Having ? m_out.having : m_out.where; }

    void addPair(TqvParseList& list, QStringView name, QStringView alias) const
    {
        // The search skips quoted parts, so [Order Details] stays one table name instead of being
        // cut at its blank. When the name part is empty, the item was a single word that landed in
        // the alias, and it is stored as the name.
        const qsizetype space = FirstBlankOutsideQuotes(name);
        if (m_clause == Clause::Tables && space >= 0 && alias.isEmpty()) {
            list.Add(TrimBlankView(name.left(space)).toString(), TrimBlankView(name.sliced(space + 1)).toString());
        } else if (name.isEmpty()) {
            if (!alias.isEmpty())
                list.Add(alias.toString(), QString());
        } else {
            list.Add(name.toString(), alias.toString());
        }
    }

    // The item runs from ItemStart; its last word, when one was seen, is its alias.
    void closePair(TqvParseList& list)
    {
        // No separate last word is known, so the whole item becomes the name. Otherwise "a x"
        // gives the name a and the alias x.
        if (m_itemStart == m_aliasStart)
            m_aliasStart = m_pos;
        addPair(list, text(m_itemStart, m_aliasStart - 1), text(m_aliasStart, m_pos - 1));
    }

    void addAssignment()
    {
        // For "a = 1" the name is the text before m_equalPos, a, and the alias is the text after
        // it, 1.
        addPair(m_out.items, text(m_itemStart, m_equalPos - 1), text(m_equalPos + 1, m_pos - 1));
    }

    void onQuote(Quote q)
    {
        // In a condition outside brackets, a quoted part becomes a token of its own, quotes
        // included: "WHERE a = 'x y'" yields a, = and 'x y'. Elsewhere only the quote state
        // changes, and the other kind of quote inside a quoted part is ignored.
        const bool tokens = m_depth == 0 && inCondition();
        if (m_quote == Quote::None) {
            if (tokens) {
                add(conditionList(), text(m_aliasStart, m_pos - 1));
                m_aliasStart = m_pos;
            }
            m_quote = q;
        } else if (m_quote == q) {
            if (tokens) {
                add(conditionList(), text(m_aliasStart, m_pos));
                m_aliasStart = m_pos + 1;
            }
            m_quote = Quote::None;
        }
    }

    void onOpen()
    {
        if (m_depth == 0) {
            // Handles a bracket directly after the table name, as in "INSERT INTO t(a, b)". With a
            // blank in between, onWord has already closed the table.
            if (m_clause == Clause::Tables && m_kind == sqltInsert) {
                closePair(m_out.tables);
                m_clause = Clause::Columns;
                m_itemStart = m_equalPos = m_pos + 1;
            } else if (m_clause == Clause::Values) {
                // Each bracketed row starts afresh, so after "VALUES (1, 2), (3, 4)" only 3 and 4
                // remain.
                m_values.clear();
                m_itemStart = m_equalPos = m_pos + 1;
            } else if (inCondition()) {
                add(conditionList(), text(m_aliasStart, m_pos - 1));
            }
            m_aliasStart = m_pos;
        }
        ++m_depth;
    }

    void onClose()
    {
        // A closing bracket without an opening one is an error in lenient mode too.
        if (--m_depth < 0)
            fail();
        if (m_depth != 0)
            return;
        // Only the outermost bracket ends something. In strict mode "UPPER(a)" in a condition
        // gives the tokens UPPER and (a). The end of a column list switches to Values, so that the
        // next bracket is read as the values.
        if (inCondition()) {
            add(conditionList(), text(m_aliasStart, m_pos));
        } else if (m_clause == Clause::Columns) {
            addPair(m_out.items, text(m_itemStart, m_pos - 1), {});
            m_clause = Clause::Values;
            m_itemStart = m_pos + 1;
        } else if (m_clause == Clause::Values) {
            add(m_values, text(m_itemStart, m_pos - 1));
            m_itemStart = m_pos + 1;
        }
        m_aliasStart = m_pos + 1;
    }

    void endItem()
    {
        switch (m_clause) {
        case Clause::SelectList: closePair(m_out.items); break;
        case Clause::Assignments: addAssignment(); break;
        case Clause::Columns: addPair(m_out.items, text(m_itemStart, m_pos - 1), {}); break;
        case Clause::Values: add(m_values, text(m_itemStart, m_pos - 1)); break;
        case Clause::Tables: closePair(m_out.tables); break;
        // fail() does not return, so these cases cannot run on into Grouping.
        case Clause::Condition:
        case Clause::Having: fail();
        case Clause::Grouping: add(m_out.groupBy, text(m_itemStart, m_pos - 1)); break;
        case Clause::Ordering: closePair(m_out.orderBy); break;
        }
    }

    Next onOperator(QChar c)
    {
        // Outside WHERE and ON conditions only the first = of an item is noted, for addAssignment:
        // "a = b = c" splits after a. HAVING goes this way too, so there only blanks, quotes and
        // brackets separate tokens.
        if (m_clause != Clause::Condition) {
            if (c == u'=' && m_equalPos == m_itemStart)
                m_equalPos = m_pos;
            return Next::Advance;
        }
        add(m_out.where, text(m_aliasStart, m_pos - 1));
        // Takes adjoining operator characters as one token, so "a>=1" gives a, >= and 1.
        qsizetype end = m_pos;
        while (end < m_n && isOperatorChar(m_s[end]))
            ++end;
        add(m_out.where, m_s.sliced(m_pos, end - m_pos));
        m_aliasStart = m_pos = end;
        return Next::Stay;
    }

    Next onBlank()
    {
        if (inCondition()) {
            add(conditionList(), text(m_aliasStart, m_pos - 1));
            m_aliasStart = m_pos;
        }
        while (m_pos < m_n && IsBlankChar(m_s[m_pos]))
            ++m_pos;
        if (m_pos >= m_n)
            return Next::Stay;
        qsizetype end = m_pos;
        while (end < m_n && isParserWordChar(m_s[end]))
            ++end;
        return onWord(m_s.sliced(m_pos, end - m_pos), end);
    }

    // A keyword is passed together with the character after it, which is normally a blank.
    Next skipKeyword(qsizetype end)
    {
        // m_pos stays on the blank so that onBlank runs again and sees a keyword that follows at
        // once, as BY does after ORDER.
        m_pos = end;
        m_itemStart = m_aliasStart = m_equalPos = end + 1;
        return Next::Stay;
    }

    Next onWord(QStringView word, qsizetype end)
    {
        const bool inTables = m_clause == Clause::Tables;
        if (isWord(word, u"FROM")) {
            if (m_clause == Clause::SelectList)
                closePair(m_out.items);
            m_clause = Clause::Tables;
            return skipKeyword(end);
        }
        // The first word of a join closes the table before it, and the flags keep the following
        // words from closing it again. In "t LEFT OUTER JOIN u ON", LEFT records t, OUTER and JOIN
        // only move the item start, and ON records u.
        if (inTables && (isWord(word, u"LEFT") || isWord(word, u"RIGHT"))) {
            closePair(m_out.tables);
            m_leftRight = true;
            return skipKeyword(end);
        }
        if (inTables && (isWord(word, u"INNER") || isWord(word, u"OUTER"))) {
            if (!m_leftRight)
                closePair(m_out.tables);
            (isWord(word, u"INNER") ? m_inner : m_outer) = true;
            return skipKeyword(end);
        }
        if (inTables && isWord(word, u"JOIN")) {
            if (!m_leftRight && !m_inner && !m_outer)
                closePair(m_out.tables);
            m_join = true;
            return skipKeyword(end);
        }
        if (inTables && m_join && isWord(word, u"ON")) {
            closePair(m_out.tables);
            // Join conditions go into the same list as those of WHERE.
            m_clause = Clause::Condition;
            m_leftRight = m_inner = m_outer = m_join = false;
            return skipKeyword(end);
        }
        for (const auto& [keyword, clause] : {std::pair{u"WHERE", Clause::Condition},
                                              std::pair{u"GROUP", Clause::Grouping},
                                              std::pair{u"ORDER", Clause::Ordering},
                                              std::pair{u"HAVING", Clause::Having}}) {
            if (isWord(word, keyword)) {
                endClause(clause == Clause::Having ? ClauseEnd::AtHaving : ClauseEnd::AtKeyword);
                m_clause = clause;
                return skipKeyword(end);
            }
        }
        if (m_kind == sqltUpdate && isWord(word, u"SET")) {
            if (inTables)
                closePair(m_out.tables);
            m_clause = Clause::Assignments;
            return skipKeyword(end);
        }
        if (isWord(word, u"INTO"))
            return skipKeyword(end);
        // The bracket after "INSERT INTO t " is not consumed: Stay lets onOpen see it next and
        // raise the depth.
        if (word.isEmpty() && m_s[m_pos] == u'(' && m_kind == sqltInsert && inTables) {
            closePair(m_out.tables);
            m_clause = Clause::Columns;
            m_itemStart = m_equalPos = m_pos + 1;
            return Next::Stay;
        }
        if (m_kind == sqltInsert && isWord(word, u"VALUES")) {
            if (inTables)
                closePair(m_out.tables);
            m_clause = Clause::Values;
            return skipKeyword(end);
        }
        if (m_kind == sqltCreateView && isWord(word, u"AS")) {
            // In "CREATE VIEW v AS" the name starts at 12 and AS at 14, so one character from 12
            // on, v, becomes the view name.
            if (m_itemStart == m_aliasStart)
                m_aliasStart = m_pos;
            // The character before AS separates it from the name; the name is taken as written.
            if (inTables)
                m_viewName = m_pos - 1 > m_aliasStart ? m_s.sliced(m_aliasStart, m_pos - 1 - m_aliasStart).toString()
                                                      : QString();
            return skipKeyword(end);
        }
        // Accepted only once the view name is known; from here on the view's query is scanned like
        // a plain SELECT.
        if (m_kind == sqltCreateView && !m_viewName.isEmpty() && isWord(word, u"SELECT")) {
            m_clause = Clause::SelectList;
            return skipKeyword(end);
        }
        if (isWord(word, u"BY"))
            return skipKeyword(end);
        if (isWord(word, u"UNION") || isWord(word, u"FOR"))
            fail();
        // In lenient mode m_pos stays on the word, which is where ParseSQL resumes. In strict mode
        // the word is passed over as ordinary text.
        if (isWord(word, u"SELECT") || isWord(word, u"INSERT") || isWord(word, u"UPDATE") || isWord(word, u"DELETE"))
            return m_lenient ? Next::FurtherStatement : Next::Stay;
        // Not a keyword: the latest word becomes the candidate for the item's alias, or the start
        // of a condition token.
        m_aliasStart = m_pos;
        return Next::Stay;
    }

    void endClause(ClauseEnd at)
    {
        // A text that ends right after a keyword or comma leaves no empty entry behind.
        if (at == ClauseEnd::AtEndOfText && text(m_itemStart, m_pos - 1).isEmpty())
            return;
        if (m_itemStart == m_aliasStart)
            m_aliasStart = m_pos;
        switch (m_clause) {
        case Clause::SelectList:
            if (at != ClauseEnd::AtEndOfText)
                fail();
            closePair(m_out.items);
            break;
        case Clause::Assignments: addAssignment(); break;
        case Clause::Tables: closePair(m_out.tables); break;
        case Clause::Condition: add(m_out.where, text(m_aliasStart, m_pos - 1)); break;
        case Clause::Grouping: add(m_out.groupBy, text(m_itemStart, m_pos - 1)); break;
        case Clause::Having: add(m_out.having, text(m_aliasStart, m_pos - 1)); break;
        case Clause::Ordering:
            if (at == ClauseEnd::AtHaving)
                fail();
            closePair(m_out.orderBy);
            break;
        // onClose and endItem have already recorded these.
        case Clause::Columns:
        case Clause::Values: break;
        }
    }

    void finish()
    {
        // A bracket left open ends with the text, as it did before brackets were read: code
        // assist asks while the user is still typing the name.
        if (m_quote == Quote::Single || m_quote == Quote::Double)
            fail();
        if (!m_lenient && m_depth > 0)
            fail();
        if (m_kind != sqltInsert)
            return;
        // Only this statement's items are its columns: the lists may already hold an earlier
        // statement's items in lenient mode, or the caller's.
        TqvParseList& items = m_out.items;
        const int columns = items.Count() - m_itemsBefore;
        if (columns > 0) {
            // Columns and values are paired by position: "(a, b) VALUES (1, 2)" gives a with alias
            // 1 and b with alias 2. Unequal counts fail in both modes.
            if (m_values.size() != columns)
                fail();
            for (int i = 0; i < columns; ++i)
                items.SetAlias(m_itemsBefore + i, m_values[i]);
        } else {
            // Without a column list the values are stored as aliases with empty names. addPair is
            // not used because it would move each value into the name.
            for (const QString& v : std::as_const(m_values))
                items.Add(QString(), v);
        }
    }

    const QStringView m_s;
    const qsizetype m_n;
    const Lists& m_out;
    QString& m_viewName;
    const QString& m_error;
    const bool m_lenient;
    const TqvSQLType m_kind;
    Clause m_clause;
    const int m_itemsBefore;
    Quote m_quote = Quote::None;
    int m_depth = 0;
    // m_itemStart is where the current item begins and m_aliasStart where its last word or the
    // current condition token begins. m_equalPos is the item's first =, or equals m_itemStart
    // while none has been met.
    qsizetype m_pos, m_itemStart, m_aliasStart, m_equalPos;
    bool m_leftRight = false, m_inner = false, m_outer = false, m_join = false;
    QStringList m_values;
};

} // namespace

// Only the space character counts, not tabs or line breaks. A doubled closing quote stays inside
// the name: in "[a]] b] c" the result is 7, the blank before c. An unclosed quote hides the rest
// and gives -1.
qsizetype FirstBlankOutsideQuotes(QStringView text)
{
    QChar close;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!close.isNull()) {
            if (c != close)
                continue;
            if (i + 1 < text.size() && text[i + 1] == close)
                ++i;   // doubled: part of the name
            else
                close = QChar();
        } else if (c == u'[') {
            close = u']';
        } else if (c == u'"') {
            close = u'"';
        } else if (c == u' ') {
            return i;
        }
    }
    return -1;
}

// Only viewName is reset; the lists keep what they held, and new entries go behind it. Without a
// statement word the lists stay untouched and the result is sqltNone.
TqvSQLType ParseSQL(const QString& sql, TqvParseList& items, TqvParseList& tables, TqvParseList& orderBy,
                    QStringList& where, QStringList& groupBy, QStringList& having, const QString& errorMessage,
                    QString& viewName)
{
    viewName.clear();
    const Lists out{items, tables, orderBy, where, groupBy, having};
    const Found first = findStatement(sql, 0);
    if (first.kind == sqltNone)
        return sqltNone;
    // Further statements (lenient mode) are read one after another into the same lists,
    // each with a view name of its own; the result and viewName belong to the first.
    qsizetype further = StatementScanner(sql, out, viewName, errorMessage, first).run();
    // Each scan starts behind its own statement word, so the position grows with every pass and
    // the loop ends. findStatement matches right at that position, because the scanner stopped on
    // one of its words.
    while (further >= 0) {
        QString laterViewName;
        further = StatementScanner(sql, out, laterViewName, errorMessage, findStatement(sql, further)).run();
    }
    return first.kind;
}
