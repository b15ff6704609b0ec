// The object list's layouts and catalog statements. Every statement of every branch, server
// and option is kept in a golden file per server (tests/shell/golden/objlist-*.sql, each case
// ending in "go"), so the same texts can be run against a real server.
#include "core/qvsub_options.h"
#include "shell/fobject_list_sql.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fobject_list_sql_test {


using namespace Qt::StringLiterals;

namespace {

// The versions lie on both sides of the borders that the statements depend on, 9 and 13. Azure is
// marked by its own flag and not recognised by the number.
const ServerKind kV8{8, false};
const ServerKind kV9{9, false};
const ServerKind kV13{13, false};
const ServerKind kAzure{12, true};

// A database name that needs both the quote doubled and the brackets.
const QString kDb = u"o'neil"_s;

// Option is a global that the statement builders read. Each test starts with the same name setting
// and puts the whole option set back afterwards, so neither the golden texts nor later tests
// depend on the order of the run.
class ObjectListSql : public ::testing::Test {
protected:
    void SetUp() override { Option.UseLowerName = false; }
    void TearDown() override { Option = m_saved; }

private:
    // Initialised when the fixture object is constructed, which is before SetUp changes the
    // option, so TearDown restores the state from before the test.
    TqvOption m_saved = Option;
};

// These words go into the golden files as headings, so changing one changes every golden file in
// which that branch appears. General, and a branch without a case of its own, ends at the last
// return.
QString branchName(ObjectListBranch b)
{
    switch (b) {
    case ObjectListBranch::TableDetail:
        return u"table detail"_s;
    case ObjectListBranch::IndexDetail:
        return u"index detail"_s;
    case ObjectListBranch::PlainIndex:
        return u"plain index"_s;
    case ObjectListBranch::Synonym:
        return u"synonym"_s;
    case ObjectListBranch::Constraint:
        return u"constraint"_s;
    case ObjectListBranch::AzureTable:
        return u"plain table"_s;
    case ObjectListBranch::General:
        break;
    }
    return u"general"_s;
}

// Every statement one server can be sent, each under a comment naming its case.
QString everyStatement(const ServerKind& server)
{
    // One kind of object together with whether its detailed list is asked for. ObjectListBranchFor
    // turns the pair and the server into a branch, so the same row can lead to different
    // statements on different servers.
    struct Kind {
        QString kind;
        bool detail;
    };
    const Kind kinds[] = {{u"TABLE"_s, true}, {u"INDEX"_s, true}, {u"INDEX"_s, false}, {u"SYNONYM"_s, true},
                          {u"CONSTRAINT"_s, false}, {u"TABLE"_s, false}, {u"%"_s, false}, {u"VIEW"_s, false},
                          {u"PROCEDURE"_s, false}};
    QString text;
    for (const Kind& k : kinds) {
        const ObjectListBranch branch = ObjectListBranchFor(k.kind, k.detail, server);
        // Fragmentation is a choice for index lists off Azure; elsewhere the inner loop runs once
        // with false. With both INDEX rows on index branches, an ordinary server gives 2*2*2 + 7*2
        // = 22 cases and Azure gives 9*2 = 18.
        const bool indexes = branch == ObjectListBranch::IndexDetail || branch == ObjectListBranch::PlainIndex;
        for (const bool showSystem : {false, true}) {
            for (const bool fragment : indexes && !server.azure ? QList<bool>{false, true} : QList<bool>{false}) {
                // A new request for each case, so that no field set for an earlier case carries
                // over into this one.
                ObjectListRequest r;
                r.server = server;
                r.database = kDb;
                // Japanese text inside the pattern makes the N prefix matter: without it the
                // literal would depend on the code page of the database.
                r.filter = u"%売上%"_s;
                r.kind = k.kind;
                r.showSystem = showSystem;
                r.fragment = fragment;
                // A heading reads for example "-- general, kind VIEW, system objects". The line
                // break after it is needed because a -- comment runs to the end of its line, and
                // go must stand alone on a line to be taken as a batch separator.
                text += u"-- "_s + branchName(branch) + u", kind "_s + k.kind
                        + (showSystem ? u", system objects"_s : u""_s)
                        + (fragment ? u", fragmentation"_s : u""_s) + u"\r\n"_s
                        + ObjectListStatement(branch, r) + u"\r\ngo\r\n"_s;
            }
        }
    }
    return text;
}

} // namespace

TEST_F(ObjectListSql, EveryStatementMatchesItsGoldenFile)
{
    // The name serves twice, as the trace label in a failure and as the end of the golden file's
    // name, such as objlist-v8.
    const struct {
        const char* name;
        ServerKind server;
    } servers[] = {{"v8", kV8}, {"v9", kV9}, {"v13", kV13}, {"azure", kAzure}};
    for (const auto& s : servers) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(matchesGolden(everyStatement(s.server), testDataDir() + u"/shell"_s,
                                  u"objlist-"_s + QLatin1StringView(s.name)));
    }
}

TEST_F(ObjectListSql, NamesAndVersionsShapeTheStatements)
{
    // The lambda below holds this request by reference and overwrites its server and kind on each
    // call. Database and filter stay as set here, and the system and fragmentation options keep
    // their defaults.
    ObjectListRequest r;
    r.database = kDb;
    r.filter = u"it's%"_s;
    const auto text = [&](ObjectListBranch b, const ServerKind& s, const QString& kind) {
        r.server = s;
        r.kind = kind;
        return ObjectListStatement(b, r);
    };
    // The same name is quoted in two ways: inside brackets the apostrophe stays single, inside a
    // string literal it is doubled to o''neil. The filter it's% likewise becomes it''s%, with its
    // % still working as a wildcard.
    const QString general8 = text(ObjectListBranch::General, kV8, u"%"_s);
    EXPECT_TRUE(general8.startsWith(u"use [o'neil]\r\nselect a.xtype, a.name, N'o''neil', user_name(a.uid) owner"_s));
    EXPECT_TRUE(general8.contains(u"from [o'neil].dbo.sysobjects as a "_s));
    EXPECT_TRUE(general8.contains(u"where a.name like N'it''s%'"_s));
    // From version 9 on SQL Server separates schemas from users, so the owner column comes from
    // schema_id there and from uid on version 8.
    EXPECT_TRUE(text(ObjectListBranch::General, kV9, u"%"_s).contains(u"schema_name(a.schema_id) owner"_s));

    // Statistics never show as indexes, in every index listing.
    for (const ServerKind& s : {kV8, kV9, kAzure}) {
        // SQL Server gives this prefix to the column statistics it creates by itself. They can
        // stand among the indexes in the system tables, so each index listing has to exclude them
        // by name.
        EXPECT_TRUE(text(ObjectListBranch::IndexDetail, s, u"INDEX"_s).contains(u"not like N'_WA_Sys%'"_s));
        EXPECT_TRUE(text(ObjectListBranch::PlainIndex, s, u"INDEX"_s).contains(u"not like N'_WA_Sys%'"_s));
        EXPECT_TRUE(text(ObjectListBranch::General, s, u"%"_s).contains(u"not like N'_WA_Sys%'"_s));
    }

    // The temporal column from version 13 on only.
    EXPECT_FALSE(text(ObjectListBranch::TableDetail, kV9, u"TABLE"_s).contains(u"temporal_type"_s));
    // Each side of a temporal pair names its partner: type 1 shows the table it keeps history for,
    // type 2 shows its history table. Older servers do not have the column, and a statement that
    // mentioned it would fail as a whole.
    EXPECT_TRUE(text(ObjectListBranch::TableDetail, kV13, u"TABLE"_s)
                    .contains(u"when e.temporal_type = 1 then N'履歴(' + temptbl.name + ')' when e.temporal_type = 2 then N'システムバージョン管理(' + histtbl.name + ')'"_s));

    // On Azure dates are shifted from UTC, and the name test is a national literal too.
    const QString azure = text(ObjectListBranch::General, kAzure, u"%"_s);
    // Azure keeps its clock in UTC, and nine hours are added on the server: 2024-01-31 20:00 is
    // listed as 2024-02-01 05:00.
    EXPECT_TRUE(azure.contains(u"dateadd(HOUR, 9, a.create_date)"_s));
    EXPECT_TRUE(azure.contains(u"where a.name like N'it''s%'and (a.type not in"_s));
    // The search text has the quote directly after the blank, so a pattern written as like N'...'
    // does not match it, and one that lost its N does.
    EXPECT_FALSE(azure.contains(u"like '"_s));
    EXPECT_TRUE(text(ObjectListBranch::PlainIndex, kAzure, u"INDEX"_s).contains(u"dateadd(HOUR, 9, B.CREATE_DATE)"_s));
}

TEST_F(ObjectListSql, FragmentationTextsFollowPermissionAndVersion)
{
    ObjectListRequest r;
    r.database = u"Sales"_s;
    r.kind = u"INDEX"_s;
    // Without permission the two fragmentation columns are still selected, as fixed texts under
    // the same aliases, so the result keeps its shape whichever way the permission turned out.
    const QString denied = u"'(権限がありません)' frg_per, '0' page_count, "_s;
    for (const ServerKind& s : {kV8, kV9}) {
        r.server = s;
        r.fragment = false;
        for (const ObjectListBranch b : {ObjectListBranch::IndexDetail, ObjectListBranch::PlainIndex}) {
            const QString sql = ObjectListStatement(b, r);
            EXPECT_TRUE(sql.contains(denied)) << qPrintable(sql);
            // Neither source of figures may even be mentioned here, since this statement is meant
            // for a login that was refused access to them.
            EXPECT_FALSE(sql.contains(u"#temp_idx"_s) || sql.contains(u"dm_db_index_physical_stats"_s));
        }
        r.fragment = true;
        for (const ObjectListBranch b : {ObjectListBranch::IndexDetail, ObjectListBranch::PlainIndex}) {
            const QString sql = ObjectListStatement(b, r);
            EXPECT_FALSE(sql.contains(u"権限がありません"_s));
            // Version 8 reads a temporary table that has to be filled beforehand, version 9 and
            // later ask the server's own function. The two checks together make sure that exactly
            // one of the sources is used.
            EXPECT_EQ(sql.contains(u"#temp_idx"_s), s.version < 9);
            EXPECT_EQ(sql.contains(u"dm_db_index_physical_stats(@dbid"_s), s.version >= 9);
        }
    }
    // o'neil needs brackets after use, while Sales below goes bare. Version 9 answers with one
    // permission value, version 8 with three role memberships, so a reader of the answer must
    // expect a different number of columns.
    EXPECT_EQ(FragmentPermsSql(kV9, u"o'neil"_s),
              u"use [o'neil]\r\nselect has_perms_by_name(N'o''neil', 'DATABASE', 'VIEW DATABASE STATE')"_s);
    EXPECT_EQ(FragmentPermsSql(kV8, u"Sales"_s),
              u"use Sales\r\nselect is_srvrolemember('sysadmin'), is_member('db_owner'), is_member('db_ddladmin')"_s);
    // The output of a dbcc command can be inserted into a table only through exec of a string,
    // hence the nested literal.
    EXPECT_EQ(TempIdxFillSql(u"Sales"_s),
              u"use Sales\r\ninsert into #temp_idx exec('dbcc showcontig with tableresults, all_indexes')"_s);
    EXPECT_EQ(PlanModeOffSql(kV8).size(), 3);
    EXPECT_EQ(PlanModeOffSql(kV9), (QStringList{u"set showplan_text off"_s, u"set showplan_all off"_s}));
    // The Azure flag outweighs the version number: an Azure server that reports 8 gets two
    // statements, where an ordinary version 8 gets three.
    EXPECT_EQ(PlanModeOffSql(ServerKind{8, true}).size(), 2);
}

TEST_F(ObjectListSql, KindsChooseBranchFilterAndLayout)
{
    // System objects add N'S' to the table filter. The kind % gives an empty filter, meaning no
    // restriction; a null QString equals an empty one in Qt, so the comparison with QString()
    // tests just that.
    EXPECT_EQ(ObjectKindFilter(u"TABLE"_s, true), u"N'S',N'U'"_s);
    EXPECT_EQ(ObjectKindFilter(u"TABLE"_s, false), u"N'U'"_s);
    EXPECT_EQ(ObjectKindFilter(u"CONSTRAINT"_s, false), u"N'PK',N'F',N'C',N'D', N'UQ'"_s);
    EXPECT_EQ(ObjectKindFilter(u"%"_s, false), QString());

    // The same kind without detail leads to a branch of its own on Azure and to the general
    // statement elsewhere. Constraints have their own branch even without detail, whereas synonyms
    // without detail fall back to the general one.
    EXPECT_EQ(ObjectListBranchFor(u"TABLE"_s, false, kAzure), ObjectListBranch::AzureTable);
    EXPECT_EQ(ObjectListBranchFor(u"TABLE"_s, false, kV9), ObjectListBranch::General);
    EXPECT_EQ(ObjectListBranchFor(u"SYNONYM"_s, false, kV9), ObjectListBranch::General);
    EXPECT_EQ(ObjectListBranchFor(u"CONSTRAINT"_s, false, kV9), ObjectListBranch::Constraint);

    // Flattens a layout into one text such as "TABLE0=200 TABLE1=120", so that a missing, moved or
    // renamed column and a wrong width all show up in a single comparison.
    const auto widths = [](const ObjectListLayout& l) {
        QStringList v;
        for (const ObjectListColumn& c : l.columns)
            v << c.widthValue + u'=' + QString::number(c.defaultWidth);
        return v.join(u' ');
    };
    // The number in a width name belongs to the column and not to its position. With the toggle up
    // INDEX5 and INDEX6 drop out and INDEX7 follows INDEX4, so a width stored for INDEX7 still
    // finds its column.
    const struct {
        const char* why;
        ObjectListLayout layout;
        QString name;
        QString widths;
        bool indexes;
    } cases[] = {
        {"tables on 13", ObjectListLayoutFor(u"TABLE"_s, true, kV13, false), u"TABLE"_s,
         u"TABLE0=200 TABLE1=120 TABLE2=120 TABLE3=100 TABLE4=150 TABLE5=160 TABLE6=140 TABLE7=200"_s, false},
        {"tables on Azure", ObjectListLayoutFor(u"TABLE"_s, true, kAzure, false), u"TABLE"_s,
         u"TABLE0=200 TABLE1=120 TABLE2=120 TABLE3=100 TABLE4=150"_s, false},
        {"indexes with the toggle down", ObjectListLayoutFor(u"INDEX"_s, true, kV9, true), u"INDEX"_s,
         u"INDEX0=200 INDEX1=120 INDEX2=120 INDEX3=100 INDEX4=160 INDEX5=100 INDEX6=80 INDEX7=100"_s, true},
        {"indexes with the toggle up", ObjectListLayoutFor(u"INDEX"_s, true, kV9, false), u"INDEX"_s,
         u"INDEX0=200 INDEX1=120 INDEX2=120 INDEX3=100 INDEX4=160 INDEX7=100"_s, true},
        {"plain indexes on Azure", ObjectListLayoutFor(u"INDEX"_s, false, kAzure, false), u"INDEX2_"_s,
         u"INDEX2_0=200 INDEX2_1=120 INDEX2_2=120 INDEX2_3=100 INDEX2_4=160 INDEX2_6=160"_s, true},
        {"plain indexes with the toggle down", ObjectListLayoutFor(u"INDEX"_s, false, kV8, true), u"INDEX2_"_s,
         u"INDEX2_0=200 INDEX2_1=120 INDEX2_2=120 INDEX2_3=100 INDEX2_4=160 INDEX2_5=100 INDEX2_6=80 INDEX2_7=160 INDEX2_8=200"_s,
         true},
        {"constraints without detail", ObjectListLayoutFor(u"CONSTRAINT"_s, false, kV9, false), u"CONSTRAINT"_s,
         u"CONSTRAINT0=200 CONSTRAINT1=120 CONSTRAINT2=120 CONSTRAINT3=100 CONSTRAINT4=90 CONSTRAINT5=140"_s, false},
        {"synonyms", ObjectListLayoutFor(u"SYNONYM"_s, true, kV9, false), u"SYNONYM"_s,
         u"SYNONYM0=200 SYNONYM1=120 SYNONYM2=120 SYNONYM3=100 SYNONYM4=300"_s, false},
        {"tables without detail", ObjectListLayoutFor(u"TABLE"_s, false, kV9, false), u"SOURCE"_s,
         u"SOURCE0=200 SOURCE1=120 SOURCE2=100 SOURCE3=140 SOURCE4=160 SOURCE5=200"_s, false},
        {"everything on Azure", ObjectListLayoutFor(u"%"_s, true, kAzure, false), u"SOURCE"_s,
         u"SOURCE0=200 SOURCE1=120 SOURCE2=100 SOURCE3=140 SOURCE4=160"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.layout.name, c.name);
        EXPECT_EQ(widths(c.layout), c.widths);
        EXPECT_EQ(c.layout.indexes, c.indexes);
    }
    // Position 5 holds the fragmentation ratio only while the toggle is down; with it up, another
    // column moves into that place.
    EXPECT_EQ(ObjectListLayoutFor(u"INDEX"_s, true, kV9, true).columns[5].caption, u"断片化割合"_s);
}

TEST(ObjectListFailures, OverEveryDatabaseOnlyAClosedDatabaseStaysQuiet)
{
    // Each failure carries the database, the server's error number and its message. The last one
    // has no database name, which marks a failure to read the list of databases itself.
    const ObjectListReadFailure offline{u"Stock"_s, 942, u"offline"_s};
    const ObjectListReadFailure noAccess{u"HR"_s, 916, u"not able to access"_s};
    const ObjectListReadFailure broken{u"Sales"_s, 4121, u"no such function"_s};
    const ObjectListReadFailure listOfDatabases{QString(), 942, u"master offline"_s};
    struct Case {
        const char* why;
        bool allDatabases;
        QList<ObjectListReadFailure> failures;
        QStringList told;   // databases told
    };
    // Over every database, 942 and 916 are dropped and 4121 remains. The same 942 is told when one
    // database was asked for, or when no database name goes with it, because then there is nothing
    // else to show.
    const Case cases[] = {
        {"one database: every failure", false, {offline}, {u"Stock"_s}},
        {"every database: closed ones pass", true, {offline, noAccess, broken}, {u"Sales"_s}},
        {"every database: the list of databases itself", true, {listOfDatabases}, {QString()}},
        {"every database: nothing to tell", true, {offline}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QStringList told;
        for (const ObjectListReadFailure& f : ObjectListFailuresToTell(c.failures, c.allDatabases))
            told << f.database;
        EXPECT_EQ(told, c.told);
    }
    // These numbers mean that the database itself could not be entered. The second list holds
    // errors from inside a database, such as 208 for an unknown object or 229 for a denied
    // permission, and 0; those must stay visible.
    for (const int refusal : {911, 916, 922, 924, 927, 942, 945, 952, 4060})
        EXPECT_TRUE(IsDatabaseRefusal(refusal)) << refusal;
    for (const int other : {0, 208, 229, 4121, 50000})
        EXPECT_FALSE(IsDatabaseRefusal(other)) << other;
    // A named failure gets a line with its database above the message, an unnamed one just the
    // message. No failures give an empty text instead of a heading with nothing under it.
    EXPECT_EQ(ObjectListFailureMessage({broken, listOfDatabases}),
              u"オブジェクト一覧を取得できませんでした。\nデータベース Sales:\nno such function\nmaster offline"_s);
    EXPECT_TRUE(ObjectListFailureMessage({}).isEmpty());
}

} // namespace fobject_list_sql_test
