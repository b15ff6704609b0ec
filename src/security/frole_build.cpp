/*
 * Turns a RoleDef into T-SQL: the create, alter and drop scripts, the single delete statement and
 * the input check. Nothing here reads the database; the server's version and the quoting come from
 * the ScriptEnv. The three scripts collect their statements in a RoleStatements, which adds the
 * database head and the separators, while small helpers choose the syntax by mode and version. An
 * alter script needs two definitions, the current one and the one loaded before the edits.
 */
#include "security/frole_build.h"

#include "core/qvsub_text.h"
#include "security/secform_sql.h"

using namespace Qt::StringLiterals;

namespace {

// Statements after the head of the role's database, written before the first one.
class RoleStatements {
public:
    RoleStatements(const RoleDef& def, const ScriptEnv& env) : m_def(def), m_env(env) {}
    // The head waits for the first statement, so a script without changes stays empty instead of
    // holding a lone head. Statements A and B of a database role become head, A, go, B, go.
    void add(const QString& statement)
    {
        if (m_items.isEmpty() && m_def.mode != RoleMode::Server)
            m_items << UseHead(m_env, m_def.database);
        m_items << statement << kGoItem;
    }
    // Moves the items out, so the builder is finished after this call.
    QStringList take() { return std::move(m_items); }

private:
    // Held by reference: the definition and the environment must outlive the builder.
    const RoleDef& m_def;
    const ScriptEnv& m_env;
    QStringList m_items;
};

QString memberStatement(const RoleDef& def, const RoleMember& m, bool add, const ScriptEnv& env)
{
    const QString role = env.BracketRawName(def.name);
    const QString member = env.BracketRawName(m.name);
    // The two procedure families take their arguments in opposite order: the server one wants the
    // login first, the database one the role first.
    if (def.mode == RoleMode::Server)
        return (add ? u"EXEC sp_addsrvrolemember "_s : u"EXEC sp_dropsrvrolemember "_s) + member + u", "_s + role;
    return (add ? u"EXEC sp_addrolemember "_s : u"EXEC sp_droprolemember "_s) + role + u", "_s + member;
}


QString dropStatement(const RoleDef& def, const ScriptEnv& env)
{
    const QString role = env.BracketRawName(def.name);
    if (def.mode == RoleMode::Server)
        return u"DROP SERVER ROLE "_s + role;
    return (env.server.version < 9 ? u"EXEC sp_droprole "_s : u"DROP ROLE "_s) + role;
}

// The role's own statement; without an owner the server makes the creating user the owner
// ("AUTHORIZATION []" would name a principal called "").
QString createStatement(const RoleDef& def, const ScriptEnv& env)
{
    const QString role = env.BracketRawName(def.name);
    const bool owned = !def.owner.trimmed().isEmpty();
    // The second argument of sp_addrole is the owner, the counterpart of AUTHORIZATION.
    if (env.server.version < 9)
        return u"EXEC sp_addrole "_s + role + (owned ? u", "_s + env.BracketRawName(def.owner) : QString());
    return u"CREATE ROLE "_s + role + (owned ? u" AUTHORIZATION "_s + env.BracketRawName(def.owner) : QString());
}

} // namespace

QStringList roleCreateScript(const RoleDef& def, const ScriptEnv& env)
{
    RoleStatements out(def, env);
    // The role comes first because the member and schema statements after it name it. A fixed or
    // server role gets no such statement, only its members and schemas.
    if (def.mode == RoleMode::User)
        out.add(createStatement(def, env));
    for (const RoleMember& m : def.members) {
        if (m.member)
            out.add(memberStatement(def, m, true, env));
    }
    if (def.mode != RoleMode::Server && def.schemasShown && env.server.version >= 9) {
        for (const RoleSchema& s : def.schemas) {
            if (s.owned)
                out.add(SchemaOwnershipStatement(s.name, def.name, env));
        }
    }
    return out.take();
}

QStringList roleAlterScript(const RoleDef& def, const RoleDef& loaded, const ScriptEnv& env)
{
    RoleStatements out(def, env);
    for (const RoleMember& m : def.members) {
        for (const RoleMember& was : loaded.members) {
            // Entries are matched by name, not position, and one without a counterpart in the
            // loaded role gives nothing. A member loaded unticked and now ticked is added, the
            // reverse is dropped.
            if (was.name == m.name && was.member != m.member)
                out.add(memberStatement(def, m, m.member, env));
        }
    }
    if (def.mode != RoleMode::Server && def.schemasShown && env.server.version >= 9) {
        for (const RoleSchema& s : def.schemas) {
            for (const RoleSchema& was : loaded.schemas) {
                // A schema cannot be without an owner, so an untick has to name a new one.
                if (was.name == s.name && was.owned != s.owned)
                    out.add(SchemaOwnershipStatement(s.name, s.owned ? def.name : u"dbo"_s, env));
            }
        }
    }
    return out.take();
}

QStringList roleDropScript(const RoleDef& def, const ScriptEnv& env)
{
    // Server roles of one's own came with version 11; the fixed ones cannot be dropped.
    if (def.mode == RoleMode::Server && env.server.version < 11)
        return {};
    RoleStatements out(def, env);
    out.add(dropStatement(def, env));
    return out.take();
}

QString roleDeleteStatement(const RoleDef& def, const ScriptEnv& env)
{
    // One string rather than script items, so the use line and the drop go out together.
    return env.Use(def.database) + u' ' + dropStatement(def, env);
}

std::optional<RoleProblem> roleInputProblem(const RoleDef& def, bool isNew)
{
    if (def.mode != RoleMode::Server) {
        if (def.database.trimmed().isEmpty())
            return RoleProblem{RoleField::Database, u"データベース名を入力して下さい。"_s};
        // An existing role may have no owner here. An owner of blanks alone also passes, and
        // createStatement then leaves the owner out.
        if (isNew && def.owner.isEmpty())
            return RoleProblem{RoleField::Owner, u"スキーマ名を入力して下さい。"_s};
    }
    if (def.name.trimmed().isEmpty())
        return RoleProblem{RoleField::Name, u"名前を入力して下さい。"_s};
    return std::nullopt;
}
