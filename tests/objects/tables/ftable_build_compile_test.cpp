// The compile of an existing table below the window: the script by page and kind of change,
// and what a re-creation captures before the table is dropped.
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/ftable_build_compile.h"
#include "objects/tables/ftable_compile_fakes_test.h"
#include "objects/tables/ftable_load_capture.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include "core/widgets/qvsub_abort.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace ftable_build_compile_test {

using namespace Qt::StringLiterals;

namespace {

// Whether each text occurs in `script`, in this order.
::testing::AssertionResult inOrder(const QString& script, const QStringList& texts)
{
    // The search goes on behind the end of the last hit. A text listed twice must therefore occur
    // twice, and a hit before that point does not count. An empty list succeeds at once, so such a
    // case rests on its absent texts.
    qsizetype at = 0;
    for (const QString& t : texts) {
        const qsizetype found = script.indexOf(t, at);
        if (found < 0)
            return ::testing::AssertionFailure() << "missing, or out of order: " << t.toStdString() << "\n"
                                                 << script.toStdString();
        at = found + t.size();
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Each case edits a copy of one loaded table and looks at the script built from the difference,
// the page and the wish to re-create.
TEST(TableCompile, ScriptByPageAndChange)
{
    struct Case {
        const char* why;
        TableCompilePage page;
        std::function<void(TableDef&)> edit;
        // Given by the case and not worked out from the edit, so a page can be tested with a
        // re-creation asked for that it has to ignore.
        bool recreate;
        QStringList expected;   // in this order
        QStringList absent;
        // True in the cases where the script takes something away before putting it back: a
        // constraint, the versioning or the table itself. A failure halfway must then undo the
        // first part too.
        bool allOrNothing;
        // Whether a name for the copy of the rows is reported, which is the case here only when
        // the table is re-created.
        bool copy;
    };
    // Both lists are handed to every case below; the expected and absent texts tell which page
    // makes use of them.
    const QStringList grant{u"GRANT SELECT ON [dbo].[Items] TO [reader]"_s, kGoItem};
    const QStringList side{u"CREATE INDEX [IX_Items_name] ON [dbo].[Items] ([name])"_s, kGoItem};
    // The first and the last case delete a column and ask for a re-creation, yet no DROP may
    // appear, because the page decides before the kind of change does. In the fifth, column 1 is
    // name, so the rows are put back through code and note alone. The copy is dropped last, after
    // the row counts were compared, so the data exists in one of the two tables throughout.
    const Case cases[] = {
        {"permission page: its statements only, whatever the grid", TableCompilePage::Grant,
         [](TableDef& t) { t.columns.removeLast(); }, true, grant, {u"DROP"_s, u"INTO"_s}, false, false},
        {"rename and a new type: ALTER in place", TableCompilePage::Define,
         [](TableDef& t) {
             // Column 2 is note. The rename is written first and ALTER COLUMN already uses the new
             // name, so the two statements cannot change places.
             t.columns[2].name = u"remark"_s;
             t.columns[2].type = u"nvarchar"_s;
             t.columns[2].length = u"max"_s;
         },
         false, {u"sp_rename"_s, u"@newname=N'remark'"_s, u"ALTER COLUMN  [remark]"_s},
         {u"DROP CONSTRAINT"_s, u"INTO"_s, u"DROP TABLE"_s}, false, false},
        {"a changed default drops its constraint and adds it again", TableCompilePage::Define,
         [](TableDef& t) { t.columns[1].defaultValue = u"('y')"_s; }, false,
         {u" DROP CONSTRAINT [DF_Items_name]"_s, u"ADD DEFAULT "_s, u"('y') FOR [name]"_s}, {u"INTO"_s}, true, false},
        {"only the history table on the temporal page", TableCompilePage::Temporal,
         [](TableDef& t) { t.temporal.historyTable = u"Items_Old"_s; }, false,
         {u"SET (SYSTEM_VERSIONING = OFF)"_s, u"SET (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [hist].[Items_Old]"_s},
         {u"DROP PERIOD"_s, u"INTO"_s}, true, false},
        {"a deleted column: copy, drop, create, restore, check, side list, copy's drop", TableCompilePage::Define,
         [](TableDef& t) { t.columns.removeAt(1); }, true,
         {u"SELECT * INTO [dbo].[Items_0304050607]"_s, u"DROP TABLE [dbo].[Items]"_s, u"CREATE TABLE [dbo].[Items]"_s,
          u"-- constraint FK_Items_Groups"_s, u"  ([code], [note])"_s, u"COUNT_BIG"_s, side[0],
          u"DROP TABLE [dbo].[Items_0304050607]"_s},
         {}, true, true},
        {"the dependency page adds nothing", TableCompilePage::Other, [](TableDef& t) { t.columns.removeLast(); }, true,
         {}, {u"DROP"_s}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Built anew for each case, so an edit does not carry over to the next.
        TableDef loaded = itemsTable();
        // The temporal settings go in before the copy is made, which leaves the history table as
        // the sole difference. Set on the edited table alone, they would look like versioning
        // being switched on.
        if (c.page == TableCompilePage::Temporal)
            loaded.temporal = {2, true, u"hist"_s, u"Items_History"_s, u"since"_s, false, u"until"_s, false, true};
        TableDef edited = loaded;
        c.edit(edited);
        ExistingTableCompile compile;
        compile.page = c.page;
        compile.recreate = c.recreate;
        compile.grant = grant;
        compile.sideList = side;
        // NoKeyLookups and MarkerConstraints stand in for the server: a constraint shows up as a
        // marker line such as the one for FK_Items_Groups, which lets the case check its place in
        // the script without its full text.
        NoKeyLookups keys;
        MarkerConstraints constraints;
        ServerLookups lookups;
        ScriptedAsker asker;   // asks nothing: the data is kept
        const ExistingTableScript built =
            existingTableScript(edited, loaded, itemsEnv(), compile, keys, constraints, lookups, asker);
        const QString text = ScriptText(built.script.items);
        EXPECT_TRUE(inOrder(text, c.expected));
        for (const QString& a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
        EXPECT_EQ(built.script.allOrNothing, c.allOrNothing);
        EXPECT_EQ(!built.copyName.isEmpty(), c.copy);
        // inOrder allows other lines between and around the expected ones, so the permission page
        // is also compared as a whole list.
        if (c.page == TableCompilePage::Grant) {
            EXPECT_EQ(built.script.items, grant);
        }
    }
}

// The table is dropped during a re-creation, so a constraint that cannot be scripted would be lost
// with it. The build has to stop before it hands over a script.
TEST(TableCompile, AConstraintThatCannotBeWrittenRefusesTheRecreation)
{
    TableDef loaded = itemsTable();
    TableDef edited = loaded;
    edited.columns.removeLast();
    ExistingTableCompile compile;
    compile.recreate = true;
    NoKeyLookups keys;
    MarkerConstraints constraints;
    // The writer fails for this one name, which the refusal's message then has to give.
    constraints.failing = {u"FK_Items_Groups"_s};
    ServerLookups lookups;
    ScriptedAsker asker;
    // Caught by hand instead of with EXPECT_THROW, because the message is compared as well.
    try {
        (void)existingTableScript(edited, loaded, itemsEnv(), compile, keys, constraints, lookups, asker);
        FAIL() << "no refusal";
    } catch (const RecreateRefused& e) {
        EXPECT_EQ(e.message(), u"FK_Items_Groups のスクリプトを作成できないため、テーブルを再作成できません。"_s);
    }
    // An ALTER writes no constraint and goes ahead.
    edited = loaded;
    // The constraint is still set to fail here, so a script being built shows that an ALTER does
    // not ask for it.
    edited.columns[2].comment = u"備考"_s;
    compile.recreate = false;
    EXPECT_FALSE(existingTableScript(edited, loaded, itemsEnv(), compile, keys, constraints, lookups, asker)
                     .script.items.isEmpty());
}

TEST(TableCompile, NoToTheDataLossQuestionBuildsNothing)
{
    TableDef loaded = itemsTable();
    TableDef edited = loaded;
    edited.columns.removeLast();
    ScriptEnv env = itemsEnv();
    // With this option off no copy of the rows is made, and the re-creation would lose them. That
    // is what brings up the question.
    env.option.BackupData = false;
    ExistingTableCompile compile;
    compile.recreate = true;
    NoKeyLookups keys;
    MarkerConstraints constraints;
    ServerLookups lookups;
    ScriptedAsker asker{AskAnswer::No};
    // A refusal by the user ends in SilentAbort and not in RecreateRefused, which carries a
    // message to be shown.
    EXPECT_THROW((void)existingTableScript(edited, loaded, env, compile, keys, constraints, lookups, asker),
                 SilentAbort);
    // Stops the test on another count, because the first question is read next.
    ASSERT_EQ(asker.questions().size(), 1);
    EXPECT_TRUE(asker.questions()[0].startsWith(u"テーブルを再作成する為、既存のデータは全て失われます。"_s));
}

namespace {

// Any read of the server fails the test.
class NoReads final : public RecreateLookups {
public:
    int temporalType(const QString&, const QString&) override { return unexpected(0); }
    QStringList periodDefaults(const QString&, const QString&, const QString&, const QString&) override
    {
        return unexpected(QStringList());
    }
    bool hasClusteredIndex(const QString&, const QString&) override { return unexpected(true); }
    QStringList serverColumns(const QString&, const QString&) override { return unexpected(QStringList()); }
    QList<CopyColumn> copyColumns(const QString&, const QString&) override { return unexpected(QList<CopyColumn>()); }
    QList<IndexColumn> clusteredColumns(const QString&, const QString&) override
    {
        return unexpected(QList<IndexColumn>());
    }
    QStringList computedColumns(const QString&, const QString&) override { return unexpected(QStringList()); }

private:
    // Records the failure and still returns a value of the right type, so the code under test runs
    // on to its end. ADD_FAILURE is used because FAIL returns without a value and cannot stand in
    // a function that has a result.
    template <typename T>
    static T unexpected(T answer)
    {
        ADD_FAILURE() << "the server was read";
        return answer;
    }
};

} // namespace

// The temporal page cannot put a system-versioned table's rows back (period columns take no
// values, hidden ones are not copied): its re-creation is refused before a question is asked
// or the server is read, whatever the keep-data option says.
TEST(TableCompile, TheTemporalPageRefusesARecreationBeforeAnythingRuns)
{
    // Run with the option both ways, since with rows not kept the build would otherwise come to
    // the data-loss question first.
    for (const bool keepData : {true, false}) {
        SCOPED_TRACE(keepData ? "rows kept" : "rows not kept");
        TableDef loaded = itemsTable();
        loaded.temporal = {2, true, u"hist"_s, u"Items_History"_s, u"since"_s, false, u"until"_s, false, true};
        TableDef edited = loaded;
        // The deleted column is what a re-creation is asked for. The changed history table is an
        // edit this page does handle without one, and it must not let the rest through.
        edited.columns.removeLast();
        edited.temporal.historyTable = u"Items_Old"_s;
        ScriptEnv env = itemsEnv();
        env.option.BackupData = keepData;
        ExistingTableCompile compile;
        compile.page = TableCompilePage::Temporal;
        compile.recreate = true;
        NoKeyLookups keys;
        MarkerConstraints constraints;
        NoReads lookups;
        // Yes is ready for two questions, so a question asked by mistake would not end the build
        // by itself; it would be found in the list below.
        ScriptedAsker asker{AskAnswer::Yes, AskAnswer::Yes};
        try {
            (void)existingTableScript(edited, loaded, env, compile, keys, constraints, lookups, asker);
            // Does not leave the test, so the questions are still checked and the second setting
            // still runs.
            ADD_FAILURE() << "the re-creation was built";
        } catch (const RecreateRefused& e) {
            // The opening sentence is compared; the rest of the message may change freely.
            EXPECT_TRUE(e.message().startsWith(u"テンポラルタブからはテーブルを再作成できません。"_s))
                << e.message().toStdString();
        }
        EXPECT_TRUE(asker.questions().isEmpty());
    }
}

TEST(TableCompile, ColumnPermissionTexts)
{
    // minor_id is the column's number and 0 stands for the object itself, so a permission on the
    // whole table is not counted.
    EXPECT_EQ(columnPermissionQuery(ServerKind{13, false, 13}).sql,
              u"select count(*) from sys.database_permissions where class = 1 and major_id = "
              u"object_id(quotename(:OWNER) + '.' + quotename(:NAME)) and minor_id > 0"_s);
    // The older catalog keeps a bitmap of columns, where the lowest bit means all of them. Null
    // and 0x01 are therefore no column permissions, and other values are.
    EXPECT_EQ(columnPermissionQuery(ServerKind{8, false, 8}).sql,
              u"select count(*) from sysprotects where id = object_id(quotename(:OWNER) + '.' + quotename(:NAME)) "
              u"and columns is not null and columns <> 0x01"_s);
}

namespace {

const QStringList kGrantHeads{u"GRANTEE"_s, u"PRIVILEGE"_s, u"GRANTABLE"_s, u"OBJECT_NAME"_s};
// The parameters both catalog statements are answered for: schema first, then table.
const QJsonArray kItems{u"dbo"_s, u"Items"_s};

// Answers the count of column permissions. With 0 the capture goes on to read the grants; any more
// makes it refuse.
QJsonObject noColumnPermissions(int count = 0)
{
    return fixtureEntry(u"table.columnPermissions"_s, kItems, {u"n"_s}, {QJsonArray{count}});
}

// The GRANTABLE column also tells a denial: DENY turns the first row into DENY DELETE, and NO
// makes the second a plain GRANT SELECT.
QJsonObject itemsGrants()
{
    return fixtureEntry(u"grant.outputObject"_s, kItems, kGrantHeads,
                        {QJsonArray{u"clerk"_s, u"DELETE"_s, u"DENY"_s, u"Items"_s},
                         QJsonArray{u"reader"_s, u"SELECT"_s, u"NO"_s, u"Items"_s}});
}

class TableCapture : public ::testing::Test {
protected:
    // A session answering the statements first, then the v13 profile.
    ProfileSession& session(const QJsonArray& statements)
    {
        // The same file is written again on each call, with the old content cut off.
        const QString path = m_dir.filePath(u"capture.json"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(QJsonObject{{u"statements"_s, statements}}).toJson());
        // Closed before the session is made, so that the statements are on disk when it reads the
        // file.
        f.close();
        // Replaces the session of an earlier call, so a reference returned before is no longer
        // valid after this line.
        m_session = std::make_unique<ProfileSession>(ServerProfile::V13, path);
        return *m_session;
    }
    // The user's options: no schema, no use head, no storage, DROP on.
    static ScriptEnv userEnv(const ServerKind& server)
    {
        // Begins with the shared environment and then sets the options against what a side list
        // needs. The first test below expects schema and use head all the same, and no DROP, so
        // the capture must not follow these settings.
        ScriptEnv env = itemsEnv();
        env.server = server;
        env.sourceMode = smShow;
        env.script.Owner = 2;
        env.script.Database = 3;
        env.script.Filegroup = false;
        env.script.Drop = true;
        return env;
    }
    static QList<ConstraintGroup> nodes(const QString& index = u"IX_Items_name"_s)
    {
        // Gives the list its groups beforehand, so they can be reached by their fixed positions.
        QList<ConstraintGroup> groups = emptyConstraintGroups();
        // A constraint is put among the nodes although the side list has no line for it:
        // constraints are written with the table's own script.
        groups[kConstraintGroup].children << ConstraintNode{u"PK_Items"_s, 66, u"PRIMARY KEY"_s, {}, {}, u"dbo"_s};
        groups[kIndexGroup].children << ConstraintNode{index, 46, u"INDEX"_s, {}, {}, u"dbo"_s};
        groups[kTriggerGroup].children << ConstraintNode{u"TR_Items"_s, 57, u"TRIGGER"_s, {}, {}, u"dbo"_s};
        return groups;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ProfileSession> m_session;
};

} // namespace

TEST_F(TableCapture, WritesIndexesTriggersAndPermissionsWithSchemaAndUseHead)
{
    ProfileSession& s = session({noColumnPermissions(), itemsGrants()});
    // A registry of its own keeps the test apart from the shared one. It has no writer for type
    // 66, so an attempt to write the primary key here would not go unnoticed.
    ScriptWriterRegistry writers;
    writers.add(46, fakeScriptWriter(u"INDEX"_s));
    writers.add(57, fakeScriptWriter(u"TRIGGER"_s));
    const QStringList side = captureSideList(s.db(), userEnv(s.server()), writers, itemsTable(), nodes());
    // Indexes come first, then triggers, then permissions. Each object brings its own use head,
    // while the permissions share one and have a go after each statement.
    EXPECT_EQ(side, (QStringList{u"use [Sales]"_s, u"go"_s, u"CREATE INDEX [IX_Items_name] ON [dbo].[Items]"_s,
                                 u"go"_s, u"use [Sales]"_s, u"go"_s, u"CREATE TRIGGER [TR_Items] ON [dbo].[Items]"_s,
                                 u"go"_s, u"use [Sales]"_s, u"go"_s, u"DENY DELETE ON [dbo].[Items] TO [clerk]"_s,
                                 u"go"_s, u"GRANT SELECT ON [dbo].[Items] TO [reader]"_s, u"go"_s}));
}

// The side list is taken before the table is dropped. Whatever cannot be read then could not be
// put back later, so each of these cases has to end in a refusal.
TEST_F(TableCapture, WhatCannotBeCapturedRefusesTheRecreation)
{
    // An entry with an error in place of rows makes the read itself fail, which must not be taken
    // for a table without permissions.
    const QJsonObject grantError{{u"id"_s, u"grant.outputObject"_s},
                                 {u"params"_s, kItems},
                                 {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s},
                                                          {u"message"_s, u"denied"_s}}}};
    struct Case {
        const char* why;
        QJsonArray statements;
        bool triggerWriter;
        QString index;
        QString message;
    };
    // The shared end of three messages; the name of what could not be written goes in front.
    const QString cannot = u" のスクリプトを作成できないため、テーブルを再作成できません。"_s;
    // In the first case the index can be written and the trigger cannot, so the message names the
    // trigger. In the last the count is 2, and the refusal has a text of its own because the
    // grants as read here would lose the columns.
    const Case cases[] = {
        {"no trigger writer yet", {noColumnPermissions(), itemsGrants()}, false, u"IX_Items_name"_s,
         u"TR_Items"_s + cannot},
        {"the index is gone", {noColumnPermissions(), itemsGrants()}, true, u"gone"_s, u"gone"_s + cannot},
        {"the permissions cannot be read", {noColumnPermissions(), grantError}, true, u"IX_Items_name"_s,
         u"権限"_s + cannot},
        {"a column permission", {noColumnPermissions(2)}, true, u"IX_Items_name"_s,
         u"列単位の権限が設定されているため、テーブルを再作成できません。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ProfileSession& s = session(c.statements);
        ScriptWriterRegistry writers;
        writers.add(46, fakeScriptWriter(u"INDEX"_s));
        // Left out in the first case, so the registry has no writer for type 57 when the trigger's
        // turn comes.
        if (c.triggerWriter)
            writers.add(57, fakeScriptWriter(u"TRIGGER"_s));
        try {
            (void)captureSideList(s.db(), userEnv(s.server()), writers, itemsTable(), nodes(c.index));
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no refusal";
        } catch (const RecreateRefused& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

} // namespace ftable_build_compile_test
