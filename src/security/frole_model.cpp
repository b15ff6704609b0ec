#include "security/frole_model.h"

using namespace Qt::StringLiterals;

const QStringList& FixedDatabaseRoles()
{
    static const QStringList names{u"db_owner"_s,          u"db_accessadmin"_s,   u"db_datareader"_s,
                                   u"db_datawriter"_s,     u"db_ddladmin"_s,      u"db_securityadmin"_s,
                                   u"db_backupoperator"_s, u"db_denydatareader"_s, u"db_denydatawriter"_s};
    return names;
}

bool IsFixedDatabaseRole(const QString& name)
{
    return FixedDatabaseRoles().contains(name, Qt::CaseSensitive);
}

RoleMode RoleModeForWindow(const QString& database, const QString& name, bool isNew)
{
    if (isNew)
        return RoleMode::User;
    if (database.isEmpty())
        return RoleMode::Server;
    return IsFixedDatabaseRole(name) ? RoleMode::Fixed : RoleMode::User;
}

RoleMode RoleModeForWriter(const QString& owner, const QString& name)
{
    if (owner.isEmpty())
        return RoleMode::Server;
    return IsFixedDatabaseRole(name) ? RoleMode::Fixed : RoleMode::User;
}

QString RoleMemberTypeText(bool sqlUser, bool sqlRole, bool windowsUser, bool windowsGroup)
{
    if (sqlUser)
        return u"SQLServerユーザー"_s;
    if (sqlRole)
        return u"ユーザー定義"_s;
    if (windowsUser)
        return u"Windowsユーザー"_s;
    if (windowsGroup)
        return u"Windowsグループ"_s;
    return {};
}
