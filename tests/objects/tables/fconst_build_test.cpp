// The constraint's scripts (golden texts) and the compile's checks.
#include "objects/common/qvdefform_sql.h"
#include "objects/tables/fconst_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <functional>

namespace fconst_build_test {

using namespace Qt::StringLiterals;

namespace {

// Builds constraint definitions and compares the scripts made from them, most of them in one
// golden text and the rest line by line. Small builders give a complete definition of each type,
// and a test then changes only the property it is about. Two environments stand for the two uses:
// a window's compile, which drops and creates again, and the script output, which follows the
// user's options. The remaining tests cover names for copied constraints, the catalog's codes and
// the checks made before a compile.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Leaves the script options at their defaults; the compile's scripts are built with this
// environment.
ScriptEnv windowEnv()
{
    ScriptEnv env;
    env.server = ServerKind{13, false, 13};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    return env;
}

// The Database option is a parameter because it decides about the use heads, while Owner stays 0.
// Azure replaces the whole server kind, as both the version and the flag differ.
ScriptEnv outputEnv(int database, bool azure = false)
{
    ScriptEnv env = windowEnv();
    env.sourceMode = smText;
    env.script.Database = database;
    env.script.Owner = 0;
    if (azure)
        env.server = ServerKind{12, true, 12};
    return env;
}

// Fills what the types have in common. isNew is not set here, so compileScript treats the result
// as an existing constraint, with a drop before the create.
ConstraintDef base(ConstraintType type, const QString& name)
{
    ConstraintDef def;
    def.database = u"Sales"_s;
    def.tableDatabase = u"Sales"_s;
    def.schema = u"dbo"_s;
    def.table = u"Orders"_s;
    def.name = name;
    def.type = type;
    return def;
}

ConstraintDef foreignKey()
{
    ConstraintDef def = base(ConstraintType::Foreign, u"FK_Orders_T"_s);
    def.refSchema = u"dbo"_s;
    def.refTable = u"T"_s;
    def.refIndex = u"UX_T_xy"_s;
    // The key's own order: a refers to y, b to x, whatever order the index has.
    def.pairs = {{u"y"_s, u"a"_s}, {u"x"_s, u"b"_s}};
    def.deleteRule = ReferentialAction::NoAction;
    def.updateRule = ReferentialAction::Cascade;
    return def;
}

// The flag beside a key column means descending: id goes up and created goes down. The file group
// is set so that the scripts have a storage clause to write or to leave out.
ConstraintDef key(ConstraintType type, const QString& name)
{
    ConstraintDef def = base(type, name);
    def.keyColumns = {{u"id"_s, false}, {u"created"_s, true}};
    def.storage.fileGroup = u"KEYS"_s;
    return def;
}

// A new constraint has nothing to drop, so it gets the create script alone and no all-or-nothing
// mark. An existing one gets drop and create together. If the mark is set, it is written as a
// first line, so the golden text shows it as well as the statements.
QString compileScript(const ConstraintDef& def, const ScriptEnv& env)
{
    const DefinitionScript s = def.isNew ? DefinitionScript{constraintCreateScript(def, env), false}
                                         : DropAndCreate(constraintDropScript(def, env), constraintCreateScript(def, env));
    return (s.allOrNothing ? u"-- all or nothing\r\n"_s : QString()) + ScriptText(s.items);
}

} // namespace

TEST(ConstraintBuild, Scripts)
{
    QStringList out;
    // Puts a label line before each script, so that a difference in the golden text can be traced
    // to its case. The order of the calls is the order in that file.
    const auto add = [&](const char* why, const QString& text) { out << u"-- "_s + QString::fromUtf8(why) << text; };

    ConstraintDef disabled = foreignKey();
    disabled.enabled = false;
    add("disabled foreign key, the window's compile", compileScript(disabled, windowEnv()));

    ConstraintDef otherSchema = foreignKey();
    otherSchema.schema = u"Sales Ops"_s;
    // The name holds a dot and a closing bracket: the dot must not be read as a separator between
    // name parts, and the bracket has to be doubled inside the quotes.
    otherSchema.name = u"FK.x]y"_s;
    otherSchema.updateRule = ReferentialAction::SetNull;
    otherSchema.deleteRule = ReferentialAction::SetDefault;
    add("foreign key of another schema: the existence test names schema and constraint",
        compileScript(otherSchema, windowEnv()));

    ConstraintDef check = base(ConstraintType::Check, u"CK_qty"_s);
    // The CRLFs are line breaks of the expression. The lone LF sits inside a string literal, and
    // changing it would change the value that the constraint compares with.
    check.checkExpression = u"qty > 0\r\nAND qty < 100\r\nOR qty IS NULL\r\nAND note <> 'a\nb'"_s;
    add("check over three lines, a lone LF kept", compileScript(check, windowEnv()));

    // A copy of the check above with only isNew changed, so the two golden texts differ by that
    // alone.
    ConstraintDef fresh = check;
    fresh.isNew = true;
    add("new check: no CHECK CONSTRAINT line", compileScript(fresh, windowEnv()));

    ConstraintDef def = base(ConstraintType::Default, u"DF_qty"_s);
    def.defaultColumn = u"qty"_s;
    def.defaultExpression = u"((0))"_s;
    add("default", compileScript(def, windowEnv()));

    add("primary key in the window: key order, DESC and storage",
        compileScript(key(ConstraintType::PrimaryKey, u"PK_Orders"_s), windowEnv()));

    // Unique and primary key are both written with the option on and off, since both have storage.
    // The drop of the primary key is written each time as well, to show what the option does to
    // it.
    for (const bool filegroup : {true, false}) {
        ScriptEnv env = outputEnv(3);
        env.script.Filegroup = filegroup;
        const QString suffix = filegroup ? u" (Filegroup on)"_s : u" (Filegroup off)"_s;
        out << u"-- output, Database 3"_s + suffix;
        out << ScriptText(constraintCreateScript(key(ConstraintType::Unique, u"UQ_Orders"_s), env));
        out << ScriptText(constraintCreateScript(key(ConstraintType::PrimaryKey, u"PK_Orders"_s), env));
        out << ScriptText(constraintDropScript(key(ConstraintType::PrimaryKey, u"PK_Orders"_s), env));
    }
    add("output, Database 0", ScriptText(constraintCreateScript(def, outputEnv(0))) + u"\r\n"_s +
                                  ScriptText(constraintDropScript(def, outputEnv(0))));
    // The create is a unique key with a file group, so a storage clause would show if it were
    // written; the drop is the plain default constraint from above.
    add("output on Azure, Database 0: no heads, no storage",
        ScriptText(constraintCreateScript(key(ConstraintType::Unique, u"UQ_Orders"_s), outputEnv(0, true))) +
            u"\r\n"_s + ScriptText(constraintDropScript(def, outputEnv(0, true))));
    ScriptEnv azureWindow = windowEnv();
    azureWindow.server = ServerKind{12, true, 12};
    // The same server kind as in the Azure output case, but with the window's environment. Here
    // the heads stay, so leaving them out depends on the use and not on the server alone.
    add("the window's compile on Azure keeps both heads", compileScript(disabled, azureWindow));

    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"constraint-scripts"_s));
}

TEST(ConstraintBuild, ADisabledKeyOrCheckIsAddedWithoutCheckingAndStaysDisabled)
{
    struct Case {
        const char* why;
        ConstraintDef def;
        QString add;    // the ADD CONSTRAINT line
        QString last;   // the line before the closing "go"
    };
    // Takes the definition by value, so the check used for the enabled case stays enabled when its
    // disabled twin is made.
    const auto disabled = [](ConstraintDef def) {
        def.enabled = false;
        return def;
    };
    ConstraintDef check = base(ConstraintType::Check, u"CK_qty"_s);
    check.checkExpression = u"qty > 0"_s;
    const QString addKey = u"ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [FK_Orders_T]"_s;
    const QString addCheck = u"ALTER TABLE [dbo].[Orders] ADD CONSTRAINT [CK_qty]"_s;
    // A disabled constraint needs both halves. WITH NOCHECK keeps existing rows that break the
    // rule from stopping the ADD, but the constraint would then be active for new rows, so NOCHECK
    // CONSTRAINT has to follow.
    const Case cases[] = {
        {"enabled key: checked", foreignKey(), addKey, u"ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [FK_Orders_T]"_s},
        {"disabled key: rows not checked, then disabled", disabled(foreignKey()),
         u"ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_T]"_s,
         u"ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [FK_Orders_T]"_s},
        {"enabled check: checked", check, addCheck, u"ALTER TABLE [dbo].[Orders] CHECK CONSTRAINT [CK_qty]"_s},
        {"disabled check: rows not checked, then disabled", disabled(check),
         u"ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [CK_qty]"_s,
         u"ALTER TABLE [dbo].[Orders] NOCHECK CONSTRAINT [CK_qty]"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList lines = ScriptLines(constraintCreateScript(c.def, windowEnv()));
        // Stops a short script before the fixed positions below are read. Index 2 is the third
        // line, where ADD CONSTRAINT stands, and size minus 2 is the line before the closing go.
        ASSERT_GE(lines.size(), 6);
        EXPECT_EQ(lines[2], c.add);
        EXPECT_EQ(lines[lines.size() - 2], c.last);
    }
}

TEST(ConstraintBuild, ACopysConstraintIsNamedAfterTheCopy)
{
    struct Case {
        const char* why;
        ConstraintDef def;
        QString copyTable;
        QStringList taken;
        QString name;
    };
    ConstraintDef def = base(ConstraintType::Default, u"DF_qty"_s);
    def.defaultColumn = u"qty"_s;
    ConstraintDef check = base(ConstraintType::Check, u"CK_qty"_s);
    // A name is built from the type's prefix, the copy's table and the columns, here DF_, Orders2
    // and _qty. A foreign key uses its own columns a and b, not the referenced y and x. Taken
    // names are compared without regard to case: df_o_QTY blocks DF_O_qty, _2 is taken too, and _3
    // is the result. SQL Server allows 128 characters, so a long name is cut to 126 before _2 is
    // added; cutting afterwards would lose the number.
    const Case cases[] = {
        {"default: table and column", def, u"Orders2"_s, {}, u"DF_Orders2_qty"_s},
        {"unique key: table and key columns", key(ConstraintType::Unique, u"UQ_Orders"_s), u"Orders2"_s, {},
         u"UQ_Orders2_id_created"_s},
        {"primary key: as a new table's key, with its columns", key(ConstraintType::PrimaryKey, u"PK_Orders"_s),
         u"O"_s, {}, u"PK_O_id_created"_s},
        {"foreign key: its own columns", foreignKey(), u"O"_s, {}, u"FK_O_a_b"_s},
        {"check: the table", check, u"O"_s, {}, u"CK_O"_s},
        {"a name given before, in another case, is passed over", def, u"O"_s, {u"df_o_QTY"_s, u"DF_O_qty_2"_s},
         u"DF_O_qty_3"_s},
        {"cut to 128 characters", def, QString(200, u'x'), {}, (u"DF_"_s + QString(200, u'x')).left(128)},
        {"cut before the number", def, QString(200, u'x'), {(u"DF_"_s + QString(200, u'x')).left(128)},
         (u"DF_"_s + QString(200, u'x')).left(126) + u"_2"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(copiedConstraintName(c.def, c.copyTable, c.taken), c.name);
    }
}

TEST(ConstraintBuild, DeleteStatementNamesTheTableInItsDatabase)
{
    ConstraintDef def = base(ConstraintType::Check, u"CK]x"_s);
    def.tableDatabase = u"Archive"_s;
    // The statement names the table's database, Archive, and not the constraint's own, which is
    // still Sales. It therefore does not depend on the session's current database.
    EXPECT_EQ(constraintDeleteStatement(def, windowEnv()),
              u"alter table [Archive].[dbo].[Orders] drop constraint [CK]]x]"_s);
}

TEST(ConstraintBuild, RulesAndTypesFromTheCatalog)
{
    // The last entry is a null string, which gives NoAction as the written rule does.
    const std::pair<QString, ReferentialAction> rules[] = {{u"CASCADE"_s, ReferentialAction::Cascade},
                                                            {u"SET NULL"_s, ReferentialAction::SetNull},
                                                            {u"SET DEFAULT"_s, ReferentialAction::SetDefault},
                                                            {u"NO ACTION"_s, ReferentialAction::NoAction},
                                                            {QString(), ReferentialAction::NoAction}};
    for (const auto& [text, action] : rules)
        EXPECT_EQ(referentialActionOf(text), action) << text.toStdString();
    EXPECT_EQ(constraintTypeOf(u"F "_s), ConstraintType::Foreign) << "one-letter codes come padded";
    EXPECT_EQ(constraintTypeOf(u"UQ"_s), ConstraintType::Unique);
    // A code of another kind of object gives no value instead of some default type, so the caller
    // has to test the result.
    EXPECT_FALSE(constraintTypeOf(u"TR"_s).has_value());
}

TEST(ConstraintBuild, ChecksInOrder)
{
    using F = ConstraintField;
    struct Case {
        const char* why;
        std::function<void(ConstraintDef&)> change;
        F field;
        QString message;
        int row = -1;
    };
    // Each change breaks one rule of a valid foreign key, and the first problem found is what
    // comes back. Only the pair checks give a row, counted from 0: the second pair without its
    // column gives 1, and an empty list of pairs gives 0, as if the first were missing. Other
    // fields keep -1.
    const Case cases[] = {
        {"blank database", [](ConstraintDef& d) { d.database = u" "_s; }, F::Database, u"データベース名を入力して下さい。"_s},
        {"no schema", [](ConstraintDef& d) { d.schema.clear(); }, F::Schema, u"スキーマ名を入力して下さい。"_s},
        {"no name", [](ConstraintDef& d) { d.name.clear(); }, F::Name, u"名前を入力して下さい。"_s},
        {"no table database", [](ConstraintDef& d) { d.tableDatabase.clear(); }, F::TableDatabase,
         u"データベース名を入力して下さい。"_s},
        {"no table", [](ConstraintDef& d) { d.table.clear(); }, F::Table, u"テーブルを入力して下さい。"_s},
        {"key without columns",
         [](ConstraintDef& d) {
             // The type is changed first, as key columns are asked for only in a key; the
             // unchanged foreign key has none and passes.
             d.type = ConstraintType::Unique;
             d.keyColumns.clear();
         },
         F::KeyColumns, u"列を指定して下さい。"_s},
        {"no referenced schema", [](ConstraintDef& d) { d.refSchema.clear(); }, F::RefSchema,
         u"スキーマを入力して下さい。"_s},
        {"no referenced table", [](ConstraintDef& d) { d.refTable.clear(); }, F::RefTable,
         u"親テーブルを入力して下さい。"_s},
        {"no referenced index", [](ConstraintDef& d) { d.refIndex.clear(); }, F::RefIndex,
         u"インデックスを入力して下さい。"_s},
        {"second pair without its column", [](ConstraintDef& d) { d.pairs[1].column.clear(); }, F::PairColumn,
         u"テーブル項目名を入力して下さい。"_s, 1},
        {"an index without columns gives no pair", [](ConstraintDef& d) { d.pairs.clear(); }, F::PairColumn,
         u"テーブル項目名を入力して下さい。"_s, 0},
        {"blank check",
         [](ConstraintDef& d) {
             d.type = ConstraintType::Check;
             // A line break and a blank alone count as no expression.
             d.checkExpression = u"\r\n "_s;
         },
         F::CheckExpression, u"式を入力して下さい。"_s},
        {"default without column",
         [](ConstraintDef& d) {
             d.type = ConstraintType::Default;
             // The expression is filled in so that the missing column is the only problem. The
             // next case turns this round, with a column and no expression.
             d.defaultExpression = u"0"_s;
         },
         F::DefaultColumn, u"列を入力して下さい。"_s},
        {"default without expression",
         [](ConstraintDef& d) {
             d.type = ConstraintType::Default;
             d.defaultColumn = u"qty"_s;
         },
         F::DefaultExpression, u"式を入力して下さい。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Built anew for each case, so that one change does not carry over into the next.
        ConstraintDef def = foreignKey();
        c.change(def);
        const auto problem = constraintCheck(def);
        // Ends the test before an empty optional is dereferenced below.
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->message, c.message);
        EXPECT_EQ(problem->row, c.row);
    }
    // The unchanged definition passes, which shows that the problems found above come from the
    // changes and not from the starting point.
    EXPECT_FALSE(constraintCheck(foreignKey()).has_value());
}

} // namespace fconst_build_test
