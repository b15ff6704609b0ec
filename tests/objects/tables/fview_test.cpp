// The view window on scripted connections: its pages and grid, the comment compile of the
// definition page, the re-creation from the source page with its triggers and permissions,
// a new view's text following its names, and the data and plan pages under one condition panel.
#include "controls/fmemo.h"
#include "controls/qvdbgrid.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_data.h"
#include "objects/tables/fview.h"
#include "platform/db/dbscripted.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rexplan.h"
#include "sqleditor/rmemo.h"
#include "support/cellbutton.h"
#include "support/fixturejson.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QSplitter>
#include <QToolButton>
#include <QFile>
#include <QJsonDocument>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace fview_test {

using namespace Qt::StringLiterals;

namespace {

// Runs the view window against a scripted server: a test lists the statements it will answer,
// opens the window, triggers an action, then compares the recorded calls with the SQL it expects.
// connect() builds the scripted session and sets script, so it has to come before open() and
// before calls or events are read. Tests note the call count just before the action, which keeps
// the statements of the initial load out of the comparison. A second fixture adds the row limit
// and condition options for the data and plan pages.
const QString kTrigger = u"CREATE TRIGGER [dbo].[trV] ON [dbo].[v] INSTEAD OF INSERT AS SELECT 1"_s;
const QString kGrant = u"GRANT SELECT ON [dbo].[v] TO [clerk]"_s;
// Compared character for character with what the compile sends, including the CR LF between the
// two lines.
const QString kDropVar = u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[v]'))\r\nDROP VIEW [dbo].[v]"_s;

// Without rows the entry holds only its SQL, as suits DDL. With rows it declares one unnamed
// column, so each row passed in must hold exactly one value.
QJsonObject sqlEntry(const QString& sql, std::initializer_list<QJsonArray> rows = {})
{
    QJsonObject e{{u"sql"_s, sql}};
    if (rows.size() > 0) {
        QJsonArray all;
        for (const QJsonArray& row : rows)
            all.append(row);
        // The column has no name because the query it stands for, a bare serverproperty() call,
        // gives its result none.
        e.insert(u"columns"_s, fixtureColumns({u""_s}));
        e.insert(u"rows"_s, all);
    }
    return e;
}

// A file that cannot be read or parsed yields an empty array here, so the trouble only shows up
// later as statements without an answer.
QJsonArray statementsOf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray();
}

// Ends the log window once its run is over.
void closeLogWhenDone(int triesLeft = 100000)
{
    // A zero timer fires from whichever event loop is running, including the one that keeps the
    // log open inside the compile. Each shot that finds no finished log posts another, up to
    // triesLeft times, so a log that never ends cannot make this poll for ever. The capture is by
    // value because the function has long returned when the shot fires.
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        // There may be no log yet on the first shots; that counts as a try like an unfinished run
        // does.
        if (log && log->FEndProc())
            log->btnCancel()->click();
        else if (triesLeft > 0)
            closeLogWhenDone(triesLeft - 1);
    });
}

class ViewWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Set for each test because Option outlives the window. Even with these values a failed
        // compile leaves a log to be closed, which is why that test calls closeLogWhenDone()
        // first.
        Option.ShowDDL = false;
        Option.CloseDDL = true;
        // The openers are emptied before the view window is installed, so nothing registered by an
        // earlier test takes part.
        ClearObjectOpeners();
        InstallViewWindow();
        // The trigger window's writer as the re-creation sees it.
        ScriptWriters().add(57, [](Connection&, const ScriptRequest& r, const ScriptEnv&, ScriptSink& sink) {
            // Only trV is known; any other name is reported as missing, which is a different
            // result from a failed write.
            if (r.name != u"trV"_s)
                return ScriptWriteResult::missing();
            // The script comes in batches as a script window would hold it. The use line and the
            // go separators must not end up in the trigger statement: the compile test expects
            // kTrigger alone.
            sink.write(u"use [Sales]\r\ngo\r\n"_s + kTrigger + u"\r\ngo\r\n"_s);
            return ScriptWriteResult::written();
        });
    }
    void TearDown() override
    {
        ClearObjectOpeners();
        // Back to 0 so that a version forced during a test does not reach the next one.
        ForcedDBVersion = 0;
        WindowTest::TearDown();
    }
    // Joins the answers in this order: the test's own entries, the edition, the view's fixture,
    // then the general form fixture. The connection moves into the object window, while script
    // remains as the way to see what was sent.
    TfrmObject* connect(bool azure = false, const QJsonArray& extra = {})
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        QJsonArray statements = extra;
        // The edition row is the only thing that differs between an ordinary server and Azure
        // here, so the window has to derive its read-only state from this answer.
        statements << sqlEntry(u"select serverproperty('Edition')"_s,
                               {QJsonArray{azure ? u"SQL Azure"_s : u"Developer Edition"_s}});
        for (const QJsonValue& v : statementsOf(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/view.json"_s))
            statements << v;
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        // Inserting under an existing key replaces it, so the joined list takes the place of the
        // fixture's own statements, which were appended to it above.
        fixture.insert(u"statements"_s, statements);
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    // An empty name opens a new view; the mode chooses the page shown first for an existing one.
    TfrmView* open(TfrmObject* owner, const QString& name, TOpenMode mode = omDefine)
    {
        return TfrmView::Create(*owner, u"Sales"_s, u"dbo"_s, name, mode);
    }
    static QStringList tabs(const TfrmView* w)
    {
        QStringList out;
        for (int i = 0; i < w->pagObject->count(); ++i) {
            // Pages that do not apply stay in the tab widget and are merely hidden, so count()
            // alone would report all of them for a new view too.
            if (w->pagObject->isTabVisible(i))
                out << w->pagObject->tabText(i);
        }
        return out;
    }
    // The statements without a query id and without a use line of their own, since `from`.
    QStringList ddlSince(std::size_t from) const
    {
        QStringList out;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            const ScriptedCall& call = script->calls()[i];
            // The prefixes are case-sensitive and looked for at the start only. "use [Sales]" is
            // dropped, while kDropVar stays although it contains a SELECT, because it begins with
            // IF EXISTS.
            if (call.queryId.isEmpty() && !call.sql.startsWith(u"use "_s) && !call.sql.startsWith(u"select "_s) &&
                !call.sql.startsWith(u"SELECT "_s) && !call.sql.startsWith(u"SET "_s))
                out << call.sql;
        }
        return out;
    }

    // Null until connect() has run, since the scripted connection's constructor fills it in. The
    // fixture never deletes it.
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(ViewWindowTest, AnExistingViewShowsItsColumnsAndComments)
{
    TfrmView* w = open(connect(), u"v"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"VIEW - Sales.dbo.v @ srv.Sales"_s);
    EXPECT_EQ(tabs(w), (QStringList{u"定義情報"_s, u"ソース"_s, u"データ"_s, u"実行計画"_s, u"権限"_s, u"依存関係"_s}));
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabDefine);
    // The names of an existing view are fixed; the same panel is enabled for a new one.
    EXPECT_FALSE(w->pnlName->isEnabled());
    EXPECT_EQ(w->txtComment->text(), u"注文ビュー"_s);
    // Row 0 is the heading, so the view's first column is row 1 and "name" is row 2 in every grid
    // call of these tests.
    EXPECT_EQ(w->grdColumn->Rows(0), (QStringList{u"項目名"_s, u"型"_s, u"長さ"_s, u"必須"_s, u"省略時値"_s, u"コメント"_s}));
    EXPECT_EQ(w->grdColumn->Rows(1), (QStringList{u"id"_s, u"int"_s, QString(), u"1"_s, u"IDENTITY(100, 5)"_s, QString()}));
    EXPECT_EQ(w->grdColumn->Rows(2), (QStringList{u"name"_s, u"nvarchar"_s, u"50"_s, QString(), QString(), u"氏名"_s}));
    EXPECT_EQ(w->grdColumn->Rows(3), (QStringList{u"total"_s, u"numeric"_s, u"10,2"_s, QString(), QString(), u"金額"_s}));
    EXPECT_EQ(w->grdColumn->GetEditStyles(vgNotNull), geViewCheckBox);
    EXPECT_EQ(w->grdColumn->GetEditStyles(vgComment), geEllipsis);
    // Filling the grid and the comment box while loading must not count as an edit.
    EXPECT_FALSE(w->Modified());
    QStringList menu;
    for (QAction* a : w->mnuTool->actions())
        menu << (a->isSeparator() ? u"-"_s : a->objectName());
    EXPECT_EQ(menu, (QStringList{u"actCompile"_s, u"actDelete"_s, u"actDataGenerate"_s, u"-"_s, u"actPrint"_s,
                                 u"actSave"_s}));

    // Only the comment column takes text.
    w->grdColumnSelectCell(vgName, 1);
    // The selection handler takes column then row and switches editing for the whole grid, so it
    // has to run on each move between cells.
    EXPECT_FALSE(w->grdColumn->Options().testFlag(goEditing));
    w->grdColumnSelectCell(vgComment, 1);
    EXPECT_TRUE(w->grdColumn->Options().testFlag(goEditing));

    w->resize(900, 400);
    w->show();
    // Two rounds, so that work posted while the first one handles the show and resize is also done
    // before the widths are measured.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QString shot = QDir::temp().filePath(u"view-define-page.png"_s);
    EXPECT_TRUE(w->grab().save(shot));
    // Adds up the columns before the comment, which is the last one. With a viewport of 860 and
    // 500 taken by the others, the comment column must be 860 - 500 - 24 = 336 wide.
    int others = 0;
    for (int c = 0; c < vgComment; ++c)
        others += w->grdColumn->columnWidth(c);
    EXPECT_EQ(w->grdColumn->columnWidth(vgComment), w->grdColumn->viewport()->width() - others - 24)
        << "the comment column takes the rest";
}

TEST_F(ViewWindowTest, OnAzureTheDatabaseAndCommentsAreReadOnly)
{
    TfrmView* w = open(connect(true), u"v"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->cmbDatabase->isEnabled());
    EXPECT_FALSE(w->txtComment->isEnabled());
    // The same cell is editable on an ordinary server, so the refusal comes from the edition and
    // not from the column.
    w->grdColumnSelectCell(vgComment, 1);
    EXPECT_FALSE(w->grdColumn->Options().testFlag(goEditing));
}

// The comment cell's "…" opens the text dialog, modal: it takes the focus from the cell,
// closing the cell's editor while the button's click is being handled.
TEST_F(ViewWindowTest, TheCommentCellsButtonOpensTheTextDialogAndTheWindowRunsOn)
{
    // A guarded pointer, because the dialog runs its own event loop and the window could be
    // destroyed before the helper is back.
    QPointer<TfrmView> w = open(connect(), u"v"_s);
    ASSERT_NE(w, nullptr);
    // The window has to be the active one for the dialog to take the focus away from its cell
    // editor.
    main->mdiArea()->setActiveSubWindow(w->subWindow());
    // Row 2 is the column "name". The text handed back is its original comment, not the one
    // confirmed in the dialog.
    EXPECT_EQ(cancelThenConfirmMemoCell(w, *w->grdColumn, vgComment, 2, u"顧客名"_s), u"氏名"_s);
}

TEST_F(ViewWindowTest, ClearingAColumnCommentDropsItAlone)
{
    const QString drop =
        u"EXEC sp_dropextendedproperty N'MS_Description', N'schema', N'dbo', N'view', N'v', N'column', N'name'"_s;
    TfrmView* w = open(connect(false, {sqlEntry(drop)}), u"v"_s);
    ASSERT_NE(w, nullptr);
    // Row 2 is emptied and must be dropped. Row 3 gets blanks only, and the single expected
    // statement shows that blanks lead to no DDL for that column.
    w->grdColumn->SetEditText(vgComment, 2, QString());
    w->grdColumn->SetEditText(vgComment, 3, u"   "_s);
    ASSERT_TRUE(w->Modified());
    // Taken after the edits and right before the compile, so only the compile's own statements are
    // compared.
    const std::size_t calls = script->calls().size();
    w->actCompile->trigger();
    EXPECT_EQ(ddlSince(calls), QStringList{drop});
    EXPECT_FALSE(w->Modified()) << "reloaded";
}

TEST_F(ViewWindowTest, TheSourceCompileRecreatesTriggersAndPermissionsAllOrNothing)
{
    const QString text = u"CREATE VIEW dbo.v AS\r\nSELECT id, name, total, 1 AS x FROM dbo.Orders"_s;
    // Scripts the four statements a full re-creation sends, so each one succeeds and the run can
    // reach its commit.
    TfrmObject* owner = connect(false, {sqlEntry(kDropVar), sqlEntry(text), sqlEntry(kTrigger), sqlEntry(kGrant)});
    TfrmView* w = open(owner, u"v"_s, omSource);
    ASSERT_NE(w, nullptr);
    // The page shows the stored text under a use and go heading. The text set below has no such
    // heading, and the compile accepts it as well.
    EXPECT_TRUE(w->fraMemo->txtSQL->text().startsWith(u"use [Sales]\r\ngo\r\ncreate view dbo.v as select id"_s))
        << w->fraMemo->txtSQL->text().toStdString();
    EXPECT_TRUE(w->actCompile->isEnabled()) << "the source page compiles unmodified";
    w->fraMemo->txtSQL->setText(text);
    const std::size_t calls = script->calls().size();
    const qsizetype events = script->events().size();
    w->actCompile->trigger();
    // The order matters: the old view must go before its name can be created again, and SQL Server
    // discards a view's triggers and permissions with it, so both are put back once the new view
    // exists.
    EXPECT_EQ(ddlSince(calls), (QStringList{kDropVar, text, kTrigger, kGrant}));
    // The transaction must open before the drop, otherwise a later failure could not bring the old
    // view back. The commit is only looked for, not placed, so other events may lie between.
    EXPECT_EQ(script->events().mid(events).value(0), u"begin"_s);
    EXPECT_TRUE(script->events().mid(events).contains(u"commit"_s));
}

TEST_F(ViewWindowTest, AFailingCreateLeavesTheViewItsTriggerAndPermission)
{
    const QString text = u"CREATE VIEW dbo.v AS SELECT nothing FROM nowhere"_s;
    // The entry answers the CREATE with a server error, while the drop before it succeeds. That is
    // the moment when the old view is gone and the new one does not exist.
    QJsonObject failing = sqlEntry(text);
    failing.insert(u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s},
                                           {u"message"_s, u"Invalid object name 'nowhere'."_s}, {u"line"_s, 1}});
    TfrmView* w = open(connect(false, {sqlEntry(kDropVar), failing}), u"v"_s, omSource);
    ASSERT_NE(w, nullptr);
    w->fraMemo->txtSQL->setText(text);
    const std::size_t calls = script->calls().size();
    const qsizetype events = script->events().size();
    // Must be started before the compile: trigger() does not return while the log waits to be
    // closed.
    closeLogWhenDone();
    w->actCompile->trigger();
    EXPECT_EQ(ddlSince(calls), (QStringList{kDropVar, text})) << "nothing after the failure";
    // The whole list is compared, so a commit anywhere would fail the test. SQL Server's DDL is
    // transactional, and the rollback restores the dropped view together with its trigger and
    // permission.
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"rollback"_s}));
    // The window stays modified and keeps the typed text, so the user can correct it and compile
    // again.
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->fraMemo->txtSQL->text(), text);
}

TEST_F(ViewWindowTest, ATriggerThatCannotBeScriptedStopsTheSourceCompile)
{
    // Registering type 57 again replaces the writer from SetUp, so trV, which that one could
    // script, now fails.
    ScriptWriters().add(57, [](Connection&, const ScriptRequest&, const ScriptEnv&, ScriptSink&) {
        return ScriptWriteResult::failed(u"no writer"_s);
    });
    TfrmView* w = open(connect(), u"v"_s, omSource);
    ASSERT_NE(w, nullptr);
    w->fraMemo->txtSQL->setText(u"CREATE VIEW dbo.v AS SELECT 1 AS x"_s);
    const std::size_t calls = script->calls().size();
    QString told;
    // The answer is arranged before the trigger because the message box blocks until it is closed;
    // told then receives its text.
    answer(IDOK, &told);
    w->actCompile->trigger();
    EXPECT_EQ(told, u"dbo.trV のスクリプトを作成できないため、ビューを再作成できません。"_s);
    // Trigger scripts are gathered before any DDL is sent. Found out after the drop, the same
    // failure would come when the trigger's source is already gone.
    EXPECT_TRUE(ddlSince(calls).isEmpty());
    EXPECT_TRUE(w->Modified());
}

TEST_F(ViewWindowTest, ANewViewIsItsTextWhichFollowsItsNames)
{
    TfrmView* w = open(connect(), QString());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"VIEW - 新規"_s);
    // The other pages read an object that exists on the server, so a new view has the source page
    // alone.
    EXPECT_EQ(tabs(w), QStringList{u"ソース"_s});
    EXPECT_EQ(w->pagObject->currentWidget(), w->tabSource);
    EXPECT_TRUE(w->pnlName->isEnabled());

    // Save, change and exit stand for one visit to the field. Save must come before the change, as
    // it keeps the old value that the exit handler looks for in the text.
    w->txtName->Save();
    w->txtName->setText(u"nv"_s);
    w->txtNameExit(w->txtName);
    EXPECT_EQ(w->fraMemo->txtSQL->text(), u"CREATE VIEW [dbo].[nv] AS\r\nSELECT"_s);

    // The old name now stands on two lines, a comment and the CREATE, to show which of them the
    // renaming touches.
    w->fraMemo->txtSQL->setText(u"-- [dbo].[nv]\r\nCREATE VIEW [dbo].[nv] AS\r\nSELECT 1 AS a"_s);
    w->cmbSchema->Save();
    w->cmbSchema->setEditText(u"hr"_s);
    w->txtNameExit(w->cmbSchema);
    w->txtName->Save();
    w->txtName->setText(u"orders"_s);
    w->txtNameExit(w->txtName);
    // Leaving the schema turns line one into [hr].[nv]; leaving the name then looks for [hr].[nv]
    // and makes it [hr].[orders]. The CREATE line still reads [dbo].[nv], as each step changes
    // only the first line that matches.
    EXPECT_EQ(w->fraMemo->txtSQL->text(), u"-- [hr].[orders]\r\nCREATE VIEW [dbo].[nv] AS\r\nSELECT 1 AS a"_s)
        << "the first line holding the old name is the one renamed";

    w->cmbDatabase->Save();
    w->cmbDatabase->setEditText(u"Archive"_s);
    w->txtNameExit(w->cmbDatabase);
    EXPECT_EQ(w->fraMemo->txtSQL->text(), u"-- [hr].[orders]\r\nCREATE VIEW [dbo].[nv] AS\r\nSELECT 1 AS a"_s)
        << "the database is no part of the text";
}

namespace {

// The select without conditions. Its 1000 has to agree with the DefTopRecord set in the fixture
// below, and its columns with those in the view's fixture.
const QString kViewSelect = u"select top 1000 [id], [name], [total] from [Sales].[dbo].[v]"_s;

// Like sqlEntry but with named columns; each row lists its values in the order of columns.
QJsonObject rowsEntry(const QString& sql, const QStringList& columns, const QJsonArray& rows)
{
    return QJsonObject{{u"sql"_s, sql}, {u"columns"_s, fixtureColumns(columns)}, {u"rows"_s, rows}};
}

// The server's estimated plan of a one-operator statement, as the plan frame reads it.
QJsonObject constantPlan(const QString& statement)
{
    QFile f(QStringLiteral(QV_SOURCE_DIR) + u"/tests/sqleditor/fixtures/showplan-all.json"_s);
    // An EXPECT, because the fatal ASSERT macros only work in functions that return void.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject plan = QJsonDocument::fromJson(f.readAll()).object().value(u"constant"_s).toObject();
    QJsonArray rows = plan.value(u"rows"_s).toArray();
    // Qt's JSON values are copies, so a changed cell has to be written back level by level: into
    // the row, the rows, then the plan.
    QJsonArray first = rows.at(0).toArray();
    first[0] = statement;
    rows[0] = first;
    plan.insert(u"rows"_s, rows);
    // The statement is both the text sent to the server and the first cell of the plan's first
    // row, so the two are kept equal.
    plan.insert(u"sql"_s, statement);
    return plan;
}

class ViewDataPageTest : public ViewWindowTest {
protected:
    void SetUp() override
    {
        // The base runs first, since it prepares the window and the options these settings add to.
        ViewWindowTest::SetUp();
        Option.DefTopRecord = 1000;
        Option.ShowWhereGrid = true;
        Option.WhereAutoQuote = true;
    }
    QStringList selectsSince(std::size_t from) const
    {
        QStringList out;
        // Counts only row loads: catalog reads start differently, and the comparison is
        // case-sensitive.
        for (std::size_t i = from; i < script->calls().size(); ++i)
            if (script->calls()[i].queryId.isEmpty() && script->calls()[i].sql.startsWith(u"select top"_s))
                out << script->calls()[i].sql;
        return out;
    }
};

} // namespace

TEST_F(ViewDataPageTest, ShowsRowsAndQuotesConditionsAtTheNextLoad)
{
    // Copying and loading differ in one place only: x here, 'x' in the statement below. The
    // numbers for [total] stay unquoted in both.
    const QString typed = kViewSelect + u" where [name] = x AND [total] between 1 and 9  order by [total] desc"_s;
    const QString quoted = kViewSelect + u" where [name] = 'x' AND [total] between 1 and 9  order by [total] desc"_s;
    const QStringList columns{u"id"_s, u"name"_s, u"total"_s};
    // The lone row of the second entry is appended with <<, because braces around a single
    // QJsonArray can copy that array instead of nesting it as a row.
    TfrmObject* owner = connect(false, {rowsEntry(kViewSelect, columns,
                                                  {QJsonArray{1, u"山田"_s, 10}, QJsonArray{2, u"佐藤"_s, 20}}),
                                        rowsEntry(quoted, columns, QJsonArray() << QJsonArray{1, u"x"_s, 5})});
    TfrmView* w = open(owner, u"v"_s, omData);
    ASSERT_NE(w, nullptr);
    w->resize(900, 600);
    w->show();
    QCoreApplication::processEvents();
    TTableDataPage* page = w->DataPage;
    ASSERT_EQ(w->pagObject->currentWidget(), w->tabData);
    EXPECT_TRUE(page->fraData->qryData.isOpen());
    // Opening in data mode loads the rows at once, without a click on the run button.
    EXPECT_EQ(page->fraData->qryData.loadedCount(), 2);
    EXPECT_EQ(page->fraData->TableName(), u"dbo.v"_s);
    EXPECT_EQ(page->fraData->DBName(), u"srv.Sales"_s);
    EXPECT_EQ(page->DataHostKind(), TDataHostKind::View);
    // Fields count from 0, so field 1 is "name", which is row 2 in the column grid.
    EXPECT_EQ(page->FieldComment(1), u"氏名"_s) << "comments from the column grid";
    EXPECT_FALSE(page->pnlWhereTmp->isVisibleTo(page)) << "a view has no history period";
    EXPECT_TRUE(page->btnWhere->isChecked());
    EXPECT_FALSE(w->Modified());
    // A heading and one row for each of the three columns; cells are addressed column first, then
    // row.
    ASSERT_EQ(page->grdWhere->RowCount(), 4);
    EXPECT_EQ(page->grdWhere->Cells(0, 3), u"total"_s);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir::temp().filePath(u"view-data-page.png"_s)));

    // Row 2 is "name" and row 3 is "total". Column 1 holds the value to equal, columns 3 and 4 the
    // bounds of the between, and column 6 the sort.
    page->grdWhere->setCells(1, 2, u"x"_s);
    page->grdWhere->setCells(3, 3, u"1"_s);
    page->grdWhere->setCells(4, 3, u"9"_s);
    page->grdWhere->setCells(6, 3, u"desc"_s);
    QString told;
    answer(IDOK, &told);
    page->btnExecSQL->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), typed) << "quoting waits for the next load";
    EXPECT_EQ(told, u"指定した条件のSELECT文を、\nクリップボードに出力しました。"_s);
    // The sort cell is completed with its position, so the only sorted column becomes "1 desc".
    EXPECT_EQ(page->grdWhere->Cells(6, 3), u"1 desc"_s);

    std::size_t calls = script->calls().size();
    page->btnExec->click();
    EXPECT_EQ(selectsSince(calls), QStringList{quoted});
    // The quotes are written back into the grid, so the panel shows the condition that really ran.
    EXPECT_EQ(page->grdWhere->Cells(1, 2), u"'x'"_s);
    EXPECT_EQ(page->fraData->qryData.loadedCount(), 1);

    // A row count that is no number of at least 1: told, the box focused, nothing run.
    page->txtRecord->setText(u"0"_s);
    // The mark is taken again, otherwise the load above would be counted as run with the refused
    // row count.
    calls = script->calls().size();
    told.clear();
    answer(IDOK, &told);
    page->btnExec->click();
    EXPECT_EQ(told, u"表示件数には1以上の整数を入力して下さい。"_s);
    EXPECT_TRUE(selectsSince(calls).isEmpty());
    EXPECT_EQ(page->focusWidget(), page->txtRecord);

    // The close question leaves the rows shown (another window may still keep the close from
    // happening); the window's close closes the data query (its widths are written then) and
    // lets the grids go.
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_TRUE(page->fraData->qryData.isOpen());
    w->subWindow()->close();
    EXPECT_FALSE(page->fraData->qryData.isOpen());
    EXPECT_EQ(page->fraData->grdData1->dataSet(), nullptr);
}

TEST_F(ViewDataPageTest, ThePlanPageExplainsTheSameSelectUnderTheSamePanel)
{
    // The condition part ends in a blank, which is also why two blanks stand before "order by" in
    // the other test. The text must match the scripted statement exactly.
    const QString select = kViewSelect + u" where [id] = 2 "_s;
    // The plan is asked for by switching showplan_all on, sending the select and switching it off
    // again, so both SET statements need an answer too.
    TfrmObject* owner = connect(false, {rowsEntry(kViewSelect, {u"id"_s, u"name"_s, u"total"_s}, {}),
                                        QJsonObject{{u"sql"_s, u"set showplan_all on"_s}},
                                        QJsonObject{{u"sql"_s, u"set showplan_all off"_s}},
                                        constantPlan(u"select 1"_s), constantPlan(select)});
    TfrmView* w = open(owner, u"v"_s, omData);
    ASSERT_NE(w, nullptr);
    TTableDataPage* page = w->DataPage;
    page->grdWhere->setCells(1, 1, u"2"_s);
    page->chkIncNull->setChecked(true);
    page->txtRecord->setText(u"1000"_s);

    ASSERT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabExplan)));
    // There is one condition panel, moved between the pages rather than duplicated, which is why
    // conditions typed on one page hold on the other.
    EXPECT_EQ(page->pnlWhere->parentWidget(), w->splExplan);
    EXPECT_EQ(w->fraExplan->SQL(), select + u"\r\n"_s) << "the frame ends each line in CR LF";
    EXPECT_FALSE(w->fraExplan->PlanLines().isEmpty());
    EXPECT_FALSE(w->Modified());

    // Passing through the definition page, which has no condition panel, checks that the panel and
    // its entries survive until the data page takes it back.
    ASSERT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabDefine)));
    ASSERT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabData)));
    EXPECT_EQ(page->pnlWhere->parentWidget(), page->splWhere);
    EXPECT_EQ(page->grdWhere->Cells(1, 1), u"2"_s);
    EXPECT_TRUE(page->chkIncNull->isChecked());
}

} // namespace fview_test
