/*
 * Keeps the settings of grid columns and rows, binds items to dataset fields by name and tells the
 * grid what changed. A value with a default is read from its member if its flag is in the item's
 * m_assigned set, and is otherwise computed from the field or grid; a title keeps its flags in the
 * set of its item. Setters report through itemChanged for one item or collectionChanged for the
 * layout, and the collection passes these on unless an update count is open or the grid is
 * loading. BuildFieldMap is called from the grid's own layout, so it holds that count raised and
 * stays silent.
 */
#include "controls/qvdbgrid_columns.h"

#include "controls/qvdbgrid_link.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPalette>
#include <QScopeGuard>

#include <algorithm>

// ---- title -----------------------------------------------------------------------------

Qt::Alignment TDBGridItemTitle::Alignment() const
{
    return m_item->m_assigned.contains(TColumnValue::cvTitleAlignment) ? m_alignment : DefaultAlignment();
}

void TDBGridItemTitle::SetAlignment(Qt::Alignment a)
{
    // The flag is tested along with the value because m_alignment starts at Qt::AlignLeft: the
    // first SetAlignment(Qt::AlignLeft) on a title must still get past this test to mark the value
    // as assigned.
    if (m_item->m_assigned.contains(TColumnValue::cvTitleAlignment) && a == m_alignment)
        return;
    m_alignment = a;
    m_item->m_assigned.insert(TColumnValue::cvTitleAlignment);
    m_item->itemChanged();
}

QString TDBGridItemTitle::Caption() const
{
    return m_item->m_assigned.contains(TColumnValue::cvTitleCaption) ? m_caption : DefaultCaption();
}

void TDBGridItemTitle::SetCaption(const QString& caption)
{
    // A default item stores no caption of its own. If it cannot write through, the new caption is
    // dropped and DefaultCaption() goes on answering.
    if (!m_item->isStored()) {
        // A default item's caption is its field's label.
        if (m_item->writesThrough()) {
            Field* f = m_item->field();
            f->setDisplayLabel(caption);
            m_item->link()->fieldAttributesChanged(f->index());
            m_item->itemChanged();
        }
        return;
    }
    if (m_item->m_assigned.contains(TColumnValue::cvTitleCaption) && caption == m_caption)
        return;
    m_caption = caption;
    m_item->m_assigned.insert(TColumnValue::cvTitleCaption);
    m_item->itemChanged();
}

QColor TDBGridItemTitle::Color() const
{
    // An assigned colour counts even when it equals the default, and from then on no longer
    // follows the grid's FixedColor().
    return m_item->m_assigned.contains(TColumnValue::cvTitleColor) ? m_color : DefaultColor();
}

void TDBGridItemTitle::SetColor(const QColor& c)
{
    if (m_item->m_assigned.contains(TColumnValue::cvTitleColor) && c == m_color)
        return;
    m_color = c;
    m_item->m_assigned.insert(TColumnValue::cvTitleColor);
    m_item->itemChanged();
}

QFont TDBGridItemTitle::Font() const
{
    return m_item->m_assigned.contains(TColumnValue::cvTitleFont) ? m_font : DefaultFont();
}

void TDBGridItemTitle::SetFont(const QFont& f)
{
    // No equality test, unlike the title's other setters: setting the same font again still asks
    // for a layout.
    m_font = f;
    m_item->m_assigned.insert(TColumnValue::cvTitleFont);
    // title heights may change: the whole layout
    m_item->collectionChanged();
}

QColor TDBGridItemTitle::DefaultColor() const
{
    const IDBGrid* g = m_item->Grid();
    return g ? g->FixedColor() : QApplication::palette().color(QPalette::Button);
}

QFont TDBGridItemTitle::DefaultFont() const
{
    const IDBGrid* g = m_item->Grid();
    return g ? g->TitleFont() : m_item->Font();
}

QString TDBGridItemTitle::DefaultCaption() const
{
    if (const Field* f = m_item->field())
        return f->displayLabel();
    return m_item->FieldName();
}

void TDBGridItemTitle::RestoreDefaults()
{
    // Read before the flags are removed, since it decides below whether the whole layout or just
    // this item is reported. The font and colour members keep their old values, which the getters
    // ignore once the flags are gone.
    const bool fontWasSet = m_item->m_assigned.contains(TColumnValue::cvTitleFont);
    for (TColumnValue v : {TColumnValue::cvTitleColor, TColumnValue::cvTitleCaption,
                           TColumnValue::cvTitleAlignment, TColumnValue::cvTitleFont})
        m_item->m_assigned.remove(v);
    m_caption.clear();
    if (fontWasSet)
        m_item->collectionChanged();
    else
        m_item->itemChanged();
}

// Copies what the source has assigned and leaves the other values of this title as they are, so an
// exact copy needs RestoreDefaults() first, as assignItem does. Going through the setters means
// that a caption copied to a default item ends up in its field.
void TDBGridItemTitle::Assign(const TDBGridItemTitle& source)
{
    const TColumnValues from = source.m_item->m_assigned;
    if (from.contains(TColumnValue::cvTitleAlignment))
        SetAlignment(source.Alignment());
    if (from.contains(TColumnValue::cvTitleColor))
        SetColor(source.Color());
    if (from.contains(TColumnValue::cvTitleCaption))
        SetCaption(source.Caption());
    if (from.contains(TColumnValue::cvTitleFont))
        SetFont(source.Font());
}

TColumnTitle::TColumnTitle(TColumn* column) : TDBGridItemTitle(column) {}

TColumn* TColumnTitle::Column() const
{
    // The cast holds because the constructor accepts nothing but a TColumn; m_item must not be
    // pointed at another kind of item.
    return static_cast<TColumn*>(m_item);
}

TRowTitle::TRowTitle(TRow* row) : TDBGridItemTitle(row) {}

TRow* TRowTitle::Row() const
{
    return static_cast<TRow*>(m_item);
}

// ---- item ------------------------------------------------------------------------------

TDBGridItem::TDBGridItem(TDBGridItems* collection) : m_collection(collection)
{
    // m_collection is already set here, so DefaultFont() can reach the grid; without one it
    // returns m_font itself, still a default-constructed QFont. m_title stays null until the
    // derived constructor calls setTitle.
    m_font = DefaultFont();
}

TDBGridItem::~TDBGridItem() = default;

IDBGrid* TDBGridItem::Grid() const
{
    return m_collection ? m_collection->Grid() : nullptr;
}

TGridDataLink* TDBGridItem::link() const
{
    const IDBGrid* g = Grid();
    return g ? g->dataLink() : nullptr;
}

bool TDBGridItem::writesThrough() const
{
    const TGridDataLink* l = link();
    // A stored item answers false at once, without a field lookup. Callers use field() and link()
    // unchecked after a true result.
    return !m_stored && l && l->Active() && field();
}

int TDBGridItem::Index() const
{
    return m_collection ? m_collection->indexOf(this) : -1;
}

void TDBGridItem::SetIndex(int index)
{
    // Moving a default column would move its field in the dataset; our datasets keep the
    // result's column order, so every item only moves in its collection.
    if (!m_collection)
        return;
    IDBGrid* g = Grid();
    if (g)
        g->LockLayout();
    // Pairs the lock with its unlock on every way out, also when move() finds nothing to do or
    // throws.
    const auto unlock = qScopeGuard([g] {
        if (g)
            g->UnlockLayout();
    });
    m_collection->move(Index(), index);
}

void TDBGridItem::itemChanged()
{
    if (m_collection)
        m_collection->itemChanged(this);
}

void TDBGridItem::collectionChanged()
{
    if (m_collection)
        m_collection->collectionChanged();
}

// Returns the cached pointer as long as the link's layout generation is the one it was bound
// under. The cache members are mutable so that const getters such as DefaultAlignment() can
// rebind.
Field* TDBGridItem::field() const
{
    const TGridDataLink* l = link();
    if (!l)
        return m_field;
    // The dataset re-creates its fields when it reopens: bind by name again then.
    if (m_fieldGeneration != l->layoutGeneration()) {
        m_field = nullptr;
        m_fieldGeneration = l->layoutGeneration();
    }
    // A failed search is not remembered: while m_field is null, each call with an open dataset
    // tries the name again.
    if (!m_field && !m_fieldName.isEmpty() && l->Active())
        m_field = l->dataSet()->findField(m_fieldName);
    return m_field;
}

void TDBGridItem::SetField(Field* f)
{
    // Comparing with field() instead of m_field rebinds by name first after a reopen.
    // BuildFieldMap depends on this: a kept item that finds the same field returns here and keeps
    // its settings.
    if (f == field())
        return;
    m_field = f;
    // Without the current generation the next field() call would discard the pointer just set.
    if (const TGridDataLink* l = link())
        m_fieldGeneration = l->layoutGeneration();
    if (f)
        m_fieldName = f->fieldName();
    // What was assigned to a default item belonged to its old field, so it goes with that field; a
    // stored item keeps its settings.
    if (!m_stored) {
        if (!f)
            m_fieldName.clear();
        RestoreDefaults();
    }
    itemChanged();
}

void TDBGridItem::SetFieldName(const QString& name)
{
    Field* f = nullptr;
    const TGridDataLink* l = link();
    const IDBGrid* g = Grid();
    // g needs no null test, as link() got l from the same grid. If the lookup is skipped during
    // loading, m_field stays null and field() searches later.
    if (l && l->Active() && !g->Loading() && !name.isEmpty())
        f = l->dataSet()->findField(name);
    m_fieldName = name;
    m_field = f;
    if (l)
        m_fieldGeneration = l->layoutGeneration();
    itemChanged();
}

Qt::Alignment TDBGridItem::Alignment() const
{
    return m_assigned.contains(TColumnValue::cvAlignment) ? m_alignment : DefaultAlignment();
}

void TDBGridItem::SetAlignment(Qt::Alignment a)
{
    // The field takes the value and no flag is set, so Alignment() reads it back through
    // DefaultAlignment(), unless cvAlignment was assigned before.
    if (writesThrough()) {
        field()->setAlignment(a);
        link()->fieldAttributesChanged(field()->index());
        itemChanged();
        return;
    }
    if (m_assigned.contains(TColumnValue::cvAlignment) && a == m_alignment)
        return;
    m_alignment = a;
    m_assigned.insert(TColumnValue::cvAlignment);
    itemChanged();
}

void TDBGridItem::SetButtonStyle(TColumnButtonStyle s)
{
    if (s == m_buttonStyle)
        return;
    m_buttonStyle = s;
    // For a column this notice also sends the width again, which matters because cbsEllipsis
    // widens the default.
    itemChanged();
}

QColor TDBGridItem::Color() const
{
    return m_assigned.contains(TColumnValue::cvColor) ? m_color : DefaultColor();
}

void TDBGridItem::SetColor(const QColor& c)
{
    if (m_assigned.contains(TColumnValue::cvColor) && c == m_color)
        return;
    m_color = c;
    m_assigned.insert(TColumnValue::cvColor);
    itemChanged();
}

QFont TDBGridItem::Font() const
{
    return m_assigned.contains(TColumnValue::cvFont) ? m_font : DefaultFont();
}

void TDBGridItem::SetFont(const QFont& f)
{
    m_font = f;
    m_assigned.insert(TColumnValue::cvFont);
    itemChanged();
}

// Merely calling this creates an empty list and makes hasPickList() true. The reference ends with
// the list, so do not hold it across RestoreDefaults() or SetPickList(nullptr). Edits made through
// it raise no notice.
QStringList& TDBGridItem::PickList()
{
    if (!m_pickList)
        m_pickList.emplace();
    return *m_pickList;
}

void TDBGridItem::SetPickList(const QStringList* list)
{
    if (list)
        m_pickList = *list;
    else
        m_pickList.reset();
}

QMenu* TDBGridItem::PopupMenu() const
{
    return m_popupMenu;
}

void TDBGridItem::SetPopupMenu(QMenu* menu)
{
    // The menu is not owned: the QPointer turns null when the menu is destroyed elsewhere.
    m_popupMenu = menu;
}

bool TDBGridItem::ReadOnly() const
{
    // An assigned value replaces the answers of both the grid and the field, which
    // DefaultReadOnly() combines.
    return m_assigned.contains(TColumnValue::cvReadOnly) ? m_readOnly : DefaultReadOnly();
}

void TDBGridItem::SetReadOnly(bool on)
{
    if (writesThrough()) {
        field()->setReadOnly(on);
        itemChanged();
        return;
    }
    if (m_assigned.contains(TColumnValue::cvReadOnly) && on == m_readOnly)
        return;
    m_readOnly = on;
    m_assigned.insert(TColumnValue::cvReadOnly);
    itemChanged();
}

void TDBGridItem::SetVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    // Hiding or showing an item affects the layout, so a notice for the single item would not do.
    collectionChanged();
}

void TDBGridItem::SetExpanded(bool on)
{
    if (on == m_expanded)
        return;
    m_expanded = on;
    collectionChanged();
}

Qt::Alignment TDBGridItem::DefaultAlignment() const
{
    const Field* f = field();
    return f ? f->alignment() : Qt::AlignLeft;
}

QColor TDBGridItem::DefaultColor() const
{
    const IDBGrid* g = Grid();
    return g ? g->Color() : QApplication::palette().color(QPalette::Base);
}

QFont TDBGridItem::DefaultFont() const
{
    const IDBGrid* g = Grid();
    return g ? g->Font() : m_font;
}

bool TDBGridItem::DefaultReadOnly() const
{
    const IDBGrid* g = Grid();
    if (g && g->ReadOnly())
        return true;
    const Field* f = field();
    return f && f->readOnly();
}

void TDBGridItem::RestoreDefaults()
{
    // Taken before m_assigned is cleared. The title must also be reset before that, because it
    // looks for its own font flag in the same set.
    const bool fontWasSet = m_assigned.contains(TColumnValue::cvFont);
    m_title->RestoreDefaults();
    m_assigned.clear();
    m_font = DefaultFont();
    m_pickList.reset();
    m_buttonStyle = TColumnButtonStyle::cbsAuto;
    if (fontWasSet)
        collectionChanged();
    else
        itemChanged();
}

// Makes this item a copy of the source's settings and field name, but leaves m_stored alone. On a
// default item with an open dataset, the alignment, read-only state and caption are written to the
// field.
void TDBGridItem::assignItem(const TDBGridItem& source)
{
    if (m_collection)
        m_collection->BeginUpdate();
    // Ends the update on every way out, so the many setters below lead to one layout notice
    // instead of one each.
    const auto end = qScopeGuard([this] {
        if (m_collection)
            m_collection->EndUpdate();
    });
    RestoreDefaults();
    SetFieldName(source.FieldName());
    const TColumnValues from = source.m_assigned;
    if (from.contains(TColumnValue::cvColor))
        SetColor(source.Color());
    assignExtra(source);
    if (from.contains(TColumnValue::cvFont))
        SetFont(source.Font());
    if (from.contains(TColumnValue::cvAlignment))
        SetAlignment(source.Alignment());
    if (from.contains(TColumnValue::cvReadOnly))
        SetReadOnly(source.ReadOnly());
    m_title->Assign(*source.m_title);
    SetDropDownRows(source.DropDownRows());
    SetButtonStyle(source.ButtonStyle());
    // Hands over the source's optional itself rather than calling PickList(), which would create a
    // list there; null frees this item's list.
    SetPickList(source.m_pickList ? &*source.m_pickList : nullptr);
    SetPopupMenu(source.PopupMenu());
    // Set directly, without the setters' notices, as the end of the update reports the collection
    // anyway.
    m_visible = source.m_visible;
    m_expanded = source.m_expanded;
}

// ---- column and row --------------------------------------------------------------------

TColumn::TColumn(TDBGridItems* collection) : TDBGridItem(collection)
{
    // Every concrete item must set its title in the constructor: RestoreDefaults() and assignItem
    // use m_title without a null test.
    setTitle(std::make_unique<TColumnTitle>(this));
}

// Takes the field's width in characters times the width of "0" plus 4 pixels, and at least the
// caption's width plus 4 when titles show. With 10 characters of 7 pixels that gives 74; a caption
// 90 pixels wide raises it to 94.
int TColumn::DefaultWidth() const
{
    const IDBGrid* g = Grid();
    if (!g)
        return 64;
    const Field* f = field();
    if (!f)
        return g->DefaultColWidth();
    // Qt's metrics carry no overhang: the width of "0" already is the advance.
    int w = f->displayWidth() * QFontMetrics(Font()).horizontalAdvance(u'0') + 4;
    // The cell editor's button stands beside the value, not over its end.
    if (ButtonStyle() == TColumnButtonStyle::cbsEllipsis)
        w += kEditButtonWidth;
    if (g->ShowTitles())
        w = std::max(w, QFontMetrics(Title()->Font()).horizontalAdvance(Title()->Caption()) + 4);
    return w;
}

int TColumn::Width() const
{
    if (!Showing())
        return -1;
    return m_assigned.contains(TColumnValue::cvWidth) ? m_width : DefaultWidth();
}

void TColumn::SetWidth(int width)
{
    IDBGrid* g = Grid();
    // A stored column, or one without a grid, keeps the width itself and leaves the field
    // untouched.
    if (isStored() || !g) {
        setOwnWidth(width);
        return;
    }
    // -1 is how a hidden column reports itself, never a width a field should keep.
    Field* f = field();
    if (f && width >= 0 && g->UpdateFields()) {
        // Turns pixels back into characters, with half a character added for rounding: at an
        // average of 7, a width of 74 gives (74 + 3 - 3) / 7 = 10. The lower bound of 1 prevents a
        // division by zero.
        const int avg = std::max(1, QFontMetrics(Font()).averageCharWidth());
        f->setDisplayWidth((width + avg / 2 - 3) / avg);
    }
    // When the layout comes from the dataset, the field's new display width is enough, unless this
    // column already has a width of its own that would hide it.
    if (!g->LayoutFromDataset() || m_assigned.contains(TColumnValue::cvWidth))
        setOwnWidth(width);
}

void TColumn::setOwnWidth(int width)
{
    // A width equal to the default is not recorded, so the column goes on following its font,
    // caption and field. Once a width is assigned, even the default value is stored.
    if ((m_assigned.contains(TColumnValue::cvWidth) || width != DefaultWidth()) && width != -1) {
        m_width = width;
        m_assigned.insert(TColumnValue::cvWidth);
    }
    itemChanged();
}

void TColumn::assignExtra(const TDBGridItem& source)
{
    const auto& c = static_cast<const TColumn&>(source);
    // Reads m_width, not Width(), which would return -1 for a hidden source and lose its assigned
    // width.
    if (c.m_assigned.contains(TColumnValue::cvWidth))
        SetWidth(c.m_width);
}

TRow::TRow(TDBGridItems* collection) : TDBGridItem(collection)
{
    setTitle(std::make_unique<TRowTitle>(this));
}

// ---- collection ------------------------------------------------------------------------

TDBGridItems::~TDBGridItems() = default;

int TDBGridItems::indexOf(const TDBGridItem* item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item)
            return int(i);
    return -1;
}

void TDBGridItems::move(int from, int to)
{
    const int n = Count();
    if (from < 0 || from >= n || n == 0)
        return;
    // `to` is the index the item has after the move: in A, B, C, moving 0 to 2 erases A and
    // inserts it at the end, giving B, C, A. A target out of range is clamped, while a bad `from`
    // is ignored.
    to = std::clamp(to, 0, n - 1);
    if (from == to)
        return;
    auto item = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + to, std::move(item));
    collectionChanged();
}

TDBGridItem* TDBGridItems::addItem(bool stored)
{
    IDBGrid* g = m_grid;
    if (g)
        g->LockLayout();
    const auto unlock = qScopeGuard([g] {
        if (g)
            g->UnlockLayout();
    });
    auto item = newItem();
    // Set before the item joins the list, because State() judges the collection by its first item.
    item->m_stored = stored;
    m_items.push_back(std::move(item));
    collectionChanged();
    return m_items.back().get();
}

TDBGridColumnsState TDBGridItems::State() const
{
    if (m_items.empty() || !m_items.front()->isStored())
        return TDBGridColumnsState::csDefault;
    return TDBGridColumnsState::csCustomized;
}

void TDBGridItems::SetState(TDBGridColumnsState state)
{
    if (state == State())
        return;
    // Leaving the customized state just empties the list; the default items come back with the
    // next BuildFieldMap. Without an open dataset rebuild() only clears, so the state then stays
    // csDefault.
    if (state == TDBGridColumnsState::csCustomized)
        rebuild();
    else
        Clear();
}

void TDBGridItems::RestoreDefaults()
{
    // Each item may report twice, once for its title and once for itself; the update folds all of
    // that into one notice.
    BeginUpdate();
    const auto end = qScopeGuard([this] { EndUpdate(); });
    for (auto& item : m_items)
        item->RestoreDefaults();
}

void TDBGridItems::Clear()
{
    if (m_items.empty())
        return;
    m_items.clear();
    collectionChanged();
}

void TDBGridItems::EndUpdate()
{
    // Updates nest, and the outermost end reports: a count of 2 drops to 1 silently, then to 0
    // with a notice. A surplus call is ignored.
    if (m_updates > 0 && --m_updates == 0)
        collectionChanged();
}

void TDBGridItems::rebuild()
{
    const TGridDataLink* l = m_grid ? m_grid->dataLink() : nullptr;
    if (!l || !l->Active()) {
        Clear();
        return;
    }
    m_grid->LockLayout();
    const auto unlock = qScopeGuard([this] { m_grid->UnlockLayout(); });
    BeginUpdate();
    // Declared after the unlock guard and so destroyed before it: the collection's notice goes out
    // while the layout is still locked.
    const auto end = qScopeGuard([this] { EndUpdate(); });
    Clear();
    DataSet* ds = l->dataSet();
    for (int i = 0; i < ds->fieldCount(); ++i)
        addItem(true)->SetFieldName(ds->field(i).fieldName());
}

void TDBGridItems::BuildFieldMap(TGridDataLink& link)
{
    // Counted by hand, since EndUpdate() would call RefreshLayout() on a grid that is already
    // laying out.
    ++m_updates;
    const auto end = qScopeGuard([this] { --m_updates; });
    if (State() == TDBGridColumnsState::csDefault) {
        // Items whose field is still shown are kept, with what was set on them; the rest
        // go, and fields without an item get a default one.
        auto old = std::move(m_items);
        m_items.clear();
        link.SetSparseMap(false);
        link.MapDefaultFields();
        for (int i = 0; i < link.FieldCount(); ++i) {
            Field* f = link.Fields(i);
            // Entries already taken are null after the move, hence the test of item. With old
            // items ID and CITY and fields ID and NAME, ID is reused, NAME gets a new item and
            // CITY is destroyed with `old`.
            const auto kept = std::find_if(old.begin(), old.end(), [f](const auto& item) {
                return item && item->FieldName().compare(f->fieldName(), Qt::CaseInsensitive) == 0;
            });
            if (kept != old.end()) {
                m_items.push_back(std::move(*kept));
                m_items.back()->SetField(f);
            } else {
                addItem(false)->SetField(f);
            }
        }
        return;
    }
    // Sparse mode must be on before the names are added, as a stored item may name a field the
    // dataset lacks.
    link.SetSparseMap(true);
    link.ClearMapping();
    for (const auto& item : m_items)
        link.AddMapping(item->FieldName());
}

bool TDBGridItems::notifying() const
{
    // Notices suppressed here are not queued; after an update, EndUpdate() makes up for them with
    // one for the whole collection.
    return m_grid && !m_grid->Loading() && m_updates == 0;
}

void TDBGridItems::itemChanged(TDBGridItem* item)
{
    if (notifying())
        m_grid->InvalidateItem(indexOf(item));
}

void TDBGridItems::collectionChanged()
{
    if (notifying())
        m_grid->RefreshLayout();
}

void TDBGridColumns::itemChanged(TDBGridItem* item)
{
    if (!notifying())
        return;
    const int index = indexOf(item);
    Grid()->InvalidateItem(index);
    // Font, caption or button style can alter a default width, so any change sends the width
    // again; a hidden column sends -1.
    Grid()->SetItemWidth(index, static_cast<TColumn*>(item)->Width());
}
