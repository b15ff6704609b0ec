// The trial run's statements: the copy's name within SQL Server's 128 characters, the copy made
// without rows, the update mode's copied rows, and the Azure copy script.
#include "datatools/fdatagen_trial_build.h"
#include "support/qvtest.h"

namespace fdatagen_trial_build_test {

using namespace Qt::StringLiterals;

// The fixed parts take 18 characters, 8 for the prefix and 10 for the digits, so a table name over
// 110 characters has to be cut. The cut falls in the table part, which leaves both ends of the
// name intact.
TEST(DataGenTrial, TheCopyNameKeepsItsTimeDigitsWithin128Characters)
{
    // The digits are month, day, hour, minute and second, two each and without the year: 15
    // December 23:04:05 gives 1215230405.
    const QDateTime now(QDate(2026, 12, 15), QTime(23, 4, 5));
    EXPECT_EQ(DataGenCopyName(u"items"_s, now), u"datagen_items1215230405"_s);
    // Each length is past the limit once the fixed parts are added: 115 would make 133.
    for (const int length : {115, 120, 128}) {
        SCOPED_TRACE(length);
        const QString name = DataGenCopyName(QString(length, u't'), now);
        EXPECT_LE(name.size(), 128);
        EXPECT_TRUE(name.endsWith(u"1215230405"_s)) << "the time digits stay whole";
        EXPECT_TRUE(name.startsWith(u"datagen_ttt"_s));
    }
    // The third argument adds a numbered ending after the digits. It must survive the cut too, so
    // with _2 only 108 characters are left for the table part.
    const QString taken = DataGenCopyName(QString(128, u't'), now, 2);
    EXPECT_LE(taken.size(), 128);
    EXPECT_TRUE(taken.endsWith(u"1215230405_2"_s));
    EXPECT_EQ(DataGenCopyName(u"items"_s, now, 3), u"datagen_items1215230405_3"_s);
}

TEST(DataGenTrial, StatementsOnTheCopy)
{
    // The dot and the space stay inside the brackets, so each name is still read as one
    // identifier.
    EXPECT_EQ(DataGenCopyCreateSql(u"use [Sales]\r\n"_s, u"my.schema"_s, u"a b"_s, u"datagen_a b1"_s),
              u"use [Sales]\r\nselect top (0) * into [my.schema].[datagen_a b1] from [my.schema].[a b]"_s);
    // The name stands inside a string literal here, so its apostrophe is doubled.
    EXPECT_EQ(DataGenCopyExistsSql(u"dbo"_s, u"it's"_s),
              u"select case when object_id(N'[dbo].[it''s]') is null then 0 else 1 end"_s);
    // With the flag on, the insert runs between the two identity_insert settings. SQL Server also
    // demands a column list for such an insert.
    EXPECT_EQ(DataGenCopyRowsSql(u"dbo"_s, u"t"_s, u"c"_s, {u"id"_s, u"name"_s}, true),
              (QStringList{u"set identity_insert [dbo].[c] on"_s,
                           u"insert into [dbo].[c] ([id], [name]) select top (100) [id], [name] from [dbo].[t]"_s,
                           u"set identity_insert [dbo].[c] off"_s}));
    EXPECT_EQ(DataGenCopyRowsSql(u"dbo"_s, u"t"_s, u"c"_s, {u"a"_s}, false).size(), 1);
    // A closing bracket within a name is doubled, otherwise it would end the identifier early.
    EXPECT_EQ(DataGenTrialKeySql({u"k1"_s, u"k]2"_s}, u"dbo"_s, u"c"_s, u"k1 > 5"_s),
              u"select [k1], [k]]2] from [dbo].[c]\r\n where k1 > 5"_s);
    // A condition of nothing but white space counts as none, so no where is added.
    EXPECT_EQ(DataGenTrialKeySql({u"k1"_s}, u"dbo"_s, u"c"_s, u" \r\n"_s), u"select [k1] from [dbo].[c]"_s);
    EXPECT_EQ(DataGenDropCopySql(u"use [Sales]\r\n"_s, u"dbo"_s, u"c"_s), u"use [Sales]\r\ndrop table [dbo].[c]"_s);
}

TEST(DataGenTrial, TheAzureCopyScript)
{
    QList<DataGenCopyColumn> cols;
    DataGenCopyColumn id{u"id"_s, u"int"_s, 4, 10, 0, false, true, 1, 1, {}};
    // The length is in bytes and nvarchar takes two per character, so 100 becomes nvarchar(50);
    // char below keeps its 3.
    DataGenCopyColumn name{u"name"_s, u"nvarchar"_s, 100, 0, 0, true, false, 0, 0, {}};
    // A length of -1 stands for max and must not be halved.
    DataGenCopyColumn note{u"note"_s, u"nvarchar"_s, -1, 0, 0, true, false, 0, 0, {}};
    // Decimal is written from precision and scale, 10 and 2; the storage length 9 is not used.
    DataGenCopyColumn price{u"price"_s, u"decimal"_s, 9, 10, 2, false, false, 0, 0, u"((0))"_s};
    // With its brackets this name is 33 characters, wider than the padding, and must still be
    // parted from its type by a space.
    DataGenCopyColumn longName{QString(31, u'x'), u"char"_s, 3, 0, 0, true, false, 0, 0, {}};
    cols << id << name << note << price << longName;
    // The flag marks an included column: name is left out of the index key, which holds id alone.
    const auto script = DataGenCopyTableScript(u"dbo"_s, u"datagen_t1"_s, cols,
                                               {{u"id"_s, false}, {u"name"_s, true}});
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(script->join(u'\n'), u"CREATE TABLE [dbo].[datagen_t1]\n"
                                    u"(\n"
                                    u"    [id]                           int NOT NULL IDENTITY(1, 1),\n"
                                    u"    [name]                         nvarchar(50) NULL,\n"
                                    u"    [note]                         nvarchar(max) NULL,\n"
                                    u"    [price]                        decimal(10,2) NOT NULL DEFAULT ((0)),\n"
                                    u"    [xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx] char(3) NULL\n"
                                    u")\n"
                                    u"go\n"
                                    u"CREATE CLUSTERED INDEX [IX_datagen_t1] ON [dbo].[datagen_t1]([id])\n"
                                    u"go"_s);
    EXPECT_FALSE(DataGenCopyTableScript(u"dbo"_s, u"c"_s, cols, {}).has_value()) << "no clustered index, no copy";
    EXPECT_TRUE(DataGenCopyColumnsSql(u"my.schema"_s, u"a]b"_s).contains(u"object_id(N'[my.schema].[a]]b]')"_s));
}

} // namespace fdatagen_trial_build_test
