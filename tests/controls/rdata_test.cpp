// The data frame: sorted statements and their parameters, the cell drawing table, the column
// width file, the state after an open, a failure and AutoTran, and the tool bar, against the
// scripted session.
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvstatusline.h"
#include "controls/rdata.h"
#include "controls/rdata_draw.h"
#include "controls/rdata_sql.h"
#include "controls/rdata_testsupport.h"
#include "core/qvsub_options.h"
#include "platform/db/dbscripted.h"
#include "platform/db/sqliteodbc.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>

namespace rdata_test {

using namespace Qt::StringLiterals;

namespace {

// Keeps the calls in order as plain text, so a test compares the whole sequence at once:
// SetDefMessage is written as "default", and SetLoopMessage(3, 10) as "loop 3/10".
struct RecordingStatus final : IStatusLine {
    QStringList lines;
    void SetLoopMessage(int now, int max) override { lines << u"loop %1/%2"_s.arg(now).arg(max); }
    void SetDefMessage() override { lines << u"default"_s; }
    void SetMessage(const QString& text) override { lines << text; }
};

// The column order matters to the tests: sorts name columns by position, so a click on a gives
// ORDER BY 1 and one on b gives ORDER BY 2.
const QJsonArray kAB{column(u"a"_s, u"int"_s), column(u"b"_s, u"varchar"_s)};
const QJsonArray kABRows{QJsonArray{1, u"x"_s}, QJsonArray{2, u"y"_s}};

// Options, the status line and a folder for width files, each restored afterwards.
class DataFrameTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Ends in a slash because the width tests append the file name directly. The folder is not
        // made here; a test that writes a file of its own before the frame does must create it
        // first.
        Option.TempDir = home.path() + u"/temp/"_s;
        Option.Encoding = 2;
        Option.AutoTran = false;
        Option.Draw100ColOver = false;
        SetStatusLine(&status);
    }
    void TearDown() override
    {
        // The registered pointer leads to a member of this fixture, so it has to be taken back
        // before the fixture is destroyed.
        SetStatusLine(nullptr);
        Option = m_saved;
    }

    // The session belongs to m_scripts, so the reference holds until the fixture goes. A test may
    // ask for several, as the one with 99 and 100 columns does on each turn of its loop.
    ScriptedSession& session(const QJsonArray& statements) { return m_scripts.add(statements); }

    // Builds a frame without a parent, owned by the caller, and connects its query before any
    // statement is set. The frame gets only a raw pointer to its host, so the host is kept in the
    // fixture, which outlives the frames local to a test body.
    std::unique_ptr<TfraData> frame(Connection& db, TDataHostKind kind = TDataHostKind::Other)
    {
        hosts.push_back(std::make_unique<TestDataHost>(kind));
        auto f = std::make_unique<TfraData>(nullptr, hosts.back().get());
        f->qryData.setConnection(&db);
        return f;
    }

    // Lists the SQL of every call in the order made. Comparing the whole list catches a statement
    // sent once too often as well as one that is missing.
    static QStringList sent(ScriptedSession& db)
    {
        QStringList out;
        for (const ScriptedCall& c : db.calls())
            out << c.sql;
        return out;
    }

    RecordingStatus status;
    // Held by pointer so that a host keeps its address when the vector grows; a test with two
    // frames adds a second host while the first is in use.
    std::vector<std::unique_ptr<TestDataHost>> hosts;

private:
    // Copied when the fixture is constructed, which is before SetUp changes anything, so TearDown
    // puts back the settings as they were.
    TqvOption m_saved = Option;
    ScriptedSessions m_scripts{home.path()};
};

// ---- the statement ---------------------------------------------------------------------

struct SortCase {
    // One row of the table: sort is the column's position as text, empty for no sort, and out is
    // the complete text expected, line ends included.
    const char* why;
    QString sql;
    QString sort;
    bool desc;
    QString out;
};

// Two outcomes are possible. A statement whose outer level already has ORDER BY, OPTION, FOR XML
// or TOP comes back unchanged, its semicolon included. Any other loses its final semicolons with
// the blanks and comments around them and gets the clause on a new line: "select a, b from t;; "
// with sort 2 becomes "select a, b from t", a line end and " ORDER BY 2". The words count only as
// code, not inside a comment, a literal or a subquery.
TEST(SortedSQL, ClauseOnItsOwnLineUnlessTheStatementRefusesIt)
{
    const SortCase cases[] = {
        {"no sort keeps the text", u"select a from t;"_s, QString(), false, u"select a from t;"_s},
        {"semicolons and blanks go", u"select a, b from t;; "_s, u"2"_s, false, u"select a, b from t\r\n ORDER BY 2"_s},
        {"descending", u"select a from t"_s, u"1"_s, true, u"select a from t\r\n ORDER BY 1 DESC"_s},
        {"a line comment cannot swallow it", u"select a from t -- all"_s, u"1"_s, false,
         u"select a from t -- all\r\n ORDER BY 1"_s},
        {"a final line end is the clause's line", u"select a from t\r\n"_s, u"1"_s, false,
         u"select a from t\r\n ORDER BY 1"_s},
        {"blanks without a semicolon stay", u"select a from t  "_s, u"1"_s, false, u"select a from t  \r\n ORDER BY 1"_s},
        {"its own order by in any case", u"select a from t Order By a;"_s, u"1"_s, false, u"select a from t Order By a;"_s},
        {"an option clause", u"select a from t option (maxdop 1)"_s, u"1"_s, false, u"select a from t option (maxdop 1)"_s},
        {"for xml", u"select a from t for xml auto"_s, u"1"_s, false, u"select a from t for xml auto"_s},
        {"order by in a comment", u"select a from t /* Order By */"_s, u"2"_s, true,
         u"select a from t /* Order By */\r\n ORDER BY 2 DESC"_s},
        {"order by in a literal", u"select a from t where b = 'order by'"_s, u"1"_s, false,
         u"select a from t where b = 'order by'\r\n ORDER BY 1"_s},
        {"order by in a subquery", u"select * from (select top 5 a from t ORDER by a) x"_s, u"1"_s, false,
         u"select * from (select top 5 a from t ORDER by a) x\r\n ORDER BY 1"_s},
        {"a comment line after the semicolon goes with it", u"select v, id from dbo.p;\n-- the list"_s, u"1"_s, false,
         u"select v, id from dbo.p\r\n ORDER BY 1"_s},
        {"a block comment and blank lines after the semicolon", u"select v from p; /* note */\r\n\r\n"_s, u"1"_s, true,
         u"select v from p\r\n ORDER BY 1 DESC"_s},
        {"a comment before the semicolon goes too", u"select v from p -- all\r\n;"_s, u"1"_s, false,
         u"select v from p\r\n ORDER BY 1"_s},
        {"a semicolon in a comment is no end", u"select v from p /* ; */"_s, u"1"_s, false,
         u"select v from p /* ; */\r\n ORDER BY 1"_s},
        {"its own top", u"select top 3 v, id from dbo.p"_s, u"1"_s, false, u"select top 3 v, id from dbo.p"_s},
    };
    for (const SortCase& c : cases) {
        // Names the row in a failure message; as the check is an EXPECT, the remaining rows still
        // run.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SortedSQL(c.sql, c.sort, c.desc), c.out);
    }
}

// Each sort has to be built from the statement as it was set, not from the one last sent.
// Otherwise the second click would find an ORDER BY already there and SortedSQL would leave the
// text alone.
TEST_F(DataFrameTest, TitleClicksSortAscendingThenDescendingThenAscending)
{
    // Four answers serve five statements: the third click goes back to ascending and sends the
    // ORDER BY 2 text a second time.
    ScriptedSession& db = session({answer(u"select a, b from t;; "_s, kAB, kABRows),
                                   answer(u"select a, b from t\r\n ORDER BY 2"_s, kAB, kABRows),
                                   answer(u"select a, b from t\r\n ORDER BY 2 DESC"_s, kAB, kABRows),
                                   answer(u"select a, b from t\r\n ORDER BY 1"_s, kAB, kABRows)});
    auto f = frame(db);
    f->SetSQL(u"select a, b from t;; "_s);
    f->Prepare();
    f->Open();
    f->grdData1TitleClick(f->grdData1->Columns()[1]);
    f->grdData1TitleClick(f->grdData1->Columns()[1]);
    f->grdData1TitleClick(f->grdData1->Columns()[1]);
    // The menu command has no title to go by and sorts by SelectedColumn, so that must be set
    // first. Column a then gives ORDER BY 1, ascending.
    f->SelectedColumn = f->grdData1->Columns()[0];
    f->mnuSortClick();
    EXPECT_EQ(sent(db), (QStringList{u"select a, b from t;; "_s, u"select a, b from t\r\n ORDER BY 2"_s,
                                     u"select a, b from t\r\n ORDER BY 2 DESC"_s, u"select a, b from t\r\n ORDER BY 2"_s,
                                     u"select a, b from t\r\n ORDER BY 1"_s}));
    EXPECT_EQ(f->Sort(), u"1"_s);
    EXPECT_FALSE(f->Desc());

    // A new statement starts unsorted.
    f->SetSQL(u"select a, b from t;; "_s);
    f->Prepare();
    // The text is back as it was given, with the semicolons that sorting had removed.
    EXPECT_EQ(f->qryData.sql(), u"select a, b from t;; "_s);
    EXPECT_TRUE(f->Sort().isEmpty());
}

// The words "order by" in the comment must not pass for the statement's own clause. As the text
// already ends with a line end, which closes the comment, only " ORDER BY 1" is added and no
// second line end.
TEST_F(DataFrameTest, OrderByInACommentLeavesTheSortToTheServer)
{
    const QString sql = u"select a, b from t -- order by nothing\r\n"_s;
    ScriptedSession& db = session({answer(sql, kAB, kABRows), answer(sql + u" ORDER BY 1"_s, kAB, kABRows)});
    auto f = frame(db);
    f->SetSQL(sql);
    f->Prepare();
    f->Open();
    f->grdData1TitleClick(f->grdData1->Columns()[0]);
    EXPECT_EQ(sent(db), (QStringList{sql, sql + u" ORDER BY 1"_s}));
}

// Sorting gives the query a new text, and with it a new reading of its parameters. What the caller
// had set on them must be carried over, or the sorted statement would run without its values.
TEST_F(DataFrameTest, ParametersSurviveATitleClick)
{
    QJsonObject sorted = answer(u"select a, b from t where a = :A and b = :B\r\n ORDER BY 1"_s, kAB, kABRows);
    // The sorted statement is scripted with the values 7 and x, in the order :A, :B.
    sorted.insert(u"params"_s, QJsonArray{7, u"x"_s});
    ScriptedSession& db = session({answer(u"select a, b from t where a = :A and b = :B"_s, kAB, kABRows), sorted});
    auto f = frame(db);
    f->SetSQL(u"select a, b from t where a = :A and b = :B"_s);
    f->Prepare();
    Params& p = f->qryData.params();
    ASSERT_EQ(p.count(), 2);
    p[0].setValue(7);
    p[0].setDataType(FieldType::Integer);
    p[1].setAsWideString(u"x"_s);
    // Kind and size are set besides the value, so that a sort carrying over the values alone would
    // be noticed below.
    p[1].setKind(ParamKind::InOut);
    p[1].setSize(30);
    f->Open();
    f->grdData1TitleClick(f->grdData1->Columns()[0]);
    ASSERT_EQ(db.calls().size(), 2u);
    const Params& after = f->qryData.params();
    EXPECT_EQ(after[0].value(), QVariant(7));
    EXPECT_EQ(after[0].dataType(), FieldType::Integer);
    EXPECT_EQ(after[1].asString(), u"x"_s);
    EXPECT_EQ(after[1].dataType(), p[1].dataType());
    EXPECT_EQ(after[1].kind(), ParamKind::InOut);
    EXPECT_EQ(after[1].size(), 30);
}

// For a data generator host a title click reorders the rows already loaded. Only the first
// statement has a scripted answer, and the count of calls at the end must still be one.
TEST_F(DataFrameTest, TheGeneratorsResultIsOrderedOnTheClientWithoutAskingTheServer)
{
    // the trial's copy is dropped once read: asking the server again would fail
    const QJsonArray rows{QJsonArray{10, u"b"_s}, QJsonArray{QJsonValue::Null, u"a"_s}, QJsonArray{9, u"C"_s},
                          QJsonArray{100, u"A"_s}};
    ScriptedSession& db = session({answer(u"use [Sales]\r\nselect * from [dbo].[datagen_t]"_s, kAB, rows)});
    auto f = frame(db, TDataHostKind::DataGenerator);
    f->SetSQL(u"use [Sales]\r\nselect * from [dbo].[datagen_t]"_s);
    f->Prepare();
    f->Open();
    // Reads one column in the order the rows are now held. NULL is spelled out so that it cannot
    // be mistaken for an empty text.
    const auto column = [&f](int c) {
        QStringList out;
        for (int r = 0; r < f->qryData.loadedCount(); ++r)
            out << (f->qryData.cellIsNull(r, c) ? u"NULL"_s : f->qryData.cellText(r, c).toString());
        return out;
    };
    // The grid hears of the new order while the sort holds the wait cursor.
    QStringList cursors;
    const auto noteCursor = [&cursors] {
        const QCursor* c = QApplication::overrideCursor();
        cursors << (c && c->shape() == Qt::WaitCursor ? u"wait"_s : u"other"_s);
    };
    const QMetaObject::Connection heard =
        QObject::connect(f->grdData1->model(), &QAbstractItemModel::modelReset, noteCursor);
    f->grdData1TitleClick(f->grdData1->Columns()[0]);
    // Disconnected at once because the slot writes to a local list that is destroyed before the
    // frame, and the later sorts are not meant to add to it.
    QObject::disconnect(heard);
    // One entry shows two things: the sort resets the model a single time, and it does so before
    // the wait cursor is given back.
    EXPECT_EQ(cursors, QStringList{u"wait"_s});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "given back after the sort";
    // Compared as text the order would be 10, 100, 9. By value it is 9, 10, 100, with NULL before
    // them all.
    EXPECT_EQ(column(0), (QStringList{u"NULL"_s, u"9"_s, u"10"_s, u"100"_s})) << "numbers by value, NULL first";
    // The record with 10 was first and current before the sort. It is now the third row, and the
    // query has to follow it there rather than stay on the first row.
    EXPECT_EQ(f->qryData.field(0).asString(), u"10"_s) << "the current record stays current";
    f->grdData1TitleClick(f->grdData1->Columns()[0]);
    // The second click reverses the whole order, so NULL goes to the end.
    EXPECT_EQ(column(0), (QStringList{u"100"_s, u"10"_s, u"9"_s, u"NULL"_s}));
    EXPECT_TRUE(f->Desc());
    // In grdData2 the fields are rows, so its second row title stands for column b. Though the
    // last sort was descending, a change of column starts ascending again.
    f->grdData2TitleClick(f->grdData2->Rows()[1]);
    // Before this sort the texts ran A, b, C, a. Ignoring case, A and a are equal and come out in
    // that same order; by character code C would have come before a and b.
    EXPECT_EQ(column(1), (QStringList{u"A"_s, u"a"_s, u"b"_s, u"C"_s})) << "texts ignoring case";
    EXPECT_EQ(f->Sort(), u"2"_s);
    EXPECT_EQ(db.calls().size(), 1u) << "nothing sent again";
    EXPECT_EQ(f->grdData1->model()->data(f->grdData1->model()->index(3, 1)).toString(), u"C"_s)
        << "the grid shows the new order";
}

// The server cannot compare a text column: a click on its title orders the rows held, case
// ignored, and sends nothing; the int column beside it is sorted by the server as before.
TEST_F(DataFrameTest, ATextColumnIsOrderedInTheProgram)
{
    const QString sql = u"select id, note from dbo.n"_s;
    const QJsonArray columns{column(u"id"_s, u"int"_s), column(u"note"_s, u"text"_s)};
    const QJsonArray rows{QJsonArray{1, u"b"_s}, QJsonArray{2, u"C"_s}, QJsonArray{3, u"a"_s}};
    // Only the sort by id has an answer besides the plain statement; ORDER BY 2 is not scripted,
    // so it must not be sent.
    ScriptedSession& db = session({answer(sql, columns, rows), answer(sql + u"\r\n ORDER BY 1"_s, columns, rows)});
    auto f = frame(db);
    f->SetSQL(sql);
    f->Prepare();
    f->Open();
    f->grdData1TitleClick(f->grdData1->Columns()[1]);
    QStringList notes;
    for (int r = 0; r < f->qryData.loadedCount(); ++r)
        notes << f->qryData.cellText(r, 1).toString();
    // The case of the letters decides here: by character code C would come first.
    EXPECT_EQ(notes, (QStringList{u"a"_s, u"b"_s, u"C"_s}));
    EXPECT_EQ(sent(db), QStringList{sql});
    f->grdData1TitleClick(f->grdData1->Columns()[0]);
    // After a sort in the program the next one still starts from the statement as set, and the
    // server gets it with its usual clause.
    EXPECT_EQ(sent(db), (QStringList{sql, sql + u"\r\n ORDER BY 1"_s}));
}

// Nothing tells beforehand how long the program's sort takes: one that has run for about a
// second (here at once) says so in the status line and stops at Esc, in a column of any kind
// and however few its rows, and the rows and the sort shown stay as they were; one not
// stopped ends as any sort; one that ends sooner says nothing and never looks for Esc.
TEST_F(DataFrameTest, ASortPastItsTimeSaysSoAndStopsAtEscInAColumnOfAnyKind)
{
    const QString sql = u"select * from [dbo].[datagen_t]"_s;
    const QJsonArray columns{column(u"i"_s, u"int"_s),       column(u"d"_s, u"decimal"_s),
                             column(u"f"_s, u"float"_s),     column(u"t"_s, u"datetime2"_s),
                             column(u"o"_s, u"datetimeoffset"_s), column(u"g"_s, u"uniqueidentifier"_s),
                             column(u"s"_s, u"nvarchar"_s),  column(u"v"_s, u"sql_variant"_s),
                             column(u"x"_s, u"xml"_s)};
    // The rows stand in the order 2, 3, 1, and the values of each column rise with that number.
    // Sorting by any column would thus give 1, 2, 3 or 3, 2, 1, and an untouched order can be told
    // from both.
    const QJsonArray rows{
        QJsonArray{2, u"2.50"_s, 2.5, u"2024-01-02 00:00:00"_s, u"2024-01-02 00:00:00 +00:00"_s,
                   u"00000000-0000-0000-0000-000000000002"_s, u"b"_s, u"2"_s, u"<b/>"_s},
        QJsonArray{3, u"3.50"_s, 3.5, u"2024-01-03 00:00:00"_s, u"2024-01-03 00:00:00 +00:00"_s,
                   u"00000000-0000-0000-0000-000000000003"_s, u"C"_s, u"3"_s, u"<c/>"_s},
        QJsonArray{1, u"1.50"_s, 1.5, u"2024-01-01 00:00:00"_s, u"2024-01-01 00:00:00 +00:00"_s,
                   u"00000000-0000-0000-0000-000000000001"_s, u"a"_s, u"1"_s, u"<a/>"_s}};
    ScriptedSession& db = session({answer(sql, columns, rows)});
    auto f = frame(db, TDataHostKind::DataGenerator);
    f->SetSQL(sql);
    f->Prepare();
    f->Open();
    // The int in the first column identifies a row, so it shows the order of the rows whichever
    // column is sorted.
    const auto firstColumn = [&f] {
        QStringList out;
        for (int r = 0; r < f->qryData.loadedCount(); ++r)
            out << f->qryData.cellText(r, 0).toString();
        return out;
    };
    // The later checks take this order as their starting point, so the test ends here if it does
    // not hold.
    ASSERT_EQ(firstColumn(), (QStringList{u"2"_s, u"3"_s, u"1"_s}));
    const QString sorting = u"並び替えています。[ESC]キーを押すと処理を中断します。"_s;
    // With no time to wait, the notice is due at once and the sort starts looking for Esc, even
    // with three rows.
    f->SetSortNoticeAfter(std::chrono::milliseconds(0));
    for (int c = 0; c < int(columns.size()); ++c) {
        SCOPED_TRACE(columns[c].toObject().value(u"type"_s).toString().toStdString());
        status.lines.clear();
        // Posted, not sent: the key waits in the event queue until the running sort looks for it.
        // The click is a direct call, so nothing takes the key out beforehand.
        QCoreApplication::postEvent(f->grdData1, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        f->grdData1TitleClick(f->grdData1->Columns()[c]);
        EXPECT_EQ(firstColumn(), (QStringList{u"2"_s, u"3"_s, u"1"_s}));
        // A stopped sort leaves no trace in the sort state either. A column marked as sorted would
        // show an order the rows do not have, and the next click on it would turn to descending.
        EXPECT_EQ(f->Sort(), QString());
        EXPECT_EQ(status.lines, (QStringList{sorting, u"並び替えを中断しました。"_s}));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    status.lines.clear();
    // No key is posted this time, so the sort runs to its end after the notice, and the status
    // line returns to its default text. Index 6 is position 7 in Sort().
    f->grdData1TitleClick(f->grdData1->Columns()[6]);
    EXPECT_EQ(firstColumn(), (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(f->Sort(), u"7"_s);
    EXPECT_EQ(status.lines, (QStringList{sorting, u"default"_s}));

    int asked = 0;
    // This poll would stop the sort the first time it is asked. The limit of an hour is never
    // reached, so it must not be asked, and the second click on the column ends in descending
    // order.
    f->SetSortCancelPoll([&asked] {
        ++asked;
        return true;
    });
    f->SetSortNoticeAfter(std::chrono::hours(1));
    status.lines.clear();
    f->grdData1TitleClick(f->grdData1->Columns()[6]);
    EXPECT_EQ(firstColumn(), (QStringList{u"3"_s, u"2"_s, u"1"_s}));
    EXPECT_TRUE(f->Desc());
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(status.lines, QStringList());
}

// ---- cell drawing ----------------------------------------------------------------------

struct DrawCase {
    // The looks are written in the order stripe, draw, text, rightAligned, nullColor. Where draw
    // is false the text is left empty, as drawing the cell is then left to the grid.
    const char* why;
    TDataCell in;
    TDataCellLook out;
};

// The defaults keep a case to its own point: record 2 is even and so has no stripe, while stripes
// and the display of NULL are both switched on.
TDataCell cell(FieldType type, const QString& text, int recNo = 2, bool isNull = false)
{
    TDataCell c;
    c.type = type;
    c.text = text;
    c.recNo = recNo;
    c.isNull = isNull;
    c.addStripe = true;
    c.showNull = true;
    return c;
}

// Works on a copy and returns it, so that a changed cell can be written straight into the table of
// cases.
TDataCell with(TDataCell c, const std::function<void(TDataCell&)>& change)
{
    change(c);
    return c;
}

// In the rows grid the field type decides, and a blob counts as a blob even when it is NULL. In
// the columns grid dataShowMode decides first: a Float ".5" is drawn as "0.5" on the right in mode
// 0, but as ".5" on the right in mode 2. The stripe is worked out apart from this, from the record
// number, the selection and the option.
TEST(DataCellLook, Table)
{
    // Returns the change that with() applies, turning a cell into one of the columns grid in the
    // given mode.
    const auto horizontal = [](int mode) {
        return [mode](TDataCell& c) {
            c.horizontal = true;
            c.dataShowMode = mode;
        };
    };
    const DrawCase cases[] = {
        {"odd record striped", cell(FieldType::String, u"a"_s, 1), {true, false, {}, false, false}},
        {"even record plain", cell(FieldType::String, u"a"_s, 2), {false, false, {}, false, false}},
        {"a selected record is never striped", with(cell(FieldType::String, u"a"_s, 1), [](TDataCell& c) { c.selected = true; }),
         {false, false, {}, false, false}},
        {"stripes off", with(cell(FieldType::String, u"a"_s, 1), [](TDataCell& c) { c.addStripe = false; }),
         {false, false, {}, false, false}},
        {"NULL in blue", cell(FieldType::String, QString(), 2, true), {false, true, u"(NULL)"_s, false, true}},
        {"NULL without ShowNull stays default",
         with(cell(FieldType::String, QString(), 2, true), [](TDataCell& c) { c.showNull = false; }),
         {false, false, {}, false, false}},
        {"float .5 gets its zero, right", cell(FieldType::Float, u".5"_s), {false, true, u"0.5"_s, true, false}},
        {"BCD right", cell(FieldType::BCD, u"-1.25"_s), {false, true, u"-1.25"_s, true, false}},
        {"integer right", cell(FieldType::Integer, u"12"_s), {false, true, u"12"_s, true, false}},
        {"bigint left to the grid", cell(FieldType::LargeInt, u"12"_s), {false, false, {}, false, false}},
        {"memo left", cell(FieldType::Memo, u"m"_s), {false, true, u"m"_s, false, false}},
        {"blob upper-cased", cell(FieldType::Blob, u"0xab"_s), {false, true, u"0XAB"_s, false, false}},
        {"NULL blob is a blob", cell(FieldType::Blob, QString(), 2, true), {false, true, QString(), false, false}},
        {"rows grid ignores DataShowMode", with(cell(FieldType::String, u"s"_s), [](TDataCell& c) { c.dataShowMode = 2; }),
         {false, false, {}, false, false}},
        {"columns grid mode 0 as rows", with(cell(FieldType::Float, u".5"_s), horizontal(0)),
         {false, true, u"0.5"_s, true, false}},
        {"mode 1 draws every text left", with(cell(FieldType::Integer, u"7"_s), horizontal(1)),
         {false, true, u"7"_s, false, false}},
        {"mode 1 NULL as rows", with(cell(FieldType::Integer, QString(), 2, true), horizontal(1)),
         {false, true, u"(NULL)"_s, false, true}},
        {"mode 2 right without the zero", with(cell(FieldType::Float, u".5"_s), horizontal(2)),
         {false, true, u".5"_s, true, false}},
        {"mode 2 NULL right in blue", with(cell(FieldType::String, QString(), 2, true), horizontal(2)),
         {false, true, u"(NULL)"_s, true, true}},
        {"mode 2 blob right", with(cell(FieldType::Blob, u"0xab"_s), horizontal(2)),
         {false, true, u"0XAB"_s, true, false}},
        {"other mode draws nothing more", with(cell(FieldType::String, u"s"_s, 1), horizontal(3)),
         {true, false, {}, false, false}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.why);
        const TDataCellLook look = DataCellLook(c.in);
        EXPECT_EQ(look.stripe, c.out.stripe);
        EXPECT_EQ(look.draw, c.out.draw);
        EXPECT_EQ(look.text, c.out.text);
        EXPECT_EQ(look.rightAligned, c.out.rightAligned);
        EXPECT_EQ(look.nullColor, c.out.nullColor);
    }
}

// ---- column widths ---------------------------------------------------------------------

QJsonArray manyColumns(int n)
{
    QJsonArray cols;
    QJsonArray row;
    for (int i = 0; i < n; ++i) {
        cols.append(column(u"c%1"_s.arg(i), u"varchar"_s));
        row.append(u"v"_s);
    }
    return QJsonArray{answer(u"select * from t%1"_s.arg(n), cols, QJsonArray{row})};
}

// Follows the widths through a whole round: set in the grid, written at close, changed in the file
// by hand, and read by a second frame with the same database and table names.
TEST_F(DataFrameTest, TableWidthsAreWrittenAtCloseAndReadAtTheNextOpen)
{
    ScriptedSession& db = session({answer(u"select a, b from T1"_s, kAB, kABRows)});
    Option.DataColWidthV = 1;
    auto f = frame(db, TDataHostKind::Table);
    f->SetDBName(u"SRV\\INST.DB1"_s);
    f->SetTableName(u"dbo.T1"_s);
    // The name is made of the database name without its backslash, a dot, the table name and .ini:
    // SRV\INST.DB1 and dbo.T1 give SRVINST.DB1.dbo.T1.ini.
    const QString file = Option.TempDir + u"SRVINST.DB1.dbo.T1.ini"_s;
    EXPECT_EQ(f->ColumnWidthFile(), file);
    f->SetSQL(u"select a, b from T1"_s);
    f->Prepare();
    f->Open();
    f->grdData1->Columns()[0]->SetWidth(77);
    // A large width set in the grid goes to the file as it is, not cut down to the cap.
    f->grdData1->Columns()[1]->SetWidth(5000);
    f->Prepare();   // closes: the widths go to the file

    QFile ini(file);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    // The file starts with the UTF-8 byte order mark, ahead of the first section.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains("[COLWIDTH_V]")) << bytes.constData();
    EXPECT_TRUE(bytes.contains("a=77"));
    EXPECT_TRUE(bytes.contains("b=5000"));
    EXPECT_TRUE(bytes.contains("[COLWIDTH_H]"));
    // The grid with fields as rows keeps one width for all its columns, so its section has this
    // single entry instead of one for each field.
    EXPECT_TRUE(bytes.contains("(ALL)="));
    ini.close();

    // Stored widths come back, 0 and negative ones cap at W.
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The values cover both edges: 0 and -4 are no usable widths and must come back as the cap,
    // while 99 becomes the default column width of grdData2.
    ini.write("\xEF\xBB\xBF[COLWIDTH_V]\na=0\nb=-4\n[COLWIDTH_H]\n(ALL)=99\n");
    ini.close();
    auto g = frame(db, TDataHostKind::Table);
    g->SetDBName(u"SRV\\INST.DB1"_s);
    g->SetTableName(u"dbo.T1"_s);
    g->SetSQL(u"select a, b from T1"_s);
    f.reset();
    g->Prepare();
    g->Open();
    const int cap = g->ColumnWidthCap();
    EXPECT_EQ(g->grdData1->Columns()[0]->Width(), cap);
    EXPECT_EQ(g->grdData1->Columns()[1]->Width(), cap);
    EXPECT_EQ(g->grdData2->DefaultColWidth(), 99);
    // The handler is run by hand before the width changes. Its writing must not be the last: the
    // 123 set afterwards has to reach the file at the close that Prepare makes, since the next
    // open reads it back.
    g->qryDataBeforeClose();
    g->grdData1->Columns()[1]->SetWidth(123);
    g->Prepare();
    g->Open();
    EXPECT_EQ(g->grdData1->Columns()[1]->Width(), 123);
}

TEST_F(DataFrameTest, OtherHostsKeepNoWidthsAndCapAtW)
{
    Option.DataColWidthV = 2;
    // The size of 200 makes the first column want more room than allowed, so its width shows the
    // cap at work.
    ScriptedSession& db = session({answer(u"select a, b from T1"_s,
                                          QJsonArray{QJsonObject{{u"name"_s, u"a"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 200}},
                                                     column(u"b"_s, u"int"_s)},
                                          kABRows)});
    auto f = frame(db, TDataHostKind::SQLWindow);
    f->SetDBName(u"SRV.DB1"_s);
    f->SetTableName(u"SQL"_s);
    // Both names are set, yet there is no file name: the kind of host alone rules it out.
    EXPECT_TRUE(f->ColumnWidthFile().isEmpty());
    f->SetSQL(u"select a, b from T1"_s);
    f->Prepare();
    f->Open();
    EXPECT_EQ(f->grdData1->Columns()[0]->Width(), f->ColumnWidthCap());
    f->Prepare();
    // Holds when the folder was not made at all as well as when it is there but empty.
    EXPECT_FALSE(QDir(Option.TempDir).exists() && !QDir(Option.TempDir).isEmpty());
}

// The limit lies between 99 and 100 columns while Draw100ColOver is off, as SetUp leaves it. From
// 100 on, the stored widths are neither read at open nor written at close.
TEST_F(DataFrameTest, HundredColumnsNeedDraw100ColOver)
{
    for (const int n : {99, 100}) {
        SCOPED_TRACE(n);
        ScriptedSession& db = session(manyColumns(n));
        auto f = frame(db, TDataHostKind::View);
        f->SetDBName(u"SRV.DB1"_s);
        f->SetTableName(u"dbo.V%1"_s.arg(n));
        const QString file = f->ColumnWidthFile();
        QFile ini(file);
        // QFile does not create folders, so without this the file could not be opened for writing.
        QDir().mkpath(Option.TempDir);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The COLWIDTH_H section is left out on purpose: finding it after the close proves that
        // the frame has written the file anew.
        ini.write("[COLWIDTH_V]\nc0=211\n");
        ini.close();
        f->SetSQL(u"select * from t%1"_s.arg(n));
        f->Prepare();
        f->Open();
        // Compares two truth values, so it checks both runs: the width must be 211 with 99 columns
        // and must not be 211 with 100.
        EXPECT_EQ(f->grdData1->Columns()[0]->Width() == 211, n == 99);
        f->Prepare();
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll().contains("COLWIDTH_H"), n == 99);
    }
}

// Widths are stored under the column's caption, as in a=77, and a column without a name has no
// such key. When the first caption is empty no file is made, not even for the named column b.
TEST_F(DataFrameTest, AnEmptyFirstCaptionSavesNoWidths)
{
    ScriptedSession& db = session({answer(u"select 1, b from T1"_s, QJsonArray{column(QString(), u"int"_s), column(u"b"_s, u"int"_s)},
                                          QJsonArray{QJsonArray{1, 2}})});
    auto f = frame(db, TDataHostKind::Table);
    f->SetDBName(u"SRV.DB1"_s);
    f->SetTableName(u"dbo.T1"_s);
    f->SetSQL(u"select 1, b from T1"_s);
    f->Prepare();
    f->Open();
    f->Prepare();
    EXPECT_FALSE(QFile::exists(f->ColumnWidthFile()));
}

// ---- state -----------------------------------------------------------------------------

TEST_F(DataFrameTest, AFailingStatementLeavesTheFrameClosedAndTheErrorWithTheCaller)
{
    ScriptedSession& db = session({QJsonObject{
        {u"sql"_s, u"select x from nowhere"_s},
        {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s}, {u"message"_s, u"Invalid object name"_s}}}}});
    auto f = frame(db);
    // With a handler in place, a disabled button can only come from the query not being open.
    f->SetCommandHandler(f->btnExcel, [] {});
    f->SetSQL(u"select x from nowhere"_s);
    f->Prepare();
    // Drops what Prepare may have written, so that the last line checked below comes from Open.
    status.lines.clear();
    // Caught by hand because the native error number is checked as well, not only that something
    // is thrown.
    try {
        f->Open();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.native(), 208);
    }
    EXPECT_FALSE(f->qryData.isOpen());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // No running count of a fetch stays behind.
    EXPECT_EQ(status.lines.value(status.lines.size() - 1), u"default"_s);
    for (QAction* a : {f->btnExcel, f->btnFirst, f->btnPrev, f->btnNext, f->btnLast, f->mnuSort})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // These two do not depend on an open result, so they stay usable after the failure.
    EXPECT_TRUE(f->btnUpdate->isEnabled());
    EXPECT_TRUE(f->btnGridType->isEnabled());
}

TEST_F(DataFrameTest, OpenEnablesWhatHasAHandlerAndAutoTranStartsOneTransaction)
{
    Option.AutoTran = true;
    ScriptedSession& db = session({answer(u"select a, b from t"_s, kAB, kABRows)});
    auto f = frame(db);
    f->SetCommandHandler(f->btnCopy, [] {});
    f->SetCommandHandler(f->btnIns, [] {});
    f->SetSQL(u"select a, b from t"_s);
    // Switched off before the open, which makes the result read-only. btnIns then stays disabled
    // although it has a handler.
    f->btnUpdate->setChecked(false);
    f->Prepare();
    f->Open();
    EXPECT_TRUE(f->btnCopy->isEnabled());
    EXPECT_TRUE(f->btnExcel->isEnabled());
    EXPECT_TRUE(f->btnNext->isEnabled());
    EXPECT_FALSE(f->btnIns->isEnabled()) << "read-only result";
    EXPECT_FALSE(f->grdData1->Options() & dgEditing);
    EXPECT_TRUE(db.inTransaction());
    f->Prepare();
    f->Open();
    // Two opens, one begin: the second finds the transaction of the first still there and joins
    // it.
    EXPECT_EQ(db.script().events().count(u"begin"_s), 1);
    EXPECT_TRUE(status.lines.contains(u"default"_s));

    // With two records, each step moves between 1 and 2, as recNo counts from 1.
    f->btnNextClick();
    EXPECT_EQ(f->qryData.recNo(), 2);
    f->btnFirstClick();
    EXPECT_EQ(f->qryData.recNo(), 1);
    f->btnLastClick();
    EXPECT_EQ(f->qryData.recNo(), 2);
    f->btnPrevClick();
    EXPECT_EQ(f->qryData.recNo(), 1);
}

// The user's own BEGIN TRAN (a SQL window's batch) is the open transaction AutoTran asks for:
// the open sets no savepoint in it, so the user's COMMIT ends nothing the program holds and is
// never taken for the server ending its work.
TEST_F(DataFrameTest, UnderAutoTranAnOpenInsideTheUsersTransactionStartsNothing)
{
    Option.AutoTran = true;
    // The scripted trancount is the number of open transactions on the server after each batch: 1
    // after the begin, 0 after the commit.
    ScriptedSession& db = session({answer(u"select a, b from t"_s, kAB, kABRows),
                                   QJsonObject{{u"sql"_s, u"begin tran"_s}, {u"trancount"_s, 1}},
                                   QJsonObject{{u"sql"_s, u"commit"_s}, {u"trancount"_s, 0}}});
    const auto batch = [&db](const QString& sql) {
        Query q(&db);
        q.setParamCreation(false);
        q.setSQL(sql);
        q.execSQL();
        (void)db.syncTransaction();   // as the SQL window does after every batch
    };
    batch(u"begin tran"_s);
    auto f = frame(db);
    f->SetSQL(u"select a, b from t"_s);
    f->Prepare();
    f->Open();
    // The two calls tell different things: inTransaction is about one the program began,
    // transactionOpen also counts the one the user's batch left open.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(db.transactionOpen());
    int ended = 0;
    // Set only after the open, so that it counts nothing but what the commit brings about.
    db.setTransactionEndedHook([&ended](Connection&, const QString&, bool) { ++ended; });
    batch(u"commit"_s);
    EXPECT_EQ(ended, 0) << "the user's COMMIT is no end the server made";
    // The events are joined into one text so that a savepoint is found whatever else its entry
    // contains.
    EXPECT_FALSE(db.script().events().join(u'|').contains(u"savepoint"_s)) << db.script().events().join(u'|').toStdString();
}

// An image field can be edited in a table but is read-only in a view, while the varchar beside it
// is writable in both. The ellipsis button goes to the text and the datetime column, not to the
// image or the int.
TEST_F(DataFrameTest, BlobsAreEditableOnlyInATableAndTextGetsTheEllipsis)
{
    const QJsonArray cols{column(u"img"_s, u"image"_s), column(u"s"_s, u"varchar"_s), column(u"at"_s, u"datetime"_s),
                          column(u"n"_s, u"int"_s)};
    ScriptedSession& db = session({answer(u"select * from T"_s, cols, QJsonArray{QJsonArray{u"0x01"_s, u"s"_s, u"2024-01-01"_s, 1}})});
    for (const TDataHostKind kind : {TDataHostKind::View, TDataHostKind::Table}) {
        auto f = frame(db, kind);
        f->SetSQL(u"select * from T"_s);
        f->Prepare();
        f->Open();
        EXPECT_EQ(f->qryData.field(0).readOnly(), kind == TDataHostKind::View);
        EXPECT_FALSE(f->qryData.field(1).readOnly());
        const TDBGridColumns& c = f->grdData1->Columns();
        EXPECT_EQ(c[0]->ButtonStyle(), TColumnButtonStyle::cbsNone);
        EXPECT_EQ(c[1]->ButtonStyle(), TColumnButtonStyle::cbsEllipsis);
        EXPECT_EQ(c[2]->ButtonStyle(), TColumnButtonStyle::cbsEllipsis);
        EXPECT_EQ(c[3]->ButtonStyle(), TColumnButtonStyle::cbsNone);
    }
}

// Both columns hold "ab" with two blanks. The char column comes back without them, while the
// varchar column keeps them, as there they are part of the value.
TEST_F(DataFrameTest, OpenTrimsFixedLengthValuesOnlyThroughTheRealDriver)
{
    if (!SqliteOdbc::driverInstalled())
        GTEST_SKIP() << "SQLite ODBC driver (libsqliteodbc) not installed";
    SqliteOdbc sqlite;
    // The order of these locals matters: they are destroyed in reverse, so the frame goes before
    // the connection it uses, and the connection before sqlite.
    auto db = sqlite.connect();
    for (const QString& sql : {u"create table pad (c char(6), v varchar(6))"_s, u"insert into pad values ('ab  ', 'ab  ')"_s}) {
        Query q(db.get());
        q.setSQL(sql);
        q.execSQL();
    }
    auto f = frame(*db);
    f->SetSQL(u"select c, v from pad"_s);
    f->Prepare();
    f->Open();
    EXPECT_EQ(f->qryData.field(0).asString(), u"ab"_s);
    EXPECT_EQ(f->qryData.field(1).asString(), u"ab  "_s);
}

// ---- the frame as a user sees it -------------------------------------------------------

TEST_F(DataFrameTest, ToolBarOrderHintsAndMenus)
{
    // Built without a host or a connection, which is enough for the tool bar and the menus.
    TfraData f;
    QStringList names, hints;
    for (QAction* a : f.tolLeft->actions()) {
        names << a->objectName();
        // A separator is written as "-", so the list also fixes where the groups of buttons are
        // divided.
        hints << (a->isSeparator() ? u"-"_s : a->toolTip());
    }
    EXPECT_EQ(names, (QStringList{u"btnUpdate"_s, u"btnGridType"_s, u"btnExcel"_s, u"btnInsert"_s, u"btnCopy"_s,
                                  u"btnS1"_s, u"btnIns"_s, u"btnDel"_s, u"btnS2"_s, u"btnFirst"_s, u"btnPrev"_s,
                                  u"btnNext"_s, u"btnLast"_s}));
    EXPECT_EQ(hints, (QStringList{u"結果を編集可能にする"_s, u"出力方向変更"_s, u"結果をExcelファイルに出力する"_s,
                                  u"結果のINSERT文を出力する"_s, u"結果をクリップボードに出力する"_s, u"-"_s,
                                  u"レコードの挿入"_s, u"レコードの削除"_s, u"-"_s, QString(), QString(), QString(),
                                  QString()}));
    EXPECT_TRUE(f.btnUpdate->isCheckable());
    EXPECT_EQ(f.btnUpdate->isChecked(), Option.UpdateMode);
    QStringList items;
    // The three menus are gathered into one list: four entries for the record, two for the column
    // and five aggregates.
    for (QAction* a : f.popRecord->actions())
        items << a->text();
    for (QAction* a : f.popColumn->actions())
        items << a->text();
    for (QAction* a : f.mnugroup->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{u"レコードの挿入(&I)"_s, u"レコードのコピー(&C)"_s, u"レコードの貼り付け(&V)"_s,
                                  u"レコードの削除(&D)"_s, u"並び替え(&S)"_s, u"集計情報を表示(&T)"_s, u"件数(&C)"_s,
                                  u"合計(&S)"_s, u"平均(&A)"_s, u"最大(&M)"_s, u"最小(&N)"_s}));
    // The aggregates are connected; their group follows the query's state.
    for (QAction* a : f.mnugroup->actions())
        EXPECT_TRUE(a->isEnabled());
    // The submenu's own entry is disabled because no query is open, though the actions inside it
    // are enabled.
    EXPECT_FALSE(f.mnugroup->menuAction()->isEnabled());
    EXPECT_TRUE(f.GridType());
    EXPECT_EQ(f.grdData1->dataSet(), &f.qryData);
    EXPECT_EQ(f.grdData2->dataSet(), &f.qryData);
}

TEST_F(DataFrameTest, GridTypeShowsOneGridAndTheOtherSortsByItsRowTitles)
{
    // For the missing table only the sorted text is scripted, with an error. The plain statement
    // is never opened in this test.
    ScriptedSession& db = session({answer(u"select a, b from t"_s, kAB, kABRows),
                                   answer(u"select a, b from t\r\n ORDER BY 2"_s, kAB, kABRows),
                                   QJsonObject{{u"sql"_s, u"select a, b from missing\r\n ORDER BY 1"_s},
                                               {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"Invalid object"_s}}}}});
    auto f = frame(db);
    // A child widget counts as visible only once its window is shown, so the checks on the grids
    // need this.
    f->show();
    EXPECT_TRUE(f->grdData1->isVisible());
    EXPECT_FALSE(f->grdData2->isVisible());
    f->btnGridType->trigger();
    EXPECT_FALSE(f->GridType());
    EXPECT_FALSE(f->grdData1->isVisible());
    EXPECT_TRUE(f->grdData2->isVisible());
    EXPECT_EQ(f->VisibleGrid(), f->grdData2);
    f->SetSQL(u"select a, b from t"_s);
    f->Prepare();
    f->Open();
    EXPECT_EQ(f->grdData2->Rows().Count(), 2);
    EXPECT_EQ(f->grdData1->Columns().Count(), 2) << "both grids on the one dataset";
    // While grdData2 is the visible grid, the menu command takes the field from SelectedRow
    // instead of SelectedColumn.
    f->SelectedRow = f->grdData2->Rows()[1];
    f->mnuSortClick();
    EXPECT_EQ(f->qryData.sql(), u"select a, b from t\r\n ORDER BY 2"_s);
    // The record-per-column grid's failed sort is told as the other grid's is, its rows kept.
    f->SetSQL(u"select a, b from missing"_s);
    {
        // Takes the message box in place of the screen, so the test does not wait for someone to
        // close it. The block limits this to the one click.
        const MsgBoxRecorder boxes;
        f->grdData2TitleClick(f->grdData2->Rows()[0]);
        EXPECT_EQ(boxes.texts(), QStringList{u"Invalid object"_s});
    }
    EXPECT_TRUE(f->qryData.isOpen());
    // Each record is a column in this grid, so two columns mean that both rows of the earlier
    // result are still held.
    EXPECT_EQ(f->grdData2->model()->columnCount(), 2) << "both records still shown";
    f->SetGridType(true);
    EXPECT_TRUE(f->grdData1->isVisible());
}

TEST_F(DataFrameTest, TheRecordMenuOverTheIndicatorAndTheColumnMenuOverTheTitles)
{
    ScriptedSession& db = session({answer(u"select a, b from t"_s, kAB, kABRows)});
    auto f = frame(db);
    // The positions below are taken from the headers' geometry, which needs a shown frame of a
    // known size with its layout events processed.
    f->resize(400, 300);
    f->show();
    f->SetSQL(u"select a, b from t"_s);
    f->Prepare();
    f->Open();
    QApplication::processEvents();
    TqvDBGridV* g = f->grdData1;
    const QRect indicator = g->verticalHeader()->geometry();
    const QRect titles = g->horizontalHeader()->geometry();
    EXPECT_EQ(f->PopupMenuAt(g, indicator.center()), f->popRecord);
    // The column's position is relative to the viewport, so the left edge of the header is added
    // to get a point in the grid; 3 more pixels put it inside column b.
    const QPoint overB(titles.x() + g->columnViewportPosition(1) + 3, titles.center().y());
    EXPECT_EQ(f->PopupMenuAt(g, overB), f->popColumn);
    EXPECT_EQ(f->PopupMenuAt(g, g->viewport()->geometry().center()), nullptr);
    f->popColumnPopup(g, overB);
    EXPECT_EQ(f->SelectedColumn, g->Columns()[1]);
    // A point over no column falls back to the first one, so SelectedColumn does not keep the b of
    // the call before.
    f->popColumnPopup(g, QPoint(-50, -50));
    EXPECT_EQ(f->SelectedColumn, g->Columns()[0]);
    // The record menu depends on btnUpdate being visible: with the button hidden, the same point
    // over the indicator gives no menu.
    f->btnUpdate->setVisible(false);
    EXPECT_EQ(f->PopupMenuAt(g, indicator.center()), nullptr);
}

} // namespace

} // namespace rdata_test
