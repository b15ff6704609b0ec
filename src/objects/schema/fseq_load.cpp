/*
 * Reads one sequence from the server's catalog into a SequenceDef and turns that into a script for
 * the hidden writer. writeSequenceScript calls loadSequence first and chooses the DROP or CREATE
 * builder afterwards. Cells are fetched by position, so the column order in sequenceQuery and the
 * indexes in loadSequence must change together.
 */
#include "objects/schema/fseq_load.h"

#include "objects/schema/fseq_build.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// A bit reads as "True" or "1", depending on the driver's conversion.
bool isTrue(const QString& text)
{
    return text == u"1"_s || text.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

} // namespace

CatalogQuery sequenceQuery()
{
    // The outer join keeps the sequence's row even when no type name matches.
    return {u"sequence.qrySeq"_s,
            u"select a.current_value, a.minimum_value, a.maximum_value, a.increment, "
            u"a.is_cached, a.cache_size, b.name, a.precision, a.is_cycling, a.start_value, a.system_type_id "
            u"from sys.sequences a left outer join sys.systypes b on a.user_type_id = b.xusertype "
            u"where object_id = object_id("_s +
                QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')'};
}

std::optional<SequenceDef> loadSequence(Connection& db, const QString& database, const QString& schema,
                                        const QString& name)
{
    Query q(&db);
    OpenCatalogQuery(q, sequenceQuery(), {schema, name}, database);
    if (q.isEmpty())
        return std::nullopt;
    const auto cell = [&](int col) { return CatalogCell(q, 0, col).trimmed(); };
    SequenceDef def;
    def.database = database;
    def.schema = schema;
    def.name = name;
    def.current = cell(0);
    def.minimum = cell(1);
    def.maximum = cell(2);
    def.increment = cell(3);
    def.dataType = cell(6);
    def.precision = cell(7);
    def.cycle = isTrue(cell(8));
    def.start = cell(9);
    // An uncached sequence is None whatever its size cell holds. A cached one with an empty size
    // is Default, and def.cacheSize then keeps the model's "20".
    if (!isTrue(cell(4))) {
        def.cache = SequenceCache::None;
    } else if (!cell(5).isEmpty()) {
        def.cache = SequenceCache::Specified;
        def.cacheSize = cell(5);
    } else {
        def.cache = SequenceCache::Default;
    }
    // Limits are compared as text, so no digits are lost: a bigint maximum of
    // "9223372036854775807" turns noMaximum on, "1000" leaves it off.
    const std::optional<SequenceRange> range = sequenceRangeOfTypeId(cell(10).toInt());
    def.noMinimum = range && def.minimum == range->lowest;
    def.noMaximum = range && def.maximum == range->highest;
    return def;
}

ScriptWriteResult writeSequenceScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                      ScriptSink& sink)
{
    std::optional<SequenceDef> def = loadSequence(db, request.database, request.schema, request.name);
    if (!def)
        return ScriptWriteResult::missing();
    if (env.script.Drop) {
        WriteScriptItems(sink, sequenceDropScript(*def, env), env);
        return ScriptWriteResult::written();
    }
    // The new names apply to CREATE only, since DROP has already returned. With just one of them
    // given, the sequence keeps both loaded names.
    if (!request.newSchema.isEmpty() && !request.newName.isEmpty()) {
        def->schema = request.newSchema;
        def->name = request.newName;
    }
    WriteScriptItems(sink, sequenceCreateScript(*def, env), env);
    return ScriptWriteResult::written();
}
