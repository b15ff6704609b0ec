// The object permission editor's rules: privilege rows, the editing rules, objects that hold
// a privilege differently, and the statements an execution sends.
#include "core/qvsub_options.h"
#include "security/fgrant_build.h"
#include "security/fgrant_load.h"
#include "security/fgrant_model.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fgrant_model_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
// Versions 8 and 13 lie on either side of 9, where the privilege lists change.
const ServerKind kV8{8, false, 8};
const ServerKind kV13{13, false, 13};

// Writes each row as three signs for grant, grant option and deny, with - for a missing tick, so
// granted with grant option reads GW-. A mixed row is a single ― whatever marks lie beneath it.
QStringList shown(const GrantEdit& edit)
{
    QStringList out;
    for (const GrantGridRow& r : edit.rows()) {
        out << (r.mixed ? u"―"_s
                        : QString(r.row.grant ? u'G' : u'-') + QChar(r.row.withGrant ? u'W' : u'-') +
                              QChar(r.row.deny ? u'D' : u'-'));
    }
    return out;
}

} // namespace

// Object type and server version together decide which privileges there are and in what order. The
// order matters because rows are addressed by index in the tests below.
TEST(GrantPrivileges, RowsByTypeAndVersion)
{
    const struct { const char* why; int type; ServerKind server; int rows; QString first; } cases[] = {
        {"table from 9", 45, kV13, 9, u"ALTER"_s},   {"view below 9", 47, kV8, 5, u"DELETE"_s},
        {"procedure from 9", 51, kV13, 5, u"ALTER"_s}, {"procedure below 9", 51, kV8, 1, u"EXECUTE"_s},
        {"function from 9", 52, kV13, 6, u"ALTER"_s},  {"function below 9", 52, kV8, 2, u"EXECUTE"_s},
        {"synonym from 9", 60, kV13, 8, u"CONTROL"_s}, {"synonym below 9", 60, kV8, 0, QString()},
        {"index", 46, kV13, 0, QString()},             {"sequence", 58, kV13, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList p = ObjectPrivileges(c.type, c.server);
        EXPECT_EQ(p.size(), c.rows);
        // value(0) gives an empty string for an empty list, so types without privileges pass
        // through the same check.
        EXPECT_EQ(p.value(0), c.first);
    }
    EXPECT_EQ(ObjectPrivileges(60, kV13).last(), u"VIEW DEFINITION"_s);
}

// The four states are nothing, grant, grant with grant option, and deny. Grant and deny exclude
// each other and the grant option needs the grant, so one click may change several ticks.
TEST(GrantEdit, EditingRulesKeepEveryRowInOneOfFourStates)
{
    const struct { const char* why; GrantMark from; GrantColumn column; bool checked; QString to; } cases[] = {
        {"grant ticked clears deny", GrantMark::Denied, GrantColumn::Grant, true, u"G--"_s},
        {"grant unticked clears grant option", GrantMark::WithGrant, GrantColumn::Grant, false, u"---"_s},
        {"grant option ticked ticks grant", GrantMark::None, GrantColumn::WithGrant, true, u"GW-"_s},
        {"grant option ticked clears deny", GrantMark::Denied, GrantColumn::WithGrant, true, u"GW-"_s},
        {"deny ticked clears both", GrantMark::WithGrant, GrantColumn::Deny, true, u"--D"_s},
        {"grant option unticked leaves grant", GrantMark::WithGrant, GrantColumn::WithGrant, false, u"G--"_s},
        {"deny unticked leaves nothing", GrantMark::Denied, GrantColumn::Deny, false, u"---"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        GrantEdit edit;
        edit.setPrivileges({u"SELECT"_s});
        // load takes two lists in step, with one entry per object: the privileges its type has and
        // the marks it holds. Loading is no change by the user, so touched stays false until the
        // click.
        edit.load({{u"SELECT"_s}}, {ObjectMarks{{u"SELECT"_s, c.from}}});
        EXPECT_FALSE(edit.touched());
        edit.click(0, c.column, c.checked);
        EXPECT_EQ(shown(edit), QStringList{c.to});
        EXPECT_TRUE(edit.rows()[0].touched);
    }
}

// A row is mixed when the objects that have the privilege hold it differently. Objects whose type
// lacks it do not count.
TEST(GrantEdit, ObjectsHoldingAPrivilegeDifferentlyShowItMixedUntilClicked)
{
    GrantEdit edit;
    const QStringList table = ObjectPrivileges(45, kV13);
    const QStringList procedure = ObjectPrivileges(51, kV13);
    edit.setPrivileges(procedure);
    // Two tables and a procedure: ALTER held by one table only, EXECUTE by the procedure alone
    // (the tables have no such privilege), CONTROL denied on all three.
    edit.load({table, table, procedure},
              {ObjectMarks{{u"ALTER"_s, GrantMark::Granted}, {u"CONTROL"_s, GrantMark::Denied}},
               ObjectMarks{{u"CONTROL"_s, GrantMark::Denied}},
               ObjectMarks{{u"EXECUTE"_s, GrantMark::WithGrant}, {u"CONTROL"_s, GrantMark::Denied}}});
    // ALTER is mixed, as one of three objects holds it; CONTROL is denied on all three; EXECUTE
    // reads GW- because only the procedure has a say in it.
    EXPECT_EQ(shown(edit), (QStringList{u"―"_s, u"--D"_s, u"GW-"_s, u"---"_s, u"---"_s}));
    edit.click(0, GrantColumn::Deny, true);
    EXPECT_EQ(shown(edit).value(0), u"--D"_s) << "a mixed row starts from nothing";
    EXPECT_FALSE(edit.rows()[0].mixed);
    // clear drops the marks and the touched state but keeps the rows, so the five privileges
    // remain with no ticks.
    edit.clear();
    EXPECT_EQ(shown(edit), QStringList(5, u"---"_s));
    EXPECT_FALSE(edit.touched());
}

// GrantStatements is asked once per object, with the privileges and marks of that object. It
// writes something only for a touched row whose privilege the object has and whose new state
// differs from its mark.
TEST(GrantStatements, OnlyChangedRowsReachOnlyTheObjectsThatNeedThem)
{
    const QStringList table = ObjectPrivileges(45, kV13);
    const QStringList procedure = ObjectPrivileges(51, kV13);
    const auto sent = [](const GrantEdit& edit, const QStringList& privileges, const ObjectMarks& marks) {
        return GrantStatements(edit, privileges, marks, u"[dbo].[t]"_s, u"[app]"_s);
    };

    GrantEdit untouched;
    untouched.setPrivileges(table);
    const ObjectMarks held{{u"SELECT"_s, GrantMark::Granted}, {u"UPDATE"_s, GrantMark::WithGrant}};
    untouched.load({table}, {held});
    EXPECT_TRUE(sent(untouched, table, held).isEmpty()) << "an untouched grid sends nothing";

    GrantEdit select;
    select.setPrivileges(table);
    const ObjectMarks none;
    select.load({table, table}, {held, none});
    // Indexes follow ObjectPrivileges: row 5 is SELECT and row 7 UPDATE for a table, and row 2 is
    // EXECUTE for a procedure.
    EXPECT_TRUE(select.rows()[5].mixed);
    select.click(5, GrantColumn::Grant, true);
    EXPECT_TRUE(sent(select, table, held).isEmpty()) << "the table that has SELECT gets nothing";
    EXPECT_EQ(sent(select, table, none),
              (QStringList{u"REVOKE SELECT ON [dbo].[t] TO [app] CASCADE"_s, u"GRANT SELECT ON [dbo].[t] TO [app]"_s}));

    GrantEdit execute;
    execute.setPrivileges(procedure);
    execute.load({table, procedure}, {none, none});
    execute.click(2, GrantColumn::Grant, true);
    EXPECT_TRUE(sent(execute, table, none).isEmpty()) << "a table has no EXECUTE";
    EXPECT_EQ(sent(execute, procedure, none).size(), 2);

    GrantEdit optionOff;
    optionOff.setPrivileges(table);
    optionOff.load({table}, {held});
    // UPDATE was held with grant option. Taking the grant away clears both, so one REVOKE is left.
    // SELECT is held as well but was not touched, so it is not sent.
    optionOff.click(7, GrantColumn::Grant, false);
    EXPECT_EQ(sent(optionOff, table, held), QStringList{u"REVOKE UPDATE ON [dbo].[t] TO [app] CASCADE"_s});

    // GrantStatementsOf writes just the statement for the target state; the REVOKE ahead of a
    // GRANT comes from GrantStatements.
    const struct { GrantMark mark; QStringList sql; } states[] = {
        {GrantMark::WithGrant, {u"GRANT SELECT ON [s].[o] TO [g] WITH GRANT OPTION"_s}},
        {GrantMark::Denied, {u"DENY SELECT ON [s].[o] TO [g] CASCADE"_s}},
        {GrantMark::None, {u"REVOKE SELECT ON [s].[o] TO [g] CASCADE"_s}},
    };
    for (const auto& s : states)
        EXPECT_EQ(GrantStatementsOf(s.mark, u"SELECT"_s, u"[s].[o]"_s, u"[g]"_s), s.sql);
    EXPECT_EQ(RevokeListedSql(u"SELECT"_s, u"[s].[o]"_s, u"[g]"_s), u"REVOKE SELECT ON [s].[o] FROM [g] CASCADE"_s);
}

// Several rows may exist for one privilege. 204 beats 205, so SELECT is held with grant option,
// and 206 beats 205, so UPDATE is denied. The padded SELECT adds no mark of its own, CREATE TABLE
// is not among the privileges asked for, and a state of 0 gives no mark, which leaves two.
TEST(GrantMarks, TheStrongestRowOfAPrivilegeWinsAndForeignOnesAreLeftOut)
{
    const QStringList privileges{u"SELECT"_s, u"UPDATE"_s, u"INSERT"_s};
    const ObjectMarks marks = MarksOf({{u"SELECT "_s, 205}, {u"SELECT"_s, 204}, {u"UPDATE"_s, 206}, {u"UPDATE"_s, 205},
                                       {u"CREATE TABLE"_s, 205}, {u"INSERT"_s, 0}},
                                      privileges);
    EXPECT_EQ(marks.value(u"SELECT"_s), GrantMark::WithGrant);
    EXPECT_EQ(marks.value(u"UPDATE"_s), GrantMark::Denied);
    EXPECT_FALSE(marks.contains(u"INSERT"_s));
    EXPECT_EQ(marks.size(), 2);
}

TEST(GrantObjects, ShownAndBoundNames)
{
    // Option is shared by the whole program, so it is put back at the end. The names expected here
    // need UseLowerName to be off.
    const TqvOption saved = Option;
    Option.UseLowerName = false;
    const GrantObject o{u"Sales"_s, u"dbo"_s, u"my table"_s, 45};
    // shown() puts brackets only around the part that needs them, here the name with a space.
    // twoPartName() brackets schema and name, leaves out the database and doubles a ] inside, so
    // a]b becomes [a]]b].
    EXPECT_EQ(o.shown(), u"Sales.dbo.[my table]"_s);
    EXPECT_EQ(o.twoPartName(), u"[dbo].[my table]"_s);
    EXPECT_EQ(GrantObject({u"S"_s, u"a]b"_s, u"t"_s, 45}).twoPartName(), u"[a]]b].[t]"_s);
    Option = saved;
}

// All the queries go into one golden text, each under its own heading, so a change to any of them
// shows as a difference there. The principal kind query takes no server and is written once.
TEST(GrantQueries, PermissionReadsByVersion)
{
    QStringList out;
    for (const ServerKind& s : {kV13, kV8}) {
        out << u"-- v%1 all"_s.arg(s.version) << GrantAllQuery(s).sql;
        out << u"-- v%1 one principal"_s.arg(s.version) << GrantUserQuery(s).sql;
        out << u"-- v%1 role owner"_s.arg(s.version) << RoleOwnerQuery(s).sql;
    }
    out << u"-- principal kind"_s << PrincipalKindQuery().sql;
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"grant-queries"_s));
}

} // namespace fgrant_model_test
