// The generator's run loops over a fake statement, transaction and user: batch sizes,
// commits, Esc, the error question and its ignore box, the child-count rule and the update
// run's counting.
#include "datatools/fdatagen_build_values.h"
#include "datatools/fdatagen_run_model.h"
#include "platform/db/dberror.h"
#include "platform/db/dbscripted.h"
#include "support/qvtest.h"

#include <QJsonArray>
#include <QJsonObject>

#include <deque>
#include <map>

namespace fdatagen_run_model_test {

using namespace Qt::StringLiterals;

namespace {

// Stands in for the statement, the transaction and the user at once. A test sets the failures,
// answers and affected counts beforehand and reads the recordings afterwards. Commits and
// rollbacks go into the same list as the log lines, so their order relative to the messages can be
// checked.
class FakeRun final : public IDataGenRunIO {
public:
    // Collects the row numbers and checks that each batch is filled without gaps; prepared is the
    // next expected index and goes back to 0 in execute. Children are counted only after
    // setParentRow has been called.
    void fill(qint64 row, int index) override
    {
        rows.push_back(row);
        EXPECT_EQ(index, prepared) << "elements are filled from 0 in order";
        ++prepared;
        if (parent >= 0)
            childrenOf[parent] += 1;
    }
    // Every call is recorded before a failure is raised, so executions also contains the batches
    // that failed.
    void execute(int n) override
    {
        EXPECT_EQ(n, prepared);
        // Reset ahead of the throw, so that the batch after a failed one starts at index 0 again.
        prepared = 0;
        executions.push_back(n);
        ++executeCalls;
        // Only raises the flag; the loop notices it when it next calls cancelled(), so the
        // execution that triggers it still completes.
        if (cancelAfterExecutions == executeCalls)
            cancelNow = true;
        if (failing.count(executeCalls)) {
            // Set before the throw, because the loop asks appliedRows() while handling the error
            // to learn how much of the batch took effect.
            applied = failing[executeCalls];
            throw DbError::client(u"line one\nline two"_s);
        }
    }
    qint64 appliedRows(int) const override { return applied; }
    // Without a script each statement changes one row. With one, entry 0 belongs to the first
    // execution, so the vector needs at least as many entries as there are executions.
    qint64 affectedRows() const override { return affected.empty() ? 1 : affected[size_t(executeCalls - 1)]; }
    void setParentRow(int p) override { parent = p; }
    void setKeyRow(int k) override { key = k; }
    QString keyText(int k) const override { return u"id=%1"_s.arg(k); }
    void commit() override { log(u"<commit>"_s); }
    void rollback() override { log(u"<rollback>"_s); }
    void log(const QString& line) override { lines << line; }
    bool askContinue(const QString& text, bool& ignore) override
    {
        questions << text;
        // The binding holds a copy of the pair, so removing the front entry below does not
        // invalidate it. An empty queue means "continue, box not ticked".
        const auto [goOn, tick] = answers.empty() ? std::pair{true, false} : answers.front();
        if (!answers.empty())
            answers.pop_front();
        ignore = tick;
        return goOn;
    }
    bool cancelled() override { return cancelNow; }
    // A constant makes the elapsed text predictable: 1234 ms appears as 00:00:01.234 in the commit
    // lines.
    qint64 elapsedMs() const override { return 1234; }

    // Reduces the commit messages to the number in front of the first space. These numbers are
    // running totals, not batch sizes.
    QStringList committedLines() const
    {
        QStringList out;
        for (const QString& l : lines)
            if (l.contains(u"件のデータを確定"_s))
                out << l.section(u' ', 0, 0);
        return out;
    }

    std::vector<qint64> rows;
    std::vector<int> executions;
    std::map<int, qint64> failing;   // execution number -> rows applied before the error
    std::vector<qint64> affected;
    std::deque<std::pair<bool, bool>> answers;   // go on?, box ticked
    std::map<int, int> childrenOf;
    QStringList lines;
    QStringList questions;
    int prepared = 0;
    int executeCalls = 0;
    // The default -1 never equals a call number, so nothing is cancelled unless a test asks for
    // it.
    int cancelAfterExecutions = -1;
    bool cancelNow = false;
    qint64 applied = 0;
    // -1 means no parent has been set, and fill then leaves childrenOf alone.
    int parent = -1;
    int key = -1;
};

} // namespace

TEST(DataGenRun, BatchesAndCommitsOfTheNormalRun)
{
    FakeRun run;
    // 120 rows at commit size 50 make two full batches and a rest of 20, and the totals logged are
    // 50, 100 and 120.
    const DataGenRunResult r = DataGenRunNormal(run, 120, 50);
    EXPECT_EQ(run.executions, (std::vector<int>{50, 50, 20}));
    EXPECT_EQ(run.committedLines(), (QStringList{u"50"_s, u"100"_s, u"120"_s}));
    EXPECT_EQ(r.written, 120);
    EXPECT_EQ(run.lines.first(), u"データ生成開始"_s);
    EXPECT_EQ(run.lines.last(), u"データ作成処理が終了しました。"_s);
    EXPECT_TRUE(run.lines.contains(u"50 件のデータを確定 (実行時間：00:00:01.234)"_s));

    // With commit size 0 the rows go out one per execution, giving 120 executions of a single row.
    FakeRun single;
    (void)DataGenRunNormal(single, 120, 0);
    EXPECT_EQ(single.executions, std::vector<int>(120, 1));
    EXPECT_EQ(single.lines.count(u"<commit>"_s), 1) << "commit size 0: one commit at the end";
}

TEST(DataGenRun, EscRollsBackThePreparedRowsAndKeepsCommittedBatches)
{
    FakeRun run;
    // Esc arrives with the first batch of 50, so its commit stands and the second batch is never
    // executed.
    run.cancelAfterExecutions = 1;
    const DataGenRunResult r = DataGenRunNormal(run, 120, 50);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(run.executions, std::vector<int>{50});
    EXPECT_EQ(r.written, 50);
    // Taken from the rollback onwards, to pin the exact closing lines, blank ones included.
    const QStringList tail = run.lines.mid(run.lines.indexOf(u"<rollback>"_s));
    EXPECT_EQ(tail, (QStringList{u"<rollback>"_s, QString(), u"処理を中断しました。"_s, QString(), QString(),
                                 u"データ作成処理が終了しました。"_s}));
}

TEST(DataGenRun, TheErrorQuestionItsIgnoreBoxAndTheLastBatch)
{
    FakeRun no;
    // The second execution fails after 10 of its 50 rows, so the total is 50 + 10 = 60.
    no.failing = {{2, 10}};
    no.answers = {{false, false}};
    const DataGenRunResult stopped = DataGenRunNormal(no, 200, 50);
    EXPECT_EQ(no.executions, (std::vector<int>{50, 50})) << "No stops producing rows";
    EXPECT_EQ(stopped.written, 60) << "the rows the server applied count";
    EXPECT_EQ(no.committedLines().last(), u"60"_s) << "what was written is still committed";
    EXPECT_TRUE(no.lines.contains(u"line two"_s)) << "the message line by line";
    EXPECT_EQ(no.questions, QStringList{u"データ生成中にエラーが発生しました。\n処理を継続しますか？"_s});

    FakeRun ignoring;
    // Three of the four batches fail but just one answer is queued. Its ticked box has to cover
    // the failures of batches two and three.
    ignoring.failing = {{1, 0}, {2, 0}, {3, 0}};
    ignoring.answers = {{true, true}};
    (void)DataGenRunNormal(ignoring, 200, 50);
    EXPECT_EQ(ignoring.questions.size(), 1) << "ticked: no later question in this run";
    // Ten rows fit in a single batch, so the batch that fails is also the last one and there is
    // nothing left to continue with.
    FakeRun nextRun;
    nextRun.failing = {{1, 0}};
    (void)DataGenRunNormal(nextRun, 10, 50);
    EXPECT_TRUE(nextRun.questions.isEmpty()) << "the last batch asks nothing";
    // Sixty rows leave a second batch of 10 after the failure, which is what makes the question
    // meaningful.
    FakeRun again;
    again.failing = {{1, 0}};
    (void)DataGenRunNormal(again, 60, 50);
    EXPECT_EQ(again.questions.size(), 1) << "a new run asks again";

    FakeRun last;
    // The first two batches give 100 rows and the failing third adds 7.
    last.failing = {{3, 7}};
    EXPECT_EQ(DataGenRunNormal(last, 120, 50).written, 107) << "the failing last batch counts what it applied";
    EXPECT_TRUE(last.questions.isEmpty());
}

TEST(DataGenRun, ParentRowsGetEveryChildCountEquallyOften)
{
    // The fixed seed keeps the distribution check below repeatable.
    DataGenRandom random(5);
    FakeRun run;
    (void)DataGenRunMaster(run, 3000, 1, 3, 1000, random);
    // Turns the recording round: from children per parent to the number of parents having each
    // child count.
    std::map<int, int> counts;
    for (const auto& [parent, children] : run.childrenOf)
        ++counts[children];
    EXPECT_EQ(int(run.childrenOf.size()), 3000);
    ASSERT_EQ(counts.size(), 3u);
    // Each of the counts 1, 2 and 3 should take about a third of the 3000 parents; 0.04 leaves
    // room for chance.
    for (const auto& [children, parents] : counts)
        EXPECT_NEAR(parents / 3000.0, 1.0 / 3, 0.04) << children << " children";
    EXPECT_EQ(run.rows.front(), 0);
    // Every parent has at least one child here, so row number 0 must occur exactly once per
    // parent.
    EXPECT_EQ(std::count(run.rows.begin(), run.rows.end(), 0), 3000) << "row numbers restart per parent";

    // The lower count 5 lies above the upper count 2, and every parent then gets 2 children.
    FakeRun bounded;
    (void)DataGenRunMaster(bounded, 50, 5, 2, 1000, random);
    for (const auto& [parent, children] : bounded.childrenOf)
        EXPECT_EQ(children, 2) << "the upper count bounds the series";

    FakeRun none;
    const DataGenRunResult empty = DataGenRunMaster(none, 0, 1, 3, 50, random);
    EXPECT_EQ(empty.written, 0);
    EXPECT_TRUE(none.executions.empty());
    EXPECT_FALSE(none.lines.contains(u"<commit>"_s)) << "no rows, no commit";
}

TEST(DataGenRun, UpdatesCountTheServersRowsAndLogKeysThatMatchedNothing)
{
    FakeRun run;
    // The third update changes nothing, and keys are numbered from 0, so the key reported is id=2.
    run.affected = {1, 1, 0, 1, 1};
    const DataGenRunResult r = DataGenRunUpdate(run, 5, 2);
    EXPECT_EQ(r.written, 4);
    // Commit points follow the changed rows, not the attempts: updates one and two reach 2, the
    // third adds nothing, and updates four and five reach 4. Counting attempts would give 2, 3 and
    // 4.
    EXPECT_EQ(run.committedLines(), (QStringList{u"2"_s, u"4"_s}));
    EXPECT_TRUE(run.lines.contains(u"更新対象の行がありません: id=2"_s));
    EXPECT_EQ(run.lines.first(), u"データ更新開始"_s);
    EXPECT_EQ(run.lines.last(), u"データ更新処理が終了しました。"_s);

    // With commit size 0 the first update is still pending when the second fails. Answering No
    // ends the run but keeps that one row, with one commit at the end.
    FakeRun failing;
    failing.failing = {{2, 0}};
    failing.answers = {{false, false}};
    EXPECT_EQ(DataGenRunUpdate(failing, 5, 0).written, 1);
    EXPECT_EQ(failing.questions, QStringList{u"データ更新中にエラーが発生しました。\n処理を継続しますか？"_s});
    EXPECT_EQ(failing.lines.count(u"<commit>"_s), 1);
}

TEST(DataGenRun, ElapsedTimeGoesPastADay)
{
    EXPECT_EQ(DataGenElapsedText(1234), u"00:00:01.234"_s);
    // 61,001 ms is one minute and 1.001 seconds on top of 25 hours; the hours are not wrapped at
    // 24.
    EXPECT_EQ(DataGenElapsedText(25LL * 3'600'000 + 61'001), u"25:01:01.001"_s);
}

TEST(DataGenRun, ParentRowsKeepOnlyTheColumnsTheParentValuesTake)
{
    const auto col = [](const QString& name) { return QJsonObject{{u"name"_s, name}, {u"type"_s, u"nvarchar"_s}}; };
    // The same text serves as the script's entry and as the statement read below, so the two
    // cannot drift apart.
    const QString sql = u"use [Sales]\r\nSELECT * FROM [Sales].[dbo].[parents]"_s;
    ScriptedSession db(QJsonObject{{u"statements"_s,
                                    QJsonArray{QJsonObject{{u"sql"_s, sql},
                                                           {u"columns"_s, QJsonArray{col(u"id"_s), col(u"name"_s), col(u"note"_s)}},
                                                           {u"rows"_s, QJsonArray{QJsonArray{1, u"Tokyo"_s, u"x"_s},
                                                                                  QJsonArray{2, QJsonValue(), u"y"_s}}}}}}},
                       u"parents"_s);
    db.open();
    // The request is out of order, names "id" twice and includes a column the table lacks. The
    // result follows the table instead, and "note" is dropped because nobody asked for it.
    const DataGenParentRows parents = DataGenReadParentRows(db, sql, {u"name"_s, u"id"_s, u"missing"_s, u"id"_s});
    EXPECT_EQ(parents.columns, (QStringList{u"id"_s, u"name"_s})) << "in the table's order, each once";
    ASSERT_EQ(parents.rows.size(), 2u);
    EXPECT_EQ(parents.rows[0], (QStringList{u"1"_s, u"Tokyo"_s}));
    EXPECT_EQ(parents.rows[1], (QStringList{u"2"_s, QString()})) << "NULL as an empty text";

    // With no columns wanted the rows are empty lists, but their number is kept, since it decides
    // how many parents a run handles.
    const DataGenParentRows none = DataGenReadParentRows(db, sql, {});
    EXPECT_TRUE(none.columns.isEmpty());
    EXPECT_EQ(none.rows.size(), 2u) << "every parent row still counts";
}

} // namespace fdatagen_run_model_test
