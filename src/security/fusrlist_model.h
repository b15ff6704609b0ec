#pragma once
// The rules of the principal list window without its widgets: the tabs and what each shows
// for a server, the list queries, how a catalog row becomes a list row, the passes over the
// database box, the commands' states, the delete statements and where script output writes.
#include "operations/scriptout_model.h"
#include "shell/shell_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ScriptEnv;

// The tabs, in their order on the window.
enum class UserListTab { Login = 0, User = 1, Schema = 2, DBRole = 3, SRole = 4 };
inline constexpr int kUserListTabCount = 5;

// The connection the list works on: its server and the session's names.
struct UserListSession {
    ServerKind server;
    QString database;   // the connection's current database (g_DataBase)
    QString login;      // g_UserID
    QString user;       // g_User
    QString schema;     // g_Schema
    // On Azure the connection works in master.
    [[nodiscard]] bool azureMaster() const { return server.azure && database.toLower() == QStringLiteral("master"); }
};

struct UserListColumn {
    QString caption;
    int width = 100;
    bool right = false;
};

// The columns of tab (the login column of the user tab has width 0 on Azure in master).
[[nodiscard]] QList<UserListColumn> UserListColumns(UserListTab tab, const UserListSession& session);
// The tabs that list one database: the database box shows with them.
[[nodiscard]] bool ListsDatabase(UserListTab tab);

// Which tabs a connection shows and where the list goes when its tab is gone.
struct UserListTabs {
    bool visible[kUserListTabCount] = {true, true, true, true, true};
    bool databaseBoxEnabled = true;
};
[[nodiscard]] UserListTabs UserListTabsFor(const UserListSession& session);
// The tab active after a connection change: on Azure the user tab replaces a hidden login
// tab and the server role tab.
[[nodiscard]] UserListTab TabAfterConnectionChange(UserListTab active, const UserListSession& session);

// The databases of the passes: each entry after "(すべて)" when the box shows it on a tab
// that lists one database, else the box's text alone.
[[nodiscard]] QStringList UserListPasses(UserListTab tab, const QStringList& boxEntries, int boxIndex);
inline const QString kAllDatabases = QStringLiteral("(すべて)");

// Translated texts of the login type, the login permission and the role type.
[[nodiscard]] QString LoginTypeText(const QString& code);
[[nodiscard]] QString LoginPermissionText(const QString& value);
[[nodiscard]] QString RoleTypeText(const QString& code);
inline const QString kFixedRoleText = QStringLiteral("固定");
inline const QString kSqlLoginText = QStringLiteral("SQLServer ログイン");

// One list row from a catalog row (fields in query order).
struct PrincipalRow {
    QString caption;
    QStringList subItems;
    int image = 0;
};
[[nodiscard]] PrincipalRow PrincipalRowFor(UserListTab tab, const QStringList& fields, const UserListSession& session);

// What the commands may do now.
struct UserListActions {
    bool newEnabled = false;
    bool openEnabled = false;    // also script output
    bool deleteEnabled = false;
};
// firstSubItems: the first selected row's sub-items (empty without a selection).
[[nodiscard]] UserListActions UserListActionsFor(UserListTab tab, const UserListSession& session, int selectedCount,
                                                 const QStringList& firstSubItems);

// The delete statement of one row (the windows' own delete statements); nullopt where
// nothing is run (schemas below 9, server roles). Below 9 the system procedures refuse a
// user transaction: the caller runs them outside one.
[[nodiscard]] std::optional<QString> PrincipalDeleteStatement(UserListTab tab, const ScriptEnv& env,
                                                              const QString& caption, const QStringList& subItems);

// The item's database and schema as script output passes them on.
struct PrincipalScriptTarget {
    int type = 0;
    QString database;      // "" on the login and server role tabs
    QString schema;        // the owner on the schema and role tabs, the login on the user tab
    QString scriptSchema;  // what the script writer gets: the owner on the schema and role tabs only
    QString name;
};
[[nodiscard]] PrincipalScriptTarget PrincipalScriptTargetFor(UserListTab tab, const QString& caption, int image,
                                                             const QStringList& subItems);

// Where one principal's script and permissions go. The file is named after the principal
// alone (the name table plays no part) and always begins anew in a run; the permission
// script comes from the principal's own writer and is not written for server roles.
[[nodiscard]] ScriptFilePlan PlanPrincipalScriptFiles(const ScriptRunOptions& options, UserListTab tab,
                                                      const PrincipalScriptTarget& target);
// The writer code of a principal's permission script: users 3, logins 119, database roles
// 68; nullopt where none is written (schemas, server roles).
[[nodiscard]] std::optional<int> ResourceWriterCode(int objectType, UserListTab tab);

// What a list read that failed did not do, for a failure other than missing privileges:
// "ユーザー一覧を読み込めませんでした。"
[[nodiscard]] QString UserListReadFailedText(UserListTab tab);

// "ユーザー情報 - login @ server.database"
[[nodiscard]] QString UserListCaption(const QString& login, const QString& server, const QString& database);
