// Edits written into a transaction that then ends in a way the program did not make itself, on
// FreeTDS against the loopback TDS test server, driving the real windows: each is judged by
// what its row holds on the server, read again in a statement of its own, whichever road wrote
// it (a row the user left, the commit button, exit) and whichever road ended it (a trigger, a
// batch, a script, a rollback to a savepoint). Only what the end took back is typed again, and
// a write the server holds is named as committed and never written a second time.
#include "controls/qvdbgrid.h"
#include "controls/rdata.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "platform/db/dbsqltext.h"
#include "platform/text/textcodec.h"
#include "sqleditor/fexecscr.h"
#include "sqleditor/sqleditor_openers.h"
#include "support/describefixture.h"
#include "support/identitytablefixture.h"
#include "support/writefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace fsql_posted_test {

using namespace Qt::StringLiterals;

namespace {

// dbo.t (id int primary key, a nvarchar(10)) holding (1, a) and (3, c), whose AFTER UPDATE
// trigger rolls back when a row gets `z`. The server rolls back, so every read answers these
// rows.
const QString kPlain = u"select * from dbo.t"_s;
const QString kIdentity = kIdentityTable;
const QString kBeginTran = u"begin tran"_s;
// A trigger's ROLLBACK caught in TRY ... CATCH: the batch ends without an error, the transaction
// gone (@@TRANCOUNT 0), and whether the batch committed first the server does not say.
const QString kCaught = u"begin try update dbo.t set a = N'z' where id = 3 end try "
                        u"begin catch print error_message() end catch if @@trancount > 0 commit"_s;
const QString kTriggerText = u"The transaction ended in the trigger. The batch has been aborted."_s;


// `heldAfterEnd`: what the first row's a holds once the server ended the transaction d was
// written in (a: the end took d back; d: it committed it), as a read of the row of its own finds;
// empty: the row is gone (a delete of it committed).
QJsonObject fixture(const QString& heldAfterEnd = u"a"_s)
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();

    const QJsonArray cols{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)};
    st.append(QJsonObject{{u"sql"_s, kPlain}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}, QJsonArray{3, u"c"_s}}}});
    st.append(describeResultEntry(kPlain, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true}, {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    const QString update = u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s;
    // d is written twice: into the transaction the trigger ends, then again.
    QJsonObject written = countedWriteEntry(update, QJsonArray{u"d"_s, 1, u"a"_s});
    written.remove(u"once"_s);
    st.append(written);
    const QString readBack = u"SELECT [id], [a] FROM [dbo].[t] WHERE [id] = :P1"_s;
    st.append(QJsonObject{{u"sql"_s, readBack}, {u"params"_s, QJsonArray{1}}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"d"_s}}}});
    QJsonArray held;
    if (!heldAfterEnd.isEmpty())
        held.append(QJsonArray{1, heldAfterEnd});
    st.append(QJsonObject{{u"sql"_s, rowProbeSql(readBack)}, {u"params"_s, QJsonArray{1}}, {u"columns"_s, cols},
                          {u"rows"_s, held}});
    st.append(QJsonObject{{u"sql"_s, countedSql(update)}, {u"params"_s, QJsonArray{u"z"_s, 3, u"c"_s}},
                          {u"error"_s, QJsonObject{{u"number"_s, 3609}, {u"state"_s, u"25000"_s},
                                                   {u"message"_s, kTriggerText}, {u"endsTransaction"_s, true}}}});

    appendIdentityTable(st);
    // The user's own transaction, which the server keeps open.
    st.append(QJsonObject{{u"sql"_s, kBeginTran}, {u"trancount"_s, 1}});
    st.append(QJsonObject{{u"sql"_s, kCaught}, {u"trancount"_s, 0}});
    // Row 1 deleted by its key, each time it is asked: the server's end brings it back.
    QJsonObject deleted = countedWriteEntry(u"DELETE FROM [dbo].[t] WHERE [id] = :P1"_s, QJsonArray{1});
    deleted.remove(u"once"_s);
    st.append(deleted);
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.t"_s, QJsonArray{u"id"_s}}, {u"dbo.k"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class PostedOnFreeTds : public SqlWindowOnFreeTds {
protected:
    explicit PostedOnFreeTds(const QString& heldAfterEnd = u"a"_s) : SqlWindowOnFreeTds(fixture(heldAfterEnd)) {}
    explicit PostedOnFreeTds(const QJsonObject& fx) : SqlWindowOnFreeTds(fx) {}
    void setOptions() override { Option.UpdateMode = true; }

    Query& q() const { return window->fraData->qryData; }
    // The program waits for input once, as its main loop does between the user's actions.
    static void waitForInput()
    {
        QEventLoop loop;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop] { loop.quit(); });
        loop.exec();
    }
    // Every box while `act` runs and until the program has waited for input twice (the end's
    // catch-up runs then), each answered by `answers`.
    static QStringList told(BoxAnswers& answers, const std::function<void()>& act)
    {
        act();
        for (int pass = 0; pass < 2; ++pass)
            waitForInput();
        return answers.texts;
    }
    QStringList exitAnsweredYes()
    {
        BoxAnswers answers{{IDYES}};
        return told(answers, [this] { main->Action(u"actFileExit"_s)->trigger(); });
    }
    void focusGrid(TfrmSQL* w)
    {
        QApplication::setActiveWindow(main.get());
        w->subWindow()->mdiArea()->setActiveSubWindow(w->subWindow());
        w->fraData->grdData1->setFocus();
    }
    // A second SQL window of the connection shows kPlain, and the user types `text` into its
    // second row (id 3) and stays in the cell.
    TfrmSQL* typingZElsewhere()
    {
        TfrmSQL* other = TfrmSQL::Create(*owner);
        other->fraMemo->txtSQL->setText(kPlain);
        {
            BoxAnswers answers;
            other->actExecExecute();
            EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
        }
        focusGrid(other);
        TqvDBGridV* g = other->fraData->grdData1;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(1, 1)).center());
        QTest::keyClicks(QApplication::focusWidget(), u"z"_s);
        EXPECT_EQ(other->fraData->qryData.state(), DataSet::State::Edit);
        return other;
    }
    // d into the first row of the test's window, and Down: the row is left and d written.
    void postD()
    {
        BoxAnswers answers;
        typeInto(0, 1, u"d"_s);
        key(Qt::Key_Down);
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    // d, taken back by the server's end, is typed again over the server's row, and exactly one
    // of the boxes names it so.
    void expectDTypedAgain(const QStringList& boxes) const
    {
        EXPECT_EQ(q().state(), DataSet::State::Edit) << "d is typed again";
        EXPECT_EQ(q().field(1).asString(), u"d"_s);
        EXPECT_EQ(q().cellText(0, 1), u"a"_s) << "over the server's row";
        const QStringList named = boxes.filter(nameOf(u"[dbo].[t] の1 行目の変更"_s));
        ASSERT_EQ(named.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(named[0].contains(u"入力したままの状態に戻しました"_s)) << named[0].toStdString();
    }
    QString nameOf(const QString& record) const
    {
        return u"・"_s + window->subWindow()->windowTitle() + u": "_s + record;
    }
    qsizetype sent(const QString& start, const QString& value) const
    {
        return std::ranges::count_if(server->requests(), [&](const QJsonObject& r) {
            const QJsonArray params = r.value(u"params"_s).toArray();
            return r.value(u"sql"_s).toString().startsWith(start)
                && std::ranges::any_of(params, [&](const QJsonValue& p) { return p.toObject().value(u"value"_s) == value; });
        });
    }
};

class AutoTranPostedOnFreeTds : public PostedOnFreeTds {
protected:
    explicit AutoTranPostedOnFreeTds(const QString& heldAfterEnd = u"a"_s) : PostedOnFreeTds(heldAfterEnd) {}
    explicit AutoTranPostedOnFreeTds(const QJsonObject& fx) : PostedOnFreeTds(fx) {}
    // `sql` run in a second SQL window of the connection: the boxes it brings, every one
    // answered OK. The test's window is active again after.
    QStringList runElsewhere(const QString& sql)
    {
        if (!batch)
            batch = TfrmSQL::Create(*owner);
        batch->fraMemo->txtSQL->setText(sql);
        BoxAnswers answers;
        const QStringList boxes = told(answers, [this] { batch->actExecExecute(); });
        focusGrid(window);
        return boxes;
    }
    // A new record past the last row holding `values` typed column by column, written as its
    // row is left.
    void addRecord(const QStringList& values)
    {
        typeInto(int(q().loadedCount()) - 1, 0, QString());
        key(Qt::Key_Down);
        ASSERT_EQ(q().state(), DataSet::State::Insert);
        for (qsizetype c = 0; c < values.size(); ++c) {
            if (c > 0)
                key(Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), values[c]);
        }
        BoxAnswers answers;
        key(Qt::Key_Up);
        ASSERT_EQ(q().state(), DataSet::State::Browse) << answers.texts.join(u'\n').toStdString();
    }
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = true;
    }

    QPointer<TfrmSQL> batch;
};

} // namespace

// AutoTran off: each grid write is its own transaction. A new record typed in one window and
// `z` in another's row; exit はい inserts the record (committed at once), then writes z, which
// the trigger refuses. The box names the record as written and committed, the window shows it
// as a row the server holds, not as a new record, and a second exit はい does not insert it
// again.
TEST_F(PostedOnFreeTds, ARecordThatCommittedByItselfIsNamedCommittedAndNeverWrittenAgain)
{
    runOpening(kIdentity);
    TfrmSQL* other = typingZElsewhere();
    focusGrid(window);
    typeInto(0, 1, QString());
    key(Qt::Key_Down);   // past the last row: a new record
    QTest::keyClicks(QApplication::focusWidget(), u"n"_s);
    ASSERT_EQ(q().state(), DataSet::State::Insert);
    const QString record = nameOf(u"[dbo].[k] の新しい行の追加"_s);

    const QStringList first = exitAnsweredYes();
    ASSERT_TRUE(main->isVisible());
    EXPECT_EQ(sent(u"INSERT INTO [dbo].[k]"_s, u"n"_s), 1);
    const QStringList refused = first.filter(kTriggerText);
    ASSERT_EQ(refused.size(), 1) << first.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(refused[0].contains(u"書き込んだ変更 (コミットされました):\n"_s + record)) << refused[0].toStdString();
    EXPECT_FALSE(refused[0].contains(u"入力したままの状態に戻しました"_s)) << refused[0].toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "not a new record again";
    EXPECT_EQ(other->fraData->qryData.state(), DataSet::State::Edit) << "z stays typed";

    const QStringList second = exitAnsweredYes();
    ASSERT_TRUE(main->isVisible()) << "z is refused again";
    EXPECT_EQ(sent(u"INSERT INTO [dbo].[k]"_s, u"n"_s), 1) << "one row on the server";
    EXPECT_TRUE(second.filter(record).isEmpty()) << "nothing of it is typed" << second.join(u"\n--\n"_s).toStdString();
}

// AutoTran off, the user's own BEGIN TRAN open: d, posted by leaving its row, is a savepoint
// inside it. z, refused in another window, ends the user's transaction and d with it: the
// end's catch-up types d again over the server's row and names it.
TEST_F(PostedOnFreeTds, AnEditPostedInTheUsersOwnTransactionIsTypedAgainWhenTheServerEndsIt)
{
    TfrmSQL* batch = TfrmSQL::Create(*owner);
    batch->fraMemo->txtSQL->setText(kBeginTran);
    {
        BoxAnswers answers;
        batch->actExecExecute();
    }
    ASSERT_EQ(owner->dmSQLServer()->Connection().lastServerTransaction().count, 1);
    focusGrid(window);
    runOpening(kPlain);
    postD();
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    typingZElsewhere();
    BoxAnswers answers;
    const QStringList boxes = told(answers, [this] { key(Qt::Key_Down); });
    expectDTypedAgain(boxes);
}

// AutoTran on. The user types d into the first row of one window and leaves the row: d is
// written into AutoTran's transaction. Then z, typed into another window's row, is refused by
// the trigger, whose rollback ends the whole transaction, d with it, whichever road wrote z:
// leaving its row, the commit button, or exit はい. d is typed again over the server's row
// and a box names it; once z is dropped, the commit button writes d again and commits it.
enum class Road { LeavingTheRow, CommitButton, Exit };

class RefusedAfterAPostOnFreeTds : public AutoTranPostedOnFreeTds, public testing::WithParamInterface<Road> {};

TEST_P(RefusedAfterAPostOnFreeTds, TypesThePostedEditAgainAndTheNextCommitWritesIt)
{
    runOpening(kPlain);
    postD();
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    ASSERT_EQ(sent(u"UPDATE"_s, u"d"_s), 1);
    TfrmSQL* other = typingZElsewhere();
    const qsizetype events = server->transactionEvents().size();

    QStringList boxes;
    switch (GetParam()) {
    case Road::LeavingTheRow: {
        BoxAnswers answers;
        boxes = told(answers, [this] { key(Qt::Key_Down); });
        break;
    }
    case Road::CommitButton: {
        // The refused z is dropped at the question the post asks.
        BoxAnswers answers;
        answers.choose = [](const QString& text) { return text.contains(u"変更を破棄して続けますか"_s) ? int(IDOK) : 0; };
        boxes = told(answers, [this] { main->Action(u"actDBCommit"_s)->trigger(); });
        break;
    }
    case Road::Exit:
        boxes = exitAnsweredYes();
        ASSERT_TRUE(main->isVisible());
        break;
    }
    EXPECT_EQ(sent(u"UPDATE"_s, u"z"_s), 1);
    EXPECT_FALSE(server->transactionEvents().mid(events).contains(u"commit"_s)) << "nothing committed";
    expectDTypedAgain(boxes);

    if (other->fraData->qryData.state() != DataSet::State::Browse) {
        focusGrid(other);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        ASSERT_EQ(other->fraData->qryData.state(), DataSet::State::Browse);
    }
    {
        BoxAnswers answers;
        main->Action(u"actDBCommit"_s)->trigger();
        waitForInput();
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u"\n--\n"_s).toStdString();
    }
    EXPECT_EQ(q().state(), DataSet::State::Browse);
    EXPECT_EQ(sent(u"UPDATE"_s, u"d"_s), 2) << "d written again";
    EXPECT_TRUE(server->transactionEvents().mid(events).contains(u"commit"_s)) << "and committed";
}

// AutoTran on, d posted by leaving its row; another window's batch ends the transaction (a
// caught trigger rollback, then a COMMIT that may or may not have run). The server does not say
// which; d's row, read again in a statement of its own, does. Holding a (taken back), d is typed
// again over it and named so; holding d (committed), d is named as committed, stays as it is
// and the next commit writes nothing.
class BatchEndOnFreeTds : public AutoTranPostedOnFreeTds, public testing::WithParamInterface<const char*> {
protected:
    BatchEndOnFreeTds() : AutoTranPostedOnFreeTds(QString::fromLatin1(GetParam())) {}
};

TEST_P(BatchEndOnFreeTds, JudgesThePostedEditByWhatItsRowHolds)
{
    const bool takenBack = QString::fromLatin1(GetParam()) == u"a"_s;
    runOpening(kPlain);
    postD();
    TfrmSQL* other = TfrmSQL::Create(*owner);
    other->fraMemo->txtSQL->setText(kCaught);
    BoxAnswers answers;
    const QStringList boxes = told(answers, [other] { other->actExecExecute(); });
    ASSERT_EQ(boxes.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(boxes[0].contains(u"実行したSQLでこのセッションのトランザクションが終了しました。"_s)) << boxes[0].toStdString();
    if (takenBack) {
        expectDTypedAgain(boxes);
        return;
    }
    EXPECT_TRUE(boxes[0].contains(u"コミットされていました:\n"_s + nameOf(u"[dbo].[t] の1 行目の変更"_s))) << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains(u"入力したままの状態に戻しました"_s)) << boxes[0].toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "not typed again";
    BoxAnswers commit;
    const QStringList committed = told(commit, [this] { main->Action(u"actDBCommit"_s)->trigger(); });
    EXPECT_TRUE(committed.isEmpty()) << committed.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(sent(u"UPDATE"_s, u"d"_s), 1) << "never written twice";
}

INSTANTIATE_TEST_SUITE_P(RowHolds, BatchEndOnFreeTds, testing::Values("a", "d"));

// AutoTran on. A new record n is written into AutoTran's transaction as its row is left; then
// 表示 → スクリプト実行 runs a file holding `commit` on the same connection. The connection learns
// of the end as the script is done: the commit button, pressed twice, speaks of no transaction
// the server ended and no work taken back, n stays a plain row, and the server holds one n.
TEST_F(AutoTranPostedOnFreeTds, ARecordTheUsersScriptCommittedIsNeitherToldLostNorWrittenAgain)
{
    runOpening(kIdentity);
    typeInto(0, 1, QString());
    key(Qt::Key_Down);   // past the last row: a new record
    QTest::keyClicks(QApplication::focusWidget(), u"n"_s);
    ASSERT_EQ(q().state(), DataSet::State::Insert);
    key(Qt::Key_Up);
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    ASSERT_EQ(sent(u"INSERT INTO [dbo].[k]"_s, u"n"_s), 1);
    waitForInput();

    QTemporaryDir dir;
    const QString path = dir.filePath(u"commit.sql"_s);
    writeTextLines(path, {u"commit"_s}, OptionEncoding());
    RegisterSQLEditorOpeners(*main);
    main->Action(u"actViewScript"_s)->trigger();
    const QList<TfrmExecScript*> scripts = main->findChildren<TfrmExecScript*>();
    ASSERT_EQ(scripts.size(), 1);
    scripts[0]->AddScripts({path});
    const qsizetype events = server->transactionEvents().size();
    QStringList boxes;
    {
        BoxAnswers answers{{IDYES}};
        boxes << told(answers, [&scripts] { scripts[0]->actExecClick(); });
    }
    ASSERT_TRUE(server->transactionEvents().mid(events).contains(u"commit"_s)) << "the script committed";
    for (int press = 0; press < 2; ++press) {
        BoxAnswers answers;
        boxes << told(answers, [this] { main->Action(u"actDBCommit"_s)->trigger(); });
    }
    EXPECT_EQ(sent(u"INSERT INTO [dbo].[k]"_s, u"n"_s), 1) << "one row on the server";
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "not a new record again";
    for (const QString& word : {u"コミットできませんでした"_s, u"サーバー側で終了しています"_s, u"取り消され"_s,
                                u"入力したままの状態に戻しました"_s})
        EXPECT_TRUE(boxes.filter(word).isEmpty()) << boxes.join(u"\n--\n"_s).toStdString();
}

// AutoTran on. `save tran s` in one SQL window, d posted in another's grid, then `rollback tran s`:
// @@TRANCOUNT does not move, yet the server no longer holds d. d's row, read again, says so: d
// is typed again over the server's row and named, and the next commit writes it again.
TEST_F(AutoTranPostedOnFreeTds, ARollbackToASavepointTypesTheEditItTookBackAgain)
{
    runOpening(kPlain);
    Connection& connection = owner->dmSQLServer()->Connection();
    ASSERT_TRUE(connection.inTransaction()) << "AutoTran's transaction is open";
    TfrmSQL* batch = TfrmSQL::Create(*owner);
    const auto runInBatch = [&](const QString& sql) {
        batch->fraMemo->txtSQL->setText(sql);
        BoxAnswers answers;
        return told(answers, [batch] { batch->actExecExecute(); });
    };
    runInBatch(u"save tran s"_s);
    focusGrid(window);
    postD();
    ASSERT_EQ(sent(u"UPDATE"_s, u"d"_s), 1);
    const int levels = connection.serverTransaction().count;
    const QStringList boxes = runInBatch(u"rollback tran s"_s);
    ASSERT_TRUE(server->transactionEvents().contains(u"rollback to s"_s));
    EXPECT_EQ(connection.serverTransaction().count, levels) << "the transaction stays open";
    expectDTypedAgain(boxes);

    const qsizetype events = server->transactionEvents().size();
    BoxAnswers answers;
    const QStringList committed = told(answers, [this] { main->Action(u"actDBCommit"_s)->trigger(); });
    EXPECT_TRUE(committed.isEmpty()) << committed.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(sent(u"UPDATE"_s, u"d"_s), 2) << "d written again";
    EXPECT_TRUE(server->transactionEvents().mid(events).contains(u"commit"_s)) << "and committed";
}

// AutoTran on. d is typed into the first row, not left, and the window's Run posts it before it
// runs the statement again (`rerun`) or another one. z, refused in another window, ends the
// transaction, d with it: over the same statement's rows d is typed again; a window showing
// another statement's result holds no row of it, so d is named as lost with what was typed.
class RunPostedOnFreeTds : public AutoTranPostedOnFreeTds, public testing::WithParamInterface<bool> {};

TEST_P(RunPostedOnFreeTds, TypesTheEditARunPostedAgainOrNamesIt)
{
    const bool rerun = GetParam();
    runOpening(kPlain);
    typeInto(0, 1, u"d"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    runOpening(rerun ? kPlain : kIdentity);
    ASSERT_EQ(sent(u"UPDATE"_s, u"d"_s), 1) << "the run posted d";
    typingZElsewhere();
    BoxAnswers answers;
    const QStringList boxes = told(answers, [this] { key(Qt::Key_Down); });
    if (rerun) {
        expectDTypedAgain(boxes);
        return;
    }
    EXPECT_EQ(q().state(), DataSet::State::Browse);
    const QStringList named = boxes.filter(nameOf(u"[dbo].[t] の1 行目の変更"_s));
    ASSERT_EQ(named.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(named[0].contains(u"この変更は失われました"_s)) << named[0].toStdString();
    EXPECT_TRUE(named[0].contains(u"\n　変更前の値: id = 1, a = a\n　入力した値: a = d"_s)) << named[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(SameStatement, RunPostedOnFreeTds, testing::Bool());

// AutoTran on: d posted into row 1 of a window by leaving it, and the window closed. z, refused
// in another window, ends the transaction, d with it: d has no grid to be typed again in, and
// is named as lost with the values seen and typed, so that the user can type it anew.
TEST_F(AutoTranPostedOnFreeTds, AnEditWhoseWindowWentIsNamedWithTheValuesSeenAndTyped)
{
    runOpening(kPlain);
    postD();
    const QString name = nameOf(u"[dbo].[t] の1 行目の変更"_s);
    {
        BoxAnswers answers{{IDNO}};
        window->subWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ASSERT_FALSE(window) << "the window went";
    TfrmSQL* other = typingZElsewhere();
    BoxAnswers answers;
    const QStringList boxes = told(answers, [this, other] { other->fraData->grdData1->setFocus(); key(Qt::Key_Down); });
    const QStringList named = boxes.filter(name);
    ASSERT_EQ(named.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(named[0].contains(name + u"\n　ウィンドウが閉じられています。\n　変更前の値: id = 1, a = a\n　入力した値: a = d"_s))
        << named[0].toStdString();
}

// AutoTran on, one window: d posted into row 1 by leaving it, then z typed into row 2, which
// the trigger refuses, ending the transaction, d with it. The grid holds z, so d cannot be
// typed again there: it is named as lost with the values seen and typed, and the grid is read
// again under z, so that row 1 shows a, as the server holds it, not d; z stays typed on its own
// row. The same whether z is refused by leaving its row or by the window's close.
enum class Refusal { LeavingTheRow, WindowClose };

class LostInItsOwnGridOnFreeTds : public AutoTranPostedOnFreeTds, public testing::WithParamInterface<Refusal> {};

TEST_P(LostInItsOwnGridOnFreeTds, TheGridShowsTheServersValueAndKeepsTheRefusedEditTyped)
{
    runOpening(kPlain);
    postD();
    typeInto(1, 1, u"z"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    BoxAnswers answers{{IDYES}};
    const QStringList boxes = told(answers, [this] {
        if (GetParam() == Refusal::LeavingTheRow)
            key(Qt::Key_Down);
        else
            window->subWindow()->close();
    });
    ASSERT_TRUE(window) << "the refusal keeps the window";
    EXPECT_EQ(sent(u"UPDATE"_s, u"z"_s), 1);
    const QStringList named = boxes.filter(nameOf(u"[dbo].[t] の1 行目の変更"_s));
    ASSERT_EQ(named.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(named[0].contains(nameOf(u"[dbo].[t] の1 行目の変更"_s)
                                  + u"\n　その結果では別の変更を入力中のため、入力し直せませんでした。"
                                    u"\n　変更前の値: id = 1, a = a\n　入力した値: a = d"_s))
        << named[0].toStdString();
    EXPECT_EQ(q().cellText(0, 1), u"a"_s) << "row 1 shows what the server holds";
    EXPECT_EQ(q().state(), DataSet::State::Edit) << "z stays typed";
    EXPECT_EQ(q().currentRow(), 1);
    EXPECT_EQ(q().field(1).asString(), u"z"_s);
    EXPECT_EQ(sent(u"UPDATE"_s, u"d"_s), 1) << "d is not written again";
}

INSTANTIATE_TEST_SUITE_P(RefusedBy, LostInItsOwnGridOnFreeTds,
                         testing::Values(Refusal::LeavingTheRow, Refusal::WindowClose),
                         [](const testing::TestParamInfo<Refusal>& info) {
                             return info.param == Refusal::LeavingTheRow ? "LeavingTheRow" : "WindowClose";
                         });

// Row 1 deleted with Ctrl+Delete inside a transaction left open (AutoTran's, or the user's own
// BEGIN TRAN), then z typed into the other row and refused by the trigger, whose rollback ends
// the transaction, the delete with it. The row is back on the server and in the grid, and the
// box names the delete with the row's values, so that the user can delete it again; the next
// commit sends no DELETE of its own. A delete committed before the refusal is not named.
enum class DeleteIn { AutoTran, OwnTransaction, CommittedBefore };

class DeleteTakenBackOnFreeTds : public PostedOnFreeTds, public testing::WithParamInterface<DeleteIn> {
protected:
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = GetParam() != DeleteIn::OwnTransaction;
    }
};

TEST_P(DeleteTakenBackOnFreeTds, TheDeleteIsNamedAndItsRowShownAgain)
{
    if (GetParam() == DeleteIn::OwnTransaction) {
        TfrmSQL* batch = TfrmSQL::Create(*owner);
        batch->fraMemo->txtSQL->setText(kBeginTran);
        BoxAnswers answers;
        batch->actExecExecute();
        focusGrid(window);
    }
    runOpening(kPlain);
    typeInto(0, 0, QString());
    {
        BoxAnswers answers{{IDOK}};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(answers.texts, QStringList{u"レコードを削除しますか？"_s});
    }
    ASSERT_EQ(q().loadedCount(), 1);
    const auto deletes = [this] { return server->statements().filter(u"DELETE FROM [dbo].[t]"_s).size(); };
    ASSERT_EQ(deletes(), 1);
    if (GetParam() == DeleteIn::CommittedBefore) {
        BoxAnswers answers;
        main->Action(u"actDBCommit"_s)->trigger();
        waitForInput();
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u"\n--\n"_s).toStdString();
    }
    focusGrid(window);
    typeInto(0, 1, u"z"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    BoxAnswers answers;
    const QStringList boxes = told(answers, [this] { key(Qt::Key_Down); });
    const QString name = nameOf(u"[dbo].[t] の1 行目の削除"_s);
    const QStringList named = boxes.filter(name);
    if (GetParam() == DeleteIn::CommittedBefore) {
        EXPECT_TRUE(named.isEmpty()) << "the server holds the delete: " << boxes.join(u"\n--\n"_s).toStdString();
        return;
    }
    ASSERT_EQ(named.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(named[0].contains(name + u"\n　削除は取り消され、行はサーバーに残っています。削除する場合は、もう一度削除してください。"
                                         u"\n　変更前の値: id = 1, a = a"_s))
        << named[0].toStdString();
    // Back as a row new to the result: after those the user saw.
    ASSERT_EQ(q().loadedCount(), 2) << "the row is shown again";
    EXPECT_EQ(q().cellText(1, 0), u"1"_s);
    EXPECT_EQ(q().cellText(1, 1), u"a"_s);
    EXPECT_EQ(q().state(), DataSet::State::Edit) << "z stays typed";
    EXPECT_EQ(q().field(0).asString(), u"3"_s);

    focusGrid(window);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    BoxAnswers committing;
    main->Action(u"actDBCommit"_s)->trigger();
    waitForInput();
    EXPECT_EQ(deletes(), 1) << "nothing deleted behind the user's back";
}

INSTANTIATE_TEST_SUITE_P(Transactions, DeleteTakenBackOnFreeTds,
                         testing::Values(DeleteIn::AutoTran, DeleteIn::OwnTransaction, DeleteIn::CommittedBefore),
                         [](const testing::TestParamInfo<DeleteIn>& info) {
                             switch (info.param) {
                             case DeleteIn::AutoTran:
                                 return "AutoTran";
                             case DeleteIn::OwnTransaction:
                                 return "OwnTransaction";
                             case DeleteIn::CommittedBefore:
                                 return "CommittedBefore";
                             }
                             return "";
                         });

// AutoTran on. Row 1 deleted from the grid, then a batch ends the transaction without telling
// how (a trigger's ROLLBACK caught in TRY ... CATCH, then COMMIT). The row, read again in a
// statement of its own, decides: the row as the user saw it, the server took the delete back,
// and it is named so; no such row, the delete stands and is listed as committed, never named
// as undone.
class DeleteBatchEndOnFreeTds : public AutoTranPostedOnFreeTds, public testing::WithParamInterface<const char*> {
protected:
    DeleteBatchEndOnFreeTds() : AutoTranPostedOnFreeTds(QString::fromLatin1(GetParam())) {}
};

TEST_P(DeleteBatchEndOnFreeTds, JudgesTheDeleteByWhetherItsRowIsThere)
{
    const bool takenBack = QString::fromLatin1(GetParam()) == u"a"_s;
    runOpening(kPlain);
    typeInto(0, 0, QString());
    {
        BoxAnswers answers{{IDOK}};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(answers.texts, QStringList{u"レコードを削除しますか？"_s});
    }
    ASSERT_EQ(q().loadedCount(), 1);
    TfrmSQL* other = TfrmSQL::Create(*owner);
    other->fraMemo->txtSQL->setText(kCaught);
    BoxAnswers answers;
    const QStringList boxes = told(answers, [other] { other->actExecExecute(); });
    const QString name = nameOf(u"[dbo].[t] の1 行目の削除"_s);
    const QStringList named = boxes.filter(name);
    ASSERT_EQ(named.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    if (takenBack) {
        EXPECT_TRUE(named[0].contains(name + u"\n　削除は取り消され、行はサーバーに残っています。"_s)) << named[0].toStdString();
        return;
    }
    EXPECT_TRUE(named[0].contains(u"コミットされていました:\n"_s + name)) << named[0].toStdString();
    EXPECT_FALSE(named[0].contains(u"削除は取り消され"_s)) << named[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(RowThere, DeleteBatchEndOnFreeTds, testing::Values("a", ""),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "TakenBack" : "Committed");
                         });

namespace {

// Batches that end the transaction without saying how: a read and a COMMIT, or a ROLLBACK.
const QString kReadAndCommit = u"select 1 as x; commit"_s;
const QString kReadAndRollback = u"select 1 as x; rollback"_s;

void appendReadAndEnd(QJsonArray& st)
{
    for (const QString& sql : {kReadAndCommit, kReadAndRollback})
        st.append(QJsonObject{{u"sql"_s, sql}, {u"columns"_s, QJsonArray{tdsColumn(u"x"_s, u"int"_s)}},
                              {u"rows"_s, QJsonArray{QJsonArray{1}}}, {u"trancount"_s, 0}});
}

// dbo.k as appendIdentityTable answers it in Sales, and a table of the same name in benchdb
// that another window's `use` moves the session to. The row read of a write names dbo.k without
// its database where the session stands where the write was made, and with it elsewhere:
// - n (id 2): the first read, at a rollback to a savepoint, is refused (a permission); read in
//   Sales later it is there (committed); benchdb holds no row 2.
// - m (id 3), added later: Sales holds no row 3 (taken back); benchdb's row 3 holds m.
QJsonObject otherDatabaseFixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    QJsonObject id = tdsColumn(u"id"_s, u"int"_s);
    id.insert(u"identity"_s, true);
    const QJsonArray cols{id, tdsColumn(u"a"_s, u"nvarchar"_s)};
    const QString probe = rowProbeSql(kIdentityReadBack);
    const QString inSales = QString(probe).replace(u"FROM [dbo].[k]"_s, u"FROM [Sales].[dbo].[k]"_s);
    const auto rows = [](const QJsonArray& row) {
        QJsonArray out;
        if (!row.isEmpty())
            out.append(row);
        return out;
    };
    st.append(QJsonObject{{u"sql"_s, probe}, {u"params"_s, QJsonArray{2}}, {u"once"_s, true},
                          {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s},
                                                   {u"message"_s, u"The SELECT permission was denied on the object 'k'."_s}}}});
    st.append(QJsonObject{{u"sql"_s, probe}, {u"params"_s, QJsonArray{2}}, {u"database"_s, u"benchdb"_s},
                          {u"columns"_s, cols}, {u"rows"_s, QJsonArray()}});
    st.append(QJsonObject{{u"sql"_s, inSales}, {u"params"_s, QJsonArray{2}}, {u"columns"_s, cols},
                          {u"rows"_s, rows(QJsonArray{2, u"n"_s})}});
    st.append(QJsonObject{{u"sql"_s, probe}, {u"params"_s, QJsonArray{3}}, {u"database"_s, u"benchdb"_s},
                          {u"columns"_s, cols}, {u"rows"_s, rows(QJsonArray{3, u"m"_s})}});
    st.append(QJsonObject{{u"sql"_s, inSales}, {u"params"_s, QJsonArray{3}}, {u"columns"_s, cols}, {u"rows"_s, QJsonArray()}});
    // benchdb's dbo.k, which no read of the window's result may show.
    st.append(QJsonObject{{u"sql"_s, kIdentityTable}, {u"database"_s, u"benchdb"_s}, {u"columns"_s, cols},
                          {u"rows"_s, rows(QJsonArray{3, u"m"_s})}});
    appendIdentityTable(st);
    // m, inserted as row 3, each time it is written.
    QJsonObject insertM;
    for (const QJsonValue& e : std::as_const(st))
        if (e.toObject().value(u"sql"_s).toString() == identityInsertSql())
            insertM = e.toObject();
    insertM.insert(u"params"_s, QJsonArray{u"m"_s});
    QJsonArray results = insertM.value(u"results"_s).toArray();
    QJsonObject counted = results[1].toObject();
    counted.insert(u"rows"_s, rows(QJsonArray{1, 3}));
    results[1] = counted;
    insertM.insert(u"results"_s, results);
    st.append(insertM);
    st.append(QJsonObject{{u"sql"_s, kIdentityReadBack}, {u"params"_s, QJsonArray{3}}, {u"columns"_s, cols},
                          {u"rows"_s, rows(QJsonArray{3, u"m"_s})}});
    // Row 1 deleted while the session stands in benchdb, and the delete's row read in Sales:
    // the rollback brought it back.
    st.append(countedWriteEntry(u"DELETE FROM [Sales].[dbo].[k] WHERE [id] = :P1"_s, QJsonArray{1}));
    st.append(QJsonObject{{u"sql"_s, inSales}, {u"params"_s, QJsonArray{1}}, {u"columns"_s, cols},
                          {u"rows"_s, rows(QJsonArray{1, u"a1"_s})}});
    // A grid asks for its key in Sales while the session stands in benchdb.
    st.append(QJsonObject{{u"sql"_s, keyColumnsSql(u"Sales"_s, 15)}, {u"params"_s, QJsonArray{u"[Sales].[dbo].[k]"_s}},
                          {u"columns"_s, QJsonArray{tdsColumn(u"name"_s, u"nvarchar"_s)}},
                          {u"rows"_s, rows(QJsonArray{u"id"_s})}});
    // After the use line of `use benchdb; …`, read in benchdb.
    appendReadAndEnd(st);
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.k"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class OtherDatabaseOnFreeTds : public AutoTranPostedOnFreeTds {
protected:
    OtherDatabaseOnFreeTds() : AutoTranPostedOnFreeTds(otherDatabaseFixture()) {}
};

} // namespace

// AutoTran on. Window A shows dbo.k of Sales; window B runs what the user types. Each write is
// judged by its own row, read in Sales whatever database B moved the session to:
// - A row read the server refuses (at a rollback to a savepoint) names the record as one whose
//   state is not known, with the server's words, and types nothing again.
// - B's `use benchdb; select 1 as x; commit`, benchdb holding no such row: n is found
//   committed in Sales, and the commit button does not insert it a second time.
// - B's `use benchdb; select 1 as x; rollback`, benchdb's row holding m: m is gone from
//   Sales, so it is typed again, never called committed.
// Grids read again after such an end read in Sales and put the session back in benchdb.
TEST_F(OtherDatabaseOnFreeTds, EachWriteIsJudgedByItsRowInTheDatabaseItWasMadeIn)
{
    runOpening(kIdentity);
    const auto addRecord = [this](const QString& text) {
        focusGrid(window);
        typeInto(q().loadedCount() - 1, 1, QString());
        key(Qt::Key_Down);   // past the last row: a new record
        QTest::keyClicks(QApplication::focusWidget(), text);
        ASSERT_EQ(q().state(), DataSet::State::Insert);
        key(Qt::Key_Up);
        ASSERT_EQ(q().state(), DataSet::State::Browse);
    };
    const QString n = nameOf(u"[dbo].[k] の新しい行の追加"_s);
    runElsewhere(u"save tran s"_s);
    addRecord(u"n"_s);
    ASSERT_EQ(sent(u"INSERT INTO [dbo].[k]"_s, u"n"_s), 1);

    const QStringList refused = runElsewhere(u"rollback tran s"_s);
    const QStringList named = refused.filter(n);
    ASSERT_EQ(named.size(), 1) << refused.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(named[0].contains(n + u"\n　サーバーの行を読めなかったため、この変更がサーバーに残っているかどうかわかりません。"_s))
        << named[0].toStdString();
    EXPECT_TRUE(named[0].contains(u"The SELECT permission was denied"_s)) << named[0].toStdString();
    EXPECT_FALSE(named[0].contains(u"入力したままの状態に戻しました"_s)) << named[0].toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "nothing typed again on a read that failed";

    QStringList boxes = runElsewhere(u"use benchdb; select 1 as x; commit"_s);
    for (int press = 0; press < 2; ++press) {
        BoxAnswers answers;
        boxes << told(answers, [this] { main->Action(u"actDBCommit"_s)->trigger(); });
    }
    EXPECT_EQ(sent(u"INSERT INTO [dbo].[k]"_s, u"n"_s), 1) << "one row on the server";
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "not a new record again";
    for (const QString& word : {u"入力したままの状態に戻しました"_s, u"確かめられない"_s, u"失われました"_s})
        EXPECT_TRUE(boxes.filter(word).isEmpty()) << boxes.join(u"\n--\n"_s).toStdString();

    runOpening(kIdentity);
    addRecord(u"m"_s);
    ASSERT_EQ(sent(u"INSERT INTO [dbo].[k]"_s, u"m"_s), 1);
    const QStringList ended = runElsewhere(u"use benchdb; select 1 as x; rollback"_s);
    const QString m = nameOf(u"[dbo].[k] の新しい行の追加"_s);
    const QStringList typedAgain = ended.filter(u"入力したままの状態に戻しました:\n"_s + m);
    EXPECT_EQ(typedAgain.size(), 1) << ended.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(ended.filter(u"コミットされていました"_s).isEmpty()) << ended.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Insert) << "m is typed again";
    EXPECT_EQ(q().field(1).asString(), u"m"_s);
    // Over Sales' rows, read there, and the session is back where B left it.
    ASSERT_EQ(q().loadedCount(), 2);
    EXPECT_EQ(q().cellText(1, 1), u"n"_s);
    EXPECT_EQ(owner->dmSQLServer()->Connection().session().currentDatabase(), u"benchdb"_s);

    // Row 1 deleted in Sales while the session stands in benchdb, and taken back: it is named,
    // shown again as Sales holds it, and the session stays where B left it.
    focusGrid(window);
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    typeInto(0, 0, QString());
    {
        BoxAnswers answers{{IDOK}};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(answers.texts, QStringList{u"レコードを削除しますか？"_s});
    }
    ASSERT_EQ(q().loadedCount(), 1);
    const QStringList deleteEnded = runElsewhere(u"use benchdb; select 1 as x; rollback"_s);
    EXPECT_EQ(deleteEnded.filter(u"削除は取り消され"_s).size(), 1) << deleteEnded.join(u"\n--\n"_s).toStdString();
    ASSERT_EQ(q().loadedCount(), 2) << "the row is shown again";
    EXPECT_EQ(owner->dmSQLServer()->Connection().session().currentDatabase(), u"benchdb"_s);
}

namespace {

// dbo.k holding (1, a1) whichever way a transaction ends, and a new record of it: n inserted
// as row 2 (read back as written), m written over it, or row 2 deleted. Once the transaction
// ended the server holds no row 2: the delete committed, or the rollback took the insert back.
// Row 1 set to x, then deleted: the rollback brings it back as a1.
QJsonObject recordFixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray cols{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}, {u"identity"_s, true}},
                          tdsColumn(u"a"_s, u"nvarchar"_s)};
    st.append(QJsonObject{{u"sql"_s, kIdentityTable}, {u"columns"_s, cols}, {u"rows"_s, QJsonArray{QJsonArray{1, u"a1"_s}}}});
    for (int insert = 0; insert < 2; ++insert)
        st.append(QJsonObject{{u"sql"_s, kIdentityReadBack}, {u"params"_s, QJsonArray{2}}, {u"once"_s, true},
                              {u"columns"_s, cols}, {u"rows"_s, QJsonArray{QJsonArray{2, u"n"_s}}}});
    st.append(QJsonObject{{u"sql"_s, kIdentityReadBack}, {u"params"_s, QJsonArray{2}}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{2, u"m"_s}}}});
    appendIdentityTable(st, false);
    // The insert's answer for m too: the commit writes the record typed again.
    for (const QJsonValue& entry : QJsonArray(st))
        if (entry.toObject().value(u"sql"_s).toString() == identityInsertSql()) {
            QJsonObject m = entry.toObject();
            m.insert(u"params"_s, QJsonArray{u"m"_s});
            st.append(m);
        }
    st.append(countedWriteEntry(u"UPDATE [dbo].[k] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s, {u"m"_s, 2, u"n"_s}));
    st.append(countedWriteEntry(u"DELETE FROM [dbo].[k] WHERE [id] = :P1"_s, {2}));
    st.append(countedWriteEntry(u"UPDATE [dbo].[k] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s, {u"x"_s, 1, u"a1"_s}));
    st.append(QJsonObject{{u"sql"_s, kIdentityReadBack}, {u"params"_s, QJsonArray{1}}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"x"_s}}}});
    st.append(countedWriteEntry(u"DELETE FROM [dbo].[k] WHERE [id] = :P1"_s, {1}));
    st.append(QJsonObject{{u"sql"_s, rowProbeSql(kIdentityReadBack)}, {u"params"_s, QJsonArray{1}}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"a1"_s}}}});
    appendReadAndEnd(st);
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.k"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class RecordOnFreeTds : public AutoTranPostedOnFreeTds {
protected:
    RecordOnFreeTds() : AutoTranPostedOnFreeTds(recordFixture()) {}
};

} // namespace

// AutoTran on. A record's writes in one transaction are one write, judged once the transaction
// ends in a way the program cannot know. n added and deleted again, then a batch's COMMIT:
// nothing of it is left to judge, type again or write. n added and m typed over it, then a
// batch's ROLLBACK: the record is typed again as it stood last, m, and the commit writes m.
// Row 1 set to x and then deleted, then a ROLLBACK: one delete taken back, named with the
// values the user saw before x; the edit is not typed again over a row the user deleted.
TEST_F(RecordOnFreeTds, ARecordsWritesInOneTransactionAreJudgedAsOneByItsLatestValues)
{
    runOpening(kIdentityTable);
    const QString added = nameOf(u"[dbo].[k] の新しい行の追加"_s);
    const auto inserted = [this](const QString& a) { return sent(u"INSERT INTO [dbo].[k]"_s, a); };

    addRecord({QString(), u"n"_s});
    ASSERT_EQ(q().loadedCount(), 2);
    typeInto(1, 1, QString());
    {
        BoxAnswers answers{{IDOK}};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(answers.texts, QStringList{u"レコードを削除しますか？"_s});
    }
    ASSERT_EQ(server->statements().filter(u"DELETE FROM [dbo].[k]"_s).size(), 1);
    QStringList boxes = runElsewhere(kReadAndCommit);
    {
        BoxAnswers answers;
        boxes << told(answers, [this] { main->Action(u"actDBCommit"_s)->trigger(); });
    }
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "n is not a new record again";
    EXPECT_EQ(q().loadedCount(), 1);
    EXPECT_EQ(inserted(u"n"_s), 1) << "no row on the server";
    for (const QString& word : {added, u"入力したままの状態に戻しました"_s, u"コミットされていました"_s, u"取り消され"_s})
        EXPECT_TRUE(boxes.filter(word).isEmpty()) << boxes.join(u"\n--\n"_s).toStdString();

    addRecord({QString(), u"n"_s});
    typeInto(1, 1, u"m"_s);
    key(Qt::Key_Up);
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    ASSERT_EQ(sent(u"UPDATE [dbo].[k]"_s, u"m"_s), 1);
    boxes = runElsewhere(kReadAndRollback);
    EXPECT_EQ(q().state(), DataSet::State::Insert) << "typed again as a new record";
    EXPECT_EQ(q().field(1).asString(), u"m"_s) << "as it stood last";
    const QStringList named = boxes.filter(added);
    ASSERT_EQ(named.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(named[0].contains(u"入力したままの状態に戻しました:\n"_s + added)) << named[0].toStdString();
    EXPECT_TRUE(boxes.filter(u"[dbo].[k] の2 行目"_s).isEmpty()) << "one write: " << boxes.join(u"\n--\n"_s).toStdString();
    {
        BoxAnswers answers;
        const QStringList committed = told(answers, [this] { main->Action(u"actDBCommit"_s)->trigger(); });
        EXPECT_TRUE(committed.isEmpty()) << committed.join(u"\n--\n"_s).toStdString();
    }
    EXPECT_EQ(inserted(u"m"_s), 1);
    EXPECT_EQ(inserted(u"n"_s), 2) << "n is never written again";

    typeInto(0, 1, u"x"_s);
    key(Qt::Key_Down);
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    ASSERT_EQ(sent(u"UPDATE [dbo].[k]"_s, u"x"_s), 1);
    typeInto(0, 1, QString());
    {
        BoxAnswers answers{{IDOK}};
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        ASSERT_EQ(answers.texts, QStringList{u"レコードを削除しますか？"_s});
    }
    boxes = runElsewhere(kReadAndRollback);
    const QString deleted = nameOf(u"[dbo].[k] の1 行目の削除"_s);
    const QStringList told = boxes.filter(deleted);
    ASSERT_EQ(told.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(told[0].contains(deleted + u"\n　削除は取り消され、行はサーバーに残っています。削除する場合は、もう一度削除してください。"
                                            u"\n　変更前の値: id = 1, a = a1"_s))
        << told[0].toStdString();
    EXPECT_TRUE(boxes.filter(u"[dbo].[k] の1 行目の変更"_s).isEmpty()) << "one write: " << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "x is not typed again";
}

namespace {

// dbo.e (a nvarchar(10), b int), a table without a key, holding (x, 1) and (y, 1) whichever way
// a transaction ends. A new record (x, 1) and y set to x each make a second row holding x, 1:
// two are counted just after the write, one once the end took it back (two where it committed
// the last record); y, 1 is counted none after the update, one after the end. Any read of a row
// holding x, 1 finds the older one.
const QString kHeap = u"select a, b from dbo.e"_s;

QJsonObject heapFixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray cols{tdsColumn(u"a"_s, u"nvarchar"_s), tdsColumn(u"b"_s, u"int"_s)};
    const QJsonArray x{u"x"_s, 1};
    const QJsonArray y{u"y"_s, 1};
    st.append(QJsonObject{{u"sql"_s, kHeap}, {u"columns"_s, cols}, {u"rows"_s, QJsonArray{x, y}}});
    st.append(describeResultEntry(kHeap, u"Sales"_s, u"dbo"_s,
                                  {{u"a"_s, u"nvarchar(10)"_s, u"e"_s, u"a"_s}, {u"b"_s, u"int"_s, u"e"_s, u"b"_s}}));
    st.append(triggersEntry(u"[dbo].[e]"_s));
    st.append(QJsonObject{{u"sql"_s, u"INSERT INTO [dbo].[e] ([a], [b]) OUTPUT inserted.[a], inserted.[b] VALUES (:P1, :P2)"_s},
                          {u"params"_s, x}, {u"columns"_s, cols}, {u"rows"_s, QJsonArray{x}}});
    st.append(QJsonObject{
        {u"sql"_s, u"UPDATE [dbo].[e] SET [a] = :P1 OUTPUT inserted.[a], inserted.[b] WHERE [a] = :P2 AND [b] = :P3"_s},
        {u"params"_s, QJsonArray{u"x"_s, u"y"_s, 1}}, {u"columns"_s, cols}, {u"rows"_s, QJsonArray{x}}});
    const QString rows = u"SELECT [a], [b] FROM [dbo].[e] WHERE [a] = :P1 AND [b] = :P2"_s;
    for (int write = 0; write < 3; ++write) {
        st.append(rowCountEntry(rows, x, 2));
        st.append(rowCountEntry(rows, x, 1));
    }
    // A record (x, 1) the end committed: two rows hold it after.
    st.append(rowCountEntry(rows, x, 2, false));
    st.append(rowCountEntry(rows, y, 0));
    st.append(rowCountEntry(rows, y, 1, false));
    for (const QJsonArray& held : {x, y})
        st.append(QJsonObject{{u"sql"_s, rowProbeSql(rows)}, {u"params"_s, held}, {u"columns"_s, cols},
                              {u"rows"_s, QJsonArray{held}}});
    appendReadAndEnd(st);
    fx.insert(u"statements"_s, st);
    return fx;
}

class HeapOnFreeTds : public AutoTranPostedOnFreeTds {
protected:
    HeapOnFreeTds() : AutoTranPostedOnFreeTds(heapFixture()) {}
};

} // namespace

// AutoTran on, a table without a key, where an older row holds the values the user writes: the
// server's count of the rows holding them, not any one row, tells whether the write is held.
// A new record (x, 1) taken back by a batch's ROLLBACK, then by `rollback tran s` to a
// savepoint made before it, and y set to x taken back by a ROLLBACK: each is typed again and
// named so, never called committed, and the grid shows the server's two rows. A record (x, 1)
// a batch's COMMIT kept is named committed and never typed or written again.
TEST_F(HeapOnFreeTds, AWriteAnEqualRowCouldAnswerForIsJudgedByTheCountOfRowsHoldingItsValues)
{
    runOpening(kHeap);
    const QString added = nameOf(u"[dbo].[e] の新しい行の追加"_s);
    const auto expectTypedAgain = [&](const QStringList& boxes, const QString& name, const QString& a) {
        const QStringList named = boxes.filter(name);
        ASSERT_EQ(named.size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(named[0].contains(u"入力したままの状態に戻しました:\n"_s + name)) << named[0].toStdString();
        EXPECT_FALSE(named[0].contains(u"コミットされていました"_s)) << named[0].toStdString();
        EXPECT_NE(q().state(), DataSet::State::Browse) << "typed again";
        EXPECT_EQ(q().field(0).asString(), a);
        EXPECT_EQ(q().field(1).asString(), u"1"_s);
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        ASSERT_EQ(q().state(), DataSet::State::Browse);
        ASSERT_EQ(q().loadedCount(), 2) << "the server's rows";
        EXPECT_EQ(q().cellText(1, 0), u"y"_s);
    };

    addRecord({u"x"_s, u"1"_s});
    expectTypedAgain(runElsewhere(kReadAndRollback), added, u"x"_s);

    runElsewhere(u"save tran s"_s);
    addRecord({u"x"_s, u"1"_s});
    const QStringList rolledBack = runElsewhere(u"rollback tran s"_s);
    ASSERT_TRUE(server->transactionEvents().contains(u"rollback to s"_s));
    expectTypedAgain(rolledBack, added, u"x"_s);

    typeInto(1, 0, u"x"_s);
    key(Qt::Key_Up);
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    ASSERT_EQ(sent(u"UPDATE [dbo].[e]"_s, u"y"_s), 1);
    expectTypedAgain(runElsewhere(kReadAndRollback), nameOf(u"[dbo].[e] の2 行目の変更"_s), u"x"_s);
    EXPECT_EQ(sent(u"INSERT INTO [dbo].[e]"_s, u"x"_s), 2) << "nothing written again";

    addRecord({u"x"_s, u"1"_s});
    QStringList boxes = runElsewhere(kReadAndCommit);
    {
        BoxAnswers answers;
        boxes << told(answers, [this] { main->Action(u"actDBCommit"_s)->trigger(); });
    }
    EXPECT_EQ(boxes.filter(u"コミットされていました:\n"_s + added).size(), 1) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(boxes.filter(u"入力したままの状態に戻しました"_s).isEmpty()) << boxes.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "not typed again";
    EXPECT_EQ(sent(u"INSERT INTO [dbo].[e]"_s, u"x"_s), 3) << "written once";
}

INSTANTIATE_TEST_SUITE_P(RefusedBy, RefusedAfterAPostOnFreeTds,
                         testing::Values(Road::LeavingTheRow, Road::CommitButton, Road::Exit),
                         [](const testing::TestParamInfo<Road>& info) {
                             switch (info.param) {
                             case Road::LeavingTheRow:
                                 return "LeavingTheRow";
                             case Road::CommitButton:
                                 return "CommitButton";
                             case Road::Exit:
                                 return "Exit";
                             }
                             return "";
                         });

} // namespace fsql_posted_test
