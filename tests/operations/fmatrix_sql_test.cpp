// The matrix's catalog texts on every server form, its column type texts, and the order the
// grid keeps its related objects and columns in.
#include "operations/fmatrix_model.h"
#include "operations/fmatrix_sql.h"
#include "support/objecttest.h"

namespace fmatrix_sql_test {

using namespace Qt::StringLiterals;

namespace {

// The folder holding the expected text that the golden comparison reads.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Joins 26 labelled texts into one string: 3 servers with 2 pages and 3 object types make 18, the
// column query with and without the index part adds 6, and the type and key queries add 2. The
// order of the loops is part of the golden file, so a new case changes its content.
TEST(MatrixSql, EveryFormMatchesTheGolden)
{
    const std::pair<const char16_t*, ServerKind> servers[] = {
        {u"azure", ServerKind{12, true, 12}}, {u"v13", ServerKind{13, false, 13}}, {u"v8", ServerKind{8, false, 8}}};
    QString all;
    for (const auto& [label, server] : servers) {
        for (MatrixPage page : {MatrixPage::Uses, MatrixPage::UsedBy})
            for (const QString& xtype : {u"TR"_s, u"U "_s, u"V "_s}) {
                all += u"-- %1, %2, xtype %3\r\n"_s.arg(QString::fromUtf16(label), MatrixPageCaption(page), xtype);
                // The names contain a quote and a dot on purpose, since both would break a
                // statement that put them in without quoting.
                all += matrixObjectSql(page, server, u"use [Sales]\r\n"_s, xtype, u"o'neil"_s, u"a.b"_s) + u"\r\n"_s;
            }
        for (bool index : {false, true}) {
            all += u"-- %1, columns, index %2\r\n"_s.arg(QString::fromUtf16(label)).arg(index);
            all += matrixColumnSql(server, u"use [Sales]\r\n"_s, index) + u"\r\n"_s;
        }
    }
    all += u"-- xtype\r\n"_s + matrixXTypeSql(u"use [Sales]\r\n"_s) + u"\r\n"_s;
    all += u"-- keys\r\n"_s + matrixKeySql(u"use [Sales]\r\n"_s) + u"\r\n"_s;
    EXPECT_TRUE(matchesGolden(all, kDir, u"matrix-queries"_s));
}

TEST(MatrixSql, NamesReachTheServerQuotedAndPadded)
{
    const QString uses =
        matrixObjectSql(MatrixPage::Uses, ServerKind{13, false, 13}, QString(), u"TR"_s, u"s"_s, u"n"_s);
    // The trigger form pads its fragments to 62 characters.
    EXPECT_TRUE(uses.contains(u"from sysobjects a"_s + QString(62 - 17, u' ') + u"join sysobjects b"_s));
    // In this form the names are passed as parameters and quoted by the server, so their text does
    // not appear in the statement.
    EXPECT_TRUE(uses.contains(u"object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s));
    const QString usedBy =
        matrixObjectSql(MatrixPage::UsedBy, ServerKind{12, true, 12}, QString(), u"U "_s, u"o'neil"_s, u"a.b]"_s);
    EXPECT_TRUE(usedBy.contains(u"on a.referencing_id = b.id"_s + QString(74 - 26, u' ') + u"where"_s));
    // Here the names are written into the text and need two rounds of quoting. The bracket in a.b]
    // is doubled and wrapped, giving [a.b]]], and the quote in o'neil is doubled for the string
    // literal around it.
    EXPECT_TRUE(usedBy.contains(u"object_id(N'[o''neil].[a.b]]]')"_s)) << usedBy.toStdString();
    EXPECT_TRUE(matrixColumnSql(ServerKind{13, false, 13}, QString(), true)
                    .contains(u"object_id(quotename(cml.TABLE_SCHEMA) + '.' + quotename(cml.TABLE_NAME)) = ind.id"_s));
}

// An empty string in one of the size fields stands for a size that the catalog did not give. The
// version matters for a length of -1.
struct TypeCase {
    const char* why;
    QString dataType, precision, scale, maxLength;
    int version;
    QString text;
};

TEST(TypeText, SizesByKind)
{
    // The pair with -1 shows the version limit: 9 gives (max) and 8 keeps the number. The BINARY
    // case shows that the type name keeps its letter case, and int shows that a precision is
    // ignored for types outside the sized kinds.
    const TypeCase cases[] = {
        {"char by length", u"char"_s, {}, {}, u"10"_s, 13, u"char(10)"_s},
        {"binary by length", u"BINARY"_s, {}, {}, u"8"_s, 13, u"BINARY(8)"_s},
        {"nvarchar(max) from 9", u"nvarchar"_s, {}, {}, u"-1"_s, 9, u"nvarchar(max)"_s},
        {"-1 stays on 8", u"varchar"_s, {}, {}, u"-1"_s, 8, u"varchar(-1)"_s},
        {"varbinary by length", u"varbinary"_s, {}, {}, u"200"_s, 13, u"varbinary(200)"_s},
        {"decimal precision and scale", u"decimal"_s, u"10"_s, u"2"_s, {}, 13, u"decimal(10,2)"_s},
        {"numeric precision and scale", u"numeric"_s, u"18"_s, u"0"_s, {}, 13, u"numeric(18,0)"_s},
        {"float by precision", u"float"_s, u"53"_s, {}, {}, 13, u"float(53)"_s},
        {"others bare", u"int"_s, u"10"_s, u"0"_s, {}, 13, u"int"_s},
        {"no size, no parentheses", u"char"_s, {}, {}, {}, 13, u"char"_s},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(typeText(c.dataType, QString(), c.precision, c.scale, c.maxLength, c.version), c.text);
    }
}

// Returns the whole row, header columns included. Cells without an entry come out as empty
// strings, so a mark in the wrong column makes the comparison fail.
QStringList rowTexts(const MatrixGrid& g, int row)
{
    QStringList out;
    for (int c = 0; c < g.cols; ++c)
        out << g.text(c, row);
    return out;
}

TEST(MatrixBuilder, RelatedObjectsStaySortedAndAnotherTypeStandsInFront)
{
    MatrixBuilder b(true);
    const int v1 = b.addItem(u"v1"_s, u"Sales"_s, 47);
    // T2 is marked before T1, so the order expected below cannot come from the order of the calls.
    b.mark(v1, u"Sales"_s, u"T2"_s, 45, u"○"_s);
    b.mark(v1, u"Sales"_s, u"T1"_s, 45, u"○"_s);
    const int p1 = b.addItem(u"p1"_s, u"Sales"_s, 51);
    // The type code is part of what identifies a column, so this T1 gets its own column and does
    // not share the one with code 45.
    b.mark(p1, u"Sales"_s, u"T1"_s, 47, u"○"_s);    // the same key as a view: a column in front
    b.mark(p1, u"Archive"_s, u"Z"_s, 45, u"○"_s);   // ordinal: "Archive" before "Sales"
    b.mark(p1, u"Sales"_s, u"t1"_s, 45, u"○"_s);    // case counts: "t1" after "T2"
    const MatrixGrid g = b.grid(true);
    // Two header columns plus five related objects: Z, T1 twice, T2 and t1.
    EXPECT_EQ(g.cols, 7);
    EXPECT_EQ(g.rows, 4);
    EXPECT_EQ(rowTexts(g, 1), (QStringList{u""_s, u""_s, u"Z"_s, u"T1"_s, u"T1"_s, u"T2"_s, u"t1"_s}));
    // The marks of v1 were set before p1 brought in further columns. They must still stand under
    // the table T1 and T2, now at columns 4 and 5.
    EXPECT_EQ(rowTexts(g, 2), (QStringList{u"v1"_s, u"Sales"_s, u""_s, u""_s, u"○"_s, u"○"_s, u""_s}));
    EXPECT_EQ(rowTexts(g, 3), (QStringList{u"p1"_s, u"Sales"_s, u"○"_s, u"○"_s, u""_s, u""_s, u"○"_s}));
    // Type codes: the view T1 in front of the table T1.
    int viewAt = -1;
    int tableAt = -1;
    // Both columns read "T1", so the text alone cannot tell them apart and the type code decides
    // which position is stored. The start value of -1 makes a missing cell fail the checks.
    for (const MatrixCell& c : g.cells)
        if (c.row == 1 && c.text == u"T1"_s)
            (c.type == 47 ? viewAt : tableAt) = c.col;
    EXPECT_EQ(viewAt, 3);
    EXPECT_EQ(tableAt, 4);
}

TEST(MatrixBuilder, ColumnPageSharesRowsOfOneNameAndType)
{
    MatrixBuilder b(false);
    // With false the items become columns, and the first argument goes to header row 0 and the
    // second to row 1. The database therefore comes first here, whereas on the object pages the
    // name does.
    const int t1 = b.addItem(u"Sales"_s, u"T1"_s, 45);
    b.mark(t1, u"id"_s, u"int"_s, 0, u"◎"_s);
    b.mark(t1, u"name"_s, u"varchar(10)"_s, 0, u"○"_s);
    const int t2 = b.addItem(u"Sales"_s, u"T2"_s, 45);
    b.mark(t2, u"id"_s, u"int"_s, 0, u"○"_s);
    b.mark(t2, u"name"_s, u"varchar(20)"_s, 0, u"○"_s);
    const MatrixGrid g = b.grid(true);
    // Two header rows plus three field rows: id is shared by both tables, while name takes two
    // rows because varchar(10) and varchar(20) differ.
    EXPECT_EQ(g.rows, 5);
    EXPECT_EQ(g.cols, 4);
    EXPECT_EQ(rowTexts(g, 2), (QStringList{u"id"_s, u"int"_s, u"◎"_s, u"○"_s}));
    EXPECT_EQ(rowTexts(g, 3), (QStringList{u"name"_s, u"varchar(10)"_s, u"○"_s, u""_s}));
    EXPECT_EQ(rowTexts(g, 4), (QStringList{u"name"_s, u"varchar(20)"_s, u""_s, u"○"_s}));
    EXPECT_EQ(rowTexts(g, 1), (QStringList{u""_s, u""_s, u"T1"_s, u"T2"_s}));
}

TEST(MatrixBuilder, NothingSelectedIsThreeByThree)
{
    const MatrixGrid g = MatrixBuilder(true).grid(true);
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.cols, 3);
    // The lambda stands in for font metrics at 7 units a character, which makes the results exact
    // and independent of installed fonts. The four numbers are the sizes to start from.
    const MatrixHeaderSizes s = matrixHeaderSizes(g, [](const QString& t) { return int(t.size()) * 7; }, {18, 18, 18, 18});
    // An empty text needs 0 + 6 here, less than the starting 18, so 18 stays. Row 1 and column 0
    // add 26 and so grow to 26 even without text.
    EXPECT_EQ(s.row0Height, 18);
    EXPECT_EQ(s.row1Height, 26);
    EXPECT_EQ(s.col0Width, 26);
    EXPECT_EQ(s.col1Width, 18);
}

TEST(MatrixHeaderSizes, GrowWithTheLongestTextOnly)
{
    MatrixBuilder b(true);
    const int item = b.addItem(u"long_procedure_name"_s, u"Sales"_s, 51);
    b.mark(item, u"Sales"_s, u"T"_s, 45, u"○"_s);
    const auto width = [](const QString& t) { return int(t.size()) * 7; };
    // The last of the four starting sizes belongs to col1Width. It is set far above what "Sales"
    // needs, to show that a larger size is kept.
    const MatrixHeaderSizes s = matrixHeaderSizes(b.grid(true), width, {18, 18, 18, 300});
    EXPECT_EQ(s.row0Height, 5 * 7 + 6);     // "Sales" turned
    EXPECT_EQ(s.row1Height, 1 * 7 + 26);    // "T" with its icon
    // The name has 19 characters, so the width is 133 + 26 = 159.
    EXPECT_EQ(s.col0Width, 19 * 7 + 26);
    EXPECT_EQ(s.col1Width, 300);            // never shrinks
}

} // namespace
} // namespace fmatrix_sql_test
