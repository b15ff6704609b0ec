#pragma once
// The records selected in a data grid, kept in the dataset's bookmark order.
#include "controls/qvdbgrid_types.h"
#include "platform/db/dbdataset.h"

#include <QMetaObject>

#include <vector>

class TBookmarkList {
public:
    // Follows the link's active state by itself: every change of it clears the selection.
    TBookmarkList(TGridDataLink* link, IDBGrid* grid = nullptr);
    ~TBookmarkList();
    TBookmarkList(const TBookmarkList&) = delete;
    TBookmarkList& operator=(const TBookmarkList&) = delete;

    int Count() const { return int(m_list.size()); }
    Bookmark Items(int index) const { return m_list.at(size_t(index)); }
    Bookmark GetItem(int index) const { return Items(index); }

    // Binary search; index is where the bookmark is or would go.
    bool Find(const Bookmark& item, int& index) const;
    int IndexOf(const Bookmark& item) const;

    // Throw EInvalidGridOperation while the link is inactive.
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    // The same for any record; a null bookmark changes nothing.
    void SetSelected(const Bookmark& item, bool value);

    void Clear();
    // Deletes every selected record from the dataset, last to first, controls disabled. A
    // failure stops the walk and leaves the records not yet deleted selected.
    void Delete();
    // Drops the bookmarks of records that are gone; true when any was dropped.
    bool Refresh();
    void SetLinkState(bool value);

    // Selects every record, walking the dataset from first to last with controls disabled.
    void SelectAll();

private:
    DataSet* dataSet() const;
    Bookmark currentBookmark() const;
    void changed();

    TGridDataLink* m_link;
    IDBGrid* m_grid;
    std::vector<Bookmark> m_list;
    mutable Bookmark m_cache;
    mutable int m_cacheIndex = -1;
    mutable bool m_cacheFind = false;
    bool m_linkActive = false;
    QMetaObject::Connection m_follow;
};
