#include "controls/qvdbgrid_link.h"

#include <QTransposeProxyModel>

#include <memory>

using namespace Qt::StringLiterals;

TGridDataLink::TGridDataLink(IDBGrid* grid, QObject* parent) : QAbstractTableModel(parent), m_grid(grid) {}

TGridDataLink::~TGridDataLink()
{
    if (m_ds)
        m_ds->removeListener(m_listener);
}

void TGridDataLink::setDataSet(DataSet* ds)
{
    if (ds == m_ds)
        return;
    if (m_ds)
        m_ds->removeListener(m_listener);
    m_ds = ds;
    if (m_ds)
        m_listener = m_ds->addListener([this](DataSet::Event e, int row) { onEvent(e, row); });
    ActiveChanged();
}

int TGridDataLink::ActiveRecord() const
{
    return Active() ? m_current : -1;
}

// ---- mapping ---------------------------------------------------------------------------

bool TGridDataLink::AddMapping(const QString& fieldName)
{
    if (m_fieldCount >= kMaxMappings)
        throw EInvalidGridOperation(u"グリッドの 256 カラム数の限界を超えました"_s);
    int index = -1;
    if (m_ds) {
        // A stored column may name a field the result lacks; default columns name real ones.
        Field* f = m_sparseMap ? m_ds->findField(fieldName) : &m_ds->fieldByName(fieldName);
        if (f)
            index = f->index();
    }
    if (!m_resetting)
        beginInsertColumns({}, m_fieldCount, m_fieldCount);
    // The map is kept past FieldCount after a ClearMapping and reused.
    if (size_t(m_fieldCount) < m_fieldMap.size()) {
        m_fieldMap[size_t(m_fieldCount)] = index;
        m_names[size_t(m_fieldCount)] = fieldName;
    } else {
        m_fieldMap.push_back(index);
        m_names.push_back(fieldName);
    }
    ++m_fieldCount;
    if (!m_resetting)
        endInsertColumns();
    return true;
}

void TGridDataLink::ClearMapping()
{
    if (m_fieldCount == 0)
        return;
    if (!m_resetting)
        beginRemoveColumns({}, 0, m_fieldCount - 1);
    m_fieldCount = 0;
    if (!m_resetting)
        endRemoveColumns();
}

void TGridDataLink::MapDefaultFields()
{
    ClearMapping();
    if (!Active())
        return;
    const bool sparse = m_sparseMap;
    m_sparseMap = false;
    for (int i = 0; i < m_ds->fieldCount(); ++i)
        if (m_ds->field(i).visible())
            AddMapping(m_ds->field(i).fieldName());
    m_sparseMap = sparse;
}

Field* TGridDataLink::Fields(int i) const
{
    const int index = GetMappedIndex(i);
    if (index < 0 || !m_ds || index >= m_ds->fieldCount())
        return nullptr;
    return &m_ds->field(index);
}

int TGridDataLink::GetMappedIndex(int colIndex) const
{
    if (colIndex < 0 || colIndex >= m_fieldCount)
        return -1;
    return m_fieldMap[size_t(colIndex)];
}

QString TGridDataLink::mappedName(int colIndex) const
{
    if (colIndex < 0 || colIndex >= m_fieldCount)
        return QString();
    return m_names[size_t(colIndex)];
}

bool TGridDataLink::DefaultFields() const
{
    if (!m_ds)
        return true;
    if (m_sparseMap)
        for (int i = 0; i < m_fieldCount; ++i)
            if (m_fieldMap[size_t(i)] < 0)
                return false;
    // Our datasets always build their fields from the result, never from a stored list.
    return true;
}

void TGridDataLink::Reset()
{
    if (m_modified) {
        if (m_grid)
            m_grid->RefreshRecord(nullptr);
        m_modified = false;
    } else if (m_ds) {
        m_ds->cancel();
    }
}

void TGridDataLink::fieldAttributesChanged(int fieldIndex)
{
    for (int c = 0; c < m_fieldCount; ++c) {
        if (m_fieldMap[size_t(c)] != fieldIndex)
            continue;
        emit headerDataChanged(Qt::Horizontal, c, c);
        if (m_rows > 0)
            emit dataChanged(index(0, c), index(m_rows - 1, c), {Qt::TextAlignmentRole});
    }
}

QAbstractItemModel* TGridDataLink::transposed()
{
    if (!m_transposed) {
        m_transposed = new QTransposeProxyModel(this);
        m_transposed->setSourceModel(this);
    }
    return m_transposed;
}

// ---- notifications ---------------------------------------------------------------------

void TGridDataLink::onEvent(DataSet::Event e, int row)
{
    using E = DataSet::Event;
    switch (e) {
    case E::Opened:
    case E::Closed:
        ActiveChanged();
        break;
    case E::Changed:
        if (Active() != m_active)
            ActiveChanged();
        else
            DataSetChanged();
        break;
    case E::RowsAppended:
        if (m_insertRow >= 0 || row != m_rows) {
            DataSetChanged();
        } else if (m_ds->loadedCount() > m_rows) {
            beginInsertRows({}, m_rows, m_ds->loadedCount() - 1);
            m_rows = m_ds->loadedCount();
            endInsertRows();
        }
        break;
    case E::RecordMoved:
        moveCurrent(row);
        if (m_grid)
            m_grid->SyncWithDataSet();
        break;
    case E::StateChanged:
        EditingChanged(row);
        break;
    case E::RecordChanged:
        RecordPosted(row);
        break;
    case E::RecordInserted:
        RecordInserted(row);
        break;
    case E::RecordDeleted:
        RecordDeleted(row);
        break;
    case E::UpdateRecord:
        UpdateData();
        break;
    case E::BeforeClose:
    case E::BeforePost:
    case E::Posted:
    case E::BeforeDelete:
    case E::Deleted:
        break;
    }
}

void TGridDataLink::ActiveChanged()
{
    m_active = Active();
    resetFromDataSet();
    if (m_grid)
        m_grid->LinkStateChanged(m_active);
    m_modified = false;
    emit activeChanged(m_active);
}

void TGridDataLink::DataSetChanged()
{
    resetFromDataSet();
    if (m_grid)
        m_grid->SyncWithDataSet();
    m_modified = false;
}

void TGridDataLink::LayoutChanged()
{
    if (m_grid)
        m_grid->RefreshLayout();
    else
        MapDefaultFields();
}

// Everything is read again: the fields may have been re-created while controls were off.
void TGridDataLink::resetFromDataSet()
{
    beginResetModel();
    m_resetting = true;
    ++m_generation;
    try {
        if (Active())
            LayoutChanged();
        else if (!m_grid)
            ClearMapping();
    } catch (...) {
        // The views must not read a layout that failed half way: they see nothing.
        m_resetting = false;
        m_fieldCount = 0;
        m_rows = 0;
        m_insertRow = m_editRow = m_current = -1;
        endResetModel();
        throw;
    }
    m_resetting = false;
    cacheFieldKinds();
    m_insertRow = Active() ? m_ds->insertPosition() : -1;
    m_rows = Active() ? m_ds->loadedCount() + (m_insertRow >= 0 ? 1 : 0) : 0;
    m_current = currentPosition();
    m_editRow = Active() && m_ds->state() == DataSet::State::Edit ? m_current : -1;
    endResetModel();
}

void TGridDataLink::cacheFieldKinds()
{
    m_shownType.assign(m_ds && m_ds->active() ? size_t(m_ds->fieldCount()) : 0, FieldType::Unknown);
    for (size_t i = 0; i < m_shownType.size(); ++i)
        if (const FieldType t = m_ds->field(int(i)).dataType(); showsDisplayText(t))
            m_shownType[i] = t;
}

void TGridDataLink::moveCurrent(int row)
{
    const int old = m_current;
    m_current = row;
    if (old == row)
        return;
    if (old >= 0 && old < m_rows)
        emit headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0 && row < m_rows)
        emit headerDataChanged(Qt::Vertical, row, row);
    emit currentRecordChanged(row);
}

void TGridDataLink::EditingChanged(int row)
{
    const DataSet::State st = m_ds->state();
    const bool wasEditing = m_editRow >= 0 || m_insertRow >= 0;
    if (st == DataSet::State::Insert && m_insertRow < 0) {
        beginInsertRows({}, row, row);
        m_insertRow = row;
        ++m_rows;
        endInsertRows();
        // The new record takes the current row's place: the same row is another record, whose
        // editor opens empty rather than with the text of the record before.
        m_current = -1;
    } else if (st != DataSet::State::Insert && m_insertRow >= 0) {
        const int gone = m_insertRow;
        beginRemoveRows({}, gone, gone);
        m_insertRow = -1;
        --m_rows;
        endRemoveRows();
        row = currentPosition();
        m_current = -1;
    }
    if (st == DataSet::State::Browse && m_modified) {
        // The edit was dropped under the editor (a delete of its record, a command that
        // cancels): its text is nothing to store any more, and the cell shows the stored value.
        m_modified = false;
        if (m_grid)
            m_grid->RefreshRecord(nullptr);
    }
    if (st == DataSet::State::Edit) {
        m_editRow = row;
    } else if (m_editRow >= 0) {
        // a cancelled edit shows the stored values again, in an editor open over it too (one
        // loaded with an edit typed again holds that text, not the stored value)
        const int was = m_editRow;
        m_editRow = -1;
        repaintRecord(was);
        if (m_grid && was == currentPosition())
            m_grid->RefreshRecord(nullptr);
    }
    moveCurrent(row);
    repaintIndicator(row);
    // An edit that ended (a cancel, Esc, a discarded write, a post) leaves the record as the
    // dataset holds it: an open editor still showing text stored into the edit shows that value.
    if (st == DataSet::State::Browse && wasEditing && m_grid)
        m_grid->RefreshRecord(nullptr);
}

void TGridDataLink::repaintIndicator(int row)
{
    if (row >= 0 && row < m_rows)
        emit headerDataChanged(Qt::Vertical, row, row);
    if (m_grid)
        m_grid->RepaintIndicator();
}

// The model row of the dataset's current record (-1 when there is none).
int TGridDataLink::currentPosition() const
{
    if (!Active())
        return -1;
    if (m_ds->insertPosition() >= 0)
        return m_ds->insertPosition();
    if (m_ds->isEmpty())
        return -1;
    return m_ds->recNo() - 1 - (m_ds->recordCount() - m_ds->loadedCount());
}

void TGridDataLink::RecordPosted(int row)
{
    m_editRow = -1;
    repaintRecord(row);
    repaintIndicator(row);
    if (m_grid)
        m_grid->RefreshRecord(nullptr);
    m_modified = false;
}

void TGridDataLink::RecordInserted(int row)
{
    if (m_insertRow == row) {
        // The record being inserted is now stored where it was shown.
        m_insertRow = -1;
        repaintRecord(row);
    } else if (m_insertRow >= 0) {
        DataSetChanged();
        return;
    } else {
        beginInsertRows({}, row, row);
        ++m_rows;
        endInsertRows();
    }
    moveCurrent(row);
    repaintIndicator(row);
    if (m_grid)
        m_grid->RefreshRecord(nullptr);
    m_modified = false;
}

void TGridDataLink::RecordDeleted(int row)
{
    if (row < 0 || row >= m_rows || m_insertRow >= 0) {
        DataSetChanged();
        return;
    }
    beginRemoveRows({}, row, row);
    --m_rows;
    if (m_editRow == row)
        m_editRow = -1;
    endRemoveRows();
    moveCurrent(currentPosition());
    if (m_grid)
        m_grid->SyncWithDataSet();
}

void TGridDataLink::UpdateData()
{
    m_inUpdateData = true;
    try {
        if (m_modified && m_grid)
            m_grid->StoreEditText();
    } catch (...) {
        m_inUpdateData = false;
        throw;
    }
    m_modified = false;
    m_inUpdateData = false;
}

Bookmark TGridDataLink::bookmarkOf(int row) const
{
    if (!Active() || row < 0 || row >= m_rows)
        return {};
    return m_ds->bookmarkAt(storeRow(row));
}

void TGridDataLink::repaintRecord(int row)
{
    if (row >= 0 && row < m_rows && m_fieldCount > 0)
        emit dataChanged(index(row, 0), index(row, m_fieldCount - 1));
}

// ---- model -----------------------------------------------------------------------------

int TGridDataLink::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TGridDataLink::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fieldCount;
}

// The store row of a model row; -1 for the record being inserted.
int TGridDataLink::storeRow(int modelRow) const
{
    if (m_insertRow < 0 || modelRow < m_insertRow)
        return modelRow;
    return modelRow == m_insertRow ? -1 : modelRow - 1;
}

// Cells other than storedField's: the record being edited or inserted shows its edit buffer,
// the others of a link with an inserted record their stored text as shown.
QString TGridDataLink::otherCellText(int row, int col, bool& null) const
{
    null = true;
    const int f = GetMappedIndex(col);
    if (f < 0 || size_t(f) >= m_shownType.size() || row < 0 || row >= m_rows)
        return {};
    const int at = storeRow(row);
    const DataSet::State st = m_ds->state();
    if (at < 0 || (row == m_editRow && st == DataSet::State::Edit)) {
        if (st != DataSet::State::Edit && st != DataSet::State::Insert)
            return {};
        const Field& fld = m_ds->field(f);
        null = fld.isNull();
        return fld.asString();
    }
    if (at >= m_ds->loadedCount())
        return {};
    const QStringView stored = storedCell(at, f, null);
    if (null)
        return {};
    return shownText(f, stored);
}

QString TGridDataLink::shownText(int field, QStringView stored) const
{
    if (std::optional<QString> changed = changedText(field, stored))
        return std::move(*changed);
    return stored.toString();
}

QString TGridDataLink::cellText(int row, int col, bool* isNull) const
{
    bool null = true;
    QString text;
    if (const int f = storedField(row, col); f >= 0) {
        const QStringView stored = storedCell(row, f, null);
        if (!null)
            text = shownText(f, stored);
    } else {
        text = otherCellText(row, col, null);
    }
    if (isNull)
        *isNull = null;
    return text;
}

namespace {

// Builds a cell's text straight into the string a new variant holds. The string's own
// constructor then writes its data pointer with one wide store, so the caller's
// QVariant::toString(), which reads it back at once, does not wait for pieces of it to reach
// the cache; a string moved in is written field by field. The text is copied from the row
// store, so the variant owns it whatever happens to the store afterwards.
void buildInPlace(QString& slot, QStringView text)
{
    std::destroy_at(&slot);
    try {
        std::construct_at(&slot, text.constData(), text.size());
    } catch (...) {
        // the variant destroys its string later: leave it a valid one
        std::construct_at(&slot);
        throw;
    }
}

} // namespace

// A cell's text as data() gives it. The variant is built where the caller takes it (one named
// variable on every road) and before the text, so reading back its type costs no wait on the
// stores that made it; Qt 6.4 has no variant constructor that takes a string by move. A
// variant made from a string keeps it in its own storage, shared with no other variant, so the
// string is written through constData() without data()'s two calls to detach.
QVariant TGridDataLink::textVariant(int row, int col) const
{
    QVariant v{QString()};
    Q_ASSERT(v.isDetached());
    QString& slot = *static_cast<QString*>(const_cast<void*>(v.constData()));
    bool null = true;
    if (const int f = storedField(row, col); f >= 0) {
        const QStringView stored = storedCell(row, f, null);
        if (!null) {
            if (std::optional<QString> changed = changedText(f, stored))
                slot = std::move(*changed);
            else
                buildInPlace(slot, stored);
        }
    } else {
        QString text = otherCellText(row, col, null);
        if (!null)
            slot = std::move(text);
    }
    if (null)
        v = QVariant();
    return v;
}

// Runs for every painted cell of results up to millions of rows: reads the dataset's row
// blocks in place and allocates nothing but the returned text.
QVariant TGridDataLink::data(const QModelIndex& ix, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) [[likely]]
        return textVariant(ix.row(), ix.column());
    return otherRoleData(ix, role);
}

QVariant TGridDataLink::otherRoleData(const QModelIndex& ix, int role) const
{
    switch (role) {
    case NullRole: {
        bool null = true;
        (void)cellText(ix.row(), ix.column(), &null);
        return null;
    }
    case Qt::TextAlignmentRole:
        if (const Field* f = Fields(ix.column()))
            return QVariant::fromValue(f->alignment() | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TGridDataLink::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal) {
        if (role != Qt::DisplayRole || section < 0 || section >= m_fieldCount)
            return {};
        if (const Field* f = Fields(section))
            return f->displayLabel();
        return m_names[size_t(section)];
    }
    if (role != IndicatorRole || section != m_current)
        return role == IndicatorRole ? QVariant::fromValue(int(TIndicator::None)) : QVariant();
    switch (m_ds->state()) {
    case DataSet::State::Edit: return int(TIndicator::Edit);
    case DataSet::State::Insert: return int(TIndicator::Insert);
    default: return int(TIndicator::Current);
    }
}

Qt::ItemFlags TGridDataLink::flags(const QModelIndex& ix) const
{
    if (!ix.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Field* f = Fields(ix.column());
    if (f && !f->readOnly() && m_ds->canModify())
        fl |= Qt::ItemIsEditable;
    return fl;
}
