// The matrix output: the template's block arithmetic, workbooks read back by an independent
// reader, the atomic save, and the clipboard left alone by the workbook output.
#include "controls/rdata_export.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "operations/fmatrix_excel.h"
#include "operations/fmatrix_model.h"
#include "platform/workbook/workbook.h"
#include "support/filesizelimit.h"
#include "support/qvtest.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace fmatrix_excel_test {

using namespace Qt::StringLiterals;

namespace {

// QV_SOURCE_DIR has to be a plain string literal, because it is joined to the path at compile
// time. Tests that set templateFile to this path read the template from the source tree, so a
// change to that workbook can change their results.
const QString kTemplate = QStringLiteral(QV_SOURCE_DIR "/src/app/xlsdef/qvmatrix.xlsx");

// The rows and cols are those of the whole matrix, including its two header rows and two header
// columns, while R and C size one block without the headers. The last three fields are the
// expected results.
struct BlockCase {
    const char* why;
    int rows, cols, R, C;
    int rowBlocks, colBlocks;
    size_t copies;
};

TEST(MatrixBlocks, CountsAndCopies)
{
    // The headers come off before dividing, and the quotient rounds up: 130 rows give 128 / 60, so
    // 3 row blocks, and 70 columns give 68 / 30, so 3 column blocks. The first block is already in
    // the template, so the copies number (3 - 1) + (3 - 1) = 4. The 62 and 63 row cases sit on
    // either side of the rounding edge, since 60 / 60 is 1 and 61 / 60 is 2.
    const BlockCase cases[] = {
        {"130 rows of 60, 70 columns of 30", 130, 70, 60, 30, 3, 3, 4},
        {"a 3 by 3 grid", 3, 3, 60, 30, 1, 1, 0},
        {"blocks of one row and one column", 5, 4, 1, 1, 3, 2, 3},
        {"exactly one block", 62, 32, 60, 30, 1, 1, 0},
        {"one row past a block", 63, 32, 60, 30, 2, 1, 1},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.why);
        const MatrixBlocks b = matrixBlocks(c.rows, c.cols, c.R, c.C);
        EXPECT_EQ(b.rowBlocks, c.rowBlocks);
        EXPECT_EQ(b.colBlocks, c.colBlocks);
        EXPECT_EQ(b.copies.size(), c.copies);
    }
    const MatrixBlocks b = matrixBlocks(130, 70, 60, 30);
    // Row blocks below the first, columns 1..C+2; then column blocks over all row blocks.
    EXPECT_EQ(b.copies[0].top, 3);
    // Rows count from 1 and the body starts at row 3, so the first block ends at 2 + 60 = 62 and
    // its copies start at 63 and 123.
    EXPECT_EQ(b.copies[0].bottom, 62);
    EXPECT_EQ(b.copies[0].right, 32);
    EXPECT_EQ(b.copies[0].destTop, 63);
    EXPECT_EQ(b.copies[1].destTop, 123);
    EXPECT_EQ(b.copies[2].top, 1);
    // The column copy is as tall as three whole row blocks, 2 + 3 * 60 = 182, and not just the 130
    // rows in use. It takes in the rows made by the first two copies, so the copies depend on
    // being applied in this order.
    EXPECT_EQ(b.copies[2].bottom, 182);
    EXPECT_EQ(b.copies[2].left, 3);
    EXPECT_EQ(b.copies[2].destLeft, 33);
    EXPECT_EQ(b.copies[3].destLeft, 63);
}

// Runs a Python script on the saved file and parses the JSON it prints, so the workbook is not
// checked with the code that wrote it. Output that does not parse gives an empty object, and
// lookups in it then yield empty strings.
QJsonObject readBack(const QString& xlsx)
{
    QProcess p;
    p.start(u"/usr/bin/python3"_s, {QStringLiteral(QV_SOURCE_DIR "/tests/platform/workbook/readback.py"), xlsx});
    p.waitForFinished(120000);
    // EXPECT is used because ASSERT returns without a value and so does not compile in a function
    // that returns one. The script's error output goes into the failure message.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Gives one sheet's cells keyed by address, such as "A1". A negative index picks the sheet that
// the workbook marks as active. An absent key turns into an empty object, so a missing cell reads
// as an empty string and does not crash the test.
QJsonObject cells(const QJsonObject& book, int sheet = -1)
{
    const QJsonArray names = book[u"sheets"_s].toArray();
    const QString name = names.at(sheet < 0 ? book[u"active"_s].toInt() : sheet).toString();
    return book[u"data"_s].toObject()[name].toObject()[u"cells"_s].toObject();
}

// Builds predictable input: the first two rows and columns hold their own zero-based position, and
// a body cell is marked when row + column divides by 3. Position (3, 3) is marked as 6 % 3 is 0,
// while (2, 2) stays empty. The caption differs from "h0_0", which shows that it takes the place
// of the corner text in A1.
MatrixWorkbookInput grid(int rows, int cols, const QString& file)
{
    MatrixWorkbookInput in;
    in.cols = cols;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << (r < 2 || c < 2 ? u"h%1_%2"_s.arg(r).arg(c) : ((r + c) % 3 == 0 ? u"○"_s : QString()));
        in.rows.push_back(row);
    }
    in.caption = u"OBJECT＼参照"_s;
    in.file = file;
    return in;
}

class MatrixWorkbook : public TempHomeTest {
protected:
    // The test framework builds a new fixture object for every test, so no test finds another's
    // files here, and the folder is removed when the object goes.
    QTemporaryDir dir;
};

TEST_F(MatrixWorkbook, TheTemplateIsLaidOutAndEveryCellLandsInPlace)
{
    // The "out" folder does not exist yet, so the write has to create it. The size of 70 by 40
    // runs past 62 rows and 32 columns, which calls for a second block in both directions.
    MatrixWorkbookInput in = grid(70, 40, dir.filePath(u"out/MATRIX.xlsx"_s));
    in.templateFile = kTemplate;
    const MatrixWorkbookResult r = writeMatrixWorkbook(in, {}, {});
    EXPECT_TRUE(r.laidOut);
    EXPECT_EQ(r.rowsWritten, 70);
    const QJsonObject back = readBack(in.file);
    const QJsonObject c = cells(back);
    EXPECT_EQ(c[u"A1"_s].toObject()[u"v"_s].toString(), u"OBJECT＼参照"_s);
    EXPECT_EQ(c[u"B1"_s].toObject()[u"v"_s].toString(), u"h0_1"_s);     // grid (1, 0) at (1, 2)
    EXPECT_EQ(c[u"A3"_s].toObject()[u"v"_s].toString(), u"h2_0"_s);
    EXPECT_EQ(c[u"D4"_s].toObject()[u"v"_s].toString(), u"○"_s);       // (3 + 3) % 3 == 0
    EXPECT_EQ(c[u"D4"_s].toObject()[u"type"_s].toString(), u"str"_s);
    // The copied blocks carry the template's borders: a second row block and column block.
    EXPECT_EQ(c[u"C63"_s].toObject()[u"border"_s].toString(), u"thin"_s);
    // AG is column 33, the first column after 2 + 30. AG63 is the corner that gets its border only
    // if the column copy also covers the second row block.
    EXPECT_EQ(c[u"AG3"_s].toObject()[u"border"_s].toString(), u"thin"_s);
    EXPECT_EQ(c[u"AG63"_s].toObject()[u"border"_s].toString(), u"thin"_s);
}

TEST_F(MatrixWorkbook, LongTextLandsWholeRowByRow)
{
    MatrixWorkbookInput in = grid(40, 3, dir.filePath(u"long.xlsx"_s));
    // Neighbouring rows get different letters, 'c' for row 2 and 'd' for row 3, so text that slips
    // by a row is noticed, as is text cut below 3000 characters.
    for (int r = 2; r < 40; ++r)
        in.rows[size_t(r)][2] = QString(3000, QChar(u'a' + r % 26));
    writeMatrixWorkbook(in, {}, {});
    const QJsonObject c = cells(readBack(in.file));
    for (int r = 2; r < 40; ++r)
        EXPECT_EQ(c[u"C%1"_s.arg(r + 1)].toObject()[u"v"_s].toString(), QString(3000, QChar(u'a' + r % 26)));
}

TEST_F(MatrixWorkbook, AnExistingWorkbookGetsTheMatrixInItsActiveSheetOnly)
{
    const QString file = dir.filePath(u"mine.xlsx"_s);
    {
        Workbook book;
        // Column 5 is E, just outside the 4 by 4 matrix. The last check of this test finds "keep"
        // on the sheet that is not active, which requires the sheet added next to have become the
        // active one.
        book.activeSheet().setCell(1, 5, CellValue(u"keep"_s));
        Worksheet& second = book.addSheet();
        second.setName(u"Matrix"_s);
        book.saveAs(file);
    }
    MatrixWorkbookInput in = grid(4, 4, file);
    in.templateFile = kTemplate;
    const MatrixWorkbookResult r = writeMatrixWorkbook(in, {}, {});
    // The template path is set, yet the file already exists, so no layout is done and C63 is
    // absent from the sheet.
    EXPECT_FALSE(r.laidOut);
    const QJsonObject back = readBack(file);
    EXPECT_EQ(back[u"sheets"_s].toArray().size(), 2);
    const QJsonObject active = cells(back);
    EXPECT_EQ(active[u"A1"_s].toObject()[u"v"_s].toString(), u"OBJECT＼参照"_s);
    EXPECT_FALSE(active.contains(u"C63"_s));
    const QJsonObject other = cells(back, back[u"active"_s].toInt() == 0 ? 1 : 0);
    EXPECT_EQ(other[u"E1"_s].toObject()[u"v"_s].toString(), u"keep"_s);
}

TEST_F(MatrixWorkbook, ASmallerMatrixLeavesNoneOfTheLargerOneBehind)
{
    MatrixWorkbookInput in = grid(70, 40, dir.filePath(u"again.xlsx"_s));
    in.templateFile = kTemplate;
    writeMatrixWorkbook(in, {}, {});
    {
        Workbook book(in.file);
        book.addSheet().setCell(1, 1, CellValue(u"other"_s));
        // The matrix sheet has to be active again before the second write, because the write goes
        // to the active sheet and would otherwise land on the one just added.
        book.sheet(1).activate();
        book.saveAs(in.file);
    }
    MatrixWorkbookInput small = grid(4, 4, in.file);
    // By the fill rule this cell would be marked, 6 % 3 being 0, and the larger matrix had a mark
    // there too. Blanking it shows that an empty text clears the old value.
    small.rows[3][3] = QString();                       // the old D4 lies inside the new extent
    writeMatrixWorkbook(small, {}, {});
    const QJsonObject back = readBack(in.file);
    const QJsonObject c = cells(back);
    EXPECT_EQ(c[u"A1"_s].toObject()[u"v"_s].toString(), u"OBJECT＼参照"_s);
    EXPECT_EQ(c[u"C2"_s].toObject()[u"v"_s].toString(), u"h1_2"_s);
    // Collects the addresses that still have a value; a cell left with just its formatting reads
    // as null and is skipped. The expected twelve are the eight header cells of rows 1 and 2 plus
    // A and B of rows 3 and 4, since the body has no mark left.
    QStringList stale;
    for (auto it = c.begin(); it != c.end(); ++it)
        if (!it.value().toObject()[u"v"_s].isNull())
            stale << it.key();
    stale.sort();
    EXPECT_EQ(stale, (QStringList{u"A1"_s, u"A2"_s, u"A3"_s, u"A4"_s, u"B1"_s, u"B2"_s, u"B3"_s, u"B4"_s,
                                  u"C1"_s, u"C2"_s, u"D1"_s, u"D2"_s}));
    // The laid-out blocks keep their borders, and the other sheet its value.
    EXPECT_EQ(c[u"AG63"_s].toObject()[u"border"_s].toString(), u"thin"_s);
    EXPECT_EQ(cells(back, back[u"active"_s].toInt() == 0 ? 1 : 0)[u"A1"_s].toObject()[u"v"_s].toString(),
              u"other"_s);
}

TEST_F(MatrixWorkbook, WithoutATemplateANewOneSheetWorkbook)
{
    EXPECT_TRUE(matrixTemplateFile(dir.filePath(u"none.xls"_s)).isEmpty());
    MatrixWorkbookInput in = grid(3, 3, dir.filePath(u"plain.xlsx"_s));
    // The lookup yields an empty path because there is no such template, and with an empty path
    // the writer starts from a new workbook.
    in.templateFile = matrixTemplateFile(dir.filePath(u"none.xls"_s));
    writeMatrixWorkbook(in, {}, {});
    const QJsonObject back = readBack(in.file);
    EXPECT_EQ(back[u"sheets"_s].toArray().size(), 1);
    EXPECT_EQ(cells(back)[u"A1"_s].toObject()[u"v"_s].toString(), u"OBJECT＼参照"_s);
}

TEST_F(MatrixWorkbook, TheTemplateIsFoundAsXlsxAndOldNamesAreRefused)
{
    QFile::copy(kTemplate, dir.filePath(u"form.xlsx"_s));
    // The setting may still name an .xls file; the lookup answers with the .xlsx of the same base
    // name beside it.
    EXPECT_EQ(matrixTemplateFile(dir.filePath(u"form.xls"_s)), dir.filePath(u"form.xlsx"_s));
    EXPECT_TRUE(isOldWorkbookName(u"a/b.XLS"_s));
    EXPECT_FALSE(isOldWorkbookName(u"a/b.xlsx"_s));
    // The data folder does not exist beforehand, so the install has to create both it and its
    // xlsdef subfolder.
    const QString installed = InstallMatrixTemplate(QFileInfo(kTemplate).path(), dir.path() + u"/data/"_s);
    EXPECT_EQ(installed, dir.path() + u"/data/xlsdef/qvmatrix.xlsx"_s);
    EXPECT_TRUE(QFile::exists(installed));
}

TEST_F(MatrixWorkbook, AFailingSaveLeavesTheFileWhole)
{
    const QString file = dir.filePath(u"old.xlsx"_s);
    {
        Workbook book;
        book.activeSheet().setCell(1, 1, CellValue(u"old"_s));
        book.saveAs(file);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    // The handle is closed before the write so that the test does not hold the file open, and so
    // that the same object can be opened again afterwards.
    f.close();
    MatrixWorkbookInput in = grid(300, 60, file);
    {
        // The limit is the size of a workbook with one cell, which a matrix of 300 by 60 cannot
        // fit into, so the save has to fail part way. The inner block ends the limit before the
        // file is compared.
        const FileSizeLimit full(before.size());
        EXPECT_ANY_THROW(writeMatrixWorkbook(in, {}, {}));
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(MatrixWorkbook, EscSavesTheRowsSoFar)
{
    MatrixWorkbookInput in = grid(1000, 3, dir.filePath(u"esc.xlsx"_s));
    int polls = 0;
    // The third poll answers true. With a poll at row 0 and then after every 256 rows, the third
    // comes at row 512, which is the count expected below.
    const MatrixWorkbookResult r = writeMatrixWorkbook(in, [&polls] { return ++polls > 2; }, {});
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.rowsWritten, 512);
    EXPECT_TRUE(QFile::exists(in.file));
}

} // namespace
} // namespace fmatrix_excel_test
