/*
 * Turns a LoginDef into the T-SQL that creates, alters or drops a server login, and holds the
 * input checks and control states that go with editing one. The builders collect statements and
 * kGoItem separators in one list and branch on before9(), since older servers take system
 * procedures where newer ones take LOGIN and USER statements. The alter builder also needs the
 * LoginDef as it was loaded, to find what changed. Nothing here opens a connection or keeps state
 * between calls.
 */
#include "security/flogin_build.h"

#include "core/qvsub_text.h"
#include "security/secform_sql.h"

using namespace Qt::StringLiterals;

namespace {


QString onOff(bool on)
{
    return on ? u"ON"_s : u"OFF"_s;
}

bool before9(const ScriptEnv& env)
{
    return env.server.version < 9;
}

// The option lines of CREATE and ALTER LOGIN after the password line (the first takes the
// prefix: "    " or "    ,").
void defaultLines(QStringList& lines, const LoginDef& def, const ScriptEnv& env, QString prefix)
{
    if (env.server.azure)
        return;
    // Only the first option added takes the caller's prefix; after that, prefix is the comma form.
    // A Windows login with just a language gives "    DEFAULT_LANGUAGE = [French]" with no comma,
    // while after a password line the same option starts with one.
    const auto add = [&](const QString& option) {
        lines << prefix + option;
        prefix = u"    ,"_s;
    };
    // A blank box leaves the server's setting: "DEFAULT_DATABASE = []" names no database and
    // the server refuses the statement.
    if (!def.defaultDatabase.isEmpty())
        add(u"DEFAULT_DATABASE = "_s + env.BracketRawName(def.defaultDatabase));
    if (!def.language.isEmpty())
        add(u"DEFAULT_LANGUAGE = "_s + env.BracketRawName(def.language));
    if (def.sqlAuth()) {
        add(u"CHECK_POLICY     = "_s + onOff(def.checkPolicy));
        add(u"CHECK_EXPIRATION = "_s + onOff(def.checkExpiration));
    }
}

void mappingCreate(QStringList& items, const LoginMapping& row, const QString& name, const ScriptEnv& env)
{
    if (before9(env))
        items << u"EXEC sp_grantdbaccess "_s + name + u", "_s + env.BracketRawName(row.user);
    else
        items << u"CREATE USER "_s + env.BracketRawName(row.user) + u" FOR LOGIN "_s + name + u" WITH DEFAULT_SCHEMA = "_s
                + env.BracketRawName(row.schema);
    items << kGoItem;
}

QString revokeAccess(const LoginMapping& row, const ScriptEnv& env)
{
    return before9(env) ? u"EXEC sp_revokedbaccess "_s + env.BracketRawName(row.user)
                        : u"DROP USER "_s + env.BracketRawName(row.user);
}

} // namespace

LoginScript loginCreateScript(const LoginDef& def, const ScriptEnv& env)
{
    LoginScript out;
    QStringList& items = out.items;
    const QString name = env.BracketRawName(def.name);
    const QString password = def.existing ? QString() : NLiteral(def.password1);
    if (!before9(env)) {
        QStringList options;
        QString prefix = u"    "_s;
        if (def.sqlAuth()) {
            // An existing login's password is not known, so the request comment takes its place
            // and secrets stays empty; only a real literal is recorded there.
            options << u"    PASSWORD = "_s + (def.existing ? kPasswordRequest : password);
            if (!def.existing)
                out.secrets << password;
            prefix = u"    ,"_s;
        }
        defaultLines(options, def, env, prefix);
        const QString head = u"CREATE LOGIN "_s + name + (def.sqlAuth() ? QString() : u" FROM WINDOWS"_s);
        items << (options.isEmpty() ? head : head + u" WITH"_s) << options << kGoItem;
        if (def.denied)
            items << u"ALTER LOGIN "_s + name + u" DISABLE"_s << kGoItem;
    } else if (def.sqlAuth()) {
        // sp_addlogin takes its arguments by position: name, password, default database, language.
        // sourcePasswordBlank relies on the password being second. The denied mark is not read on
        // this branch.
        items << u"EXEC sp_addlogin "_s + NLiteral(def.name) + u", "_s + (def.existing ? kPasswordRequest : password)
                + u", "_s + NLiteral(def.defaultDatabase) + u", "_s + NLiteral(def.language)
              << kGoItem;
        if (!def.existing)
            out.secrets << password;
    } else {
        items << (def.denied ? u"EXEC sp_denylogin "_s : u"EXEC sp_grantlogin "_s) + name << kGoItem
              << u"EXEC sp_defaultdb "_s + name + u", "_s + env.BracketRawName(def.defaultDatabase) << kGoItem
              << u"EXEC sp_defaultlanguage "_s + name + u", "_s + env.BracketRawName(def.language) << kGoItem;
    }
    for (const LoginMapping& row : def.mappings) {
        if (!row.mapped)
            continue;
        items << UseHead(env, row.database);
        mappingCreate(items, row, name, env);
    }
    return out;
}

// Only the denied mark and the mappings are compared with loaded; the defaults and policy options
// are written again even when unchanged. def.name must be the login's name on the server, as no
// statement here renames it.
LoginScript loginAlterScript(const LoginDef& def, const LoginDef& loaded, const ScriptEnv& env)
{
    LoginScript out;
    QStringList& items = out.items;
    const QString name = env.BracketRawName(def.name);
    const QString password = NLiteral(def.password1);
    // False when the two texts differ, so a mismatch leaves the password unchanged instead of
    // writing either text.
    const bool typed = def.passwordTyped();
    if (!before9(env)) {
        // Unlocking without a new password: switching the policy off and on again clears the
        // lockout and keeps the password as it is.
        if (def.unlock && !typed && !env.server.azure) {
            // This ON is not the final state: the option lines below set CHECK_POLICY to
            // def.checkPolicy afterwards.
            items << u"ALTER LOGIN "_s + name + u" WITH CHECK_POLICY = OFF"_s << kGoItem
                  << u"ALTER LOGIN "_s + name + u" WITH CHECK_POLICY = ON"_s << kGoItem;
        }
        QStringList options;
        QString prefix = u"    "_s;
        if (typed) {
            options << u"    PASSWORD = "_s + password + (def.unlock && !env.server.azure ? u" UNLOCK"_s : QString());
            out.secrets << password;
            prefix = u"    ,"_s;
        }
        defaultLines(options, def, env, prefix);
        if (!options.isEmpty())
            items << u"ALTER LOGIN "_s + name + u" WITH"_s << options << kGoItem;
        if (def.denied != loaded.denied)
            items << u"ALTER LOGIN "_s + name + (def.denied ? u" DISABLE"_s : u" ENABLE"_s) << kGoItem;
    } else {
        if (typed) {
            items << u"EXEC sp_password NULL, "_s + password + u", "_s + name << kGoItem;
            out.secrets << password;
        }
        items << u"EXEC sp_defaultdb "_s + name + u", "_s + env.BracketRawName(def.defaultDatabase) << kGoItem
              << u"EXEC sp_defaultlanguage "_s + name + u", "_s + env.BracketRawName(def.language) << kGoItem;
        if (def.denied != loaded.denied)
            items << (def.denied ? u"EXEC sp_denylogin "_s : u"EXEC sp_grantlogin "_s) + name << kGoItem;
    }
    ScriptEnv shown = env;
    shown.sourceMode = smShow;
    for (const LoginMapping& row : def.mappings) {
        // The assumed earlier state is an unmapped row, so a database absent from loaded.mappings
        // counts as newly mapped once it is ticked.
        LoginMapping was{row.database, false, {}, {}};
        for (const LoginMapping& old : loaded.mappings) {
            if (old.database == row.database)
                was = old;
        }
        if (row == was)
            continue;
        QStringList change;
        if (row.mapped != was.mapped) {
            if (row.mapped)
                mappingCreate(change, row, name, env);
            else
                change << revokeAccess(was, env) << kGoItem;
        } else if (row.mapped && before9(env) && row.user != was.user) {
            // A rename is done here as a revoke and a new grant. The revoke must come first,
            // because a login can have only one user in a database.
            change << revokeAccess(was, env) << kGoItem;
            mappingCreate(change, row, name, env);
        } else if (row.mapped && !before9(env) && (row.user != was.user || row.schema != was.schema)) {
            // NAME is written even when only the schema differs: user app moved from dbo to sales
            // gives "ALTER USER [app] WITH NAME = [app], DEFAULT_SCHEMA = [sales]".
            change << u"ALTER USER "_s + env.BracketRawName(was.user) + u" WITH NAME = "_s + env.BracketRawName(row.user)
                    + u", DEFAULT_SCHEMA = "_s + env.BracketRawName(row.schema)
                   << kGoItem;
        }
        // A row can differ from was and still need no statement, such as edited text on an
        // unmapped row; its database head is then left out.
        if (!change.isEmpty())
            items << UseHead(shown, row.database) << change;
    }
    return out;
}

QStringList loginDropScript(const LoginDef& def, const ScriptEnv& env)
{
    return {loginDeleteStatement(def, env), kGoItem};
}

// Only the login is dropped: its users in the databases get no statement.
QString loginDeleteStatement(const LoginDef& def, const ScriptEnv& env)
{
    const QString name = env.BracketRawName(def.name);
    if (!before9(env))
        return u"DROP LOGIN "_s + name;
    return (def.sqlAuth() ? u"EXEC sp_droplogin "_s : u"EXEC sp_revokelogin "_s) + name;
}

std::optional<LoginProblem> loginInputProblem(const LoginDef& def, bool definePage)
{
    if (def.name.trimmed().isEmpty())
        return LoginProblem{LoginField::Name, u"名前を入力して下さい。"_s};
    if (!definePage || !def.sqlAuth())
        return std::nullopt;
    // The untouched placeholder is all spaces and would otherwise raise the blank question, so an
    // existing login is checked only after an edit. The mismatch test comes first, so both texts
    // are equal when blankness is tested.
    const bool asked = !def.existing || def.passwordEdited();
    if (asked && def.password1 != def.password2)
        return LoginProblem{LoginField::Password2, u"パスワードが一致しません。"_s};
    if (asked && def.password1.trimmed().isEmpty() && def.password2.trimmed().isEmpty())
        return LoginProblem{LoginField::Password1, u"パスワードが空白です。\nこのまま実行しますか？"_s, true};
    return std::nullopt;
}

LoginControls loginControls(const LoginDef& def, const ServerKind& server, bool isNew)
{
    LoginControls c;
    const bool sql = def.sqlAuth();
    const bool v9 = server.version >= 9;
    c.radiosEnabled = !server.azure;
    c.passwordsEnabled = sql;
    c.policyVisible = !server.azure && v9;
    c.policyEnabled = sql;
    c.expirationEnabled = sql && def.checkPolicy;
    c.denyEnabled = !sql || v9;
    // Off Azure, a version 8 server hides the box for an existing SQL Server login, shows it
    // disabled for a new one, and shows it enabled for a Windows login.
    c.denyVisible = !server.azure && !(sql && !isNew && !v9);
    c.unlockVisible = !server.azure && v9 && sql && !isNew && def.locked;
    c.databaseAndLanguageVisible = !server.azure;
    c.resourcePage = !isNew && !server.azure && v9;
    c.mappingColumns = v9 ? 4 : 3;
    return c;
}

// Quotes and outer spaces are stripped, and an empty rest means blank. From version 9 the line "
// PASSWORD = N''" is cut to N'', then to '', then to nothing, so its index is listed. The text of
// kPasswordRequest is not empty, so that line is not listed.
QList<int> sourcePasswordBlank(const QStringList& lines, int version)
{
    QList<int> blank;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        QString value;
        if (version >= 9) {
            if (!line.contains(u"PASSWORD ="_s))
                continue;
            value = QString(line).remove(u"PASSWORD ="_s).trimmed();
        } else {
            if (!line.contains(u"EXEC sp_addlogin "_s))
                continue;
            const QStringList args = line.split(u',');
            // With fewer than three arguments the value stays empty, so the line is listed as
            // blank.
            value = args.size() >= 3 ? args[1].trimmed() : QString();
        }
        // N'' is as blank as ''.
        if (value.startsWith(u"N'"_s))
            value.remove(0, 1);
        if (value.remove(u'\'').trimmed().isEmpty())
            blank << i;
    }
    return blank;
}
