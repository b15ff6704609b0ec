// The procedure execution window on the road a user takes: through the driver manager and
// FreeTDS to the loopback TDS test server, which answers the call as SQL Server does.
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "controls/qvcomctrls.h"
#include "controls/qvdbgrid.h"
#include "controls/qvmemo.h"
#include "controls/rdata.h"
#include "objects/schema/fexecprc.h"
#include "objects/schema/fexecprc_build.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fmain.h"
#include "shell/fobject_fakes_test.h"
#include "sqleditor/fsql.h"
#include "sqleditor/rmemo.h"
#include "objects/schema/schemawindow_test.h"
#include "support/identitytablefixture.h"
#include "support/msgboxrecorder.h"
#include "support/tdsserver/tdstestserver.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace fexecprc_tds_test {

using namespace Qt::StringLiterals;

namespace {

const ServerKind kServer{15, false, 15};
const QString kLongText = QString(u"日本語"_s).repeated(1500);   // beyond nvarchar's 4000
const QString kCountAfterExecute = u"Transaction count after EXECUTE indicates a mismatching number of BEGIN and "
                                   u"COMMIT statements. Previous count = 1, current count = 0."_s;

QJsonArray columns(std::initializer_list<std::pair<const char*, const char*>> list)
{
    QJsonArray out;
    for (const auto& [name, type] : list)
        out << QJsonObject{{u"name"_s, QString::fromLatin1(name)}, {u"type"_s, QString::fromLatin1(type)}};
    return out;
}

// Rows of one cell each. (A QJsonArray braced around a single QJsonArray copies it.)
QJsonArray rowsOf(std::initializer_list<QJsonValue> cells)
{
    QJsonArray rows;
    for (const QJsonValue& cell : cells)
        rows.append(QJsonArray{cell});
    return rows;
}

// The kind and the parameters of schema.name as the catalog answers them.
void addProgram(QJsonArray& statements, const QString& schema, const QString& name,
                std::initializer_list<QJsonArray> params)
{
    statements << QJsonObject{{u"sql"_s, execProcKindQuery(kServer).sql},
                              {u"params"_s, QJsonArray{schema, name}},
                              {u"database"_s, u"Sales"_s},
                              {u"columns"_s, columns({{"type", "char"}})},
                              {u"rows"_s, rowsOf({u"P "_s})}};
    QJsonArray rows;
    rows.append(QJsonArray{0, u""_s, u"int"_s, 0, 0, 0, u""_s, u" "_s, false});
    for (const QJsonArray& p : params)
        rows.append(p);
    statements << QJsonObject{{u"sql"_s, execProcParamQuery(kServer, 51, false).sql},
                              {u"params"_s, QJsonArray{schema, name}},
                              {u"database"_s, u"Sales"_s},
                              {u"columns"_s, columns({{"parameter_id", "int"}, {"name", "sysname"}, {"type", "sysname"},
                                                       {"length", "int"}, {"precision", "int"}, {"scale", "int"},
                                                       {"usertype", "nvarchar"}, {"default_value", "sql_variant"},
                                                       {"is_output", "bit"}})},
                              {u"rows"_s, rows}};
}

QString writeFixture(const QString& folder)
{
    QJsonObject fixture = jsonFile(testDataDir() + u"/shell/fixtures/fobject-tds.json"_s);
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    // Two inputs, an OUTPUT int and an OUTPUT nvarchar(max); it returns 7 after a result set
    // and a message.
    addProgram(statements, u"dbo"_s, u"p2"_s,
               {QJsonArray{1, u"@x"_s, u"int"_s, 4, 10, 0, u""_s, QJsonValue(), false},
                QJsonArray{2, u"@y"_s, u"nvarchar"_s, 20, 0, 0, u""_s, QJsonValue(), false},
                QJsonArray{3, u"@n"_s, u"int"_s, 4, 10, 0, u""_s, QJsonValue(), true},
                QJsonArray{4, u"@t"_s, u"nvarchar"_s, -1, 0, 0, u""_s, QJsonValue(), true}});
    statements << QJsonObject{
        {u"sql"_s, u"{:qv_ret = call [dbo].[p2](:qv_1, :qv_2, :qv_3, :qv_4)}"_s},
        {u"params"_s, QJsonArray{QJsonValue(), 1, u"名前"_s, QJsonValue(), QJsonValue()}},
        {u"results"_s, QJsonArray{QJsonObject{{u"columns"_s, columns({{"id", "int"}})}, {u"rows"_s, rowsOf({1})}},
                                  QJsonObject{{u"messages"_s, QJsonArray{u"printed"_s}}}}},
        {u"outputs"_s, QJsonObject{{u"qv_ret"_s, 7}, {u"qv_3"_s, 42}, {u"qv_4"_s, kLongText}}}};
    // Fails after a result set; the server still sends its OUTPUT value.
    addProgram(statements, u"dbo"_s, u"late"_s, {QJsonArray{1, u"@k"_s, u"int"_s, 4, 10, 0, u""_s, QJsonValue(), true}});
    statements << QJsonObject{
        {u"sql"_s, u"{:qv_ret = call [dbo].[late](:qv_1)}"_s},
        {u"results"_s, QJsonArray{QJsonObject{{u"columns"_s, columns({{"a", "int"}})}, {u"rows"_s, rowsOf({1})}},
                                  QJsonObject{{u"error"_s, QJsonObject{{u"number"_s, 50001}, {u"class"_s, 16},
                                                                        {u"message"_s, u"late failure"_s}}}}}},
        {u"outputs"_s, QJsonObject{{u"qv_ret"_s, 1}, {u"qv_1"_s, 9}}}};
    // A date in, and a date and a datetime2(7) read back (OUTPUT), whatever their values.
    addProgram(statements, u"dbo"_s, u"days"_s,
               {QJsonArray{1, u"@d"_s, u"date"_s, 3, 10, 0, u""_s, QJsonValue(), false},
                QJsonArray{2, u"@o"_s, u"date"_s, 3, 10, 0, u""_s, QJsonValue(), true},
                QJsonArray{3, u"@t"_s, u"datetime2"_s, 8, 27, 7, u""_s, QJsonValue(), true}});
    statements << QJsonObject{{u"sql"_s, u"{:qv_ret = call [dbo].[days](:qv_1, :qv_2, :qv_3)}"_s},
                              {u"outputs"_s, QJsonObject{{u"qv_ret"_s, 0}}}};
    // A datetime, a smalldatetime, a date and a datetime2(7) in.
    addProgram(statements, u"dbo"_s, u"stamps"_s,
               {QJsonArray{1, u"@dt"_s, u"datetime"_s, 8, 23, 3, u""_s, QJsonValue(), false},
                QJsonArray{2, u"@sd"_s, u"smalldatetime"_s, 4, 16, 0, u""_s, QJsonValue(), false},
                QJsonArray{3, u"@d"_s, u"date"_s, 3, 10, 0, u""_s, QJsonValue(), false},
                QJsonArray{4, u"@d2"_s, u"datetime2"_s, 8, 27, 7, u""_s, QJsonValue(), false}});
    statements << QJsonObject{{u"sql"_s, u"{:qv_ret = call [dbo].[stamps](:qv_1, :qv_2, :qv_3, :qv_4)}"_s},
                              {u"outputs"_s, QJsonObject{{u"qv_ret"_s, 0}}}};
    // A time(7) and a datetimeoffset(7) in.
    addProgram(statements, u"dbo"_s, u"clocks"_s,
               {QJsonArray{1, u"@tm"_s, u"time"_s, 5, 16, 7, u""_s, QJsonValue(), false},
                QJsonArray{2, u"@o"_s, u"datetimeoffset"_s, 10, 34, 7, u""_s, QJsonValue(), false}});
    statements << QJsonObject{{u"sql"_s, u"{:qv_ret = call [dbo].[clocks](:qv_1, :qv_2)}"_s},
                              {u"outputs"_s, QJsonObject{{u"qv_ret"_s, 0}}}};
    // A decimal(18,2) and a money in.
    addProgram(statements, u"dbo"_s, u"sums"_s,
               {QJsonArray{1, u"@d"_s, u"decimal"_s, 9, 18, 2, u""_s, QJsonValue(), false},
                QJsonArray{2, u"@m"_s, u"money"_s, 8, 19, 4, u""_s, QJsonValue(), false}});
    statements << QJsonObject{{u"sql"_s, u"{:qv_ret = call [dbo].[sums](:qv_1, :qv_2)}"_s},
                              {u"outputs"_s, QJsonObject{{u"qv_ret"_s, 0}}}};
    // Names that need their brackets, "]" doubled.
    addProgram(statements, u"my]schema"_s, u"p 1"_s, {});
    statements << QJsonObject{{u"sql"_s, u"{:qv_ret = call [my]]schema].[p 1]()}"_s},
                              {u"outputs"_s, QJsonObject{{u"qv_ret"_s, 2}}}};
    // Commits the transaction it was called in: the server ends the call with error 266.
    addProgram(statements, u"dbo"_s, u"commits"_s, {});
    statements << QJsonObject{{u"sql"_s, u"{:qv_ret = call [dbo].[commits]()}"_s},
                              {u"trancount"_s, 0},
                              {u"error"_s, QJsonObject{{u"number"_s, 266}, {u"class"_s, 16}, {u"message"_s, kCountAfterExecute}}},
                              {u"outputs"_s, QJsonObject{{u"qv_ret"_s, 0}}}};
    appendIdentityTable(statements);
    fixture.insert(u"primaryKeys"_s, QJsonObject{{u"dbo.k"_s, QJsonArray{u"id"_s}}});
    fixture.insert(u"statements"_s, statements);
    const QString path = QDir(folder).filePath(u"execproc-tds.json"_s);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(fixture).toJson());
    return path;
}

class ExecProcOnFreeTds : public WindowTest {
protected:
    // The program waits for input once, as its main loop does between the user's actions.
    static void waitForInput()
    {
        for (int pass = 0; pass < 2; ++pass) {
            QEventLoop loop;
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop,
                             [&loop] { loop.quit(); });
            loop.exec();
        }
    }

    void SetUp() override
    {
        WindowTest::SetUp();
        QString why;
        if (!TdsTestServer::available(&why))
            GTEST_SKIP() << why.toStdString();
        server = std::make_unique<TdsTestServer>(writeFixture(home.path()));
        ASSERT_TRUE(server->running()) << server->error().toStdString();
        owner = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
    }
    void TearDown() override
    {
        for (TfrmObject* logon : {owner, second.data()})
            if (logon)
                logon->dmSQLServer()->Connection().close();   // before the server goes
        server.reset();
        WindowTest::TearDown();
    }

    // Runs the window with the values given for the list's entries from the second on, and
    // gives the text of the box the run showed.
    QString run(TfrmExecProc& w, const QStringList& values)
    {
        for (int i = 0; i < values.size(); ++i)
            w.lstParam()->node(w.lstParam()->topLevelItem(i + 1))->setSubItem(1, values[i]);
        QString message;
        whenModal<TqvMsgDialog>([&message](TqvMsgDialog& box) {
            message = box.message();
            box.button(IDOK)->click();
        });
        w.actExec()->trigger();
        return message;
    }

    std::unique_ptr<TdsTestServer> server;
    TfrmObject* owner = nullptr;
    QPointer<TfrmObject> second;   // a second logon, where a test makes one
};

} // namespace

// A second logon with the first's login, server and database opens the procedure's run window
// of its own, read over its own connection, its caption carrying its connection's number; the
// first logon's caption is as ever.
TEST_F(ExecProcOnFreeTds, EachLogonOfOneLabelRunsTheProcedureInAWindowOfItsOwn)
{
    second = TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
    ASSERT_TRUE(second);
    size_t mark = server->requests().size();
    TfrmExecProc* one = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"p2"_s, 51);
    const QSet<int> firstSessions = server->sessionsSince(mark);
    mark = server->requests().size();
    TfrmExecProc* two = nullptr;
    try {
        two = TfrmExecProc::Create(*second, u"Sales"_s, u"dbo"_s, u"p2"_s, 51);
    } catch (const SilentAbort&) {
        FAIL() << "the first logon's window came forward instead";
    }
    const QSet<int> secondSessions = server->sessionsSince(mark);
    EXPECT_NE(two, one);
    EXPECT_EQ(two->OwnerForm(), second.data());
    EXPECT_EQ(one->windowTitle(),
              TfrmExecProc::WindowKey(owner->dmSQLServer()->Server(), u"Sales"_s, u"dbo"_s, u"p2"_s));
    EXPECT_EQ(two->windowTitle(), one->windowTitle() + u" (2)"_s);
    EXPECT_EQ(firstSessions.size(), 1);
    EXPECT_EQ(secondSessions.size(), 1);
    EXPECT_FALSE(secondSessions.intersects(firstSessions)) << "the second window read over its own connection";
}

TEST_F(ExecProcOnFreeTds, ReturnValueAndOutputParametersComeBackAfterTheResults)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"p2"_s, 51);
    EXPECT_EQ(run(*w, {u"1"_s, u"名前"_s}), u"プログラムを実行しました。"_s);
    EXPECT_EQ(w->ExecStatus, esEndComplite);
    EXPECT_EQ(w->txtOutput()->toPlainText(), u"【 実行後パラメータ値 】\n"
                                              "RESULT : 7\n"
                                              "@x : 1\n"
                                              "@y : 名前\n"
                                              "@n : 42\n"
                                              "@t : "_s + kLongText
                                                 + u"\n\n【 実行結果 】\nid\n1\n\nprinted\n"_s);
    // One remote procedure call by name, after the "use" line on its own.
    const std::vector<QJsonObject> rpcs = server->requests(u"rpc"_s);
    ASSERT_FALSE(rpcs.empty());
    EXPECT_EQ(rpcs.back().value(u"proc"_s).toString(), u"[dbo].[p2]"_s);
    EXPECT_EQ(rpcs.back().value(u"database"_s).toString(), u"Sales"_s);
}

TEST_F(ExecProcOnFreeTds, AFailureAfterAResultSetShowsItThenTheErrorAndNoStaleValue)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"late"_s, 51);
    EXPECT_EQ(run(*w, {u"4"_s}), u"late failure"_s);
    EXPECT_EQ(w->ExecStatus, esEndError);
    EXPECT_EQ(w->txtOutput()->toPlainText(), u"【 実行後パラメータ値 】\n"
                                              "RESULT : (null)\n"
                                              "@k : (null)\n"
                                              "\n【 実行結果 】\na\n1\n\nエラー 50001: late failure\n"_s);
}

// A day of any year from 1 to 9999 given for a date parameter, in or read back, reaches the
// server as that day: the driver, converting a date text before 1753 itself, read another year
// (0001-01-01 as 2001-01-01, 1600-01-01 as 1900-01-01). A time to 100 ns read back reaches it
// whole, in a form the driver reads when it converts the value itself (from 1753 on).
TEST_F(ExecProcOnFreeTds, DaysOfEveryYearReachTheProcedureAsTyped)
{
    const QStringList days = {u"0001-01-01"_s, u"0001-01-02"_s, u"0100-01-01"_s, u"1000-01-01"_s, u"1582-10-15"_s,
                              u"1599-12-31"_s, u"1600-01-01"_s, u"1600-02-29"_s, u"1600-03-01"_s, u"9999-12-31"_s};
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"days"_s, 51);
    // What arrived, as the server read it: a date's day, a datetime2's time to 100 ns.
    const auto arrived = [](const QJsonValue& p, int length) {
        QString v = p.toObject().value(u"value"_s).toString().replace(u'T', u' ');
        if (v.size() == 8)   // yyyymmdd
            v = v.left(4) + u'-' + v.mid(4, 2) + u'-' + v.mid(6);
        return v.left(length);
    };
    for (const QString& day : days) {
        SCOPED_TRACE(day.toStdString());
        const QString stamp = day + u" 12:34:56.7891234"_s;
        EXPECT_EQ(run(*w, {day, day, stamp}), u"プログラムを実行しました。"_s);
        const QJsonArray params = server->requests(u"rpc"_s).back().value(u"params"_s).toArray();
        ASSERT_EQ(params.size(), 3);
        EXPECT_EQ(arrived(params[0], 10), day);
        EXPECT_EQ(arrived(params[1], 10), day);
        EXPECT_EQ(arrived(params[2], 27), stamp);
    }
}

// Typed dates and date-times go in the form the server reads the same under every language and
// DATEFORMAT: a session in British or German reads "2024-01-02" given to a datetime as
// 1 February, "20240102" and "2024-01-02T00:00:00" as 2 January, whatever the form typed.
TEST_F(ExecProcOnFreeTds, TypedDatesGoInTheFormEveryLanguageReadsAlike)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"stamps"_s, 51);
    const struct {
        QStringList typed;
        QStringList sent;
    } runs[] = {
        {{u"2024-01-02"_s, u"2024/01/02 10:11"_s, u"2024-01-02"_s, u"2024-01-02T10:11:12.1234567"_s},
         {u"2024-01-02T00:00:00"_s, u"2024-01-02T10:11:00"_s, u"20240102"_s, u"2024-01-02 10:11:12.1234567"_s}},
        {{u"2024-01-02T10:11:12.5"_s, u"20240102"_s, u"2024-01-02T00:00:00"_s, u"0001-01-02T03:04:05"_s},
         {u"2024-01-02T10:11:12.500"_s, u"2024-01-02T00:00:00"_s, u"20240102"_s, u"0001-01-02T03:04:05"_s}},
        // the forms people type
        {{u"2024/1/2 9:05"_s, u"２０２４年１月２日 10:11"_s, u"2024.1.2"_s, u"2024-1-2T9:05:00.1234567"_s},
         {u"2024-01-02T09:05:00"_s, u"2024-01-02T10:11:00"_s, u"20240102"_s, u"2024-01-02 09:05:00.1234567"_s}},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.typed.join(u", "_s).toStdString());
        EXPECT_EQ(run(*w, r.typed), u"プログラムを実行しました。"_s);
        const QJsonArray params = server->requests(u"rpc"_s).back().value(u"params"_s).toArray();
        QStringList sent;
        for (const QJsonValue& p : params)
            if (!p.toObject().value(u"output"_s).toBool())   // the return value
                sent << p.toObject().value(u"type"_s).toString() + u' ' + p.toObject().value(u"value"_s).toString();
        QStringList want;
        for (const QString& v : r.sent)
            want << u"nvarchar "_s + v;
        EXPECT_EQ(sent, want);
    }
}

// A date parameter reads typed text as a cell of its type does: a time of day given to a date
// (which the server would drop), .999 given to a datetime (which it would make the next day)
// and text after a date-time are refused with a word naming the type's rule, before the call.
TEST_F(ExecProcOnFreeTds, ADateParameterRefusesWhatACellOfItsTypeRefuses)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"stamps"_s, 51);
    const struct {
        QStringList typed;
        QString word;
    } runs[] = {
        {{u"2024-01-02"_s, u"2024-01-02 10:11"_s, u"2024-05-15T10:00:00"_s, QString()}, u"@d の値 '2024-05-15T10:00:00' は date 型に変換できません。date 型は時刻を持てません。"_s},
        {{u"2024-12-31 23:59:59.999"_s, QString(), QString(), QString()}, u"datetime 型の秒の端数は .000、.003、.007"_s},
        {{QString(), u"2024-01-02 10:11:30"_s, QString(), QString()}, u"秒は 00"_s},
        {{QString(), QString(), QString(), u"2024-08-02 10:11:00-02-16"_s}, u"'-02-16'"_s},
        {{QString(), QString(), QString(), u"2024-08-02 10:11:00+09:00"_s}, u"オフセット (+09:00)"_s},
        {{QString(), QString(), QString(), u"2024-08-02 10:11:00.123 abc"_s}, u"' abc'"_s},
        {{u"2024-08-02 10:11:00.120 UTC"_s, QString(), QString(), QString()}, u"' UTC'"_s},
    };
    const size_t before = server->requests(u"rpc"_s).size();
    for (const auto& r : runs) {
        SCOPED_TRACE(r.typed.join(u", "_s).toStdString());
        const QString message = run(*w, r.typed);
        EXPECT_TRUE(message.contains(r.word)) << message.toStdString();
    }
    EXPECT_EQ(server->requests(u"rpc"_s).size(), before);
    // A date at midnight is that day.
    EXPECT_EQ(run(*w, {QString(), QString(), u"2024-05-15T00:00:00"_s, QString()}), u"プログラムを実行しました。"_s);
    QStringList sent;
    for (const QJsonValue& p : server->requests(u"rpc"_s).back().value(u"params"_s).toArray())
        sent << p.toObject().value(u"value"_s).toString();
    EXPECT_TRUE(sent.contains(u"20240515"_s)) << sent.join(u", "_s).toStdString();
}

// A time typed in full-width digits without seconds reaches the procedure as the time it names,
// and an offset typed without its colon as the offset written.
TEST_F(ExecProcOnFreeTds, ATimeAndAnOffsetTypedAsPeopleTypeThemReachTheProcedure)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"clocks"_s, 51);
    EXPECT_EQ(run(*w, {u"７：０８"_s, u"2024/1/2 10:11 -0500"_s}), u"プログラムを実行しました。"_s);
    QStringList sent;
    for (const QJsonValue& p : server->requests(u"rpc"_s).back().value(u"params"_s).toArray())
        if (!p.toObject().value(u"output"_s).toBool())   // the return value
            sent << p.toObject().value(u"value"_s).toString();
    EXPECT_EQ(sent, (QStringList{u"07:08:00"_s, u"2024-01-02 10:11:00.000 -05:00"_s}));
}

// An exact number parameter reads typed text as a cell of its type does: a digit past its scale,
// which the server would round away, is refused naming the scale before the call; one within
// goes as its plain digits.
TEST_F(ExecProcOnFreeTds, ANumberPastItsParametersScaleIsRefusedBeforeTheCall)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"sums"_s, 51);
    const size_t before = server->requests(u"rpc"_s).size();
    EXPECT_EQ(run(*w, {u"1.235"_s, QString()}),
              u"@d の値 '1.235' は decimal(18,2) 型に変換できません。小数点以下は 2 桁までです。"_s);
    EXPECT_EQ(run(*w, {QString(), u"0.00001"_s}),
              u"@m の値 '0.00001' は money 型に変換できません。小数点以下は 4 桁までです。"_s);
    EXPECT_EQ(server->requests(u"rpc"_s).size(), before);
    EXPECT_EQ(run(*w, {u"1.2300"_s, u"-1.5e3"_s}), u"プログラムを実行しました。"_s);
    QStringList sent;
    for (const QJsonValue& p : server->requests(u"rpc"_s).back().value(u"params"_s).toArray())
        if (!p.toObject().value(u"output"_s).toBool())   // the return value
            sent << p.toObject().value(u"value"_s).toVariant().toString();
    EXPECT_EQ(sent, (QStringList{u"1.23"_s, u"-1500"_s}));
}

TEST_F(ExecProcOnFreeTds, ProgramWhoseNamesHoldABracketAndABlankRuns)
{
    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"my]schema"_s, u"p 1"_s, 51);
    EXPECT_EQ(run(*w, {}), u"プログラムを実行しました。"_s);
    EXPECT_EQ(w->txtOutput()->toPlainText(), u"【 実行後パラメータ値 】\nRESULT : 2\n"_s);
    EXPECT_EQ(server->requests(u"rpc"_s).back().value(u"proc"_s).toString(), u"[my]]schema].[p 1]"_s);
}

// AutoTran on. A SQL window adds the record n to dbo.k, written into AutoTran's transaction as
// its row is left; then dbo.commits, run in its window, commits that transaction (the server
// ends the call with error 266). What became of n is read from its row: no box says it was
// taken back or that the work was rolled back, the box names it as committed, n is not a new
// record again, and the commit button, pressed twice, does not write it a second time.
TEST_F(ExecProcOnFreeTds, ARecordAProcedureCommittedIsNamedCommittedAndNeverWrittenAgain)
{
    Option.AutoTran = true;
    Option.UpdateMode = true;
    TfrmSQL* sql = TfrmSQL::Create(*owner);
    QApplication::setActiveWindow(main.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    MsgBoxRecorder boxes;
    sql->fraMemo->txtSQL->setText(kIdentityTable);
    sql->actExecExecute();
    Query& q = sql->fraData->qryData;
    ASSERT_TRUE(q.isOpen());
    TqvDBGridV* grid = sql->fraData->grdData1;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);   // past the last row: a new record
    QTest::keyClicks(QApplication::focusWidget(), u"n"_s);
    ASSERT_EQ(q.state(), DataSet::State::Insert);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    ASSERT_EQ(q.state(), DataSet::State::Browse);
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    const auto inserts = [this] {
        return std::ranges::count_if(server->statements(),
                                     [](const QString& s) { return s.startsWith(u"INSERT INTO [dbo].[k]"_s); });
    };
    ASSERT_EQ(inserts(), 1);

    TfrmExecProc* w = TfrmExecProc::Create(*owner, u"Sales"_s, u"dbo"_s, u"commits"_s, 51);
    w->actExec()->trigger();
    ASSERT_EQ(w->ExecStatus, esEndError);
    waitForInput();
    for (int press = 0; press < 2; ++press) {
        main->Action(u"actDBCommit"_s)->trigger();
        waitForInput();
    }
    const QStringList told = boxes.texts();
    EXPECT_EQ(inserts(), 1) << "one row on the server";
    EXPECT_EQ(q.state(), DataSet::State::Browse) << "not a new record again";
    for (const QString& word : {u"コミットできませんでした"_s, u"ロールバックされました"_s, u"取り消され"_s,
                                u"入力したままの状態に戻しました"_s})
        EXPECT_TRUE(told.filter(word).isEmpty()) << told.join(u"\n--\n"_s).toStdString();
    EXPECT_EQ(told.filter(u"コミットされていました:\n・"_s).size(), 1) << told.join(u"\n--\n"_s).toStdString();
}

} // namespace fexecprc_tds_test
