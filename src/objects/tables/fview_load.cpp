/*
 * Reads a view from the server's catalog and writes its script. The query builders return
 * different SQL for Azure, for version 9 and later and for older servers, but keep the result
 * columns in one order, because loadView reads them by position. loadView fills the ViewDef with
 * comments, columns and the saved comments that later edits are compared with. writeViewScript
 * joins that with the stored text and hands the result to the builders in fview_build.
 * captureViewRestoreScripts collects the trigger and permission scripts that a re-created view
 * needs, so it has to run before the view is dropped.
 */
#include "objects/tables/fview_load.h"

#include "objects/common/rgrant_output_sql.h"
#include "objects/tables/fview_build.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

namespace {

// An SQL expression, not a finished name: the server puts the quoted two-part name together from
// the :OWNER and :NAME parameters when the query runs.
const QString kViewObject = u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';

// Positions in the select lists of viewColumnQuery. A column inserted or moved in one of its
// queries shifts every later cell, so the queries and this list must change together.
enum ViewField {
    kViewName,
    kViewType,
    kViewOctets,
    kViewPrecision,
    kViewScale,
    kViewChars,
    kViewNullable,
    kViewDefault,
    kViewComment,
    kViewIdentity,
    kViewScale2
};

// The expression refers to the alias a, so a query that uses it must select from sysobjects as a.
QString ownerExpr(const ServerKind& server)
{
    return VerStr(server, 9, u"schema_name(a.uid)"_s, u"user_name(a.uid)"_s);
}

} // namespace

CatalogQuery viewCommentQuery(const ServerKind& server)
{
    // IDENT_SEED needs the view's schema: the bare name would look in the login's own.
    const QString owner = server.azure ? u"schema_name(a.uid)"_s : ownerExpr(server);
    const QString object = QuotedNameExpr({owner, u"a.name"_s});
    const QString identity =
        u"IDENT_SEED("_s + object + u") AS seed, IDENT_INCR("_s + object + u") AS inc from sysobjects as a"_s;
    const QString where = u" where "_s + owner + u" = :OWNER collate database_default and a.name = :NAME"
                                                  u" and a.xtype = N'V'"_s;
    // The empty text holds the comment's place, which keeps seed and increment at positions 1 and
    // 2 for loadView.
    if (server.azure)
        return {u"view.qryComment"_s, u"select '' as comment, "_s + identity + where};
    // The outer join keeps the row of a view without a comment, so its seed and increment still
    // arrive. Minor or small id 0 means the object itself; a column's comment carries the column's
    // number there.
    const QString join =
        VerStr(server, 9,
               u" left outer join sys.extended_properties as b on b.name = N'MS_Description'"
               u" and b.major_id = a.id and b.minor_id = 0"_s,
               u" left outer join sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0"_s);
    // nvarchar(max) came with version 9.
    const QString text = VerStr(server, 9, u"nvarchar(Max)"_s, u"nvarchar(4000)"_s);
    return {u"view.qryComment"_s, u"select cast(b.value as "_s + text + u") as comment, "_s + identity + join + where};
}

CatalogQuery viewColumnQuery(const ServerKind& server)
{
    // INFORMATION_SCHEMA supplies the octet length and the default. As an outer join it leaves
    // these null where nothing matches, instead of losing the column.
    const QString infoJoin = u"LEFT OUTER JOIN INFORMATION_SCHEMA.COLUMNS col ON clmns.object_id = object_id("_s +
                             QuotedNameExpr({u"col.TABLE_SCHEMA"_s, u"col.TABLE_NAME"_s}) +
                             u") and clmns.column_id = col.ORDINAL_POSITION "_s;
    // max_length counts bytes, and nchar and nvarchar take two per character: nvarchar(50) is
    // stored as 100 and comes out as 50. The -1 of a max type is kept from the division, since
    // -1/2 is 0 in integer arithmetic and viewColumnLength recognises max by a negative length.
    const QString head =
        u"select clmns.name, usrt.name, col.CHARACTER_OCTET_LENGTH, CAST(clmns.precision AS int),"
        u" CAST(clmns.scale AS int), CAST(CASE WHEN baset.name IN (N'nchar', N'nvarchar') AND clmns.max_length <> -1"
        u" THEN clmns.max_length/2 ELSE clmns.max_length END AS int), clmns.is_nullable, col.COLUMN_DEFAULT, "_s;
    // usrt is the type as declared, possibly an alias type, and baset the system type beneath it.
    // The name shown comes from usrt, but the halving of the length tests baset, so an alias over
    // nvarchar is counted in characters too.
    const QString from =
        u"columnproperty(clmns.object_id, clmns.name, N'IsIdentity'), clmns.scale"
        u" from sys.all_views AS v INNER JOIN sys.all_columns AS clmns ON clmns.object_id=v.object_id"
        u" LEFT OUTER JOIN sys.types AS usrt ON usrt.user_type_id = clmns.user_type_id"
        u" LEFT OUTER JOIN sys.types AS baset ON baset.user_type_id = clmns.system_type_id"
        u" and baset.user_type_id = baset.system_type_id "_s;
    const QString where = u"where (v.type = 'V') and (v.object_id = "_s + kViewObject +
                          u" and v.schema_id = schema_id(:OWNER)) order by clmns.column_id asc"_s;
    if (server.azure) {
        // Azure SQL Database keeps no comments.
        return {u"view.qryColumn"_s, head + u"'', "_s + from + infoJoin + where};
    }
    if (server.version >= 9) {
        return {u"view.qryColumn"_s,
                head + u"cast(prop.value as nvarchar(Max)), "_s + from +
                    u"LEFT OUTER JOIN sys.extended_properties AS prop ON clmns.object_id = prop.major_id"
                    u" and clmns.column_id = prop.minor_id and prop.name = N'MS_Description' "_s +
                    infoJoin + where};
    }
    // Nullability arrives here as Y or N instead of a bit, which viewColumnNotNull allows for.
    // syscomments splits a long text over several rows; colid = 1 takes the first, so a long
    // default does not repeat its column.
    return {u"view.qryColumn"_s,
            u"select col.name as COLUMN_NAME, spt_dtp.LOCAL_TYPE_NAME as DATA_TYPE,"
            u" convert(int, spt_dtp.charbin + case when spt_dtp.LOCAL_TYPE_NAME in (N'nchar', N'nvarchar', N'ntext')"
            u" then 2*OdbcPrec(col.xtype, col.length, col.xprec) else OdbcPrec(col.xtype, col.length, col.xprec) end)"
            u" as CHARACTER_OCTET_LENGTH, nullif(col.xprec, 0) as NUMERIC_PRECISION, col.scale as NUMERIC_SCALE,"
            u" convert(int, OdbcPrec(col.xtype, col.length, col.xprec) + spt_dtp.charbin) as CHARACTER_MAXIMUM_LENGTH,"
            u" case col.isnullable when 1 then N'Y' else N'N' end as IS_NULLABLE, com.text as COLUMN_DEFAULT,"
            u" cast(prop.value as nvarchar(4000)) as comment,"
            u" COLUMNPROPERTY(col.id, col.name, 'IsIdentity') as isIdentity"
            u" FROM sysobjects obj, master.dbo.spt_datatype_info spt_dtp, systypes typ, syscolumns col"
            u" left outer join syscomments com on col.cdefault = com.id AND com.colid = 1"
            u" left outer join sysproperties prop on prop.name = N'MS_Description' and prop.id = col.id"
            u" and prop.smallid = col.colid, master.dbo.syscharsets a_cha"
            u" WHERE obj.id = "_s +
                kViewObject +
                u" AND permissions(obj.id, col.name) != 0 AND obj.id = col.id"
                u" AND typ.xtype = spt_dtp.ss_dtype AND (spt_dtp.ODBCVer is null or spt_dtp.ODBCVer = 2)"
                u" AND obj.xtype in (N'U', N'V') AND col.xusertype = typ.xusertype"
                u" AND (spt_dtp.AUTO_INCREMENT is null or spt_dtp.AUTO_INCREMENT = 0)"
                u" AND a_cha.id = isnull(convert(tinyint, CollationPropertyFromID(col.collationid, N'sqlcharset')),"
                u" convert(tinyint, ServerProperty(N'sqlcharset'))) ORDER BY col.id, col.colid"_s};
}

CatalogQuery viewTriggerQuery(const ServerKind& server)
{
    // Matched by the trigger's own schema, not by a principal that shares the schema's id.
    const QString owner = server.azure ? u"schema_name(a.uid)"_s : ownerExpr(server);
    // The trigger's name is column 0 and its owner column 1; captureViewRestoreScripts reads them
    // by these positions.
    return {u"view.qryTrigger"_s,
            u"select a.name trigger_name, "_s + owner +
                u" owner_name from sysobjects a where a.xtype = 'TR' and a.parent_obj = object_id("_s +
                QuotedNameExpr({u":OWNER"_s, u":VIEWNAME"_s}) + u") and "_s + owner +
                u" = :OWNER collate database_default order by a.name"_s};
}

QString viewShippedSql(const QString& database, const QString& schema, const QString& name)
{
    return u"select objectproperty(object_id("_s + ObjectNameLiteral({database, schema, name}) +
           u"), N'IsMSShipped')"_s;
}

QString viewColumnLength(const ServerKind& server, const QString& type, const QString& precision, const QString& scale,
                         const QString& charLength, const QString& timeScale)
{
    // The comparison ignores case. decimal with precision 10 and scale 2 gives "10,2", varchar
    // with length -1 gives "max" and int gives an empty text. An alias type's name matches none of
    // the tests, so its length stays empty as well.
    const QString upper = type.toUpper();
    if (upper == u"CHAR"_s || upper == u"VARCHAR"_s || upper == u"NCHAR"_s || upper == u"NVARCHAR"_s ||
        upper == u"BINARY"_s || upper == u"VARBINARY"_s)
        return charLength.toInt() < 0 ? u"max"_s : charLength;
    if (upper == u"NUMERIC"_s || upper == u"DECIMAL"_s)
        return precision + u',' + scale;
    if (upper == u"FLOAT"_s || upper == u"REAL"_s)
        return precision;
    if (server.version >= 10 && (upper == u"DATETIME2"_s || upper == u"DATETIMEOFFSET"_s || upper == u"TIME"_s))
        return timeScale;
    return {};
}

bool viewColumnNotNull(const ServerKind& server, const QString& nullable)
{
    // Both branches look for the value that means nullable, so an empty or unexpected text counts
    // as NOT NULL.
    if (!server.azure && server.version < 9)
        return nullable != u"Y"_s;
    // A bit column reads as "true" or, through some drivers, "1".
    const QString lower = nullable.toLower();
    return lower != u"true"_s && lower != u"1"_s;
}

bool loadView(Connection& db, const ServerKind& server, ViewDef& view)
{
    QString seed;
    QString increment;
    {
        // The block ends this query before the column query opens on the same connection.
        Query q(&db);
        OpenCatalogQuery(q, viewCommentQuery(server), {view.schema, view.name}, view.database);
        view.comment = q.isEmpty() ? QString() : CatalogCell(q, 0, 0);
        seed = q.isEmpty() ? QString() : CatalogCell(q, 0, 1);
        increment = q.isEmpty() ? QString() : CatalogCell(q, 0, 2);
        // The saved copy is what viewCommentScript later compares with; the two must start out
        // equal, or an unedited view would produce comment statements.
        view.savedComment = view.comment;
    }
    Query q(&db);
    OpenCatalogQuery(q, viewColumnQuery(server), {view.schema, view.name}, view.database);
    view.columns.clear();
    // No column rows is how a view that is gone shows itself. By then the comments and the column
    // list in view have already been overwritten, so a caller should not use them after false.
    if (q.isEmpty())
        return false;
    // Seed 1 and increment 1 give "IDENTITY(1, 1)". A view without an identity column has null
    // values here, which convert to 0, but the text is used only for a column flagged as identity.
    const QString identity = u"IDENTITY(%1, %2)"_s.arg(seed.toLongLong()).arg(increment.toLongLong());
    view.columns.reserve(q.loadedCount());
    for (int row = 0; row < q.loadedCount(); ++row) {
        const auto cell = [&](int col) { return CatalogCell(q, row, col); };
        ViewColumn c;
        c.name = cell(kViewName);
        c.type = cell(kViewType);
        c.length = viewColumnLength(server, c.type, cell(kViewPrecision), cell(kViewScale), cell(kViewChars),
                                    cell(kViewScale2));
        c.notNull = viewColumnNotNull(server, cell(kViewNullable));
        if (cell(kViewIdentity) == u"1"_s) {
            c.defaultValue = identity;
        } else {
            c.defaultValue = cell(kViewDefault);
            // A default that is just the word NULL is shown as no default.
            if (c.defaultValue == u"NULL"_s)
                c.defaultValue.clear();
        }
        c.comment = cell(kViewComment);
        c.savedComment = c.comment;
        view.columns << c;
    }
    return true;
}

bool viewIsShipped(Connection& db, const ServerKind& server, const QString& database, const QString& schema,
                   const QString& name)
{
    if (!server.azure && server.version < 9)
        return false;
    Query q(&db);
    // The names already stand in the statement as a literal, so it has no parameters to fill, and
    // a colon within a name has to remain plain text.
    q.setParamCreation(false);
    q.setQueryId(u"view.qryShipped"_s);
    q.setSQL(viewShippedSql(database, schema, name));
    q.open();
    // For an object the server cannot find the property is null, which counts as not shipped.
    return !q.isEmpty() && CatalogCell(q, 0, 0).trimmed() == u"1"_s;
}

ModuleText readViewText(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                        const QString& name)
{
    const bool shipped = viewIsShipped(db, env.server, database, schema, name);
    return readModuleText(db, env, ModuleKind::View, database, schema, name, shipped);
}

QString viewRestoreFailedMessage(const QString& what)
{
    return u"%1 のスクリプトを作成できないため、ビューを再作成できません。"_s.arg(what);
}

ViewRestoreScripts captureViewRestoreScripts(Connection& db, const ScriptEnv& env, const ScriptWriterRegistry& writers,
                                             const QString& database, const QString& schema, const QString& name)
{
    // Each script names its database, whatever the options say: the compile runs them after
    // the user's text, which may have moved elsewhere.
    ScriptEnv out = env;
    out.sourceMode = smText;
    out.script.Drop = false;
    out.script.Database = 0;
    out.script.Owner = 0;

    ViewRestoreScripts result;
    // The names are collected first and the query ends with its block, before the writers run
    // their own statements on the same connection.
    QList<std::pair<QString, QString>> triggers;
    {
        Query q(&db);
        OpenCatalogQuery(q, viewTriggerQuery(env.server), {schema, name}, database);
        for (int row = 0; row < q.loadedCount(); ++row)
            triggers.append({CatalogCell(q, row, 1), CatalogCell(q, row, 0)});
    }
    for (const auto& [owner, trigger] : triggers) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ScriptWriteResult written =
            writers.write(57, db, ScriptRequest{database, owner, trigger, {}, {}, {}}, out, {&buffer, true});
        if (written.status == ScriptWriteStatus::Missing)
            continue;   // gone meanwhile: nothing to lose
        // One trigger that cannot be scripted ends the whole capture, because a compile would drop
        // it with the view and have nothing to restore it from. Scripts gathered so far stay in
        // the result, so callers must test ok before using triggers.
        if (written.status == ScriptWriteStatus::Failed) {
            result.ok = false;
            result.failed = owner + u'.' + trigger;
            return result;
        }
        const QByteArray bytes = buffer.data();
        // The buffer holds UTF-16, so its size in bytes is halved to count code units: 120 bytes
        // are 60 units.
        result.triggers += QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // Only a database error while reading the permissions becomes a failed result; one from the
    // trigger query above propagates to the caller.
    try {
        result.grants = grantOutputLines(db, out, GrantOutputRequest{database, schema, name, false});
    } catch (const DbError&) {
        result.ok = false;
        result.failed = u"権限"_s;
        result.triggers.clear();
    }
    return result;
}

ScriptWriteResult writeViewScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env, ScriptSink& sink)
{
    QStringList items;
    // A DROP script needs just the names, so the view is neither loaded nor checked for existence
    // here.
    if (env.script.Drop) {
        items = viewDropScript(env, request.database, request.schema, request.name);
    } else {
        ViewDef view{request.database, request.schema, request.name, {}, {}, {}};
        if (!loadView(db, env.server, view))
            return ScriptWriteResult::missing();
        const ModuleText text = readViewText(db, env, request.database, request.schema, request.name);
        if (text.status == ModuleTextStatus::NotFound)
            return ScriptWriteResult::missing();
        const ViewCopy copy{request.newSchema, request.newName};
        // The missing and failed cases return before WriteScriptItems, so the sink never receives
        // part of a script from them.
        if (const QString refusal = viewCopyRefusal(copy, text.text); !refusal.isEmpty())
            return ScriptWriteResult::failed(refusal);
        items = viewFullScript(env, view, text.text, copy);
    }
    WriteScriptItems(sink, items, env);
    return ScriptWriteResult::written();
}
