// Tables that are more than their columns: Always Encrypted columns and a period kept without
// versioning (13), a FILESTREAM filegroup (10), node and edge tables (14), ledger tables
// (16). Each is loaded from the catalog rows its version branch answers and written by the
// table's script writer with its rows; the script carries what makes the table, or says what
// it cannot carry, and no INSERT gives a value to a column the server fills.
#include "objects/common/rstorage_sql.h"
#include "objects/tables/ftable_build.h"
#include "objects/tables/ftable_columns_test.h"
#include "objects/tables/ftable_load.h"
#include "objects/tables/ftable_script_sql.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include "platform/db/dbscripted.h"

#include <QBuffer>

namespace ftable_tablekinds_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// One column as the column query answers it; `props` holds the property fields by name
// (anything not named reads 0 or null).
struct KindColumn {
    QString name;
    QString type;
    // Null for types without a length and -1 for a "max" column, as the blob of the FILESTREAM
    // case has.
    QJsonValue length;     // CHARACTER_MAXIMUM_LENGTH
    bool nullable = false;
    // Copied first when the row is built, so the fixed cells such as COLUMN_NAME or isIdentity
    // replace a property of the same name.
    QJsonObject props = {};
    QJsonValue collation = {};
};

// The answer of the temporal query. A type of 0 does not mean that the rest is empty: the period
// case has start and end columns with type 0, and the updatable ledger case has a history table
// with type 0.
struct Temporal {
    int type = 0;
    QString historySchema, historyTable, start, end;
    bool startHidden = false, endHidden = false;
};

struct KindCase {
    // Also written into the golden file as the heading of the case, so rewording it changes the
    // expected output.
    const char* why;
    ServerKind server;
    QString table;
    QJsonObject tableRow;   // the kind columns of the table row
    QList<KindColumn> columns;
    Temporal temporal;
    // Kept by hand next to the columns, so adding a visible column to a case means adding it here
    // too. The row of values is generated from this list.
    QStringList dataFields;   // what SELECT * returns: hidden columns are not among them
    TableKind kind;           // as the load must read it
};

// The property fields follow those of columnQueryFields in each column row. graph_type is part of
// the answer from version 14 on, so a version 13 fixture must not offer it.
QStringList propertyNames(const ServerKind& server)
{
    QStringList names{u"is_computed"_s,  u"computed_definition"_s, u"is_persisted"_s, u"is_rowguidcol"_s,
                      u"is_not_for_replication"_s, u"xml_schema"_s, u"xml_collection"_s, u"is_xml_document"_s,
                      u"is_sparse"_s, u"is_column_set"_s, u"is_filestream"_s, u"generated_always_type"_s,
                      u"is_hidden"_s, u"encryption_type"_s, u"encryption_key"_s, u"encryption_algorithm_name"_s};
    if (server.version >= 14)
        names << u"graph_type"_s;
    return names;
}

// Turns a case into the answers its queries get. The table row gives object id 501, under which
// the temporal and column entries are then filed. The key, constraint and index entries are
// answered without rows, so what the script shows beyond the columns comes from the table's kind.
QJsonObject fixtureOf(const KindCase& c)
{
    const QJsonValue null;
    const QJsonArray owner{u"dbo"_s, c.table};
    // The explicit QJsonValue makes the row one element of the outer array. Without it the braces
    // could be taken as a copy of the row, and its cells would become rows.
    const auto one = [](const QJsonArray& values) { return QJsonArray{QJsonValue(values)}; };
    QJsonArray s;

    QStringList tableFields{u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s};
    QJsonArray tableRow{501, null, null, null};
    // QJsonObject iterates in key order, not in the order the case was written. Name and value are
    // added in the same step, so they stay paired, and the reader has to go by field name.
    for (auto it = c.tableRow.begin(); it != c.tableRow.end(); ++it) {
        tableFields << it.key();
        tableRow << it.value();
    }
    s << fixtureEntryRows(u"table.qryTable"_s, owner, tableFields, one(tableRow));
    s << fixtureEntryRows(u"storage.qryDataSpace"_s, owner, {u"type"_s}, one({u"FG"_s}));
    s << fixtureEntryRows(u"storage.qryFileGroup"_s, owner, {u""_s}, one({u"PRIMARY"_s}));
    const Temporal& t = c.temporal;
    // An unset name is answered as null, which is how the catalog reports a missing period column
    // or history table.
    const auto text = [&](const QString& v) { return v.isEmpty() ? null : QJsonValue(v); };
    s << fixtureEntryRows(u"table.qryTemporal"_s, {501},
                          {u"temporal_type"_s, u"schema_name"_s, u"history_table_Name"_s, u"start_time"_s,
                           u"start_time_desc"_s, u"start_time_hidden"_s, u"end_time"_s, u"end_time_desc"_s,
                           u"end_time_hidden"_s},
                          one({t.type, text(t.historySchema), text(t.historyTable), text(t.start), null,
                               t.startHidden ? 1 : 0, text(t.end), null, t.endHidden ? 1 : 0}));

    const QStringList fields = columnQueryFields(c.server) + propertyNames(c.server);
    QJsonArray rows;
    for (const KindColumn& k : c.columns) {
        QJsonObject byName = k.props;
        byName.insert(u"COLUMN_NAME"_s, k.name);
        byName.insert(u"DATA_TYPE"_s, k.type);
        byName.insert(u"CHARACTER_MAXIMUM_LENGTH"_s, k.length);
        byName.insert(u"IS_NULLABLE"_s, k.nullable ? u"Y"_s : u"N"_s);
        byName.insert(u"isIdentity"_s, 0);
        byName.insert(u"isPrimary"_s, u"N"_s);
        byName.insert(u"collation"_s, k.collation);
        // datetime2 gets a scale of 7 here, so the period columns need not state it in their case.
        if (k.type == u"datetime2"_s)
            byName.insert(u"scale"_s, 7);
        // Cells are laid out in the order of the field list. A field that the case does not name
        // reads 0 if it starts with "is_" or ends with "_type", and null otherwise: is_sparse and
        // generated_always_type give 0, xml_schema and encryption_key give null.
        QJsonArray row;
        for (const QString& f : fields)
            row << (byName.contains(f) ? byName.value(f) : (f.startsWith(u"is_"_s) || f.endsWith(u"_type"_s) ? QJsonValue(0) : null));
        rows << row;
    }
    s << fixtureEntryRows(u"table.qryColumn"_s, {501}, fields, rows);
    s << fixtureEntryRows(u"table.sp_pkeys"_s, owner, {u"q"_s, u"o"_s, u"t"_s, u"COLUMN_NAME"_s}, {});
    s << fixtureEntryRows(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s}, {});
    s << fixtureEntryRows(u"table.qryConst2"_s, owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s}, {});
    s << fixtureEntryRows(u"table.qryConst3"_s, owner, {u"s"_s, u"name"_s}, {});
    // Each value is its position as text, so a value in the script shows which field it came from.
    // For the node table "1" belongs to $node_id_1A2B and "2" to name, and an INSERT holding the
    // first would give a value to a column the server fills.
    QJsonArray dataRow;
    for (qsizetype i = 0; i < c.dataFields.size(); ++i)
        dataRow << QString::number(i + 1);
    s << fixtureEntryRows(u"table.data"_s, {}, c.dataFields, one(dataRow));
    // The fixture states its own server version, for example 13.0.1000.0, in step with the version
    // that envOn receives for the same case.
    return QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, QString::number(c.server.version) + u".0.1000.0"_s}}},
                       {u"statements"_s, s}};
}

QJsonObject props(std::initializer_list<std::pair<QString, QJsonValue>> values)
{
    QJsonObject o;
    for (const auto& [k, v] : values)
        o.insert(k, v);
    return o;
}

// The ledger columns are bigint, hidden and generated by the server; the number tells which of
// them it is. The columns for the end of a row version are nullable in the cases below, those for
// its start are not.
KindColumn hiddenGenerated(const QString& name, int generated, bool nullable = false)
{
    return {name, u"bigint"_s, QJsonValue(), nullable,
            props({{u"generated_always_type"_s, generated}, {u"is_hidden"_s, 1}})};
}

// The nvarchar columns get a length of 1000 and the numeric ones none. In the cases the internal
// numeric columns are hidden, while the nvarchar ones beginning with $ are visible and so turn up
// in the data query.
KindColumn graphColumn(const QString& name, const QString& type, int graphType, bool hidden = false)
{
    return {name, type, type == u"nvarchar"_s ? QJsonValue(1000) : QJsonValue(), false,
            props({{u"graph_type"_s, graphType}, {u"is_hidden"_s, hidden ? 1 : 0}})};
}

// The entries are positional and follow the member order of KindCase, so a new member there
// belongs at the end or has to be added to each case. CEK]2 and Accounts]Ledger contain a closing
// bracket to show that the script doubles it. The order of the cases is also the order of the
// golden file.
QList<KindCase> kindCases()
{
    const ServerKind v13{13, false, 13};
    const ServerKind v14{14, false, 14};
    const ServerKind v16{16, false, 16};
    const KindColumn id{u"id"_s, u"int"_s, QJsonValue(), false};
    const QString aead = u"AEAD_AES_256_CBC_HMAC_SHA_256"_s;
    return {
        {"Always Encrypted columns, deterministic and randomized",
         v13,
         u"Secrets"_s,
         {{u"filestream_group"_s, QJsonValue()}},
         {id,
          {u"ssn"_s, u"char"_s, 11, false,
           props({{u"encryption_type"_s, 1}, {u"encryption_key"_s, u"CEK_Auto1"_s},
                  {u"encryption_algorithm_name"_s, aead}}),
           u"Latin1_General_BIN2"_s},
          {u"salary"_s, u"int"_s, QJsonValue(), true,
           props({{u"encryption_type"_s, 2}, {u"encryption_key"_s, u"CEK]2"_s},
                  {u"encryption_algorithm_name"_s, aead}})}},
         {},
         {u"id"_s, u"ssn"_s, u"salary"_s},
         {}},
        {"FILESTREAM filegroup",
         v13,
         u"Documents"_s,
         {{u"filestream_group"_s, u"FSGroup"_s}},
         {{u"row_guid"_s, u"uniqueidentifier"_s, QJsonValue(), false, props({{u"is_rowguidcol"_s, 1}})},
          {u"blob"_s, u"varbinary"_s, -1, true, props({{u"is_filestream"_s, 1}})}},
         {},
         {u"row_guid"_s, u"blob"_s},
         {TableGraph::None, 0, u"FSGroup"_s}},
        {"a period kept after versioning was switched off",
         v13,
         u"Prices"_s,
         {{u"filestream_group"_s, QJsonValue()}},
         {id,
          {u"ValidFrom"_s, u"datetime2"_s, QJsonValue(), false,
           props({{u"generated_always_type"_s, 1}, {u"is_hidden"_s, 1}})},
          {u"ValidTo"_s, u"datetime2"_s, QJsonValue(), false, props({{u"generated_always_type"_s, 2}})}},
         {0, {}, {}, u"ValidFrom"_s, u"ValidTo"_s, true, false},
         {u"id"_s, u"ValidTo"_s},
         {}},
        {"node table",
         v14,
         u"Person"_s,
         {{u"filestream_group"_s, QJsonValue()}, {u"is_node"_s, 1}, {u"is_edge"_s, 0}},
         {graphColumn(u"graph_id_1A2B"_s, u"bigint"_s, 1, true), graphColumn(u"$node_id_1A2B"_s, u"nvarchar"_s, 2),
          {u"name"_s, u"nvarchar"_s, 100, false}},
         {},
         {u"$node_id_1A2B"_s, u"name"_s},
         {TableGraph::Node, 0, {}}},
        {"edge table",
         v14,
         u"Likes"_s,
         {{u"filestream_group"_s, QJsonValue()}, {u"is_node"_s, 0}, {u"is_edge"_s, 1}},
         {graphColumn(u"graph_id_3C4D"_s, u"bigint"_s, 1, true), graphColumn(u"$edge_id_3C4D"_s, u"nvarchar"_s, 2),
          graphColumn(u"from_obj_id_5E"_s, u"int"_s, 4, true), graphColumn(u"from_id_5E"_s, u"bigint"_s, 3, true),
          graphColumn(u"$from_id_5E"_s, u"nvarchar"_s, 5), graphColumn(u"to_obj_id_6F"_s, u"int"_s, 7, true),
          graphColumn(u"to_id_6F"_s, u"bigint"_s, 6, true), graphColumn(u"$to_id_6F"_s, u"nvarchar"_s, 8),
          {u"rating"_s, u"int"_s, QJsonValue(), true}},
         {},
         {u"$edge_id_3C4D"_s, u"$from_id_5E"_s, u"$to_id_6F"_s, u"rating"_s},
         {TableGraph::Edge, 0, {}}},
        {"append-only ledger table",
         v16,
         u"Audit"_s,
         {{u"filestream_group"_s, QJsonValue()}, {u"is_node"_s, 0}, {u"is_edge"_s, 0}, {u"ledger_type"_s, 3},
          {u"ledger_view_schema"_s, u"dbo"_s}, {u"ledger_view"_s, u"Audit_Ledger"_s}},
         {id, hiddenGenerated(u"ledger_start_transaction_id"_s, 5),
          hiddenGenerated(u"ledger_start_sequence_number"_s, 7)},
         {},
         {u"id"_s},
         {TableGraph::None, 3, {}, u"dbo"_s, u"Audit_Ledger"_s}},
        {"updatable ledger table",
         v16,
         u"Accounts"_s,
         {{u"filestream_group"_s, QJsonValue()}, {u"is_node"_s, 0}, {u"is_edge"_s, 0}, {u"ledger_type"_s, 2},
          {u"ledger_view_schema"_s, u"audit"_s}, {u"ledger_view"_s, u"Accounts]Ledger"_s}},
         {id, hiddenGenerated(u"ledger_start_transaction_id"_s, 5),
          hiddenGenerated(u"ledger_end_transaction_id"_s, 6, true),
          hiddenGenerated(u"ledger_start_sequence_number"_s, 7),
          hiddenGenerated(u"ledger_end_sequence_number"_s, 8, true)},
         {0, u"dbo"_s, u"MSSQL_LedgerHistoryFor_501"_s, {}, {}, false, false},
         {u"id"_s},
         {TableGraph::None, 2, {}, u"audit"_s, u"Accounts]Ledger"_s}},
    };
}

// Takes the server kind from the case, so the query branches that the code chooses match the
// fields the fixture answers with.
ScriptEnv envOn(const ServerKind& server)
{
    ScriptEnv env;
    env.server = server;
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.sourceMode = smText;
    env.script.Database = 3;
    env.script.Owner = 0;
    env.script.Insert = true;
    return env;
}

} // namespace

TEST(TableKinds, LoadedPerVersionTheScriptCarriesWhatMakesTheTable)
{
    QStringList out;
    for (const KindCase& c : kindCases()) {
        SCOPED_TRACE(c.why);
        // The fixture is a file that both sessions below read by path, so it has to live until the
        // end of the loop body.
        const FixtureFile fixture(fixtureOf(c));
        {
            // The load is checked on its own first, in a scope that closes its session. A kind
            // that was read wrongly is then reported as such and not just as a difference in the
            // script text.
            ScriptedSession db(fixture.path());
            TableDef t;
            ASSERT_EQ(loadTable(db, envOn(c.server), u"Sales"_s, u"dbo"_s, c.table, t), TableLoadStatus::Loaded);
            EXPECT_EQ(t.kind, c.kind);
        }
        // A second session starts with nothing consumed, so the writer does its own complete load
        // from the same answers.
        ScriptedSession db(fixture.path());
        ScriptWriterRegistry registry;
        registry.add(45, writeTableScript);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ScriptWriteResult r = registry.write(45, db, {u"Sales"_s, u"dbo"_s, c.table, {}, {}, {}}, envOn(c.server),
                                                   ScriptStream{&buffer, true});
        ASSERT_EQ(r.status, ScriptWriteStatus::Written) << r.reason.toStdString();
        // The buffer holds UTF-16 in bytes, hence the division by two to get the count of code
        // units. The cast reads them in the byte order of the machine.
        out << u"-- v%1 %2"_s.arg(c.server.version).arg(QString::fromUtf8(c.why))
            << QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data().constData()),
                                  buffer.data().size() / 2);
    }
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s), kDir, u"table-kinds"_s));
}

} // namespace ftable_tablekinds_test
