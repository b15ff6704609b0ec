// The matrix window and its reads on a scripted connection: the pages' grids, nothing
// selected, Esc and a failing read, the session's database given back, and screenshots.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/rdata_export.h"
#include "core/qvsub_options.h"
#include "objects/common/defform_fakes_test.h"
#include "operations/fmatrix.h"
#include "operations/fmatrix_load.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"
#include "support/menubutton.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QThread>

namespace fmatrix_gui_test {

using namespace Qt::StringLiterals;

namespace {

const ServerKind kV13{13, false, 13};
// This text is the prefix passed to the SQL builders and also the statement expected last on the
// connection. Finding it as the last call shows that the session was returned to its database.
const QString kUse = u"use [Sales]\r\n"_s;

// Builds one scripted statement: the SQL and parameters it is stored under, and the result to give
// back. Every column is declared nvarchar, so numbers are written as text, and the values of a row
// must follow the order of the columns.
QJsonObject entry(const QString& sql, const QStringList& params, const QStringList& columns,
                  const std::vector<QStringList>& rows)
{
    QJsonArray cols;
    for (const QString& c : columns)
        cols << QJsonObject{{u"name"_s, c}, {u"type"_s, u"nvarchar"_s}};
    QJsonArray data;
    for (const QStringList& r : rows)
        data << QJsonArray::fromStringList(r);
    return QJsonObject{{u"sql"_s, sql}, {u"params"_s, QJsonArray::fromStringList(params)}, {u"columns"_s, cols},
                       {u"rows"_s, data}};
}

// V1 (a view) is used by P1; T1 (a table) is used by V1 and has the trigger TR1. V1 uses T1.
QJsonObject matrixFixture(bool failT1 = false)
{
    // The base fixture comes first because opening the object window runs statements of its own.
    // The matrix statements are then added to a copy of the array.
    QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray s = fixture.value(u"statements"_s).toArray();
    const QStringList rel{u"db"_s, u"name"_s, u"xtype"_s};
    // The type comes back padded to two characters, and the object queries below are built with
    // the same padded "V " and "U ". Dropping the blank on one side would give a different SQL
    // text, and the scripted statement would not match.
    s << entry(matrixXTypeSql(kUse), {u"dbo"_s, u"V1"_s}, {u"xtype"_s}, {{u"V "_s}});
    s << entry(matrixXTypeSql(kUse), {u"dbo"_s, u"T1"_s}, {u"xtype"_s}, {{u"U "_s}});
    // The script uses the production SQL builders, so these tests follow changes in the query text
    // and check just what is done with the rows. The text itself is held by the golden test.
    s << entry(matrixObjectSql(MatrixPage::UsedBy, kV13, kUse, u"V "_s, u"dbo"_s, u"V1"_s), {u"dbo"_s, u"V1"_s}, rel,
               {{u"Sales"_s, u"P1"_s, u"P "_s}});
    QJsonObject t1 = entry(matrixObjectSql(MatrixPage::UsedBy, kV13, kUse, u"U "_s, u"dbo"_s, u"T1"_s),
                           {u"dbo"_s, u"T1"_s}, rel, {{u"Sales"_s, u"V1"_s, u"V "_s}, {u"Sales"_s, u"TR1"_s, u"TR"_s}});
    // An error takes the place of the result columns and rows. Just this one query fails: T1's
    // type lookup and the whole of V1 still succeed, so the failure comes after some data has been
    // gathered.
    if (failT1) {
        t1.remove(u"rows"_s);
        t1.remove(u"columns"_s);
        t1.insert(u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s}, {u"message"_s, u"denied"_s}});
    }
    s << t1;
    s << entry(matrixObjectSql(MatrixPage::Uses, kV13, kUse, u"V "_s, u"dbo"_s, u"V1"_s), {u"dbo"_s, u"V1"_s}, rel,
               {{u"Sales"_s, u"T1"_s, u"U "_s}});
    s << entry(matrixObjectSql(MatrixPage::Uses, kV13, kUse, u"U "_s, u"dbo"_s, u"T1"_s), {u"dbo"_s, u"T1"_s}, rel, {});
    const QStringList pk{u"TABLE_QUALIFIER"_s, u"TABLE_OWNER"_s, u"TABLE_NAME"_s, u"COLUMN_NAME"_s};
    s << entry(matrixKeySql(kUse), {u"dbo"_s, u"V1"_s}, pk, {});
    // This row makes id a key column of T1. V1 has no key row, so the same column gets ◎ under T1
    // and ○ under V1.
    s << entry(matrixKeySql(kUse), {u"dbo"_s, u"T1"_s}, pk, {{u"Sales"_s, u"dbo"_s, u"T1"_s, u"id"_s}});
    const QStringList col{u"COLUMN_NAME"_s, u"DATA_TYPE"_s, u"o"_s, u"p"_s, u"s"_s, u"m"_s};
    // The -1 on memo is what turns into nvarchar(max), whereas the 10 and 0 on id are ignored,
    // because int is shown without a size.
    s << entry(matrixColumnSql(kV13, kUse, false), {u"dbo"_s, u"V1"_s}, col,
               {{u"id"_s, u"int"_s, u""_s, u"10"_s, u"0"_s, u""_s}, {u"memo"_s, u"nvarchar"_s, u"-1"_s, u""_s, u""_s, u"-1"_s}});
    s << entry(matrixColumnSql(kV13, kUse, false), {u"dbo"_s, u"T1"_s}, col,
               {{u"id"_s, u"int"_s, u""_s, u"10"_s, u"0"_s, u""_s}, {u"name"_s, u"varchar"_s, u"20"_s, u""_s, u""_s, u"20"_s}});
    // The array taken out above is a copy, so the additions would be lost without putting it back.
    fixture.insert(u"statements"_s, s);
    return fixture;
}

// The last number is the type code, 47 for a view and 45 for a table. V1 stands first, and the Esc
// and failure tests depend on that order.
const std::vector<MatrixItem> kItems{{u"Sales"_s, u"dbo"_s, u"V1"_s, 47}, {u"Sales"_s, u"dbo"_s, u"T1"_s, 45}};

class MatrixRead : public TempHomeTest {
protected:
    // Returns a fresh value on every call, so a test can add its own cancel function without
    // touching the others.
    MatrixReadOptions options()
    {
        MatrixReadOptions o;
        o.server = kV13;
        o.useLowerName = true;
        return o;
    }
};

TEST_F(MatrixRead, UsedByListsEachItemsUsersAndGivesTheDatabaseBack)
{
    // The connection's constructor takes this pointer by reference and fills it in, which is why
    // it can start as null and be used after the read.
    ScriptedBackEnd* backEnd = nullptr;
    ScriptedConnection db(matrixFixture(), backEnd);
    MatrixBuilder builder(true);
    EXPECT_TRUE(readMatrix(db, MatrixPage::UsedBy, kItems, builder, options()));
    const MatrixGrid g = builder.grid(true);
    // Two header rows plus one row for each of the two items. The text function takes the column
    // first and then the row, so (4, 3) is the V1 column in T1's row.
    EXPECT_EQ(g.rows, 4);
    EXPECT_EQ(g.cols, 5);   // P1, TR1, V1 after the two header columns
    EXPECT_EQ(g.text(2, 1), u"P1"_s);
    EXPECT_EQ(g.text(3, 1), u"TR1"_s);
    EXPECT_EQ(g.text(4, 1), u"V1"_s);
    EXPECT_EQ(g.text(2, 2), u"○"_s);
    EXPECT_EQ(g.text(4, 3), u"○"_s);
    EXPECT_EQ(backEnd->calls().back().sql, kUse);
}

TEST_F(MatrixRead, FieldsMarkKeyColumnsAndShareRows)
{
    ScriptedBackEnd* backEnd = nullptr;
    ScriptedConnection db(matrixFixture(), backEnd);
    // False selects the layout of the column page, where the items run across and their fields run
    // down. V1 is then column 2 and T1 column 3.
    MatrixBuilder builder(false);
    EXPECT_TRUE(readMatrix(db, MatrixPage::Fields, kItems, builder, options()));
    const MatrixGrid g = builder.grid(true);
    EXPECT_EQ(g.rows, 5);   // id int, memo nvarchar(max), name varchar(20)
    EXPECT_EQ(g.text(1, 3), u"nvarchar(max)"_s);
    // The id of both objects has the same name and type, so they share row 2, and the two marks
    // differ because the column is a key in T1 alone.
    EXPECT_EQ(g.text(2, 2), u"○"_s);
    EXPECT_EQ(g.text(3, 2), u"◎"_s);
}

TEST_F(MatrixRead, EscAfterOneItemKeepsIt)
{
    ScriptedBackEnd* backEnd = nullptr;
    ScriptedConnection db(matrixFixture(), backEnd);
    MatrixBuilder builder(true);
    MatrixReadOptions o = options();
    int polls = 0;
    // The first poll answers false and V1 is read; the second answers true and the loop stops
    // before T1. That leaves one item, a result of false and, as after a full read, the statement
    // that gives the database back.
    o.cancelled = [&polls] { return ++polls > 1; };
    EXPECT_FALSE(readMatrix(db, MatrixPage::UsedBy, kItems, builder, o));
    EXPECT_EQ(builder.itemCount(), 1);
    EXPECT_EQ(backEnd->calls().back().sql, kUse);
}

TEST_F(MatrixRead, AFailingReadKeepsTheRowsSoFarAndGivesTheDatabaseBack)
{
    ScriptedBackEnd* backEnd = nullptr;
    ScriptedConnection db(matrixFixture(true), backEnd);
    MatrixBuilder builder(true);
    EXPECT_THROW(readMatrix(db, MatrixPage::UsedBy, kItems, builder, options()), DbError);
    // T1 was already added as an item when its query failed, so there are two items. The single
    // entry is P1, which V1 had brought in before.
    EXPECT_EQ(builder.itemCount(), 2);
    EXPECT_EQ(builder.entryCount(), 1);
    EXPECT_EQ(backEnd->calls().back().sql, kUse);
}

class MatrixWindow : public WindowTest {
protected:
    void SetUp() override
    {
        // The base setup has to run first, because the object window is created on the main window
        // that the base class provides.
        WindowTest::SetUp();
        ScriptedBackEnd* backEnd = nullptr;
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(matrixFixture(), backEnd));
        ASSERT_NE(list, nullptr);
        settle();
    }
    // The list fills itself shortly after the connection opens; the test's rows come after.
    static void settle() { QTest::qWait(200); }
    // Replaces whatever the list holds with known rows, so the selection does not depend on the
    // catalog fixture. With false the list is left empty, which also means nothing is selected.
    void select(bool any)
    {
        TqvListView& l = *list->lstObject();
        l.setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"タイプ"_s}});
        l.clear();
        if (!any)
            return;
        l.addItem({u"V1"_s, {u"Sales"_s, u"dbo"_s, u"VIEW"_s}, 47});
        l.addItem({u"T1"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, 45});
        l.setSelected(0, true);
        l.setSelected(1, true);
    }

    TfrmObject* list = nullptr;
};

TEST_F(MatrixWindow, NothingSelectedGivesThreeByThree)
{
    select(false);
    TfrmMatrix* window = TfrmMatrix::ShowWindow(*list);
    ASSERT_NE(window, nullptr);
    // Two header rows and columns plus one blank body cell, so that the grid still has a cell
    // outside its fixed part.
    EXPECT_EQ(window->grdMatrix->RowCount(), 3);
    EXPECT_EQ(window->grdMatrix->ColCount(), 3);
    EXPECT_EQ(window->grdMatrix->FixedRows(), 2);
    EXPECT_EQ(window->windowTitle(), u"マトリックス表 - sa @ srv.Sales"_s);
    window->close();
}

TEST_F(MatrixWindow, EachPageShowsItsMatrix)
{
    select(true);
    // Checks that the list kept both selections, since the column counts below depend on having
    // two items.
    ASSERT_EQ(list->lstObject()->selectedRows().size(), 2);
    TfrmMatrix* window = TfrmMatrix::ShowWindow(*list);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(list->lstObject()->count(), 2);
    window->resize(700, 500);
    EXPECT_EQ(window->pagMatrix->tabText(0), u"OBJECT＼被参照"_s);
    EXPECT_EQ(window->grdMatrix->ColCount(), 5);
    EXPECT_EQ(window->grdMatrix->Cells(4, 1), u"V1"_s);
    EXPECT_EQ(window->grdMatrix->Objects(4, 1).toInt(), 47);
    // An empty header row is 26 high, so a greater height shows that it grew for the turned names.
    EXPECT_GT(window->grdMatrix->RowHeights(1), 26);
    window->grab().save(u"matrix-usedby.png"_s);
    // Installed before the page change so that an error shown while the second page is read is
    // caught and printed by the next check.
    MsgBoxRecorder boxes;
    window->pagMatrix->setCurrentIndex(1);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    // The window has one grid and moves it to the page being shown, so the test reads the same
    // grdMatrix for all three pages.
    EXPECT_EQ(window->grdMatrix->parentWidget(), window->pages[1]);
    // On this page the columns are the objects used. V1 uses T1, which gives the one mark, and T1
    // uses nothing but still keeps its row.
    EXPECT_EQ(window->grdMatrix->Cells(2, 1), u"T1"_s);
    EXPECT_EQ(window->grdMatrix->Cells(2, 2), u"○"_s);
    window->grab().save(u"matrix-uses.png"_s);
    window->pagMatrix->setCurrentIndex(2);
    EXPECT_EQ(window->grdMatrix->Cells(3, 2), u"◎"_s);
    EXPECT_EQ(window->grdMatrix->Cells(1, 3), u"nvarchar(max)"_s);
    window->grab().save(u"matrix-fields.png"_s);
    window->close();
}

TEST_F(MatrixWindow, AFailingFirstReadLeavesNoWindow)
{
    select(true);
    ScriptedBackEnd* backEnd = nullptr;
    // A second object window gets its own connection, whose query for T1 fails. Just T1 is
    // selected, and the page that opens first is the one running that query, so the error leaves
    // ShowWindow directly.
    TfrmObject* failing = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"other"_s,
                                             std::make_unique<ScriptedConnection>(matrixFixture(true), backEnd));
    ASSERT_NE(failing, nullptr);
    settle();
    TqvListView& l = *failing->lstObject();
    l.setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"タイプ"_s}});
    l.addItem({u"T1"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, 45});
    l.setSelected(0, true);
    EXPECT_THROW(TfrmMatrix::ShowWindow(*failing), DbError);
    // The exception must not leave a half-built window under the main window, where the search
    // looks through all levels.
    EXPECT_TRUE(main->findChildren<TfrmMatrix*>().isEmpty());
}

TEST_F(MatrixWindow, OutputsKeepTheHeadersAndLeaveTheClipboardToTheCopy)
{
    select(true);
    TfrmMatrix* window = TfrmMatrix::ShowWindow(*list);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(menuOfClick(*window->actOutput), (QStringList{u"Excel出力(&E)"_s, u"クリップボード出力(&C)"_s}));
    MsgBoxRecorder boxes;
    // With the dialog switched off, the copy runs straight through and does not wait for an
    // answer.
    Option.PasteDialog = false;
    Option.PasteColumn = 0;
    window->actCopyExecute();
    const QString copied = QGuiApplication::clipboard()->text();
    // Both header rows come first, each starting with two empty fields for the two header columns.
    // The text is compared by its start because T1's row still follows.
    EXPECT_TRUE(copied.startsWith(u"\t\tSales\tSales\tSales\r\n\t\tP1\tTR1\tV1\r\nV1\tSales\t○\t\t\r\n"_s))
        << copied.toStdString();

    QTemporaryDir dir;
    QString answer = dir.filePath(u"out/m.xlsx"_s);
    // The lambda holds answer by reference, so the second export below can be given another name
    // without setting the prompts again.
    SetExportPrompts({[&answer](QWidget*, const QString&) { return std::optional<QString>(answer); }, {}});
    // Resets the prompts on every way out of the test. It is declared after answer and so runs
    // before that string is destroyed, which keeps the stored lambda from pointing at a dead
    // local.
    const auto prompts = qScopeGuard([] { SetExportPrompts({}); });
    Option.ExcelFormMatrix = QStringLiteral(QV_SOURCE_DIR "/src/app/xlsdef/qvmatrix.xlsx");
    // Puts a known text over the earlier copy, so that an export which used the clipboard would
    // show in the check below.
    QGuiApplication::clipboard()->setText(u"the user's text"_s);
    boxes.clear();
    window->actExcelExecute();
    EXPECT_EQ(boxes.texts(), QStringList{u"ファイルが出力されました。"_s});
    EXPECT_TRUE(QFile::exists(answer));
    // The folder of the chosen file is remembered with a slash at its end.
    EXPECT_EQ(Option.ExcelDir, dir.filePath(u"out"_s) + u'/');
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"the user's text"_s);

    answer = dir.filePath(u"old.xls"_s);
    // Cleared before the second export, because the comparison expects the refusal to be the one
    // text recorded.
    boxes.clear();
    window->actExcelExecute();
    EXPECT_EQ(boxes.texts(), QStringList{u"Excel 97-2003形式(.xls)のファイルは使用できません。"_s});
    EXPECT_FALSE(QFile::exists(answer));
    window->close();
}

TEST_F(MatrixWindow, EscDuringTheWorkbookWriteSaysTheOutputWasCutShort)
{
    select(true);
    TfrmMatrix* window = TfrmMatrix::ShowWindow(*list);
    ASSERT_NE(window, nullptr);
    // Read from the grid because the message reports the total including the header rows.
    const int rows = window->grdMatrix->RowCount();
    QTemporaryDir dir;
    const QString answer = dir.filePath(u"m.xlsx"_s);
    SetExportPrompts({[&answer](QWidget*, const QString&) { return std::optional<QString>(answer); }, {}});
    const auto prompts = qScopeGuard([] { SetExportPrompts({}); });
    Option.ExcelFormMatrix.clear();
    MsgBoxRecorder boxes;
    // Esc waits past the cancel service's pump interval, so the write's first poll reads it.
    QCoreApplication::postEvent(window, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // A plain sleep does not run the event loop, so the key stays queued until the export polls. A
    // wait that handles events would deliver Esc to the window before the write begins.
    QThread::msleep(60);
    window->actExcelExecute();
    // The first poll comes before a row is written, hence 0 of the total, and the message takes
    // the place of the usual one for a finished output.
    EXPECT_EQ(boxes.texts(), QStringList{u"処理を中断しました。\n0 / %1 行を出力しました。"_s.arg(rows)});
    EXPECT_TRUE(QFile::exists(answer)) << "what was written before Esc is saved";
    window->close();
}

} // namespace
} // namespace fmatrix_gui_test
