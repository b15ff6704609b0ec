// The object-list report: sorting and grouping with sheet names that fit and never repeat,
// the date and comment statements per server, and the workbook written from a connection
// window's selection (sheet order, numbering, header after the body, dates, comments, what
// survives a failing read), read back by openpyxl.
#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "datatools/objlistreport.h"
#include "datatools/objlistreport_sql.h"
#include "datatools/xlsdef_sql.h"
#include "objects/common/defform_fakes_test.h"
#include "platform/workbook/readback.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/fixturejson.h"
#include "support/msgboxrecorder.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>

namespace objlistreport_test {

using namespace Qt::StringLiterals;

namespace {

// Joins each group's sheet name and entry count, as in "TABLE.A.dbo=2", so that one comparison
// covers names, counts and order.
QStringList sheetNamesOf(const QList<ObjectListGroup>& groups)
{
    QStringList names;
    for (const ObjectListGroup& g : groups)
        names << g.sheetName + u'=' + QString::number(g.count);
    return names;
}

} // namespace

TEST(ObjectListReport, EntriesSortIntoGroupsWithSheetNamesThatFitAndDiffer)
{
    // Each entry is name, database, schema, type. The type, database and schema rank before the
    // name, so the input is given out of order and t3 of sales follows both dbo tables.
    const QList<ObjectListEntry> sorted = sortObjectListEntries({{u"t2"_s, u"A"_s, u"dbo"_s, u"TABLE"_s},
                                                                 {u"v1"_s, u"A"_s, u"dbo"_s, u"VIEW"_s},
                                                                 {u"T1"_s, u"A"_s, u"dbo"_s, u"TABLE"_s},
                                                                 {u"t3"_s, u"A"_s, u"sales"_s, u"TABLE"_s}});
    QStringList names;
    for (const ObjectListEntry& e : sorted)
        names << e.name;
    EXPECT_EQ(names, (QStringList{u"T1"_s, u"t2"_s, u"t3"_s, u"v1"_s})) << "letter case does not order";
    EXPECT_EQ(sheetNamesOf(groupObjectListEntries(sorted)),
              (QStringList{u"TABLE.A.dbo=2"_s, u"TABLE.A.sales=1"_s, u"VIEW.A.dbo=1"_s}));

    const QString db = u"Database_with_a_long_name_01"_s;   // type.db.schema is 40 characters
    // All three full names are cut to the same 31 characters, Excel's limit for a sheet name. The
    // later ones get a number of four characters, " (2)" or " (3)", which takes the place of the
    // last four, so "name" gives way and the length is 31 again.
    const QList<ObjectListGroup> long_ = groupObjectListEntries(
        {{u"a"_s, db, u"schema1"_s, u"TABLE"_s}, {u"b"_s, db, u"schema2"_s, u"TABLE"_s}, {u"c"_s, db, u"SCHEMA3"_s, u"TABLE"_s}});
    EXPECT_EQ(sheetNamesOf(long_), (QStringList{u"TABLE.Database_with_a_long_name=1"_s,
                                                u"TABLE.Database_with_a_long_ (2)=1"_s,
                                                u"TABLE.Database_with_a_long_ (3)=1"_s}));
    for (const ObjectListGroup& g : long_)
        EXPECT_LE(g.sheetName.size(), 31);
}

TEST(ObjectListReport, DateAndCommentStatementsPerServer)
{
    // The three kinds cover the current catalog views, the old system tables and Azure, which
    // shares the date statements with the first but has no comment statement.
    const ServerKind v13{13, false, 13};
    const ServerKind v8{8, false, 8};
    const ServerKind azure{12, true, 12};
    // The second argument is the object type: 45 selects tables, 47 views and 46 indexes. The
    // statements are compared as whole strings, trailing blanks included.
    EXPECT_EQ(objectDatesQuery(v13, 45)->sql,
              u"select CONVERT(char, create_date, 111), CONVERT(char, modify_date, 111) from sys.objects where schema_id = schema_id(:OWNER) and name = :NAME and (type = 'U' or type = 'S') "_s);
    // The old system tables have no modification date, so a blank literal keeps the result at two
    // columns and the caller can read both servers alike.
    EXPECT_EQ(objectDatesQuery(v8, 47)->sql,
              u"select CONVERT(char, crdate, 111), ' ' from sysobjects where uid = user_id(:OWNER) and name = :NAME and (xtype = 'V') "_s);
    // An index has no dates of its own here. If a constraint of the same name exists its dates are
    // used, otherwise isnull falls back to those of the table.
    EXPECT_EQ(objectDatesQuery(v13, 46)->sql,
              u"select CONVERT(char, isnull(c.create_date, t.create_date), 111), CONVERT(char, isnull(c.modify_date, t.modify_date), 111) from sysindexes b inner join sys.objects t on t.object_id = b.id left outer join sys.objects c on c.parent_object_id = b.id and c.name = b.name where t.schema_id = schema_id(:OWNER) and b.name = :NAME"_s);
    EXPECT_EQ(objectDatesQuery(v8, 46)->sql,
              u"select CONVERT(char, a.crdate, 111), ' ' from sysindexes b inner join sysobjects a on a.id = b.id where a.uid = user_id(:OWNER) and b.name = :NAME"_s);
    EXPECT_EQ(objectDatesQuery(azure, 45)->sql, objectDatesQuery(v13, 45)->sql);
    EXPECT_FALSE(objectDatesQuery(v13, 97)) << "a job has no catalog kinds: no read";
    EXPECT_EQ(objectCommentQuery(v13)->sql,
              u"select cast(value as nvarchar(4000)) from sys.extended_properties where name = N'MS_Description' and minor_id = 0 and major_id = object_id(quotename(:OWNER) + N'.' + quotename(:NAME))"_s);
    EXPECT_EQ(objectCommentQuery(v8)->sql,
              u"select cast(value as nvarchar(4000)) from sysproperties where name = N'MS_Description' and smallid = 0 and id = object_id(quotename(:OWNER) + N'.' + quotename(:NAME))"_s);
    EXPECT_FALSE(objectCommentQuery(azure));
}

namespace {

// The parameters are schema, then name, matching :OWNER and :NAME in the statement. The answer is
// one row with the creation date first and the modification date second.
QJsonObject datesEntry(const QString& schema, const QString& name, const QString& created, const QString& modified,
                       const QString& id = u"objlist.dates"_s)
{
    return fixtureEntry(id, {schema, name}, {u"c"_s, u"m"_s}, {QJsonArray{created, modified}});
}

// One row with one column, looked up by the same schema and name pair as the dates.
QJsonObject commentEntry(const QString& schema, const QString& name, const QString& comment)
{
    return fixtureEntry(u"objlist.comment"_s, {schema, name}, {u""_s}, {QJsonArray{comment}});
}

class ObjectListReportWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ReportDefinition def;
        // Header positions are absolute cells, while body positions count within a block that
        // starts at row 3 and is one row high. OBJECTNAME at 1,2 is thus B3 for the first record
        // and B4 for the second.
        def.bodyTop = 3;
        def.bodyCount = 1;
        // The header's SCHEMA cell lies inside the body rectangle: written after the body, it stays.
        def.header = {{u"OBJECTTYPE"_s, 1, 1}, {u"DATABASE"_s, 1, 2}, {u"SCHEMA"_s, 3, 4}};
        // UDATE at 1,4 falls on D3 for the first record, the same cell as the header's SCHEMA.
        def.body = {{u"SEQ"_s, 1, 1},   {u"OBJECTNAME"_s, 1, 2}, {u"CDATE"_s, 1, 3},
                    {u"UDATE"_s, 1, 4}, {u"COMMENT"_s, 1, 5},    {u"MASK"_s, 1, 6}};
        writeReportDefinition(u"一覧"_s, def);
    }
    TfrmObject* connect(const QJsonArray& answers, bool azure = false)
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        // The edition answer decides what kind of server the report sees. With "SQL Azure" the
        // comment reads are left out.
        QJsonArray statements{QJsonObject{{u"sql"_s, u"select serverproperty('Edition')"_s},
                                          {u"columns"_s, fixtureColumns({u""_s})},
                                          {u"rows"_s, QJsonArray{QJsonArray{azure ? u"SQL Azure"_s
                                                                                   : u"Developer Edition"_s}}}}};
        for (const QJsonValue& v : answers)
            statements << v;
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        fixture.insert(u"statements"_s, statements);
        // The connection is handed over to the window, while script gives the test access to the
        // calls it records.
        TfrmObject* list = TfrmObject::Create(*main, u"A"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                              std::make_unique<ScriptedConnection>(fixture, script));
        // Signals are held back while columns, rows and selection are set up, so the window does
        // not react to each step. The blocker lasts until the function returns.
        const QSignalBlocker quiet(list->lstObject());
        list->lstObject()->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}});
        // t2 is added before t1 and the view stands between tables, so the report has to sort the
        // selection itself.
        for (const auto& [name, schema, type] : {std::tuple{u"t2"_s, u"dbo"_s, u"TABLE"_s},
                                                 std::tuple{u"v1"_s, u"dbo"_s, u"VIEW"_s},
                                                 std::tuple{u"t1"_s, u"dbo"_s, u"TABLE"_s},
                                                 std::tuple{u"t3"_s, u"sales"_s, u"TABLE"_s}}) {
            list->lstObject()->addItem(TqvListItem{name, {u"A"_s, schema, type}, 45});
            // The report takes its objects from the selection, so each row is selected as soon as
            // it is added.
            list->lstObject()->setSelected(list->lstObject()->count() - 1, true);
        }
        return list;
    }
    // The window sends queries of its own on the same connection. The prefix keeps only those of
    // the report. connect() must have run first, as script is null until then.
    QStringList sentIds() const
    {
        QStringList ids;
        for (const ScriptedCall& c : script->calls())
            if (c.queryId.startsWith(u"objlist."_s))
                ids << c.queryId;
        return ids;
    }
    static QString value(const QJsonObject& book, const QString& sheet, const QString& cell)
    {
        const QJsonObject c = cellOf(book, sheet, cell);
        // An empty cell reads as "-", and a cell that does not hold text gets a trailing "?". An
        // expected "1" therefore proves that the number was written as text.
        return c[u"v"_s].isNull() || c[u"v"_s].isUndefined() ? u"-"_s : c[u"v"_s].toString() + (c[u"type"_s].toString() == u"str"_s ? u""_s : u"?"_s);
    }
    static QJsonObject readReport(const QString& xlsx)
    {
        // The script prints the workbook as JSON. Output that cannot be parsed gives an empty
        // object.
        return QJsonDocument::fromJson(runPython(u"../platform/workbook/readback.py"_s, {xlsx})).object();
    }

    // Not owned here. It is set while connect() builds the scripted connection.
    ScriptedBackEnd* script = nullptr;
};

// Other tests replace answers by position, 0 for the dates of t1 and 1 for those of t2, so the
// order must stay. t1 has equal dates to test the empty UDATE, and its comment starts with "=" to
// show that it is stored as text and not as a formula.
QJsonArray fourObjects()
{
    return {datesEntry(u"dbo"_s, u"t1"_s, u"2024/01/05"_s, u"2024/01/05"_s),
            datesEntry(u"dbo"_s, u"t2"_s, u"2024/01/06"_s, u"2024/02/01"_s),
            datesEntry(u"sales"_s, u"t3"_s, u"2023/12/31"_s, u"2024/01/01"_s),
            datesEntry(u"dbo"_s, u"v1"_s, u"2024/03/03"_s, u"2024/03/04"_s),
            commentEntry(u"dbo"_s, u"t1"_s, u"=一つ目"_s),
            commentEntry(u"dbo"_s, u"t2"_s, u"二つ目"_s),
            commentEntry(u"sales"_s, u"t3"_s, u"三つ目"_s),
            commentEntry(u"dbo"_s, u"v1"_s, u"ビュー"_s)};
}

} // namespace

TEST_F(ObjectListReportWindowTest, ASheetPerGroupNumberedDatedAndCommented)
{
    TfrmObject* list = connect(fourObjects());
    QTemporaryDir out;
    MsgBoxRecorder boxes;
    // The workbook goes to a temporary folder that is deleted when the test ends, so it has to be
    // read back within the test.
    ASSERT_TRUE(objectListReport(*list, u"一覧"_s, out.filePath(u"list.xlsx"_s)));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    // The report clears the selection in the list once it has run.
    EXPECT_TRUE(list->lstObject()->selectedRows().isEmpty());

    const QJsonObject book = readReport(out.filePath(u"list.xlsx"_s));
    QStringList sheets;
    for (const QJsonValue& v : book[u"sheets"_s].toArray())
        sheets << v.toString();
    // The groups sort as TABLE.A.dbo, TABLE.A.sales, VIEW.A.dbo, but the sheet of the first group
    // ends up last in the workbook.
    EXPECT_EQ(sheets, (QStringList{u"TABLE.A.sales"_s, u"VIEW.A.dbo"_s, u"TABLE.A.dbo"_s}));
    const QString dbo = u"TABLE.A.dbo"_s;
    const QStringList rows3 = {value(book, dbo, u"A3"_s), value(book, dbo, u"B3"_s), value(book, dbo, u"C3"_s),
                               value(book, dbo, u"D3"_s), value(book, dbo, u"E3"_s)};
    EXPECT_EQ(rows3, (QStringList{u"1"_s, u"t1"_s, u"2024/01/05"_s, u"dbo"_s, u"=一つ目"_s}))
        << "SEQ as text, UDATE equal to CDATE empty, the header's SCHEMA after the body";
    const QStringList rows4 = {value(book, dbo, u"A4"_s), value(book, dbo, u"B4"_s), value(book, dbo, u"D4"_s),
                               value(book, dbo, u"E4"_s)};
    // The two dates of t2 differ, so D4 shows the modification date. Row 4 lies below the header's
    // SCHEMA cell and is not overwritten.
    EXPECT_EQ(rows4, (QStringList{u"2"_s, u"t2"_s, u"2024/02/01"_s, u"二つ目"_s}));
    EXPECT_EQ(value(book, dbo, u"A1"_s), u"TABLE"_s);
    EXPECT_EQ(value(book, dbo, u"B1"_s), u"A"_s);
    EXPECT_EQ(value(book, u"VIEW.A.dbo"_s, u"A3"_s), u"1"_s) << "numbering starts again per group";
    EXPECT_EQ(value(book, u"TABLE.A.sales"_s, u"D3"_s), u"sales"_s);
    // Four selected objects make four reads of each kind, one per object.
    EXPECT_EQ(sentIds().count(u"objlist.dates"_s), 4);
    EXPECT_EQ(sentIds().count(u"objlist.comment"_s), 4);
}

TEST_F(ObjectListReportWindowTest, DatesComeWithoutTheServersPaddingAndAsRealDatesWhereTheFormShowsDates)
{
    ReportDefinition def = readReportDefinition(reportDefinitionPath(u"一覧"_s), Merge::Last);
    def.xlsFile = u"dates.xlsx"_s;
    writeReportDefinition(u"日付"_s, def);
    // The form has to exist in the definition folder under the name given in the definition before
    // the report opens it.
    runPython(u"make_objlist_form.py"_s, {ReportDefinitionFolder() + def.xlsFile});
    // CONVERT(char, ..., 111) answers 30 characters
    const auto padded = [](const char16_t* date) { return QString::fromUtf16(date).leftJustified(30, u' '); };
    QJsonArray answers = fourObjects();
    answers.replace(0, datesEntry(u"dbo"_s, u"t1"_s, padded(u"2024/01/05"), padded(u"2024/01/05")));
    answers.replace(1, datesEntry(u"dbo"_s, u"t2"_s, padded(u"2024/01/06"), padded(u"2024/02/01")));
    TfrmObject* list = connect(answers);
    QTemporaryDir out;
    MsgBoxRecorder boxes;
    ASSERT_TRUE(objectListReport(*list, u"日付"_s, out.filePath(u"list.xlsx"_s)));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();

    const QJsonObject book = readReport(out.filePath(u"list.xlsx"_s));
    const QString dbo = u"TABLE.A.dbo"_s;
    EXPECT_EQ(cellOf(book, dbo, u"C3"_s)[u"type"_s].toString(), u"datetime"_s) << "the form's date cell holds a date";
    EXPECT_EQ(cellOf(book, dbo, u"C3"_s)[u"v"_s].toString(), u"2024-01-05 00:00:00"_s);
    // The body block is one row high, so the second record has no row of its own in the form and
    // gets a copy of the first, cell formats included.
    EXPECT_EQ(cellOf(book, dbo, u"C4"_s)[u"v"_s].toString(), u"2024-01-06 00:00:00"_s) << "the copied block keeps the date cell";
    EXPECT_EQ(value(book, dbo, u"D4"_s), u"2024/02/01"_s) << "a general cell gets the date's text, unpadded";
}

TEST_F(ObjectListReportWindowTest, OnAzureNoCommentIsAsked)
{
    // The comment answers are still supplied, so an empty comment cell can only mean that the
    // report did not ask.
    TfrmObject* list = connect(fourObjects(), true);
    QTemporaryDir out;
    MsgBoxRecorder boxes;
    ASSERT_TRUE(objectListReport(*list, u"一覧"_s, out.filePath(u"list.xlsx"_s)));
    EXPECT_FALSE(sentIds().contains(u"objlist.comment"_s));
    const QJsonObject book = readReport(out.filePath(u"list.xlsx"_s));
    EXPECT_EQ(value(book, u"TABLE.A.dbo"_s, u"E3"_s), u"-"_s);
}

TEST_F(ObjectListReportWindowTest, AFailingReadKeepsWhatWasWrittenAndIsToldOnce)
{
    QJsonArray answers = fourObjects();
    // t2 is the second record of the first group filled.
    answers.replace(1, QJsonObject{{u"id"_s, u"objlist.dates"_s},
                                   {u"params"_s, QJsonArray{u"dbo"_s, u"t2"_s}},
                                   {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s},
                                                            {u"message"_s, u"SELECT permission denied"_s},
                                                            {u"line"_s, 1}}}});
    TfrmObject* list = connect(answers);
    QTemporaryDir out;
    MsgBoxRecorder boxes;
    // The report still returns true and saves the workbook. The failure shows only in the message
    // box, once, even though objects were still waiting.
    ASSERT_TRUE(objectListReport(*list, u"一覧"_s, out.filePath(u"list.xlsx"_s)));
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(u"SELECT permission denied"_s));
    const QJsonObject book = readReport(out.filePath(u"list.xlsx"_s));
    const QString dbo = u"TABLE.A.dbo"_s;
    // Row 4 has not even the name of t2, so a record whose read fails leaves its name cell empty.
    EXPECT_EQ((QStringList{value(book, dbo, u"B3"_s), value(book, dbo, u"B4"_s)}), (QStringList{u"t1"_s, u"-"_s}))
        << "the records before the failure are saved";
    EXPECT_EQ(value(book, u"TABLE.A.sales"_s, u"B3"_s), u"-"_s) << "nothing is filled after it";
}

} // namespace objlistreport_test
