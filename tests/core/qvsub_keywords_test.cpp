/*
 * Pins down the SQL word list and the lookup built on it. The tests fill a fresh list through
 * AddSQLKeywords, then check its length, section borders and repeats by exact position and count,
 * so adding, dropping or moving a word means updating these numbers. The last test feeds the same
 * list back through IsSqlKeyword, which ties the lookup to the list.
 */
#include "core/qvsub_keywords.h"

#include "support/qvtest.h"

#include <QSet>

namespace qvsub_keywords_test {

using namespace Qt::StringLiterals;

TEST(AddSQLKeywords, AppendsTheWholeListInOrder)
{
    QStringList list;
    AddSQLKeywords(list);
    ASSERT_EQ(list.size(), 1334);
    EXPECT_EQ(list.first(), u"ABSOLUTE"_s);
    EXPECT_EQ(list.last(), u"sp_helparticlecolumns"_s);
    // The borders give 417 reserved words (0 to 416), 262 functions (417 to 678) and 655
    // procedures (679 to 1333), together 1334.
    EXPECT_EQ(list.at(416), u"ZONE"_s);                 // end of the reserved words
    EXPECT_EQ(list.at(417), u"AVG"_s);                  // start of the functions
    EXPECT_EQ(list.at(679), u"sp_column_privileges"_s); // start of the procedures
    for (const QString& w : {u"NEXTVALUEFOR"_s, u"SETDATEFIRST"_s, u"ABSDEGREES"_s, u"$PARTITION"_s,
                             u"END-EXEC"_s, u"UPDATE()"_s, u"EncryptByKey"_s, u"Key_ID"_s,
                             u"sys.sp_cdc_add_job"_s, u"core.sp_create_snapshot"_s})
        EXPECT_TRUE(list.contains(w)) << w.toStdString();

    QStringList appended{u"mine"_s};
    AddSQLKeywords(appended);
    ASSERT_EQ(appended.size(), 1335);
    EXPECT_EQ(appended.first(), u"mine"_s);
    // Entries already in the list stay in front, and the words follow in their usual order.
    EXPECT_EQ(appended.mid(1), list);
    EXPECT_EQ(SqlKeywordList(), list);
}

TEST(AddSQLKeywords, KeepsTheRepeatedWords)
{
    QStringList list;
    AddSQLKeywords(list);
    const QStringList twice = {
        u"AVG"_s, u"BIT_LENGTH"_s, u"CAST"_s, u"CHAR"_s, u"CONVERT"_s, u"DAY"_s, u"LOWER"_s,
        u"MIN"_s, u"NCHAR"_s, u"OCTET_LENGTH"_s, u"OPENROWSET"_s, u"RIGHT"_s, u"SUBSTRING"_s,
        u"@@DATEFIRST"_s, u"@@LANGUAGE"_s, u"CONCAT"_s, u"@@PACK_RECEIVED"_s, u"sp_helplanguage"_s,
        u"sp_serveroption"_s, u"sp_droplinkedsrvlogin"_s, u"sp_dropserver"_s};
    for (const QString& w : twice)
        EXPECT_EQ(list.count(w), 2) << w.toStdString();
    EXPECT_EQ(list.count(u"GROUPING"_s), 1);
    EXPECT_EQ(list.count(u"grouping"_s), 1);

    QSet<QString> exact(list.begin(), list.end());
    // Each of the 21 words above occurs twice, so a set loses 21 entries: 1313 remain.
    EXPECT_EQ(exact.size(), 1334 - 21);
    QSet<QString> folded;
    for (const QString& w : list)
        folded.insert(w.toUpper());
    // One less than the 1313 exact spellings, because GROUPING and grouping fold together.
    EXPECT_EQ(folded.size(), 1312);

    QStringList sorted = list;
    sorted.sort(Qt::CaseInsensitive);
    const qsizetype at = sorted.indexOf(u"GROUPING"_s);
    ASSERT_GE(at, 0);
    // The sort treats both spellings as equal, so either may come first. value() returns an empty
    // string when an index such as at - 1 falls outside the list.
    EXPECT_TRUE(sorted.value(at - 1) == u"grouping"_s || sorted.value(at + 1) == u"grouping"_s);
}

TEST(IsSqlKeyword, IgnoresCaseAndAnswersOnlyListWords)
{
    QStringList list;
    AddSQLKeywords(list);
    for (const QString& w : list) {
        EXPECT_TRUE(IsSqlKeyword(w)) << w.toStdString();
        EXPECT_TRUE(IsSqlKeyword(w.toLower())) << w.toStdString();
    }
    for (const QString& w : {u"select"_s, u"Select"_s, u"sp_WHO"_s, u"@@version"_s})
        EXPECT_TRUE(IsSqlKeyword(w)) << w.toStdString();
    // Only whole words match: a prefix, an added letter, brackets, a trailing space or full-width
    // letters all fail.
    for (const QString& w : {QString(), u"T1"_s, u"SELECTX"_s, u"SELEC"_s, u"[SELECT]"_s,
                             u"ＳＥＬＥＣＴ"_s, u"sp_"_s, u"ABSOLUTE "_s})
        EXPECT_FALSE(IsSqlKeyword(w)) << w.toStdString();
}

} // namespace qvsub_keywords_test
