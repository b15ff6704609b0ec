#pragma once
// The principal list's catalog queries: one text per tab, chosen by Azure first, then by the
// server's major version.
#include "security/fusrlist_model.h"

// The list query of tab for the pass over database (its use line first; logins read master).
// Azure keeps creation dates in UTC: they are shifted by offsetMinutes, the client's offset.
[[nodiscard]] QString PrincipalListSql(UserListTab tab, const ServerKind& server, const QString& database,
                                  int offsetMinutes);
