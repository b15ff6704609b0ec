// A table's re-creation script run through the driver manager and FreeTDS against the
// loopback TDS server: the batches reach the server in order inside one transaction, and a
// failing batch rolls everything back before the copy is dropped.
#include "core/qvsub_options.h"
#include "objects/tables/ftable_build_recreate.h"
#include "objects/tables/ftable_compile_fakes_test.h"
#include "shell/ddlroad.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace ftable_recreate_tds_test {

using namespace Qt::StringLiterals;

namespace {

// The batches of a script as the road sends them; "use" lines the server answers itself.
QStringList batchesOf(const QStringList& items)
{
    QStringList batches;
    QStringList batch;
    for (const QString& line : ScriptLines(items)) {
        if (line.trimmed().compare(u"go"_s, Qt::CaseInsensitive) != 0) {
            batch << line;
            continue;
        }
        const QString text = batch.join(u"\r\n"_s);
        if (!text.trimmed().startsWith(u"use "_s))
            batches << text;
        batch.clear();
    }
    return batches;
}

class TableRecreateOnFreeTds : public WindowTest {
protected:
    // The plan of dbo.Items without its last column, with an index and a permission to put
    // back, on version 13.
    static RecreatePlan plan()
    {
        TableDef loaded = itemsTable();
        loaded.nodes = emptyConstraintGroups();
        TableDef edited = loaded;
        edited.columns.removeLast();
        RecreateRequest request;
        request.sideList = {u"CREATE INDEX [IX_Items_name] ON [dbo].[Items] ([name])"_s, kGoItem,
                            u"GRANT SELECT ON [dbo].[Items] TO [reader]"_s, kGoItem};
        NoKeyLookups keys;
        MarkerConstraints constraints;
        ServerLookups lookups;
        ScriptedAsker asker;
        return recreateScript(edited, loaded, itemsEnv(), request, keys, constraints, lookups, asker);
    }
    // A server answering the logon and every batch; the batch starting with `failing` fails.
    std::unique_ptr<TdsTestServer> serve(const QStringList& batches, const QString& failing = QString())
    {
        QFile logon(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
        logon.open(QIODevice::ReadOnly);
        QJsonObject fixture = QJsonDocument::fromJson(logon.readAll()).object();
        QJsonArray statements = fixture.value(u"statements"_s).toArray();
        for (const QString& b : batches) {
            QJsonObject entry{{u"sql"_s, b}, {u"rowsAffected"_s, 3}};
            if (!failing.isEmpty() && b.startsWith(failing)) {
                entry.insert(u"error"_s, QJsonObject{{u"number"_s, 2714}, {u"state"_s, u"42S01"_s},
                                                      {u"message"_s, u"There is already an object named 'Items'."_s},
                                                      {u"line"_s, 1}});
            }
            statements << entry;
        }
        fixture.insert(u"statements"_s, statements);
        const QString path = QDir(home.path()).filePath(u"recreate-tds.json"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(QJsonDocument(fixture).toJson());
        f.close();
        return std::make_unique<TdsTestServer>(path);
    }
    // The batches the server received, in order, among everything else it received.
    static QStringList received(const TdsTestServer& server, const QStringList& batches)
    {
        QStringList out;
        for (const QString& s : server.statements()) {
            if (batches.contains(s))
                out << s;
        }
        return out;
    }
    // Runs the script all or nothing on a window of the server's connection.
    DdlOutcome run(TdsTestServer& server, const RecreatePlan& p, QStringList* log)
    {
        Option.CloseDDL = true;
        m_owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server.serverName(), server.connection());
        closeDdlLogWhenEnded(log);
        return services().runDdl(*m_owner, DdlRequest{ScriptLines(p.script.items), u"Sales"_s, u"dbo"_s, u"Items"_s,
                                                     {}, p.script.allOrNothing, {}});
    }

    TfrmObject* m_owner = nullptr;
};

} // namespace

TEST_F(TableRecreateOnFreeTds, ThePlainTablePlanRunsInOneTransaction)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const RecreatePlan p = plan();
    ASSERT_TRUE(p.script.allOrNothing);
    ASSERT_TRUE(p.copyDropped);
    const QStringList batches = batchesOf(p.script.items);
    ASSERT_TRUE(batches.first().startsWith(u"SELECT * INTO [dbo].[Items_0304050607]"_s));
    ASSERT_TRUE(batches.last().startsWith(u"DROP TABLE [dbo].[Items_0304050607]"_s));
    std::unique_ptr<TdsTestServer> server = serve(batches);
    ASSERT_TRUE(server->running()) << server->error().toStdString();

    QStringList log;
    EXPECT_EQ(run(*server, p, &log), DdlOutcome::Done) << log.join(u'\n').toStdString();
    EXPECT_EQ(received(*server, batches), batches);
    // FreeTDS begins again at once after a commit; that empty transaction ends later.
    const QStringList tran = server->transactionEvents();
    EXPECT_EQ(tran.mid(0, 2), (QStringList{u"begin"_s, u"commit"_s})) << tran.join(u", "_s).toStdString();
    m_owner->close();
}

TEST_F(TableRecreateOnFreeTds, AFailingCreateRollsBackBeforeTheCopyIsDropped)
{
    QString why;
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const RecreatePlan p = plan();
    const QStringList batches = batchesOf(p.script.items);
    qsizetype failing = -1;
    for (qsizetype i = 0; i < batches.size() && failing < 0; ++i) {
        if (batches[i].startsWith(u"CREATE TABLE [dbo].[Items]"_s))
            failing = i;
    }
    ASSERT_GT(failing, 0);
    std::unique_ptr<TdsTestServer> server = serve(batches, u"CREATE TABLE [dbo].[Items]"_s);
    ASSERT_TRUE(server->running()) << server->error().toStdString();

    QStringList log;
    EXPECT_EQ(run(*server, p, &log), DdlOutcome::Stopped);
    EXPECT_EQ(received(*server, batches), batches.mid(0, failing + 1)) << "nothing after the failing batch";
    const QStringList tran = server->transactionEvents();
    EXPECT_EQ(tran.mid(0, 2), (QStringList{u"begin"_s, u"rollback"_s})) << tran.join(u", "_s).toStdString();
    EXPECT_FALSE(tran.contains(u"commit"_s)) << tran.join(u", "_s).toStdString();
    EXPECT_TRUE(log.join(u'\n').contains(u"There is already an object named 'Items'."_s)) << log.join(u'\n').toStdString();
    m_owner->close();
}

} // namespace ftable_recreate_tds_test
