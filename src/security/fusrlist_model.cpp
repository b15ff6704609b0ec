/*
 * Decides what the principal list shows and allows, as plain functions of a tab, a session and
 * list rows; they run no query and keep no changing state. UserListTabsFor, UserListColumns and
 * UserListPasses set up the list, then PrincipalRowFor turns a catalog row into a caption,
 * sub-items and an image number. Those sub-items and numbers come back as input to the action,
 * delete and script functions. Sub-item positions and translated texts therefore work as data
 * here, and a change to the field order has to reach those functions too.
 */
#include "security/fusrlist_model.h"

#include "core/qvsub_file.h"
#include "core/qvsub_objtype.h"
#include "objects/common/scriptenv_sql.h"
#include "security/flogin_build.h"
#include "security/frole_build.h"
#include "security/fschema_build.h"
#include "security/fuser_build.h"

using namespace Qt::StringLiterals;

namespace {

bool databaseTab(UserListTab tab)
{
    return tab == UserListTab::User || tab == UserListTab::Schema || tab == UserListTab::DBRole;
}

} // namespace

bool ListsDatabase(UserListTab tab)
{
    return databaseTab(tab);
}

// Captions stand in the order of the query's fields: the first belongs to the row's caption, the
// rest to its sub-items. Below 9 the user query has no default schema, hence four columns instead
// of five.
QList<UserListColumn> UserListColumns(UserListTab tab, const UserListSession& session)
{
    const UserListColumn created{u"作成日時"_s, 160, true};
    switch (tab) {
    case UserListTab::Login:
        return {{u"ログイン名"_s, 160}, {u"ログイン種別"_s, 140}, {u"既定データベース"_s, 140},
                {u"ログイン許可"_s, 120}, created};
    case UserListTab::User:
        if (session.server.version < 9 && !session.server.azure)
            return {{u"ユーザー名"_s, 160}, {u"データベース"_s, 110}, {u"ログイン名"_s, 160}, created};
        // In master on Azure the login column gets width 0 rather than being left out, so default
        // schema and creation date keep their places as third and fourth sub-items.
        return {{u"ユーザー名"_s, 160},
                {u"データベース"_s, 110},
                {u"ログイン名"_s, session.azureMaster() ? 0 : 160},
                {u"既定スキーマ"_s, 160},
                created};
    case UserListTab::Schema:
        return {{u"スキーマ名"_s, 160}, {u"データベース"_s, 110}, {u"所有者"_s, 160}, created};
    case UserListTab::DBRole:
        return {{u"ロール名"_s, 160}, {u"データベース"_s, 110}, {u"所有者"_s, 160}, {u"ロール種別"_s, 100}, created};
    case UserListTab::SRole:
        return {{u"ロール名"_s, 160}};
    }
    return {};
}

UserListTabs UserListTabsFor(const UserListSession& session)
{
    UserListTabs tabs;
    tabs.visible[int(UserListTab::Schema)] = session.server.version >= 9 || session.server.azure;
    tabs.visible[int(UserListTab::SRole)] = !session.server.azure;
    tabs.visible[int(UserListTab::Login)] = !session.server.azure || session.azureMaster();
    tabs.databaseBoxEnabled = !session.server.azure;
    return tabs;
}

UserListTab TabAfterConnectionChange(UserListTab active, const UserListSession& session)
{
    if (!session.server.azure)
        return active;
    const UserListTabs tabs = UserListTabsFor(session);
    if ((active == UserListTab::Login && !tabs.visible[int(UserListTab::Login)]) || active == UserListTab::SRole)
        return UserListTab::User;
    return active;
}

// The entries "(すべて)", "master", "sales" at index 0 give two passes on the user tab, master and
// sales, but a single pass with the box's text on the login tab, whose query takes no database. An
// index out of range, such as -1, gives one pass with an empty name.
QStringList UserListPasses(UserListTab tab, const QStringList& boxEntries, int boxIndex)
{
    if (boxIndex == 0 && databaseTab(tab) && boxEntries.value(0) == kAllDatabases)
        return boxEntries.mid(1);
    return {boxEntries.value(boxIndex)};
}

// The code is the index into texts and matches the numbers the login queries emit: "2" gives
// kSqlLoginText. The length test turns away forms that toInt would accept, such as "02" or "+2";
// these, an empty code and numbers above 4 give an empty text.
QString LoginTypeText(const QString& code)
{
    static const QStringList texts{u"Windows グループ"_s, u"Windows ログイン"_s, kSqlLoginText,
                                   u"証明書にマップされるログイン"_s, u"非対称キーにマップされるログイン"_s};
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    return ok && n >= 0 && n < texts.size() && code.trimmed().size() == 1 ? texts[n] : QString();
}

// The value comes from is_disabled or denylogin, so zero or false means permitted. Anything else,
// an empty value included, reads as denied.
QString LoginPermissionText(const QString& value)
{
    const QString upper = value.toUpper();
    return upper == u"0"_s || upper == u"FALSE"_s ? u"許可"_s : u"拒否"_s;
}

QString RoleTypeText(const QString& code)
{
    return code == u"0"_s ? kFixedRoleText : u"ユーザー定義"_s;
}

PrincipalRow PrincipalRowFor(UserListTab tab, const QStringList& fields, const UserListSession& session)
{
    PrincipalRow row;
    row.caption = fields.value(0);
    row.subItems = fields.mid(1);
    const QString database = fields.value(1);
    switch (tab) {
    case UserListTab::Login:
        if (!row.subItems.isEmpty())
            row.subItems[0] = LoginTypeText(row.subItems[0]);
        if (row.subItems.size() > 2)
            row.subItems[2] = LoginPermissionText(row.subItems[2]);
        // The image number travels on as the object type of script output, where
        // ResourceWriterCode picks the permission writer by it; a new number here needs a case
        // there.
        row.image = row.caption == session.login ? 119 : 120;
        break;
    case UserListTab::User:
        // A list over several databases can hold the same user name more than once, so the row's
        // database has to match as well.
        row.image = row.caption == session.user && database == session.database ? 3 : 2;
        break;
    case UserListTab::Schema:
        row.image = row.caption == session.schema && database == session.database ? 125 : 126;
        break;
    case UserListTab::DBRole:
        if (row.subItems.size() > 2)
            row.subItems[2] = RoleTypeText(row.subItems[2]);
        row.image = 68;
        break;
    case UserListTab::SRole:
        row.image = 68;
        break;
    }
    return row;
}

UserListActions UserListActionsFor(UserListTab tab, const UserListSession& session, int selectedCount,
                                   const QStringList& firstSubItems)
{
    const bool azureUserOutsideMaster = session.server.azure && tab == UserListTab::User && !session.azureMaster();
    UserListActions a;
    a.newEnabled = tab != UserListTab::SRole && !azureUserOutsideMaster;
    a.openEnabled = selectedCount > 0 && !azureUserOutsideMaster;
    a.deleteEnabled = selectedCount > 0 && tab != UserListTab::SRole &&
                      !(tab == UserListTab::DBRole && firstSubItems.value(2) == kFixedRoleText);
    return a;
}

std::optional<QString> PrincipalDeleteStatement(UserListTab tab, const ScriptEnv& env, const QString& caption,
                                                const QStringList& subItems)
{
    // On the login tab the first sub-item is the translated login kind, not a database, so only
    // the user, role and schema cases use this value.
    const QString database = subItems.value(0);
    switch (tab) {
    case UserListTab::Login: {
        LoginDef def;
        def.name = caption;
        // Below 9 the procedure follows the kind: only SQL Server logins are dropped, Windows
        // logins and groups are revoked.
        def.kind = subItems.value(0) == kSqlLoginText ? kLoginSql : u"1"_s;
        return loginDeleteStatement(def, env);
    }
    case UserListTab::User: {
        UserDef def;
        def.database = database;
        def.name = caption;
        return userDeleteStatement(def, env);
    }
    case UserListTab::DBRole: {
        RoleDef def;
        def.database = database;
        def.name = caption;
        return roleDeleteStatement(def, env);
    }
    case UserListTab::Schema:
        if (env.server.version < 9 && !env.server.azure)
            return std::nullopt;
        return schemaDeleteStatement(SchemaDef{database, caption, QString()}, env);
    case UserListTab::SRole:
        return std::nullopt;
    }
    return std::nullopt;
}

PrincipalScriptTarget PrincipalScriptTargetFor(UserListTab tab, const QString& caption, int image,
                                               const QStringList& subItems)
{
    PrincipalScriptTarget t;
    t.type = image;
    t.name = caption;
    if (databaseTab(tab)) {
        t.database = subItems.value(0);
        t.schema = subItems.value(1);
    }
    if (tab == UserListTab::Schema || tab == UserListTab::DBRole)
        t.scriptSchema = t.schema;
    return t;
}

ScriptFilePlan PlanPrincipalScriptFiles(const ScriptRunOptions& options, UserListTab tab,
                                        const PrincipalScriptTarget& target)
{
    ScriptFilePlan plan;
    if (options.oneScript) {
        plan.path = options.scriptPath;
        return plan;
    }
    const QString root = ScriptRootFolder(options.scriptPath);
    const QString database = FileNamePart(target.database);
    const QString fileName = FileNamePart(target.name + u".SQL"_s);
    const QString type = FileNamePart(ObjectTypeName(target.type));
    const QString databaseRoot = databaseTab(tab) ? root + database + u'/' : root;

    // Take root "out/", database "sales" and user "app_user", with FileNamePart leaving the names
    // unchanged. With dir the script goes to a type folder below out/sales/, without it to
    // out/app_user.SQL. Grant mode 1 writes out/sales/GRANT/app_user.SQL whatever dir says; mode 2
    // collects in out/sales/_GRANT.SQL with dir and in out/_GRANT.SQL without.
    plan.folder = options.dir ? databaseRoot + type + u'/' : root;
    plan.path = plan.folder + fileName;
    if (options.grant && tab != UserListTab::SRole) {
        if (options.grantMode == 1) {
            plan.grantPlace = GrantPlace::ObjectFile;
            plan.grantFolder = (tab == UserListTab::Login ? root : databaseRoot) + u"GRANT/"_s;
            plan.grantPath = plan.grantFolder + fileName;
        } else if (options.grantMode == 2) {
            plan.grantPlace = GrantPlace::Collection;
            plan.grantFolder = options.dir ? databaseRoot : root;
            plan.grantPath = plan.grantFolder + u"_GRANT.SQL"_s;
        }
    }
    // Tested on the finished paths, because names read from the server take part in them; the
    // caller has to look at outside before it opens either file.
    plan.outside = !LiesUnder(root, plan.path) || (!plan.grantPath.isEmpty() && !LiesUnder(root, plan.grantPath));
    return plan;
}

// Image 68 serves both role tabs, so the tab has to decide there; the schema images 125 and 126
// fall to the default.
std::optional<int> ResourceWriterCode(int objectType, UserListTab tab)
{
    switch (objectType) {
    case 2:
    case 3:
        return 3;
    case 68:
        return tab == UserListTab::DBRole ? std::optional<int>(68) : std::nullopt;
    case 119:
    case 120:
        return 119;
    default:
        return std::nullopt;
    }
}

QString UserListReadFailedText(UserListTab tab)
{
    static const QString kinds[kUserListTabCount] = {u"ログイン"_s, u"ユーザー"_s, u"スキーマ"_s,
                                                    u"データベースロール"_s, u"サーバーロール"_s};
    return kinds[int(tab)] + u"一覧を読み込めませんでした。"_s;
}

QString UserListCaption(const QString& login, const QString& server, const QString& database)
{
    return u"ユーザー情報 - "_s + login + u" @ "_s + server + u'.' + database;
}
