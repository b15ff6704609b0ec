#pragma once
// The catalog query that lists one side's objects for the comparison window: one row per
// object with its type letters, name, schema and parent (an index's table, else NULL).
#include "shell/shell_sql.h"

#include <QString>
#include <QStringList>

#include <array>

// The comparison's object kinds, in the order their parts stand in the query.
enum class CompPart { Table, Index, View, Proc, Func, Trigger, Synonym, Sequence };
inline constexpr int kCompPartCount = 8;
// Which kinds take part: the type buttons that are down, enabled or not.
using CompParts = std::array<bool, kCompPartCount>;

// The schema box's text for every schema of the database.
[[nodiscard]] QString AllSchemasText();   // "(全て)"

struct CompareQueryInput {
    ServerKind server;        // the side's own connection
    QString database;
    QString schema;           // a schema, or AllSchemasText()
    CompParts parts{};        // none down: every kind
    bool showSysObj = false;
    int side = 1;             // 1 or 2
    bool useLowerName = false;
};

// The query's lines: the side's "use" line, the kinds' parts joined by "union all", and the
// order by type letters, name and schema. The Azure, 9-and-later or older form of each part
// follows the side's own connection. Identifiers are quoted and the schema is a literal.
[[nodiscard]] QStringList compareObjectsSql(const CompareQueryInput& in);
// The lines as one statement, each ended by CR LF.
[[nodiscard]] QString compareObjectsText(const CompareQueryInput& in);
