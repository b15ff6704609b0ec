// The transaction on the SQL window's connection is the server's, on FreeTDS against the
// loopback TDS test server: the user's own BEGIN TRAN outlives the grid's writes and ends only
// when the user ends it, a transaction the server rolled back is told and every grid shows the
// server's rows again, and closing, exiting or switching AutoTran off never ends open work
// without a word.
#include "controls/qvdbgrid.h"
#include "controls/rdata.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fmain_edit_model.h"
#include "shell/foption.h"
#include "support/describefixture.h"
#include "support/writefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCheckBox>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <functional>

namespace fsql_transaction_test {

using namespace Qt::StringLiterals;

namespace {

// dbo.t (id int primary key, a nvarchar(10)) holding (1, a) and (3, c); the server rolls back,
// so every read answers these rows. Its update trigger refuses a = 'z' and rolls back; a check
// constraint refuses a = 'x', and a = 'y' as under SET XACT_ABORT ON, ending the transaction.
const QString kSelect = u"select * from dbo.t"_s;
const QString kUserInsert = u"begin tran\ninsert into dbo.t values (2, N'b')"_s;
// The same inside AutoTran's transaction: the server then holds two levels.
const QString kUserInsertInAutoTran = u"begin tran\ninsert into dbo.t values (4, N'd')"_s;
const QString kUpdate = countedSql(u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s);
const QString kReadBack = u"SELECT [id], [a] FROM [dbo].[t] WHERE [id] = :P1"_s;
const QString kTriggerText = u"The transaction ended in the trigger. The batch has been aborted."_s;
const QString kGone = u"select * from dbo.t where id > 0"_s;
const QString kGoneText = u"Invalid object name 'dbo.t'."_s;
// The trigger's ROLLBACK caught: the COMMIT never runs, the batch ends without an error and
// the transaction is gone (@@TRANCOUNT 0), its rollback told as SQL Server tells it.
const QString kCaught = u"begin try update dbo.t set a = N'z' where id = 3 end try "
                        u"begin catch print error_message() end catch if @@trancount > 0 commit"_s;

const QString kDates = u"select * from dbo.d"_s;
const QString kTwoCommits = u"commit\ncommit"_s;
const QString kNoBeginText = u"The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."_s;
const QString kRollbackRefused = u"The server refused the rollback."_s;
const QString kCertainEnd = u"このセッションのトランザクションはサーバー側で終了しています。"_s;
// The server goes away while it runs this: the connection is lost.
const QString kLinkLost = u"select count(*) from dbo.big"_s;


// With `reorders`, every read after the first answers the rows in the other order, as a
// server may after a write moved a row of a table without a clustered order.
QJsonObject fixture(bool reorders = false, bool refuseRollback = false)
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray cols{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)};
    const QJsonArray rows{QJsonArray{1, u"a"_s}, QJsonArray{3, u"c"_s}};
    if (reorders)
        st.append(QJsonObject{{u"sql"_s, kSelect}, {u"once"_s, true}, {u"columns"_s, cols}, {u"rows"_s, rows}});
    st.append(QJsonObject{{u"sql"_s, kSelect}, {u"columns"_s, cols},
                          {u"rows"_s, reorders ? QJsonArray{rows[1], rows[0]} : rows}});
    st.append(describeResultEntry(kSelect, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true},
                                   {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    // Read once; every later read fails on a table another session dropped, under SET
    // XACT_ABORT ON, which ends the transaction.
    st.append(QJsonObject{{u"sql"_s, kGone}, {u"once"_s, true}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}}}});
    st.append(QJsonObject{{u"sql"_s, kGone},
                          {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s},
                                                   {u"message"_s, kGoneText}, {u"endsTransaction"_s, true}}}});
    st.append(describeResultEntry(kGone, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true},
                                   {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    // The user's batch holds its own BEGIN TRAN, which the server keeps open.
    st.append(QJsonObject{{u"sql"_s, kUserInsert}, {u"rowsAffected"_s, 1}, {u"trancount"_s, 1}});
    st.append(QJsonObject{{u"sql"_s, kUserInsertInAutoTran}, {u"rowsAffected"_s, 1}, {u"trancount"_s, 2}});
    st.append(QJsonObject{{u"sql"_s, kCaught}, {u"trancount"_s, 0},
                          {u"messages"_s, QJsonArray{QJsonObject{{u"message"_s, kTriggerText}, {u"number"_s, 0},
                                                                 {u"class"_s, 0}}}}});
    // Each write is answered whatever value the row held before it (the WHERE's old value).
    const QStringList before{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s};
    const QJsonArray counted{QJsonObject{{u"rowsAffected"_s, 1}},
                             QJsonObject{{u"columns"_s, QJsonArray{tdsColumn(u"written"_s, u"int"_s)}},
                                         {u"rows"_s, QJsonArray{QJsonArray{1}}}}};
    const auto write = [&](const QString& a, int id, const QJsonObject& answer) {
        for (const QString& old : before) {
            QJsonObject e = answer;
            e.insert(u"sql"_s, kUpdate);
            e.insert(u"params"_s, QJsonArray{a, id, old});
            st.append(e);
        }
    };
    for (const QString& a : {u"b"_s, u"d"_s, u"e"_s})
        write(a, 1, QJsonObject{{u"results"_s, counted}});
    write(u"d"_s, 3, QJsonObject{{u"results"_s, counted}});
    for (const QString& a : {u"b"_s, u"d"_s, u"e"_s})
        st.append(QJsonObject{{u"sql"_s, kReadBack}, {u"params"_s, QJsonArray{1}}, {u"once"_s, true},
                              {u"columns"_s, cols}, {u"rows"_s, QJsonArray{QJsonArray{1, a}}}});
    st.append(QJsonObject{{u"sql"_s, kReadBack}, {u"params"_s, QJsonArray{3}}, {u"once"_s, true},
                          {u"columns"_s, cols}, {u"rows"_s, QJsonArray{QJsonArray{3, u"d"_s}}}});
    write(u"x"_s, 1,
          QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 547}, {u"state"_s, u"23000"_s},
                                                {u"message"_s, u"The UPDATE statement conflicted with the CHECK constraint \"CK_t_a\". "
                                                               u"The conflict occurred in database \"Sales\", table \"dbo.t\", column 'a'."_s}}}});
    // The same constraint under SET XACT_ABORT ON, where the error ends the transaction.
    write(u"y"_s, 1,
          QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 547}, {u"state"_s, u"23000"_s},
                                                {u"message"_s, u"The UPDATE statement conflicted with the CHECK constraint \"CK_t_a\"."_s},
                                                {u"endsTransaction"_s, true}}}});
    write(u"z"_s, 3,
          QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 3609}, {u"state"_s, u"25000"_s},
                                                {u"message"_s, kTriggerText}, {u"endsTransaction"_s, true}}}});
    st.append(countedWriteEntry(u"INSERT INTO [dbo].[t] ([id], [a]) VALUES (:P1, :P2)"_s, QJsonArray{2, u"b"_s}));
    st.append(QJsonObject{{u"sql"_s, kReadBack}, {u"params"_s, QJsonArray{2}}, {u"once"_s, true},
                          {u"columns"_s, cols}, {u"rows"_s, QJsonArray{QJsonArray{2, u"b"_s}}}});
    // A written row read again once its transaction ended in a way the program cannot know: the
    // ends here all roll back, so the server holds the rows as first read, and no row 2.
    for (const QJsonValue& held : rows)
        st.append(QJsonObject{{u"sql"_s, rowProbeSql(kReadBack)}, {u"params"_s, QJsonArray{held.toArray()[0]}},
                              {u"columns"_s, cols}, {u"rows"_s, QJsonArray{held}}});
    st.append(QJsonObject{{u"sql"_s, rowProbeSql(kReadBack)}, {u"params"_s, QJsonArray{2}}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray()}});
    // dbo.d (id int primary key, d date): a cell the program itself refuses `0` for.
    st.append(QJsonObject{{u"sql"_s, kDates}, {u"columns"_s, QJsonArray{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"d"_s, u"date"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"2024-01-02"_s}}}});
    st.append(describeResultEntry(kDates, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"d"_s, u"id"_s, true}, {u"d"_s, u"date"_s, u"d"_s, u"d"_s}}));
    // The second COMMIT finds nothing to commit, as on SQL Server.
    st.append(QJsonObject{{u"sql"_s, kTwoCommits}, {u"trancount"_s, 0},
                          {u"error"_s, QJsonObject{{u"number"_s, 3902}, {u"state"_s, u"25000"_s},
                                                   {u"message"_s, kNoBeginText}}}});
    st.append(QJsonObject{{u"sql"_s, kSelect + u" ORDER BY 2"_s}, {u"columns"_s, cols}, {u"rows"_s, rows}});
    st.append(describeResultEntry(kSelect + u"\r\n ORDER BY 2"_s, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true},
                                   {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    st.append(QJsonObject{{u"sql"_s, kLinkLost}, {u"dropConnection"_s, true}});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.t"_s, QJsonArray{u"id"_s}}, {u"dbo.d"_s, QJsonArray{u"id"_s}}});
    if (refuseRollback)
        fx.insert(u"refuseRollback"_s, QJsonObject{{u"number"_s, 3930}, {u"message"_s, kRollbackRefused}});
    return fx;
}

class TransactionOnFreeTds : public SqlWindowOnFreeTds {
protected:
    explicit TransactionOnFreeTds(bool reorders = false, bool refuseRollback = false)
        : SqlWindowOnFreeTds(fixture(reorders, refuseRollback))
    {
    }
    void setOptions() override { Option.UpdateMode = true; }

    Query& q() const { return window->fraData->qryData; }
    ::Connection& connection() const { return owner->dmSQLServer()->Connection(); }
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < q().recordCount(); ++r)
            out << q().cellText(r, c).toString();
        return out;
    }
    // Runs a batch that returns no result (in `in`, else the test's window); the completion
    // box is answered.
    void runBatch(const QString& sql, TfrmSQL* in = nullptr)
    {
        TfrmSQL* w = in ? in : window.data();
        w->fraMemo->txtSQL->setText(sql);
        {
            BoxAnswers answers;
            w->actExecExecute();
        }
        // Offscreen, the window the box was over gets the keyboard back only when told.
        QApplication::setActiveWindow(main.get());
    }
    void edit(int record, const QString& text)
    {
        typeInto(record, 1, text);
        key(Qt::Key_Down);
    }
    // Esc on the grid after a refused write: the record's edit is dropped.
    void dropRefusedEdit()
    {
        QApplication::setActiveWindow(main.get());
        grid()->setFocus();
        key(Qt::Key_Escape);
        ASSERT_EQ(q().state(), DataSet::State::Browse);
    }
    bool enabled(const QString& action) const { return main->Action(action)->isEnabled(); }
    // The user goes back to the test's window and its grid.
    void backToGrid()
    {
        QApplication::setActiveWindow(main.get());
        window->subWindow()->mdiArea()->setActiveSubWindow(window->subWindow());
        grid()->setFocus();
    }
    qsizetype reads() const { return server->statements().count(kSelect); }
    // @@TRANCOUNT as the server had it when each request with this text arrived.
    QList<int> trancountAt(const QString& sqlStart) const
    {
        QList<int> out;
        for (const QJsonObject& r : server->requests())
            if (r.value(u"sql"_s).toString().startsWith(sqlStart))
                out << r.value(u"trancount"_s).toInt();
        return out;
    }
    QString label() const { return owner->GetConnectInfo(QString(), QString(), true); }
    // Where the first request that `is` holds stands among every request the server had; -1
    // for none.
    qsizetype requestIndex(const std::function<bool(const QJsonObject&)>& is) const
    {
        const std::vector<QJsonObject> all = server->requests();
        for (size_t i = 0; i < all.size(); ++i)
            if (is(all[i]))
                return qsizetype(i);
        return -1;
    }
    static bool isUpdate(const QJsonObject& r) { return r.value(u"sql"_s).toString().startsWith(u"UPDATE"_s); }
    // Another SQL window runs kCaught; every box until the program waits for input again.
    QStringList runCaughtRollbackElsewhere()
    {
        TfrmSQL* other = TfrmSQL::Create(*owner);
        other->fraMemo->txtSQL->setText(kCaught);
        BoxAnswers answers;
        other->actExecExecute();
        waitForInput();
        QApplication::setActiveWindow(main.get());
        return answers.texts;
    }
    // A SQL window of the connection shows kSelect, and the user types into its first row
    // and stays in the cell.
    TfrmSQL* typingInAnotherWindow(const QString& text, int record = 0)
    {
        return SqlWindowOnFreeTds::typingInAnotherWindow(kSelect, text, record);
    }
    QMdiSubWindow* ownerFrame() const { return qobject_cast<QMdiSubWindow*>(owner->parentWidget()); }
    // What the grid shows: its titles and each row's cells as the grid's model gives them.
    QStringList shown() const
    {
        QStringList out;
        const QAbstractItemModel* m = grid()->model();
        if (!m)
            return out;
        QStringList titles;
        for (int c = 0; c < m->columnCount(); ++c)
            titles << m->headerData(c, Qt::Horizontal).toString();
        out << titles.join(u'|');
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c)
                cells << m->index(r, c).data().toString();
            out << cells.join(u'|');
        }
        return out;
    }
    // F5 in the window's editor, as the user presses it; the run it queues is let through.
    QStringList pressF5()
    {
        BoxAnswers answers;
        QApplication::setActiveWindow(main.get());
        window->subWindow()->mdiArea()->setActiveSubWindow(window->subWindow());
        window->fraMemo->txtSQL->setFocus();
        QTest::keyClick(window->fraMemo->txtSQL, Qt::Key_F5);
        QCoreApplication::processEvents();
        return answers.texts;
    }
};

class AutoTranOnFreeTds : public TransactionOnFreeTds {
protected:
    explicit AutoTranOnFreeTds(bool reorders = false, bool refuseRollback = false)
        : TransactionOnFreeTds(reorders, refuseRollback)
    {
    }
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = true;
    }
};

// The user's BEGIN TRAN stays the user's through a refused and an accepted grid edit: each
// write is a savepoint inside it, @@TRANCOUNT stays 1, nothing rolls the user's insert back,
// the commands show the open transaction, and the user's COMMIT ends it.
TEST_F(TransactionOnFreeTds, TheUsersOwnTransactionOutlivesTheGridsWritesUntilTheUserCommits)
{
    runBatch(kUserInsert);
    EXPECT_TRUE(connection().transactionOpen());
    EXPECT_TRUE(enabled(u"actDBCommit"_s)) << "the open transaction can be ended from the main window";
    EXPECT_TRUE(enabled(u"actDBRollback"_s));
    runOpening(kSelect);
    {
        BoxAnswers answers;
        edit(0, u"x"_s);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(u"CK_t_a"_s)) << answers.texts[0].toStdString();
        dropRefusedEdit();
    }
    {
        BoxAnswers answers;
        edit(1, u"d"_s);
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"d"_s}));
    EXPECT_EQ(trancountAt(u"UPDATE"_s), (QList<int>{1, 1}));
    EXPECT_EQ(trancountAt(u"SELECT [id], [a]"_s), (QList<int>{1}));
    runBatch(u"commit"_s);
    waitForInput();
    EXPECT_TRUE(main->MessageText().endsWith(u"このセッションのトランザクションはコミットされました。"_s))
        << main->MessageText().toStdString();
    EXPECT_EQ(server->transactionEvents(),
              (QStringList{u"begin"_s, u"save qv_sp0"_s, u"rollback to qv_sp0"_s, u"save qv_sp0"_s, u"commit"_s}));
    EXPECT_FALSE(connection().transactionOpen()) << "the user's COMMIT is seen";
    EXPECT_FALSE(enabled(u"actDBCommit"_s));
}

// Without AutoTran the user's own BEGIN TRAN holds a grid edit when another window's batch
// swallows a trigger's rollback in TRY ... CATCH: the program held no level of its own, yet no
// plain success box, the grid shows the server's rows again and the box says the batch ended
// the transaction.
TEST_F(TransactionOnFreeTds, TheUsersOwnTransactionEndedByACaughtRollbackIsToldAndTheGridReadAgain)
{
    runBatch(kUserInsert);
    runOpening(kSelect);
    edit(0, u"b"_s);
    ASSERT_EQ(column(1), (QStringList{u"b"_s, u"c"_s}));
    const QStringList told = runCaughtRollbackElsewhere();
    ASSERT_EQ(told.size(), 1) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(told[0].contains(u"実行したSQLでこのセッションのトランザクションが終了しました。"_s)) << told[0].toStdString();
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"c"_s})) << "what the server holds";
    EXPECT_FALSE(connection().transactionOpen());
    EXPECT_FALSE(enabled(u"actDBCommit"_s));
}

// Without AutoTran and without a transaction of the user's, a refused grid write ends only the
// write's own unit, even where the server ends the transaction with the error: the box says the
// write was undone beside the server's text, and nothing says a transaction ended.
TEST_F(TransactionOnFreeTds, ARefusedWriteSaysItWasUndoneNotThatATransactionEnded)
{
    struct Case {
        const char* why;
        int record;
        QString value;
        QString server;
    };
    const Case cases[] = {
        {"a check constraint", 0, u"x"_s, u"CK_t_a"_s},
        {"a check constraint under SET XACT_ABORT ON", 0, u"y"_s, u"CK_t_a"_s},
        {"a trigger's rollback", 1, u"z"_s, kTriggerText},
    };
    runOpening(kSelect);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        main->SetMessage(QString());
        BoxAnswers answers;
        edit(c.record, c.value);
        dropRefusedEdit();
        waitForInput();
        ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u'\n').toStdString();
        EXPECT_TRUE(answers.texts[0].contains(c.server)) << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"この書き込みは取り消されました。"_s)) << answers.texts[0].toStdString();
        EXPECT_FALSE(main->MessageText().contains(u"トランザクション"_s)) << main->MessageText().toStdString();
        EXPECT_FALSE(connection().transactionOpen());
    }
}

// A trigger's ROLLBACK under AutoTran ends the whole transaction, the accepted edit with it:
// the user hears that uncommitted work is gone, the grid shows the server's rows again with the
// accepted edit typed again over them (and named), a new transaction is open and the next edit
// goes through, the edit typed again written first.
TEST_F(AutoTranOnFreeTds, ATriggersRollbackIsToldTheGridReadAgainAndTheNextEditWorks)
{
    runOpening(kSelect);
    edit(0, u"b"_s);
    ASSERT_EQ(column(1), (QStringList{u"b"_s, u"c"_s}));
    {
        BoxAnswers answers;
        edit(1, u"z"_s);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(kTriggerText)) << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"サーバー側で終了"_s)) << answers.texts[0].toStdString();
        dropRefusedEdit();
        waitForInput();
        ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(answers.texts[1].contains(u"入力したままの状態に戻しました:\n・"_s + window->subWindow()->windowTitle()
                                             + u": [dbo].[t] の1 行目の変更"_s))
            << answers.texts[1].toStdString();
    }
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"c"_s})) << "the server rolled the accepted edit back";
    EXPECT_EQ(q().state(), DataSet::State::Edit) << "and it is typed again";
    EXPECT_EQ(q().field(1).asString(), u"b"_s);
    EXPECT_TRUE(connection().ownsTransaction()) << "AutoTran opens the next transaction";
    backToGrid();
    {
        BoxAnswers answers;
        edit(1, u"d"_s);
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    const auto writesOfB = std::ranges::count_if(server->requests(), [](const QJsonObject& r) {
        return isUpdate(r) && r.value(u"params"_s).toArray().at(2).toObject().value(u"value"_s) == u"b"_s;
    });
    EXPECT_EQ(writesOfB, 2) << "the edit typed again is written as the user moves on";
    EXPECT_EQ(column(1).constLast(), u"d"_s);
    EXPECT_EQ(trancountAt(u"UPDATE"_s).constLast(), 1);
}

// A COMMIT typed in another SQL window of the connection ends AutoTran's transaction by
// committing it: no grid is read again, the edit being typed in the first window stays as
// typed, and once the user moves on it reaches the server in AutoTran's next transaction.
TEST_F(AutoTranOnFreeTds, ACommitInAnotherWindowReadsNothingAndTheEditBeingTypedReachesTheServer)
{
    runOpening(kSelect);
    typeInto(0, 1, u"b"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    ASSERT_TRUE(updates().isEmpty());
    const qsizetype readsBefore = reads();
    TfrmSQL* other = TfrmSQL::Create(*owner);
    runBatch(u"commit"_s, other);
    waitForInput();
    EXPECT_EQ(reads(), readsBefore) << "a commit leaves nothing to read again";
    EXPECT_TRUE(connection().ownsTransaction()) << "AutoTran opens the next transaction";
    EXPECT_TRUE(main->MessageText().contains(u"コミットされました。次のトランザクションを開始しました。"_s))
        << main->MessageText().toStdString();
    EXPECT_FALSE(main->MessageText().contains(u"終了しています"_s)) << "the next transaction is open";
    backToGrid();
    {
        BoxAnswers answers;
        key(Qt::Key_Down);
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    EXPECT_EQ(updates().size(), 1);
    EXPECT_EQ(column(1), (QStringList{u"b"_s, u"c"_s}));
    EXPECT_EQ(trancountAt(u"UPDATE"_s), (QList<int>{1}));
}

// A trigger's ROLLBACK caught by TRY ... CATCH in another window's batch that ends with a
// COMMIT: the batch raises no error and the COMMIT never ran. The word COMMIT is no proof: no
// plain success box, the grid shows the server's rows again, the box says the batch ended the
// transaction and that work may have been rolled back, and AutoTran's next one is open.
TEST_F(AutoTranOnFreeTds, ACaughtRollbackInABatchHoldingACommitIsNoCommit)
{
    runOpening(kSelect);
    edit(0, u"b"_s);
    ASSERT_EQ(column(1), (QStringList{u"b"_s, u"c"_s}));
    const qsizetype readsBefore = reads();
    const QStringList told = runCaughtRollbackElsewhere();
    ASSERT_EQ(told.size(), 1) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(told[0].contains(u"実行したSQLでこのセッションのトランザクションが終了しました。"_s)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(u"ロールバックされた可能性があります"_s)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(u"読み直しました"_s)) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains(u"サーバー側で終了"_s)) << "the batch ended it";
    EXPECT_GT(reads(), readsBefore);
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"c"_s})) << "what the server holds";
    EXPECT_TRUE(connection().ownsTransaction()) << "AutoTran opens the next transaction";
    EXPECT_TRUE(enabled(u"actDBCommit"_s));
    EXPECT_FALSE(main->MessageText().contains(u"終了しています"_s)) << main->MessageText().toStdString();
}

// The main window's commit takes the edit being typed in a grid (posted before the commit);
// its rollback drops the edit being typed with the rest, and nothing of it is written
// afterwards, not even by the next commit.
TEST_F(AutoTranOnFreeTds, TheCommitButtonTakesTheEditBeingTypedAndTheRollbackButtonDropsIt)
{
    runOpening(kSelect);
    typeInto(0, 1, u"b"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    main->Action(u"actDBCommit"_s)->trigger();
    EXPECT_EQ(q().state(), DataSet::State::Browse);
    ASSERT_EQ(updates().size(), 1) << "the typed edit is committed with the rest";
    const qsizetype committed = requestIndex([](const QJsonObject& r) {
        return r.value(u"kind"_s) == u"tran"_s && r.value(u"event"_s) == u"commit"_s;
    });
    EXPECT_LT(requestIndex(isUpdate), committed);
    EXPECT_GE(committed, 0);
    EXPECT_EQ(main->MessageText(), TransactionEndedText(label(), true) + NextTransactionText())
        << "AutoTran's next transaction is open again, and said";

    backToGrid();
    typeInto(1, 1, u"d"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    main->Action(u"actDBRollback"_s)->trigger();
    waitForInput();
    EXPECT_EQ(q().state(), DataSet::State::Browse);
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"c"_s})) << "the server's rows, without the dropped edit";
    EXPECT_TRUE(main->MessageText().startsWith(TransactionEndedText(label(), false)));
    EXPECT_TRUE(main->MessageText().contains(u"入力中だった変更も取り消しました。"_s)) << main->MessageText().toStdString();
    main->Action(u"actDBCommit"_s)->trigger();
    EXPECT_EQ(updates().size(), 1) << "the rolled-back edit is never written";
}

// A ROLLBACK typed in another SQL window ends AutoTran's transaction while the user is typing
// a new record, and again while an edit the server refused is still typed: neither is written,
// both stay as typed, the grid holding them is not read again, and once the new record is
// dropped the grid reads the server's rows.
TEST_F(AutoTranOnFreeTds, ARollbackInAnotherWindowKeepsANewRecordAndARefusedEditTyped)
{
    runOpening(kSelect);
    TfrmSQL* other = TfrmSQL::Create(*owner);
    const auto rollBackThere = [&] {
        runBatch(u"rollback"_s, other);
        BoxAnswers answers;
        waitForInput();
        return answers.texts;
    };

    backToGrid();
    window->fraData->btnIns->trigger();
    const int inserted = q().insertPosition();
    ASSERT_GE(inserted, 0);
    typeInto(inserted, 0, u"2"_s);
    key(Qt::Key_Return);
    typeInto(inserted, 1, u"b"_s);
    qsizetype readsBefore = reads();
    QStringList told = rollBackThere();
    ASSERT_EQ(told.size(), 1) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(told[0].contains(u"新しい行の追加"_s)) << told[0].toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Insert) << "the new record stays as typed";
    EXPECT_TRUE(server->statements().filter(u"INSERT INTO [dbo].[t]"_s).isEmpty()) << "and is not written";
    EXPECT_EQ(reads(), readsBefore);
    backToGrid();
    {
        BoxAnswers answers;
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        waitForInput();
    }
    ASSERT_EQ(q().state(), DataSet::State::Browse);
    EXPECT_EQ(reads(), readsBefore + 1) << "dropped, the grid reads the server's rows";

    backToGrid();
    {
        BoxAnswers answers;
        edit(0, u"x"_s);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(u"CK_t_a"_s)) << answers.texts[0].toStdString();
    }
    readsBefore = reads();
    const qsizetype writes = updates().size();
    told = rollBackThere();
    EXPECT_EQ(updates().size(), writes) << "nothing sent again";
    EXPECT_EQ(q().state(), DataSet::State::Edit) << "the edit stays as typed";
    EXPECT_EQ(q().field(1).asString(), u"x"_s);
    EXPECT_EQ(reads(), readsBefore) << "the grid holding it is not read again";
}

// Answers the question whether to drop a refused edit with the next of `discard` (IDOK or
// IDCANCEL; Cancel once they are used up), every other box with its default button.
struct DiscardAnswers : BoxAnswers {
    explicit DiscardAnswers(std::vector<int> discard)
    {
        choose = [this, discard = std::move(discard)](const QString& text) {
            if (!text.contains(u"変更を破棄して続けますか"_s))
                return 0;
            const size_t at = size_t(asked++);
            return at < discard.size() ? discard[at] : int(IDCANCEL);
        };
    }
    int asked = 0;
};

// AutoTran on. The edit typed into row 2 is refused by a trigger that rolls back, at the commit
// button: the box asks whether to drop it. Whatever the order of the answers (Cancel, then OK at
// the next commit; OK at once; Cancel twice, then OK), the program runs on, the grid is read
// once, after the last answer, and shows the server's rows, and the next edit and commit work.
TEST_F(AutoTranOnFreeTds, ARefusedCommitAskedAgainReadsTheGridOnceAndTheNextEditWorks)
{
    const std::vector<std::vector<int>> orders{{IDCANCEL, IDOK}, {IDOK}, {IDCANCEL, IDCANCEL, IDOK}};
    for (const std::vector<int>& order : orders) {
        SCOPED_TRACE(order.size());
        runOpening(kSelect);
        backToGrid();
        typeInto(1, 1, u"z"_s);
        ASSERT_EQ(q().state(), DataSet::State::Edit);
        const qsizetype before = reads();
        DiscardAnswers answers(order);
        for (size_t press = 0; press < order.size(); ++press) {
            main->Action(u"actDBCommit"_s)->trigger();
            for (int pass = 0; pass < 3; ++pass)
                waitForInput();
        }
        EXPECT_EQ(answers.asked, int(order.size())) << answers.texts.join(u"\n--\n"_s).toStdString();
        EXPECT_EQ(q().state(), DataSet::State::Browse);
        EXPECT_EQ(reads() - before, 1) << "one read, after the last answer";
        EXPECT_EQ(column(1), (QStringList{u"a"_s, u"c"_s})) << "the server's rows";
        EXPECT_TRUE(connection().ownsTransaction());
    }
    backToGrid();
    {
        BoxAnswers answers;
        edit(1, u"d"_s);
        main->Action(u"actDBCommit"_s)->trigger();
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"d"_s}));
    EXPECT_EQ(server->transactionEvents().constLast(), u"begin"_s) << "committed, and the next one open";
}

// A title click after a write the server refused (and ended AutoTran's transaction with): the
// question whether to drop the edit is answered OK, and the sort's read is the grid's only one.
TEST_F(AutoTranOnFreeTds, ATitleClickAfterARefusedWriteReadsTheGridOnce)
{
    runOpening(kSelect);
    {
        BoxAnswers answers;
        edit(1, u"z"_s);
        ASSERT_EQ(answers.texts.size(), 1);
    }
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    const qsizetype before = server->statements().size();
    {
        DiscardAnswers answers({IDOK});
        clickTitle(window->fraData, 1);
        for (int pass = 0; pass < 3; ++pass)
            waitForInput();
        EXPECT_EQ(answers.asked, 1) << answers.texts.join(u"\n--\n"_s).toStdString();
    }
    const QStringList sent = server->statements().mid(before);
    EXPECT_EQ(std::ranges::count_if(sent, [](const QString& sql) { return sql.startsWith(kSelect); }), 1)
        << sent.join(u'\n').toStdString();
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"c"_s}));
}

// A date cell holds `0`, which the program itself refuses, still being typed, when another
// window's batch ends the transaction: nothing is written, the edit stays as typed, the box
// names it, and the program runs on.
TEST_F(AutoTranOnFreeTds, ACatchUpMeetingAValueTheProgramRefusesKeepsItTypedAndRunsOn)
{
    runOpening(kDates);
    typeInto(0, 1, u"0"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    const QString where = window->subWindow()->windowTitle();
    const QStringList told = runCaughtRollbackElsewhere();
    EXPECT_TRUE(updates().isEmpty());
    EXPECT_EQ(q().state(), DataSet::State::Edit) << "the edit stays as typed";
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.join(u'\n').contains(u"・"_s + where + u": "_s)) << told.join(u"\n--\n"_s).toStdString();
    // Esc leaves the cell editor, Esc again drops the record's edit.
    backToGrid();
    {
        BoxAnswers answers;
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        waitForInput();
    }
    EXPECT_EQ(q().state(), DataSet::State::Browse);
    EXPECT_TRUE(updates().isEmpty());
}

// AutoTran on and off (the user's BEGIN TRAN then): a ROLLBACK in a third window while the
// user types into a grid writes nothing; the edit stays typed and on screen, its grid is not
// read again, and the box names it. Once the user leaves the row it is written, and its grid
// reads the server's rows.
class RollbackElsewhereOnFreeTds : public TransactionOnFreeTds, public testing::WithParamInterface<bool> {
protected:
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = GetParam();
    }
};

TEST_P(RollbackElsewhereOnFreeTds, LeavesTheEditBeingTypedTypedAndSaysWhere)
{
    if (!GetParam())
        runBatch(kUserInsert);
    runOpening(kSelect);
    TfrmSQL* typing = typingInAnotherWindow(u"b"_s);
    const QString where = typing->subWindow()->windowTitle();
    const qsizetype readsBefore = reads();
    TfrmSQL* third = TfrmSQL::Create(*owner);
    runBatch(u"rollback"_s, third);
    QStringList told;
    {
        BoxAnswers answers;
        waitForInput();
        told = answers.texts;
    }
    EXPECT_TRUE(updates().isEmpty()) << "nothing written";
    EXPECT_EQ(typing->fraData->qryData.state(), DataSet::State::Edit);
    EXPECT_EQ(typing->fraData->qryData.field(1).asString(), u"b"_s) << "the typed text is still there";
    EXPECT_EQ(reads() - readsBefore, 1) << "only the grid without an edit read again";
    ASSERT_EQ(told.size(), 1) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(told[0].contains(u"・"_s + where + u": [dbo].[t] の1 行目の変更"_s)) << told[0].toStdString();
    EXPECT_FALSE(told[0].contains(u"書き込みました"_s)) << told[0].toStdString();
    EXPECT_FALSE(connection().transactionOpen() && !GetParam());

    // The user leaves the row: the edit is written, then its grid reads the server's rows.
    QApplication::setActiveWindow(main.get());
    typing->subWindow()->mdiArea()->setActiveSubWindow(typing->subWindow());
    typing->fraData->grdData1->setFocus();
    {
        BoxAnswers answers;
        key(Qt::Key_Down);
        waitForInput();
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    EXPECT_EQ(updates().size(), 1);
    EXPECT_EQ(reads() - readsBefore, 2);
}

INSTANTIATE_TEST_SUITE_P(AutoTran, RollbackElsewhereOnFreeTds, testing::Bool());

// A rollback button the server refuses: the edit being typed is neither written nor dropped,
// and the box tells the failure and names the edit.
class RefusedRollbackOnFreeTds : public AutoTranOnFreeTds {
protected:
    RefusedRollbackOnFreeTds() : AutoTranOnFreeTds(false, true) {}
};

TEST_F(RefusedRollbackOnFreeTds, AFailedRollbackKeepsTheEditBeingTypedAndSaysSo)
{
    runOpening(kSelect);
    backToGrid();
    typeInto(0, 1, u"b"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    QStringList told;
    {
        BoxAnswers answers;
        main->Action(u"actDBRollback"_s)->trigger();
        for (int pass = 0; pass < 2; ++pass)
            waitForInput();
        told = answers.texts;
    }
    EXPECT_TRUE(server->transactionEvents().contains(u"rollback refused"_s)) << server->transactionEvents().join(u' ').toStdString();
    EXPECT_TRUE(updates().isEmpty()) << "nothing written";
    EXPECT_EQ(q().state(), DataSet::State::Edit) << "nor dropped";
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told[0].contains(kRollbackRefused)) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(u"1 行目の変更"_s)) << told[0].toStdString();
}

// `commit; commit`: the first COMMIT ends the transaction, the second fails. The program cannot
// know whether work was rolled back: the box says it may have been, never that it was.
void expectTwoCommitsToldAsAPossibleRollback(TfrmObject& owner)
{
    TfrmSQL* other = TfrmSQL::Create(owner);
    other->fraMemo->txtSQL->setText(kTwoCommits);
    BoxAnswers answers;
    other->actExecExecute();
    for (int pass = 0; pass < 2; ++pass) {
        QEventLoop loop;
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                         [&loop] { loop.quit(); });
        loop.exec();
    }
    const QStringList ended = answers.texts.filter(u"トランザクションが終了しました"_s);
    ASSERT_EQ(ended.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(ended[0].contains(u"ロールバックされた可能性があります"_s)) << ended[0].toStdString();
    EXPECT_FALSE(answers.texts.join(u'\n').contains(kCertainEnd)) << answers.texts.join(u"\n--\n"_s).toStdString();
}

TEST_F(AutoTranOnFreeTds, ABatchThatFailedAfterEndingTheTransactionIsToldAsAPossibleRollback)
{
    runOpening(kSelect);
    expectTwoCommitsToldAsAPossibleRollback(*owner);
    EXPECT_TRUE(connection().ownsTransaction());
}

// The same without AutoTran, where the batch's first COMMIT ends the user's own BEGIN TRAN.
TEST_F(TransactionOnFreeTds, ABatchThatFailedAfterEndingTheUsersTransactionIsToldAsAPossibleRollback)
{
    runBatch(kUserInsert);
    ASSERT_TRUE(connection().transactionOpen());
    expectTwoCommitsToldAsAPossibleRollback(*owner);
    EXPECT_FALSE(connection().transactionOpen());
}

// A write the server refuses and rolls back with AutoTran's transaction leaves the edit as
// typed; once the user drops it, the grid reads the server's rows again with the rows in the
// order the user saw and the same record and column current, so the next keys edit that row.
class ReorderingOnFreeTds : public AutoTranOnFreeTds {
protected:
    ReorderingOnFreeTds() : AutoTranOnFreeTds(true) {}
};

TEST_F(ReorderingOnFreeTds, AReadAfterARefusedWriteKeepsTheOrderAndTheCurrentCell)
{
    runOpening(kSelect);
    edit(0, u"b"_s);
    {
        BoxAnswers answers;
        edit(1, u"z"_s);
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(kTriggerText)) << answers.texts[0].toStdString();
        waitForInput();
        // The accepted edit the end took back cannot be typed again while the grid holds the
        // refused one: it is named with what was typed.
        ASSERT_EQ(answers.texts.size(), 2);
        EXPECT_FALSE(answers.texts[1].contains(kTriggerText)) << "the refusal is not sent and told again";
        EXPECT_TRUE(answers.texts[1].contains(u"[dbo].[t] の1 行目の変更\n　その結果では別の変更を入力中"_s))
            << answers.texts[1].toStdString();
        EXPECT_TRUE(answers.texts[1].contains(u"\n　変更前の値: id = 1, a = a\n　入力した値: a = b"_s))
            << answers.texts[1].toStdString();
    }
    EXPECT_EQ(q().state(), DataSet::State::Edit) << "the refused edit stays as typed";
    {
        BoxAnswers answers;
        dropRefusedEdit();
        waitForInput();
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    EXPECT_EQ(column(0), (QStringList{u"1"_s, u"3"_s})) << "the order the user saw";
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"c"_s})) << "the server's rows";
    EXPECT_EQ(q().recNo(), 2);
    EXPECT_EQ(grid()->SelectedIndex(), 1);
    {
        BoxAnswers answers;
        QTest::keyClicks(QApplication::focusWidget(), u"d"_s);
        key(Qt::Key_Down);
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"d"_s}));
}

// The user's ROLLBACK in another SQL window ends AutoTran's transaction; the grid read again
// fails on a dropped table and the server ends AutoTran's next transaction with that error. The
// failed re-read is told once: the program does not go on ending and re-reading for ever.
TEST_F(AutoTranOnFreeTds, AReReadThatEndsTheNextTransactionIsToldOnce)
{
    runOpening(kGone);
    TfrmSQL* other = TfrmSQL::Create(*owner);
    ASSERT_NE(other, nullptr);
    other->fraMemo->txtSQL->setText(u"rollback"_s);
    BoxAnswers answers;
    other->actExecExecute();
    for (int pass = 0; pass < 4; ++pass)
        waitForInput();
    const QStringList reread = answers.texts.filter(kGoneText);
    ASSERT_EQ(reread.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(reread[0].contains(u"読み直せませんでした"_s)) << reread[0].toStdString();
}

// The rollback command ends what the server holds and every grid of the connection shows the
// server's value again; closing the connection window commits AutoTran's transaction and says so.
TEST_F(AutoTranOnFreeTds, ARollbackShowsTheServersValueAndAClosedWindowSaysWhatItCommitted)
{
    runOpening(kSelect);
    edit(0, u"b"_s);
    ASSERT_EQ(column(1), (QStringList{u"b"_s, u"c"_s}));
    main->Action(u"actDBRollback"_s)->trigger();
    EXPECT_EQ(column(1), (QStringList{u"a"_s, u"c"_s}));
    EXPECT_EQ(main->MessageText(), TransactionEndedText(label(), false) + NextTransactionText());
    EXPECT_TRUE(connection().ownsTransaction());
    const QString committed = TransactionEndedText(label(), true);
    const qsizetype before = server->transactionEvents().size();
    {
        BoxAnswers answers{{IDOK}};
        ownerFrame()->close();
        ASSERT_EQ(answers.texts.size(), 1) << "AutoTran's work is not committed without a word";
        EXPECT_TRUE(answers.texts[0].contains(u"切断する前に、その作業をコミットします。"_s))
            << answers.texts[0].toStdString();
    }
    owner = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main->MessageText(), committed);
    const QStringList closing = server->transactionEvents().mid(before);
    ASSERT_FALSE(closing.isEmpty());
    EXPECT_EQ(closing.first(), u"commit"_s);
}

// ファイル→終了 with a grid edit pending in AutoTran's transaction: the box says the commit
// before anything is sent or closed; Cancel keeps the program and the edit for a rollback, OK
// commits it as the program goes.
TEST_F(AutoTranOnFreeTds, ExitWithAPendingEditSaysItCommitsBeforeAnyWindowGoes)
{
    runOpening(kSelect);
    edit(0, u"b"_s);
    ASSERT_EQ(column(1), (QStringList{u"b"_s, u"c"_s}));
    const qsizetype before = server->transactionEvents().size();
    {
        BoxAnswers answers{{IDCANCEL}};
        main->Action(u"actFileExit"_s)->trigger();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(label())) << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"コミットします"_s)) << answers.texts[0].toStdString();
    }
    EXPECT_TRUE(main->isVisible());
    ASSERT_TRUE(window);
    EXPECT_EQ(server->transactionEvents().size(), before) << "nothing ended";
    EXPECT_EQ(connection().serverTransaction().count, 1);
    {
        BoxAnswers answers{{IDOK}};
        main->Action(u"actFileExit"_s)->trigger();
        EXPECT_EQ(answers.texts.size(), 1);
    }
    owner = nullptr;
    EXPECT_FALSE(main->isVisible());
    const QStringList closing = server->transactionEvents().mid(before);
    ASSERT_FALSE(closing.isEmpty());
    EXPECT_EQ(closing.first(), u"commit"_s);
}

// AutoTran on and the user's BEGIN TRAN inside its transaction (@@TRANCOUNT 2): switching the
// option off in the options dialog asks first; "no" sends nothing and keeps the option on,
// "yes" commits both levels.
TEST_F(AutoTranOnFreeTds, SwitchingAutoTranOffAsksBeforeTheUsersTransactionIsCommitted)
{
    runBatch(kUserInsertInAutoTran);
    ASSERT_EQ(connection().serverTransaction().count, 2);
    const auto switchOff = [this](int answer) {
        BoxAnswers answers{{answer}};
        whenModal<TfrmOption>([](TfrmOption& w) {
            namedChild<QCheckBox>(w, u"chkAutoTran"_s)->setChecked(false);
            w.btnOk()->click();
        });
        EXPECT_TRUE(TfrmOption::ShowWindow(*main));
        return answers.texts;
    };
    const qsizetype before = server->transactionEvents().size();
    const QStringList no = switchOff(IDNO);
    ASSERT_EQ(no.size(), 1);
    EXPECT_TRUE(no[0].contains(u"ネスト 1 段"_s)) << no[0].toStdString();
    EXPECT_TRUE(Option.AutoTran);
    EXPECT_EQ(server->transactionEvents().mid(before), QStringList()) << "nothing committed";
    EXPECT_EQ(connection().serverTransaction().count, 2);
    EXPECT_EQ(switchOff(IDYES).size(), 1);
    EXPECT_FALSE(Option.AutoTran);
    EXPECT_EQ(connection().serverTransaction().count, 0);
    EXPECT_EQ(main->MessageText(), TransactionEndedText(label(), true));
}

// Closing the SQL window leaves the user's open transaction with the connection and says so;
// closing the connection window asks: Cancel keeps it open, Yes commits it, never a silent
// rollback.
TEST_F(TransactionOnFreeTds, ClosingWithTheUsersOpenTransactionSaysSoAndAsks)
{
    runBatch(kUserInsert);
    {
        BoxAnswers answers;
        window->subWindow()->close();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(u"@@TRANCOUNT = 1"_s)) << answers.texts[0].toStdString();
    }
    EXPECT_TRUE(enabled(u"actDBCommit"_s));
    QPointer<QMdiSubWindow> frame = ownerFrame();
    ASSERT_TRUE(frame);
    {
        BoxAnswers answers{{IDCANCEL}};
        frame->close();
        ASSERT_EQ(answers.texts.size(), 1);
        EXPECT_TRUE(answers.texts[0].contains(u"コミットしますか"_s)) << answers.texts[0].toStdString();
    }
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isVisible()) << "Cancel keeps the connection";
    EXPECT_EQ(connection().serverTransaction().count, 1);
    const QString committed = TransactionEndedText(label(), true);
    {
        BoxAnswers answers{{IDYES}};
        frame->close();
        EXPECT_EQ(answers.texts.size(), 1);
    }
    owner = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(server->transactionEvents(), (QStringList{u"begin"_s, u"commit"_s}));
    EXPECT_EQ(main->MessageText(), committed) << "the user sees what the answer committed";
}

// AutoTran on and a SQL window showing rows: ファイル→終了 and データベース切断 ask about
// AutoTran's work; Cancel sends nothing, and the grid goes on showing its rows and runs again.
TEST_F(AutoTranOnFreeTds, ACancelledExitOrDisconnectKeepsTheGridShowingAndRunningItsRows)
{
    runOpening(kSelect);
    const QStringList rows = shown();
    ASSERT_EQ(rows.size(), 3) << rows.join(u'\n').toStdString();
    const struct {
        const char* why;
        QString action;
        QString asked;
    } roads[] = {
        {"exit", u"actFileExit"_s, u"終了する前に、その作業をコミットします。"_s},
        {"disconnect", u"actDBLogoff"_s, u"切断する前に、その作業をコミットします。"_s},
    };
    QPointer<TfrmObject> alive(owner);
    for (const auto& road : roads) {
        SCOPED_TRACE(road.why);
        const qsizetype sent = server->statements().size();
        const qsizetype events = server->transactionEvents().size();
        {
            BoxAnswers answers{{IDCANCEL}};
            main->Action(road.action)->trigger();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!alive)
                owner = nullptr;
            ASSERT_EQ(answers.texts.size(), 1);
            EXPECT_TRUE(answers.texts[0].contains(road.asked)) << answers.texts[0].toStdString();
        }
        ASSERT_TRUE(window);
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(server->statements().mid(sent), QStringList()) << "nothing sent";
        EXPECT_EQ(server->transactionEvents().mid(events), QStringList());
        EXPECT_TRUE(connection().ownsTransaction());
        EXPECT_EQ(grid()->dataSet(), &q());
        EXPECT_EQ(shown(), rows) << "the rows stay shown";
        const qsizetype before = reads();
        EXPECT_EQ(pressF5(), QStringList());
        EXPECT_EQ(reads(), before + 1);
        EXPECT_EQ(shown(), rows) << "and F5 shows them again";
    }
}

// Two connections with AutoTran: the first also holds the user's BEGIN TRAN (@@TRANCOUNT 2),
// the second AutoTran's work. At ファイル→終了 every box comes before anything ends: はい at
// the first and キャンセル at the second send nothing to either server and keep both
// transactions; はい and OK then commit both once both are answered.
TEST_F(AutoTranOnFreeTds, ExitAsksEveryConnectionBeforeEndingAnyAndACancelEndsNothing)
{
    runBatch(kUserInsertInAutoTran);
    ASSERT_EQ(connection().serverTransaction().count, 2);
    TdsTestServer secondServer(file.path());
    ASSERT_TRUE(secondServer.running()) << secondServer.error().toStdString();
    QPointer<TfrmObject> second = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s,
                                                     secondServer.serverName(), secondServer.connection());
    ASSERT_TRUE(second);
    ::Connection& secondConnection = second->dmSQLServer()->Connection();
    ASSERT_TRUE(secondConnection.ownsTransaction());
    const QString secondLabel = second->GetConnectInfo(QString(), QString(), true);
    const auto sentTo = [](const TdsTestServer& s) { return s.statements() + s.transactionEvents(); };
    const QStringList firstBefore = sentTo(*server);
    const QStringList secondBefore = sentTo(secondServer);
    const qsizetype firstEvents = server->transactionEvents().size();
    const qsizetype secondEvents = secondServer.transactionEvents().size();
    {
        BoxAnswers answers{{IDYES, IDCANCEL}};
        main->Action(u"actFileExit"_s)->trigger();
        ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(u'\n').toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"@@TRANCOUNT = 2"_s)) << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[1].contains(secondLabel)) << answers.texts[1].toStdString();
    }
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(sentTo(*server), firstBefore) << "nothing ended on the first connection";
    EXPECT_EQ(sentTo(secondServer), secondBefore) << "nor on the second";
    EXPECT_EQ(connection().serverTransaction().count, 2) << "the user's work and AutoTran's are still open";
    EXPECT_TRUE(connection().ownsTransaction());
    EXPECT_TRUE(secondConnection.ownsTransaction());
    EXPECT_EQ(secondConnection.serverTransaction().count, 1);
    EXPECT_TRUE(enabled(u"actDBCommit"_s));

    {
        BoxAnswers answers{{IDYES, IDOK}};
        main->Action(u"actFileExit"_s)->trigger();
        EXPECT_EQ(answers.texts.size(), 2);
    }
    owner = nullptr;
    EXPECT_FALSE(main->isVisible());
    const QStringList firstEnd = server->transactionEvents().mid(firstEvents);
    const QStringList secondEnd = secondServer.transactionEvents().mid(secondEvents);
    EXPECT_EQ(firstEnd.mid(0, 2), (QStringList{u"commit level"_s, u"commit"_s})) << "the user's level, then AutoTran's";
    ASSERT_FALSE(secondEnd.isEmpty());
    EXPECT_EQ(secondEnd.first(), u"commit"_s);
}

// AutoTran off, the user's BEGIN TRAN open from another window, and in the test's window the
// user types z into the second row (the update trigger rolls back) and stays in the cell. Exit,
// log-off and the window's own close each ask first and name the edit: Cancel sends nothing
// and leaves the edit typed and the user's transaction open; the answer to write meets the
// refusal, which stops the close and is told with what the server holds then.
TEST_F(TransactionOnFreeTds, ExitLogOffAndAWindowsCloseAskBeforeWritingTheEditBeingTyped)
{
    const struct {
        const char* why;
        std::function<void()> close;
    } roads[] = {
        {"exit", [this] { main->Action(u"actFileExit"_s)->trigger(); }},
        {"log-off", [this] { main->Action(u"actDBLogoff"_s)->trigger(); }},
        {"the window's close", [this] { window->subWindow()->close(); }},
    };
    runOpening(kSelect);
    QPointer<TfrmSQL> other = TfrmSQL::Create(*owner);
    QPointer<TfrmObject> alive(owner);
    const auto closeWith = [&](const auto& road, std::vector<int> answers) {
        BoxAnswers boxes{std::move(answers)};
        road.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return boxes.texts;
    };
    const auto stillRunning = [&] {
        EXPECT_TRUE(main->isVisible());
        EXPECT_TRUE(alive && window && other) << "every window stays";
        EXPECT_EQ(q().state(), DataSet::State::Edit) << "the edit stays typed";
        EXPECT_EQ(q().field(1).asString(), u"z"_s);
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.why);
        ASSERT_TRUE(alive && window && other);
        runBatch(kUserInsert, other);
        ASSERT_EQ(connection().serverTransaction().count, 1);
        backToGrid();
        typeInto(1, 1, u"z"_s);
        ASSERT_EQ(q().state(), DataSet::State::Edit);
        const QStringList sent = server->statements();
        const QStringList events = server->transactionEvents();

        QStringList told = closeWith(road, {IDCANCEL});
        ASSERT_EQ(told.size(), 1) << told.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(told[0].contains(u"2 行目の変更"_s)) << "the question names the edit: " << told[0].toStdString();
        stillRunning();
        EXPECT_EQ(server->statements(), sent) << "nothing sent";
        EXPECT_EQ(server->transactionEvents(), events);
        EXPECT_EQ(connection().serverTransaction().count, 1) << "the user's transaction is open";

        told = closeWith(road, {IDYES});
        ASSERT_EQ(told.size(), 2) << told.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(told[1].contains(kTriggerText)) << told[1].toStdString();
        EXPECT_TRUE(told[1].contains(u"中止しました"_s)) << told[1].toStdString();
        EXPECT_TRUE(told[1].contains(u"@@TRANCOUNT = 0"_s)) << "what the server holds: " << told[1].toStdString();
        stillRunning();
        EXPECT_EQ(server->statements().mid(sent.size()).filter(u"UPDATE"_s).size(), 1);
        EXPECT_FALSE(server->transactionEvents().mid(events.size()).contains(u"commit"_s)) << "nothing committed";
        {
            BoxAnswers later;
            waitForInput();
            dropRefusedEdit();
            waitForInput();
        }
    }
}

// AutoTran on and an edit being typed: the exit box names it beside AutoTran's commit and asks
// whether to write it; はい writes it once answered, then the close commits it with the rest.
TEST_F(AutoTranOnFreeTds, ExitWritesTheEditBeingTypedOnlyOnceAnsweredAndCommitsIt)
{
    runOpening(kSelect);
    typeInto(0, 1, u"b"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    const qsizetype before = qsizetype(server->requests().size());
    {
        BoxAnswers answers{{IDYES}};
        main->Action(u"actFileExit"_s)->trigger();
        ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"その作業をコミットします"_s)) << answers.texts[0].toStdString();
        EXPECT_TRUE(answers.texts[0].contains(u"1 行目の変更"_s)) << answers.texts[0].toStdString();
    }
    owner = nullptr;
    EXPECT_FALSE(main->isVisible());
    const qsizetype update = requestIndex(isUpdate);
    const qsizetype committed = requestIndex([](const QJsonObject& r) {
        return r.value(u"kind"_s) == u"tran"_s && r.value(u"event"_s) == u"commit"_s;
    });
    EXPECT_GE(update, before) << "written once answered";
    EXPECT_GT(committed, update) << "and committed with the rest";
}

// AutoTran on, a grid edit posted in its transaction, then the user's BEGIN TRAN inside it
// (@@TRANCOUNT 2), and an edit being typed: the exit box names the edit and says that いいえ
// rolls back AutoTran's work as well; いいえ drops the edit unsent and rolls everything back as
// the program ends.
TEST_F(AutoTranOnFreeTds, ExitsNoSaysItAlsoRollsBackAutoTransWorkAndDropsTheEditBeingTyped)
{
    runOpening(kSelect);
    edit(0, u"b"_s);
    runBatch(kUserInsertInAutoTran, TfrmSQL::Create(*owner));
    ASSERT_EQ(connection().serverTransaction().count, 2);
    backToGrid();
    typeInto(1, 1, u"d"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    const qsizetype written = updates().size();
    const qsizetype events = server->transactionEvents().size();
    {
        BoxAnswers answers{{IDNO}};
        main->Action(u"actFileExit"_s)->trigger();
        ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
        const QString& asked = answers.texts[0];
        EXPECT_TRUE(asked.contains(u"@@TRANCOUNT = 2"_s)) << asked.toStdString();
        EXPECT_TRUE(asked.contains(u"2 行目の変更"_s)) << asked.toStdString();
        EXPECT_TRUE(asked.contains(u"自動で開始したトランザクションの作業もロールバックします"_s)) << asked.toStdString();
    }
    owner = nullptr;
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(updates().size(), written) << "the edit being typed is dropped, never written";
    const QStringList end = server->transactionEvents().mid(events);
    EXPECT_FALSE(end.contains(u"commit"_s)) << end.join(u' ').toStdString();
    EXPECT_TRUE(end.contains(u"rollback"_s)) << end.join(u' ').toStdString();
}

// AutoTran on. Two SQL windows of the connection each hold an edit being typed: d in the
// first row of one, z in the second row of the other, whose update trigger rolls back. Exit
// はい writes them in the windows' order. Where d goes first, the trigger's rollback takes it
// back: d is typed again in its grid over the server's row, and the box names it beside the
// refused edit; where z goes first, d is never written. Either way the program runs on,
// nothing is committed, both edits stay typed, the box tells the server's state at the end
// (not AutoTran's next transaction), and once the refused edit is dropped the commit button
// writes d and commits it.
class ExitRefusedOnFreeTds : public AutoTranOnFreeTds, public testing::WithParamInterface<bool> {};

TEST_P(ExitRefusedOnFreeTds, TypesTheEditsTheEndTookBackAgainAndNamesThem)
{
    const bool writtenFirst = GetParam();
    runOpening(kSelect);
    TfrmSQL* other = typingInAnotherWindow(writtenFirst ? u"z"_s : u"d"_s, writtenFirst ? 1 : 0);
    backToGrid();
    typeInto(writtenFirst ? 0 : 1, 1, writtenFirst ? u"d"_s : u"z"_s);
    TfrmSQL* written = writtenFirst ? window.data() : other;
    TfrmSQL* refused = writtenFirst ? other : window.data();
    ASSERT_EQ(written->fraData->qryData.state(), DataSet::State::Edit);
    const QString writtenName = u"・"_s + written->subWindow()->windowTitle() + u": [dbo].[t] の1 行目の変更"_s;
    const QString refusedName = u"・"_s + refused->subWindow()->windowTitle() + u": [dbo].[t] の2 行目の変更"_s;
    const qsizetype events = server->transactionEvents().size();
    const QStringList told = exitAnsweredYes();
    ASSERT_TRUE(main->isVisible());
    EXPECT_EQ(updates().size(), writtenFirst ? 2 : 1);
    EXPECT_FALSE(server->transactionEvents().mid(events).contains(u"commit"_s)) << "nothing committed";
    for (TfrmSQL* w : {written, refused}) {
        SCOPED_TRACE(w == written ? "the edit written first" : "the refused edit");
        const Query& data = w->fraData->qryData;
        EXPECT_EQ(data.state(), DataSet::State::Edit) << "typed";
        EXPECT_EQ(w->fraData->qryData.field(1).asString(), w == written ? u"d"_s : u"z"_s);
        const QAbstractItemModel* shownRows = w->fraData->grdData1->model();
        EXPECT_EQ(shownRows->index(w == written ? 0 : 1, 1).data().toString(), w == written ? u"d"_s : u"z"_s)
            << "and the grid shows it";
        EXPECT_EQ(data.cellText(0, 1), u"a"_s) << "the rows show what the server holds";
        EXPECT_EQ(data.cellText(1, 1), u"c"_s);
    }
    // Where d was never written its grid still waits to be read, and the end's catch-up says so.
    ASSERT_EQ(told.size(), writtenFirst ? 2 : 3) << told.join(u"\n--\n"_s).toStdString();
    const QString& box = told[1];
    EXPECT_TRUE(box.contains(kTriggerText)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"終了を中止しました"_s)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"書き込めなかった変更 (入力したまま残っています):\n"_s + refusedName)) << box.toStdString();
    EXPECT_TRUE(box.contains(writtenFirst ? u"入力したままの状態に戻しました):\n"_s + writtenName
                                          : u"まだ書き込んでいない変更 (入力したまま残っています):\n"_s + writtenName))
        << box.toStdString();
    EXPECT_TRUE(box.contains(u"(@@TRANCOUNT = 0)"_s)) << box.toStdString();
    EXPECT_FALSE(box.contains(u"自動で開始したトランザクションです"_s)) << box.toStdString();

    QApplication::setActiveWindow(main.get());
    refused->subWindow()->mdiArea()->setActiveSubWindow(refused->subWindow());
    refused->fraData->grdData1->setFocus();
    {
        BoxAnswers answers;
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        waitForInput();
        main->Action(u"actDBCommit"_s)->trigger();
        waitForInput();
        EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u"\n--\n"_s).toStdString();
    }
    EXPECT_EQ(written->fraData->qryData.state(), DataSet::State::Browse);
    const auto writesOfD = std::ranges::count_if(server->requests(), [](const QJsonObject& r) {
        // sp_executesql's statement and declarations come first.
        return isUpdate(r) && r.value(u"params"_s).toArray().at(2).toObject().value(u"value"_s) == u"d"_s;
    });
    EXPECT_EQ(writesOfD, writtenFirst ? 2 : 1) << "d written as typed";
    EXPECT_TRUE(server->transactionEvents().mid(events).contains(u"commit"_s));
}

INSTANTIATE_TEST_SUITE_P(WrittenFirst, ExitRefusedOnFreeTds, testing::Bool());

// The same with a new record written first: the end takes the insert back, and the record is
// a new one being typed again, holding what the user typed, over the server's rows.
TEST_F(AutoTranOnFreeTds, ExitMeetingARefusalTypesANewRecordTheEndTookBackAgain)
{
    runOpening(kSelect);
    TfrmSQL* other = typingInAnotherWindow(u"z"_s, 1);
    backToGrid();
    window->fraData->btnIns->trigger();
    const int inserted = q().insertPosition();
    ASSERT_GE(inserted, 0);
    typeInto(inserted, 0, u"2"_s);
    key(Qt::Key_Return);
    typeInto(inserted, 1, u"b"_s);
    ASSERT_EQ(q().state(), DataSet::State::Insert);
    const QStringList told = exitAnsweredYes();
    ASSERT_TRUE(main->isVisible());
    EXPECT_EQ(server->statements().filter(u"INSERT INTO [dbo].[t]"_s).size(), 1) << "written once";
    EXPECT_EQ(q().state(), DataSet::State::Insert) << "a new record again";
    EXPECT_EQ(q().field(0).asString(), u"2"_s);
    EXPECT_EQ(q().field(1).asString(), u"b"_s);
    EXPECT_EQ(column(0), (QStringList{u"1"_s, u"3"_s})) << "the server's rows, without the insert";
    EXPECT_EQ(other->fraData->qryData.state(), DataSet::State::Edit);
    ASSERT_EQ(told.size(), 2) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(told[1].contains(u"入力したままの状態に戻しました):\n・"_s + window->subWindow()->windowTitle()
                                 + u": [dbo].[t] の新しい行の追加"_s))
        << told[1].toStdString();
}

// AutoTran on. The commit button posts the edits being typed before it commits: d in the first
// row of one window is written, then z in the second row of another is refused by the trigger,
// whose rollback ends the transaction. Whether the user drops z at the question (OK) or stays
// with it (Cancel), nothing is committed, d is typed again over the server's row, and a box
// names it.
class CommitRefusedOnFreeTds : public AutoTranOnFreeTds, public testing::WithParamInterface<int> {};

TEST_P(CommitRefusedOnFreeTds, TypesTheEditTheEndTookBackAgainAndCommitsNothing)
{
    runOpening(kSelect);
    TfrmSQL* other = typingInAnotherWindow(u"z"_s, 1);
    backToGrid();
    typeInto(0, 1, u"d"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    const QString where = u"・"_s + window->subWindow()->windowTitle() + u": [dbo].[t] の1 行目の変更"_s;
    const qsizetype events = server->transactionEvents().size();
    QStringList told;
    {
        DiscardAnswers answers({GetParam()});
        main->Action(u"actDBCommit"_s)->trigger();
        for (int pass = 0; pass < 2; ++pass)
            waitForInput();
        EXPECT_EQ(answers.asked, 1);
        told = answers.texts;
    }
    EXPECT_FALSE(server->transactionEvents().mid(events).contains(u"commit"_s)) << "nothing committed";
    EXPECT_EQ(q().state(), DataSet::State::Edit) << "d is typed again";
    EXPECT_EQ(q().field(1).asString(), u"d"_s);
    EXPECT_EQ(q().cellText(0, 1), u"a"_s) << "over the server's row";
    EXPECT_EQ(other->fraData->qryData.state(), GetParam() == IDOK ? DataSet::State::Browse : DataSet::State::Edit);
    const QStringList named = told.filter(u"入力したままの状態に戻しました:\n"_s + where);
    EXPECT_EQ(named.size(), 1) << told.join(u"\n--\n"_s).toStdString();
}

INSTANTIATE_TEST_SUITE_P(DropOrKeepTheRefusedEdit, CommitRefusedOnFreeTds, testing::Values(int(IDOK), int(IDCANCEL)));

// AutoTran on, an edit being typed, and the connection lost under another window's batch (the
// server went away). Exit says the connection is lost and offers neither to write nor to
// commit: Cancel keeps the program and the edit typed; OK ends the program, sending nothing.
TEST_F(AutoTranOnFreeTds, ExitOnALostConnectionSaysSoAndOffersOnlyToGo)
{
    runOpening(kSelect);
    TfrmSQL* other = TfrmSQL::Create(*owner);
    other->fraMemo->txtSQL->setText(kLinkLost);
    {
        BoxAnswers answers;
        other->actExecExecute();
        waitForInput();
        ASSERT_FALSE(answers.texts.isEmpty()) << "the batch's failure is told";
    }
    backToGrid();
    typeInto(0, 1, u"b"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    for (const int answer : {int(IDCANCEL), int(IDOK)}) {
        SCOPED_TRACE(answer);
        BoxAnswers answers{{answer}};
        main->Action(u"actFileExit"_s)->trigger();
        ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
        const QString& asked = answers.texts[0];
        EXPECT_TRUE(asked.contains(u"への接続が失われています"_s)) << asked.toStdString();
        EXPECT_TRUE(asked.contains(u"1 行目の変更"_s)) << "the edit it cannot write: " << asked.toStdString();
        EXPECT_FALSE(asked.contains(u"コミットして"_s)) << asked.toStdString();
        EXPECT_FALSE(asked.contains(u"書き込んで"_s)) << asked.toStdString();
        if (answer == IDCANCEL) {
            EXPECT_TRUE(main->isVisible());
            EXPECT_EQ(q().state(), DataSet::State::Edit);
        }
    }
    owner = nullptr;
    EXPECT_FALSE(main->isVisible());
    EXPECT_TRUE(updates().isEmpty());
}

} // namespace

} // namespace fsql_transaction_test
