/*
 * Checks the loop over selected items without a window or a server. walkSelection makes one pass
 * and lets a step's error through to the caller, while runBatch collects errors, may go on past
 * them and may make further passes. A test fills a VectorSelection, passes a callable that is
 * given the row to work on, then compares the result with what is still selected. That remaining
 * selection is the main evidence: a finished item is deselected, while a failed or unreached one
 * stays selected.
 */
#include "controls/selectionloop_model.h"
#include "core/widgets/qvsub_abort.h"
#include "platform/db/dberror.h"
#include "support/qvtest.h"

#include <set>

namespace selectionloop_model_test {

using namespace Qt::StringLiterals;

namespace {

// The items start out selected; tests that need an unselected item build the item list themselves.
VectorSelection listOf(std::initializer_list<const char16_t*> captions)
{
    std::vector<VectorSelection::Item> items;
    for (const char16_t* c : captions)
        items.push_back({QString::fromUtf16(c), true});
    return VectorSelection(std::move(items));
}

[[noreturn]] void serverError(const QString& text)
{
    DbError::Info info;
    info.native = 3729;
    info.message = text;
    throw DbError(info);
}

// A step that fails for the captions in `failing` and records what it was asked to do.
struct Step {
    Step(VectorSelection& source, std::set<QString> fails) : list(source), failing(std::move(fails)) {}

    // A reference to the list the loop is changing, so a row is looked up as it stands when the
    // step is called, not as it stood at the start.
    VectorSelection& list;
    std::set<QString> failing;
    QStringList ran;
    StepResult answer = StepResult::Done;

    StepResult operator()(int row)
    {
        const QString caption = list.caption(row);
        ran << caption;
        // The failure leaves as an exception, since a StepResult has no part in reporting errors
        // here.
        if (failing.count(caption))
            serverError(caption + u" は使用中です。"_s);
        return answer;
    }
};

} // namespace

TEST(SelectionBatch, IgnoreErrorsSkipsOnlyWhileMoreThanOneItemIsSelected)
{
    struct Case {
        const char* why;
        std::vector<VectorSelection::Item> items;
        bool ignore;
        QStringList selectedAfter;
        bool stopped;
        int done;
    };
    struct RuleCase {
        const char* why;
        std::vector<VectorSelection::Item> items;
        bool countAtStart;
        bool stopped;
    };
    // Whether a failure may be skipped depends on when the selection is counted. With A and B
    // selected, A finishes first, so B is the single one left when it fails. Counted then, the
    // number is 1 and the batch ends; counted at the start it is 2 and B is skipped.
    const RuleCase lastCases[] = {
        {"B the last one still selected: ends", {{u"A"_s}, {u"B"_s}}, false, true},
        {"counted at the start: B skipped", {{u"A"_s}, {u"B"_s}}, true, false},
        {"counted at the start, B alone from the start: ends", {{u"A"_s, false}, {u"B"_s}}, true, true},
    };
    for (const RuleCase& c : lastCases) {
        SCOPED_TRACE(c.why);
        VectorSelection list(c.items);
        Step step{list, {u"B"_s}};
        const BatchResult r = runBatch(list, {.ignoreErrors = true, .countAtStart = c.countAtStart}, {}, {}, std::ref(step));
        EXPECT_EQ(r.stopped, c.stopped);
        // Skipped or ended, the failed item stays selected, so all three cases expect B.
        EXPECT_EQ(list.selectedCaptions(), QStringList{u"B"_s});
    }
    // In the first case B fails while B and C are both selected, so the batch goes on to C and two
    // items are done. Without the flag it ends at B with C still selected and one item done.
    const Case cases[] = {
        {"flag on: B skipped and kept", {{u"A"_s}, {u"B"_s}, {u"C"_s}}, true, {u"B"_s}, false, 2},
        {"flag off: the batch ends at B", {{u"A"_s}, {u"B"_s}, {u"C"_s}}, false, {u"B"_s, u"C"_s}, true, 1},
        {"flag on, B the only one selected", {{u"A"_s, false}, {u"B"_s}, {u"C"_s, false}}, true, {u"B"_s}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VectorSelection list(c.items);
        Step step{list, {u"B"_s}};
        const BatchResult r = runBatch(list, {c.ignore, false}, {}, {}, std::ref(step));
        EXPECT_EQ(list.selectedCaptions(), c.selectedAfter);
        EXPECT_EQ(r.stopped, c.stopped);
        EXPECT_EQ(r.done, c.done);
        ASSERT_EQ(r.failures.size(), 1);
        EXPECT_EQ(r.failures[0].caption, u"B"_s);
        EXPECT_EQ(r.failures[0].message, u"B は使用中です。"_s);
        // An error that was skipped is found in failures alone; lastError is set when the error
        // ended the batch.
        EXPECT_EQ(bool(r.lastError), c.stopped);
    }
}

TEST(SelectionBatch, DeletesRunFurtherPassesWhileAPassChangesTheSelection)
{
    // T fails while the view V bound to it is still there.
    VectorSelection list = listOf({u"T", u"V"});
    bool viewGone = false;
    // First pass: T fails, V succeeds and is deselected. The selection has changed, so a second
    // pass runs T again, and now it succeeds.
    const BatchResult r = runBatch(list, {true, true}, {}, {}, [&](int row) {
        if (list.caption(row) == u"T"_s && !viewGone)
            serverError(u"ビュー V が参照しています。"_s);
        viewGone = viewGone || list.caption(row) == u"V"_s;
        return StepResult::Done;
    });
    EXPECT_EQ(r.passes, 2);
    EXPECT_EQ(r.done, 2);
    // T's failure from the first pass must not survive its later success, or the user would be
    // told of an item that is in fact done.
    EXPECT_EQ(r.failed, 0);
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(list.selectedCount(), 0);
}

TEST(SelectionBatch, WhenEveryItemFailsOnePassRunsAndEachFailureIsNamed)
{
    VectorSelection list = listOf({u"T", u"V"});
    Step step{list, {u"T"_s, u"V"_s}};
    const BatchResult r = runBatch(list, {true, true}, {}, {}, std::ref(step));
    // A pass in which nothing succeeds leaves the selection as it was, so another would fail the
    // same way. Ending here is also what keeps the repetition finite.
    EXPECT_EQ(r.passes, 1);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(list.selectedCaptions(), (QStringList{u"T"_s, u"V"_s}));
    ASSERT_EQ(r.failed, 2);
    EXPECT_EQ(r.failures[0].caption, u"T"_s);
    EXPECT_EQ(r.failures[0].message, u"T は使用中です。"_s);
    EXPECT_EQ(r.failures[1].caption, u"V"_s);
}

TEST(SelectionWalk, CancelAndProgressComeBeforeEachItemAndUnreachedItemsStaySelected)
{
    VectorSelection list = listOf({u"A", u"B", u"C"});
    QStringList events;
    int polls = 0;
    Step step{list, {}};
    // The first poll lets A run, the second stops the loop before B.
    const auto cancelled = [&] { return ++polls == 2; };
    const auto progress = [&](int k, int n) { events << u"%1/%2"_s.arg(k).arg(n); };

    const WalkResult walked = walkSelection(list, cancelled, progress, std::ref(step));
    EXPECT_TRUE(walked.cancelled);
    EXPECT_EQ(walked.handled, 1);
    // There is no 2/3 entry, which shows that cancelling is asked before progress is reported.
    EXPECT_EQ(events, QStringList{u"1/3"_s});
    EXPECT_EQ(list.selectedCaptions(), (QStringList{u"B"_s, u"C"_s}));

    // The callback shares this counter. Left at 2, the next poll would count 3 and the batch would
    // never be cancelled.
    polls = 0;
    VectorSelection again = listOf({u"A", u"B", u"C"});
    Step step2{again, {}};
    const BatchResult batch = runBatch(again, {}, cancelled, {}, std::ref(step2));
    EXPECT_TRUE(batch.cancelled);
    // Cancelling and stopping on an error are separate outcomes.
    EXPECT_FALSE(batch.stopped);
    EXPECT_EQ(again.selectedCaptions(), (QStringList{u"B"_s, u"C"_s}));
}

TEST(SelectionWalk, KeepAndRemoveAnswersAndAThrowingStep)
{
    // Keep leaves the item selected, Remove takes it out of the list, and the walk still
    // reaches every item once, in list order.
    VectorSelection list = listOf({u"A", u"B", u"C", u"D"});
    QStringList ran;
    walkSelection(list, {}, {}, [&](int row) {
        const QString c = list.caption(row);
        ran << c;
        // Removing A moves B from row 1 to row 0, so the walk has to allow for the shift or it
        // would pass over B.
        return c == u"A"_s ? StepResult::Remove : c == u"C"_s ? StepResult::Keep : StepResult::Done;
    });
    EXPECT_EQ(ran, (QStringList{u"A"_s, u"B"_s, u"C"_s, u"D"_s}));
    ASSERT_EQ(list.items().size(), 3u);
    EXPECT_EQ(list.selectedCaptions(), QStringList{u"C"_s});

    // A failure leaves its item and the rest selected; a silent abort passes through a batch.
    VectorSelection failing = listOf({u"A", u"B", u"C"});
    Step step{failing, {u"B"_s}};
    // Unlike runBatch, a plain walk gives the error to its caller. A was finished before B failed,
    // so it alone is deselected.
    EXPECT_THROW(walkSelection(failing, {}, {}, std::ref(step)), DbError);
    EXPECT_EQ(failing.selectedCaptions(), (QStringList{u"B"_s, u"C"_s}));
    VectorSelection declined = listOf({u"A", u"B"});
    // Two items are selected and errors are ignored, so an ordinary error would be skipped here.
    // SilentAbort must get out all the same. The lambda states its return type because a body that
    // just throws would deduce void.
    EXPECT_THROW(runBatch(declined, {true, false}, {}, {}, [](int) -> StepResult { throw SilentAbort(); }),
                 SilentAbort);
    EXPECT_EQ(declined.selectedCount(), 2);
}

} // namespace selectionloop_model_test
