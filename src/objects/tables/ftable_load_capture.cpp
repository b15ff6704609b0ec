// Capturing a table's indexes, triggers and permissions before it is re-created.
#include "objects/tables/ftable_load_capture.h"

#include "objects/common/rgrant_output_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/ftable_build_compile.h"

#include "platform/db/dbquery.h"
#include "platform/text/textcodec.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

ScriptEnv captureScriptEnv(const ScriptEnv& env)
{
    // Works on a copy, so the user's own options stay as they were.
    ScriptEnv forced = env;
    forced.sourceMode = smText;
    forced.script.Owner = 0;
    forced.script.Database = 0;
    forced.script.Filegroup = true;
    forced.script.Drop = false;
    return forced;
}

CatalogQuery columnPermissionQuery(const ServerKind& server)
{
    // The name is put together in SQL from the two parameters, so the values must be given in the
    // order schema, table, as hasColumnPermissions does.
    const QString object = u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
    if (server.version >= 9) {
        // In sys.database_permissions minor_id holds the column's id and is 0 for a permission on
        // the whole object, so only column permissions are counted.
        return {u"table.columnPermissions"_s,
                u"select count(*) from sys.database_permissions where class = 1 and major_id = "_s + object +
                    u" and minor_id > 0"_s};
    }
    // Bit 0 of the column map stands for the whole table; any other map names columns. A
    // map this cannot read counts as columns too: refusing is safer than losing one.
    return {u"table.columnPermissions"_s,
            u"select count(*) from sysprotects where id = "_s + object +
                u" and columns is not null and columns <> 0x01"_s};
}

bool hasColumnPermissions(Connection& db, const ServerKind& server, const QString& database, const QString& schema,
                          const QString& table)
{
    Query q(&db);
    OpenCatalogQuery(q, columnPermissionQuery(server), {schema, table}, database);
    return CatalogCell(q, 0, 0).toInt() > 0;
}

namespace {

// A writer's text as items: one line each, the closing line end dropped.
QStringList textItems(const QString& text)
{
    // "a\r\nb\r\n" splits into "a", "b" and an empty end, which is dropped; blank lines in between
    // stay. An empty text gives no items.
    QStringList lines = text.split(u"\r\n"_s);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

QStringList captureSideList(Connection& db, const ScriptEnv& env, const ScriptWriterRegistry& writers,
                            const TableDef& table, const QList<ConstraintGroup>& nodes)
{
    // Asked first, so a table that must be refused does not have its scripts written for nothing.
    if (hasColumnPermissions(db, env.server, table.database, table.schema, table.name))
        throw RecreateRefused(u"列単位の権限が設定されているため、テーブルを再作成できません。"_s);

    const ScriptEnv forced = captureScriptEnv(env);
    QStringList items;
    for (const ConstraintGroup& group : nodes) {
        for (const ConstraintNode& node : group.children) {
            // The list also holds the constraints, which carry image 66 and are left out of the
            // side list.
            if (node.image != 46 && node.image != 57)
                continue;
            // A fresh buffer for each node keeps one script's text out of the next.
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            const ScriptRequest request{table.database, node.schema, node.name, {}, {}, table.name};
            const ScriptWriteResult result =
                writers.write(node.image, db, request, forced, ScriptStream{&buffer, true});
            // A result short of Written gives up the whole list; the items gathered so far go with
            // the exception, so the caller does not get a partial one.
            if (result.status != ScriptWriteStatus::Written)
                throw captureRefused(node.name);
            // The bytes must be decoded in the encoding the writer used for the buffer; both ends
            // have to change together.
            items << textItems(TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data()));
        }
    }
    // A failure while reading the permissions becomes the same kind of refusal as a failed script,
    // with 権限 in place of an object's name.
    try {
        ScriptSink sink;
        OutputGrant(db, forced, GrantOutputRequest{table.database, table.schema, table.name, false}, sink);
        items << textItems(sink.text());
    } catch (const std::exception&) {
        throw captureRefused(u"権限"_s);
    }
    return items;
}
