/*
 * Decides, without widgets, what the picker asks the server, which names it lists and what text a
 * chosen name becomes. The statement leaves :OWNER for the caller to bind. The find text is
 * applied to the returned names afterwards.
 */
#include "sqleditor/ftablelist_model.h"

#include "core/qvsub_text.h"

using namespace Qt::StringLiterals;

QString tableListTypes(const TableListKinds& kinds)
{
    QString list;
    if (kinds.table)
        list += u", 'U', 'S'"_s;
    if (kinds.view)
        list += u",'V'"_s;
    if (kinds.synonym)
        list += u",'SN'"_s;
    // Each piece begins with a comma and mid(1) drops the first one: views and synonyms build
    // ",'V','SN'" and return "'V','SN'".
    return list.mid(1);
}

QString tableListSql(const ServerKind& server, const QString& useLine, const TableListKinds& kinds)
{
    // Without a kind the statement would contain an empty "in()", which the server rejects.
    if (!kinds.any())
        return {};
    const QString types = tableListTypes(kinds);
    if (server.azure) {
        return useLine
               + u"select a.name, a.xtype from sysobjects as a left outer join sys.indexes as c on c.object_id = a.id "
                 "and c.index_id < 2where a.xtype in("_s
               + types + u") and "_s + VerStr(server, 9, u"schema_name(a.uid)"_s, u"user_name(a.uid)"_s)
               + u" = :OWNER collate database_default"_s;
    }
    return useLine + u"select name, xtype from sysobjects where xtype in("_s + types + u") AND "_s
           + VerStr(server, 9, u"schema_name(uid)"_s, u"user_name(uid)"_s) + u" = :OWNER collate database_default"_s;
}

bool tableListShows(const QString& name, const QString& findText)
{
    const QString find = TrimBlank(findText);
    return find.isEmpty() || name.contains(find, Qt::CaseSensitive);
}

QStringList tableListResult(TableListMode mode, const QString& database, const QString& schema, const QString& name)
{
    if (mode == TableListMode::Single)
        return {schema, name};
    // An empty schema drops the database as well, even when one is given; an empty database alone
    // still leaves schema and name.
    if (schema.isEmpty())
        return {BracketName(name)};
    if (database.isEmpty())
        return {BracketName(schema) + u'.' + BracketName(name)};
    return {BracketName(database) + u'.' + BracketName(schema) + u'.' + BracketName(name)};
}
