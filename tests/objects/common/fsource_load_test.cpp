// Reading stored module text on the server profiles, and the hidden module writer.
#include "objects/common/fsource_load.h"
#include "platform/db/dbquery.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace fsource_load_test {

using namespace Qt::StringLiterals;

namespace {

// Reads stored module text through sessions that play recorded answers for several server
// profiles, then runs the writer that turns such a text into a script. The tests check the status
// and the text that come back, and also the statement sent, since the server decides where the
// text is read from. One test writes its own answer file, because its rows are built to exact
// lengths. The writer test covers source, copy, drop and a missing object in one table.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

ScriptEnv envOn(const ServerKind& server, TSourceMode mode = smShow)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = server;
    // The environment starts in master while the tests ask for modules in Sales, so reading has to
    // name the other database itself.
    env.database = u"master"_s;
    env.schema = u"dbo"_s;
    return env;
}

} // namespace

TEST(ModuleText, CatalogTextsPerServer)
{
    QStringList out;
    for (const ServerProfile profile : {ServerProfile::V8, ServerProfile::V13, ServerProfile::Azure}) {
        ProfileSession s(profile);
        out << u"-- "_s + profileName(profile) << moduleTextQuery(s.server()).sql;
    }
    // The flag asks for modules shipped with the server, for which the query text differs from the
    // one for user modules.
    out << u"-- azure, shipped"_s << moduleTextQuery(ServerKind{12, true, 12}, true).sql;
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"module-text-queries"_s));
}

TEST(ModuleText, RowsAreJoinedWholeInOneRoundTrip)
{
    // A first row ending in 150 blanks, a full row and a partial one: every character,
    // the blanks included, comes back in order.
    const QString row1 = u"create view dbo.v as select "_s + QString(3822, u'x') + QString(150, u' ');
    // The first row is full as well: 28 characters of text, 3822 x and 150 blanks make 4000. Its
    // blanks end exactly at the row boundary, where trimming or padding each row would damage the
    // text.
    const QString row2 = QString(4000, u'y');
    // The trailing blanks must survive too. Reading returns the text as stored; trimming is left
    // to the script builder.
    const QString row3 = u" from t   "_s;
    QJsonArray rows;
    for (const QString& r : {row1, row2, row3})
        rows.append(QJsonArray{r});
    // The answer is recorded under a query id and its parameters, schema first and then name, so
    // it is tied to these names and to this order.
    const QJsonObject entry{{u"id"_s, u"module.qrySource"_s},
                            {u"params"_s, QJsonArray{u"dbo"_s, u"v"_s}},
                            {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"text"_s}, {u"type"_s, u"nvarchar"_s}}}},
                            {u"rows"_s, rows}};
    // The directory is deleted when this object goes out of scope, so it has to live until the
    // last session has read the file.
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"long.json"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(QJsonObject{{u"statements"_s, QJsonArray{entry}}}).toJson());
    // Closing writes out what is still buffered; a session opened earlier could see an incomplete
    // file.
    f.close();

    for (const ServerProfile profile : {ServerProfile::V8, ServerProfile::V13, ServerProfile::Azure}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        ProfileSession s(profile, path);
        // Counted after the session exists, so that its own setup does not add to the round trips.
        const std::size_t before = s.db().calls().size();
        const ModuleText t = readModuleText(s.db(), envOn(s.server()), ModuleKind::View, u"Sales"_s, u"dbo"_s, u"v"_s);
        EXPECT_EQ(t.status, ModuleTextStatus::Found);
        EXPECT_EQ(t.text, row1 + row2 + row3);
        ASSERT_EQ(s.db().calls().size(), before + 1) << "one round trip";
        // The database switch travels in the same batch as the query, which is how one call is
        // enough.
        EXPECT_TRUE(s.db().calls().back().sql.startsWith(u"use Sales\r\n"_s));
        // Reading does not switch back: the connection stays in Sales, and later statements on it
        // run there.
        EXPECT_EQ(s.db().currentDatabase(), u"Sales"_s);
    }
}

TEST(ModuleText, NotFoundAndEmptyPerKindAndServer)
{
    using S = ModuleTextStatus;
    struct Case {
        ServerProfile profile;
        ModuleKind kind;
        QString name;
        S expected;
    };
    // The same name can give different results by kind and server. On V13 a missing trigger is
    // Empty while a missing procedure or view is NotFound. On Azure every missing object tried is
    // NotFound, but a locked view or trigger is Empty and a locked procedure or function is
    // NotFound. Code that reacts to a status must therefore not take Empty as proof that the
    // object exists.
    const Case cases[] = {
        {ServerProfile::V13, ModuleKind::Procedure, u"missing"_s, S::NotFound},
        {ServerProfile::V13, ModuleKind::View, u"missing"_s, S::NotFound},
        {ServerProfile::V13, ModuleKind::Trigger, u"missing"_s, S::Empty},
        {ServerProfile::V13, ModuleKind::Function, u"locked"_s, S::NotFound},
        {ServerProfile::V13, ModuleKind::Trigger, u"locked"_s, S::Empty},
        {ServerProfile::Azure, ModuleKind::Procedure, u"missing"_s, S::NotFound},
        {ServerProfile::Azure, ModuleKind::Trigger, u"missing"_s, S::NotFound},
        {ServerProfile::Azure, ModuleKind::Procedure, u"locked"_s, S::NotFound},
        {ServerProfile::Azure, ModuleKind::Function, u"locked"_s, S::NotFound},
        {ServerProfile::Azure, ModuleKind::View, u"locked"_s, S::Empty},
        {ServerProfile::Azure, ModuleKind::Trigger, u"locked"_s, S::Empty},
        {ServerProfile::Azure, ModuleKind::Procedure, u"p"_s, S::Found},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((profileName(c.profile) + u' ' + ModuleTypeWord(c.kind) + u' ' + c.name).toStdString());
        ProfileSession s(c.profile, kDir + u"/fixtures/module-text.json"_s);
        const ModuleText t = readModuleText(s.db(), envOn(s.server()), c.kind, u"Sales"_s, u"dbo"_s, c.name);
        EXPECT_EQ(t.status, c.expected);
        // NotFound and Empty both leave the text empty, so only the status tells them apart.
        if (c.expected != S::Found) {
            EXPECT_TRUE(t.text.isEmpty());
        }
    }
}

TEST(ModuleText, ShippedModulesAreReadWhereTheServerKeepsThem)
{
    for (const ServerProfile profile : {ServerProfile::V13, ServerProfile::Azure}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        ProfileSession s(profile, kDir + u"/fixtures/module-text.json"_s);
        // The last argument asks for a shipped module, though the request still names Sales.
        const ModuleText t =
            readModuleText(s.db(), envOn(s.server()), ModuleKind::Procedure, u"Sales"_s, u"dbo"_s, u"p"_s, true);
        EXPECT_EQ(t.status, ModuleTextStatus::Found);
        const QString sql = s.db().calls().back().sql;
        // Azure reads the system view directly without changing the database; the other profile
        // switches to master, not to the Sales that was asked for.
        if (s.server().azure)
            EXPECT_TRUE(sql.startsWith(u"select definition from sys.system_sql_modules"_s)) << sql.toStdString();
        else
            EXPECT_TRUE(sql.startsWith(u"use master\r\n"_s)) << sql.toStdString();
    }
}

TEST(ModuleWriter, WritesSourceCopyOrDropAndNothingForAMissingObject)
{
    struct Case {
        const char* why;
        bool drop;
        // The fourth and fifth fields hold the schema and name of a copy; left empty, the object
        // keeps its own.
        ScriptRequest request;
        ScriptWriteStatus status;
        QString text;
    };
    const Case cases[] = {
        {"source", false, {u"Sales"_s, u"dbo"_s, u"p"_s, {}, {}, {}}, ScriptWriteStatus::Written,
         u"CREATE PROCEDURE [dbo].[p]\r\nas\r\nselect 1\r\ngo\r\n"_s},
        {"copy", false, {u"Sales"_s, u"dbo"_s, u"p"_s, u"hr"_s, u"p2"_s, {}}, ScriptWriteStatus::Written,
         u"CREATE PROCEDURE [hr].[p2]\r\nas\r\nselect 1\r\ngo\r\n"_s},
        {"missing", false, {u"Sales"_s, u"dbo"_s, u"missing"_s, {}, {}, {}}, ScriptWriteStatus::Missing, {}},
        {"drop", true, {u"Sales"_s, u"dbo"_s, u"p"_s, {}, {}, {}}, ScriptWriteStatus::Written,
         u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[p]'))\r\nDROP PROCEDURE [dbo].[p]\r\ngo\r\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/module-text.json"_s);
        ScriptEnv env = envOn(s.server(), smText);
        env.script.Drop = c.drop;
        // With this value no use line is expected, even though the environment is in master and
        // the object in Sales.
        env.script.Database = 3;
        env.script.Owner = 0;
        ScriptSink sink;
        const ScriptWriteResult r = writeModuleScript(s.db(), c.request, env, sink, ModuleKind::Procedure);
        EXPECT_EQ(r.status, c.status);
        // The sink must stay empty for the missing object, so a failed read leaves no half-written
        // script behind.
        EXPECT_EQ(sink.text(), c.text);
    }
}

} // namespace fsource_load_test
