#pragma once
// The user window's scripts and checks. Statements follow the head of the user's database
// (once, before the first); DROP always starts with it.
#include "objects/common/scriptenv_sql.h"
#include "security/fuser_model.h"

#include <optional>

[[nodiscard]] QStringList userCreateScript(const UserDef& def, const ScriptEnv& env);
// The login of a user without one (ALTER USER … WITH LOGIN from version 10 and on Azure,
// sp_change_users_login before), the default schema, the changed ownership ticks.
[[nodiscard]] QStringList userAlterScript(const UserDef& def, const UserDef& loaded, const ScriptEnv& env);
[[nodiscard]] QStringList userDropScript(const UserDef& def, const ScriptEnv& env);
// The delete button's one statement: the use line, then DROP USER (sp_revokedbaccess before 9).
[[nodiscard]] QString userDeleteStatement(const UserDef& def, const ScriptEnv& env);

enum class UserField { Database, Name, Login };
struct UserProblem {
    UserField field;
    QString message;
};
// The compile's checks in their order, on every page: database, name, login (not for sys,
// guest and INFORMATION_SCHEMA).
[[nodiscard]] std::optional<UserProblem> userInputProblem(const UserDef& def);
