// The report commands on the program's own road: definitions in the definition folder, a
// connection window on a scripted session, its menus and the main window's, the dialogs
// answered, and the workbooks read back by openpyxl. Tags 0, 1 and 2, Esc, the objects
// that vanish or fail, the folder remembered, and the table and view windows' items.
#include "controls/qvcomctrls.h"
#include "controls/rdata_export.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "datatools/datatoolsinstall.h"
#include "datatools/reportcmd.h"
#include "datatools/xlsdef_sql.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/tables/ftable.h"
#include "objects/tables/fview.h"
#include "objects/tables/fview_report_sql.h"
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
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>

#include <map>

namespace reportcmd_test {

using namespace Qt::StringLiterals;

namespace {

// The image numbers given to the list rows. connect() knows a type text for just these three, and
// its at() throws for another number.
constexpr int kTable = 45;
constexpr int kView = 47;
constexpr int kProcedure = 51;

// The statements a table report reads for a table of one column named after it.
QJsonArray tableAnswers(const QString& schema, const QString& name, int id)
{
    // The first questions are asked by schema and name, the later ones by the id that
    // table.qryTable returned. Each table in a test therefore needs its own id, or the column
    // answers of two tables would have the same parameters.
    const QJsonArray owner{schema, name};
    const QJsonValue null;
    return {fixtureEntry(u"table.qryTable"_s, owner, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s},
                         {QJsonArray{id, null, null, null}}),
            fixtureEntry(u"storage.qryDataSpace"_s, owner, {u"type"_s}, {QJsonArray{u"FG"_s}}),
            fixtureEntry(u"storage.qryFileGroup"_s, owner, {u""_s}, {QJsonArray{u"PRIMARY"_s}}),
            fixtureEntry(u"table.qryTemporal"_s, {id},
                         {u"temporal_type"_s, u"schema_name"_s, u"history_table_Name"_s, u"start_time"_s,
                          u"start_time_desc"_s, u"start_time_hidden"_s, u"end_time"_s, u"end_time_desc"_s,
                          u"end_time_hidden"_s},
                         {QJsonArray{0, null, null, null, null, null, null, null, null}}),
            fixtureEntry(u"table.sp_pkeys"_s, owner, {u"q"_s, u"o"_s, u"t"_s, u"COLUMN_NAME"_s}, {}),
            fixtureEntry(u"table.qryColumn"_s, {id},
                         {u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"CHARACTER_OCTET_LENGTH"_s, u"NUMERIC_PRECISION"_s,
                          u"NUMERIC_SCALE"_s, u"CHARACTER_MAXIMUM_LENGTH"_s, u"IS_NULLABLE"_s, u"COLUMN_DEFAULT"_s,
                          u"comment"_s, u"isIdentity"_s, u"isPrimary"_s, u"scale"_s, u"collation"_s,
                          u"masking_function"_s},
                         {QJsonArray{u"col_"_s + name, u"int"_s, 0, 10, 0, 0, u"N"_s, null, null, 0, u"N"_s, 0,
                                     null, null}})};
}

// An entry with an error in place of columns and rows. It is tied to a statement id and its
// parameters, so one table can fail while the same statement succeeds for the others.
QJsonObject serverError(const QString& id, const QJsonArray& params, const QString& message)
{
    return QJsonObject{{u"id"_s, id},
                       {u"params"_s, params},
                       {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s},
                                                {u"message"_s, message}, {u"line"_s, 1}}}};
}

// The statements of a fixture file, ready to be mixed with others in connect(). A file that cannot
// be opened gives an empty array.
QJsonArray fileStatements(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray();
}

// A row for connect() to add to the object list. Both defaults suit the common case, so {name}
// alone is a table in dbo.
struct Listed {
    QString name;
    int image = kTable;
    QString schema = u"dbo"_s;
};

// Sets up the report commands with real definition files, while the dialogs and the database
// session are replaced. A test normally connects, sets saveAnswer or folderAnswer, triggers a menu
// item, and then looks at the messages, the files, the remaining selection and Option.ExcelDir.
class ReportCommandTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        ClearObjectOpeners();
        InstallTableWindow();
        InstallViewWindow();
        // The kind and the output type together decide the tag the menu item gets: OBJECT gives 0,
        // a table or view definition gives 1 with output type 0 (a file per object) and 2 with
        // output type 1 (a sheet per object).
        define(u"一覧"_s, u"OBJECT"_s, 0, {{u"OBJECTTYPE"_s, 1, 1}}, {{u"OBJECTNAME"_s, 1, 1}});
        define(u"表ファイル"_s, u"TABLE"_s, 0, {{u"TABLENAME"_s, 1, 1}}, {{u"COLUMNNAME"_s, 1, 1}});
        define(u"表シート"_s, u"TABLE"_s, 1, {{u"TABLENAME"_s, 1, 1}}, {{u"COLUMNNAME"_s, 1, 1}});
        define(u"ビュー"_s, u"VIEW"_s, 1, {{u"VIEWNAME"_s, 1, 1}}, {{u"COLUMNNAME"_s, 1, 1}});
        // QFile does not create missing folders, so the folder has to exist before the broken file
        // is written by hand.
        QDir().mkpath(ReportDefinitionFolder());
        QFile broken(reportDefinitionPath(u"壊れた"_s));
        broken.open(QIODevice::WriteOnly);
        // The markup stops inside the first tag, so this file cannot be parsed. It still counts as
        // a definition by its name and appears in the menus.
        broken.write("<QVDOC");
        broken.close();
        // Comes after the definitions are written, since the report menus are made from those
        // files.
        InstallReports(*main);
        // A recognisable start value: tests look for it in the suggested paths, and later check
        // whether a run replaced it or left it alone.
        Option.ExcelDir = out.path() + u"/start/"_s;
        // The answer is read when the dialog would open, so a test can set it at any time before
        // the click. The suggested path is recorded even when the answer is a cancel.
        SetExportPrompts({[this](QWidget*, const QString& suggested) -> std::optional<QString> {
                              suggestions << suggested;
                              return saveAnswer;
                          },
                          {}});
        // Works like the save prompt, but for the command that writes a file per object, which
        // asks for a folder.
        SetReportFolderAsker([this](QWidget*, const QString& start) -> std::optional<QString> {
            folderStarts << start;
            return folderAnswer;
        });
    }
    // These hooks are not owned by the fixture, and the two prompt lambdas capture it. They must
    // be cleared before it goes away, or a later test could call into a destroyed object.
    void TearDown() override
    {
        TfrmObject::SetReportCommand({});
        TfrmTable::SetReportHooks({});
        TfrmView::SetReportHooks({});
        SetViewReportWriter({});
        SetReportFolderAsker({});
        SetExportPrompts({});
        ClearObjectOpeners();
        WindowTest::TearDown();
    }
    // Writes a definition with one body row that starts at row 3. With the items placed at 1, 1,
    // the header value lands in A1 and the first column name in A3, the cells the tests read back.
    static void define(const QString& name, const QString& type, int outputType, const QList<ReportItem>& header,
                       const QList<ReportItem>& body)
    {
        ReportDefinition def;
        def.type = type;
        def.outputType = outputType;
        def.bodyTop = 3;
        def.bodyCount = 1;
        def.header = header;
        def.body = body;
        writeReportDefinition(name, def);
    }
    // Opens an object list on a scripted session and fills it with the given rows, all selected.
    // Returns null if the window could not be made, which the tests assert against before using
    // it.
    TfrmObject* connect(const QJsonArray& answers, const QList<Listed>& listed)
    {
        QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
        QJsonArray statements{QJsonObject{{u"sql"_s, u"select serverproperty('Edition')"_s},
                                          {u"columns"_s, fixtureColumns({u""_s})},
                                          {u"rows"_s, QJsonArray{QJsonArray{u"Developer Edition"_s}}}},
                              QJsonObject{{u"sql"_s, UserListSql(ServerKind{13, false, 13}, u"Sales"_s, false)},
                                          {u"columns"_s, fixtureColumns({u"name"_s})},
                                          {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s}}}}};
        // The test's own answers go in before those of the shared fixture files, so where two
        // entries fit the same question the test's entry comes first.
        for (const QJsonValue& v : answers)
            statements << v;
        for (const QJsonValue& v : fileStatements(testDataDir() + u"/objects/tables/fixtures/view.json"_s))
            statements << v;
        for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
            statements << v;
        // Replaces the fixture's own statement list, whose entries were already copied to the end
        // of the new one.
        fixture.insert(u"statements"_s, statements);
        TfrmObject* list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                              std::make_unique<ScriptedConnection>(fixture, script));
        if (!list)
            return nullptr;
        // Filling and selecting the rows would otherwise send selection signals to the window for
        // each row. The rows are only test data, so the window need not react to them.
        const QSignalBlocker quiet(list->lstObject());
        list->lstObject()->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}});
        const std::map<int, QString> types{{kTable, u"TABLE"_s}, {kView, u"VIEW"_s}, {kProcedure, u"PROCEDURE"_s}};
        for (const Listed& l : listed) {
            list->lstObject()->addItem(TqvListItem{l.name, {u"Sales"_s, l.schema, types.at(l.image)}, l.image});
            // The row just added is the last one, hence count() - 1. Selecting row by row keeps
            // the earlier ones selected as well.
            list->lstObject()->setSelected(list->lstObject()->count() - 1, true);
        }
        return list;
    }
    // Finds an action by its exact caption, and gives null if the menu has none.
    static QAction* item(const QMenu* menu, const QString& caption)
    {
        for (QAction* a : menu->actions()) {
            if (a->text() == caption)
                return a;
        }
        return nullptr;
    }
    // The names a run has left selected. An empty list means that every item was handled, or that
    // nothing was selected to begin with.
    static QStringList selectedNames(TfrmObject* list)
    {
        QStringList names;
        for (const int row : list->lstObject()->selectedRows())
            names << list->lstObject()->item(row).caption;
        return names;
    }
    // Reads the file with a Python script rather than with the workbook code that wrote it, so an
    // error shared by writing and reading cannot hide. Output that is not JSON gives an empty
    // object.
    static QJsonObject readReport(const QString& xlsx)
    {
        return QJsonDocument::fromJson(runPython(u"../platform/workbook/readback.py"_s, {xlsx})).object();
    }
    static QStringList sheetsOf(const QJsonObject& book)
    {
        QStringList sheets;
        for (const QJsonValue& v : book[u"sheets"_s].toArray())
            sheets << v.toString();
        return sheets;
    }
    static QString text(const QJsonObject& book, const QString& sheet, const QString& cell)
    {
        return cellOf(book, sheet, cell)[u"v"_s].toString();
    }

    // Holds whatever a test writes and is deleted with the fixture.
    QTemporaryDir out;
    // Null until connect() has built the ScriptedConnection, so a test may use it only after that.
    ScriptedBackEnd* script = nullptr;
    // Empty means the user cancelled the dialog. As this is the initial state, a test that sets no
    // answer tests the cancel.
    std::optional<QString> saveAnswer;
    std::optional<QString> folderAnswer;
    QStringList suggestions;
    QStringList folderStarts;
};

} // namespace

// Follows the definitions into four kinds of menu: the main window's, the object list's, a view
// window's and a table window's. The first two are refreshed by SetReportList, the view window
// keeps what it was given when it opened.
TEST_F(ReportCommandTest, MenusAreTaggedByKindAndFollowTheDefinitionsButAnOpenWindowKeepsItsItems)
{
    TfrmObject* list = connect(fileStatements(testDataDir() + u"/objects/tables/fixtures/table-compile.json"_s), {});
    ASSERT_NE(list, nullptr);
    // Collects the report items up to the first separator; what follows it belongs to other
    // commands. The map ignores the order of the items.
    const auto tags = [](const QMenu* menu) {
        std::map<QString, int> out;
        for (const QAction* a : menu->actions()) {
            if (a->isSeparator())
                break;
            out[a->text()] = a->data().toInt();
        }
        return out;
    };
    const std::map<QString, int> want{
        {u"一覧"_s, 0}, {u"表ファイル"_s, 1}, {u"表シート"_s, 2}, {u"ビュー"_s, 2}, {u"壊れた"_s, 0}};
    EXPECT_EQ(tags(main->mnuReportMenu()), want);
    EXPECT_EQ(tags(list->mnuReport()), want);

    TfrmView* view = TfrmView::Create(*list, u"Sales"_s, u"dbo"_s, u"v"_s, omDefine);
    ASSERT_NE(view, nullptr);
    // Window menus mix report items with others, so the reportItem property picks them out here. A
    // disabled item is marked in its text, which lets one comparison cover both caption and state.
    const auto reportItems = [](const QMenu* menu) {
        QStringList out;
        for (const QAction* a : menu->actions()) {
            if (a->property("reportItem").toBool())
                out << a->text() + (a->isEnabled() ? u""_s : u" (off)"_s);
        }
        return out;
    };
    // Of the five definitions just one has the type VIEW, so a view window offers a single item.
    EXPECT_EQ(reportItems(view->mnuTool), QStringList{u"ビュー"_s}) << "a broken definition is passed over quietly";

    // Output type 0 gives this view definition the tag 1, unlike the first view definition, which
    // has 2.
    define(u"追加ビュー"_s, u"VIEW"_s, 0, {{u"VIEWNAME"_s, 1, 1}}, {});
    main->SetReportList();   // what the definition editor does when it closes
    EXPECT_EQ(item(main->mnuReportMenu(), u"追加ビュー"_s)->data().toInt(), 1);
    ASSERT_NE(item(list->mnuReport(), u"追加ビュー"_s), nullptr);
    EXPECT_EQ(item(list->mnuReport(), u"追加ビュー"_s)->data().toInt(), 1);
    EXPECT_EQ(reportItems(view->popOutput), QStringList{u"ビュー"_s}) << "an open window keeps its items";

    TfrmTable* table = TfrmTable::Create(*list, u"Sales"_s, u"dbo"_s, u"Items"_s, omDefine);
    ASSERT_NE(table, nullptr);
    const QStringList byName = reportItems(table->mnuTool);
    ASSERT_EQ(byName.size(), 2);
    // The order is checked by comparing the two captions, and the set below checks which ones they
    // are.
    EXPECT_GT(byName[0], byName[1]) << "last name first";
    EXPECT_EQ(QSet<QString>(byName.begin(), byName.end()), (QSet<QString>{u"表ファイル"_s, u"表シート"_s}));
    // A table without a name is a new one that does not exist in the database yet. Its items are
    // disabled in the tool menu but stay enabled in the output menu.
    TfrmTable* fresh = TfrmTable::Create(*list, u"Sales"_s, u"dbo"_s, QString(), omDefine);
    ASSERT_NE(fresh, nullptr);
    for (const QString& s : reportItems(fresh->mnuTool))
        EXPECT_TRUE(s.endsWith(u" (off)"_s)) << s.toStdString();
    for (const QString& s : reportItems(fresh->popOutput))
        EXPECT_FALSE(s.endsWith(u" (off)"_s)) << s.toStdString();
}

// Six rows take every path of the run: two tables of the same name in different schemas, one
// ordinary table, one that fails, one that is missing, and a procedure that is passed over.
TEST_F(ReportCommandTest, AFilePerTableNamedAfterItWithTheVanishedToldAndTheFailedListed)
{
    QJsonArray answers;
    for (const QJsonValue& v : tableAnswers(u"dbo"_s, u"Items"_s, 301))
        answers << v;
    for (const QJsonValue& v : tableAnswers(u"dbo"_s, u"Orders"_s, 302))
        answers << v;
    for (const QJsonValue& v : tableAnswers(u"sales"_s, u"Items"_s, 303))
        answers << v;
    for (const QJsonValue& v : tableAnswers(u"dbo"_s, u"Broken"_s, 304))
        answers << v;
    // Placed at the front because the list also holds a good answer for id 304 from tableAnswers;
    // the error has to be found before it.
    answers.insert(0, serverError(u"table.qryColumn"_s, {304}, u"SELECT permission denied"_s));
    // No rows for table.qryTable means there is no such table, which is a different outcome from a
    // server error.
    answers << fixtureEntry(u"table.qryTable"_s, {u"dbo"_s, u"Gone"_s}, {u"id"_s}, {});
    TfrmObject* list = connect(answers, {{u"Items"_s}, {u"Gone"_s}, {u"Orders"_s}, {u"p"_s, kProcedure},
                                         {u"Broken"_s}, {u"Items"_s, kTable, u"sales"_s}});
    ASSERT_NE(list, nullptr);
    folderAnswer = out.path() + u"/files"_s;   // no "/" at its end
    QDir().mkpath(*folderAnswer);
    MsgBoxRecorder boxes;
    item(list->mnuReport(), u"表ファイル"_s)->trigger();

    EXPECT_EQ(folderStarts, QStringList{out.path() + u"/start/"_s});
    // The file name has no schema in it, so sales.Items would overwrite dbo.Items. The second one
    // gets 01 added instead. Neither the failed nor the missing table leaves a file behind.
    EXPECT_EQ(QDir(*folderAnswer).entryList(QDir::Files, QDir::Name),
              (QStringList{u"Items.xlsx"_s, u"Items01.xlsx"_s, u"Orders.xlsx"_s}));
    const QJsonObject second = readReport(*folderAnswer + u"/Items01.xlsx"_s);
    EXPECT_EQ(text(second, sheetsOf(second).first(), u"A3"_s), u"col_Items"_s);
    // The missing table is reported on its own during the run, the failed one in the completion
    // message at the end. The check is fatal because both boxes are indexed below.
    ASSERT_EQ(boxes.boxes().size(), 2u) << boxes.texts().join(u'\n').toStdString();
    EXPECT_EQ(boxes.texts()[0], u"オブジェクトが見つからないか、参照できませんでした。"_s);
    EXPECT_EQ(boxes.texts()[1], u"表ファイル の出力が完了しました。\n\n出力できなかったオブジェクト:\n"
                                u"Sales.dbo.Broken: SELECT permission denied"_s);
    EXPECT_EQ(boxes.boxes()[1].icon, QMessageBox::Warning);
    EXPECT_TRUE(selectedNames(list).isEmpty()) << "every handled item is deselected, the procedure too";
    // The folder was answered without a slash and is remembered with one, so it can be put in
    // front of a file name as it is.
    EXPECT_EQ(Option.ExcelDir, *folderAnswer + u'/');
}

// Runs the cancel through a real key event. Esc arrives while t1 is being written, but it takes
// effect between items, so t1 is finished and t2 is not begun.
TEST_F(ReportCommandTest, EscBeforeTheSecondItemEndsTheRunWithOneFile)
{
    QJsonArray answers;
    // The last digit of the name is added to 400, so the ids are 401, 402 and 403.
    for (const QString& name : {u"t1"_s, u"t2"_s, u"t3"_s}) {
        for (const QJsonValue& v : tableAnswers(u"dbo"_s, name, 400 + name.back().digitValue()))
            answers << v;
    }
    TfrmObject* list = connect(answers, {{u"t1"_s}, {u"t2"_s}, {u"t3"_s}});
    ASSERT_NE(list, nullptr);
    folderAnswer = out.path();
    bool pressed = false;
    // The first statement of the first table: Esc waits in the queue while it is written.
    script->setStatementDelay(std::chrono::microseconds(1));
    script->setSleeper([&](std::chrono::microseconds) {
        // exchange returns the old value: false on the first call, which presses Esc, and true on
        // later ones, which return at once. One key press is enough for the whole run.
        if (std::exchange(pressed, true))
            return;
        // Qt takes ownership of a posted event and deletes it, so it must come from new.
        QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        processPendingEvents();
    });
    MsgBoxRecorder boxes;
    item(list->mnuReport(), u"表ファイル"_s)->trigger();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{u"t1.xlsx"_s});
    EXPECT_EQ(selectedNames(list), (QStringList{u"t2"_s, u"t3"_s}));
    // A run ended by Esc closes with the same message as a full one, with no warning list, since
    // nothing failed.
    EXPECT_EQ(boxes.texts(), QStringList{u"表ファイル の出力が完了しました。"_s});
}

// The command is started from the main window's menu and works on the selection in the object list
// window.
TEST_F(ReportCommandTest, ASheetPerTableAndViewFromTheMainMenu)
{
    // Forty characters. Sales.dbo. takes ten of the 31 allowed in a sheet name, so the first 21
    // remain, up to and including the underscore after "of".
    const QString longName = u"Table_with_a_name_of_40_characters_long_"_s;
    QJsonArray answers = tableAnswers(u"dbo"_s, u"Items"_s, 301);
    for (const QJsonValue& v : tableAnswers(u"dbo"_s, longName, 302))
        answers << v;
    TfrmObject* list = connect(answers, {{u"Items"_s}, {u"p"_s, kProcedure}, {u"v"_s, kView}, {longName}});
    ASSERT_NE(list, nullptr);
    // Nothing in the test creates the sheets folder, so the run has to make it before saving.
    saveAnswer = out.filePath(u"sheets/book.xlsx"_s);
    MsgBoxRecorder boxes;
    item(main->mnuReportMenu(), u"表シート"_s)->trigger();

    // The suggestion is the remembered folder, the definition's name and the extension, as one
    // book holds many objects and no single one could name it.
    EXPECT_EQ(suggestions, QStringList{out.path() + u"/start/表シート.xlsx"_s});
    EXPECT_EQ(boxes.texts(), QStringList{u"表シート の出力が完了しました。"_s});
    const QJsonObject book = readReport(*saveAnswer);
    EXPECT_EQ(sheetsOf(book), (QStringList{u"Sales.dbo.Items"_s, u"Sales.dbo.v"_s, u"Sales.dbo.Table_with_a_name_of_"_s}))
        << "selection order, the procedure passed over, the form sheet gone, a long name cut to 31";
    EXPECT_EQ(text(book, u"Sales.dbo.Items"_s, u"A3"_s), u"col_Items"_s);
    EXPECT_EQ(text(book, u"Sales.dbo.v"_s, u"A3"_s), u"id"_s) << "a view's sheet holds what the definition asks of a view";
    EXPECT_TRUE(selectedNames(list).isEmpty());
    // The folder of the chosen file becomes the new start folder, again with a slash at its end.
    EXPECT_EQ(Option.ExcelDir, out.path() + u"/sheets/"_s);
}

// The save dialog is answered, yet no file appears and ExcelDir keeps its old value: the folder is
// remembered for a run that wrote something.
TEST_F(ReportCommandTest, ASheetPerObjectWithNeitherTableNorViewWritesNothing)
{
    TfrmObject* list = connect({}, {{u"p"_s, kProcedure}});
    ASSERT_NE(list, nullptr);
    saveAnswer = out.filePath(u"none.xlsx"_s);
    MsgBoxRecorder boxes;
    item(list->mnuReport(), u"表シート"_s)->trigger();
    EXPECT_FALSE(QFile::exists(*saveAnswer));
    EXPECT_EQ(boxes.texts(), QStringList{u"出力できるテーブル・ビューが選択されていません。"_s});
    EXPECT_EQ(Option.ExcelDir, out.path() + u"/start/"_s);
}

// The same command is clicked twice on the same selection. The cancelled click must show no
// message and leave both rows selected, or the second click would have nothing to list.
TEST_F(ReportCommandTest, TheObjectListGoesToTheChosenFileAndCancelDoesNothing)
{
    // Answers the date question for one object, by schema and name. Each listed object needs its
    // own entry.
    const auto dates = [](const QString& name) {
        return fixtureEntry(u"objlist.dates"_s, {u"dbo"_s, name}, {u"c"_s, u"m"_s},
                            {QJsonArray{u"2024/01/05"_s, u"2024/01/05"_s}});
    };
    TfrmObject* list = connect({dates(u"Items"_s), dates(u"v"_s)}, {{u"Items"_s}, {u"v"_s, kView}});
    ASSERT_NE(list, nullptr);
    MsgBoxRecorder boxes;
    item(list->mnuReport(), u"一覧"_s)->trigger();   // the save dialog is cancelled
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_EQ(selectedNames(list).size(), 2);

    saveAnswer = out.filePath(u"list.xlsx"_s);
    item(list->mnuReport(), u"一覧"_s)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"一覧 の出力が完了しました。"_s});
    // Objects are grouped into one sheet per kind, database and schema. The view's sheet comes
    // first although the table is first in the list.
    EXPECT_EQ(sheetsOf(readReport(*saveAnswer)), (QStringList{u"VIEW.Sales.dbo"_s, u"TABLE.Sales.dbo"_s}));
    EXPECT_EQ(Option.ExcelDir, out.path() + u'/');
}

// The file is well formed, unlike the broken one in SetUp, but its version is not accepted. The
// reason is shown to the user below the name of the report.
TEST_F(ReportCommandTest, ARefusedDefinitionIsShownAndNothingIsWritten)
{
    QFile refused(reportDefinitionPath(u"表ファイル"_s));
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    refused.write(R"(<QVDOC QVDOC-VERSION="3"><XLSDEF TYPE="TABLE" OUTPUTTYPE="1"/></QVDOC>)");
    refused.close();
    TfrmObject* list = connect({}, {{u"Items"_s}});
    ASSERT_NE(list, nullptr);
    // The answer is set so that a missing file cannot be explained by a cancelled dialog.
    saveAnswer = out.filePath(u"x.xlsx"_s);
    MsgBoxRecorder boxes;
    list->ReportClick(u"表ファイル"_s, 2);   // an item made before the file changed
    EXPECT_EQ(boxes.texts(), QStringList{u"レポート 表ファイル を作成できませんでした。\nこのバージョンのファイルには対応していません。"_s});
    EXPECT_FALSE(QFile::exists(*saveAnswer));
}

// The window's own command reports the one table it shows, so the suggested file has the table's
// name and not the definition's.
TEST_F(ReportCommandTest, ATableWindowWritesItsOwnReport)
{
    TfrmObject* list = connect(fileStatements(testDataDir() + u"/objects/tables/fixtures/table-compile.json"_s), {});
    ASSERT_NE(list, nullptr);
    TfrmTable* table = TfrmTable::Create(*list, u"Sales"_s, u"dbo"_s, u"Items"_s, omDefine);
    ASSERT_NE(table, nullptr);
    MsgBoxRecorder boxes;
    item(table->popOutput, u"表ファイル"_s)->trigger();   // cancelled
    EXPECT_TRUE(boxes.texts().isEmpty());

    saveAnswer = out.filePath(u"mine/items.xlsx"_s);
    item(table->popOutput, u"表シート"_s)->trigger();   // a window always writes one file
    // The last suggestion, because the cancelled click before has recorded one as well.
    EXPECT_EQ(suggestions.last(), out.path() + u"/start/Items.xlsx"_s);
    EXPECT_EQ(boxes.texts(), QStringList{u"ファイルが出力されました。"_s});
    const QJsonObject book = readReport(*saveAnswer);
    // A1 holds the header item TABLENAME, which shows that the definition was applied to this
    // window's table.
    EXPECT_EQ(text(book, sheetsOf(book).first(), u"A1"_s), u"Items"_s);
    EXPECT_EQ(Option.ExcelDir, out.path() + u"/mine/"_s);
}

} // namespace reportcmd_test
