// The dependency page's catalog texts per server branch, against one golden file: the uses
// step for a table, a view, a trigger and a synonym with and without a parent and with the
// database filter, the used-by step with and without type and parent, the step across
// databases, and names that need quoting.
#include "objects/common/rcross_sql.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace rcross_sql_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// The name goes only into the heading lines of the golden text; the server value is what the
// statement builders receive and branch on.
struct Branch {
    const char* name;
    ServerKind server;
};
const Branch kBranches[] = {
    {"v8", {8, false, 8}},
    {"v9", {9, false, 9}},
    {"v10", {10, false, 10}},
    {"azure", {12, true, 12}},
};

struct UsesCase {
    const char* why;
    CrossUsesArgs args;
};

// The arguments hold plain names, so any quoting in the golden text comes from the builders. Type
// codes are two characters wide, which is why "U " and "V " carry a trailing space. The boolean
// says whether the node sits below a parent, and the last list is the database filter, empty for
// no filter.
const UsesCase kUses[] = {
    {"table at the root", {u"Sales"_s, {}, u"dbo"_s, u"Orders"_s, u"U "_s, false, {}}},
    {"table below a parent", {u"Sales"_s, {}, u"dbo"_s, u"Orders"_s, u"U "_s, true, {}}},
    {"view, chosen databases filter", {u"Sales"_s, {}, u"dbo"_s, u"vOrders"_s, u"V "_s, false, {u"Sales"_s, u"Hist"_s, u"o'neil"_s}}},
    {"view, only the own database chosen", {u"Sales"_s, {}, u"dbo"_s, u"vOrders"_s, u"V "_s, true, {u"Sales"_s}}},
    {"trigger", {u"Sales"_s, {}, u"dbo"_s, u"trOrders"_s, u"TR"_s, false, {}}},
    {"trigger below a parent", {u"Sales"_s, {}, u"dbo"_s, u"trOrders"_s, u"TR"_s, true, {}}},
    {"synonym", {u"Sales"_s, {}, u"dbo"_s, u"snOrders"_s, u"SN"_s, false, {}}},
    {"synonym below a parent", {u"Sales"_s, {}, u"dbo"_s, u"snOrders"_s, u"SN"_s, true, {}}},
    {"expanded in another database named o'neil", {u"Sales"_s, u"o'neil"_s, u"dbo"_s, u"Orders"_s, u"U "_s, false, {}}},
    {"names holding . ] and '", {u"o'neil"_s, {}, u"my.schema"_s, u"a]b'c"_s, u"U "_s, false, {}}},
};

struct UsedByCase {
    const char* why;
    QString schema;
    QString name;
    bool hasType;
    bool hasParent;
};
const UsedByCase kUsedBy[] = {
    {"root", u"dbo"_s, u"Orders"_s, false, false},
    {"below the root", u"dbo"_s, u"vOrders"_s, true, true},
    {"names holding . and ]", u"my.schema"_s, u"a]b"_s, false, false},
};

} // namespace

// Each of the four branches writes ten uses statements and three used-by statements, 52 in all.
// Their order is part of the golden text, so moving a row in a table changes the expected file as
// much as changing a statement does.
TEST(CrossSql, StatementsPerBranch)
{
    QString text = u"-- "_s + crossTypeQuery().id + u"\r\n"_s + crossTypeQuery().sql + u"\r\n"_s;
    text += u"-- row type\r\n"_s + crossRowTypeSql(u"dbo"_s, u"x.y]"_s) + u"\r\n"_s;
    for (const Branch& b : kBranches) {
        // The titles pass through QLatin1String, so the table texts must stay within Latin-1. Both
        // values go into one arg call, which fills the places in a single pass and leaves a
        // percent sign inside a title alone.
        for (const UsesCase& c : kUses)
            text += u"-- %1 uses: %2\r\n"_s.arg(QLatin1String(b.name), QLatin1String(c.why))
                    + crossUsesSql(b.server, c.args) + u"\r\n"_s;
        for (const UsedByCase& c : kUsedBy)
            text += u"-- %1 used by: %2\r\n"_s.arg(QLatin1String(b.name), QLatin1String(c.why))
                    + crossUsedBySql(b.server, c.schema, c.name, c.hasType, c.hasParent) + u"\r\n"_s;
    }
    text += u"-- across databases\r\n"_s + crossReferencesSql(u"o'neil"_s, u"Sales"_s) + u"\r\n"_s;
    text += u"-- parent value\r\n"_s + crossParentName(u"my.schema"_s, u"a]b"_s) + u"\r\n"_s;
    EXPECT_TRUE(matchesGolden(text, kDir, u"cross-queries"_s));
}

} // namespace rcross_sql_test
