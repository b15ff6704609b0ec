// The index adviser's rules without its window: drop statements and questions, the column
// limit, the history walk and the panes' heights.
#include "agent/findexadviser_sql.h"

#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "shell/shell_sql.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace findexadviser_sql_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

} // namespace

TEST(IndexAdviserDrop, StatementsPerServerAsGoldens)
{
    // Catalog names: a "]" doubled, a blank and a "." kept inside one name, a name that looks
    // bracketed already bracketed again.
    const bool savedLower = Option.UseLowerName;
    Option.UseLowerName = false;
    ServerKind azure;
    azure.azure = true;
    azure.version = 12;
    ServerKind v13;
    v13.version = 13;
    const QString both = IndexAdviserDropSql(azure, u"Sales DB"_s, u"dbo"_s, u"Order]s"_s, u"IX a.b"_s) + u"\r\n"_s +
                         IndexAdviserDropSql(v13, u"Sales DB"_s, u"my schema"_s, u"[T]"_s, u"IX_T]1"_s) + u"\r\n"_s;
    // Goes back as soon as the texts are built, because the option is shared by all tests of the
    // process.
    Option.UseLowerName = savedLower;
    EXPECT_TRUE(matchesGolden(both, kDir, u"indexadviser-drop"_s));
    // This form names the index first and the table after "on"; the form below joins table and
    // index with a dot. A "]" inside a name is doubled before the name is wrapped: Order]s becomes
    // [Order]]s].
    EXPECT_TRUE(both.contains(u"drop index [IX a.b] on dbo.[Order]]s]"_s)) << both.toStdString();
    // [T] is taken as a raw name and not as a bracketed T: its "]" is doubled and the whole
    // wrapped, which gives [[T]]].
    EXPECT_TRUE(both.contains(u"drop index [my schema].[[T]]].[IX_T]]1]"_s)) << both.toStdString();

    // true belongs to an index in state 使用 and false to one in state 未使用, as the window's delete
    // tests show; the second text warns that other statements may use the index.
    EXPECT_EQ(IndexAdviserDropQuestion(true), u"インデックスを削除しますか？"_s);
    EXPECT_EQ(IndexAdviserDropQuestion(false),
              u"このインデックスが他のSQLで使用される場合もありますが、\nインデックスを削除しますか？"_s);
}

TEST(IndexAdviserColCount, StoredAndTyped)
{
    // No stored value gives 2, and a stored value below 1 is raised to 1, so the limit cannot
    // reach zero.
    EXPECT_EQ(AdviserColCount(std::nullopt), 2);
    EXPECT_EQ(AdviserColCount(0), 1);
    EXPECT_EQ(AdviserColCount(1), 1);
    EXPECT_EQ(AdviserColCount(-5), 1);
    EXPECT_EQ(AdviserColCount(3), 3);
    EXPECT_TRUE(AdviserColCountRefused(u"0"_s));
    // An empty text passes, so the box can be cleared before a new number is typed, and 00 passes
    // as well: the test is on the text "0" and not on its value.
    for (const QString& text : {u""_s, u"00"_s, u"10"_s, u"1"_s})
        EXPECT_FALSE(AdviserColCountRefused(text)) << text.toStdString();
}

TEST(IndexAdviserHistory, WalkThroughTheEntries)
{
    using Step = AdviserHistoryWalk::Step;
    // Position -1 stands before any entry, 0 is the newest one, and the number handed to
    // previous() is the length of the history.
    AdviserHistoryWalk walk;
    EXPECT_EQ(walk.next(), Step::Nothing) << "at -1 次 does nothing";
    EXPECT_EQ(walk.position(), -1);
    EXPECT_EQ(walk.previous(2), Step::Load);
    EXPECT_EQ(walk.previous(2), Step::Load);
    EXPECT_EQ(walk.position(), 1);
    EXPECT_EQ(walk.previous(2), Step::Nothing) << "前 at the oldest entry does nothing";
    EXPECT_EQ(walk.position(), 1);
    EXPECT_EQ(walk.next(), Step::Load);
    EXPECT_EQ(walk.next(), Step::Empty) << "次 from 0 empties the editor";
    EXPECT_EQ(walk.position(), -1);
    EXPECT_EQ(walk.previous(0), Step::Nothing) << "no history at all";
}

TEST(IndexAdviserHistory, DialogAnswers)
{
    const QStringList history{u"SQLLOG3.SQL"_s, u"SQLLOG1.SQL"_s};
    // An entry is a file name followed by its title. The second title itself ends in .SQL, so the
    // name has to be cut at the first .SQL and not at the last.
    const QStringList favorites{u"SQLLOGF2.SQL 売上集計"_s, u"SQLLOGF1.SQL  x.SQL"_s};
    struct Case {
        const char* why;
        QString answer;
        int position;
        QString file;
    };
    // The letter picks the list and the number the place in it. H5 lies past the two entries:
    // position 5 is kept and the file name is empty, which is not the same as no choice at all.
    const Case cases[] = {
        {"history entry", u"H1"_s, 1, u"SQLLOG1.SQL"_s},
        {"favourite: its file name only", u"F0"_s, 0, u"SQLLOGF2.SQL"_s},
        {"favourite named after a file", u"F1"_s, 1, u"SQLLOGF1.SQL"_s},
        {"past the list: nothing to read", u"H5"_s, 5, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto choice = AdviserLogChoiceOf(c.answer, history, favorites);
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->position, c.position);
        EXPECT_EQ(choice->fileName, c.file);
    }
    for (const QString& answer : {QString(), u"H"_s, u"X1"_s, u"H-1"_s})
        EXPECT_FALSE(AdviserLogChoiceOf(answer, history, favorites).has_value()) << answer.toStdString();
}

TEST(IndexAdviserSchema, ByVersion)
{
    const bool savedLower = Option.UseLowerName;
    Option.UseLowerName = false;
    ServerKind v8;
    v8.version = 8;
    ServerKind v9;
    v9.version = 9;
    // Version 8 has no sys.database_principals, so it is asked for the user name instead.
    EXPECT_EQ(AdviserDefaultSchemaSql(v8, u"Sales"_s), u"use Sales\r\n select user"_s);
    EXPECT_EQ(AdviserDefaultSchemaSql(v9, u"Sales"_s),
              u"use Sales\r\n select default_schema_name from sys.database_principals where name = user_name()"_s);
    Option.UseLowerName = savedLower;
}

TEST(IndexAdviserCatalog, StatementsPerProfileAsGoldens)
{
    // The database a use line names holds "]" and "."; the object names are parameters.
    const bool savedLower = Option.UseLowerName;
    Option.UseLowerName = false;
    const QString db = u"Sa]les.x"_s;
    for (const ServerProfile profile : {ServerProfile::V8, ServerProfile::V13, ServerProfile::Azure}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        ServerKind server;
        // Azure is told by its flag; its version 12 also keeps it on the branch for 9 and later.
        server.version = profile == ServerProfile::V8 ? 8 : profile == ServerProfile::V13 ? 13 : 12;
        server.azure = profile == ServerProfile::Azure;
        QString all = u"-- type\r\n"_s + AdviserTypeSql(server) + u"\r\n-- indexes\r\n"_s + AdviserIndexSql(server) +
                      u"\r\n-- key columns\r\n"_s + AdviserKeyColumnSql(server, db) + u"\r\n"_s;
        // This builder takes no server argument, so the caller has to leave it out below version
        // 9.
        if (server.version >= 9)
            all += u"-- included columns\r\n"_s + AdviserIncludedColumnSql(db) + u"\r\n"_s;
        all += u"-- default schema\r\n"_s + AdviserDefaultSchemaSql(server, db) + u"\r\n"_s;
        all += u"-- column lookup\r\n"_s + AdviserColumnLookupSql(db) + u"\r\n"_s;
        EXPECT_TRUE(matchesGolden(all, kDir, u"indexadviser-catalog-"_s + profileName(profile)));
        EXPECT_FALSE(all.contains(u":OWNER + '.'"_s)) << "names with \".\" or \"]\" would miss their object";
    }
    Option.UseLowerName = savedLower;
}

TEST(IndexAdviserCreate, TestIndexAndCreationScriptAsGolden)
{
    // Names as the trees hold them: a "]" doubled, a blank and a "." kept inside one name.
    const bool savedLower = Option.UseLowerName;
    Option.UseLowerName = false;
    // The column list is passed ready for use: [b c] arrives bracketed and goes into the statement
    // as it is, while the other names are raw and get their brackets from the builders.
    const QString text = AdviserTestIndexSql(u"Sales DB"_s, u"my schema"_s, u"Order]s"_s, u"idx_Order]s"_s,
                                             u"a, [b c]"_s) +
                         u"\r\n-- script\r\n"_s +
                         AdviserCreateIndexScript(u"Sales DB"_s, u"my schema"_s, u"Order]s"_s, u"idx a.b"_s,
                                                  u"a, [b c]"_s)
                             .join(u"\r\n"_s) +
                         u"\r\n"_s;
    Option.UseLowerName = savedLower;
    EXPECT_TRUE(matchesGolden(text, kDir, u"indexadviser-create"_s));
    EXPECT_TRUE(text.contains(u"create index [idx_Order]]s]\r\non [my schema].[Order]]s](a, [b c])"_s))
        << text.toStdString();
}

TEST(IndexAdviserPanes, TheIndexPaneTakesHalfOfEachWhenTheyMeet)
{
    const AdviserPaneHeights start{183, 100, 191};
    const AdviserPaneHeights apart = AdviserPaneSplit(start, 250, 400);
    EXPECT_EQ(apart.sql, 183);
    EXPECT_EQ(apart.index, 100);
    EXPECT_EQ(apart.newIndex, 191);
    // 400 against 400 already counts as meeting. The upper and lower panes give up half, rounded
    // down: 183 gives 91 and keeps 92, 191 gives 95 and keeps 96, and the middle one grows to 286.
    const AdviserPaneHeights met = AdviserPaneSplit(start, 400, 400);
    EXPECT_EQ(met.sql, 92);
    EXPECT_EQ(met.index, 100 + 91 + 95);
    EXPECT_EQ(met.newIndex, 96);
    EXPECT_EQ(met.sql + met.index + met.newIndex, 183 + 100 + 191) << "nothing lost";
}

TEST(IndexAdviserTree, OnlyIndexNodesOpenAndDrop)
{
    // The level alone is not enough, since the marker can stand on level 1 as well; its text has
    // to be ruled out too.
    EXPECT_TRUE(IsAdviserIndexNode(1, u"IX_T_A"_s));
    EXPECT_FALSE(IsAdviserIndexNode(0, u"dbo.T"_s)) << "a table node";
    EXPECT_FALSE(IsAdviserIndexNode(1, u"(インデックスがありません)"_s)) << "the marker";
    EXPECT_FALSE(IsAdviserIndexNode(2, u"x"_s));
}

} // namespace findexadviser_sql_test
