#pragma once
// The object permission editor's statements: what an execution sends to each object, and
// the revoke of a listed permission. Each runs after the use line of its object's database.
#include "security/fgrant_model.h"

// The statements an execution sends to one object (without its use line): for every touched
// row whose privilege the object has and whose new state differs from the object's own, the
// statements of the new state. object is the two-part name, grantee bracketed.
[[nodiscard]] QStringList GrantStatements(const GrantEdit& edit, const QStringList& objectPrivileges,
                                          const ObjectMarks& marks, const QString& object, const QString& grantee);
// The statements that give `privilege` the state `mark`: granted: REVOKE … CASCADE, then
// GRANT; with grant option: GRANT … WITH GRANT OPTION; denied: DENY … CASCADE; none:
// REVOKE … CASCADE.
[[nodiscard]] QStringList GrantStatementsOf(GrantMark mark, const QString& privilege, const QString& object,
                                            const QString& grantee);
// "REVOKE privilege ON object FROM grantee CASCADE": the revoke of a listed permission.
[[nodiscard]] QString RevokeListedSql(const QString& privilege, const QString& object, const QString& grantee);
