/*
 * Checks the qualifier text that SchemaPrefix, DatabasePrefix and NamePrefix put in front of an
 * object name. The context() helper builds a NamePrefixContext from a mode, one option number and
 * an Azure flag, and a table runs every row through the two functions that take it. Two smaller
 * tests cover where quoting is decided, in the context or in the global Option. That global is
 * shared state, so the fixture sets it before a test and puts it back afterwards.
 */
#include "core/qvsub_options.h"
#include "core/qvsub_prefix.h"
#include "support/qvtest.h"

namespace qvsub_prefix_test {

using namespace Qt::StringLiterals;

namespace {

// BracketName follows the quoting option; these tables are written for it off.
class PrefixTest : public ::testing::Test {
protected:
    void SetUp() override { Option.UseLowerName = false; }
    void TearDown() override { Option = m_option; }

private:
    // Initialised when the fixture object is constructed, which is before SetUp changes Option, so
    // TearDown restores the values from before the test.
    TqvOption m_option = Option;
};

NamePrefixContext context(TSourceMode mode, int option, bool azure = false)
{
    NamePrefixContext c;
    c.sourceMode = mode;
    // One number goes to both options, so a table row states the schema and the database result
    // for the same setting.
    c.ownerOption = option;
    c.databaseOption = option;
    c.azure = azure;
    c.currentSchema = u"dbo"_s;
    c.currentDatabase = u"Sales"_s;
    return c;
}

struct PrefixCase {
    const char* why;
    TSourceMode mode;
    int option;
    bool azure;
    QString name;
    QString compareName;
    QString schema;     // SchemaPrefix(name, compareName)
    QString database;   // DatabasePrefix(name, compareName), with the current database "Sales"
};

} // namespace

TEST_F(PrefixTest, FollowsSourceModeAndScriptOptions)
{
    // The current schema is "dbo" and the current database "Sales"; names chosen as both
    // so that option 1 shows its comparison against each.
    const PrefixCase cases[] = {
        {"shown object: always", smShow, 3, false, u"dbo"_s, u"dbo"_s, u"dbo."_s, u"dbo."_s},
        {"shown object on Azure: still written", smShow, 3, true, u"Sales"_s, u"Sales"_s, u"Sales."_s, u"Sales."_s},
        {"text, 0: always", smText, 0, false, u"dbo"_s, u"dbo"_s, u"dbo."_s, u"dbo."_s},
        {"text, 1: same as current schema", smText, 1, false, u"dbo"_s, u"x"_s, QString(), u"dbo."_s},
        {"text, 1: same as current database", smText, 1, false, u"Sales"_s, u"x"_s, u"Sales."_s, QString()},
        {"text, 1: compared trimmed", smText, 1, false, u" Sales "_s, u"x"_s, u"[ Sales ]."_s, QString()},
        {"text, 1: compared with case", smText, 1, false, u"DBO"_s, u"x"_s, u"DBO."_s, u"DBO."_s},
        {"text, 2: same as compare name", smText, 2, false, u"hr"_s, u" hr"_s, QString(), QString()},
        {"text, 2: other than compare name", smText, 2, false, u"hr"_s, u"dbo"_s, u"hr."_s, u"hr."_s},
        {"text, 3: never", smText, 3, false, u"hr"_s, u"dbo"_s, QString(), QString()},
        {"text, out of range: never", smText, 7, false, u"hr"_s, u"dbo"_s, QString(), QString()},
        {"text on Azure: no database", smText, 0, true, u"hr"_s, u"dbo"_s, u"hr."_s, QString()},
        {"blank name: nothing", smShow, 0, false, u"  "_s, u"dbo"_s, QString(), QString()},
        {"name needing brackets", smShow, 0, false, u"a]b"_s, u"a]b"_s, u"[a]]b]."_s, u"[a]]b]."_s},
    };
    // Trimming affects the comparison only: " Sales " under option 1 equals the current database
    // and gives no database prefix, yet the schema prefix keeps the blanks and so needs brackets,
    // "[ Sales ].".
    for (const PrefixCase& c : cases) {
        SCOPED_TRACE(c.why);
        const NamePrefixContext ctx = context(c.mode, c.option, c.azure);
        EXPECT_EQ(SchemaPrefix(c.name, c.compareName, ctx), c.schema);
        EXPECT_EQ(DatabasePrefix(c.name, c.compareName, ctx), c.database);
    }
}

TEST_F(PrefixTest, QuotingFollowsTheContextNotTheOption)
{
    NamePrefixContext ctx = context(smShow, 0);
    // The closing bracket within the name is doubled before the outer pair goes on, so [x] gives
    // [[x]]] and then the dot.
    EXPECT_EQ(SchemaPrefix(u"[x]"_s, u"[x]"_s, ctx), u"[[x]]]."_s) << "a catalog name is never taken as quoted";
    Option.UseLowerName = true;
    EXPECT_EQ(SchemaPrefix(u"dbo"_s, u"dbo"_s, ctx), u"dbo."_s);
    // The two flags are now set the opposite way round, so brackets here can only come from the
    // context.
    ctx.useLowerName = true;
    Option.UseLowerName = false;
    EXPECT_EQ(DatabasePrefix(u"Sales"_s, u"Sales"_s, ctx), u"[Sales]."_s);
}

TEST_F(PrefixTest, NamePrefixIgnoresEveryOption)
{
    EXPECT_EQ(NamePrefix(u"Orders"_s), u"Orders."_s);
    EXPECT_EQ(NamePrefix(u"order"_s), u"[order]."_s) << "a reserved word is bracketed";
    EXPECT_EQ(NamePrefix(QString()), QString());
    // NamePrefix takes no context, so the global flag is its only source for quoting.
    Option.UseLowerName = true;
    EXPECT_EQ(NamePrefix(u"Orders"_s), u"[Orders]."_s) << "quoting follows BracketName's option";
}

} // namespace qvsub_prefix_test
