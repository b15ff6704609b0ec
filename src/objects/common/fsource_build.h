#pragma once
// Scripts of stored modules (procedures, functions, triggers, views) built from their stored
// text: the header that makes the text create the object under the window's (or a copy's)
// names, the script around it, the DROP script, a new object's template and the renames a
// new object's text follows while its names are typed. Pure functions of their arguments.
#include "objects/common/scriptenv_sql.h"

#include <QString>
#include <QStringList>

// The kinds of module whose text the server stores; the values are their object type codes.
enum class ModuleKind { View = 47, Procedure = 51, Function = 52, Trigger = 57 };

// "VIEW", "PROCEDURE", "FUNCTION" or "TRIGGER".
[[nodiscard]] QString ModuleTypeWord(ModuleKind kind);

// The text with its CREATE header naming schemaPrefix + quotedName (both as the caller's
// quoting gives them). The header runs from the first CREATE outside comments, literals and
// quoted names to the first of the kind's candidates after it: "(", "@" or the word AS for a
// procedure, "(", "@" or the word RETURNS for a function, the word ON for a trigger, "(" or
// the word AS for a view. "CREATE [OR ALTER] <type> <name>" and the blanks after the name are
// replaced by "CREATE <TYPE> " + schemaPrefix + quotedName + CR LF; whatever follows the name
// (WITH RECOMPILE, EXECUTE AS, ...) stays. A text without both ends comes back unchanged.
[[nodiscard]] QString rewriteModuleHeader(const QString& text, ModuleKind kind, const QString& schemaPrefix,
                                          const QString& quotedName);

// The module's script: the use head of `database`, the text with its header naming the
// object (or the copy, when newSchema and newName are both given) trimmed, "go". Names are
// raw (from the catalog).
[[nodiscard]] QStringList moduleSourceScript(const ScriptEnv& env, ModuleKind kind, const QString& database,
                                             const QString& schema, const QString& name, const QString& text,
                                             const QString& newSchema = QString(), const QString& newName = QString());

// The use head, the existence test, "DROP <TYPE> schema.name", "go"; one item each.
[[nodiscard]] QStringList moduleDropScript(const ScriptEnv& env, ModuleKind kind, const QString& database,
                                           const QString& schema, const QString& name);

// A new object's text, one entry per line. A trigger names its table when one is given, else
// a placeholder table the user replaces. Names here and in the renames below are raw: a
// window passes its boxes' texts through UnbracketName.
[[nodiscard]] QStringList moduleTemplate(const ScriptEnv& env, ModuleKind kind, const QString& schema,
                                         const QString& name, const QString& table = QString());

// A new object's text follows its typed names: the first line holding the old bracketed
// schema + "." (exactly) gets the first such text, in any letter case, replaced by the new
// one; a trigger repeats this once from that line on, so its table follows as well. The
// name: "." + the old bracketed name, once. Nothing found: the lines stay as they are.
// Answers whether anything changed.
bool renameModuleSchema(QStringList& lines, const ScriptEnv& env, ModuleKind kind, const QString& oldSchema,
                        const QString& newSchema);
bool renameModuleName(QStringList& lines, const ScriptEnv& env, const QString& oldName, const QString& newName);
