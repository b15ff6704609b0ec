#pragma once
// What the data link, the selection and the column and row models of both data grids share:
// the grid as they see it, their error, and the vocabulary of column values.
#include <QColor>
#include <QFont>
#include <QString>

#include <stdexcept>

class Field;
class TGridDataLink;

// A grid used in a way it cannot serve (too many columns, a selection while closed).
class EInvalidGridOperation : public std::runtime_error {
public:
    explicit EInvalidGridOperation(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The grid behind a data link, a selection list and a column or row collection. Both grid
// orientations implement it: a "data item" is a column of the record-per-row grid and a row
// of the record-per-column grid, and the "current record" is a row of the first and a column
// of the second. Everything has a harmless default, so a link, a list or a collection also
// works without a grid.
class IDBGrid {
public:
    virtual ~IDBGrid() = default;

    virtual TGridDataLink* dataLink() const { return nullptr; }

    // From the data link.
    virtual void LinkStateChanged(bool active) {}
    virtual void SyncWithDataSet() {}
    virtual void RepaintIndicator() {}
    virtual void RefreshLayout() {}               // rebuilds the items and the link's map
    virtual void RefreshRecord(Field* field) {}   // null: every field of the record
    virtual void StoreEditText() {}               // the editor's text into the selected field

    // From the selection list.
    virtual void InvalidateCurrentRecord() {}
    virtual void InvalidateGrid() {}

    // From the column and row models.
    virtual void InvalidateItem(int index) {}
    virtual void SetItemWidth(int index, int width) {}   // columns only; -1 hides
    virtual bool Loading() const { return false; }
    virtual void LockLayout() {}
    virtual void UnlockLayout() {}
    virtual bool LayoutFromDataset() const { return false; }
    virtual bool UpdateFields() const { return true; }

    // Defaults that the items read.
    virtual QColor Color() const;
    virtual QColor FixedColor() const;
    virtual QFont Font() const;
    virtual QFont TitleFont() const { return Font(); }
    virtual bool ReadOnly() const { return false; }
    virtual bool ShowTitles() const { return true; }
    virtual int DefaultColWidth() const { return 64; }
};

// Which values a column (or row) and its title hold themselves; bit order is kept so that
// sets read the same everywhere.
enum class TColumnValue {
    cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption,
    cvTitleAlignment, cvTitleFont, cvImeMode, cvImeName,
};

class TColumnValues {
public:
    bool contains(TColumnValue v) const { return m_bits & bit(v); }
    void insert(TColumnValue v) { m_bits |= bit(v); }
    void remove(TColumnValue v) { m_bits &= ~bit(v); }
    bool isEmpty() const { return m_bits == 0; }
    void clear() { m_bits = 0; }
    bool operator==(const TColumnValues&) const = default;

private:
    static unsigned bit(TColumnValue v) { return 1u << unsigned(v); }
    unsigned m_bits = 0;
};

enum class TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
// The widest the cell editor's "…" button gets; a column with the button makes room for it.
inline constexpr int kEditButtonWidth = 18;
enum class TDBGridColumnsState { csDefault, csCustomized };
