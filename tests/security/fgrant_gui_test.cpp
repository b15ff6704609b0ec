// The object permission editor as a user drives it over a scripted session: what an
// execution sends for the objects selected in the object list, each in its own database,
// and revoking listed permissions.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "objects/common/defform_fakes_test.h"
#include "security/fgrant.h"
#include "security/fgrant_load.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/shell_sql.h"
#include "support/msgboxrecorder.h"

#include <QDir>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <optional>

namespace fgrant_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Version 13 and not Azure. The fixtures build their catalog queries for this server kind, the
// Azure test's included.
const ServerKind kV13{13, false, 13};

// Describes n result columns, named c0, c1 and so on and all typed nvarchar, so even numeric
// values such as 205 are scripted as text.
QJsonArray columns(int n)
{
    QJsonArray cols;
    for (int i = 0; i < n; ++i)
        cols << QJsonObject{{u"name"_s, u"c%1"_s.arg(i)}, {u"type"_s, u"nvarchar"_s}};
    return cols;
}

// An empty list gives an empty array, which is how the tests script a permission read that finds
// nothing.
QJsonArray rowsOf(const QList<QStringList>& rows)
{
    QJsonArray data;
    for (const QStringList& row : rows)
        data << QJsonArray::fromStringList(row);
    return data;
}

// A catalog read answered by its query id, database and parameters.
QJsonObject read(const CatalogQuery& q, const QString& database, const QStringList& params,
                 const QList<QStringList>& rows, int columnCount)
{
    QJsonObject entry{{u"id"_s, q.id}, {u"params"_s, QJsonArray::fromStringList(params)},
                      {u"columns"_s, columns(columnCount)}, {u"rows"_s, rowsOf(rows)}};
    // Without a database the entry has no such key at all, rather than an empty one.
    if (!database.isEmpty())
        entry.insert(u"database"_s, database);
    return entry;
}

// The script entry for one statement sent as plain text. An error text makes the answer a refusal
// with number 4611 and state 42000; a delay above 0 makes the statement take time, which gives the
// Esc test its moment to act.
QJsonObject statement(const QString& sql, const QString& error = QString(), double delay = 0)
{
    QJsonObject entry{{u"sql"_s, sql}};
    if (!error.isEmpty())
        entry.insert(u"error"_s, QJsonObject{{u"number"_s, 4611}, {u"state"_s, u"42000"_s}, {u"message"_s, error}});
    if (delay > 0)
        entry.insert(u"delay"_s, delay);
    return entry;
}

// The logon (database Sales), the grantable principals app (a user) and r1 (a role), then
// the entries.
QJsonObject fixtureWith(const QJsonArray& entries)
{
    QJsonObject all = readDefFormFixture(u"defform-v13.json"_s);
    // The new answers are appended to the shared fixture's own, so the order stays: logon answers,
    // principal list, principal kinds, then the entries of the test.
    QJsonArray statements = all.value(u"statements"_s).toArray();
    statements << QJsonObject{{u"sql"_s, UserListSql(kV13, u"Sales"_s, true)},
                              {u"columns"_s, columns(1)},
                              {u"rows"_s, rowsOf({{u"app"_s}, {u"r1"_s}})}}
               << read(PrincipalKindQuery(), u"Sales"_s, {u"app"_s}, {{u"1"_s, u"1"_s}}, 2)
               << read(PrincipalKindQuery(), u"Sales"_s, {u"r1"_s}, {{u"0"_s, u"0"_s}}, 2);
    for (const QJsonValue& v : entries)
        statements << v;
    all.insert(u"statements"_s, statements);
    return all;
}

// Drives the window in the steps each test follows: connect opens the scripted session, select
// fills the object list, choose picks a principal, and execute runs the change and returns what
// was sent. The grant window is created after select, because it takes its objects from that
// selection.
class GrantWindowTest : public WindowTest {
protected:
    TfrmObject* connect(const QJsonObject& fixture)
    {
        // The connection is handed script to fill in. It starts as null, and execute and sentSince
        // read the calls through it, so neither can be used before this.
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<ScriptedConnection>(fixture, script));
        return owner;
    }
    // Objects as the object list shows them (database, schema), all selected.
    void select(const QList<TqvListItem>& items)
    {
        // Waiting first keeps that fill from replacing the rows set below.
        QTest::qWait(200);   // the list fills itself shortly after the connection opens
        TqvListView& list = *owner->lstObject();
        // Keeps whatever is connected to the list from reacting to the clearing and to the
        // selection of each single row.
        const QSignalBlocker quiet(&list);
        list.setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}});
        list.clear();
        for (const TqvListItem& item : items)
            list.setSelected(list.addItem(item), true);
    }
    // Selects the principal by its exact caption. If no item matches, the selection stays as it
    // was.
    void choose(TfrmGrant& w, const QString& principal)
    {
        for (int r = 0; r < w.lstUser->count(); ++r) {
            if (w.lstUser->item(r).caption == principal)
                w.lstUser->selectOnly(r);
        }
    }
    // Finds the grid row of a privilege, or gives -1. The search starts at 1 because row 0 is the
    // header, so a grid row is one more than the index into Edit().rows(): grid row 1 is
    // rows()[0].
    static int gridRow(const TfrmGrant& w, const QString& privilege)
    {
        for (int r = 1; r < w.grdGrant->RowCount(); ++r) {
            if (w.grdGrant->Cells(0, r) == privilege)
                return r;
        }
        return -1;
    }
    // Runs the execution, answering its question yes; the statements it sent (no reads, no use).
    QStringList execute(TfrmGrant& w, QStringList* boxes = nullptr)
    {
        // Calls made while the window was opening are already in the list; counting from its
        // present size leaves them out.
        const std::size_t from = script->calls().size();
        // Filled in only after the question is answered. The question is a dialog that has to be
        // clicked, while the boxes that come after it are just to be recorded, and the recorder
        // must outlive the handler to catch them.
        std::optional<MsgBoxRecorder> recorder;
        // Has to be set up before the trigger, which does not return until the modal question has
        // been closed.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            EXPECT_EQ(box.message(), u"権限を付与しますか？"_s);
            box.button(IDYES)->click();
            recorder.emplace();
        });
        w.actExec->trigger();
        // If the question never appeared there is no recorder, and boxes keeps what the caller put
        // in it.
        if (boxes && recorder)
            *boxes = recorder->texts();
        return sentSince(from);
    }
    // Gives the changes in the order they were sent. Catalog reads carry a query id and other
    // reads begin with select, so both are skipped. A start equal to the number of calls gives an
    // empty list.
    QStringList sentSince(std::size_t from) const
    {
        QStringList sent;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            const ScriptedCall& call = script->calls()[i];
            if (call.queryId.isEmpty() && !call.sql.startsWith(u"select"_s, Qt::CaseInsensitive))
                sent << call.sql;
        }
        return sent;
    }

    // Both pointers are null until a session has been opened.
    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};

// The last number is the object type, 45 for a table and 51 for a procedure, as ObjectPrivileges
// takes it.
const TqvListItem kT1{u"t1"_s, {u"Sales"_s, u"dbo"_s}, 45};
const TqvListItem kT2{u"t2"_s, {u"Sales"_s, u"dbo"_s}, 45};
const TqvListItem kProc{u"p"_s, {u"Archive"_s, u"dbo"_s}, 51};

} // namespace

// A tick on a mixed row reaches only the object that lacks the privilege: t1 already grants SELECT
// to app and t2 does not, so the run changes t2 alone. On the way the test checks the window
// before a principal is chosen, a run without changes, and that a pending tick survives a change
// of active window.
TEST_F(GrantWindowTest, SelectTickedOnTwoTablesGoesOnlyToTheOneWithoutIt)
{
    // The third value is the state of the permission: 204 is granted with grant option, 205
    // granted and 206 denied.
    const QList<QStringList> t1Rows{{u"app"_s, u"SELECT"_s, u"205"_s}, {u"r1"_s, u"UPDATE"_s, u"206"_s}};
    connect(fixtureWith({
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s}, t1Rows, 3),
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t2]"_s}, {}, 3),
        read(GrantUserQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s, u"app"_s}, {t1Rows[0]}, 3),
        read(GrantUserQuery(kV13), u"Sales"_s, {u"[dbo].[t2]"_s, u"app"_s}, {}, 3),
        statement(u"use [Sales]\r\nREVOKE SELECT ON [dbo].[t2] TO [app] CASCADE"_s),
        statement(u"use [Sales]\r\nGRANT SELECT ON [dbo].[t2] TO [app]"_s),
    }));
    select({kT1, kT2});
    TfrmGrant* w = TfrmGrant::Create(*owner);
    EXPECT_EQ(w->windowTitle(), u"権限付与 - sa @ srv.Sales"_s);
    EXPECT_EQ(w->lstUser->count(), 2);
    EXPECT_EQ(w->lstUser->item(0).subItems.value(0), u"USER"_s);
    EXPECT_EQ(w->lstUser->item(1).imageIndex, 68);
    // One line for each permission found, both from t1, as the read for t2 is empty.
    ASSERT_EQ(w->lstGrant->count(), 2);
    EXPECT_FALSE(w->actExec->isEnabled()) << "no principal yet";
    EXPECT_FALSE(w->grdGrant->isEnabled());
    EXPECT_EQ(w->grdGrant->RowCount(), 10) << "the header and a table's nine privileges";

    choose(*w, u"app"_s);
    EXPECT_TRUE(w->actExec->isEnabled());
    const int selectRow = gridRow(*w, u"SELECT"_s);
    ASSERT_GT(selectRow, 0);
    EXPECT_TRUE(w->Edit().rows()[std::size_t(selectRow - 1)].mixed) << "t1 has it, t2 has not";
    // Column 1 is the grant tick, 2 the grant option and 3 deny. A mixed row counts as unticked.
    EXPECT_FALSE(w->grdGrant->GetChecked(1, selectRow));
    // The picture is written beside the test program for a person to look at; no check here
    // depends on it.
    const QString dir = QCoreApplication::applicationDirPath() + u"/screenshots/"_s;
    QDir().mkpath(dir);
    if (QMdiSubWindow* sub = w->subWindow())
        sub->resize(780, 520);
    w->grab().save(dir + u"fgrant-mixed.png"_s);

    {
        // The block ends this recorder before execute sets up its own handler for the question.
        MsgBoxRecorder boxes;
        const std::size_t from = script->calls().size();
        w->actExec->trigger();
        EXPECT_TRUE(sentSince(from).isEmpty()) << "an untouched grid sends nothing";
        EXPECT_EQ(boxes.texts(), QStringList{u"変更箇所が見つかりませんでした。"_s})
            << "nothing to grant is said so, neither asked about nor told as granted";
    }

    choose(*w, u"app"_s);
    w->grdGrant->SetChecked(1, selectRow, true);
    EXPECT_TRUE(w->grdGrant->GetChecked(1, selectRow));
    // The user looks at the object list and comes back: the tick not yet run stays.
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
        if (sub->widget() == owner)
            main->mdiArea()->setActiveSubWindow(sub);
    }
    // Makes sure the window really lost its active state; otherwise coming back would be no
    // activation and the check on the tick would prove nothing.
    ASSERT_NE(main->mdiArea()->activeSubWindow(), w->subWindow());
    QCoreApplication::processEvents();
    main->mdiArea()->setActiveSubWindow(w->subWindow());
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grdGrant->GetChecked(1, selectRow)) << "activated again";
    // A grant is sent as two statements: the REVOKE clears the old state of t2, then the GRANT
    // sets the new one.
    EXPECT_EQ(execute(*w), (QStringList{u"use [Sales]\r\nREVOKE SELECT ON [dbo].[t2] TO [app] CASCADE"_s,
                                        u"use [Sales]\r\nGRANT SELECT ON [dbo].[t2] TO [app]"_s}));
}

// A cancel takes effect between objects, not between the statements of one object. Esc arrives
// during the REVOKE for t1, yet its GRANT is still sent; stopping between the two would leave t1
// without the permission. Nothing goes to t2.
TEST_F(GrantWindowTest, EscDuringTheFirstObjectLeavesTheSecondAsItWasAndSaysSo)
{
    // The small delay on the first REVOKE is what brings the sleeper into play, through which the
    // key press comes. No statements are scripted for t2, as none are expected.
    connect(fixtureWith({
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s}, {}, 3),
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t2]"_s}, {}, 3),
        read(GrantUserQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s, u"app"_s}, {}, 3),
        read(GrantUserQuery(kV13), u"Sales"_s, {u"[dbo].[t2]"_s, u"app"_s}, {}, 3),
        statement(u"use [Sales]\r\nREVOKE SELECT ON [dbo].[t1] TO [app] CASCADE"_s, QString(), 0.001),
        statement(u"use [Sales]\r\nGRANT SELECT ON [dbo].[t1] TO [app]"_s),
    }));
    select({kT1, kT2});
    TfrmGrant* w = TfrmGrant::Create(*owner);
    choose(*w, u"app"_s);
    w->grdGrant->SetChecked(1, gridRow(*w, u"SELECT"_s), true);
    // Esc is pressed while the first object's first statement runs.
    script->setSleeper([w](ScriptedBackEnd::Duration) {
        QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        processPendingEvents();
    });
    QStringList boxes;
    EXPECT_EQ(execute(*w, &boxes), (QStringList{u"use [Sales]\r\nREVOKE SELECT ON [dbo].[t1] TO [app] CASCADE"_s,
                                               u"use [Sales]\r\nGRANT SELECT ON [dbo].[t1] TO [app]"_s}));
    EXPECT_EQ(boxes, QStringList{u"権限の付与を中断しました。中断までに付与した権限はそのままです。"_s});
}

// A refusal by the server ends the run. Denying SELECT on t1 is sent as REVOKE and then DENY; the
// DENY fails, so the only box shows object, principal and server text, and t2 is not reached.
TEST_F(GrantWindowTest, ARefusedDenyNamesTheObjectAndThePrincipalAndStopsTheRun)
{
    const QString noUser = u"Cannot find the user 'app', because it does not exist or you do not have permission."_s;
    QJsonObject deny = statement(u"use [Sales]\r\nDENY SELECT ON [dbo].[t1] TO [app] CASCADE"_s);
    // The error is added by hand because statement() writes the number 4611, while this refusal
    // carries 15151.
    deny.insert(u"error"_s, QJsonObject{{u"number"_s, 15151}, {u"state"_s, u"42000"_s}, {u"message"_s, noUser}});
    connect(fixtureWith({
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s}, {}, 3),
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t2]"_s}, {}, 3),
        read(GrantUserQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s, u"app"_s}, {}, 3),
        read(GrantUserQuery(kV13), u"Sales"_s, {u"[dbo].[t2]"_s, u"app"_s}, {}, 3),
        statement(u"use [Sales]\r\nREVOKE SELECT ON [dbo].[t1] TO [app] CASCADE"_s),
        deny,
    }));
    select({kT1, kT2});
    TfrmGrant* w = TfrmGrant::Create(*owner);
    choose(*w, u"app"_s);
    w->grdGrant->SetChecked(3, gridRow(*w, u"SELECT"_s), true);
    QStringList boxes;
    const QStringList sent = execute(*w, &boxes);
    EXPECT_EQ(boxes, QStringList{u"[Sales].[dbo].[t1] に対する app の権限を変更できませんでした。\n"_s + noUser})
        << "neither the window's caption nor a completion message";
    EXPECT_FALSE(sent.join(u'\n').contains(u"[dbo].[t2]"_s)) << "the run stops at the refusal";
}

// Brackets that belong to a name are quoted like any other character: [x] gets an outer pair and
// its own ] doubled, which gives [[x]]]. Were the name taken as already quoted, the statement
// would address a user called x.
TEST_F(GrantWindowTest, APrincipalCalledInBracketsIsGrantedAsItself)
{
    QJsonObject fixture = fixtureWith({
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s}, {{u"[x]"_s, u"DELETE"_s, u"205"_s}}, 3),
        read(GrantUserQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s, u"[x]"_s}, {{u"[x]"_s, u"DELETE"_s, u"205"_s}}, 3),
        read(PrincipalKindQuery(), u"Sales"_s, {u"[x]"_s}, {{u"1"_s, u"1"_s}}, 2),
        statement(u"use [Sales]\r\nREVOKE SELECT ON [dbo].[t1] TO [[x]]] CASCADE"_s),
        statement(u"use [Sales]\r\nGRANT SELECT ON [dbo].[t1] TO [[x]]]"_s),
        statement(u"use [Sales]\r\nREVOKE DELETE ON [dbo].[t1] FROM [[x]]] CASCADE"_s),
    });
    // The principal list answers with the user whose real name is "[x]".
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // Placed first, so that it answers before the list fixtureWith has already scripted for the
    // same query. The count of 1 below depends on it.
    statements.prepend(QJsonObject{{u"sql"_s, UserListSql(kV13, u"Sales"_s, true)},
                                   {u"columns"_s, columns(1)},
                                   {u"rows"_s, rowsOf({{u"[x]"_s}})}});
    fixture.insert(u"statements"_s, statements);
    connect(fixture);
    select({kT1});
    TfrmGrant* w = TfrmGrant::Create(*owner);
    ASSERT_EQ(w->lstUser->count(), 1);
    choose(*w, u"[x]"_s);
    w->grdGrant->SetChecked(1, gridRow(*w, u"SELECT"_s), true);
    EXPECT_EQ(execute(*w), (QStringList{u"use [Sales]\r\nREVOKE SELECT ON [dbo].[t1] TO [[x]]] CASCADE"_s,
                                        u"use [Sales]\r\nGRANT SELECT ON [dbo].[t1] TO [[x]]]"_s}));

    // The second half revokes from the list of permissions instead of the grid. That path writes
    // FROM where the grid's REVOKE writes TO, and the name needs the same quoting in both.
    ASSERT_EQ(w->lstGrant->count(), 1);
    w->lstGrant->selectAll();
    // The answer to the next box is arranged from inside the handler, so that it meets the box
    // after the question and not the question itself.
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) {
        box.button(IDYES)->click();
        answer(IDOK);
    });
    const std::size_t from = script->calls().size();
    w->popRevoke->trigger();
    EXPECT_EQ(sentSince(from), QStringList{u"use [Sales]\r\nREVOKE DELETE ON [dbo].[t1] FROM [[x]]] CASCADE"_s});
}

// With objects of two databases selected, each read and each change has to run in the database of
// its own object. The table gets no statement, since EXECUTE does not exist for it.
TEST_F(GrantWindowTest, AProcedureOfAnotherDatabaseIsReadAndChangedThere)
{
    const QList<QStringList> procRows{{u"app"_s, u"EXECUTE"_s, u"204"_s}};
    connect(fixtureWith({
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s}, {}, 3),
        read(GrantAllQuery(kV13), u"Archive"_s, {u"[dbo].[p]"_s}, procRows, 3),
        read(GrantUserQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s, u"app"_s}, {}, 3),
        read(GrantUserQuery(kV13), u"Archive"_s, {u"[dbo].[p]"_s, u"app"_s}, procRows, 3),
        statement(u"use [Archive]\r\nREVOKE EXECUTE ON [dbo].[p] TO [app] CASCADE"_s),
    }));
    // The order counts, because the grid takes its rows from the last object: five privileges of a
    // procedure and the header make 6.
    select({kT1, kProc});
    TfrmGrant* w = TfrmGrant::Create(*owner);
    ASSERT_EQ(w->lstGrant->count(), 1);
    EXPECT_EQ(w->lstGrant->item(0).subItems, (QStringList{u"EXECUTE"_s, u"許可/許可の付与"_s, u"[Archive].[dbo].[p]"_s}));
    choose(*w, u"app"_s);
    EXPECT_EQ(w->grdGrant->RowCount(), 6) << "the rows of the last object, a procedure";
    const int executeRow = gridRow(*w, u"EXECUTE"_s);
    EXPECT_TRUE(w->grdGrant->GetChecked(1, executeRow));
    EXPECT_TRUE(w->grdGrant->GetChecked(2, executeRow));
    // The row goes from granted with grant option to nothing, so a single REVOKE does it and no
    // GRANT follows.
    w->grdGrant->SetChecked(1, executeRow, false);
    EXPECT_FALSE(w->grdGrant->GetChecked(2, executeRow)) << "without 許可 no grant option";
    EXPECT_EQ(execute(*w), QStringList{u"use [Archive]\r\nREVOKE EXECUTE ON [dbo].[p] TO [app] CASCADE"_s})
        << "EXECUTE only for the procedure, in its own database";
    // Goes through the whole session, the reads made at opening included. The first parameter of
    // these two queries is the object, which tells the database to expect.
    for (const ScriptedCall& call : script->calls()) {
        if (call.queryId == u"grant.qryGrant"_s || call.queryId == u"grant.qryGAll"_s) {
            EXPECT_EQ(call.database, call.params.front().toString() == u"[dbo].[p]"_s ? u"Archive"_s : u"Sales"_s);
        }
    }
}

// Permissions are revoked line by line until one fails. DELETE goes through, INSERT is refused,
// and SELECT of r1 is not tried, which is why no answer is scripted for it.
TEST_F(GrantWindowTest, RevokingThreeListedPermissionsStopsAtTheSecondThatFails)
{
    const QList<QStringList> rows{{u"app"_s, u"DELETE"_s, u"205"_s}, {u"app"_s, u"INSERT"_s, u"205"_s},
                                  {u"r1"_s, u"SELECT"_s, u"206"_s}};
    connect(fixtureWith({
        read(GrantAllQuery(kV13), u"Sales"_s, {u"[dbo].[t1]"_s}, rows, 3),
        statement(u"use [Sales]\r\nREVOKE DELETE ON [dbo].[t1] FROM [app] CASCADE"_s),
        statement(u"use [Sales]\r\nREVOKE INSERT ON [dbo].[t1] FROM [app] CASCADE"_s, u"Cannot find the object."_s),
    }));
    select({kT1});
    TfrmGrant* w = TfrmGrant::Create(*owner);
    ASSERT_EQ(w->lstGrant->count(), 3);
    w->lstGrant->selectAll();
    QString question;
    std::optional<MsgBoxRecorder> boxes;
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        question = box.message();
        EXPECT_TRUE(box.checkBoxes().isEmpty());
        box.button(IDYES)->click();
        boxes.emplace();
    });
    w->popRevoke->trigger();
    EXPECT_EQ(question, u"オブジェクト権限を取り消しますか？"_s);
    // Empty if the question never came up, and the next check dereferences it.
    ASSERT_TRUE(boxes);
    EXPECT_EQ(boxes->texts(), QStringList{u"[Sales].[dbo].[t1] に対する app の INSERT 権限を取り消せませんでした。\n"
                                          u"Cannot find the object."_s})
        << "the error names what was not revoked, and no completion message follows";
    // The list has to agree with the server even after a failed run: the one line really revoked
    // is gone, while the refused and the untried ones remain.
    QStringList left;
    for (int r = 0; r < w->lstGrant->count(); ++r)
        left << w->lstGrant->item(r).subItems.value(0);
    EXPECT_EQ(left, (QStringList{u"INSERT"_s, u"SELECT"_s}));
}

// A double click on a principal must open no further window here, which is checked by counting the
// MDI subwindows before and after.
TEST_F(GrantWindowTest, OnAzureInMasterADoubleClickOnAUserOpensNothing)
{
    QJsonObject fixture = fixtureWith({read(GrantAllQuery(kV13), u"master"_s, {u"[dbo].[t1]"_s}, {}, 3),
                                       read(GrantUserQuery(kV13), u"master"_s, {u"[dbo].[t1]"_s, u"app"_s}, {}, 3)});
    // These two answers make the session see itself as Azure in master. The assertions after the
    // logon confirm it, since the final check would mean little in an ordinary session.
    fixture = withValue(fixture, EditionSql(), u"SQL Azure"_s);
    fixture = withValue(fixture, u"select db_name()"_s, u"master"_s);
    // fixtureWith scripts the principal reads for Sales only, so master needs a list and a kind
    // entry of its own.
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    statements << QJsonObject{{u"sql"_s, UserListSql(kV13, u"master"_s, true)},
                              {u"columns"_s, columns(1)},
                              {u"rows"_s, rowsOf({{u"app"_s}})}}
               << read(PrincipalKindQuery(), u"master"_s, {u"app"_s}, {{u"1"_s, u"0"_s}}, 2);
    fixture.insert(u"statements"_s, statements);
    // connect() opens Sales, so the session is created directly here and kept in the same field,
    // where select looks for it.
    owner = TfrmObject::Create(*main, u"master"_s, u"sa"_s, u"pw"_s, u"x.database.windows.net"_s,
                               std::make_unique<ScriptedConnection>(fixture, script));
    ASSERT_TRUE(owner->IsAzure());
    ASSERT_EQ(owner->g_DataBase, u"master"_s);
    select({TqvListItem{u"t1"_s, {u"master"_s, u"dbo"_s}, 45}});
    TfrmGrant* w = TfrmGrant::Create(*owner);
    w->lstUser->selectOnly(0);
    const qsizetype windows = main->mdiArea()->subWindowList().size();
    w->lstUserDblClick();
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), windows);
}

} // namespace fgrant_gui_test
