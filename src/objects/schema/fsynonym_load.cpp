/*
 * Reads one synonym out of sys.synonyms into a SynonymDef and writes its CREATE or DROP script
 * from that. Both catalog queries find their object through object_id() over :OWNER and :NAME, and
 * run in the database handed to OpenCatalogQuery. loadSynonym leaves baseType empty;
 * loadSynonymBaseType can answer it afterwards, as it looks the base object up by the parts
 * loadSynonym filled. The script writer loads the synonym afresh and does without the type.
 */
#include "objects/schema/fsynonym_load.h"

#include "core/qvsub_objtype.h"
#include "objects/schema/fsynonym_build.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

QString objectIdOfParams()
{
    return u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
}

} // namespace

CatalogQuery synonymQuery()
{
    return {u"synonym.qrySynonym"_s,
            u"select schema_name(schema_id), base_object_name from sys.synonyms where object_id = "_s +
                objectIdOfParams()};
}

CatalogQuery synonymObjectTypeQuery(const ServerKind& server)
{
    QString sql = u"select Xtype from sysobjects where id = "_s + objectIdOfParams() + u" union select N'IX' Xtype "_s;
    if (server.azure)
        sql += u"from sys.indexes c inner join sysobjects a on a.id = c.index_id "_s;
    else
        sql += u"from sysindexes c inner join sysobjects a on a.id = c.indid "_s;
    return {u"synonym.qryObj"_s, sql + u"where a.id = "_s + objectIdOfParams()};
}

std::optional<SynonymDef> loadSynonym(Connection& db, const QString& database, const QString& schema,
                                      const QString& name)
{
    Query q(&db);
    OpenCatalogQuery(q, synonymQuery(), {schema, name}, database);
    if (q.isEmpty())
        return std::nullopt;
    SynonymDef def;
    def.database = database;
    def.schema = schema;
    def.name = name;
    // def.database must be set by now, because a stored name without a database part takes it:
    // "[dbo].[T]" gives owner dbo, name T and the synonym's own database.
    ApplySynonymBaseName(def, CatalogCell(q, 0, 1));
    return def;
}

QString loadSynonymBaseType(Connection& db, const ServerKind& server, const SynonymDef& def,
                            const QStringList& typeNames)
{
    Query q(&db);
    OpenCatalogQuery(q, synonymObjectTypeQuery(server), {def.baseOwner, def.baseName},
                     def.baseDatabase);
    // The union has no order by, so when several rows fit typeNames the server's row order
    // decides.
    for (const QString& xtype : CatalogColumn(q)) {
        const QString typeName = ObjectTypeNameOfXType(xtype);
        if (typeNames.contains(typeName))
            return typeName;
    }
    return {};
}

ScriptWriteResult writeSynonymScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                     ScriptSink& sink)
{
    std::optional<SynonymDef> def = loadSynonym(db, request.database, request.schema, request.name);
    if (!def)
        return ScriptWriteResult::missing();
    // A copy names the same base object.
    if (IsCopyRequest(request)) {
        // The new names go in after the load, which has to find the synonym under its old ones.
        def->schema = request.newSchema;
        def->name = request.newName;
    }
    WriteScriptItems(sink, env.script.Drop ? synonymDropScript(*def, env) : synonymCreateScript(*def, env), env);
    return ScriptWriteResult::written();
}
