// The report runs' rules without a window: the completion text with the objects that failed
// (cut after twenty), the output folder, and the sheet-per-object loop over a selection
// (sheet names, order, the form and the copies of failed objects gone, other kinds counted
// and deselected, Esc keeping the rest selected).
#include "datatools/reportcmd_model.h"
#include "datatools/reportcmd_run.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "support/qvtest.h"

namespace reportcmd_run_test {

using namespace Qt::StringLiterals;

// Covers the three outcomes an object can have. Written and not-found results leave the completion
// text alone, while one failed result is enough to add the list and set the warning.
TEST(ReportRunEnd, FailedObjectsFollowTheCompletionAndTurnItIntoAWarning)
{
    // The message has two lines on purpose: the expected texts below hold just the first, so each
    // failure takes one line of the list.
    const auto failed = [](int i) {
        return ReportObjectResult::failed(u"Sales.dbo.t%1"_s.arg(i), u"SELECT permission denied\nline 2"_s);
    };
    const ReportRunEnd clean = reportRunEnd(u"定義"_s, {ReportObjectResult::written(u"Sales.dbo.a"_s),
                                                      ReportObjectResult::notFound(u"Sales.dbo.gone"_s)});
    EXPECT_EQ(clean.text, u"定義 の出力が完了しました。"_s) << "a vanished object told itself; it is not listed";
    EXPECT_FALSE(clean.warning);

    const ReportRunEnd one = reportRunEnd(u"定義"_s, {ReportObjectResult::written(u"Sales.dbo.a"_s), failed(1)});
    EXPECT_EQ(one.text, u"定義 の出力が完了しました。\n\n出力できなかったオブジェクト:\nSales.dbo.t1: SELECT permission denied"_s);
    EXPECT_TRUE(one.warning);

    QList<ReportObjectResult> many;
    // 23 failures give 20 object lines plus one closing line that counts the other 3, which makes
    // the 21 lines expected below.
    for (int i = 1; i <= 23; ++i)
        many << failed(i);
    const QStringList lines = reportFailureList(many).split(u'\n');
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines[19], u"Sales.dbo.t20: SELECT permission denied"_s);
    EXPECT_EQ(lines[20], u"ほか 3 件"_s);
    // With no message the name stands alone, without the colon that otherwise separates the two.
    EXPECT_EQ(reportFailureList({ReportObjectResult::failed(u"x"_s, QString())}), u"x"_s);
}

// The slash is added when missing and not doubled when present, and surrounding blanks are
// dropped. File names can then be appended to the folder directly.
TEST(ReportOutputFolder, EndsWithOneSlash)
{
    EXPECT_EQ(reportOutputFolder(u"/tmp/out"_s), u"/tmp/out/"_s);
    EXPECT_EQ(reportOutputFolder(u" /tmp/out/ "_s), u"/tmp/out/"_s);
}

namespace {

// Names in `failing` fail, `gone` are not found.
class FakeWriter final : public ReportObjectWriter {
public:
    // Joins folder and name with nothing between them, so the recorded path is right only if the
    // folder already ends with a slash.
    ReportObjectResult toFile(const ReportRunObject& o, const QString& folder) override
    {
        files << folder + o.name;
        return ReportObjectResult::written(o.name, folder + o.name);
    }
    ReportObjectResult toSheet(const ReportRunObject& o, Worksheet& sheet) override
    {
        // Recorded before the outcome is decided, so the sheets handed out for failing and missing
        // objects are in the list too.
        sheets << sheet.name();
        if (failing.contains(o.name))
            return ReportObjectResult::failed(o.name, u"broken"_s);
        if (gone.contains(o.name))
            return ReportObjectResult::notFound(o.name);
        return ReportObjectResult::written(o.name);
    }
    QStringList failing;
    QStringList gone;
    QStringList files;
    QStringList sheets;   // the sheet each object was given
};

// One row of the pretended object list. The image number tells the kind: 45 is a table, 47 a view
// and 51 a procedure.
struct Listed {
    QString name;
    int image;
    QString schema = u"dbo"_s;
};

// Holds what a run needs in place of a window: the rows, their selection, the progress calls and
// the moment of Esc. Row numbers index both objects and selection, so the two must keep the same
// order and length.
struct ListedRun {
    explicit ListedRun(const QList<Listed>& listed) : objects(listed)
    {
        std::vector<VectorSelection::Item> items;
        // Every item starts out selected, so what is still selected after a run is what the run
        // did not handle.
        for (const Listed& l : listed)
            items.push_back({l.name, true});
        selection = VectorSelection(items);
    }
    // The callbacks capture this object, and the tests read its selection after the run, so the
    // ListedRun must outlive the walk and stay where it is.
    ReportWalk walk()
    {
        return {selection,
                [this](int row) {
                    const Listed& l = objects[row];
                    return ReportRunObject{l.image, u"Sales"_s, l.schema, l.name};
                },
                [this] { return cancelAt >= 0 && int(progress.size()) >= cancelAt; },
                [this](int k, int n) { progress << u"%1/%2"_s.arg(k).arg(n); }};
    }
    QStringList sheetNames(Workbook& book) const
    {
        QStringList names;
        for (int i = 0; i < book.sheetCount(); ++i)
            names << book.sheet(i).name();
        return names;
    }

    QList<Listed> objects;
    VectorSelection selection;
    QStringList progress;
    // Compared with the number of progress calls so far. With 1, the check before the first item
    // sees 0 and goes on, and the one before the second sees 1 and stops. A negative value turns
    // Esc off.
    int cancelAt = -1;   // Esc once this many items were started
};

} // namespace

// Seven items are walked. The procedure is passed over, which leaves six results, and the failed
// and the missing object take two away, which leaves four sheets written.
TEST(ReportSheetPerObject, TablesAndViewsGetSheetsInSelectionOrderAndTheFormGoes)
{
    // Forty characters. With the ten of "Sales.dbo." in front, 21 of them fit into the 31 a sheet
    // name may have. The repeated name gives up four more for " (2)", so 17 remain.
    const QString longName = u"a_table_name_of_forty_characters_long_xx"_s;
    // The last two rows are identical, which forces the sheet name to be numbered.
    ListedRun run({{u"t1"_s, 45}, {u"p1"_s, 51}, {u"v1"_s, 47}, {u"bad"_s, 45}, {u"gone"_s, 47}, {longName, 45},
             {longName, 45, u"dbo"_s}});
    FakeWriter writer;
    writer.failing = {u"bad"_s};
    writer.gone = {u"gone"_s};
    Workbook book;
    ReportWalk walk = run.walk();
    const ReportRun done = reportSheetPerObject(walk, writer, book);

    EXPECT_EQ(run.sheetNames(book), (QStringList{u"Sales.dbo.t1"_s, u"Sales.dbo.v1"_s,
                                                 u"Sales.dbo.a_table_name_of_forty"_s,
                                                 u"Sales.dbo.a_table_name_of_f (2)"_s}))
        << "the form, the failed and the vanished object's copies are gone; a long name is cut, a repeated one numbered";
    // Looks at the names at the moment of writing: a sheet already carries its final name when the
    // writer receives it.
    EXPECT_EQ(writer.sheets.mid(0, 2), (QStringList{u"Sales.dbo.t1"_s, u"Sales.dbo.v1"_s}));
    EXPECT_EQ(done.written, 4);
    EXPECT_EQ(done.results.size(), 6) << "the procedure has no result";
    EXPECT_EQ(run.progress.size(), 7) << "the procedure is counted";
    EXPECT_EQ(run.progress.last(), u"7/7"_s);
    EXPECT_TRUE(run.selection.selectedCaptions().isEmpty()) << "every item handled is deselected";
    EXPECT_FALSE(done.cancelled);
}

// A workbook needs at least one sheet, so the form may be removed only once another sheet has
// taken its place. Here no item qualifies, and the form is the one sheet left.
TEST(ReportSheetPerObject, WithNoTableOrViewTheFormStaysAndNothingIsWritten)
{
    ListedRun run({{u"p1"_s, 51}, {u"f1"_s, 52}});
    FakeWriter writer;
    Workbook book;
    // Taken before the run, so the check at the end compares with the name the form started with.
    const QString form = book.activeSheet().name();
    ReportWalk walk = run.walk();
    const ReportRun done = reportSheetPerObject(walk, writer, book);
    EXPECT_EQ(done.written, 0);
    EXPECT_TRUE(done.results.isEmpty());
    EXPECT_EQ(run.sheetNames(book), QStringList{form});
}

// The first file is complete and its item deselected before Esc is noticed. The two untouched
// items stay selected, so the same command can be repeated for the rest.
TEST(ReportFilePerObject, EscBeforeTheSecondItemLeavesTheRestSelected)
{
    ListedRun run({{u"t1"_s, 45}, {u"t2"_s, 45}, {u"t3"_s, 45}});
    run.cancelAt = 1;
    FakeWriter writer;
    ReportWalk walk = run.walk();
    const ReportRun done = reportFilePerObject(walk, writer, u"/out/"_s);
    EXPECT_TRUE(done.cancelled);
    EXPECT_EQ(writer.files, QStringList{u"/out/t1"_s});
    EXPECT_EQ(run.selection.selectedCaptions(), (QStringList{u"t2"_s, u"t3"_s}));
}

} // namespace reportcmd_run_test
