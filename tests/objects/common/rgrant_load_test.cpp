// Reading grantees and their marks, and the permission script of script output, on the
// server profiles.
#include "objects/common/rgrant_load.h"
#include "objects/common/rgrant_output_sql.h"
#include "platform/db/dberror.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>

namespace rgrant_load_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
// Built from kDir, which must stay above it: globals of one source file are initialised in the
// order they are written.
const QString kFixture = kDir + u"/fixtures/grant.json"_s;
// Tests compare against this order and index into it: 1 is alice, 3 is Readers. The first name
// holds a bracket.
const QStringList kGrantees{u"a]b"_s, u"alice"_s, u"bob"_s, u"Readers"_s, u"Temp"_s};

// The rights are filled from the session's server before the grants are read, because loaded
// permissions are matched to them and one without a column is dropped. The session ends with this
// function; the model returned does not need it. With `all` false, the grantees without
// permissions are left out.
GrantModel load(ServerProfile profile, int kind, const GrantTarget& target, bool all)
{
    ProfileSession s(profile, kFixture);
    GrantModel m;
    m.kind = kind;
    m.rights = GrantRightsOf(kind, s.server());
    loadGrants(s.db(), s.server(), target, kGrantees, all, m);
    return m;
}

// Lists the marks that are set, in the order of the rights, as in "SELECT=* UPDATE=G". A grantee
// who is present but holds nothing gives an empty text, while one missing from the model gives
// "(not listed)", so the two cases cannot be confused.
QString marks(const GrantModel& m, const QString& grantee, bool loaded = false)
{
    for (const Grantee& g : m.grantees) {
        if (g.name != grantee)
            continue;
        QStringList list;
        for (std::size_t r = 0; r < m.rights.size(); ++r) {
            const GrantMark mark = loaded ? g.loaded[r] : g.current[r];
            if (mark != GrantMark::None)
                list << m.rights[r].name + u'=' + GrantMarkText(mark);
        }
        return list.join(u' ');
    }
    return u"(not listed)"_s;
}

QStringList granteeNames(const GrantModel& m)
{
    QStringList list;
    for (const Grantee& g : m.grantees)
        list << g.name;
    return list;
}

} // namespace

TEST(GrantLoad, MarksComeFromTheProtectTypes)
{
    const GrantModel m = load(ServerProfile::V13, 45, {u"Sales"_s, u"dbo"_s, u"Orders"_s}, true);
    EXPECT_EQ(granteeNames(m), kGrantees) << "every grantee in list order";
    EXPECT_EQ(marks(m, u"alice"_s), u"SELECT=* UPDATE=G"_s);
    // Loaded and current must agree after reading; otherwise the page would count as modified at
    // once and write statements nobody asked for.
    EXPECT_EQ(marks(m, u"alice"_s, true), u"SELECT=* UPDATE=G"_s) << "as loaded";
    EXPECT_EQ(marks(m, u"Readers"_s), u"SELECT=D"_s);
    EXPECT_EQ(marks(m, u"bob"_s), u""_s) << "UNMASK is no right of a table";
    EXPECT_EQ(m.grantees[3].image, 68) << "a role";
    EXPECT_EQ(m.grantees[1].image, 2) << "a user";
    EXPECT_FALSE(m.modified());

    // The same object with holders only. The name "a]b" drops out for having no permission, and
    // bob because UNMASK has no column here, while Temp stays with no marks at all.
    const GrantModel held = load(ServerProfile::V13, 45, {u"Sales"_s, u"dbo"_s, u"Orders"_s}, false);
    EXPECT_EQ(granteeNames(held), (QStringList{u"alice"_s, u"Readers"_s, u"Temp"_s}))
        << "a row without a type still names its grantee; bob's only right is no column";
}

TEST(GrantLoad, ReadsRunInTheObjectsDatabase)
{
    ProfileSession s(ServerProfile::V9, kFixture);
    // The session may already have sent statements while it was set up, so the calls are counted
    // first and just those made by loadGrants are looked at.
    const std::size_t before = s.db().calls().size();
    GrantModel m;
    m.kind = 45;
    m.rights = GrantRightsOf(45, s.server());
    loadGrants(s.db(), s.server(), {u"Sales"_s, u"dbo"_s, u"Orders"_s}, kGrantees, true, m);
    const std::vector<ScriptedCall> calls(s.db().calls().begin() + std::ptrdiff_t(before), s.db().calls().end());
    // Two reads for five grantees: the number must not grow with the list. The loop below checks
    // that each one switches to the object's database first.
    ASSERT_EQ(calls.size(), 2u) << "one read for every grantee's picture, one for the marks";
    for (const ScriptedCall& c : calls)
        EXPECT_TRUE(c.sql.startsWith(u"use Sales"_s)) << c.sql.toStdString();
}

TEST(GrantLoad, KindsWithoutRightsListNobodyWithPermissions)
{
    // A sequence has no rights on version 10, so there is no column to hold a mark. Asking for all
    // grantees still lists the five names, asking for holders gives none, and version 11 brings
    // the marks back.
    const GrantModel all = load(ServerProfile::V10, 58, {u"Sales"_s, u"dbo"_s, u"Seq1"_s}, true);
    EXPECT_TRUE(all.rights.empty());
    EXPECT_EQ(granteeNames(all), kGrantees) << "a sequence below 11 still lists its grantees";
    EXPECT_TRUE(load(ServerProfile::V10, 58, {u"Sales"_s, u"dbo"_s, u"Seq1"_s}, false).grantees.empty());
    EXPECT_EQ(marks(load(ServerProfile::V11, 58, {u"Sales"_s, u"dbo"_s, u"Seq1"_s}, false), u"alice"_s),
              u"ALTER=*"_s);
}

TEST(GrantLoad, DatabasePermissions)
{
    // The target names just the database. Readers has a denial of UNMASK in the version 13 result;
    // on Azure that right is not in the list, so BACKUP LOG alone remains.
    const GrantModel v13 = load(ServerProfile::V13, kGrantDatabaseKind, {u"Sales"_s, {}, {}}, false);
    EXPECT_EQ(marks(v13, u"alice"_s), u"CREATE TABLE=*"_s);
    EXPECT_EQ(marks(v13, u"Readers"_s), u"BACKUP LOG=G UNMASK=D"_s);
    const GrantModel azure = load(ServerProfile::Azure, kGrantDatabaseKind, {u"Sales"_s, {}, {}}, false);
    EXPECT_EQ(marks(azure, u"Readers"_s), u"BACKUP LOG=G"_s) << "no UNMASK column on Azure";
}

TEST(GrantLoad, AFailingReadLeavesNoGrantees)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    GrantModel m;
    m.kind = 45;
    m.rights = GrantRightsOf(45, s.server());
    // A grantee left over from an earlier object. The list has to be emptied even though the read
    // throws, or the page would show one object's grantees under another's name.
    m.addGrantee(u"stale"_s, 2);
    EXPECT_THROW(loadGrants(s.db(), s.server(), {u"Sales"_s, u"dbo"_s, u"Broken"_s}, kGrantees, true, m), DbError);
    EXPECT_TRUE(m.grantees.empty());
}

TEST(GrantLoad, QueryTexts)
{
    QString text;
    for (ServerProfile p : {ServerProfile::V8, ServerProfile::V9}) {
        // The server value is built by hand, as the texts need no session. Anything but V8 becomes
        // 9 here, so adding a profile to the loop also means changing this line.
        const ServerKind server{p == ServerProfile::V8 ? 8 : 9, false, 0};
        for (const CatalogQuery& q : {grantObjectQuery(server), grantDatabaseQuery(server),
                                      grantOutputObjectQuery(server), grantOutputDatabaseQuery(server)})
            text += u"-- "_s + profileName(p) + u' ' + q.id + u"\r\n"_s + q.sql + u"\r\n"_s;
    }
    // This query takes no server, so it is written once, after the four per version.
    text += u"-- "_s + grantUserTypeQuery().id + u"\r\n"_s + grantUserTypeQuery().sql + u"\r\n"_s;
    EXPECT_TRUE(matchesGolden(text, kDir, u"grant-queries"_s));
}

namespace {

// One run of the script output. The two options are kept apart from the request because they go
// into the environment: the request says which object, the options how the script's head and names
// are written.
struct OutputCase {
    QString title;
    ServerProfile profile;
    GrantOutputRequest request;
    int ownerOption;
    int databaseOption;
};

// Opens a new session for each case, so no case sees the state of another. The environment always
// stands on Sales and dbo, which is what the request's database and schema are compared with. If
// `sent` is given, it receives the statements of this output alone, without those from setting up
// the session.
QString output(const OutputCase& c, std::vector<ScriptedCall>* sent = nullptr)
{
    ProfileSession s(c.profile, kFixture);
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = s.server();
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Owner = c.ownerOption;
    env.script.Database = c.databaseOption;
    const std::size_t before = s.db().calls().size();
    ScriptSink sink;
    OutputGrant(s.db(), env, c.request, sink);
    if (sent)
        sent->assign(s.db().calls().begin() + std::ptrdiff_t(before), s.db().calls().end());
    return sink.text();
}

} // namespace

TEST(GrantOutput, Goldens)
{
    const GrantOutputRequest orders{u"Sales"_s, u"dbo"_s, u"Orders"_s, false};
    const GrantOutputRequest database{u"Sales"_s, {}, {}, true};
    // Rows come in contrasts: Owner 1 with the environment's own schema and then with another,
    // Database 1 with the current database and then with Archive. Objects without permissions show
    // that the head can appear alone, and the last two rows cover codes that the tables do not
    // know.
    const OutputCase cases[] = {
        {u"object 13, Owner 0, Database 0"_s, ServerProfile::V13, orders, 0, 0},
        {u"object 13, Owner 1 on the default schema, Database 1 on the current database"_s, ServerProfile::V13,
         orders, 1, 1},
        {u"object 13, Owner 1 on another schema"_s, ServerProfile::V13, {u"Sales"_s, u"x.y"_s, u"My Table"_s, false},
         1, 3},
        {u"object 13, Owner 2, Database 1 on another database"_s, ServerProfile::V13,
         {u"Archive"_s, u"dbo"_s, u"Orders"_s, false}, 2, 1},
        {u"object 8: a denial stays a denial"_s, ServerProfile::V8, orders, 0, 0},
        {u"object without permissions, Database 0: nothing"_s, ServerProfile::V13,
         {u"Sales"_s, u"dbo"_s, u"Empty"_s, false}, 0, 0},
        {u"object without permissions, Database 1 on another database: the head alone"_s, ServerProfile::V13,
         {u"Archive"_s, u"dbo"_s, u"Empty"_s, false}, 0, 1},
        {u"database 13: grantable principals only"_s, ServerProfile::V13, database, 0, 0},
        {u"database 8"_s, ServerProfile::V8, database, 3, 3},
        {u"object on Azure: no head"_s, ServerProfile::Azure, orders, 0, 0},
        {u"object 13: a code outside the tables keeps the catalog's name"_s, ServerProfile::V13,
         {u"Sales"_s, u"dbo"_s, u"Masked"_s, false}, 0, 3},
        {u"object 8: an action outside the table becomes a comment"_s, ServerProfile::V8,
         {u"Sales"_s, u"dbo"_s, u"Odd"_s, false}, 0, 3},
    };
    QString text;
    for (const OutputCase& c : cases)
        text += u"-- "_s + c.title + u"\r\n"_s + output(c);
    EXPECT_TRUE(matchesGolden(text, kDir, u"grant-output"_s));
}

TEST(GrantOutput, AzureWritesNothingForAnotherDatabase)
{
    std::vector<ScriptedCall> sent;
    // The database differs from the environment's Sales, so the output must stop before it reads.
    // An empty text alone would not prove that; the list of sent statements does.
    EXPECT_EQ(output({{}, ServerProfile::Azure, {u"archive"_s, u"dbo"_s, u"Orders"_s, false}, 0, 0}, &sent), u""_s);
    EXPECT_TRUE(sent.empty()) << "not even a read";
    // SALES differs from Sales in letter case alone, so it counts as the current database and the
    // script is written.
    EXPECT_NE(output({{}, ServerProfile::Azure, {u"SALES"_s, u"dbo"_s, u"Orders"_s, false}, 0, 0}), u""_s)
        << "the database's letter case does not count";
}

TEST(GrantOutput, AMemoryStreamGetsUtf16WithoutMark)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = s.server();
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Owner = 2;
    env.script.Database = 3;
    // The buffer writes into this array, which is declared first so that it outlives the buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    OutputGrant(s.db(), env, {u"Sales"_s, u"x.y"_s, u"My Table"_s, false}, ScriptStream{&buffer, true});
    // The schema "x.y" is missing from the expected text and no head stands before the statement,
    // which is what Owner 2 and Database 3 give here.
    const QString expected = u"GRANT SELECT ON [My Table] TO [alice]\r\ngo\r\n"_s;
    // Compares raw bytes: 43 characters at two bytes each make 86. A byte order mark would add two
    // bytes in front and fail the test. The expected side uses the machine's own byte order.
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char*>(expected.utf16()), expected.size() * 2));
}

} // namespace rgrant_load_test
