/*
 * Tests how the reserved word list is loaded from and saved to the settings key RESERVE. The
 * fixture installs the load and save steps, after which LoadOptions and SaveOptions drive them and
 * the tests compare the global ReserveWordList with the store. Words are held as value names with
 * empty data, and names differing only in case share one value.
 */
#include "core/qvsub_reserve.h"

#include "core/qvsub_keywords.h"
#include "core/qvsub_settings_test.h"

#include <QSet>

#include <algorithm>

namespace qvsub_reserve_test {

using namespace Qt::StringLiterals;

namespace {

class ReserveStepTest : public SettingsUnitTest {
protected:
    void SetUp() override
    {
        // The base starts the unit and its store first. restart() does not install the steps
        // again, so a test that restarts relies on them staying set.
        SettingsUnitTest::SetUp();
        TqvOptionSteps steps;
        steps.LoadReserve = LoadReserveWords;
        steps.SaveReserve = SaveReserveWords;
        SetEditorOptionSteps(steps);
    }
    static bool sortedIgnoringCase(const QStringList& words)
    {
        // Words that differ only in case compare as equal here, so they may stand in either order.
        return std::is_sorted(words.begin(), words.end(), [](const QString& a, const QString& b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
    }
    static qsizetype distinctIgnoringCase(const QStringList& words)
    {
        QSet<QString> seen;
        for (const QString& w : words)
            seen.insert(w.toCaseFolded());
        return seen.size();
    }
};

TEST_F(ReserveStepTest, MissingOrEmptyKeyGivesTheBuiltInListSorted)
{
    for (const bool createEmptyKey : {false, true}) {
        SCOPED_TRACE(createEmptyKey ? "empty key" : "no key");
        if (createEmptyKey)
            store().createKey(key(u"RESERVE"_s));
        LoadOptions();
        ASSERT_EQ(ReserveWordList.size(), kSqlKeywordCount);
        EXPECT_TRUE(sortedIgnoringCase(ReserveWordList));
        QStringList builtIn;
        AddSQLKeywords(builtIn);
        // Compares with case but without order, which shows that sorting neither lost nor altered
        // a word.
        EXPECT_TRUE(std::is_permutation(builtIn.begin(), builtIn.end(), ReserveWordList.begin()));
    }
}

TEST_F(ReserveStepTest, SaveWritesOneEmptyValuePerDistinctWord)
{
    LoadOptions();
    // Without such a pair the distinct count could equal the list size and the test would prove
    // little.
    ASSERT_TRUE(ReserveWordList.contains(u"GROUPING"_s) && ReserveWordList.contains(u"grouping"_s));
    SaveOptions();
    const QStringList names = store().valueNames(key(u"RESERVE"_s));
    EXPECT_EQ(names.size(), distinctIgnoringCase(ReserveWordList));
    EXPECT_LT(names.size(), kSqlKeywordCount);   // the built-in list repeats some words
    for (const QString& n : {names.front(), names.back()})
        EXPECT_EQ(store().value(key(u"RESERVE"_s), n), SettingsValue(QString()));
}

TEST_F(ReserveStepTest, StoredWordsReplaceTheBuiltInListAndSurviveASave)
{
    store().setValue(key(u"RESERVE"_s), u"select"_s, QString());
    store().setValue(key(u"RESERVE"_s), u"MyWord"_s, QString());
    store().setValue(key(u"RESERVE"_s), u"ALTER"_s, u"data an older save left"_s);
    LoadOptions();
    EXPECT_EQ(ReserveWordList, (QStringList{u"ALTER"_s, u"MyWord"_s, u"select"_s}));
    SaveOptions();
    EXPECT_EQ(store().value(key(u"RESERVE"_s), u"ALTER"_s), SettingsValue(QString()));
    // The pair collapses into one stored value under the first spelling, so three words come back
    // as two after the restart.
    ReserveWordList = {u"GROUPING"_s, u"grouping"_s, u"zeta"_s};
    SaveOptions();
    restart();
    LoadOptions();
    EXPECT_EQ(ReserveWordList, (QStringList{u"GROUPING"_s, u"zeta"_s}));
}

} // namespace

} // namespace qvsub_reserve_test
