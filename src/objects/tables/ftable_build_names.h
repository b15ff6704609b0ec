#pragma once
// What the table builders share: the table's name forms, the comment statements, the
// column clauses' pieces and the snapshot of a loaded column.
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/ftable_model.h"

#include <QString>

// The table's name forms and its extended-property statements (level "user" when the
// server reports a version below 9, "schema" otherwise).
struct TableNames {
    TableNames(const ScriptEnv& env, const QString& database, const QString& schema, const QString& table);

    QString prefixed;    // the schema prefix of the script options, then the table
    QString qualified;   // schema "." table
    QString threePart;   // database "." schema "." table
    QString schema;      // raw
    QString table;       // raw
    QString level;

    [[nodiscard]] QString dropComment(const QString& column = QString()) const;
    [[nodiscard]] QString addComment(const QString& comment, const QString& column = QString(),
                                     const QString& separator = QStringLiteral(", ")) const;
    [[nodiscard]] QString updateComment(const QString& comment, const QString& column,
                                        const QString& separator) const;

private:
    [[nodiscard]] QString objectArgs(const QString& column) const;
};

// The snapshot of an edited column: the loaded column at its loaded position; none for a
// column added in the window.
[[nodiscard]] const TableColumn* loadedColumn(const TableDef& loaded, const TableColumn& column);
// Masks exist from version 13, not on Azure.
[[nodiscard]] bool masksWritten(const ScriptEnv& env);
// Whether a default cell holds an identity ("IDENTITY(1, 1)", any case).
[[nodiscard]] bool isIdentityClause(const QString& value);
// " DEFAULT [N]value", or " " + an identity clause.
[[nodiscard]] QString defaultClause(const QString& value, const QString& dataType);
// The storage clause, or "" (Azure; script output without the Filegroup option).
[[nodiscard]] QString storageClause(const TableDef& table, const ScriptEnv& env);
// The quoted key columns in grid order joined by ", ".
[[nodiscard]] QString keyList(const TableDef& table, const ScriptEnv& env);
// A computed column's expression in the one pair of parentheses the server wraps it in;
// one it cannot read stays empty in them, so that the statement fails rather than create a
// stored column.
[[nodiscard]] QString computedExpression(const QString& definition);
// The type as a column definition writes it: "nvarchar(20)", "decimal(10,2)", a typed xml
// column's "xml(CONTENT [s].[coll])".
[[nodiscard]] QString columnTypeText(const TableColumn& c, const ScriptEnv& env);
// The column clause of CREATE TABLE with its trailing comma, with what makes the column
// what it is (computed, FILESTREAM, SPARSE, the column set, NOT FOR REPLICATION,
// ROWGUIDCOL); with periods, the temporal page's start and end columns get their GENERATED
// ALWAYS clause.
[[nodiscard]] QString tableColumnClause(const TableDef& t, const TableColumn& c, const ScriptEnv& env, bool periods);
// Whether the column is a period column of a table that is not system-versioned, written
// GENERATED ALWAYS inside CREATE TABLE with the period.
[[nodiscard]] bool inlinePeriod(const TableDef& t, const TableColumn& c);
// A column name quoted and padded on the right to 31 characters.
[[nodiscard]] QString paddedName(const ScriptEnv& env, const QString& name);
