#pragma once
// The steps of code assist that need no server: the catalog query texts, the reading of the
// dotted name before the caret, and the choice of list from what each part names.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Query texts. ":NAME", ":OWNER", ":TABLENAME" and ":TableNae" are parameters; NAME, OWNER
// and the table name are bound in upper case. A database argument becomes a leading use
// line (none for an empty name). Servers before version 9 (isOld) have no schemas: owners
// are users there.
[[nodiscard]] QString codeAssistEditionSql();
[[nodiscard]] QString codeAssistCurrentDatabaseSql();
[[nodiscard]] QString codeAssistUseSql(const QString& database);
[[nodiscard]] QString codeAssistDatabaseLookupSql(bool azure);
[[nodiscard]] QString codeAssistTableLookupSql(const QString& database, bool isOld);
[[nodiscard]] QString codeAssistSynonymLookupSql(const QString& database);
[[nodiscard]] QString codeAssistSchemaLookupSql(const QString& database, bool isOld);
// Runs in the database the schema lookup before it switched to.
[[nodiscard]] QString codeAssistRoutineLookupSql(bool isOld);
[[nodiscard]] QString codeAssistSchemasSql(const QString& database, bool isOld);
// Not sent on Azure, where the session's own database is the only one code assist can read.
[[nodiscard]] QString codeAssistDatabasesSql();
[[nodiscard]] QString codeAssistObjectsSql(const QString& database, bool isOld, bool azure);
[[nodiscard]] QString codeAssistColumnsSql(const QString& database);
// Its two parameters are set by position: owner, then table.
[[nodiscard]] QString codeAssistPrimaryKeySql(const QString& database, bool azure);

// The dotted name before the caret, cut into parts.
struct CodeAssistToken {
    QStringList parts;           // as written, empty ones given their defaults
    bool hasPrefix = false;      // the last part is being typed
    bool listDatabases = false;  // the object list starts with the databases
    bool listSchemas = false;    // ... and the schemas of the database
};

// None when the name has more than four parts or four empty ones. A dot inside [ ] or " "
// belongs to the part.
[[nodiscard]] std::optional<CodeAssistToken> codeAssistToken(const QString& token, const QString& dataBase,
                                                             const QString& schema);

// text cut at the dots outside [ ] and " "; the parts keep their quotes.
[[nodiscard]] QStringList splitDottedName(const QString& text);
// A part without its trailing ";" and its quotes: "[a]]b]" and "\"a\"\"b\"" read a]b and
// a"b; an unclosed quote takes the rest.
[[nodiscard]] QString normalizeCodeAssistPart(const QString& part);

enum class CodeAssistKind { Database, Table, Synonym, Alias, Schema, Routine, Prefix };
enum class CodeAssistListKind { None, Schemas, Objects, Columns };

// Which list a sequence of part kinds asks for.
[[nodiscard]] CodeAssistListKind codeAssistListOf(const std::vector<CodeAssistKind>& kinds);

struct CodeAssistObjectName {
    QString database;
    QString owner;
    QString table;
};

// A table name of one to three parts (database, owner, table, each unquoted), as an alias
// in the editor's text or a synonym's base object names it; missing leading parts take the
// defaults. A name of more parts keeps its last three.
[[nodiscard]] CodeAssistObjectName splitCodeAssistObject(const QString& text, const QString& defaultDatabase,
                                                         const QString& defaultOwner);

// A column's type as the column list shows it: int, nvarchar(max), decimal(10,2).
[[nodiscard]] QString codeAssistColumnType(const QString& dataType, const QString& maxLength,
                                           const QString& precision, const QString& scale, bool isOld);
