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
#include "support/msgboxrecorder.h"
#include "support/objecttest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace scriptout_tds_test {

using namespace Qt::StringLiterals;

namespace {

// The object list's logon answers, then the catalog answers of the three objects; written
// into the test's home folder for the server.
QString writeFixture(const QString& folder, const QString& scenario)
{
    QJsonObject fixture = readFixtureJson(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (const QJsonValue& v : readFixtureJson(QStringLiteral(QV_TEST_DATA_DIR) + scenario).value(u"statements"_s).toArray())
        statements << v;
    fixture.insert(u"statements"_s, statements);
    const QString path = QDir(folder).filePath(u"scriptout-tds.json"_s);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(fixture).toJson());
    return path;
}

class ScriptOutputOnFreeTds : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_savedScript = ScriptOption;
        ScriptOption = TScriptOption{};
        ScriptOption.Database = 0;
        ScriptOption.Owner = 0;
        ScriptOption.Drop = true;
        ScriptOption.Index = true;
        Option.Encoding = 2;   // UTF-8 files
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
        for (const auto& [name, type] : {std::pair{u"Items"_s, u"TABLE"_s}, std::pair{u"v"_s, u"VIEW"_s},
                                         std::pair{u"p"_s, u"PROCEDURE"_s}}) {
            const int row = view->addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, type}});
            view->setSelected(row, true);
        }
        const MsgBoxRecorder boxes;
        ScriptExecute(list);
        return boxes.texts();
    }
    QString read(const QString& name) const
    {
        QFile f(dir.filePath(name));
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
    TdsTestServer server(writeFixture(home.path(), u"/fixtures/scriptout-tds.json"_s));
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    TfrmObject* list =
        TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(run(*list), QStringList{u"スクリプトが出力されました。"_s});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{u"Items.SQL"_s, u"p.SQL"_s, u"v.SQL"_s}));
    for (const QString& name : {u"Items"_s, u"v"_s, u"p"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(matchesGolden(read(name + u".SQL"_s), QStringLiteral(QV_TEST_DATA_DIR), u"scriptout-tds-"_s + name));
    }
    const QStringList unexpected = server.takeUnexpected();
    EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u"\n\n"_s).toStdString();
    list->close();
}

} // namespace scriptout_tds_test
