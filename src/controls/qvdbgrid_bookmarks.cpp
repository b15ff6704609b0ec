#include "controls/qvdbgrid_bookmarks.h"

#include "controls/qvdbgrid_link.h"
#include "platform/db/dberror.h"

#include <QScopeGuard>

using namespace Qt::StringLiterals;

TBookmarkList::TBookmarkList(TGridDataLink* link, IDBGrid* grid)
    : m_link(link), m_grid(grid), m_linkActive(link && link->Active())
{
    if (m_link)
        m_follow = QObject::connect(m_link, &TGridDataLink::activeChanged, [this](bool active) { SetLinkState(active); });
}

TBookmarkList::~TBookmarkList()
{
    QObject::disconnect(m_follow);
}

DataSet* TBookmarkList::dataSet() const
{
    return m_link ? m_link->dataSet() : nullptr;
}

void TBookmarkList::changed()
{
    m_cache = Bookmark{};
    m_cacheIndex = -1;
}

bool TBookmarkList::Find(const Bookmark& item, int& index) const
{
    if (m_cacheIndex >= 0 && item == m_cache) {
        index = m_cacheIndex;
        return m_cacheFind;
    }
    const DataSet* ds = dataSet();
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = ds ? ds->compareBookmarks(m_list[size_t(mid)], item) : 0;
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid - 1;
            if (c == 0) {
                found = true;
                low = mid;
            }
        }
    }
    index = low;
    m_cache = item;
    m_cacheIndex = low;
    m_cacheFind = found;
    return found;
}

int TBookmarkList::IndexOf(const Bookmark& item) const
{
    int index = -1;
    return Find(item, index) ? index : -1;
}

Bookmark TBookmarkList::currentBookmark() const
{
    if (!m_linkActive || !dataSet())
        throw EInvalidGridOperation(u"データセットは閉じているため, この操作は実行できません"_s);
    return dataSet()->bookmark();
}

bool TBookmarkList::CurrentRowSelected() const
{
    const Bookmark b = currentBookmark();
    int index = 0;
    return !b.isNull() && Find(b, index);
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    SetSelected(currentBookmark(), value);
}

void TBookmarkList::SetSelected(const Bookmark& b, bool value)
{
    if (b.isNull() || !dataSet())
        return;
    int index = 0;
    // A walk from first to last selects in bookmark order: appending after the last entry
    // keeps select-all linear instead of a search and a sorted insert per record.
    if (value && (m_list.empty() || dataSet()->compareBookmarks(m_list.back(), b) < 0)) {
        m_list.push_back(b);
    } else {
        if (Find(b, index) == value)
            return;
        if (value)
            m_list.insert(m_list.begin() + index, b);
        else
            m_list.erase(m_list.begin() + index);
    }
    changed();
    if (m_grid)
        m_grid->InvalidateCurrentRecord();
}

void TBookmarkList::Clear()
{
    if (m_list.empty())
        return;
    m_list.clear();
    changed();
    if (m_grid)
        m_grid->InvalidateGrid();
}

void TBookmarkList::Delete()
{
    DataSet* ds = dataSet();
    if (!ds || m_list.empty())
        return;
    // All or none: a record that may not be deleted stops the walk before its first delete.
    for (const Bookmark& b : m_list)
        if (const QString why = ds->recordRefusal(b); !why.isEmpty())
            throw DbError::client(why);
    ds->disableControls();
    const auto enable = qScopeGuard([ds] { ds->enableControls(); });
    while (!m_list.empty()) {
        ds->gotoBookmark(m_list.back());
        ds->deleteRecord();
        m_list.pop_back();
        changed();
    }
}

bool TBookmarkList::Refresh()
{
    DataSet* ds = dataSet();
    if (!ds || m_list.empty())
        return false;
    bool removed = false;
    const auto repaint = qScopeGuard([&] {
        if (removed && m_grid)
            m_grid->InvalidateGrid();
    });
    ds->checkBrowseMode();
    for (size_t i = m_list.size(); i-- > 0;) {
        if (!ds->bookmarkValid(m_list[i])) {
            m_list.erase(m_list.begin() + qsizetype(i));
            changed();
            removed = true;
        }
    }
    return removed;
}

void TBookmarkList::SetLinkState(bool value)
{
    Clear();
    m_linkActive = value;
}

void TBookmarkList::SelectAll()
{
    DataSet* ds = dataSet();
    currentBookmark();   // the message while closed
    // The walk posts an edit still open: a refusal leaves the selection as it was.
    ds->checkBrowseMode();
    ds->disableControls();
    const auto enable = qScopeGuard([ds] { ds->enableControls(); });
    // Every record ends up selected, and a walk meets them in bookmark order: the list is
    // simply the walk's bookmarks.
    m_list.clear();
    changed();
    m_list.reserve(size_t(ds->recordCount()));
    for (ds->first(); !ds->eof(); ds->next())
        m_list.push_back(ds->bookmark());
    if (m_grid)
        m_grid->InvalidateGrid();
}
