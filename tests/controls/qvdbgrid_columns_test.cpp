// Columns and rows of the data grids: one table of cases run for both, widths for columns.
#include "support/qvtest.h"

#include "controls/qvdbgrid_columns.h"
#include "controls/qvdbgrid_link.h"
#include "controls/qvdbgrid_testdata.h"

#include <QFontMetrics>

#include <type_traits>

namespace qvdbgrid_columns_test {

using namespace Qt::StringLiterals;

namespace {

// The cases are compiled once for TDBGridColumns and once for TDBGridRows, over a memory data set
// with one record. Because the base class depends on the type parameter, the typed tests have to
// reach these members through this.
template <class Collection>
class GridItems : public ::testing::Test {
protected:
    // Used with if constexpr, so that the width checks are not instantiated for the rows
    // collection.
    static constexpr bool kColumns = std::is_same_v<Collection, TDBGridColumns>;

    void SetUp() override
    {
        // Both pointers have to be set before setDataSet, since attaching the data set already
        // makes the grid lay out its items.
        grid.link = &link;
        grid.items = &items;
        ds.open({fieldDef(u"id"_s, FieldType::Integer), fieldDef(u"name"_s, FieldType::WideString, 20),
                 fieldDef(u"at"_s, FieldType::DateTime)},
                {{u"1"_s, u"a"_s, std::nullopt}});
        link.setDataSet(&ds);   // the grid lays out its default items
        // The layout done while attaching is not part of any case, so the records of the fake grid
        // start again from nothing.
        grid.layouts = 0;
        grid.itemsInvalidated.clear();
        grid.widths.clear();
    }

    auto* item(int i) { return items[i]; }

    MemoryDataSet ds;
    FakeGrid grid;
    TGridDataLink link{&grid};
    Collection items{&grid};
};

using Collections = ::testing::Types<TDBGridColumns, TDBGridRows>;
TYPED_TEST_SUITE(GridItems, Collections);

TYPED_TEST(GridItems, DefaultItemsMirrorTheVisibleFields)
{
    auto& items = this->items;
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items.State(), TDBGridColumnsState::csDefault);
    EXPECT_FALSE(items[0]->isStored());
    EXPECT_EQ(items[1]->field(), &this->ds.field(1));
    EXPECT_EQ(items[1]->Title()->Caption(), u"name"_s);
    EXPECT_EQ(items[0]->Alignment(), Qt::AlignRight);
    EXPECT_EQ(items[1]->Alignment(), Qt::AlignLeft);
    EXPECT_FALSE(this->link.SparseMap());

    // Hiding a field takes effect with the next layout. Field "at" then moves from item 2 to item
    // 1, and the link counts two fields.
    this->ds.field(1).setVisible(false);
    this->grid.RefreshLayout();
    ASSERT_EQ(items.Count(), 2);
    EXPECT_EQ(items[1]->FieldName(), u"at"_s);
    EXPECT_EQ(this->link.FieldCount(), 2);
}

// A default item passes caption, alignment and read-only state on to its field and keeps no flag
// for them, so AssignedValues stays empty while the field and the header data show the new values.
TYPED_TEST(GridItems, DefaultItemsWriteThroughToTheirField)
{
    auto* it = this->item(1);
    Field& f = this->ds.field(1);
    it->Title()->SetCaption(u"名前"_s);
    it->SetAlignment(Qt::AlignHCenter);
    it->SetReadOnly(true);
    EXPECT_EQ(f.displayLabel(), u"名前"_s);
    EXPECT_EQ(f.alignment(), Qt::AlignHCenter);
    EXPECT_TRUE(f.readOnly());
    EXPECT_TRUE(it->AssignedValues().isEmpty());
    EXPECT_EQ(it->Title()->Caption(), u"名前"_s);
    EXPECT_EQ(this->link.headerData(1, Qt::Horizontal).toString(), u"名前"_s);
    if constexpr (TestFixture::kColumns) {
        it->SetWidth(200);
        const int avg = QFontMetrics(it->Font()).averageCharWidth();
        // The field counts its width in characters, so the pixels are converted with rounding.
        // With an average character of 8 pixels, (200 + 4 - 3) / 8 gives 25. Unlike the values
        // above, the width is also flagged on the item itself.
        EXPECT_EQ(f.displayWidth(), (200 + avg / 2 - 3) / avg);
        EXPECT_TRUE(it->AssignedValues().contains(TColumnValue::cvWidth));
    }

    // A stored item keeps its values and leaves the field alone.
    TypeParam other(&this->grid);
    // This collection is not the one the grid holds, and an item made with Add is a stored one, so
    // its values must not reach the field.
    auto* stored = other.Add();
    stored->SetFieldName(u"id"_s);
    stored->Title()->SetCaption(u"番号"_s);
    stored->SetReadOnly(true);
    EXPECT_EQ(this->ds.field(0).displayLabel(), u"id"_s);
    EXPECT_FALSE(this->ds.field(0).readOnly());
    EXPECT_TRUE(stored->AssignedValues().contains(TColumnValue::cvTitleCaption));
    EXPECT_TRUE(stored->AssignedValues().contains(TColumnValue::cvReadOnly));
}

TYPED_TEST(GridItems, ValuesAndTheirFlags)
{
    auto& items = this->items;
    // Customizing turns the three default items into stored ones, which from here on carry their
    // own values and flags.
    items.SetState(TDBGridColumnsState::csCustomized);
    ASSERT_EQ(items.Count(), 3);
    ASSERT_TRUE(items[0]->isStored());
    auto* it = items[2];
    this->grid.itemsInvalidated.clear();
    this->grid.layouts = 0;

    const QColor def = it->Color();
    it->SetColor(def);   // equal to the default, still assigned
    EXPECT_TRUE(it->AssignedValues().contains(TColumnValue::cvColor));
    // A colour change repaints just the item concerned, reported by its index, and needs no
    // layout.
    EXPECT_EQ(this->grid.itemsInvalidated, QStringList{u"2"_s});

    it->Title()->SetCaption(u"日時"_s);
    it->Title()->SetColor(Qt::red);
    it->SetAlignment(Qt::AlignRight);
    QFont big = it->Font();
    big.setPointSize(big.pointSize() + 6);
    it->SetFont(big);
    it->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    it->PickList() << u"x"_s;
    EXPECT_EQ(it->Font(), big);
    // The title has a font of its own: the item's larger font does not spread to it, and it still
    // follows the grid's title font.
    EXPECT_EQ(it->Title()->Font(), this->grid.TitleFont());
    EXPECT_EQ(this->grid.layouts, 0);

    it->RestoreDefaults();
    EXPECT_TRUE(it->AssignedValues().isEmpty());
    EXPECT_EQ(it->Title()->Caption(), u"at"_s);
    EXPECT_EQ(it->Color(), def);
    EXPECT_EQ(it->ButtonStyle(), TColumnButtonStyle::cbsAuto);
    EXPECT_FALSE(it->hasPickList());
    EXPECT_EQ(this->grid.layouts, 1);   // the font had been set: the whole layout

    it->SetVisible(false);
    EXPECT_EQ(this->grid.layouts, 2);
    if constexpr (TestFixture::kColumns) {
        EXPECT_EQ(it->Width(), -1);
    }
}

TYPED_TEST(GridItems, UnknownFieldNameAndSparseMap)
{
    auto& items = this->items;
    // The batch holds the layout back until both items exist and have their names, so the grid is
    // not laid out from a half-filled collection.
    items.BeginUpdate();
    items.Clear();
    auto* known = items.Add();
    known->SetFieldName(u"name"_s);
    auto* unknown = items.Add();
    unknown->SetFieldName(u"nosuch"_s);
    items.EndUpdate();   // lays out once, from the stored items
    ASSERT_EQ(items.Count(), 2);

    EXPECT_EQ(unknown->field(), nullptr);
    EXPECT_EQ(unknown->Title()->Caption(), u"nosuch"_s);
    // An item without a field leaves a hole in the link's map: position 0 leads to field 1,
    // position 1 to no field. The item still shows its field name as the caption.
    EXPECT_TRUE(this->link.SparseMap());
    EXPECT_FALSE(this->link.DefaultFields());
    EXPECT_EQ(this->link.Fields(0), &this->ds.field(1));
    EXPECT_EQ(this->link.Fields(1), nullptr);
    if constexpr (TestFixture::kColumns) {
        EXPECT_EQ(unknown->Width(), this->grid.defaultColWidth);
        const int digits = QFontMetrics(known->Font()).horizontalAdvance(u'0');
        // The default is the field's 20 characters times the width of a digit, plus 4 pixels.
        // Digits of 7 pixels would give 144.
        EXPECT_EQ(known->DefaultWidth(), 20 * digits + 4);
    }
}

TYPED_TEST(GridItems, StateOfTheCollection)
{
    // A collection without a grid has to accept a change of state too, with no grid there to lay
    // it out.
    TypeParam loose(nullptr);
    EXPECT_EQ(loose.State(), TDBGridColumnsState::csDefault);
    loose.SetState(TDBGridColumnsState::csDefault);
    EXPECT_EQ(loose.Count(), 0);

    auto& items = this->items;
    EXPECT_EQ(items.State(), TDBGridColumnsState::csDefault);
    // Setting the state that already holds must not cost a layout.
    items.SetState(TDBGridColumnsState::csDefault);
    EXPECT_EQ(this->grid.layouts, 0);
    EXPECT_EQ(items.Count(), 3);

    items.SetState(TDBGridColumnsState::csCustomized);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_EQ(items[2]->FieldName(), u"at"_s);
    EXPECT_EQ(items.State(), TDBGridColumnsState::csCustomized);
    // Back to default: the grid's next layout builds the default items again.
    items.SetState(TDBGridColumnsState::csDefault);
    ASSERT_EQ(items.Count(), 3);
    EXPECT_FALSE(items[0]->isStored());
}

TYPED_TEST(GridItems, AssignCopiesOnlyAssignedValues)
{
    auto& items = this->items;
    items.SetState(TDBGridColumnsState::csCustomized);
    auto* from = items[1];
    from->SetColor(Qt::yellow);
    from->Title()->SetCaption(u"題"_s);
    from->SetVisible(false);
    from->SetDropDownRows(3);
    if constexpr (TestFixture::kColumns)
        from->SetWidth(123);
    // Adding an item leaves from valid, as the collection hands out pointers that survive its
    // growth.
    auto* to = items.Add();
    to->Assign(*from);
    EXPECT_EQ(to->FieldName(), u"name"_s);
    // The flags travel with the values, so what was a default in the source stays a default in the
    // copy.
    EXPECT_EQ(to->AssignedValues(), from->AssignedValues());
    EXPECT_EQ(to->Color(), QColor(Qt::yellow));
    EXPECT_EQ(to->Title()->Caption(), u"題"_s);
    EXPECT_FALSE(to->Visible());
    EXPECT_EQ(to->DropDownRows(), 3);
    if constexpr (TestFixture::kColumns) {
        // A hidden column reports -1 whatever width it holds, so the copy has to be shown before
        // its 123 can be read.
        to->SetVisible(true);
        EXPECT_EQ(to->Width(), 123);
    }
}

TYPED_TEST(GridItems, FieldsAreBoundAgainAfterTheDataSetReopens)
{
    auto& items = this->items;
    items.SetState(TDBGridColumnsState::csCustomized);
    // Closing lets go of the field pointers. After reopening, the stored items look their fields
    // up by name: "name" is now field 0, and "id" finds nothing.
    this->ds.close();
    EXPECT_EQ(items[1]->field(), nullptr);
    this->ds.open({fieldDef(u"name"_s, FieldType::WideString, 5)});
    EXPECT_EQ(items[1]->field(), &this->ds.field(0));
    EXPECT_EQ(items[0]->field(), nullptr);
}

// Columns alone: the width rules.
class ColumnWidth : public GridItems<TDBGridColumns> {};

TEST_F(ColumnWidth, MinusOneIsNeverStored)
{
    items.SetState(TDBGridColumnsState::csCustomized);
    TColumn* c = items[1];
    // Customizing may already have recorded widths, and the check below expects exactly one entry.
    grid.widths.clear();
    c->SetWidth(-1);
    EXPECT_FALSE(c->AssignedValues().contains(TColumnValue::cvWidth));
    EXPECT_EQ(c->Width(), c->DefaultWidth());
    ASSERT_EQ(grid.widths.size(), 1u);   // the item change still resizes the grid column
    EXPECT_EQ(grid.widths[0], std::make_pair(1, c->DefaultWidth()));

    c->SetWidth(c->DefaultWidth());   // the default itself is not stored either
    EXPECT_FALSE(c->AssignedValues().contains(TColumnValue::cvWidth));

    // A hidden default column reports -1, which never reaches its field.
    TDBGridColumns defaults(&grid);
    // The items of the fixture are customized by now, so a fresh collection takes their place to
    // get default items, which write to their fields.
    grid.items = &defaults;
    grid.RefreshLayout();
    // Converted like a real width, -1 would leave the field without any characters: with an
    // average of 8 pixels, (-1 + 4 - 3) / 8 is 0.
    const int chars = ds.field(1).displayWidth();
    defaults[1]->SetWidth(-1);
    EXPECT_EQ(ds.field(1).displayWidth(), chars);
}

TEST_F(ColumnWidth, TitleWidensTheDefaultAndNoGridMeans64)
{
    TColumn* c = items[0];   // int: 11 characters
    // Forty wide letters are sure to exceed eleven digits, so the caption decides the default
    // width as long as titles are shown. With titles off the data decides: 11 digits of 7 pixels
    // plus 4 would be 81.
    const QString longCaption(40, u'W');
    c->Title()->SetCaption(longCaption);   // a default column: the field's label
    EXPECT_EQ(c->DefaultWidth(), QFontMetrics(c->Title()->Font()).horizontalAdvance(longCaption) + 4);
    grid.titles = false;
    EXPECT_EQ(c->DefaultWidth(), 11 * QFontMetrics(c->Font()).horizontalAdvance(u'0') + 4);

    TDBGridColumns loose(nullptr);
    EXPECT_EQ(loose.Add()->DefaultWidth(), 64);
}

} // namespace

} // namespace qvdbgrid_columns_test
