// The リソース page's cell rules and statements, with a login-like set of classes.
#include "security/rsecres_model.h"
#include "security/secfakes_test.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace rsecres_model_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Only the source mode differs between calls: smShow is used for changes made in a window, smText
// for script output.
ScriptEnv envOf(TSourceMode mode)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = ServerKind{13, false, 13};
    env.database = u"Sales"_s;
    env.script.Database = 0;
    return env;
}

} // namespace

// Covers all 24 combinations of four states, three columns and checking or clearing.
TEST(GrantCells, EveryClickOnEveryState)
{
    struct Case {
        QString from;
        int column;
        bool checked;
        GrantRow cells;
    };
    // The flags are grant, with grant and deny. With grant always includes grant, and deny
    // excludes both, so W less its grant option is G, while checking grant on D gives G. Clearing
    // a box that was not set changes nothing: D stays D.
    const GrantRow none{}, g{true, false, false}, w{true, true, false}, d{false, false, true};
    const Case cases[] = {
        {u"R"_s, kColGrant, true, g},      {u"G"_s, kColGrant, true, g},
        {u"W"_s, kColGrant, true, w},      {u"D"_s, kColGrant, true, g},
        {u"R"_s, kColGrant, false, none},  {u"G"_s, kColGrant, false, none},
        {u"W"_s, kColGrant, false, none},  {u"D"_s, kColGrant, false, d},
        {u"R"_s, kColWithGrant, true, w},  {u"G"_s, kColWithGrant, true, w},
        {u"W"_s, kColWithGrant, true, w},  {u"D"_s, kColWithGrant, true, w},
        {u"R"_s, kColWithGrant, false, none}, {u"G"_s, kColWithGrant, false, g},
        {u"W"_s, kColWithGrant, false, g}, {u"D"_s, kColWithGrant, false, d},
        {u"R"_s, kColDeny, true, d},       {u"G"_s, kColDeny, true, d},
        {u"W"_s, kColDeny, true, d},       {u"D"_s, kColDeny, true, d},
        {u"R"_s, kColDeny, false, none},   {u"G"_s, kColDeny, false, g},
        {u"W"_s, kColDeny, false, w},      {u"D"_s, kColDeny, false, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(u"%1 column %2 %3"_s.arg(c.from).arg(c.column).arg(c.checked).toStdString());
        const GrantRow after = applyGrantCell(GrantRowOfState(c.from), c.column, c.checked);
        EXPECT_EQ(after, c.cells);
        EXPECT_EQ(GrantRowState(after), GrantRowState(c.cells));
    }
    // Turning a state into cells and back must give the same state, or showing a row would already
    // count as a change.
    for (const QString& state : {u"R"_s, u"G"_s, u"W"_s, u"D"_s})
        EXPECT_EQ(GrantRowState(GrantRowOfState(state)), state) << "filling a row keeps its state";
}

// The first part covers the twelve possible changes between two different states, the second the
// output of states that were loaded and not changed.
TEST(GrantStatements, TransitionsInAWindowAndInScriptOutput)
{
    const QList<SecurableClass> classes = loginLikeClasses();
    QStringList out;
    const QStringList transitions{u"RG"_s, u"RW"_s, u"RD"_s, u"GR"_s, u"DR"_s, u"WR"_s,
                                  u"GW"_s, u"DG"_s, u"DW"_s, u"GD"_s, u"WG"_s, u"WD"_s};
    for (const QString& t : transitions) {
        // The ] in the name makes the quoting of the securable part of the golden text.
        RecGrants record = NewGrantRecord(classes[1], u"other]login"_s);
        // Loading sets the state the server has; SetGrantState() then makes the change. RG thus
        // starts without a permission and ends with a grant.
        ApplyLoadedPermission(record, classes[1], t.left(1), u"sa"_s, u"impersonate"_s);
        SetGrantState(record, 1, t.right(1));
        out << u"-- %1 -> %2"_s.arg(t.left(1), t.right(1))
            << ScriptText(grantStatements({record}, classes, u"app"_s, u"master"_s, envOf(smShow)));
    }
    // No SetGrantState() here: script output writes the loaded permissions themselves, where a
    // window writes only differences.
    for (const QString& state : {u"G"_s, u"W"_s, u"D"_s}) {
        RecGrants server = NewGrantRecord(classes[0], u"srv"_s);
        ApplyLoadedPermission(server, classes[0], state, u"sa"_s, u"CONNECT SQL"_s);
        out << u"-- script output of %1"_s.arg(state)
            << ScriptText(grantStatements({server}, classes, u"app"_s, u"master"_s, envOf(smText)));
    }
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"grant-transitions"_s));

    const RecGrants bare = NewGrantRecord(classes[1], u"x"_s);
    EXPECT_TRUE(grantStatements({bare}, classes, u"app"_s, u"master"_s, envOf(smText)).isEmpty())
        << "no explicit permission: nothing, not even the head";
}

// Statements come from comparing the current state with the loaded one, not from the Modified
// mark, which stays set once a cell was touched.
TEST(GrantStatements, AChangeTakenBackWritesNothingButStaysMarked)
{
    const QList<SecurableClass> classes = loginLikeClasses();
    RecGrants record = NewGrantRecord(classes[1], u"x"_s);
    ApplyLoadedPermission(record, classes[1], u"G"_s, u"boss"_s, u"CONTROL"_s);
    ApplyLoadedPermission(record, classes[1], u"G"_s, u"boss"_s, u"ALTER ANY THING"_s);
    // Only the first permission, CONTROL, takes boss as its grantor; the two others keep sa, and
    // the unknown name adds no entry.
    EXPECT_EQ(record.Grantor, (QStringList{u"boss"_s, u"sa"_s, u"sa"_s})) << "unknown names are ignored";
    // The result tells whether the state now differs from the loaded one: G to D does, back to G
    // does not.
    EXPECT_TRUE(SetGrantState(record, 0, u"D"_s));
    EXPECT_FALSE(SetGrantState(record, 0, u"G"_s));
    EXPECT_TRUE(record.Modified);
    EXPECT_TRUE(grantStatements({record}, classes, u"app"_s, u"master"_s, envOf(smShow)).isEmpty());
}

} // namespace rsecres_model_test
