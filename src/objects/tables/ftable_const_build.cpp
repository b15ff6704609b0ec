// The constraint list's menu state and the statements of its commands.
#include "objects/tables/ftable_const_build.h"

#include "core/qvsub_text_raw.h"

using namespace Qt::StringLiterals;

namespace {

// Decides what the constraint list's menu offers and builds the drop, enable and disable
// statements. The node's image number is the key to its kind throughout: the same three constants
// choose the message word, the menu rules and the SQL form. Both command builders fill a
// ConstraintListCommand by a switch on that number, then put the database's use line in front of
// the statement. An unknown image gives an empty command, which runConstraintCommand recognises by
// its empty sql.
constexpr int kConstraintImage = 66;
constexpr int kIndexImage = 46;
constexpr int kTriggerImage = 57;

// "schema.table", each part quoted as a catalog name.
QString tableName(const ConstraintListTable& table, const ScriptEnv& env)
{
    return env.BracketRawName(table.schema) + u'.' + env.BracketRawName(table.name);
}

// The node's kind as the messages name it.
QString nodeKindWord(const ConstraintNode& node)
{
    switch (node.image) {
    case kIndexImage: return u"インデックス"_s;
    case kTriggerImage: return u"トリガー"_s;
    default: return u"制約"_s;
    }
}

} // namespace

ConstraintMenuState constraintMenuState(bool tableIsNew, const std::optional<ConstraintListSelection>& selection,
                                        const ServerKind& server)
{
    ConstraintMenuState state;
    if (tableIsNew || !selection)
        return state;
    const ConstraintListSelection& node = *selection;
    // A group node (level 0) skips this block and gets creation alone.
    if (node.level == 1) {
        state.open = true;
        state.drop = true;
        // A constraint is judged by its kind, whatever the server version; an index or trigger
        // needs version 9. Other constraint kinds get neither command.
        const bool switchable = node.image == kConstraintImage
                                    ? node.kind == u"CHECK"_s || node.kind == u"FOREIGN KEY"_s
                                    : (node.image == kIndexImage || node.image == kTriggerImage) && server.version >= 9;
        if (switchable) {
            // Compared with the state already reached, so an object in state DISABLED offers
            // enable and not disable, and one with an empty state offers both.
            state.enable = node.state != u"ENABLED"_s;
            state.disable = node.state != u"DISABLED"_s;
        }
    }
    state.create = true;
    state.newImage = node.image;
    return state;
}

ConstraintListCommand constraintListDropCommand(const ConstraintListTable& table, const ConstraintNode& node,
                                                const ScriptEnv& env)
{
    ConstraintListCommand command;
    // A drop is the one command here that loses the object, so No is the default button.
    command.defaultNo = true;
    QString statement;
    switch (node.image) {
    case kIndexImage:
        command.question = u"インデックスを削除しますか？"_s;
        command.done = u"インデックスが削除されました。"_s;
        // Azure gets the form "drop index i on s.t", other servers the older "drop index s.t.i".
        statement = env.server.azure
                        ? u"drop index "_s + env.BracketRawName(node.name) + u" on "_s + tableName(table, env)
                        : u"drop index "_s + tableName(table, env) + u'.' + env.BracketRawName(node.name);
        break;
    case kTriggerImage:
        command.question = u"トリガーを削除しますか？"_s;
        command.done = u"トリガーが削除されました。"_s;
        statement = u"DROP TRIGGER "_s + env.BracketRawName(node.schema) + u'.' + env.BracketRawName(node.name);
        break;
    case kConstraintImage:
        command.question = u"制約を削除しますか？"_s;
        command.done = u"制約が削除されました。"_s;
        statement = u"ALTER TABLE "_s + tableName(table, env) + u" DROP CONSTRAINT "_s
                    + QuoteIdentifier(node.name, BracketRule{env.option.UseLowerName, true});
        break;
    default:
        return {};
    }
    command.sql = env.Use(table.database) + statement;
    // Both values go into one arg call, so a sequence such as %1 inside the name is not taken for
    // a placeholder.
    command.failed = u"%1 %2 を削除できませんでした。"_s.arg(nodeKindWord(node), node.name);
    return command;
}

ConstraintListCommand constraintListSwitchCommand(const ConstraintListTable& table, const ConstraintNode& node,
                                                  bool enable, const ScriptEnv& env)
{
    // defaultNo and done stay unset: Yes is the default button, and no message follows a success.
    ConstraintListCommand command;
    QString statement;
    switch (node.image) {
    case kIndexImage:
        command.question = enable ? u"インデックスを有効にしますか？"_s : u"インデックスを無効にしますか？"_s;
        // T-SQL has no ENABLE for an index; a disabled one comes back by a rebuild.
        statement = u"alter index "_s + env.BracketRawName(node.name) + u" on "_s + tableName(table, env)
                    + (enable ? u" REBUILD"_s : u" DISABLE"_s);
        break;
    case kTriggerImage:
        command.question = enable ? u"トリガーを有効にしますか？"_s : u"トリガーを無効にしますか？"_s;
        statement = (enable ? u"ENABLE TRIGGER "_s : u"DISABLE trigger "_s) + env.BracketRawName(node.schema) + u'.'
                    + env.BracketRawName(node.name) + u" on "_s + env.BracketRawName(table.database) + u'.'
                    + tableName(table, env);
        break;
    case kConstraintImage:
        command.question = enable ? u"制約を有効にしますか？"_s : u"制約を無効にしますか？"_s;
        // The constraint stays defined either way; nocheck stops its test for rows written from
        // then on.
        statement = u"alter table "_s + tableName(table, env) + u' '
                    + (enable ? u"check constraint "_s : u"nocheck constraint "_s) + env.BracketRawName(node.name);
        break;
    default:
        return {};
    }
    // The trigger's own name is resolved in the session's database, so its statements need
    // the "use" line as much as the others.
    command.sql = env.Use(table.database) + statement;
    command.failed = u"%1 %2 を%3にできませんでした。"_s.arg(nodeKindWord(node), node.name,
                                                           enable ? u"有効"_s : u"無効"_s);
    return command;
}
