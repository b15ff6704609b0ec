// "スクリプト出力(&S)" from an object list window into a temporary folder: the open rule, one
// file for two objects of the same name, the permission collection file, a one-file run with
// DROP texts, key-constraint indexes, a writer that fails, and Esc before the first object.
#include "controls/qvcomctrls.h"
#include "core/widgets/qvsub_cancel.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/tables/ftable_script_sql.h"
#include "operations/scriptout.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_grant.h"
#include "shell/fobject_print.h"
#include "support/msgboxrecorder.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTemporaryDir>

namespace scriptout_run_test {

using namespace Qt::StringLiterals;

namespace {

// The scripted server answers from one fixture, so the statements of the two script files are put
// behind the logon statements of defform-v13.json. A test that needs a new server answer gets it
// by adding the statement to one of those files.
QJsonObject runFixture()
{
    QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (const QString& name : {u"scriptout-run.json"_s, u"table-checked.json"_s}) {
        QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/"_s + name);
        f.open(QIODevice::ReadOnly);
        for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray())
            statements << v;
    }
    // The array taken out above is a copy, so the joined list has to be put back or the added
    // statements would be lost.
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Names the object and says which text it is; "Bad" fails.
ScriptWriteResult fakeWriter(Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink)
{
    // Failing before anything reaches the sink lets a test check that no empty file is left for
    // the object.
    if (r.name == u"Bad"_s)
        return ScriptWriteResult::failed(u"boom"_s);
    // The same writer serves the DROP and the CREATE run, and the word it writes shows which run
    // made the text: dbo.Orders gives "DROP dbo.Orders" or "CREATE dbo.Orders".
    const QString what = env.script.Drop ? u"DROP"_s : u"CREATE"_s;
    WriteScriptItems(sink, {what + u' ' + r.schema + u'.' + r.name + (r.tableName.isEmpty() ? QString() : u" ON "_s + r.tableName), kGoItem}, env);
    ScriptWriteResult result = ScriptWriteResult::written();
    // The part and its reason are matched by position in two lists, so both must grow together.
    // The status stays written, which makes this a partial object and not a failed one.
    if (r.name == u"Partial"_s) {
        result.skipped << u"IX_gone"_s;
        result.skippedReasons << u"Invalid object name 'IX_gone'."_s;
    }
    return result;
}

class ScriptRunTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // ScriptOption is global to the program, so it is saved before the defaults below
        // overwrite it.
        m_savedScript = ScriptOption;
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(runFixture(), backEnd));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests can
        // use list without checking it.
        ASSERT_NE(list, nullptr);
        ScriptOption = TScriptOption{};
        ScriptOption.Database = 3;
        ScriptOption.Owner = 0;
        ScriptOption.SameName = true;
        // These are the codes for tables, indexes and views, the three types the tests put in the
        // list. They are registered again for each test, which also undoes a test's own writer for
        // code 45.
        for (const int type : {45, 46, 47})
            ScriptWriters().add(type, fakeWriter);
        // The members are read when the prompt is called, not when it is installed, so a test may
        // set target, nameTableEntry and escFirst at any time before run(). Returning true counts
        // as the user's OK.
        SetScriptOptionPrompt([this](TfrmObject&, QString& path, QString& nameTable) {
            // A folder must end with its slash here, while target, when set, is the full path of a
            // one-file run.
            path = target.isEmpty() ? dir.path() + u'/' : target;
            nameTable = nameTableEntry;
            // The key press is posted, not sent: it waits in the queue until the run lets events
            // through, and so arrives after the prompt has closed. Qt owns and deletes a posted
            // event.
            if (escFirst)
                QCoreApplication::postEvent(list, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            return true;
        });
        // The permission text goes straight to the stream with its own line ends and carries
        // schema and name, so a test can tell whose permissions landed in which file and in what
        // order.
        SetGrantOutput([](TfrmObject&, const QString&, const QString& schema, const QString& name, QIODevice& stream,
                          bool, bool) { stream.write((u"GRANT SELECT ON "_s + schema + u'.' + name + u"\r\n"_s).toUtf8()); });
        InstallScriptOutput();
        TqvListView* view = list->lstObject();
        view->clear();
        // The caption fills the first column and the values given to add() the following ones, so
        // the table of an index lands under "d".
        view->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}, {u"d"_s}, {u"e"_s}});
    }
    // The prompt holds a pointer to this fixture and must be gone before the fixture is destroyed.
    // The hooks and options are reset first, while the window that the base class takes down still
    // exists.
    void TearDown() override
    {
        TfrmObject::SetObjectCommand(u"actScript"_s, {});
        SetObjectScriptSource(nullptr);
        SetScriptOptionPrompt({});
        SetGrantOutput({});
        ScriptOption = m_savedScript;
        WindowTest::TearDown();
    }

    // Each row is selected in addition to those already selected, so several calls before run()
    // make a run of several objects. The database is fixed to Sales; a test needing another builds
    // its row by hand.
    void add(const QString& name, const QString& schema, const QString& type, const QString& table = QString())
    {
        const int row = list->lstObject()->addItem(TqvListItem{name, {u"Sales"_s, schema, type, table}});
        list->lstObject()->setSelected(row, true);
    }
    QStringList run()
    {
        // The recorder has to live across the call, since it takes the message boxes that would
        // otherwise wait for a user.
        const MsgBoxRecorder boxes;
        ScriptExecute(*list);
        return boxes.texts();
    }
    QString read(const QString& name) const
    {
        QFile f(dir.filePath(name));
        // A missing file gives a marker instead of an empty text, so a failed comparison shows
        // whether the file was absent or merely empty.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"(missing)"_s;
    }
    // Reports success so that the caller can assert it: a check that the old text is gone would
    // prove nothing if it had never been written.
    static bool writeOld(const QString& path)
    {
        QFile old(path);
        return old.open(QIODevice::WriteOnly) && old.write("old text\r\n") > 0;
    }
    // The run deselects what it has dealt with, so the captions left here are the objects it did
    // not write.
    QStringList selected() const
    {
        QStringList names;
        for (const int row : list->lstObject()->selectedRows())
            names << list->lstObject()->item(row).caption;
        return names;
    }

    QTemporaryDir dir;
    QString target;
    QString nameTableEntry;
    bool escFirst = false;
    // Filled in when the scripted connection is made in SetUp. The connection itself is handed to
    // the window, so this pointer is for looking at the calls only.
    ScriptedBackEnd* backEnd = nullptr;
    TfrmObject* list = nullptr;

private:
    TScriptOption m_savedScript;
};

} // namespace

// With no folder tree both tables map to Orders.SQL, since the schema is not part of the file
// name. The first opening of the run discards the old text, and the second object must then be
// appended despite SameName.
TEST_F(ScriptRunTest, SameNameWritesAnewAndOffAppendsAndOneRunKeepsBothObjectsOfOneFile)
{
    ASSERT_TRUE(writeOld(dir.filePath(u"Orders.SQL"_s)));
    add(u"Orders"_s, u"dbo"_s, u"TABLE"_s);
    add(u"Orders"_s, u"sales"_s, u"TABLE"_s);
    EXPECT_EQ(run(), QStringList{u"スクリプトが出力されました。"_s});
    const QString first = read(u"Orders.SQL"_s);
    EXPECT_FALSE(first.contains(u"old text"_s));
    EXPECT_EQ(first.count(u"CREATE dbo.Orders"_s), 1);
    EXPECT_EQ(first.count(u"CREATE sales.Orders"_s), 1) << "the second object of the run goes after the first";
    EXPECT_TRUE(selected().isEmpty());

    ScriptOption.SameName = false;
    // The rows of the first run are still in the list but no longer selected, so this run writes
    // one object and the count goes from 1 to 2.
    add(u"Orders"_s, u"dbo"_s, u"TABLE"_s);
    (void)run();
    EXPECT_EQ(read(u"Orders.SQL"_s).count(u"CREATE dbo.Orders"_s), 2) << "appended";
}

// SameName is off, so scripts pile up over the two passes while the collection must hold exactly
// one pass's lines each time. Emptying it per object would lose the Orders line; not emptying it
// would double both lines in the second pass.
TEST_F(ScriptRunTest, TheGrantCollectionIsEmptiedOncePerRun)
{
    ScriptOption.Grant = true;
    ScriptOption.GrantMode = 2;
    ScriptOption.SameName = false;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        add(u"Orders"_s, u"dbo"_s, u"TABLE"_s);
        add(u"vOrders"_s, u"dbo"_s, u"VIEW"_s);
        (void)run();
        EXPECT_EQ(read(u"_GRANT.SQL"_s), u"GRANT SELECT ON dbo.Orders\r\nGRANT SELECT ON dbo.vOrders\r\n"_s);
    }
    EXPECT_EQ(read(u"vOrders.SQL"_s).count(u"CREATE dbo.vOrders"_s), 2) << "SameName off appends the scripts";
}

TEST_F(ScriptRunTest, OneFileWithDropHoldsEachObjectsDropThenCreate)
{
    target = dir.filePath(u"all.sql"_s);
    ASSERT_TRUE(writeOld(target));
    ScriptOption.OneScript = true;
    ScriptOption.Drop = true;
    ScriptOption.Grant = true;
    add(u"Orders"_s, u"dbo"_s, u"TABLE"_s);
    add(u"vOrders"_s, u"dbo"_s, u"VIEW"_s);
    (void)run();
    const QString text = read(u"all.sql"_s);
    const QStringList order{u"DROP dbo.Orders"_s, u"CREATE dbo.Orders"_s, u"GRANT SELECT ON dbo.Orders"_s,
                            u"DROP dbo.vOrders"_s, u"CREATE dbo.vOrders"_s, u"GRANT SELECT ON dbo.vOrders"_s};
    // Each search starts where the previous piece was found, so a piece that exists only earlier
    // in the text counts as missing. indexOf then gives -1, which fails the check, and the maximum
    // keeps the position for the remaining pieces.
    qsizetype at = 0;
    for (const QString& piece : order) {
        const qsizetype next = text.indexOf(piece, at);
        EXPECT_GE(next, at) << piece.toStdString() << "\n" << text.toStdString();
        at = std::max(next, at);
    }
    EXPECT_FALSE(text.contains(u"old text"_s));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"all.sql"_s});
}

TEST_F(ScriptRunTest, KeyConstraintIndexesAreOnlyDeselectedAndOtherIndexesGetTheirTable)
{
    {
        // The index list of Sales: an index's table is in the fourth column.
        TqvTreeView* tree = list->lstTree();
        // Signals are held back while the tree is rebuilt, so that the window does not react to
        // the change of the current node.
        const QSignalBlocker quiet(tree);
        tree->clear();
        TqvTreeNode* database = tree->addNode(tree->addNode(nullptr, u"srv"_s), u"Sales"_s);
        database->setImageIndex(116);
        TqvTreeNode* indexes = tree->addNode(database, u"INDEX"_s);
        indexes->setImageIndex(46);
        // The current node decides how the list is read: on an INDEX node the rows count as an
        // index list, with the table in the fourth column.
        tree->setCurrentItem(indexes);
    }
    // The two rows take different ways: the key index belongs to its table's constraint and gets
    // no file, while the plain index is written. Its listed table deliberately differs from the
    // server's answer, so the two uses of the table name can be told apart.
    add(u"PK_Orders"_s, u"sales"_s, u"INDEX"_s, u"Orders"_s);
    add(u"IX_Date"_s, u"dbo"_s, u"INDEX"_s, u"Listed"_s);
    (void)run();
    EXPECT_TRUE(selected().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"Listed.IX_Date.SQL"_s})
        << "the file is named by the listed table; the key index of a schema owned by dbo gets none";
    EXPECT_TRUE(read(u"Listed.IX_Date.SQL"_s).contains(u"CREATE dbo.IX_Date ON Orders"_s))
        << "the writer gets the table the server names";
}

// The failing object stands between two good ones, so the view's file proves that the run goes on
// after a failure.
TEST_F(ScriptRunTest, AWriterThatFailsIsNamedWithItsReasonAndLeavesNoEmptyFile)
{
    add(u"Orders"_s, u"dbo"_s, u"TABLE"_s);
    add(u"Bad"_s, u"dbo"_s, u"TABLE"_s);
    add(u"vOrders"_s, u"dbo"_s, u"VIEW"_s);
    EXPECT_EQ(run(), QStringList{u"スクリプトが出力されました。\n\n出力できなかったオブジェクト: 1 件\ndbo.Bad: boom"_s});
    EXPECT_FALSE(QFile::exists(dir.filePath(u"Bad.SQL"_s)));
    EXPECT_TRUE(QFile::exists(dir.filePath(u"vOrders.SQL"_s)));
    EXPECT_EQ(selected(), QStringList{u"Bad"_s}) << "the object not written stays selected";
}

// The run's own reads name the database they read: an index of another database is tested
// and looked up there without moving the session, so a name table named without its
// database is read in the connection's.
TEST_F(ScriptRunTest, TheRunsReadsLeaveTheSessionInTheConnectionsDatabase)
{
    nameTableEntry = u"SCRIPTNAMES"_s;
    // Built by hand because add() always names Sales, and the point here is an index whose
    // database is not the connection's.
    const int row = list->lstObject()->addItem(TqvListItem{u"IX_Staff"_s, {u"HR"_s, u"dbo"_s, u"INDEX"_s, u"Staff"_s}});
    list->lstObject()->setSelected(row, true);
    // Opening the window has already sent statements; counting them first limits the check below
    // to those of the run.
    const std::size_t before = backEnd->calls().size();
    EXPECT_EQ(run(), QStringList{u"スクリプトが出力されました。"_s});
    // This name can only come from the name table, so it also proves that the lookup was made and
    // answered.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"staff_ix.sql"_s});
    // Without this the loop would pass with nothing to look at if the run sent no statement.
    ASSERT_GT(backEnd->calls().size(), before);
    for (std::size_t i = before; i < backEnd->calls().size(); ++i)
        EXPECT_EQ(backEnd->calls()[i].database, u"Sales"_s) << backEnd->calls()[i].sql.toStdString();
}

// The writer's part and reason are joined as "IX_gone: Invalid object name ..." behind the
// object's name. Unlike a failed object, this one keeps its file and is deselected.
TEST_F(ScriptRunTest, AnObjectWrittenWithoutAPartIsNamedWithThePartAndWhy)
{
    add(u"Partial"_s, u"dbo"_s, u"TABLE"_s);
    EXPECT_EQ(run(), QStringList{u"スクリプトが出力されました。\n\n一部を出力できなかったオブジェクト: 1 件\n"
                                 u"dbo.Partial: IX_gone: Invalid object name 'IX_gone'."_s});
    EXPECT_TRUE(read(u"Partial.SQL"_s).contains(u"CREATE dbo.Partial"_s));
    EXPECT_TRUE(selected().isEmpty()) << "what was written stays written";
}

// The table's own writer: a constraint the server would not describe leaves the rest of the
// table in its file, with the comment line in the constraint's place, and the run names it.
TEST_F(ScriptRunTest, ATableWithAnUnreadableConstraintIsWrittenWithoutItAndNamed)
{
    // Takes the place of the fake writer for tables; the answers for Guarded come from the fixture
    // files joined in runFixture().
    ScriptWriters().add(45, writeTableScript);
    ScriptOption.Insert = false;
    ScriptOption.Index = false;
    add(u"Guarded"_s, u"dbo"_s, u"TABLE"_s);
    const QString why = u"制約 CK_Guarded_qty のスクリプトを作成できませんでした: The SELECT permission was denied on the "
                        u"object 'check_constraints', database 'mssqlsystemresource', schema 'sys'."_s;
    EXPECT_EQ(run(), QStringList{u"スクリプトが出力されました。\n\n一部を出力できなかったオブジェクト: 1 件\ndbo.Guarded: "_s + why});
    const QString text = read(u"Guarded.SQL"_s);
    EXPECT_TRUE(text.contains(u"CREATE TABLE [dbo].[Guarded]"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"-- "_s + why + u"\r\n"_s)) << text.toStdString();
    EXPECT_TRUE(selected().isEmpty()) << "what was written stays written";
    // Puts the fake back for code 45. The checks above do not end the test when they fail, so this
    // line is reached even then.
    ScriptWriters().add(45, fakeWriter);
}

// SameName is on, so the old one-file script is removed as the run starts, before the key press is
// seen. The object was never reached and therefore stays selected, and the closing message lists
// no failure, since stopping is not one.
TEST_F(ScriptRunTest, EscBeforeTheFirstObjectStillEndsWithTheMessage)
{
    target = dir.filePath(u"all.sql"_s);
    ASSERT_TRUE(writeOld(target));
    ScriptOption.OneScript = true;
    escFirst = true;
    add(u"Orders"_s, u"dbo"_s, u"TABLE"_s);
    EXPECT_EQ(run(), QStringList{u"スクリプトが出力されました。"_s});
    EXPECT_FALSE(QFile::exists(target)) << "the old file went; nothing was written";
    EXPECT_EQ(selected(), QStringList{u"Orders"_s});
}

} // namespace scriptout_run_test
