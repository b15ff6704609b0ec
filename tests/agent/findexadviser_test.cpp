// The index adviser window over the scripted session: its connection and databases, the
// column limit, the history, F5, and dropping an index from hand-filled trees.
#include "agent/findexadviser.h"

#include "agentwindow_test.h"
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fobject_open_model.h"
#include "platform/text/textcodec.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace findexadviser_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject statement(const QString& sql)
{
    return QJsonObject{{u"sql"_s, sql}, {u"once"_s, true}};
}

class IndexAdviserWindow : public AgentWindowTest {
protected:
    void SetUp() override
    {
        AgentWindowTest::SetUp();
        savedHistory = SQLLogIndex;
        Option.TempDir = home.path() + u"/temp/"_s;
        QDir().mkpath(Option.TempDir);
    }
    void TearDown() override
    {
        TfrmIndexAdviser::SetIndexAnalysis(nullptr);
        SQLLogIndex = savedHistory;
        AgentWindowTest::TearDown();
    }

    TfrmIndexAdviser* open(const QJsonArray& extra = {})
    {
        QJsonObject fixture = logonFixtureWith({});
        QJsonArray statements = fixture.value(u"statements"_s).toArray();
        for (const QJsonValue& v : extra)
            statements.prepend(v);
        fixture.insert(u"statements"_s, statements);
        connect(fixture);
        return TfrmIndexAdviser::Create(*owner);
    }

    // An index node under a table node, as the analysis fills the tree.
    static TqvTreeNode* addIndex(TfrmIndexAdviser* w, const QString& name, const QString& state)
    {
        TqvTreeNode* table = w->lstIndex->addNode(nullptr, u"dbo.Order s"_s);
        table->setImageIndex(45);
        TqvTreeNode* index = w->lstIndex->addNode(table, name);
        index->setImageIndex(46);
        index->setSubItems({u"NONUNIQUE INDEX"_s, u"[a], [b]"_s, state, u"Sales"_s, u"dbo"_s, u"Order s"_s});
        w->lstIndex->expandAll();
        return index;
    }

    // Answers the box whose text contains `part` with the button id, whenever it shows; the
    // boxes of one command come one after the other.
    void answerBox(const QString& part, int id, int triesLeft = 2000)
    {
        QTimer::singleShot(2, [this, part, id, triesLeft] {
            auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget());
            if (box && box->isVisible() && box->message().contains(part)) {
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
    w->txtColCount->setText(u"0"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"作成するインデックス列の上限数は1以上の整数で入力して下さい。"_s});
    EXPECT_EQ(w->txtColCount->selectedText(), u"0"_s);
    w->txtColCount->setText(u"1"_s);
    w->subWindow()->close();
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

    const QPointer<TfrmIndexAdviser> watchFirst = first;
    const QPointer<TfrmIndexAdviser> watchSecond = second;
    owner->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(watchFirst.isNull()) << "its connection's entry is gone";
    EXPECT_TRUE(watchSecond.isNull());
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
    w->actPrev->trigger();
    EXPECT_EQ(w->historyPosition(), 1);
    EXPECT_TRUE(w->txtSQL->text().isEmpty()) << "a missing file leaves the editor empty";
    w->actPrev->trigger();
    EXPECT_EQ(w->historyPosition(), 1) << "the oldest entry";
    w->actNext->trigger();
    w->actNext->trigger();
    EXPECT_EQ(w->historyPosition(), -1);
    EXPECT_TRUE(w->txtSQL->text().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(IndexAdviserWindow, F5RunsTheAnalysisOnce)
{
    int runs = 0;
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
    const QString drop = u"use [Sales]\r\n drop index [dbo].[Order s].[IX]]1]"_s;
    TfrmIndexAdviser* w = open({statement(drop)});
    w->SetStatement(u"select * from [Order s] where a = 1"_s);
    const size_t before = script->calls().size();
    w->lstIndex->setCurrentItem(addIndex(w, u"IX]1"_s, u"未使用"_s));

    answerBox(u"削除しますか"_s, IDNO);
    w->actDeleteExecute();
    EXPECT_EQ(asked, QStringList{u"このインデックスが他のSQLで使用される場合もありますが、\nインデックスを削除しますか？"_s});
    EXPECT_EQ(script->calls().size(), before) << "No sends nothing";

    answerBox(u"削除しますか"_s, IDYES);
    answerBox(u"削除されました"_s, IDOK);
    w->actDeleteExecute();
    ASSERT_EQ(script->calls().size(), before + 1);
    EXPECT_EQ(script->calls().back().sql, drop);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(asked.last(), u"インデックスが削除されました。"_s);

    // The marker and a table node neither open nor drop.
    TqvTreeNode* marker = w->lstIndex->addNode(nullptr, u"(インデックスがありません)"_s);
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
    EXPECT_EQ(asked.value(0), u"インデックスを削除しますか？"_s);
    EXPECT_TRUE(asked.value(1).contains(u"Cannot drop the index."_s)) << asked.join(u" | "_s).toStdString();
    EXPECT_EQ(runs, 0);
}

TEST_F(IndexAdviserWindow, OpenHandsTheIndexAndItsTableToTheIndexWindow)
{
    QList<QVariantList> opened;
    RegisterObjectOpener({46}, [&opened](TfrmObject&, const QVariantList& args) -> QWidget* {
        opened << args;
        return nullptr;
    });
    TfrmIndexAdviser* w = open();
    w->lstIndex->setCurrentItem(addIndex(w, u"IX_T"_s, u"使用"_s));
    w->actOpenExecute();
    w->lstIndex->setCurrentItem(w->lstIndex->topLevelItem(0));
    w->actOpenExecute();
    ClearObjectOpeners();
    ASSERT_EQ(opened.size(), 1) << "a table node opens nothing";
    EXPECT_EQ(opened[0].mid(0, 3), (QVariantList{u"Sales"_s, u"dbo"_s, u"IX_T"_s}));
    EXPECT_EQ(opened[0].value(4).toString(), u"Order s"_s);
}

TEST_F(IndexAdviserWindow, CodeAssistReadsTheSchemaOfAnotherDatabase)
{
    QJsonObject schema = statement(
        u"use [master]\r\n select default_schema_name from sys.database_principals where name = user_name()"_s);
    schema.insert(u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"default_schema_name"_s}, {u"type"_s, u"sysname"_s}}});
    schema.insert(u"rows"_s, QJsonArray{QJsonArray{u"guest_s"_s}});
    TfrmIndexAdviser* w = open({schema});
    const size_t before = script->calls().size();
    EXPECT_EQ(w->CodeAssistSchema(), owner->GetCurrentSchema()) << "the connection's database";
    EXPECT_EQ(script->calls().size(), before);
    w->cmbDatabase->setCurrentIndex(w->cmbDatabase->findText(u"master"_s));
    EXPECT_EQ(w->CodeAssistSchema(), u"guest_s"_s);
}

namespace {

// A SHOWPLAN_ALL answer: the statement row, then one operator row.
QJsonObject planAnswer(const QString& sql, const QString& op, const QString& argument)
{
    QJsonArray columns;
    const QStringList names{u"StmtText"_s, u"StmtId"_s, u"NodeId"_s, u"Parent"_s, u"PhysicalOp"_s, u"LogicalOp"_s,
                            u"Argument"_s, u"DefinedValues"_s, u"EstimateRows"_s, u"EstimateIO"_s,
                            u"EstimateCPU"_s, u"AvgRowSize"_s, u"TotalSubtreeCost"_s, u"OutputList"_s,
                            u"Warnings"_s, u"Type"_s, u"Parallel"_s};
    for (const QString& n : names)
        columns.append(QJsonObject{{u"name"_s, n}, {u"type"_s, n == u"TotalSubtreeCost"_s ? u"float"_s : u"nvarchar"_s}});
    QJsonArray statementRow;
    QJsonArray operatorRow;
    for (int i = 0; i < names.size(); ++i) {
        statementRow.append(i == 0 ? QJsonValue(sql) : i == 12 ? QJsonValue(0.0032831234) : i == 15 ? QJsonValue(u"SELECT"_s) : QJsonValue());
        operatorRow.append(i == 4 ? QJsonValue(op) : i == 6 ? QJsonValue(argument) : i == 12 ? QJsonValue(0.003) : QJsonValue());
    }
    QJsonObject answer = statement(sql);
    answer.insert(u"columns"_s, columns);
    answer.insert(u"rows"_s, QJsonArray{statementRow, operatorRow});
    return answer;
}

} // namespace

TEST_F(IndexAdviserWindow, PlanCaptureSendsItsStatementsInOrder)
{
    const QString sql = u"select * from T where a = 1"_s;
    // "use" lines are answered by the session itself, which follows the current database.
    TfrmIndexAdviser* w = open({statement(u"set showplan_all on"_s),
                               planAnswer(sql, u"Index Seek"_s, u"OBJECT:([Sales].[dbo].[T].[IX_T_A]), SEEK:([a]=(1))"_s),
                               statement(u"set showplan_all off"_s)});
    w->SetStatement(sql + u"\r\ngo\r\nselect 2"_s);
    const size_t before = script->calls().size();
    MsgBoxRecorder boxes;
    ASSERT_TRUE(w->ExecutePlan());
    QStringList sent;
    for (size_t i = before; i < script->calls().size(); ++i)
        sent << script->calls()[i].sql.trimmed();
    EXPECT_EQ(sent, (QStringList{u"use [Sales]"_s, u"set showplan_all on"_s, sql, u"set showplan_all off"_s}));
    EXPECT_EQ(w->capture().PlanIndexList, (QList<PlanIndex>{{u"Sales"_s, u"dbo"_s, u"IX_T_A"_s}}));
    EXPECT_EQ(w->capture().PlanCost, u"0.003283"_s);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(IndexAdviserWindow, PlanCaptureRefusalsAndFailuresStillSwitchThePlanModeOff)
{
    const QString bad = u"select * from Nowhere where a = 1"_s;
    QJsonObject failing = statement(bad);
    failing.insert(u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"Invalid object name 'Nowhere'."_s}});
    TfrmIndexAdviser* w = open({statement(u"set showplan_all on"_s), failing, statement(u"set showplan_all off"_s),
                               statement(u"set showplan_all on"_s), statement(u"set showplan_all off"_s),
                               statement(u"set showplan_all off"_s)});
    w->capture().PlanCost = u"7"_s;
    MsgBoxRecorder boxes;
    w->SetStatement(bad);
    EXPECT_FALSE(w->ExecutePlan());
    EXPECT_EQ(boxes.texts(), QStringList{u"Invalid object name 'Nowhere'."_s});
    EXPECT_EQ(w->capture().PlanCost, u"7"_s) << "a failed capture keeps the last cost";

    boxes.clear();
    w->SetStatement(u"select * from T where id = :ID and n = ':x'"_s);
    EXPECT_FALSE(w->ExecutePlan());
    EXPECT_EQ(boxes.texts(), QStringList{u"バインド変数がある場合インデックスアドバイザを使用できません。"_s});

    boxes.clear();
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
}

} // namespace findexadviser_test
