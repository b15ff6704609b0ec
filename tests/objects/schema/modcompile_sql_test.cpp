// The source windows' compile road, error lines and restored statements, without widgets.
#include "core/qvsub_batch.h"
#include "objects/schema/ftrigger_load.h"
#include "objects/schema/modcompile_sql.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QJsonDocument>

namespace modcompile_sql_test {

using namespace Qt::StringLiterals;

namespace {

// Checks the compile of a module's source and the statements that restore what a drop takes away.
// RunModuleCompile gets a plan (use, drop, text and the lines after it) and two callbacks, one for
// a single statement and one for lines that may hold several batches. It opens a transaction, or a
// savepoint where one is already open, and reports success, message, line and the fate of the
// outer transaction. Permissions and a trigger's disabled state are read from the catalog and
// turned into lines for the plan's last part.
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
    // Numbers in the text count from 1 and targets from 0: "Ln 12" shifted by 2 reads "Ln 14" and
    // leads to index 13. Text without a usable number, and number 0, come through the shift
    // unchanged and lead to the top. "Ln 40" becomes 42, past the 20 lines, and is held at index
    // 19.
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
        // The target is computed from the shifted text, so the two functions must agree on the
        // format: what one writes the other has to read.
        const QStringList shifted = ShiftErrorLines({c.line}, 2);
        EXPECT_EQ(shifted.value(0), c.shifted);
        EXPECT_EQ(ErrorLineTarget(shifted.value(0), 20), c.target);
    }
    // With no lines there is no last line to hold to, and the result is 0, not -1.
    EXPECT_EQ(ErrorLineTarget(u"Ln 5: x"_s, 0), 0) << "an empty editor";
}

TEST(ModuleErrorLines, TheLastCreateCountsAndOnlyInCapitals)
{
    EXPECT_EQ(LastCreateLine({u"use x"_s, u"go"_s, u"CREATE PROCEDURE p"_s, u"-- CREATE TABLE"_s, u"as"_s}), 3);
    // Lower case is not found, and not found gives 0. The result can therefore be used as a shift
    // without a test of its own.
    EXPECT_EQ(LastCreateLine({u"create procedure p"_s, u"as"_s}), 0);
}

TEST(ModuleDrop, StatementPerKind)
{
    ScriptEnv env;
    // A closing bracket within a name is doubled, so a]b becomes [a]]b] and the quoted name does
    // not end early.
    EXPECT_EQ(ModuleDropStatement(env, ModuleKind::Procedure, u"dbo"_s, u"a]b"_s), u"drop procedure [dbo].[a]]b]"_s);
    EXPECT_EQ(ModuleDropStatement(env, ModuleKind::Function, u"dbo"_s, u"f"_s), u"drop function [dbo].[f]"_s);
    EXPECT_EQ(ModuleDropStatement(env, ModuleKind::Trigger, u"s"_s, u"t"_s), u"drop trigger [s].[t]"_s);
}

// Runs a plan on the scripted session and records what was sent and when. The test framework
// builds a new object for each test, so trace and events start fresh. A test that runs two plans
// sees the steps of both in one list.
class ModuleCompileRun : public ::testing::Test {
protected:
    ModuleCompileRun() { env.server = s.server(); }

    // Each statement sent, after the last transaction step that preceded it.
    ModuleCompileResult run(const ModuleCompilePlan& plan)
    {
        ScriptedSession& db = s.db();
        // Reads the events at the moment of sending. The prefix "begin" therefore shows that a
        // statement went out after the transaction was opened and before it was ended.
        const auto mark = [&db](const QString& sql) {
            const QStringList events = db.script().events();
            return (events.isEmpty() ? QString() : events.last()) + u" | "_s + sql;
        };
        return RunModuleCompile(
            db, plan,
            [&](const QString& sql) {
                // Recorded before execution, so a statement that fails is in the trace too.
                trace << mark(sql);
                Query q(&db);
                q.setParamCreation(false);
                q.setSQL(sql);
                q.execSQL();
            },
            [&](const QStringList& lines) {
                // An exception from one batch leaves the loop, and the batches after it are not
                // sent. RunModuleCompile, which called this, turns the exception into a failed
                // result.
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
        // The logon is an event as well, but not a step of a transaction.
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
    // The leading go matters: without it the GRANT would share a batch with CREATE PROCEDURE and
    // become part of the procedure's body.
    plan.after = {u"go"_s, u"GRANT EXECUTE ON [dbo].[p] TO [Readers]"_s, u"go"_s};
    const ModuleCompileResult r = run(plan);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    // The use statement and the drop keep their own texts, while the text and the restored lines
    // arrive as batches with the go lines removed. A begin stands before the use statement too, so
    // nothing runs outside the transaction.
    EXPECT_EQ(trace, (QStringList{u"begin | use Sales\r\n"_s, u"begin | use Sales\r\ndrop procedure [dbo].[p]"_s,
                                  u"begin | CREATE PROCEDURE [dbo].[p]\r\nAS\r\nSELECT 1"_s,
                                  u"begin | GRANT EXECUTE ON [dbo].[p] TO [Readers]"_s}));
    EXPECT_EQ(transactionSteps(), (QStringList{u"begin"_s, u"commit"_s}));
}

TEST_F(ModuleCompileRun, AFailingDropIsIgnoredAndAFailingTextRollsBack)
{
    ModuleCompilePlan plan;
    // A failing drop does not stop the compile, which goes on to send the text.
    plan.drop = u"drop procedure [dbo].[missing]"_s;
    plan.text = {u"CREATE PROCEDURE [dbo].[bad]"_s, u"AS"_s, u"SELECT * FROM nowhere"_s};
    plan.after = {u"go"_s, u"GRANT EXECUTE ON [dbo].[p] TO [Readers]"_s, u"go"_s};
    const ModuleCompileResult r = run(plan);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, u"Invalid object name 'nowhere'."_s);
    // The line within the failing batch: SELECT is its third line.
    EXPECT_EQ(r.line, 3);
    // The transaction rolled back here was the compile's own, so no earlier work was lost with it.
    EXPECT_FALSE(r.outerUndone);
    EXPECT_EQ(trace.size(), 2) << "the statements after a failing batch do not run";
    EXPECT_EQ(transactionSteps(), (QStringList{u"begin"_s, u"rollback"_s}));
}

TEST_F(ModuleCompileRun, InsideAnOpenTransactionASavepointIsReleasedOrReturnedTo)
{
    // Opened before the compile, which then may neither commit nor roll back the whole and has to
    // work with a savepoint.
    s.db().startTransaction();
    ModuleCompilePlan plan;
    plan.text = {u"CREATE PROCEDURE [dbo].[p]"_s, u"AS"_s, u"SELECT 1"_s};
    EXPECT_TRUE(run(plan).ok);
    plan.text = {u"CREATE PROCEDURE [dbo].[bad]"_s, u"AS"_s, u"SELECT * FROM nowhere"_s};
    const ModuleCompileResult failed = run(plan);
    EXPECT_FALSE(failed.ok);
    EXPECT_FALSE(failed.outerUndone);
    EXPECT_TRUE(s.db().inTransaction()) << "the outer transaction goes on";
    // The first begin is the test's own. The good compile releases its savepoint and the bad one
    // returns to it. Number 1 is used twice, since the first savepoint is gone by then, and
    // neither a commit nor a full rollback appears.
    EXPECT_EQ(transactionSteps(), (QStringList{u"begin"_s, u"savepoint 1"_s, u"release 1"_s, u"savepoint 1"_s,
                                               u"rollback to 1"_s}));
}

// Through FreeTDS on the loopback server: the compile is a unit of its own inside whatever
// the session holds. Inside the user's BEGIN TRAN or AutoTran's transaction it is a
// savepoint, and neither its success nor its failure ends what was open before it; where the
// server ended the whole transaction (a deadlock victim), the result says the earlier work
// went too. A compile that ran inside an open transaction never says it is committed.
TEST(ModuleCompileOnFreeTds, TheCompileIsAUnitOfItsOwnInsideWhatTheSessionHolds)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // SQL Server answers a deadlock victim with error 1205 and rolls back its whole transaction,
    // savepoints included. The flag has the test server do the same, so there is nothing left for
    // the compile to return to.
    const QJsonObject deadlock{{u"number"_s, 1205},
                               {u"message"_s, u"Transaction (Process ID 53) was deadlocked on lock resources with another "
                                              u"process and has been chosen as the deadlock victim. Rerun the transaction."_s},
                               {u"endsTransaction"_s, true}};
    // The texts must equal what the compile sends: the plan's lines joined with CRLF and without a
    // line break at the end. A change to the plan below needs the same change here.
    const FixtureFile file(QJsonObject{
        {u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}}},
        {u"statements"_s,
         QJsonArray{QJsonObject{{u"sql"_s, u"CREATE PROCEDURE [dbo].[p]\r\nAS\r\nSELECT 1"_s}},
                    QJsonObject{{u"sql"_s, u"CREATE PROCEDURE [dbo].[bad]\r\nAS\r\nSELECT * FROM nowhere"_s},
                                {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"Invalid object name 'nowhere'."_s}}}},
                    QJsonObject{{u"sql"_s, u"CREATE PROCEDURE [dbo].[victim]\r\nAS\r\nSELECT 1"_s}, {u"error"_s, deadlock}}}}});
    TdsTestServer server(file.path());
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    // Users is a transaction begun by a statement in SQL; AutoTran is one begun through the
    // connection, which then counts as its owner. The compile has to notice both.
    enum class Open { Nothing, Users, AutoTran };
    struct Case {
        const char* why;
        Open open;
        QString name;     // the procedure compiled
        bool ok;
        bool committed;
        bool outerUndone;
        int countAfter;   // @@TRANCOUNT
    };
    // The outcome turns on two questions: was something open before, and did the server end it?
    // outerUndone is true only when both hold, so the victim with nothing open gives false: only
    // the compile itself was lost. Likewise committed is true only for a success with nothing
    // open, because otherwise the outer transaction still decides.
    const Case cases[] = {
        {"nothing open: its own transaction, committed", Open::Nothing, u"p"_s, true, true, false, 0},
        {"the user's BEGIN TRAN: kept open, nothing committed", Open::Users, u"p"_s, true, false, false, 1},
        {"the user's BEGIN TRAN: a failure undoes the compile alone", Open::Users, u"bad"_s, false, false, false, 1},
        {"the user's BEGIN TRAN ended by the server: said", Open::Users, u"victim"_s, false, false, true, 0},
        {"AutoTran: kept open, nothing committed", Open::AutoTran, u"p"_s, true, false, false, 1},
        {"AutoTran ended by the server: said", Open::AutoTran, u"victim"_s, false, false, true, 0},
        {"nothing open, ended by the server: only the compile went", Open::Nothing, u"victim"_s, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new connection for each case, so that a transaction left open by one case, as the
        // count of 1 expects, does not reach the next.
        const std::unique_ptr<Connection> db = server.connection();
        const auto run = [&db](const QString& sql) {
            Query q(db.get());
            q.setParamCreation(false);
            q.setSQL(sql);
            q.execSQL();
        };
        if (c.open == Open::Users)
            run(u"BEGIN TRANSACTION"_s);
        else if (c.open == Open::AutoTran)
            db->startTransaction();
        ModuleCompilePlan plan;
        plan.text = {u"CREATE PROCEDURE [dbo].["_s + c.name + u']', u"AS"_s,
                     c.name == u"bad"_s ? u"SELECT * FROM nowhere"_s : u"SELECT 1"_s};
        // The lines go out as one batch without a split at go. That works because this plan holds
        // a single module and no go lines.
        const ModuleCompileResult r = RunModuleCompile(*db, plan, run, [&run](const QStringList& lines) {
            run(lines.join(u"\r\n"_s));
        });
        EXPECT_EQ(r.ok, c.ok) << r.message.toStdString();
        EXPECT_EQ(r.outerUndone, c.outerUndone);
        // The count is asked of the server and not of the connection's own record, since a BEGIN
        // TRANSACTION sent as text and a rollback by the server both pass the connection by.
        EXPECT_EQ(db->serverTransaction().count, c.countAfter);
        if (c.ok) {
            // Compared for successes only, since a failed compile has nothing to commit. The
            // closing message must carry the notice of uncommitted work exactly when the result is
            // not committed.
            EXPECT_EQ(r.committed, c.committed);
            EXPECT_EQ(CompileDoneText(r).contains(u"まだコミットされていません"_s), !c.committed);
        }
        // Where the server ended the transaction the count is 0 and there is nothing left to own,
        // so that case is left out.
        if (c.open == Open::AutoTran && c.countAfter > 0)
            EXPECT_TRUE(db->ownsTransaction()) << "AutoTran's transaction goes on";
        db->close();
    }
    EXPECT_TRUE(server.takeUnexpected().isEmpty());
}

TEST_F(ModuleCompileRun, CapturedPermissionsAreQualifiedAndStartTheirOwnBatch)
{
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Owner = 2;      // the user's option would leave the schema out
    env.script.Database = 0;   // and write a use head
    // Both options set above are overridden: the names keep their schema and no use line appears.
    // The leading go closes the batch of the module's text, and each permission ends with a go of
    // its own.
    EXPECT_EQ(ModuleGrantLines(s.db(), env, u"Sales"_s, u"dbo"_s, u"p"_s),
              (QStringList{u"go"_s, u"GRANT EXECUTE ON [dbo].[p] TO [Readers]"_s, u"go"_s,
                           u"DENY EXECUTE ON [dbo].[p] TO [Temp]"_s, u"go"_s}));
    // Without permissions the list is empty, with no lone go lines.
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
    // The state carries the table's schema and name along with the flag. They are needed here
    // because the table is in sales while the trigger is given as dbo, so the one cannot be
    // derived from the other.
    EXPECT_EQ(DisableTriggerLines(env, u"dbo"_s, u"trgOff"_s, off),
              (QStringList{u"go"_s, u"DISABLE TRIGGER [dbo].[trgOff] ON [sales].[Order Lines]"_s, u"go"_s}));
    EXPECT_TRUE(DisableTriggerLines(env, u"dbo"_s, u"trgOn"_s, on).isEmpty());
    // Version 8 gets the ALTER TABLE form. There the trigger's name stands alone, without a
    // schema, because the table already places it.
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
    // Azure shares the text of version 13; only the old server reads sysobjects, with
    // user_name(uid) in place of the schema's name.
    EXPECT_EQ(triggerStateQuery(ServerKind{13, true, 12}).sql, triggerStateQuery(ServerKind{13, false, 13}).sql);
    EXPECT_EQ(triggerStateQuery(ServerKind{8, false, 8}).sql,
              u"select OBJECTPROPERTY(o.id, 'ExecIsTriggerDisabled'), user_name(t.uid), t.name"
              u" from sysobjects o inner join sysobjects t on t.id = o.parent_obj"
              u" where o.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s);
}

} // namespace modcompile_sql_test
