// The report sheet layout and the report workbook: where records land, the repeated form
// block, the header before or after the body, the value forms, which form a report starts
// from, and what survives a form or a save that fails. Workbooks are read back by openpyxl.
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "datatools/xlsreport.h"
#include "datatools/xlsreport_sql.h"
#include "platform/text/textcodec.h"
#include "platform/workbook/readback.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/worksheet.h"
#include "support/filesizelimit.h"
#include "support/msgboxrecorder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>

namespace xlsreport_test {

using namespace Qt::StringLiterals;

namespace {

// Checks the sheet arithmetic on bare definitions, then whole reports written to disk. The file
// tests put a form and a definition into a data folder of their own, let report() fill a sheet
// from formRecords(), and read the saved workbook back through a Python script, so the writer is
// not judged by its own reader. That folder and the Excel extension are globals which the fixture
// swaps for each test. A definition has to be written before report() runs, because it is looked
// up by name.
ReportDefinition definitionOf(int bodyTop, int bodyCount, QList<ReportItem> header, QList<ReportItem> body,
                              QList<ReportItem> body2 = {})
{
    ReportDefinition def;
    def.bodyTop = bodyTop;
    def.bodyCount = bodyCount;
    def.header = std::move(header);
    def.body = std::move(body);
    def.body2 = std::move(body2);
    return def;
}

// Records as rows of key to value; keys it has no value for are unknown to it.
class FakeRecords final : public ReportRecords {
public:
    QHash<QString, CellValue> header;
    QList<QHash<QString, CellValue>> rows;

    int recordCount() override { return int(rows.size()); }
    std::optional<CellValue> headerValue(const QString& key) override
    {
        return header.contains(key) ? std::optional<CellValue>(header.value(key)) : std::nullopt;
    }
    // The section is ignored, so one row answers for either body part. record counts from 0 and
    // must stay below recordCount().
    std::optional<CellValue> bodyValue(ReportSection, const QString& key, int record) override
    {
        const QHash<QString, CellValue>& row = rows[record];
        return row.contains(key) ? std::optional<CellValue>(row.value(key)) : std::nullopt;
    }
};

// The form's body block is rows 4-6: three rows a record, one record a block; the header's
// SCHEMA item sits inside the body rectangle.
ReportDefinition formDefinition()
{
    // Header items name sheet cells, so TABLENAME is B1. Body rows count from 1 within a record:
    // record 1 starts at row 4 + 3 = 7, so its COMMENT, row 2 column 2, lands on B8.
    ReportDefinition def = definitionOf(4, 1, {{u"TABLENAME"_s, 1, 2}, {u"SCHEMA"_s, 5, 3}},
                                        {{u"SEQ"_s, 1, 1},
                                         {u"COLUMNNAME"_s, 1, 2},
                                         {u"NOTNULL"_s, 1, 4},
                                         {u"COMMENT"_s, 2, 2},
                                         {u"DTYPE"_s, 3, 3},
                                         {u"PK"_s, 0, 3}});   // no row: passed over
    def.xlsFile = u"form.xlsx"_s;
    def.type = u"TABLE"_s;
    return def;
}

FakeRecords formRecords()
{
    FakeRecords r;
    r.header = {{u"TABLENAME"_s, reportText(u"T1"_s)}, {u"SCHEMA"_s, reportText(u"dbo"_s)}};
    // One comment and one type for each record: an equals sign after blanks, one in mid-text, a
    // bare line feed, apostrophes at both ends, and a CR LF.
    const QString comments[] = {u"  =x"_s, u"a=b"_s, u"行1\n\u3000行2"_s};
    const QString types[] = {u"int"_s, u"'quoted'"_s, u"create view v\r\nas select 1"_s};
    for (int k = 0; k < 3; ++k) {
        // PK carries a value although its item has no row. Were row 0 taken literally, record 2
        // would put it at 10 + 0 - 1 = 9, on C9, where record 1's type is expected.
        r.rows.append({{u"SEQ"_s, reportInteger(k + 1)},
                       {u"COLUMNNAME"_s, reportText(u"c%1"_s.arg(k))},
                       {u"NOTNULL"_s, reportFlag(k == 0)},
                       {u"COMMENT"_s, reportColumnComment(comments[k])},
                       {u"DTYPE"_s, reportText(types[k])},
                       {u"PK"_s, reportInteger(9)}});
    }
    return r;
}

class ReportFileTest : public WorkbookTest {
protected:
    // Both globals are saved before they change, and AppDataDir is set before
    // ReportDefinitionFolder() is asked which folder to make.
    void SetUp() override
    {
        m_appDataDir = AppDataDir;
        m_excelExt = Option.ExcelExt;
        AppDataDir = path(u"data/"_s);
        Option.ExcelExt = u".xlsx"_s;
        QDir().mkpath(ReportDefinitionFolder());
    }
    void TearDown() override
    {
        // gtest runs TearDown after a fatal assertion too, so later tests do not inherit this
        // test's folder or extension.
        AppDataDir = m_appDataDir;
        Option.ExcelExt = m_excelExt;
    }
    // The default has to match xlsFile in formDefinition(), which refers to the form by its bare
    // name.
    QString formInFolder(const QString& name = u"form.xlsx"_s)
    {
        const QString file = ReportDefinitionFolder() + name;
        runPython(u"make_report_form.py"_s, {file});
        return file;
    }
    // ASSERT_TRUE needs a void function and leaves just this helper; the calling test goes on. The
    // file is closed on return, so the bytes can be read at once.
    void putBytes(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Writes the report of the form records through the definition named name.
    bool report(const QString& name, const QString& output, HeaderWhen when = HeaderWhen::BeforeBody)
    {
        // The definition is named twice: writeReportFile() needs it for the form to start from,
        // and the callback reads it again for the items to fill in.
        return writeReportFile(name, output, [&](Worksheet& sheet) {
            FakeRecords records = formRecords();
            fillReportSheet(sheet, readSheetDefinition(name), records, when, ReportSections::HeaderBody);
        });
    }

private:
    QString m_appDataDir;
    QString m_excelExt;
};

// The workbook layer's independent reader, from its own test folder.
QJsonObject readReport(const QString& xlsx)
{
    return QJsonDocument::fromJson(runPython(u"../platform/workbook/readback.py"_s, {xlsx})).object();
}

QStringList sheetNames(const QJsonObject& book)
{
    QStringList names;
    for (const QJsonValue& v : book[u"sheets"_s].toArray())
        names << v.toString();
    return names;
}

// Each code unit is below 0x100, so toLatin1() turns it into exactly one byte of the file.
const QString kOldFormatBytes = u"\xD0\xCF\x11\xE0"_s;

} // namespace

TEST(ReportLayout, RecordsRowsBlocksAndWidth)
{
    {
        // h is the largest item row and w the largest column.
        const ReportLayout l = layoutFor(definitionOf(5, 1, {}, {{u"SEQ"_s, 1, 1}, {u"NAME"_s, 1, 2}}),
                                         ReportSections::HeaderBody);
        EXPECT_EQ(l.h, 1) << "one sheet row a record";
        EXPECT_EQ(l.w, 2);
    }
    {
        const ReportLayout l = layoutFor(definitionOf(5, 1, {}, {{u"SEQ"_s, 1, 1}, {u"DTYPE"_s, 2, 3}}),
                                         ReportSections::HeaderBody);
        EXPECT_EQ(l.h, 2);
        // Records count from 0 and item rows from 1: 5 + 4 * 2 + (2 - 1) = 14.
        EXPECT_EQ(l.sheetRow(4, 2), 5 + 9) << "record 4's Row 2";
    }
    {
        // Three records of two rows make a block 6 rows high. Seven records need 7 / 3 rounded up,
        // so 3 blocks, the last holding a single record; they start at rows 5, 11 and 17.
        const ReportLayout l = layoutFor(definitionOf(5, 3, {}, {{u"SEQ"_s, 2, 1}}), ReportSections::HeaderBody);
        EXPECT_EQ(l.blocks(7), 3);
        EXPECT_EQ(l.blockTop(1), 5 + 3 * 2);
        EXPECT_EQ(l.blockTop(2), 5 + 6 * 2);
        EXPECT_EQ(l.templateBlock(), (CellRect{5, 1, 5 + 3 * 2 - 1, 255}));
    }
    {
        // Five records fill one block exactly, so the rounding up must not add a second.
        const ReportLayout l = layoutFor(definitionOf(5, 5, {}, {{u"SEQ"_s, 1, 1}}), ReportSections::HeaderBody);
        EXPECT_EQ(l.blocks(5), 1) << "no copy";
        EXPECT_EQ(l.blocks(0), 0);
    }
    {
        // The width follows an item beyond column 255, but the rectangle that is copied stops
        // there.
        const ReportLayout l = layoutFor(definitionOf(5, 1, {}, {{u"SEQ"_s, 1, 300}}), ReportSections::HeaderBody);
        EXPECT_EQ(l.w, 300);
        EXPECT_EQ(l.templateBlock().right, 255);
    }
    {
        // The widest column sits in a different list for each choice of sections: the header's 7
        // beats the body's 1, and body 2's 9 beats both once that part is read.
        const ReportDefinition def =
            definitionOf(5, 1, {{u"TABLENAME"_s, 1, 7}}, {{u"SEQ"_s, 1, 1}}, {{u"CONSTNAME"_s, 3, 9}});
        const ReportLayout views = layoutFor(def, ReportSections::HeaderBody);
        EXPECT_EQ(views.h, 1) << "body 2 is not read";
        EXPECT_EQ(views.w, 7) << "header columns count";
        const ReportLayout tables = layoutFor(def, ReportSections::HeaderBodyBody2);
        EXPECT_EQ(tables.h, 3);
        EXPECT_EQ(tables.w, 9);
    }
    {
        // Height and width do not fall below 1 even without items, so hasBody() has to be asked
        // whether there is anything to place.
        const ReportLayout empty = layoutFor(definitionOf(0, 0, {}, {}), ReportSections::HeaderBody);
        EXPECT_EQ(empty.h, 1);
        EXPECT_EQ(empty.w, 1);
        EXPECT_FALSE(empty.hasBody());
        EXPECT_FALSE(empty.repeatsBlocks());
    }
}

TEST_F(ReportFileTest, AFilledFormKeepsItsBlocksStylesAndLayout)
{
    formInFolder();
    writeReportDefinition(u"表"_s, formDefinition());
    const QString before = path(u"out/before.xlsx"_s);   // its folder is made by the save
    const QString after = path(u"out/after.xlsx"_s);
    // The two runs differ in nothing but the moment the header is written.
    ASSERT_TRUE(report(u"表"_s, before, HeaderWhen::BeforeBody));
    ASSERT_TRUE(report(u"表"_s, after, HeaderWhen::AfterBody));

    const QJsonObject book = readReport(before);
    const QJsonObject sheet = sheetOf(book, u"Form"_s);
    const auto cell = [&](const QString& ref) { return cellOf(book, u"Form"_s, ref); };
    EXPECT_EQ(cell(u"A1"_s)[u"v"_s].toString(), u"テーブル定義書"_s) << "the form's own text";
    EXPECT_EQ(cell(u"B1"_s)[u"v"_s].toString(), u"T1"_s);
    // Records 0, 1, 2 start at rows 4, 7, 10; the blocks copied to 7 and 10 carry the styles.
    for (const int top : {4, 7, 10}) {
        SCOPED_TRACE(top);
        // Turns the top row back into the record number: 4, 7 and 10 give 0, 1 and 2.
        const int k = (top - 4) / 3;
        EXPECT_EQ(cell(u"A%1"_s.arg(top))[u"v"_s].toInt(), k + 1);
        EXPECT_EQ(cell(u"A%1"_s.arg(top))[u"type"_s].toString(), u"int"_s);
        EXPECT_TRUE(cell(u"A%1"_s.arg(top))[u"bold"_s].toBool());
        EXPECT_EQ(cell(u"B%1"_s.arg(top))[u"v"_s].toString(), u"c%1"_s.arg(k));
        EXPECT_EQ(cell(u"B%1"_s.arg(top + 1))[u"fill"_s].toString(), u"FFFFFF00"_s);
        EXPECT_EQ(cell(u"C%1"_s.arg(top + 2))[u"border"_s].toString(), u"thin"_s);
        // The fixed text inside the rectangle is gone, its fill kept.
        EXPECT_TRUE(cell(u"D%1"_s.arg(top + 1))[u"v"_s].isNull());
        EXPECT_EQ(cell(u"D%1"_s.arg(top + 1))[u"fill"_s].toString(), u"FF00FF00"_s);
    }
    QStringList merges;
    for (const QJsonValue& v : sheet[u"merges"_s].toArray())
        merges << v.toString();
    // The merge in the third row of the block moves with each copy, from row 6 to 9 and 12. The
    // list is in string order, which puts A12 before A6.
    EXPECT_EQ(merges, (QStringList{u"A12:B12"_s, u"A6:B6"_s, u"A9:B9"_s}));
    EXPECT_EQ(cell(u"D4"_s)[u"v"_s].toString(), u"Y"_s);
    EXPECT_TRUE(cell(u"D7"_s)[u"v"_s].isNull()) << "an unset flag leaves the cell empty";
    // No body item is placed on C5, so SCHEMA disappears because the fill clears the whole
    // rectangle, not because a record's value replaced it.
    EXPECT_TRUE(cell(u"C5"_s)[u"v"_s].isNull()) << "the header item inside the body is overwritten";
    EXPECT_EQ(sheet[u"active_cell"_s].toString(), u"A1"_s);
    EXPECT_EQ(book[u"names"_s].toArray(),
              (QJsonArray{QJsonArray{u"_xlnm.Print_Area"_s, u"0"_s, u"'Form'!$A$1:$F$30"_s}}));
    EXPECT_EQ(sheet[u"widths"_s].toObject()[u"A"_s].toDouble(), 20.0);

    // Value forms: the guarded comment is a text cell of its untrimmed value; the others,
    // an apostrophe of the data and both kinds of line breaks, stay as they are.
    EXPECT_EQ(cell(u"B5"_s)[u"v"_s].toString(), u"  =x"_s);
    EXPECT_TRUE(cell(u"B5"_s)[u"quote"_s].toBool());
    EXPECT_EQ(cell(u"B8"_s)[u"v"_s].toString(), u"a=b"_s);
    EXPECT_FALSE(cell(u"B8"_s)[u"quote"_s].toBool());
    EXPECT_EQ(cell(u"B11"_s)[u"v"_s].toString(), u"行1\n\u3000行2"_s);
    EXPECT_EQ(cell(u"C9"_s)[u"v"_s].toString(), u"'quoted'"_s);
    EXPECT_EQ(cell(u"C12"_s)[u"v"_s].toString(), u"create view v\r\nas select 1"_s);

    const QJsonObject later = readReport(after);
    EXPECT_EQ(cellOf(later, u"Form"_s, u"C5"_s)[u"v"_s].toString(), u"dbo"_s)
        << "written after the body, the header item survives";
}

TEST_F(ReportFileTest, TheFormIsFoundByNameAndExtensionOrTheReportStartsBlank)
{
    formInFolder(u"form.xlsx"_s);
    // These few bytes are no readable workbook, so the case that asks for form.xls can pass only
    // when form.xlsx is taken instead.
    putBytes(ReportDefinitionFolder() + u"form.xls"_s, kOldFormatBytes.toLatin1());
    ReportDefinition def = formDefinition();
    struct Case {
        const char* why;
        QString xlsFile;
        QStringList sheets;
    };
    const Case cases[] = {
        {"bare name in the folder", u"form.xlsx"_s, {u"Form"_s}},
        {"an .xls form with an .xlsx twin", u"form.xls"_s, {u"Form"_s}},
        {"full path", ReportDefinitionFolder() + u"form.xlsx"_s, {u"Form"_s}},
        {"no such form", u"none.xlsx"_s, {u"Sheet1"_s}},
        {"no form at all", QString(), {u"Sheet1"_s}},
    };
    MsgBoxRecorder boxes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The item positions stay the same in each case, which is why B4 holds c0 on the form and
        // on a blank sheet alike.
        def.xlsFile = c.xlsFile;
        writeReportDefinition(u"d"_s, def);
        const QString out = path(u"r.xlsx"_s);
        ASSERT_TRUE(report(u"d"_s, out));
        const QJsonObject book = readReport(out);
        EXPECT_EQ(sheetNames(book), c.sheets);
        EXPECT_EQ(cellOf(book, c.sheets[0], u"B4"_s)[u"v"_s].toString(), u"c0"_s) << "filled from Body top";
    }
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ReportFileTest, AFormOrASaveThatFailsLeavesTheOlderReport)
{
    // There is no .xlsx twin this time, so the old file itself has to be opened, and that fails.
    putBytes(ReportDefinitionFolder() + u"old.xls"_s, kOldFormatBytes.toLatin1());
    ReportDefinition def = formDefinition();
    def.xlsFile = u"old.xls"_s;
    writeReportDefinition(u"old"_s, def);
    def.xlsFile.clear();
    writeReportDefinition(u"blank"_s, def);
    const QString out = path(u"r.xlsx"_s);
    ASSERT_TRUE(report(u"blank"_s, out));
    const QByteArray older = readFileBytes(out);

    MsgBoxRecorder boxes;
    EXPECT_FALSE(report(u"old"_s, out));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);
    // Opens the same file directly to learn the message the box should have shown.
    try {
        Workbook unreadable(ReportDefinitionFolder() + u"old.xls"_s);
        ADD_FAILURE() << "the layer read an .xls";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(boxes.texts().first(), e.message()) << "the layer's own message";
    }
    EXPECT_EQ(readFileBytes(out), older);

    {
        // The cap holds for this block and makes the save fail. Unlike an unreadable form, which
        // gives a box and false, this reaches the caller as an exception.
        const FileSizeLimit limit(1024);
        EXPECT_THROW(report(u"blank"_s, out), WorkbookError);
    }
    EXPECT_EQ(readFileBytes(out), older);
    // A partly written file left beside the report would show up here if its name began with r.
    EXPECT_EQ(QDir(path(QString())).entryList({u"r*"_s}, QDir::Files), QStringList{u"r.xlsx"_s});
}

TEST_F(ReportFileTest, ABrokenDefinitionIsToldOnceAndARefusedOneIsRaised)
{
    // The first file breaks off inside a tag; the second is well-formed and is refused for its
    // version number.
    putBytes(reportDefinitionPath(u"broken"_s), "<QVDOC QVDOC-VERSION=\"2\"><XLSDEF");
    putBytes(reportDefinitionPath(u"newer"_s), "<QVDOC QVDOC-VERSION=\"3\"/>");
    const QString out = path(u"r.xlsx"_s);
    MsgBoxRecorder boxes;
    EXPECT_THROW(report(u"broken"_s, out), SilentAbort);
    EXPECT_EQ(boxes.texts(), QStringList{u"指定されたファイルの形式を認識できません。"_s});
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    try {
        report(u"newer"_s, out);
        ADD_FAILURE() << "a newer version was read";
    } catch (const ReportDefinitionError& e) {
        EXPECT_EQ(e.kind(), ReportDefinitionError::Kind::Unsupported);
    }
    // Still the one box from the broken file: a refused version reaches the caller as an exception
    // alone.
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace xlsreport_test
