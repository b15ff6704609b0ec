#pragma once
// One role as the role window shows it: a server role, one of the nine fixed database roles
// or a user-defined database role, with its members and (database roles from version 9)
// the schemas it owns. Names are as the server has them: a leading "[" is part of a name.
#include <QList>
#include <QString>
#include <QStringList>

enum class RoleMode { Server = 0, Fixed = 1, User = 2 };

// The nine fixed database roles, compared exactly: "DB_OWNER" is a user-defined role.
[[nodiscard]] const QStringList& FixedDatabaseRoles();
[[nodiscard]] bool IsFixedDatabaseRole(const QString& name);
// The kind of a window: a server role without a database, else fixed or user-defined by
// the name; a new role is always user-defined.
[[nodiscard]] RoleMode RoleModeForWindow(const QString& database, const QString& name, bool isNew);
// The kind of the hidden writers: a server role without an owner.
[[nodiscard]] RoleMode RoleModeForWriter(const QString& owner, const QString& name);

struct RoleMember {
    QString name;
    QString type;     // database roles: the type text; server roles: ""
    bool member = false;
    friend bool operator==(const RoleMember&, const RoleMember&) = default;
};

struct RoleSchema {
    QString name;
    QString owner;
    bool owned = false;
    friend bool operator==(const RoleSchema&, const RoleSchema&) = default;
};

struct RoleDef {
    RoleMode mode = RoleMode::User;
    QString database;
    QString owner;
    QString name;
    QList<RoleMember> members;
    bool schemasShown = false;        // database roles from version 9
    QList<RoleSchema> schemas;
};

// The member type text of a database role's candidate, by its catalog flags in this order:
// SQL user, role, Windows user, Windows group.
[[nodiscard]] QString RoleMemberTypeText(bool sqlUser, bool sqlRole, bool windowsUser, bool windowsGroup);
