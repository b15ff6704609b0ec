#pragma once
// The permission page's script: GRANT, DENY and REVOKE statements for every mark the user
// changed against the loaded one.
#include "objects/common/rgrant_model.h"
#include "objects/common/scriptenv_sql.h"

#include <QStringList>

// Items (a "go" item after each statement) for every grantee in model order and every right
// in order whose mark differs from its loaded copy; none when nothing changed. The target is
// " ON [schema].[name]", nothing for the database kind. A right held with grant option loses
// that option first with CASCADE, so rights passed on by the grantee go with it.
[[nodiscard]] QStringList grantScript(const GrantModel& model, const QString& schema, const QString& name,
                                      const ScriptEnv& env);
