// The SQL window against object list windows on the scripted session: its boxes, the road
// of a statement through batches, result pages, dialogs, messages and bind variables.
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvmemo_macro.h"
#include "controls/rdata.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbscripted.h"
#include "platform/db/sqliteodbc.h"
#include "shell/fmain.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/shell_sql.h"
#include "sqleditor/fsql.h"
#include "support/describefixture.h"
#include "support/sqlitecatalog.h"
#include "support/tdsserver/tdstestserver.h"
#include "support/qvtest.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace fsql_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-v13.json"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject fx = QJsonDocument::fromJson(f.readAll()).object();
    // Results start editable: the server describes where their columns come from.
    QJsonArray st = fx.value(u"statements"_s).toArray();
    st.append(describeResultEntry(u"select id from Items"_s, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"Items"_s, u"id"_s}}));
    fx.insert(u"statements"_s, st);
    return fx;
}

class SqlWindowTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        owner = open(u"SRV1"_s, &session);
        ASSERT_NE(owner, nullptr);
        window = TfrmSQL::Create(*owner);
    }
    void TearDown() override
    {
        main.reset();
        Option = m_option;
    }

    TfrmObject* open(const QString& server, ScriptedSession** db)
    {
        auto connection = std::make_unique<ScriptedSession>(fixture(), u"fsql-v13"_s);
        *db = connection.get();
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, server, std::move(connection));
    }

    // Runs text and returns the statements the run sent; its message boxes stay in `boxes`.
    QStringList run(const QString& text, bool tick = false)
    {
        window->fraMemo->txtSQL->setText(text);
        const size_t before = session->calls().size();
        boxes = std::make_unique<BoxAnswers>();
        boxes->tickChecks = tick;
        window->actExecExecute();
        QStringList sent;
        for (size_t i = before; i < session->calls().size(); ++i)
            sent << session->calls()[i].sql;
        return sent;
    }

    QStringList pageCaptions() const
    {
        QStringList captions;
        for (int i = 0; i < window->pagData->count(); ++i)
            captions << window->pagData->tabText(i);
        return captions;
    }

    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;
    ScriptedSession* session = nullptr;
    TfrmObject* owner = nullptr;
    QPointer<TfrmSQL> window;
    std::unique_ptr<BoxAnswers> boxes;

private:
    TqvOption m_option = Option;
};

TEST_F(SqlWindowTest, OpensOnTheCurrentConnectionWithItsDatabases)
{
    EXPECT_EQ(window->windowTitle(), u"SQL 実行 - sa @ SRV1.Sales"_s);
    EXPECT_EQ(window->cmbDBName->currentText(), u"sa @ SRV1.Sales"_s);
    EXPECT_EQ(window->OwnerForm(), owner);
    EXPECT_EQ(window->cmbDatabase->currentText(), u"Sales"_s);
    EXPECT_TRUE(window->cmbDatabase->isEnabled());
    EXPECT_FALSE(window->pagData->isVisible());
    EXPECT_TRUE(window->grdParam->isHidden());
    EXPECT_EQ(window->fraData->qryData.connection(), &owner->dmSQLServer()->Connection());
}

TEST_F(SqlWindowTest, KeyMacroRecordsAndReplaysInTheEditor)
{
    ASSERT_NE(MacroList, nullptr);
    TqvMemo* memo = window->fraMemo->txtSQL;
    memo->setText(QString());
    window->activateWindow();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClicks(memo, u"ab"_s);
    QTest::keyClick(memo, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(memo, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(memo->text(), u"abab"_s);
    window->grab().save(u"sql-key-macro.png"_s);
}

TEST_F(SqlWindowTest, SeparatorLinesGiveOnePagePerResultAfterTheUseLine)
{
    const QStringList sent = run(u"select 1 as a\r\nGO\r\nselect 2 as b\r\n  go  \r\nselect 3 as c"_s);
    ASSERT_EQ(sent.size(), 4);
    EXPECT_TRUE(sent[0].startsWith(u"use "_s)) << sent[0].toStdString();
    EXPECT_EQ(sent.mid(1), QStringList({u"select 1 as a"_s, u"select 2 as b"_s, u"select 3 as c"_s}));
    EXPECT_EQ(pageCaptions(), QStringList({u"結果"_s, u"結果2"_s, u"結果3"_s}));
    EXPECT_TRUE(window->pagData->isVisible());
    EXPECT_EQ(window->fraData->qryData.fieldByName(u"a"_s).asString(), u"1"_s);
    ASSERT_EQ(window->fraDatas().size(), 3);
    EXPECT_EQ(window->fraDatas()[2]->qryData.fieldByName(u"c"_s).asString(), u"3"_s);
    EXPECT_TRUE(main->MessageText().startsWith(u"処理時間(HH:MM:SS.Ms)：00:00:"_s));

    // The next run frees the further results before it runs.
    run(u"select 1 as a"_s);
    EXPECT_EQ(pageCaptions(), QStringList({u"結果"_s}));
    EXPECT_EQ(window->fraDatas().size(), 1);
}

TEST_F(SqlWindowTest, CommentAfterGoSeparatesAndACountRepeats)
{
    const QStringList sent = run(u"select 1 as a\r\ngo -- first\r\nselect 2 as b\r\ngo 2"_s);
    EXPECT_EQ(sent.mid(1), QStringList({u"select 1 as a"_s, u"select 2 as b"_s, u"select 2 as b"_s}));
    EXPECT_EQ(pageCaptions(), QStringList({u"結果"_s, u"結果2"_s, u"結果3"_s}));
}

TEST_F(SqlWindowTest, StatementWithoutResultReportsItsCountAndLeavesTheFirstPage)
{
    run(u"insert into Items values (1)\r\ngo\r\nselect id from Items"_s);
    ASSERT_EQ(boxes->texts, QStringList{u" SQLを実行しました。\n(対象：1 レコード )"_s});
    EXPECT_EQ(boxes->checks[0], (QList<SeenCheck>{{u"以降の結果ダイアログを表示しない"_s, false}}));
    EXPECT_EQ(pageCaptions(), QStringList({u"結果"_s}));
    EXPECT_EQ(window->fraData->qryData.recordCount(), 2);

    run(u"update Items set id = id\r\ngo\r\ninsert into Items values (1)"_s, true);
    EXPECT_EQ(boxes->texts, QStringList{u" SQLを実行しました。\n(対象：2 レコード )"_s})
        << "a ticked box keeps the rest of the run quiet";
}

TEST_F(SqlWindowTest, FailingBatchesAskWhetherToGoOn)
{
    const QString text = u"select * from Missing1\r\ngo\r\nselect * from Missing2\r\ngo\r\nselect * from Missing3"_s;
    QStringList sent = run(text);
    EXPECT_EQ(boxes->texts.size(), 1) << "an unticked box ends the run";
    EXPECT_EQ(sent.size(), 2);
    EXPECT_TRUE(window->fraMemo->txtSQL->hasSelectedText());

    window->fraMemo->txtSQL->selectAll(false);
    sent = run(text, true);
    ASSERT_EQ(boxes->texts.size(), 3);
    EXPECT_EQ(boxes->texts[0], u"Invalid object name 'Missing1'."_s);
    EXPECT_EQ(boxes->checks[0], (QList<SeenCheck>{{u"処理を続行する"_s, false}}));
    EXPECT_EQ(boxes->checks[1], (QList<SeenCheck>{{u"処理を続行する"_s, true}})) << "a ticked box stays ticked";
    EXPECT_TRUE(boxes->checks[2].isEmpty()) << "no batch follows the last";
    EXPECT_EQ(sent.size(), 4);
}

// Which editor rows stand selected after a run that went on past its errors: the batch
// that failed last with the "go" line that closed it, so the user sees the statement whose
// message they read last.
TEST_F(SqlWindowTest, ErrorMarkFollowsTheBatchThatFailed)
{
    struct Case {
        const char* why;
        QString text;
        int userFrom, userTo;   // rows the user selected before the run; -1: none
        int from, to;           // rows selected after it
    };
    const Case cases[] = {
        {"a later batch fails after a good one; the last batch has no go",
         u"select * from Missing1\r\ngo\r\nselect 1 as a\r\ngo\r\nselect * from Missing3"_s, -1, -1, 4, 4},
        {"three batches fail", u"select * from Missing1\r\ngo\r\nselect * from Missing2\r\ngo\r\nselect * from Missing3"_s,
         -1, -1, 4, 4},
        {"the middle batch fails last", u"select * from Missing1\r\ngo\r\nselect * from Missing2\r\ngo\r\nselect 1 as a"_s,
         -1, -1, 2, 3},
        {"the user's own selection stays", u"select * from Missing1\r\ngo\r\nselect * from Missing2\r\ngo\r\nselect 1 as a"_s,
         4, 4, 4, 4},
        {"GO in capitals with blanks around it", u"select * from Missing1\r\n  GO \t\r\nselect 1 as a"_s, -1, -1, 0, 1},
        {"go with a repeat count", u"select * from Missing1\r\nGo 2\r\nselect 1 as a"_s, -1, -1, 0, 1},
        {"go with a comment", u"select * from Missing1\r\ngo -- first\r\nselect 1 as a"_s, -1, -1, 0, 1},
        {"a batch of several lines with a blank line before its go",
         u"select 1 as a\r\ngo\r\nselect *\r\nfrom Missing2\r\n\r\ngo\r\nselect 1 as a"_s, -1, -1, 2, 5},
        {"the text ends with the failing batch's go", u"select 1 as a\r\ngo\r\nselect * from Missing2\r\ngo"_s, -1, -1, 2, 3},
        {"lines end with LF only", u"select 1 as a\ngo\nselect * from Missing2\ngo\nselect 1 as a"_s, -1, -1, 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TqvMemo* memo = window->fraMemo->txtSQL;
        memo->setText(c.text);
        if (c.userFrom >= 0)
            memo->MultiLineSelect(c.userFrom, c.userTo);
        boxes = std::make_unique<BoxAnswers>();
        boxes->tickChecks = true;
        window->actExecExecute();
        int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
        memo->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
        // A selection of whole rows ends at the start of the row below, or at the text's end.
        const int lastRow = indexTo == 0 && lineTo > lineFrom ? lineTo - 1 : lineTo;
        EXPECT_EQ(lineFrom, c.from);
        EXPECT_EQ(lastRow, c.to);
    }
}

TEST_F(SqlWindowTest, PrintTextsGoToTheMessagesPage)
{
    run(u"print 'hello'\r\ngo\r\nprint 'one' select 1 as a"_s);
    EXPECT_EQ(pageCaptions(), QStringList({u"結果"_s, u"メッセージ"_s}));
    EXPECT_EQ(window->txtMessage->toPlainText(), u"hello\none"_s);

    run(u"select 1 as a"_s);
    EXPECT_EQ(pageCaptions(), QStringList({u"結果"_s})) << "a run without messages has no page for them";
}

TEST_F(SqlWindowTest, BindVariablesAreAskedForThenBound)
{
    const QString text = u"select id from Items where id = :ID and name = :NAME"_s;
    QStringList sent = run(text);
    EXPECT_EQ(sent.size(), 1) << "only the use line runs before the values are typed";
    ASSERT_FALSE(window->grdParam->isHidden());
    EXPECT_EQ(window->grdParam->Cells(0, 0), u"バインド変数名"_s);
    EXPECT_EQ(window->grdParam->Cells(0, 1), u"ID"_s);
    EXPECT_EQ(window->grdParam->Cells(0, 2), u"NAME"_s);
    EXPECT_EQ(main->MessageText(), u"バインド変数値を入力して下さい。"_s);

    window->grdParam->setCells(1, 1, u"7"_s);
    window->grdParam->setCells(1, 2, u"x"_s);
    sent = run(text);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(session->calls().back().params, (std::vector<QVariant>{u"7"_s, u"x"_s}));
    EXPECT_EQ(window->fraData->qryData.fieldByName(u"id"_s).asString(), u"7"_s);

    // A renamed parameter loses its value and asks again; the other keeps its own.
    sent = run(u"select id from Items where id = :ID and name = :LABEL"_s);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(window->grdParam->Cells(1, 1), u"7"_s);
    EXPECT_EQ(window->grdParam->Cells(1, 2), QString());

    run(u"select 1 as a"_s);
    EXPECT_TRUE(window->grdParam->isHidden());
}

TEST_F(SqlWindowTest, CreateAtTheStartTurnsTheParameterSearchOff)
{
    QStringList sent = run(u"CREATE PROCEDURE p AS select :NOPARAM"_s);
    EXPECT_EQ(sent.size(), 2);
    EXPECT_TRUE(window->grdParam->isHidden());

    sent = run(u"-- a comment first\r\nCREATE PROCEDURE p AS select :NOPARAM"_s);
    EXPECT_EQ(sent.size(), 1);
    EXPECT_FALSE(window->grdParam->isHidden());
}

TEST_F(SqlWindowTest, PartialExecutionRunsOnlyTheSelection)
{
    Option.UsePartial = true;
    TqvMemo* memo = window->fraMemo->txtSQL;
    memo->setText(u"select 1 as a\r\ngo\r\nselect 2 as b\r\ngo\r\nselect 3 as c"_s);
    memo->setSelection(2, 0, 2, 13);
    const size_t before = session->calls().size();
    window->actExecExecute();
    ASSERT_EQ(session->calls().size(), before + 2);
    EXPECT_EQ(session->calls().back().sql, u"select 2 as b"_s);

    Option.UsePartial = false;
    memo->setSelection(2, 0, 2, 13);
    window->actExecExecute();
    EXPECT_EQ(session->calls().size(), before + 2 + 4);
}

// The user's road: type a statement and run it, select it and type the next one over it, run
// again. What runs is what the editor shows, whatever way the selection came and went.
TEST_F(SqlWindowTest, TypingOverASelectionRunsWhatTheEditorShows)
{
    Option.UsePartial = true;
    TqvMemo* memo = window->fraMemo->txtSQL;
    memo->setText(QString());
    window->activateWindow();
    memo->setFocus();
    boxes = std::make_unique<BoxAnswers>();
    const auto runSent = [&](auto how) {
        const size_t before = session->calls().size();
        how();
        QStringList sent;
        for (size_t i = before; i < session->calls().size(); ++i)
            if (!session->calls()[i].sql.startsWith(u"use "_s))
                sent << session->calls()[i].sql;
        return sent;
    };
    const auto byAction = [&] { window->actExec->trigger(); };
    const auto byKey = [&] {
        QTest::keyClick(memo, Qt::Key_F5);
        QCoreApplication::processEvents();
    };
    // Between a user's keys the event loop runs: the editor tells its changes from there.
    const auto type = [&](const QString& text) {
        QTest::keyClicks(memo, text);
        QCoreApplication::processEvents();
    };

    type(u"select 1 as a"_s);
    ASSERT_EQ(memo->text(), u"select 1 as a"_s);
    EXPECT_EQ(runSent(byAction), QStringList{u"select 1 as a"_s}) << boxes->texts.join(u'\n').toStdString();
    EXPECT_EQ(window->fraData->qryData.fieldByName(u"a"_s).asString(), u"1"_s);

    QTest::keyClick(memo, Qt::Key_End);
    QTest::keyClick(memo, Qt::Key_Home, Qt::ShiftModifier);
    type(u"select 2 as b"_s);
    ASSERT_EQ(memo->text(), u"select 2 as b"_s);
    EXPECT_FALSE(memo->hasSelectedText());
    EXPECT_EQ(runSent(byKey), QStringList{u"select 2 as b"_s});
    ASSERT_TRUE(window->fraData->qryData.isOpen());
    EXPECT_EQ(window->fraData->qryData.fieldByName(u"b"_s).asString(), u"2"_s);
    EXPECT_EQ(runSent(byAction), QStringList{u"select 2 as b"_s}) << "and again, with nothing selected";

    // A mouse drag over the text, then typing over it.
    const auto pointAt = [&](long pos) {
        return QPoint(int(memo->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0UL, pos)),
                      int(memo->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0UL, pos)) + 2);
    };
    QTest::mousePress(memo->viewport(), Qt::LeftButton, {}, pointAt(0));
    QTest::mouseMove(memo->viewport(), pointAt(memo->length()));
    QTest::mouseRelease(memo->viewport(), Qt::LeftButton, {}, pointAt(memo->length()));
    ASSERT_EQ(memo->selectedText(), u"select 2 as b"_s);
    type(u"select 3 as c"_s);
    ASSERT_EQ(memo->text(), u"select 3 as c"_s);
    EXPECT_EQ(runSent(byAction), QStringList{u"select 3 as c"_s});
    EXPECT_TRUE(boxes->texts.isEmpty()) << boxes->texts.join(u'\n').toStdString();

    // A statement with an unclosed quote reaches the server, and its answer is shown.
    QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::processEvents();
    type(u"select 'abc as x"_s);
    EXPECT_EQ(runSent(byAction), QStringList{u"select 'abc as x"_s});
    EXPECT_EQ(boxes->texts, QStringList{u"Unclosed quotation mark after the character string 'abc as x'."_s});
}

// A selection of blank lines holds nothing to run: the window says so and sends nothing,
// not even its "use" line, and keeps the last result as it was.
TEST_F(SqlWindowTest, ASelectionWithNothingToRunIsToldAndSendsNothing)
{
    Option.UsePartial = true;
    run(u"select 1 as a"_s);
    TqvMemo* memo = window->fraMemo->txtSQL;
    memo->setText(u"\r\n  \r\ngo\r\nselect 1 as a"_s);
    memo->setSelection(0, 0, 3, 0);
    const size_t before = session->calls().size();
    boxes = std::make_unique<BoxAnswers>();
    window->actExec->trigger();
    EXPECT_EQ(session->calls().size(), before);
    EXPECT_EQ(boxes->texts, QStringList{u"実行するSQL文がありません。"_s});
    EXPECT_EQ(window->fraData->qryData.fieldByName(u"a"_s).asString(), u"1"_s);
}

TEST_F(SqlWindowTest, NoUseLineWithoutADatabase)
{
    window->cmbDatabase->setCurrentIndex(-1);
    EXPECT_EQ(run(u"select 1 as a"_s), QStringList{u"select 1 as a"_s});
}

TEST_F(SqlWindowTest, ClosesOnlyWhenItsOwnConnectionGoes)
{
    ScriptedSession* other = nullptr;
    TfrmObject* second = open(u"SRV2"_s, &other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(window->cmbDBName->count(), 2);
    EXPECT_EQ(window->OwnerForm(), owner);

    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() == second)
            sub->close();
    QTest::qWait(20);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(window->cmbDBName->count(), 1);

    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() == owner)
            sub->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}

// The window on a real driver: SQLite through unixODBC, with only the server's database
// list (which SQLite has no catalog for) answered from a fixture.
class SqlWindowOnSqlite : public TempHomeTest {
protected:
    void SetUp() override
    {
        if (!SqliteOdbc::driverInstalled())
            GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        main = std::make_unique<TfrmMain>();
        main->show();
        const QJsonArray list{QJsonObject{{u"sql"_s, DatabaseListSql(ServerKind{})},
                                          {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
                                          {u"rows"_s, QJsonArray{QJsonArray{u"main"_s}}}}};
        const QJsonObject catalog{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}}},
                                  {u"database"_s, u"main"_s}, {u"statements"_s, list}};
        owner = TfrmObject::Create(*main, sqlite.databaseFile(), u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<SqliteCatalogConnection>(catalog, *sqlite.connect()));
        window = TfrmSQL::Create(*owner);
    }
    void TearDown() override { main.reset(); }

    QvSubScope unit;
    SqliteOdbc sqlite;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* owner = nullptr;
    QPointer<TfrmSQL> window;
};

TEST_F(SqlWindowOnSqlite, RowsReachTheGridAndCountsTheCompletionText)
{
    window->cmbDatabase->setCurrentIndex(-1);
    window->fraMemo->txtSQL->setText(u"create table t (a int)\r\ngo\r\ninsert into t values (1)\r\ngo\r\n"
                                     u"insert into t values (2)\r\ngo\r\nupdate t set a = a + 10\r\ngo\r\n"
                                     u"select a from t order by a"_s);
    BoxAnswers answers;
    window->actExecExecute();
    ASSERT_EQ(answers.texts.size(), 4);
    EXPECT_EQ(answers.texts[1], u" SQLを実行しました。\n(対象：1 レコード )"_s);
    EXPECT_EQ(answers.texts[3], u" SQLを実行しました。\n(対象：2 レコード )"_s);
    const Query& result = window->fraData->qryData;
    ASSERT_EQ(result.recordCount(), 2);
    EXPECT_EQ(result.cellText(0, 0).toString(), u"11"_s);
    EXPECT_EQ(result.cellText(1, 0).toString(), u"12"_s);
    EXPECT_TRUE(window->pagData->isVisible());
}

// A value typed into a result cell and not yet posted (no Return, no move) reaches the table
// before a title click runs the statement again sorted, and before 実行 (F5) runs it again;
// both grids alike.
TEST_F(SqlWindowOnSqlite, AnEditNotYetPostedIsWrittenBeforeASortOrARun)
{
    window->cmbDatabase->setCurrentIndex(-1);
    window->fraData->btnUpdate->setChecked(true);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    if (QMdiSubWindow* sub = window->subWindow())
        sub->showMaximized();
    Connection& db = owner->dmSQLServer()->Connection();
    const auto valueOf = [&db](int id) {
        Query q(&db);
        q.setSQL(u"select a from t where id = %1"_s.arg(id));
        q.open();
        return q.field(0).asString();
    };
    {
        window->fraMemo->txtSQL->setText(u"create table t (id integer primary key, a varchar(10))\r\ngo\r\n"
                                         u"insert into t values (1, 'A1')\r\ngo\r\ninsert into t values (2, 'A2')"_s);
        BoxAnswers answers;
        window->actExecExecute();
    }
    window->fraMemo->txtSQL->setText(u"select id, a from t"_s);
    {
        BoxAnswers answers;
        window->actExecExecute();
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u" | "_s).toStdString();
    }
    TfraData* frame = window->fraData;
    ASSERT_TRUE(frame->qryData.canModify());
    BoxAnswers answers;
    // The record of an id as the result holds it now, and the value the result shows there.
    const auto recordOf = [frame](int id) {
        for (int r = 0; r < frame->qryData.loadedCount(); ++r)
            if (frame->qryData.cellText(r, 0) == QString::number(id))
                return r;
        return -1;
    };
    const auto shown = [frame, &recordOf](int id) {
        const int r = recordOf(id);
        return r < 0 ? QString() : frame->qryData.cellText(r, 1).toString();
    };
    const auto typeInto = [&](int id, const QString& text) {
        const int record = recordOf(id);
        ASSERT_GE(record, 0);
        TqvDBGridV* grid = frame->GridType() ? frame->grdData1 : static_cast<TqvDBGridV*>(frame->grdData2);
        const QModelIndex cell = frame->GridType() ? grid->model()->index(record, 1) : grid->model()->index(1, record);
        // The boxes of the runs took the activation away: the window gets it back first.
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, text);
    };

    for (const bool rows : {true, false}) {
        SCOPED_TRACE(rows ? "rows" : "columns");
        frame->SetGridType(rows);
        TqvDBGridV* grid = rows ? frame->grdData1 : static_cast<TqvDBGridV*>(frame->grdData2);
        const QString sorted = rows ? u"S1"_s : u"S2"_s;
        typeInto(1, sorted);
        ASSERT_EQ(frame->qryData.state(), DataSet::State::Edit);
        // The title of id, clicked: the statement runs again with ORDER BY.
        QHeaderView* titles = rows ? grid->horizontalHeader() : grid->verticalHeader();
        const QPoint at = rows ? QPoint(titles->sectionViewportPosition(0) + 5, titles->height() / 2)
                               : QPoint(titles->width() / 2, titles->sectionViewportPosition(0) + 5);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(frame->Sort() == u"1"_s);
        EXPECT_EQ(valueOf(1), sorted);
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(shown(1), sorted);

        // F5 from the cell: the window runs its statement again.
        const QString run = rows ? u"R1"_s : u"R2"_s;
        typeInto(2, run);
        ASSERT_EQ(frame->qryData.state(), DataSet::State::Edit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        // The run is queued behind the key.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->Sort().isEmpty(); }));
        EXPECT_EQ(valueOf(2), run);
        EXPECT_TRUE(frame->qryData.isOpen());
        EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
        EXPECT_EQ(shown(2), run);
        EXPECT_TRUE(frame->Sort().isEmpty());
    }
    EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u" | "_s).toStdString();
}

// A value typed and not yet posted is named in the close's question, and written before the
// window closes when the answer says so.
TEST_F(SqlWindowOnSqlite, AnEditNotYetPostedIsWrittenBeforeTheWindowCloses)
{
    window->cmbDatabase->setCurrentIndex(-1);
    window->fraData->btnUpdate->setChecked(true);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    Connection& db = owner->dmSQLServer()->Connection();
    {
        window->fraMemo->txtSQL->setText(u"create table t (id integer primary key, a varchar(10))\r\ngo\r\n"
                                         u"insert into t values (1, 'A1')\r\ngo\r\nselect id, a from t"_s);
        BoxAnswers answers;
        window->actExecExecute();
    }
    TfraData* frame = window->fraData;
    TqvDBGridV* grid = frame->grdData1;
    ASSERT_TRUE(frame->qryData.canModify());
    if (QMdiSubWindow* sub = window->subWindow())
        sub->showMaximized();
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), u"C1"_s);
    ASSERT_EQ(frame->qryData.state(), DataSet::State::Edit);
    BoxAnswers answers{{IDYES}};
    window->subWindow()->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    Query q(&db);
    q.setSQL(u"select a from t where id = 1"_s);
    q.open();
    EXPECT_EQ(q.field(0).asString(), u"C1"_s);
    ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(answers.texts[0].contains(u"1 行目の変更"_s)) << answers.texts[0].toStdString();
}

// The main road: the window on FreeTDS against the loopback TDS test server.
TEST(SqlWindowOnFreeTds, BatchesPagesMessagesAndTheGoOnBox)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    TempHome home;
    QvSubScope unit;
    TdsTestServer server(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-tds.json"_s);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    TfrmMain main;
    main.show();
    TfrmObject* owner = TfrmObject::Create(main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    TfrmSQL* window = TfrmSQL::Create(*owner);
    window->fraMemo->txtSQL->setText(u"print 'hello' select 1 as a\r\ngo\r\nselect 2 as b\r\ngo\r\n"
                                     u"select * from Missing1\r\ngo\r\nselect 3 as c"_s);
    BoxAnswers answers;
    answers.tickChecks = true;
    window->actExecExecute();

    ASSERT_EQ(answers.texts.size(), 1);
    EXPECT_TRUE(answers.texts[0].contains(u"Missing1"_s)) << answers.texts[0].toStdString();
    EXPECT_EQ(answers.checks[0], (QList<SeenCheck>{{u"処理を続行する"_s, false}}));
    QStringList captions;
    for (int i = 0; i < window->pagData->count(); ++i)
        captions << window->pagData->tabText(i);
    EXPECT_EQ(captions, QStringList({u"結果"_s, u"結果2"_s, u"結果3"_s, u"メッセージ"_s}));
    EXPECT_EQ(window->txtMessage->toPlainText(), u"hello"_s);
    EXPECT_EQ(window->fraData->qryData.fieldByName(u"a"_s).asString(), u"1"_s);
    const QStringList sent = server.statements();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const QString& s) { return s.startsWith(u"use "_s) && s.contains(u"Sales"_s); }))
        << sent.join(u" | "_s).toStdString();
    owner->dmSQLServer()->Connection().close();   // before the server goes
}

// What a user types on a result cell that takes no writing: the cell of a join's second
// table and an aggregate, in both grids, on the window's real road (FreeTDS to the loopback
// server). Each key is refused and told on the status line; nothing moves, nothing is sent,
// no box opens, and the program goes on (the grid once handed such a key to its editor and
// back again until the stack ran out).
TEST(SqlWindowOnFreeTds, KeysTypedOnAReadOnlyResultCellAreRefusedAndTold)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    TempHome home;
    QvSubScope unit;
    const TqvOption saved = Option;
    const auto restore = qScopeGuard([&] { Option = saved; });
    Option.UpdateMode = true;
    TdsTestServer server(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-tds.json"_s);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    TfrmMain main;
    main.resize(1000, 700);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    TfrmObject* owner = TfrmObject::Create(main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    TfrmSQL* window = TfrmSQL::Create(*owner);
    if (QMdiSubWindow* sub = window->subWindow())
        sub->showMaximized();
    TfraData* frame = window->fraData;

    struct Case {
        QString sql;
        int column;   // the cell typed on: the join's c.name, the aggregate's n
        QString value;
    };
    const Case cases[] = {
        {u"select o.id, c.name from sales.orders o join sales.customers c on c.id = o.customer_id where o.id in (3, 4)"_s,
         1, u"Beta"_s},
        {u"select customer_id, count(*) as n from sales.orders group by customer_id"_s, 1, u"5"_s},
    };
    for (const Case& c : cases) {
        window->fraMemo->txtSQL->setText(c.sql);
        {
            BoxAnswers boxes;
            window->actExecExecute();
            ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" | "_s).toStdString();
        }
        ASSERT_TRUE(frame->qryData.isOpen());
        // Nothing of the result can be written: it opens read-only although the option asks
        // for editing.
        ASSERT_FALSE(frame->btnUpdate->isChecked());
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        for (const bool rows : {true, false}) {
            SCOPED_TRACE((c.sql + (rows ? u" (rows)"_s : u" (columns)"_s)).toStdString());
            frame->SetGridType(rows);
            TqvDBGridV* grid = rows ? frame->grdData1 : static_cast<TqvDBGridV*>(frame->grdData2);
            ASSERT_TRUE(grid->isVisible());
            const QModelIndex cell = rows ? grid->model()->index(1, c.column) : grid->model()->index(c.column, 1);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            ASSERT_EQ(grid->DataLink()->ActiveRecord(), 1);
            ASSERT_EQ(grid->SelectedIndex(), c.column);
            main.SetMessage(QString());
            const QStringList sentBefore = server.statements();
            BoxAnswers boxes;
            // A letter and a digit, each as the keyboard gives it: to the widget holding the
            // focus (the cell's editor when it shows), and to the grid itself.
            for (const char k : {'x', '7'}) {
                QWidget* focus = QApplication::focusWidget();
                ASSERT_NE(focus, nullptr);
                QTest::keyClick(focus, k);
                QTest::keyClick(grid, k);
            }
            EXPECT_EQ(frame->qryData.state(), DataSet::State::Browse);
            EXPECT_EQ(frame->qryData.field(c.column).asString(), c.value);
            EXPECT_EQ(grid->DataLink()->ActiveRecord(), 1);
            EXPECT_EQ(grid->SelectedIndex(), c.column);
            EXPECT_TRUE(main.MessageText().contains(u"書き込み出来ません"_s)) << main.MessageText().toStdString();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u" | "_s).toStdString();
            EXPECT_EQ(server.statements(), sentBefore);
        }
        frame->SetGridType(true);
    }
    owner->dmSQLServer()->Connection().close();   // before the server goes
}

// The window on FreeTDS against the loopback TDS test server, for the result sets of one
// batch as a server sends them.
class SqlWindowResultSetsOnFreeTds : public TempHomeTest {
protected:
    void SetUp() override
    {
        QString why;
        if (!TdsTestServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        // Results start editable: the server is asked where a batch's first result comes from
        // when the batch names a single table, as this one's second statement does.
        QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-tds.json"_s);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QJsonObject fx = QJsonDocument::fromJson(f.readAll()).object();
        QJsonArray st = fx.value(u"statements"_s).toArray();
        st.append(describeResultEntry(u"select 1 as a; select n from Numbers"_s, u"Sales"_s, u"dbo"_s,
                                      {{u"a"_s, u"int"_s, QString(), QString()}}));
        fx.insert(u"statements"_s, st);
        const QString path = m_dir.filePath(u"fsql-tds.json"_s);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(fx).toJson());
        out.close();
        server = std::make_unique<TdsTestServer>(path);
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        main = std::make_unique<TfrmMain>();
        main->show();
        owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
        ASSERT_NE(owner, nullptr);
        window = TfrmSQL::Create(*owner);
    }
    void TearDown() override
    {
        if (owner)
            owner->dmSQLServer()->Connection().close();   // before the server goes
        main.reset();
        server.reset();
        Option = m_option;
    }

    // Runs text; returns the statements the server received for it.
    QStringList run(const QString& text)
    {
        window->fraMemo->txtSQL->setText(text);
        const qsizetype before = server->statements().size();
        boxes = std::make_unique<BoxAnswers>();
        window->actExec->trigger();
        return server->statements().mid(before);
    }

    // Each page as its caption, then "name=value" of every field of the first row of its
    // frame's result.
    QStringList pages() const
    {
        QStringList out;
        for (int i = 0; i < window->pagData->count(); ++i) {
            QWidget* page = window->pagData->widget(i);
            QString line = window->pagData->tabText(i);
            auto* frame = page->findChild<TfraData*>();
            if (frame && frame->qryData.isOpen()) {
                for (int c = 0; c < frame->qryData.fieldCount(); ++c)
                    line += u' ' + frame->qryData.field(c).fieldName() + u'='
                          + (frame->qryData.isEmpty() ? u"(none)"_s : frame->qryData.cellText(0, c).toString());
            }
            out << line;
        }
        return out;
    }

    QvSubScope unit;
    std::unique_ptr<TdsTestServer> server;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* owner = nullptr;
    QPointer<TfrmSQL> window;
    std::unique_ptr<BoxAnswers> boxes;

private:
    TqvOption m_option = Option;
    QTemporaryDir m_dir;
};

// Every result set of a run gets a page in the order the server sent them, across batches;
// a statement's count between them is told as a batch without a result set is; each run
// starts again from the page 結果.
TEST_F(SqlWindowResultSetsOnFreeTds, EveryResultSetOfARunGetsItsOwnPage)
{
    struct Case {
        const char* why;
        QString text;
        QStringList pages;
        QStringList boxes;
    };
    const Case cases[] = {
        {"two SELECTs in one batch", u"select 1 as one; select 2 as two"_s,
         {u"結果 one=1"_s, u"結果2 two=2"_s}, {}},
        {"three SELECTs in one batch", u"select 1 as a; select 2 as b; select 3 as c"_s,
         {u"結果 a=1"_s, u"結果2 b=2"_s, u"結果3 c=3"_s}, {}},
        {"a row count between two result sets",
         u"select 1 as a; insert into Items values (1), (2), (3); select 2 as b"_s,
         {u"結果 a=1"_s, u"結果2 b=2"_s}, {u" SQLを実行しました。\n(対象：3 レコード )"_s}},
        {"a procedure returning two result sets", u"exec dbo.two_results"_s,
         {u"結果 a=1"_s, u"結果2 b=2"_s}, {}},
        {"two batches of two result sets each",
         u"select 1 as a; select 2 as b\r\ngo\r\nselect 3 as c; select 4 as d"_s,
         {u"結果 a=1"_s, u"結果2 b=2"_s, u"結果3 c=3"_s, u"結果4 d=4"_s}, {}},
        {"one result set after four", u"select 3 as c"_s, {u"結果 c=3"_s}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList sent = run(c.text);
        EXPECT_EQ(pages(), c.pages) << sent.join(u" | "_s).toStdString();
        EXPECT_EQ(boxes->texts, c.boxes);
        EXPECT_TRUE(window->pagData->isVisible());
    }
}

// A result set whose next row fails (a divide by zero after its first row) keeps its page,
// with the server's text above its columns; the batch is told as failed.
TEST_F(SqlWindowResultSetsOnFreeTds, AResultWhoseRowsFailSaysSoOnItsPage)
{
    run(u"select 1 as a; select x / y as b from Ratios"_s);
    ASSERT_EQ(window->pagData->count(), 2);
    EXPECT_EQ(window->pagData->tabText(1), u"結果2"_s);
    QWidget* page = window->pagData->widget(1);
    auto* frame = page->findChild<TfraData*>();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->qryData.fieldCount(), 1);
    EXPECT_EQ(frame->qryData.field(0).fieldName(), u"b"_s);
    auto* error = page->findChild<QLabel*>(u"lblResultError"_s);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), u"Divide by zero error encountered."_s);
    ASSERT_EQ(boxes->texts.size(), 1);
    EXPECT_TRUE(boxes->texts[0].contains(u"Divide by zero"_s)) << boxes->texts[0].toStdString();
}

// A later result set has no statement of its own: a title click orders the rows held, and
// btnUpdate switches editing as far as something names the table, sending nothing either way.
TEST_F(SqlWindowResultSetsOnFreeTds, ALaterResultSortsAndSwitchesEditingWithoutARun)
{
    run(u"select 1 as a; select n from Numbers"_s);
    ASSERT_EQ(window->pagData->count(), 2);
    auto* frame = window->pagData->widget(1)->findChild<TfraData*>();
    ASSERT_NE(frame, nullptr);
    const qsizetype before = server->statements().size();
    const auto column = [frame] {
        QStringList values;
        for (int r = 0; r < frame->qryData.loadedCount(); ++r)
            values << frame->qryData.cellText(r, 0).toString();
        return values;
    };
    frame->grdData1TitleClick(frame->grdData1->Columns()[0]);
    EXPECT_EQ(column(), QStringList({u"1"_s, u"2"_s, u"3"_s}));
    frame->grdData1TitleClick(frame->grdData1->Columns()[0]);
    EXPECT_EQ(column(), QStringList({u"3"_s, u"2"_s, u"1"_s}));

    struct Case {
        const char* why;
        QString updateTable;
        bool editable;
        QStringList boxes;
    };
    const Case cases[] = {
        {"nothing names the table", QString(), false, {u"この結果セットには書き込み出来ません。"_s}},
        {"the update table names it", u"[dbo].[Numbers]"_s, true, {}},
    };
    const QString keep = UpdateTableName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UpdateTableName = c.updateTable;
        frame->btnUpdate->setChecked(false);
        boxes = std::make_unique<BoxAnswers>();
        frame->btnUpdate->trigger();
        EXPECT_EQ(frame->btnUpdate->isChecked(), c.editable);
        EXPECT_EQ(!frame->qryData.readOnly(), c.editable);
        EXPECT_EQ(boxes->texts, c.boxes);
        EXPECT_EQ(column(), QStringList({u"3"_s, u"2"_s, u"1"_s}));
    }
    UpdateTableName = keep;
    EXPECT_EQ(server->statements().size(), before);
}

// A text with nothing but comments and blanks sends nothing, not even its "use" line; a
// statement between comments runs as typed.
TEST_F(SqlWindowResultSetsOnFreeTds, OnlyCommentsSendNothing)
{
    Option.UsePartial = true;
    TqvMemo* memo = window->fraMemo->txtSQL;
    struct Case {
        const char* why;
        QString text;
        int selectedLines;   // 0: no selection
        QStringList sent;    // after the "use" line
        QStringList boxes;
    };
    const Case cases[] = {
        {"a selected line comment", u"-- nothing\r\nselect 3 as c"_s, 1, {}, {u"実行するSQL文がありません。"_s}},
        {"block comments and a line comment", u"/* one\r\n /* nested */ */ -- two\r\n\r\n"_s, 0, {},
         {u"実行するSQL文がありません。"_s}},
        {"a statement between comments", u"/* first */\r\nselect 5 as e -- last"_s, 0,
         {u"/* first */\r\nselect 5 as e -- last"_s}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        memo->setText(c.text);
        if (c.selectedLines > 0)
            memo->setSelection(0, 0, c.selectedLines, 0);
        const qsizetype before = server->statements().size();
        boxes = std::make_unique<BoxAnswers>();
        window->actExec->trigger();
        QStringList sent = server->statements().mid(before);
        if (!c.sent.isEmpty()) {
            ASSERT_FALSE(sent.isEmpty());
            EXPECT_TRUE(sent.takeFirst().startsWith(u"use "_s));
        }
        EXPECT_EQ(sent, c.sent);
        EXPECT_EQ(boxes->texts, c.boxes);
    }
}

} // namespace

} // namespace fsql_test
