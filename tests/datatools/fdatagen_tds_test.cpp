// A generation run through the driver manager and FreeTDS against the loopback TDS server:
// the rows arrive in parameter sets of the commit size with a commit after each, and the
// whole count lands.
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_load.h"
#include "objects/common/defform_fakes_test.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace fdatagen_tds_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The ten-column fixture's catalog answers with the texts a version-15 server is sent.
QJsonArray catalogBySql()
{
    const ServerKind server{15, false, 15};
    const DataGenNames names{u"Sales"_s, u"dbo"_s, u"items"_s, u"Sales"_s, QString(), QString()};
    const QMap<QString, QString> texts{{u"datagen.qryTable"_s, dataGenTableQuery(server, names).sql},
                                       {u"datagen.qryColumn"_s, dataGenColumnQuery(server, names).sql},
                                       {u"datagen.qryConst1"_s, dataGenConstQuery(server, names).sql},
                                       {u"datagen.qryIdxCol"_s, dataGenIdxColQuery(server, names).sql},
                                       {u"datagen.qryIndex"_s, dataGenIndexQuery(server, names).sql}};
    QJsonArray out;
    for (const QJsonValue& v :
         readJson(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fdatagen-ten.json"_s).value(u"statements"_s).toArray()) {
        QJsonObject e = v.toObject();
        e.insert(u"sql"_s, texts.value(e.take(u"id"_s).toString()));
        out << e;
    }
    return out;
}

class DataGenOnFreeTds : public WindowTest {
protected:
    void TearDown() override
    {
        TfrmDataGenerate::SetModalRunner({});
        WindowTest::TearDown();
    }
};

} // namespace

TEST_F(DataGenOnFreeTds, RowsArriveInSetsOfTheCommitSizeWithACommitAfterEach)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // The statement the defaults make, taken from a window on the scripted catalog.
    QString insert;
    {
        ScriptedBackEnd* script = nullptr;
        QJsonObject scripted = readDefFormFixture(u"defform-v13.json"_s);
        QJsonArray statements = scripted.value(u"statements"_s).toArray();
        for (const QJsonValue& v :
             readJson(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fdatagen-ten.json"_s).value(u"statements"_s).toArray())
            statements << v;
        scripted[u"statements"_s] = statements;
        TfrmObject* owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                               std::make_unique<ScriptedConnection>(scripted, script));
        ASSERT_NE(owner, nullptr);
        TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
            w.FormActivate();
            insert = w.GetInsertSQL();
        });
        TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
        owner->close();
    }
    ASSERT_FALSE(insert.isEmpty());

    QJsonObject fixture = readJson(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (const QJsonValue& v : catalogBySql())
        statements << v;
    statements << QJsonObject{{u"sql"_s, insert}, {u"rowsAffected"_s, 1}};
    fixture.insert(u"statements"_s, statements);
    const QString path = QDir(home.path()).filePath(u"datagen-tds.json"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(fixture).toJson());
    f.close();
    TdsTestServer server(path);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    TfrmObject* owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    ASSERT_NE(owner, nullptr);
    Option.DataGenCommit = 50;
    QStringList log;
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        w.FormActivate();
        w.txtCount->setText(u"120"_s);
        w.SetRunSeed([] { return quint64(3); });
        w.ExecNormal();
        log = w.LogLines();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
    EXPECT_TRUE(server.takeUnexpected().isEmpty());

    // inserts between commits, in the order the server saw them
    std::vector<int> sets;
    int inserts = 0;
    for (const QJsonObject& r : server.requests()) {
        const QString kind = r.value(u"kind"_s).toString();
        if (kind == u"rpc"_s && r.value(u"proc"_s).toString() != u"sp_prepare"_s
            && r.value(u"sql"_s).toString().startsWith(u"insert into [dbo].[items]"_s)) {
            ++inserts;
            EXPECT_GE(r.value(u"trancount"_s).toInt(), 1) << "every row inside a transaction";
        } else if (kind == u"tran"_s && r.value(u"event"_s).toString() == u"commit"_s && inserts > 0) {
            sets.push_back(inserts);
            inserts = 0;
        }
    }
    EXPECT_EQ(sets, (std::vector<int>{50, 50, 20})) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.last(), u"データ作成処理が終了しました。"_s);
    EXPECT_TRUE(log.contains(u"120 件のデータを確定"_s, Qt::CaseSensitive) || log.join(u'\n').contains(u"120 件のデータを確定"_s));
    owner->close();
}

} // namespace fdatagen_tds_test
