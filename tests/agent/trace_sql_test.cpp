// The server-side trace: its statements, stamps and paths, and the start and stop roads
// against a scripted server.
#include "agent/trace_sql.h"

#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <deque>

namespace trace_sql_test {

using namespace Qt::StringLiterals;

namespace {

// Folder of the golden files, passed to each matchesGolden call below. The build must define
// QV_TEST_DATA_DIR as a string literal, the one thing QStringLiteral accepts.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
// Month, day and hour have one digit here, so a stamp that lost its leading zeros would differ
// from 20240102093456.
const QDateTime kMoment(QDate(2024, 1, 2), QTime(9, 34, 56));

// Picks the setevent clauses out of a line in the order they stand. The pattern takes one or more
// blanks before the event number, because the lock line writes two where the capture line writes
// one. It also keeps the blank after @on, so the joined clauses can be compared with the whole
// line.
QStringList clausesOf(const QString& line)
{
    QStringList out;
    static const QRegularExpression clause(u"exec sp_trace_setevent @trace_id, +\\d+, \\d+, @on "_s);
    for (auto it = clause.globalMatch(line); it.hasNext();)
        out << it.next().captured();
    return out;
}

} // namespace

TEST(TraceStatements, CreateFilesAsGoldens)
{
    const QString stamp = traceStamp(kMoment, u"yyyy/MM/dd"_s, u"HH:mm:ss"_s);
    // The stamp is part of the file names in the create statements below, so a wrong one ends the
    // test here instead of failing each comparison after it.
    ASSERT_EQ(stamp, u"20240102093456"_s);
    const QString create = traceCreateSql(traceBaseName(u"C:\\trc\\"_s, stamp));
    // The name carries no extension, since sp_trace_create adds .trc to it. The doubled
    // backslashes are C++ escapes; the statement holds single ones.
    EXPECT_TRUE(create.contains(u", 2, N'C:\\trc\\trace20240102093456' select"_s)) << create.toStdString();
    EXPECT_TRUE(matchesGolden(create, kDir, u"trace-create"_s));
    // The apostrophe in this network folder must not end the N'...' literal early.
    EXPECT_TRUE(matchesGolden(traceCreateSql(traceBaseName(u"\\\\srv\\o'brien\\"_s, stamp)), kDir,
                              u"trace-create-quote"_s));
    EXPECT_TRUE(matchesGolden(traceCreateSql(traceBaseName(QString(), stamp)), kDir, u"trace-create-nofolder"_s));
}

TEST(TraceStatements, EventsWithAndWithoutLockLine)
{
    // Both texts use trace id 17, so the lock flag is their only difference and the capture lines
    // can be compared directly.
    const QString plain = traceEventsSql(17, false);
    const QString locks = traceEventsSql(17, true);
    EXPECT_TRUE(matchesGolden(plain, kDir, u"trace-events"_s));
    EXPECT_TRUE(matchesGolden(locks, kDir, u"trace-events-locks"_s));

    const QStringList plainLines = plain.split(u"\r\n"_s);
    // The size must be right before the lines are indexed: the capture line and "select @on", with
    // the lock line between them when locks are wanted.
    ASSERT_EQ(plainLines.size(), 2);
    EXPECT_EQ(plainLines.mid(1), QStringList{u"select @on"_s});
    const QStringList capture = clausesOf(plainLines[0]);
    // A clause written in a form the pattern does not accept drops out of the count, so the number
    // guards the clause format as well as the event list.
    ASSERT_EQ(capture.size(), 152);
    EXPECT_TRUE(plainLines[0].startsWith(u"declare @trace_id int declare @on bit       set @trace_id = 17 set @on = 1 "
                                         u"exec sp_trace_setevent @trace_id, 14, 27, @on exec"_s));
    EXPECT_EQ(capture.last(), u"exec sp_trace_setevent @trace_id, 114, 40, @on "_s);

    const QStringList lockLines = locks.split(u"\r\n"_s);
    ASSERT_EQ(lockLines.size(), 3);
    EXPECT_EQ(lockLines[0], plainLines[0]);
    const QStringList lock = clausesOf(lockLines[1]);
    ASSERT_EQ(lock.size(), 153);
    // The join equals the line only if nothing stands before, between or after the clauses. Their
    // trailing blanks count too.
    EXPECT_EQ(lock.join(QString()), lockLines[1]) << "the lock line holds nothing but its clauses";
    EXPECT_EQ(lock.first(), u"exec sp_trace_setevent @trace_id,  23, 13, @on "_s);
    EXPECT_EQ(lock.last(), u"exec sp_trace_setevent @trace_id,  189, 57, @on "_s);
}

TEST(TraceStatements, StatusStatements)
{
    // The three statements are joined only to share one golden file; startTrace and stopTrace send
    // them one by one.
    EXPECT_TRUE(matchesGolden(traceStatusSql(7, TraceStatus::Start) + u"\r\n"_s + traceStatusSql(7, TraceStatus::Stop) +
                                  u"\r\n"_s + traceStatusSql(7, TraceStatus::Close),
                              kDir, u"trace-status"_s));
}

// Each statement goes to the server as one batch, where "go" is no separator: a trailing "go"
// would be read as the last select's column name.
TEST(TraceStatements, NoStatementCarriesTheWordGo)
{
    // The word boundaries restrict the match to a separate "go", so a longer word that contains
    // those letters does not fail the test.
    static const QRegularExpression go(u"\\bgo\\b"_s, QRegularExpression::CaseInsensitiveOption);
    const QString statements[] = {
        traceCreateSql(u"C:\\trc\\trace20240102093456"_s), traceEventsSql(7, false), traceEventsSql(7, true),
        traceStatusSql(7, TraceStatus::Start), traceStatusSql(7, TraceStatus::Stop), traceStatusSql(7, TraceStatus::Close),
    };
    // Only the last 60 characters are printed, because the event statements are very long and a
    // trailing "go" would stand there.
    for (const QString& sql : statements)
        EXPECT_FALSE(go.match(sql).hasMatch()) << sql.right(60).toStdString();
}

TEST(TraceStatements, StampsOfOtherFormats)
{
    // An hour after noon tells the 12-hour clock from the 24-hour one, and minutes and seconds
    // below ten show the padding.
    const QDateTime evening(QDate(2024, 11, 22), QTime(21, 5, 6));
    struct Case {
        const char* why;
        QString date;
        QString time;
        QString stamp;
    };
    // Slashes, colons and blanks drop out of the formatted text and other characters stay. For
    // "AP", 24/11/22 and 9:05:06 PM become 241122 and 90506PM.
    const Case cases[] = {
        {"defaults", u"yyyy/MM/dd"_s, u"HH:mm:ss"_s, u"20241122210506"_s},
        {"kanji stay", u"yyyy年M月d日"_s, u"H時mm分"_s, u"2024年11月22日21時05分"_s},
        {"blanks inside go", u"yyyy MM dd"_s, u"HH mm ss"_s, u"20241122210506"_s},
        {"AP", u"yy/M/d"_s, u"h:mm:ss AP"_s, u"24112290506PM"_s},
        {"dashes and dots stay", u"yyyy-MM-dd"_s, u"HH.mm.ss"_s, u"2024-11-2221.05.06"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(traceStamp(evening, c.date, c.time), c.stamp);
    }
}

TEST(TraceStatements, FileLiteralIsUnicodeAndQuoted)
{
    // The apostrophe is doubled as SQL requires, while the backslashes pass through unchanged.
    EXPECT_EQ(traceFileLiteral(u"C:\\it's\\"_s, u"trace1_2.trc"_s), u"N'C:\\it''s\\trace1_2.trc'"_s);
    // The N prefix keeps the Japanese folder name intact whatever the server's code page, and
    // forward slashes are not converted.
    EXPECT_EQ(traceFileLiteral(u"/var/トレース/"_s, u"t.trc"_s), u"N'/var/トレース/t.trc'"_s);
}

// ---- start and stop against a scripted server ---------------------------------------------

class ScriptedTraceDialogs final : public TraceDialogs {
public:
    struct Told {
        QString text;
        Icon icon;
    };
    // Plays the user: logs the question, then takes the next prepared answer. A question with no
    // answer left fails the test and counts as No.
    bool confirm(const QString& text, const QString& checkCaption, bool& checked) override
    {
        // This must run before checked is overwritten, so that the log shows how the box stood
        // when the question came up.
        questions << text + u" / "_s + checkCaption + (checked ? u" [x]"_s : u" [ ]"_s);
        EXPECT_FALSE(answers.empty()) << "unexpected question";
        // EXPECT_FALSE does not leave the function, and calling front() on an empty deque is
        // undefined.
        if (answers.empty())
            return false;
        const auto [yes, tick] = answers.front();
        answers.pop_front();
        // The tick is handed back even with a No, which lets a test check that it has no effect
        // then.
        checked = tick;
        return yes;
    }
    void tell(const QString& text, Icon icon) override { told.push_back({text, icon}); }
    QStringList toldTexts() const
    {
        QStringList out;
        for (const Told& t : told)
            out << t.text;
        return out;
    }

    // Used from the front, one pair for each question, so the order must be that of the expected
    // questions.
    std::deque<std::pair<bool, bool>> answers;   // Yes?, box ticked
    QStringList questions;
    std::vector<Told> told;
};

// Script entry that answers the exact statement with one row. {0, 5} gives rc = 0 and id = 5,
// while {1} gives a single column. The once mark uses the entry up, so the same statement can be
// scripted again with another outcome.
QJsonObject answer(const QString& sql, const QJsonArray& row)
{
    QJsonArray columns;
    for (int i = 0; i < row.size(); ++i)
        columns.append(QJsonObject{{u"name"_s, i == 0 ? u"rc"_s : u"id"_s}, {u"type"_s, u"int"_s}});
    return QJsonObject{{u"sql"_s, sql}, {u"once"_s, true}, {u"columns"_s, columns}, {u"rows"_s, QJsonArray{row}}};
}

// Script entry that makes the statement fail with a server error. The tests look for the message
// text in what the user is told.
QJsonObject failure(const QString& sql, const QString& message)
{
    return QJsonObject{{u"sql"_s, sql},
                       {u"once"_s, true},
                       {u"error"_s, QJsonObject{{u"number"_s, 19070}, {u"message"_s, message}}}};
}

class TraceRun : public ::testing::Test {
protected:
    // Replaces the session, so the list of calls starts empty again. It leaves dialogs and state
    // alone; a test that loops over cases resets those itself. Call it before sent() or
    // expectAllUsed(), which use db.
    void serve(const QJsonArray& statements)
    {
        db = std::make_unique<ScriptedSession>(
            QJsonObject{{u"server"_s, QJsonObject{{u"version"_s, u"13.00.4001"_s}}}, {u"statements"_s, statements}},
            u"trace"_s);
    }
    QStringList sent() const
    {
        QStringList out;
        for (const ScriptedCall& c : db->calls())
            out << c.sql;
        return out;
    }
    // Finds scripted statements that were not sent; the checks on sent().size() cover the opposite
    // fault.
    void expectAllUsed() { EXPECT_EQ(db->script().unusedOnceEntries(), QStringList()); }

    const QString base = u"C:\\trc\\trace20240102093456"_s;
    // The second value makes startTrace ask first, and the false after it goes with a box that
    // starts unticked.
    const TraceStart asked{base, true, false};
    std::unique_ptr<ScriptedSession> db;
    ScriptedTraceDialogs dialogs;
    TraceState state;
};

TEST_F(TraceRun, StartSendsThreeStatementsOnceAndAgainNothing)
{
    // The id 5 from the create row must reappear in the next two statements, and the ticked box
    // must turn into the lock flag. The script is keyed by full text, so a wrong id or flag finds
    // no entry.
    serve({answer(traceCreateSql(base), {0, 5}), answer(traceEventsSql(5, true), {1}),
           answer(traceStatusSql(5, TraceStatus::Start), {0, 5})});
    dialogs.answers = {{true, true}};
    EXPECT_TRUE(startTrace(*db, state, asked, dialogs));
    EXPECT_EQ(dialogs.questions, QStringList{u"トレースを開始します。 / ロック情報を含める [ ]"_s});
    EXPECT_EQ(state.id, 5);
    EXPECT_TRUE(state.running);
    EXPECT_EQ(dialogs.toldTexts(), QStringList{u"トレースを開始しました。"_s});
    EXPECT_EQ(dialogs.told[0].icon, TraceDialogs::Icon::Information);
    expectAllUsed();

    // The only answer is used up, so a second question would fail inside confirm().
    EXPECT_TRUE(startTrace(*db, state, asked, dialogs)) << "already running";
    EXPECT_EQ(sent().size(), 3);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.told.size(), 1u);
}

TEST_F(TraceRun, AnsweringNoSendsNothingWhateverTheBox)
{
    serve({});
    // One No with the box ticked and one without.
    dialogs.answers = {{false, true}, {false, false}};
    EXPECT_FALSE(startTrace(*db, state, asked, dialogs));
    EXPECT_FALSE(startTrace(*db, state, asked, dialogs));
    EXPECT_EQ(dialogs.questions.size(), 2);
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_TRUE(dialogs.told.empty());
    EXPECT_FALSE(state.running);
}

TEST_F(TraceRun, WithoutTheQuestionNoLockEvents)
{
    serve({answer(traceCreateSql(base), {0, 2}), answer(traceEventsSql(2, false), {1}),
           answer(traceStatusSql(2, TraceStatus::Start), {0, 2})});
    EXPECT_TRUE(startTrace(*db, state, TraceStart{base, false, false}, dialogs));
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_TRUE(state.running);
    expectAllUsed();
}

TEST_F(TraceRun, ReturnCodesOfTheStartFail)
{
    struct Case {
        const char* why;
        QJsonArray statements;
        QString told;
        int sent;
    };
    // A nonzero return code is shown as it is. With code 0 but a null id, NULL is shown instead.
    // Once an id exists, a later failure also sends Close: create, events and close make 3
    // statements, and a refused start makes 4. An error from that Close is not told, so the first
    // cause stays visible.
    const Case cases[] = {
        {"create refused: nothing else is sent",
         {answer(traceCreateSql(base), {12, QJsonValue()})},
         u"トレース開始に失敗しました。\n(sp_trace_create: 12)"_s,
         1},
        {"no id",
         {answer(traceCreateSql(base), {0, QJsonValue()})},
         u"トレース開始に失敗しました。\n(sp_trace_create: NULL)"_s,
         1},
        {"start refused: the created trace is closed",
         {answer(traceCreateSql(base), {0, 4}), answer(traceEventsSql(4, false), {1}),
          answer(traceStatusSql(4, TraceStatus::Start), {13, 4}), answer(traceStatusSql(4, TraceStatus::Close), {0, 4})},
         u"トレース開始に失敗しました。\n(sp_trace_setstatus: 13)"_s,
         4},
        {"events fail after a good create: closed, the server's text told",
         {answer(traceCreateSql(base), {0, 4}), failure(traceEventsSql(4, false), u"Permission denied."_s),
          failure(traceStatusSql(4, TraceStatus::Close), u"also refused"_s)},
         u"トレース開始に失敗しました。\nPermission denied."_s,
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        serve(c.statements);
        dialogs = {};
        // Yes with the box unticked, to match the scripted traceEventsSql(4, false).
        dialogs.answers = {{true, false}};
        state = {};
        EXPECT_FALSE(startTrace(*db, state, asked, dialogs));
        EXPECT_FALSE(state.running);
        EXPECT_EQ(dialogs.toldTexts(), QStringList{c.told});
        // An empty list must not be indexed. Information stands in for it, which fails the
        // comparison with Error.
        EXPECT_EQ(dialogs.told.empty() ? TraceDialogs::Icon::Information : dialogs.told[0].icon,
                  TraceDialogs::Icon::Error);
        EXPECT_EQ(sent().size(), c.sent);
        expectAllUsed();
    }
}

TEST_F(TraceRun, StopWhileIdleSendsNothing)
{
    serve({});
    // A leftover id without the running flag still counts as idle; the flag decides.
    state.id = 3;
    EXPECT_TRUE(stopTrace(*db, state, dialogs));
    EXPECT_EQ(dialogs.toldTexts(), QStringList{u"トレースが開始されていません。"_s});
    EXPECT_TRUE(sent().isEmpty());
}

TEST_F(TraceRun, AFailedStopKeepsTheTraceRunningAndCanBeRepeated)
{
    // The same Stop text is scripted twice, first refused and then accepted. Close appears once,
    // because a failed Stop must not go on to it.
    serve({failure(traceStatusSql(6, TraceStatus::Stop), u"Connection is busy."_s),
           answer(traceStatusSql(6, TraceStatus::Stop), {0, 6}), answer(traceStatusSql(6, TraceStatus::Close), {0, 6})});
    state = {6, true};
    EXPECT_FALSE(stopTrace(*db, state, dialogs));
    EXPECT_TRUE(state.running);
    EXPECT_EQ(state.id, 6);
    ASSERT_EQ(dialogs.told.size(), 1u);
    EXPECT_EQ(dialogs.told[0].text, u"トレースの停止に失敗しました。\nConnection is busy."_s);
    EXPECT_EQ(dialogs.told[0].icon, TraceDialogs::Icon::Warning);

    EXPECT_TRUE(stopTrace(*db, state, dialogs));
    EXPECT_FALSE(state.running);
    // The first attempt's warning is still in the list, so only the last text belongs to this
    // stop.
    EXPECT_EQ(dialogs.toldTexts().last(), u"トレースを停止しました。"_s);
    EXPECT_EQ(sent().size(), 3);
    expectAllUsed();
}

TEST_F(TraceRun, StopReturnCodes)
{
    struct Case {
        const char* why;
        QJsonArray statements;
        bool stopped;
        QString told;
    };
    // Code 9 from Stop ends the matter as a success with no Close sent. Code 8 from Close is a
    // failure although Stop went through, and the state stays running so the user can try again.
    const Case cases[] = {
        {"trace gone after a server restart counts as stopped",
         {answer(traceStatusSql(6, TraceStatus::Stop), {9, 6})},
         true,
         u"トレースを停止しました。"_s},
        {"a refused close keeps it",
         {answer(traceStatusSql(6, TraceStatus::Stop), {0, 6}), answer(traceStatusSql(6, TraceStatus::Close), {8, 6})},
         false,
         u"トレースの停止に失敗しました。\n(sp_trace_setstatus: 8)"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        serve(c.statements);
        dialogs = {};
        state = {6, true};
        EXPECT_EQ(stopTrace(*db, state, dialogs), c.stopped);
        EXPECT_EQ(state.running, !c.stopped);
        EXPECT_EQ(dialogs.toldTexts(), QStringList{c.told});
        expectAllUsed();
    }
}

TEST_F(TraceRun, SilentStopSendsStopAndCloseEvenWhenBothFail)
{
    // Unlike stopTrace, the silent road goes on to Close after a failed Stop, and it clears the
    // running flag whatever the server says.
    serve({failure(traceStatusSql(8, TraceStatus::Stop), u"gone"_s),
           failure(traceStatusSql(8, TraceStatus::Close), u"gone"_s)});
    state = {8, true};
    stopTraceSilently(*db, state);
    EXPECT_FALSE(state.running);
    EXPECT_EQ(sent().size(), 2);
    expectAllUsed();

    // The cleared flag makes a repeated call harmless: the count stays at 2.
    stopTraceSilently(*db, state);
    EXPECT_EQ(sent().size(), 2) << "not running: nothing sent";
}

} // namespace trace_sql_test
