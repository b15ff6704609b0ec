// The script runner's rules without its window: comment lines at a batch's ends, the excerpt
// of a failed batch, the order of added files, and runs of files through recording hooks.
#include "platform/db/dberror.h"
#include "platform/text/textcodec.h"
#include "sqleditor/fexecscr_model.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace fexecscr_model_test {

using namespace Qt::StringLiterals;

namespace {

// One batch before and after trimming; an empty out means that nothing is left to send.
struct TrimCase {
    const char* why;
    QStringList in;
    QStringList out;
};

TEST(ScriptBatchTrim, DropsBlankAndRemarkLinesAtBothEndsOnly)
{
    // A line is dropped if it is blank or if its first word is REM or REMARK in any case, followed
    // by a blank, a tab or the line's end. "REMARKABLE" and "remove" merely begin alike and stay.
    const TrimCase cases[] = {
        {"only remarks and blanks", {u"REM a"_s, u""_s, u"  \t"_s, u"remark"_s, u"Rem"_s}, {}},
        {"a word starting with REMARK is a statement", {u"REMARKABLE"_s, u"REM x"_s}, {u"REMARKABLE"_s}},
        {"REMOVE is a statement too", {u"remove"_s}, {u"remove"_s}},
        {"lower case with a comment goes", {u"rem x"_s, u"select 1"_s}, {u"select 1"_s}},
        {"a tab after the word counts as a blank", {u"  REM\tnote"_s, u"select 1"_s, u"REMARK\tend"_s}, {u"select 1"_s}},
        {"a remark between statements is sent",
         {u""_s, u"select 1"_s, u"rem keep"_s, u"select 2"_s, u""_s},
         {u"select 1"_s, u"rem keep"_s, u"select 2"_s}},
    };
    for (const TrimCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Trimming works in place, so each case gets its own copy to change.
        QStringList lines = c.in;
        TrimScriptBatch(lines);
        EXPECT_EQ(lines, c.out);
    }
}

TEST(ScriptBatchExcerpt, ShortensBatchesOverFourLines)
{
    const QStringList four{u"1"_s, u"2"_s, u"3"_s, u"4"_s};
    EXPECT_EQ(BatchExcerpt(four), four);
    EXPECT_EQ(BatchExcerpt(four + QStringList{u"5"_s}),
              QStringList({u"1"_s, u"2"_s, u"3"_s, u"  -- (中略) --"_s, u"5"_s}));
}

TEST(ScriptPaths, SortIgnoringCase)
{
    // "A.sql" and "a.sql" are equal when case is ignored, and here they come out in the order they
    // were given.
    EXPECT_EQ(SortScriptPaths({u"/s/b.sql"_s, u"/s/A.sql"_s, u"/s/c.sql"_s, u"/s/a.sql"_s}),
              QStringList({u"/s/A.sql"_s, u"/s/a.sql"_s, u"/s/b.sql"_s, u"/s/c.sql"_s}));
}

// Files in a temporary folder, run through hooks that record what was sent and logged; a
// statement starting with "bad" fails as the server would.
class ScriptRunTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QStringList& lines)
    {
        const QString path = dir.filePath(name);
        // Written in the encoding that run() reads with, so the texts survive the round trip.
        writeTextLines(path, lines, TextCodec::of(TextEncoding::Utf8));
        return path;
    }

    ScriptRunResult run(const QStringList& paths, bool stopOnError)
    {
        ScriptRunHooks hooks;
        hooks.execute = [this](const QString& sql) {
            // Recorded before the possible throw, so a failed batch also counts as sent.
            sent << sql;
            if (sql.startsWith(u"bad"_s))
                throw DbError(DbError::Info{207, u"42S22"_s, u"Invalid column name 'x'."_s, 1, true});
        };
        // Counts the batches sent so far, failed ones included. The default of -1 disables
        // cancelling, while 0 would cancel before the first batch.
        hooks.cancelled = [this] { return cancelAfter >= 0 && sent.size() >= cancelAfter; };
        hooks.progress = [this](int now, int count) {
            progress << QString::number(now) + u'/' + QString::number(count);
        };
        hooks.log = [this](const ScriptLogLine& line) {
            // Every line goes into log, and lines flagged as errors also go into marked, so a test
            // can check the flag apart from the text.
            log << line.text;
            if (line.errorMark)
                marked << line.text;
        };
        return RunScriptFiles(paths, TextCodec::of(TextEncoding::Utf8), stopOnError, hooks);
    }

    QTemporaryDir dir;
    QStringList sent, log, marked, progress;
    qsizetype cancelAfter = -1;
};

// Three batches, separated by "go" in either case. The middle one fails and has five lines, just
// enough for its excerpt to be shortened.
const QStringList kMiddleFails{u"select 1"_s, u"go"_s,     u"bad 1"_s, u"bad 2"_s, u"bad 3"_s,
                               u"bad 4"_s,    u"bad 5"_s,  u"GO"_s,    u"select 3"_s};

TEST_F(ScriptRunTest, FailedBatchIsLoggedWithExcerptAndTheRunGoesOn)
{
    const QString a = file(u"a.sql"_s, kMiddleFails);
    const QString b = file(u"b.sql"_s, {u"select 4"_s});
    const ScriptRunResult r = run({a, b}, false);
    // The lines of a batch are joined with CR LF and sent as one statement, without the "go" line.
    EXPECT_EQ(sent, QStringList({u"select 1"_s, u"bad 1\r\nbad 2\r\nbad 3\r\nbad 4\r\nbad 5"_s, u"select 3"_s,
                                 u"select 4"_s}));
    // Each file opens with an empty line and a heading, then each batch adds its outcome. After a
    // failure come the excerpt and the server's message.
    EXPECT_EQ(log, QStringList({u""_s, u"スクリプト実行 [ "_s + a + u" ]"_s, u"《正常終了》"_s, u"《エラー》"_s,
                                u"bad 1"_s, u"bad 2"_s, u"bad 3"_s, u"  -- (中略) --"_s, u"bad 5"_s,
                                u"Invalid column name 'x'."_s, u"《正常終了》"_s, u""_s,
                                u"スクリプト実行 [ "_s + b + u" ]"_s, u"《正常終了》"_s}));
    EXPECT_EQ(marked, QStringList({u"《エラー》"_s}));
    EXPECT_EQ(r.errors, 1);
    EXPECT_FALSE(r.interrupted);
    // One failed batch is enough to keep a file from counting as completed, even though its
    // remaining batches were sent.
    EXPECT_EQ(r.completed, std::vector<bool>({false, true}));
    EXPECT_EQ(ScriptRunEndText(r), u"スクリプトの実行を終了しました。\r\n( 1個のエラーが発生しました )"_s);
    EXPECT_EQ(progress.first(), u"1/2"_s);
    EXPECT_EQ(progress.last(), u"2/2"_s);
}

TEST_F(ScriptRunTest, StopOnErrorSendsNothingAfterTheFailure)
{
    const QString a = file(u"a.sql"_s, kMiddleFails);
    const QString b = file(u"b.sql"_s, {u"select 4"_s});
    const ScriptRunResult r = run({a, b}, true);
    // "select 1" and the failing batch; neither the rest of the first file nor the second file
    // follows.
    EXPECT_EQ(sent.size(), 2);
    EXPECT_TRUE(r.stoppedAtError);
    EXPECT_EQ(r.completed, std::vector<bool>({false, false}));
    // The closing text is the same as for a run that went on after the error; stoppedAtError is
    // what tells the two apart.
    EXPECT_EQ(ScriptRunEndText(r), u"スクリプトの実行を終了しました。\r\n( 1個のエラーが発生しました )"_s);
}

TEST_F(ScriptRunTest, RemarkOnlyBatchesSendAndLogNothingAndGoCountsRepeat)
{
    const QString a = file(u"a.sql"_s, {u"REM header"_s, u""_s, u"go"_s, u"rem x"_s, u"select 1"_s, u"go 2"_s,
                                        u"REMARK only"_s});
    const ScriptRunResult r = run({a}, false);
    // The header batch is empty after trimming and is skipped. "rem x" is cut from the second
    // batch, which "go 2" sends twice, and the closing remark sends nothing.
    EXPECT_EQ(sent, QStringList({u"select 1"_s, u"select 1"_s}));
    EXPECT_EQ(log.count(u"《正常終了》"_s), 2);
    // An empty line, the heading and two success lines; the skipped batches leave no entry.
    EXPECT_EQ(log.size(), 4);
    EXPECT_EQ(r.completed, std::vector<bool>({true}));
    EXPECT_EQ(ScriptRunEndText(r), u"スクリプトの実行を終了しました。"_s);
}

TEST_F(ScriptRunTest, EscLeavesOnlyTheFinishedFilesCompleted)
{
    const QStringList paths{file(u"1.sql"_s, {u"select 1"_s}), file(u"2.sql"_s, {u"select 2"_s}),
                            file(u"3.sql"_s, {u"select 3"_s})};
    cancelAfter = 1;   // Esc is seen before the first line of the second file
    const ScriptRunResult r = run(paths, false);
    EXPECT_EQ(sent, QStringList({u"select 1"_s}));
    // Cancelling is reported separately from errors and has its own closing text.
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.completed, std::vector<bool>({true, false, false}));
    EXPECT_EQ(ScriptRunEndText(r), u"スクリプトの実行を中断しました。"_s);
}

TEST_F(ScriptRunTest, UnreadableFileEndsTheRunNamingTheFile)
{
    // This path is just composed and no file is written there, so opening it fails.
    const QString missing = dir.filePath(u"missing.sql"_s);
    const QStringList paths{file(u"1.sql"_s, {u"select 1"_s}), missing, file(u"3.sql"_s, {u"select 3"_s})};
    const ScriptRunResult r = run(paths, false);
    EXPECT_EQ(sent, QStringList({u"select 1"_s}));
    EXPECT_TRUE(r.readError.contains(missing)) << r.readError.toStdString();
    // The file before the missing one stays completed, and the one after it is not run although
    // stopOnError is false.
    EXPECT_EQ(r.completed, std::vector<bool>({true, false, false}));
}

} // namespace

} // namespace fexecscr_model_test
