#pragma once
// The walk over the selected items of a list that every object operation shares: items in
// list order, each deselected once handled so that the next one is again the first selected
// (the open dispatcher reads an index's table from there), Esc polled and progress reported
// before each, and the batch rule of the operations (ignore errors, further passes for
// deletes). Widget-free: the list is reached through SelectionSource.
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <vector>

class SelectionSource {
public:
    virtual ~SelectionSource() = default;
    [[nodiscard]] virtual int selectedCount() const = 0;
    [[nodiscard]] virtual int firstSelected() const = 0;          // -1 when none
    [[nodiscard]] virtual int nextSelected(int row) const = 0;    // after row; -1 when none
    virtual void deselect(int row) = 0;
    virtual void remove(int row) = 0;                             // later rows move up by one
    virtual void scrollIntoView(int row) = 0;
    [[nodiscard]] virtual QString caption(int row) const = 0;
};

// A list held in memory: for tests and for callers whose items are not on screen.
class VectorSelection final : public SelectionSource {
public:
    struct Item {
        QString caption;
        bool selected = true;
    };
    VectorSelection() = default;
    explicit VectorSelection(std::vector<Item> items) : m_items(std::move(items)) {}

    [[nodiscard]] int selectedCount() const override;
    [[nodiscard]] int firstSelected() const override;
    [[nodiscard]] int nextSelected(int row) const override;
    void deselect(int row) override;
    void remove(int row) override;
    void scrollIntoView(int row) override { m_scrolledTo = row; }
    [[nodiscard]] QString caption(int row) const override { return m_items.at(row).caption; }

    [[nodiscard]] const std::vector<Item>& items() const { return m_items; }
    [[nodiscard]] QStringList selectedCaptions() const;
    [[nodiscard]] int scrolledTo() const { return m_scrolledTo; }

private:
    std::vector<Item> m_items;
    int m_scrolledTo = -1;
};

// What a step did with its item: handled (deselected before the next is taken), left
// selected, or taken out of the list.
enum class StepResult { Done, Keep, Remove };

using LoopCancelled = std::function<bool()>;
using LoopProgress = std::function<void(int k, int n)>;   // item k (from 1) of n
using LoopStep = std::function<StepResult(int row)>;      // throws on failure

struct WalkResult {
    int handled = 0;          // steps that returned
    bool cancelled = false;
};

// Walks the selected items from the first in list order. Before each item `cancelled` is
// polled and `progress` told (k, N), N being the selected count at the start. An exception
// of `step` passes through with its item still selected; items never reached keep their
// selection.
WalkResult walkSelection(SelectionSource& source, const LoopCancelled& cancelled,
                         const LoopProgress& progress, const LoopStep& step);

struct BatchRules {
    // Skip a failing item (it stays selected) while more than one item is selected.
    bool ignoreErrors = false;
    // Batch deletes: while a pass leaves items selected and changed their number, another
    // pass runs over them (an object another one depends on goes once that one is gone).
    bool multiPass = false;
    // The selection the batch began with decides instead: with more than one item selected
    // then, every failing item is skipped, the last one still selected too (index
    // maintenance, constraint switching).
    bool countAtStart = false;
};

struct BatchFailure {
    QString caption;
    QString message;   // the server's text for a server error
};

struct BatchResult {
    int done = 0;
    int failed = 0;                  // items that failed in the last pass they ran in
    QList<BatchFailure> failures;    // those items, in list order
    bool stopped = false;            // a failure ended the batch: the caller shows lastError
    bool cancelled = false;          // Esc ended it
    std::exception_ptr lastError;
    int passes = 0;
};

// walkSelection with the batch rule. A SilentAbort (the user declined inside a step) ends the
// batch and passes through like any exception the caller must see; every other exception is
// an item's failure. With `stopped` the caller shows lastError and no completion message.
BatchResult runBatch(SelectionSource& source, const BatchRules& rules, const LoopCancelled& cancelled,
                     const LoopProgress& progress, const LoopStep& step);
