#pragma once
// The scripts of one synonym (CREATE, DROP with its existence test, the delete statement),
// the reading of its stored base-object name and the window's input checks. Pure functions
// of the model and the env; the window and the hidden writer of type 60 call them alike.
#include "objects/common/scriptenv_sql.h"
#include "objects/schema/fsynonym_model.h"

#include <QString>
#include <QStringList>

#include <optional>

// The parts of a multi-part name as the server writes it, from the left: each part bracketed
// ("]]" inside for "]"), double-quoted ('""' for '"') or plain, parts separated by ".", an
// empty part where two dots meet. nullopt for a text that is not 1 to 4 such parts.
[[nodiscard]] std::optional<QStringList> SplitMultiPartName(const QString& text);

// Fills the base object from the stored base_object_name, read from the right: name, owner,
// database, server. A missing database is the synonym's own, a missing owner "dbo"; a text
// that is no multi-part name is taken whole as the name.
void ApplySynonymBaseName(SynonymDef& def, const QString& stored);

// The use head, one item "CREATE SYNONYM [schema].[name]" CR LF "FOR " + the base object's
// name (all four parts bracketed when it lives on another server, else database and owner
// by the prefix rules), and "go".
[[nodiscard]] QStringList synonymCreateScript(const SynonymDef& def, const ScriptEnv& env);
// The use head, the existence test, "DROP SYNONYM [schema].[name]" and "go".
[[nodiscard]] QStringList synonymDropScript(const SynonymDef& def, const ScriptEnv& env);
// The delete command's statement, without its use line.
[[nodiscard]] QString synonymDeleteStatement(const SynonymDef& def, const ScriptEnv& env);

// The compile's checks after database, schema and name, in this order; the object name is
// checked on the definition page only.
enum class SynonymField { BaseName, BaseDatabase, BaseOwner };
struct SynonymProblem {
    SynonymField field;
    QString message;
};
[[nodiscard]] std::optional<SynonymProblem> synonymInputProblem(const SynonymDef& def, bool definePage);
