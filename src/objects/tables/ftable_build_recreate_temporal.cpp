// The temporal page's statements for an existing table.
#include "objects/tables/ftable_build_recreate.h"

#include "objects/tables/ftable_build_names.h"

#include "core/widgets/qvsub_abort.h"

using namespace Qt::StringLiterals;

namespace {

// Turns an edit of an existing table's temporal settings into an ALTER TABLE script, kept as a
// list of items with GO separators. temporalScript compares the edited and loaded definitions,
// returns an empty list when they match, and otherwise switches versioning off, rebuilds the
// period columns if they changed, and switches versioning on again with versioningClause. The
// order matters because SQL Server refuses to drop a period or its columns while versioning is on.
// The user is asked before period columns are lost, and declining there aborts the script.
bool temporalUnchanged(const TableTemporal& now, const TableTemporal& before)
{
    // The consistency flag is not compared, so changing it alone yields an empty script.
    return now.historySchema == before.historySchema && now.historyTable == before.historyTable &&
           now.startColumn == before.startColumn && now.endColumn == before.endColumn && now.create == before.create &&
           now.startHidden == before.startHidden && now.endHidden == before.endHidden;
}

QString versioningClause(const TableTemporal& t, const ScriptEnv& env)
{
    // Without a full history table name the server picks the history table itself; half a name
    // counts as none.
    if (t.historySchema.isEmpty() || t.historyTable.isEmpty())
        return u"(SYSTEM_VERSIONING = ON)"_s;
    return u"(SYSTEM_VERSIONING = ON (HISTORY_TABLE = "_s + env.BracketRawName(t.historySchema) + u'.' +
           env.BracketRawName(t.historyTable) + u", DATA_CONSISTENCY_CHECK = "_s +
           (t.consistency ? u"ON"_s : u"OFF"_s) + u"))"_s;
}

} // namespace

QStringList temporalScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                           RecreateLookups& lookups, Asker& asker)
{
    const TableTemporal& now = edited.temporal;
    const TableTemporal& before = loaded.temporal;
    if (temporalUnchanged(now, before))
        return {};
    const TableNames names(env, edited.database, edited.schema, edited.name);
    const QString alter = u"ALTER TABLE "_s + names.qualified;
    QStringList items = UseHead(env, edited.database);

    // Turning versioning off leaves the period in place unless the user answers yes; the default
    // is no, and the versioning statement is emitted either way.
    if (!now.create) {
        items << alter + u" SET (SYSTEM_VERSIONING = OFF)"_s << kGoItem;
        if (asker.ask(u"期間列の設定を削除しますか？\r\n"
                      u"(削除した場合はテンポラルテーブルとして再作成する際に期間列の再設定が必要になります。)"_s,
                      AskIcon::Warning, AskAnswer::No) == AskAnswer::Yes)
            items << alter + u" DROP PERIOD FOR SYSTEM_TIME"_s << kGoItem;
        return items;
    }

    const bool versioned = lookups.temporalType(edited.schema, edited.name) == 2;
    if (versioned)
        items << alter + u" SET (SYSTEM_VERSIONING = OFF)"_s << kGoItem;
    // A versioned table loses its old period columns. An unversioned one loses the columns that
    // bear the new names, since the ADD below would collide with them.
    const QString removeStart = versioned ? before.startColumn : now.startColumn;
    const QString removeEnd = versioned ? before.endColumn : now.endColumn;
    // On a versioned table where just the history table changed this is true, and the script is
    // versioning off, then on with the new history table.
    const bool periodsUnchanged = now.startColumn == before.startColumn && now.endColumn == before.endColumn &&
                                  now.startHidden == before.startHidden && now.endHidden == before.endHidden;
    if (!periodsUnchanged) {
        if (asker.ask(u"期間列に指定した項目を一度削除する必要があります。\r\n項目を削除して再作成しますか？"_s,
                      AskIcon::Warning, AskAnswer::No) != AskAnswer::Yes)
            throw SilentAbort();
        if (versioned)
            items << alter + u" DROP PERIOD FOR SYSTEM_TIME"_s << kGoItem;
        const QStringList defaults = lookups.periodDefaults(edited.schema, edited.name, removeStart, removeEnd);
        // SQL Server will not drop a column that a default constraint still depends on, so the
        // constraints go first.
        if (!defaults.isEmpty()) {
            QStringList quoted;
            for (const QString& name : defaults)
                quoted << env.BracketRawName(name);
            items << alter + u" DROP CONSTRAINT "_s << quoted.join(u", "_s) << kGoItem;
        }
        items << alter + u" DROP COLUMN "_s + env.BracketRawName(removeStart) + u", "_s +
                     env.BracketRawName(removeEnd)
              << kGoItem;
        items << alter + u" ADD "_s;
        // The pointers refer into edited.columns, which is const here and outlives the list.
        QList<const TableColumn*> periods;
        for (const TableColumn& c : edited.columns) {
            if (c.name == now.startColumn || c.name == now.endColumn) {
                items << tableColumnClause(edited, c, env, true);
                periods << &c;
            }
        }
        items << u"    PERIOD FOR SYSTEM_TIME ("_s + env.BracketRawName(now.startColumn) + u',' +
                     env.BracketRawName(now.endColumn) + u')'
              << kGoItem;
        // Dropping the columns dropped their comments.
        for (const TableColumn* c : periods) {
            if (!c->comment.isEmpty())
                items << names.addComment(c->comment, c->name) << kGoItem;
        }
    }
    items << alter + u" SET "_s + versioningClause(now, env) << kGoItem;
    return items;
}
