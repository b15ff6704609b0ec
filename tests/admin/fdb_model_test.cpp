// The database window's fixed tables: compatibility levels by server version and the option
// rows of servers from version 9 with their rules.
#include "admin/fdb_model.h"

#include <gtest/gtest.h>

namespace fdb_model_test {

using namespace Qt::StringLiterals;

// Each version offers a run of levels, and the last one, the newest, is selected. Version 13 has
// 100, 110, 120 and 130: four entries, index 3.
TEST(DatabaseCompat, EntriesByTheReportedVersion)
{
    struct Case {
        int version;
        int first;   // level of the first entry
        int count;
        QString selected;
    };
    // Versions 17 and 99 are not in the table. They get all ten levels, from 70 to 160, so an
    // unknown server still has its choices.
    const Case cases[] = {
        {8, 70, 2, u"SQL Server 2000 (80)"_s},    {9, 70, 3, u"SQL Server 2005 (90)"_s},
        {10, 80, 3, u"SQL Server 2008 (100)"_s},  {11, 90, 3, u"SQL Server 2012 (110)"_s},
        {12, 100, 3, u"SQL Server 2014 (120)"_s}, {13, 100, 4, u"SQL Server 2016 (130)"_s},
        {14, 100, 5, u"SQL Server 2017 (140)"_s}, {15, 100, 6, u"SQL Server 2019 (150)"_s},
        {16, 100, 7, u"SQL Server 2022 (160)"_s}, {99, 70, 10, u"SQL Server 2022 (160)"_s},
        {17, 70, 10, u"SQL Server 2022 (160)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const CompatChoice choice = CompatibilityEntries(c.version);
        ASSERT_EQ(choice.entries.size(), c.count);
        EXPECT_EQ(compatLevel(choice.entries, 0), c.first);
        EXPECT_EQ(choice.entries.value(choice.index), c.selected);
        EXPECT_EQ(choice.index, c.count - 1);
    }
    // The flag outweighs the number: 12 without it gives 100 to 120, with it the same list as
    // version 13.
    EXPECT_EQ(CompatibilityEntries(12, true).entries, CompatibilityEntries(13).entries) << "Azure offers 100 to 130";
}

// selectCompatLevel moves the index to the level a database really has, and adds an entry when the
// table lacks it. compatLevel is the way back from an entry to its number, and both must agree for
// a level to survive a load and a save.
TEST(DatabaseCompat, ALevelSelectsItsOwnEntry)
{
    CompatChoice v13 = CompatibilityEntries(13);
    selectCompatLevel(v13, 120);
    EXPECT_EQ(v13.entries.value(v13.index), u"SQL Server 2014 (120)"_s);
    EXPECT_EQ(compatLevel(v13.entries, v13.index), 120);

    CompatChoice v8 = CompatibilityEntries(8);
    selectCompatLevel(v8, 70);
    EXPECT_EQ(v8.entries.value(v8.index), u"SQL Server 7.0 (70)"_s);

    CompatChoice old = CompatibilityEntries(13);
    selectCompatLevel(old, 65);
    // Version 13 has four entries, so the fifth is the one added for level 65.
    EXPECT_EQ(old.entries.size(), 5);
    EXPECT_EQ(old.entries.value(old.index), u"(65)"_s) << "not entry 0, which would write level 100";
    EXPECT_EQ(compatLevel(old.entries, old.index), 65);

    // The same rule at the upper end: 150 is above the 130 where version 13 stops, and must come
    // back as 150.
    CompatChoice newer = CompatibilityEntries(13);
    selectCompatLevel(newer, 150);
    EXPECT_EQ(compatLevel(newer.entries, newer.index), 150) << "a level above the table was written back as 70";
    // An index outside the list gives 0, which is no level, and not that of some neighbouring
    // entry.
    EXPECT_EQ(compatLevel(newer.entries, 99), 0);
}

// Later versions have more rows, and each list opens with a category, marked by ■. The first label
// differs because the newer categories are put in front.
TEST(DatabaseOptionRows, RowsByVersionStartWithTheirFirstCategory)
{
    struct Case {
        int version;
        qsizetype count;
        QString first;
    };
    const Case cases[] = {
        {9, 29, u"■カーソル"_s}, {10, 35, u"■Service Broker"_s}, {11, 47, u"■File Stream"_s}, {13, 47, u"■File Stream"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QList<DatabaseOptionRow> rows = newOptionRows(c.version);
        ASSERT_EQ(rows.size(), c.count);
        EXPECT_EQ(rows.first().label, c.first);
    }
    // Version 8 has no option rows; its options are kept as flags.
    EXPECT_TRUE(newOptionRows(8).isEmpty());

    const QList<DatabaseOptionRow> v11 = newOptionRows(11);
    // A missing row gives "<absent>", so a misspelt or removed label cannot pass for a row whose
    // value is empty, as the category at the end has.
    const auto value = [&](const QString& label) {
        for (const DatabaseOptionRow& row : v11)
            if (row.label == label)
                return row.value;
        return u"<absent>"_s;
    };
    EXPECT_EQ(value(u"2桁表記の年の基準になる年"_s), u"2049"_s);
    EXPECT_EQ(value(u"既定のフルテキスト言語のLCID"_s), u"1041"_s);
    EXPECT_EQ(value(u"既定の言語"_s), u"Japanese"_s);
    EXPECT_EQ(value(u"ターゲットの復旧時間(秒)"_s), u"1"_s);
    EXPECT_EQ(value(u"ページ確認"_s), u"CHECKSUM"_s);
    EXPECT_EQ(value(u"■その他"_s), QString());
}

// Editing and painting are separate rules. The last argument of both functions is the containment
// index, 0 for none and 1 for partial. The second argument of optionPainted is the column, with
// the label in 0 and the value in 1.
TEST(DatabaseOptionRows, WhatCanBeEditedAndWhatIsPainted)
{
    const QString chaining = u"複数データベースの組合せ所有権有効"_s;
    // Ownership chaining is fixed for these three system databases, even with partial containment,
    // and can be edited for others.
    for (const QString& system : {u"master"_s, u"model"_s, u"tempdb"_s})
        EXPECT_FALSE(optionEditable(chaining, system, 1)) << system.toStdString();
    EXPECT_TRUE(optionEditable(chaining, u"Sales"_s, 0));
    EXPECT_TRUE(optionEditable(chaining, u"Master"_s, 0)) << "the names compare exactly";
    // These rows can be read but not changed, and yet they are not painted. Read-only alone does
    // not lead to the special look.
    for (const QString& fixed : {u"Service Broker識別子"_s, u"VarDecimalストレージ形式有効"_s, u"信頼可能"_s, u"データベース状態"_s}) {
        EXPECT_FALSE(optionEditable(fixed, u"Sales"_s, 1)) << fixed.toStdString();
        EXPECT_FALSE(optionPainted(fixed, 1, u"OFF"_s, 0));
    }
    EXPECT_FALSE(optionEditable(u"■自動"_s, u"Sales"_s, 1));

    // This option means something only in a contained database. With index 0 it is locked and
    // painted in both columns, with index 1 it is editable and plain.
    const QString year = u"2桁表記の年の基準になる年"_s;
    EXPECT_FALSE(optionEditable(year, u"Sales"_s, 0));
    EXPECT_TRUE(optionEditable(year, u"Sales"_s, 1));
    EXPECT_TRUE(optionPainted(year, 0, year, 0));
    EXPECT_TRUE(optionPainted(year, 1, u"2049"_s, 0)) << "painted although it holds a value";
    EXPECT_FALSE(optionPainted(year, 1, u"2049"_s, 1));

    EXPECT_TRUE(optionPainted(u"■状態"_s, 0, u"■状態"_s, 1));
    EXPECT_TRUE(optionPainted(u"■状態"_s, 1, QString(), 1)) << "a category's empty value cell";
    // An ordinary option with an empty value stays plain, so it is the category label or the empty
    // category cell that counts, not emptiness by itself.
    EXPECT_FALSE(optionPainted(u"自動圧縮"_s, 1, QString(), 1));
}

// A row is either typed into or picked from a list. The plain text rows give an empty list even
// when languages are passed in.
TEST(DatabaseOptionRows, PickListsAndPlainTextRows)
{
    for (const QString& text :
         {u"FILESTREAM ディレクトリ名"_s, u"2桁表記の年の基準になる年"_s, u"既定のフルテキスト言語のLCID"_s, u"ターゲットの復旧時間(秒)"_s}) {
        EXPECT_TRUE(optionPlainText(text)) << text.toStdString();
        EXPECT_TRUE(optionPickList(text, {u"English"_s}).isEmpty());
    }
    EXPECT_FALSE(optionPlainText(u"ページ確認"_s));
    // The languages passed in are used for this row alone, in the order given.
    EXPECT_EQ(optionPickList(u"既定の言語"_s, {u"English"_s, u"Japanese"_s}), (QStringList{u"English"_s, u"Japanese"_s}));
    EXPECT_EQ(optionPickList(u"アクセスの制限"_s, {}), (QStringList{u"MULTI_USER"_s, u"SINGLE_USER"_s, u"RESTRICTED_USER"_s}));
    EXPECT_EQ(optionPickList(u"FILESTREAM 非トランザクションアクセス"_s, {}), (QStringList{u"OFF"_s, u"READ_ONLY"_s, u"FULL"_s}));
    // The ON and OFF pair, for a switch that has no list of its own.
    EXPECT_EQ(optionPickList(u"自動圧縮"_s, {}), (QStringList{u"ON"_s, u"OFF"_s}));
}


// Size and edition limit each other, so the value the user did not touch gives way. The members
// are indexes: size 0 is 1GB, 1 is 5GB, 2 is 10GB and 6 is 50GB; edition 0 is Web and 1 is
// Business.
TEST(DatabaseAzureTier, SizeAndEditionStayCompatible)
{
    struct Case {
        const char* why;
        AzureTier before;
        // Tells which of the two was just changed. For {1, 1}, 5GB with Business, true keeps the
        // size and gives {1, 0}, while false keeps the edition and gives {2, 1}.
        bool sizeChosen;
        AzureTier after;
    };
    const Case cases[] = {
        {"5GB with Business goes to Web", {1, 1}, true, {1, 0}},
        {"1GB with Business goes to Web", {0, 1}, true, {0, 0}},
        {"10GB with Web goes to Business", {2, 0}, true, {2, 1}},
        {"50GB with Business stays", {6, 1}, true, {6, 1}},
        {"Business below 10GB takes 10GB", {1, 1}, false, {2, 1}},
        {"Web above 5GB takes 1GB", {4, 0}, false, {0, 0}},
        {"Web at 5GB stays", {1, 0}, false, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Applies the rule once, as the window does after one change; a pair that already fits,
        // such as {6, 1}, has to come back unchanged.
        EXPECT_EQ(coupleAzureTier(c.before, c.sizeChosen), c.after);
    }
}

} // namespace fdb_model_test
