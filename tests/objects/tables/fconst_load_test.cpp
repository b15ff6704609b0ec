// Reading constraints on the server profiles, and the hidden writers built on the read.
#include "objects/tables/fconst_build.h"
#include "objects/tables/fconst_load.h"
#include "objects/tables/ftable_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>

namespace fconst_load_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
// The macro has to expand to a string literal, because the fixture path is joined to it by literal
// concatenation.
const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/constraint.json");

// Takes the server kind from the session, so queries and scripts follow the profile it was opened
// with. The default mode is smShow; tests that check the effect of script options pass smText.
ScriptEnv envOf(const ProfileSession& s, TSourceMode mode = smShow)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = s.server();
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    return env;
}

ConstraintDef named(const QString& schema, const QString& name)
{
    // Fills in what identifies the constraint. The table name stays empty, so a table found in the
    // definition after a load was put there by the load.
    ConstraintDef def;
    def.database = u"Sales"_s;
    def.tableDatabase = u"Sales"_s;
    def.schema = schema;
    def.name = name;
    return def;
}

// Loads a constraint that the fixture is expected to have. A failed load is recorded without
// stopping the test, and the definition is returned as it stands, so the caller's own expectations
// then fail as well.
ConstraintDef load(ProfileSession& s, const QString& schema, const QString& name)
{
    ConstraintDef def = named(schema, name);
    EXPECT_EQ(loadConstraint(s.db(), envOf(s), def), ConstraintLoadStatus::Loaded);
    return def;
}

} // namespace

// Pins the query texts of the server profiles in one golden file, so a changed statement shows up
// under the profile it belongs to.
TEST(ConstraintLoad, QueryTextsPerProfile)
{
    QStringList out;
    for (const ServerProfile p : kServerProfiles) {
        // No fixture is given, since no query is run here; the session serves for its server kind.
        ProfileSession s(p);
        const ServerKind& k = s.server();
        out << u"-- "_s + profileName(p);
        // The table-columns query takes no server kind, so its text is the same under each profile
        // heading. The other three are built for the kind and may differ.
        for (const CatalogQuery& q : {constraintQuery(k), constraintKeyColumnsQuery(k), constraintTableColumnsQuery(),
                                      referencedIndexesQuery(k)})
            out << q.id << q.sql;
    }
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"constraint-queries"_s));
}

// The fixture has a key named FK_Orders_T in both dbo and ops. A read that went by the name alone
// would mix their columns and rules.
TEST(ConstraintLoad, ForeignKeyPairsComeFromTheKeyOfItsOwnSchema)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    const ConstraintDef dbo = load(s, u"dbo"_s, u"FK_Orders_T"_s);
    EXPECT_EQ(dbo.type, ConstraintType::Foreign);
    EXPECT_EQ(dbo.table, u"Orders"_s);
    EXPECT_EQ(dbo.refSchema, u"dbo"_s);
    EXPECT_EQ(dbo.refTable, u"T"_s);
    EXPECT_EQ(dbo.refIndex, u"UX_T_xy"_s);
    // A pair holds the referenced column first and the table's own column second. {y, a} and {x,
    // b} therefore become FOREIGN KEY ([a], [b]) REFERENCES ([y], [x]) in the script below: both
    // lists run in pair order, and sorting one of them would tie the wrong columns together.
    EXPECT_EQ(dbo.pairs, (QList<ForeignKeyPair>{{u"y"_s, u"a"_s}, {u"x"_s, u"b"_s}}))
        << "a refers to y although the index lists x first";
    EXPECT_EQ(dbo.deleteRule, ReferentialAction::NoAction);
    EXPECT_EQ(dbo.updateRule, ReferentialAction::Cascade);
    EXPECT_FALSE(dbo.enabled) << "STATUS 1 is a disabled key";

    // Same name, other schema: one pair instead of two, other rules, and enabled, so a field
    // carried over from the dbo key would be noticed.
    const ConstraintDef ops = load(s, u"ops"_s, u"FK_Orders_T"_s);
    EXPECT_EQ(ops.pairs, (QList<ForeignKeyPair>{{u"z"_s, u"c"_s}})) << "the other schema's key keeps its own pairs";
    EXPECT_EQ(ops.deleteRule, ReferentialAction::SetNull);
    EXPECT_EQ(ops.updateRule, ReferentialAction::SetDefault);
    EXPECT_TRUE(ops.enabled);

    ScriptEnv env = envOf(s);
    // Item 2 is the line with the key clause. value() gives an empty text when the script is
    // shorter, so a missing line fails the comparison instead of reading past the end.
    EXPECT_EQ(constraintCreateScript(dbo, env).value(2),
              u"FOREIGN KEY ([a], [b]) REFERENCES [dbo].[T] ([y], [x]) ON DELETE NO ACTION ON UPDATE CASCADE"_s);
}

TEST(ConstraintLoad, AKeyOnAUniqueIndexNamesItsTableBefore10)
{
    // The constraint row finds no table for a key that refers to a unique index.
    ProfileSession s(ServerProfile::V8, kFixture);
    const ConstraintDef fk = load(s, u"dbo"_s, u"FK_Orders_UX"_s);
    // The table therefore has to come from another read than the constraint row; without it the
    // REFERENCES clause below would have no target.
    EXPECT_EQ(fk.refTable, u"T"_s);
    EXPECT_EQ(constraintCreateScript(fk, envOf(s)).value(2),
              u"FOREIGN KEY ([a], [b]) REFERENCES [dbo].[T] ([y], [x]) ON DELETE CASCADE ON UPDATE NO ACTION"_s);
}

TEST(ConstraintLoad, EachTypeReadsWhatItHas)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    const ConstraintDef pk = load(s, u"dbo"_s, u"PK_Orders"_s);
    EXPECT_EQ(pk.type, ConstraintType::PrimaryKey);
    // The flag is read per column: id has false and created has true, so one value applied to the
    // whole key would fail.
    EXPECT_EQ(pk.keyColumns, (QList<KeyColumn>{{u"id"_s, false}, {u"created"_s, true}}));
    EXPECT_EQ(pk.storage.fileGroup, u"KEYS"_s);
    EXPECT_TRUE(pk.enabled);

    const ConstraintDef check = load(s, u"dbo"_s, u"CK_qty"_s);
    EXPECT_EQ(check.type, ConstraintType::Check);
    // The expression keeps the outer parentheses the server stores. The script adds a pair of its
    // own, which is why the storage test below expects CHECK (([qty]>(0))) with doubled ones.
    EXPECT_EQ(check.checkExpression, u"([qty]>(0))"_s);
    EXPECT_TRUE(check.enabled);

    const ConstraintDef def = load(s, u"dbo"_s, u"DF_qty"_s);
    EXPECT_EQ(def.type, ConstraintType::Default);
    EXPECT_EQ(def.defaultColumn, u"qty"_s);
    // Unlike a check, a default is written without added parentheses: ((0)) goes into the script
    // as DEFAULT ((0)).
    EXPECT_EQ(def.defaultExpression, u"((0))"_s);

    // The table name is set beforehand to show that a load ending in NotFound leaves the caller's
    // definition as it was.
    ConstraintDef missing = named(u"dbo"_s, u"gone"_s);
    missing.table = u"kept"_s;
    EXPECT_EQ(loadConstraint(s.db(), envOf(s), missing), ConstraintLoadStatus::NotFound);
    EXPECT_EQ(missing.table, u"kept"_s);
}

TEST(ConstraintLoad, ListsAndANewReferenceProposal)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    EXPECT_EQ(loadConstraintTableColumns(s.db(), u"Sales"_s, u"dbo"_s, u"Orders"_s),
              (QStringList{u"id"_s, u"a"_s, u"b"_s, u"qty"_s}));
    // The primary key's index is offered next to the unique index, since a foreign key can refer
    // to either.
    EXPECT_EQ(loadReferencedIndexes(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"T"_s),
              (QStringList{u"PK_T"_s, u"UX_T_xy"_s}));
    // The proposal follows the index, x before y, while the existing key FK_Orders_T has y first.
    // An existing key must therefore be shown from its own pairs and not from this list.
    EXPECT_EQ(loadReferencePairs(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"T"_s, u"UX_T_xy"_s),
              (QList<ForeignKeyPair>{{u"x"_s, {}}, {u"y"_s, {}}}))
        << "the index's key order, columns of this table still to choose";
}

TEST(ConstraintLoad, StorageScriptForTheTablesCreateScript)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    // tableSchema and table say where the constraint is to be created, and lines is what the
    // writer has to append for it.
    struct Case {
        const char* why;
        QString name;
        TSourceMode mode;
        QString tableSchema;
        QString table;
        QStringList lines;
    };
    // The third case reads DF_qty of dbo.Orders but writes it for arc.Orders2. Constraint names
    // are unique within a schema's objects, so the copy gets a name made of its table and column:
    // DF_Orders2_qty.
    const Case cases[] = {
        {"default in the table's own source", u"DF_qty"_s, smShow, u"dbo"_s, u"Orders"_s,
         {u"use [Sales]"_s, u"go"_s, u"ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [DF_qty]"_s,
          u" DEFAULT ((0)) FOR [qty]"_s, u"go"_s}},
        {"check in script output adds its CHECK line", u"CK_qty"_s, smText, u"dbo"_s, u"Orders"_s,
         {u"ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [CK_qty]"_s, u"CHECK (([qty]>(0)))"_s, u"go"_s,
          u"ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [CK_qty]"_s, u"go"_s}},
        {"a copy's default names the copy and takes a name of its own", u"DF_qty"_s, smText, u"arc"_s, u"Orders2"_s,
         {u"ALTER TABLE [arc].[Orders2] ADD CONSTRAINT [DF_Orders2_qty]"_s, u" DEFAULT ((0)) FOR [qty]"_s, u"go"_s}},
        {"a constraint gone since the list was read adds nothing", u"gone"_s, smText, u"dbo"_s, u"Orders"_s, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScriptEnv env = envOf(s, c.mode);
        // In the smText cases these settings leave out the use head and keep the schema. The
        // smShow case has the same settings and still expects use [Sales], so that mode does not
        // follow them.
        env.script.Database = 3;
        env.script.Owner = 0;
        ConstraintStorageScriptWriter writer(s.db(), env);
        // The writer appends to a script already begun. One line is put in first, and mid(1) below
        // compares what came after it.
        QStringList lines{u"-- before"_s};
        ConstraintNode node;
        node.name = c.name;
        // The node's schema tells where the constraint is found and stays dbo even when the target
        // is in arc.
        node.schema = u"dbo"_s;
        writer.write(u"Sales"_s, c.tableSchema, c.table, node, lines);
        EXPECT_EQ(lines.mid(1), c.lines);
    }
}

TEST(ConstraintLoad, ATableCopysScriptCarriesItsDefaultsChecksAndUniqueKeysUnderNamesOfTheirOwn)
{
    // Answers as a database with no primary key, no other clustered index and no default
    // constraint, so the expected names cannot come from these lookups.
    struct NoLookups final : TableLookups {
        std::optional<PrimaryKey> primaryKey(const QString&, const QString&) override { return std::nullopt; }
        bool otherClusteredIndex(const QString&, const QString&, const QString&) override { return false; }
        QString defaultConstraint(const QString&, const QString&, const QString&) override { return {}; }
    } lookups;
    ProfileSession s(ServerProfile::V13, kFixture);
    ScriptEnv env = envOf(s, smText);
    env.script.Database = 3;
    env.script.Owner = 0;
    TableDef table;
    table.database = u"Sales"_s;
    table.schema = u"dbo"_s;
    table.name = u"Orders"_s;
    TableColumn id;
    id.name = u"id"_s;
    id.type = u"int"_s;
    // This flag is what leads to PK_Orders2 in the result; no primary key is among the constraint
    // nodes below.
    id.primary = true;
    TableColumn qty;
    qty.name = u"qty"_s;
    qty.type = u"int"_s;
    table.columns << id << qty;
    // The unique keys are on column a, which the definition above does not have. They are scripted
    // all the same, because the writer reads the constraint from the server by the node's name.
    for (const auto& [name, kind] : {std::pair{u"DF_qty"_s, u"DEFAULT"_s}, std::pair{u"CK_qty"_s, u"CHECK"_s},
                                     std::pair{u"UQ_a"_s, u"UNIQUE KEY"_s}, std::pair{u"UQ_a_again"_s, u"UNIQUE KEY"_s}}) {
        ConstraintNode node;
        node.name = name;
        node.kind = kind;
        node.schema = u"dbo"_s;
        table.nodes[kConstraintGroup].children << node;
    }
    ConstraintStorageScriptWriter writer(s.db(), env);
    const QStringList lines = tableCreateScript(table, table, env, lookups, writer, false, {u"arc"_s, u"Orders2"_s});
    // The source's names are taken in the database: the copy's constraints get their own,
    // two keys on the same column apart.
    EXPECT_EQ(lines.filter(u" ADD CONSTRAINT "_s),
              (QStringList{u"ALTER TABLE [arc].[Orders2] ADD CONSTRAINT [PK_Orders2]"_s,
                           u"ALTER TABLE [arc].[Orders2] ADD CONSTRAINT [DF_Orders2_qty]"_s,
                           u"ALTER TABLE [arc].[Orders2] ADD CONSTRAINT [CK_Orders2]"_s,
                           u"ALTER TABLE [arc].[Orders2] ADD CONSTRAINT [UQ_Orders2_a]"_s,
                           u"ALTER TABLE [arc].[Orders2] ADD CONSTRAINT [UQ_Orders2_a_2]"_s}))
        << lines.join(u'\n').toStdString();
    // A check also gets an ALTER TABLE line with CHECK CONSTRAINT, which the filter on ADD
    // CONSTRAINT does not see. This search covers the whole script for the source's name.
    EXPECT_TRUE(lines.filter(u"CK_qty"_s).isEmpty()) << "the check comes along under the copy's name";
}

TEST(ConstraintLoad, ScriptOutputWriter)
{
    // Must come before the writes below, which look up the writer for type 66 in the shared
    // registry.
    RegisterConstraintScriptWriter();
    ProfileSession s(ServerProfile::V13, kFixture);
    // Writes one constraint into a memory buffer, returning the status and handing the text back
    // through the pointer. Both are needed, because a missing constraint must also leave the
    // output empty.
    const auto write = [&](const QString& name, bool drop, QString* text) {
        ScriptEnv env = envOf(s, smText);
        env.script.Database = 3;
        env.script.Owner = 0;
        env.script.Drop = drop;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // The output is UTF-16, so the byte count is halved to get the number of code units: the
        // two letters of go take four bytes.
        const ScriptWriteResult r =
            ScriptWriters().write(66, s.db(), {u"Sales"_s, u"dbo"_s, name, {}, {}, {}}, env, {&buffer, true});
        *text = QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer.data().constData()),
                                   buffer.data().size() / 2);
        return r.status;
    };
    QString text;
    EXPECT_EQ(write(u"DF_qty"_s, false, &text), ScriptWriteStatus::Written);
    EXPECT_EQ(text, u"ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [DF_qty]\r\n DEFAULT ((0)) FOR [qty]\r\ngo\r\n"_s);
    // With Drop on, the output is the drop alone, with no ADD after it. The IF EXISTS head tests
    // the constraint together with its table, so the script can be run where the key is absent.
    EXPECT_EQ(write(u"DF_qty"_s, true, &text), ScriptWriteStatus::Written);
    EXPECT_EQ(text, u"IF EXISTS (SELECT * FROM sysconstraints WHERE constid = object_id(N'[dbo].[DF_qty]') and id = "
                    u"object_id(N'[dbo].[Orders]'))\r\nALTER TABLE [dbo].[Orders] DROP CONSTRAINT [DF_qty]\r\ngo\r\n"_s);
    EXPECT_EQ(write(u"gone"_s, false, &text), ScriptWriteStatus::Missing);
    EXPECT_TRUE(text.isEmpty());
}

} // namespace fconst_load_test
