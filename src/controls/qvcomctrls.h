#pragma once
// The program's report list view, its column tree view and the list search of the
// history windows.
#include "core/qvsub_ascii.h"

#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// One row of a TqvListView: the caption (column 0) and the texts of the further columns.
struct TqvListItem {
    QString caption;
    QStringList subItems;
    int imageIndex = -1;   // into the view's image list; -1 shows none
    QVariant data = {};    // the caller's key of the row (an index or an object key)
    QString toolTip = {};  // shown over the whole row; empty for none
};

struct TqvListColumn {
    QString caption;
    int width = 100;
    Qt::Alignment alignment = Qt::AlignLeft;   // right-aligned columns sort as numbers
};

// Rows a TqvListView reads when it needs them instead of items made beforehand: a list of
// many thousand rows then makes only the texts it paints, sorts by or is asked for.
class TqvListRows {
public:
    virtual ~TqvListRows() = default;
    [[nodiscard]] virtual int count() const = 0;
    // Column 0 is the caption, column k > 0 the sub-item k-1; a column the rows do not have
    // reads as "".
    [[nodiscard]] virtual QString text(int row, int column) const = 0;
    [[nodiscard]] virtual int imageIndex(int row) const
    {
        Q_UNUSED(row);
        return -1;
    }
};

class QLineEdit;
class QMimeData;
class TqvListModel;

// Report-style list that sorts by the clicked column. `SortID` is 1-based: 1 is the
// caption column, k > 1 the sub-item k-2; negative sorts descending, 0 is unsorted.
class TqvListView : public QTreeView {
    Q_OBJECT
public:
    // May change `compare`; called after the list's own comparison of two items.
    using CompareHook = std::function<void(const TqvListItem& item1, const TqvListItem& item2, int& compare)>;

    explicit TqvListView(QWidget* parent = nullptr);
    ~TqvListView() override;

    void setColumns(const QList<TqvListColumn>& columns);
    [[nodiscard]] const QList<TqvListColumn>& columns() const;
    void setImageList(const QList<QIcon>& images);

    [[nodiscard]] int count() const;
    // A row read from TqvListRows is made into an item when first asked for; the reference
    // holds until the list's rows change.
    [[nodiscard]] const TqvListItem& item(int row) const;
    // The text of one cell (0: the caption) without making the row's item.
    [[nodiscard]] QString text(int row, int column) const;
    void setItem(int row, TqvListItem item);
    int addItem(TqvListItem item);                 // returns the new row
    void addItems(std::vector<TqvListItem> items); // one insertion for a whole catalog
    // Replaces the list's rows by rows read on demand. A later change of single rows (add,
    // set, remove, rename) and a sort with a compare hook make every row's item first.
    void setRows(std::unique_ptr<TqvListRows> rows);
    void removeItem(int row);
    void clear();

    // Painting and the view's layout of its rows wait until the matching EndUpdate (pairs
    // nest). A fill that lets events through now and then to see Esc would otherwise lay
    // out every row so far at each pass. Between the two the rows' geometry is not
    // current: scroll or select after EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    void doItemsLayout() override;

    // Selection, in item order.
    [[nodiscard]] QList<int> selectedRows() const;
    [[nodiscard]] int Selected() const;            // first selected row, -1 when none
    void setSelected(int row, bool selected);
    void selectOnly(int row);                      // the only selected and the current row
    // While detached (pairs nest), selection changes emit no OnChange: a loop deselecting
    // item after item must not make the window's handler rewrite the status line each time.
    void detachChange() { ++m_changeDetached; }
    void attachChange() { m_changeDetached = m_changeDetached > 0 ? m_changeDetached - 1 : 0; }
    [[nodiscard]] bool changeDetached() const { return m_changeDetached > 0; }
    // While a loop over the selection holds the list (ListLoopScope; pairs nest), rows must
    // keep their items: its steps read them by row, also after a box or an Esc poll has let
    // timers run. An owner that would refill the list meanwhile waits for WalkEnded.
    void beginWalk() { ++m_walks; }
    void endWalk();
    [[nodiscard]] bool walked() const { return m_walks > 0; }
    void scrollToTop(int row);                     // scrolls so that `row` is the top visible row
    [[nodiscard]] int currentRow() const;

    // Captions may be renamed in place (F2, or a click on the selected item) unless read-only.
    [[nodiscard]] bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    [[nodiscard]] bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    using QTreeView::edit;

    [[nodiscard]] int SortID() const { return m_sortId; }
    void setSortID(int sortId);
    void Sort();        // by `SortID`, with the compare hook
    void AlphaSort();   // by caption as text, whatever `SortID` says
    void setOnCompare(CompareHook hook) { m_onCompare = std::move(hook); }

    // What dragging the given rows (in list order) carries; without it rows are not dragged.
    using DragData = std::function<QMimeData*(const QList<int>& rows)>;
    void setDragData(DragData dragData);

    // The comparison every sort of the list uses; 0 leaves the order of two items.
    [[nodiscard]] int compareItems(const TqvListItem& item1, const TqvListItem& item2) const;

public slots:
    void copy();
    void selectAll() override;
    void columnClick(int column);

signals:
    void OnColumnClick(int column);   // after the list has been re-sorted
    // The selection changed, unless a loop over the selection has the handler detached.
    void OnChange();
    // Connect directly: the handler may forbid the rename, or change the new caption.
    void OnEditing(int row, bool& allowEdit);
    void OnEdited(int row, QString& caption);
    // The last loop holding the list has ended (see beginWalk).
    void WalkEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    void sortBy(int sortId, bool alpha);   // alpha: caption texts only, no compare hook

    TqvListModel* m_model;
    int m_sortId = 1;
    bool m_readOnly = true;
    CompareHook m_onCompare;
    int m_updateDepth = 0;
    int m_changeDetached = 0;
    int m_walks = 0;
    bool m_updatesWereEnabled = true;
    bool m_layoutDeferred = false;
};

class TqvTreeView;

// A node of a TqvTreeView: its text is column 0, `SubItems` fill the columns 1, 2, ...
class TqvTreeNode : public QTreeWidgetItem {
public:
    explicit TqvTreeNode(const QString& text = {});

    QVariant Data;    // the caller's keys of the node; never freed by the node
    QVariant Data2;
    QVariant Data3;

    [[nodiscard]] const QStringList& SubItems() const { return m_subItems; }
    void setSubItems(const QStringList& items);
    void setSubItem(int index, const QString& text);   // grows the list as needed
    void addSubItem(const QString& text);

    [[nodiscard]] int imageIndex() const { return m_imageIndex; }
    void setImageIndex(int index);

    [[nodiscard]] TqvTreeNode* child(int index) const;
    [[nodiscard]] TqvTreeNode* FindName(const QString& s, bool recurse) const;
    [[nodiscard]] TqvTreeNode* FindData(const QVariant& p, bool recurse) const;

    [[nodiscard]] QVariant data(int column, int role) const override;

private:
    QStringList m_subItems;
    int m_imageIndex = -1;
};

// Tree whose header sections are columns: section 0 holds the node text, section i the
// node's sub-item i-1.
class TqvTreeView : public QTreeWidget {
    Q_OBJECT
public:
    // Draws a sub-item cell itself; leaving defaultDraw true draws the text as usual.
    using CustomDrawSubItem = std::function<void(TqvTreeView* sender, TqvTreeNode* node, int index,
                                                 QPainter* painter, const QStyleOptionViewItem& option,
                                                 bool& defaultDraw)>;

    explicit TqvTreeView(QWidget* parent = nullptr);

    // The header's sections: caption, width and alignment of each column.
    void setHeaderSections(const QList<TqvListColumn>& sections);
    [[nodiscard]] QHeaderView* HeaderControl() const { return header(); }
    [[nodiscard]] Qt::Alignment sectionAlignment(int section) const;

    void setImageList(const QList<QIcon>& images) { m_images = images; }
    [[nodiscard]] QIcon image(int index) const { return m_images.value(index); }

    TqvTreeNode* addNode(QTreeWidgetItem* parent, const QString& text);   // parent null: top level
    [[nodiscard]] TqvTreeNode* node(QTreeWidgetItem* item) const { return dynamic_cast<TqvTreeNode*>(item); }
    [[nodiscard]] TqvTreeNode* selectedNode() const;
    [[nodiscard]] TqvTreeNode* FindName(const QString& s, bool recurse) const;   // among the top level

    void setOnCustomDrawSubItem(CustomDrawSubItem hook) { m_customDrawSubItem = std::move(hook); }
    [[nodiscard]] const CustomDrawSubItem& customDrawSubItem() const { return m_customDrawSubItem; }

signals:
    void OnScroll();   // after either scroll bar moved, for editors floating over the tree

private:
    QList<Qt::Alignment> m_alignments;
    QList<QIcon> m_images;
    CustomDrawSubItem m_customDrawSubItem;
};

// Gives `edit` the focus and searches `list` for its text after the selected item,
// wrapping around up to and including the selected one: the first item whose caption or
// first sub-item holds the text (ASCII letters without regard to case) becomes the only
// selected item at the top of the list; when there is none the user is told so.
void FindInListView(QLineEdit* edit, TqvListView* list);
