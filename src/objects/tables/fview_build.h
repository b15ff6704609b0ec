#pragma once
// The view window's scripts: the full script (use head, the stored text, the comments), the
// comment changes the definition page compiles, the DROP script, the delete statement and
// the script a compile from the source page runs. Pure functions of their arguments.
#include "objects/common/qvdefform_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/fview_model.h"

#include <QString>
#include <QStringList>

// The level-0 word of the comment statements: "user" when the server itself reports a
// version below 9 (a version forced on the command line does not count), else "schema".
[[nodiscard]] QString viewCommentLevel(const ScriptEnv& env);

// The text split into lines as an editor holds it: at CR LF, LF or CR; a final line end
// opens no empty line.
[[nodiscard]] QStringList viewTextLines(const QString& text);

// The full script of the view (or of the copy): the use head of the view's database, the
// stored text line by line (a copy's CREATE VIEW header names the copy, the rest of the
// text unchanged), "go", then the view's comment and each named column's comment, each
// with "go". The text must not be empty for a copy (see viewCopyRefusal).
[[nodiscard]] QStringList viewFullScript(const ScriptEnv& env, const ViewDef& view, const QString& text,
                                         const ViewCopy& copy = {});
// Why a copy cannot be scripted from this text, or "": a text that could not be read has no
// header to rename, and a script of the original view under the copy's name would replace
// the original.
[[nodiscard]] QString viewCopyRefusal(const ViewCopy& copy, const QString& text);

// The comment changes against the texts last read, each statement followed by "go": the
// view's comment dropped (now blank), added or updated; each column's comment added or
// updated, or dropped when it was cleared. A column comment of blanks after a non-empty one
// writes nothing.
[[nodiscard]] QStringList viewCommentScript(const ScriptEnv& env, const ViewDef& view);

// The use head, the existence test, "DROP VIEW [schema].[name]", "go".
[[nodiscard]] QStringList viewDropScript(const ScriptEnv& env, const QString& database, const QString& schema,
                                         const QString& name);
// The delete command's statement, run after the use line: "DROP VIEW [schema].[name]".
[[nodiscard]] QString viewDeleteStatement(const ScriptEnv& env, const QString& schema, const QString& name);

// What a compile from the source page of an existing view runs, all or nothing: the DROP
// script, the editor's text, a batch end when the text does not end its batch itself, then
// the scripts of the view's triggers and its permissions, which DROP VIEW took with it.
[[nodiscard]] DefinitionScript viewSourceCompileScript(const QStringList& drop, const QString& editorText,
                                                       const QString& triggers, const QStringList& grants);

// A new view's text and its renames while its names are typed (names raw).
[[nodiscard]] QStringList viewTemplate(const ScriptEnv& env, const QString& schema, const QString& name);
