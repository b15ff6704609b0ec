/*
 * Drives the list view and the tree view through their public calls and through simulated clicks,
 * keys and clipboard use, then checks what they report back. Rows reach the list either as ready
 * items or from a row source that is read on demand; setSortID picks a column, counted from 1,
 * with the sign as direction, and Sort then reorders the rows. The fixture tests share a shown
 * three-column list, while the others build their own widgets. Some tests also touch process-wide
 * state, namely the clipboard, the default locale and the keyboard focus, so they set or restore
 * it around their checks.
 */
#include "controls/qvcomctrls.h"
#include "core/widgets/qvmsgdlg.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <random>

namespace qvcomctrls_test {

using namespace Qt::StringLiterals;

namespace {

// A shown list of three columns: caption, a text sub-item and a right-aligned number.
class ListViewTest : public ::testing::Test {
protected:
    // Waits until the window is exposed, because the tests click at real header and cell positions
    // and ask which row lies at a point.
    void SetUp() override
    {
        // The right alignment of the third column matters beyond looks: it makes that column sort
        // as numbers, while the left-aligned ones sort as text.
        list.setColumns({{u"名前"_s, 80, Qt::AlignLeft},
                         {u"種類"_s, 80, Qt::AlignLeft},
                         {u"サイズ"_s, 80, Qt::AlignRight}});
        // The columns take 240 of the 400 pixels, so a click can reach each header without
        // scrolling sideways.
        list.resize(400, 300);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }

    void add(std::initializer_list<std::array<QString, 3>> rows)
    {
        for (const auto& r : rows)
            list.addItem({r[0], {r[1], r[2]}});
    }

    // Reads through item(), which turns a source's row into an item; a test that counts the reads
    // of a source has to use text() instead.
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < list.count(); ++i)
            out.append(list.item(i).caption);
        return out;
    }

    // Takes a column counted from 0. The click lands 10 pixels inside the section, clear of its
    // left border, where a press would start a resize instead of a sort.
    void clickColumn(int column)
    {
        QHeaderView* h = list.header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + 10, h->height() / 2));
    }

    TqvListView list;
};

} // namespace

TEST_F(ListViewTest, ClicksSortAscendingThenDescendingThenByAnotherColumn)
{
    add({{u"b"_s, u"y"_s, u"1"_s}, {u"c"_s, u"x"_s, u"3"_s}, {u"a"_s, u"z"_s, u"2"_s}});
    QSignalSpy clicked(&list, &TqvListView::OnColumnClick);

    // Header column 2 becomes sort ID 3. The sizes 1, 2, 3 belong to b, a, c, which gives the
    // expected order.
    clickColumn(2);
    EXPECT_EQ(list.SortID(), 3);
    EXPECT_EQ(captions(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    // A second click on the same column only flips the sign of the ID.
    clickColumn(2);
    EXPECT_EQ(list.SortID(), -3);
    EXPECT_EQ(captions(), (QStringList{u"c"_s, u"a"_s, u"b"_s}));
    // Another column starts ascending again, whatever the direction before: x, y, z belong to c,
    // b, a.
    clickColumn(1);
    EXPECT_EQ(list.SortID(), 2);
    EXPECT_EQ(captions(), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    clickColumn(0);
    EXPECT_EQ(list.SortID(), 1);
    EXPECT_EQ(captions(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    // The signal carries the column counted from 0, unlike SortID, so the last click reports 0
    // while the sort ID is 1.
    ASSERT_EQ(clicked.count(), 4);
    EXPECT_EQ(clicked.last().at(0).toInt(), 0);
}

// 12.346 and 12.344 differ by 0.002 and so count as equal, "1,200" reads as 1200, and "abc" reads
// as 0 just like a missing sub-item.
TEST_F(ListViewTest, RightAlignedColumnSortsAsNumbersWithinAHundredth)
{
    add({{u"big"_s, u""_s, u"1,200"_s},
         {u"mid"_s, u""_s, u"950"_s},
         {u"near2"_s, u""_s, u"12.346"_s},
         {u"text"_s, u""_s, u"abc"_s},
         {u"near1"_s, u""_s, u"12.344"_s}});
    list.addItem({u"none"_s, {}});   // no sub-items: sorts as an empty text, so as 0
    list.addItem({u"neg"_s, {u""_s, u"-1"_s}});

    list.setSortID(3);
    list.Sort();
    // Equal values keep their order: the sort is stable.
    EXPECT_EQ(captions(), (QStringList{u"neg"_s, u"text"_s, u"none"_s, u"near2"_s, u"near1"_s, u"mid"_s,
                                       u"big"_s}));
    // After the ascending sort rows 3 and 4 hold near2 and near1.
    EXPECT_EQ(list.compareItems(list.item(3), list.item(4)), 0);
    // Descending turns round the order of unequal values only: near2 still precedes near1, and
    // text still precedes none, as they were added.
    list.setSortID(-3);
    list.Sort();
    EXPECT_EQ(captions(), (QStringList{u"big"_s, u"mid"_s, u"near2"_s, u"near1"_s, u"text"_s, u"none"_s,
                                       u"neg"_s}));
}

// The point must stay the decimal sign: 1.2, 9, 12.5 and 1000.75 give b, c, a, d. Read the German
// way, "1.200" would be 1200 and b would move behind c.
TEST_F(ListViewTest, NumbersReadTheSameUnderAnyUserLocale)
{
    // A default-constructed QLocale takes the current default, so this has to come before
    // setDefault.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));   // "." groups, "," is decimal
    add({{u"a"_s, u""_s, u"12.5"_s}, {u"b"_s, u""_s, u"1.200"_s}, {u"c"_s, u""_s, u"9"_s},
         {u"d"_s, u""_s, u"1,000.75"_s}});
    list.setSortID(3);
    list.Sort();
    // The order is captured first so that the process-wide locale is already restored when the
    // check runs.
    const QStringList sorted = captions();
    QLocale::setDefault(saved);
    EXPECT_EQ(sorted, (QStringList{u"b"_s, u"c"_s, u"a"_s, u"d"_s}));
}

TEST_F(ListViewTest, CompareHookDecidesAndSelectionFollowsItsItem)
{
    add({{u"a"_s, u""_s, u"1"_s}, {u"b"_s, u""_s, u"2"_s}, {u"c"_s, u""_s, u"3"_s}});
    list.selectOnly(0);
    int calls = 0;
    // The hook receives the list's own result in compare and may overwrite it; negating it turns
    // ascending a, b, c into c, b, a.
    list.setOnCompare([&](const TqvListItem&, const TqvListItem&, int& compare) {
        ++calls;
        compare = -compare;
    });
    list.setSortID(1);
    list.Sort();
    EXPECT_GT(calls, 0);
    EXPECT_EQ(captions(), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    // Item a was selected at row 0 and has moved to row 2; both the selection and the current row
    // went with it.
    EXPECT_EQ(list.selectedRows(), QList<int>{2});
    EXPECT_EQ(list.currentRow(), 2);

    list.AlphaSort();   // captions as text, the hook left out
    EXPECT_EQ(captions(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

// Values 0.003 apart are equal to their neighbours but not to values further away, so the
// comparison is not transitive; the sort must still only permute the items, whatever the
// compare hook answers.
TEST_F(ListViewTest, TwentyThousandNearEqualValuesSortSafely)
{
    std::vector<TqvListItem> items;
    // Items i and i+1 differ by 0.003 and compare equal, while i and i+4 differ by 0.012 and do
    // not.
    for (int i = 0; i < 20000; ++i)
        items.push_back({QString::number(i), {u""_s, QString::number(i * 0.003, 'f', 3)}});
    // Fixed seeds make the arrival order, and the random answers further down, the same on every
    // run.
    std::shuffle(items.begin(), items.end(), std::mt19937(42));
    list.addItems(std::move(items));
    // Moves captions ending in 7 behind the others and leaves the built-in result alone for the
    // remaining pairs.
    list.setOnCompare([](const TqvListItem& a, const TqvListItem& b, int& compare) {
        if (a.caption.endsWith(u'7') != b.caption.endsWith(u'7'))
            compare = a.caption.endsWith(u'7') ? 1 : -1;
    });

    list.setSortID(3);
    list.Sort();
    list.setSortID(-3);
    list.Sort();
    // A window's hook that answers at random: std::sort reads out of range under it.
    std::mt19937 coin(1);
    // Answers -1, 0 or 1 without looking at the items, so even the same pair may get two different
    // answers.
    list.setOnCompare([&](const TqvListItem&, const TqvListItem&, int& compare) { compare = int(coin() % 3) - 1; });
    list.Sort();

    QStringList all = captions();
    ASSERT_EQ(all.size(), 20000);
    std::vector<int> ids;
    for (const QString& c : all)
        ids.push_back(c.toInt());
    // The captions are the numbers 0 to 19999. Once sorted, each must equal its index, which shows
    // that no item was lost or doubled.
    std::sort(ids.begin(), ids.end());
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(ids[size_t(i)], i);
}

// Rows that arrive sorted, reversed, in sorted stretches or at random come out in the same
// order as a stable sort gives, equal captions in the order they were added.
TEST_F(ListViewTest, SortsEveryArrivalOrderStably)
{
    std::mt19937 random(7);
    // Takes the keys by value, so the caller's ascending list stays in order.
    const auto shuffled = [&](std::vector<int> v) {
        std::shuffle(v.begin(), v.end(), random);
        return v;
    };
    std::vector<int> ascending(300);
    std::iota(ascending.begin(), ascending.end(), 0);
    std::vector<int> descending(ascending.rbegin(), ascending.rend());
    // Five rising runs of 60 keys: 0, 5, ... 295, then 1, 6, ... 296, and so on; together they
    // hold each key from 0 to 299 once.
    std::vector<int> stretches;
    for (int s = 0; s < 5; ++s)
        for (int i = 0; i < 60; ++i)
            stretches.push_back(i * 5 + s);
    const std::vector<std::vector<int>> keysOf = {
        {}, {4}, ascending, descending, stretches, shuffled(ascending),
        // Equal neighbours in a falling stretch: turning the stretch round would swap them.
        {9, 9, 8, 8, 8, 7, 3, 3, 1, 1, 0}, {5, 4, 4, 3, 9, 9, 2, 7, 7, 7, 1}};
    for (const std::vector<int>& keys : keysOf) {
        list.clear();
        std::vector<TqvListItem> items;
        std::vector<std::pair<QString, int>> expected;
        // Keys 42, 142 and 242 all give the caption "k042". The zero padding makes text order
        // match number order, and the sub-item records the arrival position for the comparison
        // below.
        for (size_t i = 0; i < keys.size(); ++i) {
            // Keys repeat every 100: equal captions, told apart by the order they came in.
            const QString caption = u"k%1"_s.arg(keys[i] % 100, 3, 10, QChar(u'0'));
            items.push_back({caption, {QString::number(i)}});
            expected.emplace_back(caption, int(i));
        }
        // Compares captions alone; comparing the whole pair would hide whether ties kept their
        // arrival order.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        list.addItems(std::move(items));
        // The descending sort starts from the ascending result, not from the arrival order. Ties
        // still come out as they arrived because both sorts are stable.
        for (const int sortId : {1, -1}) {
            list.setSortID(sortId);
            list.Sort();
            std::vector<std::pair<QString, int>> got;
            for (int r = 0; r < list.count(); ++r)
                got.emplace_back(list.item(r).caption, list.item(r).subItems.value(0).toInt());
            if (sortId < 0)   // descending: equal captions still in the order they came in
                std::stable_sort(expected.begin(), expected.end(),
                                 [](const auto& a, const auto& b) { return a.first > b.first; });
            ASSERT_EQ(got, expected) << "keys " << keys.size() << ", sort " << sortId;
        }
    }
}

// A fill that pumps events between Begin and EndUpdate lays the rows out once, after.
TEST_F(ListViewTest, RowsAddedWhileUpdatesWaitAreLaidOutAfterwards)
{
    // Begin and EndUpdate nest: updates return only with the EndUpdate that matches the outermost
    // BeginUpdate.
    list.BeginUpdate();
    list.BeginUpdate();
    EXPECT_FALSE(list.updatesEnabled());
    for (int block = 0; block < 3; ++block) {
        std::vector<TqvListItem> items;
        for (int i = 0; i < 50; ++i)
            items.push_back({u"r%1"_s.arg(block * 50 + i), {}});
        list.addItems(std::move(items));
        // Lets any pending layout work run while updates are off, the moment at which rows added
        // in between could be missed.
        QCoreApplication::processEvents();
    }
    list.EndUpdate();
    EXPECT_FALSE(list.updatesEnabled());   // the outer pair still holds
    list.EndUpdate();
    list.EndUpdate();                      // one too many changes nothing
    EXPECT_TRUE(list.updatesEnabled());
    // Row 149 is the last of the 150 added. It can be scrolled to and found again by position only
    // if the layout covers all the blocks.
    list.scrollToTop(149);
    const QModelIndex last = list.model()->index(149, 0);
    EXPECT_TRUE(list.viewport()->rect().intersects(list.visualRect(last)));
    EXPECT_EQ(list.indexAt(list.visualRect(last).center()).row(), 149);

    // Updates a caller had switched off stay off.
    list.setUpdatesEnabled(false);
    // The pair must put back the state it found, not simply switch updates on.
    list.BeginUpdate();
    list.EndUpdate();
    EXPECT_FALSE(list.updatesEnabled());
    list.setUpdatesEnabled(true);
}

// A fill while the window holds its painting back leaves the list painting again once the
// window does.
TEST(ListViewUpdates, AFillDuringTheWindowsFreezeEndsWithTheFreeze)
{
    QWidget window;
    auto* list = new TqvListView(&window);
    window.setUpdatesEnabled(false);
    EXPECT_FALSE(list->updatesEnabled());
    // The list already reports updates off here, but only because its window does. Taking that for
    // the list's own setting and restoring it would leave the list switched off after the window's
    // freeze ends.
    list->BeginUpdate();
    list->addItem({u"a"_s, {}});
    list->EndUpdate();
    window.setUpdatesEnabled(true);
    EXPECT_TRUE(list->updatesEnabled());
    EXPECT_TRUE(list->viewport()->updatesEnabled());
}

// Copying with nothing selected must leave the clipboard as it was, hence the known text put there
// first.
TEST_F(ListViewTest, CopyPutsSelectedCaptionsInItemOrder)
{
    add({{u"a"_s, u""_s, u""_s}, {u"b"_s, u""_s, u""_s}, {u"c"_s, u""_s, u""_s}});
    QClipboard* cb = QGuiApplication::clipboard();
    cb->setText(u"before"_s);
    list.copy();
    EXPECT_EQ(cb->text(), u"before"_s);

    // Row 2 is selected before row 0, yet the copied text runs in row order, with CR LF between
    // the captions.
    list.setSelected(2, true);
    list.setSelected(0, true);
    list.setFocus();
    QTest::keySequence(&list, QKeySequence::Copy);
    EXPECT_EQ(cb->text(), u"a\r\nc"_s);
}

// In single selection selectAll does nothing; it does not even pick one row.
TEST_F(ListViewTest, SelectAllOnlyInMultiSelection)
{
    add({{u"a"_s, u""_s, u""_s}, {u"b"_s, u""_s, u""_s}, {u"c"_s, u""_s, u""_s}});
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.selectAll();
    EXPECT_TRUE(list.selectedRows().isEmpty());
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.selectAll();
    EXPECT_EQ(list.selectedRows(), (QList<int>{0, 1, 2}));
}

TEST_F(ListViewTest, AClickedCellSelectsItsRowWithoutWholeRowSelection)
{
    add({{u"a"_s, u"x"_s, u"1"_s}, {u"b"_s, u"y"_s, u"2"_s}, {u"c"_s, u"z"_s, u"3"_s}});
    // Here a click selects one cell instead of the whole row, and selectedRows must still report
    // that cell's row. With whole rows selected, a row's three cells must not report it three
    // times.
    list.setSelectionBehavior(QAbstractItemView::SelectItems);
    const auto click = [this](int row, int column, Qt::KeyboardModifiers keys) {
        const QRect cell = list.visualRect(list.model()->index(row, column));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, cell.center());
    };
    click(1, 0, {});
    EXPECT_EQ(list.selectedRows(), QList<int>{1});
    click(2, 0, Qt::ControlModifier);
    EXPECT_EQ(list.selectedRows(), (QList<int>{1, 2}));
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    click(0, 1, {});
    EXPECT_EQ(list.selectedRows(), QList<int>{0}) << "a row counts once";
}

TEST_F(ListViewTest, RenamesCaptionsInPlaceWhenAllowed)
{
    add({{u"a"_s, u""_s, u""_s}, {u"b"_s, u""_s, u""_s}});
    bool allow = false;
    // The flag is captured by reference, so the same handler first refuses and later allows the
    // edit. OnEdited gets the caption by reference as well, so what it appends ends up in the
    // item.
    QObject::connect(&list, &TqvListView::OnEditing, &list, [&](int, bool& allowEdit) { allowEdit = allow; });
    QObject::connect(&list, &TqvListView::OnEdited, &list, [](int, QString& caption) { caption += u"_x"_s; });
    const QModelIndex second = list.model()->index(1, 2);
    list.selectOnly(1);

    list.edit(second);   // read-only list
    EXPECT_FALSE(list.isEditing());
    list.setReadOnly(false);
    list.edit(second);   // refused by the window
    EXPECT_FALSE(list.isEditing());

    allow = true;
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_F2);
    ASSERT_TRUE(list.isEditing());
    // The in-place editor takes the focus when it opens, which is how the test gets hold of it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QClipboard* cb = QGuiApplication::clipboard();
    cb->setText(u"before"_s);
    list.copy();   // the editor's copy, not the list's
    EXPECT_EQ(cb->text(), u"before"_s);
    editor->setText(u"renamed"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits the text through a queued call, so events have to run before the item shows
    // the new caption.
    QCoreApplication::processEvents();
    EXPECT_EQ(list.item(1).caption, u"renamed_x"_s);
}

// The search ignores case, matches part of a caption or of the first sub-item, and starts after
// the selected row, wrapping at the end. Only rows 5, 60 and 80 hold text that the steps look for.
TEST_F(ListViewTest, FindWrapsAroundAndMovesTheMatchToTheTop)
{
    for (int i = 0; i < 100; ++i)
        list.addItem({u"item%1"_s.arg(i), {u"dbo"_s}});
    list.setItem(5, {u"Orders"_s, {u"sales"_s}});
    list.setItem(60, {u"orders_old"_s, {u"dbo"_s}});
    list.setItem(80, {u"x"_s, {u"SALES_HIST"_s}});
    QLineEdit edit;

    struct Step {
        const char* why;
        QString text;
        int selectedBefore;   // -1: none
        int expected;
    };
    const Step steps[] = {
        {"first match without a selection", u"ORDERS"_s, -1, 5},
        {"the next one after the selected", u"orders"_s, 5, 60},
        {"wraps to the start", u"ordErs"_s, 60, 5},
        {"first sub-item", u"hist"_s, 5, 80},
        {"only the selected item itself matches", u"Sales_Hist"_s, 80, 80},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        list.selectionModel()->clearSelection();
        // With -1 no row gets selected, so the search starts at the top.
        list.setSelected(s.selectedBefore, true);
        edit.setText(s.text);
        FindInListView(&edit, &list);
        EXPECT_EQ(list.selectedRows(), QList<int>{s.expected});
        EXPECT_EQ(list.currentRow(), s.expected);
        // A point just inside the viewport's corner must hit the match, so it was scrolled to the
        // top and not merely into view.
        EXPECT_EQ(list.indexAt(QPoint(5, 5)).row(), s.expected);
    }
}

TEST_F(ListViewTest, FindReportsWhenNothingMatches)
{
    add({{u"a"_s, u"b"_s, u""_s}});
    list.selectOnly(0);
    QLineEdit edit;
    QString message;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // MsgBox runs pending events before it shows the box: wait for the box itself.
    std::function<void()> answer = [&] {
        // Reads the text and icon before rejecting the box, which ends its modal loop and lets
        // FindInListView return.
        if (auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget())) {
            message = box->message();
            icon = box->icon();
            box->reject();
        } else {
            // The box is not up yet, so look again in 10 ms.
            QTimer::singleShot(10, answer);
        }
    };
    // Must be scheduled before the search, which does not return while its message box is open.
    QTimer::singleShot(0, answer);
    edit.setText(u"zz"_s);
    FindInListView(&edit, &list);
    EXPECT_EQ(message, u"検索対象が見つかりませんでした。"_s);
    EXPECT_EQ(icon, QMessageBox::Warning);
    EXPECT_EQ(list.selectedRows(), QList<int>{0});

    edit.clear();   // an empty text searches nothing and shows nothing
    // No timer is waiting to dismiss a box any more, so one shown here would hold up the test.
    FindInListView(&edit, &list);
    EXPECT_EQ(list.selectedRows(), QList<int>{0});
}

namespace {

// Rows of three columns read on demand; counts the texts asked for, per column.
class CountedRows final : public TqvListRows {
public:
    // Counts into the caller's array, which the test can still read after handing the source over
    // to the list.
    CountedRows(std::vector<std::array<QString, 3>> rows, std::array<int, 4>& asked)
        : m_rows(std::move(rows)), m_asked(asked)
    {
    }
    int count() const override { return int(m_rows.size()); }
    QString text(int row, int column) const override
    {
        // Columns from 3 on share the last counter, so requests beyond the real columns show up
        // too.
        ++m_asked[size_t(std::min(column, 3))];
        return column < 3 ? m_rows[size_t(row)][size_t(column)] : QString();
    }
    // Only source row 0 has an image, so a test can tell whether images follow their rows through
    // a sort.
    int imageIndex(int row) const override { return row == 0 ? 0 : -1; }

private:
    std::vector<std::array<QString, 3>> m_rows;
    std::array<int, 4>& m_asked;
};

} // namespace

// Checks how sparing the list is with a source: setting the rows reads no text, a sort reads its
// own column only, and an item, once made, answers from then on.
TEST(ListViewRows, ASortReadsOnlyItsColumnAndAnItemIsMadeOnceWhenAsked)
{
    TqvListView list;   // not shown: nothing is painted
    list.setColumns({{u"名前"_s, 80}, {u"種類"_s, 80}, {u"サイズ"_s, 80, Qt::AlignRight}});
    QPixmap red(16, 16);
    red.fill(Qt::red);
    list.setImageList({QIcon(red)});
    std::array<int, 4> asked{};
    list.setRows(std::make_unique<CountedRows>(
        std::vector<std::array<QString, 3>>{{u"b"_s, u"y"_s, u"10"_s}, {u"c"_s, u"x"_s, u"9"_s}, {u"a"_s, u"z"_s, u"1,200"_s}},
        asked));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(asked, (std::array<int, 4>{}));

    list.setSortID(3);
    list.Sort();
    // Three reads for three rows: each size is fetched once, not anew for every comparison.
    EXPECT_EQ(asked, (std::array<int, 4>{0, 0, 3, 0}));
    EXPECT_EQ((QStringList{list.text(0, 0), list.text(1, 0), list.text(2, 0)}), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    EXPECT_EQ(list.model()->index(1, 1).data().toString(), u"y"_s);
    // Sizes 9, 10, 1200 put source row 0, "b", at row 1, and its image must have moved with it.
    EXPECT_FALSE(list.model()->index(1, 0).data(Qt::DecorationRole).value<QIcon>().isNull());   // source row 0
    EXPECT_TRUE(list.model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());

    const TqvListItem& first = list.item(0);
    EXPECT_EQ(first.caption, u"c"_s);
    EXPECT_EQ(first.subItems, (QStringList{u"x"_s, u"9"_s}));
    asked = {};
    // The same address shows that the item is kept and not built again.
    EXPECT_EQ(&list.item(0), &first);
    EXPECT_EQ(list.text(0, 2), u"9"_s);
    EXPECT_EQ(asked, (std::array<int, 4>{}));   // the made item answers
    // Past the last row text() gives a null string, whereas item() throws.
    EXPECT_TRUE(list.text(3, 0).isNull());
    EXPECT_THROW((void)list.item(3), std::out_of_range);
}

// Adding, setting, removing, renaming and a sort with a hook work on items: the rows become
// items first, in their order, with the selection where it was.
TEST_F(ListViewTest, ChangingSingleRowsOfASourceKeepsEveryRowAndTheSelection)
{
    std::array<int, 4> asked{};
    // Makes a fresh source for each step, since the list takes ownership of the one it is given.
    const auto source = [&asked] {
        return std::make_unique<CountedRows>(
            std::vector<std::array<QString, 3>>{{u"b"_s, u"y"_s, u"2"_s}, {u"c"_s, u"x"_s, u"3"_s}, {u"a"_s, u"z"_s, u"1"_s}},
            asked);
    };
    list.setRows(source());
    list.setSortID(-1);
    list.Sort();
    // Sorted descending the rows are c, b, a, so row 1 is "b".
    list.selectOnly(1);   // "b"
    // The new item goes to the end; adding does not sort it into place.
    list.addItem({u"d"_s, {u"w"_s, u"4"_s}});
    EXPECT_EQ(captions(), (QStringList{u"c"_s, u"b"_s, u"a"_s, u"d"_s}));
    EXPECT_EQ(list.item(2).subItems, (QStringList{u"z"_s, u"1"_s}));
    EXPECT_EQ(list.item(1).imageIndex, 0);   // "b", source row 0
    EXPECT_EQ(list.selectedRows(), QList<int>{1});

    list.setRows(source());   // replaces the rows
    EXPECT_EQ(list.count(), 3);
    // The new source stands in its own order b, c, a and not in the earlier descending one, so
    // removing row 0 leaves c, a.
    list.removeItem(0);
    EXPECT_EQ(captions(), (QStringList{u"c"_s, u"a"_s}));

    list.setRows(source());
    list.setItem(1, {u"e"_s, {}});
    EXPECT_EQ(captions(), (QStringList{u"b"_s, u"e"_s, u"a"_s}));

    list.setRows(source());
    list.setOnCompare([](const TqvListItem&, const TqvListItem&, int& compare) { compare = -compare; });
    list.setSortID(1);
    list.Sort();
    EXPECT_EQ(captions(), (QStringList{u"c"_s, u"b"_s, u"a"_s}));
    list.setOnCompare({});

    // Search, copy and clear read the rows as they stand.
    list.setRows(source());
    // The capital X finds the sub-item "x" of "c", which is row 1 in the source's order.
    QLineEdit edit(u"X"_s);
    FindInListView(&edit, &list);
    EXPECT_EQ(list.selectedRows(), QList<int>{1});
    list.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"c"_s);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_TRUE(list.text(0, 0).isNull());
}

TEST(TreeView, FindNameSearchesChildrenDepthFirstWithoutCase)
{
    // The tree is A with children X and TARGET, X with the child Target, and a second top node,
    // target.
    TqvTreeView tree;
    TqvTreeNode* a = tree.addNode(nullptr, u"A"_s);
    TqvTreeNode* x = tree.addNode(a, u"X"_s);
    TqvTreeNode* deep = tree.addNode(x, u"Target"_s);
    TqvTreeNode* direct = tree.addNode(a, u"TARGET"_s);
    TqvTreeNode* top = tree.addNode(nullptr, u"target"_s);
    x->Data = 7;
    direct->Data = 7;

    // Without the deep search only direct children count. With it, X's subtree is searched before
    // X's next sibling, so Target is found ahead of TARGET.
    EXPECT_EQ(a->FindName(u"target"_s, false), direct);
    EXPECT_EQ(a->FindName(u"target"_s, true), deep);
    EXPECT_EQ(tree.FindName(u"TarGet"_s, false), top);
    EXPECT_EQ(tree.FindName(u"Target"_s, true), deep);
    // The whole name has to match, not just its beginning.
    EXPECT_EQ(a->FindName(u"targe"_s, true), nullptr);
    // X and TARGET both hold 7, and the first in order wins. The node asked is not itself
    // searched, so X finds no 7 below it, while an empty value matches Target, whose Data was
    // never set.
    EXPECT_EQ(a->FindData(7, false), x);
    EXPECT_EQ(x->FindData(7, true), nullptr);
    EXPECT_EQ(x->FindData(QVariant(), true), deep);
}

TEST(TreeView, SubItemsFillTheFurtherSectionsAndRepaintOnChange)
{
    TqvTreeView tree;
    tree.setHeaderSections({{u"操作"_s, 100, Qt::AlignLeft}, {u"行数"_s, 60, Qt::AlignRight},
                            {u"コスト"_s, 60, Qt::AlignLeft}});
    TqvTreeNode* n = tree.addNode(nullptr, u"scan"_s);
    // Sub-item 0 fills section 1, because section 0 shows the node's own text. The third sub-item
    // has no section left and is kept without being shown.
    n->setSubItems({u"10"_s, u"0.5"_s, u"hidden"_s});
    QAbstractItemModel* m = tree.model();
    ASSERT_EQ(m->columnCount(), 3);
    EXPECT_EQ(m->index(0, 1).data().toString(), u"10"_s);
    EXPECT_EQ(m->index(0, 2).data().toString(), u"0.5"_s);

    QSignalSpy changed(m, &QAbstractItemModel::dataChanged);
    // Setting index 4 of a three-entry list widens it to five entries and announces the change
    // once.
    n->setSubItem(4, u"x"_s);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(n->SubItems().size(), 5);

    QList<int> drawn;
    tree.setOnCustomDrawSubItem([&](TqvTreeView*, TqvTreeNode* node, int index, QPainter*,
                                    const QStyleOptionViewItem& option, bool& defaultDraw) {
        EXPECT_EQ(node, n);
        // The alignment handed to the hook is that of the header section: right for sub-item 0
        // under the second section, left for sub-item 1 under the third.
        EXPECT_TRUE(option.displayAlignment & (index == 0 ? Qt::AlignRight : Qt::AlignLeft));
        drawn.append(index);
        defaultDraw = index != 0;
    });
    tree.resize(300, 200);
    // grab() paints the tree without showing it, which is enough to call the draw hook.
    tree.grab();
    // A cell may be painted more than once, so only the distinct indexes count; sub-items without
    // a section must not be drawn at all.
    std::sort(drawn.begin(), drawn.end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_EQ(drawn, (QList<int>{0, 1}));
}

} // namespace qvcomctrls_test
