// The object list's index maintenance: its statements, the threshold choice, the edition
// test, the closing texts, and the walk over the selected indexes on a scripted session
// (direct, through the preview, before version 9 around a transaction, with failures and Esc).
#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_cancel.h"
#include "operations/idxmaint.h"
#include "operations/idxmaint_build.h"
#include "shell/ddlroad.h"
#include "shell/ddlroad_fakes_test.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "operations_fakes_test.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QToolButton>

#include <stdexcept>

namespace idxmaint_test {

using namespace Qt::StringLiterals;

namespace {

// Option.UseLowerName for the length of a test, then back.
class BracketOption {
public:
    // The member initializer runs before the body, so m_saved holds the value from before the
    // change. Nested brackets undo themselves in reverse order of construction.
    explicit BracketOption(bool always) : m_saved(Option.UseLowerName) { Option.UseLowerName = always; }
    ~BracketOption() { Option.UseLowerName = m_saved; }

private:
    bool m_saved;
};

} // namespace

// Expected texts are compared character by character, line breaks included. With the option off, a
// plain schema such as sales stays bare while a name with a space or a bracket is put in brackets;
// with it on, dbo and T1 are bracketed as well. The index name is bracketed in both settings.
TEST(IndexMaintenanceBuild, StatementsNameTheTableWithItsSchemaAndBracketOddNames)
{
    const BracketOption plain(false);
    // The names cover two troubles: a space in the database and index names, and a closing bracket
    // in the table name, which must be doubled: Order]Lines becomes [Order]]Lines].
    const IndexTarget odd{u"Sales DB"_s, u"sales"_s, u"Order]Lines"_s, u"IX Date"_s};
    EXPECT_EQ(IndexAlterBatch(odd, IndexAlter::Reorganize),
              u"use [Sales DB]\r\nalter index [IX Date] on sales.[Order]]Lines] reorganize"_s);
    EXPECT_EQ(IndexAlterBatch(odd, IndexAlter::Rebuild),
              u"use [Sales DB]\r\nalter index [IX Date] on sales.[Order]]Lines] rebuild"_s);
    // The script form is a list of three entries, use with its go, the bare statement, and a
    // closing go, where the batch form is one string with use on its first line.
    EXPECT_EQ(IndexAlterScript(odd, IndexAlter::RebuildOnline),
              (QStringList{u"use [Sales DB]\r\ngo"_s,
                           u"alter index [IX Date] on sales.[Order]]Lines] rebuild with (online = on)"_s, u"go"_s}));
    EXPECT_EQ(IndexDefragStatement(odd), u"DBCC INDEXDEFRAG ([Sales DB], N'sales.[Order]]Lines]', [IX Date])"_s);
    // Two quoting layers meet here. O'Brien is first bracketed to [O'Brien], then its quote is
    // doubled because the table sits inside an N'...' literal. The index name [IX] gets an outer
    // pair of brackets and its own closing bracket doubled, which gives [[IX]]].
    EXPECT_EQ(IndexDefragStatement({u"d"_s, u"sales"_s, u"O'Brien"_s, u"[IX]"_s}),
              u"DBCC INDEXDEFRAG (d, N'sales.[O''Brien]', [[IX]]])"_s)
        << "a quote is doubled inside the literal; a name that looks bracketed is still a name";
    // The database name is written into the text, while owner, table and index travel as the
    // parameters :OWNER, :TABLENAME and :IDXNAME. The server applies quotename to owner and table
    // before object_id, so odd names resolve there too.
    EXPECT_EQ(IndexKeyColumnSql(u"Sales DB"_s),
              u"use [Sales DB]\r\n select b.name from sysindexes a, syscolumns b, sysindexkeys c "
              u" where a.id    = b.id    and b.id    = c.id    and a.indid = c.indid    and b.colid = c.colid "
              u"   and b.id    = object_id(quotename(:OWNER) + '.' + quotename(:TABLENAME))    and a.name  = :IDXNAME"_s);

    // Constructed while the first bracket is still alive, so at the end of the test the option
    // goes back to false first and then to its value from before the test.
    const BracketOption always(true);
    EXPECT_EQ(IndexAlterBatch({u"Sales"_s, u"dbo"_s, u"T1"_s, u"IX1"_s}, IndexAlter::Reorganize),
              u"use [Sales]\r\nalter index [IX1] on [dbo].[T1] reorganize"_s);
}

TEST(IndexMaintenanceBuild, ThresholdsChooseRebuildThenReorganize)
{
    // Ratios are fractions and thresholds are whole percents. The cases 0.57 and 0.29 guard the
    // conversion: in double arithmetic 0.57 * 100 gives 56.99999999999999 and 0.29 * 100 gives
    // 28.999999999999996, so cutting off the decimals would miss thresholds of 57 and 29.
    const struct {
        const char* why;
        double ratio;
        int reorganize;
        int rebuild;
        std::optional<IndexAlter> alter;
    } cases[] = {
        {"at the rebuild threshold", 0.31, 5, 31, IndexAlter::Rebuild},
        {"just below it", 0.30, 5, 31, IndexAlter::Reorganize},
        {"at the reorganize threshold", 0.05, 5, 31, IndexAlter::Reorganize},
        {"below both", 0.04, 5, 31, std::nullopt},
        {"0.07 reaches 7 %", 0.07, 7, 57, IndexAlter::Reorganize},
        {"0.57 reaches 57 %", 0.57, 7, 57, IndexAlter::Rebuild},
        {"0.29 reaches 29 %", 0.29, 29, 90, IndexAlter::Reorganize},
        {"reorganize above rebuild: rebuilt", 0.35, 40, 31, IndexAlter::Rebuild},
        {"reorganize above rebuild: never reorganized", 0.30, 40, 31, std::nullopt},
        {"reorganize above rebuild: not even above it", 0.45, 40, 31, IndexAlter::Rebuild},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The ratio takes the way of a list cell, from number to text and back through
        // FragmentRatio, before the choice is made. The rebuild threshold wins whenever it is
        // reached, whatever the other one says: with 40 and 31, a ratio of 0.35 is rebuilt
        // although it is below 40, and 0.30 reaches neither.
        EXPECT_EQ(ThresholdAlter(FragmentRatio(QString::number(c.ratio)), c.reorganize, c.rebuild, false), c.alter);
    }
    // The last argument turns a rebuild into its online form; 90 % is well above 31. It leaves a
    // reorganize as it is, which the next line checks with 10 %.
    EXPECT_EQ(ThresholdAlter(0.9, 5, 31, true), IndexAlter::RebuildOnline);
    EXPECT_EQ(ThresholdAlter(0.1, 5, 31, true), IndexAlter::Reorganize) << "online is only for rebuilds";
}

TEST(IndexMaintenanceBuild, AFragmentationCellThatIsNoNumberRaises)
{
    // Blanks around the number are ignored.
    EXPECT_EQ(FragmentRatio(u" 0.5 "_s), 0.5);
    // Three kinds of bad cell: a message shown in place of a number, a null text, and a decimal
    // comma. The comma must raise instead of being read as 0 or 31, since a wrong ratio would
    // choose a wrong statement.
    for (const QString& text : {u"(権限がありません)"_s, QString(), u"0,31"_s}) {
        SCOPED_TRACE(text.toStdString());
        try {
            (void)FragmentRatio(text);
            // Reached only when FragmentRatio returned a value.
            ADD_FAILURE() << "no error";
        } catch (const FragmentTextError& e) {
            // The error quotes the cell's text between apostrophes, so the null text shows up as
            // an empty pair.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"'"_s + text + u"'"_s)) << e.what();
        }
    }
}

TEST(IndexMaintenanceBuild, OnlyTheEditionsThatRebuildOnlineOfferIt)
{
    // The ids are 64-bit signed and some are negative, so the test must compare exact values, not
    // a range or a sign. Zero stands for no known edition and gives no online rebuild.
    const struct {
        qint64 id;
        bool online;
    } cases[] = {
        {1804890536, true},    // Enterprise
        {-2117995310, true},   // Developer
        {610778273, true},     // Enterprise Evaluation
        {1872460670, true},    // Enterprise, core-based licensing
        {-1534726760, false},  // Standard
        {1674378470, false},   // Azure SQL Database
        {0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(EditionRebuildsOnline(c.id), c.online);
    }
}

TEST(IndexMaintenanceBuild, QuestionsAndMessagesWordForWord)
{
    // The three closing texts share this tail and differ only in what stands before it, so a
    // change of the note has to be made for all of them.
    const QString note =
        u"に断片化が解消されないことがあります。\r\n\u3000このような場合に断片化を解消する必要があれば、\r\n"
        u"\u3000インデックスの再作成を検討してください。"_s;
    EXPECT_EQ(IndexReorganizeDoneText(),
              u"インデックスの再編成が完了しました。\r\n\r\n※混合エクステントや小さなインデックスを対象とした\r\n"
              u"\u3000再編成である場合"_s + note);
    EXPECT_EQ(IndexRebuildDoneText(),
              u"インデックスの再構築が完了しました。\r\n\r\n※混合エクステントや小さなインデックスを対象とした\r\n"
              u"\u3000再構築である場合"_s + note);
    EXPECT_EQ(IndexThresholdDoneText(5, 31),
              u"下記の閾値でインデックスが再編成/再構築されました。\r\n(※再編成：5%以上\u3000再構築：31%以上)\r\n\r\n"
              u"※混合エクステントや小さなインデックスを対象とした\r\n\u3000再編成/再構築である場合"_s + note);
    EXPECT_EQ(IndexNoTargetText(12, 40),
              u"再編成/再構築の対象がありませんでした。\r\n(※閾値\u3000再編成：12%以上\u3000再構築：40%以上)"_s);
    EXPECT_EQ(IndexThresholdQuestion(5, 31),
              u"下記の閾値でインデックスを再編成/再構築しますか？\r\n\r\n※再編成(ALTER INDEX REORGANIZE)：5%以上\r\n"
              u"\u3000再構築(ALTER INDEX REBUILD)：31%以上"_s);
    // The version picks the statement named in the question: ALTER INDEX REBUILD for 9, DBCC
    // INDEXDEFRAG for 8.
    EXPECT_EQ(IndexRebuildQuestion(9), u"インデックスを再構築しますか？\r\n(ALTER INDEX REBUILD)"_s);
    EXPECT_EQ(IndexRebuildQuestion(8), u"インデックスを再構築しますか？\r\n(DBCC INDEXDEFRAG)"_s);
}

namespace {

// An object list window whose refills are counted instead of read.
class ProbeList : public TfrmObject {
public:
    static ProbeList* open(TfrmMain& main, std::unique_ptr<Connection> connection)
    {
        auto* w = new ProbeList(main, std::move(connection));
        // The cast back relies on Open returning the window it was given.
        return static_cast<ProbeList*>(Open(w, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s));
    }
    int refills = 0;

protected:
    using TfrmObject::TfrmObject;
    // Does not call the base, so the rows and the selection a run leaves behind can still be
    // checked after the refill.
    void ShowObject(bool) override { ++refills; }
};

// A text as the message box shows it: each CR LF a line feed.
QString shown(QString text)
{
    return text.replace(u"\r\n"_s, u"\n"_s);
}

// Serves as the key under which tests script the answer to the edition query, so it has to match
// the text the command sends.
const QString kEdition = u"select cast(serverproperty('EditionID') as bigint)"_s;

// A test opens a window with open() or openTraced(), adds selected rows with add(), puts an
// AnsweringBoxes in place and calls run(). The boxes must exist before run(), because the command
// asks its question and shows its closing text before run() returns.
class IndexMaintenance : public WindowTest {
protected:
    // UseLowerName is on, so the statements expected below have all names in brackets. The
    // thresholds of 5 and 31 percent are the ones the fragment values in the tests are chosen
    // around.
    void SetUp() override
    {
        WindowTest::SetUp();
        Option.UseLowerName = true;
        Option.IdxReorganize = 5;
        Option.IdxRebuild = 31;
        InstallIndexMaintenance();
    }
    void TearDown() override
    {
        // Some tests register a road that is a local variable of the test body; it is gone by now,
        // so the pointer must not stay registered.
        SetServices(nullptr);
        // The commands are registered on the class, not on one window, so they would outlast this
        // test unless replaced by empty ones.
        for (const QString& name : {u"actIndexReorganize"_s, u"actIndexRebuild"_s, u"actIndexThreshold"_s})
            TfrmObject::SetObjectCommand(name, {});
        WindowTest::TearDown();
    }
    // The connection sets backEnd, through which sent() later reads the statements.
    void open(QJsonObject fixture = listFixtureWith(u"idxmaint.json"_s))
    {
        list = ProbeList::open(*main, std::make_unique<ScriptedConnection>(fixture, backEnd));
        ASSERT_NE(list, nullptr);
        prepare();
    }
    // Records the steps of the session, commit and begin among them, in a trace shared with the
    // connection. backEnd is not set on this way, so such tests read trace and do not call sent().
    void openTraced()
    {
        trace = std::make_shared<SessionTrace>();
        list = ProbeList::open(*main, std::make_unique<TracingConnection>(listFixtureWith(u"idxmaint.json"_s), trace));
        ASSERT_NE(list, nullptr);
        prepare();
    }
    // Puts the list into the state of showing fragmentation without reading any: no rows, six
    // columns to match the items of add(), and the flags and the button set by hand. The refill
    // count starts at zero here, so fills during opening do not count.
    void prepare()
    {
        list->refills = 0;
        list->lstObject()->clear();
        list->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}, {u"e"_s}, {u"f"_s}});
        list->Fragment_flg = true;
        list->Fragment_Gflg = true;
        // Holds until the end of prepare(), so checking the button does not set off its handler.
        const QSignalBlocker quiet(list->btnShowFragment());
        list->btnShowFragment()->setChecked(true);
    }
    // The sub-items follow the caption in a fixed order: database, schema, type, table,
    // fragmentation. The last is a ratio, so "0.31" means 31 %. The row is selected at once
    // because the commands work on the selection.
    void add(const QString& index, const QString& table, const QString& fragment = u"0"_s)
    {
        const int row = list->lstObject()->addItem(
            TqvListItem{index, {u"Sales"_s, u"dbo"_s, u"IX"_s, table, fragment}, 46});
        list->lstObject()->setSelected(row, true);
    }
    void run(const QString& action)
    {
        // Runs the menu's own click handler before the action is looked up, and the action must
        // then be enabled: trigger() on a disabled action does nothing, and a test expecting no
        // statement would pass for the wrong reason.
        list->mnuObjectClick();
        QAction* command = list->ObjectAction(action);
        ASSERT_TRUE(command->isEnabled()) << action.toStdString();
        command->trigger();
    }
    // Reads through backEnd, so it needs a window opened by open().
    QStringList sent(const QString& part) const { return SentContaining(*backEnd, part); }
    QStringList selectedCaptions() const { return SelectedCaptions(*list->lstObject()); }

    ScriptedBackEnd* backEnd = nullptr;
    std::shared_ptr<SessionTrace> trace;
    ProbeList* list = nullptr;
};

} // namespace

TEST_F(IndexMaintenance, DirectReorganizeRunsEachIndexInItsDatabaseThenRefillsAndTells)
{
    open();
    add(u"IX1"_s, u"T1"_s);
    add(u"IX2"_s, u"T2"_s);
    AnsweringBoxes boxes;
    run(u"actIndexReorganize"_s);
    // The statements are recorded without the use line that IndexAlterBatch puts in front.
    EXPECT_EQ(sent(u"alter index"_s), (QStringList{u"alter index [IX1] on [dbo].[T1] reorganize"_s,
                                                   u"alter index [IX2] on [dbo].[T2] reorganize"_s}));
    EXPECT_TRUE(sent(u"EditionID"_s).isEmpty()) << "a reorganize has no online form";
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], shown(IndexReorganizeQuestion()));
    EXPECT_EQ(boxes.checks[0], QStringList{u"エラーを無視する"_s});
    EXPECT_EQ(boxes.texts[1], shown(IndexReorganizeDoneText()));
    EXPECT_EQ(list->refills, 1);
    // A finished index loses its selection, so what is still selected after a run is what was not
    // done.
    EXPECT_TRUE(selectedCaptions().isEmpty());
}

// The edition query is answered differently in each case. An empty result and a refused query both
// count as an edition without online rebuilds: the question still appears, just without the box.
TEST_F(IndexMaintenance, TheEditionDecidesTheOnlineBox)
{
    const struct {
        const char* why;
        QJsonObject answer;
        bool online;
    } cases[] = {
        {"Enterprise", {{u"rows"_s, QJsonArray{QJsonArray{1804890536}}}}, true},
        {"Developer", {{u"rows"_s, QJsonArray{QJsonArray{-2117995310}}}}, true},
        {"Evaluation", {{u"rows"_s, QJsonArray{QJsonArray{610778273}}}}, true},
        {"core-based Enterprise", {{u"rows"_s, QJsonArray{QJsonArray{1872460670}}}}, true},
        {"Standard", {{u"rows"_s, QJsonArray{QJsonArray{-1534726760}}}}, false},
        {"no answer", {{u"rows"_s, QJsonArray{}}}, false},
        {"refused",
         {{u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s}, {u"message"_s, u"denied"_s}}}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        open(answering(listFixtureWith(u"idxmaint.json"_s), kEdition, c.answer));
        add(u"IX1"_s, u"T1"_s, u"0.5"_s);
        for (const QString& action : {u"actIndexRebuild"_s, u"actIndexThreshold"_s}) {
            // Answering No ends the command at its question, so one window serves both commands
            // and exactly one box is expected each time.
            AnsweringBoxes boxes({IDNO});
            run(action);
            ASSERT_EQ(boxes.checks.size(), 1);
            const QString caption =
                action == u"actIndexRebuild"_s ? IndexRebuildOnlineCaption() : IndexThresholdOnlineCaption();
            // With a single selected index the box for ignoring errors is not offered, so the
            // online box is the only one that can appear. Runs over several indexes show both.
            EXPECT_EQ(boxes.checks[0], c.online ? QStringList{caption} : QStringList{});
        }
        EXPECT_TRUE(sent(u"alter index"_s).isEmpty()) << "No does nothing";
        EXPECT_EQ(list->refills, 0);
        list->close();
    }
}

TEST_F(IndexMaintenance, TheTickedOnlineBoxRebuildsOnline)
{
    open(withValue(listFixtureWith(u"idxmaint.json"_s), kEdition, 1804890536));
    add(u"IX1"_s, u"T1"_s);
    AnsweringBoxes boxes;
    // Ticks whatever boxes a dialog has. With one index selected the question has only the online
    // box, so errors are not ignored here.
    boxes.onBox = [](TqvMsgDialog& box) {
        for (QCheckBox* check : box.checkBoxes())
            check->setChecked(true);
    };
    run(u"actIndexRebuild"_s);
    EXPECT_EQ(sent(u"alter index"_s), QStringList{u"alter index [IX1] on [dbo].[T1] rebuild with (online = on)"_s});
    EXPECT_EQ(boxes.texts.value(1), shown(IndexRebuildDoneText()));
}

TEST_F(IndexMaintenance, ThePreviewGetsUseGoStatementGoPerIndexAndACancelSendsNothing)
{
    Option.ShowDDL = true;
    RecordingServices road;
    SetServices(&road);
    open();
    add(u"IX1"_s, u"T1"_s);
    add(u"IX2"_s, u"T2"_s);
    {
        AnsweringBoxes boxes;
        run(u"actIndexReorganize"_s);
        EXPECT_TRUE(boxes.checks.value(0).isEmpty()) << "the log window decides about errors";
        EXPECT_EQ(boxes.texts.value(1), shown(IndexReorganizeDoneText()));
    }
    // All selected indexes go to the road in one request, not one request per index.
    ASSERT_EQ(road.requests.size(), 1u);
    EXPECT_EQ(road.requests[0].script,
              (QStringList{u"use [Sales]\r\ngo"_s, u"alter index [IX1] on [dbo].[T1] reorganize"_s, u"go"_s,
                           u"use [Sales]\r\ngo"_s, u"alter index [IX2] on [dbo].[T2] reorganize"_s, u"go"_s}));
    // The request names no database, because the use line in front of each statement switches to
    // it.
    EXPECT_TRUE(road.requests[0].database.isEmpty());
    EXPECT_EQ(road.requests[0].objName, u"インデックスの断片化解消"_s);
    EXPECT_TRUE(sent(u"alter index"_s).isEmpty()) << "only the road runs the script";
    EXPECT_EQ(list->refills, 1);

    // The refill count stays at 1 from the run above. Rows are added in both rounds without
    // clearing the list, which is why only the first statement of the last script is checked
    // below: entry 0 is use with go, entry 1 the statement.
    for (const DdlOutcome outcome : {DdlOutcome::NotRun, DdlOutcome::Stopped}) {
        road.outcome = outcome;
        add(u"IX1"_s, u"T1"_s);
        AnsweringBoxes boxes;
        run(u"actIndexRebuild"_s);
        EXPECT_EQ(boxes.texts.size(), 1) << "no message after a cancelled or stopped run";
        EXPECT_EQ(list->refills, 1) << "and no refill";
    }
    EXPECT_EQ(road.requests.back().script.value(1), u"alter index [IX1] on [dbo].[T1] rebuild"_s);
}

// A failure of the preview or the log window itself (a window that cannot be shown, its
// place that cannot be stored) is told, not taken for a finished run.
TEST_F(IndexMaintenance, AFailureOfThePreviewRoadIsTold)
{
    // Throws a plain runtime_error, not a database error, so the command must also catch failures
    // that do not come from the server.
    class FailingRoad final : public IShellServices {
    public:
        DdlOutcome runDdl(TfrmObject&, DdlRequest) override
        {
            throw std::runtime_error("ウィンドウの位置を保存できません。");
        }
    } road;
    Option.ShowDDL = true;
    SetServices(&road);
    open();
    add(u"IX1"_s, u"T1"_s);
    AnsweringBoxes boxes;
    run(u"actIndexReorganize"_s);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(u"ウィンドウの位置を保存できません。"_s)) << boxes.texts[1].toStdString();
    EXPECT_EQ(list->refills, 0);
}

TEST_F(IndexMaintenance, WithTheBoxTickedAFailingIndexIsPassedOverAndStaysSelected)
{
    open();
    add(u"IX1"_s, u"T1"_s);
    add(u"Bad"_s, u"T2"_s);
    add(u"IX3"_s, u"T3"_s);
    AnsweringBoxes boxes;
    // Called for the closing message too, which may have no check boxes, hence the test before
    // index 0. When the online box is offered as well, the box for ignoring errors still comes
    // first.
    boxes.onBox = [](TqvMsgDialog& box) {
        if (!box.checkBoxes().isEmpty())
            box.checkBoxes()[0]->setChecked(true);
    };
    run(u"actIndexReorganize"_s);
    // Three statements were sent, so the run went on to IX3 after the failure of Bad.
    EXPECT_EQ(sent(u"alter index"_s).size(), 3);
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[1], shown(IndexReorganizeDoneText()) +
                                  u"\n\n処理できなかったインデックス: 1 件\nBad: The index \"Bad\" (partition 1) on table"
                                  u" \"T2\" cannot be reorganized because page level locking is disabled."_s)
        << "the index passed over is named with the server's text";
    EXPECT_EQ(list->refills, 1);
    EXPECT_EQ(selectedCaptions(), QStringList{u"Bad"_s});
}

// The failing index stands first, so IX3 shows that nothing is sent after the failure. Both rows
// stay selected, the failed one and the one never reached.
TEST_F(IndexMaintenance, WithoutTheBoxTheFirstFailureIsShownAndEndsWithoutRefill)
{
    open();
    add(u"Bad"_s, u"T2"_s);
    add(u"IX3"_s, u"T3"_s);
    AnsweringBoxes boxes;
    run(u"actIndexReorganize"_s);
    EXPECT_EQ(sent(u"alter index"_s), QStringList{u"alter index [Bad] on [dbo].[T2] reorganize"_s});
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].contains(u"page level locking is disabled"_s)) << boxes.texts[1].toStdString();
    EXPECT_EQ(list->refills, 0);
    EXPECT_EQ(selectedCaptions(), (QStringList{u"Bad"_s, u"IX3"_s}));
}

// A run that a failure stopped names the index with its table and what was not done to it,
// by the command and, for the automatic run, by the statement the fragmentation chose.
TEST_F(IndexMaintenance, AStoppedRunNamesTheIndexAndWhatWasNotDoneToIt)
{
    struct Case {
        int version;
        QString action;
        QString index;
        QString table;
        QString fragment;
        QString text;
    };
    // The fragment matters only for the automatic run: 0.10 is 10 %, at least 5 but below 31, so
    // the text speaks of reorganizing. The row for version 8 fails in its DBCC statement and is
    // still told as a rebuild, after the command the user chose.
    const QList<Case> cases{
        {9, u"actIndexReorganize"_s, u"Bad"_s, u"T2"_s, u"0"_s,
         u"dbo.T2 のインデックス Bad を再編成できませんでした。\nThe index \"Bad\" (partition 1) on table \"T2\" "
         u"cannot be reorganized because page level locking is disabled."_s},
        {9, u"actIndexThreshold"_s, u"Bad"_s, u"T2"_s, u"0.10"_s,
         u"dbo.T2 のインデックス Bad を再編成できませんでした。\nThe index \"Bad\" (partition 1) on table \"T2\" "
         u"cannot be reorganized because page level locking is disabled."_s},
        {8, u"actIndexRebuild"_s, u"IX3"_s, u"T3"_s, u"0"_s,
         u"dbo.T3 のインデックス IX3 を再構築できませんでした。\n"
         u"An incorrect number of parameters was given to the DBCC statement."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        // Set before open(), so the window and its session start out with this version.
        ForcedDBVersion = c.version;
        open();
        add(c.index, c.table, c.fragment);
        AnsweringBoxes boxes;
        run(c.action);
        ASSERT_EQ(boxes.texts.size(), 2);
        EXPECT_EQ(boxes.texts[1], c.text);
        EXPECT_EQ(list->refills, 0);
    }
}

TEST_F(IndexMaintenance, EscAfterTheFirstIndexStillRefillsAndTells)
{
    open();
    add(u"IX1"_s, u"T1"_s);
    add(u"IX2"_s, u"T2"_s);
    // Esc is pressed while the first index is reorganized (its statement waits a moment).
    backEnd->setSleeper([this](ScriptedBackEnd::Duration) {
        // The posted key is delivered by the next call, while the statement of IX1 is still
        // waiting. That index is finished and deselected, and the run ends before IX2. Qt takes
        // over the event object, so it is not deleted here.
        QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        processPendingEvents();
    });
    AnsweringBoxes boxes;
    run(u"actIndexReorganize"_s);
    EXPECT_EQ(sent(u"alter index"_s), QStringList{u"alter index [IX1] on [dbo].[T1] reorganize"_s});
    EXPECT_EQ(boxes.texts.value(1), shown(IndexReorganizeDoneText()));
    EXPECT_EQ(list->refills, 1);
    EXPECT_EQ(selectedCaptions(), QStringList{u"IX2"_s});
}

// Traced with 5 and 31: 0.31 reaches 31 and is rebuilt, 0.30 and 0.05 reach 5 and are reorganized,
// 0.04 reaches neither and is left alone. The edition allows online rebuilds, but the box is not
// ticked, so IX1 gets the plain form.
TEST_F(IndexMaintenance, TheAutomaticRunChoosesPerIndexByTheThresholds)
{
    open(withValue(listFixtureWith(u"idxmaint.json"_s), kEdition, 1804890536));
    add(u"IX1"_s, u"T1"_s, u"0.31"_s);
    add(u"IX2"_s, u"T2"_s, u"0.30"_s);
    add(u"IX3"_s, u"T3"_s, u"0.05"_s);
    add(u"IX4"_s, u"T4"_s, u"0.04"_s);
    AnsweringBoxes boxes;
    run(u"actIndexThreshold"_s);
    EXPECT_EQ(sent(u"alter index"_s), (QStringList{u"alter index [IX1] on [dbo].[T1] rebuild"_s,
                                                   u"alter index [IX2] on [dbo].[T2] reorganize"_s,
                                                   u"alter index [IX3] on [dbo].[T3] reorganize"_s}));
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], shown(IndexThresholdQuestion(5, 31)));
    EXPECT_EQ(boxes.checks[0], (QStringList{u"エラーを無視する"_s, IndexThresholdOnlineCaption()}));
    EXPECT_EQ(boxes.texts[1], shown(IndexThresholdDoneText(5, 31)));
    EXPECT_EQ(list->refills, 1);
}

// 4 % and 0 % both stay below the lower threshold of 5, so the script would be empty. The command
// then skips the road, names the thresholds in the second box and does not refill.
TEST_F(IndexMaintenance, NothingAboveTheThresholdsOnlySaysSo)
{
    Option.ShowDDL = true;
    RecordingServices road;
    SetServices(&road);
    open();
    add(u"IX1"_s, u"T1"_s, u"0.04"_s);
    add(u"IX2"_s, u"T2"_s, u"0"_s);
    AnsweringBoxes boxes;
    run(u"actIndexThreshold"_s);
    EXPECT_TRUE(road.requests.empty()) << "no preview";
    EXPECT_EQ(boxes.texts.value(1), shown(IndexNoTargetText(5, 31)));
    EXPECT_EQ(list->refills, 0);
}

// An index above a threshold whose statement fails was a target: the run names it instead
// of saying there was none.
TEST_F(IndexMaintenance, AFailingTargetOfTheAutomaticRunIsNoRunWithoutTargets)
{
    open();
    add(u"Bad"_s, u"T2"_s, u"0.10"_s);
    // Below both thresholds and so no target. It makes the selection two rows, which brings up the
    // box for ignoring errors that the test ticks.
    add(u"IX2"_s, u"T2"_s, u"0"_s);
    AnsweringBoxes boxes;
    boxes.onBox = [](TqvMsgDialog& box) {
        if (!box.checkBoxes().isEmpty())
            box.checkBoxes()[0]->setChecked(true);
    };
    run(u"actIndexThreshold"_s);
    // The text starts like that of a finished run although no statement succeeded; the failed
    // index follows after a blank line.
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_TRUE(boxes.texts[1].startsWith(shown(IndexThresholdDoneText(5, 31)) +
                                          u"\n\n処理できなかったインデックス: 1 件\nBad: "_s))
        << boxes.texts[1].toStdString();
}

TEST_F(IndexMaintenance, AnUnreadableFragmentationIsTheIndexsFailure)
{
    open();
    add(u"IX1"_s, u"T1"_s, u"(権限がありません)"_s);
    AnsweringBoxes boxes;
    run(u"actIndexThreshold"_s);
    ASSERT_EQ(boxes.texts.size(), 2);
    // No statement was chosen yet when the cell could not be read, so the text speaks of removing
    // fragmentation in general instead of reorganizing or rebuilding. With a single index no error
    // can be ignored, and the failure ends the run.
    EXPECT_TRUE(boxes.texts[1].startsWith(u"dbo.T1 のインデックス IX1 の断片化を解消できませんでした。\n"_s))
        << boxes.texts[1].toStdString();
    EXPECT_TRUE(boxes.texts[1].contains(u"'(権限がありません)'"_s)) << boxes.texts[1].toStdString();
    EXPECT_EQ(list->refills, 0);
}

TEST_F(IndexMaintenance, BeforeVersion9TheDefragmentationRunsOutsideTheTransaction)
{
    ForcedDBVersion = 8;
    Option.AutoTran = true;
    openTraced();
    add(u"IX1"_s, u"T1"_s);
    add(u"Heap"_s, u"T2"_s);
    add(u"IX3"_s, u"T3"_s);
    // Steps recorded while the window was opened lie before this mark and are left out.
    const qsizetype start = trace->steps.size();
    AnsweringBoxes boxes;
    boxes.onBox = [](TqvMsgDialog& box) {
        if (!box.checkBoxes().isEmpty())
            box.checkBoxes()[0]->setChecked(true);
    };
    run(u"actIndexRebuild"_s);
    QStringList steps;
    // Reduces the trace to the order that matters. The key columns are read first, while the
    // transaction is still open; only an index that has some gets commit, DBCC and begin. Heap
    // therefore leaves a single "keys" between the two full rounds.
    for (const QString& step : trace->steps.mid(start)) {
        if (step.contains(u"sysindexkeys"_s))
            steps << u"keys"_s;
        else if (step == u"commit"_s || step == u"begin"_s || step.startsWith(u"DBCC"_s))
            steps << step;
    }
    EXPECT_EQ(steps, (QStringList{u"keys"_s, u"commit"_s, u"DBCC INDEXDEFRAG ([Sales], N'[dbo].[T1]', [IX1])"_s,
                                  u"begin"_s, u"keys"_s, u"keys"_s, u"commit"_s,
                                  u"DBCC INDEXDEFRAG ([Sales], N'[dbo].[T3]', [IX3])"_s, u"begin"_s}))
        << "an index without key columns is passed over; a failing one still gets its transaction back";
    ASSERT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(boxes.texts[0], shown(IndexRebuildQuestion(8)));
    EXPECT_EQ(boxes.checks[0], QStringList{u"エラーを無視する"_s}) << "no online box before 9";
    // Counts one index, not two: Heap was passed over without being a failure, and its selection
    // is gone as well.
    EXPECT_EQ(boxes.texts[1], shown(IndexRebuildDoneText()) +
                                  u"\n\n処理できなかったインデックス: 1 件\n"
                                  u"IX3: An incorrect number of parameters was given to the DBCC statement."_s);
    EXPECT_EQ(selectedCaptions(), QStringList{u"IX3"_s});
    // AutoTran expects a transaction to be open at all times, so the failure of the last index
    // must not leave the session without one.
    EXPECT_TRUE(list->dmSQLServer()->Connection().inTransaction());
}

// The preview gets the bare statements; the open transaction is committed only once the
// preview is confirmed, so a cancelled preview leaves the user's work uncommitted.
TEST_F(IndexMaintenance, BeforeVersion9ThePreviewCollectsBareDefragmentations)
{
    ForcedDBVersion = 8;
    Option.ShowDDL = true;
    Option.AutoTran = true;
    RecordingServices road;
    SetServices(&road);
    openTraced();
    ASSERT_TRUE(list->dmSQLServer()->Connection().inTransaction());
    // The order of the two outcomes counts: the unconfirmed round must leave the transaction open,
    // and the confirmed one then finds it there to commit.
    for (const DdlOutcome outcome : {DdlOutcome::NotRun, DdlOutcome::Done}) {
        SCOPED_TRACE(int(outcome));
        road.outcome = outcome;
        road.requests.clear();
        list->refills = 0;
        add(u"IX1"_s, u"T1"_s);
        add(u"Heap"_s, u"T2"_s);
        const qsizetype start = trace->steps.size();
        AnsweringBoxes boxes;
        run(u"actIndexRebuild"_s);
        ASSERT_EQ(road.requests.size(), 1u);
        // Heap has no key columns and gives no statement. There is no use or go either, since DBCC
        // INDEXDEFRAG names the database itself.
        EXPECT_EQ(road.requests[0].script, QStringList{u"DBCC INDEXDEFRAG ([Sales], N'[dbo].[T1]', [IX1])"_s});
        const QStringList steps = trace->steps.mid(start);
        EXPECT_TRUE(steps.filter(u"DBCC"_s).isEmpty()) << "only the road runs the script";
        EXPECT_EQ(steps.contains(u"commit"_s), outcome == DdlOutcome::Done) << steps.join(u" | "_s).toStdString();
        EXPECT_EQ(list->refills, outcome == DdlOutcome::Done ? 1 : 0);
        // Each round adds its own rows; left in place, those of the unconfirmed round could enter
        // the next script a second time.
        list->lstObject()->clear();
    }
}

} // namespace idxmaint_test
