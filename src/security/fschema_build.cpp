#include "security/fschema_build.h"

using namespace Qt::StringLiterals;

namespace {

QStringList withGo(QStringList head, const QString& statement)
{
    head << statement << kGoItem;
    return head;
}

} // namespace

QStringList schemaCreateScript(const SchemaDef& def, const ScriptEnv& env)
{
    // Without an owner the server makes the creating user the owner; "AUTHORIZATION []"
    // would name a principal called "".
    const QString create = u"CREATE SCHEMA "_s + env.BracketRawName(def.name);
    return withGo(UseHead(env, def.database), def.owner.trimmed().isEmpty()
                                                  ? create
                                                  : create + u" AUTHORIZATION "_s + env.BracketRawName(def.owner));
}

QStringList schemaAlterScript(const SchemaDef& def, const ScriptEnv& env)
{
    if (def.owner.trimmed().isEmpty())
        return {};
    ScriptEnv shown = env;
    shown.sourceMode = smShow;
    return withGo(UseHead(shown, def.database), u"ALTER AUTHORIZATION ON SCHEMA::%1 TO %2"_s.arg(
                                                     env.BracketRawName(def.name), env.BracketRawName(def.owner)));
}

QStringList schemaDropScript(const SchemaDef& def, const ScriptEnv& env)
{
    return withGo(UseHead(env, def.database), u"DROP SCHEMA "_s + env.BracketRawName(def.name));
}

QString schemaDeleteStatement(const SchemaDef& def, const ScriptEnv& env)
{
    return u"USE %1 DROP SCHEMA %2"_s.arg(env.BracketRawName(def.database), env.BracketRawName(def.name));
}

std::optional<SchemaProblem> schemaInputProblem(const SchemaDef& def)
{
    if (def.database.trimmed().isEmpty())
        return SchemaProblem{SchemaField::Database, u"データベース名を入力して下さい。"_s};
    if (def.name.trimmed().isEmpty())
        return SchemaProblem{SchemaField::Name, u"名前を入力して下さい。"_s};
    return std::nullopt;
}
