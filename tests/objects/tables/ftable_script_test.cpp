// The table's hidden script writer: the table script, its rows as INSERT statements (in the
// stream or in data files) and its index scripts.
#include "objects/common/defform_fakes_test.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_build.h"
#include "objects/tables/ftable_columns_test.h"
#include "objects/tables/ftable_load.h"
#include "objects/tables/ftable_script_sql.h"
#include "platform/db/dbquery.h"
#include "platform/db/sqliteodbc.h"
#include "platform/text/textcodec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace ftable_script_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// dbo.T of Sales: an identity key, a Unicode column whose name needs brackets, a rowversion
// and a computed column (or only the first two, without identity); a unique index that backs
// a UNIQUE constraint, a plain index on filegroup INDEXES and an index whose read fails.
struct Scenario {
    // The server kind behind this profile decides how many cells a column row has, so the fixture
    // has to be built for the same kind that the session will report.
    ServerProfile profile = ServerProfile::V13;
    // Feeds the isIdentity cell of the id column. The table row answers seed 1 and increment 1
    // whichever way this is set, so the column cell is what tells the two cases apart in the
    // fixture.
    bool identity = true;
    bool serverFilled = true;   // the rowversion and the computed column
    // Cells follow the order id, my name, rv, total. Give four cells per row even when
    // serverFilled is false, because scenarioFixture then cuts the last two from each row. The
    // null in the second row stands for a NULL in the Unicode column.
    QJsonArray rows{QJsonArray{1, u"アイウ"_s, u"0x00000000000007D1"_s, 3},
                    QJsonArray{2, QJsonValue(), u"0x00000000000007D2"_s, 4}};
};

// A column row on the server, then is_computed and computed_definition.
QJsonArray columnRow(const ServerKind& server, QJsonArray row, const QString& computed = QString())
{
    // The last cell belongs to a field that the column query has only from version 13 on, and not
    // on Azure. It has to go before the computed pair is appended, or the cells would no longer
    // line up with the names from columnQueryFields(server).
    if (server.azure || server.version < 13)
        row.removeLast();
    // An empty definition gives 0 and null, while "([id]+(2))" gives 1 and that text.
    row << (computed.isEmpty() ? 0 : 1) << (computed.isEmpty() ? QJsonValue() : QJsonValue(computed));
    return row;
}

// Builds the catalog answers for one scenario as a list of entries keyed by query id and
// parameters. The order of loading shows in the parameters: the first query finds the table by
// owner and name and answers object id 201, and the temporal and column queries are then answered
// for 201. Changing the id in one place means changing it in the others too.
QJsonObject scenarioFixture(const Scenario& sc, const ServerKind& server)
{
    const QJsonValue null;
    const QJsonArray owner{u"dbo"_s, u"T"_s};
    QJsonArray s;
    s << fixtureEntry(u"table.qryTable"_s, owner, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s},
                      {QJsonArray{201, null, 1, 1}});
    // The lookup of dbo.gone succeeds but returns no row, which is how a table that does not exist
    // looks. The tests for a missing table depend on this entry.
    s << fixtureEntry(u"table.qryTable"_s, {u"dbo"_s, u"gone"_s}, {u"id"_s}, {});
    s << fixtureEntry(u"storage.qryDataSpace"_s, owner, {u"type"_s}, {QJsonArray{u"FG"_s}});
    s << fixtureEntry(u"storage.qryFileGroup"_s, owner, {u""_s}, {QJsonArray{u"PRIMARY"_s}});
    s << fixtureEntry(u"table.qryTemporal"_s, {201}, {u"temporal_type"_s}, {QJsonArray{0}});
    // The names come from the production column list for this server, with the computed pair added
    // at the end in the same order in which columnRow appends its cells.
    QStringList names = columnQueryFields(server);
    names << u"is_computed"_s << u"computed_definition"_s;
    QJsonArray columns;
    columns << columnRow(server, {u"id"_s, u"int"_s, null, 10, 0, null, u"N"_s, null, null, sc.identity ? 1 : 0,
                                  u"Y"_s, 0, null, null});
    columns << columnRow(server, {u"my name"_s, u"nvarchar"_s, 40, null, null, 20, u"Y"_s, null, null, 0, u"N"_s, 0,
                                  u"Japanese_CI_AS"_s, null});
    // The same flag is tested three times in this function: here for the catalog columns, then for
    // the columns of the data query, then for the cells of each row. The three must agree, or the
    // rows would carry more or fewer cells than there are columns.
    if (sc.serverFilled) {
        columns << columnRow(server, {u"rv"_s, u"timestamp"_s, 8, null, null, 8, u"N"_s, null, null, 0, u"N"_s, 0,
                                      null, null});
        columns << columnRow(server, {u"total"_s, u"int"_s, null, 10, 0, null, u"Y"_s, null, null, 0, u"N"_s, 0, null,
                                      null},
                             u"([id]+(2))"_s);
    }
    s << fixtureEntryRows(u"table.qryColumn"_s, {201}, names, columns);
    s << fixtureEntry(u"table.sp_pkeys"_s, owner,
                      {u"TABLE_QUALIFIER"_s, u"TABLE_OWNER"_s, u"TABLE_NAME"_s, u"COLUMN_NAME"_s, u"KEY_SEQ"_s,
                       u"PK_NAME"_s},
                      {QJsonArray{u"Sales"_s, u"dbo"_s, u"T"_s, u"id"_s, 1, u"PK_T"_s}});
    s << fixtureEntry(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s},
                      {QJsonArray{u"dbo"_s, u"PK_T"_s, u"PK"_s, 0, u"0"_s}});
    s << fixtureEntry(u"table.keyColumns"_s, {u"PK_T"_s, u"dbo"_s}, {u"COLUMN_NAME"_s}, {QJsonArray{u"id"_s}});
    // Lists the primary key's index together with the three others. PK_T gets its columns from the
    // keyColumns entry, so the loop that follows covers the remaining three names.
    s << fixtureEntry(u"table.qryConst2"_s, owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s},
                      {QJsonArray{u"dbo"_s, u"PK_T"_s, 1, 0}, QJsonArray{u"dbo"_s, u"UQ_T_code"_s, 1, 0},
                       QJsonArray{u"dbo"_s, u"IX_T_name"_s, 0, 0}, QJsonArray{u"dbo"_s, u"IX_T_gone"_s, 0, 0}});
    for (const QString& index : {u"UQ_T_code"_s, u"IX_T_name"_s, u"IX_T_gone"_s}) {
        s << fixtureEntry(u"table.indexColumns"_s, {u"dbo"_s, u"T"_s, index}, {u"name"_s}, {QJsonArray{u"my name"_s}});
        s << fixtureEntry(u"table.includedColumns"_s, {u"dbo"_s, u"T"_s, index}, {u"name"_s}, {});
    }
    s << fixtureEntry(u"table.qryConst3"_s, owner, {u"s"_s, u"name"_s}, {});
    s << fixtureEntry(u"table.primaryKey"_s, owner, {u"object_id"_s, u"name"_s, u"index_id"_s, u"type"_s},
                      {QJsonArray{201, u"PK_T"_s, 1, 1}});
    // A copy's key is looked up under the copy's names.
    s << fixtureEntry(u"table.primaryKey"_s, {u"arc"_s, u"T copy"_s}, {u"object_id"_s}, {});
    QJsonArray dataColumns{QJsonObject{{u"name"_s, u"id"_s}, {u"type"_s, u"int"_s}},
                           QJsonObject{{u"name"_s, u"my name"_s}, {u"type"_s, u"nvarchar"_s}}};
    if (sc.serverFilled) {
        dataColumns << QJsonObject{{u"name"_s, u"rv"_s}, {u"type"_s, u"timestamp"_s}}
                    << QJsonObject{{u"name"_s, u"total"_s}, {u"type"_s, u"int"_s}};
    }
    QJsonArray rows;
    // With serverFilled off, a row such as 1, アイウ, 0x00000000000007D1, 3 is cut to 1, アイウ. The
    // work is done on a copy, so the scenario's own rows keep their four cells.
    for (const QJsonValue& r : sc.rows) {
        QJsonArray row = r.toArray();
        if (!sc.serverFilled) {
            row.removeLast();
            row.removeLast();
        }
        rows << row;
    }
    s << QJsonObject{{u"id"_s, u"table.data"_s}, {u"columns"_s, dataColumns}, {u"rows"_s, rows}};
    // The key test answers in the order the indexes are listed.
    const auto keyAnswer = [](bool key) {
        // A returned row means that the index backs a key constraint, and no row means that it is
        // a plain index. Each answer is marked to serve once, so consecutive calls get consecutive
        // answers.
        return QJsonObject{{u"id"_s, u"table.keyIndex"_s},
                           {u"once"_s, true},
                           {u"columns"_s, fixtureColumns({u""_s})},
                           {u"rows"_s, key ? QJsonArray{QJsonArray{u"T"_s}} : QJsonArray{}}};
    };
    // Yes for UQ_T_code, no for IX_T_name and IX_T_gone. Adding an index to the list or reordering
    // it means changing this sequence as well.
    s << keyAnswer(true) << keyAnswer(false) << keyAnswer(false);
    s << fixtureEntry(u"index.qryIndex"_s, {u"IX_T_name"_s, u"dbo"_s},
                      {u"db"_s, u"tbl"_s, u"type"_s, u"is_unique"_s, u"is_disabled"_s, u"fill_factor"_s},
                      {QJsonArray{u"Sales"_s, u"T"_s, u"2"_s, u"0"_s, u"0"_s, u"0"_s}});
    s << fixtureEntry(u"storage.qryDataSpace"_s, {u"dbo"_s, u"IX_T_name"_s, u"T"_s}, {u"type"_s},
                      {QJsonArray{u"FG"_s}});
    s << fixtureEntry(u"storage.qryFileGroup"_s, {u"dbo"_s, u"IX_T_name"_s, u"dbo"_s, u"T"_s}, {u""_s},
                      {QJsonArray{u"INDEXES"_s}});
    s << fixtureEntry(u"index.qryIdxCol"_s, {u"dbo"_s, u"T"_s, u"IX_T_name"_s}, {u"name"_s, u"desc"_s},
                      {QJsonArray{u"my name"_s, u"False"_s}});
    s << fixtureEntry(u"index.QryIdxAddCols"_s, {u"dbo"_s, u"T"_s, u"IX_T_name"_s}, {u"name"_s}, {});
    // Reading this index answers error 229 instead of rows. The writer is expected to put the name
    // into the result's skipped list and carry on, which StreamOutputGolden checks.
    s << QJsonObject{{u"id"_s, u"index.qryIndex"_s},
                     {u"params"_s, QJsonArray{u"IX_T_gone"_s, u"dbo"_s}},
                     {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s},
                                              {u"message"_s, u"SELECT permission denied"_s}, {u"line"_s, 1}}}};
    return QJsonObject{{u"statements"_s, s}};
}

// A profile session answering the scenario.
class TableSession {
public:
    explicit TableSession(const Scenario& sc = {})
    {
        // A first, short-lived session is opened just to learn the server kind of the profile,
        // because the fixture's column rows depend on it. The session that the test uses is
        // created afterwards on the finished file.
        const ServerKind server = ProfileSession(sc.profile).server();
        const QString path = m_dir.filePath(u"t.json"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(scenarioFixture(sc, server)).toJson());
        // Closing flushes the JSON to disk, which has to happen before the session below is given
        // the path.
        f.close();
        m_session = std::make_unique<ProfileSession>(sc.profile, path);
    }
    ProfileSession* operator->() { return m_session.get(); }
    Connection& db() { return m_session->db(); }

    // Searches the calls recorded by the session for a query id. It lets a test prove that a query
    // was not sent at all, which the script text alone could not show.
    bool sent(const QString& queryId) const
    {
        for (const ScriptedCall& c : m_session->db().calls())
            if (c.queryId == queryId)
                return true;
        return false;
    }

private:
    // Declared before the session so that it is destroyed after it: the folder with the fixture
    // file stays in place for as long as the session lives.
    QTemporaryDir m_dir;
    std::unique_ptr<ProfileSession> m_session;
};

// The common starting point, with rows and indexes both switched on; tests change single options
// from here. InsertMode is not set, so a test about data files has to choose its mode. The
// database is master while the requests name Sales, so a "use" line taken from the wrong place
// would show in the output.
ScriptEnv scriptEnv(const ServerKind& server)
{
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = server;
    env.database = u"master"_s;
    env.schema = u"dbo"_s;
    env.script.Database = 0;
    env.script.Owner = 0;
    env.script.Insert = true;
    env.script.Index = true;
    env.option.Encoding = 2;
    return env;
}

// The text is the decoded stream. It stays empty when the writer put nothing into the buffer.
struct Output {
    ScriptWriteResult result;
    QString text;
};

// The writer through the registry into a memory buffer (UTF-16LE).
Output run(TableSession& s, const ScriptEnv& env, const ScriptRequest& request = {u"Sales"_s, u"dbo"_s, u"T"_s, {}, {}, {}})
{
    // Going through the registry rather than calling writeTableScript directly also covers the way
    // the sink's text reaches the stream and how the status comes back. A new registry is made per
    // call, so nothing registered by one test is seen by another.
    ScriptWriterRegistry registry;
    registry.add(45, writeTableScript);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Output out;
    out.result = registry.write(45, s.db(), request, env, ScriptStream{&buffer, true});
    if (!buffer.data().isEmpty())
        out.text = TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data());
    return out;
}

// The encoding is the option's code as TextCodec::fromCode takes it, and the default matches the
// one set in scriptEnv. A file that cannot be opened reads as an empty string, so a test that
// expects content fails on its comparison.
QString readFile(const QString& path, int encoding = 2)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return TextCodec::fromCode(encoding).decode(f.readAll());
}

// Lists files relative to the folder, at any depth. Folders without files do not show up, so an
// empty result says that no file was written, not that no folder was made. Sorting is needed
// because QDirIterator promises no order.
QStringList filesUnder(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(dir).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// Pins the SQL of the two queries that the script writer adds, for a version 13 server and for
// Azure. The names contain a space, a closing bracket, single quotes and a dot, so the golden text
// shows how each is quoted inside the statement.
TEST(TableScript, QueryTexts)
{
    QStringList out;
    for (const ServerKind& server : {ServerKind{13, false, 13}, ServerKind{12, true, 12}}) {
        const ScriptEnv env = scriptEnv(server);
        for (const CatalogQuery& q :
             {tableDataQuery(env, u"Sales"_s, u"my schema"_s, u"a]b"_s),
              keyConstraintIndexQuery(env, u"Sales"_s, u"dbo"_s, u"O'Brien.T"_s, u"UQ_'x'"_s)})
            out << u"-- "_s + (server.azure ? u"azure "_s : u"v13 "_s) + q.id << q.sql;
    }
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"table-script-queries"_s));
}

// Insert and Index are still on in this environment, so the test shows that Drop overrides both.
// The expected text is built by tableDropScript from a table loaded here, not from a golden file,
// and so follows changes to the drop script itself.
TEST(TableScript, DropWritesOnlyTheDropScript)
{
    TableSession s;
    ScriptEnv env = scriptEnv(s->server());
    env.script.Drop = true;
    const Output out = run(s, env);
    ASSERT_EQ(out.result.status, ScriptWriteStatus::Written) << out.result.reason.toStdString();
    TableDef t;
    ASSERT_EQ(loadTable(s.db(), env, u"Sales"_s, u"dbo"_s, u"T"_s, t), TableLoadStatus::Loaded);
    EXPECT_EQ(out.text, ScriptLines(tableDropScript(t, env)).join(u"\r\n"_s) + u"\r\n"_s);
    // The call log covers the script run and the loadTable call above, since both use the same
    // session. Neither may have read the rows or tested an index for a key.
    EXPECT_FALSE(s.sent(u"table.data"_s));
    EXPECT_FALSE(s.sent(u"table.keyIndex"_s));
}

TEST(TableScript, AMissingTableWritesNothing)
{
    TableSession s;
    const Output out = run(s, scriptEnv(s->server()), {u"Sales"_s, u"dbo"_s, u"gone"_s, {}, {}, {}});
    EXPECT_EQ(out.result.status, ScriptWriteStatus::Missing);
    EXPECT_TRUE(out.text.isEmpty());
}

// The whole output in the stream for an identity table with server-filled columns, for a plain
// table, as a copy, and on Azure (no "use" block before the rows whatever Database says).
TEST(TableScript, StreamOutputGolden)
{
    // Unless a case names its own request, it scripts dbo.T under its own name. The copy case
    // fills both new names, schema arc and table "T copy".
    struct Case {
        QString label;
        Scenario scenario;
        ScriptRequest request{u"Sales"_s, u"dbo"_s, u"T"_s, {}, {}, {}};
    };
    Scenario plain;
    plain.identity = false;
    plain.serverFilled = false;
    Scenario azure;
    azure.profile = ServerProfile::Azure;
    const Case cases[] = {
        {u"identity, rowversion and computed column"_s, {}},
        {u"plain"_s, plain},
        {u"copy"_s, {}, {u"Sales"_s, u"dbo"_s, u"T"_s, u"arc"_s, u"T copy"_s, {}}},
        {u"azure"_s, azure},
    };
    QStringList out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        // Each case gets its own session, because the key answers in the fixture are used up by
        // one run.
        TableSession s(c.scenario);
        const Output o = run(s, scriptEnv(s->server()), c.request);
        ASSERT_EQ(o.result.status, ScriptWriteStatus::Written) << o.result.reason.toStdString();
        EXPECT_EQ(o.result.skipped, QStringList{u"IX_T_gone"_s}) << "the failing index is named, the others go on";
        EXPECT_FALSE(o.result.interrupted);
        out << u"-- "_s + c.label << o.text;
    }
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s), kDir, u"table-script-stream"_s));
}

// Indexes are switched off so that the row part is the last thing in the stream and endsWith can
// test it. The table still has its identity column, yet with no rows there must be no
// IDENTITY_INSERT pair around nothing.
TEST(TableScript, AnEmptyTableInTheStreamGetsOnlyTheUseBlock)
{
    Scenario empty;
    empty.rows = {};
    TableSession s(empty);
    ScriptEnv env = scriptEnv(s->server());
    env.script.Index = false;
    const Output out = run(s, env);
    ASSERT_EQ(out.result.status, ScriptWriteStatus::Written) << out.result.reason.toStdString();
    EXPECT_TRUE(out.text.endsWith(u"\r\ngo\r\nuse [Sales]\r\ngo\r\n"_s)) << out.text.right(80).toStdString();
    EXPECT_FALSE(out.text.contains(u"INSERT"_s));
    EXPECT_FALSE(out.text.contains(u"IDENTITY_INSERT"_s));
}

// Checks where the rows go for each mix of options. Mode 0 leaves them in the stream, and so does
// mode 1 when OneScript and Dir are both on. Mode 1 otherwise names one file per table, and mode 2
// names a shared _DATA.SQL that is appended to. Names are made fit for a path: "a/b" becomes "ab",
// "../t" becomes "..t", "x:y" becomes "xy", and the bare names ".." and "." become "__" and "_".
TEST(TableScript, DataFilePaths)
{
    struct Case {
        int mode;
        bool oneScript, dir;
        int treeSort;
        QString database, schema, table;
        // In mode 2 the expected folder keeps its trailing slash, as in "d/s/", while in mode 1 it
        // has none, as in "d/s/DATA". The comparison is exact, so the difference matters.
        QString folder, path;   // relative to the output folder; empty path: the stream
        bool append;
    };
    const Case cases[] = {
        {0, false, true, 0, u"d"_s, u"s"_s, u"t"_s, {}, {}, false},
        {1, true, true, 0, u"d"_s, u"s"_s, u"t"_s, {}, {}, false},
        {1, false, false, 0, u"d"_s, u"s"_s, u"t"_s, u"d/s/DATA"_s, u"d/s/DATA/t.SQL"_s, false},
        {1, false, false, 1, u"d"_s, u"s"_s, u"t"_s, u"DATA/d/s"_s, u"DATA/d/s/t.SQL"_s, false},
        {1, false, false, 0, u"d"_s, u"a/b"_s, u"../t"_s, u"d/ab/DATA"_s, u"d/ab/DATA/..t.SQL"_s, false},
        {1, false, false, 1, u".."_s, u"."_s, u"x:y"_s, u"DATA/__/_"_s, u"DATA/__/_/xy.SQL"_s, false},
        {2, false, true, 0, u"d"_s, u"s"_s, u"t"_s, u"d/s/"_s, u"d/s/_DATA.SQL"_s, true},
        {2, false, true, 1, u"d"_s, u"s"_s, u"t"_s, u"TABLE/"_s, u"TABLE/_DATA.SQL"_s, true},
        {2, false, false, 0, u"d"_s, u"s"_s, u"t"_s, u""_s, u"_DATA.SQL"_s, true},
    };
    ScriptEnv env = scriptEnv(ServerKind{13, false, 13});
    env.script.Path = u"/out/"_s;
    for (const Case& c : cases) {
        SCOPED_TRACE((u"mode %1 tree %2 "_s.arg(c.mode).arg(c.treeSort) + c.schema + u' ' + c.table).toStdString());
        env.script.InsertMode = c.mode;
        env.script.OneScript = c.oneScript;
        env.script.Dir = c.dir;
        env.option.TreeSort = c.treeSort;
        const std::optional<TableDataFile> f = tableDataFile(env, c.database, c.schema, c.table);
        // A case for the stream expects no value at all, so the loop moves on before the optional
        // is dereferenced.
        if (c.path.isEmpty()) {
            EXPECT_FALSE(f.has_value());
            continue;
        }
        ASSERT_TRUE(f.has_value());
        EXPECT_EQ(f->folder, u"/out/"_s + c.folder);
        EXPECT_EQ(f->path, u"/out/"_s + c.path);
        EXPECT_EQ(f->append, c.append);
    }
}

TEST(TableScript, ModeOneWritesEachTableToItsOwnFileAndAnEmptyTableToNone)
{
    const QTemporaryDir dir;
    TableSession s;
    ScriptEnv env = scriptEnv(s->server());
    env.script.InsertMode = 1;
    env.script.Path = dir.path() + u'/';
    // This concerns the data file. The stream is still decoded as UTF-16LE in run, so the test
    // also shows that the two encodings are independent of each other.
    env.option.Encoding = 0;
    const Output out = run(s, env);
    ASSERT_EQ(out.result.status, ScriptWriteStatus::Written) << out.result.reason.toStdString();
    EXPECT_FALSE(out.text.contains(u"INSERT"_s)) << "the stream holds the table and index scripts only";
    EXPECT_TRUE(out.text.contains(u"CREATE INDEX [IX_T_name]"_s));
    // The list must match exactly, so a stray second file would fail the test as well as a missing
    // one.
    EXPECT_EQ(filesUnder(dir.path()), QStringList{u"Sales/dbo/DATA/T.SQL"_s});
    const QString path = dir.filePath(u"Sales/dbo/DATA/T.SQL"_s);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    EXPECT_TRUE(bytes.startsWith("use [Sales]\r\ngo\r\nSET IDENTITY_INSERT [dbo].[T] ON")) << "no byte-order mark";
    EXPECT_TRUE(TextCodec::fromCode(0).decode(bytes).contains(u"N'アイウ'"_s)) << "the option's encoding (CP932)";

    // Written anew: a second run replaces the file rather than adding to it.
    TableSession again;
    // A new session is needed here because the first run has used up the key answers. The path is
    // unchanged, so appending would double the text compared on the next line.
    ASSERT_EQ(run(again, env).result.status, ScriptWriteStatus::Written);
    EXPECT_EQ(readFile(path, 0), TextCodec::fromCode(0).decode(bytes));

    Scenario empty;
    empty.rows = {};
    const QTemporaryDir emptyDir;
    env.script.Path = emptyDir.path() + u'/';
    TableSession e(empty);
    ASSERT_EQ(run(e, env).result.status, ScriptWriteStatus::Written);
    // The file must not be created before a first row is known to exist; a file holding just the
    // "use" block would fail here.
    EXPECT_TRUE(filesUnder(emptyDir.path()).isEmpty());
}

// Two separate runs write to the same folder, each with two rows. Appending therefore gives four
// INSERT statements and two "use" blocks, one per run, whereas overwriting would leave two and
// one.
TEST(TableScript, ModeTwoCollectsTheRowsOfARunInOneFile)
{
    const QTemporaryDir dir;
    ScriptEnv env;
    for (int run_ = 0; run_ < 2; ++run_) {
        TableSession s;
        env = scriptEnv(s->server());
        env.script.InsertMode = 2;
        env.script.Dir = false;
        env.script.Index = false;
        env.script.Path = dir.path();   // without its trailing separator
        const Output out = run(s, env);
        ASSERT_EQ(out.result.status, ScriptWriteStatus::Written) << out.result.reason.toStdString();
    }
    EXPECT_EQ(filesUnder(dir.path()), QStringList{u"_DATA.SQL"_s});
    const QString text = readFile(dir.filePath(u"_DATA.SQL"_s));
    EXPECT_EQ(text.count(u"INSERT INTO [dbo].[T]"_s), 4);
    EXPECT_EQ(text.count(u"use [Sales]"_s), 2);
}

TEST(TableScript, ADataFileThatCannotBeWrittenFailsTheTable)
{
    const QTemporaryDir dir;
    // A plain file cannot hold subfolders, so creating Sales/dbo/DATA must fail whatever rights
    // the test runs with.
    QFile blocker(dir.filePath(u"Sales"_s));   // a file where the database folder would go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TableSession s;
    ScriptEnv env = scriptEnv(s->server());
    env.script.InsertMode = 1;
    env.script.Path = dir.path() + u'/';
    const Output out = run(s, env);
    EXPECT_EQ(out.result.status, ScriptWriteStatus::Failed);
    EXPECT_FALSE(out.result.reason.isEmpty());
}

// The table has 200 rows, well over the expected 128, so the end of the data cannot be mistaken
// for the stop. Stopping the rows is not a failure: the status stays Written, the interrupted flag
// is set, and the parts after the rows are still written.
TEST(TableScript, EscEndsTheRowsAndTheTableStaysWhole)
{
    Scenario many;
    many.rows = {};
    for (int i = 1; i <= 200; ++i)
        many.rows << QJsonArray{i, u"n"_s, u"0x00"_s, i};
    TableSession s(many);
    ScriptEnv env = scriptEnv(s->server());
    int polls = 0;
    // The first poll, after row 64, answers no and the second, after row 128, answers yes. The
    // answer stays yes from then on, so later polls during the index part would also see a stop.
    env.cancelled = [&polls] { return ++polls >= 2; };
    const Output out = run(s, env);
    ASSERT_EQ(out.result.status, ScriptWriteStatus::Written) << out.result.reason.toStdString();
    EXPECT_TRUE(out.result.interrupted);
    EXPECT_EQ(out.text.count(u"INSERT INTO"_s), 128) << "two blocks of 64 before the second poll said stop";
    EXPECT_TRUE(out.text.contains(u"SET IDENTITY_INSERT [dbo].[T] OFF\r\ngo\r\n"_s));
    EXPECT_TRUE(out.text.contains(u"CREATE INDEX [IX_T_name]"_s)) << "the index part still follows";
}

// What went through a pass-through sink stays when its writer fails afterwards; a sink
// without a stream keeps holding the text.
TEST(TableScript, PassThroughSinkKeepsWhatWentThrough)
{
    ScriptedSession db{QJsonObject{}, u"none"_s};
    ScriptWriterRegistry registry;
    const QString line = QString(1000, u'x') + u"\r\n"_s;
    registry.add(45, [&](Connection&, const ScriptRequest&, const ScriptEnv&, ScriptSink& sink) -> ScriptWriteResult {
        sink.write(u"CREATE\r\n"_s);
        sink.passThrough();
        for (int i = 0; i < 100; ++i)
            sink.write(line);
        throw std::runtime_error("lost");
    });
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ScriptWriteResult r = registry.write(45, db, {}, ScriptEnv{}, ScriptStream{&buffer, true});
    EXPECT_EQ(r.status, ScriptWriteStatus::Failed);
    // The line written before the switch has to be there too, and ahead of the others, so
    // switching must send on what the sink was holding.
    EXPECT_EQ(TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data()), u"CREATE\r\n"_s + line.repeated(100));

    // With no stream behind it, passThrough has nowhere to send the text. The sink must go on
    // collecting, so that text() returns what was written before and after the call.
    ScriptSink held;
    held.write(u"a\r\n"_s);
    held.passThrough();
    held.write(line);
    EXPECT_FALSE(held.passingThrough());
    EXPECT_EQ(held.text(), u"a\r\n"_s + line);
}

// A row wider than 70 characters: the lists go on after a comma, and ")" can stand alone.
// Row 1 reaches exactly 70 after its second value, so only its last value goes over and ")"
// stands alone; row 2 goes over after its second value. The column list goes on after its
// second name, never after its last.
TEST(TableScript, LongRowsWrapAfterACommaGolden)
{
    // The rows differ by one letter in the second value, 24 against 25, which puts them on either
    // side of the limit: row 1 stands at 70 and stays on its line, row 2 at 71 and wraps. In the
    // column list the first two names take 24 and 46 characters with their brackets, so the
    // separators alone carry it past 70.
    const QString a = QString(30, u'a');
    QJsonObject entry{{u"id"_s, u"wide"_s},
                      {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"first column name here"_s}},
                                                QJsonObject{{u"name"_s, u"second column name that is much longer still"_s}},
                                                QJsonObject{{u"name"_s, u"n"_s}, {u"type"_s, u"int"_s}}}},
                      {u"rows"_s, QJsonArray{QJsonArray{a, QString(24, u'b'), 1}, QJsonArray{a, QString(25, u'b'), 12}}}};
    ScriptedSession db(QJsonObject{{u"statements"_s, QJsonArray{entry}}}, u"wide"_s);
    Query q(&db);
    q.setQueryId(u"wide"_s);
    q.setFetchMode(Query::FetchMode::RowByRow);
    q.setSQL(u"select * from wide"_s);
    // The layout below is worked out from the query's fields, so the query has to be open by then.
    q.open();
    const ScriptEnv env = scriptEnv(ServerKind{13, false, 13});
    const InsertLayout layout = insertLayout(q, u"[dbo].[W]"_s, {}, true, env);
    ScriptSink sink;
    EXPECT_EQ(WriteInsertStatements(q, layout, sink, env).rows, 2);
    EXPECT_TRUE(matchesGolden(sink.text(), kDir, u"table-script-wrap"_s));
}

// The values of every kind as the real ODBC layer reads them from SQLite.
TEST(TableScript, ValuesThroughOdbcOnSqlite)
{
    // Without the driver there is nothing to read through, so the test is skipped rather than
    // failed.
    if (!SqliteOdbc::driverInstalled())
        GTEST_SKIP() << "SQLite ODBC driver not installed";
    SqliteOdbc sqlite;
    auto db = sqlite.connect();
    const auto exec = [&](const QString& sql) {
        Query q(db.get());
        q.setParamCreation(false);
        q.setSQL(sql);
        q.execSQL();
    };
    // The driver reports declared Unicode text as plain text unless it is fixed-length (nchar).
    exec(u"create table v (t varchar(20), w nchar(6), i integer, d numeric(10,2), f float, b bit, "
         u"n varchar(10), bin blob, g varchar(36))"_s);
    // This row has an ordinary value of each kind, including a doubled quote, Japanese text,
    // binary data and a GUID held as text. The next one holds the edges: empty strings as opposed
    // to NULL, zero, a fraction below zero and a very large float.
    exec(u"insert into v values ('it''s', '日本語', -42, 12.5, 0.1, 1, null, x'00ff10', "
         u"'6F9619FF-8B86-D011-B42D-00C04FC964FF')"_s);
    exec(u"insert into v values ('', '', 0, -0.25, 1e300, 0, null, null, null)"_s);
    Query q(db.get());
    q.setParamCreation(false);
    q.setFetchMode(Query::FetchMode::RowByRow);
    q.setSQL(u"select * from v"_s);
    q.open();
    const ScriptEnv env = scriptEnv(ServerKind{13, false, 13});
    const InsertLayout layout = insertLayout(q, u"[dbo].[v]"_s, {}, false, env);
    ScriptSink sink;
    QStringList types;
    // The golden file starts with each field's name, declared type and data type number as the
    // driver reports them. When a value changes, this line shows whether the type behind it
    // changed first.
    for (int i = 0; i < q.fieldCount(); ++i)
        types << q.field(i).fieldName() + u' ' + q.field(i).def().typeName + u'/' +
                     QString::number(int(q.field(i).dataType()));
    sink.write(u"-- "_s + types.join(u", "_s) + u"\r\n"_s);
    WriteInsertStatements(q, layout, sink, env);
    EXPECT_TRUE(matchesGolden(sink.text(), kDir, u"table-script-values"_s));
}

// The window's entry: the options and the owner's connection, UTF-16 into a memory buffer; a
// copy needs both names; a missing table writes nothing.
class TableScriptWindowTest : public WindowTest {
protected:
    // ScriptOption is global and the test overwrites it, so it is put back here for the tests that
    // run later in the same process.
    void TearDown() override
    {
        ScriptOption = m_scriptOption;
        WindowTest::TearDown();
    }

private:
    // Copied when the fixture object is constructed, which is before the test body runs, so it
    // holds the values from before the test.
    TScriptOption m_scriptOption = ScriptOption;
};

TEST_F(TableScriptWindowTest, GetScriptWritesTheTableOnTheOwnersConnection)
{
    // The owner's connection has to answer both the form's own queries and those of the table
    // script, so the statements of the two fixtures are joined into one list, the scenario's
    // first.
    QJsonObject fixture = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray statements = scenarioFixture({}, ServerKind{13, false, 13}).value(u"statements"_s).toArray();
    for (const QJsonValue& v : fixture.value(u"statements"_s).toArray())
        statements << v;
    fixture.insert(u"statements"_s, statements);
    ScriptedBackEnd* script = nullptr;
    TfrmObject* owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<ScriptedConnection>(fixture, script));
    ASSERT_NE(owner, nullptr);
    // GetScript takes its settings from the global options and not from an environment passed in,
    // so the ones that shape the expected text are set explicitly.
    ScriptOption.Drop = false;
    ScriptOption.Insert = true;
    ScriptOption.InsertMode = 0;
    ScriptOption.Index = false;
    ScriptOption.Database = 0;
    ScriptOption.Owner = 0;

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Passes a new schema but an empty new table name. The script must then come out under the
    // original name dbo.T.
    const ScriptWriteResult r =
        TfrmTable::GetScript(*owner, u"Sales"_s, u"dbo"_s, u"T"_s, ScriptStream{&buffer, true}, u"arc"_s, QString());
    ASSERT_EQ(r.status, ScriptWriteStatus::Written) << r.reason.toStdString();
    const QString text = TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data());
    EXPECT_TRUE(text.startsWith(u"use [Sales]\r\ngo\r\nCREATE TABLE [dbo].[T]"_s)) << text.left(60).toStdString();
    // The rowversion and computed columns are missing from the column list and from the values,
    // although the data query returns them.
    EXPECT_TRUE(text.contains(u"INSERT INTO [dbo].[T]\r\n ([id],[my name])\r\n VALUES(1,N'アイウ')\r\ngo"_s))
        << "one copy name alone is no copy";

    QBuffer missing;
    missing.open(QIODevice::WriteOnly);
    EXPECT_EQ(TfrmTable::GetScript(*owner, u"Sales"_s, u"dbo"_s, u"gone"_s, ScriptStream{&missing, true}).status,
              ScriptWriteStatus::Missing);
    EXPECT_TRUE(missing.data().isEmpty());
}

} // namespace ftable_script_test
