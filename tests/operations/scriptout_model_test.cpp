// Where a script-output run writes: the worked layouts for both tree orders (scripts,
// permission files, data files), names that would lead out of the folder, the open rule, the
// run's own statements and its closing message.
#include "objects/tables/ftable_script_sql.h"
#include "operations/scriptout_model.h"
#include "support/qvtest.h"

namespace scriptout_model_test {

using namespace Qt::StringLiterals;

namespace {

// No test here creates this folder: each builds an item and a set of options, has the paths
// planned, and compares them as text. The closing slash matters, because the expected paths and
// the prefix check on permission files take this value as it stands.
const QString kOut = u"/out/"_s;

// The list columns after the caption come in the order database, schema, type, and the planned
// paths are built from them. The last member is the name-table answer, left unset here so that the
// file name comes from the caption.
ScriptItem table()
{
    return {u"Orders"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, false, {}};
}
// In an index list the table is the fourth column, and the flag says that the columns are to be
// read that way. Orders must come out in front of the index name: Orders.IX_Orders_Date.SQL.
ScriptItem indexInIndexList()
{
    return {u"IX_Orders_Date"_s, {u"Sales"_s, u"dbo"_s, u"INDEX"_s, u"Orders"_s}, true, {}};
}
// With the flag off the fourth column is a date and the table stands in the sixth. Reading the
// wrong column would show at once, since the file name would begin with the date's digits instead
// of Orders.
ScriptItem indexInMixedList()
{
    return {u"IX_Orders_Date"_s, {u"Sales"_s, u"dbo"_s, u"INDEX"_s, u"2024/01/01"_s, u""_s, u"Orders"_s}, false, {}};
}
ScriptItem view()
{
    return {u"vOrders"_s, {u"Sales"_s, u"dbo"_s, u"VIEW"_s}, false, {}};
}

// A negative grantMode turns permissions off, while 0 turns them on in mode 0. Both store mode 0,
// so only the grant flag tells them apart: -1 gives grant false and mode 0, 2 gives grant true and
// mode 2.
ScriptRunOptions options(bool dir, bool typesFirst, int grantMode = -1)
{
    ScriptRunOptions o;
    o.dir = dir;
    o.typesFirst = typesFirst;
    o.grant = grantMode >= 0;
    o.grantMode = std::max(grantMode, 0);
    o.scriptPath = kOut;
    return o;
}

} // namespace

// The two index items must give the same path in each layout, although their table comes from
// different columns. With Dir off the database, schema and type drop out of the path, so equally
// named objects of two schemas would share a file.
TEST(PlanScriptFiles, ScriptFilesOfTheWorkedExamples)
{
    const struct {
        const char* why;
        ScriptRunOptions options;
        QStringList paths;   // table, index (index list), index (mixed list), view
    } cases[] = {
        {"Dir off", options(false, false),
         {u"/out/Orders.SQL"_s, u"/out/Orders.IX_Orders_Date.SQL"_s, u"/out/Orders.IX_Orders_Date.SQL"_s,
          u"/out/vOrders.SQL"_s}},
        {"Dir on, databases first", options(true, false),
         {u"/out/Sales/dbo/TABLE/Orders.SQL"_s, u"/out/Sales/dbo/INDEX/Orders.IX_Orders_Date.SQL"_s,
          u"/out/Sales/dbo/INDEX/Orders.IX_Orders_Date.SQL"_s, u"/out/Sales/dbo/VIEW/vOrders.SQL"_s}},
        {"Dir on, types first", options(true, true),
         {u"/out/TABLE/Sales/dbo/Orders.SQL"_s, u"/out/INDEX/Sales/dbo/Orders.IX_Orders_Date.SQL"_s,
          u"/out/INDEX/Sales/dbo/Orders.IX_Orders_Date.SQL"_s, u"/out/VIEW/Sales/dbo/vOrders.SQL"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const ScriptItem items[] = {table(), indexInIndexList(), indexInMixedList(), view()};
        // The position ties an item to its expected path, so the order of items and the order of
        // each paths list must change together.
        for (int i = 0; i < 4; ++i) {
            const ScriptFilePlan plan = planScriptFiles(c.options, items[i]);
            EXPECT_EQ(plan.path, c.paths[i]);
            // This pins folder to end with its slash: for /out/Sales/dbo/TABLE/Orders.SQL the part
            // after the last slash is Orders.SQL, so folder has to be /out/Sales/dbo/TABLE/ for
            // the sum to match.
            EXPECT_EQ(plan.folder + plan.path.mid(plan.path.lastIndexOf(u'/') + 1), plan.path);
            EXPECT_EQ(plan.grantPlace, GrantPlace::OwnStream);
            EXPECT_FALSE(plan.outside);
        }
    }

    ScriptItem named = table();
    // A name-table answer replaces the whole file name, extension included: the result keeps the
    // lower-case .sql and gets no second .SQL.
    named.scriptName = u"orders_tbl.sql"_s;
    EXPECT_EQ(planScriptFiles(options(false, false), named).path, u"/out/orders_tbl.sql"_s) << "the name table";
    // Dir, types first, permission mode 2 and a name-table answer are all set to show that a
    // one-file run overrides them: the path is scriptPath itself, taken as a file and not as a
    // folder.
    ScriptRunOptions one = options(true, true, 2);
    one.oneScript = true;
    one.scriptPath = u"/out/all.sql"_s;
    const ScriptFilePlan all = planScriptFiles(one, named);
    EXPECT_EQ(all.path, u"/out/all.sql"_s);
    EXPECT_EQ(all.grantPlace, GrantPlace::OwnStream) << "a one-file run keeps permissions in its file";
}

// Mode 1 builds the full folder tree even with Dir off, as its first case shows. Mode 2 does look
// at Dir: off gives one collection in the root, databases first gives one per schema, and types
// first gives one per type, with no database or schema below it.
TEST(PlanScriptFiles, PermissionFilesFollowTheTreeOrderWhateverDirSays)
{
    const struct {
        const char* why;
        ScriptRunOptions options;
        GrantPlace place;
        QStringList paths;   // table, index, view
    } cases[] = {
        {"mode 0", options(true, false, 0), GrantPlace::OwnStream, {QString(), QString(), QString()}},
        {"mode 1, databases first", options(false, false, 1), GrantPlace::ObjectFile,
         {u"/out/Sales/dbo/GRANT/Orders.SQL"_s, u"/out/Sales/dbo/GRANT/Orders.IX_Orders_Date.SQL"_s,
          u"/out/Sales/dbo/GRANT/vOrders.SQL"_s}},
        {"mode 1, types first", options(true, true, 1), GrantPlace::ObjectFile,
         {u"/out/GRANT/Sales/dbo/Orders.SQL"_s, u"/out/GRANT/Sales/dbo/Orders.IX_Orders_Date.SQL"_s,
          u"/out/GRANT/Sales/dbo/vOrders.SQL"_s}},
        {"mode 2, Dir off", options(false, true, 2), GrantPlace::Collection,
         {u"/out/_GRANT.SQL"_s, u"/out/_GRANT.SQL"_s, u"/out/_GRANT.SQL"_s}},
        {"mode 2, databases first", options(true, false, 2), GrantPlace::Collection,
         {u"/out/Sales/dbo/_GRANT.SQL"_s, u"/out/Sales/dbo/_GRANT.SQL"_s, u"/out/Sales/dbo/_GRANT.SQL"_s}},
        {"mode 2, types first", options(true, true, 2), GrantPlace::Collection,
         {u"/out/TABLE/_GRANT.SQL"_s, u"/out/INDEX/_GRANT.SQL"_s, u"/out/VIEW/_GRANT.SQL"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const ScriptItem items[] = {table(), indexInIndexList(), view()};
        for (int i = 0; i < 3; ++i) {
            const ScriptFilePlan plan = planScriptFiles(c.options, items[i]);
            EXPECT_EQ(plan.grantPlace, c.place);
            // A null and an empty QString compare equal, so the mode 0 rows only ask that no
            // permission path is planned.
            EXPECT_EQ(plan.grantPath, c.paths[i]);
        }
    }
}

// Mode 1 gives a table its own file, which is not appended to. Mode 2 shares one file between
// tables, so append must be true or a later table would wipe out the earlier ones. TreeSort 0 puts
// databases first and 1 puts types first.
TEST(PlanScriptFiles, DataFilesOfTheWorkedExamples)
{
    const struct {
        const char* why;
        int mode;
        bool dir;
        int treeSort;
        QString path;
        bool append;
    } cases[] = {
        {"mode 1, databases first", 1, false, 0, u"/out/Sales/dbo/DATA/Orders.SQL"_s, false},
        {"mode 1, types first", 1, true, 1, u"/out/DATA/Sales/dbo/Orders.SQL"_s, false},
        {"mode 2, Dir off", 2, false, 1, u"/out/_DATA.SQL"_s, true},
        {"mode 2, databases first", 2, true, 0, u"/out/Sales/dbo/_DATA.SQL"_s, true},
        {"mode 2, types first", 2, true, 1, u"/out/TABLE/_DATA.SQL"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        ScriptEnv env;
        env.script.Insert = true;
        env.script.InsertMode = c.mode;
        env.script.Dir = c.dir;
        env.script.Path = kOut;
        env.option.TreeSort = c.treeSort;
        const std::optional<TableDataFile> file = tableDataFile(env, u"Sales"_s, u"dbo"_s, u"Orders"_s);
        // The assertion has to come before the dereferences below, since an empty optional has no
        // file to read.
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(file->path, c.path);
        EXPECT_EQ(file->append, c.append);
    }
}

// Slashes and backslashes are dropped, so ../x becomes ..x and a/b becomes ab. A name made only of
// dots would still mean a folder, so its dots turn into underscores: .. becomes __ and . becomes
// _. The same holds for name-table answers.
TEST(PlanScriptFiles, NamesNeverLeadOutOfTheFolder)
{
    const struct {
        const char* why;
        ScriptItem item;
        QString path;
    } cases[] = {
        {"an object ../x", {u"../x"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, false, {}}, u"/out/Sales/dbo/TABLE/..x.SQL"_s},
        {"a schema a/b", {u"T"_s, {u"Sales"_s, u"a/b"_s, u"TABLE"_s}, false, {}}, u"/out/Sales/ab/TABLE/T.SQL"_s},
        {"a database ..", {u"T"_s, {u".."_s, u"."_s, u"TABLE"_s}, false, {}}, u"/out/__/_/TABLE/T.SQL"_s},
        {"a name-table answer ../../y.sql", {u"T"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, false, u"../../y.sql"_s},
         u"/out/Sales/dbo/TABLE/....y.sql"_s},
        {"a name-table answer ..", {u"T"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, false, u".."_s},
         u"/out/Sales/dbo/TABLE/__"_s},
        {"a schema DOM\\u", {u"T"_s, {u"Sales"_s, u"DOM\\u"_s, u"TABLE"_s}, false, {}}, u"/out/Sales/DOMu/TABLE/T.SQL"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Permission mode 1 is on because its path is built from the same database, schema and
        // object names, and must stay below the folder too.
        const ScriptFilePlan plan = planScriptFiles(options(true, false, 1), c.item);
        EXPECT_EQ(plan.path, c.path);
        EXPECT_TRUE(plan.grantPath.startsWith(kOut));
        EXPECT_FALSE(plan.grantPath.contains(u"/../"_s));
        EXPECT_FALSE(plan.outside);
    }
}

// The arguments are the SameName option, whether the file exists, and whether this run made it.
// The last one outweighs the first: without it, the second of two objects sharing a file would
// erase the first.
TEST(OpensAnew, SameNameOrAMissingFileUnlessThisRunMadeIt)
{
    EXPECT_TRUE(OpensAnew(true, true, false));
    EXPECT_TRUE(OpensAnew(false, false, false));
    EXPECT_FALSE(OpensAnew(false, true, false)) << "appended to";
    EXPECT_FALSE(OpensAnew(true, true, true)) << "a second object of this run goes after the first";
}

// Version 8 reads the dbo.sys* tables and later versions the sys.* views; the calls with 8 and 9
// hold the two sides of that border for the index lookup. Values travel as parameters, but a
// database name cannot, so it is bracketed with its closing bracket doubled: H]R becomes [H]]R].
TEST(ScriptRunSql, StatementsByVersionNameTheirDatabase)
{
    EXPECT_EQ(KeyConstraintIndexSql(8, u"H]R"_s),
              u"select o.name from [H]]R].dbo.sysobjects o inner join [H]]R].dbo.sysusers u on u.uid = o.uid"
              u" where u.name = :OWNER and o.name = :NAME and o.xtype in (N'PK', N'UQ')"_s);
    EXPECT_EQ(KeyConstraintIndexSql(13, u"HR"_s),
              u"select k.name from [HR].sys.key_constraints k inner join [HR].sys.schemas s on s.schema_id = k.schema_id"
              u" where s.name = :OWNER and k.name = :NAME"_s);
    EXPECT_EQ(IndexTableSql(8, u"HR"_s),
              u"select o.name from [HR].dbo.sysindexes i inner join [HR].dbo.sysobjects o on o.id = i.id"
              u" inner join [HR].dbo.sysusers u on u.uid = o.uid where i.name = :NAME and u.name = :OWNER"_s);
    EXPECT_EQ(IndexTableSql(9, u"HR"_s),
              u"select o.name from [HR].sys.indexes i inner join [HR].sys.objects o on o.object_id = i.object_id"
              u" inner join [HR].sys.schemas s on s.schema_id = o.schema_id where i.name = :NAME and s.name = :OWNER"_s);
    const QString where = u" WHERE DATABASE_NAME = :DATABASE_NAME AND OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME"
                          u" AND OBJECT_TYPE = :OBJECT_TYPE"_s;
    // A name table given in three parts keeps its own database. With two parts the database passed
    // in is put in front, and with one part the schema is left blank as well, [Sales]..[NAMES],
    // which leaves the choice of schema to the server.
    const struct {
        QStringList parts;
        QString table;
    } lookups[] = {
        {{u"tools"_s, u"dbo"_s, u"SCRIPT]NAMES"_s}, u"[tools].[dbo].[SCRIPT]]NAMES]"_s},
        {{u"ops"_s, u"NAMES"_s}, u"[Sales].[ops].[NAMES]"_s},
        {{u"NAMES"_s}, u"[Sales]..[NAMES]"_s},
    };
    for (const auto& l : lookups)
        EXPECT_EQ(ScriptNameLookupSql(l.parts, u"Sales"_s), u"SELECT SCRIPT_NAME FROM "_s + l.table + where);
}

// The first list holds objects not written at all, the second those written without some part.
// Each list that has entries adds its own heading with a count, and an empty one adds nothing.
TEST(ScriptRunDoneText, NamesEachObjectNotWrittenWithItsReason)
{
    EXPECT_EQ(ScriptRunDoneText({}), u"スクリプトが出力されました。"_s);
    EXPECT_EQ(ScriptRunDoneText({{u"dbo.a"_s, u"boom"_s}, {u"clerk"_s, u"オブジェクトが見つかりません。"_s}}),
              u"スクリプトが出力されました。\n\n出力できなかったオブジェクト: 2 件\ndbo.a: boom\n"
              u"clerk: オブジェクトが見つかりません。"_s);
    EXPECT_EQ(ScriptRunDoneText({}, {{u"dbo.T"_s, u"IX_T_gone: Invalid object name."_s}}),
              u"スクリプトが出力されました。\n\n一部を出力できなかったオブジェクト: 1 件\ndbo.T: IX_T_gone: Invalid object name."_s);
    // Twenty-five entries are enough to show a cut-off if there were one; the text must end with
    // the last entry, not with a remark about further ones.
    QList<ObjectFailure> many;
    for (int i = 1; i <= 25; ++i)
        many << ObjectFailure{u"dbo.t%1"_s.arg(i), u"denied"_s};
    EXPECT_TRUE(ScriptRunDoneText(many).endsWith(u"\ndbo.t25: denied"_s)) << "every object is listed";
}

} // namespace scriptout_model_test
