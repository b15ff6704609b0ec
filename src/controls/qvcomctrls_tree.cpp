/*
 * A tree widget whose nodes keep the text of column 0 in the base item and that of the further
 * columns in their own string list, which data() serves to the view. The setters on that list
 * therefore have to report each change themselves. The delegate installed by the constructor
 * paints the cells: it takes its alignment from what setHeaderSections stored and offers each
 * node's cells past column 0 to the owner's drawing hook first. The name and data searches share
 * one depth-first walk.
 */
#include "controls/qvcomctrls.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Gives sub-item cells their section's alignment and lets the owner draw them.
class TreeSubItemDelegate final : public QStyledItemDelegate {
public:
    explicit TreeSubItemDelegate(TqvTreeView* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& ix) const override
    {
        if (ix.column() > 0 && m_tree->customDrawSubItem()) {
            if (TqvTreeNode* n = m_tree->node(m_tree->itemFromIndex(ix))) {
                QStyleOptionViewItem cell = option;
                // Fills in the cell's text and alignment before the hook sees it. The hook works
                // on a copy, so the default painting below still starts from the untouched option.
                initStyleOption(&cell, ix);
                // A hook that leaves this true gets the default painting on top of whatever it
                // drew.
                bool defaultDraw = true;
                m_tree->customDrawSubItem()(m_tree, n, ix.column() - 1, painter, cell, defaultDraw);
                if (!defaultDraw)
                    return;
            }
        }
        QStyledItemDelegate::paint(painter, option, ix);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& ix) const override
    {
        QStyledItemDelegate::initStyleOption(option, ix);
        if (ix.column() > 0)
            option->displayAlignment = m_tree->sectionAlignment(ix.column()) | Qt::AlignVCenter;
    }

private:
    TqvTreeView* m_tree;
};

bool sameName(const QString& a, const QString& b)
{
    // Comparing lengths first spares the upper-cased copies for most mismatches.
    return a.size() == b.size() && upperAscii(a) == upperAscii(b);
}

// Depth first over the children of `parent`: a child's subtree is searched before the
// next child when `recurse` is set.
template <typename Match>
TqvTreeNode* findChild(const QTreeWidgetItem* parent, bool recurse, const Match& match)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        auto* child = dynamic_cast<TqvTreeNode*>(parent->child(i));
        // An item of another type is skipped together with its whole subtree.
        if (!child)
            continue;
        if (match(*child))
            return child;
        if (recurse && child->childCount() > 0) {
            if (TqvTreeNode* found = findChild(child, true, match))
                return found;
        }
    }
    return nullptr;
}

TqvTreeNode* findName(const QTreeWidgetItem* parent, const QString& s, bool recurse)
{
    return findChild(parent, recurse, [&](const TqvTreeNode& n) { return sameName(n.text(0), s); });
}

} // namespace

TqvTreeNode::TqvTreeNode(const QString& text) : QTreeWidgetItem(QTreeWidgetItem::UserType)
{
    setText(0, text);
}

void TqvTreeNode::setSubItems(const QStringList& items)
{
    m_subItems = items;
    emitDataChanged();
}

void TqvTreeNode::setSubItem(int index, const QString& text)
{
    if (index < 0)
        return;
    // Fills the gap with empty texts: with one sub-item present, index 3 grows the list to four,
    // leaving 1 and 2 empty.
    while (m_subItems.size() <= index)
        m_subItems.append(QString());
    m_subItems[index] = text;
    emitDataChanged();
}

void TqvTreeNode::addSubItem(const QString& text)
{
    m_subItems.append(text);
    emitDataChanged();
}

void TqvTreeNode::setImageIndex(int index)
{
    m_imageIndex = index;
    emitDataChanged();
}

TqvTreeNode* TqvTreeNode::child(int index) const
{
    // Null both for an index out of range and for a child of another type.
    return dynamic_cast<TqvTreeNode*>(QTreeWidgetItem::child(index));
}

TqvTreeNode* TqvTreeNode::FindName(const QString& s, bool recurse) const
{
    return findName(this, s, recurse);
}

TqvTreeNode* TqvTreeNode::FindData(const QVariant& p, bool recurse) const
{
    return findChild(this, recurse, [&](const TqvTreeNode& n) { return n.Data == p; });
}

QVariant TqvTreeNode::data(int column, int role) const
{
    // Column 1 reads sub-item 0, and a column past the end of the list reads as empty. Text put
    // into these columns with setText() is not shown.
    if (column > 0 && (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole))
        return m_subItems.value(column - 1);
    if (column == 0 && role == Qt::DecorationRole && m_imageIndex >= 0) {
        // A node not yet in a tree has no image list to draw from and falls through to the base
        // item.
        if (auto* tree = qobject_cast<TqvTreeView*>(treeWidget()))
            return tree->image(m_imageIndex);
    }
    return QTreeWidgetItem::data(column, role);
}

TqvTreeView::TqvTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setItemDelegate(new TreeSubItemDelegate(this));
    setHeaderHidden(true);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(false);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TqvTreeView::OnScroll);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TqvTreeView::OnScroll);
}

void TqvTreeView::setHeaderSections(const QList<TqvListColumn>& sections)
{
    m_alignments.clear();
    QStringList captions;
    for (const TqvListColumn& s : sections) {
        captions.append(s.caption);
        m_alignments.append(s.alignment);
    }
    // Also drops columns left from a longer earlier set, which setHeaderLabels() alone would keep.
    setColumnCount(int(sections.size()));
    setHeaderLabels(captions);
    for (int i = 0; i < sections.size(); ++i) {
        setColumnWidth(i, sections[i].width);
        headerItem()->setTextAlignment(i, sections[i].alignment | Qt::AlignVCenter);
    }
    setHeaderHidden(sections.isEmpty());
    viewport()->update();
}

Qt::Alignment TqvTreeView::sectionAlignment(int section) const
{
    return m_alignments.value(section, Qt::AlignLeft);
}

TqvTreeNode* TqvTreeView::addNode(QTreeWidgetItem* parent, const QString& text)
{
    // The parent item or the tree takes ownership, so callers must not delete a node while it is
    // attached.
    auto* n = new TqvTreeNode(text);
    if (parent)
        parent->addChild(n);
    else
        addTopLevelItem(n);
    return n;
}

TqvTreeNode* TqvTreeView::selectedNode() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    return items.isEmpty() ? node(currentItem()) : node(items.first());
}

TqvTreeNode* TqvTreeView::FindName(const QString& s, bool recurse) const
{
    // Top-level nodes are children of the invisible root, so without recurse only they are tested.
    return findName(invisibleRootItem(), s, recurse);
}
