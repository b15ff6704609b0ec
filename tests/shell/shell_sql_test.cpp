/*
 * Compares the SQL texts and window labels built by the shell's helper functions with complete
 * literal strings, so a changed blank or line break counts as a failure. The cases run against
 * three server descriptions, version 8, version 9 and Azure, because the texts change with the
 * version and with the Azure flag. Recurring conditions sit in shared constants that are appended
 * to each expected text in the order in which the builder must emit them. The builders' results
 * are compared as plain values and no database is contacted. A fixture sets one global option
 * before each test and puts the whole option record back afterwards.
 */
#include "core/qvsub_options.h"
#include "shell/shell_sql.h"
#include "support/qvtest.h"

namespace shell_sql_test {

using namespace Qt::StringLiterals;

namespace {

class ShellSql : public ::testing::Test {
protected:
    // The expected texts hold for this option switched off, so a value left behind by another test
    // must not reach them.
    void SetUp() override { Option.UseLowerName = false; }
    void TearDown() override { Option = m_saved; }

private:
    // Copied while the fixture object is constructed, which GoogleTest does before SetUp, so it
    // holds the options as they were before the change. Moving the copy into SetUp after the
    // assignment would lose the old value.
    TqvOption m_saved = Option;
};

// The first value is the major version, the second marks Azure. The Azure entry carries version
// 12, yet its object lists differ from those of version 9, so a builder has to look at the flag as
// well as at the number.
const ServerKind kV8{8, false};
const ServerKind kV9{9, false};
const ServerKind kAzure{12, true};

// Version 9 filter for system objects. The scalar subquery yields null when no matching extended
// property exists, so an object stays in the list if it is not marked as shipped and also lacks
// that property.
const QString kSys9 =
    u" and a.type <> N'S' and a.name <> N'dtproperties' and (a.is_ms_shipped <> 1 and (select major_id from sys.extended_properties where major_id = a.object_id and minor_id = 0 and class = 1 and name = N'microsoft_database_tools_support') is null) "_s;
// Version 8 filter. The "is not null" tests keep the negation usable: for a null property "null =
// 1" is unknown and so is its negation, which would drop the row, whereas "false and unknown" is
// false and the row stays.
const QString kSys8 =
    u" and a.xtype <> N'S' and a.name <> N'dtproperties' and not(a.xtype in (N'V', N'P',N'RF',N'X', N'FN', N'IF', N'TF') and (objectproperty(a.id, N'IsMSShipped') is not null and objectproperty(a.id, N'IsMSShipped') = 1 or objectproperty(a.id, N'IsSystemTable') is not null and objectproperty(a.id, N'IsSystemTable') = 1)) "_s;
// Starts with a blank because some texts before it end in a closing bracket. The owner remains a
// named parameter, so no owner name shows up in an expected text.
const QString kOwner9 = u" and a.schema_id = schema_id(:OWNER) "_s;
// Has no leading blank, unlike the version 9 form, so whatever stands before it must end with one,
// as kSys8 and the version 8 view text do.
const QString kOwner8 = u"and a.uid = user_id(:OWNER) "_s;

// One call of ObjectListSql with its complete result; the reason text is printed when the case
// fails.
struct ObjectCase {
    const char* why;
    ServerKind server;
    QString kind;
    bool showSys;
    QString sql;
};

} // namespace

TEST_F(ShellSql, ObjectListTextsPerServerAndSystemObjectOption)
{
    // With system objects off, the filter stands between the type condition and the owner
    // condition: version 8 tables give the base text, then kSys8, then kOwner8. With the switch
    // on, the filter drops out and the owner condition follows directly. Azure has neither the
    // "use" line nor the filter, even with the switch off.
    const ObjectCase cases[] = {
        {"tables on version 8 without system objects", kV8, u"TABLE"_s, false,
         u"use Sales\r\nselect  a.name   from  Sales.dbo.sysobjects as a   left outer join Sales.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'S',N'U') "_s
             + kSys8 + kOwner8},
        {"tables on version 9 with system objects", kV9, u"TABLE"_s, true,
         u"use Sales\r\nselect  a.name   from  Sales.sys.objects as a   left outer join Sales.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from .sys.tables))"_s
             + kOwner9},
        {"views on version 9 with system objects add all_views", kV9, u"VIEW"_s, true,
         u"use Sales\r\nselect  a.name   from  Sales.sys.objects as a   left outer join Sales.sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0  where  a.type in (N'V')    and  (a.type not in(N'U', N'S') or a.object_id in (select object_id from .sys.tables)) union select a.name from Sales.sys.all_views as a left outer join .sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 "_s
             + kOwner9},
        {"views on version 8 never add all_views", kV8, u"VIEW"_s, true,
         u"use Sales\r\nselect  a.name   from  Sales.dbo.sysobjects as a   left outer join Sales.dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where  a.xtype in (N'V') "_s
             + kOwner8},
        {"functions on version 9 without system objects", kV9, u"FUNCTION"_s, false,
         u"use Sales\r\nselect a.name  from .sys.objects as a left outer join .sys.extended_properties as b on b.name = N'MS_Description' and b.major_id = a.object_id and b.minor_id = 0 and (a.type not in(N'S',N'U') or a.object_id in (select object_id from .sys.tables))  where a.type in (N'FN',N'IF',N'TF')"_s
             + kSys9 + kOwner9},
        {"procedures on version 8 without system objects", kV8, u"PROCEDURE"_s, false,
         u"use Sales\r\nselect a.name from .dbo.sysobjects as a left outer join .dbo.sysproperties as b on b.name = N'MS_Description' and b.id = a.id and b.smallid = 0  where a.xtype in (N'P',N'RF',N'X')"_s
             + kSys8 + kOwner8},
        {"procedures on Azure: no use, no filter", kAzure, u"PROCEDURE"_s, false,
         u"select a.name  from .sys.objects as a left outer join .sys.procedures as b on b.name = N'MS_Description' and b.object_id = a.object_id and (a.type not in(N'S',N'U') or a.object_id in (select object_id from .sys.tables)) where a.type in (N'P',N'RF',N'X')"_s
             + kOwner9},
        {"tables on Azure", kAzure, u"TABLE"_s, false,
         u"select  a.name   from  Sales.sys.objects as a  where  a.type in (N'S',N'U')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from .sys.tables))"_s
             + kOwner9},
        {"views on Azure with system objects", kAzure, u"VIEW"_s, true,
         u"select  a.name   from  Sales.sys.objects as a  where  a.type in (N'S',N'V')    and  (a.type not in(N'S',N'U') or a.object_id in (select object_id from .sys.tables)) union select a.name from Sales.sys.all_views as a where a.name like N'%' "_s
             + kOwner9},
        {"another kind leaves only the owner condition", kV9, u"SEQUENCE"_s, false, kOwner9},
    };
    for (const ObjectCase& c : cases) {
        // EXPECT_EQ lets the loop go on after a mismatch, so the trace is what tells which case
        // failed.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ObjectListSql(c.server, u"Sales"_s, c.kind, c.showSys), c.sql);
    }
    // An unlisted kind yields the bare owner condition, so the database name leaves no trace, not
    // even a "use" line.
    EXPECT_EQ(ObjectListSql(kV9, u"Order"_s, u"SEQUENCE"_s, false), kOwner9);
    // Brackets are needed in both places where the database name appears, the "use" line and the
    // from clause. The start of the text is enough here, as the table above covers the rest.
    EXPECT_TRUE(ObjectListSql(kV9, u"Order"_s, u"TABLE"_s, true).startsWith(u"use [Order]\r\nselect  a.name   from  [Order].sys.objects"_s))
        << "a reserved word as database is bracketed";
}

TEST_F(ShellSql, UserListTextsForGrantsAndOwners)
{
    // Principals with an id below 5 are left out, but guest is let back in by name. Roles are
    // judged by another id range, and application roles (type A) pass without a test.
    const QString grant9 =
        u"select name from sys.database_principals where ((type in ('U', 'S', 'G', 'C', 'K')) and ((cast(case when principal_id < 5 or principal_id = 16382 or principal_id = 16383 then 1 else 0 end as bit) = 0 or name = N'guest'))) or ((type = 'R')and(cast(case when principal_id > 16383 and principal_id < 16400 then 1 else 0 end as bit)=0)) or (type = 'A') order by name"_s;
    const QString grant8 =
        u"select name from sysusers where ((((issqlrole != 1 and isapprole != 1 ) or (sid=0x00)) and isaliased != 1 and hasdbaccess != 0)and((cast(case when uid = 1 or uid = 16382 or uid = 16383 then 1 else 0 end as bit) = 0 or name = N'guest'))) or ((issqlrole = 1) and (cast(case when cast(uid as int) > 16383 and cast(uid as int) < 16400 then 1 else 0 end as bit)=0)) or (isapprole = 1) order by name"_s;
    // The blank runs are built by count so that their length can be read. The leading blank
    // separates this query from "use Sales", which has no line break in the owner form.
    const QString owners9 = u" SELECT sc.name from sys.schemas sc"_s + QString(41, u' ')
                            + u"inner join sys.database_principals ow on sc.principal_id = ow.principal_id order by sc.name"_s
                            + QString(59, u' ');
    // True asks for the grant list: version 9 and Azure share one text, version 8 reads sysusers
    // instead.
    EXPECT_EQ(UserListSql(kV9, u"Sales"_s, true), u"use Sales\r\n"_s + grant9);
    EXPECT_EQ(UserListSql(kAzure, u"Sales"_s, true), u"use Sales\r\n"_s + grant9);
    EXPECT_EQ(UserListSql(kV8, u"Sales"_s, true), u"use Sales\r\n"_s + grant8);
    EXPECT_EQ(UserListSql(kV9, QString(), true), grant9) << "no database: no use line";
    EXPECT_EQ(UserListSql(kV9, u"Sales"_s, false), u"use Sales"_s + owners9);
    EXPECT_EQ(UserListSql(kV8, u"Sales"_s, false), u"use Sales select name from sysusers order by name"_s);
    EXPECT_EQ(UserListSql(kV8, QString(), false), u"select name from sysusers order by name"_s)
        << "no database: no use line";
    // Without a "use" text there is nothing to separate from, so the leading blank goes too;
    // mid(1) removes it from the expected text.
    EXPECT_EQ(UserListSql(kV9, QString(), false), owners9.mid(1)) << "no database: no use line";
}

TEST_F(ShellSql, SessionTextsQuoteTheirNames)
{
    // The name is placed in an N'...' literal, so its quote must be doubled: o'neil becomes
    // o''neil. Left single, it would end the literal early.
    EXPECT_EQ(DefaultSchemaSql(u"o'neil"_s),
              u"SELECT default_schema_name   FROM sys.database_principals  WHERE type in ('U', 'S', 'G', 'C', 'K')   AND name = N'o''neil'"_s);
    EXPECT_EQ(LoginDatabaseSql(u"o'neil"_s), u"select dbname from master.dbo.syslogins where name = N'o''neil'"_s);
    EXPECT_EQ(DatabaseListSql(kAzure), u"select name from sys.databases"_s);
    EXPECT_EQ(DatabaseListSql(kV9), u"select name from master.dbo.sysdatabases where has_dbaccess(name) = 1"_s);
    // The argument decides whether the list is narrowed: 58 restricts it to six xtype values, 45
    // leaves it whole. Both are sorted by name.
    EXPECT_EQ(DataTypeListSql(58), u"select name from systypes where xtype in (48, 52, 56, 106, 108, 127) order by name"_s);
    EXPECT_EQ(DataTypeListSql(45), u"select name from systypes order by name"_s);
}

TEST_F(ShellSql, MajorVersionIs99WhenUnreadable)
{
    // The number before the first dot counts, so "10.50.6000.34" gives 10. Both a dot and a
    // readable number are required: "13" lacks the dot and "abc.1" lacks the number, and both give
    // 99.
    const std::pair<QString, int> cases[] = {
        {u"10.50.6000.34"_s, 10}, {u"9.00.5000.00"_s, 9}, {u"8.00.2039"_s, 8}, {u"13.0.4001.0"_s, 13},
        {u"abc"_s, 99},           {u"abc.1"_s, 99},       {u"13"_s, 99},        {u""_s, 99},
    };
    for (const auto& [text, major] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(MajorVersionOf(text), major);
    }
    EXPECT_EQ(VerStr(ServerKind{}, 9, u"new"_s, u"old"_s), u"new"_s) << "an unknown version takes the newest text";
    // Version 8 lies below the threshold of 9, so the second text is taken.
    EXPECT_EQ(VerStr(kV8, 9, u"new"_s, u"old"_s), u"old"_s);
}

TEST_F(ShellSql, LabelsAndCaptions)
{
    // Every part is trimmed. Without a schema the user name leads and "t" is dropped; with one, as
    // in the next two checks, "dbo.t" takes the user's place. The last argument decides whether
    // ".Sales" is added.
    EXPECT_EQ(ConnectInfo(u" sa "_s, u" srv "_s, u" Sales "_s, QString(), u"t"_s, true), u"sa @ srv.Sales"_s)
        << "an empty schema ignores the object name";
    EXPECT_EQ(ConnectInfo(u"sa"_s, u"srv"_s, u"Sales"_s, u" dbo "_s, u" t "_s, false), u"dbo.t @ srv"_s);
    EXPECT_EQ(ConnectInfo(u"sa"_s, u"srv"_s, u"Sales"_s, u"dbo"_s, u"t"_s, true), u"dbo.t @ srv.Sales"_s);
    // Twelve characters stay whole although the length given is 10, while thirteen are cut to 10
    // or to 12 plus an ellipsis. In these cases the argument sets how much is kept, not when
    // cutting starts.
    EXPECT_EQ(TaskButtonCaption(u"123456789012"_s, 10), u"123456789012"_s);
    EXPECT_EQ(TaskButtonCaption(u"1234567890123"_s, 10), u"1234567890…"_s);
    EXPECT_EQ(TaskButtonCaption(u"1234567890123"_s, 12), u"123456789012…"_s);
    EXPECT_TRUE(IsAzureServer(u"x.database.windows.net"_s));
    EXPECT_FALSE(IsAzureServer(u"x.DATABASE.windows.net"_s)) << "case-sensitive, as typed";
    // An Azure host makes the login "user@server" with the full server name; any other host leaves
    // the user name as it is.
    EXPECT_EQ(LogonUserName(u"sa"_s, u"x.database.windows.net"_s), u"sa@x.database.windows.net"_s);
    EXPECT_EQ(LogonUserName(u"sa"_s, u"srv"_s), u"sa"_s);
    EXPECT_TRUE(IsAzureEdition(u" SQL Azure "_s));
    EXPECT_FALSE(IsAzureEdition(u"Enterprise Edition"_s));
}

} // namespace shell_sql_test
