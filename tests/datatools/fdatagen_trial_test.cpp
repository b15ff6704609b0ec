// The generator's trial run through the window on the scripted session: the check and the
// question, parent mode stopping at a hundred rows in the middle of a parent and Esc inserting
// what was prepared, update mode on a table with an identity key and a rowversion column, the
// Azure copy made from the catalog, the copy dropped after every failure (undone with the
// trial's savepoint inside an open transaction), and the open work left as it was.
#include "controls/qvcomctrls.h"
#include "controls/qvdbgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_trial_build.h"
#include "datatools/fdatagen_window_fakes_test.h"
#include "operations/operations_fakes_test.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain_edit_model.h"
#include "support/msgboxrecorder.h"

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace fdatagen_trial_test {

using namespace Qt::StringLiterals;

namespace {

// A fixed time makes the copy's name known beforehand: each one here ends in 1215230405.
const QDateTime kNow(QDate(2026, 12, 15), QTime(23, 4, 5));

QJsonArray intColumns(const QStringList& names)
{
    QJsonArray out;
    for (const QString& n : names)
        out << QJsonObject{{u"name"_s, n}, {u"type"_s, u"int"_s}};
    return out;
}

// Answered by the query's id and not by its text, because the generated statement differs with the
// mode and the table. The id also lets executions() find these calls.
const QJsonObject kInserted{{u"id"_s, u"datagen.exec"_s}, {u"rowsAffected"_s, 1}};

// The copy's statements from its look-up to its drop; `more` answers what the mode sends.
QJsonArray copyAnswers(const QString& table, const QJsonArray& more, const QJsonObject& shown,
                       const QJsonObject& exec = kInserted)
{
    const QString copy = u"[dbo].[datagen_"_s + table + u"1215230405]"_s;
    // The answer 0 says that no such table exists, so the trial can take the first name without a
    // numbered ending.
    QJsonArray out{dataGenSelectAnswer(u"select case when object_id(N'"_s + copy + u"') is null then 0 else 1 end"_s, 0),
                   QJsonObject{{u"sql"_s, u"select top (0) * into "_s + copy + u" from [dbo].["_s + table + u']'}}};
    for (const QJsonValue& v : more)
        out << v;
    // Callers give only the columns and rows of the result; the statement that reads the copy is
    // filled in here, where the copy's name is known.
    QJsonObject show = shown;
    show.insert(u"sql"_s, u"select * from "_s + copy);
    // The drop stays the last element: the test of a copy that cannot be dropped replaces the last
    // answer with an error.
    out << exec << show
        << QJsonObject{{u"sql"_s, u"drop table "_s + copy}};
    return out;
}

// Collects the generated inserts or updates in the order sent. The pointers lead into the script's
// own list of calls, and the list grows with each trial, so a test asks again after another run
// instead of keeping an old result.
std::vector<const ScriptedCall*> executions(const ScriptedBackEnd& script)
{
    std::vector<const ScriptedCall*> out;
    for (const ScriptedCall& call : script.calls())
        if (call.queryId == u"datagen.exec"_s)
            out.push_back(&call);
    return out;
}

// Answers the query for the parent table with keys 1 to count, so that a parent's place in the
// order is also its key: the 34th parent has id 34.
QJsonObject parentRows(int count)
{
    QJsonArray rows;
    for (int id = 1; id <= count; ++id)
        rows << QJsonArray{id, u"order %1"_s.arg(id)};
    return {{u"id"_s, u"datagen.master"_s},
            {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                                      QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
            {u"rows"_s, rows}};
}

// Opens the generator for dbo.<table> with the trial's clock fixed, every box answered (Yes
// to a question) and the first activation done, and runs the test's steps on it.
void withWindow(TfrmObject& owner, const QString& table,
                const std::function<void(TfrmDataGenerate&, AnsweringBoxes&)>& steps)
{
    // The steps run inside ShowWindow. If it returned without reaching the runner, no expectation
    // in them would be checked and the test would pass emptily; the flag catches that.
    bool ran = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        AnsweringBoxes boxes;
        // The clock is set before any step can start a trial, since the copy's name is built from
        // it.
        w.SetClock([] { return kNow; });
        w.FormActivate();
        ran = true;
        steps(w, boxes);
    });
    TfrmDataGenerate::ShowWindow(owner, u"Sales"_s, u"dbo"_s, table);
    EXPECT_TRUE(ran);
}

} // namespace

// A value still being typed is not part of the trial's check, and answering No must leave no
// trace, neither in the settings file nor on the server.
TEST_F(DataGenWindow, TheTrialChecksWithoutTheEditInProgressAndNoEndsItWithNothingSaved)
{
    // Only the probe answers are given, since a trial refused at the question needs no statements
    // for a copy.
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, dataGenProbeAnswers());
    ASSERT_NE(owner, nullptr);
    bool ran = false;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;   // answers No
        // Keyboard focus needs a window that is really shown and active, so this test shows it
        // itself instead of using withWindow.
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.FormActivate();
        w.txtCount->setText(u"5"_s);
        w.lstColumn->selectOnly(2);   // name nvarchar(40), random text
        QApplication::setActiveWindow(&w);
        w.txtStrDigit->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), w.txtStrDigit);
        // The text is typed and the focus stays in the box, so the edit is still open when the
        // trial starts. Setting the text directly would not make the same situation.
        QTest::keyClicks(w.txtStrDigit, u"50"_s);
        // The handler is called directly, because a real click could move the focus and end the
        // edit first.
        w.btnTestClick();
        // Set after the click, so a failed ASSERT above, which leaves only this lambda, also shows
        // up as a runner that did not finish.
        ran = true;
        // the run command would refuse 50 characters for the column; the trial has not seen them
        EXPECT_EQ(boxes.texts(), QStringList{u"データ生成のテストを行い、生成されるデータを表示します。\n"
                                             u"(実際にテーブルにはデータは生成されません。)よろしいですか？"_s});
        EXPECT_FALSE(QFileInfo::exists(w.SettingsPath())) << "No: nothing saved";
        EXPECT_EQ(dataGenCallsOf(*script, u"datagen_"_s), 0);
        w.hide();
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(ran);
}

// Both modes must clean up in the same way when the first insert fails, but they report
// differently: normal mode lets the DbError through, while parent mode shows it and then throws
// SilentAbort, which tells callers that the user has already been informed.
TEST_F(DataGenWindow, AFailingInsertEndsTheTrialWithTheCopyDroppedAndNothingShown)
{
    // Carries the same id as kInserted and takes its place in copyAnswers, so each generated
    // insert is refused.
    const QJsonObject refused{{u"id"_s, u"datagen.exec"_s},
                              {u"error"_s, QJsonObject{{u"number"_s, 547}, {u"message"_s, u"The INSERT conflicted."_s}}}};
    struct Case {
        const char* why;
        QString fixture;
        QString table;
        QJsonArray more;
        bool parent;
    };
    // The extra answers follow the mode: the normal case needs the probe's, the parent case two
    // parent rows to generate lines for.
    const Case cases[] = {
        {"normal: the error goes on to the caller", u"fdatagen-ten.json"_s, u"items"_s, dataGenProbeAnswers(), false},
        {"parent: what failed and the server's text in an error box, then silence", u"fdatagen-lines.json"_s,
         u"lines"_s, {parentRows(2)}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QJsonArray answers = c.more;
        for (const QJsonValue& v : copyAnswers(c.table, {}, {}, refused))
            answers << v;
        TfrmObject* owner = open(c.fixture, answers);
        ASSERT_NE(owner, nullptr);
        withWindow(*owner, c.table, [&](TfrmDataGenerate& w, AnsweringBoxes& boxes) {
            // Both modes' counts are filled in, so one set of steps serves both cases: normal mode
            // takes the single count, parent mode the range per parent.
            w.txtCount->setText(u"3"_s);
            w.txtCountFrom->setText(u"1"_s);
            w.txtCountTo->setText(u"2"_s);
            QList<QMessageBox::Icon> icons;
            // One icon is noted per box, so icons and boxes.texts run in step and the same index
            // means the same box.
            boxes.onBox = [&icons](TqvMsgDialog& box) { icons << box.icon(); };
            if (c.parent) {
                EXPECT_THROW(w.btnTestClick(), SilentAbort);
                EXPECT_EQ(boxes.texts.last(), u"テストデータを登録できませんでした。\nThe INSERT conflicted."_s);
                EXPECT_EQ(icons.last(), QMessageBox::Critical);
            } else {
                EXPECT_THROW(w.btnTestClick(), DbError);
                // The error is not shown by the trial itself, as the caller that catches it would
                // then show it a second time.
                EXPECT_EQ(boxes.texts.size(), 1) << "only the question";
            }
            const QString copy = u"[dbo].[datagen_"_s + c.table + u"1215230405]"_s;
            // One drop and no read of the copy: the failure skips the display but not the
            // clean-up.
            EXPECT_EQ(dataGenCallsOf(*script, u"drop table "_s + copy), 1);
            EXPECT_EQ(dataGenCallsOf(*script, u"select * from "_s + copy), 0);
            // The page changes to the log only when there are rows to show.
            EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabOption);
            EXPECT_FALSE(owner->dmSQLServer()->Connection().inTransaction());
        });
    }
}

// The copy stays in the database: the box names it, so that the user can find and drop it.
TEST_F(DataGenWindow, ACopyThatCannotBeDroppedIsNamedWithTheServersText)
{
    // The trial itself succeeds and only its last statement fails, so the error has to be reported
    // without losing the rows already read.
    QJsonArray answers = dataGenProbeAnswers();
    QJsonArray copy = copyAnswers(u"items"_s, {}, {{u"columns"_s, intColumns({u"id"_s})}});
    // Taking an element out of a QJsonArray gives a copy, so the changed answer has to be put back
    // with replace.
    QJsonObject drop = copy.last().toObject();
    drop.insert(u"error"_s, QJsonObject{{u"number"_s, 3701}, {u"message"_s, u"Cannot drop the table."_s}});
    copy.replace(copy.size() - 1, drop);
    for (const QJsonValue& v : copy)
        answers << v;
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, answers);
    ASSERT_NE(owner, nullptr);
    withWindow(*owner, u"items"_s, [&](TfrmDataGenerate& w, AnsweringBoxes& boxes) {
        QList<QMessageBox::Icon> icons;
        boxes.onBox = [&icons](TqvMsgDialog& box) { icons << box.icon(); };
        w.txtCount->setText(u"3"_s);
        // Nothing is thrown here: a failed drop is told in a box and the trial ends normally.
        w.btnTestClick();
        // The question comes first and the error second, which is why index 1 is examined below.
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts[1], u"テスト用のテーブル dbo.datagen_items1215230405 を削除できませんでした。\n"
                                  u"Cannot drop the table."_s);
        EXPECT_EQ(icons[1], QMessageBox::Critical);
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabLog) << "the rows were read before the drop";
    });
}

// The trial ends nothing it did not begin: inside the user's own BEGIN TRAN, and inside
// AutoTran's transaction holding the user's pending insert, it is a unit of its own (a
// savepoint released at its end): nothing asked, nothing committed, the pending work still
// there for the rollback command. Closing the connection window then asks or says what it
// commits.
TEST_F(DataGenWindow, TheTrialEndsOnlyItsOwnWorkAndAutoTranStartsAgainAfterIt)
{
    struct Case {
        const char* why;
        bool autoTran;
        QString userBatch;   // run before the trial, as a SQL window would
        bool owned;          // AutoTran's transaction is open
        QStringList trialSteps;
        QString closeBox;    // what closing the connection window asks; empty: only the status line says it
        QString closeCommit; // how the close commits
    };
    // The two cases differ in who began the transaction. After the user's own begin tran the
    // connection owns nothing and the trial's savepoint is number 0; with AutoTran's transaction
    // open it is number 1. Closing also differs: a question in the first case, a notice in the
    // second.
    const Case cases[] = {
        {"the user's BEGIN TRAN: left open, nothing committed", false, u"begin tran"_s, false,
         {u"savepoint 0"_s, u"release 0"_s}, u"コミットしますか？"_s, u"commit levels above 0"_s},
        {"AutoTran with a pending insert: it stays pending", true, u"insert into dbo.items (id) values (7)"_s, true,
         {u"savepoint 1"_s, u"release 1"_s}, u"切断する前に、その作業をコミットします。"_s, u"commit"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Option is shared by the whole program, so each case writes its own value, and does so
        // before the connection is opened.
        Option.AutoTran = c.autoTran;
        QJsonArray answers = dataGenProbeAnswers();
        for (const QJsonValue& v : copyAnswers(u"items"_s, {}, {{u"columns"_s, intColumns({u"id"_s})}}))
            answers << v;
        // Both batches are answered in both cases, though a case sends only one. They stand last
        // in the list yet run first, as an answer is found by its statement and not by its
        // position. The trancount makes the server report one open transaction after begin tran.
        answers << QJsonObject{{u"sql"_s, u"begin tran"_s}, {u"trancount"_s, 1}}
                << QJsonObject{{u"sql"_s, u"insert into dbo.items (id) values (7)"_s}, {u"rowsAffected"_s, 1}};
        TfrmObject* owner = open(u"fdatagen-ten.json"_s, answers);
        ASSERT_NE(owner, nullptr);
        Connection& db = owner->dmSQLServer()->Connection();
        {
            Query q(&db);
            q.setParamCreation(false);
            q.setSQL(c.userBatch);
            q.execSQL();
        }
        // The starting point for both cases: exactly one transaction is open, whoever began it.
        // Without it the later comparison would prove nothing.
        ASSERT_EQ(db.serverTransaction().count, 1);
        // Events up to here belong to opening the connection and to the user's batch; only what
        // follows is the trial's.
        const qsizetype before = script->events().size();
        withWindow(*owner, u"items"_s, [&](TfrmDataGenerate& w, AnsweringBoxes& boxes) {
            w.txtCount->setText(u"3"_s);
            w.btnTestClick();
            // The word searched for is "commit" in Japanese, which the questions about open work
            // contain.
            EXPECT_FALSE(boxes.texts.join(u'|').contains(u"コミット"_s)) << "nothing asked of the open work: "
                                                                          << boxes.texts.join(u'|').toStdString();
            // The open transaction does not excuse the clean-up: after a successful trial the copy
            // is dropped by a statement of its own.
            EXPECT_EQ(dataGenCallsOf(*script, u"drop table [dbo].[datagen_items1215230405]"_s), 1);
        });
        // Still one level and the same owner as before, so the user's rollback would undo the
        // pending work just as if no trial had been run.
        EXPECT_EQ(db.serverTransaction().count, 1);
        EXPECT_EQ(db.ownsTransaction(), c.owned);
        // The whole list is compared, so an extra begin, commit or rollback would fail here as
        // well as a missing release.
        EXPECT_EQ(script->events().mid(before), c.trialSteps)
            << "the trial's own unit, and no commit";
        // Read while the connection is still open, because the message expected after the close
        // names it.
        const QString label = owner->GetConnectInfo(QString(), QString(), true);
        AnsweringBoxes closing;
        owner->close();
        if (c.closeBox.isEmpty()) {
            EXPECT_EQ(closing.texts, QStringList());
            EXPECT_EQ(main->MessageText(), TransactionEndedText(label, true)) << "the pending work committed, and said";
        } else {
            ASSERT_EQ(closing.texts.size(), 1);
            EXPECT_TRUE(closing.texts[0].contains(c.closeBox)) << closing.texts[0].toStdString();
        }
        EXPECT_EQ(main->MessageText(), TransactionEndedText(label, true)) << "what the close committed is said";
        // The commit must come directly before the disconnect, since SQL Server rolls back what is
        // still open when a session ends.
        EXPECT_EQ(script->events().mid(script->events().size() - 2), (QStringList{c.closeCommit, u"disconnect"_s}));
    }
}

TEST_F(DataGenWindow, AParentTrialStopsAtAHundredRowsInTheMiddleOfAParentAndEscInsertsWhatWasPrepared)
{
    // Forty parents of three rows would give 120, so it is the limit of a hundred that ends the
    // run and not a lack of parents.
    const QJsonObject master = parentRows(40);
    // The rows shown are scripted and do not depend on the inserts, so the grid holds two rows
    // however many were sent.
    const QJsonObject shown{{u"columns"_s, intColumns({u"order_id"_s, u"line_no"_s})},
                            {u"rows"_s, QJsonArray{QJsonArray{1, 1}, QJsonArray{1, 2}}}};
    TfrmObject* owner = open(u"fdatagen-lines.json"_s, copyAnswers(u"lines"_s, {master}, shown));
    ASSERT_NE(owner, nullptr);
    withWindow(*owner, u"lines"_s, [&](TfrmDataGenerate& w, AnsweringBoxes& boxes) {
        ASSERT_TRUE(w.rdoMaster->isChecked()) << "the foreign key presets parent mode";
        // Equal ends of the range take the chance out of the number of rows per parent: each gets
        // exactly three.
        w.txtCountFrom->setText(u"3"_s);
        w.txtCountTo->setText(u"3"_s);
        w.btnTestClick();
        auto rows = executions(*script);
        // 33 times 3 is 99, and one more row reaches the limit, so the last parent is left with a
        // single line.
        ASSERT_EQ(rows.size(), 100u) << "33 parents of three rows, then one row of the 34th";
        EXPECT_TRUE(rows.front()->sql.startsWith(u"insert into [dbo].[datagen_lines1215230405]("_s))
            << rows.front()->sql.toStdString();
        // The two parameters are the parent's key and the line number, which starts again at 1 for
        // each parent.
        ASSERT_EQ(rows.back()->params.size(), 2u);
        // Index 98 is the 99th row, the third and last line of parent 33.
        EXPECT_EQ(rows[98]->params[0].toString(), u"33"_s);
        EXPECT_EQ(rows[98]->params[1].toInt(), 3);
        EXPECT_EQ(rows.back()->params[0].toString(), u"34"_s) << "stopped in the middle of a parent";
        EXPECT_EQ(rows.back()->params[1].toInt(), 1);
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabLog);
        EXPECT_EQ(w.fraData->qryData.loadedCount(), 2);
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table [dbo].[datagen_lines1215230405]"_s), 1);

        // Esc before the third parent: the six rows of the first two are still inserted and shown
        int polls = 0;
        // The poll is asked once before each parent and says yes only on the third call, so it has
        // to be acted on at once. By then two parents of three rows are prepared.
        w.SetTrialCancelPoll([&polls] { return ++polls == 3; });
        // The page and the data are put back, otherwise the checks below could pass on what the
        // first trial left behind.
        w.pagGenerate->setCurrentWidget(w.tabOption);
        w.fraData->qryData.close();
        w.btnTestClick();
        rows = executions(*script);
        // The script keeps counting over both trials: 100 from the first and 6 from the second.
        // The counts of 2 below are totals as well.
        ASSERT_EQ(rows.size(), 106u);
        EXPECT_EQ(rows.back()->params[0].toString(), u"2"_s);
        EXPECT_EQ(rows.back()->params[1].toInt(), 3);
        EXPECT_EQ(dataGenCallsOf(*script, u"select * from [dbo].[datagen_lines1215230405]"_s), 2);
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabLog);
        EXPECT_EQ(w.fraData->qryData.loadedCount(), 2);
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table [dbo].[datagen_lines1215230405]"_s), 2);
        EXPECT_FALSE(owner->dmSQLServer()->Connection().inTransaction());
        EXPECT_EQ(boxes.texts.size(), 2) << "only the two questions: " << boxes.texts.join(u'|').toStdString();
    });
}

// Four trials run on one window: one that succeeds, one with a rejected condition, one ended by
// Esc and one whose rows cannot be copied. The script's counts run on through all four, so an
// unchanged number means that the later trial sent nothing of that kind.
TEST_F(DataGenWindow, AnUpdateTrialCopiesRowsPastTheIdentityAndRowversionUpdatesAndShowsThem)
{
    const QString copy = u"[dbo].[datagen_orders1215230405]"_s;
    // Each of the four trials copies rows once. Three answers marked once are used up by the first
    // three, and the fourth trial then meets the error. The key query has two answers, one without
    // a condition that returns keys 1 and 2, and one with the broken condition that fails.
    const QJsonArray more{
        QJsonObject{{u"sql"_s, u"set identity_insert "_s + copy + u" on"_s}},
        QJsonObject{{u"sql"_s, u"insert into "_s + copy + u" ([id], [name]) select top (100) [id], [name] from [dbo].[orders]"_s},
                    {u"once"_s, true}},
        QJsonObject{{u"sql"_s, u"insert into "_s + copy + u" ([id], [name]) select top (100) [id], [name] from [dbo].[orders]"_s},
                    {u"once"_s, true}},
        QJsonObject{{u"sql"_s, u"insert into "_s + copy + u" ([id], [name]) select top (100) [id], [name] from [dbo].[orders]"_s},
                    {u"once"_s, true}},
        QJsonObject{{u"sql"_s, u"insert into "_s + copy + u" ([id], [name]) select top (100) [id], [name] from [dbo].[orders]"_s},
                    {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"message"_s, u"The SELECT permission was denied."_s}}}},
        QJsonObject{{u"sql"_s, u"set identity_insert "_s + copy + u" off"_s}},
        QJsonObject{{u"sql"_s, u"select [id] from "_s + copy},
                    {u"columns"_s, intColumns({u"id"_s})},
                    {u"rows"_s, QJsonArray{QJsonArray{1}, QJsonArray{2}}}},
        QJsonObject{{u"sql"_s, u"select [id] from "_s + copy + u"\r\n where id ="_s},
                    {u"error"_s, QJsonObject{{u"number"_s, 102}, {u"message"_s, u"Incorrect syntax near '='."_s}}}}};
    // The rows come in descending order, 10 before 9, so that sorting by the title click visibly
    // changes them.
    const QJsonObject shown{
        {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                                  QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
        {u"rows"_s, QJsonArray{QJsonArray{10, u"b"_s}, QJsonArray{9, u"a"_s}}}};
    // the frame's open starts a transaction under this option, and AutoTran's next one is
    // open again after every trial
    Option.AutoTran = true;
    TfrmObject* owner = open(u"fdatagen-orders.json"_s, copyAnswers(u"orders"_s, more, shown));
    ASSERT_NE(owner, nullptr);
    withWindow(*owner, u"orders"_s, [&](TfrmDataGenerate& w, AnsweringBoxes& boxes) {
        // A real click, so that whatever the window does on a change of mode is done too.
        w.rdoUpdate->click();
        w.btnTestClick();
        QStringList sent;
        // All statements are gathered in order, because the three around the copied rows must
        // follow each other directly.
        for (const ScriptedCall& call : script->calls())
            sent << call.sql;
        const qsizetype on = sent.indexOf(u"set identity_insert "_s + copy + u" on"_s);
        // Guards the positions used below: a missing statement would give -1 and the neighbours
        // would be the wrong ones.
        ASSERT_GE(on, 0);
        EXPECT_TRUE(sent.at(on + 1).startsWith(u"insert into "_s + copy + u" ([id], [name]) select top (100)"_s))
            << "the rowversion column is left to the copy";
        // Switched off straight after the insert, as SQL Server allows identity_insert for only
        // one table at a time in a session.
        EXPECT_EQ(sent.at(on + 2), u"set identity_insert "_s + copy + u" off"_s);
        const auto updates = executions(*script);
        // One update for each key row read from the copy.
        ASSERT_EQ(updates.size(), 2u);
        // Only name is set. The identity key serves to find the row, and SQL Server permits no
        // update of either an identity or a rowversion column.
        EXPECT_TRUE(updates[0]->sql.startsWith(u"UPDATE "_s + copy + u" SET [name] = "_s)) << updates[0]->sql.toStdString();
        EXPECT_FALSE(updates[0]->sql.contains(u"[ver]"_s));
        EXPECT_TRUE(updates[0]->sql.endsWith(u"WHERE [id] = :K1"_s)) << updates[0]->sql.toStdString();
        // The key is bound after the values for SET, so it is the last parameter.
        EXPECT_EQ(updates[0]->params.back(), QVariant(1)) << "the key typed";
        EXPECT_EQ(updates[1]->params.back(), QVariant(2));
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabLog);
        // The trial has ended its own work, and AutoTran has a transaction open again for what the
        // user does next.
        EXPECT_TRUE(owner->dmSQLServer()->Connection().ownsTransaction());

        // The copy is gone: a title click orders the rows held and asks the server nothing.
        const size_t before = script->calls().size();
        w.fraData->grdData1TitleClick(w.fraData->grdData1->Columns()[0]);
        EXPECT_EQ(script->calls().size(), before);
        ASSERT_EQ(w.fraData->qryData.loadedCount(), 2) << "the rows stay";
        // Key 9 is now on top, so the rows held were really put in order.
        EXPECT_EQ(w.fraData->qryData.cellText(0, 0), u"9"_s);
        EXPECT_EQ(boxes.texts.size(), 1) << boxes.texts.join(u'|').toStdString();

        // A condition the server rejects: the WHERE message, the copy dropped, nothing shown.
        w.pagGenerate->setCurrentWidget(w.tabOption);
        // An unfinished comparison passes the window and is rejected only when the server reads it
        // in the key query, after the rows were copied.
        w.txtWhere->setText(u"id ="_s);
        EXPECT_THROW(w.btnTestClick(), SilentAbort);
        EXPECT_EQ(boxes.texts.last(), u"エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。\n"
                                      u"Incorrect syntax near '='."_s);
        // Still the two updates of the first trial: the key query failed before any row could be
        // updated.
        EXPECT_EQ(executions(*script).size(), 2u);
        // inside AutoTran's transaction the trial is a savepoint: the copy goes with its rollback
        EXPECT_EQ(script->events().count(u"rollback to 1"_s), 1);
        // This one drop is the first trial's. After a failure inside the transaction the rollback
        // removes the copy, and a drop would find no table.
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table "_s + copy), 1);
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabOption);

        // Esc at the first key row ends the trial at once: no update, nothing shown.
        w.txtWhere->setText(QString());
        w.SetTrialCancelPoll([] { return true; });
        // Unlike in parent mode, nothing is kept on Esc: the trial gives up with SilentAbort and
        // goes back to its savepoint.
        EXPECT_THROW(w.btnTestClick(), SilentAbort);
        EXPECT_EQ(executions(*script).size(), 2u);
        EXPECT_EQ(dataGenCallsOf(*script, u"select * from "_s + copy), 1);
        EXPECT_EQ(script->events().count(u"rollback to 1"_s), 2);
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table "_s + copy), 1);
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabOption);
        EXPECT_TRUE(owner->dmSQLServer()->Connection().ownsTransaction());
        EXPECT_EQ(boxes.texts.size(), 4) << "three questions and the WHERE message";

        // the rows cannot be copied: what failed with the server's text, and the copy undone
        w.SetTrialCancelPoll({});
        // With the poll removed the trial runs on to the copying of rows, whose three good answers
        // are used up by now.
        EXPECT_THROW(w.btnTestClick(), SilentAbort);
        EXPECT_EQ(boxes.texts.last(), u"テスト用のテーブルに行を複写できませんでした。\nThe SELECT permission was denied."_s);
        // One rollback for each of the three failed trials, and none for the first.
        EXPECT_EQ(script->events().count(u"rollback to 1"_s), 3);
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table "_s + copy), 1);
        EXPECT_EQ(executions(*script).size(), 2u);
        EXPECT_FALSE(script->events().contains(u"commit"_s)) << "AutoTran's work is never committed by a trial";
    });
}

// Three trials on one window: one that succeeds, one where the clustered index is no longer found,
// and one where the server refuses to create the index on the new table.
TEST_F(DataGenWindow, OnAzureTheCopyIsMadeFromTheCatalogAndATableWithoutAClusteredIndexGetsNone)
{
    // The edition answer is what makes the connection count as Azure, and with that the trial
    // builds its copy from a script.
    const QJsonArray azure{
        QJsonObject{{u"sql"_s, u"select serverproperty('Edition')"_s},
                    {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"sql_variant"_s}}}},
                    {u"rows"_s, QJsonArray{QJsonArray{u"SQL Azure"_s}}}},
        QJsonObject{{u"id"_s, u"datagen.objectType"_s},
                    {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"c"_s}, {u"type"_s, u"nvarchar"_s}}}},
                    {u"rows"_s, QJsonArray{}}}};
    QJsonArray catalog = dataGenProbeAnswers();
    QJsonArray columnFields;
    // The fields are in the order of DataGenCopyColumn's members, from the name to the default.
    for (const char* name : {"name", "type", "max_length", "precision", "scale", "is_nullable", "is_identity", "seed_value",
                             "increment_value", "definition"})
        columnFields << QJsonObject{{u"name"_s, QString::fromLatin1(name)}, {u"type"_s, u"nvarchar"_s}};
    // The second field tells included columns from key columns; only the latter go into the copy's
    // index.
    const QJsonArray keyFields{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}},
                               QJsonObject{{u"name"_s, u"is_included_column"_s}, {u"type"_s, u"bit"_s}}};
    // The catalog describes id as an identity from 1 in steps of 1, and name with 80 bytes, which
    // the script writes as nvarchar(40). The look-up of the clustered index has three answers for
    // three trials: id, then no rows, then id again. Creating the index works once and fails the
    // next time, which is the third trial, since the second never gets that far.
    catalog << QJsonObject{{u"sql"_s, DataGenCopyColumnsSql(u"dbo"_s, u"items"_s)},
                           {u"columns"_s, columnFields},
                           {u"rows"_s, QJsonArray{QJsonArray{u"id"_s, u"int"_s, 4, 10, 0, 0, 1, 1, 1, QJsonValue::Null},
                                                  QJsonArray{u"name"_s, u"nvarchar"_s, 80, 0, 0, 1, 0, QJsonValue::Null,
                                                             QJsonValue::Null, u"('x')"_s}}}}
            << QJsonObject{{u"sql"_s, DataGenCopyClusteredSql(u"dbo"_s, u"items"_s)},
                           {u"once"_s, true},
                           {u"columns"_s, keyFields},
                           {u"rows"_s, QJsonArray{QJsonArray{u"id"_s, 0}}}}
            << QJsonObject{{u"sql"_s, DataGenCopyClusteredSql(u"dbo"_s, u"items"_s)},
                           {u"once"_s, true},
                           {u"columns"_s, keyFields},
                           {u"rows"_s, QJsonArray{}}}
            << QJsonObject{{u"sql"_s, DataGenCopyClusteredSql(u"dbo"_s, u"items"_s)},
                           {u"columns"_s, keyFields},
                           {u"rows"_s, QJsonArray{QJsonArray{u"id"_s, 0}}}}
            << QJsonObject{{u"sql"_s, u"CREATE TABLE [dbo].[datagen_items1215230405] ( "
                                      u"[id] int NOT NULL IDENTITY(1, 1), [name] nvarchar(40) NULL DEFAULT ('x') )"_s}}
            << QJsonObject{{u"sql"_s, u"CREATE CLUSTERED INDEX [IX_datagen_items1215230405] ON "
                                      u"[dbo].[datagen_items1215230405]([id])"_s},
                           {u"once"_s, true}}
            << QJsonObject{{u"sql"_s, u"CREATE CLUSTERED INDEX [IX_datagen_items1215230405] ON "
                                      u"[dbo].[datagen_items1215230405]([id])"_s},
                           {u"error"_s, QJsonObject{{u"number"_s, 1088}, {u"message"_s, u"Cannot find the object."_s}}}};
    // The answer for select top (0) is left out, so a trial that took that way would find no
    // scripted reply.
    for (const QJsonValue& v : copyAnswers(u"items"_s, {}, {{u"columns"_s, intColumns({u"id"_s})}}))
        // made by the script, never by SELECT INTO
        if (!v.toObject().value(u"sql"_s).toString().startsWith(u"select top (0)"_s))
            catalog << v;
    QJsonArray first = azure;
    for (const QJsonValue& v : catalog)
        first << v;
    TfrmObject* owner = open(u"fdatagen-ten.json"_s, first);
    ASSERT_NE(owner, nullptr);
    // Without this the trial would make its copy by SELECT INTO and the rest would test the wrong
    // path.
    ASSERT_TRUE(owner->serverKind().azure);
    withWindow(*owner, u"items"_s, [&](TfrmDataGenerate& w, AnsweringBoxes& boxes) {
        w.txtCount->setText(u"3"_s);
        w.btnTestClick();
        ASSERT_FALSE(boxes.texts.isEmpty());
        // The Azure question has its own text, which warns that creating data in the dummy table
        // costs money.
        EXPECT_EQ(boxes.texts.first(), u"データ生成のテストを行い、生成されるデータを表示します。\n"
                                       u"(ダミーのテーブルにデータを作成するため、料金が発生します。)\nよろしいですか？"_s);
        EXPECT_EQ(dataGenCallsOf(*script, u"CREATE TABLE [dbo].[datagen_items1215230405]"_s), 1);
        EXPECT_EQ(dataGenCallsOf(*script, u"CREATE CLUSTERED INDEX"_s), 1);
        EXPECT_EQ(executions(*script).size(), 3u);
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabLog);
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table [dbo].[datagen_items1215230405]"_s), 1);

        // the table has lost its clustered index: the warning, and nothing made or dropped
        w.pagGenerate->setCurrentWidget(w.tabOption);
        // The window stays open between trials, so this shows that the index is looked up afresh
        // each time and not remembered.
        EXPECT_THROW(w.btnTestClick(), SilentAbort);
        EXPECT_EQ(boxes.texts.last(), u"クラスタインデックスが存在しない為、\nデータを作成することができません。"_s);
        // One create, three inserts and one drop are the first trial's totals; the second stopped
        // before making anything.
        EXPECT_EQ(dataGenCallsOf(*script, u"CREATE TABLE"_s), 1);
        EXPECT_EQ(executions(*script).size(), 3u);
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table"_s), 1);
        EXPECT_EQ(w.pagGenerate->currentWidget(), w.tabOption);

        // the table made and its index refused: the error, and the table the trial made dropped
        EXPECT_THROW(w.btnTestClick(), DbError);
        EXPECT_EQ(dataGenCallsOf(*script, u"CREATE TABLE"_s), 2);
        // No row is added to the three: inserting starts only when the whole script has run.
        EXPECT_EQ(executions(*script).size(), 3u);
        EXPECT_EQ(dataGenCallsOf(*script, u"drop table [dbo].[datagen_items1215230405]"_s), 2);
        EXPECT_FALSE(owner->dmSQLServer()->Connection().inTransaction());
    });
}

} // namespace fdatagen_trial_test
