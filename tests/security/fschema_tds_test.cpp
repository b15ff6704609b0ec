// The schema window's compile through the driver manager and FreeTDS against the loopback
// TDS server: the owner read in the schema's database and the ALTER the compile sends.
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "security/fschema.h"
#include "security/fschema_load.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "security/secfakes_test.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace fschema_tds_test {

using namespace Qt::StringLiterals;

namespace {

// Runs the window over a real driver connection, so the parameters and the change of database go
// through FreeTDS and not through a scripted object.
class SchemaOnFreeTds : public WindowTest {
protected:
    std::unique_ptr<TdsTestServer> serve()
    {
        QJsonArray statements;
        const QJsonArray nameColumn{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}, {u"size"_s, 128}}};
        // The text comes from schemaOwnerQuery itself, so the fixture follows when the query
        // changes. It is tied to the database Sales and the parameter app, and a read sent
        // elsewhere finds no answer here.
        statements << QJsonObject{{u"sql"_s, schemaOwnerQuery().sql},
                                  {u"database"_s, u"Sales"_s},
                                  {u"params"_s, QJsonArray{u"app"_s}},
                                  {u"columns"_s, nameColumn},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s}}}};
        // Has no columns or rows, as an ALTER returns none.
        statements << QJsonObject{{u"sql"_s, u"ALTER AUTHORIZATION ON SCHEMA::[app] TO [guest]"_s},
                                  {u"database"_s, u"Sales"_s}};
        return std::make_unique<TdsTestServer>(writeTdsFixture(home.path(), u"schema-tds.json"_s, statements));
    }
};

} // namespace

TEST_F(SchemaOnFreeTds, TheDefinitionPageCompilesTheOwnerChange)
{
    QString why;
    // The test needs a server and driver on the machine. Without them it is skipped with the
    // reason and not counted as failed.
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    std::unique_ptr<TdsTestServer> server = serve();
    ASSERT_TRUE(server->running()) << server->error().toStdString();
    // Lets the log window close by itself after the run. No helper clicks it here, and the check
    // for no current log relies on this.
    Option.CloseDDL = true;
    // The session is opened without a database while the schema lies in Sales, so read and ALTER
    // must both go there on their own.
    TfrmObject* owner =
        TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
    TfrmSchema* w = TfrmSchema::Create(*owner, u"Sales"_s, QString(), u"app"_s, omDefine);
    EXPECT_EQ(w->cmbOwner->currentText(), u"dbo"_s);
    w->cmbOwner->setEditText(u"guest"_s);
    w->actCompile->trigger();
    EXPECT_TRUE(server->statements().contains(u"ALTER AUTHORIZATION ON SCHEMA::[app] TO [guest]"_s))
        << server->statements().join(u'\n').toStdString();
    // Statements the fixture does not know are collected by the server. An empty list shows that
    // the compile sent nothing beyond what was foreseen.
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
    // Closed while the server is still running, because the server goes away at the end of this
    // scope.
    owner->close();
}

} // namespace fschema_tds_test
