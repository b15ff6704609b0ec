// The view report constructors on a connection window: each object of a report run ends
// with the silent abort, a view that is gone is told once and the run goes on, a view
// window open on the same view keeps its edits, and nothing is written without a writer
// or a free file name; the result entry points give what a counting caller needs.
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/tables/fview.h"
#include "objects/tables/fview_report.h"
#include "objects/tables/fview_report_sql.h"
#include "platform/workbook/workbook.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <stdexcept>

namespace fview_report_test {

using namespace Qt::StringLiterals;

namespace {

// The message box text for a view that cannot be found or read. The tests compare the whole list
// of boxes with it, so a second box would fail as well.
const QString kGone = u"オブジェクトが見つからないか、参照できませんでした。"_s;

// A file that is missing or is not valid JSON gives an empty array here and no error; the tests
// would then fail later, for want of the view's statements.
QJsonArray statementsOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray();
}

QStringList filesIn(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files, QDir::Name);
}

// Each test runs against a main window with only the view's opener installed and a recording
// writer in place. connect() opens a scripted connection window, the test starts reports on it,
// and received and sheets show what reached the writer.
class ViewReportTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Reports are written as .xlsx whatever the option names.
        Option.ExcelExt = u".xls"_s;
        // Cleared before the view window is installed, so openers left by an earlier test do not
        // remain beside it.
        ClearObjectOpeners();
        InstallViewWindow();
        SetViewReportWriter({[this](const ViewReportSubject& s, const QString& file) {
                                 // Recorded before failWith is looked at, so a call that is made
                                 // to fail is still listed.
                                 received << s.view.name + u'|' + s.view.comment + u'|' + file;
                                 if (failWith.isEmpty()) {
                                     // The empty file stands for the finished report, so that the
                                     // folder listings in the tests show what was written.
                                     QFile f(file);
                                     f.open(QIODevice::WriteOnly);
                                 } else {
                                     throw std::runtime_error(failWith.toStdString());
                                 }
                             },
                             [this](const ViewReportSubject& s, Worksheet& sheet) {
                                 received << s.view.name + u"|sheet"_s;
                                 sheets.push_back(&sheet);
                             }});
    }
    void TearDown() override
    {
        // The writer's functions hold this fixture's address and have to be removed before the
        // fixture is destroyed.
        SetViewReportWriter({});
        ClearObjectOpeners();
        WindowTest::TearDown();
    }
    // Merges three sources into one script: the answer to the edition query, the statements of
    // view.json and those of the form fixture. A test of the view therefore also has the answers
    // the connection window asks for.
    TfrmObject* connect()
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        QJsonArray statements{QJsonObject{{u"sql"_s, u"select serverproperty('Edition')"_s},
                                          {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"nvarchar"_s}}}},
                                          {u"rows"_s, QJsonArray{QJsonArray{u"Developer Edition"_s}}}}};
        for (const QJsonValue& v : statementsOf(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/view.json"_s))
            statements << v;
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        // Replaces the fixture's own list with the merged one; the other keys of the fixture stay
        // as they are.
        fixture.insert(u"statements"_s, statements);
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    // The constructor as a report run calls it: the silent abort is the object's end.
    static bool endsSilently(const std::function<void()>& call)
    {
        // Only SilentAbort counts. A normal return gives false, and another exception passes
        // through and fails the test, so a true result proves how the call ended.
        try {
            call();
        } catch (const SilentAbort&) {
            return true;
        }
        return false;
    }

    ScriptedBackEnd* script = nullptr;
    // One entry for each writer call: name|comment|file for a file report, name|sheet for a sheet
    // report.
    QStringList received;
    std::vector<Worksheet*> sheets;
    // When not empty, the file writer throws this text. The sheet writer does not look at it.
    QString failWith;
};

} // namespace

TEST_F(ViewReportTest, ALoopOfThreeTellsTheGoneViewOnceAndWritesTheOthers)
{
    TfrmObject* owner = connect();
    ASSERT_NE(owner, nullptr);
    QTemporaryDir out;
    MsgBoxRecorder boxes;
    // The missing view stands in the middle, so the third report proves that the run goes on after
    // it. The folder is passed with a slash at its end, and the expected paths hold no doubled
    // one.
    for (const QString& name : {u"v"_s, u"gone"_s, u"locked"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(endsSilently(
            [&] { TfrmView::GetExcelFile(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, name, out.path() + u'/'); }));
    }
    EXPECT_EQ(boxes.texts(), QStringList{kGone});
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Critical);
    // The view locked has no comment, hence the empty part between the bars, and it is reported
    // like the other.
    EXPECT_EQ(received, (QStringList{u"v|注文ビュー|"_s + out.path() + u"/v.xlsx"_s,
                                     u"locked||"_s + out.path() + u"/locked.xlsx"_s}));
    EXPECT_EQ(filesIn(out.path()), (QStringList{u"locked.xlsx"_s, u"v.xlsx"_s}));

    Workbook book;
    EXPECT_TRUE(endsSilently(
        [&] { TfrmView::GetExcelSheet(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, u"v"_s, book.activeSheet()); }));
    // File reports add nothing to this list, so the one entry comes from the sheet report.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0], &book.activeSheet());
}

TEST_F(ViewReportTest, AnOpenWindowOnTheViewKeepsItsEditAndNoWindowIsLeft)
{
    TfrmObject* owner = connect();
    TfrmView* open = TfrmView::Create(*owner, u"Sales"_s, u"dbo"_s, u"v"_s, omDefine);
    ASSERT_NE(open, nullptr);
    open->txtComment->setText(u"編集中"_s);
    // A precondition: without an unsaved edit the checks after the report would prove nothing.
    ASSERT_TRUE(open->Modified());
    // Counted with the edited window already open. An equal count afterwards shows that the report
    // left no window of its own behind.
    const qsizetype windows = main->findChildren<TfrmView*>().size();
    QTemporaryDir out;
    EXPECT_TRUE(endsSilently(
        [&] { TfrmView::GetExcelFile(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, u"v"_s, out.path()); }));
    // Holds the comment stored on the server and not the text typed into the window, so the report
    // loaded the view afresh.
    EXPECT_EQ(received, QStringList{u"v|注文ビュー|"_s + out.path() + u"/v.xlsx"_s})
        << "the report is of the view on the server";
    EXPECT_EQ(open->txtComment->text(), u"編集中"_s);
    EXPECT_TRUE(open->Modified());
    EXPECT_EQ(main->findChildren<TfrmView*>().size(), windows);
}

TEST_F(ViewReportTest, NothingIsWrittenWhenEveryNameIsTakenOrNoWriterIsThere)
{
    TfrmObject* owner = connect();
    QTemporaryDir out;
    // Takes v.xlsx and v01.xlsx to v99.xlsx, the whole range of names a report may try.
    for (int n = 0; n <= 99; ++n) {
        QFile f(out.filePath(n == 0 ? u"v.xlsx"_s : u"v%1.xlsx"_s.arg(n, 2, 10, QChar(u'0'))));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    {
        MsgBoxRecorder boxes;
        EXPECT_TRUE(endsSilently(
            [&] { TfrmView::GetExcelFile(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, u"v"_s, out.path()); }));
        // The box shows the CR LF as one line break.
        EXPECT_EQ(boxes.texts(), QStringList{u"出力ファイル名を決定できません。\n"_s + out.path() + u"/v.xlsx"_s});
        // With no free name the writer is not called, and the run still ends with the silent abort
        // after its one box.
        EXPECT_TRUE(received.isEmpty());
    }

    SetViewReportWriter({});
    // A fresh folder, so that the name v.xlsx is free and the missing writer is the only thing
    // left to stop the report.
    QTemporaryDir empty;
    // Handlers are tried in order, so SilentAbort is named before the general std::exception. The
    // caller of a run has to be able to tell a missing writer from the normal end of an object.
    try {
        TfrmView::GetExcelFile(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, u"v"_s, empty.path());
    } catch (const SilentAbort&) {
        ADD_FAILURE() << "a missing writer is an error, not the end of an object";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"ビュー定義のレポート出力処理"_s)) << e.what();
    }
    EXPECT_TRUE(filesIn(empty.path()).isEmpty());
}

TEST_F(ViewReportTest, TheResultEntryPointsCountWrittenGoneAndFailedObjects)
{
    TfrmObject* owner = connect();
    QTemporaryDir out;
    MsgBoxRecorder boxes;
    // Unlike the constructors above, this function returns its result and raises no silent abort,
    // so the caller can count. The object is named in full as database.schema.name, also when the
    // report failed.
    const ReportObjectResult written = reportViewToFile(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, u"v"_s, out.path());
    EXPECT_EQ(written.status, ReportObjectResult::Status::Written);
    EXPECT_EQ(written.file, out.path() + u"/v.xlsx"_s);
    EXPECT_EQ(written.object, u"Sales.dbo.v"_s);

    const ReportObjectResult gone = reportViewToFile(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, u"gone"_s, out.path());
    EXPECT_EQ(gone.status, ReportObjectResult::Status::NotFound);
    EXPECT_EQ(boxes.texts(), QStringList{kGone}) << "told once, by the entry point";

    // From here on the file writer throws. The entry point has to catch that and return it as a
    // status.
    failWith = u"ディスクがいっぱいです"_s;
    const ReportObjectResult failed = reportViewToFile(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, u"v"_s, out.path());
    EXPECT_EQ(failed.status, ReportObjectResult::Status::Failed);
    // The text went through a UTF-8 std::string in the exception and has to come back unchanged,
    // Japanese characters included.
    EXPECT_EQ(failed.error, failWith);
    EXPECT_EQ(failed.object, u"Sales.dbo.v"_s);
    // Still the one box of the gone view: the failure added none.
    EXPECT_EQ(boxes.texts().size(), 1) << "a failure is the caller's to list";

    Workbook book;
    // Succeeds although failWith is still set, because only the file writer throws.
    const ReportObjectResult sheet =
        reportViewToSheet(*owner, u"R"_s, u"Sales"_s, u"dbo"_s, u"locked"_s, book.activeSheet());
    EXPECT_EQ(sheet.status, ReportObjectResult::Status::Written);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0], &book.activeSheet());
}

TEST_F(ViewReportTest, TheViewWindowListsTheViewReportsLastNameFirst)
{
    QMenu* reports = main->mnuReportMenu();
    // The items are inserted before the menu's first action, so they stand in the order A, B, C at
    // the top of the report menu.
    QAction* separator = reports->actions().value(0);
    for (const QString& name : {u"Aビュー"_s, u"B表"_s, u"Cビュー"_s}) {
        auto* item = new QAction(name, reports);
        // The number is carried by the menu item, and the copy in the view's window is checked for
        // it below.
        item->setData(name == u"Cビュー"_s ? 2 : 1);
        reports->insertAction(separator, item);
    }
    QList<std::pair<TfrmView*, QString>> runs;
    // The first hook selects the reports by name: only those ending in ビュー belong to a view, so B表
    // drops out. The second records the window and the name instead of running a report.
    TfrmView::SetReportHooks({[](const QString& name) { return name.endsWith(u"ビュー"_s); },
                              [&](TfrmView& window, const QString& name) { runs.append({&window, name}); }});
    // The second hook refers to the local list runs. The guard is declared after that list and so
    // clears the hooks before it is destroyed, also when an assertion leaves the test early.
    const auto resetHooks = qScopeGuard([] { TfrmView::SetReportHooks({}); });
    TfrmObject* owner = connect();
    TfrmView* w = TfrmView::Create(*owner, u"Sales"_s, u"dbo"_s, u"v"_s, omDefine);
    const auto reportItems = [](const QMenu* menu) {
        QList<QAction*> out;
        for (QAction* a : menu->actions()) {
            // Report items are known by this property, so other entries of the same menu do not
            // disturb the counts.
            if (a->property("reportItem").toBool())
                out << a;
        }
        return out;
    };
    const QList<QAction*> inMenu = reportItems(w->mnuTool);
    ASSERT_EQ(inMenu.size(), 2);
    // The main menu holds A before C; the view's menu shows C first.
    EXPECT_EQ(inMenu[0]->text(), u"Cビュー"_s);
    EXPECT_EQ(inMenu[0]->data().toInt(), 2);
    EXPECT_EQ(inMenu[1]->text(), u"Aビュー"_s);
    EXPECT_TRUE(inMenu[1]->isEnabled());
    EXPECT_EQ(reportItems(w->popOutput).size(), 2);
    // Triggering the item has to pass on the window it belongs to as well as its text.
    inMenu[1]->trigger();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0], (std::pair<TfrmView*, QString>{w, u"Aビュー"_s}));

    // An empty name opens a window for a new view, which is not on the server yet. In that window
    // the tool menu's first report item is disabled, while the one in popOutput stays enabled.
    TfrmView* fresh = TfrmView::Create(*owner, u"Sales"_s, u"dbo"_s, QString(), omDefine);
    EXPECT_FALSE(reportItems(fresh->mnuTool).first()->isEnabled()) << "no report of a view not yet made";
    EXPECT_TRUE(reportItems(fresh->popOutput).first()->isEnabled());
}

} // namespace fview_report_test
