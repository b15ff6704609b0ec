// A form template opened, filled and saved: what it carries must survive.
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbookerror.h"
#include "readback.h"

#include <QFile>
#include <QJsonArray>

namespace workbook_template_test {

using namespace Qt::StringLiterals;

// Opens the template, saves it unchanged or filled in, and compares the two files part by part
// through the entry hashes and sheet data from readBack. An unchanged save must alter no part, and
// filling a sheet may alter only that sheet's own XML. The last test covers input that cannot be
// opened and a target name that cannot be saved, each with its own error kind.
TEST_F(WorkbookTest, TemplateSavedUnchangedKeepsEveryPartByteForByte)
{
    const QString form = makeTemplate();
    Workbook book(form);
    ASSERT_EQ(book.sheetCount(), 2);
    EXPECT_EQ(book.activeSheet().name(), u"Form"_s);
    EXPECT_EQ(book.sheet(1).name(), u"Other"_s);
    book.saveAs(path(u"copy.xlsx"_s));

    const QJsonObject before = readBack(form);
    const QJsonObject after = readBack(path(u"copy.xlsx"_s));
    EXPECT_EQ(after["parts"].toObject(), before["parts"].toObject());
    EXPECT_EQ(after["data"].toObject(), before["data"].toObject());
}

TEST_F(WorkbookTest, FilledTemplateKeepsStylesDrawingsAndPrintSettings)
{
    const QString form = makeTemplate();
    const QString out = path(u"out.xlsx"_s);
    {
        Workbook book(form);
        Worksheet& sheet = book.activeSheet();
        // Two rows by four columns, placed at A5, so it covers A5:D6. Indexes start at 0: (0, 2)
        // is C5 and (1, 3) is D6.
        CellArray values(2, 4);
        values.at(0, 0) = u"ORDERS"_s;                 // over the italic placeholder of A5
        values.at(0, 2) = 10;
        values.at(1, 3) = u"Y"_s;
        sheet.setRange(5, 1, values);                  // the empty B5, C5 ... clear and keep style
        sheet.setCell(3, 1, CellValue());              // clears "項目名", keeps its fill
        sheet.selectA1();
        book.saveAs(out);
    }
    const QJsonObject before = readBack(form);
    const QJsonObject after = readBack(out);
    const QJsonObject partsBefore = before["parts"].toObject();
    const QJsonObject partsAfter = after["parts"].toObject();
    // No part may be added or dropped by filling in values.
    EXPECT_EQ(partsAfter.keys(), partsBefore.keys());
    for (const QString& part : partsBefore.keys()) {
        SCOPED_TRACE(part.toStdString());
        // Only the XML of the filled sheet may differ. Styles and other shared parts have to keep
        // their bytes, so writing a value must not touch them.
        if (part != u"xl/worksheets/sheet1.xml"_s) {
            EXPECT_EQ(partsAfter[part], partsBefore[part]);
        }
    }

    const QJsonObject a5 = cellOf(after, u"Form"_s, u"A5"_s);
    EXPECT_EQ(a5["v"].toString(), u"ORDERS"_s);
    EXPECT_TRUE(a5["italic"].toBool());
    EXPECT_EQ(a5["border"].toString(), u"thin"_s);
    const QJsonObject c5 = cellOf(after, u"Form"_s, u"C5"_s);
    EXPECT_EQ(c5["v"].toInt(), 10);
    EXPECT_EQ(c5["type"].toString(), u"int"_s);
    // C5 is formatted as text, yet the 10 is stored as a number: the format is kept and does not
    // change the type of the value.
    EXPECT_EQ(c5["fmt"].toString(), u"@"_s);
    EXPECT_EQ(cellOf(after, u"Form"_s, u"D6"_s)["v"].toString(), u"Y"_s);
    const QJsonObject a3 = cellOf(after, u"Form"_s, u"A3"_s);
    EXPECT_TRUE(a3["v"].isNull());
    EXPECT_EQ(a3["fill"].toString(), u"FFFFFF00"_s);

    const QJsonObject sheetBefore = sheetOf(before, u"Form"_s);
    const QJsonObject sheetAfter = sheetOf(after, u"Form"_s);
    for (const char* key : {"merges", "widths", "heights", "print_area", "print_titles", "images", "validations", "cf"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(sheetAfter[QLatin1StringView(key)], sheetBefore[QLatin1StringView(key)]);
    }
    EXPECT_EQ(sheetAfter["active_cell"].toString(), u"A1"_s);
    // The sheet that was not edited must read back exactly as before.
    EXPECT_EQ(sheetOf(after, u"Other"_s), sheetOf(before, u"Other"_s));
}

// The kind of error depends on the content, since every case is written to the same file name with
// an .xlsx ending.
TEST_F(WorkbookTest, RefusesFilesThatAreNotXlsxAndTheOldFormat)
{
    struct Case {
        const char* why;
        QByteArray bytes;
        WorkbookError::Kind kind;
    };
    const Case cases[] = {
        {"binary .xls", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0'),
         WorkbookError::Kind::OldFormat},
        {"text file", "just text", WorkbookError::Kind::Damaged},
        {"empty file", "", WorkbookError::Kind::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QFile f(path(u"bad.xlsx"_s));
        // Truncating matters because the file is reused: without it the 9 bytes of the text case
        // would be followed by the rest of the 512 bytes before it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the bytes to disk before the Workbook constructor reads them.
        f.close();
        try {
            Workbook book(f.fileName());
            ADD_FAILURE() << "opened";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), c.kind);
        }
    }
    try {
        Workbook book(path(u"missing.xlsx"_s));
        ADD_FAILURE() << "opened";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.kind(), WorkbookError::Kind::NotFound);
    }
    try {
        // The ending is checked without regard to case, and the refusal must come before anything
        // is created on disk.
        Workbook().saveAs(path(u"old.XLS"_s));
        ADD_FAILURE() << "saved";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.kind(), WorkbookError::Kind::OldFormat);
    }
    EXPECT_FALSE(QFile::exists(path(u"old.XLS"_s)));
}

} // namespace workbook_template_test
