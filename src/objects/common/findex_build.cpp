/*
 * Turns an index model into T-SQL text and answers the questions the compile asks about it,
 * without touching a database. The CREATE and DROP builders return item lists that open with the
 * use head, while the delete statement is one bare string. indexIsRecreate compares the edited
 * model with the loaded one; that distinction is what the `recreate` argument of indexCreateScript
 * expresses, where false allows the REBUILD tail.
 */
#include "objects/common/findex_build.h"

#include "core/qvsub_text.h"
#include "objects/common/catalog_sql.h"

using namespace Qt::StringLiterals;

namespace {

// Serves CREATE and ALTER INDEX only; the drop texts always write out the index's schema before
// the table.
QString tableName(const IndexDef& def, const ScriptEnv& env)
{
    return GetSchemaPrefixEx(env, def.tableOwner, def.schema) + env.BracketRawName(def.table);
}

QString alterIndex(const IndexDef& def, const ScriptEnv& env, const QString& action)
{
    return u"ALTER INDEX "_s + env.BracketRawName(def.name) + u" ON "_s + tableName(def, env) + u' ' + action;
}

QString joined(const QStringList& parts)
{
    return parts.join(u", "_s);
}

// sys.indexes and ALTER INDEX both begin with version 9, so one test serves the DROP's existence
// check and the REBUILD tail. Azure passes whatever version number it reports.
bool catalogViews(const ServerKind& server)
{
    return server.azure || server.version >= 9;
}

} // namespace

QStringList indexCreateScript(const IndexDef& def, const ScriptEnv& env, bool recreate)
{
    QStringList items = UseHead(env, def.database);
    QString create = u"CREATE "_s;
    if (def.unique)
        create += u"UNIQUE "_s;
    if (def.clustered)
        create += u"CLUSTERED "_s;
    // The flags are written as they stand, in the order the syntax wants; the rule that
    // columnstore excludes clustered and unique lives in indexColumnStoreEnabled.
    if (def.columnStore)
        create += u"NONCLUSTERED COLUMNSTORE "_s;
    items << create + u"INDEX "_s + env.BracketRawName(def.name);
    items << u"ON "_s + tableName(def, env);

    QStringList keys;
    for (const IndexKeyColumn& key : def.keys)
        keys << env.BracketRawName(key.name) + (key.descending ? u" DESC"_s : QString());
    // Keys a and b, with b descending, give "(a, b DESC)", each name bracketed by the env. List
    // order is key order, so it must not be sorted.
    items << u'(' + joined(keys) + u')';
    if (!def.included.isEmpty()) {
        QStringList included;
        for (const QString& column : def.included)
            included << env.BracketRawName(column);
        items << u"INCLUDE("_s + joined(included) + u')';
    }
    if (def.fillFactorSet)
        items << u"WITH FILLFACTOR = "_s + def.fillFactor;
    if (!env.server.azure && (env.script.Filegroup || env.sourceMode == smShow)) {
        // An empty clause adds no item, so the script gets no blank line for it.
        const QString on = storageOnClause(def.storage, env);
        if (!on.isEmpty())
            items << on;
    }

    items << kGoItem;
    // Disabled is tested first because a REBUILD would enable the index again. An enabled index
    // with recreate = false gets REBUILD on version 9 and nothing after "go" on version 8.
    if (!def.enabled)
        items << alterIndex(def, env, u"DISABLE"_s);
    else if (!recreate && catalogViews(env.server))
        items << alterIndex(def, env, u"REBUILD"_s);
    return items;
}

QStringList indexDropScript(const IndexDef& def, const ScriptEnv& env)
{
    QStringList items = UseHead(env, def.database);
    // The existence test needs the names as string literals, the DROP needs them as bracketed
    // identifiers, hence the two spellings of the same names.
    const QString nameLiteral = u'N' + QuoteSQLString(def.name);
    const QString tableLiteral = ObjectNameLiteral({def.schema, def.table});
    if (catalogViews(env.server)) {
        items << u"IF EXISTS (SELECT * FROM sys.indexes WHERE name = "_s + nameLiteral + u" and object_id = object_id("_s +
                tableLiteral + u"))"_s;
    } else {
        items << u"IF EXISTS (SELECT * FROM sysindexes WHERE name = "_s + nameLiteral + u" and id = object_id("_s +
                tableLiteral + u"))"_s;
    }
    const QString table = env.BracketRawName(def.schema) + u'.' + env.BracketRawName(def.table);
    if (env.server.azure)
        items << u"DROP INDEX "_s + env.BracketRawName(def.name) + u" ON "_s + table;
    else
        items << u"DROP INDEX "_s + table + u'.' + env.BracketRawName(def.name);
    items << kGoItem;
    return items;
}

QString indexDeleteStatement(const IndexDef& def, const ScriptEnv& env)
{
    const QString table = env.BracketRawName(def.schema) + u'.' + env.BracketRawName(def.table);
    if (env.server.azure)
        return u"drop index "_s + env.BracketRawName(def.name) + u" on "_s + table;
    return u"drop index "_s + table + u'.' + env.BracketRawName(def.name);
}

bool indexIsRecreate(const IndexDef& now, const IndexDef* loaded, const ScriptEnv& env, bool sourcePage)
{
    // The null test comes first: everything below dereferences `loaded`.
    if (!loaded || env.sourceMode == smText || sourcePage)
        return true;
    // Keys compare as an ordered list with directions, so (a, b) to (b, a), or a to a DESC, counts
    // as a change.
    return storageIsCreate(now.storage, loaded->storage) || now.clustered != loaded->clustered ||
           now.unique != loaded->unique || now.tableOwner != loaded->tableOwner || now.table != loaded->table ||
           now.keys != loaded->keys;
}

bool indexColumnStoreAvailable(const ServerKind& server)
{
    return !server.azure && server.version >= 11;
}

bool indexColumnStoreEnabled(const ServerKind& server, bool clustered, bool unique, bool included, bool fillFactor)
{
    return indexColumnStoreAvailable(server) && !clustered && !unique && !included && !fillFactor;
}

std::optional<IndexProblem> indexInputProblem(const IndexDef& def, bool includeTicked, bool definePage)
{
    // The first broken rule wins, so the order of the tests decides which message and field the
    // user sees.
    if (definePage) {
        if (def.table.trimmed().isEmpty())
            return IndexProblem{IndexField::TableName, u"テーブル名を入力して下さい。"_s};
        if (def.keys.isEmpty())
            return IndexProblem{IndexField::Keys, u"インデックス列を指定して下さい。"_s};
    }
    if (includeTicked && def.included.isEmpty())
        return IndexProblem{IndexField::Included, u"付加列インデックス列を指定して下さい。"_s};
    if (def.fillFactorSet && def.fillFactor.trimmed().isEmpty())
        return IndexProblem{IndexField::FillFactor, u"数値を入力して下さい。"_s};
    // Text that is empty reads as 0 here and passes, so a cleared box with no number is accepted;
    // 100 passes and 101 is refused.
    if (def.fillFactor.trimmed().toInt() > 100)
        return IndexProblem{IndexField::FillFactor, u"100%以内の数値を入力して下さい。"_s};
    return std::nullopt;
}
