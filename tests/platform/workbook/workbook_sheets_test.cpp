// Sheets: names, copies, deletion and activation, read back by an independent reader.
#include "platform/workbook/workbook.h"
#include "platform/workbook/workbookerror.h"
#include "readback.h"

#include <QJsonArray>

namespace workbook_sheets_test {

using namespace Qt::StringLiterals;

// Adds, copies, renames, activates and deletes sheets, then checks both the live Workbook and the
// saved file. A new or copied sheet goes in front of another sheet, so the indexes of those behind
// it shift, and everything that refers to a sheet by index or name has to follow: print areas,
// print titles, formulas and the active tab. Refused operations throw a WorkbookError whose kind
// is checked. Most tests start from the template with its sheets Form and Other.
TEST_F(WorkbookTest, SheetNamesFollowTheFormatsRules)
{
    Workbook book;
    book.addSheet();
    Worksheet& first = book.sheet(u"Sheet1"_s);
    const QString refused[] = {
        QString(), QString(32, u'x'), u"a:b"_s, u"a\\b"_s, u"a/b"_s, u"a?b"_s, u"a*b"_s, u"[a"_s, u"a]"_s,
        u"'quoted"_s, u"SHEET2"_s, u"a\u0001b"_s, u"a"_s + QChar(0xFFFE), u"a"_s + QChar(0xD800) + u"b"_s,
    };
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        try {
            first.setName(name);
            ADD_FAILURE() << "accepted";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), WorkbookError::Kind::SheetName);
        }
        EXPECT_EQ(first.name(), u"Sheet1"_s);
    }
    const QString longest = QString(31, u'表');
    first.setName(longest);
    EXPECT_EQ(book.sheet(longest).index(), 1);
    first.setName(longest.toLower());   // its own name in another case is not a duplicate
    first.setName(u"𠮷野家"_s);
    book.saveAs(path(u"names.xlsx"_s));
    EXPECT_EQ(readBack(path(u"names.xlsx"_s))["sheets"].toArray(), (QJsonArray{u"Sheet2"_s, u"𠮷野家"_s}));
}

TEST_F(WorkbookTest, CopiedSheetCarriesContentsLayoutNamesAndDrawing)
{
    Workbook book(makeTemplate());
    Worksheet& form = book.sheet(u"Form"_s);
    form.setCell(5, 1, u"ORDERS"_s);
    // The first argument is the sheet to copy, the second the one the copy is placed in front of.
    // Here they are the same, so the copy gets index 0 and Form moves to 1. The copy also becomes
    // the active sheet.
    Worksheet& copy = book.copySheet(form, form);
    EXPECT_EQ(copy.name(), u"Form (2)"_s);
    EXPECT_EQ(copy.index(), 0);
    EXPECT_EQ(&book.activeSheet(), &copy);
    // Renamed after copying, so the print names already made for the copy must change with it.
    copy.setName(u"DB.dbo.注文"_s);
    // Both sheets held "ORDERS" in A5 until now. The check on Form's A5 below shows that the two
    // do not share cells.
    copy.setCell(5, 1, u"CUSTOMERS"_s);
    book.saveAs(path(u"copied.xlsx"_s));

    const QJsonObject back = readBack(path(u"copied.xlsx"_s));
    EXPECT_EQ(back["sheets"].toArray(), (QJsonArray{u"DB.dbo.注文"_s, u"Form"_s, u"Other"_s}));
    EXPECT_EQ(back["active"].toInt(), 0);
    const QJsonObject original = sheetOf(back, u"Form"_s);
    const QJsonObject copied = sheetOf(back, u"DB.dbo.注文"_s);
    for (const char* key : {"merges", "widths", "heights", "print_area", "print_titles", "images", "validations", "cf"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(copied[QLatin1StringView(key)], original[QLatin1StringView(key)]);
    }
    // Each entry is the name, the index of the sheet it belongs to and the reference. Form's own
    // entries must go from index 0 to 1, since the copy was put in front of it.
    EXPECT_EQ(back["names"].toArray(), (QJsonArray{
                                           QJsonArray{u"_xlnm.Print_Area"_s, u"0"_s, u"'DB.dbo.注文'!$A$1:$D$20"_s},
                                           QJsonArray{u"_xlnm.Print_Area"_s, u"1"_s, u"'Form'!$A$1:$D$20"_s},
                                           QJsonArray{u"_xlnm.Print_Titles"_s, u"0"_s, u"'DB.dbo.注文'!1:3"_s},
                                           QJsonArray{u"_xlnm.Print_Titles"_s, u"1"_s, u"'Form'!1:3"_s},
                                       }));
    EXPECT_EQ(cellOf(back, u"DB.dbo.注文"_s, u"A5"_s)["v"].toString(), u"CUSTOMERS"_s);
    EXPECT_EQ(cellOf(back, u"Form"_s, u"A5"_s)["v"].toString(), u"ORDERS"_s);
    EXPECT_TRUE(cellOf(back, u"DB.dbo.注文"_s, u"A1"_s)["bold"].toBool());
    // Only the active sheet's tab is selected, or the sheets would open grouped.
    EXPECT_TRUE(copied["selected"].toBool());
    EXPECT_FALSE(original["selected"].toBool());
    // The copy has a drawing of its own; the image stays shared.
    const QJsonObject parts = back["parts"].toObject();
    EXPECT_TRUE(parts.contains(u"xl/drawings/drawing2.xml"_s));
    EXPECT_FALSE(parts.contains(u"xl/media/image2.png"_s));
}

TEST_F(WorkbookTest, CopiesNamedAtOnceTakeFreePartsAndATakenNameIsRefused)
{
    Workbook book(makeTemplate());
    Worksheet& form = book.sheet(u"Form"_s);
    // Each copy goes directly in front of Form, which leaves the order T1, T2, T3, Form, Other.
    for (const QString& name : {u"T1"_s, u"T2"_s, u"T3"_s})
        book.copySheet(form, form, name);
    // Leaves a gap among the sheet and drawing parts. The next copy has to get a part that no
    // remaining sheet uses, or two sheets would end up in one file.
    book.deleteSheet(book.sheet(u"T2"_s));
    Worksheet& last = book.copySheet(form, form, u"T4"_s);
    EXPECT_EQ(&book.activeSheet(), &last);
    try {
        // Differs from T1 only in case, which counts as the same name.
        book.copySheet(form, form, u"t1"_s);
        ADD_FAILURE() << "a second sheet named T1";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.kind(), WorkbookError::Kind::SheetName);
    }
    // T1, T3, T4, Form and Other: the refused copy must not leave a half-made sheet behind.
    ASSERT_EQ(book.sheetCount(), 5);
    book.saveAs(path(u"named.xlsx"_s));

    const QJsonObject back = readBack(path(u"named.xlsx"_s));
    EXPECT_EQ(back["sheets"].toArray(), (QJsonArray{u"T1"_s, u"T3"_s, u"T4"_s, u"Form"_s, u"Other"_s}));
    int sheets = 0;
    int drawings = 0;
    for (const QString& part : back["parts"].toObject().keys()) {
        // Relationship parts lie in a _rels folder of their own, so this prefix counts only the
        // sheets themselves.
        sheets += part.startsWith(u"xl/worksheets/sheet"_s) ? 1 : 0;
        drawings += part.startsWith(u"xl/drawings/drawing"_s) ? 1 : 0;
    }
    EXPECT_EQ(sheets, 5) << "every sheet has a part of its own";
    EXPECT_EQ(drawings, 4) << "the form and each copy left, a drawing each";
    // T4 is third in the book, hence index 2.
    EXPECT_TRUE(back["names"].toArray().contains(QJsonArray{u"_xlnm.Print_Area"_s, u"2"_s, u"'T4'!$A$1:$D$20"_s}))
        << "the copy's print area names it";
}

TEST_F(WorkbookTest, DeletingSheetsKeepsTheRestAndRefusesTheLast)
{
    Workbook book(makeTemplate());
    // Placed in front of Other, so the order is Form, Form (2), Other.
    book.copySheet(book.sheet(u"Form"_s), book.sheet(u"Other"_s));
    ASSERT_EQ(book.sheetCount(), 3);
    book.deleteSheet(book.sheet(u"Form"_s));     // the sheet per object report drops its form last
    EXPECT_EQ(book.activeSheet().name(), u"Form (2)"_s);
    book.deleteSheet(book.sheet(u"Other"_s));
    try {
        // Only Form (2) is left at this point, and a workbook has to keep at least one sheet.
        book.deleteSheet(book.sheet(0));
        ADD_FAILURE() << "deleted the last sheet";
    } catch (const WorkbookError& e) {
        EXPECT_EQ(e.kind(), WorkbookError::Kind::LastSheet);
    }
    book.saveAs(path(u"deleted.xlsx"_s));

    const QJsonObject back = readBack(path(u"deleted.xlsx"_s));
    EXPECT_EQ(back["sheets"].toArray(), QJsonArray{u"Form (2)"_s});
    const QJsonObject left = sheetOf(back, u"Form (2)"_s);
    // The copy was at index 1 and is now at 0; its names have to be renumbered, and those of the
    // deleted Form must be gone.
    EXPECT_EQ(back["names"].toArray(), (QJsonArray{
                                           QJsonArray{u"_xlnm.Print_Area"_s, u"0"_s, u"'Form (2)'!$A$1:$D$20"_s},
                                           QJsonArray{u"_xlnm.Print_Titles"_s, u"0"_s, u"'Form (2)'!1:3"_s},
                                       }));
    EXPECT_EQ(left["images"].toInt(), 1);
    const QJsonObject parts = back["parts"].toObject();
    EXPECT_FALSE(parts.contains(u"xl/worksheets/sheet1.xml"_s));
    EXPECT_FALSE(parts.contains(u"xl/drawings/drawing1.xml"_s));   // the deleted form's own drawing
    EXPECT_TRUE(parts.contains(u"xl/drawings/drawing2.xml"_s));
    EXPECT_TRUE(parts.contains(u"xl/media/image1.png"_s));         // still shown by the copy
}

TEST_F(WorkbookTest, SheetsAreFoundByIndexAndNameAndActivated)
{
    Workbook book(makeTemplate());
    EXPECT_EQ(book.sheet(1).name(), u"Other"_s);
    EXPECT_EQ(book.sheet(u"OTHER"_s).index(), 1);
    // Index 2 is the first one past the end of a two-sheet book. A bad index and an unknown name
    // must fail in the same way.
    for (const auto& lookup : {std::function<void()>([&] { book.sheet(2); }),
                               std::function<void()>([&] { book.sheet(u"Nope"_s); })}) {
        try {
            lookup();
            ADD_FAILURE() << "found";
        } catch (const WorkbookError& e) {
            EXPECT_EQ(e.kind(), WorkbookError::Kind::NotFound);
        }
    }
    book.sheet(1).activate();
    // The new sheet goes in front of the active one, here Other, and becomes active itself. Its
    // name follows the number of sheets: it is the third, so it is Sheet3 although Sheet1 is free.
    Worksheet& added = book.addSheet();
    EXPECT_EQ(added.name(), u"Sheet3"_s);
    EXPECT_EQ(added.index(), 1);
    book.saveAs(path(u"active.xlsx"_s));
    const QJsonObject back = readBack(path(u"active.xlsx"_s));
    EXPECT_EQ(back["sheets"].toArray(), (QJsonArray{u"Form"_s, u"Sheet3"_s, u"Other"_s}));
    EXPECT_EQ(back["active"].toInt(), 1);
    EXPECT_FALSE(sheetOf(back, u"Form"_s)["selected"].toBool());
    EXPECT_FALSE(sheetOf(back, u"Other"_s)["selected"].toBool());
}

TEST_F(WorkbookTest, RenamingAndDeletingASheetUpdateFormulasThatNameIt)
{
    Workbook book(makeTemplate());
    // The new name contains a blank, so formulas have to put it in apostrophes.
    book.sheet(u"Form"_s).setName(u"注文 一覧"_s);
    book.saveAs(path(u"renamed.xlsx"_s));
    QJsonObject back = readBack(path(u"renamed.xlsx"_s));
    EXPECT_EQ(cellOf(back, u"Other"_s, u"A2"_s)["v"].toString(), u"='注文 一覧'!A1"_s);
    // The quoted "Form!A1" is text inside the formula, not a reference, and must stay as it is.
    EXPECT_EQ(cellOf(back, u"Other"_s, u"A3"_s)["v"].toString(), u"='注文 一覧'!A5&\"Form!A1\""_s);
    EXPECT_EQ(back["names"].toArray().at(0).toArray().at(2).toString(), u"'注文 一覧'!$A$1:$D$20"_s);

    // The same Workbook goes on being edited after a save, and the deletion starts from the
    // renamed state.
    book.deleteSheet(book.sheet(u"注文 一覧"_s));
    book.saveAs(path(u"deleted.xlsx"_s));
    back = readBack(path(u"deleted.xlsx"_s));
    // The sheet part of the reference becomes #REF! while the cell address stays.
    EXPECT_EQ(cellOf(back, u"Other"_s, u"A2"_s)["v"].toString(), u"=#REF!A1"_s);
    // The print area and titles belonged to the deleted sheet and go with it.
    EXPECT_EQ(back["names"].toArray(), QJsonArray());
}

} // namespace workbook_sheets_test
