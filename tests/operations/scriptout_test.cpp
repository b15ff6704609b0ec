// Script output from an object list window: the env it works under and the list's print
// command, which prints the selected objects' scripts through the registered script source.
#include "controls/fprint.h"
#include "controls/qvcomctrls.h"
#include "controls/qvprinter.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/tables/ftable_script_sql.h"
#include "operations/scriptout.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_print.h"

#include <QAction>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace scriptout_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

QJsonObject listFixture()
{
    QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // The answers for the two tables are added behind those of the first fixture, so a single
    // scripted connection serves the list window and the table writer.
    for (const QString& name : {u"table-items.json"_s, u"table-checked.json"_s}) {
        QFile f(kDir + u"/fixtures/"_s + name);
        f.open(QIODevice::ReadOnly);
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray())
            statements << v;
    }
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

QStringList pdfText(const QString& file)
{
    // The "-" sends the text to standard output, and -layout keeps it placed as on the page. The
    // tool has to be installed: if it cannot start, the wait fails the test and no lines come
    // back.
    QProcess run;
    run.start(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s});
    EXPECT_TRUE(run.waitForFinished(30000));
    QStringList lines;
    // pdftotext ends a page with a form feed, so splitting at it as well keeps the last line of
    // one page apart from the first of the next. Blank lines and indentation are dropped, as they
    // depend on the page layout.
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(QRegularExpression(u"[\n\f]"_s)))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines;
}

// Fixture with an object list on a scripted connection that needs no server. The tests register
// the writers they want and then call InstallScriptOutput(); the env test does neither. Scripts
// are read straight from ObjectScriptSource(), or by way of addItem() and printToPdf(), which go
// through the window's own print action.
class ScriptOutputWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Saved ahead of the ASSERT below: if the list cannot be created SetUp ends there, but
        // TearDown still runs and restores this copy.
        m_savedScript = ScriptOption;
        ScriptedBackEnd* script = nullptr;
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(listFixture(), script));
        ASSERT_NE(list, nullptr);
        list->lstObject()->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}});
        // Starts from the defaults, so that options left by the program do not decide what the
        // scripts hold. Rows and indexes are off, which keeps the table scripts to the definition.
        ScriptOption = TScriptOption{};
        ScriptOption.Database = 3;
        ScriptOption.Owner = 0;
        ScriptOption.Insert = false;
        ScriptOption.Index = false;
    }
    void TearDown() override
    {
        SetObjectScriptSource(nullptr);
        ScriptOption = m_savedScript;
        WindowTest::TearDown();
    }

    // The list's print command, as the user starts it, into a PDF: its text, line by line.
    QStringList printToPdf()
    {
        // The directory goes when the function returns. The text is read within the return
        // statement, while the PDF still exists.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(u"objects.pdf"_s);
        const TqvPrintOption savedPrint = PrintOption;
        PrinterInfo.Reset();
        // Relies on the PDF entry being the last one: with three printers listed the index is 2.
        PrinterInfo.setPrinterIndex(int(PrinterInfo.Printers().size()) - 1);   // the PDF entry
        PrinterInfo.Refresh();
        PrintOption = TqvPrintOption{};
        // Answers the question for the file name, which would otherwise wait for a user. The path
        // is captured by value.
        TfrmPrint::SetPdfFileChooser([pdf](QWidget*) { return pdf; });
        QAction* print = list->findChild<QAction*>(u"actPrint"_s);
        // EXPECT and a separate if, because an ASSERT cannot be used in a function that returns a
        // value. With the action missing or disabled no dialog opens, so no handler is set up for
        // one.
        EXPECT_TRUE(print && print->isEnabled());
        if (print && print->isEnabled()) {
            // Set up before trigger(), since the dialog opens and closes inside that call. The PDF
            // is complete once trigger() returns.
            whenModal<TfrmPrint>([](TfrmPrint& dlg) { namedChild<QPushButton>(dlg, u"btnOk"_s)->click(); });
            print->trigger();
        }
        TfrmPrint::SetPdfFileChooser({});
        PrinterInfo.Reset();
        PrintOption = savedPrint;
        return pdfText(pdf);
    }
    void addItem(const QString& name, const QString& type)
    {
        // The values follow the columns set in SetUp: database, schema, type. Selecting a row
        // leaves earlier ones selected, so several calls build up a multiple selection.
        const int row = list->lstObject()->addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, type}});
        list->lstObject()->setSelected(row, true);
    }

    // Created in SetUp with the main window as its first argument; the fixture does not delete it.
    TfrmObject* list = nullptr;

private:
    TScriptOption m_savedScript;
};

} // namespace

TEST_F(ScriptOutputWindow, TheEnvIsTheListsConnectionInTextMode)
{
    // Changed after SetUp and before the env is made, to show that the env takes the options of
    // that moment.
    ScriptOption.Drop = true;
    const ScriptEnv env = ListScriptEnv(*list);
    EXPECT_EQ(env.sourceMode, smText);
    EXPECT_EQ(env.server.version, list->DBVer());
    EXPECT_EQ(env.server.serverVer, list->dmSQLServer()->GetDBVersion());
    EXPECT_EQ(env.database, list->dmSQLServer()->DataBase());
    EXPECT_EQ(env.schema, list->GetCurrentSchema());
    EXPECT_EQ(env.serverName, list->dmSQLServer()->Server());
    EXPECT_TRUE(env.script.Drop) << "the options as they stand";
    // Only checks that a cancel function is set; it is not called.
    EXPECT_TRUE(bool(env.cancelled));
}

// The lists' script files get an object's failure apart from its text, so that their runs
// can name it; the printed text keeps it as a comment.
TEST_F(ScriptOutputWindow, AScriptForAFileTellsWhyAnObjectHasNone)
{
    // One writer gives the three outcomes by name: a failure with a text, an object that is gone,
    // and a script. Code 47 is the view type.
    ScriptWriters().add(47, [](Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) {
        if (r.name == u"vBad"_s)
            return ScriptWriteResult::failed(u"The SELECT permission was denied."_s);
        if (r.name == u"vGone"_s)
            return ScriptWriteResult::missing();
        WriteScriptItems(sink, {u"CREATE VIEW dbo."_s + r.name + u" AS SELECT 1"_s, kGoItem}, env);
        return ScriptWriteResult::written();
    });
    InstallScriptOutput();
    // The expected text of vOk shows that each item ends in CR LF, the go line included. The
    // writer gives no text for vGone, so its message comes from the script output itself.
    const struct {
        QString name;
        QString text;
        QString failure;
    } cases[] = {
        {u"vOk"_s, u"CREATE VIEW dbo.vOk AS SELECT 1\r\ngo\r\n"_s, QString()},
        {u"vBad"_s, QString(), u"The SELECT permission was denied."_s},
        {u"vGone"_s, QString(), u"オブジェクトが見つかりません。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const ObjectScriptRequest request{47, u"Sales"_s, u"dbo"_s, c.name, {}, {}, false, {}};
        const ObjectScriptText script = ObjectScriptSource()->ScriptForFile(*list, request);
        EXPECT_EQ(script.text, c.text);
        EXPECT_EQ(script.failure, c.failure);
        EXPECT_TRUE(script.skipped.isEmpty());
    }
    // The same failing object by the other call: the reason comes back as a single comment line,
    // with no line end after it.
    EXPECT_EQ(ObjectScriptSource()->OutputScript(*list, {47, u"Sales"_s, u"dbo"_s, u"vBad"_s, {}, {}, false, {}}),
              u"-- The SELECT permission was denied."_s);
}

TEST_F(ScriptOutputWindow, PrintingTwoSelectedObjectsPrintsBothScriptsUnderTheirNames)
{
    // The real table writer, fed by the catalog answers for Items in listFixture().
    ScriptWriters().add(45, writeTableScript);
    // A view writer that only names the view: the print command's part is the loop and pages.
    ScriptWriters().add(47, [](Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) {
        WriteScriptItems(sink, {u"CREATE VIEW dbo."_s + r.name + u" AS SELECT 1"_s, kGoItem}, env);
        return ScriptWriteResult::written();
    });
    InstallScriptOutput();
    addItem(u"Items"_s, u"TABLE"_s);
    addItem(u"vItems"_s, u"VIEW"_s);
    const QString text = printToPdf().join(u'\n');
    const qsizetype table = text.indexOf(u"Sales.dbo.Items"_s);
    const qsizetype view = text.indexOf(u"Sales.dbo.vItems"_s);
    // Both titles are ASSERTed since their positions are the starting points of the searches
    // below; a start of -1 would make indexOf count from the end of the text.
    ASSERT_GE(table, 0) << text.toStdString();
    ASSERT_GT(view, table) << text.toStdString();
    EXPECT_GT(text.indexOf(u"CREATE TABLE [dbo].[Items]"_s, table), table) << text.toStdString();
    // Together with the line before, this puts the table's script between the two titles. With
    // titles at 10 and 400, CREATE TABLE has to begin somewhere from 11 to 399.
    EXPECT_LT(text.indexOf(u"CREATE TABLE [dbo].[Items]"_s, table), view);
    EXPECT_GT(text.indexOf(u"CREATE VIEW dbo.vItems AS SELECT 1"_s, view), view);
    // Printing is expected to leave no row selected.
    EXPECT_TRUE(list->lstObject()->selectedRows().isEmpty());
}

// A constraint the server will not describe leaves the rest of the table on the page, as the
// table window's source shows it: CREATE TABLE, its columns, and a comment line in the
// constraint's place with the server's text.
TEST_F(ScriptOutputWindow, PrintingATableWithAnUnreadableConstraintPrintsTheRestOfItsScript)
{
    ScriptWriters().add(45, writeTableScript);
    InstallScriptOutput();
    // Read from the script source first, where the comment can be compared as one whole line. The
    // printed page below is searched only for short pieces of it, which does not depend on where a
    // long line is broken.
    const QStringList printed = ObjectScriptSource()
                                    ->OutputScript(*list, {45, u"Sales"_s, u"dbo"_s, u"Guarded"_s, {}, {}, false, {}})
                                    .split(u"\r\n"_s);
    const QString comment = u"-- 制約 CK_Guarded_qty のスクリプトを作成できませんでした: The SELECT permission was denied "
                            u"on the object 'check_constraints', database 'mssqlsystemresource', schema 'sys'."_s;
    // The iterator difference is the line's index. When nothing is found it equals the number of
    // lines, which the ASSERT_LT catches.
    const auto create = std::ranges::find_if(printed, [](const QString& line) {
                            return line.startsWith(u"CREATE TABLE [dbo].[Guarded]"_s);
                        }) - printed.begin();
    ASSERT_LT(create, printed.size()) << printed.join(u'\n').toStdString();
    // Also proves that the line is there: indexOf gives -1 for a missing line, which can never
    // exceed an index of 0 or more.
    EXPECT_GT(printed.indexOf(comment), create) << printed.join(u'\n').toStdString();
    EXPECT_EQ(printed.count(comment), 1) << "told once, in its place";
    EXPECT_TRUE(printed.filter(u"[qty]"_s).size() >= 1) << printed.join(u'\n').toStdString();

    addItem(u"Guarded"_s, u"TABLE"_s);
    const QString text = printToPdf().join(u'\n');
    const qsizetype title = text.indexOf(u"Sales.dbo.Guarded"_s);
    ASSERT_GE(title, 0) << text.toStdString();
    EXPECT_GT(text.indexOf(u"CREATE TABLE [dbo].[Guarded]"_s, title), title) << text.toStdString();
    EXPECT_GT(text.indexOf(u"[qty]"_s, title), title) << text.toStdString();
    // The constraint's name must come after CREATE TABLE, so its comment stands within the table's
    // script on the page too.
    EXPECT_GT(text.indexOf(u"CK_Guarded_qty"_s, title), text.indexOf(u"CREATE TABLE [dbo].[Guarded]"_s, title))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"The SELECT permission was denied"_s)) << text.toStdString();
    EXPECT_TRUE(list->lstObject()->selectedRows().isEmpty());
}

} // namespace scriptout_test
