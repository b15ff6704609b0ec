// The view definition report: every grid row a record, lengths split at the comma, guarded
// comments, items of other kinds passed over, the script (stored text, then the comment
// statements) read once for any number of DDL items, the filled sheet against golden cells,
// and the report through the view report constructors and from an open, edited window.
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_abort.h"
#include "datatools/viewreport.h"
#include "datatools/xlsdef_sql.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/tables/fview.h"
#include "objects/tables/fview_report_sql.h"
#include "platform/text/textcodec.h"
#include "platform/workbook/readback.h"
#include "platform/workbook/workbook.h"
#include "platform/workbook/worksheet.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "support/fixturejson.h"
#include "support/msgboxrecorder.h"
#include "support/objecttest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace viewreport_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
const QString kViewFixture = testDataDir() + u"/objects/tables/fixtures/view.json"_s;

ViewColumn viewColumn(const QString& name, const QString& type, const QString& length, bool notNull,
                      const QString& comment = QString())
{
    ViewColumn c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.notNull = notNull;
    c.comment = comment;
    return c;
}

ViewReportSource salesSource(int* ddlReads = nullptr)
{
    // The DDL reader keeps the ddlReads pointer, so the counter must outlive the source; null
    // counts nothing.
    ViewReportSource s;
    s.view = {u"Sales"_s, u"dbo"_s, u"v_Sales"_s, u"売上"_s, {}, {}};
    // "8,3" must split into LENGTH 8 and SCALE 3, "max" must stay whole and "=1" must gain an
    // apostrophe. The third row has no name and still counts as a record, unlike in the table
    // report.
    s.view.columns = {viewColumn(u"id"_s, u"int"_s, QString(), true),
                      viewColumn(u"amount"_s, u"numeric"_s, u"8,3"_s, false, u"=1"_s),
                      viewColumn(QString(), u"int"_s, QString(), false),
                      viewColumn(u"note"_s, u"nvarchar"_s, u"max"_s, false, u"備考"_s)};
    s.view.columns[0].defaultValue = u"IDENTITY(1, 1)"_s;
    s.cross = CrossTexts(CachedText([] { return u"dbo.v_Sales\n\u3000dbo.Orders"_s; }),
                         CachedText([] { return u"dbo.v_Sales"_s; }));
    s.ddl = CachedText([ddlReads] {
        if (ddlReads)
            ++*ddlReads;
        return u"create view dbo.v_Sales as select 1\r\ngo\r\n"_s;
    });
    return s;
}

ReportDefinition salesDefinition()
{
    ReportDefinition def;
    // With one sheet row per record, the four records fill rows 5 to 8.
    def.bodyTop = 5;
    def.bodyCount = 1;
    def.type = u"VIEW"_s;
    // DDL stands twice to show that the script is read once for both cells; TABLENAME belongs to
    // table reports and yields no value here.
    def.header = {{u"VIEWNAME"_s, 1, 2}, {u"SCHEMA"_s, 1, 4}, {u"DATABASE"_s, 1, 5}, {u"COMMENT"_s, 2, 2},
                  {u"CROSS"_s, 3, 2},    {u"DDL"_s, 3, 4},    {u"COVERCROSS"_s, 4, 2}, {u"DDL"_s, 4, 4},
                  {u"TABLENAME"_s, 2, 4}};
    // PK and MASK are items a view has no value for; they are listed so that the fill has to pass
    // over them.
    def.body = {{u"SEQ"_s, 1, 1},     {u"COLUMNNAME"_s, 1, 2}, {u"DTYPE"_s, 1, 3},   {u"LENGTH"_s, 1, 4},
                {u"SCALE"_s, 1, 5},   {u"NOTNULL"_s, 1, 6},    {u"DEFAULT"_s, 1, 7}, {u"COMMENT"_s, 1, 8},
                {u"PK"_s, 1, 9},      {u"MASK"_s, 1, 10}};
    def.body2 = {{u"CONSTNAME"_s, 9, 1}};   // never read for a view: h stays 1
    return def;
}

QJsonObject readReport(const QString& xlsx)
{
    return QJsonDocument::fromJson(runPython(u"../platform/workbook/readback.py"_s, {xlsx})).object();
}

// The cells with a value as "A1 type value" lines in row, then column order.
QString cellTable(const QJsonObject& book)
{
    const QString sheet = book[u"sheets"_s].toArray().first().toString();
    const QJsonObject cells = sheetOf(book, sheet)[u"cells"_s].toObject();
    QList<std::pair<std::pair<int, QString>, QString>> lines;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const QJsonObject c = it.value().toObject();
        if (c[u"v"_s].isNull())
            continue;
        const QString ref = it.key();
        // "B12" splits at index 1 into the letter B and the row 12; the row is compared as a
        // number so that row 10 follows row 9.
        const qsizetype digits = ref.indexOf(QRegularExpression(u"[0-9]"_s));
        QString value = c[u"type"_s].toString() == u"int"_s ? QString::number(c[u"v"_s].toInt()) : c[u"v"_s].toString();
        // The DDL cells hold line ends of their own; writing CR and LF as visible marks keeps one
        // line per cell and shows in the golden file which of them is there.
        value.replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s);
        lines.append({{ref.mid(digits).toInt(), QString(ref.left(digits).size(), u' ') + ref.left(digits)},
                      ref + u' ' + c[u"type"_s].toString() + (c[u"quote"_s].toBool() ? u"'"_s : QString()) + u' ' +
                          value});
    }
    std::sort(lines.begin(), lines.end());
    QString out;
    for (const auto& l : lines)
        out += l.second + u"\r\n"_s;
    return out;
}

::testing::AssertionResult matchesGoldenText(const QString& actual, const QString& name)
{
    const QString path = kDir + u"/golden/"_s + name;
    // In update mode the text becomes the new golden file and success is returned without a
    // comparison.
    if (qEnvironmentVariableIntValue("QV_UPDATE_GOLDEN") == 1) {
        writeFileBytes(path, actual.toUtf8());
        return ::testing::AssertionSuccess();
    }
    const QString want = QString::fromUtf8(readFileBytes(path));
    if (actual == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "golden " << name.toStdString() << " differs:\n" << actual.toStdString();
}

} // namespace

TEST(ViewReport, EveryRowIsARecordAndOtherKindsItemsArePassedOver)
{
    ViewReportSource source = salesSource();
    ViewReportRecords records(source);
    ASSERT_EQ(records.recordCount(), 4) << "a row without a name counts too";
    // "-" stands for no value, "#" marks an integer and "(empty)" a cell value that is neither
    // integer nor text, so an item passed over is not mistaken for a blank one.
    const auto text = [&](const QString& key, int k) {
        const std::optional<CellValue> v = records.bodyValue(ReportSection::Body, key, k);
        if (!v)
            return u"-"_s;
        if (const auto* i = std::get_if<qint64>(&v->value()))
            return u"#"_s + QString::number(*i);
        if (const auto* t = std::get_if<QString>(&v->value()))
            return *t;
        return u"(empty)"_s;
    };
    // PK and MASK give "-" for each record, whereas SCALE gives "(empty)" where the length has no
    // comma. The nameless third row still gets SEQ 3.
    const std::pair<const char*, QStringList> cases[] = {
        {"SEQ", {u"#1"_s, u"#2"_s, u"#3"_s, u"#4"_s}},
        {"LENGTH", {u"(empty)"_s, u"8"_s, u"(empty)"_s, u"max"_s}},
        {"SCALE", {u"(empty)"_s, u"3"_s, u"(empty)"_s, u"(empty)"_s}},
        {"NOTNULL", {u"Y"_s, u"(empty)"_s, u"(empty)"_s, u"(empty)"_s}},
        {"COMMENT", {u"(empty)"_s, u"'=1"_s, u"(empty)"_s, u"備考"_s}},
        {"PK", {u"-"_s, u"-"_s, u"-"_s, u"-"_s}},
        {"MASK", {u"-"_s, u"-"_s, u"-"_s, u"-"_s}},
    };
    for (const auto& [key, want] : cases) {
        SCOPED_TRACE(key);
        QStringList got;
        for (int k = 0; k < 4; ++k)
            got << text(QString::fromUtf8(key), k);
        EXPECT_EQ(got, want);
    }
    // Index 0 is a valid record, yet it has no body 2 value: a view has no constraint records.
    EXPECT_FALSE(records.bodyValue(ReportSection::Body2, u"CONSTNAME"_s, 0));
    EXPECT_FALSE(records.headerValue(u"TABLENAME"_s));
    EXPECT_FALSE(records.headerValue(u"STORAGE"_s));
}

TEST(ViewReport, TheScriptIsTheStoredTextThenEveryCommentStatement)
{
    // The two server profiles each have a golden file of their own, named after the profile, so a
    // change to the script has to be checked against both.
    for (const ServerProfile profile : {ServerProfile::V13, ServerProfile::V8}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        ProfileSession s(profile, kViewFixture);
        ScriptEnv env;
        env.sourceMode = smText;
        env.server = s.server();
        env.database = u"Sales"_s;
        env.schema = u"dbo"_s;
        env.option.UseLowerName = true;
        ViewDef view{u"Sales"_s, u"dbo"_s, u"v"_s, u"注文ビュー"_s, u"注文ビュー"_s, {}};
        ViewColumn name = viewColumn(u"name"_s, u"nvarchar"_s, u"50"_s, false, u"氏名"_s);
        // The saved comment equals the current one, so the column counts as unedited; the script
        // must carry its comment statement all the same, as for the view's own comment, whose text
        // is also passed twice.
        name.savedComment = name.comment;
        view.columns = {viewColumn(u"id"_s, u"int"_s, QString(), true), name};
        const QString ddl = viewReportDdl(s.db(), env, view);
        EXPECT_TRUE(ddl.endsWith(u"\r\n"_s));
        // The pattern needs a character before the line feed, so it finds an LF after any
        // character but CR; one at the very start of the text would not match.
        EXPECT_FALSE(ddl.contains(QRegularExpression(u"[^\r]\n"_s))) << "every line ends with CR LF";
        EXPECT_TRUE(matchesGoldenText(ddl, u"view-report-ddl-"_s + profileName(profile) + u".txt"_s));
    }
}

class ViewReportSheetTest : public WorkbookTest {};

TEST_F(ViewReportSheetTest, TheFilledSheetMatchesItsGoldenCellsAndReadsTheScriptOnce)
{
    // Declared ahead of the source, which holds its address.
    int ddlReads = 0;
    ViewReportSource source = salesSource(&ddlReads);
    Workbook book;
    fillViewReportSheet(book.activeSheet(), salesDefinition(), source);
    book.saveAs(path(u"v.xlsx"_s));
    EXPECT_EQ(ddlReads, 1) << "two DDL items, one read";
    EXPECT_TRUE(matchesGoldenText(cellTable(readReport(path(u"v.xlsx"_s))), u"view-report-cells.txt"_s));
}

class ViewReportWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The openers and the report writer are set through free functions, outside the fixture
        // object, so each test starts by clearing the openers and TearDown takes both out again.
        ClearObjectOpeners();
        InstallViewWindow();
        InstallViewReportWriter();
        ReportDefinition def;
        def.type = u"VIEW"_s;
        def.bodyTop = 3;
        def.bodyCount = 1;
        // A1 and B1 take the header, and from row 3 each view column fills A to D; record k,
        // counted from 0, stands in row 3 + k.
        def.header = {{u"VIEWNAME"_s, 1, 1}, {u"COMMENT"_s, 1, 2}};
        def.body = {{u"SEQ"_s, 1, 1}, {u"COLUMNNAME"_s, 1, 2}, {u"LENGTH"_s, 1, 3}, {u"SCALE"_s, 1, 4}};
        writeReportDefinition(u"ビュー"_s, def);
    }
    void TearDown() override
    {
        // An empty writer replaces the one installed in SetUp, so that later tests do not find it.
        SetViewReportWriter({});
        ClearObjectOpeners();
        WindowTest::TearDown();
    }
    TfrmObject* connect()
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        QJsonArray statements{QJsonObject{{u"sql"_s, u"select serverproperty('Edition')"_s},
                                          {u"columns"_s, fixtureColumns({u""_s})},
                                          {u"rows"_s, QJsonArray{QJsonArray{u"Developer Edition"_s}}}}};
        QFile f(kViewFixture);
        f.open(QIODevice::ReadOnly);
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray())
            statements << v;
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        // insert replaces the old array, so its entries have to be copied over before this line.
        fixture.insert(u"statements"_s, statements);
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    static QStringList rows(const QString& file)
    {
        const QJsonObject book = readReport(file);
        const QString sheet = book[u"sheets"_s].toArray().first().toString();
        QStringList out;
        // Rows 1, 3 and 5 are the header, the first record and the third; the second record, in
        // row 4, is not read.
        for (const QString& ref : {u"A1"_s, u"B1"_s, u"A3"_s, u"B3"_s, u"A5"_s, u"B5"_s, u"C5"_s, u"D5"_s}) {
            const QJsonValue v = cellOf(book, sheet, ref)[u"v"_s];
            // The read-back gives numbers as JSON doubles, for which toString() would be empty;
            // toInt() turns a numeric SEQ into "3".
            out << (v.isDouble() ? QString::number(v.toInt()) : v.toString());
        }
        return out;
    }

    ScriptedBackEnd* script = nullptr;
};

TEST_F(ViewReportWindowTest, TheConstructorsWriteTheRegisteredReport)
{
    TfrmObject* owner = connect();
    ASSERT_NE(owner, nullptr);
    QTemporaryDir out;
    // GetExcelFile ends with SilentAbort even when it has written the report, so a normal return
    // is the failure here. Another exception type is not caught and fails the test.
    try {
        TfrmView::GetExcelFile(*owner, u"ビュー"_s, u"Sales"_s, u"dbo"_s, u"v"_s, out.path());
        ADD_FAILURE() << "the constructor returned";
    } catch (const SilentAbort&) {
    }
    // The last four values are the third record: SEQ 3, the name total, then its length and scale,
    // 10 and 2, in separate cells.
    EXPECT_EQ(rows(out.filePath(u"v.xlsx"_s)),
              (QStringList{u"v"_s, u"注文ビュー"_s, u"1"_s, u"id"_s, u"3"_s, u"total"_s, u"10"_s, u"2"_s}));
}

TEST_F(ViewReportWindowTest, AnOpenWindowsReportShowsItsEditedComment)
{
    TfrmObject* owner = connect();
    TfrmView* w = TfrmView::Create(*owner, u"Sales"_s, u"dbo"_s, u"v"_s, omDefine);
    ASSERT_NE(w, nullptr);
    // Alters the text box alone; the fixture's comment stays 注文ビュー, so the new text can reach the
    // file only from the window.
    w->txtComment->setText(u"編集した"_s);
    QTemporaryDir out;
    ViewReportSource source = viewReportSourceOf(*w);
    ASSERT_TRUE(writeViewReportFile(u"ビュー"_s, source, out.filePath(u"w.xlsx"_s)));
    EXPECT_EQ(rows(out.filePath(u"w.xlsx"_s)).mid(0, 2), (QStringList{u"v"_s, u"編集した"_s}));
}

} // namespace viewreport_test
