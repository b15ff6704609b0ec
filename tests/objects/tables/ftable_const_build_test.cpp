// The constraint list's menu enabling and the statements of its commands (golden texts).
#include "objects/tables/ftable_const_build.h"
#include "support/qvtest.h"

namespace ftable_const_build_test {

using namespace Qt::StringLiterals;

namespace {

// The azure flag picks between two server kinds, version 12 flagged as Azure and version 13 not.
// The drop test needs both, because the index drop has a different form on each.
ScriptEnv envOf(bool azure, bool bracketAlways)
{
    ScriptEnv env;
    env.server = azure ? ServerKind{12, true, 12} : ServerKind{13, false, 13};
    // This option decides the quoting of names in the expected texts: true gives [dbo].[Orders],
    // false gives dbo.Orders with only the names that need it quoted.
    env.option.UseLowerName = bracketAlways;
    // Deliberately not the table's database: the expected statements still begin with a use of
    // Sales, so the prefix has to come from the table and not from the environment.
    env.database = u"master"_s;
    return env;
}

// Database, schema and table shared by the command tests. The plain mixed-case names stay bare
// when bracketing is off.
const ConstraintListTable kTable{u"Sales"_s, u"dbo"_s, u"Orders"_s};

// The image selects the kind of command: 46 gives index statements, 57 trigger statements, 66
// constraint statements. Only the trigger rows pass another schema, to show that a trigger is
// named by its own schema and not by the table's.
ConstraintNode node(int image, const QString& name, const QString& schema = u"dbo"_s)
{
    // The initialiser is positional and nearly all the fields are strings, so a changed field
    // order could still compile and put a text in the wrong place. The state is ENABLED even for
    // the rows that enable, so those statements follow the enable argument.
    return ConstraintNode{name, image, QString(), QString(), u"ENABLED"_s, schema};
}

} // namespace

TEST(ConstraintListMenu, OffersWhatTheNodeAllows)
{
    using S = ConstraintListSelection;
    using M = ConstraintMenuState;
    // Versions 9 and 8 stand on the two sides of a limit: indexes and triggers can be switched on
    // 9 but not on 8, while a foreign key can still be switched on 8.
    const ServerKind v9{9, false, 9};
    const ServerKind v8{8, false, 8};
    const struct {
        const char* why;
        bool isNew;
        // No value means nothing is selected. That differs from a selection whose first field is
        // 0, a group node, which still offers new.
        std::optional<S> selection;
        ServerKind server;
        // The last three flags and the number are new, enable, disable and the image for new. The
        // first two are set together for an item and cleared for a group node.
        M expected;
    } cases[] = {
        {"a new table: nothing", true, S{1, 66, u"CHECK"_s, u"ENABLED"_s}, v9, M{}},
        {"no selection: nothing", false, std::nullopt, v9, M{}},
        {"a group node: only new, with its image", false, S{0, 57, QString(), QString()}, v9,
         M{false, false, true, false, false, 57}},
        {"an enabled check", false, S{1, 66, u"CHECK"_s, u"ENABLED"_s}, v9, M{true, true, true, false, true, 66}},
        {"a disabled check: only enable", false, S{1, 66, u"CHECK"_s, u"DISABLED"_s}, v9,
         M{true, true, true, true, false, 66}},
        {"a foreign key on version 8", false, S{1, 66, u"FOREIGN KEY"_s, u"DISABLED"_s}, v8,
         M{true, true, true, true, false, 66}},
        {"a primary key never switches", false, S{1, 66, u"PRIMARY KEY"_s, u"ENABLED"_s}, v9,
         M{true, true, true, false, false, 66}},
        {"a unique key never switches", false, S{1, 66, u"UNIQUE KEY"_s, u"DISABLED"_s}, v9,
         M{true, true, true, false, false, 66}},
        {"a disabled index on 9", false, S{1, 46, u"UNIQUE INDEX"_s, u"DISABLED"_s}, v9,
         M{true, true, true, true, false, 46}},
        {"an index on 8", false, S{1, 46, u"NONUNIQUE INDEX"_s, u"DISABLED"_s}, v8,
         M{true, true, true, false, false, 46}},
        {"an enabled trigger on 9", false, S{1, 57, u"TRIGGER"_s, u"ENABLED"_s}, v9,
         M{true, true, true, false, true, 57}},
        {"a trigger on 8", false, S{1, 57, u"TRIGGER"_s, u"ENABLED"_s}, v8, M{true, true, true, false, false, 57}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The whole state is compared, so an item enabled by mistake fails the case as surely as
        // one that is missing.
        EXPECT_EQ(constraintMenuState(c.isNew, c.selection, c.server), c.expected);
    }
}

// Each row gives the question, the statement and the completion text of one drop, and the quoting
// rules are traced through the names. With bracketing off, CK_A stays bare, a name that is itself
// "X" has its quotes doubled and gets an outer pair, giving """X""", and [IX]a becomes [[IX]]a]
// because only the closing bracket is doubled.
TEST(ConstraintListCommands, DropStatementsAskWithNoPreselected)
{
    const struct {
        const char* why;
        ConstraintNode node;
        bool azure;
        bool bracketAlways;
        QString question, sql, done;
    } cases[] = {
        {"index", node(46, u"IX_a"_s), false, true, u"インデックスを削除しますか？"_s,
         u"use [Sales]\r\ndrop index [dbo].[Orders].[IX_a]"_s, u"インデックスが削除されました。"_s},
        {"index on Azure", node(46, u"IX_a"_s), true, true, u"インデックスを削除しますか？"_s,
         u"use [Sales]\r\ndrop index [IX_a] on [dbo].[Orders]"_s, u"インデックスが削除されました。"_s},
        {"trigger of its own schema", node(57, u"TR_a"_s, u"audit"_s), false, true, u"トリガーを削除しますか？"_s,
         u"use [Sales]\r\nDROP TRIGGER [audit].[TR_a]"_s, u"トリガーが削除されました。"_s},
        {"constraint, double-quoted", node(66, u"CK_a"_s), false, true, u"制約を削除しますか？"_s,
         u"use [Sales]\r\nALTER TABLE [dbo].[Orders] DROP CONSTRAINT \"CK_a\""_s, u"制約が削除されました。"_s},
        {"unbracketed names", node(66, u"CK_A"_s), false, false, u"制約を削除しますか？"_s,
         u"use Sales\r\nALTER TABLE dbo.Orders DROP CONSTRAINT CK_A"_s, u"制約が削除されました。"_s},
        {"lower case still quoted", node(66, u"ck_a"_s), false, false, u"制約を削除しますか？"_s,
         u"use Sales\r\nALTER TABLE dbo.Orders DROP CONSTRAINT \"ck_a\""_s, u"制約が削除されました。"_s},
        {"a reserved word is quoted", node(66, u"CHECK"_s), false, false, u"制約を削除しますか？"_s,
         u"use Sales\r\nALTER TABLE dbo.Orders DROP CONSTRAINT \"CHECK\""_s, u"制約が削除されました。"_s},
        {"a catalog name in quotes stays one name", node(66, u"\"X\""_s), false, false, u"制約を削除しますか？"_s,
         u"use Sales\r\nALTER TABLE dbo.Orders DROP CONSTRAINT \"\"\"X\"\"\""_s, u"制約が削除されました。"_s},
        {"\"]\" doubled, brackets never taken as quoting", node(46, u"[IX]a"_s), false, false,
         u"インデックスを削除しますか？"_s, u"use Sales\r\ndrop index dbo.Orders.[[IX]]a]"_s,
         u"インデックスが削除されました。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const ConstraintListCommand command = constraintListDropCommand(kTable, c.node, envOf(c.azure, c.bracketAlways));
        // The true stands for No being preselected. The command's own failure text is handed back
        // as the expected one, which leaves that field out of the comparison; the refusal test
        // below checks it.
        EXPECT_EQ(command, (ConstraintListCommand{c.question, true, c.sql, c.done, command.failed}));
    }
}

// Switching quotes differently from dropping: the constraint here appears as [CK_a] where the drop
// writes "CK_a". A trigger also names its table with the database in front,
// [Sales].[dbo].[Orders].
TEST(ConstraintListCommands, EnableAndDisableAskWithYesPreselectedAndTellNothing)
{
    const struct {
        const char* why;
        ConstraintNode node;
        // Picks the verb: REBUILD or DISABLE for an index, ENABLE or DISABLE for a trigger, check
        // or nocheck for a constraint.
        bool enable;
        bool bracketAlways;
        QString question, sql;
    } cases[] = {
        {"index rebuilt", node(46, u"IX_a"_s), true, true, u"インデックスを有効にしますか？"_s,
         u"use [Sales]\r\nalter index [IX_a] on [dbo].[Orders] REBUILD"_s},
        {"index disabled", node(46, u"IX_a"_s), false, true, u"インデックスを無効にしますか？"_s,
         u"use [Sales]\r\nalter index [IX_a] on [dbo].[Orders] DISABLE"_s},
        {"trigger enabled, in its table's database", node(57, u"TR_a"_s, u"audit"_s), true, true,
         u"トリガーを有効にしますか？"_s, u"use [Sales]\r\nENABLE TRIGGER [audit].[TR_a] on [Sales].[dbo].[Orders]"_s},
        {"trigger disabled", node(57, u"TR_a"_s), false, true, u"トリガーを無効にしますか？"_s,
         u"use [Sales]\r\nDISABLE trigger [dbo].[TR_a] on [Sales].[dbo].[Orders]"_s},
        {"check enabled", node(66, u"CK_a"_s), true, true, u"制約を有効にしますか？"_s,
         u"use [Sales]\r\nalter table [dbo].[Orders] check constraint [CK_a]"_s},
        {"unbracketed: the blank before check stays", node(66, u"CK_a"_s), true, false, u"制約を有効にしますか？"_s,
         u"use Sales\r\nalter table dbo.Orders check constraint CK_a"_s},
        {"unbracketed disable", node(66, u"CK_a"_s), false, false, u"制約を無効にしますか？"_s,
         u"use Sales\r\nalter table dbo.Orders nocheck constraint CK_a"_s},
        {"a name holding \"]\"", node(66, u"CK]x"_s), false, false, u"制約を無効にしますか？"_s,
         u"use Sales\r\nalter table dbo.Orders nocheck constraint [CK]]x]"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const ConstraintListCommand command =
            constraintListSwitchCommand(kTable, c.node, c.enable, envOf(false, c.bracketAlways));
        // Here false means Yes is preselected, and the empty string means there is no completion
        // message to show.
        EXPECT_EQ(command, (ConstraintListCommand{c.question, false, c.sql, QString(), command.failed}));
    }
}

TEST(ConstraintListCommands, ARefusalIsToldUnderWhatTheCommandDidNotDo)
{
    const ScriptEnv env = envOf(false, true);
    const struct {
        const char* why;
        // The commands are built while the table is initialised, before the loop starts, so a
        // crash in a builder would not carry the trace text of its row.
        ConstraintListCommand command;
        QString failed;
    } cases[] = {
        {"a constraint dropped", constraintListDropCommand(kTable, node(66, u"CK_a"_s), env),
         u"制約 CK_a を削除できませんでした。"_s},
        {"an index dropped", constraintListDropCommand(kTable, node(46, u"IX_a"_s), env),
         u"インデックス IX_a を削除できませんでした。"_s},
        {"a check disabled", constraintListSwitchCommand(kTable, node(66, u"CK_a"_s), false, env),
         u"制約 CK_a を無効にできませんでした。"_s},
        {"a trigger enabled", constraintListSwitchCommand(kTable, node(57, u"TR_a"_s), true, env),
         u"トリガー TR_a を有効にできませんでした。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The failure text shows the name as it stands in the node, CK_a, without the quotes or
        // brackets the statement puts around it.
        EXPECT_EQ(c.command.failed, c.failed);
    }
}

// Image 45 is none of the three kinds the builders know. Both must answer with an empty statement
// instead of falling through to the text of some other kind.
TEST(ConstraintListCommands, AGroupImageOfNoKindBuildsNothing)
{
    EXPECT_TRUE(constraintListDropCommand(kTable, node(45, u"x"_s), envOf(false, true)).sql.isEmpty());
    EXPECT_TRUE(constraintListSwitchCommand(kTable, node(45, u"x"_s), true, envOf(false, true)).sql.isEmpty());
}

} // namespace ftable_const_build_test
