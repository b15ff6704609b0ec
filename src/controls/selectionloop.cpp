/*
 * Connects the selection walk to a list view on screen and to the user. TqvListSelection answers
 * the walk's questions from the view's selection model, while ListLoopScope holds the list and the
 * status line for the length of the loop. confirmBatch asks before a batch, and TellStoppedBatch
 * reports afterwards on one that a failure ended.
 */
#include "controls/selectionloop.h"

#include "controls/qvcomctrls.h"
#include "controls/qvstatusline.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"

#include <QItemSelectionModel>

using namespace Qt::StringLiterals;

int TqvListSelection::selectedCount() const
{
    return int(m_list.selectedRows().size());
}

int TqvListSelection::firstSelected() const
{
    return nextSelected(-1);
}

int TqvListSelection::nextSelected(int row) const
{
    // From the selection's ranges rather than row by row: a loop over thousands of selected
    // tables asks this once per item.
    int next = -1;
    // The ranges come in no fixed order, so the smallest candidate wins. With ranges 8 to 9 and 2
    // to 4 and row 3, the candidates are 8 and 4, and 4 is returned.
    for (const QItemSelectionRange& range : m_list.selectionModel()->selection()) {
        if (range.bottom() <= row)
            continue;
        const int candidate = std::max(range.top(), row + 1);
        if (next < 0 || candidate < next)
            next = candidate;
    }
    return next;
}

void TqvListSelection::deselect(int row)
{
    m_list.setSelected(row, false);
}

void TqvListSelection::remove(int row)
{
    m_list.removeItem(row);
}

void TqvListSelection::scrollIntoView(int row)
{
    m_list.scrollTo(m_list.model()->index(row, 0));
}

QString TqvListSelection::caption(int row) const
{
    return m_list.item(row).caption;
}

ListLoopScope::ListLoopScope(TqvListView& list) : m_list(list)
{
    m_list.detachChange();
    m_list.beginWalk();
}

// m_cancel is destroyed after this body, so the list is attached and released before the cancel
// scope ends.
ListLoopScope::~ListLoopScope()
{
    m_list.attachChange();
    m_list.endWalk();
    if (IStatusLine* status = StatusLine())
        status->SetDefMessage();
}

void ListLoopScope::progress(int k, int n)
{
    if (IStatusLine* status = StatusLine())
        status->SetLoopMessage(k, n);
}

QString DeleteErrorBoxCaption()
{
    return u"削除時のエラーを無視する"_s;
}

QString IgnoreErrorBoxCaption()
{
    return u"エラーを無視する"_s;
}

void TellStoppedBatch(const BatchResult& result, const QString& whatFailed)
{
    // Rethrowing inside the step hands RunStep the original exception with its type intact.
    if (result.stopped && result.lastError)
        RunStep([&result] { std::rethrow_exception(result.lastError); }, whatFailed);
}

bool confirmBatch(const QString& text, int flags, const QString& boxCaption, bool& ignore, int selectedCount)
{
    TCheckList checks;
    // The box writes straight into the caller's variable. With one item or none, ignore keeps the
    // value the caller gave it.
    if (selectedCount > 1)
        checks.append({boxCaption, std::ref(ignore)});
    return MsgDlgCheck(text, flags, checks) == IDYES;
}
