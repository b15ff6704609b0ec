// The SQL capture window: the compact list model (numbers, shared texts, sorting), and the
// window over the scripted session with a folder of trace files whose times are set.
#include "agent/fsqlcatch.h"
#include "agent/fsqlcatch_model.h"
#include "agent/fsqlcatch_sql.h"
#include "agent/indexadviser_opener.h"
#include "agent/ftracefolder.h"
#include "agent/trace_sql.h"
#include "agentwindow_test.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "platform/db/dbtypes.h"
#include "support/menubutton.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeView>

namespace fsqlcatch_test {

using namespace Qt::StringLiterals;

namespace {

// Sixteen shown cells: event, text, application, user, login, the six figures, error,
// database, start, end, binary data.
QStringList cells(const QString& event, const QString& text, const QString& cpu, const QString& reads = u"1"_s)
{
    return {event, text, u"app"_s, u"nt"_s, u"sa"_s, cpu, reads, u"0"_s, u"10"_s, u"4711"_s, u"53"_s, u"0 - OK"_s,
            u"Sales"_s, u"2024/03/01 12:00:00"_s, QString(), QString()};
}

TEST(TraceEventModel, KeepsEveryCellAsShownAndSortsNumbersAsNumbers)
{
    TraceEventModel model;
    // CPU, in cell 5, is the sort key here: 9, empty, 10, -1. Compared as text, "10" would come
    // before "9".
    model.appendRows({cells(u"RPC:Completed"_s, u"select 1"_s, u"9"_s), cells(u"SQL:BatchCompleted"_s, u"b"_s, u""_s),
                      cells(u"RPC:Completed"_s, u"c"_s, u"10"_s), cells(u"Login"_s, u"d"_s, u"-1"_s)});
    ASSERT_EQ(model.rowCount(), 4);
    for (int c = 0; c < kTraceListColumns; ++c)
        EXPECT_EQ(model.cellText(0, c), cells(u"RPC:Completed"_s, u"select 1"_s, u"9"_s).at(c)) << c;
    EXPECT_EQ(model.cellText(1, 5), QString()) << "an empty figure stays empty";
    EXPECT_EQ(model.data(model.index(0, 5), Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));

    const auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < model.rowCount(); ++r)
            out << model.cellText(r, c);
        return out;
    };
    model.sort(5, Qt::AscendingOrder);
    // Empty sorts below the numbers, even the negative one, so it is first ascending and last
    // descending.
    EXPECT_EQ(column(5), (QStringList{QString(), u"-1"_s, u"9"_s, u"10"_s}));
    model.sort(5, Qt::DescendingOrder);
    EXPECT_EQ(column(5), (QStringList{u"10"_s, u"9"_s, u"-1"_s, QString()}));
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (QStringList{u"Login"_s, u"RPC:Completed"_s, u"RPC:Completed"_s, u"SQL:BatchCompleted"_s}));
    // The sort before left 10, 9, -1, empty, so "c" (10) stands before "select 1" (9), and a
    // stable sort keeps that. Sorting from the order in which the rows were added would give
    // "select 1" first.
    EXPECT_EQ(column(1).mid(1, 2), (QStringList{u"c"_s, u"select 1"_s})) << "equal keys keep their order";
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(TraceEventModel, TheSelectionFollowsItsRowThroughASort)
{
    TraceEventModel model;
    model.appendRows({cells(u"a"_s, u"x"_s, u"3"_s), cells(u"b"_s, u"y"_s, u"1"_s), cells(u"c"_s, u"z"_s, u"2"_s)});
    QItemSelectionModel selection(&model);
    selection.select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // CPU 3, 1, 2 sorts to y, z, x, so the selected row moves from 0 to 2. A selection model holds
    // persistent indexes, which the model has to move along when it sorts; otherwise row 0, now y,
    // would be the selected one.
    model.sort(5, Qt::AscendingOrder);
    const QModelIndexList rows = selection.selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(model.cellText(rows.first().row(), 1), u"x"_s);
}

// A read record as the dataset holds it (NULL as ""), times as stored.
QStringList readRecord(const QString& text, const QString& error, const QString& start, const QString& end,
                       const QString& binary)
{
    // Seventeen values in the order traceRow takes them. The caller gives text, error, times and
    // binary data, the cells where the two ways of showing a record could differ.
    return {u"12"_s, u"SQL:BatchCompleted"_s, text, u"app"_s, u"nt"_s, u"sa"_s, u"15"_s, u"120"_s, u"0"_s,
            u"3300"_s, u"4711"_s, u"53"_s, error, u"Sales"_s, start, end, binary};
}

// Both callers keep their records in a local vector until the model has taken them in. New callers
// should do the same, as a view may refer to the strings and not hold them.
std::vector<TraceRecord> recordViews(const std::vector<QStringList>& records)
{
    std::vector<TraceRecord> views(records.size());
    for (size_t r = 0; r < records.size(); ++r)
        for (int c = 0; c < kTraceReadColumns; ++c)
            views[r][size_t(c)] = records[r].at(c);
    return views;
}

TEST(TraceEventModel, ReadRecordsShowWhatTheRowMappingShows)
{
    const QString call = u"exec sp_executesql N'select 1 where 1 = @P1', N'@P1 int', @P1 = 1"_s;
    // Between them the records have extractable calls, plain text and none, error 0, 1 and none,
    // and times at midnight, without a fraction, with a one-digit fraction, with an offset, and
    // one that is no time at all.
    const std::vector<QStringList> records = {
        readRecord(call, u"0"_s, u"2024-03-01 12:00:00.000"_s, QString(), u"0x01AB"_s),
        readRecord(u"EXEC   SP_EXECUTESQL N'select ''a'''"_s, u"1"_s, u"2024-03-01 00:00:00.000"_s,
                   u"2024-03-01 12:00:01.997"_s, QString()),
        readRecord(QString(), QString(), u"2024-02-29 23:59:59"_s, u"2024-03-01 12:00:00.5"_s, QString()),
        readRecord(u"select 'x'"_s, u"0"_s, u"2024-03-01 12:00:00.000 +09:00"_s, u"not a time"_s, QString()),
    };
    for (const bool extract : {true, false}) {
        SCOPED_TRACE(extract ? "extracting" : "whole calls");
        TraceEventModel model;
        model.appendRecords(recordViews(records), extract);
        ASSERT_EQ(model.rowCount(), int(records.size()));
        for (int r = 0; r < model.rowCount(); ++r) {
            // traceRow is the yardstick: both ways from a read record to the shown text must agree
            // in each cell, with the switch on and off.
            const QStringList shown = traceRow(records[size_t(r)], extract);
            for (int c = 0; c < kTraceListColumns; ++c)
                EXPECT_EQ(model.cellText(r, c), shown.at(c)) << "row " << r << ", column " << c;
        }
    }
}

TEST(TraceEventModel, TimesSortInTimeOrderAndEmptyFirst)
{
    std::vector<QStringList> records;
    // The time goes into the text as well, because the shown start drops the milliseconds and .020
    // and .500 would look the same. The missing time is marked "none".
    for (const QString& t : {u"2024-03-01 12:00:00.500"_s, QString(), u"2023-12-31 23:59:59.000"_s,
                             u"2024-03-01 12:00:00.020"_s})
        records.push_back(readRecord(t.isEmpty() ? u"none"_s : t, u"0"_s, t, QString(), QString()));
    TraceEventModel model;
    model.appendRecords(recordViews(records), false);
    model.sort(13, Qt::AscendingOrder);
    QStringList order;
    for (int r = 0; r < model.rowCount(); ++r)
        order << model.cellText(r, 1);
    EXPECT_EQ(order, (QStringList{u"none"_s, u"2023-12-31 23:59:59.000"_s, u"2024-03-01 12:00:00.020"_s,
                                  u"2024-03-01 12:00:00.500"_s}));
}

// Positions among the sixteen shown cells, counted from 0. In a read record the start is at 14 and
// the binary data at 16, as the event class stands in front.
constexpr int kStartColumn = 13;
constexpr int kBinaryColumn = 15;

QJsonArray readColumns()
{
    // Types in the order of traceReadSql's select list. The names are left empty below, so a
    // reader can go by position alone.
    const char* const types[kTraceReadColumns] = {"int",      "nvarchar", "ntext", "nvarchar", "nvarchar", "nvarchar",
                                                  "int",      "bigint",   "bigint", "bigint",  "int",      "int",
                                                  "int",      "nvarchar", "datetime", "datetime", "image"};
    QJsonArray columns;
    for (const char* type : types)
        columns.append(QJsonObject{{u"name"_s, u""_s}, {u"type"_s, QString::fromLatin1(type)}});
    return columns;
}

// One row of rows (a QJsonArray braced alone would be copied, not nested).
QJsonValue event(int id, const QString& name, const QString& text, int cpu)
{
    // Seventeen values to match readColumns(). The last two are null: no end time and no binary
    // data.
    return QJsonArray{id, name, text, u"app"_s, u"nt"_s, u"sa"_s, cpu, 7, 0, 100, 4711, 53, 0, u"Sales"_s,
            u"2024-03-01 12:00:00.000"_s, QJsonValue(), QJsonValue()};
}

// A test sets up trace files, lets open() script the session and make the window, and then
// compares the window's list and messages with the statements the script has recorded.
class SQLCatchWindow : public TraceWindowTest {
protected:
    void TearDown() override
    {
        // The opener outlives a test, and one test registers a lambda that refers to its local
        // string, so it is taken out before a later test could call it.
        SetIndexAdviserOpener(nullptr);
        TraceWindowTest::TearDown();
    }

    static QJsonObject reads(const QString& file, const QJsonArray& rows)
    {
        // Built by the same functions whose text is tested on its own, for version 13 and the
        // server's folder, so the script has an answer for the window's read of this one file.
        return {{u"sql"_s, traceReadSql(13, traceFileLiteral(kTraceServerFolder, file))},
                {u"columns"_s, readColumns()},
                {u"rows"_s, rows}};
    }

    TfrmSQLCatch* open(const QJsonArray& statements)
    {
        // The logon's statements come first, then the test's. The connection is made before Create
        // because the window needs an owner.
        QJsonObject fixture = logonFixtureWith({});
        QJsonArray all = fixture[u"statements"_s].toArray();
        for (const QJsonValue& s : statements)
            all.append(s);
        fixture[u"statements"_s] = all;
        connect(fixture);
        return TfrmSQLCatch::Create(*owner);
    }

    struct Told {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    // 開始 as the user answers its question with Yes; what the box after it said.
    static Told start(TfrmSQLCatch& w)
    {
        Told told;
        // The wait for the second box is set inside the first one's handler and before Yes is
        // clicked, because that click leads to the second box. Both are set before trigger() for
        // the same reason.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& question) {
            whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
                told = {box.message(), box.icon()};
                box.button(box.defaultButtonId())->click();
            });
            question.button(IDYES)->click();
        });
        w.actStartTrace->trigger();
        return told;
    }

    QStringList readsSent() const
    {
        QStringList files;
        for (const ScriptedCall& call : script->calls())
            if (call.sql.contains(u"fn_trace_gettable"_s))
                files << call.sql.section(u"N'D:\\trc\\"_s, 1).section(u'\'', 0, 0);
        return files;
    }
};

TEST_F(SQLCatchWindow, ReadsTheFilesSinceTheMomentEachOnItsOwn)
{
    // The file times hang on today's midnight, where the window's reading begins unless changed:
    // old.trc lies an hour before it, the other two one and two hours after.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    traceFile(u"old.trc"_s, today.addSecs(-3600));
    traceFile(u"trace.trc"_s, today.addSecs(3600));
    traceFile(u"trace_1.trc"_s, today.addSecs(7200));
    TfrmSQLCatch* w = open({reads(u"trace.trc"_s, {event(10, u"RPC:Completed"_s,
                                                         u"exec sp_executesql N'select 1 where 1 = @P1', N'@P1 int', @P1 = 1"_s, 15)}),
                            reads(u"trace_1.trc"_s, {event(12, u"SQL:BatchCompleted"_s, u"select 2"_s, 3)})});
    EXPECT_EQ(w->model().rowCount(), 0) << "nothing is read before the user asks";
    EXPECT_FALSE(w->actOutput->isEnabled());
    EXPECT_FALSE(w->actExplan->isEnabled());
    EXPECT_THROW(TfrmSQLCatch::Create(*owner), SilentAbort);

    w->actRefresh->trigger();
    QStringList files = readsSent();
    files.sort();
    EXPECT_EQ(files, (QStringList{u"trace.trc"_s, u"trace_1.trc"_s})) << "the old file is never read";
    ASSERT_EQ(w->model().rowCount(), 2);
    QStringList texts{w->model().cellText(0, 1), w->model().cellText(1, 1)};
    texts.sort();
    EXPECT_EQ(texts, (QStringList{u"select 1 where 1 = @P1"_s, u"select 2"_s}));
    EXPECT_TRUE(w->actOutput->isEnabled());
    EXPECT_EQ(menuOfClick(*w->actOutput), (QStringList{u"Excel出力"_s, u"クリップボード出力"_s}));

    w->lstTrace->selectionModel()->select(w->model().index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(w->actExplan->isEnabled());
    EXPECT_TRUE(w->actSQLCopy->isEnabled());
    EXPECT_FALSE(w->actIndexAdviser->isEnabled()) << "no adviser registered";
    w->actSQLCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), w->model().cellText(0, 1));
    QString advised;
    SetIndexAdviserOpener([&](TfrmObject&, const QString& sql) { advised = sql; });
    // A disabled action ignores trigger(), so the actions must be updated once the opener is
    // registered and before the adviser is called.
    w->UpdateActions();
    w->actIndexAdviser->trigger();
    EXPECT_EQ(advised, w->model().cellText(0, 1));

    // Unticking sends both reads again. The list is filled anew and not added to, so the count
    // stays 2.
    w->chkExtractSQL->click();
    EXPECT_EQ(w->model().rowCount(), 2) << "the switch reads again";
    QStringList whole{w->model().cellText(0, 1), w->model().cellText(1, 1)};
    EXPECT_TRUE(whole.contains(u"exec sp_executesql N'select 1 where 1 = @P1', N'@P1 int', @P1 = 1"_s));

}

TEST_F(SQLCatchWindow, TheDemoSessionFillsTheList)
{
    // The file's name has to be one the demo session has an answer for, and its time falls today
    // so that it is read.
    traceFile(u"trace20240301093456.trc"_s, QDateTime(QDate::currentDate(), QTime(0, 0)).addSecs(60));
    connect(jsonFile(QStringLiteral(QV_SOURCE_DIR "/demo/demo-v13.json")));
    TfrmSQLCatch* w = TfrmSQLCatch::Create(*owner);
    w->actRefresh->trigger();
    ASSERT_EQ(w->model().rowCount(), 10);
    EXPECT_TRUE(script->failures().isEmpty()) << script->failures().join(u'\n').toStdString();
    // Sorted by start, so that the row numbers checked below do not hang on the order of reading.
    w->model().sort(kStartColumn, Qt::AscendingOrder);
    EXPECT_EQ(w->model().cellText(0, 0), u"Trace Start"_s);
    EXPECT_EQ(w->model().cellText(3, 1),
              u"select o.OrderID, o.OrderDate, c.Name from dbo.Orders o join dbo.Customers c on c.CustomerID = "
              u"o.CustomerID where o.CustomerID = @P1"_s);
    EXPECT_EQ(w->model().cellText(1, kBinaryColumn), u"0x0000002038000000"_s);

    w->subWindow()->resize(900, 320);
    QCoreApplication::processEvents();
    // The check is that the picture can be saved; how it looks is not compared. It is left beside
    // the test program.
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"sqlcatch.png"_s)));
}

TEST_F(SQLCatchWindow, AServerErrorKeepsTheRowsReadAndReadsNoFurtherFile)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    traceFile(u"good.trc"_s, today.addSecs(60));
    traceFile(u"bad.trc"_s, today.addSecs(120));
    // Starts as an ordinary answer for bad.trc, so that the statement is the same, and then its
    // columns and rows give way to an error.
    QJsonObject refused = reads(u"bad.trc"_s, {});
    refused.remove(u"columns"_s);
    refused.remove(u"rows"_s);
    refused[u"error"_s] = QJsonObject{{u"number"_s, 567}, {u"message"_s, u"File 'D:\\trc\\bad.trc' either does not exist."_s}};
    TfrmSQLCatch* w = open({reads(u"good.trc"_s, {event(12, u"SQL:BatchCompleted"_s, u"select 2"_s, 3)}), refused});
    MsgBoxRecorder boxes;
    w->actRefresh->trigger();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts().first().contains(u"either does not exist"_s));
    const QStringList sent = readsSent();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), u"bad.trc"_s) << "nothing is read after the failing file";
    // Either file may come first. Good then bad gives two reads and 1 row; bad first gives one
    // read and 0 rows.
    EXPECT_EQ(w->model().rowCount(), sent.size() == 2 ? 1 : 0) << "rows read before it stay";
}

TEST_F(SQLCatchWindow, ReadingFromAFolderThatIsNotThereSaysSo)
{
    const QString gone = folder.path() + u"/gone/"_s;
    SetTraceFolder(kTraceServerFolder, gone);
    TfrmSQLCatch* w = open({});
    MsgBoxRecorder boxes;
    bool offered = false;
    // Set before the trigger, since the dialog runs while trigger() is still at work. The folders
    // are confirmed unchanged, so the folder is still missing and the message follows.
    whenModal<TfrmTraceFolder>([&](TfrmTraceFolder& dialog) {
        offered = true;
        dialog.btnOk->click();   // the folders as they stand
    });
    w->actRefresh->trigger();
    EXPECT_TRUE(offered) << "the folders are offered first";
    EXPECT_EQ(boxes.texts(), QStringList{u"トレースファイル格納フォルダ %1 が見つかりません。"_s.arg(gone)});
    EXPECT_EQ(w->model().rowCount(), 0);
}

TEST_F(SQLCatchWindow, StartingWithoutATraceFolderSaysSoAndSendsNothing)
{
    TfrmSQLCatch* w = open({});
    // The folder is emptied after open() and the calls are counted after that, so the logon's
    // statements do not enter the comparison.
    SetTraceFolder(QString(), QString());
    const size_t sent = script->calls().size();
    MsgBoxRecorder boxes;
    w->actStartTrace->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"トレースファイル格納フォルダが選択されていません。\n"
                                         u"選択ボタンよりトレースファイル格納フォルダを指定してください。"_s});
    EXPECT_EQ(script->calls().size(), sent);
    EXPECT_FALSE(w->traceState().running);
}

// The reply of a trace statement: its return code and the trace's id.
QJsonObject traceAnswer(const QString& sql, const QJsonArray& row)
{
    // The first value is the return code, a second one the id; a row of one value gets the rc
    // column alone. Being marked once, an answer nobody asked for shows up in unusedOnceEntries().
    QJsonArray columns;
    for (int i = 0; i < row.size(); ++i)
        columns.append(QJsonObject{{u"name"_s, i == 0 ? u"rc"_s : u"id"_s}, {u"type"_s, u"int"_s}});
    return {{u"sql"_s, sql}, {u"once"_s, true}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{row}}};
}

TEST_F(SQLCatchWindow, ClosingTheConnectionStopsARunningTraceWithoutAWord)
{
    // The start time goes into the name of the trace file, so it is fixed through setTraceClock;
    // otherwise the statement sent would not equal the scripted one.
    const QDateTime started(QDate(2024, 3, 1), QTime(9, 34, 56));
    const QString base = traceBaseName(kTraceServerFolder, traceStamp(started, dateFormat(), timeFormat()));
    // The id 7 from the answer to the create statement has to come back in the events, start, stop
    // and close statements, as their scripted texts are built with it.
    TfrmSQLCatch* w = open({traceAnswer(traceCreateSql(base), {0, 7}), traceAnswer(traceEventsSql(7, false), {1}),
                            traceAnswer(traceStatusSql(7, TraceStatus::Start), {0, 7}),
                            traceAnswer(traceStatusSql(7, TraceStatus::Stop), {0, 7}),
                            traceAnswer(traceStatusSql(7, TraceStatus::Close), {0, 7})});
    w->setTraceClock([started] { return started; });
    const Told told = start(*w);
    ASSERT_TRUE(w->traceState().running);
    EXPECT_EQ(told.text, u"トレースを開始しました。"_s);

    const QPointer<TfrmSQLCatch> watched = w;
    MsgBoxRecorder boxes;
    owner->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // processEvents() does not carry out every deleteLater() by itself, so the deferred deletions
    // are sent here before the pointer is looked at.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull()) << "the capture window leaves with its connection";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    EXPECT_EQ(script->unusedOnceEntries(), QStringList()) << "the trace is stopped and closed";
}

// A start the server refuses is a failure: the error icon, what failed, then the server's text.
TEST_F(SQLCatchWindow, ARefusedStartIsToldAsAnErrorWithTheServersText)
{
    const QDateTime started(QDate(2024, 3, 1), QTime(9, 34, 56));
    const QString base = traceBaseName(kTraceServerFolder, traceStamp(started, dateFormat(), timeFormat()));
    // Creating the trace is the one trace statement given an answer here, as nothing is to follow
    // once it is refused.
    TfrmSQLCatch* w = open({QJsonObject{
        {u"sql"_s, traceCreateSql(base)},
        {u"once"_s, true},
        {u"error"_s, QJsonObject{{u"number"_s, 8189},
                                 {u"state"_s, u"42000"_s},
                                 {u"message"_s, u"You do not have permission to run 'SP_TRACE_CREATE'."_s}}}}});
    w->setTraceClock([started] { return started; });
    const Told told = start(*w);
    EXPECT_EQ(told.text, u"トレース開始に失敗しました。\nYou do not have permission to run 'SP_TRACE_CREATE'."_s);
    EXPECT_EQ(told.icon, QMessageBox::Critical);
    EXPECT_FALSE(w->traceState().running);
    EXPECT_EQ(script->unusedOnceEntries(), QStringList());
}

TEST_F(SQLCatchWindow, ListHeightIsWrittenEvenWhenMaximised)
{
    TfrmSQLCatch* w = open({});
    w->subWindow()->showMaximized();
    // Called directly, so the sizes are saved while the window is still maximised.
    w->SaveWindowSize();
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(u"GUI\\SQLCATCH"_s), false));
    EXPECT_EQ(Registry->ReadInteger(u"ListHeight"_s), 69);
    EXPECT_FALSE(Registry->ValueExists(u"Width"_s)) << "a maximised window keeps the stored size";
    Registry->CloseKey();
}

} // namespace
} // namespace fsqlcatch_test
