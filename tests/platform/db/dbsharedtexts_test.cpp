// Shared texts of a result: made once per distinct key, and never the text of another key.
#include "support/qvtest.h"

#include "platform/db/dbsharedtexts.h"

namespace dbsharedtexts_test {

using namespace Qt::StringLiterals;

TEST(SharedTexts, MakesEachTextOnceAndSharesIt)
{
    SharedTexts pool;
    int made = 0;
    const auto upper = [&made](QStringView k) {
        ++made;
        return k.toString().toUpper();
    };
    // Enough distinct keys to make the table grow several times, each asked again after
    // others, and runs of one key.
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1000; ++i) {
            const QString key = u"host%1"_s.arg(i);
            EXPECT_EQ(pool.get(key, upper), key.toUpper());
            EXPECT_EQ(pool.get(key, upper), key.toUpper());
        }
    }
    EXPECT_EQ(made, 1000);
    EXPECT_EQ(pool.size(), 1000);
    // Later answers share the first one's text.
    EXPECT_TRUE(pool.get(u"host7"_s, upper).isSharedWith(pool.get(u"host7"_s, upper)));
}

TEST(SharedTexts, KeysThatLookAlikeStayApart)
{
    SharedTexts pool;
    const struct {
        QString key, want;
    } cases[] = {
        {u""_s, u"[]"_s},      {u" "_s, u"[ ]"_s},           {u"a"_s, u"[a]"_s},
        {u"a "_s, u"[a ]"_s},  {u"abcd"_s, u"[abcd]"_s},     {u"abce"_s, u"[abce]"_s},
        // Eight characters and more are compared in steps of four: a difference in the last
        // step and in the rest after it.
        {u"abcdefgh"_s, u"[abcdefgh]"_s}, {u"abcdefgi"_s, u"[abcdefgi]"_s},
        {u"abcdefghi"_s, u"[abcdefghi]"_s}, {u"abcdefghj"_s, u"[abcdefghj]"_s},
        {u"売上"_s, u"[売上]"_s},  {u"売下"_s, u"[売下]"_s},
    };
    const auto bracket = [](QStringView k) { return u'[' + k.toString() + u']'; };
    for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases)
            EXPECT_EQ(pool.get(c.key, bracket), c.want) << c.key.toStdString();
    }
    EXPECT_EQ(pool.size(), int(std::size(cases)));
    SharedTexts trimmed, asRead;
    EXPECT_EQ(trimmed.trimmed(u"  sa "_s), u"sa"_s);
    EXPECT_EQ(asRead.text(u"  sa "_s), u"  sa "_s);
}

TEST(SharedTexts, PairsSplitDifferentlyAreDifferentKeys)
{
    SharedTexts pool;
    const auto join = [](QStringView a, QStringView b) { return a.toString() + u'\\' + b.toString(); };
    EXPECT_EQ(pool.get(u"ab"_s, u"c"_s, join), u"ab\\c"_s);
    EXPECT_EQ(pool.get(u"a"_s, u"bc"_s, join), u"a\\bc"_s);
    EXPECT_EQ(pool.get(u""_s, u"abc"_s, join), u"\\abc"_s);
    EXPECT_EQ(pool.get(u"ab"_s, u"c"_s, join), u"ab\\c"_s);
    EXPECT_EQ(pool.size(), 3);
}

} // namespace dbsharedtexts_test
