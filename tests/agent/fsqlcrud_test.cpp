// The table-access matrix: its statement texts, and the window over the scripted session
// with a folder of trace files whose times are set.
#include "agent/fsqlcrud.h"
#include "agent/fsqlcrud_sql.h"
#include "agent/trace_sql.h"
#include "agent/ftracefolder.h"
#include "agentwindow_test.h"
#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/operations_fakes_test.h"
#include "platform/db/dbtypes.h"
#include "shell/shell_sql.h"
#include "support/objecttest.h"
#include "support/menubutton.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QTemporaryDir>

namespace fsqlcrud_test {

using namespace Qt::StringLiterals;

namespace {

// Compares the statement texts with golden files, then drives TfrmSQLCRUD over a scripted
// connection. open() first lays down the answers for logon, owners, tables and plan switch, then
// creates the window. Triggering actRefresh reads the trace files dated from today on, asks a plan
// for each distinct statement and fills lstCRUD. Afterwards sent() tells what went to the server
// since opening, and AnsweringBoxes what the user was told. Answers are keyed by SQL text, mostly
// built with the program's own functions, so they have to agree with what the window sends.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
// The owner and table-list answers are keyed by SQL built for this server kind, so it has to match
// the server that the logon fixture describes.
const ServerKind kV13{13, false, 13};

// ---- statement texts ---------------------------------------------------------------------

TEST(CrudStatements, TableListsPerVersionWithAndWithoutSystemObjects)
{
    struct Case {
        const char* golden;
        ServerKind server;
        QString database;
        QString owner;
        bool showSys;
    };
    // Both versions run with and without system objects. The names hold a blank, a quote and a
    // closing bracket, the characters that need care when a name is quoted.
    const Case cases[] = {
        {"crud-tables-v13-nosys", kV13, u"Sales DB"_s, u"o'neil"_s, false},
        {"crud-tables-v13-sys", kV13, u"Sales DB"_s, u"o'neil"_s, true},
        {"crud-tables-v8-nosys", ServerKind{8, false, 8}, u"Sa]les"_s, u"dbo"_s, false},
        {"crud-tables-v8-sys", ServerKind{8, false, 8}, u"Sa]les"_s, u"dbo"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        EXPECT_TRUE(matchesGolden(crudTableListSql(c.server, c.database, c.owner, c.showSys), kDir,
                                  QString::fromLatin1(c.golden)));
    }
}

TEST(CrudStatements, TraceReadQuotesTheDatabaseAndThePath)
{
    // The quote in the folder and the one in the database name must each come out doubled: it's
    // gives it''s and O'Hare gives O''Hare. Left single, either would end its literal early.
    const QString sql = crudTraceReadSql(traceFileLiteral(u"D:\\it's\\"_s, u"trace1.trc"_s), u"O'Hare"_s);
    EXPECT_TRUE(sql.contains(u"fn_trace_gettable(N'D:\\it''s\\trace1.trc',1) "_s));
    EXPECT_TRUE(sql.contains(u"DatabaseName = N'O''Hare'"_s));
    EXPECT_TRUE(matchesGolden(sql, kDir, u"crud-trace-read"_s));
}

// ---- the window --------------------------------------------------------------------------

QJsonObject answer(const QString& sql, const QJsonArray& columns, const QJsonArray& rows)
{
    // One entry of the script: the statement text it answers, and the columns and rows it gives
    // back.
    return {{u"sql"_s, sql}, {u"columns"_s, columns}, {u"rows"_s, rows}};
}

// A single column description; the trace read overrides the type with ntext.
QJsonArray nameColumn(const QString& name, const QString& type = u"nvarchar"_s)
{
    return {QJsonObject{{u"name"_s, name}, {u"type"_s, type}}};
}

// Each value becomes a row of its own with one cell.
QJsonArray oneColumnRows(const QStringList& values)
{
    QJsonArray rows;
    for (const QString& v : values)
        rows.append(QJsonArray{v});
    return rows;
}

QJsonArray planColumns()
{
    // The order matters: planRow() fills cells 0, 4, 7 and 15, which are StmtText, PhysicalOp,
    // DefinedValues and Type here.
    const char* const names[] = {"StmtText",     "StmtId",     "NodeId",           "Parent",     "PhysicalOp",
                                 "LogicalOp",    "Argument",   "DefinedValues",    "EstimateRows", "EstimateIO",
                                 "EstimateCPU",  "AvgRowSize", "TotalSubtreeCost", "OutputList", "Warnings",
                                 "Type",         "Parallel",   "EstimateExecutions"};
    QJsonArray columns;
    for (const char* name : names)
        columns.append(QJsonObject{{u"name"_s, QString::fromLatin1(name)}, {u"type"_s, u"nvarchar"_s}});
    return columns;
}

// A plan row: the statement's own row (type named) or an operator's (type PLAN_ROW).
QJsonValue planRow(const QString& stmtText, const QString& physicalOp, const QString& definedValues,
                   const QString& type)
{
    QJsonArray row;
    // One null cell for each of the 18 names in planColumns(). Cells that get no value below stay
    // null, as for a statement's own row, which has no operator.
    for (int c = 0; c < 18; ++c)
        row.append(QJsonValue());
    row[0] = stmtText;
    if (!physicalOp.isEmpty())
        row[4] = physicalOp;
    if (!definedValues.isEmpty())
        row[7] = definedValues;
    row[15] = type;
    return row;
}

QJsonObject plan(const QString& statement, const QString& type, const QString& op, const QString& table,
                 const QString& definedValues = QString())
{
    // A plan of two rows: the statement's own, then one operator. "Table Scan" on T gives the text
    // "  |--Table Scan(OBJECT:([Sales].[dbo].[T]))".
    return answer(statement, planColumns(),
                  {planRow(statement, QString(), QString(), type),
                   planRow(u"  |--%1(OBJECT:([Sales].[dbo].[%2]))"_s.arg(op, table), op, definedValues,
                           u"PLAN_ROW"_s)});
}

// The probe that confirms the plan mode, answered as a server in that mode does.
QJsonObject planProbe()
{
    // The answer is a plan row of type SELECT and not the value 1, which is how the window can
    // tell that the plan mode is on.
    return answer(u"select 1"_s, planColumns(), {planRow(u"select 1"_s, QString(), QString(), u"SELECT"_s)});
}

QJsonObject refusedPlan(const QString& statement)
{
    // An error takes the place of columns and rows, so asking for this statement's plan fails.
    return {{u"sql"_s, statement},
            {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"message"_s, u"Invalid object name 'Gone'."_s}}}};
}

QJsonObject reads(const QString& file, const QJsonArray& rows)
{
    // The key holds the server's folder, the file name and the database Sales, so `file` must be
    // the name that the test gave to traceFile().
    return answer(crudTraceReadSql(traceFileLiteral(kTraceServerFolder, file), u"Sales"_s), nameColumn(u"TextData"_s, u"ntext"_s),
                  rows);
}

QJsonObject owners(const QStringList& names)
{
    return answer(UserListSql(kV13, u"Sales"_s, false), nameColumn(u"name"_s), oneColumnRows(names));
}

QJsonObject tables(const QString& owner, const QStringList& names)
{
    // Uses the current Option.ShowSysObj, because the setting changes the statement text and with
    // it the key.
    return answer(crudTableListSql(kV13, u"Sales"_s, owner, Option.ShowSysObj), nameColumn(u"name"_s),
                  oneColumnRows(names));
}

QJsonObject statement(const QString& sql)
{
    // For a statement that gives no result set, such as the plan switch.
    return {{u"sql"_s, sql}};
}

QString rowText(const TqvListItem& item)
{
    // Caption and subitems joined by bars: table T with only a scan read gives "T||F|||" followed
    // by the statement.
    return (QStringList{item.caption} + item.subItems).join(u'|');
}

// Opens the window over scripted answers and reads its lists back as plain strings. Call open()
// before sent(), since open() sets the mark from which sent() counts.
class SQLCRUDWindow : public TraceWindowTest {
protected:
    // The window on Sales, its owner list answered by `ownerNames` and dbo's tables T and U,
    // with the further answers of `statements` (which come before the probe's plan).
    TfrmSQLCRUD* open(const QJsonArray& statements, const QStringList& ownerNames = {u"dbo"_s, u"guest"_s})
    {
        QJsonObject fixture = logonFixtureWith({});
        QJsonArray all = fixture[u"statements"_s].toArray();
        all.append(owners(ownerNames));
        // Answered out of order, so that a test can see the window sort the names: it shows T
        // before U.
        all.append(tables(u"dbo"_s, {u"U"_s, u"T"_s}));
        all.append(statement(u"set showplan_all on"_s));
        all.append(statement(u"set showplan_all off"_s));
        // A test may bring its own answer to "select 1", and that one has to stand ahead of the
        // default probe appended below.
        for (const QJsonValue& s : statements)
            all.append(s);
        all.append(planProbe());
        fixture[u"statements"_s] = all;
        connect(fixture);
        TfrmSQLCRUD* w = TfrmSQLCRUD::Create(*owner);
        // Taken after the window is created, so logon and the first owner and table lists do not
        // count as sent by the test.
        m_opened = script->calls().size();
        return w;
    }

    // What the window sent since it opened.
    QStringList sent() const
    {
        QStringList out;
        for (std::size_t i = m_opened; i < script->calls().size(); ++i)
            out << script->calls()[i].sql;
        return out;
    }

    // Sets every item, not just the named ones. The "*" that starts out checked is cleared unless
    // it is named, and an empty list clears everything.
    static void check(TfrmSQLCRUD* w, const QStringList& names)
    {
        for (int i = 0; i < w->lstTable->count(); ++i)
            w->lstTable->item(i)->setCheckState(names.contains(w->lstTable->item(i)->text()) ? Qt::Checked
                                                                                            : Qt::Unchecked);
    }

    // A checked item gets a trailing "+", so a checked star reads "*+".
    static QStringList checked(TfrmSQLCRUD* w)
    {
        QStringList out;
        for (int i = 0; i < w->lstTable->count(); ++i)
            out << w->lstTable->item(i)->text() + (w->lstTable->item(i)->checkState() == Qt::Checked ? u"+"_s : QString());
        return out;
    }

    // Closes the window and its connection, and lets both go.
    void closeAll(TfrmSQLCRUD* w)
    {
        // Tests whose window is already gone, or goes with the connection, pass nullptr and close
        // only the connection.
        if (w && w->subWindow())
            w->subWindow()->close();
        owner->close();
        QCoreApplication::processEvents();
        // processEvents() does not carry out deletions put off with deleteLater() when called like
        // this, so they are sent by hand. Otherwise the old window could still exist when a loop
        // opens the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static QStringList matrix(TfrmSQLCRUD* w)
    {
        QStringList out;
        for (int i = 0; i < w->lstCRUD->count(); ++i)
            out << rowText(w->lstCRUD->item(i));
        return out;
    }

    // Midnight at the start of the day; the file times are offsets from it. A file at +3600
    // belongs to today and is read, one at -3600 belongs to yesterday and is left out.
    const QDateTime today{QDate::currentDate(), QTime(0, 0)};

private:
    // Number of calls the script had already seen when open() finished.
    std::size_t m_opened = 0;
};

TEST_F(SQLCRUDWindow, BuildsTheMatrixOfTheCheckedTablesFromTheFilesSinceTheMoment)
{
    traceFile(u"old.trc"_s, today.addSecs(-3600));
    traceFile(u"a.trc"_s, today.addSecs(3600));
    traceFile(u"b.trc"_s, today.addSecs(7200));
    // The plan answers are keyed by the masked texts: the trace holds ID = 123, but the plan is
    // asked for ID = 0.
    const QString select = u"SELECT * FROM T WHERE ID = 0"_s;
    const QString update = u"UPDATE U SET x = 0 WHERE ID = 0"_s;
    const QString remove = u"DELETE FROM T WHERE ID = 0"_s;
    const QString gone = u"SELECT * FROM Gone WHERE ID = 0"_s;
    const QString insert = u"INSERT INTO T VALUES (1, 'a')"_s;
    // Eight captured rows shrink to five statements: the two selects fold into one, while the exec
    // and the NULL are dropped.
    TfrmSQLCRUD* w = open(
        {reads(u"a.trc"_s, oneColumnRows({u"SELECT * FROM T WHERE ID = 123"_s, u"select * from t where id = 7"_s,
                                          u"exec sp_who"_s, u"UPDATE U SET x = 1 WHERE ID = 5"_s})),
         reads(u"b.trc"_s, {QJsonArray{u"DELETE FROM T WHERE ID = 9"_s}, QJsonArray{u"SELECT * FROM Gone WHERE ID = 1"_s},
                            QJsonArray{insert}, QJsonArray{QJsonValue()}}),
         plan(select, u"SELECT"_s, u"Table Scan"_s, u"T"_s, u"[Sales].[dbo].[T].[ID]"_s),
         plan(update, u"UPDATE"_s, u"Table Update"_s, u"U"_s), plan(remove, u"DELETE"_s, u"Table Delete"_s, u"T"_s),
         refusedPlan(gone), plan(insert, u"INSERT"_s, u"Table Insert"_s, u"T"_s)});
    EXPECT_EQ(w->windowTitle(), u"テーブルアクセス表 - sa @ srv.Sales"_s);
    EXPECT_EQ(w->cmbDBName->currentText(), u"Sales"_s);
    EXPECT_EQ(w->cmbOwner->currentText(), u"dbo"_s);
    EXPECT_EQ(checked(w), (QStringList{u"*+"_s, u"T"_s, u"U"_s})) << "the names sorted after a checked \"*\"";
    // Nothing can be put out while the matrix is still empty.
    EXPECT_FALSE(w->actOutput->isEnabled());
    // A second window on the same connection is refused by an exception and not by a message box.
    EXPECT_THROW(TfrmSQLCRUD::Create(*owner), SilentAbort);

    // Clears the star too, so only T counts and the UPDATE of U must leave no row, although its
    // plan is asked for.
    check(w, {u"T"_s});
    AnsweringBoxes boxes;
    w->actRefresh->trigger();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(u'\n').toStdString();

    const QStringList calls = sent();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.last(), u"set showplan_all off"_s);
    EXPECT_EQ(calls.filter(u"fn_trace_gettable"_s).size(), 2) << "the old file is never read";
    EXPECT_EQ(calls.filter(u"Gone"_s).size(), 1) << "the refused plan is asked once";
    // The database has to be chosen before the switch: with the plan mode on, a "use" would be
    // planned and not carried out.
    const qsizetype on = calls.indexOf(u"set showplan_all on"_s);
    ASSERT_GE(on, 1);
    EXPECT_EQ(calls.at(on - 1), u"use "_s + BracketName(u"Sales"_s));
    EXPECT_EQ(calls.size(), 2 + 5 + 4) << "two files, five distinct statements, use, the plan switch and its probe";

    // Both lists are sorted, so the order of the rows in the window is left open here.
    QStringList rows = matrix(w);
    QStringList expected{u"T|*||||"_s + insert, u"T||F|||"_s + select, u"T||||*|"_s + remove};
    rows.sort();
    expected.sort();
    EXPECT_EQ(rows, expected) << "the refused plan adds nothing, the statement after it still counts, U is not checked";
    EXPECT_EQ(w->lstCRUD->count(), 3);

    EXPECT_TRUE(w->actOutput->isEnabled());
    EXPECT_EQ(menuOfClick(*w->actOutput), (QStringList{u"Excel出力"_s, u"クリップボード出力"_s}));
    EXPECT_FALSE(w->actExplan->isEnabled());
    // Explain needs a selected row, whereas the output action only needed a filled matrix.
    w->lstCRUD->selectOnly(0);
    EXPECT_TRUE(w->actExplan->isEnabled());
    EXPECT_TRUE(w->actSQLCopy->isEnabled());
    w->actSQLCopy->trigger();
    // The statement is the last subitem of a row, and the copy takes it whole.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), w->lstCRUD->item(0).subItems.last());

    w->subWindow()->resize(900, 360);
    QCoreApplication::processEvents();
    // Leaves a picture of the window beside the test program; the check covers only that it was
    // saved.
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"sqlcrud.png"_s)));
}

TEST_F(SQLCRUDWindow, AllTablesCheckedWithOthersReadsTheListAgainWithOnlyTheStarChecked)
{
    traceFile(u"a.trc"_s, today.addSecs(60));
    // U is qualified with another database, so this run also shows that the matrix keeps just the
    // bare table name.
    const QString select = u"SELECT * FROM Other.dbo.U WHERE ID = 0"_s;
    TfrmSQLCRUD* w = open({reads(u"a.trc"_s, oneColumnRows({u"SELECT * FROM Other.dbo.U WHERE ID = 4"_s})),
                           plan(select, u"SELECT"_s, u"Clustered Index Seek"_s, u"U"_s, u"[U].[ID]"_s)});
    // The star together with a named table: the star wins, and the check on T is gone after the
    // run.
    check(w, {u"*"_s, u"T"_s});
    w->actRefresh->trigger();
    EXPECT_EQ(checked(w), (QStringList{u"*+"_s, u"T"_s, u"U"_s}));
    EXPECT_EQ(matrix(w), (QStringList{u"U||*|||"_s + select})) << "every table counts; a seek is no full scan";
}

TEST_F(SQLCRUDWindow, EveryWayOutOfTheRunEndsWithThePlanSwitchOff)
{
    // The points at which a run can end; each needs its own change to the scripted answers below.
    enum class End { Done, EscWhileReading, EscWhilePlanning, ReadFails };
    struct Case {
        const char* why;
        End end;
        int rows;
        QString box;
    };
    const Case cases[] = {
        {"a good run", End::Done, 2, QString()},
        {"Esc between the files: the matrix stays empty", End::EscWhileReading, 0, u"処理を中断します。"_s},
        {"Esc between the plans: the rows so far stay", End::EscWhilePlanning, 1, u"処理を中断します。"_s},
        {"a file the server cannot read", End::ReadFails, 0,
         u"テーブルアクセス表を作成できませんでした。\nFile 'D:\\trc\\a.trc' either does not exist."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Files left by the case before would be read again, so the folder is emptied and made
        // anew.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        traceFile(u"a.trc"_s, today.addSecs(60));
        traceFile(u"b.trc"_s, today.addSecs(120));
        const QString select = u"SELECT * FROM T WHERE ID = 0"_s;
        const QString remove = u"DELETE FROM T WHERE ID = 0"_s;
        QJsonObject readA = reads(u"a.trc"_s, oneColumnRows({u"SELECT * FROM T WHERE ID = 1"_s, u"DELETE FROM T WHERE ID = 2"_s}));
        QJsonObject readB = reads(u"b.trc"_s, {});
        QJsonObject planSelect = plan(select, u"SELECT"_s, u"Table Scan"_s, u"T"_s, u"[T].[ID]"_s);
        // A delay makes the back end call the sleeper, which presses Esc.
        if (c.end == End::EscWhileReading) {
            // With both reads delayed, Esc arrives during the first of them. The run stops before
            // any plan is asked for, so the matrix stays empty.
            readA[u"delay"_s] = 0.001;
            readB[u"delay"_s] = 0.001;
        }
        // Only the first plan is delayed. Its row is still kept, while the DELETE after it is no
        // longer planned, which leaves one row.
        if (c.end == End::EscWhilePlanning)
            planSelect[u"delay"_s] = 0.001;
        if (c.end == End::ReadFails) {
            // The error has to replace the result, so columns and rows are taken out of the entry
            // first.
            readA.remove(u"columns"_s);
            readA.remove(u"rows"_s);
            readA[u"error"_s] =
                QJsonObject{{u"number"_s, 567}, {u"message"_s, u"File 'D:\\trc\\a.trc' either does not exist."_s}};
        }
        TfrmSQLCRUD* w = open({readA, readB, planSelect, plan(remove, u"DELETE"_s, u"Table Delete"_s, u"T"_s)});
        bool pressed = false;
        script->setSleeper([&](ScriptedBackEnd::Duration) {
            // exchange() sets the flag before the events are handled, so a later or nested call of
            // the sleeper returns at once and Esc is pressed a single time.
            if (std::exchange(pressed, true))
                return;
            // Posted and then processed right away, so the window receives the key while the
            // statement is still waiting. Qt takes ownership of the event.
            QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            processPendingEvents();
        });
        check(w, {u"T"_s});
        AnsweringBoxes boxes;
        w->actRefresh->trigger();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            EXPECT_EQ(boxes.texts, QStringList{c.box});
        }
        EXPECT_EQ(w->lstCRUD->count(), c.rows);
        if (c.end == End::EscWhilePlanning) {
            EXPECT_EQ(matrix(w), (QStringList{u"T||F|||"_s + select}));
        }
        const QStringList calls = sent();
        ASSERT_FALSE(calls.isEmpty());
        // Off is the last statement in every case, even where the run ended before the mode was
        // switched on.
        EXPECT_EQ(calls.last(), u"set showplan_all off"_s);
        // The switch is turned on only after all files are read, so the two cases that end while
        // reading never send it.
        EXPECT_EQ(calls.contains(u"set showplan_all on"_s), c.end == End::Done || c.end == End::EscWhilePlanning);
        // The sleeper above holds references to locals of this pass of the loop, so it is replaced
        // before they go out of scope and before closing can send more statements.
        script->setSleeper([](ScriptedBackEnd::Duration) {});
        closeAll(w);
    }
}

TEST_F(SQLCRUDWindow, AServerThatAnswersWithoutAPlanIsToldAndRunsNoCapturedStatement)
{
    const QString select = u"SELECT * FROM T WHERE ID = 0"_s;
    const QString remove = u"DELETE FROM T WHERE ID = 0"_s;
    const QString update = u"UPDATE T SET x = 0 WHERE ID = 0"_s;
    const QString read = crudTraceReadSql(traceFileLiteral(kTraceServerFolder, u"a.trc"_s), u"Sales"_s);
    // An ordinary result with the value 1 is what a server gives when it runs the probe instead of
    // planning it.
    const QJsonObject ownRow = answer(u"select 1"_s, nameColumn(u"x"_s, u"int"_s), {QJsonArray{1}});
    // An answer with a count of affected rows and no plan columns means that the statement was
    // carried out and not planned.
    const QJsonObject deleted{{u"sql"_s, remove}, {u"rowsAffected"_s, 1}};
    // sentAfterRead lists everything sent after the trace read, in order, so an extra statement
    // fails the test as surely as a missing one.
    const struct {
        const char* why;
        QJsonArray answers;
        QString told;
        QStringList sentAfterRead;
        QStringList rows;
    } cases[] = {
        {"the plan mode did not take: the probe comes back as its own row, no captured statement is sent",
         {ownRow},
         u"SET SHOWPLAN_ALL ON が有効にならなかったため、実行計画を取得できません。\nSQL文は実行していません。"_s,
         {u"use [Sales]"_s, u"set showplan_all on"_s, u"select 1"_s, u"set showplan_all off"_s},
         {}},
        {"a statement's answer is no plan: the run stops there, the rows before it stay",
         {plan(select, u"SELECT"_s, u"Table Scan"_s, u"T"_s, u"[T].[ID]"_s), deleted},
         u"サーバーの応答が実行計画ではないため、実行計画を取得できません。\n処理を中断します。"_s,
         {u"use [Sales]"_s, u"set showplan_all on"_s, u"select 1"_s, select, remove, u"set showplan_all off"_s},
         {u"T||F|||"_s + select}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        traceFile(u"a.trc"_s, today.addSecs(60));
        // The UPDATE comes third and has no scripted answer; both runs must stop before they reach
        // it.
        QJsonArray answers{reads(u"a.trc"_s, oneColumnRows({u"SELECT * FROM T WHERE ID = 1"_s,
                                                            u"DELETE FROM T WHERE ID = 2"_s,
                                                            u"UPDATE T SET x = 3 WHERE ID = 4"_s}))};
        for (const QJsonValue& a : c.answers)
            answers.append(a);
        TfrmSQLCRUD* w = open(answers);
        check(w, {u"T"_s});
        AnsweringBoxes boxes;
        w->actRefresh->trigger();

        EXPECT_EQ(boxes.texts, QStringList{c.told});
        const QStringList calls = sent();
        const qsizetype at = calls.indexOf(read);
        ASSERT_GE(at, 0);
        // Compares the whole rest of the calls, so the closing "set showplan_all off" is covered
        // in both cases.
        EXPECT_EQ(calls.mid(at + 1), c.sentAfterRead);
        EXPECT_FALSE(calls.contains(update)) << "the statement after the answer that was no plan is never sent";
        EXPECT_EQ(matrix(w), c.rows);
        closeAll(w);
    }
}

TEST_F(SQLCRUDWindow, ReloadWantsADatabaseAndACheckedTableAndSendsNothingWithout)
{
    struct Case {
        const char* why;
        bool clearDatabase;
        QString box;
    };
    // In the first case no table is checked either, yet the box speaks of the database: that check
    // comes first.
    const Case cases[] = {
        {"no database", true, u"データベースを選択して下さい。"_s},
        {"no table checked", false, u"対象テーブルを選択して下さい。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrmSQLCRUD* w = open({});
        // Unchecks the star as well, which would otherwise count as a choice of tables.
        check(w, {});
        if (c.clearDatabase)
            w->cmbDBName->setEditText(QString());
        AnsweringBoxes boxes;
        w->actRefresh->trigger();
        EXPECT_EQ(boxes.texts, QStringList{c.box});
        // Both refusals come before the trace files are read and before the plan mode is touched.
        EXPECT_TRUE(sent().isEmpty()) << sent().join(u'\n').toStdString();
        closeAll(w);
    }
}

TEST_F(SQLCRUDWindow, ADatabaseWithoutDboChoosesNoOwnerAndListsOnlyTheStar)
{
    // Without dbo no owner is chosen, so the table list is asked for with an empty owner and needs
    // its own scripted answer.
    TfrmSQLCRUD* w = open({tables(QString(), {})}, {u"guest"_s, u"sales"_s});
    EXPECT_EQ(w->cmbOwner->currentIndex(), -1);
    EXPECT_EQ(w->cmbOwner->count(), 2);
    EXPECT_EQ(checked(w), QStringList{u"*+"_s});
}

TEST_F(SQLCRUDWindow, ARefusedOwnerListIsToldOnceAndTheWindowStillOpens)
{
    // Builds the fixture by hand, because open() would add a good answer to the owner list.
    QJsonObject fixture = logonFixtureWith({});
    QJsonArray all = fixture[u"statements"_s].toArray();
    all.append(QJsonObject{{u"sql"_s, UserListSql(kV13, u"Sales"_s, false)},
                           {u"error"_s, QJsonObject{{u"number"_s, 916}, {u"message"_s, u"The server principal is not able to access the database."_s}}}});
    fixture[u"statements"_s] = all;
    connect(fixture);
    // Has to exist before the window is created, since the message appears while it opens.
    AnsweringBoxes boxes;
    TfrmSQLCRUD* w = TfrmSQLCRUD::Create(*owner);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().contains(u"not able to access"_s));
    EXPECT_EQ(w->cmbOwner->count(), 0);
    // With no owner list there is not even a star, unlike after a refused table list.
    EXPECT_EQ(w->lstTable->count(), 0);
}

// Another owner's tables are a read: a permission the server refused is told as such.
TEST_F(SQLCRUDWindow, ARefusedTableListOfAnotherOwnerBlamesMissingRights)
{
    const QString denied = u"The SELECT permission was denied on the object 'sysobjects', database 'Sales', schema 'sys'."_s;
    // Only guest's list is refused; dbo's, read while the window opens, is answered as usual.
    TfrmSQLCRUD* w = open({QJsonObject{{u"sql"_s, crudTableListSql(kV13, u"Sales"_s, u"guest"_s, Option.ShowSysObj)},
                                       {u"error"_s, QJsonObject{{u"number"_s, 229}, {u"message"_s, denied}}}}});
    const int guest = w->cmbOwner->findText(u"guest"_s);
    ASSERT_GE(guest, 0);
    AnsweringBoxes boxes;
    w->cmbOwner->setCurrentIndex(guest);
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the test emits it.
    emit w->cmbOwner->activated(guest);
    // The hint about missing rights comes first, with the server's own message on the next line.
    EXPECT_EQ(boxes.texts, QStringList{NoRightsText() + u'\n' + denied});
    EXPECT_EQ(checked(w), QStringList{u"*+"_s}) << "the star still heads the list";
}

TEST_F(SQLCRUDWindow, WithoutAFolderTheWindowAsksAndACancelledChoiceChangesNothing)
{
    SetTraceFolder(QString(), QString());
    int asked = 0;
    // Has to be called before the step that opens the dialog, because that step does not return
    // until the dialog is closed. It is therefore called once before opening and once before the
    // run.
    const auto cancelFolder = [&asked] {
        whenModal<TfrmTraceFolder>([&asked](TfrmTraceFolder& dialog) {
            ++asked;
            dialog.reject();
        });
    };
    cancelFolder();
    TfrmSQLCRUD* w = open({});
    EXPECT_EQ(asked, 1) << "a new window asks for the folder at once";
    EXPECT_TRUE(TraceServerFolder().isEmpty());

    // With T checked, the folder is the only thing the run still lacks.
    check(w, {u"T"_s});
    cancelFolder();
    AnsweringBoxes boxes;
    w->actRefresh->trigger();
    EXPECT_EQ(asked, 2) << "the run asks again";
    EXPECT_TRUE(boxes.texts.isEmpty());
    // A cancelled choice ends the run without a message and before any statement is sent.
    EXPECT_TRUE(sent().isEmpty()) << sent().join(u'\n').toStdString();
}

// ---- the trace ---------------------------------------------------------------------------

class SQLCRUDTrace : public SQLCRUDWindow {
protected:
    // The trace answers, the creation for any second of the next few, since its name holds
    // the moment it is sent.
    static QJsonArray traceAnswers()
    {
        // The creation answers 0 and the trace id 7. The event and status answers below are keyed
        // with the same 7, so the two must change together.
        const QJsonArray idRow{QJsonArray{0, 7}};
        const QJsonArray columns{QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}},
                                 QJsonObject{{u"name"_s, u""_s}, {u"type"_s, u"int"_s}}};
        QJsonArray out;
        const QDateTime now = QDateTime::currentDateTime();
        // One answer for each second from now to now + 4. A trace started later than that would
        // find no answer for its name.
        for (int s = 0; s < 5; ++s) {
            const QString stamp = traceStamp(now.addSecs(s), dateFormat(), timeFormat());
            out.append(answer(traceCreateSql(traceBaseName(kTraceServerFolder, stamp)), columns, idRow));
        }
        // The false asks for the event list without locks, the one this window is expected to
        // send.
        out.append(answer(traceEventsSql(7, false), nameColumn(u""_s, u"bit"_s), {QJsonArray{1}}));
        for (const TraceStatus status : {TraceStatus::Start, TraceStatus::Stop, TraceStatus::Close})
            out.append(answer(traceStatusSql(7, status), columns, idRow));
        return out;
    }

    // Counts the statements sent since opening that contain `part`.
    int sentCount(const QString& part) const { return int(sent().filter(part).size()); }
};

TEST_F(SQLCRUDTrace, StartAndStopTwiceSendOnceAndAskNothing)
{
    TfrmSQLCRUD* w = open(traceAnswers());
    AnsweringBoxes boxes;
    w->actStartTrace->trigger();
    // The second start must be ignored while the trace runs: one box and one sp_trace_create in
    // total.
    w->actStartTrace->trigger();
    EXPECT_EQ(boxes.texts, QStringList{u"トレースを開始しました。"_s}) << "no question, nothing the second time";
    EXPECT_EQ(sentCount(u"sp_trace_create"_s), 1);
    EXPECT_EQ(sentCount(u"sp_trace_setevent @trace_id,  23"_s), 0) << "no lock events";
    EXPECT_TRUE(w->traceState().running);

    // Drops the start message, so the list below holds only what the two stops say.
    boxes.texts.clear();
    w->actEndTrace->trigger();
    w->actEndTrace->trigger();
    EXPECT_EQ(boxes.texts, (QStringList{u"トレースを停止しました。"_s, u"トレースが開始されていません。"_s}));
    // Stopping sends status 0 and then closes the trace with status 2. Each is seen once after two
    // triggers, so the second stop sent nothing.
    EXPECT_EQ(sentCount(u"sp_trace_setstatus @trace_id, 0"_s), 1);
    EXPECT_EQ(sentCount(u"sp_trace_setstatus @trace_id, 2"_s), 1);
}

TEST_F(SQLCRUDTrace, ClosingWithARunningTraceAsksWhetherToStopIt)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        TfrmSQLCRUD* w = open(traceAnswers());
        {
            // Takes the message about the start in its own scope, so that the first text in the
            // later box list is the question.
            AnsweringBoxes started;
            w->actStartTrace->trigger();
        }
        // A QPointer turns null when its object is deleted, which shows that the window is really
        // gone and not just hidden.
        const QPointer<TfrmSQLCRUD> window = w;
        // With an empty list the boxes give their default answer, which counts as Yes here; IDNO
        // answers No.
        AnsweringBoxes boxes(yes ? QList<int>{} : QList<int>{IDNO});
        w->subWindow()->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_EQ(boxes.texts.first(), u"トレースが実行中です。停止しますか？"_s);
        // After a No nothing is sent to the trace, which is left running on the server.
        EXPECT_EQ(sentCount(u"sp_trace_setstatus @trace_id, 0"_s), yes ? 1 : 0);
        EXPECT_EQ(sentCount(u"sp_trace_setstatus @trace_id, 2"_s), yes ? 1 : 0);
        EXPECT_TRUE(window.isNull()) << "the window closes either way";
        // The window is already deleted, so only the connection is closed before the next pass
        // opens both again.
        closeAll(nullptr);
    }
}

TEST_F(SQLCRUDTrace, TheWindowClosesWithItsConnectionAfterAskingAboutItsTrace)
{
    TfrmSQLCRUD* w = open(traceAnswers());
    {
        AnsweringBoxes started;
        w->actStartTrace->trigger();
    }
    const QPointer<TfrmSQLCRUD> window = w;
    AnsweringBoxes boxes;
    // Closes the connection alone; the window has to follow by itself and still put its question
    // first.
    closeAll(nullptr);
    EXPECT_TRUE(window.isNull());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.first(), u"トレースが実行中です。停止しますか？"_s);
    // The window is closed on behalf of its connection, and the question must not come up again on
    // the way.
    EXPECT_EQ(boxes.texts.count(u"トレースが実行中です。停止しますか？"_s), 1) << "asked once";
    // The status goes out over the connection that is being closed, so the trace must be ended
    // before that connection is gone.
    EXPECT_EQ(sentCount(u"sp_trace_setstatus @trace_id, 2"_s), 1);
}

} // namespace
} // namespace fsqlcrud_test
