// The lock statistics' statements over trace files, the names a detail read looks for, how
// a record matches them, the statement copy and the millisecond texts.
#include "agent/flock_stats_sql.h"

#include "support/objecttest.h"
#include "support/qvtest.h"

namespace flock_stats_sql_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
const QString kFolder = u"D:\\Trace\\"_s;

} // namespace

TEST(LockStatsSql, KindsFilesAndVersionsAsGoldens)
{
    const QStringList one{u"lock_1.trc"_s};
    // The quote in the second file name has to survive being written into a string literal; the
    // golden texts fix how.
    const QStringList two{u"lock_1.trc"_s, u"O'Brien.trc"_s};
    const struct {
        QStringList files;
        LockStatsKind kind;
        bool showSystem;
        int version;
        QString golden;
    } cases[] = {
        {one, LockStatsKind::All, true, 13, u"lockstats-all-1-v13"_s},
        {two, LockStatsKind::All, true, 13, u"lockstats-all-2-v13"_s},
        {two, LockStatsKind::LockOnly, true, 13, u"lockstats-lock-2-v13"_s},
        {two, LockStatsKind::DeadlockOnly, true, 13, u"lockstats-deadlock-2-v13"_s},
        {one, LockStatsKind::All, false, 13, u"lockstats-all-1-nosys-v13"_s},
        {two, LockStatsKind::LockOnly, false, 9, u"lockstats-lock-2-nosys-v9"_s},
        {one, LockStatsKind::All, true, 8, u"lockstats-all-1-v8"_s},
        {one, LockStatsKind::All, false, 8, u"lockstats-all-1-nosys-v8"_s},
    };
    for (const auto& c : cases) {
        const QString sql = lockStatsSql(kFolder, c.files, c.kind, c.showSystem, c.version);
        EXPECT_TRUE(matchesGolden(sql, kDir, c.golden));
        // The union of the two parts of a file only when both kinds are counted.
        const qsizetype unions = sql.count(u" union all "_s);
        const qsizetype perFile = c.kind == LockStatsKind::All ? 2 : 1;
        // Two files with both kinds give four parts and so three unions. Two files with one kind
        // give one union, as does one file with both kinds. The count depends on the exact
        // lower-case text with its blanks.
        EXPECT_EQ(unions, c.files.size() * perFile - 1) << c.golden.toStdString();
        // Ten locks of 100 in total and one lock of 100 give 200 / 11 = 18, where the mean of the
        // two averages would be 55.
        EXPECT_TRUE(sql.contains(u"sum(TotalDuration) / sum(LockCount) Average"_s)) << "weighted by the counts";
        EXPECT_EQ(sql.contains(u"having IsSysObj = 0"_s), !c.showSystem);
        // The session's database cannot tell another database's objects from version 9 on.
        EXPECT_EQ(sql.contains(u"objectpropertyex"_s), c.showSystem || c.version < 9) << c.golden.toStdString();
    }
}

TEST(LockDetailSql, TwoFilesAsGoldens)
{
    const QStringList two{u"lock_1.trc"_s, u"lock_2.trc"_s};
    EXPECT_TRUE(matchesGolden(lockDetailSql(kFolder, two, 13), kDir, u"lockdetail-2-v13"_s));
    // Version 8 has no nvarchar(max), so the text is cut at 4000 characters, the longest nvarchar
    // it knows. Its object names are looked up without a database id.
    const QString v8 = lockDetailSql(kFolder, two, 8);
    EXPECT_TRUE(v8.contains(u"cast(TextData as nvarchar(4000)) as TextData"_s)) << v8.toStdString();
    EXPECT_TRUE(v8.contains(u",object_name(ObjectID) ObjectName"_s)) << v8.toStdString();
}

TEST(LockDetailNames, ADeadlockRowLooksForEveryDeadlockedObject)
{
    // The flag marks a deadlock row. Starting from the second row, the names of the flagged rows
    // are gathered in upper case; the placeholder in brackets is left out because it names no
    // object, and Stock because it is not flagged.
    const QList<LockStatsRowKey> rows{{u"Orders"_s, false}, {u"Orders"_s, true}, {u"(不明)"_s, true},
                                      {u"Items"_s, true},   {u"Stock"_s, false}};
    EXPECT_EQ(lockDetailNames(rows[1], rows), (QStringList{u"ORDERS"_s, u"ITEMS"_s}));
    // A row that is not a deadlock looks for its own name alone, whatever other rows are listed.
    EXPECT_EQ(lockDetailNames(rows[4], rows), QStringList{u"STOCK"_s});
}

TEST(LockDetailMatches, ObjectOrCommentFreeTextUpToTheSemicolon)
{
    // The names are given in upper case, the form lockDetailNames returns.
    const QStringList names{u"ORDERS"_s};
    // An object name has to be equal as a whole, while the statement text only has to contain the
    // name. OrdersArchive therefore fails as the object but matches inside a statement.
    const struct {
        const char* why;
        QString object, text;
        bool match;
    } cases[] = {
        {"the lock's object", u"orders"_s, QString(), true},
        {"an object is compared whole", u"OrdersArchive"_s, QString(), false},
        {"in the statement, case aside", QString(), u"update dbo.orders set a = 1"_s, true},
        {"inside a longer name", QString(), u"select * from OrdersArchive"_s, true},
        {"only in a comment", QString(), u"select 1 -- from Orders\r\nfrom t"_s, false},
        {"only after the semicolon", QString(), u"select 1 from t; select * from Orders"_s, false},
        {"neither", u"Items"_s, u"select 1"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lockDetailMatches(c.object, c.text, names), c.match) << c.why;

    // A name the text as read does not hold, but its comment-free form does.
    const LockDetailMatcher spaced({u"ORDER DETAILS"_s});
    EXPECT_TRUE(spaced.matches(QString(), u"select * from Order/* x */Details"_s)) << "a comment leaves a blank";
    EXPECT_FALSE(spaced.matches(QString(), u"select * from Orders"_s));
}

TEST(LockStatsTexts, MillisecondsAndTheStatementCopy)
{
    // The value is divided by 1000 and cut, not rounded: 999 gives 0, and 1,234,567 gives 1,234
    // rather than 1,235. Thousands are then grouped with commas.
    EXPECT_EQ(lockMillisecondsText(999), u"0"_s);
    EXPECT_EQ(lockMillisecondsText(1'234'567), u"1,234"_s);
    EXPECT_EQ(lockMillisecondsText(1'234'567'000), u"1,234,567"_s);
    // The copy takes the second list's text, which keeps its line breaks, and closes each
    // statement with go. The blank entry adds neither text nor a go of its own.
    EXPECT_EQ(lockSqlCopyText({u"select 1 from t"_s, u"  "_s, u"update t set a = 1"_s},
                              {u"select 1\r\nfrom t"_s, u"  "_s, u"update t set a = 1"_s}),
              u"select 1\r\nfrom t\r\ngo\r\nupdate t set a = 1\r\ngo\r\n"_s);
    EXPECT_EQ(lockSqlCopyText({u" "_s}, {u" "_s}), QString()) << "nothing to copy leaves the clipboard empty";
}

} // namespace flock_stats_sql_test
