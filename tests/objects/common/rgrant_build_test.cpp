// The permission page's rules: rights per kind and server, the check-box interlocks, the
// merged display of a selection, and the statements for changed marks.
#include "objects/common/rgrant_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace rgrant_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Takes the names that go into statements, not the captions shown in the grid, and keeps the order
// of the rights.
QStringList names(const std::vector<GrantRight>& rights)
{
    QStringList list;
    for (const GrantRight& r : rights)
        list << r.name;
    return list;
}

// A table on a version 13 server with the given grantees, each holding `loaded` and now
// `current` marks of SELECT.
GrantModel tableModel(int version = 13)
{
    // The model comes back without grantees. The rights are filled first because each grantee
    // holds one mark per right, at the same index, and setMark writes straight into those places
    // after addGrantee.
    GrantModel m;
    m.kind = 45;
    m.rights = GrantRightsOf(45, ServerKind{version, false, version});
    return m;
}

// Gives -1 for a right the model does not have, for example a right of a later server version.
int rightIndex(const GrantModel& m, const QString& name)
{
    return int(names(m.rights).indexOf(name));
}

// Writes both states directly, without the click rules or apply, so a test can start from any pair
// of loaded and current marks. The grantee must already be added and the right must exist for the
// model's kind and version, since neither index is checked.
void setMark(GrantModel& m, int grantee, const QString& right, GrantMark loaded, GrantMark current)
{
    const int r = rightIndex(m, right);
    m.grantees[std::size_t(grantee)].loaded[std::size_t(r)] = loaded;
    m.grantees[std::size_t(grantee)].current[std::size_t(r)] = current;
}

ScriptEnv env()
{
    ScriptEnv e;
    e.server = ServerKind{13, false, 13};
    return e;
}

} // namespace

TEST(GrantRights, PerKindAndVersion)
{
    struct Case {
        const char* why;
        int kind;
        ServerKind server;
        int count;
        QString first;
    };
    // The numbers pin the steps between versions: 61 database rights on 13 against 60 on 12 and on
    // Azure, nine table rights on 9. Sequences start at 11 and synonyms at 9; below that, the list
    // is empty rather than an error.
    const Case cases[] = {
        {"database on 13", kGrantDatabaseKind, {13, false, 13}, 61, u"ALTER ANY APPLICATION ROLE"_s},
        {"database on Azure", kGrantDatabaseKind, {12, true, 12}, 60, u"ALTER ANY APPLICATION ROLE"_s},
        {"database on 12", kGrantDatabaseKind, {12, false, 12}, 60, u"ALTER ANY APPLICATION ROLE"_s},
        {"database on 8", kGrantDatabaseKind, {8, false, 8}, 8, u"BACKUP DATABASE"_s},
        {"table on 9", 45, {9, false, 9}, 9, u"ALTER"_s},
        {"view on 8", 47, {8, false, 8}, 5, u"DELETE"_s},
        {"procedure on 9", 51, {9, false, 9}, 5, u"ALTER"_s},
        {"procedure on 8", 51, {8, false, 8}, 1, u"EXECUTE"_s},
        {"function on 9", 52, {9, false, 9}, 6, u"ALTER"_s},
        {"function on 8", 52, {8, false, 8}, 2, u"EXECUTE"_s},
        {"sequence on 11", 58, {11, false, 11}, 4, u"ALTER"_s},
        {"sequence on 10", 58, {10, false, 10}, 0, {}},
        {"synonym on 9", 60, {9, false, 9}, 8, u"CONTROL"_s},
        {"synonym on 8", 60, {8, false, 8}, 0, {}},
        {"an index has none", 46, {13, false, 13}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList list = names(GrantRightsOf(c.kind, c.server));
        EXPECT_EQ(list.size(), c.count);
        // value(0) gives a null string for an empty list, which equals the empty name in the rows
        // with a count of 0, so those rows need no branch.
        EXPECT_EQ(list.value(0), c.first);
    }
    const QStringList db13 = names(GrantRightsOf(kGrantDatabaseKind, {13, false, 13}));
    // The neighbours pin the place of UNMASK in the order. Were it missing, the index would be -1
    // and the lookups would go to -2 and 0, giving an empty name and the first right, so both
    // checks fail without reading outside the list.
    const qsizetype unmask = db13.indexOf(u"UNMASK"_s);
    EXPECT_EQ(db13.value(unmask - 1), u"TAKE OWNERSHIP"_s);
    EXPECT_EQ(db13.value(unmask + 1), u"UPDATE"_s);
    EXPECT_EQ(GrantColumnWidth(kGrantDatabaseKind), 150);
    EXPECT_EQ(GrantColumnWidth(45), 90);
}

TEST(GrantRights, VersionEightTablesExplainTheirRightsInTheGridOnly)
{
    const std::vector<GrantRight> rights = GrantRightsOf(45, {8, false, 8});
    // An assertion rather than an expectation, because the lines below index into the list.
    ASSERT_EQ(rights.size(), 5u);
    EXPECT_EQ(rights[3].name, u"SELECT"_s);
    EXPECT_EQ(rights[3].caption, u"SELECT(データ問合せ権)"_s);
    EXPECT_EQ(rights[0].caption, u"DELETE(データ削除権)"_s);
    EXPECT_EQ(rights[2].caption, u"REFERENCES(制約作成権)"_s);

    GrantModel m = tableModel(8);
    m.addGrantee(u"alice"_s, 2);
    setMark(m, 0, u"SELECT"_s, GrantMark::None, GrantMark::Granted);
    // The caption of the right is "SELECT(データ問合せ権)", but the statement must hold the bare name, or
    // the server could not run it.
    EXPECT_EQ(grantScript(m, u"dbo"_s, u"Orders"_s, env()),
              (QStringList{u"GRANT SELECT ON [dbo].[Orders] TO [alice]"_s, u"go"_s}));
}

// Without names, 116 stands for the database itself, while another kind falls back to the kind for
// no object. A name alone is enough to keep the kind: 60 stays 60 with an empty schema.
TEST(GrantRights, KindFollowsTheNames)
{
    EXPECT_EQ(GrantKindOf(116, {}, {}), kGrantDatabaseKind) << "a database's window";
    EXPECT_EQ(GrantKindOf(51, {}, {}), kGrantNoObjectKind) << "a procedure whose names could not be read";
    EXPECT_EQ(GrantKindOf(45, u"dbo"_s, u"Orders"_s), 45);
    EXPECT_EQ(GrantKindOf(60, {}, u"syn"_s), 60);
}

TEST(GrantRow, ClickKeepsTheBoxesTogether)
{
    struct Case {
        const char* why;
        GrantMark before;
        GrantColumn column;
        bool checked;
        GrantMark after;
    };
    using M = GrantMark;
    using C = GrantColumn;
    const Case cases[] = {
        {"許可 on clears 拒否", M::Denied, C::Grant, true, M::Granted},
        {"許可の付与 on sets 許可, clears 拒否", M::Denied, C::WithGrant, true, M::WithGrant},
        {"拒否 on clears both grants", M::WithGrant, C::Deny, true, M::Denied},
        {"許可 off clears 許可の付与", M::WithGrant, C::Grant, false, M::None},
        {"許可の付与 off keeps 許可", M::WithGrant, C::WithGrant, false, M::Granted},
        {"拒否 off leaves nothing", M::Denied, C::Deny, false, M::None},
        {"許可 on from nothing", M::None, C::Grant, true, M::Granted},
    };
    // Each case goes from mark to boxes, through the click, and back to a mark. For example,
    // WithGrant with 許可 switched off loses 許可の付与 too and ends as None, since the right to pass on
    // a permission cannot stand without the permission.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(GrantMarkOf(GrantRowAfterClick(GrantRowOf(c.before), c.column, c.checked)), c.after);
    }
    // The boxes themselves are compared once, because turning three boxes into one mark could hide
    // a grant box left checked beside 拒否.
    EXPECT_EQ(GrantRowAfterClick(GrantRowOf(M::WithGrant), C::Deny, true), (GrantRow{false, false, true}));
}

TEST(GrantModel, SelectionShowsMergedMarksAndChangesNone)
{
    GrantModel m = tableModel();
    m.addGrantee(u"alice"_s, 2);
    m.addGrantee(u"bob"_s, 2);
    m.addGrantee(u"carol"_s, 2);
    // Indexes are looked up by name, so the test does not depend on the order of the rights.
    const int select = rightIndex(m, u"SELECT"_s);
    const int update = rightIndex(m, u"UPDATE"_s);
    setMark(m, 0, u"SELECT"_s, GrantMark::Granted, GrantMark::Granted);
    setMark(m, 1, u"UPDATE"_s, GrantMark::WithGrant, GrantMark::WithGrant);
    setMark(m, 2, u"UPDATE"_s, GrantMark::Denied, GrantMark::Denied);
    // A full copy taken before any click, to compare the untouched marks with afterwards.
    const GrantModel before = m;

    const int aliceBob[] = {0, 1};
    EXPECT_EQ(m.mergedRow(aliceBob, select), GrantRowOf(GrantMark::Granted)) << "one of them holds it";
    // Alice holds nothing for UPDATE and bob holds it with grant, so the pair shows WithGrant.
    // Adding carol's denial below turns the same right into Denied.
    EXPECT_EQ(m.mergedRow(aliceBob, update), GrantRowOf(GrantMark::WithGrant));
    const int all[] = {0, 1, 2};
    EXPECT_EQ(m.mergedRow(all, update), GrantRowOf(GrantMark::Denied)) << "a denial wins";
    const int carol[] = {2};
    EXPECT_EQ(m.mergedRow(carol, select), GrantRow{});
    // Merging is for display: had it written the merged row back, alice would now hold bob's
    // UPDATE and the model would count as modified.
    EXPECT_FALSE(m.modified());

    // A click writes that right's row to the selection and nothing else.
    EXPECT_TRUE(m.apply(aliceBob, select, GrantRowOf(GrantMark::Denied)));
    EXPECT_TRUE(m.modified());
    for (std::size_t g = 0; g < 3; ++g) {
        for (std::size_t r = 0; r < m.rights.size(); ++r) {
            // Alice and bob are grantees 0 and 1, so only their SELECT may differ from the copy;
            // carol, and the other rights of the two, must be as before.
            const bool touched = g < 2 && int(r) == select;
            EXPECT_EQ(m.grantees[g].current[r], touched ? GrantMark::Denied : before.grantees[g].current[r])
                << g << " " << r;
        }
    }
    // The result of apply says whether a mark changed, not whether the call was accepted, so
    // repeating the same row gives false.
    EXPECT_FALSE(m.apply(aliceBob, select, GrantRowOf(GrantMark::Denied))) << "the same again changes nothing";
}

TEST(GrantScript, WritesChangedMarksOnly)
{
    // The grantees cover a name with a bracket that needs quoting, users (image 2) and a role
    // (image 68). With no marks set, loaded and current agree and the script is empty, without
    // even a closing go.
    GrantModel m = tableModel();
    m.addGrantee(u"a]b"_s, 2);
    m.addGrantee(u"alice"_s, 2);
    m.addGrantee(u"Readers"_s, 68);
    m.addGrantee(u"Temp"_s, 2);
    EXPECT_TRUE(grantScript(m, u"dbo"_s, u"Orders"_s, env()).isEmpty()) << "nothing changed";

    // In the notes at the line ends, * is Granted, G is WithGrant and D is Denied. The script
    // depends on the pair of marks and not on the new one alone: Granted is reached here once from
    // G and once from D, and None once from * and once from G.
    setMark(m, 0, u"SELECT"_s, GrantMark::WithGrant, GrantMark::Granted);     // G to *
    setMark(m, 1, u"INSERT"_s, GrantMark::Granted, GrantMark::None);          // * to nothing
    setMark(m, 1, u"UPDATE"_s, GrantMark::Denied, GrantMark::Granted);        // D to *
    setMark(m, 1, u"DELETE"_s, GrantMark::Granted, GrantMark::Granted);       // unchanged
    setMark(m, 2, u"SELECT"_s, GrantMark::None, GrantMark::WithGrant);        // nothing to G
    setMark(m, 2, u"CONTROL"_s, GrantMark::WithGrant, GrantMark::None);       // G to nothing
    setMark(m, 3, u"REFERENCES"_s, GrantMark::WithGrant, GrantMark::Denied);  // G to D

    QString text = u"-- table x.y\r\n"_s + ScriptText(grantScript(m, u"x.y"_s, u"Orders"_s, env())) + u"\r\n"_s;

    // A database is no object in a schema, so its script is asked for with empty names. UNMASK is
    // used because it is in the version 13 list.
    GrantModel db;
    db.kind = kGrantDatabaseKind;
    db.rights = GrantRightsOf(kGrantDatabaseKind, {13, false, 13});
    db.addGrantee(u"alice"_s, 2);
    setMark(db, 0, u"UNMASK"_s, GrantMark::None, GrantMark::Denied);
    setMark(db, 0, u"CREATE TABLE"_s, GrantMark::None, GrantMark::Granted);
    text += u"-- database\r\n"_s + ScriptText(grantScript(db, {}, {}, env())) + u"\r\n"_s;
    EXPECT_TRUE(matchesGolden(text, kDir, u"grant-script"_s));
}

} // namespace rgrant_build_test
