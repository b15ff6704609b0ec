// Catalog reads on the server profiles, and names inside catalog texts.
#include "core/qvsub_text.h"
#include "objects/common/catalog_sql.h"
#include "platform/db/dbquery.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QMetaType>

namespace catalog_sql_test {

using namespace Qt::StringLiterals;

namespace {

// Runs catalog reads against a scripted back end that stands in for each server profile. A
// ProfileSession connects, which sends the set-up statement first, and then answers statements
// from its fixture; the recorded calls show the text, parameters and database that were sent. A
// statement the script does not hold fails the read. The name tests need no session and compare
// the generated lines with a golden file.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// The placeholders stand in the order owner, name, id, and the values of a read must be given in
// that same order.
CatalogQuery columnQuery()
{
    return {u"table.qryColumn"_s,
            u"select c.name from sys.columns c where c.object_id = object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s})
                + u") and c.column_id <= :id"_s};
}

} // namespace

TEST(ServerProfiles, AnswerTheSetUpAndGiveTheirServerKind)
{
    struct Expect {
        ServerProfile profile;
        int version;
        bool azure;
    };
    const Expect expected[] = {{ServerProfile::V8, 8, false},   {ServerProfile::V9, 9, false},
                               {ServerProfile::V10, 10, false}, {ServerProfile::V11, 11, false},
                               {ServerProfile::V13, 13, false}, {ServerProfile::Azure, 12, true}};
    for (const Expect& e : expected) {
        SCOPED_TRACE(profileName(e.profile).toStdString());
        ProfileSession s(e.profile);
        EXPECT_EQ(s.server().version, e.version);
        EXPECT_EQ(s.server().serverVer, e.version);
        EXPECT_EQ(s.server().azure, e.azure);
        ASSERT_FALSE(s.db().calls().empty());
        EXPECT_EQ(s.db().calls().front().sql, SessionSetupSql()) << "the set-up runs first on connect";
    }
}

TEST(ServerProfiles, AnUnexpectedStatementFailsWithItsText)
{
    QStringList reported;
    // Takes over the failure report so that the expected mismatch can be inspected instead of
    // reaching the handler in place before, which is put back below.
    const auto harness = ScriptedBackEnd::setFailureHandler([&reported](const QString& t) { reported << t; });
    ProfileSession s(ServerProfile::V13);
    Query q(&s.db());
    q.setSQL(u"select * from sys.objects where name = N'x'"_s);
    EXPECT_THROW(q.open(), ScriptMismatch);
    ScriptedBackEnd::setFailureHandler(harness);
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(u"select * from sys.objects where name = N'x'"_s)) << reported[0].toStdString();
}

TEST(CatalogQuery, BindsByPositionRunsInTheObjectsDatabaseAndAnswersById)
{
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/catalog-columns.json"_s);
    Query q(&s.db());
    OpenCatalogQuery(q, columnQuery(), {u"dbo"_s, u"My.Table"_s, 7}, u"Sales DB"_s);
    ASSERT_EQ(q.recordCount(), 2);
    // Moves to the second of the two rows, whose name holds a closing bracket.
    q.last();
    EXPECT_EQ(q.field(0).asString(), u"x]y"_s);
    const ScriptedCall& call = s.db().calls().back();
    EXPECT_TRUE(call.sql.startsWith(u"use [Sales DB]\r\nselect c.name"_s)) << call.sql.toStdString();
    EXPECT_EQ(call.queryId, u"table.qryColumn"_s);
    ASSERT_EQ(call.params.size(), 3u);
    EXPECT_EQ(call.params[0].metaType().id(), QMetaType::QString);
    EXPECT_EQ(call.params[2].metaType().id(), QMetaType::Int) << ":id is bound as an integer";
    EXPECT_EQ(s.db().currentDatabase(), u"Sales DB"_s) << "the read leaves the session in the object's database";

    // One value for three placeholders is refused while the query is being prepared.
    EXPECT_THROW(PrepareCatalogQuery(q, columnQuery(), {u"dbo"_s}), DbError) << "a value missing";
}

TEST(CatalogNames, PartsAreQuotedOneByOne)
{
    // Runnable on a server holding [dbo].[My.Table] and [dbo].[x]]y]: each line finds its table.
    QStringList lines;
    // A dot or a bracket inside a name must not be taken for a separator or a quote. Each name
    // goes through both forms, the finished literal and the expression built from SQL string
    // literals.
    for (const QString& name : {u"My.Table"_s, u"x]y"_s}) {
        lines << u"select object_id(%1)"_s.arg(ObjectNameLiteral({u"dbo"_s, name}));
        lines << u"select object_id(%1)"_s.arg(QuotedNameExpr({u"N'dbo'"_s, u'N' + QuoteSQLString(name)}));
    }
    // The brackets belong to the table's name here, so they have to be quoted like other
    // characters.
    lines << u"select object_id(%1)"_s.arg(ObjectNameLiteral({u"Sales"_s, u"dbo"_s, u"[Orders]"_s}));
    EXPECT_TRUE(matchesGolden(lines.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"catalog-names"_s));
}

} // namespace catalog_sql_test
