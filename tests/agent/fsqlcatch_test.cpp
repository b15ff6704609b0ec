// The SQL capture window: the compact list model (numbers, shared texts, sorting), and the
// window over the scripted session with a folder of trace files whose times are set.
#include "agent/fsqlcatch.h"
#include "agent/fsqlcatch_model.h"
#include "agent/fsqlcatch_sql.h"
#include "agent/indexadviser_opener.h"
#include "agent/trace_sql.h"
#include "agentwindow_test.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_abort.h"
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
#include <QMdiSubWindow>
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
    EXPECT_EQ(column(5), (QStringList{QString(), u"-1"_s, u"9"_s, u"10"_s}));
    model.sort(5, Qt::DescendingOrder);
    EXPECT_EQ(column(5), (QStringList{u"10"_s, u"9"_s, u"-1"_s, QString()}));
    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (QStringList{u"Login"_s, u"RPC:Completed"_s, u"RPC:Completed"_s, u"SQL:BatchCompleted"_s}));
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
    model.sort(5, Qt::AscendingOrder);
    const QModelIndexList rows = selection.selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(model.cellText(rows.first().row(), 1), u"x"_s);
}

QJsonArray readColumns()
{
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
    return QJsonArray{id, name, text, u"app"_s, u"nt"_s, u"sa"_s, cpu, 7, 0, 100, 4711, 53, 0, u"Sales"_s,
            u"2024-03-01 12:00:00.000"_s, QJsonValue(), QJsonValue()};
}

class SQLCatchWindow : public TraceWindowTest {
protected:
    void TearDown() override
    {
        SetIndexAdviserOpener(nullptr);
        TraceWindowTest::TearDown();
    }

    static QJsonObject reads(const QString& file, const QJsonArray& rows)
    {
        return {{u"sql"_s, traceReadSql(13, traceFileLiteral(kTraceServerFolder, file))},
                {u"columns"_s, readColumns()},
                {u"rows"_s, rows}};
    }

    TfrmSQLCatch* open(const QJsonArray& statements)
    {
        QJsonObject fixture = logonFixtureWith({});
        QJsonArray all = fixture[u"statements"_s].toArray();
        for (const QJsonValue& s : statements)
            all.append(s);
        fixture[u"statements"_s] = all;
        connect(fixture);
        return TfrmSQLCatch::Create(*owner);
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

    w->lstTrace->selectionModel()->select(w->model().index(0, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(w->actExplan->isEnabled());
    EXPECT_TRUE(w->actSQLCopy->isEnabled());
    EXPECT_FALSE(w->actIndexAdviser->isEnabled()) << "no adviser registered";
    w->actSQLCopy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), w->model().cellText(0, 1));
    QString advised;
    SetIndexAdviserOpener([&](TfrmObject&, const QString& sql) { advised = sql; });
    w->UpdateActions();
    w->actIndexAdviser->trigger();
    EXPECT_EQ(advised, w->model().cellText(0, 1));

    w->chkExtractSQL->click();
    EXPECT_EQ(w->model().rowCount(), 2) << "the switch reads again";
    QStringList whole{w->model().cellText(0, 1), w->model().cellText(1, 1)};
    EXPECT_TRUE(whole.contains(u"exec sp_executesql N'select 1 where 1 = @P1', N'@P1 int', @P1 = 1"_s));

    w->subWindow()->resize(900, 320);
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(u"sqlcatch.png"_s)));
}

TEST_F(SQLCatchWindow, AServerErrorKeepsTheRowsReadAndReadsNoFurtherFile)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    traceFile(u"good.trc"_s, today.addSecs(60));
    traceFile(u"bad.trc"_s, today.addSecs(120));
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
    EXPECT_EQ(w->model().rowCount(), sent.size() == 2 ? 1 : 0) << "rows read before it stay";
}

TEST_F(SQLCatchWindow, ListHeightIsWrittenEvenWhenMaximised)
{
    TfrmSQLCatch* w = open({});
    w->subWindow()->showMaximized();
    w->SaveWindowSize();
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(u"GUI\\SQLCATCH"_s), false));
    EXPECT_EQ(Registry->ReadInteger(u"ListHeight"_s), 69);
    EXPECT_FALSE(Registry->ValueExists(u"Width"_s)) << "a maximised window keeps the stored size";
    Registry->CloseKey();
}

} // namespace
} // namespace fsqlcatch_test
