// "スクリプト出力(&S)" through the driver manager and FreeTDS against the loopback TDS server:
// a table with its key, default and index, a view and a procedure, each read by its own
// writer from the catalog answers and written into its file, compared with golden scripts.
#include "controls/qvcomctrls.h"
#include "core/qvsub_options.h"
#include "operations/ownwriters_test.h"
#include "operations/scriptout.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_print.h"
#include "support/fixturejson.h"
#include "support/msgboxrecorder.h"
#include "support/objecttest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

namespace scriptout_tds_test {

using namespace Qt::StringLiterals;

namespace {

// The object list's logon answers, then the catalog answers of the three objects.
QJsonObject serverFixture()
{
    QJsonObject fixture = readFixtureJson(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    const QString scenario = QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/scriptout-tds.json"_s;
    for (const QJsonValue& v : readFixtureJson(scenario).value(u"statements"_s).toArray())
        statements << v;
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// The same with the reads whose parameters are `params` answered by the server's lock
// time-out instead of their rows.
QJsonObject timingOut(QJsonObject fixture, const QList<QJsonArray>& params)
{
    // toArray() and toObject() hand out copies, so a changed entry has to be stored back into the
    // array, and the array back into the fixture, or the change is lost.
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (qsizetype i = 0; i < statements.size(); ++i) {
        QJsonObject entry = statements[i].toObject();
        // The whole parameter array is compared, order included: {"dbo", "p"} matches an entry
        // with exactly these two values. The SQL is not looked at, so each read with the same
        // parameters is refused.
        if (!params.contains(entry.value(u"params"_s).toArray()))
            continue;
        entry.insert(u"error"_s, QJsonObject{{u"number"_s, 1222}, {u"class"_s, 16},
                                             {u"message"_s, u"Lock request time out period exceeded."_s}});
        statements[i] = entry;
    }
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// Fixture that runs the object list's script command against a loopback server, with the save
// prompt answered in code. SetUp replaces program-wide state (the script options, the prompt, the
// installed script output) and TearDown takes it back. A test creates the server and the list
// itself, then calls run() for the message texts and read() for the files.
class ScriptOutputOnFreeTds : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Saved before the first assignment below, since ScriptOption is shared by the whole
        // program and TearDown restores it from here.
        m_savedScript = ScriptOption;
        ScriptOption = TScriptOption{};
        ScriptOption.Database = 0;
        ScriptOption.Owner = 0;
        // Both are on because the tests look for their output: the DROP in the golden files, and
        // the index script that must be absent when its read fails.
        ScriptOption.Drop = true;
        ScriptOption.Index = true;
        Option.Encoding = 2;   // UTF-8 files
        // Takes the dialog's place: files go to the test's own directory and no name table is
        // used, and true lets the run go on. The lambda holds this, so TearDown must remove it
        // before the fixture dies.
        SetScriptOptionPrompt([this](TfrmObject&, QString& path, QString& nameTable) {
            path = dir.path() + u'/';
            nameTable.clear();
            return true;
        });
        InstallScriptOutput();
    }
    void TearDown() override
    {
        TfrmObject::SetObjectCommand(u"actScript"_s, {});
        SetObjectScriptSource(nullptr);
        SetScriptOptionPrompt({});
        ScriptOption = m_savedScript;
        WindowTest::TearDown();
    }

    // Selects the objects and runs the script output; answers the message boxes' texts.
    QStringList run(TfrmObject& list)
    {
        TqvListView* view = list.lstObject();
        view->clear();
        view->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}});
        // The rows are put in by hand, with the values in the order of the columns above:
        // database, schema, type. Each is selected as it is added, so the command finds all three.
        for (const auto& [name, type] : {std::pair{u"Items"_s, u"TABLE"_s}, std::pair{u"v"_s, u"VIEW"_s},
                                         std::pair{u"p"_s, u"PROCEDURE"_s}}) {
            const int row = view->addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, type}});
            view->setSelected(row, true);
        }
        // Made just before the command, so that it holds only the boxes the command raises.
        const MsgBoxRecorder boxes;
        ScriptExecute(list);
        return boxes.texts();
    }
    QString read(const QString& name) const
    {
        QFile f(dir.filePath(name));
        // An unreadable file gives a word no script holds, so a golden comparison fails with a
        // clear cause instead of an empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"(missing)"_s;
    }

    QTemporaryDir dir;

private:
    OwnScriptWriters m_writers;
    TScriptOption m_savedScript;
};

} // namespace

TEST_F(ScriptOutputOnFreeTds, EachObjectsFileHoldsItsDropAndCreate)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // Declared before the server, which is given its path, and therefore destroyed after it.
    const FixtureFile fixture(serverFixture());
    TdsTestServer server(fixture.path());
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    TfrmObject* list =
        TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(run(*list), QStringList{u"スクリプトが出力されました。"_s});
    // QDir sorts by name ignoring case, hence Items, p, v although the rows were added as Items,
    // v, p.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"Items.SQL"_s, u"p.SQL"_s, u"v.SQL"_s}));
    for (const QString& name : {u"Items"_s, u"v"_s, u"p"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(matchesGolden(read(name + u".SQL"_s), QStringLiteral(QV_TEST_DATA_DIR), u"scriptout-tds-"_s + name));
    }
    // Checked apart from the golden texts: a statement the server did not expect fails the test
    // even if the files came out right.
    const QStringList unexpected = server.takeUnexpected();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u"\n\n"_s).toStdString();
    list->close();
}

TEST_F(ScriptOutputOnFreeTds, AReadTheServerRefusesIsNamedWithItsTextAndItsPartLeftOut)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // The first array refuses the read of the index, the second that of the procedure. The index
    // read names the object first and the schema second, the procedure read the other way round.
    const FixtureFile fixture(timingOut(serverFixture(), {QJsonArray{u"IX_Items_name"_s, u"dbo"_s},
                                                          QJsonArray{u"dbo"_s, u"p"_s}}));
    TdsTestServer server(fixture.path());
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    TfrmObject* list =
        TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    ASSERT_NE(list, nullptr);
    // The two failures are counted apart. The procedure has nothing left to write, so the object
    // itself failed; the table loses only its index, so it counts as written in part, with the
    // index named before the server's text.
    EXPECT_EQ(run(*list), QStringList{u"スクリプトが出力されました。\n\n"
                                      u"出力できなかったオブジェクト: 1 件\n"
                                      u"dbo.p: Lock request time out period exceeded.\n\n"
                                      u"一部を出力できなかったオブジェクト: 1 件\n"
                                      u"dbo.Items: IX_Items_name: Lock request time out period exceeded."_s});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"Items.SQL"_s, u"v.SQL"_s}))
        << "no file holds the procedure's DROP without its CREATE";
    // The file list above matters here: read() answers "(missing)" for an absent file, which would
    // pass this check too.
    EXPECT_FALSE(read(u"Items.SQL"_s).contains(u"CREATE INDEX"_s));
    list->close();
}

} // namespace scriptout_tds_test
