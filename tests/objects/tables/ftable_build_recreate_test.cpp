// Dropping and creating a table again: the decision, the script that keeps the rows and the
// temporal page's statements, with faked lookups and scripted answers.
#include "objects/tables/ftable_build_recreate.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include "core/widgets/qvsub_abort.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace ftable_build_recreate_test {

using namespace Qt::StringLiterals;

namespace {

// Directory handed to matchesGolden for the three golden texts this suite compares:
// table-recreate, table-temporal and table-recreate-queries.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Answers as a server with no primary key, no other clustered index and no default constraint
// names, so what the scripts show about keys comes from the TableDef a test passes in.
class NoTableLookups final : public TableLookups {
public:
    std::optional<PrimaryKey> primaryKey(const QString&, const QString&) override { return std::nullopt; }
    bool otherClusteredIndex(const QString&, const QString&, const QString&) override { return false; }
    QString defaultConstraint(const QString&, const QString&, const QString&) override { return {}; }
};

// Stands in for the real constraint script: the golden text shows where the writer was called and
// for which node, without depending on the constraint DDL itself.
class NoConstraints final : public ConstraintScriptWriter {
public:
    void write(const QString&, const QString& schema, const QString& table, const ConstraintNode& node,
               QStringList& items) override
    {
        // For FK_Items_Groups on the plain table this adds "-- FK_Items_Groups of dbo.Items" and
        // then the batch separator as an item of its own.
        items << u"-- "_s + node.name + u" of "_s + schema + u'.' + table << u"go"_s;
    }
};

// Returns whatever the test stored in its public fields, whichever schema and table are asked for.
// A test has to fill these before calling the script builder, since the defaults describe an
// ordinary table with a clustered index and no known columns.
class FakeRecreateLookups final : public RecreateLookups {
public:
    // 0 stands for an ordinary table and 2 for a system-versioned one, matching the type set in
    // TableTemporal.
    int temporal = 0;
    QStringList defaults;
    // True by default, because a missing clustered index on Azure raises a question that the
    // script tests give no answer for.
    bool clustered = true;
    QStringList server;
    QList<CopyColumn> copy;
    QList<IndexColumn> index;
    QStringList computed;
    // Filled by temporalType and periodDefaults alone; the other lookups leave no trace here.
    QStringList asked;

    int temporalType(const QString& s, const QString& t) override
    {
        asked << u"temporal "_s + s + u'.' + t;
        return temporal;
    }
    QStringList periodDefaults(const QString& s, const QString& t, const QString& a, const QString& b) override
    {
        asked << u"defaults %1.%2 %3 %4"_s.arg(s, t, a, b);
        return defaults;
    }
    bool hasClusteredIndex(const QString&, const QString&) override { return clustered; }
    QStringList serverColumns(const QString&, const QString&) override { return server; }
    QList<CopyColumn> copyColumns(const QString&, const QString&) override { return copy; }
    QList<IndexColumn> clusteredColumns(const QString&, const QString&) override { return index; }
    QStringList computedColumns(const QString&, const QString&) override { return computed; }
};

// Builds a grid row. Position 0 is used for a column the user added, and 1 upwards for one loaded
// from the server.
TableColumn column(const QString& name, const QString& type, int position, const QString& defaultValue = QString())
{
    TableColumn c;
    c.name = name;
    c.type = type;
    c.position = position;
    c.defaultValue = defaultValue;
    // Position decides nullability: column 1, the key, is NOT NULL and the rest are nullable.
    // Tests that need another NOT NULL column set the flag afterwards.
    c.notNull = position == 1;
    return c;
}

// code (key), name, note: no identity.
TableDef plain()
{
    TableDef t;
    t.database = u"Sales"_s;
    t.schema = u"dbo"_s;
    t.name = u"Items"_s;
    t.columns = {column(u"code"_s, u"int"_s, 1), column(u"name"_s, u"nvarchar"_s, 2), column(u"note"_s, u"ntext"_s, 3)};
    // The key is held twice, as a tick on the column and as a name list on the table. The decision
    // cases change one without the other, so both must be set here.
    t.columns[0].primary = true;
    t.primary = {u"code"_s};
    return t;
}

// Gives version 13 for a normal server and version 12 with the Azure flag set for Azure, which is
// how Azure SQL Database reports itself.
ScriptEnv env13(bool azure = false)
{
    ScriptEnv env;
    env.server = ServerKind{azure ? 12 : 13, azure, azure ? 12 : 13};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    // A fixed clock keeps the name of the copy table reproducible: 4 March, 05:06:07 gives the
    // suffix 0304050607.
    env.clock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    return env;
}

} // namespace

// Starts every case from the same unchanged plain table, applies one edit and checks the answer of
// isRecreate alone; no script is built.
TEST(TableRecreate, Decision)
{
    struct Case {
        const char* why;
        // Arguments are the edited table, the loaded table and the context, in that order.
        // Swapping the first two would still compile and silently reverse a case.
        std::function<void(TableDef&, TableDef&, RecreateContext&)> edit;
        bool expected;
    };
    const Case cases[] = {
        {"unchanged grid", [](TableDef&, TableDef&, RecreateContext&) {}, false},
        {"new table", [](TableDef& e, TableDef& l, RecreateContext&) { e.name.clear(), l.name.clear(); }, true},
        {"script mode", [](TableDef&, TableDef&, RecreateContext& c) { c.scriptMode = true; }, true},
        {"source page", [](TableDef&, TableDef&, RecreateContext& c) { c.sourcePage = true; }, true},
        {"storage changed", [](TableDef&, TableDef&, RecreateContext& c) { c.storageChanged = true; }, true},
        {"comment changed", [](TableDef& e, TableDef&, RecreateContext&) { e.columns[2].comment = u"x"_s; }, false},
        {"identity table, only a comment changed",
         [](TableDef& e, TableDef& l, RecreateContext&) {
             // Both sides carry the same identity, so the comment is the sole difference. The same
             // change without an identity expects false just above.
             l.columns[0].defaultValue = u"IDENTITY(1, 1)"_s;
             e.columns[0].defaultValue = u"IDENTITY(1, 1)"_s;
             e.columns[2].comment = u"x"_s;
         },
         true},
        {"identity taken out of the default",
         [](TableDef& e, TableDef& l, RecreateContext&) {
             // The edited table was copied before this line runs, so its default stays empty and
             // the identity counts as removed. The lower-case spelling must be recognised too.
             l.columns[0].defaultValue = u"identity(1, 1)"_s;
             e.columns[1].length = u"9"_s;
         },
         true},
        {"one added last column without default",
         [](TableDef& e, TableDef&, RecreateContext&) { e.columns << column(u"x"_s, u"int"_s, 0); }, false},
        {"a blank row below the added column",
         [](TableDef& e, TableDef&, RecreateContext&) {
             // The second row has neither name nor type and must not count as an added column;
             // otherwise this would match the case with two added columns, which expects true.
             e.columns << column(u"x"_s, u"int"_s, 0) << column(QString(), QString(), 0);
         },
         false},
        {"added with a default",
         [](TableDef& e, TableDef&, RecreateContext&) { e.columns << column(u"x"_s, u"int"_s, 0, u"0"_s); }, true},
        {"two added",
         [](TableDef& e, TableDef&, RecreateContext&) {
             e.columns << column(u"x"_s, u"int"_s, 0) << column(u"y"_s, u"int"_s, 0);
         },
         true},
        {"inserted above a loaded column",
         [](TableDef& e, TableDef&, RecreateContext&) { e.columns.insert(1, column(u"x"_s, u"int"_s, 0)); }, true},
        {"a deleted column", [](TableDef& e, TableDef&, RecreateContext&) { e.columns.removeLast(); }, true},
        {"columns swapped", [](TableDef& e, TableDef&, RecreateContext&) { e.columns.swapItemsAt(1, 2); }, true},
        {"Azure, one added last column",
         [](TableDef& e, TableDef&, RecreateContext& c) {
             // Being on Azure does not force a recreate by itself: with the key in place, one
             // plain column at the end still expects false.
             c.azure = true;
             e.columns << column(u"x"_s, u"int"_s, 0);
         },
         false},
        {"Azure without a loaded key",
         [](TableDef& e, TableDef& l, RecreateContext& c) {
             c.azure = true;
             // A key name made of one blank has to count as no key. The comment change alone would
             // not lead to a recreate, so the expected true comes from Azure and the missing key
             // together.
             l.primary = {u" "_s};
             e.columns[2].comment = u"x"_s;
         },
         true},
        {"Azure with the key unticked",
         [](TableDef& e, TableDef&, RecreateContext& c) {
             c.azure = true;
             // Clears the tick on the column while the edited table's name list still holds
             // "code".
             e.columns[0].primary = false;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TableDef loaded = plain();
        // Copied before the edit runs, so a case that changes only the loaded table produces a
        // real difference between the two.
        TableDef edited = loaded;
        RecreateContext ctx;
        c.edit(edited, loaded, ctx);
        EXPECT_EQ(isRecreate(edited, loaded, ctx), c.expected);
    }
}

// The name is cut to 19 characters, then gets an underscore and month, day, hour, minute and
// second with two digits each. The 25 letters stop at S, and 31 December 23:58:09 becomes
// 1231235809; the year is not part of it. A shorter name such as T is not padded.
TEST(TableRecreate, CopyNameKeepsNineteenCharacters)
{
    const QDateTime at(QDate(2026, 12, 31), QTime(23, 58, 9));
    EXPECT_EQ(recreateCopyName(u"ABCDEFGHIJKLMNOPQRSTUVWXY"_s, at), u"ABCDEFGHIJKLMNOPQRS_1231235809"_s);
    EXPECT_EQ(recreateCopyName(u"T"_s, at), u"T_1231235809"_s);
}

// Collects the script of every scenario in one text and compares it with a single golden file at
// the end, so the order of the add calls is part of the expected result.
TEST(TableRecreate, Scripts)
{
    QStringList out;
    NoTableLookups keys;
    NoConstraints constraints;
    // Builds one script and appends it under a heading. The asker gets no answers, because none of
    // these scenarios is meant to raise a question.
    const auto add = [&](const char* name, const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                         FakeRecreateLookups& lookups, const RecreateRequest& request = {}) {
        ScriptedAsker asker;
        const RecreatePlan plan =
            recreateScript(edited, loaded, env, request, keys, constraints, lookups, asker);
        // The script drops a table, so the plan must ask to run as a whole: stopping halfway could
        // leave the table missing.
        EXPECT_TRUE(plan.script.allOrNothing) << name;
        out << u"-- "_s + QString::fromUtf8(name) << ScriptText(plan.script.items);
    };
    RecreateRequest side;
    // Dropping a table also drops its indexes and permissions, so the caller passes the statements
    // that bring them back, each followed by its own "go".
    side.sideList = {u"CREATE INDEX [IX_Items_name] ON [dbo].[Items] ([name])"_s, u"go"_s,
                     u"GRANT SELECT ON [dbo].[Items] TO [reader]"_s, u"go"_s};

    TableDef loaded = plain();
    // Set before the copy below, so both the loaded and the edited table have the identity and the
    // missing column is the main difference.
    loaded.columns[0].defaultValue = u"IDENTITY(1, 1)"_s;
    TableDef deleted = loaded;
    // Takes out "name" in the grid while the server fake still reports it, so the rows put back
    // have to be limited to columns that exist on both sides.
    deleted.columns.removeAt(1);
    deleted.nodes[kConstraintGroup].children
        << ConstraintNode{u"FK_Items_Groups"_s, 66, u"FOREIGN KEY"_s, {}, {}, u"dbo"_s};
    FakeRecreateLookups server;
    // The columns as they exist on the server before the drop. This fake is shared by the
    // scenarios down to the temporary table.
    server.server = {u"code"_s, u"name"_s, u"note"_s};
    add("deleted column of an identity table", deleted, loaded, env13(), server, side);

    TableDef odd = plain();
    // A closing bracket must be doubled inside a bracketed T-SQL name. The name has 25 characters,
    // so the copy name is cut too, to "Customer]Orders_202" followed by "_0304050607".
    odd.name = u"Customer]Orders_2024_Arch"_s;
    odd.schema = u"s]1"_s;
    TableDef oddEdited = odd;
    // Only the name changes and the position stays 3, so this is a rename of "note"; the column
    // appended below has position 0 and is new.
    oddEdited.columns[2].name = u"remark"_s;
    oddEdited.columns << column(u"added"_s, u"int"_s, 0, u"((0))"_s);
    add("renamed and added column, names with ]", oddEdited, odd, env13(), server);

    RecreateRequest source;
    // On the source page the CREATE statement comes from the request, so the edited and loaded
    // definitions can be identical.
    source.page = RecreatePage::Source;
    source.source = {u"CREATE TABLE dbo.Items (code int, name nvarchar(9), note ntext)"_s, u"go"_s};
    add("source page keeps the copy", plain(), plain(), env13(), server, source);

    RecreateRequest storage;
    storage.page = RecreatePage::Storage;
    TableDef temporary = plain();
    // Only the edited side is temporary; the loaded table remains an ordinary one.
    temporary.storage.kind = StorageKind::Temporary;
    add("temporary table keeps nothing", temporary, plain(), env13(), server, storage);

    FakeRecreateLookups azure;
    azure.server = server.server;
    // The values run name, type, length, precision, scale, nullable, identity, seed, increment,
    // default. So "code" is a NOT NULL identity from 100 in steps of 5, and length -1 on "name"
    // means nvarchar(max).
    azure.copy = {{u"code"_s, u"int"_s, {}, u"10"_s, u"0"_s, false, true, 100, 5, {}},
                  {u"name"_s, u"nvarchar"_s, u"-1"_s, u"0"_s, u"0"_s, true, false, 0, 0, u"('x')"_s},
                  {u"price"_s, u"decimal"_s, {}, u"10"_s, u"2"_s, true, false, 0, 0, u"((0))"_s},
                  {u"code_of_a_very_long_column_name"_s, u"nchar"_s, u"4"_s, {}, {}, true, false, 0, 0, {}}};
    // The flag marks an included column: "code" is the key part and "name" is not.
    azure.index = {{u"code"_s, false}, {u"name"_s, true}};
    add("Azure copy with an identity column", deleted, loaded, env13(true), azure, side);

    // Computed columns come back from their definitions, outside the rows put back; the copy
    // lists the sparse columns a column set would stand for, and the set stays out of both.
    TableDef kinds = plain();
    kinds.columns << column(u"total"_s, u"int"_s, 4) << column(u"tag"_s, u"nvarchar"_s, 5)
                  << column(u"attrs"_s, u"xml"_s, 6);
    // The definition below has to come with this flag; a computed column without one is refused,
    // as a later test checks.
    kinds.columns[3].properties.computed = true;
    kinds.columns[3].properties.definition = u"([code]*(2))"_s;
    kinds.columns[3].properties.persisted = true;
    // SQL Server accepts NOT NULL on a computed column only when it is persisted, so this depends
    // on the flag set above.
    kinds.columns[3].notNull = true;
    kinds.columns[4].length = u"10"_s;
    kinds.columns[4].properties.sparse = true;
    kinds.columns[5].properties.columnSet = true;
    TableDef kindsDeleted = kinds;
    // Removes "note", an ordinary column, so the computed, sparse and column set columns all have
    // to survive the recreate.
    kindsDeleted.columns.removeAt(2);
    FakeRecreateLookups kindsServer;
    kindsServer.server = {u"code"_s, u"name"_s, u"note"_s, u"total"_s, u"tag"_s, u"attrs"_s};
    // The server names "total" as computed as well. That alone must not cause a refusal, since the
    // loaded definition can rebuild it.
    kindsServer.computed = {u"total"_s};
    add("computed columns and a column set", kindsDeleted, kinds, env13(), kindsServer);

    // The server drops no system-versioned table, and fills period columns itself: versioning
    // goes off before the drop and the periods stay out of the rows put back, whether the
    // table is versioned or only kept its period.
    TableDef versioned = plain();
    versioned.columns << column(u"ValidFrom"_s, u"datetime2"_s, 4) << column(u"ValidTo"_s, u"datetime2"_s, 5);
    // 1 marks the start of the period and 2, set below on ValidTo, marks its end.
    versioned.columns[3].properties.generatedAlways = 1;
    versioned.columns[3].properties.hidden = true;
    versioned.columns[4].properties.generatedAlways = 2;
    versioned.columns[3].notNull = versioned.columns[4].notNull = true;
    // The order is type, create, history schema, history table, start column, start hidden, end
    // column, end hidden, consistency check. The column names and the hidden flag must agree with
    // the columns set above.
    versioned.temporal = {2, true, u"dbo"_s, u"ItemsHistory"_s, u"ValidFrom"_s, true, u"ValidTo"_s, false, true};
    TableDef versionedDeleted = versioned;
    versionedDeleted.columns.removeAt(2);
    FakeRecreateLookups periodServer;
    periodServer.server = {u"code"_s, u"name"_s, u"note"_s, u"ValidFrom"_s, u"ValidTo"_s};
    add("system-versioned table", versionedDeleted, versioned, env13(), periodServer);
    TableDef unversioned = versioned;
    // Clears the versioning and the history table but leaves the period column names and their
    // generated flags, which is a table that has a period without being versioned.
    unversioned.temporal.type = 0;
    unversioned.temporal.create = false;
    unversioned.temporal.historySchema.clear();
    unversioned.temporal.historyTable.clear();
    TableDef unversionedDeleted = unversioned;
    unversionedDeleted.columns.removeAt(2);
    add("period kept without versioning", unversionedDeleted, unversioned, env13(), periodServer);

    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"table-recreate"_s));
}

// Checks the two warnings about losing the rows: one when the backup option is off, the other when
// Azure has no clustered index to copy by. No must stop the work, and Yes must give a script
// without any copy.
TEST(TableRecreate, QuestionsBeforeAnythingIsBuilt)
{
    NoTableLookups keys;
    NoConstraints constraints;
    // Warns that all existing data will be lost, that the table is gone even if creating it fails,
    // and asks whether to continue.
    const QString dataLoss = u"テーブルを再作成する為、既存のデータは全て失われます。\r\n"
                             u"また、テーブルの作成に失敗しても、テーブルは削除されますのでご注意ください。\r\n"
                             u"処理を続行しますか？"_s;
    // Same warning for the other cause: without a clustered index the data cannot be moved aside
    // to another table.
    const QString noIndex = u"クラスタインデックスが存在しない為、既存のデータを別テーブルに退避することができません。\r\n"
                            u"また、テーブルの作成に失敗しても、テーブルは削除されますのでご注意ください。\r\n"
                            u"処理を続行しますか？"_s;
    struct Case {
        const char* why;
        bool backup;
        bool azure;
        bool clustered;
        AskAnswer answer;
        QString question;
    };
    const Case cases[] = {
        {"data kept off", false, false, true, AskAnswer::Yes, dataLoss},
        {"data kept off, No", false, false, true, AskAnswer::No, dataLoss},
        {"Azure without a clustered index", true, true, false, AskAnswer::Yes, noIndex},
        {"Azure without a clustered index, No", true, true, false, AskAnswer::No, noIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScriptEnv env = env13(c.azure);
        env.option.BackupData = c.backup;
        FakeRecreateLookups lookups;
        lookups.clustered = c.clustered;
        lookups.server = {u"code"_s, u"name"_s, u"note"_s};
        ScriptedAsker asker{c.answer};
        TableDef edited = plain();
        edited.columns.removeLast();
        // Declining is reported by an exception, so no plan reaches the caller.
        if (c.answer == AskAnswer::No) {
            EXPECT_THROW((void)recreateScript(edited, plain(), env, {}, keys, constraints, lookups, asker),
                         SilentAbort);
        } else {
            const RecreatePlan plan = recreateScript(edited, plain(), env, {}, keys, constraints, lookups, asker);
            const QString text = ScriptText(plan.script.items);
            // After Yes there is no copy: the plan has no copy name, nothing is marked as
            // restored, and the text has no SELECT INTO, no row count and no "Items_0304050607".
            EXPECT_TRUE(plan.copyName.isEmpty());
            EXPECT_FALSE(plan.restored);
            for (const QString& absent : {u"INTO"_s, u"COUNT_BIG"_s, u"Items_0304050607"_s})
                EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
            EXPECT_TRUE(text.contains(u"DROP TABLE [dbo].[Items]"_s));
            EXPECT_TRUE(text.contains(u"CREATE TABLE [dbo].[Items]"_s));
        }
        // Comparing the whole list also proves that one question was asked and not two, whichever
        // answer was given.
        EXPECT_EQ(asker.questions(), QStringList{c.question});
    }
}

// The server reports computed columns that the loaded definition does not contain, so they could
// not be rebuilt. The refusal lists them joined by a comma, "total, tax".
TEST(TableRecreate, ComputedColumnRefusesBeforeAnyQuestion)
{
    NoTableLookups keys;
    NoConstraints constraints;
    FakeRecreateLookups lookups;
    lookups.computed = {u"total"_s, u"tax"_s};
    ScriptEnv env = env13();
    // With the backup off the data loss question would normally come up, so the empty question
    // list at the end shows that the refusal comes first.
    env.option.BackupData = false;
    ScriptedAsker asker;
    try {
        (void)recreateScript(plain(), plain(), env, {}, keys, constraints, lookups, asker);
        FAIL() << "no refusal";
    } catch (const RecreateRefused& e) {
        EXPECT_EQ(e.message(), u"計算列を含むテーブルは再作成できません。\r\ntotal, tax"_s);
    }
    EXPECT_TRUE(asker.questions().isEmpty());
}

// Here the column is known and flagged as computed, but its definition is empty. That is refused
// just like a column missing from the grid.
TEST(TableRecreate, AComputedColumnWithoutItsDefinitionRefuses)
{
    NoTableLookups keys;
    NoConstraints constraints;
    FakeRecreateLookups lookups;
    lookups.computed = {u"total"_s};
    TableDef loaded = plain();
    loaded.columns << column(u"total"_s, u"int"_s, 4);
    loaded.columns[3].properties.computed = true;   // the definition could not be read
    ScriptedAsker asker;
    try {
        (void)recreateScript(loaded, loaded, env13(), {}, keys, constraints, lookups, asker);
        FAIL() << "no refusal";
    } catch (const RecreateRefused& e) {
        EXPECT_EQ(e.message(), u"計算列を含むテーブルは再作成できません。\r\ntotal"_s);
    }
    EXPECT_TRUE(asker.questions().isEmpty());
}

// Ledger tables, graph nodes and edges, and encrypted columns are refused with their own messages.
// Each is tried with a default request and with a source page request, because typing the CREATE
// statement by hand must not get round the refusal.
TEST(TableRecreate, TablesARowCopyCannotCarryAreRefusedBeforeAnything)
{
    TableDef ledger = plain();
    ledger.kind.ledgerType = 2;
    TableDef node = plain();
    node.kind.graph = TableGraph::Node;
    TableDef edge = plain();
    edge.kind.graph = TableGraph::Edge;
    TableDef encrypted = plain();
    // Encryption is a property of a column and not of the table, so this message ends with the
    // column's name, here "name".
    encrypted.columns[1].properties.encryptionType = 2;
    encrypted.columns[1].properties.encryptionKey = u"CEK1"_s;
    const struct {
        const char* why;
        TableDef table;
        QString message;
    } cases[] = {
        {"ledger", ledger,
         u"台帳テーブルは再作成できません。\r\n"
         u"台帳の履歴とダイジェストは行のコピーでは引き継げないため、新しいテーブルを作成して行を移してください。"_s},
        {"node", node,
         u"グラフテーブル（ノード、エッジ）は再作成できません。\r\n$node_id などの疑似列はサーバーが採番するため、"
         u"行をコピーしても元の値とエッジからの参照は戻せません。"_s},
        {"edge", edge,
         u"グラフテーブル（ノード、エッジ）は再作成できません。\r\n$node_id などの疑似列はサーバーが採番するため、"
         u"行をコピーしても元の値とエッジからの参照は戻せません。"_s},
        {"Always Encrypted", encrypted,
         u"暗号化列（Always Encrypted）を含むテーブルは再作成できません。\r\n"
         u"暗号化された値はサーバー上でコピーして戻すことができません。\r\nname"_s},
    };
    RecreateRequest source;
    source.page = RecreatePage::Source;
    source.source = {u"CREATE TABLE dbo.Items (code int)"_s, u"go"_s};
    for (const auto& c : cases) {
        for (const RecreateRequest& request : {RecreateRequest{}, source}) {
            SCOPED_TRACE(c.why);
            NoTableLookups keys;
            NoConstraints constraints;
            FakeRecreateLookups lookups;
            ScriptEnv env = env13();
            // Turns on the data loss question, so an empty list below means the refusal came
            // before it.
            env.option.BackupData = false;
            ScriptedAsker asker;
            try {
                (void)recreateScript(c.table, c.table, env, request, keys, constraints, lookups, asker);
                ADD_FAILURE() << "no refusal";
            } catch (const RecreateRefused& e) {
                EXPECT_EQ(e.message(), c.message);
            }
            EXPECT_TRUE(asker.questions().isEmpty());
            // Shows that neither the temporal type nor the period defaults were looked up before
            // the refusal.
            EXPECT_TRUE(lookups.asked.isEmpty());
        }
    }
}

// Runs the temporal page's statements over one ordinary and one versioned table. Each case fixes
// the answers and the number of questions, and the statements go into one golden text in the order
// of the cases.
TEST(TableRecreate, TemporalScripts)
{
    QStringList out;
    // Ordinary table with two datetime2 NOT NULL columns, one with a comment.
    TableDef ordinary = plain();
    ordinary.columns << column(u"since"_s, u"datetime2"_s, 4, u"(sysutcdatetime())"_s)
                     << column(u"until"_s, u"datetime2"_s, 5, u"('9999-12-31')"_s);
    // SQL Server requires period columns to be NOT NULL, and column() makes just the first one so.
    ordinary.columns[3].notNull = ordinary.columns[4].notNull = true;
    ordinary.columns[3].comment = u"開始"_s;
    ordinary.temporalLoaded = true;
    // Copied after the columns are complete, so both tables have the same columns, defaults and
    // comment and differ in their temporal settings.
    TableDef versioned = ordinary;
    versioned.temporal = {2, true, u"hist"_s, u"Items_History"_s, u"since"_s, false, u"until"_s, false, true};

    struct Case {
        const char* why;
        TableDef loaded;
        std::function<void(TableTemporal&)> edit;
        int temporalType;
        std::initializer_list<AskAnswer> answers;
        int questions;
    };
    const Case cases[] = {
        {"unchanged", versioned, [](TableTemporal&) {}, 2, {}, 0},
        {"ticked on an ordinary table, Yes", ordinary,
         [](TableTemporal& t) {
             t.create = true;
             t.startColumn = u"since"_s;
             t.endColumn = u"until"_s;
             t.startHidden = true;
         },
         0, {AskAnswer::Yes}, 1},
        {"ticked without a history table", ordinary,
         [](TableTemporal& t) {
             t.create = true;
             t.startColumn = u"since"_s;
             t.endColumn = u"until"_s;
             // Names a history schema but no history table.
             t.historySchema = u"hist"_s;
         },
         0, {AskAnswer::Yes}, 1},
        {"only the history table changed", versioned,
         [](TableTemporal& t) {
             // The period columns stay as they are, so no question is expected. The bracket in the
             // name tests quoting.
             t.historyTable = u"Items]Old"_s;
             t.consistency = false;
         },
         2, {}, 0},
        {"period columns moved on a versioned table", versioned,
         [](TableTemporal& t) {
             // Swaps start and end, which touches existing columns, so one question is expected
             // here.
             t.startColumn = u"until"_s;
             t.endColumn = u"since"_s;
         },
         2, {AskAnswer::Yes}, 1},
        {"unticked, No", versioned, [](TableTemporal& t) { t.create = false; }, 2, {AskAnswer::No}, 1},
        {"unticked, Yes", versioned, [](TableTemporal& t) { t.create = false; }, 2, {AskAnswer::Yes}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TableDef edited = c.loaded;
        // The edit sees only the temporal settings; the columns of both sides stay equal.
        c.edit(edited.temporal);
        FakeRecreateLookups lookups;
        lookups.temporal = c.temporalType;
        // Returned for any pair of columns, so these names can appear wherever a default
        // constraint has to be dropped; the second one needs its bracket doubled.
        lookups.defaults = {u"DF_Items_since"_s, u"DF_Items]until"_s};
        ScriptedAsker asker(c.answers);
        // Answering No when versioning is unticked does not throw, unlike the period column
        // question in the next test: the call returns and its result is part of the golden text.
        out << u"-- "_s + QString::fromUtf8(c.why)
            << ScriptText(temporalScript(edited, c.loaded, env13(), lookups, asker));
        EXPECT_EQ(asker.questions().size(), c.questions);
        // Together with the count above, this catches a scripted answer that was never used.
        EXPECT_TRUE(asker.allAnswered());
    }
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"table-temporal"_s));
}

// "name" and "note" are nvarchar and ntext, so they cannot serve as period columns as they are.
// The question says they must be dropped and created again, and No ends in SilentAbort with no
// statements.
TEST(TableRecreate, TemporalColumnQuestionNoBuildsNothing)
{
    TableDef loaded = plain();
    TableDef edited = loaded;
    edited.temporal.create = true;
    edited.temporal.startColumn = u"name"_s;
    edited.temporal.endColumn = u"note"_s;
    FakeRecreateLookups lookups;
    ScriptedAsker asker{AskAnswer::No};
    EXPECT_THROW((void)temporalScript(edited, loaded, env13(), lookups, asker), SilentAbort);
    EXPECT_EQ(asker.questions(),
              QStringList{u"期間列に指定した項目を一度削除する必要があります。\r\n項目を削除して再作成しますか？"_s});
}

// Compares the SQL text of the lookup queries without running them; the id in front of each shows
// which query a difference belongs to.
TEST(TableRecreate, LookupTexts)
{
    QStringList out;
    const auto add = [&](const CatalogQuery& q) { out << u"-- "_s + q.id << q.sql; };
    add(temporalTypeQuery());
    // Asked for a normal server and for Azure, since the text may depend on the server kind.
    add(periodDefaultsQuery(ServerKind{13, false, 13}));
    add(periodDefaultsQuery(ServerKind{12, true, 12}));
    // This query takes the names as arguments, so they hold a bracket and a dot to test the
    // quoting; the copy query below uses an apostrophe.
    add(clusteredFlagQuery(u"s]1"_s, u"a.b"_s));
    add(serverColumnsQuery());
    add(copyColumnsQuery(u"s]1"_s, u"a'b"_s));
    add(clusteredColumnsQuery(u"dbo"_s, u"Items"_s));
    // Version 8 has no sys catalog views, so it is covered beside version 13.
    add(computedColumnsQuery(ServerKind{8, false, 8}));
    add(computedColumnsQuery(ServerKind{13, false, 13}));
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"table-recreate-queries"_s));
}

// A bit may arrive as a number or a word in any case, and a leading blank is ignored. An empty
// value counts as false.
TEST(TableRecreate, CatalogBits)
{
    for (const char* yes : {"1", "True", "TRUE", " true"})
        EXPECT_TRUE(catalogBit(QString::fromUtf8(yes))) << yes;
    for (const char* no : {"0", "False", "FALSE", ""})
        EXPECT_FALSE(catalogBit(QString::fromUtf8(no))) << no;
}

// Runs the real lookups against scripted result rows, to check how rows become values: bits
// spelled in several ways, numbers turned into text, and the arguments bound to each query.
TEST(TableRecreate, SessionLookupsReadBitsWhateverTheirSpelling)
{
    const QStringList copyHeads = {u"name"_s, u"type"_s, u"len"_s, u"prec"_s, u"scale"_s, u"nullable"_s,
                                   u"identity"_s, u"seed"_s, u"inc"_s, u"def"_s};
    // Entries with empty arguments belong to queries that carry the table name in their text; the
    // others must be called with exactly the values listed. The clustered flag has its matching
    // row, type 1, second, so the lookup has to look past the first row.
    const QJsonObject scenario{
        {u"statements"_s,
         QJsonArray{
             fixtureEntry(u"table.copyColumns"_s, {}, copyHeads,
                          {QJsonArray{u"id"_s, u"int"_s, {}, 10, 0, u"False"_s, u"True"_s, 100, 5, {}},
                           QJsonArray{u"name"_s, u"nvarchar"_s, -1, 0, 0, u"1"_s, u"0"_s, {}, {}, u"('x')"_s}}),
             fixtureEntry(u"table.clusteredColumns"_s, {}, {u"name"_s, u"inc"_s},
                          {QJsonArray{u"id"_s, u"FALSE"_s}, QJsonArray{u"name"_s, u"1"_s}}),
             fixtureEntry(u"table.clusteredFlag"_s, {}, {u"type"_s}, {QJsonArray{2}, QJsonArray{1}}),
             fixtureEntry(u"table.temporalType"_s, {u"dbo"_s, u"Orders"_s}, {u"t"_s}, {QJsonArray{2}}),
             fixtureEntry(u"table.periodDefaults"_s, {u"[dbo].[Orders]"_s, u"since"_s, u"until"_s}, {u"n"_s},
                          {QJsonArray{u"DF_a"_s}, QJsonArray{u"DF_b"_s}}),
             fixtureEntry(u"table.serverColumns"_s, {u"dbo"_s, u"Orders"_s}, {u"name"_s, u"colid"_s},
                          {QJsonArray{u"id"_s, 1}, QJsonArray{u"name"_s, 2}}),
             fixtureEntry(u"table.computedColumns"_s, {u"dbo"_s, u"Orders"_s}, {u"name"_s}, {})}}};
    // Must outlive the session, because the directory and the scenario file are deleted when this
    // object is destroyed.
    const QTemporaryDir dir;
    const QString path = dir.filePath(u"recreate.json"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(scenario).toJson());
    // Closing flushes the JSON to disk before the session opens the same path.
    f.close();
    ProfileSession s(ServerProfile::Azure, path);
    SessionRecreateLookups lookups(s.db(), s.server(), u"Sales"_s);

    const QList<RecreateLookups::CopyColumn> copy = lookups.copyColumns(u"dbo"_s, u"Orders"_s);
    // Stops the test here on a wrong size, since the lines below index into the list.
    ASSERT_EQ(copy.size(), 2);
    EXPECT_FALSE(copy[0].nullable);
    EXPECT_TRUE(copy[0].identity);
    EXPECT_EQ(copy[0].seed, 100);
    EXPECT_EQ(copy[0].increment, 5);
    EXPECT_TRUE(copy[1].nullable);
    EXPECT_FALSE(copy[1].identity);
    // The scenario holds the number -1, while the lookup hands the length on as text.
    EXPECT_EQ(copy[1].maxLength, u"-1"_s);
    const QList<RecreateLookups::IndexColumn> index = lookups.clusteredColumns(u"dbo"_s, u"Orders"_s);
    ASSERT_EQ(index.size(), 2);
    // "FALSE" must read as not included; treating any non-empty text as true would fail here.
    EXPECT_FALSE(index[0].included);
    EXPECT_TRUE(index[1].included);
    EXPECT_TRUE(lookups.hasClusteredIndex(u"dbo"_s, u"Orders"_s));
    EXPECT_EQ(lookups.temporalType(u"dbo"_s, u"Orders"_s), 2);
    EXPECT_EQ(lookups.periodDefaults(u"dbo"_s, u"Orders"_s, u"since"_s, u"until"_s),
              (QStringList{u"DF_a"_s, u"DF_b"_s}))
        << "the table is bound with its schema";
    EXPECT_EQ(lookups.serverColumns(u"dbo"_s, u"Orders"_s), (QStringList{u"id"_s, u"name"_s}));
    // The scenario answers this query with no rows, which must give an empty list.
    EXPECT_TRUE(lookups.computedColumns(u"dbo"_s, u"Orders"_s).isEmpty());
}

} // namespace ftable_build_recreate_test
