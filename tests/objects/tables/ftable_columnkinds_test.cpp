// A table of every column kind the grid cannot edit (computed plain and persisted, ROWGUIDCOL,
// a typed xml column, sparse with a column set, FILESTREAM, an identity NOT FOR REPLICATION):
// loaded on each server profile it fills the model, and its script writes each kind back
// and leaves the computed columns out of the INSERT statements. The same catalog answers
// reach the load through FreeTDS on the loopback TDS server.
#include "objects/common/rstorage_sql.h"
#include "objects/tables/ftable_build.h"
#include "objects/tables/ftable_columns_test.h"
#include "objects/tables/ftable_load.h"
#include "objects/tables/ftable_script_sql.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace ftable_columnkinds_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// One column of dbo.Kinds as the catalog describes it, and the first server that has it.
struct KindColumn {
    const char* why;
    QString name;
    QString type;
    // JSON values, because the catalog gives null where a type has no such measure: an int has no
    // length and an xml column no precision. A maxLength of -1 stands for max.
    QJsonValue precision, scale, maxLength;
    bool nullable = true;
    QJsonValue defaultText;
    bool identity = false;
    // Compared with the version on an ordinary server only. On Azure onAzure decides alone, which
    // leaves out the FILESTREAM column there.
    int since = 8;
    bool onAzure = true;
    ColumnProperties properties;
};

ColumnProperties computed(bool persisted)
{
    ColumnProperties p;
    p.computed = true;
    p.definition = u"([qty]*[price])"_s;
    p.persisted = persisted;
    return p;
}

// The one source for the catalog rows, the data row and the expected model, so the three cannot
// drift apart. The order counts, because the load test compares the loaded columns with this list
// by index.
QList<KindColumn> kindColumns()
{
    const QJsonValue null;
    ColumnProperties identity;
    identity.notForReplication = true;
    ColumnProperties rowGuid;
    rowGuid.rowGuid = true;
    ColumnProperties typedXml;
    typedXml.xmlSchema = u"dbo"_s;
    typedXml.xmlCollection = u"Order Schema"_s;
    ColumnProperties sparse;
    sparse.sparse = true;
    ColumnProperties columnSet;
    columnSet.columnSet = true;
    ColumnProperties fileStream;
    fileStream.fileStream = true;
    // The values after the type are precision, scale, length, nullable, default, identity, first
    // version, Azure and properties. They are positional, so a new field in the struct has to be
    // added to every row here.
    return {
        {"identity NOT FOR REPLICATION", u"id"_s, u"int"_s, 10, 0, null, false, null, true, 8, true, identity},
        {"plain", u"qty"_s, u"int"_s, 10, 0, null, false, null, false, 8, true, {}},
        {"plain", u"price"_s, u"decimal"_s, 10, 2, null, false, null, false, 8, true, {}},
        {"computed", u"total"_s, u"decimal"_s, 21, 2, null, true, null, false, 8, true, computed(false)},
        {"computed, persisted, NOT NULL", u"total_p"_s, u"decimal"_s, 21, 2, null, false, null, false, 9, true,
         computed(true)},
        {"ROWGUIDCOL", u"row_guid"_s, u"uniqueidentifier"_s, null, null, null, false, u"(newid())"_s, false, 8, true,
         rowGuid},
        {"typed xml", u"doc"_s, u"xml"_s, null, null, -1, true, null, false, 9, true, typedXml},
        {"sparse", u"note"_s, u"nvarchar"_s, null, null, 100, true, null, false, 10, true, sparse},
        {"column set", u"attrs"_s, u"xml"_s, null, null, -1, true, null, false, 10, true, columnSet},
        {"FILESTREAM", u"blob"_s, u"varbinary"_s, null, null, -1, true, null, false, 10, false, fileStream},
    };
}

bool hasColumn(const KindColumn& c, const ServerKind& server)
{
    // Azure has a version numbering of its own, so since is not applied to it. Of the ten columns,
    // version 8 has 5, version 9 has 7, versions 10 and 13 have all 10, and Azure has 9.
    return server.azure ? c.onAzure : server.version >= c.since;
}

// The column query's result columns on the server, the properties by name at the end.
QStringList columnNames(const ServerKind& server)
{
    // This list is the header of the fixture and also the order in which columnRows picks its
    // values. It has to follow what the column query returns on each server, so a field added to
    // that query for some versions needs the same condition here.
    QStringList names = columnQueryFields(server);
    names << u"is_computed"_s << u"computed_definition"_s;
    if (server.azure || server.version >= 9)
        names << u"is_persisted"_s;
    names << u"is_rowguidcol"_s << u"is_not_for_replication"_s;
    if (server.azure || server.version >= 9)
        names << u"xml_schema"_s << u"xml_collection"_s << u"is_xml_document"_s;
    if (server.azure || server.version >= 10)
        names << u"is_sparse"_s << u"is_column_set"_s << u"is_filestream"_s;
    return names;
}

QJsonArray columnRows(const ServerKind& server)
{
    const QJsonValue null;
    QJsonArray rows;
    for (const KindColumn& c : kindColumns()) {
        if (!hasColumn(c, server))
            continue;
        const ColumnProperties& p = c.properties;
        // The catalog answers null, not an empty text, where a column has no expression or schema
        // collection.
        const auto text = [&](const QString& s) { return s.isEmpty() ? null : QJsonValue(s); };
        // Holds every field for every server; the loop below takes only those that columnNames
        // lists, in that order. A name that is listed there but missing here does not fail, it
        // just yields no value. is_persisted is null for a column that is not computed, so the
        // load has to read null as false.
        const QJsonObject byName{
            {u"COLUMN_NAME"_s, c.name},
            {u"DATA_TYPE"_s, c.type},
            {u"CHARACTER_OCTET_LENGTH"_s, c.maxLength},
            {u"NUMERIC_PRECISION"_s, c.precision},
            {u"NUMERIC_SCALE"_s, c.scale},
            {u"CHARACTER_MAXIMUM_LENGTH"_s, c.maxLength},
            {u"IS_NULLABLE"_s, c.nullable ? u"Y"_s : u"N"_s},
            {u"COLUMN_DEFAULT"_s, c.defaultText},
            {u"comment"_s, null},
            {u"isIdentity"_s, c.identity ? 1 : 0},
            {u"isPrimary"_s, c.name == u"id"_s ? u"Y"_s : u"N"_s},
            {u"scale"_s, 0},
            {u"collation"_s, c.type == u"nvarchar"_s ? QJsonValue(u"Japanese_CI_AS"_s) : null},
            {u"masking_function"_s, null},
            {u"is_computed"_s, p.computed ? 1 : 0},
            {u"computed_definition"_s, text(p.definition)},
            {u"is_persisted"_s, p.computed ? QJsonValue(p.persisted ? 1 : 0) : null},
            {u"is_rowguidcol"_s, p.rowGuid ? 1 : 0},
            {u"is_not_for_replication"_s, p.notForReplication ? 1 : 0},
            {u"xml_schema"_s, text(p.xmlSchema)},
            {u"xml_collection"_s, text(p.xmlCollection)},
            {u"is_xml_document"_s, p.xmlDocument ? 1 : 0},
            {u"is_sparse"_s, p.sparse ? 1 : 0},
            {u"is_column_set"_s, p.columnSet ? 1 : 0},
            {u"is_filestream"_s, p.fileStream ? 1 : 0},
        };
        QJsonArray row;
        for (const QString& name : columnNames(server))
            row << byName.value(name);
        rows << row;
    }
    return rows;
}

// The fields SELECT * returns: a column set stands for its sparse columns.
QJsonArray dataColumns(const ServerKind& server)
{
    QJsonArray fields;
    for (const KindColumn& c : kindColumns()) {
        if (hasColumn(c, server) && !c.properties.sparse)
            fields << QJsonObject{{u"name"_s, c.name}, {u"type"_s, c.type}};
    }
    return fields;
}

// Follows dataColumns, so each value stands under its own field and the sparse column has none.
// The decimals are texts to keep their two places: 2 * 3.50 gives 7.00.
QJsonArray dataRow(const ServerKind& server)
{
    const QJsonObject byName{{u"id"_s, 1},
                             {u"qty"_s, 2},
                             {u"price"_s, u"3.50"_s},
                             {u"total"_s, u"7.00"_s},
                             {u"total_p"_s, u"7.00"_s},
                             {u"row_guid"_s, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s},
                             {u"doc"_s, u"<order/>"_s},
                             {u"attrs"_s, u"<note>x</note>"_s},
                             {u"blob"_s, QJsonValue()}};
    QJsonArray row;
    for (const QJsonValue& f : dataColumns(server))
        row << byName.value(f.toObject().value(u"name"_s).toString());
    return row;
}

// The rows' numbers as texts: the columns are nvarchar, and the TDS server sends them so.
QJsonArray asTexts(const QJsonArray& rows)
{
    // Only whole numbers may be passed in, since toInteger falls back to 0 for a fraction. Nulls
    // and texts go through unchanged.
    QJsonArray out;
    for (const QJsonValue& r : rows) {
        QJsonArray row;
        for (const QJsonValue& v : r.toArray())
            row << (v.isDouble() ? QJsonValue(QString::number(v.toInteger())) : v);
        out << row;
    }
    return out;
}

// dbo.Kinds of Sales (object id 401) with its key PK_Kinds. Each entry carries its query's
// text as well, so the TDS server answers the same statements.
QJsonObject kindsFixture(const ServerKind& server)
{
    const QJsonArray owner{u"dbo"_s, u"Kinds"_s};
    QJsonArray s;
    // The result rows become texts, but the parameters stay as given, so the object id is matched
    // as the number 401. Inserting the statement's text is what lets the TDS server find the
    // entry, as it receives SQL and no query id.
    const auto add = [&](const CatalogQuery& q, const QJsonArray& params, const QStringList& columns,
                         const QJsonArray& rows) {
        QJsonObject e = fixtureEntryRows(q.id, params, columns, asTexts(rows));
        e.insert(u"sql"_s, q.sql);
        s << e;
    };
    // One row each: a braced array alone would be taken for the rows themselves.
    const auto row = [](const QJsonArray& values) { return QJsonArray{QJsonValue(values)}; };
    // The id 401 returned here is the parameter of the temporal and column queries below; the
    // others are bound with the schema and table name. Changing the id in one place alone would
    // leave those two queries without an answer.
    add(tableQuery(server, u"Kinds"_s), owner, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s},
        row({401, QJsonValue(), 1, 1}));
    add(storageDataSpaceQuery(45), owner, {u"type"_s}, row({u"FG"_s}));
    add(storageFileGroupQuery(45, server), owner, {u""_s}, row({u"PRIMARY"_s}));
    add(tableTemporalQuery(), {401}, {u"temporal_type"_s}, row({0}));
    add(tableColumnQuery(server), {401}, columnNames(server), columnRows(server));
    add(tablePrimaryKeyQuery(), owner,
        {u"TABLE_QUALIFIER"_s, u"TABLE_OWNER"_s, u"TABLE_NAME"_s, u"COLUMN_NAME"_s, u"KEY_SEQ"_s, u"PK_NAME"_s},
        row({u"Sales"_s, u"dbo"_s, u"Kinds"_s, u"id"_s, 1, u"PK_Kinds"_s}));
    add(tableConstraintQuery(server), owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s},
        row({u"dbo"_s, u"PK_Kinds"_s, u"PK"_s, 0, u"0"_s}));
    add(keyColumnsQuery(), {u"PK_Kinds"_s, u"dbo"_s}, {u"COLUMN_NAME"_s}, row({u"id"_s}));
    add(tableIndexQuery(server), owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s},
        row({u"dbo"_s, u"PK_Kinds"_s, 1, 0}));
    add(tableTriggerQuery(server), owner, {u"s"_s, u"name"_s}, {});
    // Index id and type are both 1, so the key reads as clustered whether the lookup goes by the
    // id, as on version 8, or by the type, as on later versions.
    add(primaryKeyLookupQuery(server), owner, {u"object_id"_s, u"name"_s, u"index_id"_s, u"type"_s},
        row({401, u"PK_Kinds"_s, 1, 1}));
    // Unlike the entries made by add, this one has no parameters and no SQL text, and its row is
    // not turned into texts. It serves the INSERT statements of the script test.
    s << QJsonObject{{u"id"_s, u"table.data"_s}, {u"columns"_s, dataColumns(server)}, {u"rows"_s, QJsonArray{dataRow(server)}}};
    return QJsonObject{{u"statements"_s, s}};
}

// The kinds fixture of the server in a file.
class KindsFixture : public FixtureFile {
public:
    explicit KindsFixture(const ServerKind& server) : FixtureFile(kindsFixture(server)) {}
};

ScriptEnv envOn(const ServerKind& server)
{
    ScriptEnv env;
    env.server = server;
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    return env;
}

TableDef loadKinds(Connection& db, const ServerKind& server)
{
    TableDef t;
    // EXPECT is needed here because the ASSERT macros return without a value and so cannot be used
    // in a function that returns one. After a failure the caller goes on with whatever the table
    // holds.
    EXPECT_EQ(loadTable(db, envOn(server), u"Sales"_s, u"dbo"_s, u"Kinds"_s, t), TableLoadStatus::Loaded);
    return t;
}

const ServerProfile kProfiles[] = {ServerProfile::V8, ServerProfile::V9, ServerProfile::V10, ServerProfile::V13,
                                   ServerProfile::Azure};

// Leaves out every constraint passed to it, so the script checked through FreeTDS holds no text
// from a constraint writer.
class NoConstraints final : public ConstraintScriptWriter {
public:
    void write(const QString&, const QString&, const QString&, const ConstraintNode&, QStringList&) override {}
};

} // namespace

TEST(TableColumnKinds, TheLoadFillsEachKindOnEveryProfile)
{
    for (const ServerProfile profile : kProfiles) {
        SCOPED_TRACE(profileName(profile).toStdString());
        // The fixture's columns depend on the server, so a short-lived session is opened first
        // just to learn its kind. The session used for the load is then opened on the finished
        // fixture.
        const ServerKind server = ProfileSession(profile).server();
        const KindsFixture fixture(server);
        ProfileSession s(profile, fixture.path());
        const TableDef t = loadKinds(s.db(), server);
        // Counts the loaded columns, while the loop runs over all kinds and skips those the server
        // does not have. On version 8, for example, row_guid is the sixth kind but is compared
        // with the loaded column at index 4.
        int i = 0;
        for (const KindColumn& c : kindColumns()) {
            if (!hasColumn(c, server))
                continue;
            SCOPED_TRACE(c.why);
            ASSERT_LT(i, t.columns.size());
            ColumnProperties expected = c.properties;
            expected.persisted = expected.persisted && server.version >= 9;
            EXPECT_EQ(t.columns[i].name, c.name);
            EXPECT_EQ(t.columns[i].properties, expected);
            ++i;
        }
        // The loop alone would not notice extra columns at the end of the loaded table.
        EXPECT_EQ(i, t.columns.size());
    }
}

// The table script with its rows, per profile: each kind written back in its column's place,
// the computed columns and the sparse columns (the column set stands for them) left out of
// the INSERT statement.
TEST(TableColumnKinds, ScriptWritesEachKindAndInsertsLeaveComputedColumnsOut)
{
    QStringList out;
    // Version 10 writes what 13 does.
    for (const ServerProfile profile : {ServerProfile::V8, ServerProfile::V9, ServerProfile::V13, ServerProfile::Azure}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        const ServerKind server = ProfileSession(profile).server();
        const KindsFixture fixture(server);
        ProfileSession s(profile, fixture.path());
        ScriptEnv env = envOn(server);
        env.sourceMode = smText;
        env.script.Database = 0;
        env.script.Owner = 0;
        // Rows are switched on and indexes off, so the golden text holds the table definition and
        // its INSERT statements without index scripts.
        env.script.Insert = true;
        env.script.Index = false;
        ScriptWriterRegistry registry;
        // The writer is found again by the number 45, so the write call below has to use the same
        // one.
        registry.add(45, writeTableScript);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ScriptWriteResult r =
            registry.write(45, s.db(), {u"Sales"_s, u"dbo"_s, u"Kinds"_s, {}, {}, {}}, env, ScriptStream{&buffer, true});
        ASSERT_EQ(r.status, ScriptWriteStatus::Written) << r.reason.toStdString();
        // The stream's bytes are read back as UTF-16. Each code unit takes two bytes, hence the
        // halved size.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data().constData()),
                                                buffer.data().size() / 2);
        // In the CREATE statement [total] is followed by padding and AS, so a comma or a line
        // break straight after the bracket can come only from a column list. The check thus finds
        // the column in an INSERT without tripping over its definition.
        EXPECT_FALSE(text.contains(u"[total]\r\n"_s) || text.contains(u"[total],"_s)) << "no value for a computed column";
        out << u"-- "_s + profileName(profile) << text;
    }
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s), kDir, u"table-column-kinds"_s));
}

// The loopback TDS server answers fixtures and runs no DDL, so the round trip there is: load
// through FreeTDS, script, and compare with the statement that made the table the catalog
// rows describe; the model equals the one the scripted session loads from the same rows.
TEST(TableColumnKinds, LoadedThroughFreeTdsTheScriptIsTheTablesDefinition)
{
    QString why;
    // Where the test server cannot be run, the test is reported as skipped with the reason, not as
    // failed.
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    const ServerKind server{13, false, 13};
    const KindsFixture fixture(server);
    TdsTestServer tds(fixture.path());
    ASSERT_TRUE(tds.running()) << tds.error().toStdString();
    const std::unique_ptr<Connection> db = tds.connection();
    db->open();
    const TableDef overTds = loadKinds(*db, server);
    ScriptedSession scripted(fixture.path());
    // Both loads read the same fixture file, one through the network protocol and one directly. A
    // difference here therefore points to the way values come over FreeTDS and not to the catalog
    // rows.
    EXPECT_EQ(overTds.columns, loadKinds(scripted, server).columns);

    // The key lookup also goes over the TDS connection, where it is answered from the fixture
    // entry that carries the same SQL text.
    SessionTableLookups lookups(*db, server, u"Sales"_s);
    NoConstraints constraints;
    // The loaded table is passed as both edited and loaded, so the script describes it without any
    // edit.
    const QString script =
        ScriptLines(tableCreateScript(overTds, overTds, envOn(server), lookups, constraints, false)).join(u"\r\n"_s);
    // Computed columns are written without their type, although the catalog reports decimal for
    // them, and only the persisted one takes NOT NULL. The column set gets no NULL at all. The
    // typed xml column says CONTENT because its is_xml_document is 0.
    const QString definition = u"CREATE TABLE [dbo].[Kinds]\r\n"
                               u"(\r\n"
                               u"    [id]                           int IDENTITY(1, 1) NOT FOR REPLICATION NOT NULL,\r\n"
                               u"    [qty]                          int NOT NULL,\r\n"
                               u"    [price]                        decimal(10,2) NOT NULL,\r\n"
                               u"    [total]                        AS ([qty]*[price]),\r\n"
                               u"    [total_p]                      AS ([qty]*[price]) PERSISTED NOT NULL,\r\n"
                               u"    [row_guid]                     uniqueidentifier DEFAULT (newid()) NOT NULL "
                               u"ROWGUIDCOL,\r\n"
                               u"    [doc]                          xml(CONTENT [dbo].[Order Schema]) NULL,\r\n"
                               u"    [note]                         nvarchar(100) COLLATE Japanese_CI_AS  SPARSE NULL,\r\n"
                               u"    [attrs]                        xml COLUMN_SET FOR ALL_SPARSE_COLUMNS,\r\n"
                               u"    [blob]                         varbinary(max) FILESTREAM NULL\r\n"
                               u")\r\n"
                               u"ON [PRIMARY]\r\n"
                               u"go\r\n"_s;
    // Only the CREATE TABLE batch is looked for, since the script also holds other statements,
    // such as the one for the key.
    EXPECT_TRUE(script.contains(definition)) << script.toStdString();
}

} // namespace ftable_columnkinds_test
