// Plan mode of the SQL window on the scripted session: which text is explained, the plan
// page, bind variables refused, and a failing plan reported with the editor's rows selected.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fsql.h"
#include "sqleditor/rexplan.h"
#include "support/qvtest.h"
#include "showplan_test.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTabWidget>
#include <QTest>

namespace fsql_plan_test {

using namespace Qt::StringLiterals;

namespace {

// The SQL window's fixture with the plan statements added.
QJsonObject fixture()
{
    // EXPECT rather than ASSERT, because a gtest ASSERT returns from the function without a value
    // and can't be used in one that returns an object.
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-v13.json"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject fx = QJsonDocument::fromJson(f.readAll()).object();
    // toArray gives a copy, so the entries appended below count only once the array is put back
    // into fx.
    QJsonArray statements = fx[u"statements"_s].toArray();
    statements.append(QJsonObject{{u"sql"_s, u"set showplan_all on"_s}});
    statements.append(QJsonObject{{u"sql"_s, u"set showplan_all off"_s}});
    statements.append(planProbeEntry());
    QJsonObject planned = constantPlanResult(u"select 7 as p"_s);
    planned[u"sql"_s] = u"select 7 as p"_s;
    statements.append(planned);
    // The failing plan test expects the box to show this message alone, without the number or the
    // state.
    statements.append(QJsonObject{
        {u"sql"_s, u"select * from nowhere"_s},
        {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s},
                                 {u"message"_s, u"Invalid object name 'nowhere'."_s}, {u"line"_s, 1}}}});
    fx[u"statements"_s] = statements;
    return fx;
}

// Each test starts with one SQL window already in plan mode, so triggering btnExplan again in a
// test turns the mode off.
class SqlPlanTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        auto connection = std::make_unique<ScriptedSession>(fixture(), u"fsql-plan"_s);
        // Taken before the move below hands the connection over; the pointer doesn't own the
        // session and is valid only as long as the session's new owner keeps it.
        session = connection.get();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"SRV1"_s, std::move(connection));
        ASSERT_NE(owner, nullptr);
        window = TfrmSQL::Create(*owner);
        window->btnExplan->trigger();
    }
    void TearDown() override
    {
        // The windows go first, so whatever they change in Option while closing is overwritten by
        // the saved copy.
        main.reset();
        Option = m_option;
    }

    // Runs text as the user does; returns the statements sent after the "use" line.
    QStringList run(const QString& text, std::vector<int> answers = {})
    {
        window->fraMemo->txtSQL->setText(text);
        // Marks where this run begins in the session's call log, which keeps growing over the
        // whole test.
        const size_t before = session->calls().size();
        // Must be in place before the click, since a box may open during the run. It is kept as a
        // member so that a test can read the texts afterwards.
        boxes = std::make_unique<BoxAnswers>(std::move(answers));
        window->actExecClick();
        QStringList sent;
        for (size_t i = before; i < session->calls().size(); ++i)
            if (!session->calls()[i].sql.startsWith(u"use "_s))
                sent << session->calls()[i].sql.trimmed();
        return sent;
    }

    [[nodiscard]] QString rootText() const
    {
        // With no plan shown the text is empty, so a test fails on the comparison instead of
        // reading through a null item.
        const QTreeWidgetItem* root = window->fraExplan->lstPlan->topLevelItem(0);
        return root ? root->text(0) : QString();
    }

    // Declared first, so it is built before the windows and destroyed after them.
    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;
    ScriptedSession* session = nullptr;
    TfrmObject* owner = nullptr;
    // Becomes null by itself when the window is deleted, unlike the plain pointers above.
    QPointer<TfrmSQL> window;
    std::unique_ptr<BoxAnswers> boxes;

private:
    // Copied when the fixture is constructed, before SetUp runs; TearDown writes it back so that
    // option changes don't reach the next test.
    TqvOption m_option = Option;
};

} // namespace

TEST_F(SqlPlanTest, ExplainsOnlyTheFirstStatementOnThePlanPage)
{
    EXPECT_TRUE(window->btnExplan->isEnabled());
    EXPECT_TRUE(window->pagExplan->isVisible());
    EXPECT_FALSE(window->pagData->isVisible());
    // SET SHOWPLAN_ALL has to be alone in its batch, so the switch goes as separate statements
    // around the text. While it is on, SQL Server returns plans and executes nothing.
    const QStringList planned{u"set showplan_all on"_s, u"select 1"_s, u"select 7 as p"_s, u"set showplan_all off"_s};
    const struct {
        const char* why;
        QString text;
    } cases[] = {
        {"a slash line ends the text", u"select 7 as p\r\n/\r\nselect 2 as b"_s},
        {"a semicolon ends it", u"-- plan this\r\nselect 7 as p; select 2 as b\r\n/\r\nselect 3"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Both texts must lead to the same four statements: the leading comment line and all that
        // follows the semicolon or the slash line are left out of what is sent.
        EXPECT_EQ(run(c.text), planned);
        EXPECT_EQ(rootText(), u"SELECT STATEMENT"_s);
        EXPECT_TRUE(boxes->texts.isEmpty()) << boxes->texts.join(u'|').toStdString();
    }
    EXPECT_TRUE(window->pagExplan->isVisible());
    EXPECT_EQ(window->fraExplan->lstPlan->columnWidth(1), 99);
    window->resize(900, 600);
    window->grab().save(u"sql-plan-mode.png"_s);
    // Compared only as far as the minutes, because the seconds differ from run to run.
    EXPECT_TRUE(main->MessageText().startsWith(u"処理時間(HH:MM:SS.Ms)：00:00:"_s));
}

TEST_F(SqlPlanTest, AWindowOpenedForAStatementShowsItsPlanAtOnce)
{
    // Counted before the call, because ShowPlanFor runs the plan while it opens the window.
    const size_t before = session->calls().size();
    QPointer<TfrmSQL> planned = TfrmSQL::ShowPlanFor(*owner, u"select 7 as p"_s);
    ASSERT_TRUE(planned);
    EXPECT_NE(planned.data(), window.data());
    EXPECT_EQ(planned->fraMemo->txtSQL->text(), u"select 7 as p"_s);
    EXPECT_TRUE(planned->btnExplan->isChecked());
    EXPECT_TRUE(planned->pagExplan->isVisible());
    QStringList sent;
    for (size_t i = before; i < session->calls().size(); ++i)
        if (!session->calls()[i].sql.startsWith(u"use "_s))
            sent << session->calls()[i].sql.trimmed();
    const QStringList plan{u"set showplan_all on"_s, u"select 1"_s, u"select 7 as p"_s, u"set showplan_all off"_s};
    // Opening the window may send statements of its own first, so the last four are compared; the
    // size check keeps mid from starting below zero.
    ASSERT_GE(sent.size(), 4);
    EXPECT_EQ(sent.mid(sent.size() - 4), plan);
    // rootText reads the fixture's window, so the new window's tree is read here directly.
    const QTreeWidgetItem* root = planned->fraExplan->lstPlan->topLevelItem(0);
    EXPECT_EQ(root ? root->text(0) : QString(), u"SELECT STATEMENT"_s);
}

TEST_F(SqlPlanTest, BindVariablesAreRefused)
{
    const QString text = u"select * from t where id = :ID"_s;
    // The first run just brings up the grid for :ID: nothing is sent and no box opens yet.
    EXPECT_EQ(run(text), QStringList());
    EXPECT_FALSE(window->grdParam->isHidden());
    EXPECT_TRUE(boxes->texts.isEmpty());

    // The second run finds the grid already shown and would go on to bind; in plan mode it is
    // refused with a box, again before anything is sent.
    EXPECT_EQ(run(text), QStringList());
    EXPECT_EQ(boxes->texts, QStringList{u"バインド変数がある場合、実行計画を使用できません。"_s});
}

TEST_F(SqlPlanTest, FailingPlanSelectsEveryRowAndSwitchesPlanModeOff)
{
    const QStringList sent = run(u"select *\r\nfrom nowhere"_s);
    // The switch-off is sent even after the error. Without it the session would go on explaining
    // later statements instead of running them.
    EXPECT_EQ(sent, (QStringList{u"set showplan_all on"_s, u"select 1"_s, u"select *\r\nfrom nowhere"_s,
                                 u"set showplan_all off"_s}));
    EXPECT_EQ(boxes->texts, QStringList{u"Invalid object name 'nowhere'."_s});
    EXPECT_TRUE(window->fraMemo->txtSQL->hasSelectedText());
    // Trimmed, so a line break at the end of the selection makes no difference; the match shows
    // that both rows are selected, not just the one the error names.
    EXPECT_EQ(window->fraMemo->txtSQL->selectedText().trimmed(), u"select *\r\nfrom nowhere"_s);
    EXPECT_TRUE(main->MessageText().startsWith(u"処理時間(HH:MM:SS.Ms)：00:00:"_s));
}

TEST_F(SqlPlanTest, HideResultTogglesThePlanPageAndReleasingHidesIt)
{
    run(u"select 7 as p"_s);
    window->actHideResult->trigger();
    EXPECT_FALSE(window->pagExplan->isVisible());
    // Showing the result again brings back the page of the current mode, here the plan, and leaves
    // the data page hidden.
    window->actHideResult->trigger();
    EXPECT_TRUE(window->pagExplan->isVisible());
    EXPECT_FALSE(window->pagData->isVisible());

    // Leaving plan mode hides the plan page without putting the data page in its place; that one
    // appears with the next run.
    window->btnExplan->trigger();
    EXPECT_FALSE(window->pagExplan->isVisible());
    EXPECT_FALSE(window->pagData->isVisible());
    // A single statement sent, with no showplan switch around it, shows that the text is executed
    // again and not explained.
    EXPECT_EQ(run(u"select 1 as a"_s), QStringList{u"select 1 as a"_s});
    EXPECT_TRUE(window->pagData->isVisible());
}

} // namespace fsql_plan_test
