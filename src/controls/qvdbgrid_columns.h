#pragma once
// Columns of the record-per-row grid and rows of the record-per-column grid: one item model
// for both, bound to fields by name. Default items are built by the grid from the dataset's
// fields and write some of their values through to the field; stored items keep their own.
// Every visual value falls back to a default from the field or the grid until it is assigned.
#include "controls/qvdbgrid_types.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class QMenu;
class TDBGridItem;
class TDBGridItems;

// The title cell of a column or row.
class TDBGridItemTitle {
public:
    explicit TDBGridItemTitle(TDBGridItem* item) : m_item(item) {}
    virtual ~TDBGridItemTitle() = default;
    TDBGridItemTitle(const TDBGridItemTitle&) = delete;
    TDBGridItemTitle& operator=(const TDBGridItemTitle&) = delete;

    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment a);
    QString Caption() const;
    void SetCaption(const QString& caption);
    QColor Color() const;
    void SetColor(const QColor& c);
    QFont Font() const;
    void SetFont(const QFont& f);

    Qt::Alignment DefaultAlignment() const { return Qt::AlignLeft; }
    QColor DefaultColor() const;
    QFont DefaultFont() const;
    QString DefaultCaption() const;
    void RestoreDefaults();
    void Assign(const TDBGridItemTitle& source);

protected:
    TDBGridItem* m_item;

private:
    QString m_caption;
    QFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

// What columns and rows have in common; a column adds its width.
class TDBGridItem {
public:
    virtual ~TDBGridItem();
    TDBGridItem(const TDBGridItem&) = delete;
    TDBGridItem& operator=(const TDBGridItem&) = delete;

    TDBGridItems* Collection() const { return m_collection; }
    IDBGrid* Grid() const;
    int Index() const;
    void SetIndex(int index);
    bool isStored() const { return m_stored; }
    TColumnValues AssignedValues() const { return m_assigned; }
    TDBGridItemTitle* Title() const { return m_title.get(); }

    Qt::Alignment Alignment() const;
    void SetAlignment(Qt::Alignment a);
    TColumnButtonStyle ButtonStyle() const { return m_buttonStyle; }
    void SetButtonStyle(TColumnButtonStyle s);
    QColor Color() const;
    void SetColor(const QColor& c);
    int DropDownRows() const { return m_dropDownRows; }
    void SetDropDownRows(int rows) { m_dropDownRows = rows; }
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& name);
    QFont Font() const;
    void SetFont(const QFont& f);
    // Created on first use.
    QStringList& PickList();
    bool hasPickList() const { return m_pickList.has_value(); }
    void SetPickList(const QStringList* list);   // null frees it
    QMenu* PopupMenu() const;
    void SetPopupMenu(QMenu* menu);
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);
    // Results hold no nested fields, so no item is expandable and Showing is Visible.
    bool Expandable() const { return false; }
    bool Expanded() const { return m_expanded && Expandable(); }
    void SetExpanded(bool on);
    bool Showing() const { return Visible(); }
    int Depth() const { return 0; }

    // The bound field, looked up by FieldName while the grid's dataset is open; null when
    // the name names no field.
    Field* field() const;
    void SetField(Field* f);

    Qt::Alignment DefaultAlignment() const;
    QColor DefaultColor() const;
    QFont DefaultFont() const;
    bool DefaultReadOnly() const;
    void RestoreDefaults();

protected:
    explicit TDBGridItem(TDBGridItems* collection);
    void assignItem(const TDBGridItem& source);
    void setTitle(std::unique_ptr<TDBGridItemTitle> t) { m_title = std::move(t); }
    virtual void assignExtra(const TDBGridItem& source) {}

    TGridDataLink* link() const;
    // A default item with a field of an open dataset writes through to that field.
    bool writesThrough() const;
    void itemChanged();
    void collectionChanged();

    TColumnValues m_assigned;

private:
    friend class TDBGridItems;
    friend class TDBGridItemTitle;

    TDBGridItems* m_collection;
    mutable Field* m_field = nullptr;
    mutable int m_fieldGeneration = -1;
    QString m_fieldName;
    QColor m_color;
    std::unique_ptr<TDBGridItemTitle> m_title;
    QFont m_font;
    std::optional<QStringList> m_pickList;
    QPointer<QMenu> m_popupMenu;
    int m_dropDownRows = 7;
    TColumnButtonStyle m_buttonStyle = TColumnButtonStyle::cbsAuto;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_readOnly = false;
    bool m_visible = true;
    bool m_expanded = true;
    bool m_stored = true;
};

class TColumn;
class TRow;

class TColumnTitle final : public TDBGridItemTitle {
public:
    explicit TColumnTitle(TColumn* column);
    TColumn* Column() const;
};

class TRowTitle final : public TDBGridItemTitle {
public:
    explicit TRowTitle(TRow* row);
    TRow* Row() const;
};

class TColumn final : public TDBGridItem {
public:
    explicit TColumn(TDBGridItems* collection);
    TColumnTitle* Title() const { return static_cast<TColumnTitle*>(TDBGridItem::Title()); }
    void Assign(const TColumn& source) { assignItem(source); }

    // -1 while the column is not showing, so the grid hides it.
    int Width() const;
    void SetWidth(int width);
    int DefaultWidth() const;

private:
    void assignExtra(const TDBGridItem& source) override;
    void setOwnWidth(int width);

    int m_width = 0;
};

// A row has no width: every record column of its grid has the grid's one column width.
class TRow final : public TDBGridItem {
public:
    explicit TRow(TDBGridItems* collection);
    TRowTitle* Title() const { return static_cast<TRowTitle*>(TDBGridItem::Title()); }
    void Assign(const TRow& source) { assignItem(source); }
};

class TDBGridItems {
public:
    virtual ~TDBGridItems();
    TDBGridItems(const TDBGridItems&) = delete;
    TDBGridItems& operator=(const TDBGridItems&) = delete;

    IDBGrid* Grid() const { return m_grid; }
    int Count() const { return int(m_items.size()); }
    TDBGridItem* item(int index) const { return m_items.at(size_t(index)).get(); }
    int indexOf(const TDBGridItem* item) const;
    void move(int from, int to);

    // Default while empty or when the first item is a default one.
    TDBGridColumnsState State() const;
    void SetState(TDBGridColumnsState state);
    void RestoreDefaults();
    void Clear();
    // A default item, as the layout makes them.
    TDBGridItem* AddDefault() { return addItem(false); }
    void BeginUpdate() { ++m_updates; }
    void EndUpdate();

    // The grid's layout step, shared by both orientations: while no item is stored, the
    // default items are made again from the dataset's visible fields and the link maps
    // those fields; otherwise the link maps every item's FieldName, missing fields allowed.
    // Raises no change: the grid is laying out already.
    void BuildFieldMap(TGridDataLink& link);

protected:
    explicit TDBGridItems(IDBGrid* grid) : m_grid(grid) {}
    virtual std::unique_ptr<TDBGridItem> newItem() = 0;
    TDBGridItem* addItem(bool stored);
    // One stored item per field of the grid's dataset, in field order.
    void rebuild();
    virtual void itemChanged(TDBGridItem* item);
    void collectionChanged();
    bool notifying() const;

private:
    friend class TDBGridItem;

    IDBGrid* m_grid;
    std::vector<std::unique_ptr<TDBGridItem>> m_items;
    int m_updates = 0;
};

template <class Item>
class TDBGridItemsOf : public TDBGridItems {
public:
    Item* Add() { return static_cast<Item*>(addItem(true)); }
    Item* AddDefault() { return static_cast<Item*>(addItem(false)); }
    Item* Items(int index) const { return static_cast<Item*>(item(index)); }
    Item* operator[](int index) const { return Items(index); }
    void SetItems(int index, const Item& source) { Items(index)->Assign(source); }
    // The same items as `source`, stored or default alike.
    void Assign(const TDBGridItemsOf& source)
    {
        BeginUpdate();
        try {
            Clear();
            for (int i = 0; i < source.Count(); ++i)
                (source[i]->isStored() ? Add() : AddDefault())->Assign(*source[i]);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
    }

protected:
    using TDBGridItems::TDBGridItems;
    std::unique_ptr<TDBGridItem> newItem() override { return std::make_unique<Item>(this); }
};

class TDBGridColumns final : public TDBGridItemsOf<TColumn> {
public:
    explicit TDBGridColumns(IDBGrid* grid) : TDBGridItemsOf<TColumn>(grid) {}
    void RebuildColumns() { rebuild(); }

private:
    void itemChanged(TDBGridItem* item) override;
};

class TDBGridRows final : public TDBGridItemsOf<TRow> {
public:
    explicit TDBGridRows(IDBGrid* grid) : TDBGridItemsOf<TRow>(grid) {}
    void RebuildRows() { rebuild(); }
};
