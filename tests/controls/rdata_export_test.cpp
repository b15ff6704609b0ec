// The data frame's INSERT script and clipboard exports: the target table, the script's text and
// file, the clipboard text and its dialog, Esc and failures, against the scripted session.
#include "controls/qvstatusline.h"
#include "controls/rdata.h"
#include "controls/rdata_export.h"
#include "controls/rdata_testsupport.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbscripted.h"
#include "support/describefixture.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPushButton>
#include <QThread>

namespace rdata_export_test {

using namespace Qt::StringLiterals;

namespace {

// Stands in for the frame's owner. The fixture passes its address to each frame it builds, so a
// test may change these fields right up to the click that reads them.
struct Host final : IDataFrameHost {
    TDataHostKind kind = TDataHostKind::Other;
    TInsertTarget target;
    QStringList comments;
    TDataHostKind DataHostKind() const override { return kind; }
    // An index past the end of comments gives a null string, so tests that set no comments need no
    // placeholder entries.
    QString FieldComment(int i) const override { return comments.value(i); }
    TInsertTarget InsertTarget() const override { return target; }
};

// Records the loop's progress; posts Esc at the first record when asked to.
struct Status final : IStatusLine {
    QStringList lines;
    QWidget* escTo = nullptr;
    // The check for now > 0 skips the opening "loop 0/0" message, so Esc arrives only once a
    // record has been counted.
    void SetLoopMessage(int now, int max) override
    {
        lines << u"loop %1/%2"_s.arg(now).arg(max);
        if (escTo && now > 0) {
            // The key is posted, not sent, so it waits in the event queue until the export looks
            // for input. The queue owns and deletes the event.
            QCoreApplication::postEvent(escTo, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            // Cleared so that a single Esc is posted, however many progress messages follow.
            escTo = nullptr;
            QThread::msleep(60);   // past the cancel service's pump interval: the next poll reads it
        }
    }
    void SetDefMessage() override { lines << u"default"_s; }
    void SetMessage(const QString& text) override { lines << text; }
};

const QString kSelect = u"select * from t"_s;

// The names and types each try one rule of the script: "Order" is a reserved word that needs
// brackets, nvarchar needs the N prefix, and the timestamp column rv must be left out because the
// server fills it in itself.
const QJsonArray kColumns{column(u"name"_s, u"varchar"_s),     column(u"Order"_s, u"nvarchar"_s),
                          column(u"flag"_s, u"bit"_s),         column(u"n"_s, u"int"_s),
                          column(u"bin"_s, u"varbinary"_s),    column(u"g"_s, u"uniqueidentifier"_s),
                          column(u"rv"_s, u"timestamp"_s),     column(u"at"_s, u"datetime"_s),
                          column(u"f"_s, u"float"_s)};
// The first row has a value in each column but n. The second sets empty strings beside NULLs,
// which must stay distinct ('' against NULL). The third has a negative number, a binary value of
// no bytes and a float with an exponent.
const QJsonArray kRows{
    QJsonArray{u"O'Neil"_s, u"名前"_s, true, QJsonValue(), u"0x0102FF"_s, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s,
               u"0x00000000000007D1"_s, u"2024-01-31 13:45:00.123"_s, u"0.30000000000000004"_s},
    QJsonArray{u""_s, u""_s, false, 5, QJsonValue(), QJsonValue(), u"0x00000000000007D2"_s, QJsonValue(), QJsonValue()},
    QJsonArray{QJsonValue(), QJsonValue(), QJsonValue(), -1, u"0x"_s, QJsonValue(), u"0x00000000000007D3"_s,
               u"2024-02-01 00:00:00.000"_s, u"1e+20"_s},
};

// A test sets host and the answers, calls open, arms the message box answers, clicks a button, and
// then reads the file or clipboard along with what status, suggestions, boxes and tableAsked
// collected.
class ResultExportTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        Option.TempDir = home.path() + u"/temp/"_s;
        // The folder of the suggested script name. A successful save moves it to the chosen file's
        // folder, again with a trailing slash.
        Option.FileDir = home.path() + u"/"_s;
        Option.Encoding = 2;
        Option.AutoTran = false;
        Option.PasteDialog = false;
        Option.PasteTitle = tmColumnName;
        Option.PasteColumn = 0;
        // A folder of its own for the scripts, apart from fixture.json in the home folder, so that
        // a listing of it shows just what an export left behind.
        QDir().mkpath(home.path() + u"/out"_s);
        // The status line is a member of this fixture and is registered by address, so TearDown
        // must take it back before the fixture goes.
        SetStatusLine(&status);
        // Replaces the save dialog and the question for a table name. Each call is recorded, and
        // an empty optional stands for Cancel.
        SetExportPrompts({[this](QWidget*, const QString& suggested) -> std::optional<QString> {
                              suggestions << suggested;
                              return savePath;
                          },
                          [this](QWidget*) -> std::optional<QString> {
                              ++tableAsked;
                              return typedTable;
                          }});
    }
    void TearDown() override
    {
        // The prompts capture this, so they must not outlive the test. The same goes for the
        // status line below.
        SetExportPrompts({});
        SetStatusLine(nullptr);
        // Option is global: without this the settings of one test would leak into the next.
        Option = m_saved;
    }

    // A frame on a session answering sql with the columns and rows, and the further entries;
    // a server of the version when one is given.
    TfraData& open(const QJsonArray& columns, const QJsonArray& rows, const QString& sql = kSelect,
                   const QJsonArray& more = {}, const QString& version = {})
    {
        const QString path = home.path() + u"/fixture.json"_s;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The tested statement comes first, and the entries in more follow it, such as the
        // server's description of its result.
        QJsonArray statements{QJsonObject{{u"sql"_s, sql}, {u"columns"_s, columns}, {u"rows"_s, rows}}};
        for (const QJsonValue& entry : more)
            statements.append(entry);
        QJsonObject fixture{{u"statements"_s, statements}};
        // Without a version the fixture has no server object at all, which leaves the choice to
        // the session's default.
        if (!version.isEmpty())
            fixture.insert(u"server"_s, QJsonObject{{u"version"_s, version}});
        f.write(QJsonDocument(fixture).toJson());
        f.close();
        // The old frame goes before its session is replaced, since its query is still connected to
        // that session. This also ends the life of the reference returned by an earlier open.
        m_frame.reset();
        m_db = std::make_unique<ScriptedSession>(path);
        m_frame = std::make_unique<TfraData>(nullptr, &host);
        m_frame->qryData.setConnection(m_db.get());
        m_frame->SetSQL(sql);
        m_frame->Prepare();
        m_frame->Open();
        return *m_frame;
    }

    // Answers the next message box with OK, keeping its text.
    void answerBox()
    {
        // Must be armed before the click that opens the box: the box is modal, so the click does
        // not return until something has answered it. One call answers one box.
        whenModal<TqvMsgDialog>([this](TqvMsgDialog& box) {
            boxes << box.message();
            box.button(box.buttonIds().constFirst())->click();
        });
    }

    // A missing file reads as empty, so a test that must tell the two apart checks that the file
    // exists. savePath must hold a value here.
    QByteArray script() const
    {
        QFile f(*savePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Host host;
    Status status;
    // Tests that want the save dialog cancelled would empty this. Its folder is made in SetUp, and
    // home comes from the base class, which is constructed first.
    std::optional<QString> savePath = home.path() + u"/out/result.sql"_s;
    // Empty unless a test fills it, so by default the question for a table name is cancelled.
    std::optional<QString> typedTable;
    QStringList suggestions;
    QStringList boxes;
    int tableAsked = 0;

private:
    // Copied while the fixture is constructed, which is before SetUp changes the options.
    TqvOption m_saved = Option;
    // Declared before m_frame so that it is destroyed after it: the frame's query must not outlast
    // its connection. host is declared earlier still for the same reason.
    std::unique_ptr<ScriptedSession> m_db;
    std::unique_ptr<TfraData> m_frame;
};

} // namespace

// ---- the target table -------------------------------------------------------------------

TEST(InsertTarget, FromTheStatementOrAskedFor)
{
    // An empty target means that the statement does not settle the table, so the user has to be
    // asked.
    struct Case {
        const char* why;
        QString sql;
        std::optional<QString> target;
    };
    // Names come back exactly as written, brackets and quotes included, with only the alias
    // removed. In "[my schema].[a]] b] x" the doubled bracket belongs to the name, the single one
    // after b closes it, and x is the alias, which leaves "[my schema].[a]] b]".
    const Case cases[] = {
        {"alias dropped", u"select * from t x"_s, u"t"_s},
        {"schema kept as written", u"select a from [dbo].t1 where a = 1"_s, u"[dbo].t1"_s},
        {"quoted name with a blank", u"select a from \"my t\" x"_s, u"\"my t\""_s},
        {"bracketed schema with a blank", u"select * from [my schema].t1"_s, u"[my schema].t1"_s},
        {"bracketed names with a blank, a doubled bracket and an alias", u"select * from [my schema].[a]] b] x"_s,
         u"[my schema].[a]] b]"_s},
        {"quoted name with a blank, no alias", u"select a from \"my t\""_s, u"\"my t\""_s},
        {"comment and later statements dropped", u"/* all */ select a from t; select b from u"_s, u"t"_s},
        {"a join names two tables", u"select * from t join u on t.a = u.a"_s, std::nullopt},
        {"no table", u"select 1"_s, std::nullopt},
        {"another kind of statement", u"update t set a = 1"_s, std::nullopt},
        {"only a comment", u"-- nothing"_s, std::nullopt},
        {"nothing", u""_s, std::nullopt},
        {"a parse error", u"select a from t where (a = 1"_s, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(InsertTargetOfSQL(c.sql), c.target);
    }
}

TEST(InsertTarget, HostNamesAreBracketedApart)
{
    // A host gives bare names, so brackets are added here and a closing bracket inside a name is
    // doubled: a]b.c becomes [a]]b.c]. The dot stays inside the brackets and does not split the
    // name. An empty schema drops its part and the dot after it.
    EXPECT_EQ(InsertTargetOfHost({u"my schema"_s, u"T1"_s}), u"[my schema].[T1]"_s);
    EXPECT_EQ(InsertTargetOfHost({u"dbo"_s, u"a]b.c"_s}), u"[dbo].[a]]b.c]"_s);
    EXPECT_EQ(InsertTargetOfHost({QString(), u"T1"_s}), u"[T1]"_s);
    EXPECT_EQ(InsertTargetOfHost({}), QString());
    // The split is at the first dot only, so the rest, "T1.x", is the name even though it has a
    // dot of its own.
    EXPECT_EQ(SplitTableName(u"dbo.T1.x"_s).schema, u"dbo"_s);
    EXPECT_EQ(SplitTableName(u"dbo.T1.x"_s).name, u"T1.x"_s);
}

// ---- the script -------------------------------------------------------------------------

TEST_F(ResultExportTest, ScriptOfEveryTypeWithBracketedNamesGoLinesAndBom)
{
    host.kind = TDataHostKind::Table;
    // Differs from the table t in the statement on purpose: for this kind of host the script must
    // take the host's names and not the statement's.
    host.target = {u"my schema"_s, u"T1"_s};
    TfraData& f = open(kColumns, kRows);
    // Drops the messages from opening the result, so that the first line checked below is the
    // export's own.
    status.lines.clear();
    answerBox();
    f.btnInsertClick();

    // Eight of the nine columns: rv is missing here and in the values below.
    const QString columns = u"INSERT INTO [my schema].[T1] ([name], [Order], [flag], [n], [bin], [g], [at], [f]) VALUES ("_s;
    // The quote in O'Neil is doubled, bits become 1 and 0, and binary values stay unquoted. Dates
    // get a T between date and time, a form SQL Server reads the same way under any language or
    // date order setting. The float keeps all its digits, so 0.30000000000000004 does not shrink
    // to 0.3.
    const QString text =
        columns + u"'O''Neil', N'名前', 1, NULL, 0x0102FF, '6F9619FF-8B86-D011-B42D-00C04FC964FF', "
                  u"'2024-01-31T13:45:00.123', 0.30000000000000004)\r\ngo\r\n"_s
        + columns + u"'', N'', 0, 5, NULL, NULL, NULL, NULL)\r\ngo\r\n"_s
        + columns + u"NULL, NULL, NULL, -1, 0x, NULL, '2024-02-01T00:00:00.000', 1e+20)\r\ngo\r\n"_s;
    EXPECT_EQ(script(), QByteArray("\xEF\xBB\xBF") + text.toUtf8());
    EXPECT_EQ(boxes, QStringList{u"ファイルに出力しました。"_s});
    // The suggestion uses FileDir as it was before the export, and the next check sees it moved to
    // the folder of the saved file.
    EXPECT_EQ(suggestions, QStringList{home.path() + u"/insert.sql"_s});
    EXPECT_EQ(Option.FileDir, home.path() + u"/out/"_s);
    EXPECT_EQ(status.lines.constFirst(), u"loop 0/0"_s);
    EXPECT_EQ(status.lines.constLast(), u"default"_s);
    // The wait cursor and the disabled controls must both be undone once the export ends. The
    // failure test below checks the same.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(f.qryData.controlsDisabled());
}

TEST_F(ResultExportTest, TargetByHost)
{
    const QJsonArray columns{column(u"a"_s, u"int"_s)};
    const QJsonArray rows{QJsonArray{1}};
    struct Case {
        const char* why;
        TDataHostKind kind;
        TInsertTarget target;
        QString sql;
        int asked;
        QString head;
    };
    // The SQL window reads its target from the statement and the generator takes the host's names.
    // The view host has no names of its own, so the frame's table name dbo.V1 is split and
    // bracketed. A typed name goes in as typed, without brackets.
    const Case cases[] = {
        {"statement with an alias", TDataHostKind::SQLWindow, {}, u"select * from t x"_s, 0, u"INSERT INTO t ("_s},
        {"generator boxes", TDataHostKind::DataGenerator, {u"gen"_s, u"G 1"_s}, kSelect, 0, u"INSERT INTO [gen].[G 1] ("_s},
        {"view host without its own names", TDataHostKind::View, {}, kSelect, 0, u"INSERT INTO [dbo].[V1] ("_s},
        {"an update asks", TDataHostKind::SQLWindow, {}, u"update t set a = 1 select a from t"_s, 1,
         u"INSERT INTO typed.name ("_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host.kind = c.kind;
        host.target = c.target;
        // Filled in for each case, so a question asked by mistake would show in the script's
        // target as well as in the count.
        typedTable = u"typed.name"_s;
        tableAsked = 0;
        TfraData& f = open(columns, rows, c.sql);
        // Also set where it must have no effect: only the view case may end up with dbo.V1.
        f.SetTableName(u"dbo.V1"_s);
        answerBox();
        f.btnInsertClick();
        EXPECT_EQ(tableAsked, c.asked);
        EXPECT_TRUE(script().startsWith("\xEF\xBB\xBF" + c.head.toUtf8())) << script().toStdString();
    }
}

// A script into the result's own table names each column by the table's column it shows: the
// labels ("a as k", two columns under one label) name no column of that table. A column without
// one (an expression) keeps its label, and so does every column of a script into another table
// or of a result without a single table. The clipboard's header shows the labels, as the grid.
TEST_F(ResultExportTest, ScriptIntoTheResultsOwnTableNamesItsColumns)
{
    // The label k stands for both a and b, and e comes from no single column, so the labels alone
    // could not name the columns of dbo.t.
    const QString sql = u"select id, a as k, b as k, a + 1 as e from dbo.t"_s;
    const QString join = u"select t.id, t.a as k, u.b as k, t.a + 1 as e from dbo.t join dbo.u on u.id = t.id"_s;
    const QJsonArray columns{column(u"id"_s, u"int"_s), column(u"k"_s, u"int"_s), column(u"k"_s, u"int"_s),
                             column(u"e"_s, u"int"_s)};
    // SQL Server's description of the statement: where each column comes from.
    const QJsonArray described{describeResultEntry(sql, u"db"_s, u"dbo"_s,
                                                   {{u"id"_s, u"int"_s, u"t"_s, u"id"_s, true},
                                                    {u"k"_s, u"int"_s, u"t"_s, u"a"_s},
                                                    {u"k"_s, u"int"_s, u"t"_s, u"b"_s},
                                                    {u"e"_s, u"int"_s}})};
    // A server recent enough to describe a statement's result, so the described entry above
    // supplies the sources.
    const QString v13 = u"13.00.4001"_s;
    const QString v10 = u"10.50.1600"_s;   // no description: the statement's own column list
    struct Case {
        const char* why;
        QString version;
        TDataHostKind kind;
        TInsertTarget target;
        QString sql;
        QString head;
    };
    Option.UpdateMode = false;   // the result as read: nothing has looked for its sources yet
    // In the first two cases the second and third columns become [a] and [b], matched by position
    // since both are labelled k, while e keeps its label. The join settles no table, so dbo.t is
    // typed in. Its labels stay even though dbo.t is one of the joined tables, because the result
    // as a whole has no single table.
    const Case cases[] = {
        {"described by the server", v13, TDataHostKind::SQLWindow, {}, sql, u"INSERT INTO dbo.t ([id], [a], [b], [e])"_s},
        {"read from the column list", v10, TDataHostKind::SQLWindow, {}, sql, u"INSERT INTO dbo.t ([id], [a], [b], [e])"_s},
        {"into another table", v13, TDataHostKind::DataGenerator, {u"dbo"_s, u"t2"_s}, sql,
         u"INSERT INTO [dbo].[t2] ([id], [k], [k], [e])"_s},
        {"a join, its table typed", v13, TDataHostKind::SQLWindow, {}, join, u"INSERT INTO dbo.t ([id], [k], [k], [e])"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        host.kind = c.kind;
        host.target = c.target;
        typedTable = u"dbo.t"_s;
        TfraData& f = open(columns, QJsonArray{QJsonArray{1, 2, 3, 3}}, c.sql, described, c.version);
        ASSERT_TRUE(f.qryData.readOnly()) << "a result read only: its sources are found for the script";
        answerBox();
        f.btnInsertClick();
        EXPECT_EQ(script(), "\xEF\xBB\xBF" + (c.head + u" VALUES (1, 2, 3, 3)\r\ngo\r\n"_s).toUtf8());
        // The first answer was used up by the script's closing box, and the copy opens one of its
        // own.
        answerBox();
        f.btnCopyClick();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), u"id\tk\tk\te\r\n1\t2\t3\t3\r\n"_s);
    }
}

TEST_F(ResultExportTest, CancelledNameOrEmptyResultWritesNothing)
{
    host.kind = TDataHostKind::SQLWindow;
    // The join forces the question, and typedTable is still empty, so it is cancelled. No box
    // answer is armed because cancelling must end the export without a message.
    TfraData& f = open(QJsonArray{column(u"a"_s, u"int"_s)}, QJsonArray{QJsonArray{1}},
                       u"select * from t join u on t.a = u.a"_s);
    f.btnInsertClick();
    EXPECT_EQ(tableAsked, 1);
    EXPECT_TRUE(suggestions.isEmpty()) << "no save dialog after Cancel";
    EXPECT_FALSE(QFile::exists(*savePath));

    // Replaces the frame behind f, which must not be used from here on. This statement names its
    // table, so only the lack of records can stop the export, and it must do so before the save
    // dialog.
    TfraData& empty = open(QJsonArray{column(u"a"_s, u"int"_s)}, QJsonArray{});
    answerBox();
    empty.btnInsertClick();
    EXPECT_EQ(boxes, QStringList{u"出力可能なデータがありません。"_s});
    EXPECT_TRUE(suggestions.isEmpty());
}

TEST_F(ResultExportTest, EscKeepsTheRecordsSoFarAndSaysSo)
{
    host.kind = TDataHostKind::Table;
    host.target = {u"dbo"_s, u"T1"_s};
    TfraData& f = open(QJsonArray{column(u"a"_s, u"int"_s)}, QJsonArray{QJsonArray{1}, QJsonArray{2}, QJsonArray{3}});
    f.show();
    // Set after open, so that no progress message from loading the result can use up the one Esc.
    status.escTo = &f;
    answerBox();
    f.btnInsertClick();
    // Esc is posted when the count reaches 1, so record 1 is complete and records 2 and 3 are not
    // written. The file is still saved with what was finished.
    EXPECT_EQ(script(), QByteArray("\xEF\xBB\xBFINSERT INTO [dbo].[T1] ([a]) VALUES (1)\r\ngo\r\n"));
    EXPECT_EQ(ExportInterruptedText(1, 3), u"処理を中断しました。\r\n1 / 3 件を出力しました。"_s);
    ASSERT_EQ(boxes.size(), 1);
    // The box may hold its line break in another form than the text function, so carriage returns
    // are removed before comparing.
    EXPECT_EQ(boxes[0].remove(u'\r'), u"処理を中断しました。\n1 / 3 件を出力しました。"_s);
    EXPECT_EQ(status.lines.constLast(), u"default"_s);
}

TEST_F(ResultExportTest, FailedWriteLeavesTheOldFileWhole)
{
    host.kind = TDataHostKind::Table;
    host.target = {u"dbo"_s, u"T1"_s};
    // Each value has at least 49 characters, so 200 rows come to more than 9800 bytes, far past
    // the 1024 allowed below, and writing fails partway through.
    QJsonArray rows;
    for (int i = 0; i < 200; ++i)
        rows.append(QJsonArray{u"a long enough value to pass the file size limit %1"_s.arg(i)});
    TfraData& f = open(QJsonArray{column(u"a"_s, u"varchar"_s)}, rows);
    const QByteArray old = "an older script\r\n";
    {
        // The block closes the file, which puts the old text on disk before the export starts.
        QFile file(*savePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    answerBox();
    {
        // The limit lasts only for this block, so the checks that follow run without it.
        const FileSizeLimit full(1024);
        f.btnInsertClick();
    }

    EXPECT_EQ(script(), old);
    ASSERT_EQ(boxes.size(), 1);
    // The wording of the error is left open: one box that does not report success is enough.
    EXPECT_NE(boxes[0], u"ファイルに出力しました。"_s);
    EXPECT_EQ(QDir(home.path() + u"/out"_s).entryList(QDir::Files), QStringList{u"result.sql"_s}) << "no temporary left";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(f.qryData.controlsDisabled());
}

TEST_F(ResultExportTest, AFullDiskDuringTheLastBufferedWriteKeepsTheOldFile)
{
    host.kind = TDataHostKind::Table;
    host.target = {u"dbo"_s, u"T1"_s};
    // One short row: the whole script still waits in the file's buffer when it is committed.
    TfraData& f = open(QJsonArray{column(u"a"_s, u"varchar"_s)}, QJsonArray{QJsonArray{u"x"_s}});
    const QByteArray old = "an older script\r\n";
    {
        QFile file(*savePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    answerBox();
    {
        // The old script is 17 bytes and the new one is 50 with its byte order mark, so the new
        // one cannot fit. The failure shows up only when the buffer is flushed, and it must still
        // be noticed before the old file is replaced.
        const FileSizeLimit full(rlim_t(old.size()));
        f.btnInsertClick();
    }

    EXPECT_EQ(script(), old);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_NE(boxes[0], u"ファイルに出力しました。"_s);
}

// ---- the clipboard ----------------------------------------------------------------------

TEST_F(ResultExportTest, ClipboardTextQuotesWhatWouldSplitAValueOrALine)
{
    // The header "b,c" contains a comma, which matters only once the comma is the separator.
    const QJsonArray columns{column(u"a"_s, u"varchar"_s), column(u"b,c"_s, u"nvarchar"_s),
                             column(u"bin"_s, u"varbinary"_s), column(u"g"_s, u"uniqueidentifier"_s)};
    const QJsonArray rows{QJsonArray{u"a\tb"_s, u"x\r\ny\rz"_s, u"0x01"_s, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s},
                          QJsonArray{u"say \"hi\""_s, u"a,b"_s, QJsonValue(), QJsonValue()}};
    TfraData& f = open(columns, rows);
    answerBox();
    f.btnCopyClick();
    // With tabs between fields, the value holding a tab is quoted but b,c and a,b are not. Line
    // breaks inside a value become a single \n, so \r\n only ends records, and inner quotes are
    // doubled. The binary and uniqueidentifier columns keep their headers, but their values are
    // left empty.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              u"a\tb,c\tbin\tg\r\n\"a\tb\"\t\"x\ny\nz\"\t\t\r\n\"say \"\"hi\"\"\"\ta,b\t\t\r\n"_s);
    EXPECT_EQ(boxes, QStringList{u"クリップボードに出力しました。"_s});

    // Switches the separator to a comma, so now b,c and a,b need quotes. Hiding the first field
    // takes it out of both the header and the rows.
    Option.PasteColumn = 1;
    f.qryData.field(0).setVisible(false);
    answerBox();
    f.btnCopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"\"b,c\",bin,g\r\n\"x\ny\nz\",,\r\n\"a,b\",,\r\n"_s)
        << "no separator before the first shown field";
    EXPECT_EQ(status.lines.constLast(), u"default"_s);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ResultExportTest, ClipboardDialogDecidesHeaderAndSeparator)
{
    host.kind = TDataHostKind::Table;
    // The first field has no comment, so a header made of comments must fall back to the name a.
    host.comments = {QString(), u"コメントB"_s};
    const QJsonArray columns{column(u"a"_s, u"int"_s), column(u"b"_s, u"int"_s)};
    TfraData& f = open(columns, QJsonArray{QJsonArray{1, 2}});
    Option.PasteDialog = true;
    // Ticks the boxes as given, then presses the button.
    const auto answerDialog = [this](bool header, bool comma, int button) {
        // Armed before the click like answerBox. Where both are used, this one comes first,
        // because the question appears before the closing message.
        whenModal<TqvMsgDialog>([=, this](TqvMsgDialog& box) {
            boxes << box.message();
            box.checkBoxes()[0]->setChecked(header);
            box.checkBoxes()[1]->setChecked(comma);
            box.button(button)->click();
        });
    };
    struct Case {
        const char* why;
        TTitleMode title;
        bool header;
        bool comma;
        QString text;
    };
    // The header box decides whether there is a header, whatever the option says, and the option
    // only picks names or comments. With tmNone and the box ticked, names are used.
    const Case cases[] = {
        {"header box cleared", tmColumnName, false, false, u"1\t2\r\n"_s},
        {"no-title option with the box ticked gives names", tmNone, true, false, u"a\tb\r\n1\t2\r\n"_s},
        {"comments, a missing one replaced by the name", tmComment, true, false, u"a\tコメントB\r\n1\t2\r\n"_s},
        {"comma", tmColumnName, true, true, u"a,b\r\n1,2\r\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Set again for each case, so a choice stored by the previous dialog cannot decide this
        // one.
        Option.PasteTitle = c.title;
        answerDialog(c.header, c.comma, IDYES);
        answerBox();
        f.btnCopyClick();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);
    }
    EXPECT_EQ(Option.PasteColumn, 1) << "the last choice is the next default";
    EXPECT_EQ(boxes.constFirst(), u"結果をクリップボードにコピーしますか？"_s);

    // A known text, so that an unwanted copy after No would be seen.
    QGuiApplication::clipboard()->setText(u"before"_s);
    // The comma box is cleared while the option is 1, so storing the boxes in spite of No would
    // turn it to 0. No closing box is armed, since nothing is copied.
    answerDialog(true, false, IDNO);
    f.btnCopyClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"before"_s);
    EXPECT_EQ(Option.PasteColumn, 1) << "No keeps the boxes' states out of the options";
}

} // namespace rdata_export_test
