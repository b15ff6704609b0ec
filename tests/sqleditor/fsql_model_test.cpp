// The SQL window's widget-free rules: run lines, the parameter search, the bind grid and
// the texts of a run.
#include "sqleditor/fsql_model.h"
#include "support/qvtest.h"

namespace fsql_model_test {

using namespace Qt::StringLiterals;

namespace {

// A CR LF pair counts as one break, so "a\r\nb" gives two lines and not three. The line count is
// the number of breaks plus one, which is why null text still yields one empty line.
TEST(SqlRunLines, CutsAtEveryKindOfLineEnd)
{
    struct Case {
        const char* why;
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"CR LF", u"a\r\nb"_s, {u"a"_s, u"b"_s}},
        {"LF and a lone CR", u"a\nb\rc"_s, {u"a"_s, u"b"_s, u"c"_s}},
        {"a final break leaves an empty last line", u"a\r\n"_s, {u"a"_s, QString()}},
        {"empty text is one empty line", QString(), {QString()}},
        {"blank lines stay", u"a\r\n\r\nb"_s, {u"a"_s, QString(), u"b"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SqlRunLines(c.text), c.lines);
    }
}

// A stop is told as what the server did: never as a stop alone, since the statement running
// may have been finished before the server took it; the statements reported done by their
// counts; where the finished work went only where the server's answer tells it, and never as
// committed where the batch's ROLLBACK, XACT_ABORT or an error may have taken it back.
TEST(StoppedRunText, NamesTheFinishedWorkAndWhereItWent)
{
    // Stands for the server's answer about the open transaction. StoppedRunText is handed it
    // ready-made and puts it last, as every case in the table expects.
    const QString held = u"c では、開いているトランザクションはありません。"_s;
    // This piece and the ones below each end in their own line break, so the expected texts can be
    // joined by plain concatenation.
    const QString asked = u"中断を要求しました。実行中だった文は、サーバーが中断を受け付ける前に実行を終えていることがあります。\n"_s;
    // The counts {1, 0} give one line each, in the order reported; a statement that touched 0
    // records is still listed as done.
    const QString done = u"中断の前にサーバーが実行を終えた文:\n　・対象：1 レコード\n　・対象：0 レコード\n"_s;
    const QString committed = u"トランザクションは開いていないため、実行を終えた文の変更はコミットされています。\n"_s;
    const QString inTransaction = u"実行を終えた文の変更は、開いているトランザクションの中にあります。"
                                  "コミットまたはロールバックするまで確定しません。\n"_s;
    const QString byRollback = u"バッチに ROLLBACK が含まれているため、実行を終えた文の変更はロールバックされていることがあります。\n"_s;
    const QString byXactAbort = u"XACT_ABORT がオンのときは中断でトランザクションがロールバックされるため、"
                                "実行を終えた文の変更はロールバックされていることがあります。\n"_s;
    const QString byError = u"文のエラーでトランザクションが終わった (またはコミットできなくなった) ため、"
                            "実行を終えた文の変更はロールバックされていることがあります。\n"_s;
    // Holds no transaction word itself, so only what a case puts before it or sets in its flags
    // can change the sentence expected.
    const QString update = u"update a set x = 1;\nupdate b set y = 2"_s;
    // The second number tells the transaction's condition: 0 for none, 1 for open, and -1, used in
    // the last case, for one that can no longer commit.
    const ServerTransaction none{0, 0};
    const ServerTransaction open{1, 1};
    struct Case {
        const char* why;
        QList<qint64> counts;
        // In order: the batch text, whether a transaction was open before the run, whether
        // XACT_ABORT was already on for the session, whether the program's own transaction was
        // found ended, and what the server reports after the stop.
        StoppedBatch batch;
        QString told;
    };
    // At most one sentence tells where the work went. A ROLLBACK in the text wins even when a
    // transaction is open afterwards, since that one may have begun after the ROLLBACK. A
    // transaction open before and gone afterwards is put down to an error, unless a COMMIT in the
    // batch explains it; then no sentence is added.
    const Case cases[] = {
        {"none reported, committed by itself", {}, {update, false, false, false, none}, asked + committed + held},
        {"two reported, held by the open transaction", {1, 0}, {update, true, false, false, open},
         asked + done + inTransaction + held},
        {"a transaction its own COMMIT ended: nothing is claimed", {1, 0},
         {u"commit;\n"_s + update, true, false, false, none}, asked + done + held},
        {"a ROLLBACK before the stopped statement", {1, 0},
         {u"begin tran;\nupdate a set x = 1;\nrollback;\nupdate b set y = 2"_s, false, false, false, none},
         asked + done + byRollback + held},
        {"a ROLLBACK, then a new transaction the stop left open", {1, 0},
         {u"begin tran; update a set x = 1; RollBack; begin tran; update b set y = 2"_s, false, false, false, open},
         asked + done + byRollback + held},
        {"XACT_ABORT set in the batch", {1, 0},
         {u"set xact_abort on;\nbegin tran;\n"_s + update, false, false, false, none}, asked + done + byXactAbort + held},
        {"XACT_ABORT set earlier on the session", {1, 0}, {u"begin tran;\n"_s + update, false, true, false, none},
         asked + done + byXactAbort + held},
        {"the transaction open before is gone: an error ended it", {1, 0}, {update, true, false, false, none},
         asked + done + byError + held},
        {"the program's transaction was found ended", {1, 0}, {update, true, false, true, none},
         asked + done + byError + held},
        {"an error left the transaction unable to commit", {1, 0}, {update, true, false, false, {1, -1}},
         asked + done + byError + held},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(StoppedRunText(c.counts, c.batch, held), c.told);
    }
    // With a default ServerTransaction and no held text, the work is called neither committed nor
    // pending. Just the request sentence remains, and chopped(1) takes off its line break so the
    // text doesn't end in an empty line.
    EXPECT_EQ(StoppedRunText({}, StoppedBatch{update, false, false, false, ServerTransaction{}}, QString()), asked.chopped(1))
        << "a server that cannot tell";
}

// The result is true when the search for parameters goes on, the opposite of what the name
// suggests. The test is a bare prefix match that ignores case: nothing is trimmed or skipped
// first, so one blank before CREATE keeps the search on, and CREATED turns it off as well.
TEST(CreatesParams, OnlyALeadingCreateTurnsTheSearchOff)
{
    struct Case {
        const char* why;
        QString text;
        bool search;
    };
    const Case cases[] = {
        {"upper case", u"CREATE PROCEDURE p AS select :X"_s, false},
        {"lower case", u"create view v as select 1"_s, false},
        {"a blank first", u" CREATE PROCEDURE p"_s, true},
        {"a comment line first", u"-- note\r\nCREATE PROCEDURE p"_s, true},
        {"other statements", u"select :X"_s, true},
        {"a word that starts like it", u"CREATED"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CreatesParams(c.text), c.search);
    }
}

TEST(SqlRunTexts, ElapsedCompletionAndPages)
{
    EXPECT_EQ(ElapsedTimeText(0), u"処理時間(HH:MM:SS.Ms)：00:00:00.000"_s);
    // 3723004 ms is 1 × 3600000 + 2 × 60000 + 3 × 1000 + 4, so each field of the text gets a
    // different digit and a swap would show.
    EXPECT_EQ(ElapsedTimeText(3723004), u"処理時間(HH:MM:SS.Ms)：01:02:03.004"_s);
    // Hours don't roll over into days, and the two-digit width is a minimum: 100 hours prints as
    // 100.
    EXPECT_EQ(ElapsedTimeText(100 * 3600000LL), u"処理時間(HH:MM:SS.Ms)：100:00:00.000"_s);
    EXPECT_EQ(CompletionText(1), u" SQLを実行しました。\r\n(対象：1 レコード )"_s);
    // Zero and a negative count both leave out the record line, so a statement that changed
    // nothing reads the same as one without a count.
    EXPECT_EQ(CompletionText(0), u" SQLを実行しました。"_s);
    EXPECT_EQ(CompletionText(-1), u" SQLを実行しました。"_s);
    // The argument is a page index from zero. The first page has no number and the later ones show
    // index + 1, so index 1 is captioned 2.
    EXPECT_EQ(ResultPageCaption(0), u"結果"_s);
    EXPECT_EQ(ResultPageCaption(1), u"結果2"_s);
    EXPECT_EQ(ResultPageCaption(10), u"結果11"_s);
    // 5701 is the notice SQL Server sends when the database context changes. Both messages here
    // carry SQLSTATE 01000, so the state alone can't tell the server's notice from the user's
    // text.
    EXPECT_FALSE(IsUserMessage(DbMessage{5701, u"01000"_s, u"Changed database context to 'x'."_s, 0}));
    EXPECT_TRUE(IsUserMessage(DbMessage{0, u"01000"_s, u"hello"_s, 1}));
    // Empty text gets 255, while 300 characters get 301, one more than their length.
    EXPECT_EQ(BindSize(QString()), 255);
    EXPECT_EQ(BindSize(QString(300, u'x')), 301);
}

// A value survives where the same name stands at the same position. Going from A, B to A, C keeps
// "1" and empties the second row; going to B, A matches at neither position and empties both.
TEST(PlanBindGrid, KeepsValuesOnlyForUnchangedNames)
{
    struct Case {
        const char* why;
        BindRows shown;
        // A hidden grid counts as changed even when its names match, so the user sees the values
        // before they are bound; the values themselves are kept.
        bool visible;
        QStringList params;
        QStringList values;
        bool changed;
    };
    // Names and values are parallel lists: the value at an index belongs to the name at that
    // index.
    const BindRows two{{u"A"_s, u"B"_s}, {u"1"_s, u"2"_s}};
    const Case cases[] = {
        {"same names on a shown grid bind", two, true, {u"A"_s, u"B"_s}, {u"1"_s, u"2"_s}, false},
        {"a hidden grid asks first", two, false, {u"A"_s, u"B"_s}, {u"1"_s, u"2"_s}, true},
        {"a renamed one is emptied", two, true, {u"A"_s, u"C"_s}, {u"1"_s, QString()}, true},
        {"an added one comes empty", two, true, {u"A"_s, u"B"_s, u"C"_s}, {u"1"_s, u"2"_s, QString()}, true},
        {"a dropped one goes", two, true, {u"A"_s}, {u"1"_s}, true},
        {"swapped names lose both", two, true, {u"B"_s, u"A"_s}, {QString(), QString()}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const BindPlan plan = PlanBindGrid(c.shown, c.visible, c.params);
        // The planned names are the parameters of the new text in their own order, whatever the
        // grid showed before.
        EXPECT_EQ(plan.rows.names, c.params);
        EXPECT_EQ(plan.rows.values, c.values);
        EXPECT_EQ(plan.changed, c.changed);
    }
}

} // namespace

} // namespace fsql_model_test
