#include "security/fuser_build.h"

#include "core/qvsub_text.h"
#include "security/secform_sql.h"

using namespace Qt::StringLiterals;

namespace {

class UserStatements {
public:
    UserStatements(const UserDef& def, const ScriptEnv& env) : m_def(def), m_env(env) {}
    void add(const QString& statement)
    {
        if (m_items.isEmpty())
            m_items << UseHead(m_env, m_def.database);
        m_items << statement << kGoItem;
    }
    QStringList take() { return std::move(m_items); }

private:
    const UserDef& m_def;
    const ScriptEnv& m_env;
    QStringList m_items;
};



} // namespace

QStringList userCreateScript(const UserDef& def, const ScriptEnv& env)
{
    UserStatements out(def, env);
    const QString name = env.BracketRawName(def.name);
    const bool v9 = env.server.version >= 9;
    if (!(def.existing && IsFixedUser(def.name))) {
        if (!v9) {
            out.add(u"EXEC sp_grantdbaccess "_s + env.BracketRawName(def.login) + u", "_s + name);
        } else {
            const QString schema = def.defaultSchema.trimmed();
            out.add(u"CREATE USER "_s + name + u" FOR LOGIN "_s + env.BracketRawName(def.login)
                    + (schema.isEmpty() ? QString() : u" WITH DEFAULT_SCHEMA = "_s + env.BracketRawName(schema)));
        }
    }
    if (v9) {
        for (const RoleSchema& s : def.schemas) {
            if (s.owned)
                out.add(SchemaOwnershipStatement(s.name, def.name, env));
        }
    }
    return out.take();
}

QStringList userAlterScript(const UserDef& def, const UserDef& loaded, const ScriptEnv& env)
{
    UserStatements out(def, env);
    const QString name = env.BracketRawName(def.name);
    if (def.loginEditable()) {
        // sp_change_users_login is gone from Azure SQL Database; ALTER USER maps a login
        // from version 10 on.
        if (env.server.azure || env.server.version >= 10)
            out.add(u"ALTER USER "_s + name + u" WITH LOGIN = "_s + env.BracketRawName(def.login));
        else
            out.add(u"EXEC sp_change_users_login N'update_one', "_s + NLiteral(def.name) + u", "_s + NLiteral(def.login));
    }
    if (env.server.version >= 9) {
        const QString schema = def.defaultSchema.trimmed();
        if (def.defaultSchemaEditable() && !schema.isEmpty())
            out.add(u"ALTER USER "_s + name + u" WITH DEFAULT_SCHEMA = "_s + env.BracketRawName(schema));
        for (const RoleSchema& s : def.schemas) {
            for (const RoleSchema& was : loaded.schemas) {
                if (was.name == s.name && was.owned != s.owned)
                    out.add(SchemaOwnershipStatement(s.name, s.owned ? def.name : u"dbo"_s, env));
            }
        }
    }
    return out.take();
}

QStringList userDropScript(const UserDef& def, const ScriptEnv& env)
{
    UserStatements out(def, env);
    out.add((env.server.version < 9 ? u"EXEC sp_revokedbaccess "_s : u"DROP USER "_s) + env.BracketRawName(def.name));
    return out.take();
}

QString userDeleteStatement(const UserDef& def, const ScriptEnv& env)
{
    return env.Use(def.database) + (env.server.version < 9 ? u" EXEC sp_revokedbaccess "_s : u" DROP USER "_s)
        + env.BracketRawName(def.name);
}

std::optional<UserProblem> userInputProblem(const UserDef& def)
{
    if (def.database.trimmed().isEmpty())
        return UserProblem{UserField::Database, u"データベース名を入力して下さい。"_s};
    if (def.name.trimmed().isEmpty())
        return UserProblem{UserField::Name, u"名前を入力して下さい。"_s};
    if (def.login.trimmed().isEmpty() && !LoginNotNeeded(def.name.trimmed()))
        return UserProblem{UserField::Login, u"ログイン名を入力して下さい。"_s};
    return std::nullopt;
}
