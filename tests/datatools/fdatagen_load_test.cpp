// The generator's catalog reads: the query texts per server, the column model and key lists
// read through them, and the Azure clustered-index check.
#include "datatools/fdatagen_load.h"
#include "platform/db/dberror.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QJsonArray>
#include <QJsonObject>

namespace fdatagen_load_test {

using namespace Qt::StringLiterals;

namespace {

// kKeys is built from kDir, so kDir must stay above it; globals of one source file are initialised
// in the order they are written.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
const QString kKeys = kDir + u"/fixtures/fdatagen-keys.json"_s;

// The names are awkward on purpose of quoting: a dot in the schema, a closing bracket in the
// table, a space in the parent database and brackets around the link database. `kind` selects
// which database the column query uses.
DataGenNames names(const QString& kind = QString())
{
    return {u"Sales"_s, u"my.schema"_s, u"a]b"_s, u"Parent DB"_s, u"[link]"_s, kind};
}

// Each text is preceded by its query id, so a golden difference shows which query it belongs to.
// The order of this list is the order in the golden files; moving an entry changes all three of
// them.
QString allTexts(const ServerKind& server)
{
    const DataGenNames n = names();
    QStringList out;
    for (const CatalogQuery& q :
         {dataGenTableQuery(server, n), dataGenColumnQuery(server, n), dataGenConstQuery(server, n),
          dataGenIdxColQuery(server, n), dataGenIndexQuery(server, n), dataGenClusteredIdxQuery(n),
          dataGenViewClusteredIdxQuery(n), dataGenObjectTypeQuery(), dataGenKeyColumnsQuery(n),
          dataGenReferencedKeyQuery(server, n), dataGenReferencedColumnsQuery(n)})
        out << u"-- "_s + q.id + u"\r\n"_s + q.sql;
    return out.join(u"\r\n"_s) + u"\r\n"_s;
}

// One-column rows: a braced QJsonArray of one QJsonArray would copy it, not nest it.
QJsonObject answer(const QString& id, const QJsonArray& params, std::initializer_list<QJsonValue> firstColumn)
{
    QJsonArray rows;
    // Each value becomes a row of its own. An empty list therefore means a statement that succeeds
    // with no rows, which is not the same as an error.
    for (const QJsonValue& v : firstColumn)
        rows.append(QJsonArray{v});
    return {{u"id"_s, id},
            {u"params"_s, params},
            {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"c"_s}, {u"type"_s, u"nvarchar"_s}}}},
            {u"rows"_s, rows}};
}

} // namespace

TEST(DataGenQueries, GoldenTextsPerServer)
{
    // Three kinds of server, each with its own golden file. A change to a query shared by them has
    // to be carried into every one of the files.
    EXPECT_TRUE(matchesGolden(allTexts(ServerKind{99, true, 12}), kDir, u"fdatagen-queries-azure"_s));
    EXPECT_TRUE(matchesGolden(allTexts(ServerKind{13, false, 13}), kDir, u"fdatagen-queries-v13"_s));
    EXPECT_TRUE(matchesGolden(allTexts(ServerKind{8, false, 8}), kDir, u"fdatagen-queries-v8"_s));
}

TEST(DataGenQueries, ColumnQueryReadsTheChosenDatabaseButNeverOffAzure)
{
    const ServerKind v13{13, false, 13};
    // Sales is a plain name and stays bare, while Parent DB needs brackets because of its space.
    EXPECT_TRUE(dataGenColumnQuery(v13, names()).sql.startsWith(u"use Sales\r\n"_s));
    EXPECT_TRUE(dataGenColumnQuery(v13, names(u"MASTER"_s)).sql.startsWith(u"use [Parent DB]\r\n"_s));
    // Quoting doubles the closing bracket: [link] becomes [link]] inside, and the outer pair makes
    // it [[link]]].
    EXPECT_TRUE(dataGenColumnQuery(v13, names(u"LINK"_s)).sql.startsWith(u"use [[link]]]\r\n"_s))
        << "a catalog name's leading bracket is part of it";
    // Azure SQL Database cannot change database with USE, so the parent kind makes no difference
    // and the text still names Sales.
    EXPECT_TRUE(dataGenColumnQuery(ServerKind{99, true, 12}, names(u"MASTER"_s)).sql.startsWith(u"use Sales\r\n"_s));
    // Both parts must go through quotename: my.schema and a]b become [my.schema].[a]]b], where the
    // unquoted dot would be read as a separator.
    for (const ServerKind& server : {ServerKind{8, false, 8}, v13, ServerKind{99, true, 12}}) {
        const QString sql = dataGenColumnQuery(server, names()).sql;
        EXPECT_TRUE(sql.contains(u"object_id(quotename(:OWNER) + '.' + quotename(:NAME))"_s)) << sql.toStdString();
        EXPECT_FALSE(sql.contains(u"object_id(:"_s)) << "a name holding \".\" or \"]\" would find another object";
    }
}

TEST(DataGenLoad, KeysFromConstraintsIndexesAndTheFirstOneColumnForeignKey)
{
    ProfileSession session(ServerProfile::V13, kKeys);
    // The last argument says that the window is not in parent mode, so the foreign keys are
    // examined for a parent table to preset.
    const auto loaded = LoadDataGenColumns(session.db(), session.server(), names(), false);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->columns.size(), 9);
    // The type texts follow the column order, so index 1 is the second column, here with its
    // length.
    EXPECT_EQ(loaded->typeTexts.value(1), u"char(5)"_s);
    EXPECT_EQ(loaded->keys.FPrimary, (QStringList{u"k1"_s, u"k2"_s}));
    // Traced: the second unique constraint leaves u2 and u3, then the indexes append u1, k1 and
    // k2, each just once. The order of the list is pinned too.
    EXPECT_EQ(loaded->keys.FUnique, (QStringList{u"u2"_s, u"u3"_s, u"u1"_s, u"k1"_s, u"k2"_s}))
        << "the second constraint replaces the first; the unique indexes add every column back once";
    // FForeign1 holds the column of this table and FForeign2 the column it refers to in the
    // parent, so parent_id goes with id.
    EXPECT_EQ(loaded->keys.FForeign1, QStringList{u"parent_id"_s}) << "the two-column key presets nothing";
    EXPECT_EQ(loaded->keys.FForeign2, QStringList{u"id"_s});
    EXPECT_EQ(loaded->masterSchema, u"sales.x"_s);
    EXPECT_EQ(loaded->masterTable, u"Parent]1"_s);
    EXPECT_EQ(session.db().currentDatabase(), u"Sales"_s) << "the reads leave the session in the target's database";
    // Adds 1 for each call with that query id. The 2 expected are the two-column key that is read
    // and passed over and the one-column key that is taken.
    int foreignReads = 0;
    for (const ScriptedCall& call : session.db().calls())
        foreignReads += call.queryId == u"datagen.referencedKey"_s;
    EXPECT_EQ(foreignReads, 2) << "once a parent is taken, later foreign keys are skipped";

    // Already in parent mode: no foreign key is looked at.
    ProfileSession again(ServerProfile::V13, kKeys);
    // A fresh session on the same fixture; with parent mode already on, the same foreign keys must
    // leave both the key lists and the parent table empty.
    const auto parentMode = LoadDataGenColumns(again.db(), again.server(), names(), true);
    ASSERT_TRUE(parentMode.has_value());
    EXPECT_TRUE(parentMode->keys.FForeign1.isEmpty());
    EXPECT_TRUE(parentMode->masterTable.isEmpty());
}

TEST(DataGenLoad, AMissingObjectLoadsNothingAndAFailingReadIsRaised)
{
    // The table query is answered without rows, which means that the object does not exist: the
    // load returns no value and raises nothing.
    QJsonArray statements{answer(u"datagen.qryTable"_s, {u"my.schema"_s, u"a]b"_s}, {})};
    ScriptedSession missing(QJsonObject{{u"statements"_s, statements}}, u"missing"_s);
    missing.open();
    EXPECT_FALSE(LoadDataGenColumns(missing, ServerKind{13, false, 13}, names(), false).has_value());

    // The same query now fails on the server. This must reach the caller as DbError, or a refused
    // read would look like a missing table.
    QJsonObject denied{{u"id"_s, u"datagen.qryTable"_s},
                       {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"message"_s, u"permission denied"_s}}}};
    ScriptedSession failing(QJsonObject{{u"statements"_s, QJsonArray{denied}}}, u"failing"_s);
    failing.open();
    EXPECT_THROW((void)LoadDataGenColumns(failing, ServerKind{13, false, 13}, names(), false), DbError);
}

TEST(DataGenClusteredIndex, OnlyAzureAsksAndAViewNeedsEveryReferencedIndex)
{
    const ServerKind azure{99, true, 12};
    // The schema and object name that the answers below list as parameters; they match what
    // names() gives.
    const QJsonArray key{u"my.schema"_s, u"a]b"_s};
    struct Case {
        const char* why;
        QJsonArray statements;
        bool expected;
    };
    // Makes the type query itself fail, a different case from an object that is not found: the
    // failure gives false, the missing object true.
    const QJsonObject typeFails{{u"id"_s, u"datagen.objectType"_s},
                                {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"no"_s}}}};
    // The type picks the second query, tables and views having one each. "U " checks that the
    // padding of the two-character type is ignored. For a view each row is one reference, and a
    // NULL among them, or no rows at all, gives false.
    const Case cases[] = {
        {"table with a clustered index",
         {answer(u"datagen.objectType"_s, key, {u"U "_s}),
          answer(u"datagen.qryClusteredIdx"_s, key, {u"PK_x"_s})},
         true},
        {"table without one",
         {answer(u"datagen.objectType"_s, key, {u"U"_s}), answer(u"datagen.qryClusteredIdx"_s, key, {})},
         false},
        {"view whose references all have one",
         {answer(u"datagen.objectType"_s, key, {u"V"_s}),
          answer(u"datagen.qryViewClusteredIdx"_s, key, {u"a"_s, u"b"_s})},
         true},
        {"view over a table without one",
         {answer(u"datagen.objectType"_s, key, {u"V"_s}),
          answer(u"datagen.qryViewClusteredIdx"_s, key, {u"a"_s, QJsonValue::Null})},
         false},
        {"view with no referenced index", {answer(u"datagen.objectType"_s, key, {u"V"_s}),
                                           answer(u"datagen.qryViewClusteredIdx"_s, key, {})},
         false},
        {"no such object", {answer(u"datagen.objectType"_s, key, {})}, true},
        {"the type cannot be read", {typeFails}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own session, scripted with just its statements, so no answer of
        // another case can be used.
        ScriptedSession db(QJsonObject{{u"statements"_s, c.statements}}, u"azure"_s);
        db.open();
        EXPECT_EQ(DataGenCheckClusteredIndex(db, azure, names()), c.expected);
    }
    // The script is empty, so the result cannot come from an answer; it follows from the server
    // kind alone.
    ScriptedSession none(QJsonObject{{u"statements"_s, QJsonArray{}}}, u"none"_s);
    none.open();
    EXPECT_TRUE(DataGenCheckClusteredIndex(none, ServerKind{13, false, 13}, names())) << "no statement off Azure";
}

} // namespace fdatagen_load_test
