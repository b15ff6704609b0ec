// The source windows' compile road, error lines and restored statements, without widgets.
#include "core/qvsub_batch.h"
#include "objects/schema/ftrigger_load.h"
#include "objects/schema/modcompile_sql.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace modcompile_sql_test {

using namespace Qt::StringLiterals;

namespace {

const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/modcompile.json"_s;

} // namespace

TEST(ModuleErrorLines, CutAtLineBreaksNumberedAndShifted)
{
    EXPECT_EQ(CompileErrorLines(u"Incorrect syntax near 'x'.\r\nStatement(s) could not be prepared."_s, 12),
              (QStringList{u"Ln 12: Incorrect syntax near 'x'."_s, u"Statement(s) could not be prepared."_s}));
    EXPECT_EQ(CompileErrorLines(u"a\nb\n"_s, 0), (QStringList{u"a"_s, u"b"_s, u""_s}))
        << "without a line no prefix; the last piece counts too";

    struct Case {
        const char* why;
        QString line;
        QString shifted;   // by 2
        int target;        // in a 20-line editor, after the shift
    };
    const Case cases[] = {
        {"numbered line", u"Ln 12: Invalid object name 'x'."_s, u"Ln 14: Invalid object name 'x'."_s, 13},
        {"blanks around the number", u"Ln  3 :text"_s, u"Ln 5:text"_s, 4},
        {"no number", u"Statement(s) could not be prepared."_s, u"Statement(s) could not be prepared."_s, 0},
        {"zero stays", u"Ln 0: x"_s, u"Ln 0: x"_s, 0},
        {"past the end is the last line", u"Ln 40: x"_s, u"Ln 42: x"_s, 19},
        {"a colon too early", u"Ln: x"_s, u"Ln: x"_s, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList shifted = ShiftErrorLines({c.line}, 2);
        EXPECT_EQ(shifted.value(0), c.shifted);
        EXPECT_EQ(ErrorLineTarget(shifted.value(0), 20), c.target);
    }
    EXPECT_EQ(ErrorLineTarget(u"Ln 5: x"_s, 0), 0) << "an empty editor";
}

TEST(ModuleErrorLines, TheLastCreateCountsAndOnlyInCapitals)
{
    EXPECT_EQ(LastCreateLine({u"use x"_s, u"go"_s, u"CREATE PROCEDURE p"_s, u"-- CREATE TABLE"_s, u"as"_s}), 3);
    EXPECT_EQ(LastCreateLine({u"create procedure p"_s, u"as"_s}), 0);
}

TEST(ModuleDrop, StatementPerKind)
{
    ScriptEnv env;
    EXPECT_EQ(ModuleDropStatement(env, ModuleKind::Procedure, u"dbo"_s, u"a]b"_s), u"drop procedure [dbo].[a]]b]"_s);
    EXPECT_EQ(ModuleDropStatement(env, ModuleKind::Function, u"dbo"_s, u"f"_s), u"drop function [dbo].[f]"_s);
    EXPECT_EQ(ModuleDropStatement(env, ModuleKind::Trigger, u"s"_s, u"t"_s), u"drop trigger [s].[t]"_s);
}

class ModuleCompileRun : public ::testing::Test {
protected:
    ModuleCompileRun() { env.server = s.server(); }

    // Each statement sent, after the last transaction step that preceded it.
    ModuleCompileResult run(const ModuleCompilePlan& plan)
    {
        ScriptedSession& db = s.db();
        const auto mark = [&db](const QString& sql) {
            const QStringList events = db.script().events();
            return (events.isEmpty() ? QString() : events.last()) + u" | "_s + sql;
        };
        return RunModuleCompile(
            db, s.server(), plan,
            [&](const QString& sql) {
                trace << mark(sql);
                Query q(&db);
                q.setParamCreation(false);
                q.setSQL(sql);
                q.execSQL();
            },
            [&](const QStringList& lines) {
                for (const SqlBatch& batch : SplitBatches(lines)) {
                    const QString sql = BatchText(lines, batch);
                    trace << mark(sql);
                    Query q(&db);
                    q.setParamCreation(false);
                    q.setSQL(sql);
                    q.execSQL();
                }
            });
    }
    QStringList transactionSteps()
    {
        QStringList steps = s.db().script().events();
        steps.removeAll(u"connect"_s);
        return steps;
    }

    ProfileSession s{ServerProfile::V13, kFixture};
    ScriptEnv env;
    QStringList trace;
};

TEST_F(ModuleCompileRun, DropTextAndRestoredPermissionsRunInsideOneTransaction)
{
    ModuleCompilePlan plan;
    plan.use = u"use Sales\r\n"_s;
    plan.drop = u"use Sales\r\ndrop procedure [dbo].[p]"_s;
    plan.text = {u"CREATE PROCEDURE [dbo].[p]"_s, u"AS"_s, u"SELECT 1"_s, u"go"_s};
    plan.after = {u"go"_s, u"GRANT EXECUTE ON [dbo].[p] TO [Readers]"_s, u"go"_s};
    const ModuleCompileResult r = run(plan);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(trace, (QStringList{u"begin | use Sales\r\n"_s, u"begin | use Sales\r\ndrop procedure [dbo].[p]"_s,
                                  u"begin | CREATE PROCEDURE [dbo].[p]\r\nAS\r\nSELECT 1"_s,
                                  u"begin | GRANT EXECUTE ON [dbo].[p] TO [Readers]"_s}));
    EXPECT_EQ(transactionSteps(), (QStringList{u"begin"_s, u"commit"_s}));
}

TEST_F(ModuleCompileRun, AFailingDropIsIgnoredAndAFailingTextRollsBack)
{
    ModuleCompilePlan plan;
    plan.drop = u"drop procedure [dbo].[missing]"_s;
    plan.text = {u"CREATE PROCEDURE [dbo].[bad]"_s, u"AS"_s, u"SELECT * FROM nowhere"_s};
    plan.after = {u"go"_s, u"GRANT EXECUTE ON [dbo].[p] TO [Readers]"_s, u"go"_s};
    const ModuleCompileResult r = run(plan);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, u"Invalid object name 'nowhere'."_s);
    EXPECT_EQ(r.line, 3);
    EXPECT_FALSE(r.outerUndone);
    EXPECT_EQ(trace.size(), 2) << "the statements after a failing batch do not run";
    EXPECT_EQ(transactionSteps(), (QStringList{u"begin"_s, u"rollback"_s}));
}

TEST_F(ModuleCompileRun, InsideAnOpenTransactionASavepointIsReleasedOrReturnedTo)
{
    s.db().startTransaction();
    ModuleCompilePlan plan;
    plan.text = {u"CREATE PROCEDURE [dbo].[p]"_s, u"AS"_s, u"SELECT 1"_s};
    EXPECT_TRUE(run(plan).ok);
    plan.text = {u"CREATE PROCEDURE [dbo].[bad]"_s, u"AS"_s, u"SELECT * FROM nowhere"_s};
    const ModuleCompileResult failed = run(plan);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.outerUndone);
    EXPECT_TRUE(s.db().inTransaction()) << "the outer transaction goes on";
    EXPECT_EQ(transactionSteps(), (QStringList{u"begin"_s, u"savepoint 1"_s, u"release 1"_s, u"savepoint 1"_s,
                                               u"rollback to 1"_s}));
}

// A failure may end the server's transaction (XACT_ABORT, a deadlock) or doom it, and a
// return to a savepoint cannot tell: the server's answer decides what the connection holds.
TEST_F(ModuleCompileRun, AfterAFailureInsideAnOpenTransactionTheServersCountDecidesWhatIsLeft)
{
    struct Case {
        const char* why;
        int count;   // @@TRANCOUNT, XACT_STATE() after the failure
        int state;
        QString undo;   // the step that ends the failed run
        bool open;      // the connection still holds the outer transaction
    };
    const Case cases[] = {
        {"still open: back to the savepoint", 1, 1, u"rollback to 1"_s, true},
        {"ended by the server: the whole transaction ends", 0, 0, u"rollback"_s, false},
        {"doomed: the whole transaction ends", 1, -1, u"rollback"_s, false},
    };
    QFile base(kFixture);
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    const QJsonArray statements = QJsonDocument::fromJson(base.readAll()).object().value(u"statements"_s).toArray();
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // This case's answer ahead of the fixture's own.
        QJsonArray all{QJsonObject{{u"sql"_s, u"SELECT @@TRANCOUNT, XACT_STATE()"_s},
                                   {u"columns"_s, fixtureColumns({u""_s, u""_s}, u"int"_s)},
                                   {u"rows"_s, QJsonArray{QJsonArray{c.count, c.state}}}}};
        for (const QJsonValue& v : statements)
            all << v;
        const QString path = dir.filePath(u"state.json"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(QJsonObject{{u"statements"_s, all}}).toJson());
        f.close();
        s = ProfileSession(ServerProfile::V13, path);
        s.db().startTransaction();
        ModuleCompilePlan plan;
        plan.text = {u"CREATE PROCEDURE [dbo].[bad]"_s, u"AS"_s, u"SELECT * FROM nowhere"_s};
        const ModuleCompileResult failed = run(plan);
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.outerUndone, !c.open);
        EXPECT_EQ(s.db().inTransaction(), c.open);
        EXPECT_EQ(transactionSteps(), (QStringList{u"begin"_s, u"savepoint 1"_s, c.undo}));
    }
}

TEST_F(ModuleCompileRun, CapturedPermissionsAreQualifiedAndStartTheirOwnBatch)
{
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Owner = 2;      // the user's option would leave the schema out
    env.script.Database = 0;   // and write a use head
    EXPECT_EQ(ModuleGrantLines(s.db(), env, u"Sales"_s, u"dbo"_s, u"p"_s),
              (QStringList{u"go"_s, u"GRANT EXECUTE ON [dbo].[p] TO [Readers]"_s, u"go"_s,
                           u"DENY EXECUTE ON [dbo].[p] TO [Temp]"_s, u"go"_s}));
    EXPECT_TRUE(ModuleGrantLines(s.db(), env, u"Sales"_s, u"dbo"_s, u"bare"_s).isEmpty());
}

TEST(TriggerState, ReadsTheStateAndDisablesAgainByVersion)
{
    ProfileSession s{ServerProfile::V13, kFixture};
    const TriggerState off = readTriggerState(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"trgOff"_s);
    EXPECT_TRUE(off.disabled);
    EXPECT_EQ(s.db().calls().back().sql.left(10), u"use Sales\r"_s) << "read in the trigger's database";
    const TriggerState on = readTriggerState(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"trgOn"_s);
    EXPECT_FALSE(on.disabled);

    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    EXPECT_EQ(DisableTriggerLines(env, u"dbo"_s, u"trgOff"_s, off),
              (QStringList{u"go"_s, u"DISABLE TRIGGER [dbo].[trgOff] ON [sales].[Order Lines]"_s, u"go"_s}));
    EXPECT_TRUE(DisableTriggerLines(env, u"dbo"_s, u"trgOn"_s, on).isEmpty());
    env.server = ServerKind{8, false, 8};
    EXPECT_EQ(DisableTriggerLines(env, u"dbo"_s, u"trgOff"_s, off),
              (QStringList{u"go"_s, u"ALTER TABLE [sales].[Order Lines] DISABLE TRIGGER [trgOff]"_s, u"go"_s}));
}

TEST(TriggerState, QueryTexts)
{
    EXPECT_EQ(triggerStateQuery(ServerKind{13, false, 13}).sql,
              u"select OBJECTPROPERTY(o.object_id, 'ExecIsTriggerDisabled'), schema_name(t.schema_id), t.name"
              u" from sys.objects o inner join sys.objects t on t.object_id = o.parent_object_id"
              u" where o.object_id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s);
    EXPECT_EQ(triggerStateQuery(ServerKind{13, true, 12}).sql, triggerStateQuery(ServerKind{13, false, 13}).sql);
    EXPECT_EQ(triggerStateQuery(ServerKind{8, false, 8}).sql,
              u"select OBJECTPROPERTY(o.id, 'ExecIsTriggerDisabled'), user_name(t.uid), t.name"
              u" from sysobjects o inner join sysobjects t on t.id = o.parent_obj"
              u" where o.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s);
}

} // namespace modcompile_sql_test
