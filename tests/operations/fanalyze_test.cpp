// The statistics dialog: its statements, the sample box's rules, and runs over an object
// list's selection on a scripted session (mixed kinds, two databases, a failing update, an
// empty sample), with a picture of the dialog.
#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "operations/fanalyze.h"
#include "operations/fanalyze_build.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "operations_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QLineEdit>
#include <QRadioButton>

namespace fanalyze_test {

using namespace Qt::StringLiterals;

// Tests the statistics dialog on two levels: first the functions that build its statements and
// messages, called directly, then the dialog working over an object list on a scripted server. A
// dialog test adds rows that are already selected, clicks OK and compares the statements sent, the
// boxes shown and the rows still selected. Rows lose their selection as they are dealt with, so
// what stays selected tells where a run stopped. The fixture's bracketing option differs from the
// one used in the builder tests, hence the plain names in one and brackets throughout in the
// other.
TEST(AnalyzeBuild, StatementsNameEachObjectWithItsSchema)
{
    // Option outlives the test, so the value is kept here and put back at the end.
    const bool saved = Option.UseLowerName;
    Option.UseLowerName = false;
    // With the option off a name gets brackets only when it needs them: Sales stays plain, My DB
    // becomes [My DB]. A closing bracket inside a name is doubled, so a]b gives [a]]b], and [T],
    // whose brackets belong to the name, gives [[T]]].
    const struct {
        const char* why;
        QString sql;
        QString want;
    } cases[] = {
        {"full", UpdateStatisticsSql(u"Sales"_s, u"sales"_s, u"Orders"_s, {}),
         u"USE Sales UPDATE STATISTICS sales.Orders"_s},
        {"rows", UpdateStatisticsSql(u"Sales"_s, u"sales"_s, u"Orders"_s, {StatisticsSample::Rows, u"1024"_s}),
         u"USE Sales UPDATE STATISTICS sales.Orders WITH SAMPLE 1024 ROWS"_s},
        {"percent", UpdateStatisticsSql(u"My DB"_s, u"sales"_s, u"a]b"_s, {StatisticsSample::Percent, u"20"_s}),
         u"USE [My DB] UPDATE STATISTICS sales.[a]]b] WITH SAMPLE 20 PERCENT"_s},
        {"drop", DropStatisticsSql(u"Sales"_s, u"sales"_s, u"Order Lines"_s, u"st]1"_s),
         u"USE Sales DROP STATISTICS sales.[Order Lines].[st]]1]"_s},
        {"a name that looks bracketed", DropStatisticsSql(u"Sales"_s, u"sales"_s, u"[T]"_s, u"s"_s),
         u"USE Sales DROP STATISTICS sales.[[T]]].s"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.sql, c.want);
    }
    // The database goes into the use line, while owner and name are parameters that quotename()
    // brackets on the server. Entries 0 and 255 of sysindexes are the heap and the text data, and
    // the indexproperty() tests leave out real indexes, which DROP STATISTICS does not accept.
    EXPECT_EQ(StatisticsListSql(u"My DB"_s),
              u"use [My DB]\r\nselect st.name as Name from dbo.sysindexes st"
              u" inner join dbo.sysobjects tbl on tbl.id = st.id"
              u" where tbl.id = object_id(quotename(:OWNER) + '.' + quotename(:NAME))"
              u" and tbl.type in ('U', 'S', 'V') and st.indid not in (0, 255)"
              u" and objectproperty(tbl.id, 'IsMSShipped') = 0"
              u" and (indexproperty(st.id, st.name, 'IsStatistics') = 1"
              u" or indexproperty(st.id, st.name, 'IsAutoStatistics') = 1) order by st.name"_s);
    Option.UseLowerName = saved;
}

TEST(AnalyzeBuild, SampleRulesAndClosingTexts)
{
    // Values above 100 are cut to 100 and lower ones kept. An empty text and 0 both count as no
    // sample given, and the clamp leaves them as they are.
    const struct {
        QString typed;
        QString percent;
        bool given;
    } cases[] = {
        {u"150"_s, u"100"_s, true}, {u"100"_s, u"100"_s, true}, {u"20"_s, u"20"_s, true},
        {u"0"_s, u"0"_s, false},    {QString(), QString(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(PercentSampleText(c.typed), c.percent);
        EXPECT_EQ(SampleGiven(c.typed), c.given);
    }
    // For an update the third figure of the tally decides: 2 reports completion, while the default
    // tally reports that there was no table or view.
    EXPECT_EQ(AnalyzeDoneText(false, {0, {}, 2}), u"統計情報の収集が完了しました。"_s);
    EXPECT_EQ(AnalyzeDoneText(false), u"統計情報を収集するテーブルまたはビューがありませんでした。"_s);
    const QList<ObjectFailure> kept{{u"dbo.T.S1"_s, u"denied"_s}, {u"dbo.T.S2"_s, u"gone"_s}};
    // Covers the four combinations of dropped and kept. The heading follows the dropped count:
    // with 1 dropped and 2 kept it still reports a deletion, with 0 dropped and 2 kept it reports
    // that none was possible.
    const struct {
        const char* why;
        StatisticsDropTally tally;
        QString text;
    } drops[] = {
        {"none found: nothing claims a drop", {}, u"削除する統計情報が見つかりませんでした。"_s},
        {"all dropped", {3, {}}, u"統計情報を削除しました。\n削除した統計情報: 3 件"_s},
        {"some kept", {1, kept},
         u"統計情報を削除しました。\n削除した統計情報: 1 件\n削除できなかった統計情報: 2 件\ndbo.T.S1: denied\ndbo.T.S2: gone"_s},
        {"every one kept", {0, kept},
         u"統計情報を削除できませんでした。\n削除できなかった統計情報: 2 件\ndbo.T.S1: denied\ndbo.T.S2: gone"_s},
    };
    for (const auto& c : drops) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(AnalyzeDoneText(true, c.tally), c.text);
    }
}

namespace {

class AnalyzeDialog : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // With this on, the expected statements have brackets around every name, even a plain one
        // such as Sales.
        Option.UseLowerName = true;
        // The list owns the connection, whose constructor sets backEnd; the tests use it to read
        // the recorded calls.
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(listFixtureWith(u"analyze.json"_s), backEnd));
        // A fatal failure in SetUp keeps the test body from running on a null list.
        ASSERT_NE(list, nullptr);
        // The rows and columns from opening are cleared, so a run sees nothing but the rows a test
        // adds.
        list->lstObject()->clear();
        list->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}});
        dialog = new TfrmAnalyze(*list);
    }
    void TearDown() override
    {
        // The dialog works on the list, so it goes before the base closes the windows. Deleting is
        // harmless if it is already gone, as the guarded pointer is null then.
        delete dialog.data();
        // The command is registered on the class and not on a window, so it would otherwise
        // outlive the test that installs it.
        TfrmObject::SetObjectCommand(u"actAnalyze"_s, {});
        WindowTest::TearDown();
    }
    // Adds a row and selects it, keeping earlier selections. Of the types used here, 45 and 47 get
    // statistics statements and 51 does not. The database and schema columns are what the
    // statements are built from.
    void add(const QString& name, int type, const QString& database = u"Sales"_s, const QString& schema = u"dbo"_s)
    {
        const int row = list->lstObject()->addItem(TqvListItem{name, {database, schema, {}}, type});
        list->lstObject()->setSelected(row, true);
    }
    QStringList sent(const QString& part) const { return SentContaining(*backEnd, part); }
    QStringList selectedCaptions() const { return SelectedCaptions(*list->lstObject()); }

    ScriptedBackEnd* backEnd = nullptr;
    TfrmObject* list = nullptr;
    QPointer<TfrmAnalyze> dialog;
};

} // namespace

TEST_F(AnalyzeDialog, OnlyTablesAndViewsGetStatementsAndEveryItemIsDeselected)
{
    add(u"T1"_s, 45);
    add(u"P1"_s, 51);
    add(u"V1"_s, 47);
    AnsweringBoxes boxes;
    dialog->btnOk->click();
    // P1 gets no statement but is deselected below like the others, so being passed over does not
    // look like being left undone.
    EXPECT_EQ(sent(u"STATISTICS"_s), (QStringList{u"USE [Sales] UPDATE STATISTICS [dbo].[T1]"_s,
                                                  u"USE [Sales] UPDATE STATISTICS [dbo].[V1]"_s}));
    EXPECT_TRUE(selectedCaptions().isEmpty());
    EXPECT_EQ(boxes.texts, QStringList{u"統計情報の収集が完了しました。"_s});
    EXPECT_FALSE(dialog.isNull()) << "the dialog stays open";
}

TEST_F(AnalyzeDialog, AnUpdateOverNoTableOrViewSaysSoInsteadOfDone)
{
    add(u"P1"_s, 51);
    AnsweringBoxes boxes;
    dialog->btnOk->click();
    EXPECT_TRUE(sent(u"STATISTICS"_s).isEmpty());
    EXPECT_EQ(boxes.texts, QStringList{u"統計情報を収集するテーブルまたはビューがありませんでした。"_s});
}

TEST_F(AnalyzeDialog, EachObjectsStatisticsAreReadInItsOwnDatabaseAndFailedDropsCounted)
{
    add(u"T1"_s, 45);
    add(u"T9"_s, 45, u"Archive"_s, u"sales"_s);
    dialog->rdoDel->setChecked(true);
    AnsweringBoxes boxes;
    dialog->btnOk->click();
    QStringList lists;
    // The database is read from the recorded call, which shows where the catalog query really ran:
    // T9's statistics exist only in Archive.
    for (const ScriptedCall& call : backEnd->calls())
        if (call.sql.contains(u"sysindexes"_s))
            lists << call.database;
    EXPECT_EQ(lists, (QStringList{u"Sales"_s, u"Archive"_s}));
    // The drop of _WA_Sys_1 fails, yet T9 follows. Unlike an update, a drop run goes on past a
    // failure and counts it: three sent, two dropped, one kept.
    EXPECT_EQ(sent(u"DROP STATISTICS"_s), (QStringList{u"USE [Sales] DROP STATISTICS [dbo].[T1].[ST1]"_s,
                                                       u"USE [Sales] DROP STATISTICS [dbo].[T1].[_WA_Sys_1]"_s,
                                                       u"USE [Archive] DROP STATISTICS [sales].[T9].[ST9]"_s}));
    EXPECT_EQ(boxes.texts, QStringList{u"統計情報を削除しました。\n削除した統計情報: 2 件\n削除できなかった統計情報: 1 件\n"
                                       u"dbo.T1._WA_Sys_1: Cannot drop the statistics 'T1._WA_Sys_1', because it does not "
                                       u"exist or you do not have permission."_s});
}

// The closing message of a drop run says what the run did, with the icon to match: never
// "統計情報を削除しました。" when nothing was dropped.
TEST_F(AnalyzeDialog, ADropRunTellsWhatItDroppedKeptOrFoundNone)
{
    const QString keptText = u"Cannot drop the statistics 'Kept.st_kept', because it does not exist or you do not "
                             u"have permission."_s;
    const struct {
        const char* why;
        QString table;
        QString schema;
        QString database;
        QStringList drops;
        QString text;
        QMessageBox::Icon icon;
    } cases[] = {
        {"a table without statistics", u"orders"_s, u"sales"_s, u"Sales"_s, {},
         u"削除する統計情報が見つかりませんでした。"_s, QMessageBox::Information},
        {"all dropped", u"T9"_s, u"sales"_s, u"Archive"_s, {u"USE [Archive] DROP STATISTICS [sales].[T9].[ST9]"_s},
         u"統計情報を削除しました。\n削除した統計情報: 1 件"_s, QMessageBox::Information},
        {"the server keeps the only one", u"Kept"_s, u"sales"_s, u"Sales"_s,
         {u"USE [Sales] DROP STATISTICS [sales].[Kept].[st_kept]"_s},
         u"統計情報を削除できませんでした。\n削除できなかった統計情報: 1 件\nsales.Kept.st_kept: "_s + keptText,
         QMessageBox::Warning},
    };
    // The window must be on screen because this test uses real mouse clicks instead of calling
    // click().
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    QTest::mouseClick(dialog->rdoDel, Qt::LeftButton);
    ASSERT_TRUE(dialog->rdoDel->isChecked());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The back end records over the whole test, so each case looks only at the drops added
        // after this mark.
        const qsizetype before = sent(u"DROP STATISTICS"_s).size();
        add(c.table, 45, c.database, c.schema);
        // This recorder also keeps each box's icon, which has to be a warning when nothing could
        // be dropped.
        const MsgBoxRecorder boxes;
        QTest::mouseClick(dialog->btnOk, Qt::LeftButton);
        EXPECT_EQ(sent(u"DROP STATISTICS"_s).mid(before), c.drops);
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, c.text);
        EXPECT_EQ(boxes.boxes()[0].icon, c.icon);
        // Also true for the table whose statistics were kept. A row left selected would be worked
        // on again in the next case.
        EXPECT_TRUE(selectedCaptions().isEmpty());
    }
}

TEST_F(AnalyzeDialog, AFailingUpdateStopsWithoutTheClosingMessage)
{
    add(u"T1"_s, 45);
    add(u"V2"_s, 47);
    add(u"V1"_s, 47);
    AnsweringBoxes boxes;
    dialog->btnOk->click();
    // T1 succeeds and V2 fails; V1 is never sent, since an update run ends at the first error.
    EXPECT_EQ(sent(u"STATISTICS"_s).size(), 2);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(u"does not have a clustered index"_s)) << boxes.texts[0].toStdString();
    // The failed row and those behind it stay selected, so another click would take up the run
    // where it stopped.
    EXPECT_EQ(selectedCaptions(), (QStringList{u"V2"_s, u"V1"_s}));
}

TEST_F(AnalyzeDialog, AnEmptyOrZeroSampleIsRefusedBeforeAnythingRuns)
{
    add(u"T1"_s, 45);
    dialog->rdoEst->setChecked(true);
    // The same row serves both passes, because a refusal leaves the selection alone.
    for (const QString& typed : {QString(), u"0"_s}) {
        SCOPED_TRACE(typed.toStdString());
        dialog->txtSample->setText(typed);
        AnsweringBoxes boxes;
        dialog->btnOk->click();
        EXPECT_EQ(boxes.texts, QStringList{u"サンプル数を入力して下さい。"_s});
    }
    EXPECT_TRUE(sent(u"STATISTICS"_s).isEmpty());
    EXPECT_EQ(selectedCaptions(), QStringList{u"T1"_s});
}

TEST_F(AnalyzeDialog, ThePercentClampIsTheClicksOnlyAndSamplesFollowTheEstimateChoice)
{
    // The sample fields belong to the estimate choice and are disabled until it is made.
    EXPECT_FALSE(dialog->txtSample->isEnabled());
    EXPECT_FALSE(dialog->rdoPer->isEnabled());
    dialog->rdoEst->setChecked(true);
    EXPECT_TRUE(dialog->txtSample->isEnabled());
    EXPECT_TRUE(dialog->rdoPer->isEnabled());

    // The unit has not been touched yet, so 500 is sent as ROWS.
    dialog->txtSample->setText(u"500"_s);
    add(u"T1"_s, 45);
    {
        // Each run has its own recorder in its own block, so the first text read from it belongs
        // to that run.
        AnsweringBoxes boxes;
        dialog->btnOk->click();
    }
    dialog->txtSample->setText(u"150"_s);
    // Clicking the percent button is what cuts 150 to 100. Setting 150 again afterwards triggers
    // no clamp, and the statement goes out with 150 PERCENT.
    dialog->rdoPer->click();
    EXPECT_EQ(dialog->txtSample->text(), u"100"_s);
    dialog->txtSample->setText(u"150"_s);
    // The first run deselected its row, so the second one needs a newly selected row to work on.
    add(u"T1"_s, 45);
    {
        AnsweringBoxes boxes;
        dialog->btnOk->click();
        EXPECT_TRUE(boxes.texts.value(0).contains(u"Sample percent"_s)) << "sent as typed; the server refuses";
    }
    EXPECT_EQ(sent(u"WITH SAMPLE"_s), (QStringList{u"USE [Sales] UPDATE STATISTICS [dbo].[T1] WITH SAMPLE 500 ROWS"_s,
                                                   u"USE [Sales] UPDATE STATISTICS [dbo].[T1] WITH SAMPLE 150 PERCENT"_s}));
    dialog->rdoDel->setChecked(true);
    EXPECT_FALSE(dialog->txtSample->isEnabled());
}

TEST_F(AnalyzeDialog, TheListsCommandOpensTheDialogAndReturnsOnceItIsClosed)
{
    InstallAnalyzeWindow();
    add(u"T1"_s, 45);
    QPointer<TfrmAnalyze> shown;
    // Queued before the command because trigger() blocks in the modal dialog; the shot then fires
    // inside the dialog's own event loop. The captures by reference hold because this test is
    // still waiting in trigger() at that time.
    QTimer::singleShot(0, [&] {
        // The fixture's own dialog is a top-level window of the same class, so it has to be
        // excluded to find the one the command opened.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<TfrmAnalyze*>(w); found && found != dialog)
                shown = found;
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown->isModal());
        AnsweringBoxes boxes;
        shown->btnOk->click();
        EXPECT_EQ(boxes.texts, QStringList{u"統計情報の収集が完了しました。"_s});
        // Closes the dialog, without which trigger() below would not return.
        shown->btnCancel->click();
    });
    list->mnuObjectClick();
    list->ObjectAction(u"actAnalyze"_s)->trigger();
    // The guarded pointer turns null only when the object is destroyed, so this shows more than a
    // hidden window.
    EXPECT_TRUE(shown.isNull()) << "closed and gone";
    EXPECT_EQ(sent(u"STATISTICS"_s), QStringList{u"USE [Sales] UPDATE STATISTICS [dbo].[T1]"_s});
}

TEST_F(AnalyzeDialog, Screenshot)
{
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.data()));
    EXPECT_EQ(dialog->windowTitle(), u"統計情報"_s);
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(dialog->TaskCaption(), u"統計情報"_s);
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    // save() creates no directories, so the path is made first; mkpath() also succeeds when it
    // already exists.
    QDir().mkpath(dir);
    EXPECT_TRUE(dialog->grab().save(dir + u"fanalyze.png"_s));
}

} // namespace fanalyze_test
