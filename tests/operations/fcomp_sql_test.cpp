// The comparison's object-list query: each server form with and without system objects, for
// all schemas and for one, with every kind and with views alone; and the quoting of names.
#include "core/qvsub_options.h"
#include "operations/fcomp_sql.h"
#include "support/objecttest.h"

#include <algorithm>

namespace fcomp_sql_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Builds a query input for the database SALES. With viewsOnly false no kind is chosen, and that
// stands for all kinds rather than for everything except views.
CompareQueryInput input(ServerKind server, const QString& schema, bool showSysObj, bool viewsOnly)
{
    CompareQueryInput in;
    in.server = server;
    in.database = u"SALES"_s;
    in.schema = schema;
    in.showSysObj = showSysObj;
    in.parts[size_t(CompPart::View)] = viewsOnly;
    return in;
}

// Pairs a server form with the name of the golden file that holds its expected text.
struct FormCase {
    const char* golden;
    ServerKind server;
};
const FormCase kForms[] = {
    {"compare-objects-azure", ServerKind{12, true, 12}},
    {"compare-objects-v9", ServerKind{9, false, 9}},
    {"compare-objects-v8", ServerKind{8, false, 8}},
};

// Two settings for system objects, two schemas and two choices of kinds give eight queries per
// server form, all collected in one golden text. The nesting order of the loops is therefore part
// of the golden: swapping two loops changes the text even if every query stays the same.
TEST(CompareObjectsSql, EachFormMatchesItsGolden)
{
    for (const FormCase& form : kForms) {
        SCOPED_TRACE(form.golden);
        QString all;
        for (bool sys : {false, true})
            for (const QString& schema : {AllSchemasText(), u"dbo"_s})
                for (bool viewsOnly : {false, true}) {
                    // The header line tells the eight queries apart inside the golden, so a
                    // difference can be traced to its combination.
                    all += u"-- ShowSysObj %1, schema %2, %3\r\n"_s.arg(sys ? u"on"_s : u"off"_s, schema,
                                                                        viewsOnly ? u"views"_s : u"all kinds"_s);
                    all += compareObjectsText(input(form.server, schema, sys, viewsOnly));
                }
        EXPECT_TRUE(matchesGolden(all, kDir, QString::fromLatin1(form.golden)));
    }
}

TEST(CompareObjectsSql, PartsFollowTheButtonsInAFixedOrder)
{
    CompareQueryInput in = input(ServerKind{13, false, 13}, AllSchemasText(), false, false);
    // Counts the parts by their opening line. A part may start with its own use line in the same
    // list entry, so both beginnings count.
    const auto selects = [](const QStringList& lines) {
        return std::ranges::count_if(lines, [](const QString& line) {
            return line.startsWith(u"select"_s) || line.startsWith(u"use SALES\r\nselect"_s);
        });
    };
    // No button down: all eight parts, joined by seven "union all" lines.
    const QStringList all = compareObjectsSql(in);
    EXPECT_EQ(all.count(u"union all"_s), 7);
    EXPECT_EQ(all.first(), u"use SALES\r\n"_s);
    EXPECT_EQ(all.last(), u"ORDER BY 1, 2, 3"_s);
    EXPECT_EQ(selects(all), 8);
    // Synonyms before sequences, whatever order the bar shows them in.
    in.showSysObj = true;
    // Sequence is set before Synonym, yet the synonym part has to come out first.
    in.parts[size_t(CompPart::Sequence)] = true;
    in.parts[size_t(CompPart::Synonym)] = true;
    const QStringList two = compareObjectsSql(in);
    // The seven entries are the use line, two lines for synonyms, "union all", two lines for
    // sequences and the ORDER BY. An added filter line would shift the indexes checked below.
    ASSERT_EQ(two.size(), 7);
    EXPECT_TRUE(two[2].endsWith(u" where a.type in (N'SN')"_s)) << two[2].toStdString();
    EXPECT_EQ(two[3], u"union all"_s);
    EXPECT_TRUE(two[5].endsWith(u" where a.type in (N'SO')"_s)) << two[5].toStdString();
}

// Follows one name through the places where it is inserted, as each place has its own quoting:
// bare, in double quotes, in brackets or as a string literal.
TEST(CompareObjectsSql, NamesAreQuotedWhereTheyAreInserted)
{
    CompareQueryInput in = input(ServerKind{13, false, 13}, u"o'neil"_s, true, false);
    in.database = u"Sales"_s;
    in.parts[size_t(CompPart::Table)] = true;
    const QString text = compareObjectsText(in);
    // D double-quotes a name with lower-case letters; B and the use line leave it bare.
    EXPECT_TRUE(text.startsWith(u"use Sales\r\n\r\nuse Sales\r\nselect "_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"from  \"Sales\".sys.objects as a "_s));
    EXPECT_TRUE(text.contains(u"(select object_id from Sales.sys.tables))"_s));
    // The schema goes into a string literal, so its single quote is doubled: o'neil becomes
    // N'o''neil'.
    EXPECT_TRUE(text.contains(u"and a.schema_id =schema_id(N'o''neil')\r\n"_s));

    // This option puts brackets around the database name in the use line and in the subquery,
    // where it stood bare before.
    in.useLowerName = true;
    const QString lower = compareObjectsText(in);
    EXPECT_TRUE(lower.startsWith(u"use [Sales]\r\n"_s)) << lower.toStdString();
    EXPECT_TRUE(lower.contains(u"(select object_id from [Sales].sys.tables))"_s));

    // A closing bracket inside the name is doubled, so a]b becomes [a]]b] and the name does not
    // end early.
    in.database = u"a]b"_s;
    EXPECT_TRUE(compareObjectsText(in).contains(u"from [a]]b].sys.tables))"_s));
}

// The same sequence query is built for both sides, and only the schema literal differs: side 1 has
// 'dbo' and side 2 has N'dbo'.
TEST(CompareObjectsSql, AzureSide1SequencesFilterWithoutThePrefix)
{
    CompareQueryInput in = input(ServerKind{12, true, 12}, u"dbo"_s, false, false);
    in.parts[size_t(CompPart::View)] = false;
    in.parts[size_t(CompPart::Sequence)] = true;
    in.side = 1;
    EXPECT_EQ(compareObjectsSql(in).at(2), u"and a.schema_id =schema_id('dbo')"_s);
    in.side = 2;
    EXPECT_EQ(compareObjectsSql(in).at(2), u"and a.schema_id =schema_id(N'dbo')"_s);
}

} // namespace
} // namespace fcomp_sql_test
