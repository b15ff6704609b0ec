// What a written cell holds when read back by an independent reader.
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbookerror.h"
#include "platform/workbook/xlsxpackage.h"
#include "readback.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

namespace workbook_cells_test {

using namespace Qt::StringLiterals;

// Edits sheets through Workbook and Worksheet, saves them into the fixture's temporary directory
// and compares the saved file with what was written. Most tests read the file back through
// readBack, so the writer's own reading code is not what confirms the result. Where the order of
// cells or the extent of the sheet matters, the sheet XML is taken from the package instead. Edits
// must come before the saveAs whose file is checked. Rows and columns count from 1 in a sheet but
// from 0 in a CellArray. The date conversions at the end are called directly and need no file.
TEST_F(WorkbookTest, BlankWorkbookHasOneDefaultSheet)
{
    Workbook book;
    ASSERT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.activeSheet().name(), u"Sheet1"_s);
    book.activeSheet().setCell(1, 1, u"x"_s);
    // The stored width is cut to a whole 1/256 of a character: (100 * 7 + 5) / 7 = 100.714..., and
    // 25782 / 256 = 100.7109375.
    book.activeSheet().setColumnWidth(5, 100);
    // A rectangle is first row, first column, last row, last column, so this is A2:B3. The next
    // one is B3:C4; they share only B3, and that is enough for the older merge to go.
    book.activeSheet().merge({2, 1, 3, 2});
    book.activeSheet().merge({3, 2, 4, 3});                 // overlaps and replaces the first
    book.saveAs(path(u"blank.xlsx"_s));
    const QJsonObject back = readBack(path(u"blank.xlsx"_s));
    EXPECT_EQ(back["sheets"].toArray(), QJsonArray{u"Sheet1"_s});
    EXPECT_EQ(cellOf(back, u"Sheet1"_s, u"A1"_s)["v"].toString(), u"x"_s);
    // 100 characters of 7-pixel digits plus the 5-pixel cell padding.
    EXPECT_DOUBLE_EQ(sheetOf(back, u"Sheet1"_s)["widths"].toObject()["E"].toDouble(), 100.7109375);
    EXPECT_EQ(sheetOf(back, u"Sheet1"_s)["merges"].toArray(), QJsonArray{u"B3:C4"_s});
}

TEST_F(WorkbookTest, NumberFormatsApplyToWholeColumnsAndRows)
{
    Workbook book(makeTemplate());
    Worksheet& sheet = book.sheet(u"Form"_s);
    // Written before its column gets a format, while B20 is written after. Both must end up with
    // "@", so the format has to reach cells that already exist as well as later ones.
    sheet.setCell(3, 2, u"before"_s);
    sheet.setColumnNumberFormat(2, u"@"_s);
    sheet.setCell(20, 2, u"00123"_s);
    // The row is still empty here; D21 picks the format up from the row when it is written.
    sheet.setRowNumberFormat(21, u"yyyy/mm/dd"_s);
    sheet.setCell(21, 4, 45000);
    sheet.setColumnWidth(1, 30);                       // inside the template's own <col> list
    book.saveAs(path(u"formats.xlsx"_s));

    const QJsonObject back = readBack(path(u"formats.xlsx"_s));
    EXPECT_EQ(cellOf(back, u"Form"_s, u"B3"_s)["fmt"].toString(), u"@"_s);
    EXPECT_EQ(cellOf(back, u"Form"_s, u"B20"_s)["fmt"].toString(), u"@"_s);
    EXPECT_EQ(cellOf(back, u"Form"_s, u"D21"_s)["fmt"].toString(), u"yyyy/mm/dd"_s);
    EXPECT_EQ(cellOf(back, u"Form"_s, u"A5"_s)["border"].toString(), u"thin"_s);   // template styles intact
    const QJsonObject widths = sheetOf(back, u"Form"_s)["widths"].toObject();
    EXPECT_DOUBLE_EQ(widths["A"].toDouble(), 30.7109375);
    // Column B must keep its 8 although its neighbour A was given a width of its own.
    EXPECT_DOUBLE_EQ(widths["B"].toDouble(), 8);
}

// CellValue::date carries a date and a text, and the number format of the target cell decides
// which of them is stored. Each case gets its own column in row 1, so one saved file covers them
// all.
TEST_F(WorkbookTest, ADateIsARealDateWhereTheCellShowsDatesAndItsTextElsewhere)
{
    struct Case {
        const char* why;
        QString format;   // of the cell's column; empty: none
        const char* type;
    };
    const Case cases[] = {
        {"date format", u"yyyy/mm/dd"_s, "datetime"},
        {"built-in short date", u"m/d/yy"_s, "datetime"},
        {"Japanese era date", u"[$-411]ggge\"年\"m\"月\"d\"日\""_s, "datetime"},
        {"no format", QString(), "str"},
        {"text format", u"@"_s, "str"},
        {"scientific exponent is no era", u"0.00E+00"_s, "str"},
        {"date letters only in quotes", u"\"day \"0"_s, "str"},
    };
    Workbook book;
    Worksheet& sheet = book.activeSheet();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // The format has to be on the column before the cell is written, as the choice between
        // date and text depends on it. With an empty format the column is left untouched.
        if (!cases[i].format.isEmpty())
            sheet.setColumnNumberFormat(i + 1, cases[i].format);
        sheet.setCell(1, i + 1, CellValue::date(QDate(2026, 12, 16), u"2026/12/16"_s));
    }
    // A2 shares the date format of column A, but its value is a plain string that merely looks
    // like a date and must not be converted.
    sheet.setCell(2, 1, u"2026/12/16"_s);
    book.saveAs(path(u"dates.xlsx"_s));
    const QJsonObject back = readBack(path(u"dates.xlsx"_s));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].why);
        const QJsonObject c = cellOf(back, u"Sheet1"_s, cellName(1, i + 1));
        EXPECT_EQ(c["type"].toString(), QString::fromLatin1(cases[i].type));
        // A date read back prints with its midnight time, so the expected text differs from the
        // slashed form that the str cases keep.
        EXPECT_EQ(c["v"].toString(), QString::fromLatin1(cases[i].type) == u"str"_s ? u"2026/12/16"_s : u"2026-12-16 00:00:00"_s);
    }
    EXPECT_EQ(cellOf(back, u"Sheet1"_s, u"A2"_s)["type"].toString(), u"str"_s) << "a plain text stays text in a date cell";
}

// Each case goes into column B of its own row and is read back from the same row, comparing value,
// type and the quote flag. Text must never turn into a number or a formula because of how it
// looks.
TEST_F(WorkbookTest, StringsStayStringsAndNumbersStayNumbers)
{
    struct Case {
        const char* why;
        CellValue in;
        QJsonValue value;      // as read back, after _xHHHH_ unescaping
        const char* type;
        // Set only where a leading apostrophe was taken as a text mark: it leaves the value and
        // becomes a flag on the cell's style. CellValue::verbatim keeps the apostrophe as part of
        // the text instead.
        bool quoted = false;
    };
    // Longer than kMaxCellText. The marker counts towards the limit, so the kept text is shortened
    // by the marker's length and the stored cell is exactly kMaxCellText units long.
    const QString longText(40000, u'あ');
    const Case cases[] = {
        {"formula-like text", u"=1+1"_s, u"=1+1"_s, "str"},
        {"leading zeros", u"007"_s, u"007"_s, "str"},
        {"integer", 42, 42, "int"},
        {"large integer", qint64(1234567890123), double(1234567890123), "int"},
        {"fraction", 3.25, 3.25, "float"},
        {"apostrophe marks text", u"'=SUM(A1:A3)"_s, u"=SUM(A1:A3)"_s, "str", true},
        {"verbatim apostrophe kept", CellValue::verbatim(u"'quoted'"_s), u"'quoted'"_s, "str"},
        {"line breaks kept", u"line1\nline2\r\nline3"_s, u"line1\nline2\r\nline3"_s, "str"},
        {"edge blanks kept", u"  padded "_s, u"  padded "_s, "str"},
        {"control character escaped", u"a\u0001b\u001Fc"_s, u"a\u0001b\u001Fc"_s, "str"},
        {"escape-like text protected", u"_x0041_"_s, u"_x0041_"_s, "str"},
        {"markup characters", u"<a & b>"_s, u"<a & b>"_s, "str"},
        {"non-BMP character", u"𠮷野家"_s, u"𠮷野家"_s, "str"},
        {"over-long text cut with marker",
         longText, longText.left(kMaxCellText - QString::fromUtf16(kCutMarker).size()) + QString::fromUtf16(kCutMarker), "str"},
    };
    Workbook book;
    Worksheet& sheet = book.activeSheet();
    int row = 1;
    for (const Case& c : cases)
        sheet.setCell(row++, 2, c.in);
    book.saveAs(path(u"types.xlsx"_s));
    const QJsonObject back = readBack(path(u"types.xlsx"_s));
    // Starts again at 1 so that the rows match the order in which the cases were written.
    row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QJsonObject cell = cellOf(back, u"Sheet1"_s, u"B%1"_s.arg(row++));
        EXPECT_EQ(cell["v"], c.value);
        EXPECT_EQ(cell["type"].toString(), QLatin1StringView(c.type));
        EXPECT_EQ(cell["quote"].toBool(), c.quoted);
    }
}

TEST_F(WorkbookTest, CellsOutsideTheSheetAreRefused)
{
    Workbook book;
    Worksheet& sheet = book.activeSheet();
    // The limits are inclusive: the last row and last column together are still a valid cell,
    // XFD1048576.
    sheet.setCell(kMaxRows, kMaxColumns, u"corner"_s);
    // One step outside each of the four edges, with the other coordinate valid, so that each bound
    // is tested by itself.
    const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {kMaxRows + 1, 1}, {1, kMaxColumns + 1}};
    for (const auto& [r, c] : outside) {
        SCOPED_TRACE(testing::Message() << r << "," << c);
        try {
            sheet.setCell(r, c, 1);
            ADD_FAILURE() << "written";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), WorkbookError::Kind::CellRange);
        }
    }
    try {
        // The start cell is valid, but the second row of the array would be kMaxRows + 1. The
        // range check has to cover the far end of the block as well.
        sheet.setRange(kMaxRows, 1, CellArray(2, 1));
        ADD_FAILURE() << "written";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.kind(), WorkbookError::Kind::CellRange);
    }
    book.saveAs(path(u"corner.xlsx"_s));
    // A reader walking the whole used range would take minutes here: look at the XML.
    const QByteArray xml = Package::read(path(u"corner.xlsx"_s)).bytes(u"xl/worksheets/sheet1.xml"_s);
    // The used range is the corner cell alone, so the refused writes left nothing behind in the
    // sheet.
    EXPECT_TRUE(xml.contains(R"(<dimension ref="XFD1048576"/>)")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<c r="XFD1048576" t="inlineStr"><is><t>corner</t></is></c>)"));
}

// Rows 5 and 6 of the form are copied three times, to rows 7, 9 and 11, with other edits made in
// between. Each copy must bring its values, styles, merges, row heights and shifted formulas, and
// replace what was there before.
TEST_F(WorkbookTest, BlockCopyRepeatsValuesStylesAndMergesAtTheOffset)
{
    Workbook book(makeTemplate());
    // Sheet names are matched without regard to case; the template's sheet is called "Form".
    Worksheet& sheet = book.sheet(u"form"_s);
    sheet.setCell(8, 1, u"overwritten by the copy"_s);
    sheet.merge({8, 3, 8, 4});                         // replaced by the copy's own merges
    // The block is 255 columns wide, far more than the form fills, and is addressed by its top
    // left cell: A5 lands on A7, and row 6 on row 8.
    sheet.copyRange({5, 1, 6, 255}, 7, 1);
    sheet.copyRange({5, 1, 6, 255}, 9, 1);
    sheet.setCell(9, 1, u"third"_s);
    sheet.merge({20, 1, 20, 3});                       // between copies
    sheet.copyRange({5, 1, 6, 255}, 11, 1);
    book.saveAs(path(u"blocks.xlsx"_s));

    const QJsonObject back = readBack(path(u"blocks.xlsx"_s));
    const QJsonObject form = sheetOf(back, u"Form"_s);
    // The list is in text order, which puts A11:B11 before A1:C1. C8:D8 is gone because the first
    // copy covered it, while A20:C20 lies outside all copies and stays.
    EXPECT_EQ(form["merges"].toArray(),
              (QJsonArray{u"A11:B11"_s, u"A1:C1"_s, u"A20:C20"_s, u"A5:B5"_s, u"A7:B7"_s, u"A9:B9"_s}));
    EXPECT_EQ(cellOf(back, u"Form"_s, u"A7"_s)["v"].toString(), u"ここに名前"_s);
    EXPECT_TRUE(cellOf(back, u"Form"_s, u"A7"_s)["italic"].toBool());
    // A6 is blank, so copying it over A8 removes the text written there earlier; a blank source
    // cell clears its destination.
    EXPECT_TRUE(cellOf(back, u"Form"_s, u"A8"_s)["v"].isNull());
    EXPECT_EQ(cellOf(back, u"Form"_s, u"D8"_s)["border"].toString(), u"thin"_s);
    EXPECT_EQ(cellOf(back, u"Form"_s, u"C9"_s)["fmt"].toString(), u"@"_s);
    EXPECT_EQ(cellOf(back, u"Form"_s, u"A9"_s)["v"].toString(), u"third"_s);
    const QJsonObject heights = form["heights"].toObject();
    EXPECT_EQ(heights["7"].toDouble(), 30);
    EXPECT_EQ(heights["10"].toDouble(), 12);

    // Formulas follow the block; a shared formula's copies stand on their own.
    EXPECT_EQ(cellOf(back, u"Form"_s, u"E7"_s)["v"].toString(), u"=A7&C7"_s);
    // E10 is E6 moved down four rows: the relative C5 becomes C9, while the absolute $C$5 stays.
    EXPECT_EQ(cellOf(back, u"Form"_s, u"E10"_s)["v"].toString(), u"=SUM($C$5:C9)"_s);
    EXPECT_EQ(cellOf(back, u"Form"_s, u"F9"_s)["v"].toString(), u"=C9*2"_s);
    EXPECT_EQ(cellOf(back, u"Form"_s, u"F10"_s)["v"].toString(), u"=C10*2"_s);
    // The source cells of the shared formula must still read correctly after copies were taken
    // from them.
    EXPECT_EQ(cellOf(back, u"Form"_s, u"F6"_s)["v"].toString(), u"=C6*2"_s);
    // Validations and conditional formats extend over the copies.
    EXPECT_EQ(form["validations"].toArray(), QJsonArray{u"D5:D6 D7:D8 D9:D10 D11:D12"_s});
    EXPECT_EQ(form["cf"].toArray(), QJsonArray{u"C5:C6 C7:C8 C9:C10 C11:C12"_s});
}

// A merge reaching into the destination from rows above it goes, however far above it
// starts; a block copied onto rows of its own is read whole before it is written.
TEST_F(WorkbookTest, ABlockCopyMeetsTallMergesAndItsOwnRows)
{
    Workbook book;
    Worksheet& sheet = book.activeSheet();
    sheet.setCell(1, 1, u"a"_s);
    sheet.setCell(2, 1, u"b"_s);
    sheet.setCell(2, 2, u"c"_s);
    sheet.merge({1, 1, 1, 2});
    // E3:E12 starts seven rows above the destination of the first copy but crosses its rows 10 and
    // 11, so it has to be found and removed.
    sheet.merge({3, 5, 12, 5});
    sheet.merge({30, 1, 30, 2});
    sheet.copyRange({1, 1, 2, 255}, 10, 1);
    // Rows 1 and 2 go onto rows 2 and 3, so row 2 is both source and destination. Copying row by
    // row without reading ahead would put "a" into A3, where "b" is expected.
    sheet.copyRange({1, 1, 2, 255}, 2, 1);
    QStringList merges;
    for (const CellRect& r : sheet.merges())
        merges << rangeName(r);
    // Sorted so that the test does not depend on the order in which merges() returns them.
    merges.sort();
    EXPECT_EQ(merges, (QStringList{u"A10:B10"_s, u"A1:B1"_s, u"A2:B2"_s, u"A30:B30"_s}));
    book.saveAs(path(u"tall.xlsx"_s));
    const QJsonObject back = readBack(path(u"tall.xlsx"_s));
    const auto value = [&](const QString& cell) { return cellOf(back, u"Sheet1"_s, cell)["v"].toString(); };
    EXPECT_EQ((QStringList{value(u"A1"_s), value(u"A2"_s), value(u"A3"_s), value(u"B3"_s), value(u"A10"_s),
                           value(u"A11"_s), value(u"B11"_s)}),
              (QStringList{u"a"_s, u"a"_s, u"b"_s, u"c"_s, u"a"_s, u"b"_s, u"c"_s}));
}

// Rows written out of order and narrow blocks copied sideways, onto rows with cells on both
// sides of the destination and onto their own rows: every cell lands where it was addressed
// and each row's cells are written in column order, as readers require.
TEST_F(WorkbookTest, CellsLandInPlaceWhateverOrderRowsAndCopiesComeIn)
{
    Workbook book;
    Worksheet& sheet = book.activeSheet();
    for (const int row : {5, 3, 9, 4, 8})
        sheet.setCell(row, 1, u"r%1"_s.arg(row));
    CellArray column(7, 1);
    for (int r = 0; r < 7; ++r)
        column.at(r, 0) = u"b%1"_s.arg(r + 3);
    // Fills B3 to B9. Rows 6 and 7 do not exist yet and have to be inserted between rows that do.
    sheet.setRange(3, 2, column);                      // over rows that exist and rows that do not
    sheet.setCell(6, 4, u"d6"_s);
    sheet.setCell(2, 1, u"left"_s);
    sheet.setCell(2, 3, u"x"_s);
    sheet.setCell(2, 4, u"y"_s);
    sheet.setCell(2, 6, u"right"_s);
    sheet.setCell(1, 2, u"s1"_s);
    sheet.setCell(1, 3, u"s2"_s);
    // s1 and s2 replace x and y in C2 and D2, and the cells on either side must stay.
    sheet.copyRange({1, 2, 1, 3}, 2, 3);               // between A2 and F2
    // A2:B2 lands on E2:F2, so E2 becomes "left" and F2 loses "right".
    sheet.copyRange({2, 1, 2, 2}, 2, 5);               // along its own row; blank B2 clears F2
    // B1:C1 moves onto A1:B1, which gives s1, s2, s2: C1 is outside the destination and keeps its
    // value.
    sheet.copyRange({1, 2, 1, 3}, 1, 1);               // to the left over itself
    // A3:B4 lands on B6:C7. It overwrites b6 and b7, adds C6 and C7, and must leave D6 after them.
    sheet.copyRange({3, 1, 4, 2}, 6, 2);               // two rows, one column right, before D6
    book.saveAs(path(u"order.xlsx"_s));

    // Listed by row and then by column, because the same list serves as the expected order of the
    // cells in the XML.
    const std::pair<const char*, const char*> expected[] = {
        {"A1", "s1"}, {"B1", "s2"}, {"C1", "s2"},  {"A2", "left"}, {"C2", "s1"}, {"D2", "s2"},
        {"E2", "left"}, {"A3", "r3"}, {"B3", "b3"}, {"A4", "r4"},   {"B4", "b4"}, {"A5", "r5"},
        {"B5", "b5"}, {"B6", "r3"}, {"C6", "b3"},  {"D6", "d6"},   {"B7", "r4"}, {"C7", "b4"},
        {"A8", "r8"}, {"B8", "b8"}, {"A9", "r9"},  {"B9", "b9"}};
    QStringList order;
    for (const auto& [cell, value] : expected)
        order << QString::fromLatin1(cell);
    const QByteArray xml = Package::read(path(u"order.xlsx"_s)).bytes(u"xl/worksheets/sheet1.xml"_s);
    QStringList written;
    // Matches a cell element even if it has no value, so a cleared cell such as F2 must not be
    // written at all.
    static const QRegularExpression cellRef(uR"re(<c r="([A-Z]+[0-9]+)")re"_s);
    for (const QRegularExpressionMatch& m : cellRef.globalMatch(QString::fromUtf8(xml)))
        written << m.captured(1);
    EXPECT_EQ(written, order);
    const QJsonObject back = readBack(path(u"order.xlsx"_s));
    for (const auto& [cell, value] : expected)
        EXPECT_EQ(cellOf(back, u"Sheet1"_s, QString::fromLatin1(cell))["v"].toString(), QString::fromUtf8(value)) << cell;
}

// A save that fails half-way (here: the file size limit is hit while writing) must leave
// the previous file exactly as it was and no temporary files behind.
TEST_F(WorkbookTest, FailedSaveLeavesTheOldFileIntact)
{
    const QString target = path(u"keep.xlsx"_s);
    {
        Workbook small;
        small.activeSheet().setCell(1, 1, u"old"_s);
        small.saveAs(target);
    }
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    Workbook big;
    // Enough rows to take the saved file past the 64 KiB limit set below.
    for (int r = 1; r <= 20000; ++r)
        big.activeSheet().setCell(r, 1, u"row %1 with some text to fill the file"_s.arg(r));

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and saveAs can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // afterwards.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    bool failed = false;
    try {
        big.saveAs(target);
    } catch (const WorkbookError& e) {
        failed = e.kind() == WorkbookError::Kind::Save;
    }
    // The limit and the handler belong to the whole process, so both are restored before any check
    // that could leave the test early. The outcome is kept in a flag until then.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failed);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Hidden entries are listed too, so that a leftover temporary file with a leading dot would
    // show up.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{u"keep.xlsx"_s});
}

TEST_F(WorkbookTest, SavedFileKeepsTheModeOfTheFileItReplaces)
{
    // The mask is inherited from the environment, so it is fixed here: a new file gets 0666
    // without 022, which is 0644. It is process-wide and is put back at the end.
    const mode_t oldMask = ::umask(022);
    const QString file = path(u"mode.xlsx"_s);
    Workbook book;
    book.saveAs(file);
    // The mask 0x0FFF keeps the user, group and other bits and drops Qt's separate owner bits,
    // which would otherwise have to be listed too.
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    // The second save replaces an existing file and must take over its 0600; falling back to the
    // mask would open it up to 0644 again.
    book.saveAs(file);
    EXPECT_EQ(QFileInfo(file).permissions() & 0x0FFF, QFile::ReadUser | QFile::WriteUser);
    ::umask(oldMask);
}

// Day 1 is 1900-01-01, and serial 60 belongs to a 29 February 1900 that never existed. That is why
// 28 February gives 59 and 1 March gives 61. The time is the fraction of a day, so noon adds 0.5.
// Dates before 1900 and invalid dates give no serial.
TEST(WorkbookDates, SerialsCountAsSheetsDo)
{
    struct Case {
        const char* why;
        QDate date;
        QTime time;
        std::optional<double> serial;
    };
    const Case cases[] = {
        {"first day", QDate(1900, 1, 1), QTime(0, 0), 1.0},
        {"before the phantom leap day", QDate(1900, 2, 28), QTime(0, 0), 59.0},
        {"after it", QDate(1900, 3, 1), QTime(0, 0), 61.0},
        {"noon", QDate(2024, 1, 31), QTime(12, 0), 45322.5},
        {"last day", QDate(9999, 12, 31), QTime(0, 0), 2958465.0},
        {"before 1900", QDate(1899, 12, 31), QTime(0, 0), std::nullopt},
        {"no date", QDate(), QTime(0, 0), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(dateSerial(c.date, c.time), c.serial);
    }
    // Six hours of twenty-four.
    EXPECT_DOUBLE_EQ(timeSerial(QTime(6, 0)), 0.25);
}

// Letters change case or form to suit a sheet: MM becomes mm, zzz becomes 000 and AP becomes
// AM/PM. Literal text ends up in double quotes whether or not Qt's pattern quoted it, and a
// doubled apostrophe becomes a single one. A double quote cannot stand inside such quotes, so it
// is written with a backslash. Dropping the time zone letter leaves the blank before it.
TEST(WorkbookDates, QtPatternsBecomeNumberFormats)
{
    struct Case {
        const char* why;
        QString qt;
        QString sheet;
    };
    const Case cases[] = {
        {"default date", u"yyyy/MM/dd"_s, u"yyyy/mm/dd"_s},
        {"default time", u"HH:mm:ss"_s, u"hh:mm:ss"_s},
        {"milliseconds", u"H:mm:ss.zzz"_s, u"h:mm:ss.000"_s},
        {"twelve hours", u"h:mm AP"_s, u"h:mm AM/PM"_s},
        {"names and short year", u"ddd d MMM yy"_s, u"ddd d mmm yy"_s},
        {"quoted and bare literals", u"yyyy'年'M'月'd日 'o''clock'"_s,
         u"yyyy\"年\"m\"月\"d\"日\" \"o'clock\""_s},
        {"double quote escaped", u"yyyy\"x"_s, u"yyyy\\\"\"x\""_s},
        {"time zone dropped", u"HH:mm t"_s, u"hh:mm "_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(dateNumberFormat(c.qt), c.sheet);
    }
}

} // namespace workbook_cells_test
