#pragma once
// The script-name table of a server: which table it is (the script options keep one entry
// per server) and how its name reaches SQL. Every reader of the table goes through these,
// so a name typed by the user is never pasted into a statement as it stands.
#include <QString>
#include <QStringList>

#include <optional>

// The table entry of server in ScriptOption.NameTable (lines "server=table", the server
// matched exactly); empty when the server has none.
[[nodiscard]] QString NameTableEntry(const QString& server);
// Sets the entry of server to text, trimmed; a blank text removes that server's line and
// leaves the other servers' lines as they are.
void SetNameTableEntry(const QString& server, const QString& text);

// The parts of a table name as typed: one to three parts split at dots, each either plain or
// bracketed ("[a.b]", "]]" standing for "]"; a dot inside brackets does not split). Parts
// come back without brackets. nullopt for more than three parts, an empty part, a bracket
// left open or a stray bracket.
[[nodiscard]] std::optional<QStringList> SplitNameTableName(const QString& text);
// The table as SQL text: every part bracketed, joined by ".".
[[nodiscard]] QString NameTableSql(const QStringList& parts);
// The table as SQL text in database when its name names no database: a one-part name as
// [database]..[table] (resolved by schema as the name alone would be), a two-part name as
// [database].[schema].[table]; a three-part name, or an empty database, as NameTableSql.
[[nodiscard]] QString NameTableInDatabaseSql(const QStringList& parts, const QString& database);
// The statement that reads the table's rows.
[[nodiscard]] QString NameTableSelectSql(const QStringList& parts);
