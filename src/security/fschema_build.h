#pragma once
// The schema window's scripts. Every statement is followed by a "go" item; the "use" head
// of the schema's database is one item.
#include "objects/common/scriptenv_sql.h"
#include "security/fschema_model.h"

#include <QString>
#include <QStringList>

#include <optional>

// The head by UseHead's rule, then CREATE SCHEMA with its owner (no AUTHORIZATION clause
// without one).
[[nodiscard]] QStringList schemaCreateScript(const SchemaDef& def, const ScriptEnv& env);
// The head always, then the change of owner, whether or not the owner changed; nothing
// without an owner to give the schema to.
[[nodiscard]] QStringList schemaAlterScript(const SchemaDef& def, const ScriptEnv& env);
// The head by UseHead's rule (on Azure SQL Database, whose sessions cannot change database,
// script output leaves it out as it does for CREATE), then DROP SCHEMA.
[[nodiscard]] QStringList schemaDropScript(const SchemaDef& def, const ScriptEnv& env);
// The delete command's one statement: "USE [db] DROP SCHEMA [n]".
[[nodiscard]] QString schemaDeleteStatement(const SchemaDef& def, const ScriptEnv& env);

enum class SchemaField { Database, Name };
struct SchemaProblem {
    SchemaField field;
    QString message;
};
// The compile's checks in their order: the database, then the name. The owner is not
// checked: the server says what is wrong with it.
[[nodiscard]] std::optional<SchemaProblem> schemaInputProblem(const SchemaDef& def);
