// Generation runs through the driver manager and FreeTDS against the loopback TDS server: the
// rows arrive in parameter sets of the commit size with a commit after each and the whole count
// lands; an update on a DATETIME key sends each key typed with its milliseconds, counts what the
// server changed and logs a key that matched nothing; a rejected WHERE gives its message.
#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "datatools/fdatagen.h"
#include "datatools/fdatagen_catalog_test.h"
#include "datatools/fdatagen_load.h"
#include "datatools/fdatagen_window_fakes_test.h"
#include "objects/common/defform_fakes_test.h"
#include "operations/operations_fakes_test.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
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

// The login fixture with `answers` added, written into the folder `dir`.
QString writeFixture(const QString& dir, const QJsonArray& answers)
{
    // The login answers stay in front and the test's own are appended, so a server started on this
    // file can serve both the logon and the window's statements.
    QJsonObject fixture = dataGenReadJson(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (const QJsonValue& v : answers)
        statements << v;
    fixture.insert(u"statements"_s, statements);
    const QString path = QDir(dir).filePath(u"datagen-tds.json"_s);
    // The file object is destroyed on return, which flushes and closes it, so the caller can start
    // a server on the path at once.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(fixture).toJson());
    return path;
}

// Shared set-up for the tests that talk to the loopback server. Its fixture has to exist before
// the server starts, so a test first builds the fixture, then starts the server, and only then
// logs on through the driver.
class DataGenOnFreeTds : public WindowTest {
protected:
    void TearDown() override
    {
        // The runner is static and the tests' lambdas capture locals by reference, so one left
        // installed would outlive the variables it uses.
        TfrmDataGenerate::SetModalRunner({});
        WindowTest::TearDown();
    }
    // The TDS fixture of dbo.items with the insert the window's defaults make (taken from a
    // window on the scripted catalog); empty when that window made none.
    QString itemsFixture()
    {
        // Filled by the modal runner below and read once ShowWindow has returned; it stays empty
        // if the runner never gets to run.
        QString insert;
        ScriptedBackEnd* script = nullptr;
        QJsonObject scripted = readDefFormFixture(u"defform-v13.json"_s);
        QJsonArray statements = scripted.value(u"statements"_s).toArray();
        // The ten-column table's catalog is added to the scripted logon, so the window can load
        // dbo.items without a server.
        for (const QJsonValue& v :
             dataGenReadJson(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fdatagen-ten.json"_s).value(u"statements"_s).toArray())
            statements << v;
        scripted[u"statements"_s] = statements;
        TfrmObject* owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                               std::make_unique<ScriptedConnection>(scripted, script));
        if (!owner)
            return QString();
        // Nothing is generated here. The runner activates the window, takes the INSERT its
        // defaults produce and leaves.
        TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
            w.FormActivate();
            insert = w.GetInsertSQL();
        });
        TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
        owner->close();
        if (insert.isEmpty())
            return QString();
        QJsonArray answers = dataGenCatalogBySql(u"fdatagen-ten.json"_s, u"items"_s);
        // The window's own INSERT becomes the text the server answers, so a change in the defaults
        // carries over without editing the fixture. Each execution reports one row.
        answers << QJsonObject{{u"sql"_s, insert}, {u"rowsAffected"_s, 1}};
        // the run command's check of the fixed values
        for (const QJsonValue& v : dataGenProbeAnswers())
            answers << v;
        return writeFixture(home.path(), answers);
    }
};

// The trancount of every insert the server received.
std::vector<int> insertCounts(const TdsTestServer& server)
{
    // The sp_prepare request carries the same INSERT text but adds no row, so it is left out. The
    // order is that of arrival, which lets a caller skip the entries of earlier runs by position.
    std::vector<int> out;
    for (const QJsonObject& r : server.requests(u"rpc"_s))
        if (r.value(u"proc"_s).toString() != u"sp_prepare"_s
            && r.value(u"sql"_s).toString().startsWith(u"insert into [dbo].[items]"_s))
            out.push_back(r.value(u"trancount"_s).toInt());
    return out;
}

} // namespace

TEST_F(DataGenOnFreeTds, RowsArriveInSetsOfTheCommitSizeWithACommitAfterEach)
{
    QString why;
    // The server may not be available on every machine; the test is then skipped with the reason
    // rather than failed.
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // Has to come before the server, which reads the fixture by this path. An empty path means the
    // scripted window produced no INSERT.
    const QString path = itemsFixture();
    ASSERT_FALSE(path.isEmpty());
    TdsTestServer server(path);
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    TfrmObject* owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    ASSERT_NE(owner, nullptr);
    // The fixed seed gives the same values on every run.
    const QStringList log =
        dataGenRunItems(*owner, 120, [](TfrmDataGenerate& w) { w.SetRunSeed([] { return quint64(3); }); });
    // Shows that everything the window and the driver sent had an answer in the fixture.
    EXPECT_TRUE(server.takeUnexpected().isEmpty());

    // inserts between commits, in the order the server saw them
    std::vector<int> sets;
    // Counts the INSERTs since the last commit. Each commit closes a set and restarts the count,
    // while commits seen before the first INSERT are ignored because the count is still 0.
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
    // Rows left without a commit would not appear in sets, so these three numbers also show that
    // all 120 were committed.
    EXPECT_EQ(sets, (std::vector<int>{50, 50, 20})) << log.join(u'\n').toStdString();
    EXPECT_EQ(log.last(), u"データ作成処理が終了しました。"_s);
    // The list search matches a whole line only; the joined text also finds the count when the
    // elapsed time follows it on the same line.
    EXPECT_TRUE(log.contains(u"120 件のデータを確定"_s, Qt::CaseSensitive) || log.join(u'\n').contains(u"120 件のデータを確定"_s));
    owner->close();
}

TEST_F(DataGenOnFreeTds, AnUpdateOnADatetimeKeySendsEachKeyTypedAndCountsWhatTheServerChanged)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    // The statement the window is expected to build: the key is compared through a CAST of a text
    // parameter, not written into the SQL.
    const QString update = u"UPDATE [dbo].[stamps] SET [v] = 1\r\nWHERE [at] = CAST(:K1 AS datetime)"_s;
    // One answer per key value. The statement text is the same for all three, so the parameter
    // tells them apart and the second argument says how many rows the server reports as changed.
    const auto updateOf = [&](const QString& key, int changed) {
        return QJsonObject{{u"sql"_s, update}, {u"params"_s, QJsonArray{key}}, {u"rowsAffected"_s, changed}};
    };
    QJsonArray answers = dataGenCatalogBySql(u"fdatagen-stamps.json"_s, u"stamps"_s);
    // Two reads of the keys are prepared: the one with the unfinished WHERE gives a server error,
    // and the plain one returns three keys. The first two keys differ by 4 ms only, so losing the
    // milliseconds would make them equal. The third is answered with 0 changed rows.
    answers << QJsonObject{{u"sql"_s, u"SELECT [at] FROM [dbo].[stamps]\r\nWHERE at ="_s},
                           {u"error"_s, QJsonObject{{u"number"_s, 102}, {u"message"_s, u"Incorrect syntax near '='."_s}}}}
            << QJsonObject{{u"sql"_s, u"SELECT [at] FROM [dbo].[stamps]"_s},
                           {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"at"_s}, {u"type"_s, u"datetime"_s}}}},
                           {u"rows"_s, QJsonArray{QJsonArray{u"2024-01-02 03:04:05.123"_s},
                                                  QJsonArray{u"2024-01-02 03:04:05.127"_s},
                                                  QJsonArray{u"2024-01-09 00:00:00.000"_s}}}}
            << updateOf(u"2024-01-02 03:04:05.123"_s, 1) << updateOf(u"2024-01-02 03:04:05.127"_s, 1)
            << updateOf(u"2024-01-09 00:00:00.000"_s, 0);
    TdsTestServer server(writeFixture(home.path(), answers));
    ASSERT_TRUE(server.running()) << server.error().toStdString();

    TfrmObject* owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
    ASSERT_NE(owner, nullptr);
    // Larger than the number of keys, so the whole update ends in a single commit.
    Option.DataGenCommit = 50;
    QStringList rejectedLog;
    QStringList rejectedBoxes;
    QStringList log;
    // Both runs happen in one opening of the window: first with a WHERE the server rejects, then
    // with none. This also shows that the window stays usable after the error.
    TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
        MsgBoxRecorder boxes;
        w.FormActivate();
        // Row 1 is the column the expected statement sets to 1; the key column "at" keeps its
        // setting.
        w.lstColumn->selectOnly(1);
        const int fixed = w.cmbSetType->findText(u"固定値"_s);
        ASSERT_GE(fixed, 0);
        w.cmbSetType->setCurrentIndex(fixed);
        // The selection handler is called by hand after the index is set, so the new set type is
        // in force before its value is typed.
        w.cmbSetTypeSelect();
        w.txtVariable->setText(u"1"_s);
        w.rdoUpdate->click();
        w.txtWhere->setText(u"at ="_s);
        w.ExecUpdate();
        // Copied before the second run, so that the error text is looked for in the first run's
        // log alone.
        rejectedLog = w.LogLines();
        rejectedBoxes = boxes.texts();
        w.txtWhere->setText(QString());
        w.ExecUpdate();
        log = w.LogLines();
        // The recorder keeps collecting over both runs, so an unchanged list means the second run
        // showed no box.
        EXPECT_EQ(boxes.texts(), rejectedBoxes) << "the second run asks nothing";
    });
    TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"stamps"_s);
    EXPECT_TRUE(server.takeUnexpected().isEmpty());
    owner->close();

    EXPECT_EQ(rejectedBoxes, QStringList{u"エラーが発生しました。WHERE句の指定に誤りがないかご確認ください。"_s});
    EXPECT_TRUE(rejectedLog.join(u'\n').contains(u"Incorrect syntax near '='."_s)) << rejectedLog.join(u'\n').toStdString();

    // Collects the key of every UPDATE that was really executed, as "type value", in the order the
    // server received them.
    QStringList keys;
    for (const QJsonObject& r : server.requests(u"rpc"_s)) {
        if (!r.value(u"sql"_s).toString().startsWith(u"UPDATE [dbo].[stamps]"_s) || r.value(u"proc"_s).toString() == u"sp_prepare"_s)
            continue;
        // The key is the last parameter of the request.
        const QJsonObject key = r.value(u"params"_s).toArray().last().toObject();
        keys << key.value(u"type"_s).toString() + u' ' + key.value(u"value"_s).toString();
    }
    // The third key is sent as well; that it matches nothing is known only from the server's
    // answer.
    ASSERT_EQ(keys.size(), 3) << keys.join(u'\n').toStdString();
    // Typed values, not the display text: ISO text the server's CAST reads as datetime under every
    // setting, with the milliseconds it brings back to datetime's steps.
    EXPECT_EQ(keys, (QStringList{u"nvarchar 2024-01-02T03:04:05.123"_s, u"nvarchar 2024-01-02T03:04:05.127"_s,
                                 u"nvarchar 2024-01-09T00:00:00"_s}));

    const QString text = log.join(u'\n');
    // The log shows the key in its display form, with a space and three decimals, unlike the ISO
    // form sent to the server.
    EXPECT_TRUE(log.contains(u"更新対象の行がありません: at=2024-01-09 00:00:00.000"_s)) << text.toStdString();
    QStringList committed;
    for (const QString& line : log)
        if (line.contains(u"件のデータを確定"_s))
            committed << line.section(u' ', 0, 0);
    // The changed rows add up as 1 + 1 + 0 = 2.
    EXPECT_EQ(committed, QStringList{u"2"_s}) << "the key that matched nothing is not counted";
    EXPECT_EQ(log.last(), u"データ更新処理が終了しました。"_s);
}

// The run commits batch by batch, so it runs outside any open work: the user's own BEGIN TRAN
// is committed first only when the user agrees, and a "no" runs nothing. With AutoTran the
// next transaction is open once the run has ended.
TEST_F(DataGenOnFreeTds, TheRunCommitsTheUsersWorkOnlyWhenAskedAndAutoTranStartsAgainAfterIt)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const QString path = itemsFixture();
    ASSERT_FALSE(path.isEmpty());
    // One server serves all three cases, so its list of requests keeps growing from case to case.
    TdsTestServer server(path);
    ASSERT_TRUE(server.running()) << server.error().toStdString();
    // With 60 rows this makes two sets, so an agreed run commits in the middle as well as at the
    // end.
    Option.DataGenCommit = 50;

    struct Case {
        const char* why;
        bool autoTran;
        bool userBegins;
        // The queue has to match the boxes exactly in number and order; a new question in the
        // window shifts every later answer.
        QList<int> answers;   // in order: the run's question, then the commit question
        int inserts;
        // Open transactions on the server after the run: 1 where the user's own is kept, 0 where
        // it was committed first, and 1 again where AutoTran has opened the next one.
        int countAfter;
    };
    const Case cases[] = {
        {"the user's BEGIN TRAN, kept: nothing runs, nothing ends", false, true, {IDYES, IDNO}, 0, 1},
        {"the user's BEGIN TRAN, agreed: committed first, the run on its own", false, true, {IDYES, IDYES}, 60, 0},
        // the settings the agreed run saved are offered first
        {"AutoTran: its next transaction follows the run", true, false, {IDNO, IDYES}, 60, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set before the logon, so the new connection works under the case's setting from its
        // start.
        Option.AutoTran = c.autoTran;
        // Marks where this case's INSERTs begin among those of the earlier cases.
        const size_t before = insertCounts(server).size();
        TfrmObject* owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
        ASSERT_NE(owner, nullptr);
        Connection& db = owner->dmSQLServer()->Connection();
        // The BEGIN TRANSACTION goes through the window's own connection, because the transaction
        // count belongs to a session; on another connection the run would not see it.
        if (c.userBegins) {
            Query q(&db);
            q.setParamCreation(false);
            q.setSQL(u"BEGIN TRANSACTION"_s);
            q.execSQL();
        }
        QStringList texts;
        TfrmDataGenerate::SetModalRunner([&](TfrmDataGenerate& w) {
            AnsweringBoxes boxes(c.answers);
            w.SetRunSeed([] { return quint64(3); });
            w.FormActivate();
            w.txtCount->setText(u"60"_s);
            w.btnExecClick();
            // Copied out because the box recorder ends with the runner, while the check comes
            // after the window has closed.
            texts = boxes.texts;
        });
        TfrmDataGenerate::ShowWindow(*owner, u"Sales"_s, u"dbo"_s, u"items"_s);
        const std::vector<int> counts = insertCounts(server);
        EXPECT_EQ(int(counts.size() - before), c.inserts);
        // Exactly 1, not just at least 1: had the run been nested in the user's transaction, the
        // count would be 2.
        for (size_t i = before; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], 1) << "every insert in the run's own transaction";
        // The commit question belongs to the user's own transaction. The AutoTran case runs
        // without it, although a transaction is open again afterwards.
        EXPECT_EQ(texts.join(u'\n').contains(u"コミットします"_s), c.userBegins) << texts.join(u'\n').toStdString();
        EXPECT_EQ(db.serverTransaction().count, c.countAfter);
        if (c.autoTran)
            EXPECT_TRUE(db.ownsTransaction());
        // Two of the cases end with a transaction still open; it is rolled back before the window
        // closes, so the next case starts without leftovers.
        db.rollbackAll();
        owner->close();
    }
    EXPECT_TRUE(server.takeUnexpected().isEmpty());
}

} // namespace fdatagen_tds_test
