// Two logons with one login, server and database are two connections: the windows and commands
// go to the one the user chose, and the boxes and captions tell the two apart, on FreeTDS
// against the loopback TDS test server.
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fexecscr.h"
#include "sqleditor/fsql.h"
#include "sqleditor/sqleditor_openers.h"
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

namespace fsql_connections_test {

using namespace Qt::StringLiterals;

namespace {

// The user's BEGIN TRAN on the first logon stays open (the server holds one level); the
// second logon's update must not run inside it.
const QString kFirstsWork = u"begin tran update dbo.l set a = N'L1' where id = 1"_s;
const QString kSecondsWork = u"update dbo.l set a = N'L2' where id = 2"_s;

QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-tds.json"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject fx = QJsonDocument::fromJson(f.readAll()).object();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    st.append(QJsonObject{{u"sql"_s, kFirstsWork}, {u"rowsAffected"_s, 1}, {u"trancount"_s, 1}});
    st.append(QJsonObject{{u"sql"_s, kSecondsWork}, {u"rowsAffected"_s, 1}});
    fx.insert(u"statements"_s, st);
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

} // namespace fsql_connections_test
