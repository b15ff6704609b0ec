/*
 * Runs a step over the selected items of a list, either once (walkSelection) or under the batch
 * rules (runBatch). Both loops ask the source for the first selected row, call the step, and let
 * nextAfter apply the answer and find the next row. The selection itself is the record of what is
 * left to do, which is why runBatch can decide on another pass just by counting it.
 */
#include "controls/selectionloop_model.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"

int VectorSelection::selectedCount() const
{
    int n = 0;
    for (const Item& item : m_items)
        n += item.selected ? 1 : 0;
    return n;
}

int VectorSelection::firstSelected() const
{
    return nextSelected(-1);
}

int VectorSelection::nextSelected(int row) const
{
    for (int i = row + 1; i < int(m_items.size()); ++i)
        if (m_items[i].selected)
            return i;
    return -1;
}

void VectorSelection::deselect(int row)
{
    m_items.at(row).selected = false;
}

// row must be an existing index; later items move down by one index, which nextAfter allows for.
void VectorSelection::remove(int row)
{
    m_items.erase(m_items.begin() + row);
}

QStringList VectorSelection::selectedCaptions() const
{
    QStringList out;
    for (const Item& item : m_items)
        if (item.selected)
            out << item.caption;
    return out;
}

namespace {

// The item the walk takes after `row` once the step has answered.
int nextAfter(SelectionSource& source, int row, StepResult result)
{
    switch (result) {
    case StepResult::Done:
        source.deselect(row);
        return source.nextSelected(row);
    case StepResult::Keep:
        return source.nextSelected(row);
    case StepResult::Remove:
        source.remove(row);
        // The rows after it moved up into its place.
        return row == 0 ? source.firstSelected() : source.nextSelected(row - 1);
    }
    return -1;
}

} // namespace

WalkResult walkSelection(SelectionSource& source, const LoopCancelled& cancelled,
                         const LoopProgress& progress, const LoopStep& step)
{
    WalkResult result;
    const int total = source.selectedCount();
    int k = 0;
    for (int row = source.firstSelected(); row >= 0;) {
        if (cancelled && cancelled()) {
            result.cancelled = true;
            break;
        }
        if (progress)
            progress(++k, total);
        source.scrollIntoView(row);
        // When the step throws, nextAfter is not reached, and so the item stays selected.
        const StepResult answer = step(row);
        ++result.handled;
        row = nextAfter(source, row, answer);
    }
    return result;
}

BatchResult runBatch(SelectionSource& source, const BatchRules& rules, const LoopCancelled& cancelled,
                     const LoopProgress& progress, const LoopStep& step)
{
    BatchResult result;
    for (;;) {
        ++result.passes;
        // Every item still selected runs again in this pass, so only this pass's failures count.
        result.failures.clear();
        // Serves as the total for progress, as the count for countAtStart, and as the measure of
        // whether the pass changed anything.
        const int passStart = source.selectedCount();
        int k = 0;
        for (int row = source.firstSelected(); row >= 0;) {
            if (cancelled && cancelled()) {
                result.cancelled = true;
                break;
            }
            if (progress)
                progress(++k, passStart);
            source.scrollIntoView(row);
            StepResult answer;
            try {
                // SilentAbort has its own handler ahead of the general one, so that it is not
                // recorded as an item's failure.
                answer = step(row);
            } catch (const SilentAbort&) {
                throw;
            } catch (const std::exception& e) {
                result.failures.append({source.caption(row), ErrorText(e)});
                // Say three items are selected, two succeed and the third fails. The live count is
                // then 1 and the batch stops; with countAtStart it is 3, and under ignoreErrors
                // the item is skipped.
                const int selected = rules.countAtStart ? passStart : source.selectedCount();
                if (!rules.ignoreErrors || selected <= 1) {
                    result.stopped = true;
                    result.lastError = std::current_exception();
                    break;
                }
                row = source.nextSelected(row);
                continue;
            }
            ++result.done;
            row = nextAfter(source, row, answer);
        }
        result.failed = int(result.failures.size());
        if (result.stopped || result.cancelled || !rules.multiPass)
            break;
        const int left = source.selectedCount();
        // An unchanged count ends the batch, since items that fail every time would otherwise run
        // for ever. If A can go only after B, the first pass fails A and removes B, 1 of 2 is
        // left, and a second pass takes A.
        if (left == 0 || left == passStart)
            break;
    }
    return result;
}
