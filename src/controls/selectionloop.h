#pragma once
// The selection walk on a list view on screen: the object list, the principal list and the
// comparison list hand their TqvListView to TqvListSelection, hold a ListLoopScope for the
// loop, and ask with confirmBatch before a batch.
#include "controls/selectionloop_model.h"
#include "core/widgets/qvsub_cancel.h"

class TqvListView;
class IStatusLine;

class TqvListSelection final : public SelectionSource {
public:
    explicit TqvListSelection(TqvListView& list) : m_list(list) {}

    [[nodiscard]] int selectedCount() const override;
    [[nodiscard]] int firstSelected() const override;
    [[nodiscard]] int nextSelected(int row) const override;
    void deselect(int row) override;
    void remove(int row) override;
    void scrollIntoView(int row) override;
    [[nodiscard]] QString caption(int row) const override;

private:
    TqvListView& m_list;
};

// For the length of a loop over a list's selection: the wait cursor and Esc (pollCancel lets
// paints through and swallows other input), the list's change handler detached, the list held
// (TqvListView::beginWalk: no refill empties it under the loop), progress in the status line.
// Every exit, exceptions included, attaches the handler again, lets the list go, gives the
// status line its default text back and restores the cursor.
class ListLoopScope {
public:
    explicit ListLoopScope(TqvListView& list);
    ~ListLoopScope();
    ListLoopScope(const ListLoopScope&) = delete;
    ListLoopScope& operator=(const ListLoopScope&) = delete;

    // "k / N [ESC]キーを押すと処理を中断します。"
    void progress(int k, int n);
    [[nodiscard]] LoopProgress progressFn() { return [this](int k, int n) { progress(k, n); }; }
    [[nodiscard]] static LoopCancelled cancelFn() { return [] { return EscPressed(); }; }

private:
    TqvListView& m_list;
    CancelScope m_cancel;
};

// Asks text with MsgDlgCheck and flags; the ignore-errors box (boxCaption, bound to ignore)
// is offered only when more than one item is selected. True when Yes was pressed.
bool confirmBatch(const QString& text, int flags, const QString& boxCaption, bool& ignore, int selectedCount);

// A batch that a failure stopped: the failure is told under whatFailed, what the batch did
// not do to the item it stopped at ("制約 dbo.CK_a を有効にできませんでした。"), and the command
// ends without a further word (SilentAbort). Nothing when the batch was not stopped.
void TellStoppedBatch(const BatchResult& result, const QString& whatFailed);

// The two captions of the ignore box.
[[nodiscard]] QString DeleteErrorBoxCaption();   // "削除時のエラーを無視する"
[[nodiscard]] QString IgnoreErrorBoxCaption();   // "エラーを無視する"
