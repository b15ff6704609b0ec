// The comparison run without widgets: pairing of the two sides' keys, the forced script
// options, and the rows a run writes from the scripts it is given.
#include "operations/fcomp_model.h"
#include "operations/fcomp_sql.h"

#include <gtest/gtest.h>

namespace fcomp_model_test {

using namespace Qt::StringLiterals;

namespace {

// Lets a test spell out just the key fields it cares about. The name comes first here, while the
// braces follow CompareKey's own order of schema, name, type, parent. The four are all strings, so
// a swapped pair would still compile and quietly change what pairs with what.
CompareKey key(const QString& name, const QString& type = u"U"_s, const QString& schema = u"dbo"_s,
               const QString& parent = QString())
{
    return {schema, name, type, parent};
}

using Pairs = std::vector<std::pair<int, int>>;
using Positions = std::vector<int>;

// One row of the pairing table. A pair holds an index into side1 and then one into side2, and
// only1 and only2 hold the indexes left without a partner. They are compared as vectors, so their
// order is part of the expectation.
struct PairCase {
    const char* why;
    std::vector<CompareKey> side1;
    std::vector<CompareKey> side2;
    Pairs pairs;
    Positions only1;
    Positions only2;
};

// Side 1 is walked from its last key. In the first case D at 3 finds D at 2, C finds nothing and B
// at 1 finds B at 0, giving {3,2} and {1,0}. The leftovers follow, also last first: 2 and 0 on
// side 1, 3 and 1 on side 2.
TEST(PairObjects, PairsInReverseSide1OrderThenTheLeftovers)
{
    // The two schema names built from this share their first 40 characters and differ in the 41st.
    // A key cut off at 40 would make both side 1 tables equal to the one on side 2.
    const QString long40 = QString(40, u's');
    const PairCase cases[] = {
        {"pairs from side 1's last key, then side 1's and side 2's leftovers, last first",
         {key(u"A"_s), key(u"B"_s), key(u"C"_s), key(u"D"_s)},
         {key(u"B"_s), key(u"X"_s), key(u"D"_s), key(u"Y"_s)},
         {{3, 2}, {1, 0}},
         {2, 0},
         {3, 1}},
        {"case folding pairs Customer with CUSTOMER", {key(u"Customer"_s)}, {key(u"CUSTOMER"_s)}, {{0, 0}}, {}, {}},
        {"a scalar function against a table function stays apart",
         {key(u"f"_s, u"FN"_s)},
         {key(u"f"_s, u"TF"_s)},
         {},
         {0},
         {0}},
        {"equal keys on one side pair one by one in query order",
         {key(u"t"_s), key(u"t"_s)},
         {key(u"t"_s), key(u"t"_s), key(u"t"_s)},
         {{1, 0}, {0, 1}},
         {},
         {2}},
        {"an index pairs only with the index of the same table",
         {key(u"ix"_s, u"IX"_s, u"dbo"_s, u"T1"_s), key(u"ix"_s, u"IX"_s, u"dbo"_s, u"T2"_s)},
         {key(u"ix"_s, u"IX"_s, u"dbo"_s, u"T2"_s)},
         {{1, 0}},
         {0},
         {}},
        {"schema names of 40 characters are whole keys",
         {key(u"t"_s, u"U"_s, long40), key(u"t"_s, u"U"_s, long40 + u"x"_s)},
         {key(u"t"_s, u"U"_s, long40 + u"x"_s)},
         {{1, 0}},
         {0},
         {}},
    };
    for (const PairCase& c : cases) {
        // Puts the case's description into a failure message, since the table's rows share the
        // same three checks.
        SCOPED_TRACE(c.why);
        const ComparePlan plan = pairObjects(c.side1, c.side2);
        EXPECT_EQ(plan.pairs, c.pairs);
        EXPECT_EQ(plan.only1, c.only1);
        EXPECT_EQ(plan.only2, c.only2);
    }
}

// Index and Insert are switched off for any comparison checked here. Database and Owner keep the
// user's values of 1 and 0 when both flags are false, and become 3 when both are true.
TEST(CompareScriptEnv, ForcesOnlyWhatTwoPlacesNeed)
{
    ScriptEnv env;
    env.script.Database = 1;
    env.script.Owner = 0;
    env.script.Index = true;
    env.script.Insert = true;
    const ScriptEnv same = compareScriptEnv(env, false, false);
    EXPECT_EQ(same.script.Database, 1);
    EXPECT_EQ(same.script.Owner, 0);
    EXPECT_FALSE(same.script.Index);
    EXPECT_FALSE(same.script.Insert);
    const ScriptEnv apart = compareScriptEnv(env, true, true);
    EXPECT_EQ(apart.script.Database, 3);
    EXPECT_EQ(apart.script.Owner, 3);
}

// The all-schemas entry is tried on either side, because one named schema is not enough for a true
// answer.
TEST(TwoSpecificSchemas, NeedTwoDifferentNamedSchemas)
{
    EXPECT_TRUE(twoSpecificSchemas(u"dbo"_s, u"sales"_s));
    EXPECT_FALSE(twoSpecificSchemas(u"dbo"_s, u"dbo"_s));
    EXPECT_FALSE(twoSpecificSchemas(AllSchemasText(), u"dbo"_s));
    EXPECT_FALSE(twoSpecificSchemas(u"dbo"_s, AllSchemasText()));
}

// A script per side and name, recording every request.
struct FakeScripts {
    // Neither schema nor parent is part of this key, so indexes of the same name on different
    // tables get the same script.
    QHash<QString, CompareScript> bySideAndName;   // "1:name"
    // Kept in call order, which is how the tests check which side is scripted first.
    std::vector<CompareScriptRequest> asked;
    CompareScript operator()(const CompareScriptRequest& r)
    {
        asked.push_back(r);
        // A name with no entry succeeds with the text "same" on both sides, so pairs compare as
        // equal unless a test says otherwise. The fields are success, text and error message.
        return bySideAndName.value(QString::number(r.side) + u':' + r.name, CompareScript{true, u"same"_s, {}});
    }
};

// The rows of all blocks joined in delivery order, with the number of deliveries kept apart so
// that a test can check the batching.
struct RunOutcome {
    std::vector<CompareRow> rows;
    int blocks = 0;
    CompareRunResult result;
};

// Runs one comparison and gathers what it delivers. Without a third argument an empty function is
// passed on, so runComparison has to take an empty one as "cannot be cancelled".
RunOutcome run(const CompareRunInput& in, FakeScripts& scripts, std::function<bool()> cancelled = {})
{
    RunOutcome out;
    // std::ref keeps the recording in the caller's FakeScripts. Passed by value, the requests
    // would land in a copy and scripts.asked would stay empty.
    out.result = runComparison(in, std::ref(scripts), cancelled, [&out](std::vector<CompareRow>&& block) {
        ++out.blocks;
        for (CompareRow& r : block)
            out.rows.push_back(std::move(r));
    });
    return out;
}

QStringList results(const std::vector<CompareRow>& rows)
{
    QStringList out;
    for (const CompareRow& r : rows)
        out << r.name + u'=' + r.result;
    return out;
}

// Pairs come out in reverse side 1 order, so "blank" at index 1 precedes "same" at index 0, and
// the one-sided objects of side 1 and then side 2 follow.
TEST(RunComparison, ComparesExactTextsAndListsOneSidedObjects)
{
    CompareRunInput in;
    in.side1 = {u"A"_s, AllSchemasText()};
    in.side2 = {u"B"_s, AllSchemasText()};
    in.keys1 = {key(u"same"_s), key(u"blank"_s), key(u"only1"_s, u"V"_s)};
    in.keys2 = {key(u"blank"_s), key(u"same"_s), key(u"only2"_s, u"P"_s)};
    FakeScripts scripts;
    // The two texts differ by a single trailing space, which is enough for a mismatch: nothing is
    // trimmed before comparing.
    scripts.bySideAndName.insert(u"1:blank"_s, {true, u"CREATE VIEW v AS SELECT 1"_s, {}});
    scripts.bySideAndName.insert(u"2:blank"_s, {true, u"CREATE VIEW v AS SELECT 1 "_s, {}});
    const RunOutcome r = run(in, scripts);
    EXPECT_EQ(results(r.rows), (QStringList{u"blank=内容不一致"_s, u"same=内容一致"_s, u"only1=比較先１にのみ存在"_s,
                                            u"only2=比較先２にのみ存在"_s}));
    // Side 2 is scripted before side 1, each in its own database.
    ASSERT_EQ(scripts.asked.size(), 4u);
    // Two pairs with two sides each make four requests. The one-sided objects are listed without
    // being scripted.
    EXPECT_EQ(scripts.asked[0].side, 2);
    EXPECT_EQ(scripts.asked[0].database, u"B"_s);
    EXPECT_EQ(scripts.asked[1].side, 1);
    EXPECT_EQ(scripts.asked[1].database, u"A"_s);
    EXPECT_EQ(scripts.asked[1].objectType, 45);
    // The row: side 1's database, type code and name; a one-sided row of side 2 its own.
    EXPECT_EQ(r.rows[0].database, u"A"_s);
    EXPECT_EQ(r.rows[0].image, 45);
    EXPECT_EQ(r.rows[0].typeName, u"TABLE"_s);
    EXPECT_EQ(r.rows[3].database, u"B"_s);
    EXPECT_EQ(r.rows[3].image, 51);
    // The count takes in the one-sided rows as well as the two pairs.
    EXPECT_EQ(r.result.rows, 4);
}

// The keys carry an empty schema so that tables of two schemas can pair by name. The schema of
// each request then has to come from its side's own setting, and the row shows that of side 1.
TEST(RunComparison, TwoSchemasScriptEachSideInItsOwnSchema)
{
    CompareRunInput in;
    in.side1 = {u"S"_s, u"dbo"_s};
    in.side2 = {u"S"_s, u"sales"_s};
    in.keys1 = {key(u"t"_s, u"U"_s, QString())};
    in.keys2 = {key(u"t"_s, u"U"_s, QString())};
    FakeScripts scripts;
    const RunOutcome r = run(in, scripts);
    ASSERT_EQ(scripts.asked.size(), 2u);
    EXPECT_EQ(scripts.asked[0].schema, u"sales"_s);
    EXPECT_EQ(scripts.asked[1].schema, u"dbo"_s);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].schema, u"dbo"_s);
}

// Both indexes are named "ix", so the parent table alone tells them apart. T2 is last on side 1
// and goes first, taking requests 0 and 1, and T1 takes 2 and 3.
TEST(RunComparison, AnIndexIsScriptedWithItsOwnTable)
{
    CompareRunInput in;
    in.side1 = {u"A"_s, u"dbo"_s};
    in.side2 = {u"B"_s, u"dbo"_s};
    in.keys1 = {key(u"ix"_s, u"IX"_s, u"dbo"_s, u"T1"_s), key(u"ix"_s, u"IX"_s, u"dbo"_s, u"T2"_s)};
    in.keys2 = {key(u"ix"_s, u"IX"_s, u"dbo"_s, u"T1"_s), key(u"ix"_s, u"IX"_s, u"dbo"_s, u"T2"_s)};
    FakeScripts scripts;
    const RunOutcome r = run(in, scripts);
    ASSERT_EQ(scripts.asked.size(), 4u);
    EXPECT_EQ(scripts.asked[0].parent, u"T2"_s);
    EXPECT_EQ(scripts.asked[0].objectType, 46);
    EXPECT_EQ(scripts.asked[2].parent, u"T1"_s);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].parent, u"T2"_s);
}

TEST(RunComparison, AFailedScriptGivesAnErrorRowWhateverTheFilters)
{
    CompareRunInput in;
    in.side1 = {u"A"_s, u"dbo"_s};
    in.side2 = {u"B"_s, u"dbo"_s};
    in.keys1 = {key(u"t"_s)};
    in.keys2 = {key(u"t"_s)};
    // All four filters are off, so a row that still appears got past them because its script
    // failed.
    in.filters = {false, false, false, false};
    FakeScripts scripts;
    // Only side 2 fails. Side 1 would get the default text, and one failing side is enough for an
    // error row.
    scripts.bySideAndName.insert(u"2:t"_s, {false, {}, u"permission denied"_s});
    const RunOutcome r = run(in, scripts);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].result, u"比較エラー"_s);
    EXPECT_TRUE(r.rows[0].toolTip.contains(u"permission denied"_s)) << r.rows[0].toolTip.toStdString();
}

TEST(RunComparison, FiltersOffWithEverythingEqualGiveNoRows)
{
    CompareRunInput in;
    in.side1 = {u"A"_s, u"dbo"_s};
    in.side2 = {u"B"_s, u"dbo"_s};
    in.keys1 = {key(u"t"_s), key(u"u"_s)};
    in.keys2 = {key(u"t"_s), key(u"u"_s)};
    in.filters.equal = false;
    FakeScripts scripts;
    const RunOutcome r = run(in, scripts);
    EXPECT_TRUE(r.rows.empty());
    // The pair count covers what was compared, not what was shown, so it stays 2 with no rows
    // written.
    EXPECT_EQ(r.result.pairs, 2);
    EXPECT_FALSE(r.result.cancelled);
}

TEST(RunComparison, EscKeepsTheRowsSoFarAndRowsComeInBlocks)
{
    CompareRunInput in;
    in.side1 = {u"A"_s, u"dbo"_s};
    in.side2 = {u"B"_s, u"dbo"_s};
    for (int i = 0; i < 600; ++i) {
        in.keys1.push_back(key(u"t%1"_s.arg(i)));
        in.keys2.push_back(key(u"t%1"_s.arg(i)));
    }
    FakeScripts scripts;
    int polls = 0;
    // Calls 1 to 300 return false and call 301 returns true. Exactly 300 rows result, so the check
    // is made once for each pair, before it is compared. The rows arrive as one block of 256 and a
    // last one of 44.
    const RunOutcome r = run(in, scripts, [&polls] { return ++polls > 300; });
    EXPECT_TRUE(r.result.cancelled);
    EXPECT_EQ(r.rows.size(), 300u);
    EXPECT_EQ(r.blocks, 2);   // 256 and the rest at the end, not one per row
    // The walk starts at the last key, so the rows kept after a cancel are t599 down to t300.
    EXPECT_EQ(r.rows.front().name, u"t599"_s);
}

} // namespace
} // namespace fcomp_model_test
