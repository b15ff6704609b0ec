// The database list's texts: the list query per server, the user count, the row images and
// the statements of its commands.
#include "admin/fdblist_build.h"

#include <gtest/gtest.h>

namespace fdblist_build_test {

using namespace Qt::StringLiterals;

namespace {

// The logon database is Sales throughout and the client is 540 minutes ahead of UTC, the number
// that turns up again in the Azure text below.
DbListEnv env(int version, bool azure, const QString& connectionDatabase)
{
    return DbListEnv{ServerKind{version, azure, version}, connectionDatabase, u"Sales"_s, 540};
}

const QString kSysDatabases = u"select name, suser_sname(sid), crdate, DATABASEPROPERTYEX(name, N'status'), "
                              u"DATABASEPROPERTYEX(name, N'collation')  from master.dbo.sysdatabases"_s;
// The offset is written into the statement as a number of minutes, so the server returns creation
// times already shifted to the client's clock.
const QString kAzure = u"select name, case when database_id = 1 then cast(null as varchar) else suser_sname() end "
                       u"suser, dateadd(MINUTE, 540, create_date), state_desc, collation_name from sys.databases"_s;

} // namespace

// Other servers use one text whatever the version or connection database. On Azure only master
// lists everything, and any other database is limited to itself. The name is compared without
// regard to case, as MASTER shows.
TEST(DbListQuery, ByServerAndConnectionDatabase)
{
    EXPECT_EQ(dbListQuery(env(8, false, u"Sales"_s)), kSysDatabases);
    EXPECT_EQ(dbListQuery(env(13, false, u"Sales"_s)), kSysDatabases);
    EXPECT_EQ(dbListQuery(env(12, true, u"MASTER"_s)), kAzure) << "Azure from master lists every database";
    EXPECT_EQ(dbListQuery(env(12, true, u"Shop"_s)), kAzure + u"\r\n where name = db_name()"_s);
    DbListEnv west = env(12, true, u"master"_s);
    // A negative offset has to keep its sign inside the dateadd call.
    west.utcOffsetMinutes = -300;
    EXPECT_TRUE(dbListQuery(west).contains(u"dateadd(MINUTE, -300, create_date)"_s))
        << "the client's own offset, not a fixed nine hours";
}

// The name is taken as it is, even if it looks bracketed already: [x] has its ] doubled and is
// then wrapped, which gives [[x]]]. Stripping the outer brackets would count the users of a
// different database.
TEST(DbListQuery, UserCountBracketsTheNameRaw)
{
    EXPECT_EQ(dbUserCountQuery(13, u"a]b"_s), u"select count(name) from [a]]b].sys.database_principals where type = N'S'"_s);
    EXPECT_EQ(dbUserCountQuery(13, u"[x]"_s), u"select count(name) from [[x]]].sys.database_principals where type = N'S'"_s);
    // Version 8 has no sys.database_principals, so the count goes to dbo.sysusers with a filter of
    // its own.
    EXPECT_TRUE(dbUserCountQuery(8, u"a]b"_s).startsWith(u"select count(name) from [a]]b].dbo.sysusers where (((("_s));
}

// The offline state is tested before the logon database, so an offline Sales shows 118 and not
// 116. The name must match exactly in case, and on Azure the logon database has an image of its
// own.
TEST(DbListImage, LogonOfflineAndOthers)
{
    const struct {
        const char* why;
        QString name, state;
        bool azure;
        int image;
    } cases[] = {
        {"another database", u"master"_s, u"ONLINE"_s, false, 1},
        {"the logon database", u"Sales"_s, u"ONLINE"_s, false, 116},
        {"the logon database on Azure", u"Sales"_s, u"ONLINE"_s, true, 137},
        {"the logon database's name differs in case", u"sales"_s, u"ONLINE"_s, false, 1},
        {"offline", u"Old"_s, u"OFFLINE"_s, false, 118},
        {"offline logon database", u"Sales"_s, u"OFFLINE"_s, false, 118},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DbListImage(c.name, c.state, env(13, c.azure, u"Sales"_s)), c.image);
    }
}

// A name used as an identifier has ] doubled, a name inside a literal has ' doubled. The shrink
// statement needs both forms of the same name, and a]b stays as it is in the literal of the
// history statement.
TEST(DbListStatements, NamesAreQuotedEverywhere)
{
    const struct {
        const char* why;
        QString sql, expected;
    } cases[] = {
        {"detach v8 updating statistics", dbDetachStatement(8, u"a]b"_s, true, false), u"sp_detach_db [a]]b],false"_s},
        {"detach v9 dropping full-text", dbDetachStatement(9, u"o'neil"_s, false, true),
         u"sp_detach_db [o'neil],true, false"_s},
        {"online", dbStateStatement(u"a]b"_s, true), u"use [master]\r\nalter database [a]]b] set online"_s},
        {"offline", dbStateStatement(u"Sales"_s, false), u"use [master]\r\nalter database [Sales] set offline"_s},
        {"shrink", dbShrinkStatement(u"o'neil"_s),
         u"use [o'neil]\r\ndbcc shrinkdatabase (N'o''neil') with no_infomsgs"_s},
        {"free space v9", dbFreeSpaceQuery(9, u"a]b"_s), u"use [a]]b]\r\n exec sp_spaceused"_s},
        {"history v8", dbHistoryStatement(8, u"o'neil"_s),
         u"exec msdb.dbo.sp_delete_database_backuphistory @db_nm = N'o''neil'"_s},
        {"history v9", dbHistoryStatement(9, u"a]b"_s),
         u"exec msdb.dbo.sp_delete_database_backuphistory @database_name = N'a]b'"_s},
        {"drop", dbDropStatement(u"a]b"_s, false), u"use [master]\r\ndrop database [a]]b]"_s},
        {"drop on Azure", dbDropStatement(u"a]b"_s, true), u"drop database [a]]b]"_s},
        {"copy", dbCopyStatement(u"o'neil"_s, u"a]b"_s), u"create database [a]]b] as copy of [o'neil]"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sql, c.expected) << c.why;
    // Version 8 computes the free space from sysfiles and does not call sp_spaceused. Only the end
    // of that long text is compared.
    EXPECT_TRUE(dbFreeSpaceQuery(8, u"Sales"_s).endsWith(u"as varchar(15)) + ' MB' from sysfiles"_s));
}

} // namespace fdblist_build_test
