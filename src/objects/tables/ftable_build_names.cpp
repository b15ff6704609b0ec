/*
 * Builds the small pieces of T-SQL that the table scripts are put together from. TableNames works
 * out the bracketed name forms once, when it is constructed, and keeps the raw names beside them,
 * because the extended-property procedures take names as string values and not as identifiers. Its
 * three comment statements share one argument list and differ in the procedure called and in the
 * first separator. The free functions turn a column or the storage settings into a clause and keep
 * no state between calls.
 */
#include "objects/tables/ftable_build_names.h"

#include "core/qvsub_text.h"
#include "objects/tables/ftable_build.h"

using namespace Qt::StringLiterals;

TableNames::TableNames(const ScriptEnv& env, const QString& database, const QString& schemaName,
                       const QString& tableName)
    : schema(schemaName), table(tableName)
{
    const QString quotedTable = env.BracketRawName(tableName);
    prefixed = GetSchemaPrefix(env, schemaName) + quotedTable;
    qualified = env.BracketRawName(schemaName) + u'.' + quotedTable;
    // Extends the qualified form, so that one has to be assigned first.
    threePart = env.BracketRawName(database) + u'.' + qualified;
    level = env.server.serverVer < 9 ? u"user"_s : u"schema"_s;
}

QString TableNames::objectArgs(const QString& column) const
{
    // The list opens with a comma and a space, exactly two characters. addComment and
    // updateComment overwrite those two with their separator, so the opening must keep that
    // length.
    QString out = u", N"_s + QuoteSQLString(level) + u", N"_s + QuoteSQLString(schema) + u", N'table', N"_s +
                  QuoteSQLString(table);
    // An empty column name addresses the table itself: the level-2 pair is left out.
    if (!column.isEmpty())
        out += u", N'column', N"_s + QuoteSQLString(column);
    return out;
}

QString TableNames::dropComment(const QString& column) const
{
    return u"EXEC sp_dropextendedproperty N'MS_Description'"_s + objectArgs(column);
}

QString TableNames::addComment(const QString& comment, const QString& column, const QString& separator) const
{
    return u"EXEC sp_addextendedproperty N'MS_Description', N"_s + QuoteSQLString(comment) +
           objectArgs(column).replace(0, 2, separator);
}

QString TableNames::updateComment(const QString& comment, const QString& column, const QString& separator) const
{
    return u"EXEC sp_updateextendedproperty N'MS_Description', N"_s + QuoteSQLString(comment) +
           objectArgs(column).replace(0, 2, separator);
}

const TableColumn* loadedColumn(const TableDef& loaded, const TableColumn& column)
{
    // Positions count from 1 and the list from 0. An added column has position 0 and gets nullptr,
    // and so does a position past the loaded columns.
    if (column.position < 1 || column.position > loaded.columns.size())
        return nullptr;
    return &loaded.columns[column.position - 1];
}

bool masksWritten(const ScriptEnv& env)
{
    return env.server.version >= 13 && !env.server.azure;
}

QString defaultClause(const QString& value, const QString& dataType)
{
    // An identity clause sits in the default cell but is no default, so it is written without the
    // DEFAULT keyword.
    if (isIdentityClause(value))
        return u' ' + value;
    return (chkNPrefixForDef(value, dataType) ? u" DEFAULT "_s : u" DEFAULT N"_s) + value;
}

QString computedExpression(const QString& definition)
{
    // The server returns "(expr)"; "(a)+(b)" starts and ends with parentheses too, so the
    // outer pair counts only when it closes at the end.
    int depth = 0;
    QChar quote;
    bool wrapped = definition.startsWith(u'(') && definition.endsWith(u')');
    // With "(a)+(b)" the depth is back to 0 at index 2 of 7 characters, so the outer pair does not
    // belong together and the result is "((a)+(b))". With "(a+b)" it reaches 0 only at the last
    // character and the text is returned unchanged.
    for (qsizetype i = 0; wrapped && i < definition.size(); ++i) {
        const QChar ch = definition[i];
        // Parentheses inside a string or a quoted name do not count. A doubled quote closes and
        // reopens the string at once, which leaves the depth right.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"')
            quote = ch;
        else if (ch == u'[')
            quote = u']';
        else if (ch == u'(')
            ++depth;
        else if (ch == u')' && --depth == 0 && i + 1 < definition.size())
            wrapped = false;
    }
    return wrapped ? definition : u'(' + definition + u')';
}

QString columnTypeText(const TableColumn& c, const ScriptEnv& env)
{
    const ColumnProperties& p = c.properties;
    if (!p.xmlCollection.isEmpty() && c.type.compare(u"xml"_s, Qt::CaseInsensitive) == 0) {
        return c.type + (p.xmlDocument ? u"(DOCUMENT "_s : u"(CONTENT "_s) + env.BracketRawName(p.xmlSchema) + u'.' +
               env.BracketRawName(p.xmlCollection) + u')';
    }
    // A length of blanks counts as none, so no empty parentheses are written after the type.
    return c.length.trimmed().isEmpty() ? c.type : c.type + u'(' + c.length + u')';
}

bool isIdentityClause(const QString& value)
{
    return value.toUpper().contains(u"IDENTITY("_s);
}

QString storageClause(const TableDef& table, const ScriptEnv& env)
{
    // With smShow the clause is written whatever the Filegroup option says; in the other modes the
    // option decides.
    if (env.server.azure || (env.sourceMode != smShow && !env.script.Filegroup))
        return {};
    return storageOnClause(table.storage, env);
}

QString keyList(const TableDef& table, const ScriptEnv& env)
{
    QStringList keys;
    for (const TableColumn& c : table.columns) {
        // A ticked row without a name is skipped, or the list would hold an empty identifier.
        if (c.primary && !c.name.isEmpty())
            keys << env.BracketRawName(c.name);
    }
    return keys.join(u", "_s);
}

QString paddedName(const ScriptEnv& env, const QString& name)
{
    return env.BracketRawName(name).leftJustified(31);
}
