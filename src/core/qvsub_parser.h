#pragma once
// A small, forgiving reader of SQL statements: it finds the kind of statement and drops the
// tables, aliases, select items and condition tokens it meets into caller-supplied lists.
// It builds no syntax tree; code assist, the INSERT-script export, the query builder and
// the index adviser read its lists.
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

enum TqvSQLType { sqltNone, sqltSelect, sqltInsert, sqltUpdate, sqltDelete, sqltCreateView };

struct TqvParseItem {
    QString FObjectName;
    QString FAlias;
};

// Pairs of (object name, alias). Accessors and Delete throw std::out_of_range for an
// index outside 0 .. Count() - 1.
class TqvParseList {
public:
    int Add(const QString& objectName, const QString& alias);
    // index must lie in 0 .. Count(); it is not tested.
    void Insert(int index, const QString& objectName, const QString& alias);
    void Delete(int index);
    // Frees the items and the capacity; an empty list keeps its capacity.
    void Clear();
    [[nodiscard]] int IndexOf(const QString& objectName, const QString& alias) const;

    [[nodiscard]] QString ObjectName(int index) const;
    [[nodiscard]] QString Alias(int index) const;
    void SetObjectName(int index, const QString& value);
    void SetAlias(int index, const QString& value);

    [[nodiscard]] int Count() const { return int(m_items.size()); }
    [[nodiscard]] int Capacity() const { return m_capacity; }

private:
    const TqvParseItem& at(int index) const;
    TqvParseItem& at(int index);

    std::vector<TqvParseItem> m_items;
    int m_capacity = 0;   // grows in the same steps whatever the vector does
};

// Raised by ParseSQL; its message is the text the caller handed in (empty in lenient mode).
class ESQLParseError : public std::runtime_error {
public:
    explicit ESQLParseError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Removes remark lines ("REM", "REMARK", blank) at both ends, trims every line and deletes
// "--" and "/* */" comments outside literals and quoted names. With cutAtSemicolon the text
// ends before the first ";" outside them and every later line is deleted.
void StripSQLComments(QStringList& lines, bool cutAtSemicolon);

// The position of the first space of text outside brackets and double quotes, where a
// "table alias" item is cut; -1 when there is none. A doubled "]]" or """" stays inside.
[[nodiscard]] qsizetype FirstBlankOutsideQuotes(QStringView text);

// Parses sql and appends what it finds to the six lists (they are never cleared here).
// A non-empty errorMessage makes the parse strict and is the message of every
// ESQLParseError; an empty one makes it lenient: blanks, commas and operators count at every
// parenthesis depth, an open "(" at the end is accepted and further statements are read
// into the same lists. A name in brackets ("[my schema].[a]]b]") is one word: its blanks,
// dots and operators are part of it. Returns the kind of the first statement, sqltNone when
// the text holds no statement word.
TqvSQLType ParseSQL(const QString& sql, TqvParseList& items, TqvParseList& tables, TqvParseList& orderBy,
                    QStringList& where, QStringList& groupBy, QStringList& having, const QString& errorMessage,
                    QString& viewName);

// True when sql is one statement that only reads: a SELECT, or a WITH whose statement is a
// SELECT, with no INTO and nothing after it but semicolons, blanks and comments, taking no
// sequence's NEXT VALUE FOR and handing no text to another server (OPENQUERY, OPENROWSET,
// OPENDATASOURCE). A result of such a statement can be read again (sorted by the server,
// re-read before an export) without running anything the user ran once; a batch, an EXEC,
// a write or a sequence's next value cannot.
[[nodiscard]] bool IsSingleReadingSelect(const QString& sql);

// True when a batch is nothing but COMMIT statements (COMMIT, COMMIT TRAN|TRANSACTION|WORK with
// an optional name, each perhaps under IF @@TRANCOUNT > 0), with blanks, comments and
// semicolons between: the only batch that, ending a transaction without an error, can only
// have committed it. Any other statement may end it by a rollback whose error it swallowed
// (TRY ... CATCH around a trigger's ROLLBACK), whatever COMMIT it holds as well.
[[nodiscard]] bool OnlyCommits(const QString& sql);

// True when " ORDER BY n" may follow sql (its trailing semicolons taken off), the server
// takes the clause and returns the same rows: nothing at the top level of the statement
// stands where the clause would have to come first, and no TOP of its own picks its rows
// before the clause would order them. That is its own ORDER BY, an OPTION, a FOR clause
// (XML, JSON, BROWSE; FOR SYSTEM_TIME belongs to a table and does not count), COMPUTE, a
// statement after a semicolon, a TOP, or a NEXT VALUE FOR anywhere (a sequence refuses an
// ORDER BY in its query).
// Words in literals, quoted names and comments are none of these, and an ORDER BY in
// parentheses (a subquery, OVER (...), a derived table's TOP) leaves the statement free. A
// set operator's ORDER BY n sorts the combined result, so a UNION, EXCEPT or INTERSECT takes
// it too. False for unbalanced parentheses.
[[nodiscard]] bool CanAppendOrderBy(const QString& sql);
// Where a clause appended to sql goes: after its last token when semicolons end it (they go,
// and so do the comments and blank lines after them, which would keep the clause out of the
// statement); sql.size() when none does.
[[nodiscard]] qsizetype OrderByInsertPoint(const QString& sql);
