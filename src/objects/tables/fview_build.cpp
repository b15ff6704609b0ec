/*
 * Builds the T-SQL that creates, comments and drops a view, as lists of lines in which kGoItem
 * closes a batch. The comment statements come from small builders that share one argument tail,
 * whose first word viewCommentLevel picks for the server. The full script adds the non-blank
 * comments as new ones, while the comment script compares each text with its saved one to choose
 * between add, update and drop. A source compile is handed its DROP script, trigger text and
 * permission lines ready made, so they have to be collected while the view still exists.
 */
#include "objects/tables/fview_build.h"

#include "core/qvsub_text.h"
#include "objects/common/fsource_build.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// ", N'<level>', N'<schema>', N'view', N'<name>'" and the column's pair.
QString objectArgs(const QString& level, const QString& schema, const QString& name, const QString& column)
{
    // The tail opens with its own comma, so it can follow a property value or, in the drop, the
    // bare property name. For column C of dbo.V1 it reads , N'schema', N'dbo', N'view', N'V1',
    // N'column', N'C'; without the column pair the statement addresses the view itself.
    QString out = u", N"_s + QuoteSQLString(level) + u", N"_s + QuoteSQLString(schema) + u", N'view', N"_s +
                  QuoteSQLString(name);
    if (!column.isEmpty())
        out += u", N'column', N"_s + QuoteSQLString(column);
    return out;
}

QString addComment(const QString& level, const QString& schema, const QString& name, const QString& comment,
                   const QString& column = QString())
{
    return u"EXEC sp_addextendedproperty N'MS_Description', N"_s + QuoteSQLString(comment) + u" "_s +
           objectArgs(level, schema, name, column);
}

QString updateComment(const QString& level, const QString& schema, const QString& name, const QString& comment,
                      const QString& column = QString())
{
    return u"EXEC sp_updateextendedproperty N'MS_Description', N"_s + QuoteSQLString(comment) + u" "_s +
           objectArgs(level, schema, name, column);
}

QString dropComment(const QString& level, const QString& schema, const QString& name,
                    const QString& column = QString())
{
    return u"EXEC sp_dropextendedproperty N'MS_Description'"_s + objectArgs(level, schema, name, column);
}

bool isBlankText(const QString& s)
{
    return s.trimmed().isEmpty();
}

} // namespace

QString viewCommentLevel(const ScriptEnv& env)
{
    return env.server.serverVer < 9 ? u"user"_s : u"schema"_s;
}

QStringList viewTextLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    // CR LF stands first in the pattern so that it counts as one line end, not two. "a\r\nb\r\n"
    // splits into a, b and an empty piece, which is then removed.
    static const QRegularExpression lineEnd(u"\r\n|\n|\r"_s);
    QStringList lines = text.split(lineEnd);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString viewCopyRefusal(const ViewCopy& copy, const QString& text)
{
    if (copy.active() && isBlankText(text))
        return u"定義を読み込めないビューは複写できません。"_s;
    return {};
}

QStringList viewFullScript(const ScriptEnv& env, const ViewDef& view, const QString& text, const ViewCopy& copy)
{
    // The comment statements below use these names too, so a copy's comments land on the copy,
    // while the use head keeps the original's database.
    const QString schema = copy.active() ? copy.schema : view.schema;
    const QString name = copy.active() ? copy.name : view.name;
    QStringList items = UseHead(env, view.database);
    // Only CREATE VIEW and the name change: the body stays, also when it shares the
    // header's line or a comment comes first.
    const QString body = copy.active()
                             ? rewriteModuleHeader(text, ModuleKind::View, env.BracketRawName(schema) + u'.',
                                                   env.BracketRawName(name))
                             : text;
    items << viewTextLines(body);
    // CREATE VIEW must be alone in its batch, and the comments need the view to exist.
    items << kGoItem;
    const QString level = viewCommentLevel(env);
    if (!isBlankText(view.comment))
        items << addComment(level, schema, name, view.comment) << kGoItem;
    for (const ViewColumn& c : view.columns) {
        if (!isBlankText(c.name) && !isBlankText(c.comment))
            items << addComment(level, schema, name, c.comment, c.name) << kGoItem;
    }
    return items;
}

QStringList viewCommentScript(const ScriptEnv& env, const ViewDef& view)
{
    const QString level = viewCommentLevel(env);
    QStringList items;
    // From "old" to blank gives a drop, from empty to "new" an add, from "old" to "new" an update.
    // The add procedure fails on a property that exists and the update on one that does not, so
    // savedComment must match the server.
    if (isBlankText(view.comment)) {
        if (!view.savedComment.isEmpty())
            items << dropComment(level, view.schema, view.name) << kGoItem;
    } else if (view.comment != view.savedComment) {
        items << (view.savedComment.isEmpty() ? addComment(level, view.schema, view.name, view.comment)
                                              : updateComment(level, view.schema, view.name, view.comment))
              << kGoItem;
    }
    for (const ViewColumn& c : view.columns) {
        if (isBlankText(c.name) || isBlankText(c.comment) || c.comment == c.savedComment) {
            // Unchanged columns also come through here and write nothing: an empty comment equal
            // to its saved one fails the first test.
            if (!c.savedComment.isEmpty() && c.comment.isEmpty())
                items << dropComment(level, view.schema, view.name, c.name) << kGoItem;
            continue;
        }
        items << (c.savedComment.isEmpty() ? addComment(level, view.schema, view.name, c.comment, c.name)
                                           : updateComment(level, view.schema, view.name, c.comment, c.name))
              << kGoItem;
    }
    return items;
}

QStringList viewDropScript(const ScriptEnv& env, const QString& database, const QString& schema, const QString& name)
{
    return moduleDropScript(env, ModuleKind::View, database, schema, name);
}

QString viewDeleteStatement(const ScriptEnv& env, const QString& schema, const QString& name)
{
    return u"DROP VIEW "_s + env.BracketRawName(schema) + u'.' + env.BracketRawName(name);
}

DefinitionScript viewSourceCompileScript(const QStringList& drop, const QString& editorText, const QString& triggers,
                                         const QStringList& grants)
{
    QStringList items = drop;
    const QStringList lines = viewTextLines(editorText);
    items << lines;
    const bool extra = !isBlankText(triggers) || !grants.isEmpty();
    if (extra) {
        // CREATE TRIGGER must start its batch: the view's text may not end its own.
        qsizetype last = lines.size() - 1;
        // Blank lines at the end are passed over only for this test and stay in the script. An
        // empty text leaves last at -1 and gets a batch end.
        while (last >= 0 && isBlankText(lines[last]))
            --last;
        if (last < 0 || lines[last].trimmed().compare(kGoItem, Qt::CaseInsensitive) != 0)
            items << kGoItem;
        items << viewTextLines(triggers) << grants;
    }
    return DefinitionScript{items, true};
}

QStringList viewTemplate(const ScriptEnv& env, const QString& schema, const QString& name)
{
    return moduleTemplate(env, ModuleKind::View, schema, name);
}
