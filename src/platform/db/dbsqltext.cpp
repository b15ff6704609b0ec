/*
 * Reads T-SQL text by scanning it, without a full parser, and builds the catalog queries that go
 * with it. skipQuoted underlies the scans, so that a quoted text or a comment is passed over as
 * one piece and its contents are not taken for keywords, parentheses or markers. statementKind
 * judges by bare words from topLevelWords; composesText, singleTableOf and selectListOf first
 * strip the leading USE lines with splitUseLines, then walk the list from tokens. The catalog
 * queries carry :TABLE or :TSQL markers in the form parseParamMarkers turns into question marks.
 */
#include "platform/db/dbsqltext.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Says what may continue a name, digits included. What may start a word is narrower and is tested
// by the scanners themselves; a parameter name after a colon may start with any of these
// characters.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#' || c == u'@';
}

// Index just past the literal, quoted name, bracketed name or comment that starts at i,
// or i when none starts there.
qsizetype skipQuoted(const QString& s, qsizetype i)
{
    // The caller must pass i < n. A return other than i is greater than i, so a scanner that jumps
    // there moves forward.
    const qsizetype n = s.size();
    const QChar c = s[i];
    if (c == u'\'' || c == u'"' || c == u'[') {
        const QChar close = c == u'[' ? u']' : c;
        qsizetype j = i + 1;
        while (j < n) {
            if (s[j] == close) {
                // A doubled closing mark is one mark inside the text, not its end: for 'a''b' at 0
                // the marks at 2 and 3 are passed together, and the result is 6.
                if (j + 1 < n && s[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        // Without a closing mark the rest of the text belongs to the literal or name.
        return n;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
        qsizetype j = i + 2;
        while (j < n && s[j] != u'\n')
            ++j;
        // The newline stays unread, so the caller sees it as ordinary whitespace.
        return j;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
        int depth = 1;   // T-SQL block comments nest
        qsizetype j = i + 2;
        while (j < n && depth > 0) {
            if (s[j] == u'/' && j + 1 < n && s[j + 1] == u'*') {
                ++depth;
                j += 2;
            } else if (s[j] == u'*' && j + 1 < n && s[j + 1] == u'/') {
                --depth;
                j += 2;
            } else {
                ++j;
            }
        }
        return j;
    }
    return i;
}

// Upper-cased words at paren depth 0, comments and literals skipped, up to `limit` words.
QStringList topLevelWords(const QString& s, int limit, bool allDepths = false)
{
    QStringList words;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && words.size() < limit) {
        const qsizetype skipped = skipQuoted(s, i);
        if (skipped != i) {
            i = skipped;
            continue;
        }
        const QChar c = s[i];
        if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c.isLetter() || c == u'_') {
            qsizetype j = i;
            while (j < n && isNameChar(s[j]))
                ++j;
            // A word in parentheses is stepped over whole but does not count towards the limit,
            // unless allDepths is set.
            if (depth == 0 || allDepths)
                words.append(s.mid(i, j - i).toUpper());
            i = j;
        } else {
            ++i;
        }
    }
    return words;
}

} // namespace

ParsedSql parseParamMarkers(const QString& sql)
{
    ParsedSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        // Quoted text and comments are copied as they stand, so the colons of '12:30:00' do not
        // become markers.
        const qsizetype skipped = skipQuoted(sql, i);
        if (skipped != i) {
            out.text.append(QStringView(sql).mid(i, skipped - i));
            i = skipped;
            continue;
        }
        const QChar c = sql[i];
        // Both colons are taken at once, as in geography::Point; otherwise the second one would
        // start a marker.
        if (c == u':' && i + 1 < n && sql[i + 1] == u':') {
            out.text.append(u"::"_s);
            i += 2;
            continue;
        }
        if (c == u':' && i + 1 < n && isNameChar(sql[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            qsizetype idx = -1;
            // Names are matched without regard to case and keep their first spelling. "a = :X or b
            // = :x or c = :Y" gives the names X and Y, three question marks, and markerParam 0, 0,
            // 1.
            for (qsizetype k = 0; k < out.names.size(); ++k) {
                if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                    idx = k;
                    break;
                }
            }
            if (idx < 0) {
                idx = out.names.size();
                out.names.append(name);
            }
            // One entry for each question mark written here, in text order: the index in names of
            // the value to bind there.
            out.markerParam.push_back(int(idx));
            out.text.append(u'?');
            i = j;
            continue;
        }
        out.text.append(c);
        ++i;
    }
    return out;
}

bool isProcedureCall(const QString& sql)
{
    // Matches "exec dbo.p", "{call p}", "{? = call p}" and "{:rc = call p}", so a call is known
    // before and after its markers are replaced. "exec('...')", which runs a string, does not
    // match for want of a space after the keyword. Nothing but whitespace may stand before the
    // call.
    static const QRegularExpression call(
        u"^\\s*(exec(ute)?\\s+(?!\\()|\\{\\s*([?:]\\w*\\s*=\\s*)?call\\s)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return call.match(sql).hasMatch();
}

StatementKind statementKind(const QString& sql)
{
    // The first keyword at any depth: "(select ...) union (select ...)" is a query.
    const QStringList words = topLevelWords(sql, 1, true);
    if (words.isEmpty())
        return StatementKind::Unknown;
    QString first = words.first();
    if (first == u"WITH"_s) {
        // A common table expression: the statement's kind is that of its main statement.
        const QStringList all = topLevelWords(sql, 4000);
        // The bodies of the table expressions stand in parentheses and are left out of these
        // words: "with c as (select 1 as a) delete from c" gives WITH, C, AS, DELETE, and so a
        // DELETE.
        first.clear();
        for (const QString& w : all) {
            if (w == u"SELECT"_s || w == u"INSERT"_s || w == u"UPDATE"_s || w == u"DELETE"_s
                || w == u"MERGE"_s) {
                first = w;
                break;
            }
        }
        if (first.isEmpty())
            return StatementKind::Unknown;
    }
    if (first == u"SELECT"_s) {
        // Lock hints stand in parentheses, as in WITH (UPDLOCK), so this pass needs the words at
        // every depth. It returns before INTO is weighed: a SELECT ... INTO with such a hint
        // counts as SelectForLock.
        const QStringList all = topLevelWords(sql, 4000, true);
        bool into = false;
        for (const QString& w : all) {
            if (w == u"UPDLOCK"_s || w == u"XLOCK"_s || w == u"HOLDLOCK"_s)
                return StatementKind::SelectForLock;
            if (w == u"INTO"_s)
                into = true;
        }
        const QStringList top = topLevelWords(sql, 4000);
        // FOR UPDATE counts at depth 0 alone, with the two words next to each other.
        for (qsizetype k = 0; k + 1 < top.size(); ++k) {
            if (top[k] == u"FOR"_s && top[k + 1] == u"UPDATE"_s)
                return StatementKind::SelectForLock;
        }
        // SELECT ... INTO creates a table and returns no rows
        if (into && top.contains(u"INTO"_s))
            return StatementKind::Other;
        return StatementKind::Select;
    }
    // The brace and the question mark of "{? = call p}" are no words, so its first word is CALL.
    if (first == u"EXEC"_s || first == u"EXECUTE"_s || first == u"CALL"_s)
        return StatementKind::Execute;
    // The words arrive upper-cased, so an exact match will do. A text that still opens with a USE
    // line is Other, whatever follows it.
    static const QStringList kOther = {
        u"INSERT"_s, u"UPDATE"_s, u"DELETE"_s, u"MERGE"_s, u"CREATE"_s, u"ALTER"_s,
        u"DROP"_s, u"TRUNCATE"_s, u"GRANT"_s, u"REVOKE"_s, u"DENY"_s, u"SET"_s, u"USE"_s,
        u"BEGIN"_s, u"COMMIT"_s, u"ROLLBACK"_s, u"SAVE"_s, u"DBCC"_s, u"BACKUP"_s,
        u"RESTORE"_s, u"KILL"_s, u"PRINT"_s, u"RAISERROR"_s, u"THROW"_s, u"BULK"_s,
        u"CHECKPOINT"_s, u"RECONFIGURE"_s, u"SHUTDOWN"_s, u"WAITFOR"_s, u"DISABLE"_s,
        u"ENABLE"_s};
    if (kOther.contains(first))
        return StatementKind::Other;
    // A first word outside these lists, such as DECLARE or IF, leaves the kind open.
    return StatementKind::Unknown;
}

namespace {

// A piece of a statement. Word is bare text that may be a keyword; Name was quoted or bracketed,
// so [from] is never mistaken for FROM; Symbol is a single character, or one apostrophe in place
// of a whole string literal.
struct Token {
    enum Kind { Word, Name, Symbol } kind;
    QString text;   // words upper-cased; names without their quotes
    int depth;
};

// Whitespace and comments leave no token. A number has no kind of its own: "10" becomes the
// symbols 1 and 0, while the digits in "a1" stay in the word.
std::vector<Token> tokens(const QString& s)
{
    std::vector<Token> out;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        const qsizetype skipped = skipQuoted(s, i);
        if (skipped != i) {
            if (c == u'[' || c == u'"') {
                const QChar close = c == u'[' ? u']' : u'"';
                // Takes off the two outer marks, then halves the doubled ones: [a]]b] is 6
                // characters long, the middle 4 are a]]b, and the name is a]b.
                QString name = s.mid(i + 1, skipped - i - 2);
                name.replace(QString(2, close), QString(close));
                out.push_back({Token::Name, name, depth});
            } else if (c == u'\'') {
                out.push_back({Token::Symbol, u"'"_s, depth});
            }
            i = skipped;
            continue;
        }
        if (c.isLetter() || c == u'_' || c == u'#' || c == u'@') {
            qsizetype j = i;
            while (j < n && isNameChar(s[j]))
                ++j;
            out.push_back({Token::Word, s.mid(i, j - i), depth});
            i = j;
            continue;
        }
        // Depth rises before an opening parenthesis is stored and falls after a closing one, so
        // both carry the depth of what they enclose. selectListOf finds the end of TOP (...) by
        // this.
        if (c == u'(')
            ++depth;
        out.push_back({Token::Symbol, QString(c), depth});
        if (c == u')')
            --depth;
        ++i;
    }
    return out;
}

bool isWord(const Token& t, const char16_t* w)
{
    // Tokens keep the case they were typed in, so the comparison has to ignore it.
    return t.kind == Token::Word && t.text.compare(QStringView(w), Qt::CaseInsensitive) == 0;
}

} // namespace

bool composesText(const QString& sql)
{
    const std::vector<Token> t = tokens(splitUseLines(sql).rest);
    // FOR XML or FOR JSON counts at depth 0 alone: inside a subquery it makes one value, and the
    // outer statement still returns rows. Writing i + 1 < size keeps an empty list from wrapping
    // below zero.
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].depth == 0 && isWord(t[i], u"for") && (isWord(t[i + 1], u"xml") || isWord(t[i + 1], u"json")))
            return true;
    return false;
}

QString singleTableOf(const QString& sql)
{
    const std::vector<Token> t = tokens(splitUseLines(sql).rest);
    if (t.empty() || !isWord(t[0], u"select"))
        return QString();
    // At depth 0 these words mean that a result row need not be one row of one table. Inside
    // parentheses, as in a subquery of the WHERE clause, they do no harm and are passed over.
    for (const Token& k : t) {
        if (k.depth != 0)
            continue;
        for (const char16_t* w : {u"union", u"except", u"intersect", u"join", u"group", u"having",
                                  u"distinct", u"into", u"pivot", u"unpivot", u"apply"})
            if (isWord(k, w))
                return QString();
    }
    if (composesText(sql))
        return QString();
    size_t i = 0;
    while (i < t.size() && !(t[i].depth == 0 && isWord(t[i], u"from")))
        ++i;
    if (++i >= t.size())
        return QString();
    QStringList parts;
    for (;;) {
        // A symbol where a name part is due ends the attempt: the parenthesis of a derived table,
        // or the second dot of "db..t".
        if (i >= t.size() || t[i].kind == Token::Symbol)
            return QString();
        parts << t[i].text;
        ++i;
        if (i < t.size() && t[i].kind == Token::Symbol && t[i].text == u"."_s) {
            ++i;
            continue;
        }
        break;
    }
    // An alias may follow; then the statement must end or go on with its clauses only.
    if (i < t.size() && isWord(t[i], u"as"))
        ++i;
    // The clause words are ruled out as aliases; otherwise "from t where" would take WHERE for one
    // and the next test would meet the condition.
    if (i < t.size() && (t[i].kind == Token::Name
                         || (t[i].kind == Token::Word && !isWord(t[i], u"where") && !isWord(t[i], u"order")
                             && !isWord(t[i], u"option") && !isWord(t[i], u"for") && !isWord(t[i], u"with"))))
        ++i;
    // Refuses a comma or an opening parenthesis straight after the table, as in "from a, b" or
    // "from f(1)".
    if (i < t.size() && !(t[i].kind == Token::Symbol && t[i].text == u";"_s) && !isWord(t[i], u"where")
        && !isWord(t[i], u"order") && !isWord(t[i], u"option") && !isWord(t[i], u"for") && !isWord(t[i], u"with"))
        return QString();
    if (parts.size() > 4 || parts.first().startsWith(u'@'))   // a table variable lives in its batch
        return QString();
    // The parts lost their quotes in tokens and get brackets again, so dbo.t comes out as
    // [dbo].[t].
    for (QString& p : parts)
        p = bracketIdent(p);
    return parts.join(u'.');
}

std::vector<SelectItem> selectListOf(const QString& sql)
{
    const std::vector<Token> t = tokens(splitUseLines(sql).rest);
    if (t.empty() || !isWord(t[0], u"select"))
        return {};
    size_t i = 1;
    if (i < t.size() && isWord(t[i], u"all"))
        ++i;
    if (i < t.size() && isWord(t[i], u"top")) {
        // TOP (n) or TOP n, then PERCENT and WITH TIES
        ++i;
        if (i < t.size() && t[i].kind == Token::Symbol && t[i].text == u"("_s) {
            // Both parentheses of TOP (...) carry this depth, so one nested in the expression,
            // being deeper, does not end the skip.
            const int depth = t[i].depth;
            ++i;
            while (i < t.size() && !(t[i].kind == Token::Symbol && t[i].text == u")"_s && t[i].depth == depth))
                ++i;
            ++i;
        } else {
            // The digits of "TOP 10" are symbols. A star or comma stops the skip, as it belongs to
            // the select list: in "top 10 * from t" the star must remain.
            while (i < t.size() && t[i].kind == Token::Symbol && t[i].text != u","_s && t[i].text != u"*"_s)
                ++i;
        }
        if (i < t.size() && isWord(t[i], u"percent"))
            ++i;
        if (i + 1 < t.size() && isWord(t[i], u"with") && isWord(t[i + 1], u"ties"))
            i += 2;
    }
    // The items up to FROM, split at the commas outside parentheses.
    std::vector<std::vector<Token>> items(1);
    for (; i < t.size(); ++i) {
        if (t[i].depth == 0 && isWord(t[i], u"from"))
            break;
        if (t[i].depth == 0 && t[i].kind == Token::Symbol && t[i].text == u","_s)
            items.emplace_back();
        else
            items.back().push_back(t[i]);
    }
    // Without a FROM at depth 0 there is no list to give.
    if (i >= t.size())
        return {};
    const auto isSymbol = [](const Token& k, const char16_t* s) {
        return k.kind == Token::Symbol && k.text == QStringView(s);
    };
    // Words that read like a column but are values of their own.
    const auto isValueWord = [&](const Token& k) {
        for (const char16_t* w : {u"null", u"current_timestamp", u"current_user", u"session_user", u"system_user",
                                  u"user", u"default"})
            if (isWord(k, w))
                return true;
        return k.text.startsWith(u'@') || k.text.startsWith(u'$');
    };
    // "a", "[a]", "t.a", "dbo.t.a": the last part is the column; an end index or 0.
    const auto columnRef = [&](const std::vector<Token>& it, size_t from, QString& column) -> size_t {
        size_t j = from;
        for (;;) {
            // Only a bare word can be a value word: [user] in brackets is a Name and stays a
            // column.
            if (j >= it.size() || it[j].kind == Token::Symbol || (it[j].kind == Token::Word && isValueWord(it[j])))
                return 0;
            column = it[j].text;
            ++j;
            // The dot is followed only when a part other than a star comes next. "f(x)" stops
            // after f with the result 1, and the parenthesis left over keeps the item from
            // counting as a column.
            if (j < it.size() && isSymbol(it[j], u".") && j + 1 < it.size() && !isSymbol(it[j + 1], u"*")) {
                ++j;
                continue;
            }
            return j;
        }
    };
    std::vector<SelectItem> out;
    for (const std::vector<Token>& it : items) {
        if (it.empty())
            return {};
        SelectItem item;
        if (isSymbol(it.back(), u"*")) {
            // "*" or "t.*"
            bool plain = it.size() == 1;
            if (!plain && it.size() >= 3 && isSymbol(it[it.size() - 2], u".")) {
                plain = true;
                // Before the last dot, names and dots must alternate: "dbo.t.*" passes with dbo, a
                // dot and t.
                for (size_t k = 0; k + 2 < it.size(); ++k)
                    plain = plain && (k % 2 == 0 ? it[k].kind != Token::Symbol : isSymbol(it[k], u"."));
            }
            item.kind = plain ? SelectItem::Star : SelectItem::Expression;
            out.push_back(item);
            continue;
        }
        QString column;
        // In "x = a" the column is a and x its label, so reading starts after the equals sign.
        size_t start = 0;
        // "label = expression"
        if (it.size() >= 3 && isSymbol(it[1], u"=") && it[0].kind != Token::Symbol)
            start = 2;
        size_t end = columnRef(it, start, column);
        if (end != 0 && start == 0 && end < it.size()) {
            // an alias: AS name, a name, or a string literal
            if (isWord(it[end], u"as"))
                ++end;
            // A string literal is one apostrophe token, so "a as 'b'" ends here like "a as b".
            if (end + 1 == it.size() && (it[end].kind != Token::Symbol || isSymbol(it[end], u"'")))
                ++end;
        }
        // The reference must use up the whole item: "a + 1" ends at 1 of 3 tokens and keeps the
        // kind a new SelectItem has.
        if (end != 0 && end == it.size()) {
            item.kind = SelectItem::Column;
            item.column = column;
        }
        out.push_back(item);
    }
    return out;
}

// A closing bracket within the name is doubled before the outer pair goes on, so that it cannot
// end the identifier early: a]b becomes [a]]b]. tokens undoes this.
QString bracketIdent(const QString& name)
{
    QString s = name;
    s.replace(u"]"_s, u"]]"_s);
    return u'[' + s + u']';
}

QString normalizeSql(const QString& sql)
{
    // Runs of whitespace become one space, inside literals too, and the newline that ends a "--"
    // comment becomes a space as well. The result can therefore mean something other than the
    // statement it came from.
    return sql.simplified();
}

UseSplit splitUseLines(const QString& sql)
{
    UseSplit out;
    QString rest = sql;
    // Each round takes one USE off the front. "use a;\nuse [b]\nselect 1" gives the databases a
    // and b and the rest "\nselect 1".
    for (;;) {
        qsizetype i = 0;
        while (i < rest.size() && rest[i].isSpace())
            ++i;
        if (rest.mid(i, 3).compare(u"use"_s, Qt::CaseInsensitive) != 0 || i + 3 >= rest.size()
            || !rest[i + 3].isSpace())
            break;
        qsizetype j = i + 3;
        // Stops at the newline: the database name must stand on the same line as USE.
        while (j < rest.size() && rest[j].isSpace() && rest[j] != u'\n')
            ++j;
        QString db;
        if (j < rest.size() && rest[j] == u'[') {
            const qsizetype end = skipQuoted(rest, j);
            db = rest.mid(j + 1, end - j - 2).replace(u"]]"_s, u"]"_s);
            j = end;
        } else {
            const qsizetype start = j;
            while (j < rest.size() && !rest[j].isSpace() && rest[j] != u';')
                ++j;
            db = rest.mid(start, j - start);
        }
        // No name was found, so the text from this USE on stays in the rest untouched.
        if (db.isEmpty())
            break;
        while (j < rest.size() && (rest[j] == u';' || (rest[j].isSpace() && rest[j] != u'\n')))
            ++j;
        out.databases.append(db);
        rest = rest.mid(j);
    }
    out.rest = rest;
    return out;
}

QString keyColumnsSqlV9(const QString& database)
{
    // OBJECT_ID resolves :TABLE in the connection's current database unless the name carries its
    // own, so the name must lead to the database given here; an id from another one would be
    // looked up in the wrong catalog. The columns come in key order, which may differ from table
    // order.
    const QString db = bracketIdent(database);
    return u"SELECT c.name\n"
           u"FROM %1.sys.indexes AS i\n"
           u"JOIN %1.sys.index_columns AS ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id\n"
           u"JOIN %1.sys.columns AS c ON c.object_id = ic.object_id AND c.column_id = ic.column_id\n"
           u"WHERE i.object_id = OBJECT_ID(:TABLE) AND i.is_primary_key = 1\n"
           u"ORDER BY ic.key_ordinal"_s.arg(db);
}

QString keyColumnsSqlV8(const QString& database)
{
    // Status bit 2048: the index of a PRIMARY KEY constraint.
    const QString db = bracketIdent(database);
    return u"SELECT c.name\n"
           u"FROM %1.dbo.sysindexes AS i\n"
           u"JOIN %1.dbo.sysindexkeys AS k ON k.id = i.id AND k.indid = i.indid\n"
           u"JOIN %1.dbo.syscolumns AS c ON c.id = k.id AND c.colid = k.colid\n"
           u"WHERE i.id = OBJECT_ID(:TABLE) AND (i.status & 2048) <> 0\n"
           u"ORDER BY k.keyno"_s.arg(db);
}

QString keyColumnsSql(const QString& database, int majorVersion)
{
    // The sys catalog views exist from major version 9 on. A version text that serverMajorVersion
    // cannot read gives 0 and so the older tables.
    return majorVersion >= 9 ? keyColumnsSqlV9(database) : keyColumnsSqlV8(database);
}

QString enabledTriggersSqlV9(const QString& database)
{
    // An empty name leaves out the prefix and means the current database.
    const QString in = database.isEmpty() ? QString() : bracketIdent(database) + u'.';
    // COUNT passes over the NULL of a CASE that does not match, so there is one row even without
    // triggers, holding two zeros. A trigger for both events has a row for each and counts in both
    // columns.
    return u"SELECT COUNT(CASE WHEN e.type_desc = 'INSERT' THEN 1 END) AS inserts,\n"
           u"COUNT(CASE WHEN e.type_desc = 'UPDATE' THEN 1 END) AS updates\n"
           u"FROM %1sys.triggers AS t\n"
           u"JOIN %1sys.trigger_events AS e ON e.object_id = t.object_id\n"
           u"WHERE t.parent_id = OBJECT_ID(:TABLE) AND t.is_disabled = 0"_s.arg(in);
}

QString enabledTriggersSqlV8()
{
    // Takes no database, as OBJECTPROPERTY looks ids up in the current one.
    return u"SELECT COUNT(CASE WHEN OBJECTPROPERTY(id, 'ExecIsInsertTrigger') = 1 THEN 1 END) AS inserts,\n"
           u"COUNT(CASE WHEN OBJECTPROPERTY(id, 'ExecIsUpdateTrigger') = 1 THEN 1 END) AS updates\n"
           u"FROM sysobjects\n"
           u"WHERE type = 'TR' AND parent_obj = OBJECT_ID(:TABLE) AND OBJECTPROPERTY(id, 'ExecIsTriggerDisabled') = 0"_s;
}

QString describeFirstResultSql(const QString& database)
{
    // A system procedure called through a database runs in that database.
    const QString proc = database.isEmpty() ? u"sp_describe_first_result_set"_s
                                            : bracketIdent(database) + u".sys.sp_describe_first_result_set"_s;
    // The statement to describe travels as the value of :TSQL, so its quotes need no doubling.
    // Browse mode 1 makes the server name the source tables and columns too. isProcedureCall
    // recognises the text built here.
    return u"EXEC "_s + proc + u" @tsql = :TSQL, @params = NULL, @browse_information_mode = 1"_s;
}

int serverMajorVersion(const QString& versionText)
{
    const QString t = versionText.trimmed();
    // Reads the leading digits: "10.5" gives 10. A text that is empty or starts with something
    // else gives 0.
    qsizetype n = 0;
    while (n < t.size() && t[n].isDigit())
        ++n;
    return t.left(n).toInt();
}
