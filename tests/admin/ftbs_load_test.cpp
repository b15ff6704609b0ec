// The filegroup and file window's reads and rules: pinned query texts per version, the
// load table, the editing rules, the chosen path and the usage bar.
#include "admin/ftbs_load.h"
#include "admin/ftbs_model.h"
#include "core/qvsub_text.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace ftbs_load_test {

using namespace Qt::StringLiterals;

namespace {

// Checks the admin model by feeding its functions literal inputs and comparing the returned text,
// row, flag or rectangle, mostly through tables of cases walked by one loop. The query tests hold
// the built SQL against stored golden texts or count fragments in it. One test runs a read, over a
// scripted session whose fixture lies under this same folder. The row and editing tests take their
// column indexes from TbsColumnsOf, so they do not fix where a column stands.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// The id and head line label each query inside the joined text, so a difference from the golden
// file shows which query changed.
QString section(const CatalogQuery& q, const QString& head)
{
    return u"-- "_s + q.id + u" "_s + head + u"\r\n"_s + q.sql + u"\r\n"_s;
}

// Four sections in a fixed order make up one golden text per version, so reordering them here
// calls for new golden files too.
QString allTexts(int version)
{
    return section(tbsFileQuery(version, TbsKind::FileGroup), u"filegroup"_s) +
           section(tbsFileQuery(version, TbsKind::File), u"file"_s) +
           section(tbsContentsQuery(version, false), u"ShowSysObj off"_s) +
           section(tbsContentsQuery(version, true), u"ShowSysObj on"_s);
}

} // namespace

TEST(TbsLoadTexts, PinnedPerVersion)
{
    EXPECT_TRUE(matchesGolden(allTexts(13), kDir, u"tbs-queries-v13"_s));
    EXPECT_TRUE(matchesGolden(allTexts(8), kDir, u"tbs-queries-v8"_s));
}

TEST(TbsLoadTexts, TheSystemObjectFilterIsTheOnlyDifferenceOfShowSysObj)
{
    for (int version : {8, 13}) {
        const QString off = tbsContentsQuery(version, false).sql;
        const QString on = tbsContentsQuery(version, true).sql;
        // The query is four blocks joined by three UNION ALL, each block with its own filter and
        // its own :FILEGROUP. The counts 4, 4 and 3 therefore move together: a fifth block would
        // make them 5, 5 and 4.
        EXPECT_EQ(off.count(u"dtproperties"_s), 4) << "each block filters: " << version;
        EXPECT_EQ(on.count(u"dtproperties"_s), 0) << version;
        EXPECT_EQ(on.count(u":FILEGROUP"_s), 4) << version;
        EXPECT_EQ(on.count(u" UNION ALL"_s), 3) << version;
        EXPECT_FALSE(on.contains(u'\n')) << "one line";
    }
}

TEST(TbsLoadTable, RowsByKind)
{
    struct Case {
        const char* what;
        TbsFileRead read;
        QString size, next, unit, max, used, per, type;
    };
    // Sizes come in 8 KB pages, 128 to the megabyte: 10240 / 128 = 80 and 12800 / 128 = 100. The
    // share is in thousandths: 128 of 10240 is 12.5, shown as 12, and 1 of 64 is 15.625, shown as
    // 16. With the percent flag at True or 1 the growth stays as read, otherwise it is converted
    // from pages. A maximum of -1 reads UNLIMITED, and size 0 must give share 0 instead of
    // dividing by it.
    const Case cases[] = {
        {"10 percent, 128 of 10,240 pages", {u"a"_s, u"p"_s, u"FG"_s, u"10240"_s, u"10"_s, u"12800"_s, u"128"_s, u"True"_s, u"0"_s},
         u"80"_s, u"10"_s, u"%"_s, u"100"_s, u"1.00"_s, u"12"_s, u"データ"_s},
        {"1,280 pages of growth, unlimited", {u"a"_s, u"p"_s, u"FG"_s, u"1280"_s, u"1280"_s, u"-1"_s, u"640"_s, u"0"_s, u"1"_s},
         u"10"_s, u"10"_s, u"MB"_s, u"UNLIMITED"_s, u"5.00"_s, u"500"_s, u"ログ"_s},
        {"size 0", {u"a"_s, u"p"_s, QString(), u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"False"_s, u"0"_s},
         u"0"_s, u"0"_s, u"MB"_s, u"0"_s, u"0.00"_s, u"0"_s, u"データ"_s},
        {"older catalog's percent flag", {u"a"_s, u"p"_s, u"G"_s, u"64"_s, u"25"_s, u"-1"_s, u"1"_s, u"1"_s, u"0"_s},
         u"1"_s, u"25"_s, u"%"_s, u"UNLIMITED"_s, u"0.01"_s, u"16"_s, u"データ"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TbsColumns file = TbsColumnsOf(TbsKind::File);
        const QStringList row = TbsRowOf(c.read, file);
        // The file layout has nine columns and the filegroup layout eight. The length is asserted
        // before the cells, because indexing a shorter list would go out of range.
        ASSERT_EQ(row.size(), 9);
        EXPECT_EQ(row[file.C_SIZE], c.size);
        EXPECT_EQ(row[file.C_NEXT], c.next);
        EXPECT_EQ(row[file.C_UNINEXT], c.unit);
        EXPECT_EQ(row[file.C_MAX], c.max);
        EXPECT_EQ(row[file.C_USED], c.used);
        EXPECT_EQ(row[file.C_PER], c.per);
        EXPECT_EQ(row[file.C_TYPE], c.type);
        EXPECT_EQ(row[file.C_FG], c.read.fileGroup);
        const TbsColumns group = TbsColumnsOf(TbsKind::FileGroup);
        // The same read goes through the filegroup layout, so its cells have to be looked up with
        // group's indexes and not with file's.
        const QStringList groupRow = TbsRowOf(c.read, group);
        ASSERT_EQ(groupRow.size(), 8);
        EXPECT_EQ(groupRow[group.C_NAME], u"a"_s);
        EXPECT_EQ(groupRow[group.C_PER], c.per);
    }
}

TEST(TbsLoad, BindsTheNameAndTheDatabaseAndRunsInIt)
{
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/tbs-v13.json"_s);
    const QList<TbsFileRead> files = loadTbsFiles(s.db(), 13, TbsKind::FileGroup, u"Sales"_s, u"FG2"_s);
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0].name, u"Sales_2 "_s) << "as read; the row trims";
    EXPECT_EQ(files[2].path, u"/var/opt/mssql/data/Sales_4.ndf"_s);
    ASSERT_FALSE(s.db().calls().empty());
    // The read just made is the last call recorded. The pointer is used up before the next load,
    // which may record another one.
    const ScriptedCall* call = &s.db().calls().back();
    ASSERT_EQ(call->queryId, u"tbs.qryFile"_s);
    EXPECT_EQ(call->database, u"Sales"_s);
    EXPECT_TRUE(call->sql.startsWith(u"use Sales\r\n"_s)) << call->sql.left(20).toStdString();
    EXPECT_TRUE(loadTbsFiles(s.db(), 13, TbsKind::File, u"Sales"_s, u"Gone"_s).isEmpty()) << "no row, no message";
}

TEST(TbsRules, WhichCellsAreEdited)
{
    const TbsColumns g = TbsColumnsOf(TbsKind::FileGroup);
    const TbsColumns f = TbsColumnsOf(TbsKind::File);
    const QString data = u"データ"_s, log = u"ログ"_s;
    struct Case {
        const char* what;
        // Refers to g or f above, which outlive the table.
        const TbsColumns& cols;
        // saveRowCount includes the header and the empty row, so 5 puts the first new row at 5 - 1
        // = 4. Name and path are locked in rows 1 to 3, while size and maximum stay open there. An
        // empty savedType marks a file not saved yet, whose type may still be chosen; the group
        // cell follows rowType, the type now in the row.
        int col, row, saveRowCount;
        QString savedType, rowType;
        bool editable;
    };
    // A filegroup of three files: header, rows 1-3, the empty row 4 (save count 5).
    const Case cases[] = {
        {"an existing file's path", g, g.C_PATH, 2, 5, {}, {}, false},
        {"an existing file's name", g, g.C_NAME, 3, 5, {}, {}, false},
        {"the new row's path", g, g.C_PATH, 4, 5, {}, {}, true},
        {"a row added below", g, g.C_NAME, 5, 5, {}, {}, true},
        {"an existing file's size", g, g.C_SIZE, 1, 5, {}, {}, true},
        {"the maximum", g, g.C_MAX, 1, 5, {}, {}, true},
        {"used space is read only", g, g.C_USED, 4, 5, {}, {}, false},
        {"the share is read only", g, g.C_PER, 4, 5, {}, {}, false},
        {"the file window's path", f, f.C_PATH, 1, 2, data, data, true},
        {"an existing file's type", f, f.C_TYPE, 1, 2, data, data, false},
        {"a new file's type", f, f.C_TYPE, 1, 2, {}, {}, true},
        {"a data file's group", f, f.C_FG, 1, 2, data, data, true},
        {"a log file's group", f, f.C_FG, 1, 2, {}, log, false},
        {"growth unit", f, f.C_UNINEXT, 1, 2, data, data, true},
        {"an absent column", g, kTbsAbsent, 1, 5, {}, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TbsCellEditable(c.cols, c.col, c.row, c.saveRowCount, c.savedType, c.rowType), c.editable) << c.what;
}

TEST(TbsRules, TheChosenFolderBecomesAPath)
{
    struct Case {
        TbsKind kind;
        QString folder, rowName, nameBox, type, path;
    };
    // A filegroup row uses its own name with .ndf and ignores the name box. The file window uses
    // the name box, with .mdf for data, .ldf for log and no extension while the type is empty.
    // Without a name the folder alone comes back, its closing separator dropped.
    const Case cases[] = {
        {TbsKind::FileGroup, u"D:\\data"_s, u"F3"_s, u"FG2"_s, {}, u"D:\\data\\F3.ndf"_s},
        {TbsKind::FileGroup, u"D:\\data\\"_s, {}, u"FG2"_s, {}, u"D:\\data"_s},
        {TbsKind::File, u"D:\\data"_s, {}, u"S2"_s, u"データ"_s, u"D:\\data\\S2.mdf"_s},
        {TbsKind::File, u"D:\\data"_s, {}, u"S2"_s, u"ログ"_s, u"D:\\data\\S2.ldf"_s},
        {TbsKind::File, u"D:\\data"_s, {}, u"S2"_s, {}, u"D:\\data\\S2"_s},
        {TbsKind::File, u"D:\\data"_s, {}, {}, u"ログ"_s, u"D:\\data"_s},
        {TbsKind::File, u"/var/opt/mssql/data/"_s, {}, u"S2"_s, u"ログ"_s, u"/var/opt/mssql/data/S2.ldf"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TbsChosenPath(c.kind, c.folder, c.rowName, c.nameBox, c.type), c.path) << c.path.toStdString();
    // A path in the cell wins over the root folder. Without one, the root's style of separator
    // decides between DATA and data, and a root that already ends in a separator gets no second
    // one.
    const struct {
        const char* why;
        QString cell, rootDir, folder;
    } starts[] = {
        {"the cell's own folder", u"C:\\data\\Sales_2.ndf"_s, u"C:\\root"_s, u"C:\\data"_s},
        {"a Windows root's DATA", QString(), u"C:\\root"_s, u"C:\\root\\DATA"_s},
        {"a Linux root's data, with its separator", QString(), u"/var/opt/mssql"_s, u"/var/opt/mssql/data"_s},
        {"a root ending in its separator", QString(), u"C:\\root\\"_s, u"C:\\root\\DATA"_s},
    };
    for (const auto& c : starts)
        EXPECT_EQ(TbsStartFolder(c.cell, c.rootDir), c.folder) << c.why;
}

TEST(TbsRules, TheUsageBar)
{
    const QRect cell(10, 20, 150, 17);
    // The value is in thousandths of the cell's width: 150 * 500 / 1000 = 75 pixels of fill.
    const TbsUsageBar half = TbsUsageBarOf(cell, u"500"_s);
    EXPECT_EQ(half.frame, QRect(10, 22, 150, 12));
    EXPECT_EQ(half.fill, QRect(10, 24, 75, 8));
    EXPECT_EQ(TbsUsageBarOf(cell, u"12"_s).fill.width(), 2) << "1.8 rounds to 2";
    EXPECT_TRUE(TbsUsageBarOf(cell, u"0"_s).fill.isEmpty());
    // Text that is not a number leaves the bar empty, just as 0 does.
    EXPECT_TRUE(TbsUsageBarOf(cell, u"x"_s).fill.isEmpty());
    EXPECT_EQ(TbsUsageBarOf(cell, u"1000"_s).fill.width(), 150);
}

TEST(TbsRules, StoredObjectTypeTexts)
{
    // The letters PK decide the type text, even though the description passed with them says
    // USER_TABLE.
    const TbsStoredObject pk = TbsStoredObjectOf(u"PK"_s, u"USER_TABLE"_s, u"UQ_No"_s, u"dbo"_s, u"Orders"_s);
    EXPECT_EQ(pk.typeText, u"CONSTRAINT"_s);
    EXPECT_EQ(pk.parent, u"Orders"_s);
    const TbsStoredObject tt = TbsStoredObjectOf(u"TT"_s, u"TYPE_TABLE"_s, u"T"_s, u"dbo"_s, QString());
    EXPECT_EQ(tt.typeText, u"TYPE_TABLE"_s) << "letters without a kind show the catalog's description";
    EXPECT_EQ(tt.image, -1);
}

} // namespace ftbs_load_test
