// The filegroup and file list's statements, rows, units and usage bars.
#include "admin/fstorage_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QScopeGuard>

namespace fstorage_build_test {

using namespace Qt::StringLiterals;

namespace {

// Calls the builder functions directly with fixed input and compares what they return with literal
// statements, cells and rectangles. The statement tests take their server environment from envOf,
// so the wording for versions 8 and 13 can be checked side by side. The catalog queries are
// compared with golden files under this directory instead. The row tests begin with raw strings,
// sizes counted in 8 KB pages, and follow them to formatted cells. Those cells depend on the
// default locale, so the test that reads them sets it first and puts it back afterwards.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// The version fills both number fields of ServerKind, so a case cannot mix two versions. The
// expected statements below hold for UseLowerName switched on.
ScriptEnv envOf(int version)
{
    ScriptEnv env;
    env.server = ServerKind{version, false, version};
    env.option.UseLowerName = true;
    return env;
}

} // namespace

TEST(StorageStatements, EachCommandWithItsUseLineNamesAndVersionWords)
{
    const ScriptEnv v13 = envOf(13);
    const ScriptEnv v8 = envOf(8);
    struct Case {
        const char* why;
        QString actual;
        QString expected;
    };
    // Bracketed names double a closing bracket, so a]b becomes [a]]b], while names in N'...'
    // literals double the quote, so o'neil becomes N'o''neil'. Online and offline run from master,
    // shrink and the filegroup changes run inside the database, and the two removals have no use
    // line. The trailing space in the remove file case must be gone from the result.
    const Case cases[] = {
        {"default", storageDefaultSql(u"a]b"_s, u"売上"_s, v13),
         u"use [a]]b]\r\nalter database [a]]b] modify filegroup [売上] default"_s},
        {"read-only from 9", storageReadOnlySql(u"Sales"_s, u"FG2"_s, true, v13),
         u"use [Sales]\r\nalter database [Sales] modify filegroup [FG2] read_only"_s},
        {"read-write from 9", storageReadOnlySql(u"Sales"_s, u"FG2"_s, false, v13),
         u"use [Sales]\r\nalter database [Sales] modify filegroup [FG2] read_write"_s},
        {"read-only below 9", storageReadOnlySql(u"Sales"_s, u"FG2"_s, true, v8),
         u"use [Sales]\r\nalter database [Sales] modify filegroup [FG2] readonly"_s},
        {"read-write below 9", storageReadOnlySql(u"Sales"_s, u"FG2"_s, false, v8),
         u"use [Sales]\r\nalter database [Sales] modify filegroup [FG2] readwrite"_s},
        {"online keeps N on Japanese names", storageOnlineSql(u"売上"_s, u"売上_2"_s, u"o'neil"_s, v13),
         u"use [master]\r\nrestore database [売上] file = N'売上_2', filegroup = N'o''neil' with recovery"_s},
        {"offline", storageOfflineSql(u"Sales"_s, u"a]b"_s, v13),
         u"use [master]\r\nalter database [Sales] modify file (name = [a]]b], OFFLINE)"_s},
        {"shrink", storageShrinkSql(u"Sales"_s, u"売上'1"_s, v13),
         u"use [Sales]\r\ndbcc shrinkfile (N'売上''1') with no_infomsgs"_s},
        {"remove file", storageRemoveFileSql(u"Sales"_s, u"a]b "_s, v13), u"alter database [Sales] remove file [a]]b]"_s},
        {"remove filegroup", storageRemoveFileGroupSql(u"Sales"_s, u"売上"_s, v13),
         u"alter database [Sales] remove filegroup [売上]"_s},
    };
    for (const Case& c : cases) {
        // The cases share one expectation, so the label is what tells which of them failed.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(StorageStatements, ListReadsPinnedPerVersion)
{
    // Only storageFileQuery takes the version, so a change to one of the other three queries
    // alters both golden files.
    const auto texts = [](int version) {
        QString all;
        for (const CatalogQuery& q : {storageFileGroupQuery(), storageFileQuery(version), storageMaxQuery(),
                                      storageGroupFilesQuery()})
            all += u"-- "_s + q.id + u"\r\n"_s + q.sql + u"\r\n"_s;
        return all;
    };
    EXPECT_TRUE(matchesGolden(texts(13), kDir, u"storage-queries-v13"_s));
    EXPECT_TRUE(matchesGolden(texts(8), kDir, u"storage-queries-v8"_s));
}

TEST(StorageRows, FilegroupAndFileCellsByTag)
{
    const QLocale english(QLocale::English);
    QLocale::setDefault(english);
    // Runs on leaving the test, also after a failed assertion, so the English separators do not
    // reach later tests.
    const auto reset = qScopeGuard([] { QLocale::setDefault(QLocale::system()); });

    // Size and used count are null strings here, and the usage cell must still be 0 although there
    // is no size to divide by.
    const StorageRow empty =
        StorageFileGroupRow(StorageFileGroupRead{u"3"_s, QString(), QString(), u"EMPTY"_s, u"0"_s, u"0"_s, u"0"_s},
                            QString(), SizeUnit::KB);
    EXPECT_EQ(empty.cells, (QStringList{u"EMPTY"_s, u"      0.0"_s, u"      0.0"_s, u"      0.0"_s, u"0"_s, u"      0.0"_s,
                                        QString(), QString(), u"0"_s}))
        << "a filegroup without files: size 0, an empty bar, no files";

    // 12800 pages of 8 KB are 100 MB and 3200 are 25 MB, which gives 0.25 used and 75 MB free. The
    // maximum of 640 pages would be only 5 MB.
    const StorageRow group = StorageFileGroupRow(
        StorageFileGroupRead{u"2"_s, u"12800"_s, u"3200"_s, u"FG2"_s, u"0"_s, u"1"_s, u"1"_s}, u"640"_s, SizeUnit::MB);
    EXPECT_EQ(group.cells, (QStringList{u"FG2"_s, u"    100.0"_s, u"    100.0"_s, u"     25.0"_s, u"0.25"_s,
                                        u"     75.0"_s, QString(), u"*"_s, u"1"_s}))
        << "a maximum below the size shows the size";
    EXPECT_TRUE(group.readOnly);

    // In bytes a page counts 8192: 1024 pages are 8,388,608, 300 used pages are 2,457,600, and the
    // 724 left are 5,931,008. The ratio is 300 / 1024 = 0.29296875, unrounded. A maximum of -1
    // means unlimited, and spaces around the name and path are trimmed.
    const StorageRow log = StorageFileRow(StorageFileRead{u"Sales_log "_s, u" C:\\d\\Sales_log.ldf"_s, u"PRIMARY"_s,
                                                          u"1024"_s, u"-1"_s, u"300"_s, u"ONLINE"_s, u"1"_s},
                                          SizeUnit::B);
    EXPECT_EQ(log.cells, (QStringList{u"Sales_log"_s, u"C:\\d\\Sales_log.ldf"_s, u"ログ"_s, QString(), u"8,388,608"_s,
                                      u"UNLIMITED"_s, u"2,457,600"_s, u"0.29296875"_s, u"5,931,008"_s, u"ONLINE"_s}));
    EXPECT_EQ(log.fileGroup, QString()) << "a log file belongs to no filegroup";
    EXPECT_EQ(StorageFileRow(StorageFileRead{u"D"_s, u"p"_s, u"FG2"_s, u"128"_s, u"0"_s, u"x"_s, u"ONLINE"_s, u"0"_s},
                             SizeUnit::KB)
                  .cells.mid(2, 4),
              (QStringList{u"データ"_s, u"FG2"_s, u"  1,024.0"_s, u"  1,024.0"_s}))
        << "a maximum of 0 shows the size; an unreadable used count is 0";
}

TEST(StorageRows, UsageBarAndReadOnlyCaption)
{
    const QRect cell(10, 20, 200, 17);
    const StorageUsageBar half = StorageUsageBarOf(cell, u"0.5"_s);
    // The frame keeps the cell's width and leaves 2 pixels above and below; the fill leaves 4, so
    // 17 pixels of height become 13 and 9.
    EXPECT_EQ(half.frame, QRect(10, 22, 200, 13));
    EXPECT_EQ(half.fill, QRect(10, 24, 100, 9));
    // 200 x 0.299 is 59.8, which rounding would turn into 60.
    EXPECT_EQ(StorageUsageBarOf(cell, u"0.299"_s).fill.width(), 59) << "truncated to whole pixels";
    EXPECT_TRUE(StorageUsageBarOf(cell, u"0"_s).fill.isEmpty());
    EXPECT_TRUE(StorageUsageBarOf(cell, u"n/a"_s).fill.isEmpty()) << "nothing blue for an unreadable value";
    // The caption names what the command will do, so a read-only filegroup is offered read/write.
    EXPECT_EQ(StorageReadOnlyCaption(true), u"読取/書込可能に設定"_s);
    EXPECT_EQ(StorageReadOnlyCaption(false), u"読取専用に設定"_s);
}

TEST(StorageColumns, DefaultsAndStoredNames)
{
    const QList<StorageColumn> groups = StorageFileGroupColumns();
    const QList<StorageColumn> files = StorageFileColumns();
    ASSERT_EQ(groups.size(), 9);
    ASSERT_EQ(files.size(), 10);
    EXPECT_EQ(groups[4], (StorageColumn{u"使用率"_s, 200, Qt::AlignRight, true}));
    EXPECT_EQ(groups[6].Align, Qt::AlignHCenter);
    EXPECT_EQ(files[9], (StorageColumn{u"状態"_s, 80, Qt::AlignLeft, true}));
    // Stored names join the page's prefix, the setting and the column's tag, so reordering the
    // columns would attach saved settings to the wrong ones.
    EXPECT_EQ(StorageSizeValue(StoragePage::FileGroup, 8), u"TBSSize8"_s);
    EXPECT_EQ(StorageVisibleValue(StoragePage::File, 9), u"FILEVisible9"_s);
    QList<StorageColumn> some = groups;
    some[0].Visible = false;
    some[5].Visible = false;
    // Tags are positions in the full column list and do not close up when a column is hidden:
    // without 0 and 5, tag 6 is still 6.
    EXPECT_EQ(StorageShownTags(some), (QList<int>{1, 2, 3, 4, 6, 7, 8}));
}

} // namespace fstorage_build_test
