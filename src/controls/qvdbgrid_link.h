#pragma once
// The data link of a data grid: maps the grid's data columns to fields of a dataset and is
// the item model both grid orientations draw from (record = model row, mapped field = model
// column; the record-per-column grid shows transposed()).
#include "controls/qvdbgrid_types.h"
#include "platform/db/dbdataset.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

class QTransposeProxyModel;

class TGridDataLink : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        NullRole = Qt::UserRole + 1,   // bool: the cell is NULL (its DisplayRole is then invalid)
        IndicatorRole,                 // vertical header: the record's TIndicator
    };
    enum class TIndicator { None, Current, Edit, Insert };

    // Most mappings a link holds.
    static constexpr int kMaxMappings = 0x0FFFFFFF;

    explicit TGridDataLink(IDBGrid* grid = nullptr, QObject* parent = nullptr);
    ~TGridDataLink() override;

    // The dataset must outlive the link or be unset first.
    void setDataSet(DataSet* ds);
    DataSet* dataSet() const { return m_ds; }
    bool Active() const { return m_ds && m_ds->active(); }
    // The record the dataset stands on, as a model row; -1 when there is none.
    int ActiveRecord() const;
    // Grows whenever the dataset's fields may have been re-created; holders of Field
    // pointers look them up again when it moved.
    int layoutGeneration() const { return m_generation; }

    // Mapping of data columns to fields.
    bool AddMapping(const QString& fieldName);
    void ClearMapping();
    // Maps every visible field in field order (the default columns); what the link does by
    // itself when it serves no grid.
    void MapDefaultFields();
    Field* Fields(int i) const;
    Field* GetFields(int i) const { return Fields(i); }
    int FieldCount() const { return m_fieldCount; }
    int GetMappedIndex(int colIndex) const;
    QString mappedName(int colIndex) const;
    bool DefaultFields() const;
    bool SparseMap() const { return m_sparseMap; }
    void SetSparseMap(bool on) { m_sparseMap = on; }

    // The grid's editor text differs from its field.
    void Modified() { m_modified = true; }
    bool isModified() const { return m_modified; }
    bool inUpdateData() const { return m_inUpdateData; }
    // The user cancelled: the editor re-reads its field, or the record's edit is cancelled.
    void Reset();
    // Stores the grid's pending editor text into its field (the dataset asks for it before
    // a record is posted or left; a grid also does before it moves to another cell).
    void UpdateData();
    // The record shown at a model row; null for the record being inserted and outside.
    Bookmark bookmarkOf(int row) const;

    // A field's label, alignment or visibility changed: headers and cells repaint.
    void fieldAttributesChanged(int fieldIndex);

    QAbstractItemModel* transposed();

    // What data() shows for a model cell, without the variant: the grids' own painting and
    // the exports read cells here. isNull tells NULL (its text is empty) from "".
    QString cellText(int row, int col, bool* isNull = nullptr) const;

    // Without the base's two virtual count calls per index: views ask for every cell.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override
    {
        if (row < 0 || column < 0 || row >= m_rows || column >= m_fieldCount || parent.isValid())
            return {};
        return createIndex(row, column);
    }
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& ix, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& ix) const override;

signals:
    void activeChanged(bool active);
    void currentRecordChanged(int row);

private:
    QVariant textVariant(int row, int col) const;
    QVariant otherRoleData(const QModelIndex& ix, int role) const;
    void onEvent(DataSet::Event e, int row);
    void ActiveChanged();
    void DataSetChanged();
    void LayoutChanged();
    void EditingChanged(int row);
    void RecordInserted(int row);
    void RecordDeleted(int row);
    void RecordPosted(int row);
    void moveCurrent(int row);
    void resetFromDataSet();
    void cacheFieldKinds();
    int storeRow(int modelRow) const;
    // The field of a model cell that is read in place: a stored record, not the one being
    // edited or inserted; -1 for every other cell.
    int storedField(int row, int col) const
    {
        if (col < 0 || col >= m_fieldCount || row < 0 || row >= m_rows || m_insertRow >= 0 || row == m_editRow)
            return -1;
        const int f = m_fieldMap[size_t(col)];
        if (f < 0 || size_t(f) >= m_shownType.size() || row >= m_ds->loadedCount())
            return -1;
        return f;
    }
    QStringView storedCell(int at, int field, bool& null) const
    {
        const QStringView stored = m_ds->cellText(at, field);
        // Only an empty text can be NULL: most cells skip the second look-up.
        null = stored.isEmpty() && m_ds->cellIsNull(at, field);
        return stored;
    }
    // A stored text of a field as it is shown when that differs from the text (dates, times,
    // floats); nullopt when the text is shown as stored.
    std::optional<QString> changedText(int field, QStringView stored) const
    {
        const FieldType shown = m_shownType[size_t(field)];
        if (shown == FieldType::Unknown)
            return std::nullopt;
        return changedDisplayText(shown, stored);
    }
    QString shownText(int field, QStringView stored) const;
    QString otherCellText(int row, int col, bool& null) const;
    void repaintRecord(int row);
    void repaintIndicator(int row);
    int currentPosition() const;

    IDBGrid* m_grid;
    DataSet* m_ds = nullptr;
    int m_listener = 0;
    std::vector<int> m_fieldMap;       // per data column: field index, -1 for none
    std::vector<QString> m_names;      // per data column: the name it was mapped by
    int m_fieldCount = 0;
    // per field: the type displayText shows it by; Unknown for a field shown as stored
    std::vector<FieldType> m_shownType;
    bool m_modified = false;
    bool m_inUpdateData = false;
    bool m_sparseMap = false;
    bool m_resetting = false;
    bool m_active = false;
    int m_generation = 0;
    int m_rows = 0;                    // what the views were told
    int m_current = -1;
    int m_editRow = -1;                // the record in edit state, shown from the edit buffer
    int m_insertRow = -1;              // the record being inserted (not in the rows yet)
    QTransposeProxyModel* m_transposed = nullptr;
};
