// The table export of the result windows: the clipboard text and its quoting, the workbook
// read back by an independent reader, and the two flows with their options and dialogs.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvstatusline.h"
#include "controls/qvtableexport.h"
#include "controls/rdata_export.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/workbook/workbook.h"
#include "support/filesizelimit.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

namespace qvtableexport_test {

using namespace Qt::StringLiterals;

namespace {

// Builds a table under three fixed captions. Rows may hold fewer cells than there are captions,
// and some tests rely on that.
ExportTable table(std::vector<QStringList> rows)
{
    return ExportTable{{u"名前"_s, u"DB"_s, u"結果"_s}, std::move(rows)};
}

// One row with its separator and the exact line expected for it, closing CR LF included.
struct ClipCase {
    const char* why;
    QStringList row;
    QChar separator;
    QString line;
};

TEST(ClipboardText, OneLinePerRowQuotedOnlyWhereAValueWouldSplit)
{
    // A CR LF becomes a blank in the later columns, but the first column is the row's caption and
    // keeps its break. Kept breaks are written as a bare LF inside quotes, so that only the end of
    // a row carries CR LF. What needs quotes depends on the separator: b,c is quoted in comma mode
    // and left bare in tab mode. Inner quotes are doubled, so say "hi" becomes "say ""hi""" with
    // its outer quotes.
    const ClipCase cases[] = {
        {"plain cells joined by one separator", {u"a"_s, u"b"_s, u"c"_s}, u'\t', u"a\tb\tc\r\n"_s},
        {"a CR LF pair becomes one blank", {u"a"_s, u"x\r\ny"_s, u"c"_s}, u'\t', u"a\tx y\tc\r\n"_s},
        {"a comma in comma mode is quoted", {u"a"_s, u"b,c"_s, u"d"_s}, u',', u"a,\"b,c\",d\r\n"_s},
        {"a comma in tab mode is not", {u"a"_s, u"b,c"_s, u"d"_s}, u'\t', u"a\tb,c\td\r\n"_s},
        {"a quote is quoted and doubled", {u"a"_s, u"say \"hi\""_s, u""_s}, u'\t', u"a\t\"say \"\"hi\"\"\"\t\r\n"_s},
        {"a lone LF stays inside quotes", {u"a"_s, u"x\ny"_s, u"c"_s}, u',', u"a,\"x\ny\",c\r\n"_s},
        {"a lone CR becomes LF inside quotes", {u"a"_s, u"x\ry"_s, u"c"_s}, u',', u"a,\"x\ny\",c\r\n"_s},
        {"a tab in tab mode is quoted", {u"a"_s, u"b\tc"_s, u"d"_s}, u'\t', u"a\t\"b\tc\"\td\r\n"_s},
        {"a list row's caption keeps its CR LF", {u"x\r\ny"_s, u"b"_s, u"c"_s}, u'\t', u"\"x\ny\"\tb\tc\r\n"_s},
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Called without rules, so the defaults apply: no caption line, and line breaks replaced.
        EXPECT_EQ(clipboardText(table({c.row}), c.separator).text, c.line);
    }
    // One-cell rows under three captions get no trailing separators, and done counts the rows
    // written.
    const ClipboardExport three = clipboardText(table({{u"1"_s}, {u"2"_s}, {u"3"_s}}), u'\t');
    EXPECT_EQ(three.text, u"1\r\n2\r\n3\r\n"_s);
    EXPECT_EQ(three.done, 3);
}

TEST(ClipboardText, RulesSayHeaderAndLineBreaks)
{
    // The reverse of both defaults: the captions come first, and the CR LF in the second column
    // survives as an LF in quotes. The empty last cell still leaves its tab before the line end.
    ClipboardRules rules;
    rules.header = true;
    rules.replaceLineBreaks = false;
    EXPECT_EQ(clipboardText(table({{u"a"_s, u"x\r\ny"_s, u""_s}}), u'\t', rules).text,
              u"名前\tDB\t結果\r\na\t\"x\ny\"\t\r\n"_s);
}

TEST(FromListView, TakesTheShownColumnsOnly)
{
    TqvListView list;
    // The list has two columns, but the call below asks for five. The captions are filled up to
    // five, and the row gives its caption and four further texts; the fifth further text,
    // "parent", is left out.
    list.setColumns({{u"オブジェクト名"_s, 200}, {u"データベース"_s, 120}});
    list.addItem({u"T1"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s, u"内容一致"_s, u"parent"_s}, 45});
    const ExportTable t = fromListView(list, 5);
    EXPECT_EQ(t.captions.size(), 5);
    ASSERT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0], (QStringList{u"T1"_s, u"Sales"_s, u"dbo"_s, u"TABLE"_s, u"内容一致"_s}));
    EXPECT_FALSE(clipboardText(t, u'\t').text.contains(u"parent"_s));
}

// A grid as the job history fills it: the header in row 0, the rows below.
std::unique_ptr<TqvStringGrid> grid(const std::vector<QStringList>& rows)
{
    // The first row sets the column count, so rows must not be empty. setCells takes the column
    // before the row.
    auto g = std::make_unique<TqvStringGrid>();
    g->setColCount(int(rows.front().size()));
    g->setRowCount(int(rows.size()));
    g->setFixedRows(1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            g->setCells(c, int(r), rows[r][c]);
    return g;
}

TEST(ClipboardText, GridLeavesItsHeaderRowOutAndBreaksEveryColumn)
{
    // Unlike a list's caption, a grid's first column has its line break replaced as well: "a\r\nb"
    // comes out as "a b".
    const auto history = grid({{u"ジョブ名"_s, u"メッセージ"_s}, {u"a\r\nb"_s, u"x\r\ny"_s}, {u"c"_s, u"d"_s}});
    EXPECT_EQ(clipboardText(StringGridSource(*history), u'\t').text, u"a b\tx y\r\nc\td\r\n"_s);
    // An empty history is the header and the one line that says so.
    const auto empty = grid({{u"ジョブ名"_s, u"メッセージ"_s}, {u""_s, u"実行履歴が存在しません。"_s}});
    // The first cell is empty, so the line starts with the separator.
    EXPECT_EQ(clipboardText(StringGridSource(*empty), u',').text, u",実行履歴が存在しません。\r\n"_s);
}

TEST(ClipboardText, CancelKeepsTheRowsBeforeIt)
{
    std::vector<QStringList> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({u"row%1"_s.arg(i)});
    // The cancel callback answers true at its third call, by which time two rows are done; the
    // third row is not written.
    int polls = 0;
    // Packs a progress report into one number, row times ten plus total, so 15 is row 1 of 5 and
    // 25 is row 2 of 5. This works only while the total stays below ten.
    QList<int> told;
    const ClipboardExport out = clipboardText(
        table(std::move(rows)), u'\t', {}, [&] { return ++polls == 3; }, [&](int k, int n) { told << k * 10 + n; });
    EXPECT_EQ(out.text, u"row1\r\nrow2\r\n"_s);
    EXPECT_EQ(out.done, 2);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(told, (QList<int>{15, 25}));
}

QJsonObject readBack(const QString& xlsx)
{
    // Waits up to two minutes for the Python reader and returns its JSON output. A failed run is
    // reported here and then usually gives an empty object, so the lookups that follow find
    // nothing instead of crashing.
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {QStringLiteral(QV_SOURCE_DIR "/tests/platform/workbook/readback.py"), xlsx});
    p.waitForFinished(120000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Looks a cell up by its name in the first sheet. A cell that was not written gives an empty
// object, which tests use to check that a row or column is absent.
QJsonObject cell(const QJsonObject& book, const QString& name)
{
    const QString sheet = book[u"sheets"_s].toArray().at(0).toString();
    return book[u"data"_s].toObject()[sheet].toObject()[u"cells"_s].toObject()[name].toObject();
}

TEST(WriteWorkbook, HeaderThenRowsAllAsText)
{
    QTemporaryDir dir;
    Workbook book;
    // Three values a spreadsheet might change: a text that looks like a formula, a number with
    // leading zeros, and a line break, which becomes a blank in this third column.
    writeWorkbook(table({{u"=1+1"_s, u"007"_s, u"a\r\nb"_s}, {u"T2"_s, u""_s, u"x"_s}}), book.activeSheet());
    const QString file = dir.filePath(u"t.xlsx"_s);
    book.saveAs(file);
    const QJsonObject back = readBack(file);
    EXPECT_EQ(cell(back, u"A1"_s)[u"v"_s].toString(), u"名前"_s);
    EXPECT_EQ(cell(back, u"C1"_s)[u"v"_s].toString(), u"結果"_s);
    EXPECT_EQ(cell(back, u"A2"_s)[u"v"_s].toString(), u"=1+1"_s);
    EXPECT_EQ(cell(back, u"A2"_s)[u"type"_s].toString(), u"str"_s);
    EXPECT_EQ(cell(back, u"B2"_s)[u"v"_s].toString(), u"007"_s);
    EXPECT_EQ(cell(back, u"B2"_s)[u"type"_s].toString(), u"str"_s);
    EXPECT_EQ(cell(back, u"C2"_s)[u"v"_s].toString(), u"a b"_s);
    // The captions take sheet row 1, so the second data row is sheet row 3.
    EXPECT_EQ(cell(back, u"A3"_s)[u"v"_s].toString(), u"T2"_s);
}

// A string cell holding text, not a number or a formula.
void expectString(const QJsonObject& book, const QString& at, const QString& text)
{
    SCOPED_TRACE(at.toStdString());
    EXPECT_EQ(cell(book, at)[u"v"_s].toString(), text);
    EXPECT_EQ(cell(book, at)[u"type"_s].toString(), u"str"_s);
}

// Gives the whole first sheet, for what is kept beside the cells, such as the column widths.
QJsonObject sheetOf(const QJsonObject& book)
{
    const QString sheet = book[u"sheets"_s].toArray().at(0).toString();
    return book[u"data"_s].toObject()[sheet].toObject();
}

TEST(WriteWorkbook, ListNumbersOnlyInRightAlignedColumnsAndOnlyTheShownColumns)
{
    TqvListView list;
    // Only the second column is right-aligned, and that alone lets its cells become numbers.
    list.setColumns({{u"TextData"_s, 300}, {u"Reads"_s, 80, Qt::AlignRight}, {u"Name"_s, 80}});
    // Longer than kMaxCellText, so that the cell has to be cut.
    const QString longText = QString(40000, u'x');
    // The same text 1234 goes into columns B and C: the right-aligned B stores an integer, C a
    // string. The last text has no column of its own, so D2 stays empty.
    list.addItem({u"'quoted'\r\nnext"_s, {u"1234"_s, u"1234"_s, u"hidden key"_s}});
    // In the right-aligned column, 12:00:01 is not a number and must stay as it is.
    list.addItem({longText, {u"12:00:01"_s, u"=1+1"_s}});
    QTemporaryDir dir;
    Workbook book;
    const TExportCount count = writeWorkbook(ListViewSource(list), book.activeSheet());
    EXPECT_EQ(count.done, 2);
    const QString file = dir.filePath(u"l.xlsx"_s);
    book.saveAs(file);
    const QJsonObject back = readBack(file);
    EXPECT_EQ(cell(back, u"B1"_s)[u"v"_s].toString(), u"Reads"_s);
    // The caption is the row's name: its line break and apostrophe stay.
    EXPECT_EQ(cell(back, u"A2"_s)[u"v"_s].toString(), u"'quoted'\r\nnext"_s);
    EXPECT_EQ(cell(back, u"B2"_s)[u"type"_s].toString(), u"int"_s);
    EXPECT_EQ(cell(back, u"B2"_s)[u"v"_s].toInt(), 1234);
    expectString(back, u"C2"_s, u"1234"_s);
    EXPECT_TRUE(cell(back, u"D2"_s).isEmpty());
    const QString cut = cell(back, u"A3"_s)[u"v"_s].toString();
    // The marker counts towards the limit: the cut text and its marker together are exactly
    // kMaxCellText long.
    EXPECT_EQ(cut.size(), kMaxCellText);
    EXPECT_TRUE(cut.endsWith(QString::fromUtf16(kCutMarker)));
    EXPECT_EQ(cell(back, u"B3"_s)[u"v"_s].toString(), u"12:00:01"_s);
    expectString(back, u"C3"_s, u"=1+1"_s);
}

TEST(WriteWorkbook, CancelBetweenBlocksKeepsTheRowsWritten)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 1500; ++i)
        rows.push_back({u"r%1"_s.arg(i), u"x"_s, u"y"_s});
    QTemporaryDir dir;
    Workbook book;
    int polls = 0;
    // The callback is polled between blocks of rows, not for each row. The second poll stops the
    // export after one block of 512 of the 1500 rows.
    const TExportCount count = writeWorkbook(table(std::move(rows)), book.activeSheet(), {}, [&] { return ++polls == 2; });
    EXPECT_TRUE(count.cancelled);
    EXPECT_EQ(count.total, 1500);
    EXPECT_EQ(count.done, 512);
    const QString file = dir.filePath(u"c.xlsx"_s);
    book.saveAs(file);
    const QJsonObject back = readBack(file);
    // Row index i lands in sheet row i + 2, since indexes start at 0 and the captions take row 1.
    // The last row written, r511, is therefore in A513, and A514 is empty.
    EXPECT_EQ(cell(back, u"A513"_s)[u"v"_s].toString(), u"r511"_s);
    EXPECT_TRUE(cell(back, u"A514"_s).isEmpty());
}

// The flows, with the save dialog answered by the test.
class TableExportFlow : public TempHomeTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The flows read and change the global Option, so it is saved here and put back in
        // TearDown.
        m_option = Option;
        Option.ExcelDir = dir.path() + u'/';
        // Replaces the save dialog: it keeps the suggested path in proposed and returns answer, or
        // no value, as a cancelled dialog does, when answer is empty.
        SetExportPrompts({[this](QWidget*, const QString& suggested) -> std::optional<QString> {
                              proposed << suggested;
                              return answer.isEmpty() ? std::optional<QString>() : std::optional<QString>(answer);
                          },
                          {}});
    }
    void TearDown() override
    {
        // The prompt captures this fixture, so it has to go before the fixture does.
        SetExportPrompts({});
        Option = m_option;
        // The status line may be a local of the test that has just ended, so the global pointer to
        // it is dropped.
        SetStatusLine(nullptr);
    }

    QTemporaryDir dir;
    QStringList proposed;
    // The path the user would choose; empty means that the dialog is cancelled.
    QString answer;

private:
    TqvOption m_option;
};

TEST_F(TableExportFlow, ProposesAFreeNameAndMakesTheFolder)
{
    MsgBoxRecorder boxes;
    answer = dir.filePath(u"OBJECTCOMP.xlsx"_s);
    EXPECT_TRUE(ExportTableToExcel(nullptr, table({{u"a"_s}}), u"OBJECTCOMP"_s));
    // Neither folder exists yet, so the export has to create both. By now the first export has
    // written OBJECTCOMP.xlsx, so the second suggestion gets the number 01.
    answer = dir.filePath(u"new/deeper/out.xlsx"_s);
    EXPECT_TRUE(ExportTableToExcel(nullptr, table({{u"a"_s}}), u"OBJECTCOMP"_s));
    ASSERT_EQ(proposed.size(), 2);
    EXPECT_EQ(QFileInfo(proposed[0]).fileName(), u"OBJECTCOMP.xlsx"_s);
    EXPECT_EQ(QFileInfo(proposed[1]).fileName(), u"OBJECTCOMP01.xlsx"_s);
    EXPECT_TRUE(QFile::exists(answer));
    // The option follows the folder of the file just saved and keeps its closing slash.
    EXPECT_EQ(Option.ExcelDir, dir.filePath(u"new/deeper"_s) + u'/');
    EXPECT_EQ(boxes.texts(), (QStringList{u"ファイルに出力しました。"_s, u"ファイルに出力しました。"_s}));
}

TEST_F(TableExportFlow, AFailedSaveKeepsTheOldFileAndTheFolderOption)
{
    // A folder other than Option.ExcelDir, so that a wrong update of the option after the failure
    // would show.
    const QString folder = dir.filePath(u"full"_s);
    QDir().mkpath(folder);
    const QString file = folder + u"/old.xlsx"_s;
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's own bytes");
    }
    const QString before = Option.ExcelDir;
    answer = file;
    MsgBoxRecorder boxes;
    {
        // A disk that fills up while the workbook is written, for any user including root.
        const FileSizeLimit full(512);
        EXPECT_FALSE(ExportTableToExcel(nullptr, table({{u"a"_s}}), u"OBJECTCOMP"_s));
    }
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // A failed save must leave the earlier file byte for byte, so the export may not empty it
    // before the new workbook is complete.
    EXPECT_EQ(old.readAll(), QByteArray("the user's own bytes"));
    EXPECT_EQ(Option.ExcelDir, before);
    ASSERT_EQ(boxes.texts().size(), 1);
    // The wording of the failure is left open; it only has to differ from the success text and
    // come with a warning icon.
    EXPECT_NE(boxes.texts().first(), u"ファイルに出力しました。"_s);
    EXPECT_EQ(boxes.boxes().front().icon, QMessageBox::Warning);
}

TEST_F(TableExportFlow, EachMonitoringWindowsStemGetsANumberBesideAnOlderFile)
{
    for (const QString& stem : {u"JOBHISTORY"_s, u"LOCKDETAIL"_s, u"SQLCATCH"_s, u"TBLACCESS"_s}) {
        SCOPED_TRACE(stem.toStdString());
        QFile older(dir.filePath(stem + u".xlsx"_s));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        // An empty file is enough, since only its name has to be taken.
        older.close();
        proposed.clear();
        // Cancels the dialog: only the suggested name matters here, and no workbook is written.
        answer.clear();
        ExportTableToExcel(nullptr, table({{u"a"_s}}), stem);
        ASSERT_EQ(proposed.size(), 1);
        EXPECT_EQ(proposed[0], dir.filePath(stem + u"01.xlsx"_s));
    }
}

TEST_F(TableExportFlow, GridGoesOutWithItsHeaderRowAndTheCallersWidths)
{
    const auto history = grid({{u"ジョブ名"_s, u"サーバー名"_s, u"ステップID"_s, u"ステップ名"_s, u"メッセージ"_s, u"SQL重大度"_s,
                                u"日付"_s, u"実行時間"_s, u"再試行回数"_s},
                               {u"a\r\nb"_s, u"SV"_s, u"1"_s, u"s"_s, u"line 1\r\nline 2"_s, u"0"_s,
                                u"2024/01/02 03:04:05"_s, u"00:00:07"_s, u"0"_s},
                               {u"=1+1"_s, u"007"_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s, u""_s}});
    answer = dir.filePath(u"JOBHISTORY.xlsx"_s);
    MsgBoxRecorder boxes;
    // Widths go by column position and zero leaves a column alone: the entries 100 and 15 stand at
    // positions 4 and 6, which are E and G. The list may be shorter than the grid's nine columns.
    ASSERT_TRUE(ExportTableToExcel(nullptr, StringGridSource(*history), u"JOBHISTORY"_s,
                                   GridWidths{{0, 0, 0, 0, 100, 0, 15}}));
    const QJsonObject back = readBack(answer);
    // A grid brings its own header as sheet row 1, and its cells stay strings, even the plain 1 in
    // C2.
    const std::pair<const char16_t*, QString> texts[] = {
        {u"A1", u"ジョブ名"_s}, {u"I1", u"再試行回数"_s}, {u"A2", u"a b"_s},  {u"E2", u"line 1 line 2"_s},
        {u"C2", u"1"_s},        {u"A3", u"=1+1"_s},      {u"B3", u"007"_s},
    };
    for (const auto& [at, text] : texts)
        expectString(back, QString::fromUtf16(at), text);
    const QJsonObject widths = sheetOf(back)[u"widths"_s].toObject();
    // Only the columns given a width may have one in the file.
    EXPECT_EQ(widths.keys(), (QStringList{u"E"_s, u"G"_s}));
    // Compared with a tolerance, as the width read back need not be exactly the one asked for.
    EXPECT_NEAR(widths[u"E"_s].toDouble(), 100, 1);
    EXPECT_NEAR(widths[u"G"_s].toDouble(), 15, 1);
    EXPECT_EQ(boxes.texts(), QStringList{u"ファイルに出力しました。"_s});
}

// As many rows as a sheet holds, counted without filling them.
class TallSource final : public TableSource {
public:
    TallSource(Kind kind, int rows) : m_kind(kind), m_rows(rows) {}
    Kind kind() const override { return m_kind; }
    int columnCount() const override { return 2; }
    int rowCount() const override { return m_rows; }
    QString header(int c) const override { return u"h%1"_s.arg(c); }
    // Makes the text from the row number on request, so a source of any height costs no memory.
    QString cell(int r, int) const override { return QString::number(r); }

private:
    Kind m_kind;
    int m_rows;
};

TEST_F(TableExportFlow, MoreRowsThanASheetHoldsWritesNoFile)
{
    // A list's captions take a row of their own; a grid's header row is one of its rows.
    const TallSource tooLong[] = {{TableSource::Kind::List, kMaxRows}, {TableSource::Kind::Grid, kMaxRows + 1}};
    const QString before = Option.ExcelDir;
    // Both sources need kMaxRows + 1 sheet rows, one too many: the list has kMaxRows rows and a
    // caption row, while the grid's header is already counted in its rows.
    for (const TallSource& source : tooLong) {
        // With a path ready as the answer, the export can only fail because of the row count, not
        // because of a cancelled dialog.
        answer = dir.filePath(u"LOCKDETAIL.xlsx"_s);
        MsgBoxRecorder boxes;
        EXPECT_FALSE(ExportTableToExcel(nullptr, source, u"LOCKDETAIL"_s));
        EXPECT_EQ(boxes.texts(), QStringList{u"Excelの最大行数を超えているため、出力できません。"_s});
        EXPECT_FALSE(QFile::exists(answer));
    }
    EXPECT_EQ(Option.ExcelDir, before);
}

TEST_F(TableExportFlow, CancelWritesNothing)
{
    answer.clear();
    EXPECT_FALSE(ExportTableToExcel(nullptr, table({{u"a"_s}}), u"OBJECTCOMP"_s));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(TableExportFlow, ClipboardSeparatorComesFromTheOptionAndIsStoredBack)
{
    MsgBoxRecorder boxes;
    // Without the question, the stored option alone picks the separator.
    Option.PasteDialog = false;
    // 1 stands for the comma. The value 2 is taken as the tab and stored back as 0, so the option
    // is normalised by the copy.
    Option.PasteColumn = 2;
    EXPECT_TRUE(CopyTableToClipboard(table({{u"a"_s, u"b,c"_s, u"d"_s}})));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a\tb,c\td\r\n"_s);
    EXPECT_EQ(Option.PasteColumn, 0);
    Option.PasteColumn = 1;
    EXPECT_TRUE(CopyTableToClipboard(table({{u"a"_s, u"b,c"_s, u"d"_s}})));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"a,\"b,c\",d\r\n"_s);
    EXPECT_EQ(Option.PasteColumn, 1);
    EXPECT_EQ(boxes.texts().last(), u"クリップボードに出力しました。"_s);
}

TEST_F(TableExportFlow, ClipboardQuestionAnsweredNoChangesNothing)
{
    Option.PasteDialog = true;
    // Starts on the comma: had the unticked box been kept, the option would no longer be 1
    // afterwards.
    Option.PasteColumn = 1;
    // A known text that shows whether the declined copy touched the clipboard.
    QGuiApplication::clipboard()->setText(u"the user's text"_s);
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) {
        // Untick the comma box, then decline: nothing of the choice is kept.
        for (QCheckBox* check : box.findChildren<QCheckBox*>())
            check->setChecked(false);
        box.button(IDNO)->click();
    });
    EXPECT_FALSE(CopyTableToClipboard(table({{u"a"_s}})));
    EXPECT_EQ(Option.PasteColumn, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"the user's text"_s);
}

// Posts Esc at the first progress report past row 0.
struct EscStatus final : IStatusLine {
    // The widget that gets the Esc key; cleared after the first use, so the key is posted only
    // once.
    QWidget* escTo = nullptr;
    int last = -1;
    void SetLoopMessage(int now, int) override
    {
        last = now;
        if (escTo && now > 0) {
            // Posted, not sent: the event waits in the queue until the export itself processes
            // events, as a real key press would. Qt owns and deletes a posted event.
            QCoreApplication::postEvent(escTo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            escTo = nullptr;
            QThread::msleep(60);   // past the cancel service's pump interval: the next poll reads it
        }
    }
    void SetDefMessage() override {}
    void SetMessage(const QString&) override {}
};

// The status line for the length of a flow: Esc arrives after its first report.
struct EscAtFirstReport {
    // Registers the address of a member as the global status line, so the object must stay in
    // place and outlive the export.
    EscAtFirstReport()
    {
        target.show();
        status.escTo = &target;
        SetStatusLine(&status);
    }
    QWidget target;
    EscStatus status;
};

// Rows count from 0 and their cells hold no line breaks, so the number of CR LF pairs in a copy
// equals its number of rows.
ExportTable numberedRows(int count)
{
    std::vector<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({u"row%1"_s.arg(i), u"x"_s, u"y"_s});
    return table(std::move(rows));
}

TEST_F(TableExportFlow, EscDuringALongCopyKeepsTheRowsDone)
{
    const EscAtFirstReport esc;
    Option.PasteDialog = false;
    MsgBoxRecorder boxes;
    // An interrupted copy still counts as a success: the rows done so far go to the clipboard,
    // with the usual message.
    EXPECT_TRUE(CopyTableToClipboard(numberedRows(10000)));
    const QString text = QGuiApplication::clipboard()->text();
    const qsizetype lines = text.count(u"\r\n"_s);
    // The row at which Esc is noticed is not fixed, so only the bounds are checked: some rows, but
    // not all of them.
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 10000);
    EXPECT_TRUE(text.startsWith(u"row0\tx\ty\r\n"_s));
    EXPECT_EQ(boxes.texts(), QStringList{u"クリップボードに出力しました。"_s});
}

TEST_F(TableExportFlow, EscDuringAWorkbookSavesTheRowsWrittenAndSaysSo)
{
    const EscAtFirstReport esc;
    answer = dir.filePath(u"SQLCATCH.xlsx"_s);
    MsgBoxRecorder boxes;
    EXPECT_TRUE(ExportTableToExcel(nullptr, numberedRows(2000), u"SQLCATCH"_s));
    // Esc is posted at the first report past row 0 and stops the export after the first block, so
    // the message names 512 of 2000 rows. The CRs are taken out to match the recorded text.
    EXPECT_EQ(boxes.texts(), QStringList{ExportInterruptedText(512, 2000).remove(u'\r')});
    const QJsonObject back = readBack(answer);
    // The last row of that block, index 511, is in sheet row 513, and nothing follows it.
    EXPECT_EQ(cell(back, u"A513"_s)[u"v"_s].toString(), u"row511"_s);
    EXPECT_TRUE(cell(back, u"A514"_s).isEmpty());
    EXPECT_EQ(Option.ExcelDir, dir.path() + u'/');
}

} // namespace
} // namespace qvtableexport_test
