// The view's catalog reads on the server profiles: query texts, the column rules, the
// stored text, the scripts a re-creation restores and the hidden writer.
#include "objects/tables/fview_build.h"
#include "objects/tables/fview_load.h"
#include "platform/db/dbquery.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace fview_load_test {

using namespace Qt::StringLiterals;

namespace {

// QV_TEST_DATA_DIR is a macro set by the build and has to expand to a string literal. Both the
// fixture path below and the golden file lookup start from this folder.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
const QString kViewFixture = kDir + u"/fixtures/view.json"_s;

// The server kind has to come from the session under test, so that queries and scripts are built
// for the same server that answers them. Sales and dbo become the connection's own database and
// schema, which is what the script.Database and script.Owner flags in the tests below are measured
// against.
ScriptEnv envOn(const ServerKind& server, TSourceMode mode = smText)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.option.UseLowerName = true;
    env.server = server;
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    return env;
}

// A scenario file of the entries, kept while the test runs.
class Scenario {
public:
    explicit Scenario(const QJsonArray& statements)
    {
        // path() already works here because members are initialised before the constructor's body
        // runs.
        QFile f(path());
        f.open(QIODevice::WriteOnly);
        // The QFile is local, so its destructor closes and flushes it when the constructor ends.
        // The scenario is complete on disk before a caller can pass path() to a session.
        f.write(QJsonDocument(QJsonObject{{u"statements"_s, statements}}).toJson());
    }
    QString path() const { return m_dir.filePath(u"scenario.json"_s); }

private:
    // The folder is deleted with this object, so a Scenario has to be a named local declared
    // before the session that uses it: locals are destroyed in reverse order, and the file
    // outlives the session.
    QTemporaryDir m_dir;
};

// Builds the answer to view.qryColumn for dbo.v. The rows are positional: six columns, then
// nullable, then four more, so each row needs eleven values in exactly this order.
QJsonObject columnEntry(bool booleanNullable, const QJsonArray& rows)
{
    QJsonArray columns = fixtureColumns({u"name"_s, u"type"_s, u"octets"_s, u"precision"_s, u"scale"_s, u"chars"_s});
    // nullable is added by hand because its type depends on the server. It has to agree with the
    // rows: JSON booleans go with bit, the strings Y and N with nvarchar.
    columns << QJsonObject{{u"name"_s, u"nullable"_s}, {u"type"_s, booleanNullable ? u"bit"_s : u"nvarchar"_s}};
    for (const QJsonValue& c : fixtureColumns({u"default"_s, u"comment"_s, u"identity"_s, u"scale2"_s}))
        columns << c;
    return QJsonObject{{u"id"_s, u"view.qryColumn"_s},
                       {u"params"_s, QJsonArray{u"dbo"_s, u"v"_s}},
                       {u"columns"_s, columns},
                       {u"rows"_s, rows}};
}

} // namespace

// Pins the wording of each catalog query on four servers in one golden text. The server name and
// the query id are written as "-- " lines before the SQL, so a difference can be traced to its
// query.
TEST(ViewLoad, CatalogTextsPerServer)
{
    QStringList out;
    const std::pair<const char*, ServerKind> servers[] = {
        {"v8", {8, false, 8}}, {"v9", {9, false, 9}}, {"v10", {10, false, 10}}, {"azure", {12, true, 12}}};
    for (const auto& [name, server] : servers) {
        out << u"-- "_s + QString::fromUtf8(name);
        for (const CatalogQuery& q : {viewCommentQuery(server), viewColumnQuery(server), viewTriggerQuery(server)})
            out << u"-- "_s + q.id << q.sql;
    }
    // The schema holds a single quote and the name a closing bracket, the characters that would
    // end a T-SQL string literal or a bracketed name too early unless doubled. Plain names would
    // not show whether the quoting works.
    out << u"-- shipped"_s << viewShippedSql(u"Sales"_s, u"o'k"_s, u"a]b"_s);
    // The parts are joined by CR LF and closed by one more, so the line ends belong to the
    // compared text.
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"view-queries"_s));
}

// Feeds the same seven column rows to three profiles. The expected results differ only in the
// lengths of datetime2 and time, which are blank on V8 and V9 and are taken from the scale on V10.
TEST(ViewLoad, LengthNotNullAndDefaultRulesPerVersion)
{
    // name, type, octets, precision, scale, chars, nullable, default, comment, identity, scale2
    const auto row = [](const QString& name, const QString& type, int precision, int scale, int chars,
                        const QJsonValue& nullable, const QJsonValue& def, const QString& identity) {
        // octets and comment stay null in these rows, and the scale goes in twice, once as scale
        // and once as scale2. The decimal row therefore carries 2 in both places.
        return QJsonArray{name, type, QJsonValue(), precision, scale, chars, nullable, def, QJsonValue(), identity, scale};
    };
    // Both lists run parallel to the rows built in the loop: c, vc, n, f, d, t, i. A row added or
    // moved there needs the same change in every case.
    struct Case {
        ServerProfile profile;
        QStringList lengths;
        QList<bool> notNull;
    };
    // On V10 the rows give: char with 10 chars "10", a chars value of -1 "max", decimal 10 and 2
    // "10,2", float 53 "53", datetime2 with scale 7 "7", time with scale 3 "3". The int stays
    // blank although its precision is 10. Only the first and last rows are not nullable, hence
    // true at both ends.
    const Case cases[] = {
        {ServerProfile::V8, {u"10"_s, u"max"_s, u"10,2"_s, u"53"_s, QString(), QString(), QString()},
         {true, false, false, false, false, false, true}},
        {ServerProfile::V9, {u"10"_s, u"max"_s, u"10,2"_s, u"53"_s, QString(), QString(), QString()},
         {true, false, false, false, false, false, true}},
        {ServerProfile::V10, {u"10"_s, u"max"_s, u"10,2"_s, u"53"_s, u"7"_s, u"3"_s, QString()},
         {true, false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(profileName(c.profile).toStdString());
        // V8 delivers nullability as text and the other two as a boolean. The expected notNull
        // lists are the same for all three, so the loader has to understand both forms.
        const bool boolean = c.profile != ServerProfile::V8;
        const QJsonValue yes = boolean ? QJsonValue(true) : QJsonValue(u"Y"_s);
        const QJsonValue no = boolean ? QJsonValue(false) : QJsonValue(u"N"_s);
        // Some rows carry a second condition: VARBINARY is in capitals and must still get its
        // length, its default is the word NULL as text and not a null value, and the last row is
        // marked as identity with no default of its own.
        const QJsonArray rows{row(u"c"_s, u"char"_s, 0, 0, 10, no, QJsonValue(), u"0"_s),
                              row(u"vc"_s, u"VARBINARY"_s, 0, 0, -1, yes, u"NULL"_s, u"0"_s),
                              row(u"n"_s, u"decimal"_s, 10, 2, 0, yes, u"((0))"_s, u"0"_s),
                              row(u"f"_s, u"float"_s, 53, 0, 0, yes, QJsonValue(), u"0"_s),
                              row(u"d"_s, u"datetime2"_s, 27, 7, 0, yes, QJsonValue(), u"0"_s),
                              row(u"t"_s, u"time"_s, 16, 3, 0, yes, QJsonValue(), u"0"_s),
                              row(u"i"_s, u"int"_s, 10, 0, 0, no, QJsonValue(), u"1"_s)};
        // The comment row also holds the identity seed 100 and increment 5. The column rows only
        // say which column is the identity.
        const Scenario scenario({fixtureEntry(u"view.qryComment"_s, {u"dbo"_s, u"v"_s},
                                              {u"comment"_s, u"seed"_s, u"inc"_s}, {QJsonArray{u"c"_s, 100, 5}}),
                                 columnEntry(boolean, rows)});
        ProfileSession s(c.profile, scenario.path());
        // The three names select the view; loadView fills the comment and the columns into the
        // same object.
        ViewDef view{u"Sales"_s, u"dbo"_s, u"v"_s, {}, {}, {}};
        ASSERT_TRUE(loadView(s.db(), s.server(), view));
        EXPECT_EQ(s.db().calls().back().database, u"Sales"_s) << "read in the view's database";
        QStringList lengths;
        QList<bool> notNull;
        for (const ViewColumn& col : view.columns) {
            lengths << col.length;
            notNull << col.notNull;
        }
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(notNull, c.notNull);
        // value() returns a default-made column for an index past the end, so a short list ends in
        // a failed comparison and not in a crash.
        EXPECT_EQ(view.columns.value(1).defaultValue, QString()) << "NULL is no default";
        EXPECT_EQ(view.columns.value(2).defaultValue, u"((0))"_s);
        // Composed from two queries: the identity mark comes from the column row, the numbers 100
        // and 5 from the comment row.
        EXPECT_EQ(view.columns.value(6).defaultValue, u"IDENTITY(100, 5)"_s);
        EXPECT_EQ(view.comment, u"c"_s);
        // Right after loading, the saved comment equals the current one.
        EXPECT_EQ(view.savedComment, u"c"_s);
    }
}

TEST(ViewLoad, AViewWithoutColumnRowsIsNotFound)
{
    // Relies on the shared fixture giving no column rows for dbo.gone. The writer test below needs
    // the same name to be missing.
    ProfileSession s(ServerProfile::V13, kViewFixture);
    ViewDef view{u"Sales"_s, u"dbo"_s, u"gone"_s, {}, {}, {}};
    EXPECT_FALSE(loadView(s.db(), s.server(), view));
}

TEST(ViewLoad, TextOverTwoRowsIsTheStoredDefinition)
{
    ProfileSession s(ServerProfile::V13, kViewFixture);
    const ModuleText t = readViewText(s.db(), envOn(s.server()), u"Sales"_s, u"dbo"_s, u"v"_s);
    EXPECT_EQ(t.status, ModuleTextStatus::Found);
    // The expected text has a line break only at its very end, so the stored parts have to be
    // joined with nothing between them.
    EXPECT_EQ(t.text, u"create view dbo.v as select id, name, total from dbo.Orders\r\n"_s);
}

TEST(ViewLoad, AShippedViewIsReadWhereTheServerKeepsIt)
{
    const QJsonArray text{QJsonArray{u"CREATE VIEW sys.v AS SELECT 1"_s}};
    for (const ServerProfile profile : {ServerProfile::V8, ServerProfile::V13, ServerProfile::Azure}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        // The first entry is matched by its SQL and answers 1, which marks the view as shipped.
        // The second is matched by id and returns the text wherever it is read from, so the place
        // has to be judged from the SQL that was sent.
        const Scenario scenario(
            {QJsonObject{{u"sql"_s, u"select objectproperty(object_id(N'[Sales].[sys].[v]'), N'IsMSShipped')"_s},
                         {u"columns"_s, fixtureColumns({u""_s}, u"int"_s)},
                         {u"rows"_s, QJsonArray{QJsonArray{1}}}},
             fixtureEntryRows(u"module.qrySource"_s, {u"sys"_s, u"v"_s}, {u"text"_s}, text)});
        ProfileSession s(profile, scenario.path());
        // Counted after the session is open, so calls made while opening it do not disturb the
        // comparison.
        const std::size_t before = s.db().calls().size();
        const ModuleText t = readViewText(s.db(), envOn(s.server()), u"Sales"_s, u"sys"_s, u"v"_s);
        EXPECT_EQ(t.text, u"CREATE VIEW sys.v AS SELECT 1"_s);
        const QString sql = s.db().calls().back().sql;
        // The last call is the one that read the text. V8 reads in the view's own database, with
        // the name bracketed or not; Azure sends no use line, since Azure SQL Database cannot
        // switch databases that way; V13 goes to master.
        switch (profile) {
        case ServerProfile::V8:
            EXPECT_EQ(s.db().calls().size(), before + 1) << "no shipped test below 9";
            EXPECT_TRUE(sql.startsWith(u"use [Sales]\r\n"_s) || sql.startsWith(u"use Sales\r\n"_s)) << sql.toStdString();
            break;
        case ServerProfile::Azure:
            EXPECT_TRUE(sql.startsWith(u"select definition from sys.system_sql_modules"_s)) << sql.toStdString();
            break;
        default:
            EXPECT_TRUE(sql.startsWith(u"use master\r\n"_s)) << sql.toStdString();
            break;
        }
    }
}

TEST(ViewRestore, TriggersThroughTheirWriterAndPermissionsWithTheSchema)
{
    ProfileSession s(ServerProfile::V13, kViewFixture);
    ScriptWriterRegistry writers;
    ScriptRequest asked;
    ScriptEnv seen;
    // The fake trigger writer copies the request and the environment it gets, so both can be
    // checked after the capture has returned.
    writers.add(57, [&](Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) {
        asked = r;
        seen = env;
        sink.write(u"CREATE TRIGGER [dbo].[trV] ON [dbo].[v] INSTEAD OF INSERT AS SELECT 1\r\ngo\r\n");
        return ScriptWriteResult::written();
    });
    ScriptEnv env = envOn(s.server(), smShow);
    env.script.Owner = 1;      // the schema is the default one: still written
    env.script.Database = 1;   // the connection's database: still named
    // Set on purpose to the wrong value for a restore: the capture has to clear Drop before it
    // passes the environment to the trigger's writer.
    env.script.Drop = true;
    const ViewRestoreScripts r = captureViewRestoreScripts(s.db(), env, writers, u"Sales"_s, u"dbo"_s, u"v"_s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(asked.database, u"Sales"_s);
    EXPECT_EQ(asked.schema, u"dbo"_s);
    EXPECT_EQ(asked.name, u"trV"_s);
    EXPECT_FALSE(seen.script.Drop) << "the CREATE, not the DROP";
    EXPECT_EQ(r.triggers, u"CREATE TRIGGER [dbo].[trV] ON [dbo].[v] INSTEAD OF INSERT AS SELECT 1\r\ngo\r\n"_s);
    // The database and the schema both appear although the flags above would leave them out, and
    // each statement is followed by its own go line.
    EXPECT_EQ(r.grants, (QStringList{u"use [Sales]"_s, u"go"_s, u"GRANT SELECT ON [dbo].[v] TO [clerk]"_s, u"go"_s}));
    // Stays false if the trigger query was not run at all, so the check after the loop also proves
    // that it was. Both the call's database and the use line at the head of the SQL have to be
    // right.
    bool triggerQueryInTheViewsDatabase = false;
    for (const ScriptedCall& call : s.db().calls()) {
        if (call.queryId == u"view.qryTrigger"_s)
            triggerQueryInTheViewsDatabase = call.database == u"Sales"_s && call.sql.startsWith(u"use "_s);
    }
    EXPECT_TRUE(triggerQueryInTheViewsDatabase);
}

TEST(ViewRestore, ATriggerWithoutAScriptStopsTheRecreation)
{
    ProfileSession s(ServerProfile::V13, kViewFixture);
    // With an empty registry nothing can script the fixture's trigger dbo.trV. The capture then
    // reports failure and names the trigger as schema.name, the form the message below starts
    // with.
    const ScriptWriterRegistry none;
    const ViewRestoreScripts r = captureViewRestoreScripts(s.db(), envOn(s.server()), none, u"Sales"_s, u"dbo"_s, u"v"_s);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.failed, u"dbo.trV"_s);
    EXPECT_EQ(viewRestoreFailedMessage(r.failed), u"dbo.trV のスクリプトを作成できないため、ビューを再作成できません。"_s);
}

TEST(ViewWriter, WritesTheViewACopyOrItsDropAndRefusesAnUnreadableCopy)
{
    struct Case {
        const char* why;
        bool drop;
        ScriptRequest request;
        ScriptWriteStatus status;
        QString text;
    };
    // %1 is the schema and %2 the view name, so one template serves the view and its copy. The
    // view, name and total have comments; id has none and gets no statement.
    const QString comments =
        u"EXEC sp_addextendedproperty N'MS_Description', N'注文ビュー' , N'schema', N'%1', N'view', N'%2'\r\ngo\r\n"
        u"EXEC sp_addextendedproperty N'MS_Description', N'氏名' , N'schema', N'%1', N'view', N'%2', N'column', N'name'\r\ngo\r\n"
        u"EXEC sp_addextendedproperty N'MS_Description', N'金額' , N'schema', N'%1', N'view', N'%2', N'column', N'total'\r\ngo\r\n"_s;
    // A request holds database, schema and name, then the schema and name of the copy, which stay
    // empty when the view itself is scripted. For the copy, "create view dbo.v" is replaced by a
    // new head for [arc].[v2] and the body is kept from "as" on. The unreadable view gives a bare
    // go for itself but fails as a copy.
    const Case cases[] = {
        {"source", false, {u"Sales"_s, u"dbo"_s, u"v"_s, {}, {}, {}}, ScriptWriteStatus::Written,
         u"create view dbo.v as select id, name, total from dbo.Orders\r\ngo\r\n"_s + comments.arg(u"dbo"_s, u"v"_s)},
        {"a copy of a one-line view keeps its body", false, {u"Sales"_s, u"dbo"_s, u"v"_s, u"arc"_s, u"v2"_s, {}},
         ScriptWriteStatus::Written,
         u"CREATE VIEW [arc].[v2]\r\nas select id, name, total from dbo.Orders\r\ngo\r\n"_s +
             comments.arg(u"arc"_s, u"v2"_s)},
        {"an unreadable text is no copy", false, {u"Sales"_s, u"dbo"_s, u"locked"_s, u"arc"_s, u"v2"_s, {}},
         ScriptWriteStatus::Failed, QString()},
        {"an unreadable text of the view itself", false, {u"Sales"_s, u"dbo"_s, u"locked"_s, {}, {}, {}},
         ScriptWriteStatus::Written, u"go\r\n"_s},
        {"missing", false, {u"Sales"_s, u"dbo"_s, u"gone"_s, {}, {}, {}}, ScriptWriteStatus::Missing, QString()},
        {"drop", true, {u"Sales"_s, u"dbo"_s, u"v"_s, {}, {}, {}}, ScriptWriteStatus::Written,
         u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[v]'))\r\nDROP VIEW [dbo].[v]\r\ngo\r\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets a session of its own, so no case can depend on the calls of the one
        // before.
        ProfileSession s(ServerProfile::V13, kViewFixture);
        ScriptEnv env = envOn(s.server());
        env.script.Drop = c.drop;
        env.script.Database = 1;   // the connection's database: no use head
        ScriptSink sink;
        const ScriptWriteResult r = writeViewScript(s.db(), c.request, env, sink);
        EXPECT_EQ(r.status, c.status);
        // Compared for every status: a missing view and a refused copy have to leave the sink
        // empty.
        EXPECT_EQ(sink.text(), c.text);
        if (c.status == ScriptWriteStatus::Failed) {
            EXPECT_EQ(r.reason, u"定義を読み込めないビューは複写できません。"_s);
        }
    }
}

} // namespace fview_load_test
