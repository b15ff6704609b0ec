// The table's CREATE, ALTER and DROP scripts as golden texts, with faked lookups and a
// recording constraint writer.
#include "objects/tables/ftable_build.h"
#include "objects/tables/ftable_build_names.h"
#include "platform/db/dberror.h"
#include "support/fixturejson.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace ftable_build_test {

using namespace Qt::StringLiterals;

namespace {

// QV_TEST_DATA_DIR has to be a macro that expands to a string literal, because QStringLiteral
// builds its data at compile time. matchesGolden gets this directory together with a base name
// such as table-create.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Answers the builder's questions from fields the test sets beforehand, whatever table or column
// is asked about. Left alone it reports no key, no other clustered index and an empty default
// constraint name. Because the answers ignore the arguments, only the recorded questions can show
// that the builder asked about the right object.
class FakeLookups final : public TableLookups {
public:
    std::optional<PrimaryKey> key;
    bool clustered = false;
    QString defaultName;
    // One entry for each call, in call order, for example "default dbo.Orders name". Nothing
    // clears it, so an instance shared by several builds holds the questions of all of them; a
    // check that it is empty needs an instance used for that build alone.
    QStringList asked;

    std::optional<PrimaryKey> primaryKey(const QString& schema, const QString& table) override
    {
        asked << u"key %1.%2"_s.arg(schema, table);
        return key;
    }
    bool otherClusteredIndex(const QString& schema, const QString& table, const QString& keyName) override
    {
        asked << u"clustered %1.%2 %3"_s.arg(schema, table, keyName);
        return clustered;
    }
    QString defaultConstraint(const QString& schema, const QString& table, const QString& column) override
    {
        asked << u"default %1.%2 %3"_s.arg(schema, table, column);
        return defaultName;
    }
};

// Writes a two-item marker, such as "-- CK_Good of dbo.Orders" and "go", in place of a real
// constraint script. The tests can then see where the builder puts a constraint and which table it
// names, without depending on the constraint's own text. The database appears only in written, not
// in the items.
class RecordingWriter final : public ConstraintScriptWriter {
public:
    QStringList written;
    void write(const QString& database, const QString& schema, const QString& table, const ConstraintNode& node,
               QStringList& items) override
    {
        written << u"%1.%2.%3 %4"_s.arg(database, schema, table, node.name);
        items << u"-- "_s + node.name + u" of "_s + schema + u'.' + table << u"go"_s;
    }
};

// Version 13, not Azure. The last number is held apart from the version, and one case below sets
// them to 9 and 8. The environment is returned by value, so a test can change its own copy while
// all other options keep their defaults.
ScriptEnv env13()
{
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    return env;
}

// The length is text because it also has to hold "max". Columns that count as loaded get positions
// from 1 in these tests, while a column appended as an edit leaves the position at 0.
TableColumn column(const QString& name, const QString& type, const QString& length, bool notNull,
                   const QString& defaultValue = QString(), int position = 0)
{
    TableColumn c;
    c.name = name;
    c.type = type;
    c.length = length;
    c.notNull = notNull;
    c.defaultValue = defaultValue;
    c.position = position;
    return c;
}

// The example table: id (identity key), name with a default, 備考 with a comment.
TableDef orders()
{
    TableDef t;
    t.database = u"Sales"_s;
    t.schema = u"dbo"_s;
    t.name = u"Orders"_s;
    // The identity travels in the default value cell. The builder writes it bare, as int
    // IDENTITY(1, 1) NOT NULL, while the 'x' of the next column comes out behind the keyword as
    // DEFAULT N'x'.
    t.columns << column(u"id"_s, u"int"_s, QString(), true, u"IDENTITY(1, 1)"_s, 1);
    t.columns[0].primary = true;
    t.columns << column(u"name"_s, u"nvarchar"_s, u"50"_s, true, u"'x'"_s, 2);
    t.columns << column(u"備考"_s, u"nvarchar"_s, u"max"_s, false, QString(), 3);
    t.columns[2].comment = u"メモ"_s;
    t.storage.fileGroup = u"PRIMARY"_s;
    return t;
}

// As just loaded: the key listed as its constraint.
TableDef loadedOrders()
{
    TableDef t = orders();
    // The key is now described twice, by the primary flag on id and by this node. The builder
    // scripts the key itself: PK_Orders does not reach the constraint writer, which is why the
    // lists of written constraints below start with UQ_Orders.
    t.nodes[kConstraintGroup].children << ConstraintNode{u"PK_Orders"_s, 66, u"PRIMARY KEY"_s, u"([id])"_s,
                                                         u"ENABLED"_s, u"dbo"_s};
    return t;
}

// Joins the items of a CREATE script into one text. An empty TableDef as loaded means a new table;
// passing the same table twice means an existing one without edits. The writer is dropped on
// return, so tests that check the written constraints call tableCreateScript themselves.
QString createOf(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env, FakeLookups& lookups,
                 bool recreate = false, const TableCopy& copy = {})
{
    RecordingWriter writer;
    return ScriptText(tableCreateScript(edited, loaded, env, lookups, writer, recreate, copy));
}

} // namespace

// Every case goes into one list that is compared with a single golden text at the end. The labels
// and the order of the add calls are therefore part of the expected text: inserting, renaming or
// moving a case changes the golden file too.
TEST(TableBuild, CreateScripts)
{
    QStringList out;
    const auto add = [&](const char* name, const QString& script) {
        out << u"-- "_s + QString::fromUtf8(name) << script;
    };
    FakeLookups none;
    const TableDef fresh;
    TableDef t = orders();
    t.columns[0].position = 0;
    add("new table", createOf(t, fresh, env13(), none));

    TableDef temporary = orders();
    temporary.name = u"T1"_s;
    temporary.storage.kind = StorageKind::Temporary;
    temporary.storage.global = true;
    add("global temporary", createOf(temporary, fresh, env13(), none));
    // The same table is scripted first as T1 and then as ##T1, to fix what happens to a name that
    // already carries the ## prefix of a global temporary table.
    temporary.name = u"##T1"_s;
    add("global temporary already named", createOf(temporary, fresh, env13(), none));

    TableDef wide = orders();
    // Full-width characters count as two when names are padded, so with their brackets the first
    // two names take 34 (16 * 2 + 2) and 33 (31 + 2) places, more than the padded field of the
    // example table. The third name needs its ] doubled, and the last contains a space.
    wide.columns = {column(QString(16, QChar(0x58F2)), u"int"_s, QString(), false),
                    column(QString(31, u'a'), u"int"_s, QString(), false),
                    column(u"x]y"_s, u"int"_s, QString(), false), column(u"Order Lines"_s, u"int"_s, QString(), false)};
    add("names", createOf(wide, fresh, env13(), none));

    TableDef defaults = orders();
    // One column for each way a default is treated: a quoted literal on a national type, which
    // needs the N prefix; the same literal on varchar, which does not; one already prefixed inside
    // parentheses; an identity in lower case; and a function call.
    defaults.columns = {column(u"a"_s, u"nchar"_s, u"1"_s, false, u"'x'"_s),
                        column(u"b"_s, u"varchar"_s, u"1"_s, false, u"'x'"_s),
                        column(u"c"_s, u"nvarchar"_s, u"9"_s, false, u"(N'x')"_s),
                        column(u"d"_s, u"int"_s, QString(), true, u"identity(1, 1)"_s),
                        column(u"e"_s, u"nvarchar"_s, u"128"_s, false, u"suser_sname()"_s)};
    add("defaults", createOf(defaults, fresh, env13(), none));

    FakeLookups nonclustered;
    // The lookup answers PK_Orders_old while the loaded table lists PK_Orders. With the names
    // different, the golden text shows which source the re-create script takes the name from,
    // besides how it writes a nonclustered key.
    nonclustered.key = TableLookups::PrimaryKey{u"PK_Orders_old"_s, true};
    add("existing nonclustered key", createOf(loadedOrders(), loadedOrders(), env13(), nonclustered, true));

    TableDef temporal = orders();
    temporal.columns << column(u"ValidFrom"_s, u"datetime2"_s, u"7"_s, true)
                     << column(u"ValidTo"_s, u"datetime2"_s, u"7"_s, true);
    temporal.temporal.create = true;
    temporal.temporal.startColumn = u"ValidFrom"_s;
    // Only the start column is hidden, so the golden text shows that the two period columns are
    // handled separately. Both are datetime2 and NOT NULL, as the server demands of period
    // columns.
    temporal.temporal.startHidden = true;
    temporal.temporal.endColumn = u"ValidTo"_s;
    temporal.temporal.historySchema = u"hist"_s;
    temporal.temporal.historyTable = u"OrdersHistory"_s;
    temporal.temporal.consistency = false;
    add("temporal with history table", createOf(temporal, fresh, env13(), none));
    // The history schema stays set to hist, so this case also shows what becomes of a schema that
    // has no table name beside it.
    temporal.temporal.historyTable.clear();
    add("temporal without history table", createOf(temporal, fresh, env13(), none));

    ScriptEnv text = env13();
    text.sourceMode = smText;
    text.script.Database = 1;
    text.script.Owner = 2;
    text.script.Filegroup = false;
    text.script.MaskOutput = false;
    TableDef masked = orders();
    // The mask gives MaskOutput = false something to act on. The same table is then built for
    // Azure without the script mode, so that the two golden texts can be compared for the mask.
    masked.columns[1].mask = u"default()"_s;
    add("script mode", createOf(masked, fresh, text, none));
    ScriptEnv azure = env13();
    azure.server = ServerKind{12, true, 12};
    add("azure", createOf(masked, fresh, azure, none));
    ScriptEnv plain = env13();
    plain.option.UseLowerName = false;
    TableDef named = orders();
    named.name = u"Order Lines"_s;
    named.comment = u"明細"_s;
    // The names hold a closing bracket, full-width characters and a reserved word. The key columns
    // are the first and the third, so the key's column list has to skip the one between them.
    named.columns = {column(u"x]y"_s, u"int"_s, QString(), true), column(u"売上"_s, u"money"_s, QString(), false),
                     column(u"select"_s, u"int"_s, QString(), false)};
    named.columns[0].primary = true;
    named.columns[1].comment = u"金額"_s;
    named.columns[2].primary = true;
    named.columns[2].mask = u"default()"_s;
    add("names with UseLowerName off, a mask in the window's script", createOf(named, fresh, plain, none));
    ScriptEnv old = env13();
    // Here the version is 9 but the last number is 8. Only a case in which the two differ can show
    // which of them decides how the comment is written.
    old.server = ServerKind{9, false, 8};
    add("comment level of a server reporting 8", createOf(orders(), fresh, old, none));

    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"table-create"_s));
}

TEST(TableBuild, ALongTableNameStillGetsAKeyNameTheServerTakes)
{
    EXPECT_EQ(newPrimaryKeyName(u"Orders"_s), u"PK_Orders"_s);
    FakeLookups none;
    TableDef t = orders();
    t.name = QString(128, u'T');
    // An identifier may have 128 characters on SQL Server. The table name uses all of them, so PK_
    // plus the whole name would be 131; the name is cut to 125 characters, and 3 + 125 = 128 fits
    // again.
    const QString want = u"[PK_"_s + QString(125, u'T') + u"]"_s;
    EXPECT_TRUE(createOf(t, TableDef(), env13(), none).contains(u"ADD CONSTRAINT "_s + want));
}

TEST(TableBuild, TheExampleTable)
{
    FakeLookups none;
    TableDef t = orders();
    t.comment.clear();
    // With position 0 on every column and an empty loaded table, the whole definition counts as
    // new.
    for (TableColumn& c : t.columns)
        c.position = 0;
    // The text is spelled out here to show the order: the table, then the key as a statement of
    // its own, then the comments. [name] and [備考] are followed by the same number of spaces
    // although they have 6 and 4 characters, because each full-width character fills two places.
    // The last go has no line break after it.
    const QString expected =
        u"use [Sales]\r\ngo\r\nCREATE TABLE [dbo].[Orders]\r\n(\r\n"
        u"    [id]                           int IDENTITY(1, 1) NOT NULL,\r\n"
        u"    [name]                         nvarchar(50) DEFAULT N'x' NOT NULL,\r\n"
        u"    [備考]                         nvarchar(max) NULL\r\n"
        u")\r\nON [PRIMARY]\r\ngo\r\n"
        u"ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [PK_Orders]\r\nPRIMARY KEY ([id])\r\nON [PRIMARY]\r\ngo\r\n"
        u"EXEC sp_addextendedproperty N'MS_Description', N'メモ', N'schema', N'dbo', N'table', N'Orders', "
        u"N'column', N'備考'\r\ngo"_s;
    EXPECT_EQ(createOf(t, TableDef(), env13(), none), expected);
    EXPECT_TRUE(none.asked.isEmpty()) << "a new table asks for no key";
}

TEST(TableBuild, CopiesNameTheirConstraintsAfterTheCopy)
{
    FakeLookups none;
    // The same table is passed as edited and loaded, so nothing but the copy's name differs
    // between the two runs. The nodes keep their own names; what the writer receives changed is
    // the schema and the table, from dbo.Orders to arch.Orders2.
    TableDef t = loadedOrders();
    auto& constraints = t.nodes[kConstraintGroup].children;
    constraints << ConstraintNode{u"UQ_Orders"_s, 66, u"UNIQUE KEY"_s, {}, {}, u"dbo"_s}
                << ConstraintNode{u"FK_Orders"_s, 66, u"FOREIGN KEY"_s, {}, {}, u"dbo"_s}
                << ConstraintNode{u"CK_Orders"_s, 66, u"CHECK"_s, {}, {}, u"dbo"_s};
    RecordingWriter writer;
    (void)tableCreateScript(t, t, env13(), none, writer, false, TableCopy{u"arch"_s, u"Orders2"_s});
    EXPECT_EQ(writer.written, (QStringList{u"Sales.arch.Orders2 UQ_Orders"_s, u"Sales.arch.Orders2 FK_Orders"_s,
                                           u"Sales.arch.Orders2 CK_Orders"_s}))
        << "a copy refuses the rows its original refuses";
    RecordingWriter own;
    (void)tableCreateScript(t, t, env13(), none, own, false);
    EXPECT_EQ(own.written, (QStringList{u"Sales.dbo.Orders UQ_Orders"_s, u"Sales.dbo.Orders FK_Orders"_s,
                                        u"Sales.dbo.Orders CK_Orders"_s}));
}

// A constraint whose script fails is left out with a comment line in its place; a server
// text of several lines stays inside that one comment.
TEST(TableBuild, AConstraintLeftOutIsOneCommentLineInItsPlace)
{
    class FailingOn final : public ConstraintScriptWriter {
    public:
        void write(const QString& database, const QString& schema, const QString& table, const ConstraintNode& node,
                   QStringList& items) override
        {
            // Throws before adding any item, so the failed constraint leaves nothing half written
            // in the list.
            if (node.name == u"CK_Bad"_s)
                throw DbError::client(u"first line\r\nsecond line"_s);
            // The temporary writer's own record is lost at the end of the statement. That does no
            // harm, because the marker goes into the caller's items, which are what this test
            // reads.
            RecordingWriter().write(database, schema, table, node, items);
        }
    };
    FakeLookups none;
    TableDef t = loadedOrders();
    t.nodes[kConstraintGroup].children << ConstraintNode{u"CK_Bad"_s, 66, u"CHECK"_s, {}, {}, u"dbo"_s}
                                       << ConstraintNode{u"CK_Good"_s, 66, u"CHECK"_s, {}, {}, u"dbo"_s};
    FailingOn writer;
    // Wrapped around the failing writer, this one turns the DbError into a comment item, and the
    // builder carries on with the next constraint. It collects the names in failed() and the
    // messages in leftOut().
    NotingConstraintWriter noting(writer);
    const QStringList lines = tableCreateScript(t, t, env13(), none, noting, false);
    EXPECT_EQ(noting.failed(), QStringList{u"CK_Bad"_s});
    // The line break inside the server text becomes a single space. Left as it was, "second line"
    // would start a new line of the script, outside the -- comment, and would be run as a
    // statement.
    const QString comment = u"-- 制約 CK_Bad のスクリプトを作成できませんでした: first line second line"_s;
    // leftOut() holds the message without its comment marker; mid(3) takes off the two dashes and
    // the space.
    EXPECT_EQ(noting.leftOut(), QStringList{comment.mid(3)});
    const qsizetype at = lines.indexOf(comment);
    // indexOf gives -1 when the comment is missing. Stopping here keeps the next check from
    // reading item 0 and reporting a misleading difference.
    ASSERT_GE(at, 0) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines.value(at + 1), u"-- CK_Good of dbo.Orders"_s) << "the next constraint follows in its order";
}

TEST(TableBuild, AlterScripts)
{
    QStringList out;
    // The loaded side is a fresh loadedOrders() for every case, so add suits only edits made to
    // that table. Cases whose loaded table differs as well, such as a cleared mask or dropped
    // comments, call tableAlterScript directly. As in the CREATE test, labels and order belong to
    // the golden text.
    const auto add = [&](const char* name, const TableDef& edited, FakeLookups& lookups, const ScriptEnv& env) {
        out << u"-- "_s + QString::fromUtf8(name) << ScriptText(tableAlterScript(edited, loadedOrders(), env, lookups));
    };
    FakeLookups none;
    TableDef added = loadedOrders();
    added.columns << column(u"note"_s, u"nvarchar"_s, u"20"_s, false, u"'n'"_s);
    add("added last column", added, none, env13());

    TableDef renamed = loadedOrders();
    // Name and length change on one column whose position stays 2. Statements after the rename
    // have to use the new name, so their order matters and the golden text fixes it.
    renamed.columns[1].name = u"title"_s;
    renamed.columns[1].length = u"80"_s;
    add("rename then alter column", renamed, none, env13());

    TableDef changedDefault = loadedOrders();
    changedDefault.columns[1].defaultValue = u"'y'"_s;
    // On SQL Server a default is a constraint, and it can be dropped only by its name, so the
    // builder has to ask for that name. This instance knows it; the two cases after it use none
    // and cover a default whose constraint is not found, once changed and once cleared.
    FakeLookups found;
    found.defaultName = u"DF_Orders_name"_s;
    add("changed default with its constraint", changedDefault, found, env13());
    add("changed default without a constraint", changedDefault, none, env13());
    TableDef clearedDefault = loadedOrders();
    clearedDefault.columns[1].defaultValue.clear();
    add("cleared default without a constraint", clearedDefault, none, env13());

    TableDef mask = loadedOrders();
    mask.columns[2].mask = u"default()"_s;
    add("new mask", mask, none, env13());
    TableDef loadedMask = loadedOrders();
    loadedMask.columns[2].mask = u"default()"_s;
    out << u"-- cleared mask"_s
        << ScriptText(tableAlterScript(loadedOrders(), loadedMask, env13(), none));

    TableDef key = loadedOrders();
    // Adding name to the key means dropping the key and making it again over both columns. The
    // length changes in the same edit, so the script also holds an ALTER COLUMN that has to fall
    // between the two.
    key.columns[1].primary = true;
    key.columns[1].length = u"60"_s;
    add("one more key column", key, none, env13());
    FakeLookups clustered;
    // A table can have only one clustered index, so a key that is made again has to take another
    // one into account.
    clustered.clustered = true;
    add("key beside another clustered index", key, clustered, env13());

    TableDef comments = loadedOrders();
    comments.comment = u"注文"_s;
    // 備考 already has the comment メモ, so this is an update, while the table and the name column had
    // none and get theirs added. One case thus covers both procedures.
    comments.columns[2].comment = u"備考欄"_s;
    comments.columns[1].comment = u"名前"_s;
    add("comments added and updated", comments, none, env13());
    TableDef commented = loadedOrders();
    commented.comment = u"注文"_s;
    TableDef cleared = commented;
    cleared.comment.clear();
    cleared.columns[2].comment.clear();
    out << u"-- comments dropped"_s << ScriptText(tableAlterScript(cleared, commented, env13(), none));
    ScriptEnv azure = env13();
    azure.server = ServerKind{12, true, 12};
    add("azure writes no comment", comments, none, azure);

    // Altered in place, a sparse column stays sparse and a typed xml column keeps its schema
    // collection.
    TableDef kinds = loadedOrders();
    kinds.columns << column(u"tag"_s, u"nvarchar"_s, u"10"_s, false, QString(), 4)
                  << column(u"doc"_s, u"xml"_s, QString(), false, QString(), 5);
    kinds.columns[3].properties.sparse = true;
    kinds.columns[4].properties.xmlSchema = u"dbo"_s;
    kinds.columns[4].properties.xmlCollection = u"Order Schema"_s;
    kinds.columns[4].properties.xmlDocument = true;
    // The copy is taken after the properties are set, so both sides agree on the kinds and differ
    // only in the edits: the sparse length goes from 10 to 20 and the xml column becomes NOT NULL.
    TableDef kindsEdited = kinds;
    kindsEdited.columns[3].length = u"20"_s;
    kindsEdited.columns[4].notNull = true;
    out << u"-- sparse and typed xml columns altered"_s
        << ScriptText(tableAlterScript(kindsEdited, kinds, env13(), none));

    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"table-alter"_s));
    // The golden text cannot show this, since the lookup would return DF_Orders_name for any
    // column.
    EXPECT_TRUE(found.asked.contains(u"default dbo.Orders name"_s));
}

// What no statement can change: a computed column's cells, and on the ALTER road the cells of
// the ROWGUIDCOL, FILESTREAM and column-set columns. The message names the column and the cell.
TEST(TableBuild, EditsNoStatementCanMakeAreRefused)
{
    struct Case {
        const char* why;
        // Applied to the loaded column before the table is copied, so both sides have the same
        // kind and edit makes the only difference between them.
        std::function<void(ColumnProperties&)> kind;
        std::function<void(TableColumn&)> edit;
        // True asks about altering in place, false about re-creating the table. A computed column
        // is refused on both roads. A ROWGUIDCOL column is refused only on the first: its length
        // changed to 9 passes when the table is re-created.
        bool alter;
        QString message;   // empty: allowed
    };
    const auto computed = [](ColumnProperties& p) {
        p.computed = true;
        p.definition = u"([qty]*(2))"_s;
    };
    const auto rowGuid = [](ColumnProperties& p) { p.rowGuid = true; };
    const auto sparse = [](ColumnProperties& p) { p.sparse = true; };
    const Case cases[] = {
        {"computed: type", computed, [](TableColumn& c) { c.type = u"int"_s; }, true,
         u"列「name」は計算列のため、型を変更できません。"_s},
        {"computed: length, re-created", computed, [](TableColumn& c) { c.length = u"9"_s; }, false,
         u"列「name」は計算列のため、長さを変更できません。"_s},
        {"computed: NOT NULL", computed, [](TableColumn& c) { c.notNull = false; }, true,
         u"列「name」は計算列のため、必須を変更できません。"_s},
        {"computed: default", computed, [](TableColumn& c) { c.defaultValue = u"'y'"_s; }, true,
         u"列「name」は計算列のため、省略時値を変更できません。"_s},
        {"computed: renamed and commented", computed,
         [](TableColumn& c) {
             // Name and comment lie outside the expression that defines a computed column, so they
             // stay editable.
             c.name = u"title"_s;
             c.comment = u"x"_s;
         },
         true, QString()},
        {"ROWGUIDCOL: collation altered", rowGuid, [](TableColumn& c) { c.collation = u"Latin1_General_BIN"_s; },
         true, u"列「name」はROWGUIDCOL 列のため、照合順序を変更できません。"_s},
        {"ROWGUIDCOL: length, re-created", rowGuid, [](TableColumn& c) { c.length = u"9"_s; }, false, QString()},
        {"sparse: length altered", sparse, [](TableColumn& c) { c.length = u"9"_s; }, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TableDef loaded = loadedOrders();
        c.kind(loaded.columns[1].properties);
        TableDef edited = loaded;
        c.edit(edited.columns[1]);
        // No refusal becomes an empty string here, which is how the table above marks an edit that
        // is allowed.
        EXPECT_EQ(refusedColumnEdit(edited, loaded, c.alter).value_or(QString()), c.message);
    }

    // The ALTER builder refuses by itself and asks nothing.
    TableDef loaded = loadedOrders();
    computed(loaded.columns[1].properties);
    TableDef edited = loaded;
    edited.columns[1].type = u"int"_s;
    FakeLookups none;
    // The builder makes the check before its first lookup, so a refused edit costs no query. That
    // is why the list of questions has to be empty afterwards.
    EXPECT_THROW((void)tableAlterScript(edited, loaded, env13(), none), TableScriptRefused);
    EXPECT_TRUE(none.asked.isEmpty());
}

TEST(TableBuild, ComputedExpressionKeepsTheServersParentheses)
{
    // Parentheses are added unless one pair already encloses the whole text. In (1)+(2) the first
    // one closes after the 1, so a pair is put around it all. A closing parenthesis within a
    // bracketed name, as in [a)], or within a string, as in ')', does not count. An empty
    // definition gives ().
    const std::pair<QString, QString> cases[] = {
        {u"([qty]*[price])"_s, u"([qty]*[price])"_s},
        {u"(upper([code]))"_s, u"(upper([code]))"_s},
        {u"(1)+(2)"_s, u"((1)+(2))"_s},
        {u"[a]*(2)"_s, u"([a]*(2))"_s},
        {u"([a)]+(1))"_s, u"([a)]+(1))"_s},
        {u"(')')"_s, u"(')')"_s},
        {QString(), u"()"_s},
    };
    for (const auto& [definition, written] : cases)
        EXPECT_EQ(computedExpression(definition), written) << definition.toStdString();
}

TEST(TableBuild, KeyDropGoesAheadOfEveryColumnStatement)
{
    FakeLookups none;
    TableDef key = loadedOrders();
    key.columns[1].primary = true;
    key.columns[1].length = u"60"_s;
    const QStringList items = tableAlterScript(key, loadedOrders(), env13(), none);
    // The checks below index the list directly, so a shorter script has to end the test here.
    ASSERT_GE(items.size(), 4);
    EXPECT_EQ(items[0], u"ALTER TABLE [dbo].[Orders] DROP CONSTRAINT [PK_Orders]"_s);
    EXPECT_TRUE(items[2].contains(u"ALTER COLUMN"_s));
    // The new key has to come last: it covers name, whose ALTER COLUMN must have run by then.
    // Together with the DROP in first place, this puts all column statements between the two key
    // statements.
    EXPECT_TRUE(items.join(u'\n').endsWith(u"PRIMARY KEY ([id], [name])\nON [PRIMARY]\ngo"_s));
}

TEST(TableBuild, DropScript)
{
    TableDef t = orders();
    // The ] is doubled in both places, inside the string given to object_id and in the DROP
    // itself, giving [x]]y].
    t.name = u"x]y"_s;
    EXPECT_EQ(ScriptText(tableDropScript(t, env13())),
              u"use [Sales]\r\ngo\r\nIF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[x]]y]'))\r\n"
              u"DROP TABLE [dbo].[x]]y]\r\ngo"_s);
}

// The server refuses to drop a system-versioned table; its history table goes only when asked.
TEST(TableBuild, DropOfASystemVersionedTableSwitchesVersioningOffFirst)
{
    TableDef t = orders();
    // The values are positional. The leading 2 is the type, which is set to 0 further down to make
    // the table unversioned. The bracket in the history table's name checks that this name is
    // quoted as well.
    t.temporal = {2, true, u"hist"_s, u"Orders]History"_s, u"ValidFrom"_s, false, u"ValidTo"_s, false, true};
    // Each statement has its own existence check and its own batch. Without the first one the DROP
    // would be refused, since versioning would still be on.
    const QString dropTable = u"use [Sales]\r\ngo\r\n"
                              u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Orders]'))\r\n"
                              u"ALTER TABLE [dbo].[Orders] SET (SYSTEM_VERSIONING = OFF)\r\ngo\r\n"
                              u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Orders]'))\r\n"
                              u"DROP TABLE [dbo].[Orders]\r\ngo"_s;
    EXPECT_EQ(ScriptText(tableDropScript(t, env13())), dropTable);
    // Dropping the history table is appended after the main table's DROP and leaves the text
    // before it unchanged. The call without a third argument keeps the history table.
    EXPECT_EQ(ScriptText(tableDropScript(t, env13(), HistoryTableDrop::Drop)),
              dropTable + u"\r\nIF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[hist].[Orders]]History]'))\r\n"
                          u"DROP TABLE [hist].[Orders]]History]\r\ngo"_s);
    t.temporal.type = 0;   // a period without versioning drops as any table
    EXPECT_EQ(ScriptText(tableDropScript(t, env13(), HistoryTableDrop::Drop)),
              u"use [Sales]\r\ngo\r\nIF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[Orders]'))\r\n"
              u"DROP TABLE [dbo].[Orders]\r\ngo"_s);
}

TEST(TableBuild, DeleteAsksWhetherTheHistoryTableGoesToo)
{
    TableDef versioned = orders();
    versioned.temporal = {2, true, u"hist"_s, u"OrdersHistory"_s, u"ValidFrom"_s, false, u"ValidTo"_s, false, true};
    TableDef unversioned = versioned;
    unversioned.temporal.type = 0;
    const struct {
        const char* why;
        TableDef table;
        std::optional<AskAnswer> answer;
        QStringList script;
    } cases[] = {
        {"Yes drops the history table", versioned, AskAnswer::Yes,
         tableDropScript(versioned, env13(), HistoryTableDrop::Drop)},
        {"No keeps it", versioned, AskAnswer::No, tableDropScript(versioned, env13(), HistoryTableDrop::Keep)},
        {"a table without versioning asks nothing", unversioned, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ScriptedAsker asker;
        // An answer is queued only where a question is expected.
        if (c.answer)
            asker.push(*c.answer);
        // For a table without versioning the result is an empty script and no question, not a
        // plain DROP script.
        EXPECT_EQ(tableDeleteScript(c.table, env13(), asker), c.script);
        EXPECT_EQ(asker.questions(), c.answer ? QStringList{u"履歴テーブル [hist].[OrdersHistory] も削除しますか？"_s}
                                              : QStringList());
    }
}

// The history table and the view of a ledger table belong to it: a copy that named them would
// fail on names already taken.
TEST(TableBuild, ACopyOfALedgerTableNamesNeitherItsHistoryTableNorItsView)
{
    TableDef t = orders();
    t.kind.ledgerType = 2;
    t.kind.ledgerViewSchema = u"dbo"_s;
    t.kind.ledgerView = u"Orders_Ledger"_s;
    t.temporal.historySchema = u"dbo"_s;
    t.temporal.historyTable = u"MSSQL_LedgerHistoryFor_7"_s;
    FakeLookups none;
    // Edited and loaded are the same table and no copy is named, so both the history table and the
    // view are written with their names.
    EXPECT_TRUE(createOf(t, t, env13(), none).contains(
        u"WITH (SYSTEM_VERSIONING = ON (HISTORY_TABLE = [dbo].[MSSQL_LedgerHistoryFor_7]), "
        u"LEDGER = ON (LEDGER_VIEW = [dbo].[Orders_Ledger]))\r\n"_s));
    EXPECT_TRUE(createOf(t, t, env13(), none, false, {u"dbo"_s, u"Orders2"_s})
                    .contains(u"WITH (SYSTEM_VERSIONING = ON, LEDGER = ON)\r\n"_s));
    // The append-only form has neither SYSTEM_VERSIONING nor a view name in its WITH clause, so
    // the copy has nothing more to leave out.
    t.kind.ledgerType = 3;
    EXPECT_TRUE(createOf(t, t, env13(), none, false, {u"dbo"_s, u"Orders2"_s})
                    .contains(u"WITH (LEDGER = ON (APPEND_ONLY = ON))\r\n"_s));
}

TEST(TableBuild, NationalPrefixOnlyBeforeAQuotedLiteral)
{
    struct Case {
        QString value, type;
        // True means the value can be written just as it was typed, false that it needs an N in
        // front. Only a value that starts with a quote on a national type gives false; the type is
        // compared without regard to case, and ('x') counts as typed because it starts with a
        // parenthesis.
        bool asTyped;
    };
    const Case cases[] = {
        {u"'x'"_s, u"nchar"_s, false},        {u"'x'"_s, u"NVARCHAR"_s, false},  {u"'x'"_s, u"varchar"_s, true},
        {u"(N'x')"_s, u"nvarchar"_s, true},   {u"('x')"_s, u"ntext"_s, true},    {u"suser_sname()"_s, u"nvarchar"_s, true},
        {u"0"_s, u"nchar"_s, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chkNPrefixForDef(c.value, c.type), c.asTyped) << c.value.toStdString() << ' ' << c.type.toStdString();
}

TEST(TableBuild, DefaultAutoQuoteTouchesOnlyChangedPlainValues)
{
    ScriptEnv env = env13();
    env.option.DefaultAutoQuote = true;
    TableDef loaded = orders();
    // The abc on a varchar column would be quoted if it were new. Since it is the same in the
    // edited table, it has to stay as it was loaded.
    loaded.columns = {column(u"a"_s, u"int"_s, {}, false, u"((0))"_s, 1), column(u"b"_s, u"varchar"_s, {}, false, u"abc"_s, 2)};
    TableDef edited = loaded;
    // Only it's gets quotes, with its inner quote doubled, giving 'it''s'. The others stay because
    // they are in parentheses, on a number or date column, or quoted already.
    edited.columns << column(u"c"_s, u"varchar"_s, {}, false, u"it's"_s) << column(u"d"_s, u"varchar"_s, {}, false, u"(newid())"_s)
                   << column(u"e"_s, u"int"_s, {}, false, u"12"_s) << column(u"f"_s, u"datetime"_s, {}, false, u"getdate()"_s)
                   << column(u"g"_s, u"varchar"_s, {}, false, u"'q'"_s);
    defaultAutoQuote(edited, loaded, env);
    QStringList values;
    for (const TableColumn& c : edited.columns)
        values << c.defaultValue;
    EXPECT_EQ(values, (QStringList{u"((0))"_s, u"abc"_s, u"'it''s'"_s, u"(newid())"_s, u"12"_s, u"getdate()"_s, u"'q'"_s}));
    env.option.DefaultAutoQuote = false;
    TableDef off = loaded;
    off.columns << column(u"c"_s, u"varchar"_s, {}, false, u"x"_s);
    defaultAutoQuote(off, loaded, env);
    EXPECT_EQ(off.columns.last().defaultValue, u"x"_s);
}

TEST(TableBuild, LookupTexts)
{
    QStringList out;
    for (const ServerKind& server : {ServerKind{8, false, 8}, ServerKind{13, false, 13}, ServerKind{12, true, 12}}) {
        const QString label = server.azure ? u"azure"_s : u"v%1"_s.arg(server.version);
        // The quote in PK_O'x shows in the golden text how the key name is put into the statement.
        // Three servers with three queries each give nine texts.
        for (const CatalogQuery& q : {primaryKeyLookupQuery(server), clusteredIndexLookupQuery(server, u"PK_O'x"_s),
                                      defaultConstraintLookupQuery(server)})
            out << u"-- "_s + label + u' ' + q.id << q.sql;
    }
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"table-lookups"_s));
}

TEST(TableBuild, SessionLookupsReadTheKeyKindByVersion)
{
    struct Case {
        ServerProfile profile;
        int kind;   // index id below 9, index type from 9
        bool nonclustered;
    };
    // Index id 1 is the clustered index, so id 3 on version 8 means nonclustered. From version 9
    // the type is read instead, where 1 is clustered and 2 nonclustered.
    const Case cases[] = {
        {ServerProfile::V8, 1, false}, {ServerProfile::V8, 3, true}, {ServerProfile::V13, 1, false},
        {ServerProfile::V13, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(profileName(c.profile).toStdString() + ' ' + std::to_string(c.kind));
        // The kind is the fourth value, under the column name d, while the fixture for the column
        // kinds calls that column type; the lookup therefore has to read it by position. The key
        // query binds schema and table separately, the default query binds them as the single text
        // [dbo].[Orders].
        const QJsonObject scenario{
            {u"statements"_s,
             QJsonArray{fixtureEntry(u"table.primaryKey"_s, {u"dbo"_s, u"Orders"_s}, {u"a"_s, u"name"_s, u"c"_s, u"d"_s},
                                     {QJsonArray{1, u"PK_Orders"_s, u"PK"_s, c.kind}}),
                        fixtureEntry(u"table.defaultConstraint"_s, {u"[dbo].[Orders]"_s, u"name"_s}, {u"name"_s},
                                     {QJsonArray{u"DF_x"_s}})}}};
        const QTemporaryDir dir;
        const QString path = dir.filePath(u"lookups.json"_s);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(scenario).toJson());
        // QFile buffers its writes, so the file has to be closed before the session opens the same
        // path.
        f.close();
        ProfileSession s(c.profile, path);
        SessionTableLookups lookups(s.db(), s.server(), u"Sales"_s);
        const auto key = lookups.primaryKey(u"dbo"_s, u"Orders"_s);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->name, u"PK_Orders"_s);
        EXPECT_EQ(key->nonclustered, c.nonclustered);
        EXPECT_EQ(lookups.defaultConstraint(u"dbo"_s, u"Orders"_s, u"name"_s), u"DF_x"_s)
            << "the table is bound with its schema";
    }
}

} // namespace ftable_build_test
