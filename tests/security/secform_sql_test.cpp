// The security windows' caption keys and the script a compile hands to the DDL road.
#include "security/secform_sql.h"
#include "support/qvtest.h"

#include <QSet>

namespace secform_sql_test {

using namespace Qt::StringLiterals;

// Checks the plain functions behind the security windows, without a window or a connection: the
// key built for a principal's caption, the table that maps object codes to window settings, and
// the script prepared for a compile. Each test walks a table of cases, and the caption test takes
// the kind word from the same lookup that the second test checks. The last one covers when the
// drop goes ahead of the body and how the run is guarded.
TEST(SecurityCaptionKey, EveryPrincipalOfEveryDatabaseHasItsOwnKey)
{
    struct Case {
        const char* why;
        int code;
        QString database;   // "" for a principal of the server
        QString name;
        QString key;
    };
    // The principal's own database goes before its name, as in "A.db_owner", while "srv.Sales" at
    // the end is the same in each case. User and schema are each reached through two codes.
    const Case cases[] = {
        {"login", 119, {}, u"app"_s, u"LOGIN - app @ srv.Sales"_s},
        {"server role", 68, {}, u"sysadmin"_s, u"ROLE - sysadmin @ srv.Sales"_s},
        {"role of A", 68, u"A"_s, u"db_owner"_s, u"ROLE - A.db_owner @ srv.Sales"_s},
        {"role of B", 68, u"B"_s, u"db_owner"_s, u"ROLE - B.db_owner @ srv.Sales"_s},
        {"user of A", 3, u"A"_s, u"app"_s, u"USER - A.app @ srv.Sales"_s},
        {"user of B", 2, u"B"_s, u"app"_s, u"USER - B.app @ srv.Sales"_s},
        {"schema of A", 125, u"A"_s, u"app"_s, u"SCHEMA - A.app @ srv.Sales"_s},
        {"schema of B", 4, u"B"_s, u"app"_s, u"SCHEMA - B.app @ srv.Sales"_s},
    };
    QSet<QString> keys;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SecurityKind* kind = SecurityKindOf(c.code);
        ASSERT_NE(kind, nullptr);
        const QString key = SecurityCaptionKey(kind->definition.kindWord, c.database, c.name, u"srv"_s, u"Sales"_s);
        EXPECT_EQ(key, c.key);
        keys.insert(key);
    }
    // A set drops duplicates, so its size equals the number of cases only if no two keys are
    // alike.
    EXPECT_EQ(keys.size(), qsizetype(std::size(cases)));
    // A code without a security window gives null, which callers have to check.
    EXPECT_EQ(SecurityKindOf(45), nullptr);
}

TEST(SecurityKindOf, TheWindowsTable)
{
    struct Case {
        int code;
        QString word;
        int type;
        QString sizeKey;
        int help;
        QSize size;
    };
    // The code looked up need not be the type stored: 120 finds the entry of type 119, 2 that of
    // type 3 and 126 that of type 125.
    const Case cases[] = {
        {120, u"LOGIN"_s, 119, u"GUI\\LOGIN"_s, 40200, {866, 512}},
        {68, u"ROLE"_s, 68, u"GUI\\ROLE"_s, 40400, {1034, 374}},
        {2, u"USER"_s, 3, u"GUI\\USER"_s, 12000, {881, 404}},
        {126, u"SCHEMA"_s, 125, u"GUI\\SCHEMA"_s, 40300, {739, 386}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const SecurityKind* kind = SecurityKindOf(c.code);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->definition.kindWord, c.word);
        EXPECT_EQ(kind->definition.objType, c.type);
        EXPECT_EQ(kind->definition.sizeKey, c.sizeKey);
        EXPECT_EQ(kind->helpContext, c.help);
        EXPECT_EQ(kind->designedSize, c.size);
    }
}

TEST(SecurityScriptForRun, ARecreationRunsAllOrNothingUnlessItCallsSystemProcedures)
{
    const QStringList drop{u"use [A]\r\ngo"_s, u"DROP USER [app]"_s, u"go"_s};
    struct Case {
        const char* why;
        QStringList body;
        bool recreate;
        bool allOrNothing;
        bool ask;
    };
    // A call counts only when it starts a line, whatever its case or indent, and the lines within
    // one item are looked at separately: the second case has its EXEC after a line break. The two
    // flags are never both true, and both stay false without a recreation or with a blank body.
    const Case cases[] = {
        {"plain CREATE", {u"CREATE USER [app] FOR LOGIN [app]\r\ngo"_s}, true, true, false},
        {"EXEC sp_ line", {u"CREATE USER [app]\r\nEXEC sp_addrolemember N'db_owner', N'app'"_s}, true, false, true},
        {"lower case, indented, EXECUTE", {u"x\n  execute sp_addsrvrolemember 'a', 'b'"_s}, true, false, true},
        {"qualified procedure", {u"exec [master].dbo.sp_addlogin 'a'"_s}, true, false, true},
        {"sp_ only inside a line", {u"CREATE USER [app] -- no EXEC sp_x here"_s}, true, true, false},
        {"a procedure not a system one", {u"EXEC spx_log"_s}, true, true, false},
        {"not a recreation: the ALTER runs as it is", {u"EXEC sp_addrolemember N'db_owner', N'app'"_s}, false,
         false, false},
        {"blank body: nothing to guard", {u"  "_s}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SecurityCompileScript s = SecurityScriptForRun(drop, c.body, c.recreate);
        // The drop goes before the body only for a recreation; otherwise the body is passed on
        // unchanged.
        EXPECT_EQ(s.items, c.recreate ? drop + c.body : c.body);
        EXPECT_EQ(s.allOrNothing, c.allOrNothing);
        EXPECT_EQ(s.askBeforeRecreate, c.ask);
    }
    EXPECT_EQ(RecreateQuestion(u"app"_s),
              u"app を削除してから作成し直します。作成に失敗すると元に戻せません。実行しますか？"_s);
}

} // namespace secform_sql_test
