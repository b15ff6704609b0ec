#pragma once
// Reading SQL text without a server: parameter markers, statement kind, "use" lines.
#include "platform/db/dbtypes.h"

#include <QString>
#include <QStringList>

#include <vector>

// A statement with its :NAME markers replaced by ODBC "?" markers.
struct ParsedSql {
    QString text;                 // what goes to the driver
    QStringList names;            // distinct parameter names in order of first appearance
    std::vector<int> markerParam; // for each "?" in order: index into names
};

// Finds :NAME markers outside string literals, quoted and bracketed names and comments.
// "::" is never a marker (it is T-SQL's old function-call syntax).
ParsedSql parseParamMarkers(const QString& sql);

// Judges the statement kind from the first keyword after comments and blanks.
StatementKind statementKind(const QString& sql);

// A statement that runs one procedure: an EXECUTE of a procedure (not of a string) or an
// ODBC call ("{call p(?)}", "{? = call p(?)}"). Its answer is a procedure's answer.
bool isProcedureCall(const QString& sql);

// The table of a plain single-table SELECT ("[dbo].[T]", each part bracketed), leading "use"
// lines allowed; empty for joins, several tables, unions, grouping, a table function or a
// FOR XML or FOR JSON, whose result is one composed text.
QString singleTableOf(const QString& sql);
// The statement ends in FOR XML or FOR JSON: its rows are one text the server composed, of
// which no cell is a column's value.
bool composesText(const QString& sql);

// One item of a SELECT's column list: a column of the FROM table (its name there, whatever
// the item's label), a star, or anything else (an expression, a literal, a variable).
struct SelectItem {
    enum Kind { Column, Star, Expression } kind = Expression;
    QString column;
};
// The column list of a SELECT read from its text ("use" lines allowed); empty when the text
// is no SELECT with a FROM.
std::vector<SelectItem> selectListOf(const QString& sql);

// An identifier in brackets, "]" doubled: the only way this layer writes a name into SQL.
QString bracketIdent(const QString& name);

// Primary-key columns, in key order, of the table whose bracketed name (with its database) is
// bound to :TABLE, read from the catalog of `database`: for a table outside the session's
// current database, which the driver's primary-key call does not reach. Version 9 on reads
// sys.indexes and sys.index_columns, older servers sysindexes and sysindexkeys.
QString keyColumnsSqlV9(const QString& database);
QString keyColumnsSqlV8(const QString& database);
QString keyColumnsSql(const QString& database, int majorVersion);
// How many enabled triggers of the table bound to :TABLE fire on an insert and on an update:
// one row of two counts, "inserts" and "updates". Version 9 on reads sys.triggers of
// `database` (the session's own when empty); older servers read sysobjects of the session's
// own database, since OBJECTPROPERTY answers for that database only.
QString enabledTriggersSqlV9(const QString& database);
QString enabledTriggersSqlV8();
// The server's description of a statement's first result, whose text is bound to :TSQL, with
// the table and column each result column comes from (SQL Server 2012 and later); run in
// `database` when one is given, else in the session's own.
QString describeFirstResultSql(const QString& database = QString());
// The major version of a server's version text ("13.00.4001" gives 13); 0 when none.
int serverMajorVersion(const QString& versionText);

// Runs of white space become one blank; leading and trailing white space goes.
QString normalizeSql(const QString& sql);

// Leading "use <db>" lines of a statement: the databases in order and the rest of the text.
struct UseSplit {
    QStringList databases;
    QString rest;
};
UseSplit splitUseLines(const QString& sql);
