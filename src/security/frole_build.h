#pragma once
// The role window's scripts and checks. Database statements follow the head of the role's
// database (once, before the first); server-role statements never have one.
#include "objects/common/scriptenv_sql.h"
#include "security/frole_model.h"

#include <optional>

// The role itself (user-defined roles; with its owner when there is one), its ticked members
// and its ticked schemas.
[[nodiscard]] QStringList roleCreateScript(const RoleDef& def, const ScriptEnv& env);
// The members and schemas whose tick changed against the loaded role; an untick gives the
// schema to dbo.
[[nodiscard]] QStringList roleAlterScript(const RoleDef& def, const RoleDef& loaded, const ScriptEnv& env);
// DROP ROLE (sp_droprole before 9); a server role's DROP SERVER ROLE, nothing before
// version 11, whose server roles are all fixed.
[[nodiscard]] QStringList roleDropScript(const RoleDef& def, const ScriptEnv& env);
// The delete button's one statement: the use line, then DROP ROLE (sp_droprole before 9).
[[nodiscard]] QString roleDeleteStatement(const RoleDef& def, const ScriptEnv& env);

enum class RoleField { Database, Owner, Name };
struct RoleProblem {
    RoleField field;
    QString message;
};
// The compile's checks in their order: the database of a database role, the owner of a new
// database role (not trimmed), the name.
[[nodiscard]] std::optional<RoleProblem> roleInputProblem(const RoleDef& def, bool isNew);
