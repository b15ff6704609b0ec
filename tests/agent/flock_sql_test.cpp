// The lock monitor's statement per server version, its code texts and its row texts.
#include "agent/flock_sql.h"

#include "support/objecttest.h"
#include "support/qvtest.h"

namespace flock_sql_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

} // namespace

TEST(LockListSql, VersionsAndTheDatabaseConditionAsGoldens)
{
    // Versions 8 and 13 stand for the two forms of the statement, each with and without the
    // condition on the database.
    const struct {
        int version;
        bool filtered;
        QString golden;
    } cases[] = {
        {8, false, u"lock-v8-all"_s},
        {8, true, u"lock-v8-db"_s},
        {13, false, u"lock-v13-all"_s},
        {13, true, u"lock-v13-db"_s},
    };
    for (const auto& c : cases) {
        const QString sql = lockListSql(c.version, c.filtered);
        // The search for sum( covers the whole statement, so a sum added for any other column
        // would fail here as well.
        EXPECT_TRUE(matchesGolden(sql, kDir, c.golden));
        // A process's wait is not multiplied by the number of its lock records.
        EXPECT_TRUE(sql.contains(u"max(p.waittime)"_s) && !sql.contains(u"sum("_s)) << sql.toStdString();
        // From version 9 an object is named in the lock's own database.
        EXPECT_EQ(sql.contains(u"object_name(l.rsc_objid, l.rsc_dbid)"_s), c.version >= 9) << sql.toStdString();
        // The placeholder is there only in the filtered form, so a caller has a value to bind just
        // in that case.
        EXPECT_EQ(sql.contains(u":DATABASE"_s), c.filtered) << sql.toStdString();
    }
}

TEST(LockCodeTexts, KnownCodesAndTheNumberOfAnyOther)
{
    // Code 1 has a text of its own, which is empty. Codes on either side of the named ones, here
    // 0, 11 and -1, come out as their number.
    const struct {
        int code;
        QString text;
    } types[] = {{1, QString()}, {2, u"DB"_s}, {5, u"TABLE"_s}, {7, u"KEY"_s}, {10, u"APPLICATION"_s},
                 {0, u"0"_s},    {11, u"11"_s}, {-1, u"-1"_s}};
    for (const auto& t : types)
        EXPECT_EQ(lockResourceTypeText(t.code), t.text) << t.code;

    // Here 0 is the code with the empty text, whereas as a resource type it shows as a number. The
    // named modes end at 21, so 22 is the first shown as its number. The half-width katakana has
    // to match exactly.
    const struct {
        int code;
        QString text;
    } modes[] = {{0, QString()},          {1, u"ｽｷｰﾏ安定度"_s},    {3, u"共有"_s},   {5, u"排他"_s},
                 {6, u"共有ｲﾝﾃﾝﾄ"_s},     {8, u"排他ｲﾝﾃﾝﾄ"_s},     {11, u"更新排他ｲﾝﾃﾝﾄ"_s}, {12, u"BU"_s},
                 {21, u"X_X"_s},          {22, u"22"_s},           {99, u"99"_s}};
    for (const auto& m : modes)
        EXPECT_EQ(lockRequestModeText(m.code), m.text) << m.code;
}

TEST(LockRowTexts, ZeroBlockerAndWaitShowNothing)
{
    LockRowValues v;
    v.spid = 57;
    v.login = u"sa"_s;
    v.database = u"Sales"_s;
    v.rscType = 5;
    v.reqMode = 8;
    LockRowTexts row = lockRowTexts(v);
    // The process id is padded on the left to eight characters, six blanks before 57, so that
    // captions compared as text sort in numeric order.
    EXPECT_EQ(row.caption, u"      57"_s);
    EXPECT_EQ(row.subItems, (QStringList{u"sa"_s, u"Sales"_s, QString(), QString(), QString(), u"TABLE"_s,
                                         u"排他ｲﾝﾃﾝﾄ"_s, QString(), QString()}));
    v.blocked = 60;
    v.waitTime = 1500;
    row = lockRowTexts(v);
    // Blocker and wait are the last two of the nine sub-items; both were empty above while their
    // values were 0.
    EXPECT_EQ(row.subItems.value(7), u"60"_s);
    EXPECT_EQ(row.subItems.value(8), u"1500"_s);
}

TEST(LockRowTexts, CellsOfManyRecordsAsEachRowAlone)
{
    // Records as the statement gives them (numbers as text, NULL as empty), read cell by cell
    // when the list paints or sorts them, come out as lockRowTexts makes each row alone.
    const LockRowValues values[] = {
        {57, u"sa"_s, u"WS01"_s, u"app"_s, u"Orders"_s, u"Sales"_s, 5, 8, 0, 0},
        {57, u"sa"_s, u"WS01"_s, u"app"_s, u"Order"_s, u"Sales"_s, 7, 3, 60, 1500},
        {58, QString(), QString(), QString(), u"Orders"_s, u"master"_s, 99, 22, 0, 0},
    };
    RowStore store;
    // Eleven cells make a row, which is the number the inner loop appends before each endRow.
    store.reset(11);
    for (const LockRowValues& v : values) {
        // The cells follow the statement's columns, not the list's: the database comes last here
        // but second among the sub-items, and the SELECT cell appears in no list column. A wait of
        // 0 is stored as empty and a blocker of 0 as the text 0, yet both have to show nothing.
        for (const QString& cell :
             {QString::number(v.spid), v.login, v.host, v.program, u"SELECT"_s, v.object, QString::number(v.rscType),
              QString::number(v.reqMode), QString::number(v.blocked),
              v.waitTime ? QString::number(v.waitTime) : QString(), v.database})
            store.appendCell(cell);
        store.endRow();
    }
    for (int r = 0; r < 3; ++r) {
        const LockRowTexts alone = lockRowTexts(values[r]);
        EXPECT_EQ(lockCellText(store, r, 0), alone.caption);
        // List column 0 is the caption, so column c matches sub-item c - 1.
        for (int c = 1; c <= 9; ++c)
            EXPECT_EQ(lockCellText(store, r, c), alone.subItems.value(c - 1)) << r << ' ' << c;
    }
    QStringList third;
    for (int c = 1; c <= 9; ++c)
        third << lockCellText(store, 2, c);
    // Spelled out because the loop above only compares two functions with each other, and a
    // mistake they shared would pass it.
    EXPECT_EQ(third, (QStringList{QString(), u"master"_s, QString(), QString(), u"Orders"_s, u"99"_s, u"22"_s,
                                  QString(), QString()}));
}

} // namespace flock_sql_test
