#pragma once
// The object permission editor's reads: the explicit permissions on an object (every
// principal's, or one principal's), read in the object's own database; what kind of
// principal a name is; and a role's owner.
#include "objects/common/catalog_sql.h"
#include "security/fgrant_model.h"

class Connection;

// qryGAll (:FULLNAME) and qryGrant (:FULLNAME, :USER): GRANTEE, PRIVILEGE, PRIVTYPE of the
// object's permissions, from the catalog views from 9, from sysprotects before.
[[nodiscard]] CatalogQuery GrantAllQuery(const ServerKind& server);
[[nodiscard]] CatalogQuery GrantUserQuery(const ServerKind& server);

struct ListedGrant {
    QString grantee;
    QString privilege;
    int privType = 0;
};
// Every explicit permission on the object, read after the use line of its database.
[[nodiscard]] QList<ListedGrant> loadObjectGrants(Connection& db, const GrantObject& object, const ServerKind& server);
// What `principal` holds on the object among `privileges`.
[[nodiscard]] ObjectMarks loadPrincipalMarks(Connection& db, const GrantObject& object, const QString& principal,
                                             const QStringList& privileges, const ServerKind& server);

// "select issqluser, islogin from sysusers where name = :NAME": a user when either is 1.
[[nodiscard]] CatalogQuery PrincipalKindQuery();
[[nodiscard]] bool loadIsUser(Connection& db, const QString& database, const QString& name);

// The owner of role :ROLE of the connection's database (empty when no row).
[[nodiscard]] CatalogQuery RoleOwnerQuery(const ServerKind& server);
[[nodiscard]] QString loadRoleOwner(Connection& db, const QString& role, const ServerKind& server);
