// The table report on a connection window: files named after the table that never replace
// one, a table that is gone told once with nothing written, and an open window's report
// showing its edits before they are compiled.
#include "controls/qvgrid.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "datatools/tablereport.h"
#include "datatools/xlsdef_sql.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_grid_model.h"
#include "platform/workbook/readback.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "shell/shell_sql.h"
#include "support/fixturejson.h"
#include "support/msgboxrecorder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace tablereport_test {

using namespace Qt::StringLiterals;

namespace {

QJsonArray tableStatements()
{
    QFile f(testDataDir() + u"/objects/tables/fixtures/table-compile.json"_s);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray();
}

class TableReportWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Clearing first drops openers left by an earlier test, so the table window's is
        // registered on an empty list.
        ClearObjectOpeners();
        InstallTableWindow();
        // Puts the table name in A1 and the column names from A3 down, the two cells the tests
        // read back.
        ReportDefinition def;
        def.type = u"TABLE"_s;
        def.bodyTop = 3;
        def.bodyCount = 1;
        def.header = {{u"TABLENAME"_s, 1, 1}};
        def.body = {{u"COLUMNNAME"_s, 1, 1}};
        writeReportDefinition(u"表定義"_s, def);
    }
    void TearDown() override
    {
        ClearObjectOpeners();
        WindowTest::TearDown();
    }
    TfrmObject* connect()
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        // Answers the table query for dbo.gone with no rows, which is how that table comes to be
        // missing.
        QJsonArray statements{fixtureEntry(u"table.qryTable"_s, {u"dbo"_s, u"gone"_s}, {u"id"_s}, {})};
        for (const QJsonValue& v : tableStatements())
            statements << v;
        // The SQL is built by UserListSql rather than copied, so the entry's text follows any
        // change to that function.
        statements << QJsonObject{{u"sql"_s, UserListSql(ServerKind{13, false, 13}, u"Sales"_s, false)},
                                  {u"columns"_s, fixtureColumns({u"name"_s})},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s}}}};
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        // insert replaces the array held under the same key, so the shared form's statements are
        // copied into the new list first.
        fixture.insert(u"statements"_s, statements);
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    static QString firstCell(const QString& file, const QString& cell)
    {
        const QJsonObject book =
            QJsonDocument::fromJson(runPython(u"../platform/workbook/readback.py"_s, {file})).object();
        // The sheet is looked up by the name the file itself gives its first one, so the tests do
        // not depend on a sheet name. A value that is no text comes back empty.
        return cellOf(book, book[u"sheets"_s].toArray().first().toString(), cell)[u"v"_s].toString();
    }

    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(TableReportWindowTest, FilesAreNumberedAndAGoneTableIsToldOnce)
{
    TfrmObject* owner = connect();
    ASSERT_NE(owner, nullptr);
    QTemporaryDir out;
    MsgBoxRecorder boxes;
    QStringList files;
    // Items comes twice with gone between: the second Items must get 01 rather than replace the
    // first file, and the miss must neither write a file nor stop the next call.
    for (const QString& name : {u"Items"_s, u"gone"_s, u"Items"_s}) {
        const ReportObjectResult r = tableReportFile(*owner, u"表定義"_s, u"Sales"_s, u"dbo"_s, name, out.path());
        // For gone, r.file is empty and so is the name taken from it, hence the empty second entry
        // expected below.
        files << QFileInfo(r.file).fileName();
        EXPECT_EQ(r.object, u"Sales.dbo."_s + name);
        EXPECT_EQ(r.status, name == u"gone"_s ? ReportObjectResult::Status::NotFound
                                                : ReportObjectResult::Status::Written);
    }
    EXPECT_EQ(files, (QStringList{u"Items.xlsx"_s, QString(), u"Items01.xlsx"_s}));
    EXPECT_EQ(boxes.texts(), QStringList{u"オブジェクトが見つからないか、参照できませんでした。"_s});
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files, QDir::Name), (QStringList{u"Items.xlsx"_s, u"Items01.xlsx"_s}));
    EXPECT_EQ(firstCell(out.filePath(u"Items.xlsx"_s), u"A1"_s), u"Items"_s);
    // The body starts at row 3, so A3 holds the first column of Items as the fixture gives it.
    EXPECT_EQ(firstCell(out.filePath(u"Items.xlsx"_s), u"A3"_s), u"code"_s);
}

TEST_F(TableReportWindowTest, AnOpenWindowsReportShowsItsEdits)
{
    TfrmObject* owner = connect();
    TfrmTable* w = TfrmTable::Create(*owner, u"Sales"_s, u"dbo"_s, u"Items"_s, omDefine);
    ASSERT_NE(w, nullptr);
    // Changes the first column's name in the grid alone; nothing is compiled, so a report built
    // from a fresh server read would still say code.
    w->grdColumn->setCells(tgName, 1, u"code_edited"_s);
    QTemporaryDir out;
    TableReportSource source = tableReportSourceOf(*w);
    ASSERT_TRUE(writeTableReportFile(u"表定義"_s, source, out.filePath(u"w.xlsx"_s)));
    EXPECT_EQ(firstCell(out.filePath(u"w.xlsx"_s), u"A3"_s), u"code_edited"_s);
}

} // namespace tablereport_test
