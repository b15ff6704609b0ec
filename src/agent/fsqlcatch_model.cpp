#include "agent/fsqlcatch_model.h"

#include "agent/fsqlcatch_sql.h"

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Where each list column lives in a row: a shared text, a number, or a text of its own.
enum class Slot { Shared, Number, Text, Start, End, Binary };
struct Place {
    Slot slot;
    int index;
};
constexpr Place kPlaces[kTraceListColumns] = {
    {Slot::Shared, 0}, {Slot::Text, 0},   {Slot::Shared, 1}, {Slot::Shared, 2}, {Slot::Shared, 3}, {Slot::Number, 0},
    {Slot::Number, 1}, {Slot::Number, 2}, {Slot::Number, 3}, {Slot::Number, 4}, {Slot::Number, 5}, {Slot::Shared, 4},
    {Slot::Shared, 5}, {Slot::Start, 0},  {Slot::End, 0},    {Slot::Binary, 0},
};

} // namespace

TraceEventModel::TraceEventModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_texts << QString();
    m_textIds.insert(QString(), 0);
}

void TraceEventModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_texts = QStringList{QString()};
    m_textIds.clear();
    m_textIds.insert(QString(), 0);
    endResetModel();
}

quint32 TraceEventModel::intern(const QString& text)
{
    const auto found = m_textIds.constFind(text);
    if (found != m_textIds.constEnd())
        return *found;
    const auto id = quint32(m_texts.size());
    m_texts << text;
    m_textIds.insert(text, id);
    return id;
}

TraceEventModel::Row TraceEventModel::makeRow(const QStringList& cells)
{
    Row row;
    for (int c = 0; c < kTraceListColumns; ++c) {
        const QString& cell = cells.at(c);
        const Place place = kPlaces[c];
        switch (place.slot) {
        case Slot::Shared:
            row.shared[size_t(place.index)] = intern(cell);
            break;
        case Slot::Number: {
            bool ok = false;
            const qint64 v = cell.toLongLong(&ok);
            row.number[size_t(place.index)] = ok ? v : 0;
            if (!ok)
                row.noNumber |= quint8(1u << place.index);
            break;
        }
        case Slot::Text:
            row.text = cell;
            break;
        case Slot::Start:
            row.start = cell;
            break;
        case Slot::End:
            row.end = cell;
            break;
        case Slot::Binary:
            row.binary = cell;
            break;
        }
    }
    return row;
}

void TraceEventModel::appendRows(const std::vector<QStringList>& rows)
{
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (const QStringList& cells : rows)
        m_rows.push_back(makeRow(cells));
    endInsertRows();
}

bool TraceEventModel::isNumericColumn(int column)
{
    return column >= 0 && column < kTraceListColumns && kPlaces[column].slot == Slot::Number;
}

QString TraceEventModel::cellText(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_rows.size() || column < 0 || column >= kTraceListColumns)
        return {};
    const Row& r = m_rows[size_t(row)];
    const Place place = kPlaces[column];
    switch (place.slot) {
    case Slot::Shared:
        return m_texts.at(r.shared[size_t(place.index)]);
    case Slot::Number:
        return r.noNumber & (1u << place.index) ? QString() : QString::number(r.number[size_t(place.index)]);
    case Slot::Text:
        return r.text;
    case Slot::Start:
        return r.start;
    case Slot::End:
        return r.end;
    case Slot::Binary:
        return r.binary;
    }
    return {};
}

int TraceEventModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TraceEventModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kTraceListColumns;
}

QVariant TraceEventModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole)
        return isNumericColumn(index.column()) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant TraceEventModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kTraceListColumns)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromUtf16(traceListColumns()[size_t(section)].caption);
    if (role == Qt::TextAlignmentRole)
        return isNumericColumn(section) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void TraceEventModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= kTraceListColumns || m_rows.empty())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> perm(m_rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    const Place place = kPlaces[column];
    const bool descending = order == Qt::DescendingOrder;
    if (place.slot == Slot::Number) {
        const size_t n = size_t(place.index);
        const auto key = [&](int i) {
            const Row& r = m_rows[size_t(i)];
            // An empty figure sorts before every number.
            return std::pair<bool, qint64>(!(r.noNumber & (1u << n)), r.number[n]);
        };
        std::stable_sort(perm.begin(), perm.end(),
                         [&](int a, int b) { return descending ? key(b) < key(a) : key(a) < key(b); });
    } else {
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const int c = QString::compare(cellText(a, column), cellText(b, column));
            return descending ? c > 0 : c < 0;
        });
    }
    std::vector<Row> sorted;
    sorted.reserve(m_rows.size());
    std::vector<int> newRow(m_rows.size());
    for (size_t k = 0; k < perm.size(); ++k) {
        sorted.push_back(std::move(m_rows[size_t(perm[k])]));
        newRow[size_t(perm[k])] = int(k);
    }
    m_rows = std::move(sorted);
    // The selection and the current row follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& ix : before)
        after << index(newRow[size_t(ix.row())], ix.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
