/*
 * Gathers the options, server and connection data that script builders need into one ScriptEnv,
 * and applies its quoting, prefix and "use" rules. ScriptEnvFromOptions copies the global options
 * once, so a later change to them does not reach an env already made. The prefix functions all go
 * through prefixContext, which hands the env's settings to the core prefix rules. Script items
 * stay a list until ScriptText joins them or ScriptLines splits them.
 */
#include "objects/common/scriptenv_sql.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

QDateTime ScriptEnv::now() const
{
    return clock ? clock() : QDateTime::currentDateTime();
}

QString ScriptEnv::BracketName(const QString& name, bool force) const
{
    return BracketIdentifier(name, {force || option.UseLowerName, false});
}

QString ScriptEnv::BracketRawName(const QString& name, bool force) const
{
    return BracketIdentifier(name, {force || option.UseLowerName, true});
}

QString ScriptEnv::Use(const QString& database) const
{
    // The leading :: is required: a plain Use would find this member, which takes no bracket rule.
    return ::Use(database, BracketRule{option.UseLowerName, true});
}

NamePrefixContext ScriptEnv::prefixContext() const
{
    return PrefixContextOf(sourceMode, script, server.azure, schema, database, option.UseLowerName);
}

namespace {

std::function<QDateTime()>& programClock()
{
    // A local static is built at first use, so a caller may set the clock during start-up without
    // depending on initialization order.
    static std::function<QDateTime()> clock;
    return clock;
}

} // namespace

void SetScriptEnvClock(std::function<QDateTime()> clock)
{
    programClock() = std::move(clock);
}

ScriptEnv ScriptEnvFromOptions(TSourceMode mode, const ServerKind& server, const QString& database,
                               const QString& schema, const QString& serverName)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.script = ScriptOption;
    env.option.UseLowerName = Option.UseLowerName;
    env.option.ShowStorageSource = Option.ShowStorageSource;
    env.option.DefaultAutoQuote = Option.DefaultAutoQuote;
    env.option.BackupData = Option.BackupData;
    env.option.CrossLevel = Option.CrossLevel;
    env.option.WhereAutoQuote = Option.WhereAutoQuote;
    env.option.Encoding = Option.Encoding;
    env.option.TreeSort = Option.TreeSort;
    env.server = server;
    env.database = database;
    env.schema = schema;
    env.serverName = serverName;
    // Copied by value: SetScriptEnvClock affects only envs built after it.
    env.clock = programClock();
    return env;
}

QString GetSchemaPrefixEx(const ScriptEnv& env, const QString& schema, const QString& compareName)
{
    return SchemaPrefix(schema, compareName, env.prefixContext());
}

QString GetSchemaPrefix(const ScriptEnv& env, const QString& schema)
{
    return GetSchemaPrefixEx(env, schema, schema);
}

QString GetDatabasePrefix(const ScriptEnv& env, const QString& database)
{
    return DatabasePrefix(database, database, env.prefixContext());
}

QString GetNamePrefix(const ScriptEnv& env, const QString& name)
{
    return NamePrefix(name, env.option.UseLowerName);
}

QStringList UseHead(const ScriptEnv& env, const QString& database)
{
    bool written = true;
    if (env.sourceMode == smText) {
        switch (env.script.Database) {
        case 0:
            written = !env.server.azure;
            break;
        case 1:
            // The comparison ignores outer blanks but not case: "Sales " against "Sales" writes no
            // head, "sales" against "Sales" does.
            written = !env.server.azure && database.trimmed() != env.database.trimmed();
            break;
        default:
            written = false;
        }
    }
    if (!written || database.trimmed().isEmpty())
        return {};
    // Use already ends in CR LF, so adding "go" makes one item of two lines.
    return {env.Use(database) + kGoItem};
}

QString ScriptText(const QStringList& items)
{
    // No CR LF follows the last item, unlike WriteScriptItems, which ends each line with one.
    return items.join(u"\r\n"_s);
}

QStringList ScriptLines(const QStringList& items)
{
    // Empty pieces are kept: "a\r\n" becomes "a" and an empty line, which RemoveBlankLines may
    // drop later.
    QStringList lines;
    lines.reserve(items.size());
    for (const QString& item : items) {
        // Most items are one line: share them rather than copy them through split().
        if (item.contains(u"\r\n"_s))
            lines += item.split(u"\r\n"_s);
        else
            lines << item;
    }
    return lines;
}

void RemoveBlankLines(QStringList& lines, const ScriptEnv& env)
{
    ::RemoveBlankLines(lines, env.script.NullLine);
}
