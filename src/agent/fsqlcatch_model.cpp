/*
 * Holds captured events as compact rows and serves them to a table view. appendRecords takes raw
 * query records and appendRows takes texts as already shown; both turn cells into ids, numbers and
 * time values, which cellText turns back into text on demand. Rows stay where they were stored:
 * m_order maps a shown position to a stored row, and sort rearranges that map alone. Ids are
 * positions in m_texts and m_binaries, which only grow until clear empties everything together.
 */
#include "agent/fsqlcatch_model.h"

#include "agent/fsqlcatch_sql.h"
#include "core/qvsub_format.h"
#include "platform/db/dbtypes.h"

#include <QDate>

#include <algorithm>
#include <limits>
#include <numeric>

using namespace Qt::StringLiterals;

namespace {

// Where each list column lives in a row.
enum class Slot { Shared, Number, Text, Time, Binary };
// The index counts within one kind of storage: {Number, 2} is the third number of a row.
struct Place {
    Slot slot;
    int index;
};
// One entry per list column. List column c shows record column c + 1, so a change here must be
// matched in the record tables below: column 5 is number 0, which is read from record column 6.
constexpr Place kPlaces[kTraceListColumns] = {
    {Slot::Shared, 0}, {Slot::Text, 0},   {Slot::Shared, 1}, {Slot::Shared, 2}, {Slot::Shared, 3}, {Slot::Number, 0},
    {Slot::Number, 1}, {Slot::Number, 2}, {Slot::Number, 3}, {Slot::Number, 4}, {Slot::Number, 5}, {Slot::Shared, 4},
    {Slot::Shared, 5}, {Slot::Time, 0},   {Slot::Time, 1},   {Slot::Binary, 0},
};

// traceReadSql's columns in the order of a row's shared texts, numbers and times.
constexpr int kSharedRecordColumns[] = {1, 3, 4, 5, 12, 13};
constexpr int kNumberRecordColumns[] = {6, 7, 8, 9, 10, 11};
constexpr int kTimeRecordColumns[] = {14, 15};
constexpr int kRecordText = 2;
constexpr int kRecordError = 12;
constexpr int kRecordBinary = 16;
// The indexes above go up to 16, so a record must have all the columns the statement reads.
static_assert(std::tuple_size_v<TraceRecord> == kTraceReadColumns);

// Lies far below the values -1 - id used for texts, so a missing time cannot be mistaken for one
// of them.
constexpr qint64 kNoTime = std::numeric_limits<qint64>::min();
constexpr qint64 kMsPerDay = 86'400'000;

// The digits of s[from, from + n) as a number; -1 when one is no digit.
int digits(QStringView s, qsizetype from, qsizetype n)
{
    // The caller has checked the length of s; nothing here guards the range.
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// A stored date-time ("yyyy-MM-dd hh:mm:ss" with up to three decimals) as milliseconds from
// the first Julian day; -1 for any other text.
qint64 storedMilliseconds(QStringView s)
{
    // Accepts 19 characters or 21 to 23. A length of 20 would be a decimal point without a digit
    // after it.
    if (s.size() < 19 || s.size() == 20 || s.size() > 23 || s[4] != u'-' || s[7] != u'-' || s[10] != u' '
        || s[13] != u':' || s[16] != u':' || (s.size() > 19 && s[19] != u'.'))
        return -1;
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    const int h = digits(s, 11, 2), mi = digits(s, 14, 2), sec = digits(s, 17, 2);
    int ms = 0;
    if (s.size() > 19) {
        ms = digits(s, 20, s.size() - 20);
        // Scales the decimals to milliseconds: ".5" is read as 5 and becomes 500, ".05" becomes
        // 50. A failed -1 stays negative and is caught by the check below.
        for (qsizetype n = s.size() - 20; n < 3; ++n)
            ms *= 10;
    }
    if (y < 0 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59 || ms < 0)
        return -1;
    // Catches days a month does not have, such as 30 February, which the digit checks let through.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return -1;
    return date.toJulianDay() * kMsPerDay + ((h * 60 + mi) * 60 + sec) * 1000 + ms;
}

} // namespace

TraceEventModel::TraceEventModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Id 0 is the empty text in both lists; intern and addBinary return it without a lookup.
    m_texts << QString();
    m_textIds.insert(QString(), 0);
    m_binaries << QString();
}

void TraceEventModel::clear()
{
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_order.clear();
    m_order.shrink_to_fit();
    m_texts = QStringList{QString()};
    m_textIds.clear();
    m_textIds.insert(QString(), 0);
    // The remembered ids point into the old m_texts; left as they were, internShared would read
    // past the end of the new list.
    m_lastShared.fill(0);
    m_binaries = QStringList{QString()};
    endResetModel();
}

// Gives equal texts one id, so values repeated over many rows are stored once. An id stays valid
// until clear.
quint32 TraceEventModel::intern(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const QString key = text.toString();
    const auto found = m_textIds.constFind(key);
    if (found != m_textIds.constEnd())
        return *found;
    const auto id = quint32(m_texts.size());
    m_texts << key;
    m_textIds.insert(key, id);
    return id;
}

quint32 TraceEventModel::internShared(int slot, QStringView text)
{
    // Neighbouring rows often repeat a value, so the last id of the same column is tried first; a
    // match saves the string copy and the hash lookup.
    quint32& last = m_lastShared[size_t(slot)];
    if (m_texts.at(last) == text)
        return last;
    last = intern(text);
    return last;
}

// Packs a time into one number: kNoTime for empty, 0 or more for milliseconds, and below 0 for a
// text kept as it is. With shown the text is already in display form and is not parsed.
qint64 TraceEventModel::timeValue(QStringView text, bool shown)
{
    if (text.isEmpty())
        return kNoTime;
    if (!shown) {
        const qint64 ms = storedMilliseconds(text);
        if (ms >= 0)
            return ms;
    }
    // Anything else is kept as the text the list shows.
    const QString display = shown ? text.toString() : displayText(FieldType::DateTime, text.toString());
    // Text id 5 becomes -6 and timeText gets it back as -1 - (-6). The extra 1 keeps id 0 apart
    // from the time value 0.
    return -1 - qint64(intern(display));
}

QString TraceEventModel::timeText(qint64 value) const
{
    if (value == kNoTime)
        return {};
    if (value < 0)
        return m_texts.at(qsizetype(-1 - value));
    const QDate date = QDate::fromJulianDay(value / kMsPerDay);
    // The rest of the day fits an int. 3'723'004 gives 1 hour, 2 minutes, 3 seconds and 4
    // milliseconds, so "01:02:03.004".
    const int ms = int(value % kMsPerDay);
    const QString stored = u"%1-%2-%3 %4:%5:%6.%7"_s.arg(date.year(), 4, 10, QChar(u'0'))
                               .arg(date.month(), 2, 10, QChar(u'0'))
                               .arg(date.day(), 2, 10, QChar(u'0'))
                               .arg(ms / 3'600'000, 2, 10, QChar(u'0'))
                               .arg(ms / 60'000 % 60, 2, 10, QChar(u'0'))
                               .arg(ms / 1000 % 60, 2, 10, QChar(u'0'))
                               .arg(ms % 1000, 3, 10, QChar(u'0'));
    return displayText(FieldType::DateTime, stored);
}

void TraceEventModel::setNumber(Row& row, int n, QStringView text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    row.number[size_t(n)] = ok ? v : 0;
    // The bit tells an empty or unreadable cell from a real 0: both store 0, but cellText shows
    // the marked one as empty and sort puts it in a group of its own. Six numbers fit the eight
    // bits.
    if (!ok)
        row.noNumber |= quint8(1u << n);
}

quint32 TraceEventModel::addBinary(QStringView text)
{
    if (text.isEmpty())
        return 0;
    // Stored without looking for an equal one, unlike the shared texts.
    m_binaries << text.toString();
    return quint32(m_binaries.size() - 1);
}

void TraceEventModel::appendRow(Row&& row)
{
    // A new row is shown last, even when the list was sorted before; its place changes with the
    // next sort.
    m_order.push_back(quint32(m_rows.size()));
    m_rows.push_back(std::move(row));
}

void TraceEventModel::appendRows(const std::vector<QStringList>& rows)
{
    // An empty block must not reach beginInsertRows, whose last row would then lie before its
    // first.
    if (rows.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.reserve(m_rows.size() + rows.size());
    for (const QStringList& cells : rows) {
        Row row;
        for (int c = 0; c < kTraceListColumns; ++c) {
            // Every row must bring a cell for each list column; at() does not allow a shorter
            // list.
            const QString& cell = cells.at(c);
            const Place place = kPlaces[c];
            switch (place.slot) {
            case Slot::Shared:
                row.shared[size_t(place.index)] = internShared(place.index, cell);
                break;
            case Slot::Number:
                setNumber(row, place.index, cell);
                break;
            case Slot::Text:
                row.text = cell;
                break;
            case Slot::Time:
                row.time[size_t(place.index)] = timeValue(cell, true);
                break;
            case Slot::Binary:
                row.binary = addBinary(cell);
                break;
            }
        }
        appendRow(std::move(row));
    }
    endInsertRows();
}

void TraceEventModel::appendRecords(const std::vector<TraceRecord>& records, bool extract)
{
    if (records.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(records.size()) - 1);
    m_rows.reserve(m_rows.size() + records.size());
    // Lives outside the loop because the record cells are views: the replacement for "0" must
    // still exist while internShared reads it.
    const QString ok = u"0 - OK"_s;
    for (const TraceRecord& record : records) {
        Row row;
        for (int s = 0; s < kShared; ++s) {
            const int col = kSharedRecordColumns[s];
            row.shared[size_t(s)] = internShared(s, col == kRecordError && record[size_t(col)] == u"0"
                                                        ? QStringView(ok)
                                                        : record[size_t(col)]);
        }
        for (int n = 0; n < kNumbers; ++n)
            setNumber(row, n, record[size_t(kNumberRecordColumns[n])]);
        for (int t = 0; t < 2; ++t)
            row.time[size_t(t)] = timeValue(record[size_t(kTimeRecordColumns[t])], false);
        row.binary = addBinary(record[kRecordBinary]);
        // Copied because the record only refers to the text. With extract the shortened statement
        // replaces the original, which is not kept.
        const QString text = record[kRecordText].toString();
        row.text = extract ? ExtractExecuteSQL(text, true) : text;
        appendRow(std::move(row));
    }
    endInsertRows();
}

bool TraceEventModel::isNumericColumn(int column)
{
    return column >= 0 && column < kTraceListColumns && kPlaces[column].slot == Slot::Number;
}

QString TraceEventModel::cellText(int row, int column) const
{
    // Any position outside the table gives an empty text, so callers need no check of their own.
    if (row < 0 || size_t(row) >= m_rows.size() || column < 0 || column >= kTraceListColumns)
        return {};
    const Row& r = rowAt(row);
    const Place place = kPlaces[column];
    switch (place.slot) {
    case Slot::Shared:
        return m_texts.at(r.shared[size_t(place.index)]);
    case Slot::Number:
        return r.noNumber & (1u << place.index) ? QString() : QString::number(r.number[size_t(place.index)]);
    case Slot::Text:
        return r.text;
    case Slot::Time:
        return timeText(r.time[size_t(place.index)]);
    case Slot::Binary:
        return m_binaries.at(r.binary);
    }
    return {};
}

int TraceEventModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent is a cell, and cells have no children.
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
    // Also covers column -1, which views use for no sorting.
    if (column < 0 || column >= kTraceListColumns || m_rows.empty())
        return;
    // Must be sent before any position changes, so that views can save what they hold by index.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Every row's key, worked out once: a group (empty before values, times before texts
    // that are no time) and a value within it; the shown position breaks ties, which keeps
    // the sort stable.
    struct Key {
        qint64 value;
        quint32 pos;
        quint32 group;
    };
    const Place place = kPlaces[column];
    const size_t n = m_rows.size();
    std::vector<Key> keys(n);
    std::vector<qint64> rank;   // a shared text's place among them all
    // Sorts all distinct texts once and numbers them, so rows compare by integer instead of by
    // string. Times need this too, for values kept as text.
    if (place.slot == Slot::Shared || place.slot == Slot::Time) {
        std::vector<quint32> ids(size_t(m_texts.size()));
        std::iota(ids.begin(), ids.end(), 0u);
        std::sort(ids.begin(), ids.end(),
                  [&](quint32 a, quint32 b) { return QString::compare(m_texts.at(a), m_texts.at(b)) < 0; });
        rank.resize(ids.size());
        for (size_t k = 0; k < ids.size(); ++k)
            rank[ids[k]] = qint64(k);
    }
    for (size_t pos = 0; pos < n; ++pos) {
        const Row& r = m_rows[m_order[pos]];
        Key& key = keys[pos];
        switch (place.slot) {
        case Slot::Shared:
            key = {rank[r.shared[size_t(place.index)]], quint32(pos), 0};
            break;
        case Slot::Number: {
            // Empty cells form group 0, so they come before a real 0 when ascending and after all
            // numbers when descending.
            const bool empty = r.noNumber & (1u << place.index);
            key = {empty ? 0 : r.number[size_t(place.index)], quint32(pos), empty ? 0u : 1u};
            break;
        }
        case Slot::Time: {
            const qint64 t = r.time[size_t(place.index)];
            key = t == kNoTime ? Key{0, quint32(pos), 0} : t >= 0 ? Key{t, quint32(pos), 1} : Key{rank[size_t(-1 - t)], quint32(pos), 2};
            break;
        }
        case Slot::Text:
        case Slot::Binary:
            // These texts are not interned, so they have no rank; the key carries just the
            // position and the comparison below fetches the text through it.
            key = {0, quint32(pos), 0};
            break;
        }
    }
    const bool descending = order == Qt::DescendingOrder;
    if (place.slot == Slot::Text || place.slot == Slot::Binary) {
        const auto text = [&](const Key& k) -> const QString& {
            // Relies on m_order still being the old order; it is replaced only after sorting.
            const Row& r = m_rows[m_order[k.pos]];
            return place.slot == Slot::Text ? r.text : m_binaries.at(r.binary);
        };
        std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
            const int c = QString::compare(text(a), text(b));
            if (c != 0)
                return descending ? c > 0 : c < 0;
            // Ties go by the old position in both directions, so descending is not simply
            // ascending reversed.
            return a.pos < b.pos;
        });
    } else {
        std::sort(keys.begin(), keys.end(), [descending](const Key& a, const Key& b) {
            if (a.group != b.group)
                return descending ? a.group > b.group : a.group < b.group;
            if (a.value != b.value)
                return descending ? a.value > b.value : a.value < b.value;
            return a.pos < b.pos;
        });
    }
    std::vector<quint32> sorted(n);
    std::vector<int> newPos(n);
    for (size_t k = 0; k < n; ++k) {
        sorted[k] = m_order[keys[k].pos];
        // Maps old positions to new ones: if the rows are to appear in the order 2, 0, 1, then
        // newPos[2] is 0, newPos[0] is 1 and newPos[1] is 2.
        newPos[keys[k].pos] = int(k);
    }
    m_order = std::move(sorted);
    // The selection and the current row follow their rows.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // The saved indexes still carry old rows, which newPos translates; the column stays the same.
    for (const QModelIndex& ix : before)
        after << index(newPos[size_t(ix.row())], ix.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
