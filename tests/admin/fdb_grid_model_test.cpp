// The rules of the database window's file and filegroup grids and of the auto-growth panel.
#include "admin/fdb_grid_model.h"
#include "admin/fdb_model.h"

#include <gtest/gtest.h>

#include <functional>

namespace fdb_grid_model_test {

using namespace Qt::StringLiterals;

namespace {

// Builds a row in the grid's column order. Group, size and folder are fixed fillers, so a test
// spells out only what it varies. Growth and maximum are the raw column texts: with kind "1" they
// count 8 KB pages, 128 to a megabyte, with kind "2" the growth is a percentage, and a maximum of
// "-1" means no limit.
QStringList fileRow(const QString& name, const QString& type, const QString& growth, const QString& kind,
                    const QString& max, const QString& physical = QString())
{
    return {name, type, u"PRIMARY"_s, u"10"_s, u"C:\\d\\"_s, physical, growth, kind, max};
}

// The blank row that ends the grid: one null string for each column, so it compares equal to a row
// nobody has typed into.
const QStringList kEmpty = QStringList(kFileColumnCount);

} // namespace

TEST(FileGrowthPanel, ShowsARowsGrowth)
{
    // Pages become megabytes by dividing by 128: 1280 pages show as 10 MB, and the maximum of
    // 268435456 pages shows as 2097152 MB.
    const GrowthPanel pages = ShowFileGrowth(fileRow(u"a"_s, kDataFileType, u"1280"_s, u"1"_s, u"268435456"_s), {});
    EXPECT_TRUE(pages.autoExt);
    EXPECT_EQ(pages.growth, GrowthPanel::Growth::MB);
    EXPECT_EQ(pages.mb, u"10"_s);
    EXPECT_EQ(pages.max, GrowthPanel::Max::Limit);
    EXPECT_EQ(pages.maxMB, u"2097152"_s);
    EXPECT_TRUE(pages.maxEnabled);
    EXPECT_FALSE(pages.percentEnabled);

    // The panel of the row shown before goes in as the second argument. Its limit of 2097152 must
    // not survive into a row without one, hence the check below that maxMB is empty again.
    const GrowthPanel percent = ShowFileGrowth(fileRow(u"l"_s, kLogFileType, u"10"_s, u"2"_s, u"-1"_s), pages);
    EXPECT_EQ(percent.growth, GrowthPanel::Growth::Percent);
    EXPECT_EQ(percent.percent, u"10"_s);
    EXPECT_EQ(percent.max, GrowthPanel::Max::Unlimited);
    EXPECT_FALSE(percent.maxEnabled);
    EXPECT_EQ(percent.maxMB, QString());

    // A growth of zero and a blank growth both read as switched off, even though the panel passed
    // in had auto-growth on.
    for (const QString& none : {u"0"_s, QString()})
        EXPECT_FALSE(ShowFileGrowth(fileRow(u"a"_s, kDataFileType, none, u"1"_s, u"-1"_s), pages).autoExt);
}

TEST(FileGrowthPanel, StoresIntoARow)
{
    const QStringList row = fileRow(u"a"_s, kDataFileType, u"128"_s, u"1"_s, u"-1"_s);
    // Choosing a unit comes before typing its value, as in the window. The 2 MB set next is stored
    // as 2 * 128 = 256 pages with kind 1.
    GrowthPanel mb = GrowthChosen({}, GrowthPanel::Growth::MB);
    mb.mb = u"2"_s;
    QStringList stored = StoreFileGrowth(row, mb);
    EXPECT_EQ(stored[kFileGrowth], u"256"_s);
    EXPECT_EQ(stored[kFileGrowthKind], u"1"_s);

    // Nothing is typed here, so the stored values are the ones the two choices fill in: 10
    // percent, and a limit of 12800 pages, which is 100 MB.
    GrowthPanel limited = MaxChosen(GrowthChosen({}, GrowthPanel::Growth::Percent), GrowthPanel::Max::Limit);
    stored = StoreFileGrowth(row, limited);
    EXPECT_EQ(stored.mid(kFileGrowth), (QStringList{u"10"_s, u"2"_s, u"12800"_s}));

    // Switching growth off overwrites all three columns: growth 0, the page kind, and no limit.
    // The row's former 128 pages are not kept.
    GrowthPanel off;
    off.autoExt = false;
    EXPECT_EQ(StoreFileGrowth(row, off).mid(kFileGrowth), (QStringList{u"0"_s, u"1"_s, u"-1"_s}));

    GrowthPanel none;
    none.growth = GrowthPanel::Growth::None;
    none.max = GrowthPanel::Max::None;
    EXPECT_EQ(StoreFileGrowth(row, none), row) << "no entry chosen leaves the columns";

    // A growth value has to be a whole number of at least 1, so zero, blank, letters, a sign and a
    // decimal point are each turned down.
    for (const QString& bad : {u"0"_s, u""_s, u"abc"_s, u"-3"_s, u"1.5"_s})
        EXPECT_FALSE(GrowthValueValid(bad)) << bad.toStdString();
    // The largest signed 64-bit number still passes, which pins the upper end of the range that is
    // parsed.
    EXPECT_TRUE(GrowthValueValid(u"9223372036854775807"_s));
}

TEST(FileGrowthPanel, StoringWhatTheRowShowsKeepsItsPages)
{
    // 1000 pages are 7.8125 MB and 1000000 pages 7812.5 MB: no whole megabytes.
    const QStringList exact = fileRow(u"a"_s, kDataFileType, u"1000"_s, u"1"_s, u"1000000"_s, u"a.mdf"_s);
    // Growth is off here, yet the row carries a maximum and kind 0. Storing an untouched panel
    // must return exactly these values, not the 0, 1, -1 that an explicit switch-off writes.
    const QStringList off = fileRow(u"b"_s, kDataFileType, u"0"_s, u"0"_s, u"1000000"_s, u"b.ndf"_s);
    // Goes the way the window does: the row is shown in a panel, one edit is applied, and the
    // panel is handed back for storing.
    const auto edited = [](const QStringList& row, const std::function<void(GrowthPanel&)>& edit) {
        GrowthPanel panel = ShowFileGrowth(row, GrowthPanel{});
        edit(panel);
        return panel;
    };
    struct Case {
        const char* why;
        QStringList row;
        GrowthPanel panel;
        QStringList stored;   // growth, kind, maximum
    };
    // Only the edited part is converted from megabytes. Typing 8 gives 8 * 128 = 1024 pages while
    // the maximum stays at 1000000; typing 8000 as the maximum gives 1024000 while the growth
    // stays at 1000. Turning growth on starts afresh with 128 pages and no limit, dropping the old
    // maximum.
    const Case cases[] = {
        {"untouched", exact, edited(exact, [](GrowthPanel&) {}), {u"1000"_s, u"1"_s, u"1000000"_s}},
        {"growth typed, maximum kept", exact, edited(exact, [](GrowthPanel& p) { p.mb = u"8"_s; }),
         {u"1024"_s, u"1"_s, u"1000000"_s}},
        {"maximum typed, growth kept", exact, edited(exact, [](GrowthPanel& p) { p.maxMB = u"8000"_s; }),
         {u"1000"_s, u"1"_s, u"1024000"_s}},
        {"unlimited chosen", exact, edited(exact, [](GrowthPanel& p) { p = MaxChosen(p, GrowthPanel::Max::Unlimited); }),
         {u"1000"_s, u"1"_s, u"-1"_s}},
        {"no growth untouched", off, edited(off, [](GrowthPanel&) {}), {u"0"_s, u"0"_s, u"1000000"_s}},
        {"growth turned on", off, edited(off, [](GrowthPanel& p) { p = AutoExtClicked(p, true); }),
         {u"128"_s, u"1"_s, u"-1"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(StoreFileGrowth(c.row, c.panel).mid(kFileGrowth), c.stored);
    }
}

TEST(FileGrid, WhichRowsMayGo)
{
    // FileRowDeletable counts rows as the grid does, with the header as row 0, so row 1 is the
    // first entry of this list.
    QList<QStringList> rows = {fileRow(QString(), kDataFileType, u"128"_s, u"1"_s, u"-1"_s),
                               fileRow(u"_log"_s, kLogFileType, u"10"_s, u"2"_s, u"-1"_s), kEmpty};
    EXPECT_FALSE(FileRowDeletable(rows, 1)) << "the first file";
    EXPECT_FALSE(FileRowDeletable(rows, 2)) << "the only log";
    EXPECT_TRUE(FileRowDeletable(rows, 3)) << "the empty last row";
    // With a second log in place either log may go, since one still remains. List index 2 is grid
    // row 3.
    rows.insert(2, fileRow(u"l2"_s, kLogFileType, u"10"_s, u"2"_s, u"-1"_s));
    EXPECT_FALSE(FileRowDeletable(rows, 1));
    EXPECT_TRUE(FileRowDeletable(rows, 2));
    EXPECT_TRUE(FileRowDeletable(rows, 3));
    // The new data row becomes grid row 2. It may go because only the first data row is fixed.
    rows.insert(1, fileRow(u"d2"_s, kDataFileType, u"1"_s, u"1"_s, u"-1"_s));
    EXPECT_TRUE(FileRowDeletable(rows, 2)) << "a second data row";
}

TEST(FileGrid, AFileOnTheServerEditsItsNameAndSizeOnly)
{
    // A filled physical name marks a file that exists on the server; the typed row below differs
    // in having none.
    const QStringList loaded = fileRow(u"Sales"_s, kDataFileType, u"128"_s, u"1"_s, u"-1"_s, u"Sales.mdf"_s);
    const QStringList typed = fileRow(u"New"_s, kDataFileType, u"128"_s, u"1"_s, u"-1"_s);
    // Indexed by column from the logical name to the physical name: for a loaded file only the
    // name and the size are open.
    const bool loadedEditable[] = {true, false, false, true, false, false};
    for (int col = 0; col <= kFilePhysical; ++col) {
        EXPECT_EQ(FileCellEditable(loaded, col), loadedEditable[col]) << col;
        EXPECT_EQ(FileCellEditable(typed, col), col != kFilePhysical) << col;
    }
    // A log file belongs to no filegroup, so its list is one fixed entry whatever groups exist. A
    // data file gets the groups unchanged, the blank one included.
    EXPECT_EQ(FileGroupPickList(kLogFileType, {u"PRIMARY"_s}), QStringList{u"適用なし"_s});
    EXPECT_EQ(FileGroupPickList(kDataFileType, {u"PRIMARY"_s, u"FG2"_s, QString()}),
              (QStringList{u"PRIMARY"_s, u"FG2"_s, QString()}));
}

TEST(FileGroupGrid, DefaultIsExclusiveAndNeverReadOnly)
{
    // Two groups start out marked as default and FG2 is read-only as well, so one call has to
    // clear the other mark and drop the read-only flag.
    QList<QStringList> rows = {{u"PRIMARY"_s, u"2"_s, QString(), u"1"_s},
                               {u"FG2"_s, u"1"_s, u"1"_s, u"1"_s},
                               {u"FG3"_s, u"0"_s, QString(), QString()}};
    SetDefaultFileGroup(rows, 2);
    EXPECT_EQ(rows[0][kGroupDefault], QString());
    EXPECT_EQ(rows[1][kGroupDefault], u"1"_s);
    EXPECT_EQ(rows[1][kGroupReadOnly], QString());
    EXPECT_EQ(rows[2][kGroupDefault], QString());

    EXPECT_FALSE(GroupRowDeletable(1));
    EXPECT_TRUE(GroupRowDeletable(2));
    // The last argument is the number of rows that came from the server: with 2 of them, row 2 is
    // locked and row 3 is a new one whose name can be typed.
    EXPECT_FALSE(GroupCellEditable(2, kGroupName, 2)) << "a server row keeps its name";
    EXPECT_TRUE(GroupCellEditable(3, kGroupName, 2));
    EXPECT_FALSE(GroupCellEditable(3, kGroupFiles, 2));
    EXPECT_TRUE(GroupReadOnlyViewOnly(1, kGroupDefault, false)) << "PRIMARY's box is for viewing";
    EXPECT_TRUE(GroupReadOnlyViewOnly(2, kGroupName, true));
    EXPECT_FALSE(GroupReadOnlyViewOnly(2, kGroupReadOnly, true));
    EXPECT_FALSE(GroupReadOnlyViewOnly(2, kGroupName, false));
}

TEST(FileRowCheck, ChecksPresenceAndTidies)
{
    GrowthPanel panel = GrowthChosen({}, GrowthPanel::Growth::MB);
    panel.mb = u"3"_s;
    const QStringList data = fileRow(u"d"_s, kDataFileType, u"128"_s, u"1"_s, u"-1"_s);
    const QStringList log = fileRow(u"l"_s, kLogFileType, u"10"_s, u"2"_s, u"-1"_s);
    QStringList noSize = data;
    noSize[kFileSize].clear();
    QStringList noFolder = data;
    noFolder[kFilePath] = u"  "_s;
    // A size alone is enough to make a row count as filled, so it is checked for a name instead of
    // being dropped as blank.
    QStringList onlySize = kEmpty;
    onlySize[kFileSize] = u"5"_s;
    struct Case {
        const char* why;
        QList<QStringList> rows;
        QString message;
        int row;
        int col;
    };
    // The expected row is the grid row after blank rows are removed: in the last case the row
    // without a size stands at 3 and is reported at 2. A failure that concerns the whole grid has
    // no cell to point at and gives 0, 0.
    const Case cases[] = {
        {"only data rows", {data, data, kEmpty}, u"データファイル、ログファイルは最低1つずつ必要です。"_s, 0, 0},
        {"a new database without sizes", {noSize, log, kEmpty}, u"初期サイズを指定して下さい。"_s, 1, kFileSize},
        {"a data row without folder", {data, log, noFolder, kEmpty}, u"パスを指定して下さい。"_s, 3, kFilePath},
        {"a row with only a size", {data, onlySize, log, kEmpty}, u"論理名を指定して下さい。"_s, 2, kFileName},
        {"an empty middle row goes first", {data, kEmpty, noSize, log, kEmpty}, u"初期サイズを指定して下さい。"_s, 2, kFileSize},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const FileRowCheck check = CheckFileRows(c.rows, panel);
        ASSERT_TRUE(check.failure);
        EXPECT_EQ(check.failure->message, c.message);
        EXPECT_EQ(check.failure->row, c.row);
        EXPECT_EQ(check.failure->col, c.col);
        EXPECT_EQ(check.rows.last(), kEmpty) << "the empty last row is there again";
    }

    // A blank growth takes the panel's 3 MB, 3 * 128 = 384 pages, while a row with its own growth
    // keeps it. Three filled rows and one blank row remain of the six passed in.
    QStringList typed = data;
    typed[kFileGrowth].clear();
    const FileRowCheck ok = CheckFileRows({data, kEmpty, typed, log, kEmpty, kEmpty}, panel);
    ASSERT_FALSE(ok.failure);
    ASSERT_EQ(ok.rows.size(), 4);
    EXPECT_EQ(ok.rows[1].mid(kFileGrowth), (QStringList{u"384"_s, u"1"_s, u"-1"_s})) << "a typed row takes the panel";
    EXPECT_EQ(ok.rows[0], data);
}

} // namespace fdb_grid_model_test
