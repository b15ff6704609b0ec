// An edit that a close wrote and the server's end of the transaction took back, typed again on
// FreeTDS against the loopback TDS test server: onto its own row (found by its key, or by every
// value the user saw where the table has none) or onto none and named as lost; a row another
// session changed since is named with what it holds, never typed over; and a close that finds
// its connection gone says so at once.
#include "controls/qvdbgrid.h"
#include "controls/rdata.h"
#include "support/describefixture.h"
#include "support/writefixture.h"
#include "fsql_tds_test.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QAbstractItemModel>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <memory>
#include <ostream>
#include <string>

namespace fsql_retype_test {

using namespace Qt::StringLiterals;

namespace {

// dbo.t (id int primary key, a nvarchar(10)) holding (1, a) and (3, c); its update trigger
// refuses a = 'z' and rolls back, ending the transaction.
const QString kKeyed = u"select * from dbo.t"_s;
const QString kKeyedUpdate = countedSql(u"UPDATE [dbo].[t] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s);
const QString kKeyedReadBack = u"SELECT [id], [a] FROM [dbo].[t] WHERE [id] = :P1"_s;
const QString kTriggerText = u"The transaction ended in the trigger. The batch has been aborted."_s;
// dbo.h (a nvarchar(10), b nvarchar(10)), a table without a key, holding (x, 1), (y, 2), (z, 3).
const QString kHeap = u"select a, b from dbo.h order by a"_s;
const QString kHeapUpdate = u"UPDATE [dbo].[h] SET [b] = :P1 OUTPUT inserted.[a], inserted.[b] WHERE [a] = :P2 AND [b] = :P3"_s;


QJsonArray rowsOf(const QList<QStringList>& rows)
{
    QJsonArray out;
    for (const QStringList& r : rows)
        out.append(QJsonArray::fromStringList(r));
    return out;
}

// `heapLater`: dbo.h's rows as every read after the first finds them (another session changed
// the table meanwhile). `keyedLater`: the same for dbo.t's reads after the first two.
QJsonObject fixture(const QList<QStringList>& heapLater, const QList<QStringList>& keyedLater)
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();

    const QJsonArray keyedCols{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)};
    const QJsonArray keyedRows{QJsonArray{1, u"a"_s}, QJsonArray{3, u"c"_s}};
    for (int read = 0; read < 2; ++read)
        st.append(QJsonObject{{u"sql"_s, kKeyed}, {u"once"_s, true}, {u"columns"_s, keyedCols}, {u"rows"_s, keyedRows}});
    QJsonArray later;
    for (const QStringList& r : keyedLater)
        later.append(QJsonArray{r[0].toInt(), r[1]});
    st.append(QJsonObject{{u"sql"_s, kKeyed}, {u"columns"_s, keyedCols}, {u"rows"_s, later}});
    st.append(describeResultEntry(kKeyed, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true},
                                   {u"a"_s, u"nvarchar(10)"_s, u"t"_s, u"a"_s}}));
    const QJsonArray counted{QJsonObject{{u"rowsAffected"_s, 1}},
                             QJsonObject{{u"columns"_s, QJsonArray{tdsColumn(u"written"_s, u"int"_s)}},
                                         {u"rows"_s, QJsonArray{QJsonArray{1}}}}};
    const QJsonArray none{QJsonObject{{u"rowsAffected"_s, 0}},
                          QJsonObject{{u"columns"_s, QJsonArray{tdsColumn(u"written"_s, u"int"_s)}},
                                      {u"rows"_s, QJsonArray{QJsonArray{0}}}}};
    // d over a: the row holds a when the close writes it, and q (another session's) after.
    st.append(QJsonObject{{u"sql"_s, kKeyedUpdate}, {u"params"_s, QJsonArray{u"d"_s, 1, u"a"_s}}, {u"once"_s, true},
                          {u"results"_s, counted}});
    st.append(QJsonObject{{u"sql"_s, kKeyedUpdate}, {u"params"_s, QJsonArray{u"d"_s, 1, u"a"_s}}, {u"results"_s, none}});
    st.append(QJsonObject{{u"sql"_s, kKeyedUpdate}, {u"params"_s, QJsonArray{u"d"_s, 1, u"q"_s}}, {u"results"_s, counted}});
    st.append(QJsonObject{{u"sql"_s, kKeyedReadBack}, {u"params"_s, QJsonArray{1}}, {u"columns"_s, keyedCols},
                          {u"rows"_s, QJsonArray{QJsonArray{1, u"d"_s}}}});
    // Row 1 read again once the end came: as the server holds it then, like the reads after.
    QJsonArray heldAfterEnd;
    for (const QStringList& r : keyedLater)
        if (r[0] == u"1"_s)
            heldAfterEnd.append(QJsonArray{1, r[1]});
    st.append(QJsonObject{{u"sql"_s, rowProbeSql(kKeyedReadBack)}, {u"params"_s, QJsonArray{1}}, {u"columns"_s, keyedCols},
                          {u"rows"_s, heldAfterEnd}});
    st.append(QJsonObject{{u"sql"_s, kKeyedUpdate}, {u"params"_s, QJsonArray{u"z"_s, 3, u"c"_s}},
                          {u"error"_s, QJsonObject{{u"number"_s, 3609}, {u"state"_s, u"25000"_s},
                                                   {u"message"_s, kTriggerText}, {u"endsTransaction"_s, true}}}});

    const QJsonArray heapCols{tdsColumn(u"a"_s, u"nvarchar"_s), tdsColumn(u"b"_s, u"nvarchar"_s)};
    st.append(QJsonObject{{u"sql"_s, kHeap}, {u"once"_s, true}, {u"columns"_s, heapCols},
                          {u"rows"_s, rowsOf({{u"x"_s, u"1"_s}, {u"y"_s, u"2"_s}, {u"z"_s, u"3"_s}})}});
    st.append(QJsonObject{{u"sql"_s, kHeap}, {u"columns"_s, heapCols}, {u"rows"_s, rowsOf(heapLater)}});
    st.append(describeResultEntry(kHeap, u"Sales"_s, u"dbo"_s,
                                  {{u"a"_s, u"nvarchar(10)"_s, u"h"_s, u"a"_s}, {u"b"_s, u"nvarchar(10)"_s, u"h"_s, u"b"_s}}));
    st.append(triggersEntry(u"[dbo].[h]"_s));
    // Y2 over row y, wherever the row stands; a write naming another row is unexpected.
    st.append(QJsonObject{{u"sql"_s, kHeapUpdate}, {u"params"_s, QJsonArray{u"Y2"_s, u"y"_s, u"2"_s}},
                          {u"columns"_s, heapCols}, {u"rows"_s, rowsOf({{u"y"_s, u"Y2"_s}})}});
    // The rows holding what Y2 wrote and what it replaced, counted after the write in its
    // transaction, then once the end came: the rollback took Y2 back, and the other session's
    // rows are counted with the user's.
    const QString heapRows = u"SELECT [a], [b] FROM [dbo].[h] WHERE [a] = :P1 AND [b] = :P2"_s;
    const auto holding = [&](const QStringList& values) { return int(heapLater.count(values)); };
    st.append(rowCountEntry(heapRows, {u"y"_s, u"Y2"_s}, 1));
    st.append(rowCountEntry(heapRows, {u"y"_s, u"2"_s}, 0));
    st.append(rowCountEntry(heapRows, {u"y"_s, u"Y2"_s}, holding({u"y"_s, u"Y2"_s}), false));
    st.append(rowCountEntry(heapRows, {u"y"_s, u"2"_s}, holding({u"y"_s, u"2"_s}), false));
    // Another session ends the program's: its connection closes while it waits, as after
    // KILL or a network cut.
    for (int session = 1; session <= 4; ++session)
        st.append(QJsonObject{{u"sql"_s, u"kill %1"_s.arg(session)}, {u"dropConnection"_s, session}});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.t"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class RetypeOnFreeTds : public SqlWindowOnFreeTds {
protected:
    explicit RetypeOnFreeTds(const QList<QStringList>& heapLater = {{u"x"_s, u"1"_s}, {u"y"_s, u"2"_s}, {u"z"_s, u"3"_s}},
                             const QList<QStringList>& keyedLater = {{u"1"_s, u"a"_s}, {u"3"_s, u"c"_s}})
        : SqlWindowOnFreeTds(fixture(heapLater, keyedLater))
    {
    }
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = true;
    }

    Query& q() const { return window->fraData->qryData; }
    // Another SQL window shows dbo.t, and the user types z into its second row (which the
    // trigger refuses), stays in the cell and comes back to the test's window.
    TfrmSQL* refusedInAnotherWindow()
    {
        TfrmSQL* other = typingInAnotherWindow(kKeyed, u"z"_s, 1);
        QApplication::setActiveWindow(main.get());
        window->subWindow()->mdiArea()->setActiveSubWindow(window->subWindow());
        return other;
    }
    // The user drops the refused edit in the other window (Esc on its grid) and presses the
    // commit button; every box, each answered `answer`.
    QStringList dropAndCommit(TfrmSQL* other, int answer = IDCANCEL)
    {
        QApplication::setActiveWindow(main.get());
        other->subWindow()->mdiArea()->setActiveSubWindow(other->subWindow());
        other->fraData->grdData1->setFocus();
        BoxAnswers answers{{answer, answer}};
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        waitForInput();
        EXPECT_EQ(other->fraData->qryData.state(), DataSet::State::Browse);
        main->Action(u"actDBCommit"_s)->trigger();
        waitForInput();
        return answers.texts;
    }
    // The parameters of every UPDATE of `table` the server received, in order.
    QList<QStringList> updatesOf(const QString& table) const
    {
        QList<QStringList> out;
        for (const QJsonObject& r : server->requests()) {
            if (!r.value(u"sql"_s).toString().startsWith(u"UPDATE "_s + table))
                continue;
            QStringList values;
            // sp_executesql's statement and declarations come first.
            const QJsonArray params = r.value(u"params"_s).toArray();
            for (qsizetype i = 2; i < params.size(); ++i)
                values << params[i].toObject().value(u"value"_s).toVariant().toString();
            out << values;
        }
        return out;
    }
    // Another session ends the one the grid's rows came over.
    void endSessionFromOutside()
    {
        int session = 0;
        for (const QJsonObject& r : server->requests())
            if (r.value(u"sql"_s).toString() == kKeyed)
                session = r.value(u"session"_s).toInt();
        ASSERT_GT(session, 0);
        std::unique_ptr<::Connection> other = server->connection();
        Query kill(other.get());
        kill.setSQL(u"kill %1"_s.arg(session));
        kill.execSQL();
        other->close();
    }
    QString nameOf(int record) const
    {
        return u"・"_s + window->subWindow()->windowTitle() + u": [dbo].[h] の%1 行目の変更"_s.arg(record);
    }
};

// AutoTran on. A shows dbo.h, a table without a key: the user types Y2 into row y's b, and
// z into a row of dbo.t in B, which the trigger refuses. Another session changes dbo.h before
// the re-read. Exit はい writes Y2 on y, then z is refused and the server rolls both back. Y2
// is typed again onto the one row holding every value the user saw (x, 1 was row y's
// position), and the next write names y. Without a key the rows holding the values are
// counted: where another session's change leaves the counts fitting neither Y2 held nor Y2
// taken back (no row or two rows like y), it is typed onto none, named as not confirmed with
// the counts and the values seen and typed, and never written again.
struct HeapCase {
    const char* why;
    QList<QStringList> later;
    int row;   // where y stands after the re-read; -1 where the edit is named
    QString named;
};

void PrintTo(const HeapCase& c, std::ostream* os)
{
    *os << c.why;
}

class HeapRetypeOnFreeTds : public RetypeOnFreeTds, public testing::WithParamInterface<HeapCase> {
protected:
    HeapRetypeOnFreeTds() : RetypeOnFreeTds(GetParam().later) {}
};

TEST_P(HeapRetypeOnFreeTds, TypesTheEditAgainOntoTheRowHoldingWhatTheUserSawOrNamesItLost)
{
    const HeapCase& c = GetParam();
    runOpening(kHeap);
    TfrmSQL* other = refusedInAnotherWindow();
    typeInto(1, 1, u"Y2"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    const QStringList told = exitAnsweredYes();
    ASSERT_TRUE(main->isVisible());
    ASSERT_EQ(updatesOf(u"[dbo].[h]"_s), (QList<QStringList>{{u"Y2"_s, u"y"_s, u"2"_s}}));
    const QString box = told.filter(kTriggerText).value(0);
    if (c.row >= 0) {
        EXPECT_EQ(q().state(), DataSet::State::Edit);
        EXPECT_EQ(q().currentRow(), c.row);
        EXPECT_EQ(q().field(0).asString(), u"y"_s) << "the edit is on row y";
        EXPECT_EQ(q().field(1).asString(), u"Y2"_s);
        EXPECT_TRUE(box.contains(u"入力したままの状態に戻しました):\n"_s + nameOf(2))) << box.toStdString();
    } else {
        EXPECT_EQ(q().state(), DataSet::State::Browse) << "typed onto no row";
        EXPECT_TRUE(box.contains(u"サーバーの行を確かめてください):\n"_s + nameOf(2) + u"\n　"_s + c.named
                                 + u"\n　変更前の値: a = y, b = 2\n　入力した値: b = Y2"_s))
            << box.toStdString();
    }
    const QStringList committed = dropAndCommit(other);
    EXPECT_TRUE(committed.isEmpty()) << committed.join(u"\n--\n"_s).toStdString();
    const QList<QStringList> written = updatesOf(u"[dbo].[h]"_s);
    EXPECT_EQ(written.size(), c.row >= 0 ? 2 : 1);
    EXPECT_EQ(written.value(1, {u"Y2"_s, u"y"_s, u"2"_s}), (QStringList{u"Y2"_s, u"y"_s, u"2"_s})) << "row y, not x";
    EXPECT_EQ(q().state(), DataSet::State::Browse);
}

std::string heapCaseName(const testing::TestParamInfo<HeapCase>& info)
{
    static const char* const names[] = {"RowAddedBefore", "RowChanged", "SecondLikeRow"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(
    AnotherSessionChangedTheTable, HeapRetypeOnFreeTds,
    testing::Values(
        HeapCase{"a row added before y", {{u"w"_s, u"0"_s}, {u"x"_s, u"1"_s}, {u"y"_s, u"2"_s}, {u"z"_s, u"3"_s}}, 2, {}},
        HeapCase{"row y changed", {{u"x"_s, u"1"_s}, {u"y"_s, u"9"_s}, {u"z"_s, u"3"_s}}, -1,
                 u"主キーのないテーブルで、同じ値の行の数が、書き込みが残っている場合とも取り消された場合とも合いません。"
                 u"\n　変更前の値の行の数: サーバーに 0 行 (書き込みが残っていれば 0 行、取り消されていれば 1 行)"_s},
        HeapCase{"a second row like y", {{u"x"_s, u"1"_s}, {u"y"_s, u"2"_s}, {u"y"_s, u"2"_s}, {u"z"_s, u"3"_s}}, -1,
                 u"主キーのないテーブルで、同じ値の行の数が、書き込みが残っている場合とも取り消された場合とも合いません。"
                 u"\n　変更前の値の行の数: サーバーに 2 行 (書き込みが残っていれば 0 行、取り消されていれば 1 行)"_s}),
    heapCaseName);

// AutoTran on. d typed into dbo.t's row 1 (a) is written by exit はい and taken back by the
// trigger's rollback of z; another session then sets the row to q. Read again, the row holds
// neither what was written (d) nor what the user saw (a): d is not typed again over q on a
// guess but named with the values seen, typed and held, and the commit button writes nothing.
class GuardOnFreeTds : public RetypeOnFreeTds {
protected:
    GuardOnFreeTds() : RetypeOnFreeTds({}, {{u"1"_s, u"q"_s}, {u"3"_s, u"c"_s}}) {}
};

TEST_F(GuardOnFreeTds, AnEditWhoseRowAnotherSessionChangedIsNamedWithWhatItHoldsNotTypedAgain)
{
    runOpening(kKeyed);
    TfrmSQL* other = refusedInAnotherWindow();
    typeInto(0, 1, u"d"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    const QStringList told = exitAnsweredYes();
    ASSERT_TRUE(main->isVisible());
    EXPECT_EQ(q().state(), DataSet::State::Browse) << "not typed again";
    const QStringList named = told.filter(u"[dbo].[t] の1 行目の変更\n　サーバーの行は"_s);
    ASSERT_EQ(named.size(), 1) << told.join(u"\n--\n"_s).toStdString();
    for (const QString& part : {u"サーバーの行の値: id = 1, a = q"_s, u"変更前の値: id = 1, a = a"_s, u"入力した値: a = d"_s})
        EXPECT_TRUE(named[0].contains(part)) << named[0].toStdString();
    EXPECT_FALSE(named[0].contains(u"入力したままの状態に戻しました"_s)) << named[0].toStdString();
    const QStringList committed = dropAndCommit(other);
    EXPECT_TRUE(committed.isEmpty()) << committed.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(updatesOf(u"[dbo].[t]"_s).size(), 2) << "d and z; nothing over q";
}

// Esc that drops an edit leaves the open cell editor showing the cell's value, never the text
// dropped: on a typed row (its text stored into the record with Return) and on an edit typed
// again after the server took it back. Nothing of either is written afterwards.
TEST_F(RetypeOnFreeTds, AnEditDroppedUnderTheOpenEditorLeavesItShowingTheCellsValue)
{
    runOpening(kKeyed);
    TfrmSQL* other = refusedInAnotherWindow();
    const auto editorText = [this] { return grid()->InplaceEditor()->text(); };
    typeInto(1, 1, u"e"_s);
    key(Qt::Key_Return);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    ASSERT_EQ(editorText(), u"e"_s);
    key(Qt::Key_Escape);
    EXPECT_EQ(q().state(), DataSet::State::Browse);
    EXPECT_EQ(editorText(), u"c"_s) << "Esc on a typed row";

    typeInto(0, 1, u"d"_s);
    exitAnsweredYes();
    ASSERT_TRUE(main->isVisible());
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    QApplication::setActiveWindow(main.get());
    window->subWindow()->mdiArea()->setActiveSubWindow(window->subWindow());
    typeInto(0, 1, QString());
    ASSERT_EQ(editorText(), u"d"_s) << "typed again over a";
    key(Qt::Key_Escape);
    EXPECT_EQ(q().state(), DataSet::State::Browse);
    EXPECT_EQ(editorText(), u"a"_s) << "Esc on a row typed again";

    const QStringList committed = dropAndCommit(other);
    EXPECT_TRUE(committed.isEmpty()) << committed.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(updatesOf(u"[dbo].[t]"_s).size(), 2) << "d and z, nothing after the Esc";
}

// AutoTran on, e being typed into row 3 (c) when the session is ended from outside. The commit
// button cannot write it; "discard and go on" (OK) drops it, and the open editor shows c.
TEST_F(RetypeOnFreeTds, TheDiscardBoxsOkLeavesTheOpenEditorShowingTheCellsValue)
{
    runOpening(kKeyed);
    typeInto(1, 1, u"e"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    endSessionFromOutside();
    BoxAnswers answers{{IDOK, IDOK, IDOK}};
    main->Action(u"actDBCommit"_s)->trigger();
    waitForInput();
    ASSERT_FALSE(answers.texts.isEmpty());
    EXPECT_TRUE(answers.texts[0].contains(u"変更を破棄して続けますか？"_s)) << answers.texts[0].toStdString();
    EXPECT_EQ(q().state(), DataSet::State::Browse);
    ASSERT_TRUE(grid()->EditorMode());
    EXPECT_EQ(grid()->InplaceEditor()->text(), u"c"_s);
}

// AutoTran on, d being typed into dbo.t's row 1, and the program's session ended from outside
// while it waits. The first close finds the connection lost when it asks the server's state
// (FreeTDS says "Unknown error" then, and a link failure only after), and asks the lost
// connection's question at once, offering neither to write nor to commit: Cancel keeps
// everything as it was, OK goes without sending anything.
enum class Road { Exit, LogOff, WindowClose };

class LostOnFreeTds : public RetypeOnFreeTds, public testing::WithParamInterface<Road> {
protected:
    // ファイル → 終了, データベース切断, or the SQL window's own close button.
    void close()
    {
        switch (GetParam()) {
        case Road::Exit: main->Action(u"actFileExit"_s)->trigger(); break;
        case Road::LogOff: main->Action(u"actDBLogoff"_s)->trigger(); break;
        case Road::WindowClose: window->subWindow()->close(); break;
        }
    }
    bool closed() const
    {
        // A log-off lets its windows go once the program is back in its event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return GetParam() == Road::Exit ? !main->isVisible() : window.isNull();
    }
};

TEST_P(LostOnFreeTds, TheFirstCloseAfterTheSessionWentAsksTheLostConnectionsQuestion)
{
    runOpening(kKeyed);
    typeInto(0, 1, u"d"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    endSessionFromOutside();
    for (const int answer : {int(IDCANCEL), int(IDOK)}) {
        SCOPED_TRACE(answer);
        BoxAnswers answers{{answer}};
        close();
        waitForInput();
        ASSERT_EQ(answers.texts.size(), 1) << answers.texts.join(u"\n--\n"_s).toStdString();
        const QString& asked = answers.texts[0];
        EXPECT_TRUE(asked.contains(u"への接続が失われています"_s)) << asked.toStdString();
        EXPECT_TRUE(asked.contains(u"1 行目の変更"_s)) << "the edit it cannot write: " << asked.toStdString();
        EXPECT_TRUE(asked.contains(u"OK: "_s)) << asked.toStdString();
        EXPECT_FALSE(asked.contains(u"はい: "_s)) << "nothing offered that would fail: " << asked.toStdString();
        if (answer == IDCANCEL) {
            ASSERT_FALSE(closed());
            EXPECT_EQ(q().state(), DataSet::State::Edit);
        }
    }
    EXPECT_TRUE(closed());
    if (GetParam() != Road::WindowClose)
        owner = nullptr;
    EXPECT_TRUE(updatesOf(u"[dbo].[t]"_s).isEmpty());
}

std::string roadName(Road road)
{
    switch (road) {
    case Road::Exit: return "Exit";
    case Road::LogOff: return "LogOff";
    case Road::WindowClose: break;
    }
    return "WindowClose";
}

void PrintTo(Road road, std::ostream* os)
{
    *os << roadName(road);
}

INSTANTIATE_TEST_SUITE_P(Roads, LostOnFreeTds, testing::Values(Road::Exit, Road::LogOff, Road::WindowClose),
                         [](const testing::TestParamInfo<Road>& info) { return roadName(info.param); });

// AutoTran on: d written into row 1 (left with Down) and e being typed into row 3 when the
// session is ended from outside. The commit button's post of e fails, and "discard and go on"
// (OK) drops it; the commit fails on the lost link. The box says the uncommitted work is gone,
// and the grid no longer shows d, which the server does not hold: its result is closed, named.
TEST_F(RetypeOnFreeTds, ACommitOnALostConnectionShowsNoWriteItTookAlongAsTheServers)
{
    runOpening(kKeyed);
    typeInto(0, 1, u"d"_s);
    key(Qt::Key_Down);
    typeInto(1, 1, u"e"_s);
    ASSERT_EQ(q().state(), DataSet::State::Edit);
    ASSERT_EQ(q().cellText(0, 1), u"d"_s);
    endSessionFromOutside();
    BoxAnswers answers{{IDOK}};
    main->Action(u"actDBCommit"_s)->trigger();
    waitForInput();
    ASSERT_EQ(answers.texts.size(), 2) << answers.texts.join(u"\n--\n"_s).toStdString();
    EXPECT_TRUE(answers.texts[0].contains(u"変更を破棄して続けますか？"_s)) << answers.texts[0].toStdString();
    EXPECT_TRUE(answers.texts[1].contains(u"接続が失われたため、コミットしていなかった作業はサーバーに残っていません。"_s
                                          u"書き込んだ値をサーバーの値として表示しないよう、次のウィンドウの結果を閉じました:\n・"_s
                                          + window->subWindow()->windowTitle()))
        << answers.texts[1].toStdString();
    EXPECT_FALSE(q().isOpen());
    EXPECT_EQ(grid()->model() ? grid()->model()->rowCount() : 0, 0) << "no row shows d";
}

// dbo.w (id int primary key, a nvarchar(10)): the window first reads (kLongRows, a) and (1, a);
// another session then adds rows, and every read after holds ids 1 to kLongRows in that order,
// all holding a, so that row kLongRows comes last. d written over row kLongRows is taken back
// by the rollback of another window's batch.
constexpr int kLongRows = 20000;
const QString kLong = u"select * from dbo.w"_s;

QJsonObject longFixture()
{
    QJsonObject fx = sqlWindowFixture();
    QJsonArray st = fx.value(u"statements"_s).toArray();
    const QJsonArray cols{tdsColumn(u"id"_s, u"int"_s), tdsColumn(u"a"_s, u"nvarchar"_s)};
    st.append(QJsonObject{{u"sql"_s, kLong}, {u"once"_s, true}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{kLongRows, u"a"_s}, QJsonArray{1, u"a"_s}}}});
    st.append(QJsonObject{{u"sql"_s, kLong}, {u"columns"_s, cols},
                          {u"generate"_s, QJsonObject{{u"rows"_s, kLongRows}, {u"values"_s, QJsonArray{u"{i}"_s, u"a"_s}}}}});
    st.append(describeResultEntry(kLong, u"Sales"_s, u"dbo"_s,
                                  {{u"id"_s, u"int"_s, u"w"_s, u"id"_s, true}, {u"a"_s, u"nvarchar(10)"_s, u"w"_s, u"a"_s}}));
    st.append(countedWriteEntry(u"UPDATE [dbo].[w] SET [a] = :P1 WHERE [id] = :P2 AND [a] = :P3"_s,
                                QJsonArray{u"d"_s, kLongRows, u"a"_s}));
    const QString readBack = u"SELECT [id], [a] FROM [dbo].[w] WHERE [id] = :P1"_s;
    st.append(QJsonObject{{u"sql"_s, readBack}, {u"params"_s, QJsonArray{kLongRows}}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{kLongRows, u"d"_s}}}});
    st.append(QJsonObject{{u"sql"_s, rowProbeSql(readBack)}, {u"params"_s, QJsonArray{kLongRows}}, {u"columns"_s, cols},
                          {u"rows"_s, QJsonArray{QJsonArray{kLongRows, u"a"_s}}}});
    st.append(QJsonObject{{u"sql"_s, u"select 1 as x; rollback"_s}, {u"trancount"_s, 0},
                          {u"columns"_s, QJsonArray{tdsColumn(u"x"_s, u"int"_s)}}, {u"rows"_s, QJsonArray{QJsonArray{1}}}});
    fx.insert(u"statements"_s, st);
    fx.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.w"_s, QJsonArray{u"id"_s}}});
    return fx;
}

class LongRetypeOnFreeTds : public SqlWindowOnFreeTds {
protected:
    LongRetypeOnFreeTds() : SqlWindowOnFreeTds(longFixture()) {}
    void setOptions() override
    {
        Option.UpdateMode = true;
        Option.AutoTran = true;
    }
};

} // namespace

// AutoTran on. d typed over row kLongRows and posted; another window's `select 1 as x;
// rollback` takes it back. The grid is read again for typing it again, and the user stops that
// read at Esc once its first rows are shown: the row lies past them. It is found on the server
// by its key, shown after the rows read, and d is typed again onto it, not named as a row the
// server lacks.
TEST_F(LongRetypeOnFreeTds, AnEditWhoseRowLiesPastARereadStoppedAtEscIsTypedAgainOntoIt)
{
    runOpening(kLong);
    Query& q = window->fraData->qryData;
    {
        BoxAnswers answers;
        typeInto(0, 1, u"d"_s);
        key(Qt::Key_Down);
        ASSERT_TRUE(answers.texts.isEmpty()) << answers.texts.join(u'\n').toStdString();
    }
    ASSERT_EQ(q.state(), DataSet::State::Browse);
    // Esc as the re-read's first rows come.
    QMetaObject::Connection stop;
    stop = QObject::connect(grid()->model(), &QAbstractItemModel::rowsInserted, grid(), [this, &stop] {
        QObject::disconnect(stop);
        QCoreApplication::postEvent(grid(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    TfrmSQL* other = TfrmSQL::Create(*owner);
    other->fraMemo->txtSQL->setText(u"select 1 as x; rollback"_s);
    BoxAnswers answers;
    other->actExecExecute();
    waitForInput();
    QObject::disconnect(stop);
    ASSERT_LT(q.loadedCount(), kLongRows) << "the re-read stopped before its end";
    const QString box = answers.texts.join(u"\n--\n"_s);
    EXPECT_FALSE(box.contains(u"サーバーにその行がありません"_s)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"入力したままの状態に戻しました:\n・"_s)) << box.toStdString();
    EXPECT_EQ(q.state(), DataSet::State::Edit) << "d is typed again";
    EXPECT_EQ(q.field(0).asString(), QString::number(kLongRows)) << "onto its own row";
    EXPECT_EQ(q.field(1).asString(), u"d"_s);
}

} // namespace fsql_retype_test
