// The index adviser window over the scripted session: its connection and databases, the
// column limit, the history, F5, dropping an index from hand-filled trees, and the test,
// creation and rename of a hand-filled proposal.
#include "agent/findexadviser.h"

#include "agent/findexadviser_build_propose.h"
#include "agentwindow_test.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fobject_open_model.h"
#include "platform/db/dbconnection.h"
#include "platform/text/textcodec.h"
#include "shell/dsqlserver.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QCoreApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>

namespace findexadviser_test {

using namespace Qt::StringLiterals;

namespace {

// An answer without columns, rows or error, usable for one sending: a statement sent twice needs
// two entries. Entries left over show up in unusedOnceEntries(), which several tests check at the
// end.
QJsonObject statement(const QString& sql)
{
    return QJsonObject{{u"sql"_s, sql}, {u"once"_s, true}};
}

class IndexAdviserWindow : public AgentWindowTest {
protected:
    void SetUp() override
    {
        AgentWindowTest::SetUp();
        // The history list is a global that a test may overwrite; TearDown puts it back.
        savedHistory = SQLLogIndex;
        Option.TempDir = home.path() + u"/temp/"_s;
        QDir().mkpath(Option.TempDir);
    }
    void TearDown() override
    {
        // The hook is static, and the tests' lambdas hold references to their local counters. Left
        // in place, it would write to a variable that no longer exists at the next analysis.
        TfrmIndexAdviser::SetIndexAnalysis(nullptr);
        SQLLogIndex = savedHistory;
        AgentWindowTest::TearDown();
    }

    // The scripted answers are handed over when the connection is made, so a test passes the
    // statements its commands will send up front.
    TfrmIndexAdviser* open(const QJsonArray& extra = {})
    {
        connectAnswering(extra);
        return TfrmIndexAdviser::Create(*owner);
    }

    // An index node under a table node, as the analysis fills the tree.
    static TqvTreeNode* addIndex(TfrmIndexAdviser* w, const QString& name, const QString& state)
    {
        TqvTreeNode* table = w->lstIndex->addNode(nullptr, u"dbo.Order s"_s);
        table->setImageIndex(45);
        TqvTreeNode* index = w->lstIndex->addNode(table, name);
        index->setImageIndex(46);
        // The order is type, columns, state, database, schema, table. The state decides which
        // question the delete command asks.
        index->setSubItems({u"NONUNIQUE INDEX"_s, u"[a], [b]"_s, state, u"Sales"_s, u"dbo"_s, u"Order s"_s});
        w->lstIndex->expandAll();
        return index;
    }

    // Answers the box whose text contains `part` with the button id, whenever it shows; the
    // boxes of one command come one after the other.
    void answerBox(const QString& part, int id, int triesLeft = 2000)
    {
        // Has to be called before the command: the box runs its own event loop, and this timer
        // fires inside it. A retry every 2 ms with 2000 tries gives a box about four seconds or
        // more to appear.
        QTimer::singleShot(2, [this, part, id, triesLeft] {
            auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget());
            // Several answers may wait at once, each polling for its own text, so the order in
            // which they were queued does not matter and a box with another text is left alone.
            if (box && box->isVisible() && box->message().contains(part)) {
                // Noted before the click, because the click ends the box.
                asked << box->message();
                box->button(id)->click();
            } else if (triesLeft > 0) {
                answerBox(part, id, triesLeft - 1);
            } else {
                ADD_FAILURE() << "no box saying " << part.toStdString();
            }
        });
    }

    QStringList savedHistory;
    // The texts of the answered boxes in the order they came; tests check both their number and
    // their wording.
    QStringList asked;
};

} // namespace

TEST_F(IndexAdviserWindow, OpensOnTheConnectionWithItsDatabasesAndColumnLimit)
{
    TfrmIndexAdviser* w = open();
    EXPECT_TRUE(w->windowTitle().startsWith(u"インデックスアドバイザ - "_s)) << w->windowTitle().toStdString();
    EXPECT_EQ(w->cmbDatabase->currentText(), u"Sales"_s);
    EXPECT_GE(w->cmbDatabase->findText(u"master"_s), 0);
    EXPECT_EQ(w->txtColCount->text(), u"2"_s) << "nothing stored";
    EXPECT_FALSE(w->actExec->isEnabled()) << "an empty editor";

    MsgBoxRecorder boxes;
    // The check runs when the text changes, so setText alone brings up the message, without
    // leaving the box.
    w->txtColCount->setText(u"0"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"作成するインデックス列の上限数は1以上の整数で入力して下さい。"_s});
    // The refused text is left selected, so that the next key replaces it.
    EXPECT_EQ(w->txtColCount->selectedText(), u"0"_s);
    w->txtColCount->setText(u"1"_s);
    w->subWindow()->close();
    // Lets the queued part of the closing finish before the next window reads the stored limit.
    QCoreApplication::processEvents();

    TfrmIndexAdviser* again = TfrmIndexAdviser::Create(*owner);
    EXPECT_EQ(again->txtColCount->text(), u"1"_s) << "stored at close, read back";
}

TEST_F(IndexAdviserWindow, TwoOnOneConnectionKeepTheirStatementsAndCloseWithIt)
{
    TfrmIndexAdviser* first = open();
    TfrmIndexAdviser* second = TfrmIndexAdviser::Create(*owner);
    ASSERT_NE(first, second) << "any number per connection";
    first->SetStatement(u"select 1 from a"_s);
    second->SetStatement(u"select 2 from b"_s);
    EXPECT_EQ(first->txtSQL->text(), u"select 1 from a"_s);
    EXPECT_EQ(second->txtSQL->text(), u"select 2 from b"_s);
    EXPECT_EQ(first->OwnerForm(), owner);
    EXPECT_EQ(second->OwnerForm(), owner);

    // A QPointer turns null when its object is destroyed, so the check after the close does not
    // touch a deleted window.
    const QPointer<TfrmIndexAdviser> watchFirst = first;
    const QPointer<TfrmIndexAdviser> watchSecond = second;
    owner->close();
    // Closing the owner passes through the event queue, so the queue is run twice before the
    // pointers are looked at.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(watchFirst.isNull()) << "its connection's entry is gone";
    EXPECT_TRUE(watchSecond.isNull());
}

TEST_F(IndexAdviserWindow, ChoosingAnotherConnectionRebindsCaptionAndDatabases)
{
    TfrmIndexAdviser* w = open();
    // A second object list window: another server, its own database and database list.
    QJsonObject other = logonFixtureWith({});
    // JSON arrays and objects are copied values: each changed entry is written back into the array
    // and the array into the fixture, or the second server would keep the first one's answers.
    QJsonArray statements = other.value(u"statements"_s).toArray();
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QJsonObject e = statements[i].toObject();
        const QString sql = e.value(u"sql"_s).toString();
        QJsonArray rows;
        // The current database and the login's default are switched together, so that neither
        // answer still names the first server's database.
        if (sql == u"select db_name()"_s || sql.startsWith(u"select dbname from master.dbo.syslogins"_s)) {
            rows.append(QJsonArray{u"Archive"_s});
        } else if (sql.startsWith(u"select name from master.dbo.sysdatabases"_s)) {
            rows.append(QJsonArray{u"Archive"_s});
            rows.append(QJsonArray{u"Reports"_s});
        } else {
            continue;
        }
        e.insert(u"rows"_s, rows);
        statements[i] = e;
    }
    other.insert(u"statements"_s, statements);
    MsgBoxRecorder boxes;
    ScriptedBackEnd* otherScript = nullptr;
    TfrmObject* second = TfrmObject::Create(*main, u"Archive"_s, u"sa"_s, u"pw"_s, u"srv2"_s,
                                            std::make_unique<FixtureConnection>(other, otherScript));
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(w->cmbConnection->count(), 2) << "the new connection's entry is offered";
    EXPECT_EQ(w->OwnerForm(), owner) << "a new entry changes nothing by itself";

    const int entry = w->cmbConnection->findText(u"srv2"_s, Qt::MatchContains);
    ASSERT_GE(entry, 0);
    w->cmbConnection->setCurrentIndex(entry);
    // setCurrentIndex sends no activated signal, which Qt keeps for a choice made by the user; the
    // emit stands in for that choice.
    emit w->cmbConnection->activated(entry);
    EXPECT_EQ(w->OwnerForm(), second);
    EXPECT_TRUE(w->windowTitle().startsWith(u"インデックスアドバイザ - "_s));
    EXPECT_TRUE(w->windowTitle().contains(u"srv2"_s)) << w->windowTitle().toStdString();
    EXPECT_FALSE(w->windowTitle().contains(u"srv."_s)) << w->windowTitle().toStdString();
    EXPECT_EQ(w->cmbDatabase->currentText(), u"Archive"_s);
    EXPECT_GE(w->cmbDatabase->findText(u"Reports"_s), 0);
    EXPECT_EQ(w->cmbDatabase->findText(u"Sales"_s), -1) << "the first server's databases are gone";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u" | "_s).toStdString();
}

TEST_F(IndexAdviserWindow, HistoryWalkLoadsTheSqlWindowsEntries)
{
    writeTextLines(Option.TempDir + u"SQLLOG2.SQL"_s, {u"select 2"_s}, OptionEncoding());
    SQLLogIndex = {u"SQLLOG2.SQL"_s, u"SQLLOG9.SQL"_s};   // the second file is missing
    TfrmIndexAdviser* w = open();
    MsgBoxRecorder boxes;
    w->actPrev->trigger();
    EXPECT_EQ(w->txtSQL->text(), u"select 2"_s);
    EXPECT_FALSE(w->txtSQL->isModified());
    EXPECT_TRUE(w->actExec->isEnabled());
    // The position moves on to 1 although the file cannot be read, so such an entry does not block
    // the way through the history.
    w->actPrev->trigger();
    EXPECT_EQ(w->historyPosition(), 1);
    EXPECT_TRUE(w->txtSQL->text().isEmpty()) << "a missing file leaves the editor empty";
    w->actPrev->trigger();
    EXPECT_EQ(w->historyPosition(), 1) << "the oldest entry";
    // From 1 to 0, which loads select 2 again, then from 0 to -1, which empties the editor.
    w->actNext->trigger();
    w->actNext->trigger();
    EXPECT_EQ(w->historyPosition(), -1);
    EXPECT_TRUE(w->txtSQL->text().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(IndexAdviserWindow, F5RunsTheAnalysisOnce)
{
    int runs = 0;
    // Takes the place of the real analysis, so runs can be counted without scripting any plan
    // statements.
    TfrmIndexAdviser::SetIndexAnalysis([&runs](TfrmIndexAdviser&) { ++runs; });
    TfrmIndexAdviser* w = open();
    w->Execute();
    EXPECT_EQ(runs, 0) << "nothing to analyse";
    w->SetStatement(u"select * from T where a = 1"_s);
    EXPECT_TRUE(w->ExecuteEnabled());
    w->Execute();
    EXPECT_EQ(runs, 1);
    w->SetStatement(u"\r\n"_s);
    EXPECT_FALSE(w->ExecuteEnabled()) << "a lone line break";
}

TEST_F(IndexAdviserWindow, DeleteAsksThenDropsAndAnalysesAgain)
{
    int runs = 0;
    TfrmIndexAdviser::SetIndexAnalysis([&runs](TfrmIndexAdviser&) { ++runs; });
    // The name IX]1 in the tree is raw; its bracket is doubled when the statement is built. The
    // check below compares the whole text, blanks and line break included.
    const QString drop = u"use [Sales]\r\n drop index [dbo].[Order s].[IX]]1]"_s;
    TfrmIndexAdviser* w = open({statement(drop)});
    w->SetStatement(u"select * from [Order s] where a = 1"_s);
    // Connecting sends statements of its own, so the command's statements are counted from here.
    const size_t before = script->calls().size();
    w->lstIndex->setCurrentItem(addIndex(w, u"IX]1"_s, u"未使用"_s));

    answerBox(u"削除しますか"_s, IDNO);
    w->actDeleteExecute();
    EXPECT_EQ(asked, QStringList{u"このインデックスが他のSQLで使用される場合もありますが、\nインデックスを削除しますか？"_s});
    EXPECT_EQ(script->calls().size(), before) << "No sends nothing";

    answerBox(u"削除しますか"_s, IDYES);
    // Both answers are queued ahead: this one keeps polling while the question is open and clicks
    // when the notice follows.
    answerBox(u"削除されました"_s, IDOK);
    w->actDeleteExecute();
    ASSERT_EQ(script->calls().size(), before + 1);
    EXPECT_EQ(script->calls().back().sql, drop);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(asked.last(), u"インデックスが削除されました。"_s);

    // The marker and a table node neither open nor drop.
    TqvTreeNode* marker = w->lstIndex->addNode(nullptr, u"(インデックスがありません)"_s);
    // Placed at the top level here, so its level already rules it out; the marker's text on level
    // 1 is covered by the test of IsAdviserIndexNode.
    w->lstIndex->setCurrentItem(marker);
    w->actDeleteExecute();
    w->lstIndex->setCurrentItem(w->lstIndex->topLevelItem(0));
    w->actDeleteExecute();
    EXPECT_EQ(script->calls().size(), before + 1);
}

TEST_F(IndexAdviserWindow, AFailingDropRunsNoAnalysis)
{
    int runs = 0;
    TfrmIndexAdviser::SetIndexAnalysis([&runs](TfrmIndexAdviser&) { ++runs; });
    const QString drop = u"use [Sales]\r\n drop index [dbo].[Order s].[IX_T]"_s;
    QJsonObject failing = statement(drop);
    failing.insert(u"error"_s, QJsonObject{{u"number"_s, 3701}, {u"message"_s, u"Cannot drop the index."_s}});
    TfrmIndexAdviser* w = open({failing});
    w->SetStatement(u"select * from [Order s] where a = 1"_s);
    w->lstIndex->setCurrentItem(addIndex(w, u"IX_T"_s, u"使用"_s));
    answerBox(u"削除しますか"_s, IDYES);
    answerBox(u"Cannot drop"_s, IDOK);
    w->actDeleteExecute();
    // The state 使用 brings the short question, without the warning about other statements.
    EXPECT_EQ(asked.value(0), u"インデックスを削除しますか？"_s);
    // The server's own message reaches the user in the second box.
    EXPECT_TRUE(asked.value(1).contains(u"Cannot drop the index."_s)) << asked.join(u" | "_s).toStdString();
    EXPECT_EQ(runs, 0);
}

TEST_F(IndexAdviserWindow, OpenHandsTheIndexAndItsTableToTheIndexWindow)
{
    QList<QVariantList> opened;
    // The opener is registered for 46, the image number addIndex gives its index nodes. Returning
    // nullptr opens no window; the arguments are all the test needs.
    RegisterObjectOpener({46}, [&opened](TfrmObject&, const QVariantList& args) -> QWidget* {
        opened << args;
        return nullptr;
    });
    TfrmIndexAdviser* w = open();
    w->lstIndex->setCurrentItem(addIndex(w, u"IX_T"_s, u"使用"_s));
    w->actOpenExecute();
    w->lstIndex->setCurrentItem(w->lstIndex->topLevelItem(0));
    w->actOpenExecute();
    // The opener is registered globally and holds a reference to the local list, so it goes before
    // the ASSERT that may leave the test early.
    ClearObjectOpeners();
    ASSERT_EQ(opened.size(), 1) << "a table node opens nothing";
    // Database, schema and index name come first, and the table sits at position 4.
    EXPECT_EQ(opened[0].mid(0, 3), (QVariantList{u"Sales"_s, u"dbo"_s, u"IX_T"_s}));
    EXPECT_EQ(opened[0].value(4).toString(), u"Order s"_s);
}

TEST_F(IndexAdviserWindow, CodeAssistReadsTheSchemaOfAnotherDatabase)
{
    // The use line makes the server answer for master instead of the connection's own database.
    QJsonObject schema = statement(
        u"use [master]\r\n select default_schema_name from sys.database_principals where name = user_name()"_s);
    schema.insert(u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"default_schema_name"_s}, {u"type"_s, u"sysname"_s}}});
    schema.insert(u"rows"_s, QJsonArray{QJsonArray{u"guest_s"_s}});
    TfrmIndexAdviser* w = open({schema});
    const size_t before = script->calls().size();
    // In the same database the schema comes from the connection, and no statement goes out.
    EXPECT_EQ(w->CodeAssistSchema(), owner->GetCurrentSchema()) << "the connection's database";
    EXPECT_EQ(script->calls().size(), before);
    w->cmbDatabase->setCurrentIndex(w->cmbDatabase->findText(u"master"_s));
    EXPECT_EQ(w->CodeAssistSchema(), u"guest_s"_s);
}

namespace {

// A SHOWPLAN_ALL answer: the statement row, then one operator row.
QJsonObject planAnswer(const QString& sql, const QString& op, const QString& argument, double cost = 0.0032831234)
{
    QJsonArray columns;
    // The rows below are filled by position: 4 is PhysicalOp, 6 Argument, 12 TotalSubtreeCost and
    // 15 Type. A name inserted in between would shift them.
    const QStringList names{u"StmtText"_s, u"StmtId"_s, u"NodeId"_s, u"Parent"_s, u"PhysicalOp"_s, u"LogicalOp"_s,
                            u"Argument"_s, u"DefinedValues"_s, u"EstimateRows"_s, u"EstimateIO"_s,
                            u"EstimateCPU"_s, u"AvgRowSize"_s, u"TotalSubtreeCost"_s, u"OutputList"_s,
                            u"Warnings"_s, u"Type"_s, u"Parallel"_s};
    for (const QString& n : names)
        columns.append(QJsonObject{{u"name"_s, n}, {u"type"_s, n == u"TotalSubtreeCost"_s ? u"float"_s : u"nvarchar"_s}});
    QJsonArray statementRow;
    QJsonArray operatorRow;
    for (int i = 0; i < names.size(); ++i) {
        // The cost of the whole statement stands in the first row; the operator row gets a fixed
        // 0.003, so a capture that read the wrong row would show 0.003 and not the cost passed in.
        statementRow.append(i == 0 ? QJsonValue(sql) : i == 12 ? QJsonValue(cost) : i == 15 ? QJsonValue(u"SELECT"_s) : QJsonValue());
        operatorRow.append(i == 4 ? QJsonValue(op) : i == 6 ? QJsonValue(argument) : i == 12 ? QJsonValue(0.003) : QJsonValue());
    }
    QJsonObject answer = statement(sql);
    answer.insert(u"columns"_s, columns);
    answer.insert(u"rows"_s, QJsonArray{statementRow, operatorRow});
    return answer;
}

// The probe that confirms the plan mode, answered as a server in that mode does (any number
// of times).
QJsonObject planProbe()
{
    QJsonObject probe = planAnswer(u"select 1"_s, u"Constant Scan"_s, QString(), 0.000001);
    // One entry then serves each capture of a test, and it is no once entry that could be left
    // unused.
    probe.insert(u"once"_s, false);
    return probe;
}

} // namespace

TEST_F(IndexAdviserWindow, PlanCaptureSendsItsStatementsInOrder)
{
    const QString sql = u"select * from T where a = 1"_s;
    // "use" lines are answered by the session itself, which follows the current database.
    TfrmIndexAdviser* w = open({statement(u"set showplan_all on"_s), planProbe(),
                               planAnswer(sql, u"Index Seek"_s, u"OBJECT:([Sales].[dbo].[T].[IX_T_A]), SEEK:([a]=(1))"_s),
                               statement(u"set showplan_all off"_s)});
    // The go line and the text after it must not reach the server; the list of sent statements
    // below shows that they do not.
    w->SetStatement(sql + u"\r\ngo\r\nselect 2"_s);
    const size_t before = script->calls().size();
    MsgBoxRecorder boxes;
    ASSERT_TRUE(w->ExecutePlan());
    QStringList sent;
    for (size_t i = before; i < script->calls().size(); ++i)
        sent << script->calls()[i].sql.trimmed();
    // The select 1 comes between the switch and the user's statement, because without the plan
    // mode the server would run that statement instead of planning it.
    EXPECT_EQ(sent, (QStringList{u"use [Sales]"_s, u"set showplan_all on"_s, u"select 1"_s, sql,
                                 u"set showplan_all off"_s}));
    EXPECT_EQ(w->capture().PlanIndexList, (QList<PlanIndex>{{u"Sales"_s, u"dbo"_s, u"IX_T_A"_s}}));
    EXPECT_EQ(w->capture().PlanCost, u"0.003283"_s);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(IndexAdviserWindow, PlanCaptureRefusalsAndFailuresStillSwitchThePlanModeOff)
{
    const QString bad = u"select * from Nowhere where a = 1"_s;
    QJsonObject failing = statement(bad);
    failing.insert(u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"Invalid object name 'Nowhere'."_s}});
    // The three captures below share this script, which holds two switches on and three off. The
    // probe needs a single entry, as it may be sent any number of times.
    TfrmIndexAdviser* w = open({statement(u"set showplan_all on"_s), planProbe(), failing, statement(u"set showplan_all off"_s),
                               statement(u"set showplan_all on"_s), statement(u"set showplan_all off"_s),
                               statement(u"set showplan_all off"_s)});
    // An old cost, to tell a failed capture that leaves the value alone from one that clears it.
    w->capture().PlanCost = u"7"_s;
    MsgBoxRecorder boxes;
    w->SetStatement(bad);
    EXPECT_FALSE(w->ExecutePlan());
    EXPECT_EQ(boxes.texts(), QStringList{u"実行計画を取得できませんでした。\nInvalid object name 'Nowhere'."_s});
    EXPECT_EQ(w->capture().PlanCost, u"7"_s) << "a failed capture keeps the last cost";

    boxes.clear();
    // :ID stands outside quotes and counts as a bind variable. The refusal is the adviser's own
    // message, with no server text behind it.
    w->SetStatement(u"select * from T where id = :ID and n = ':x'"_s);
    EXPECT_FALSE(w->ExecutePlan());
    EXPECT_EQ(boxes.texts(), QStringList{u"バインド変数がある場合インデックスアドバイザを使用できません。"_s});

    boxes.clear();
    // An empty statement is refused quietly: false without a box, unlike the two cases before.
    w->SetStatement(u"go\r\nselect 1"_s);
    EXPECT_FALSE(w->ExecutePlan()) << "nothing before the first go";
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(script->unusedOnceEntries(), QStringList()) << "every switch off was sent";
}

TEST_F(IndexAdviserWindow, Screenshot)
{
    TfrmIndexAdviser* w = open();
    w->SetStatement(u"select * from [Order s] where a = 1 and b = 2"_s);
    addIndex(w, u"IX_used"_s, u"使用"_s);
    addIndex(w, u"IX_unused"_s, u"未使用"_s);
    TqvTreeNode* table = w->lstNewIndex->addNode(nullptr, u"dbo.Order s"_s);
    table->setImageIndex(45);
    TqvTreeNode* created = w->lstNewIndex->addNode(table, u"IX_used"_s);
    created->setImageIndex(46);
    // Three values are enough for a picture; a proposal on which commands run also carries its
    // database, schema and table, as in selectProposal.
    created->setSubItems({u"NONUNIQUE INDEX"_s, u"[a], [b]"_s, u"作成済"_s});
    TqvTreeNode* proposal = w->lstNewIndex->addNode(table, u"idx_Order s"_s);
    proposal->setImageIndex(46);
    proposal->setSubItems({u"NONUNIQUE INDEX"_s, u"[b], [a]"_s, u"未作成"_s});
    w->lstNewIndex->expandAll();
    w->subWindow()->resize(1209, 609);
    QCoreApplication::processEvents();
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(u"index-adviser.png"_s);
    const QImage shot = w->grab().toImage();
    ASSERT_TRUE(shot.save(png));
    EXPECT_EQ(QImage(png).size(), shot.size());
    // Every part of the command bar is in view at the design width, the column limit included.
    const QRect bar = w->tolCmd->rect();
    // geometry() is relative to the direct parent, so comparing it with the bar's rect works for
    // direct children and not for widgets nested deeper.
    for (QWidget* part : w->tolCmd->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Hidden parts take no place in the layout, so their geometry tells nothing.
        if (part->isVisible()) {
            EXPECT_TRUE(bar.contains(part->geometry())) << part->objectName().toStdString();
        }
    }
    EXPECT_TRUE(w->pnlColCount->isVisible());
    EXPECT_TRUE(bar.contains(w->pnlColCount->geometry()));
    EXPECT_GT(w->splIndex->sizes().value(1), 50) << "the current indexes keep their pane under a taller bar";
}

namespace {

// A proposal node as the analysis fills the proposal tree, selected.
TqvTreeNode* selectProposal(TfrmIndexAdviser* w, const QString& state = u"未作成"_s)
{
    // Each call adds another table node with a proposal and selects the new one; earlier nodes
    // stay in the tree.
    TqvTreeNode* table = w->lstNewIndex->addNode(nullptr, u"dbo.T"_s);
    table->setImageIndex(45);
    TqvTreeNode* proposal = w->lstNewIndex->addNode(table, u"idx_T"_s);
    proposal->setImageIndex(46);
    proposal->setSubItems({u"NONUNIQUE INDEX"_s, u"[a]"_s, state, u"Sales"_s, u"dbo"_s, u"T"_s});
    w->lstNewIndex->expandAll();
    w->lstNewIndex->setCurrentItem(proposal);
    return proposal;
}

// The entry comes by value, so the caller's object stays an answer without error.
QJsonObject failingWith(QJsonObject entry, int number, const QString& message)
{
    entry.insert(u"error"_s, QJsonObject{{u"number"_s, number}, {u"message"_s, message}});
    return entry;
}

const QString kCostSql = u"select * from T where a = 1"_s;
// Has to equal the statement sent, so the blank line after the use line and the other line breaks
// are part of the expectation.
const QString kTestCreate = u"use [Sales]\r\n\r\ncreate index [idx_T]\r\non [dbo].[T]([a])"_s;
const QString kTestDrop = u"use [Sales]\r\n drop index [dbo].[T].[idx_T]"_s;

// One test's statements: the capture before, the temporary index, the capture after, the drop.
QJsonArray costRun(double before, double after)
{
    // Positions matter: entry 6 is the second switch off, which a later test replaces with a
    // failure. The probe is not in the list, so callers add it.
    return {statement(u"set showplan_all on"_s), planAnswer(kCostSql, u"Table Scan"_s, QString(), before),
            statement(u"set showplan_all off"_s), statement(kTestCreate),
            statement(u"set showplan_all on"_s), planAnswer(kCostSql, u"Index Seek"_s, QString(), after),
            statement(u"set showplan_all off"_s), statement(kTestDrop)};
}

} // namespace

TEST_F(IndexAdviserWindow, CostTestComparesBeforeAndAfterAndDropsTheIndex)
{
    // The same SQL text appears several times with different costs. Entries of one text are used
    // up in order, so the first capture gets 0.5 and the second 0.25.
    TfrmIndexAdviser* w = open({planProbe(), statement(u"set showplan_all on"_s), planAnswer(kCostSql, u"Table Scan"_s, QString(), 0.5),
                                statement(u"set showplan_all off"_s), statement(kTestCreate),
                                statement(u"set showplan_all on"_s), planAnswer(kCostSql, u"Index Seek"_s, QString(), 0.25),
                                statement(u"set showplan_all off"_s), statement(kTestDrop),
                                // Equal costs, the second time.
                                statement(u"set showplan_all on"_s), planAnswer(kCostSql, u"Table Scan"_s, QString(), 0.5),
                                statement(u"set showplan_all off"_s), statement(kTestCreate),
                                statement(u"set showplan_all on"_s), planAnswer(kCostSql, u"Table Scan"_s, QString(), 0.5),
                                statement(u"set showplan_all off"_s), statement(kTestDrop)});
    w->SetStatement(kCostSql);
    selectProposal(w);
    answerBox(u"よろしいですか"_s, IDYES);
    answerBox(u"テスト結果"_s, IDOK);
    w->actTestExecute();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[0].startsWith(u"作成前と作成後でコストを比較します。"_s));
    // The box shows the report's lines (its CR LF as line breaks).
    EXPECT_EQ(asked[1], ProposalTestReport(u"0.5"_s, u"0.25"_s).replace(u"\r\n"_s, u"\n"_s));
    EXPECT_TRUE(asked[1].contains(u"[　 　 　結果      　] 　-0.25"_s)) << asked[1].toStdString();
    asked.clear();
    // The same proposal is still selected and its temporary index has been dropped, so the test
    // can run again as it stands.
    answerBox(u"よろしいですか"_s, IDYES);
    answerBox(u"テスト結果"_s, IDOK);
    w->actTestExecute();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked[1].contains(u"結果      　] 　 ±0"_s)) << asked[1].toStdString();
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(IndexAdviserWindow, CostTestFailuresStillDropAndShowNoResult)
{
    TfrmIndexAdviser* w = open({
        planProbe(),
        // The second capture fails on the server: the index still goes, no result.
        statement(u"set showplan_all on"_s), planAnswer(kCostSql, u"Table Scan"_s, QString(), 0.5),
        statement(u"set showplan_all off"_s), statement(kTestCreate), statement(u"set showplan_all on"_s),
        failingWith(statement(kCostSql), 1205, u"Deadlock victim."_s), statement(u"set showplan_all off"_s),
        statement(kTestDrop),
        // The first capture cannot switch the plan mode off: nothing is created.
        statement(u"set showplan_all on"_s), planAnswer(kCostSql, u"Table Scan"_s, QString(), 0.5),
        failingWith(statement(u"set showplan_all off"_s), 0, u"Connection broken."_s)});
    w->SetStatement(kCostSql);
    selectProposal(w);
    answerBox(u"よろしいですか"_s, IDYES);
    answerBox(u"Deadlock victim."_s, IDOK);
    w->actTestExecute();
    EXPECT_EQ(asked.size(), 2) << asked.join(u" | "_s).toStdString();
    // The last statement sent is the drop, so the temporary index does not outlive the failed
    // capture.
    EXPECT_EQ(script->calls().back().sql, kTestDrop);

    asked.clear();
    const size_t before = script->calls().size();
    answerBox(u"よろしいですか"_s, IDYES);
    answerBox(u"コストを計算できません。"_s, IDOK);
    w->actTestExecute();
    EXPECT_EQ(asked.size(), 2) << asked.join(u" | "_s).toStdString();
    // Looks at the second run alone, because the first one did send its create index.
    for (size_t i = before; i < script->calls().size(); ++i)
        EXPECT_FALSE(script->calls()[i].sql.contains(u"create index"_s)) << "nothing created";
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(IndexAdviserWindow, CostTestCommitsTheOpenTransactionOnlyAfterTheUserAgrees)
{
    QJsonArray fixture{planProbe()};
    // Once entries are used up, so two tests need two sets; the probe in front serves both.
    for (int run = 0; run < 2; ++run)
        for (const QJsonValue& e : costRun(0.5, 0.25))
            fixture.append(e);
    TfrmIndexAdviser* w = open(fixture);
    // The user's own changes wait in the connection's transaction.
    Connection& connection = owner->dmSQLServer()->Connection();
    connection.startTransaction();
    w->SetStatement(kCostSql);
    // No comes first because Yes commits and ends the transaction; in the other order the second
    // pass would have no open changes to ask about.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "yes" : "no");
        selectProposal(w);
        asked.clear();
        answerBox(u"作成前と作成後"_s, IDYES);
        answerBox(u"未確定の変更"_s, answer);
        // The result box is expected for both answers: No leaves the transaction open, and the
        // comparison still runs.
        answerBox(u"テスト結果"_s, IDOK);
        w->actTestExecute();
        ASSERT_EQ(asked.size(), 3) << asked.join(u" | "_s).toStdString();
        EXPECT_EQ(asked[1], QString::fromUtf16(kTestCommitQuestion));
        EXPECT_EQ(connection.inTransaction(), answer == IDNO);
        EXPECT_EQ(script->events().count(u"commit"_s), answer == IDNO ? 0 : 1);
    }
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(IndexAdviserWindow, CostTestGoesOnWithAnEmptyCostWhenTheSecondCaptureCannotSwitchOff)
{
    QJsonArray fixture = costRun(0.5, 0.25);
    // Replaced before the probe is prepended, which moves the entries by one.
    fixture[6] = failingWith(statement(u"set showplan_all off"_s), 0, u"Connection broken."_s);
    fixture.prepend(planProbe());
    TfrmIndexAdviser* w = open(fixture);
    w->SetStatement(kCostSql);
    selectProposal(w);
    answerBox(u"作成前と作成後"_s, IDYES);
    answerBox(u"コストを計算できません。"_s, IDOK);
    answerBox(u"テスト結果"_s, IDOK);
    w->actTestExecute();
    ASSERT_EQ(asked.size(), 3) << asked.join(u" | "_s).toStdString();
    // The empty second cost counts as 0, so the difference shown is 0 - 0.5 = -0.5.
    EXPECT_EQ(asked[2], ProposalTestReport(u"0.5"_s, QString()).replace(u"\r\n"_s, u"\n"_s)) << "read as 0";
    // By now the index exists, so the test goes on to its drop; the same failure in the first
    // capture, before the creation, ends the test instead.
    EXPECT_EQ(script->calls().back().sql, kTestDrop);
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(IndexAdviserWindow, CreateRunsTheScriptThenAnalysesAgainEvenWhenCancelled)
{
    int runs = 0;
    TfrmIndexAdviser::SetIndexAnalysis([&runs](TfrmIndexAdviser&) { ++runs; });
    RecordingServices services;
    SetServices(&services);
    TfrmIndexAdviser* w = open();
    w->SetStatement(kCostSql);
    selectProposal(w);
    w->actCreateExecute();
    // The services pointer is global and the recorder is local, so it is reset right after the
    // command, ahead of the ASSERT that may leave the test.
    SetServices(nullptr);
    ASSERT_EQ(services.requests.size(), 1u);
    // The script is a list of lines with go between its parts, unlike the single statement in
    // kTestCreate that the cost test sends.
    EXPECT_EQ(services.requests[0].script, (QStringList{u"use [Sales]"_s, u"go"_s, u"CREATE INDEX [idx_T]"_s,
                                                       u"ON [dbo].[T]([a])"_s, u"go"_s}));
    EXPECT_EQ(services.requests[0].database, u"Sales"_s);
    // The schema is handed over in brackets, while the database and the object name go raw.
    EXPECT_EQ(services.requests[0].schema, u"[dbo]"_s);
    EXPECT_EQ(services.requests[0].objName, u"idx_T"_s);
    EXPECT_EQ(runs, 1) << "the preview was cancelled (the recorder answers NotRun)";
}

TEST_F(IndexAdviserWindow, ProposalCommandsOnlyForANewProposalWithTheFocusThere)
{
    TfrmIndexAdviser* w = open();
    w->activateWindow();
    // Keyboard focus belongs to the active window; without this, focusWidget() would not have to
    // be the tree and the checks below would mean nothing.
    QApplication::setActiveWindow(w->window());
    TqvTreeNode* proposal = selectProposal(w);
    w->lstNewIndex->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w->lstNewIndex);
    EXPECT_TRUE(w->actCreate->isEnabled());
    EXPECT_TRUE(w->actTest->isEnabled());
    EXPECT_TRUE(w->btnCreate->isEnabled());
    w->txtSQL->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->actCreate->isEnabled()) << "the focus in the editor";
    w->lstNewIndex->setFocus();
    QCoreApplication::processEvents();
    w->lstNewIndex->setCurrentItem(proposal->parent());
    EXPECT_FALSE(w->actNameChange->isEnabled()) << "a table node";
    selectProposal(w, u"作成済"_s);
    EXPECT_FALSE(w->actCreate->isEnabled()) << "already created";
}

TEST_F(IndexAdviserWindow, RenameReopensOnABlankNameAndCancelKeepsIt)
{
    TfrmIndexAdviser* w = open();
    TqvTreeNode* proposal = selectProposal(w);
    QStringList shown;
    // Answers the next input box with text (nullptr: Cancel).
    const std::function<void(std::optional<QString>)> answer = [&shown](std::optional<QString> text) {
        // Fires inside the input box's own event loop, so it is set before the command runs. There
        // is no retry as in answerBox: the box has to be up by then.
        QTimer::singleShot(2, [&shown, text] {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!box) {
                ADD_FAILURE() << "no input box";
                return;
            }
            // Taken before the text is replaced, so it shows the name the box opened with.
            shown << box->windowTitle() + u'|' + box->labelText() + u'|' + box->textValue();
            if (text) {
                box->setTextValue(*text);
                box->accept();
            } else {
                box->reject();
            }
        });
    };
    answer(u"   "_s);
    // The 50 ms leave time for the blank answer to be refused and the box to reopen; this second
    // answer then cancels. The reference to answer stays valid because the command returns after
    // that.
    QTimer::singleShot(50, [&answer] { answer(std::nullopt); });
    w->actNameChangeExecute();
    // The second box offers the old name again, not the blanks just typed.
    EXPECT_EQ(shown, (QStringList{u"インデックス名の変更|新しいインデックス名を入力して下さい。|idx_T"_s,
                                  u"インデックス名の変更|新しいインデックス名を入力して下さい。|idx_T"_s}));
    EXPECT_EQ(proposal->text(0), u"idx_T"_s);

    answer(u" idx_New"_s);
    w->actNameChangeExecute();
    EXPECT_EQ(proposal->text(0), u" idx_New"_s) << "as typed";

    // A proposal already created is not renamed.
    TqvTreeNode* created = selectProposal(w, u"作成済"_s);
    // No answer is queued, so an input box here would stay open and hang the test; the count of 3
    // below confirms that none came.
    w->actNameChangeExecute();
    EXPECT_EQ(created->text(0), u"idx_T"_s);
    EXPECT_EQ(shown.size(), 3);
}

} // namespace findexadviser_test
