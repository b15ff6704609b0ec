#include "controls/qvcomctrls.h"

#include "controls/qvstdctl.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <utility>

using namespace Qt::StringLiterals;

// The rows of a TqvListView, in display order: sorting permutes this vector. Rows read
// from a TqvListRows are kept as their positions in it instead, and made into items only
// when asked for one.
class TqvListModel final : public QAbstractTableModel {
public:
    explicit TqvListModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : count();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    [[nodiscard]] int count() const { return m_source ? int(m_sourceRow.size()) : int(m_items.size()); }
    [[nodiscard]] bool madeAll() const { return !m_source; }

    // The row's item when it has one (always without a row source); null when the row is
    // still read from the source.
    [[nodiscard]] const TqvListItem* madeItem(int row) const
    {
        if (!m_source)
            return &m_items[size_t(row)];
        const size_t at = size_t(m_sourceRow[size_t(row)]);
        return at < m_made.size() ? m_made[at].get() : nullptr;
    }

    [[nodiscard]] const TqvListItem& item(int row) const
    {
        if (row < 0 || row >= count())
            throw std::out_of_range("TqvListView::item");
        if (const TqvListItem* made = madeItem(row))
            return *made;
        if (m_made.empty())
            m_made.resize(size_t(m_source->count()));
        const int at = m_sourceRow[size_t(row)];
        m_made[size_t(at)] = std::make_unique<TqvListItem>(makeItem(at));
        return *m_made[size_t(at)];
    }

    [[nodiscard]] QString text(int row, int column) const
    {
        if (const TqvListItem* made = madeItem(row))
            return column == 0 ? made->caption : made->subItems.value(column - 1);
        return m_source->text(m_sourceRow[size_t(row)], column);
    }

    [[nodiscard]] int imageIndex(int row) const
    {
        if (const TqvListItem* made = madeItem(row))
            return made->imageIndex;
        return m_source->imageIndex(m_sourceRow[size_t(row)]);
    }

    void setSource(std::unique_ptr<TqvListRows> rows)
    {
        beginResetModel();
        m_items.clear();
        m_made.clear();
        m_source = std::move(rows);
        m_sourceRow.resize(m_source ? size_t(std::max(m_source->count(), 0)) : 0);
        std::iota(m_sourceRow.begin(), m_sourceRow.end(), 0);
        endResetModel();
    }

    // Makes every row's item and lets the source go, for the changes that work on items. The
    // rows and their texts stay what they were, so the view hears of nothing.
    void makeItems()
    {
        if (!m_source)
            return;
        std::vector<TqvListItem> items;
        items.reserve(m_sourceRow.size());
        for (const int at : m_sourceRow) {
            if (size_t(at) < m_made.size() && m_made[size_t(at)])
                items.push_back(std::move(*m_made[size_t(at)]));
            else
                items.push_back(makeItem(at));
        }
        m_source.reset();
        m_sourceRow.clear();
        m_made.clear();
        m_items = std::move(items);
    }

    void clearRows()
    {
        beginResetModel();
        m_items.clear();
        m_source.reset();
        m_sourceRow.clear();
        m_made.clear();
        endResetModel();
    }

    QVariant data(const QModelIndex& ix, int role) const override
    {
        if (!ix.isValid() || ix.row() >= count())
            return {};
        const TqvListItem* it = madeItem(ix.row());
        switch (role) {
        case Qt::DisplayRole:
            return text(ix.row(), ix.column());
        case Qt::DecorationRole:
            if (ix.column() == 0) {
                const int image = imageIndex(ix.row());
                if (image >= 0 && image < m_images.size())
                    return m_images[image];
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(m_columns.value(ix.column()).alignment | Qt::AlignVCenter);
        case Qt::ToolTipRole:
            return !it || it->toolTip.isEmpty() ? QVariant() : QVariant(it->toolTip);
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || section < 0 || section >= m_columns.size())
            return {};
        if (role == Qt::DisplayRole)
            return m_columns[section].caption;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(m_columns[section].alignment | Qt::AlignVCenter);
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& ix) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(ix);
        // Saying that no row has children spares the view a question per row at every layout.
        if (ix.isValid())
            f |= Qt::ItemNeverHasChildren;
        if (ix.isValid() && ix.column() == 0 && m_editable)
            f |= Qt::ItemIsEditable;
        if (ix.isValid() && m_dragData)
            f |= Qt::ItemIsDragEnabled;
        return f;
    }

    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        if (!m_dragData)
            return nullptr;
        QList<int> rows;
        for (const QModelIndex& ix : indexes) {
            if (ix.isValid() && !rows.contains(ix.row()))
                rows.append(ix.row());
        }
        std::sort(rows.begin(), rows.end());
        return rows.isEmpty() ? nullptr : m_dragData(rows);
    }

    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    bool setData(const QModelIndex& ix, const QVariant& value, int role) override
    {
        if (!ix.isValid() || ix.column() != 0 || role != Qt::EditRole || ix.row() >= count())
            return false;
        makeItems();
        QString caption = value.toString();
        if (m_edited)
            m_edited(ix.row(), caption);
        m_items[size_t(ix.row())].caption = caption;
        emit dataChanged(ix, ix);
        return true;
    }

    void setColumns(const QList<TqvListColumn>& columns)
    {
        beginResetModel();
        m_columns = columns;
        endResetModel();
    }

    // Reorders the rows so that row i holds what was at order[i]; selection and current
    // row follow their items.
    void permute(const std::vector<int>& order)
    {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newRow(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            newRow[size_t(order[i])] = int(i);
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& ix : from)
            to.append(index(newRow[size_t(ix.row())], ix.column()));
        changePersistentIndexList(from, to);
        if (m_source)
            permuteInPlace(m_sourceRow, order);
        else
            permuteInPlace(m_items, order);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

    // Without a row source, the items in display order.
    std::vector<TqvListItem> m_items;
    QList<TqvListColumn> m_columns;
    QList<QIcon> m_images;
    bool m_editable = false;
    std::function<void(int row, QString& caption)> m_edited;
    TqvListView::DragData m_dragData;

private:
    [[nodiscard]] TqvListItem makeItem(int at) const
    {
        TqvListItem it;
        it.caption = m_source->text(at, 0);
        if (m_columns.size() > 1) {
            it.subItems.reserve(m_columns.size() - 1);
            for (int c = 1; c < m_columns.size(); ++c)
                it.subItems.append(m_source->text(at, c));
        }
        it.imageIndex = m_source->imageIndex(at);
        return it;
    }

    // Moves each element once along its cycle of the permutation so that v[i] holds what
    // was at order[i]: no second vector of a whole catalog's items, whose fresh pages cost
    // more than the moves.
    template <class T>
    static void permuteInPlace(std::vector<T>& v, const std::vector<int>& order)
    {
        std::vector<char> placed(order.size());
        for (size_t start = 0; start < order.size(); ++start) {
            if (placed[start] || size_t(order[start]) == start)
                continue;
            T held = std::move(v[start]);
            size_t at = start;
            for (;;) {
                placed[at] = 1;
                const size_t from = size_t(order[at]);
                // The walk jumps across the whole vector: ask for the next element early.
                __builtin_prefetch(&v[size_t(order[from])]);
                if (from == start) {
                    v[at] = std::move(held);
                    break;
                }
                v[at] = std::move(v[from]);
                at = from;
            }
        }
    }

    std::unique_ptr<TqvListRows> m_source;
    std::vector<int> m_sourceRow;                              // display row -> source row
    mutable std::vector<std::unique_ptr<TqvListItem>> m_made;   // by source row, made when asked

public:
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginRemoveRows;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endRemoveRows;
    using QAbstractTableModel::endResetModel;
};

namespace {

// The comparison of two rows under one sort key. Numbers are parsed once per row before
// a sort; the comparison itself reads only what it was given.
class ListComparer {
public:
    ListComparer(const QList<TqvListColumn>& columns, int sortId, bool textOnly = false)
        : m_column(std::abs(sortId) - 1),
          m_descending(sortId < 0),
          m_numeric(!textOnly && m_column >= 0 && m_column < columns.size()
                    && (columns[m_column].alignment & Qt::AlignHorizontal_Mask) == Qt::AlignRight)
    {
        m_collator.setCaseSensitivity(Qt::CaseSensitive);
    }

    [[nodiscard]] bool numeric() const { return m_numeric; }
    [[nodiscard]] int column() const { return m_column; }

    [[nodiscard]] const QString& text(const TqvListItem& it) const
    {
        static const QString empty;
        if (m_column == 0)
            return it.caption;
        return m_column - 1 < it.subItems.size() ? it.subItems[m_column - 1] : empty;
    }

    // Thousands separators are dropped; what is still not a number sorts as 0. The texts
    // are the program's own, so they read in its number format whatever the user's locale
    // would take "." for.
    [[nodiscard]] static double number(const QString& s)
    {
        QString plain = s;
        plain.remove(u',');
        return StrToFloatDefault(plain, 0.0);
    }

    // Values closer than 0.005 are equal: the difference in hundredths, rounded half to
    // even, decides. NaN differences compare equal rather than reaching an integer cast.
    [[nodiscard]] static int compareNumbers(double a, double b)
    {
        const double hundredths = std::nearbyint((a - b) * 100.0);
        return hundredths < 0 ? -1 : (hundredths > 0 ? 1 : 0);
    }

    [[nodiscard]] int compareTexts(const QString& a, const QString& b) const
    {
        return m_collator.compare(a, b);
    }

    [[nodiscard]] int compare(const TqvListItem& i1, const TqvListItem& i2) const
    {
        const TqvListItem& a = m_descending ? i2 : i1;
        const TqvListItem& b = m_descending ? i1 : i2;
        if (m_numeric)
            return compareNumbers(number(text(a)), number(text(b)));
        return compareTexts(text(a), text(b));
    }

    [[nodiscard]] bool descending() const { return m_descending; }
    [[nodiscard]] QCollatorSortKey sortKey(const TqvListItem& it) const { return m_collator.sortKey(text(it)); }
    [[nodiscard]] QCollatorSortKey sortKey(const QString& s) const { return m_collator.sortKey(s); }

private:
    int m_column;
    bool m_descending;
    bool m_numeric;
    // Rows sort as the desktop's locale orders texts: the program's Japanese default locale
    // names days and months, and leaves the order of names as the desktop has it.
    QCollator m_collator{QLocale::system()};
};

// A stable merge sort of `order` under a three-way comparison. The numeric comparison
// tolerates near-equal values and so is not transitive, and the compare hook is the
// caller's code: std::sort may run out of range under such a comparison, while a merge only
// ever reads inside the two runs it merges, whatever the comparison answers.
// Runs already in order are found first and merged as they are: catalogs often arrive
// sorted, or in a few sorted stretches, and a re-sort in the other direction finds one
// strictly descending run, which is turned round (no two of its items are equal, so
// stability holds).
template <class Cmp>
void mergeSort(std::vector<int>& order, const Cmp& cmp)
{
    const size_t n = order.size();
    if (n < 2)
        return;
    std::vector<size_t> bounds{0};
    for (size_t i = 0; i < n;) {
        size_t j = i + 1;
        if (j < n && cmp(order[i], order[j]) > 0) {
            while (j + 1 < n && cmp(order[j], order[j + 1]) > 0)
                ++j;
            ++j;
            std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(j));
        } else {
            while (j < n && cmp(order[j - 1], order[j]) <= 0)
                ++j;
        }
        bounds.push_back(j);
        i = j;
    }
    std::vector<int> buffer(n);
    std::vector<size_t> merged;
    while (bounds.size() > 2) {
        merged.assign(1, 0);
        for (size_t r = 0; r + 1 < bounds.size(); r += 2) {
            const size_t lo = bounds[r], mid = bounds[r + 1];
            const size_t hi = r + 2 < bounds.size() ? bounds[r + 2] : mid;
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buffer[k++] = cmp(order[i], order[j]) <= 0 ? order[i++] : order[j++];
            while (i < mid)
                buffer[k++] = order[i++];
            while (j < hi)
                buffer[k++] = order[j++];
            merged.push_back(hi);
        }
        order.swap(buffer);
        bounds.swap(merged);
    }
}

} // namespace

TqvListView::TqvListView(QWidget* parent)
    : QTreeView(parent), m_model(new TqvListModel(this))
{
    setModel(m_model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TqvListView::columnClick);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_changeDetached == 0)
            emit OnChange();
    });
    m_model->m_edited = [this](int row, QString& caption) { emit OnEdited(row, caption); };
}

void TqvListView::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    m_model->m_editable = !readOnly;
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

bool TqvListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_readOnly || !index.isValid())
        return QTreeView::edit(index, trigger, event);
    const QModelIndex caption = index.siblingAtColumn(0);
    const bool starts = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    if (!isEditing() && starts) {
        bool allow = true;
        emit OnEditing(caption.row(), allow);
        if (!allow)
            return false;
    }
    return QTreeView::edit(caption, trigger, event);
}

TqvListView::~TqvListView() = default;

void TqvListView::setColumns(const QList<TqvListColumn>& columns)
{
    m_model->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i)
        setColumnWidth(i, columns[i].width);
}

const QList<TqvListColumn>& TqvListView::columns() const
{
    return m_model->m_columns;
}

void TqvListView::setImageList(const QList<QIcon>& images)
{
    m_model->m_images = images;
    viewport()->update();
}

int TqvListView::count() const
{
    return m_model->count();
}

const TqvListItem& TqvListView::item(int row) const
{
    return m_model->item(row);
}

QString TqvListView::text(int row, int column) const
{
    if (row < 0 || row >= count())
        return {};
    return m_model->text(row, column);
}

void TqvListView::setRows(std::unique_ptr<TqvListRows> rows)
{
    m_model->setSource(std::move(rows));
}

void TqvListView::setItem(int row, TqvListItem item)
{
    m_model->makeItems();
    m_model->m_items.at(size_t(row)) = std::move(item);
    m_model->rowChanged(row);
}

int TqvListView::addItem(TqvListItem item)
{
    m_model->makeItems();
    const int row = count();
    m_model->beginInsertRows({}, row, row);
    m_model->m_items.push_back(std::move(item));
    m_model->endInsertRows();
    return row;
}

void TqvListView::addItems(std::vector<TqvListItem> items)
{
    if (items.empty())
        return;
    m_model->makeItems();
    const int first = count();
    m_model->beginInsertRows({}, first, first + int(items.size()) - 1);
    m_model->m_items.insert(m_model->m_items.end(), std::make_move_iterator(items.begin()),
                            std::make_move_iterator(items.end()));
    m_model->endInsertRows();
}

void TqvListView::BeginUpdate()
{
    if (m_updateDepth++ > 0)
        return;
    // Only the list's own switch counts: updates that are off because a parent window is
    // frozen come back with the parent, and switching them off here again at EndUpdate would
    // keep the list unpainted after the parent's freeze ends.
    m_updatesWereEnabled = !testAttribute(Qt::WA_ForceUpdatesDisabled);
    setUpdatesEnabled(false);
}

void TqvListView::EndUpdate()
{
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    if (std::exchange(m_layoutDeferred, false))
        scheduleDelayedItemsLayout();
    setUpdatesEnabled(m_updatesWereEnabled);
}

void TqvListView::doItemsLayout()
{
    if (m_updateDepth > 0) {
        m_layoutDeferred = true;
        return;
    }
    QTreeView::doItemsLayout();
}

void TqvListView::removeItem(int row)
{
    if (row < 0 || row >= count())
        return;
    m_model->makeItems();
    m_model->beginRemoveRows({}, row, row);
    m_model->m_items.erase(m_model->m_items.begin() + row);
    m_model->endRemoveRows();
}

void TqvListView::clear()
{
    m_model->clearRows();
}

QList<int> TqvListView::selectedRows() const
{
    // Without whole-row selection a click selects one cell, which selectedRows() of the
    // selection model does not count: a row is selected when any of its cells is.
    QList<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.append(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int TqvListView::Selected() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

void TqvListView::setSelected(int row, bool selected)
{
    if (row < 0 || row >= count())
        return;
    selectionModel()->select(m_model->index(row, 0), (selected ? QItemSelectionModel::Select
                                                               : QItemSelectionModel::Deselect)
                                                         | QItemSelectionModel::Rows);
}

void TqvListView::endWalk()
{
    if (m_walks > 0 && --m_walks == 0)
        emit WalkEnded();
}

void TqvListView::selectOnly(int row)
{
    if (row < 0 || row >= count())
        return;
    selectionModel()->setCurrentIndex(m_model->index(row, 0), QItemSelectionModel::ClearAndSelect
                                                                  | QItemSelectionModel::Rows);
}

void TqvListView::scrollToTop(int row)
{
    if (row >= 0 && row < count())
        scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
}

int TqvListView::currentRow() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TqvListView::setSortID(int sortId)
{
    m_sortId = sortId;
    const int column = std::abs(sortId) - 1;
    if (sortId == 0 || column >= m_model->columnCount()) {
        header()->setSortIndicatorShown(false);
        return;
    }
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, sortId > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

int TqvListView::compareItems(const TqvListItem& item1, const TqvListItem& item2) const
{
    if (m_sortId == 0 || std::abs(m_sortId) > m_model->columnCount())
        return 0;
    int compare = ListComparer(m_model->m_columns, m_sortId).compare(item1, item2);
    if (m_onCompare)
        m_onCompare(item1, item2, compare);
    return compare;
}

void TqvListView::sortBy(int sortId, bool alpha)
{
    if (sortId == 0 || std::abs(sortId) > m_model->columnCount())
        return;
    const bool withHook = !alpha && m_onCompare;
    // The hook compares items, so every row needs its item.
    if (withHook)
        m_model->makeItems();
    const int rows = count();
    const ListComparer comparer(m_model->m_columns, sortId, alpha);
    // Numbers and collation keys are made once per row instead of once per comparison;
    // they order the rows exactly as compareItems() does. Rows read from a source make only
    // the text of the sort column.
    const bool fromItems = m_model->madeAll();
    const std::vector<TqvListItem>& items = m_model->m_items;
    std::vector<double> numbers;
    std::vector<QCollatorSortKey> keys;
    if (comparer.numeric()) {
        numbers.resize(size_t(rows));
        for (int i = 0; i < rows; ++i)
            numbers[size_t(i)] = ListComparer::number(fromItems ? comparer.text(items[size_t(i)])
                                                                : m_model->text(i, comparer.column()));
    } else {
        keys.reserve(size_t(rows));
        for (int i = 0; i < rows; ++i)
            keys.push_back(fromItems ? comparer.sortKey(items[size_t(i)])
                                     : comparer.sortKey(m_model->text(i, comparer.column())));
    }
    const auto cmp = [&](int a, int b) {
        const size_t x = size_t(comparer.descending() ? b : a);
        const size_t y = size_t(comparer.descending() ? a : b);
        int compare = comparer.numeric() ? ListComparer::compareNumbers(numbers[x], numbers[y])
                                         : keys[x].compare(keys[y]);
        if (withHook)
            m_onCompare(items[size_t(a)], items[size_t(b)], compare);
        return compare;
    };
    std::vector<int> order(size_t(rows), 0);
    std::iota(order.begin(), order.end(), 0);
    mergeSort(order, cmp);
    m_model->permute(order);
}

void TqvListView::setDragData(DragData dragData)
{
    m_model->m_dragData = std::move(dragData);
}

void TqvListView::Sort()
{
    sortBy(m_sortId, false);
}

void TqvListView::AlphaSort()
{
    sortBy(1, true);
}

void TqvListView::columnClick(int column)
{
    setSortID(std::abs(m_sortId) == column + 1 ? -m_sortId : column + 1);
    Sort();
    emit OnColumnClick(column);
}

void TqvListView::copy()
{
    if (isEditing())
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return;
    QStringList captions;
    captions.reserve(rows.size());
    for (int r : rows)
        captions.append(text(r, 0));
    QGuiApplication::clipboard()->setText(captions.join(u"\r\n"_s));
}

void TqvListView::selectAll()
{
    if (isEditing() || selectionMode() == QAbstractItemView::SingleSelection
        || selectionMode() == QAbstractItemView::NoSelection || count() == 0)
        return;
    selectionModel()->select(QItemSelection(m_model->index(0, 0), m_model->index(count() - 1, 0)),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TqvListView::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Copy) {
        copy();
        event->accept();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}
