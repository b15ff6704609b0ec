#pragma once
// The schema and database parts that a window puts before the names of generated SQL. The
// rules read only their arguments, so script builders and windows share them. The names
// are raw (from the catalog or a model): a leading "[" is part of the name.
#include <QString>

// How a window was built: to show an object read from the server (every prefix written),
// or only to produce script text (prefixes follow the script options).
enum TSourceMode { smShow, smText };

// What the prefix rules read besides the name.
struct NamePrefixContext {
    TSourceMode sourceMode = smShow;
    // The script options Owner and Database: 0 always, 1 when the name differs from the
    // connection's current schema or database, 2 when it differs from the name compared
    // with, anything else never.
    int ownerOption = 0;
    int databaseOption = 0;
    // Azure SQL Database runs a script in one database only: scripts never name one.
    bool azure = false;
    QString currentSchema;
    QString currentDatabase;
    // The option UseLowerName: every name bracketed.
    bool useLowerName = false;
};

struct TScriptOption;
// The context of a source mode, the script options Owner and Database, and the connection.
[[nodiscard]] NamePrefixContext PrefixContextOf(TSourceMode mode, const TScriptOption& script, bool azure,
                                                const QString& currentSchema, const QString& currentDatabase,
                                                bool useLowerName);

// The bracketed name + "."; empty for a name that is blank after trimming. Without
// useLowerName the option is read from Option.
[[nodiscard]] QString NamePrefix(const QString& name);
[[nodiscard]] QString NamePrefix(const QString& name, bool useLowerName);
// The schema part of a two- or three-part name. Comparisons are exact, on trimmed texts.
[[nodiscard]] QString SchemaPrefix(const QString& schema, const QString& compareName, const NamePrefixContext& context);
// The database part of a three-part name, by the same rules (never in script text on Azure).
[[nodiscard]] QString DatabasePrefix(const QString& database, const QString& compareName,
                                     const NamePrefixContext& context);
