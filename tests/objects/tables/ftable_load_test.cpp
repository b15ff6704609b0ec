// The table window's catalog texts and the table load on the server profiles.
#include "objects/tables/ftable_columns_test.h"
#include "objects/tables/ftable_load.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace ftable_load_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// useLowerName decides how names are written in the constraint texts: ConstraintNodes expects
// dbo.T with false and [dbo].[T] with true.
ScriptEnv envOn(const ServerKind& server, bool useLowerName = true)
{
    ScriptEnv env;
    env.server = server;
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.option.UseLowerName = useLowerName;
    return env;
}

// The column rows of dbo.Orders as a server of the profile returns them: no scale column
// below 9, the masking function from 13 off Azure.
QJsonArray columnRows(const ServerKind& server)
{
    const QJsonValue null;
    // Rows are written at their widest, 14 values, with the scale at index 11 and the mask last;
    // the loop below cuts them to the server's shape.
    const QJsonArray rows[] = {
        {u"id"_s, u"int"_s, null, 10, 0, null, u"N"_s, null, null, 1, u"Y"_s, 0, null, null},
        {u"memo"_s, u"varchar"_s, -1, null, null, -1, u"Y"_s, u"NULL"_s, u"メモ"_s, 0, u"N"_s, 0, u"Japanese_CI_AS"_s,
         null},
        {u"name"_s, u"nvarchar"_s, 40, null, null, 20, u"N"_s, u"(N'x')"_s, null, 0, u"N"_s, 0, u"Japanese_CI_AS"_s,
         u"partial(1, \"XX\", 0)"_s},
        {u"price"_s, u"decimal"_s, null, 10, 2, null, u"Y"_s, u"((0))"_s, null, 0, u"N"_s, 0, null, null},
        {u"rate"_s, u"float"_s, null, 53, null, null, u"Y"_s, null, null, 0, u"N"_s, 0, null, null},
        {u"at"_s, u"datetime2"_s, null, 27, 3, null, u"Y"_s, null, null, 0, u"N"_s, 3, null, null},
    };
    QJsonArray out;
    // Taken by value because the rows are const and get trimmed. Version 8 ends with 12 values,
    // versions 9 to 12 and Azure with 13, version 13 with the full 14. The width has to agree with
    // columnQueryFields(server), which names the fields for these rows in the scenario.
    for (QJsonArray row : rows) {
        if (server.azure || server.version < 13)
            row.removeLast();
        if (!server.azure && server.version < 9)
            row.removeAt(11);
        out.append(row);
    }
    return out;
}

// dbo.Orders with a key, a foreign key, a unique key, a check and a default constraint, an
// index with an included column, a heap row and a trigger; dbo.gone is not there.
QJsonObject ordersScenario(const ServerKind& server, const QJsonObject& pkeys, int temporalType)
{
    const QJsonArray owner{u"dbo"_s, u"Orders"_s};
    QJsonArray s;
    // The id 101 returned here is the parameter under which the temporal and column entries below
    // are filed, so the load must hand it on to get their rows.
    s << fixtureEntry(u"table.qryTable"_s, owner, {u"id"_s, u"comment"_s, u"seed"_s, u"inc"_s},
               {QJsonArray{101, u"注文"_s, 1, 1}});
    // Having no row for dbo.gone is what makes the load answer NotFound.
    s << fixtureEntry(u"table.qryTable"_s, {u"dbo"_s, u"gone"_s}, {u"id"_s}, {});
    s << fixtureEntry(u"storage.qryDataSpace"_s, owner, {u"type"_s}, {QJsonArray{u"FG"_s}});
    s << fixtureEntry(u"storage.qryFileGroup"_s, owner, {u""_s}, {QJsonArray{u"PRIMARY"_s}});
    // temporalType 2 is a system-versioned table, 1 a history table. The start is hidden and the
    // end is not, so a load that mixes up the two flags is noticed.
    s << fixtureEntry(u"table.qryTemporal"_s, {101},
               {u"temporal_type"_s, u"schema_name"_s, u"history_table_Name"_s, u"start_time"_s, u"start_time_desc"_s,
                u"start_time_hidden"_s, u"end_time"_s, u"end_time_desc"_s, u"end_time_hidden"_s},
               {QJsonArray{temporalType, u"hist"_s, u"OrdersHistory"_s, u"ValidFrom"_s, u"AS_ROW_START"_s, 1, u"ValidTo"_s,
                           u"AS_ROW_END"_s, 0}});
    s << fixtureEntryRows(u"table.qryColumn"_s, {101}, columnQueryFields(server), columnRows(server));
    s << pkeys;
    // The type codes are two characters wide, which is why F, C and D carry a trailing blank. The
    // default constraint DF_Orders_name gets no node of its own; its value shows in the column's
    // default.
    s << fixtureEntry(u"table.qryConst1"_s, owner, {u"s"_s, u"name"_s, u"type"_s, u"disabled"_s, u"ntype"_s},
               {QJsonArray{u"dbo"_s, u"PK_Orders"_s, u"PK"_s, 0, u"0"_s},
                QJsonArray{u"dbo"_s, u"FK_Orders_T"_s, u"F "_s, 0, u"1"_s},
                QJsonArray{u"dbo"_s, u"UQ_Orders_code"_s, u"UQ"_s, 1, u"2"_s},
                QJsonArray{u"dbo"_s, u"CK_Orders_price"_s, u"C "_s, 0, u"3"_s},
                QJsonArray{u"dbo"_s, u"DF_Orders_name"_s, u"D "_s, 0, u"4"_s}});
    s << fixtureEntry(u"table.keyColumns"_s, {u"PK_Orders"_s, u"dbo"_s}, {u"COLUMN_NAME"_s}, {QJsonArray{u"id"_s}});
    s << fixtureEntry(u"table.keyColumns"_s, {u"UQ_Orders_code"_s, u"dbo"_s}, {u"COLUMN_NAME"_s},
               {QJsonArray{u"code"_s}, QJsonArray{u"name"_s}});
    // The key pairs a with y and b with x; the referenced unique index runs (x, y).
    s << fixtureEntry(u"table.foreignKey"_s, {u"dbo"_s, u"FK_Orders_T"_s}, {u"c"_s, u"s"_s, u"t"_s, u"r"_s},
               {QJsonArray{u"a"_s, u"dbo"_s, u"T"_s, u"y"_s}, QJsonArray{u"b"_s, u"dbo"_s, u"T"_s, u"x"_s}});
    s << fixtureEntry(u"table.checkClause"_s, {u"CK_Orders_price"_s, u"dbo"_s}, {u"CHECK_CLAUSE"_s},
               {QJsonArray{u"([price]>(0))"_s}});
    // The primary key and the unique key turn up here again as indexes, and the heap row bears the
    // table's name and has no columns. Of the four rows, IX_Orders_name alone may become an INDEX
    // node.
    s << fixtureEntry(u"table.qryConst2"_s, owner, {u"s"_s, u"name"_s, u"IsUnique"_s, u"IsDisabled"_s},
               {QJsonArray{u"dbo"_s, u"PK_Orders"_s, 1, 0}, QJsonArray{u"dbo"_s, u"UQ_Orders_code"_s, 1, 0},
                QJsonArray{u"dbo"_s, u"IX_Orders_name"_s, 0, 1}, QJsonArray{u"dbo"_s, u"Orders"_s, 0, 0}});
    s << fixtureEntry(u"table.indexColumns"_s, {u"dbo"_s, u"Orders"_s, u"IX_Orders_name"_s}, {u"name"_s},
               {QJsonArray{u"name"_s}, QJsonArray{u"code"_s}});
    s << fixtureEntry(u"table.includedColumns"_s, {u"dbo"_s, u"Orders"_s, u"IX_Orders_name"_s}, {u"name"_s},
               {QJsonArray{u"memo"_s}});
    s << fixtureEntry(u"table.indexColumns"_s, {u"dbo"_s, u"Orders"_s, u"Orders"_s}, {u"name"_s}, {});
    s << fixtureEntry(u"table.qryConst3"_s, owner,
               {u"s"_s, u"name"_s, u"d"_s, u"i"_s, u"u"_s, u"del"_s, u"instead"_s, u"after"_s},
               {QJsonArray{u"dbo"_s, u"TR_Orders"_s, 0, 1, 1, 0, 0, 1}});
    return QJsonObject{{u"statements"_s, s}};
}

QJsonObject pkeysAnswer()
{
    return fixtureEntry(u"table.sp_pkeys"_s, {u"dbo"_s, u"Orders"_s},
                 {u"TABLE_QUALIFIER"_s, u"TABLE_OWNER"_s, u"TABLE_NAME"_s, u"COLUMN_NAME"_s, u"KEY_SEQ"_s, u"PK_NAME"_s},
                 {QJsonArray{u"Sales"_s, u"dbo"_s, u"Orders"_s, u"id"_s, 1, u"PK_Orders"_s}});
}

// Carries an error in place of rows: number 229 is SQL Server's permission denial. The key read
// fails while the other entries still answer.
QJsonObject pkeysFailing()
{
    return QJsonObject{{u"id"_s, u"table.sp_pkeys"_s},
                       {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"state"_s, u"42000"_s},
                                                {u"message"_s, u"EXECUTE permission denied"_s}, {u"line"_s, 1}}}};
}

// A profile session answering the scenario.
class OrdersSession {
public:
    // The scenario depends on the server kind, so a short-lived session is asked for it first;
    // then the file is written and the lasting session opened on it.
    OrdersSession(ServerProfile profile, const QJsonObject& pkeys = pkeysAnswer(), int temporalType = 2)
    {
        const ServerKind server = ProfileSession(profile).server();
        const QString path = m_dir.filePath(u"orders.json"_s);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(ordersScenario(server, pkeys, temporalType)).toJson());
        f.close();
        m_session = std::make_unique<ProfileSession>(profile, path);
    }
    ProfileSession& operator*() { return *m_session; }
    ProfileSession* operator->() { return m_session.get(); }

private:
    // Declared before the session, so it is destroyed after it and the scenario file outlives its
    // reader.
    QTemporaryDir m_dir;
    std::unique_ptr<ProfileSession> m_session;
};

// EXPECT and not ASSERT, since a fatal GoogleTest assertion needs a function returning void; after
// a failed load the caller still gets the table as it stands.
TableDef loadOrders(ProfileSession& s, bool useLowerName = true)
{
    TableDef t;
    EXPECT_EQ(loadTable(s.db(), envOn(s.server(), useLowerName), u"Sales"_s, u"dbo"_s, u"Orders"_s, t),
              TableLoadStatus::Loaded);
    return t;
}

} // namespace

TEST(TableLoad, CatalogTextsPerServer)
{
    const std::pair<QString, ServerKind> servers[] = {
        {u"v8"_s, {8, false, 8}},    {u"v9"_s, {9, false, 9}},   {u"v10"_s, {10, false, 10}},
        {u"v13"_s, {13, false, 13}}, {u"azure"_s, {12, true, 12}},
    };
    // Headings and texts gather in one list that is compared as a single golden text, so adding,
    // dropping or reordering a query means a new golden file.
    QStringList out;
    for (const auto& [label, server] : servers) {
        const auto add = [&](const CatalogQuery& q) { out << u"-- "_s + label + u' ' + q.id << q.sql; };
        add(tableQuery(server, u"Orders"_s));
        add(tableColumnQuery(server));
        add(tableConstraintQuery(server));
        add(tableIndexQuery(server));
        add(tableTriggerQuery(server));
        add(foreignKeyColumnsQuery(server));
        add(indexColumnsQuery(server, false));
        // Included columns exist from version 9 on, so version 8 has no such text to record.
        if (server.version >= 9)
            add(indexColumnsQuery(server, true));
    }
    // Graph tables come with 14 and ledger tables with 16: only the table and column reads differ.
    for (const auto& [label, server] : {std::pair{u"v14"_s, ServerKind{14, false, 14}},
                                        std::pair{u"v16"_s, ServerKind{16, false, 16}}}) {
        for (const CatalogQuery& q : {tableQuery(server, u"Orders"_s), tableColumnQuery(server)})
            out << u"-- "_s + label + u' ' + q.id << q.sql;
    }
    // tableQuery takes the table name, and a name starting with # is a temporary table, so its
    // text is recorded next to the ordinary one.
    out << u"-- v13 temporary name"_s << tableQuery(ServerKind{13, false, 13}, u"#work"_s).sql;
    for (const CatalogQuery& q : {tableTemporalQuery(), tablePrimaryKeyQuery(), keyColumnsQuery(), checkClauseQuery()})
        out << u"-- "_s + q.id << q.sql;
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"table-queries"_s));
}

TEST(TableLoad, ColumnCellsPerProfile)
{
    struct Case {
        ServerProfile profile;
        QString varcharMax, floatLength, datetime2Length, mask;
    };
    // The same data gives different cells: a varchar length of -1 turns into max from 9 on,
    // float's 53 shows from 10 on, and version 8 has no scale column to give datetime2 its 3. The
    // mask appears on 13 alone, since the other profiles' rows lack it.
    const Case cases[] = {
        {ServerProfile::V8, u"-1"_s, QString(), QString(), QString()},
        {ServerProfile::V9, u"max"_s, QString(), u"3"_s, QString()},
        {ServerProfile::V10, u"max"_s, u"53"_s, u"3"_s, QString()},
        {ServerProfile::V13, u"max"_s, u"53"_s, u"3"_s, u"partial(1, \"XX\", 0)"_s},
        {ServerProfile::Azure, u"max"_s, u"53"_s, u"3"_s, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(profileName(c.profile).toStdString());
        OrdersSession s(c.profile);
        const TableDef t = loadOrders(*s);
        ASSERT_EQ(t.columns.size(), 6);
        const TableColumn& id = t.columns[0];
        EXPECT_TRUE(id.primary);
        EXPECT_TRUE(id.notNull);
        // The catalog default of id is null; the text comes from the seed 1 and increment 1 that
        // the table read returned.
        EXPECT_EQ(id.defaultValue, u"IDENTITY(1, 1)"_s);
        EXPECT_EQ(id.position, 1);
        EXPECT_EQ(t.columns[1].length, c.varcharMax);
        EXPECT_TRUE(t.columns[1].defaultValue.isEmpty()) << "a catalog default of NULL";
        EXPECT_EQ(t.columns[1].collation, u"Japanese_CI_AS"_s);
        EXPECT_EQ(t.columns[1].comment, u"メモ"_s);
        EXPECT_FALSE(t.columns[1].notNull);
        // The row gives 40 bytes and 20 characters, and an nvarchar's length is shown in
        // characters.
        EXPECT_EQ(t.columns[2].length, u"20"_s);
        EXPECT_EQ(t.columns[2].defaultValue, u"(N'x')"_s);
        EXPECT_EQ(t.columns[2].mask, c.mask);
        EXPECT_EQ(t.columns[3].length, u"10,2"_s);
        EXPECT_EQ(t.columns[4].length, c.floatLength);
        // For datetime2 the length is the scale 3, not the 27 the row also holds.
        EXPECT_EQ(t.columns[5].length, c.datetime2Length);
        EXPECT_EQ(t.columns[5].position, 6);
        EXPECT_EQ(t.comment, u"注文"_s);
        EXPECT_EQ(t.primary, QStringList{u"id"_s});
        // The scenario answers the file group read for Azure too; the value stays empty because
        // the load does not send that read there.
        EXPECT_EQ(t.storage.fileGroup, s->server().azure ? QString() : u"PRIMARY"_s);
    }
}

TEST(TableLoad, ConstraintNodes)
{
    OrdersSession s(ServerProfile::V13);
    const TableDef t = loadOrders(*s, false);
    using N = ConstraintNode;
    // The foreign key lists its columns in pair order, a with y and b with x, so the referenced
    // side reads (y, x) although the index runs (x, y). The unique key is DISABLED because its
    // catalog row has disabled set to 1.
    const QList<ConstraintGroup> expected{
        {u"CONSTRAINT"_s, 66,
         {N{u"PK_Orders"_s, 66, u"PRIMARY KEY"_s, u"(id)"_s, u"ENABLED"_s, u"dbo"_s},
          N{u"FK_Orders_T"_s, 66, u"FOREIGN KEY"_s, u"(a, b) REFERENCES dbo.T (y, x)"_s, u"ENABLED"_s, u"dbo"_s},
          N{u"UQ_Orders_code"_s, 66, u"UNIQUE KEY"_s, u"(code, name)"_s, u"DISABLED"_s, u"dbo"_s},
          N{u"CK_Orders_price"_s, 66, u"CHECK"_s, u"([price]>(0))"_s, u"ENABLED"_s, u"dbo"_s}}},
        {u"INDEX"_s, 46, {N{u"IX_Orders_name"_s, 46, u"NONUNIQUE INDEX"_s, u"name, code(memo)"_s, u"DISABLED"_s, u"dbo"_s}}},
        {u"TRIGGER"_s, 57, {N{u"TR_Orders"_s, 57, u"TRIGGER"_s, u"AFTER INSERT, UPDATE"_s, u"ENABLED"_s, u"dbo"_s}}},
    };
    ASSERT_EQ(t.nodes.size(), 3);
    for (int g = 0; g < 3; ++g) {
        EXPECT_EQ(t.nodes[g].name, expected[g].name);
        EXPECT_EQ(t.nodes[g].image, expected[g].image);
        ASSERT_EQ(t.nodes[g].children.size(), expected[g].children.size()) << g;
        for (int i = 0; i < expected[g].children.size(); ++i) {
            const N& a = t.nodes[g].children[i];
            const N& e = expected[g].children[i];
            EXPECT_EQ(a.name, e.name);
            EXPECT_EQ(a.kind, e.kind) << e.name.toStdString();
            EXPECT_EQ(a.param, e.param) << e.name.toStdString();
            EXPECT_EQ(a.state, e.state) << e.name.toStdString();
            EXPECT_EQ(a.image, e.image);
            EXPECT_EQ(a.schema, e.schema);
        }
    }
    // The same session is loaded a second time with bracketed names; index 1 is the foreign key,
    // second in catalog order.
    const TableDef bracketed = loadOrders(*s, true);
    EXPECT_EQ(bracketed.nodes[kConstraintGroup].children[1].param, u"([a], [b]) REFERENCES [dbo].[T] ([y], [x])"_s);
}

TEST(TableLoad, TemporalSettings)
{
    OrdersSession s(ServerProfile::V13);
    const TableDef t = loadOrders(*s);
    EXPECT_TRUE(t.temporalLoaded);
    EXPECT_TRUE(t.temporal.create);
    EXPECT_TRUE(t.temporal.consistency);
    EXPECT_TRUE(t.temporal.pageVisible());
    EXPECT_EQ(t.temporal.historySchema, u"hist"_s);
    EXPECT_EQ(t.temporal.historyTable, u"OrdersHistory"_s);
    EXPECT_EQ(t.temporal.startColumn, u"ValidFrom"_s);
    EXPECT_TRUE(t.temporal.startHidden);
    EXPECT_EQ(t.temporal.endColumn, u"ValidTo"_s);
    EXPECT_FALSE(t.temporal.endHidden);

    // The history names are still answered for type 1, so the hidden page and the create flag left
    // off come from the type itself.
    OrdersSession historyTable(ServerProfile::V13, pkeysAnswer(), 1);
    const TableDef h = loadOrders(*historyTable);
    EXPECT_FALSE(h.temporal.pageVisible()) << "a history table hides the temporal page";
    EXPECT_FALSE(h.temporal.create);

    // The scenario still offers a temporal row of type 2 here, so the flag stays false because the
    // read was not sent.
    OrdersSession v10(ServerProfile::V10);
    EXPECT_FALSE(loadOrders(*v10).temporalLoaded) << "no temporal read below 13";
}

TEST(TableLoad, StatementsRunInTheTablesDatabase)
{
    for (const ServerProfile profile : {ServerProfile::V8, ServerProfile::V13, ServerProfile::Azure}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        OrdersSession s(profile);
        // Opening the session may have sent statements already; counting first keeps them out of
        // the check.
        const std::size_t before = s->db().calls().size();
        loadOrders(*s);
        const auto& calls = s->db().calls();
        QStringList sent;
        for (std::size_t i = before; i < calls.size(); ++i) {
            const ScriptedCall& c = calls[i];
            sent << c.queryId;
            // These three go without the leading use line, yet their calls must still carry Sales
            // as the database. The comparison below works both ways: a bare read must not have the
            // line and another read must.
            const bool bare = c.queryId == u"table.qryTemporal"_s || c.queryId == u"table.sp_pkeys"_s ||
                              c.queryId == u"storage.qryFileGroup"_s;
            EXPECT_EQ(c.sql.startsWith(u"use Sales\r\n"_s), !bare) << c.sql.toStdString();
            EXPECT_EQ(c.database, u"Sales"_s);
        }
        // The table read comes first because it yields the object id the column and temporal reads
        // need.
        EXPECT_EQ(sent.first(), u"table.qryTable"_s);
        EXPECT_EQ(sent.contains(u"storage.qryFileGroup"_s), profile != ServerProfile::Azure);
        EXPECT_LT(sent.indexOf(u"table.qryColumn"_s), sent.indexOf(u"table.sp_pkeys"_s));
        EXPECT_LT(sent.indexOf(u"table.sp_pkeys"_s), sent.indexOf(u"table.qryConst1"_s));
    }
}

TEST(TableLoad, AFailingKeyReadKeepsTheKeyListHeldBefore)
{
    OrdersSession s(ServerProfile::V13, pkeysFailing());
    TableDef t;
    // A list the scenario never answers with, so that finding it after the load proves the failing
    // read left it alone. The load is called directly, as loadOrders starts from an empty table.
    t.primary = QStringList{u"old"_s};
    ASSERT_EQ(loadTable(s->db(), envOn(s->server()), u"Sales"_s, u"dbo"_s, u"Orders"_s, t), TableLoadStatus::Loaded);
    EXPECT_EQ(t.primary, QStringList{u"old"_s});
    EXPECT_EQ(t.columns.size(), 6) << "the rest of the load went on";
}

TEST(TableLoad, AReaderThatShowsNoConstraintSendsNoConstraintRead)
{
    for (const ServerProfile profile : {ServerProfile::V13, ServerProfile::V8}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        OrdersSession s(profile);
        TableDef t;
        ASSERT_EQ(loadTable(s->db(), envOn(s->server()), u"Sales"_s, u"dbo"_s, u"Orders"_s, t, TableConstraints::Skip),
                  TableLoadStatus::Loaded);
        EXPECT_EQ(t.columns.size(), 6);
        EXPECT_EQ(t.primary, QStringList{u"id"_s});
        EXPECT_EQ(t.nodes, emptyConstraintGroups());
        for (const ScriptedCall& call : s->db().calls()) {
            // The prefix table.qryConst covers the constraint, index and trigger reads, numbered 1
            // to 3. The key list checked above does not need them, as it comes from sp_pkeys.
            for (const QString& read : {u"table.qryConst"_s, u"table.keyColumns"_s, u"table.indexColumns"_s})
                EXPECT_FALSE(call.queryId.startsWith(read)) << call.queryId.toStdString();
        }
    }
}

TEST(TableLoad, AMissingTableLeavesTheModelAsItWas)
{
    OrdersSession s(ServerProfile::V13);
    TableDef t = loadOrders(*s);
    const TableDef before = t;
    for (const TSourceMode mode : {smShow, smText}) {
        ScriptEnv env = envOn(s->server());
        env.sourceMode = mode;
        // A load that finds nothing must not clear or half-fill the model, name included: it stays
        // Orders although gone was asked for.
        EXPECT_EQ(loadTable(s->db(), env, u"Sales"_s, u"dbo"_s, u"gone"_s, t), TableLoadStatus::NotFound);
        EXPECT_EQ(t.columns, before.columns);
        EXPECT_EQ(t.nodes, before.nodes);
        EXPECT_EQ(t.name, u"Orders"_s);
    }
}

TEST(TableLoad, ANewTableReadsNothing)
{
    OrdersSession s(ServerProfile::V13);
    const std::size_t before = s->db().calls().size();
    TableDef t;
    // Unlike a failing key read, a new table clears the list: an empty name means there is nothing
    // to read, so the old key must be gone afterwards.
    t.primary = QStringList{u"old"_s};
    ASSERT_EQ(loadTable(s->db(), envOn(s->server()), u"Sales"_s, u"dbo"_s, QString(), t), TableLoadStatus::Loaded);
    EXPECT_EQ(s->db().calls().size(), before);
    EXPECT_EQ(t.nodes, emptyConstraintGroups());
    EXPECT_TRUE(t.primary.isEmpty());
    EXPECT_TRUE(t.columns.isEmpty());
}

} // namespace ftable_load_test
