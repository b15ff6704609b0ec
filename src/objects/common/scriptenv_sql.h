#pragma once
// What the definition windows' builders read besides the object itself: the source mode,
// the script and application options they use, the server, the connection's database,
// schema and server name, and a clock. Builders read no global; a caller that needs other
// option values passes an env holding them. The quoting, prefix, "use" head and script-item
// rules below are pure functions of it.
#include "core/qvsub_options.h"
#include "core/qvsub_prefix.h"
#include "shell/shell_sql.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The application options the builders read, under their Option names.
struct ScriptEnvOptions {
    bool UseLowerName = true;
    bool ShowStorageSource = true;
    bool DefaultAutoQuote = false;
    bool BackupData = true;
    int CrossLevel = 3;
    bool WhereAutoQuote = true;
    int Encoding = 2;   // the text-file encoding of script files (OptionEncoding)
    int TreeSort = 0;   // the object lists' tree order: 0 databases first, 1 kinds first
};

struct ScriptEnv {
    TSourceMode sourceMode = smShow;
    TScriptOption script;   // a copy: a caller may switch Drop off for one call
    ScriptEnvOptions option;
    ServerKind server;
    QString database;       // the connection's current database
    QString schema;         // the login's default schema
    QString serverName;
    std::function<QDateTime()> clock;   // empty: the system clock
    // Polled by long writes (a table's rows); true ends them early. The caller that holds the
    // Esc scope sets it; empty: never.
    std::function<bool()> cancelled;

    [[nodiscard]] QDateTime now() const;
    [[nodiscard]] bool cancelRequested() const { return cancelled && cancelled(); }

    // Text the user typed (a well-formed bracketed name stays as typed).
    [[nodiscard]] QString BracketName(const QString& name, bool force = false) const;
    // A name from the catalog or a model: a leading "[" is part of the name.
    [[nodiscard]] QString BracketRawName(const QString& name, bool force = false) const;
    // "use " + the bracketed (raw) database + CR LF; empty for an empty name.
    [[nodiscard]] QString Use(const QString& database) const;

    [[nodiscard]] NamePrefixContext prefixContext() const;
};

// An env from the program's options as they stand now: the one place that reads them.
[[nodiscard]] ScriptEnv ScriptEnvFromOptions(TSourceMode mode, const ServerKind& server, const QString& database,
                                             const QString& schema, const QString& serverName);
// The clock those envs carry (names made from the time, such as a re-created table's copy);
// tests fix it. An empty function: the system clock.
void SetScriptEnvClock(std::function<QDateTime()> clock);

// ---- prefixes of generated names (raw names; see core/qvsub_prefix) ------------------------
[[nodiscard]] QString GetSchemaPrefixEx(const ScriptEnv& env, const QString& schema, const QString& compareName);
[[nodiscard]] QString GetSchemaPrefix(const ScriptEnv& env, const QString& schema);
[[nodiscard]] QString GetDatabasePrefix(const ScriptEnv& env, const QString& database);
[[nodiscard]] QString GetNamePrefix(const ScriptEnv& env, const QString& name);

// ---- script items --------------------------------------------------------------------------
// A script is a list of items, each one line or several joined by CR LF; a "go" item ends a
// batch. Its text is the items joined by CR LF.
inline const QString kGoItem = QStringLiteral("go");

// The "use" head of a CREATE or DROP script for an object of `database`: one item, the use
// line and "go". A window building its own script (smShow) always writes it, on Azure SQL
// Database too; script output (smText) follows the script option Database: 0 always but on
// Azure, 1 only when the trimmed database differs from the connection's and not on Azure,
// any other value never. No head for an empty database.
[[nodiscard]] QStringList UseHead(const ScriptEnv& env, const QString& database);

[[nodiscard]] QString ScriptText(const QStringList& items);
// The lines of the items, each item split at its CR LF.
[[nodiscard]] QStringList ScriptLines(const QStringList& items);
// With the env's script option NullLine on, drops the lines that are exactly empty.
void RemoveBlankLines(QStringList& lines, const ScriptEnv& env);
