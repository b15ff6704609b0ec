// Two logons with one login, server and database are two connections: the windows and commands
// go to the one the user chose, and the boxes and captions tell the two apart, on FreeTDS
// against the loopback TDS test server.
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fexecscr.h"
#include "sqleditor/fsql.h"
#include "sqleditor/sqleditor_openers.h"
#include "support/describefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <QTest>

#include <functional>

namespace fsql_connections_test {

using namespace Qt::StringLiterals;

namespace {

// The user's BEGIN TRAN on the first logon stays open (the server holds one level); the
// second logon's update must not run inside it.
const QString kFirstsWork = u"begin tran update dbo.l set a = N'L1' where id = 1"_s;
const QString kSecondsWork = u"update dbo.l set a = N'L2' where id = 2"_s;
// The user's BEGIN TRAN on the second logon.
const QString kSecondsTran = u"begin tran update dbo.l set a = N'L2' where id = 2"_s;
// dbo.l (id int primary key, a nvarchar(10)) holding (1, a), and a batch during which the
// server goes away.
const QString kSelect = u"select * from dbo.l"_s;
const QString kLinkLost = u"select count(*) from dbo.big"_s;

QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-tds.json"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject fx = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    st.append(QJsonObject{{u"sql"_s, kFirstsWork}, {u"rowsAffected"_s, 1}, {u"trancount"_s, 1}});
    st.append(QJsonObject{{u"sql"_s, kSecondsWork}, {u"rowsAffected"_s, 1}});
    st.append(QJsonObject{{u"sql"_s, kSecondsTran}, {u"rowsAffected"_s, 1}, {u"trancount"_s, 1}});
    st.append(QJsonObject{{u"sql"_s, kSelect},
                          {u"columns"_s, QJsonArray{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)}},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"a"_s}}}});
    st.append(describeResultEntry(kSelect, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"l"_s, u"id"_s, true}, {u"a"_s, u"nvarchar(10)"_s, u"l"_s, u"a"_s}}));
    st.append(QJsonObject{{u"sql"_s, kLinkLost}, {u"dropConnection"_s, true}});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.l"_s, QJsonArray{u"id"_s}}});
    return fx;
}

// The base's logon (owner) with its SQL window, then a second logon as the same login to the
// same server and database.
class TwoLogonsOfOneLabel : public SqlWindowOnFreeTds {
protected:
    TwoLogonsOfOneLabel() : SqlWindowOnFreeTds(fixture()) {}
    void SetUp() override
    {
        SqlWindowOnFreeTds::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterSQLEditorOpeners(*main);
        second = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(),
                                    server->connection());
        ASSERT_TRUE(second);
        ASSERT_EQ(second->GetConnectInfo(QString(), QString(), true), owner->GetConnectInfo(QString(), QString(), true));
    }
    void TearDown() override
    {
        if (second)
            second->dmSQLServer()->Connection().close();   // before the server goes
        SqlWindowOnFreeTds::TearDown();
    }

    QMdiSubWindow* subOf(const QWidget* w) const
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
            if (sub->widget() == w)
                return sub;
        return nullptr;
    }
    // A click on the window's title bar, as the user brings a window forward.
    void clickTitle(const QWidget* w) const
    {
        QMdiSubWindow* sub = subOf(w);
        ASSERT_NE(sub, nullptr);
        const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
        QTest::mouseClick(sub, Qt::LeftButton, {}, QPoint(sub->width() / 2, title / 2));
    }
    QWidget* activeChild() const
    {
        QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
        return sub ? sub->widget() : nullptr;
    }
    QComboBox* mainBox() const { return main->cmbDBName(); }
    // Runs a batch without a result in the SQL window; the completion box is answered.
    QStringList run(TfrmSQL& in, const QString& sql) const
    {
        in.fraMemo->txtSQL->setText(sql);
        QStringList told;
        {
            BoxAnswers answers;
            in.actExecExecute();
            told = answers.texts;
        }
        // Offscreen, the window the box was over gets the keyboard back only when told.
        QApplication::setActiveWindow(main.get());
        return told;
    }
    // @@TRANCOUNT of the session that ran the batch, as the server recorded it: the first
    // logon's is 1 while its user's transaction is open, the second's 0.
    int trancountOf(const QString& sql) const
    {
        int count = -1;
        for (const QJsonObject& r : server->requests(u"batch"_s))
            if (r.value(u"sql"_s).toString() == sql)
                count = r.value(u"trancount"_s).toInt();
        return count;
    }

    // A SQL window of the second logon in which the user's BEGIN TRAN ran and stays open; the
    // user opens it from the second logon's window.
    TfrmSQL* secondsTransactionOpen()
    {
        clickTitle(second);
        TfrmSQL* onSecond = TfrmSQL::Create(*second);
        EXPECT_NE(onSecond, nullptr);
        if (!onSecond || onSecond->OwnerForm() != second)
            return nullptr;
        run(*onSecond, kSecondsTran);
        EXPECT_EQ(second->dmSQLServer()->Connection().serverTransaction().count, 1);
        return onSecond;
    }
    // The boxes that start with the connection box's entry of that index and then the text.
    QStringList namingEntry(const QStringList& boxes, int entry, const QString& then) const
    {
        const QString start = mainBox()->itemText(entry) + then;
        QStringList out;
        for (const QString& box : boxes)
            if (box.startsWith(start))
                out << box;
        return out;
    }

    QPointer<TfrmObject> second;
};

} // namespace

// The user's own transaction is open on the first logon. A click on the second logon's object
// list window keeps it in front and makes it current; Ctrl+S then opens the SQL window on the
// second logon, and what runs there runs outside the first's transaction.
TEST_F(TwoLogonsOfOneLabel, ActivatingTheSecondsWindowMakesItCurrentAndCtrlSRunsThere)
{
    run(*window, kFirstsWork);
    ASSERT_EQ(owner->dmSQLServer()->Connection().serverTransaction().count, 1);

    ASSERT_EQ(mainBox()->count(), 2);
    const QString text = mainBox()->itemText(0);
    EXPECT_EQ(mainBox()->itemText(1), text + u" (2)"_s) << "the second logon is told apart";
    EXPECT_EQ(second->windowTitle(), owner->windowTitle() + u" (2)"_s);
    EXPECT_EQ(window->windowTitle(), u"SQL 実行 - "_s + owner->GetConnectInfo(QString(), QString(), true));

    clickTitle(window);
    ASSERT_EQ(activeChild(), window.data());
    EXPECT_EQ(main->CurrentForm(), owner) << "the SQL window selects its own connection";
    clickTitle(second);
    EXPECT_EQ(activeChild(), second.data()) << "the second logon's window stays in front";
    EXPECT_EQ(main->CurrentForm(), second.data());
    EXPECT_EQ(mainBox()->currentIndex(), 1);

    QTest::keyClick(main.get(), Qt::Key_S, Qt::ControlModifier);
    auto* opened = qobject_cast<TfrmSQL*>(activeChild());
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened, window.data());
    EXPECT_EQ(opened->OwnerForm(), second.data());
    EXPECT_EQ(opened->cmbDBName->currentIndex(), 1);
    EXPECT_EQ(opened->cmbDBName->currentText(), text + u" (2)"_s) << "its own box shows its own connection";
    EXPECT_EQ(opened->windowTitle(), window->windowTitle() + u" (2)"_s);

    const QStringList told = run(*opened, kSecondsWork);
    EXPECT_EQ(told, QStringList{u" SQLを実行しました。\n(対象：1 レコード )"_s});
    EXPECT_EQ(trancountOf(kSecondsWork), 0) << "not inside the first logon's open transaction";
    EXPECT_EQ(second->dmSQLServer()->Connection().serverTransaction().count, 0);
    EXPECT_EQ(owner->dmSQLServer()->Connection().serverTransaction().count, 1);
}

// Choosing the other entry in the main box brings that logon's window forward; a SQL window
// built on the second logon selects its entry in its own box and switches when the user
// chooses the other; the script runner opened on each logon is a window of its own.
TEST_F(TwoLogonsOfOneLabel, EachBoxShowsAndUsesTheConnectionChosen)
{
    ASSERT_EQ(main->CurrentForm(), second.data());
    mainBox()->setFocus();
    QTest::keyClick(mainBox(), Qt::Key_Up);
    EXPECT_EQ(main->CurrentForm(), owner);
    EXPECT_EQ(activeChild(), owner) << "the chosen logon's window comes forward";
    QTest::keyClick(mainBox(), Qt::Key_Down);
    EXPECT_EQ(activeChild(), second.data());

    TfrmSQL* onSecond = TfrmSQL::Create(*second);
    ASSERT_NE(onSecond, nullptr);
    EXPECT_EQ(onSecond->OwnerForm(), second.data());
    EXPECT_EQ(onSecond->cmbDBName->currentIndex(), 1);
    EXPECT_EQ(window->cmbDBName->currentIndex(), 0) << "the first logon's SQL window keeps its entry";
    EXPECT_NE(onSecond->cmbDBName->itemText(0), onSecond->cmbDBName->itemText(1));
    onSecond->cmbDBName->setFocus();
    QTest::keyClick(onSecond->cmbDBName, Qt::Key_Up);
    EXPECT_EQ(onSecond->OwnerForm(), owner) << "the entry chosen is the connection used";
    EXPECT_EQ(onSecond->windowTitle(), window->windowTitle());

    clickTitle(owner);
    main->Action(u"actViewScript"_s)->trigger();
    auto* firstRunner = qobject_cast<TfrmExecScript*>(activeChild());
    ASSERT_NE(firstRunner, nullptr);
    EXPECT_EQ(firstRunner->OwnerForm(), owner);
    clickTitle(second);
    main->Action(u"actViewScript"_s)->trigger();
    auto* secondRunner = qobject_cast<TfrmExecScript*>(activeChild());
    ASSERT_NE(secondRunner, nullptr);
    EXPECT_NE(secondRunner, firstRunner) << "the second logon gets a script runner of its own";
    EXPECT_EQ(secondRunner->OwnerForm(), second.data());
    EXPECT_EQ(secondRunner->cmbDBName->currentIndex(), 1);
}

// AutoTran off, the user's own transaction open on each logon: ファイル→終了 asks about each,
// and each question names its logon as its entry in the connection box does, the second's with
// its number, so that the user knows whose work a はい commits. キャンセル at the second keeps
// the program and both transactions.
TEST_F(TwoLogonsOfOneLabel, ExitsQuestionsNameEachLogonAsItsEntryDoes)
{
    run(*window, kFirstsWork);
    ASSERT_TRUE(secondsTransactionOpen());
    ASSERT_EQ(owner->dmSQLServer()->Connection().serverTransaction().count, 1);
    QStringList asked;
    {
        BoxAnswers answers{{IDYES, IDCANCEL}};
        main->Action(u"actFileExit"_s)->trigger();
        asked = answers.texts;
    }
    ASSERT_EQ(asked.size(), 2) << asked.join(u"\n--\n"_s).toStdString();
    ASSERT_EQ(mainBox()->count(), 2);
    const QString question = u" には、SQL で開始したトランザクションが開いています (@@TRANCOUNT = 1)。"_s;
    for (const int entry : {0, 1}) {
        SCOPED_TRACE(mainBox()->itemText(entry).toStdString());
        EXPECT_EQ(namingEntry(asked, entry, question).size(), 1) << asked.join(u"\n--\n"_s).toStdString();
    }
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(owner->dmSQLServer()->Connection().serverTransaction().count, 1);
    EXPECT_EQ(second->dmSQLServer()->Connection().serverTransaction().count, 1);
}

// The user's own transaction open on the second logon: the main window's commit and rollback
// say on the status line whose transaction they ended, and closing the SQL window that began it
// warns that it stays open; each names the second logon as its entry does, not as the first.
TEST_F(TwoLogonsOfOneLabel, CommitRollbackAndTheSqlWindowsWarningNameTheSecondLogonAsItsEntryDoes)
{
    const struct {
        const char* what;
        std::function<void(TfrmSQL&)> act;
        bool toStatusLine;
        QString then;   // what follows the entry's text
    } cases[] = {
        {"commit", [this](TfrmSQL&) { main->Action(u"actDBCommit"_s)->trigger(); }, true,
         u" ] のトランザクションを COMMIT しました。"_s},
        {"rollback", [this](TfrmSQL&) { main->Action(u"actDBRollback"_s)->trigger(); }, true,
         u" ] のトランザクションを ROLLBACK しました。"_s},
        {"closing the SQL window", [](TfrmSQL& sql) { sql.subWindow()->close(); }, false,
         u" には、SQL で開始したトランザクションが開いたままです (@@TRANCOUNT = 1)。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmSQL* onSecond = secondsTransactionOpen();
        ASSERT_NE(onSecond, nullptr);
        ASSERT_EQ(main->CurrentForm(), second.data()) << "the SQL window selects its own connection";
        QStringList told;
        {
            BoxAnswers answers{{IDYES}};
            c.act(*onSecond);
            told = answers.texts;
        }
        QApplication::setActiveWindow(main.get());
        if (c.toStatusLine) {
            EXPECT_EQ(main->MessageText(), u"現行データベース [ "_s + mainBox()->itemText(1) + c.then);
            EXPECT_EQ(second->dmSQLServer()->Connection().serverTransaction().count, 0);
            const BoxAnswers quiet;
            onSecond->subWindow()->close();
        } else {
            EXPECT_EQ(namingEntry(told, 1, c.then).size(), 1) << told.join(u"\n--\n"_s).toStdString();
        }
    }
}

// AutoTran on, and the second logon's session lost under a batch of its SQL window (the server
// went away). Every box after it says in words that the connection is lost, naming the second
// logon as its entry does, with the driver's text as the reason: the failing batch, a Run on the
// lost connection, and the commit button's box about the edit it cannot write.
class LostSecondLogon : public TwoLogonsOfOneLabel {
protected:
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = true;
    }
};

TEST_F(LostSecondLogon, EveryBoxAfterALostConnectionSaysSoAndNamesTheLogon)
{
    TfrmSQL* onSecond = TfrmSQL::Create(*second);
    ASSERT_NE(onSecond, nullptr);
    ASSERT_EQ(onSecond->OwnerForm(), second.data());
    onSecond->fraMemo->txtSQL->setText(kSelect);
    {
        BoxAnswers answers;
        onSecond->actExec->trigger();
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    ASSERT_TRUE(onSecond->fraData->qryData.isOpen());
    TfrmSQL* lost = TfrmSQL::Create(*second);
    ASSERT_NE(lost, nullptr);
    ASSERT_EQ(mainBox()->count(), 2);
    const QString isLost = mainBox()->itemText(1) + u" への接続が失われています。\n"_s;
    for (const char* run : {"the batch the server went away under", "a Run on the lost connection"}) {
        SCOPED_TRACE(run);
        lost->fraMemo->txtSQL->setText(kLinkLost);
        BoxAnswers answers;
        lost->actExec->trigger();
        ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
        EXPECT_TRUE(answers.texts[0].startsWith(isLost)) << answers.texts[0].toStdString();
        EXPECT_GT(answers.texts[0].size(), isLost.size()) << "the driver's text follows as the reason";
    }
    QApplication::setActiveWindow(main.get());
    main->mdiArea()->setActiveSubWindow(onSecond->subWindow());
    TqvDBGridV* grid = onSecond->fraData->grdData1;
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClicks(QApplication::focusWidget(), u"c"_s);
    ASSERT_EQ(main->CurrentForm(), second.data());
    QStringList told;
    {
        BoxAnswers answers{{IDCANCEL}};
        main->Action(u"actDBCommit"_s)->trigger();
        told = answers.texts;
    }
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told[0].startsWith(isLost)) << told[0].toStdString();
    EXPECT_TRUE(told[0].endsWith(u"変更を書き込めませんでした。変更を破棄して続けますか？"_s)) << told[0].toStdString();
}

} // namespace fsql_connections_test
