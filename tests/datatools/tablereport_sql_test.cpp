// The table definition report's records and values: named columns only, the key positions,
// lengths split at the comma, flags, guarded comments, the constraint and index records with
// an empty record before each run (triggers left out), the dependency trees read once, and
// the whole filled sheet against golden cells read back by openpyxl.
#include "core/qvsub.h"
#include "datatools/tablereport_sql.h"
#include "platform/text/textcodec.h"
#include "platform/workbook/readback.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>

namespace tablereport_sql_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

TableColumn column(const QString& name, const QString& type, const QString& length, bool notNull,
                   const QString& comment = QString())
{
    TableColumn c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.notNull = notNull;
    c.comment = comment;
    return c;
}

// Sales.dbo.Orders: a key of (code, id) in that order, a blank-named grid row, two
// constraints, two indexes and a trigger.
TableReportSource ordersSource(int* walks = nullptr)
{
    // The lambda below keeps the walks pointer itself, so the caller's counter must outlive the
    // returned source; with the null default nothing is counted.
    TableReportSource s;
    TableDef& t = s.table;
    t.database = u"Sales"_s;
    t.schema = u"dbo"_s;
    t.name = u"Orders"_s;
    t.comment = u"=注文"_s;
    // Rows chosen for their edge cases: "10,2" has to split into LENGTH 10 and SCALE 2 while "max"
    // stays whole, the name of two blanks must yield no record, and comments starting with "=",
    // even after blanks, must come back behind an apostrophe.
    t.columns = {column(u"id"_s, u"int"_s, QString(), true, u"番号"_s),
                 column(u"price"_s, u"decimal"_s, u"10,2"_s, false, u"=SUM(x)"_s),
                 column(u"  "_s, u"int"_s, QString(), false),
                 column(u"memo"_s, u"varchar"_s, u"max"_s, false, u"  =memo"_s),
                 column(u"CODE"_s, u"char"_s, u"4"_s, true)};
    t.columns[0].defaultValue = u"IDENTITY(1, 1)"_s;
    t.columns[3].mask = u"default()"_s;
    // The key names code first although id stands first in the grid, and spells it in lower case
    // against the grid's CODE, so PK must give 2 for id and 1 for CODE.
    t.primary = {u"code"_s, u"id"_s};
    const QString dbo = u"dbo"_s;
    t.nodes[kConstraintGroup].children = {{u"PK_Orders"_s, 66, u"PRIMARY KEY"_s, u"(code, id)"_s, {}, dbo},
                                          {u"CK_price"_s, 66, u"CHECK"_s, u"([price]>(0))"_s, {}, dbo}};
    t.nodes[kIndexGroup].children = {{u"IX_memo"_s, 46, u"NONUNIQUE INDEX"_s, u"(memo)"_s, {}, dbo},
                                     {u"IX_price"_s, 46, u"NONUNIQUE INDEX"_s, u"(price)"_s, {}, dbo}};
    // Present to show that it adds no record: the constraint and index runs give (1 + 2) + (1 + 2)
    // = 6, and a counted trigger run would raise that.
    t.nodes[kTriggerGroup].children = {{u"TR_Orders"_s, 57, u"TRIGGER"_s, u"INSERT"_s, {}, dbo}};
    s.storage = u"標準"_s;
    s.cross = CrossTexts(CachedText([walks] {
                             if (walks)
                                 ++*walks;
                             return u"dbo.Orders\n\u3000dbo.Items"_s;
                         }),
                         CachedText([] { return u"dbo.Orders\n\u3000dbo.v_Orders\n\u3000\u3000dbo.p_Report"_s; }));
    return s;
}

ReportDefinition ordersDefinition(bool body, bool body2)
{
    ReportDefinition def;
    def.bodyTop = 6;
    def.bodyCount = 2;
    def.type = u"TABLE"_s;
    // Each item is a key with its row and column. CROSS stands twice so that one tree goes to two
    // cells, and INDEXNAME is an item for which a table report has no value.
    def.header = {{u"TABLENAME"_s, 1, 2}, {u"SCHEMA"_s, 1, 4}, {u"DATABASE"_s, 1, 6}, {u"COMMENT"_s, 2, 2},
                  {u"STORAGE"_s, 2, 4}, {u"CROSS"_s, 3, 2}, {u"COVERCROSS"_s, 3, 4}, {u"CROSS"_s, 4, 2},
                  {u"INDEXNAME"_s, 4, 4}, {u"VIEWNAME"_s, 4, 5}};
    // A list left empty is how the definition lacks a section; recordCount then drops from 10 to 4
    // without body 2, or to 6 without body 1.
    if (body)
        def.body = {{u"SEQ"_s, 1, 1},      {u"COLUMNNAME"_s, 1, 2}, {u"DTYPE"_s, 1, 3},   {u"LENGTH"_s, 1, 4},
                    {u"SCALE"_s, 1, 5},    {u"NOTNULL"_s, 1, 6},    {u"DEFAULT"_s, 1, 7}, {u"PK"_s, 1, 8},
                    {u"MASK"_s, 1, 9},     {u"COMMENT"_s, 2, 2},    {u"DDL"_s, 2, 3}};
    if (body2)
        def.body2 = {{u"SEQ"_s, 1, 1}, {u"CONSTNAME"_s, 1, 2}, {u"CONSTVALUE"_s, 2, 2}};
    return def;
}

// The cells of a read-back sheet as "A1 type value" lines in row, then column order.
QString cellTable(const QJsonObject& book, const QString& sheet)
{
    const QJsonObject cells = sheetOf(book, sheet)[u"cells"_s].toObject();
    QList<std::pair<std::pair<int, QString>, QString>> lines;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        if (c[u"v"_s].isNull())
            continue;
        const QString ref = it.key();
        // Splits a reference such as B12 at its first digit, into the column letter B and the row
        // 12.
        const qsizetype digits = ref.indexOf(QRegularExpression(u"[0-9]"_s));
        // toString() on a JSON number gives an empty string, so integers have to go through
        // toInt().
        const QString value = c[u"type"_s].toString() == u"int"_s ? QString::number(c[u"v"_s].toInt())
                                                                   : c[u"v"_s].toString();
        QString shown = value;
        shown.replace(u"\n"_s, u"\\n"_s);
        // The quote flag shows as an apostrophe joined to the type, which keeps a quoted text
        // apart from the same text unquoted in the golden file.
        const QString line = ref + u' ' + c[u"type"_s].toString() + (c[u"quote"_s].toBool() ? u"'"_s : QString()) +
                             u' ' + shown;
        lines.append({{ref.mid(digits).toInt(), QString(ref.left(digits).size(), u' ') + ref.left(digits)}, line});
    }
    // The JSON object hands out its keys in text order, with A10 ahead of A2; comparing the row as
    // a number puts row 2 first.
    std::sort(lines.begin(), lines.end());
    QString out;
    for (const auto& l : lines)
        out += l.second + u"\r\n"_s;
    return out;
}

} // namespace

TEST(TableReport, RecordsAndValuesFollowTheGridKeyAndConstraintList)
{
    int walks = 0;
    TableReportSource source = ordersSource(&walks);
    TableReportRecords records(source, ordersDefinition(true, true));
    ASSERT_EQ(records.recordCount(), 4 + 6) << "four named columns, then empty, 2 constraints, empty, 2 indexes";

    // Turns a value into text that keeps four outcomes apart: "-" for no value at all, "#" before
    // an integer, the text itself, and "(empty)" for a cell value holding neither. An item passed
    // over and one that is merely blank would otherwise look alike.
    const auto body = [&](const QString& key, int k) {
        const std::optional<CellValue> v = records.bodyValue(ReportSection::Body, key, k);
        if (!v)
            return u"-"_s;
        if (const auto* i = std::get_if<qint64>(&v->value()))
            return u"#"_s + QString::number(*i);
        if (const auto* t = std::get_if<QString>(&v->value()))
            return *t;
        return u"(empty)"_s;
    };
    struct Case {
        const char* key;
        QStringList values;   // records 0..3
    };
    // Record 2 is memo, the fourth grid row, since the blank-named third row is skipped; SEQ
    // counts records, so it runs from 1 to 4 without a gap.
    const Case cases[] = {
        {"SEQ", {u"#1"_s, u"#2"_s, u"#3"_s, u"#4"_s}},
        {"COLUMNNAME", {u"id"_s, u"price"_s, u"memo"_s, u"CODE"_s}},
        {"LENGTH", {u"(empty)"_s, u"10"_s, u"max"_s, u"4"_s}},
        {"SCALE", {u"(empty)"_s, u"2"_s, u"(empty)"_s, u"(empty)"_s}},
        {"NOTNULL", {u"Y"_s, u"(empty)"_s, u"(empty)"_s, u"Y"_s}},
        {"PK", {u"#2"_s, u"-"_s, u"-"_s, u"#1"_s}},   // key order, names matched ignoring case
        {"COMMENT", {u"番号"_s, u"'=SUM(x)"_s, u"'  =memo"_s, u"(empty)"_s}},
        {"MASK", {u"(empty)"_s, u"(empty)"_s, u"default()"_s, u"(empty)"_s}},
        {"DDL", {u"-"_s, u"-"_s, u"-"_s, u"-"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QStringList got;
        for (int k = 0; k < 4; ++k)
            got << body(QString::fromUtf8(c.key), k);
        EXPECT_EQ(got, c.values);
    }
    EXPECT_FALSE(records.bodyValue(ReportSection::Body, u"COLUMNNAME"_s, 4)) << "constraint records have no body 1";

    QStringList names;
    // Records 4 and 7 are the empty ones, 5 and 6 the constraints, 8 and 9 the indexes. SEQ passes
    // over the empty records and runs on from constraints to indexes, so IX_memo gets 3.
    for (int k = 4; k < 10; ++k) {
        const std::optional<CellValue> name = records.bodyValue(ReportSection::Body2, u"CONSTNAME"_s, k);
        const std::optional<CellValue> seq = records.bodyValue(ReportSection::Body2, u"SEQ"_s, k);
        names << (name ? std::get<QString>(name->value()) + u'/' + QString::number(std::get<qint64>(seq->value()))
                       : u"-"_s);
    }
    EXPECT_EQ(names, (QStringList{u"-"_s, u"PK_Orders/1"_s, u"CK_price/2"_s, u"-"_s, u"IX_memo/3"_s, u"IX_price/4"_s}));
    EXPECT_FALSE(records.bodyValue(ReportSection::Body2, u"CONSTNAME"_s, 0)) << "column records have no body 2";

    EXPECT_FALSE(records.headerValue(u"INDEXNAME"_s)) << "items a table report does not fill are passed over";
    (void)records.headerValue(u"CROSS"_s);
    (void)records.headerValue(u"CROSS"_s);
    EXPECT_EQ(walks, 1) << "a tree is walked once per report";
}

TEST(TableReport, EachBodySectionIsCountedOnlyWhenTheDefinitionHasIt)
{
    TableReportSource source = ordersSource();
    TableReportRecords bodyOnly(source, ordersDefinition(true, false));
    EXPECT_EQ(bodyOnly.recordCount(), 4);
    // Without body 1 the numbering starts at the empty record: PK_Orders moves from record 5 to
    // record 1.
    TableReportRecords body2Only(source, ordersDefinition(false, true));
    EXPECT_EQ(body2Only.recordCount(), 6);
    EXPECT_FALSE(body2Only.bodyValue(ReportSection::Body2, u"CONSTNAME"_s, 0)) << "the empty record comes first";
    EXPECT_TRUE(body2Only.bodyValue(ReportSection::Body2, u"CONSTNAME"_s, 1));
}

TEST(TableReport, TreesBecomeOneCellOfIdeographicIndentsAndLineFeeds)
{
    CrossNode root;
    root.text = u"dbo.Orders"_s;
    CrossNode items;
    items.text = u"dbo.Items"_s;
    items.level = 1;
    CrossNode view;
    view.text = u"dbo.v"_s;
    view.level = 2;
    // push_back stores a copy, so the tree is built from leaf to root; a view added to items after
    // items went into root would be missing from the text.
    items.children.push_back(view);
    root.children.push_back(items);
    // One U+3000 for each level: level 2 gives two, and the root, whose level is left at its
    // default, none.
    EXPECT_EQ(reportTreeText(root), u"dbo.Orders\n\u3000dbo.Items\n\u3000\u3000dbo.v"_s);
    EXPECT_EQ(CrossTexts().uses(), QString());
}

class TableReportSheetTest : public WorkbookTest {};

TEST_F(TableReportSheetTest, TheFilledSheetMatchesItsGoldenCells)
{
    for (const bool body : {true, false}) {
        SCOPED_TRACE(body ? "both body sections" : "body 2 only");
        TableReportSource source = ordersSource();
        Workbook book;
        fillTableReportSheet(book.activeSheet(), ordersDefinition(body, true), source);
        const QString file = path(u"t.xlsx"_s);
        // Both passes save under the same name, so each read-back has to follow its own save.
        book.saveAs(file);
        const QString cells = cellTable(
            QJsonDocument::fromJson(runPython(u"../platform/workbook/readback.py"_s, {file})).object(), u"Sheet1"_s);
        const QString golden = kDir + (body ? u"/golden/table-report-cells.txt"_s : u"/golden/table-report-body2.txt"_s);
        // With the variable at 1 the golden file is overwritten and nothing is compared, so such a
        // run proves nothing until the changed file has been read through.
        if (qEnvironmentVariableIntValue("QV_UPDATE_GOLDEN") == 1) {
            writeFileBytes(golden, cells.toUtf8());
        } else {
            EXPECT_EQ(cells, QString::fromUtf8(readFileBytes(golden)));
        }
    }
}

} // namespace tablereport_sql_test
