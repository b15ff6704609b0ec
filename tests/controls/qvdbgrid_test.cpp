// The record-per-row grid: layout, options, glyphs, highlight, edit rules and the cell
// text routine, over in-memory datasets and an editable SQLite result.
#include "support/qvtest.h"

#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/qvdbgrid_testdata.h"
#include "support/painttextrecorder.h"
#include "core/widgets/qvmsgdlg.h"
#include "platform/db/dbtypes.h"
#include "core/widgets/qvmsgdlg_test.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTest>

namespace qvdbgrid_test {

using namespace Qt::StringLiterals;

namespace {

// Builds n string fields named c0, c1 and so on, each of size 20, the length limit the editor test
// later expects.
std::vector<FieldDef> textFields(int n)
{
    std::vector<FieldDef> defs;
    for (int i = 0; i < n; ++i)
        defs.push_back(fieldDef(u"c%1"_s.arg(i), FieldType::String, 20));
    return defs;
}

// Each value spells its own zero-based row and column, such as "r1c2", so a wrong cell shows at
// once in a failed comparison.
std::vector<MemoryDataSet::Row> textRows(int rows, int cols)
{
    std::vector<MemoryDataSet::Row> out;
    for (int r = 0; r < rows; ++r) {
        MemoryDataSet::Row row;
        for (int c = 0; c < cols; ++c)
            row.push_back(u"r%1c%2"_s.arg(r).arg(c));
        out.push_back(row);
    }
    return out;
}

// Runs the grid over a dataset held in memory, so these tests need no database driver. The dataset
// is declared before the grid and therefore outlives it.
class GridV : public ::testing::Test {
protected:
    void SetUp() override
    {
        // AllColumnsSelected lives outside the grid, so a value left by one test would reach the
        // next. It is reset before and after each test.
        AllColumnsSelected = false;
        grid.resize(600, 300);
    }
    void TearDown() override
    {
        grid.setDataSet(nullptr);
        AllColumnsSelected = false;
    }

    // The dataset is opened first, so the grid builds its columns from fields that already exist.
    void openText(int rows = 5, int cols = 8)
    {
        ds.open(textFields(cols), textRows(rows, cols));
        grid.setDataSet(&ds);
    }

    MemoryDataSet ds;
    TqvDBGridV grid;
};

TEST_F(GridV, WithoutDataShowsOneEmptyColumnTitlesAndIndicator)
{
    EXPECT_EQ(grid.Columns().Count(), 1);
    EXPECT_EQ(grid.model()->columnCount(), 1);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    // The one column is a placeholder without a field, so code that walks the columns has to
    // expect a null field.
    EXPECT_EQ(grid.Columns()[0]->field(), nullptr);
    EXPECT_EQ(grid.TitleOffset(), 1);
    EXPECT_EQ(grid.IndicatorOffset(), 1);
    EXPECT_FALSE(grid.horizontalHeader()->isHidden());
    EXPECT_FALSE(grid.verticalHeader()->isHidden());
    EXPECT_EQ(grid.verticalHeader()->sizeHint().width(), 11);
    EXPECT_EQ(grid.Options(), TqvDBGridV::kDefaultOptions);

    // The offsets are what the titles and the indicator add to the grid's coordinates, so they
    // drop to 0 together with the headers being hidden.
    grid.SetOptions(grid.Options() & ~TDBGridOptions(dgTitles | dgIndicator));
    EXPECT_EQ(grid.TitleOffset(), 0);
    EXPECT_EQ(grid.IndicatorOffset(), 0);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
}

TEST_F(GridV, OptionInterplay)
{
    // Selecting whole rows excludes cell editing, so setting dgRowSelect takes both editing
    // options away even though they are not cleared here.
    grid.SetOptions(TqvDBGridV::kDefaultOptions | dgRowSelect);
    EXPECT_FALSE(grid.Options() & dgEditing);
    EXPECT_FALSE(grid.Options() & dgAlwaysShowEditor);
    EXPECT_TRUE(grid.Options() & dgRowSelect);

    openText();
    grid.SetOptions(TqvDBGridV::kDefaultOptions | dgMultiSelect);
    grid.SelectedRows().SetCurrentRowSelected(true);
    grid.SetOptions(grid.Options());   // the same value: nothing happens
    EXPECT_EQ(grid.SelectedRows().Count(), 1);
    // Without multiple selection there can be no selected records, so dropping the option also
    // clears the list.
    grid.SetOptions(grid.Options() & ~TDBGridOptions(dgMultiSelect));
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

TEST_F(GridV, LayoutFollowsTheFieldsAndUnbindingClearsTheSelection)
{
    openText(3, 4);
    ASSERT_EQ(grid.Columns().Count(), 4);
    EXPECT_EQ(grid.model()->columnCount(), 4);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    // The expected heights are derived from the font metrics, so the test holds for whatever font
    // the machine supplies.
    const int row = QFontMetrics(grid.font()).height() + 3 + 1;
    EXPECT_EQ(grid.verticalHeader()->defaultSectionSize(), row);
    EXPECT_EQ(grid.horizontalHeader()->sizeHint().height(), QFontMetrics(grid.TitleFont()).height() + 4);
    EXPECT_EQ(grid.columnWidth(1), grid.Columns()[1]->Width());

    grid.SetOptions(grid.Options() | dgMultiSelect);
    grid.SelectedRows().SetCurrentRowSelected(true);
    // Selected rows belong to the dataset they were chosen in, so detaching it must drop them; the
    // columns fall back to the single placeholder.
    grid.setDataSet(nullptr);
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
    EXPECT_EQ(grid.Columns().Count(), 1);
}

// As the checks show, the glyph is 0 for the current record, 1 while it is edited, 2 while it is
// inserted, 3 for a selected record elsewhere, 4 for one that is selected and current, and -1 for
// none.
TEST_F(GridV, IndicatorGlyphs)
{
    openText();
    grid.SetOptions(grid.Options() | dgMultiSelect);
    EXPECT_EQ(grid.IndicatorIndex(0), 0);
    EXPECT_EQ(grid.IndicatorIndex(1), -1);

    ds.next();
    // Selection acts on the current record, so the test moves to each record before selecting it.
    grid.SelectedRows().SetCurrentRowSelected(true);   // record 1
    ds.first();
    grid.SelectedRows().SetCurrentRowSelected(true);   // record 0, current
    EXPECT_EQ(grid.IndicatorIndex(0), 4);
    EXPECT_EQ(grid.IndicatorIndex(1), 3);

    ds.edit();
    EXPECT_EQ(grid.IndicatorIndex(0), 1);   // editing shows over the selection
    ds.cancel();

    // The selection is cleared so that its glyphs cannot hide the plain ones checked next.
    grid.SelectedRows().Clear();
    ds.setRecNo(3);
    ds.insert();
    // The row is asked of the link, since inserting decides where the new record becomes active.
    EXPECT_EQ(grid.IndicatorIndex(grid.DataLink()->ActiveRecord()), 2);
    ds.cancel();
    EXPECT_EQ(grid.IndicatorIndex(2), 0);
}

TEST_F(GridV, HighlightIsTheSelectedRecordsCrossedWithTheColumnRange)
{
    openText(5, 8);
    grid.SetOptions(grid.Options() | dgMultiSelect);
    ds.setRecNo(2);
    grid.SelectedRows().SetCurrentRowSelected(true);
    // Moves away from the selected record, so that row 1 is highlighted for being selected and not
    // for being current.
    ds.first();

    struct Case {
        const char* why;
        int start, end;
        bool all;
        QList<int> shown;
    };
    // The range may be given backwards: from 5 to 2 still covers columns 2 to 5. In the last case
    // the range names column 0 alone, and AllColumnsSelected overrides it.
    const Case cases[] = {
        {"reversed range", 5, 2, false, {2, 3, 4, 5}},
        {"one column", 3, 3, false, {3}},
        {"every column", 0, 0, true, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        grid.SetColStart(c.start);
        grid.SetColEnd(c.end);
        AllColumnsSelected = c.all;
        QList<int> shown;
        for (int col = 0; col < 8; ++col) {
            if (grid.IsCellSelected(col, 1, 0))
                shown << col;
            EXPECT_FALSE(grid.IsCellSelected(col, 2, 0));   // a record not selected
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(GridV, EditRules)
{
    const QByteArray blob(150, '\xAB');
    ds.open({fieldDef(u"s"_s, FieldType::WideString, 12), fieldDef(u"b"_s, FieldType::Bytes, 4),
             fieldDef(u"blob"_s, FieldType::Blob), fieldDef(u"memo"_s, FieldType::Memo),
             fieldDef(u"at"_s, FieldType::DateTime), fieldDef(u"n"_s, FieldType::Integer)},
            {{u"abc"_s, u"0x01020304"_s, binaryText(blob.constData(), blob.size()), u"line1\nline2"_s,
              u"2024-01-02 03:04:05"_s, u"7"_s}});
    grid.setDataSet(&ds);

    grid.SetSelectedIndex(0);
    EXPECT_TRUE(grid.canModifyCell());
    EXPECT_EQ(grid.GetEditLimit(), 12);
    grid.SetSelectedIndex(1);
    EXPECT_FALSE(grid.canModifyCell());   // Bytes
    EXPECT_EQ(grid.GetEditLimit(), 0);
    grid.SetSelectedIndex(2);
    EXPECT_FALSE(grid.canModifyCell());
    // The blob has 150 bytes but its text stops after the first 100. Replacing each pair in 200
    // letters A gives "AB" a hundred times, and with "0x" in front the text is 202 characters
    // long.
    EXPECT_EQ(grid.GetEditText(2), u"0x"_s + QString(200, u'A').replace(u"AA"_s, u"AB"_s));
    EXPECT_EQ(grid.GetEditText(2).size(), 2 + 200);
    grid.SetSelectedIndex(3);
    EXPECT_TRUE(grid.canModifyCell());
    // Unlike a blob, a memo can be edited, and its line break survives in the edit text.
    EXPECT_EQ(grid.GetEditText(3), u"line1\nline2"_s);
    grid.SetSelectedIndex(5);
    // The limit comes from the size of a text field; an integer has none and gives 0, as the Bytes
    // field does.
    EXPECT_EQ(grid.GetEditLimit(), 0);

    // The application's date-time format is wider than the 18 characters of the type.
    Field& at = ds.fieldByName(u"at"_s);
    // The expected width is computed from the current formats, date, one space and time, so that
    // it follows the application's settings.
    EXPECT_EQ(at.displayWidth(), int((dateFormat() + u' ' + timeFormat()).size()));
    EXPECT_EQ(grid.columnWidth(4), grid.Columns()[4]->Width());

    // Only typing starts an edit; the stored text reaches the field when the record posts.
    grid.SetSelectedIndex(0);
    // Moving between cells and reading their edit text must not put the dataset into edit state;
    // this holds after all the steps above.
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    ASSERT_TRUE(grid.CanEditModify());
    grid.SetEditText(u"xyz"_s);
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
    ds.post();
    EXPECT_EQ(ds.field(0).asString(), u"xyz"_s);
}

TEST_F(GridV, EditorTakesTheCellAndHandsOverEnter)
{
    openText(3, 3);
    grid.show();
    // The editor opens with the grid, without a key or a click.
    ASSERT_TRUE(grid.EditorMode());
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), u"r0c0"_s);
    EXPECT_EQ(editor->maxLength(), 20);
    // With the whole text selected the first key replaces it, so typing "new" gives "new" and not
    // "r0c0new".
    EXPECT_TRUE(editor->WholeTextSelected());

    QTest::keyClicks(editor, u"new"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    // Return moves one column on within the same record, so nothing has to be posted yet; leaving
    // the record with Down does that.
    EXPECT_EQ(grid.SelectedIndex(), 1);
    EXPECT_EQ(editor->text(), u"r0c1"_s);
    QTest::keyClick(editor, Qt::Key_Down);   // posts
    EXPECT_EQ(ds.state(), DataSet::State::Browse);
    EXPECT_EQ(ds.cellText(0, 0).toString(), u"new"_s);
    EXPECT_EQ(editor->text(), u"r1c1"_s);

    // A read-only column's editor refuses typing.
    grid.Columns()[1]->SetReadOnly(true);
    grid.SetSelectedIndex(1);
    EXPECT_TRUE(editor->isReadOnly());
}

TEST_F(GridV, PickListAndEllipsis)
{
    openText(2, 2);
    grid.show();
    TColumn* col = grid.Columns()[0];
    col->PickList() = QStringList{u"one"_s, u"two"_s};
    EXPECT_EQ(grid.GetEditStyle(0), TEditStyle::esPickList);
    col->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    // An explicit ellipsis style wins over the pick list, which is still filled; going back to
    // cbsAuto below brings the list back.
    EXPECT_EQ(grid.GetEditStyle(0), TEditStyle::esEllipsis);
    int clicks = 0;
    grid.OnEditButtonClick = [&](TqvDBGridV*) { ++clicks; };
    // The editor is refreshed after each change of the column's style, before its button or list
    // is used.
    grid.InplaceEditor()->UpdateContents();
    grid.InplaceEditor()->DoEditButtonClick();
    EXPECT_EQ(clicks, 1);

    col->SetButtonStyle(TColumnButtonStyle::cbsAuto);
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    editor->UpdateContents();
    editor->DropDown();
    ASSERT_TRUE(editor->ListVisible());
    EXPECT_EQ(editor->PickList()->count(), 2);
    editor->PickList()->setCurrentRow(1);
    // True accepts the chosen item. It then counts as typed text: the grid's edit text changes and
    // the record goes into edit state, but nothing is posted.
    editor->CloseUp(true);
    EXPECT_EQ(editor->text(), u"two"_s);
    EXPECT_EQ(grid.EditText(), u"two"_s);
    EXPECT_EQ(ds.state(), DataSet::State::Edit);
}

// The pick list opens at the cell's value, which Return keeps; a value the list lacks leaves
// no item chosen, so Return changes nothing.
TEST_F(GridV, APickListOpensAtTheCellsValue)
{
    openText(2, 2);
    grid.show();
    QApplication::setActiveWindow(&grid);
    // The editor and its list depend on keyboard focus, which a widget has only while its window
    // is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    const struct {
        const char* why;
        QStringList items;
        QStringList chosen;   // at opening
    } cases[] = {
        {"the value in the list", {u"a"_s, u"r0c0"_s, u"z"_s}, {u"r0c0"_s}},
        {"a value the list lacks", {u"a"_s, u"z"_s}, {}},
    };
    // Both cases run on the same cell. The second still finds "r0c0" there because the first must
    // leave the value unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        grid.Columns()[0]->PickList() = c.items;
        grid.SetSelectedIndex(0);
        grid.SetEditorMode(true);
        TDBGridInplaceEdit* editor = grid.InplaceEditor();
        ASSERT_NE(editor, nullptr);
        editor->UpdateContents();
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(editor->ListVisible());
        QStringList chosen;
        // The selected items are asked for, not the current one, because a list can have a current
        // row with nothing chosen.
        for (const QListWidgetItem* item : editor->PickList()->selectedItems())
            chosen << item->text();
        EXPECT_EQ(chosen, c.chosen);
        QTest::keyClick(editor->PickList(), Qt::Key_Return);
        EXPECT_FALSE(editor->ListVisible());
        EXPECT_EQ(editor->text(), u"r0c0"_s);
        EXPECT_EQ(ds.cellText(0, 0).toString(), u"r0c0"_s);
    }
}

TEST_F(GridV, AHostRecoloursACellAndDrawsItAgain)
{
    openText(3, 3);
    int calls = 0;
    grid.OnDrawColumnCell = [&](TqvDBGridV* g, QPainter* canvas, const QRect& rect, int dataCol, TColumn* column,
                                TGridDrawState state) {
        ++calls;
        // Other columns keep what the grid drew, since the handler does nothing for them. For
        // column 1 the new brush becomes the background when the cell is drawn again.
        if (dataCol == 1) {
            canvas->setBrush(QColor(255, 0, 0));
            g->DefaultDrawColumnCell(canvas, rect, dataCol, column, state);
        }
    };
    grid.show();
    QImage img(grid.viewport()->size(), QImage::Format_RGB32);
    grid.viewport()->render(&img);
    // Three rows of three columns make nine calls for one full paint; more are allowed, as showing
    // the window may paint as well.
    EXPECT_GE(calls, 9);
    const QRect painted = grid.visualRect(grid.model()->index(2, 1));
    // The sample lies near the top right corner, away from the short left-aligned text, so it hits
    // background and not a glyph.
    EXPECT_EQ(img.pixelColor(painted.right() - 3, painted.top() + 1), QColor(255, 0, 0));
    const QRect plain = grid.visualRect(grid.model()->index(2, 2));
    // The neighbouring column is the control: it must keep the base colour, so the red brush did
    // not leak into the next cell.
    EXPECT_EQ(img.pixelColor(plain.right() - 3, plain.top() + 1), grid.palette().color(QPalette::Base));
}

TEST_F(GridV, ACutValueShowsAnElisionMark)
{
    struct Case {
        const char* why;
        FieldType type;
        QString value;
        bool cut;
    };
    const Case cases[] = {
        {"a fraction whose start would be cut off", FieldType::Float, u"0.3333333333"_s, true},
        {"a number whose whole part would be cut off", FieldType::BCD, u"33333.6666666667"_s, true},
        {"a number that fits", FieldType::Integer, u"7"_s, false},
        {"a text cut at its end", FieldType::String, u"zyxwvutsrqponmlkjihgfedcba"_s, true},
    };
    std::vector<FieldDef> defs;
    MemoryDataSet::Row row;
    for (const Case& c : cases) {
        defs.push_back(fieldDef(QString::fromLatin1(c.why), c.type, 30));
        row.push_back(c.value);
    }
    ds.open(defs, {row});
    grid.setDataSet(&ds);
    // Every column gets the same 48 pixels, which leaves room for "7" but for none of the longer
    // values.
    for (int i = 0; i < grid.Columns().Count(); ++i)
        grid.Columns()[i]->SetWidth(48);
    grid.show();
    // The recorder collects the strings as they are drawn, so the elision can be checked without
    // comparing pixels.
    PaintTextRecorder painted(grid.viewport()->size());
    grid.viewport()->render(&painted);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Finds a drawn text that, less a closing elision mark, is a prefix of the value. A number
        // cut at its front, such as "…6667", would not match and the test would fail.
        const auto shown = std::find_if(painted.texts.cbegin(), painted.texts.cend(), [&c](const QString& t) {
            return !t.isEmpty() && c.value.startsWith(t.chopped(t.endsWith(u'…') ? 1 : 0));
        });
        ASSERT_NE(shown, painted.texts.cend()) << painted.texts.join(u" | "_s).toStdString();
        if (c.cut) {
            EXPECT_TRUE(shown->endsWith(u'…')) << shown->toStdString();
            // A lone mark would also pass the search, because the empty text left after removing
            // it is a prefix of any value.
            EXPECT_GT(shown->size(), 1) << "the start of the value stays readable";
        } else {
            EXPECT_EQ(*shown, c.value);
        }
    }
}

TEST(DrawCellText, RightAlignedTextEndsThreePixelsBeforeTheEdge)
{
    // The image is wider than the 80-pixel cell, so ink running past the cell's edge would be
    // seen.
    QImage img(100, 20, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter p(&img);
        p.setBrush(Qt::white);
        p.setPen(Qt::black);
        DrawCellText(&p, QRect(0, 0, 80, 20), 2, 2, u"888"_s, Qt::AlignRight);
    }
    // Remains -1 if nothing was drawn, which the lower bound of 73 then reports.
    int rightmost = -1;
    for (int x = 0; x < img.width(); ++x)
        for (int y = 0; y < img.height(); ++y)
            if (img.pixelColor(x, y) != Qt::white)
                rightmost = std::max(rightmost, x);
    // The advance of the last glyph ends at 80 - 3; its ink a pixel or two before.
    EXPECT_LE(rightmost, 80 - 3 - 1);
    EXPECT_GE(rightmost, 80 - 3 - 4);

    // The hex shows the text's UTF-16 bytes with the low byte first: "A" is 0041 and gives "4100".
    // The second argument limits the bytes, so 3 of the 4 give "410042", and "日", 65E5, gives
    // "E565".
    EXPECT_EQ(TextToHex(u"AB"_s), u"41004200"_s);
    EXPECT_EQ(TextToHex(u"AB"_s, 3), u"410042"_s);
    EXPECT_EQ(TextToHex(u"日"_s), u"E565"_s);
}

TEST(DrawCellText, AHugeValueIsCutBeforeItIsLaidOut)
{
    QImage img(60, 20, QImage::Format_RGB32);
    QPainter p(&img);
    p.setBrush(Qt::white);
    p.setPen(Qt::black);
    // Five million characters go into a cell 60 pixels wide. The test looks at no pixels; it only
    // requires that the call comes back.
    DrawCellText(&p, QRect(0, 0, 60, 20), 2, 2, QString(5'000'000, u'x'), Qt::AlignLeft);
    SUCCEED();
}

// Leaving the grid, through the real ODBC layer.
class GridVExit : public SqliteGridTest {
protected:
    void SetUp() override
    {
        SqliteGridTest::SetUp();
        if (IsSkipped())
            return;
        exec(u"create table t (id integer primary key, n integer, name nvarchar(20))"_s);
        exec(u"insert into t values (1, 10, 'a'), (2, 20, 'b')"_s);
        q.setConnection(db.get());
        q.setReadOnly(false);
        q.setSQL(u"select id, n, name from t order by id"_s);
        q.open();
        auto* layout = new QVBoxLayout(&form);
        grid = new TqvDBGridV(&form);
        other = new QLineEdit(&form);
        layout->addWidget(grid);
        layout->addWidget(other);
        grid->setDataSet(&q);
        form.resize(500, 300);
        form.show();
        // Leaving the grid is noticed through focus changes, so the form has to be active and the
        // grid focused before a test begins.
        QApplication::setActiveWindow(&form);
        grid->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void TearDown() override
    {
        // The grid is still null when SetUp was skipped. Otherwise it lets go of the query before
        // the base class takes down the connection.
        if (grid)
            grid->setDataSet(nullptr);
        SqliteGridTest::TearDown();
    }

    // Declared before the form, so the form and the grid it owns are destroyed first and the query
    // outlives both.
    Query q;
    QWidget form;
    TqvDBGridV* grid = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(GridVExit, AnUntouchedInsertedRecordIsCancelled)
{
    q.append();
    ASSERT_EQ(q.state(), DataSet::State::Insert);
    // No field was set after append(), so leaving the grid drops the new record instead of posting
    // an empty one; the count in the table confirms it.
    other->setFocus();
    EXPECT_EQ(q.state(), DataSet::State::Browse);
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(column(u"select count(*) from t"_s), QStringList{u"2"_s});
}

TEST_F(GridVExit, ARejectedValueKeepsTheFocusAndReports)
{
    grid->SetSelectedIndex(1);
    TDBGridInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Column 1 is the integer n, so "abc" is accepted as typed text and is refused only when it
    // has to be stored.
    QTest::keyClicks(editor, u"abc"_s);
    QString reported;
    // The handler must be in place before the focus moves, because the message box is modal and
    // would otherwise wait for an answer.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        reported = box.message();
        box.button(IDOK)->click();
    });
    other->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reported.isEmpty(); }));
    EXPECT_TRUE(reported.contains(u"abc"_s)) << reported.toStdString();
    // The window's focus is back in the grid (offscreen, the window itself stays inactive
    // once the box has closed).
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.focusWidget() == grid || form.focusWidget() == editor; }));
    // The record stays in edit state, so the user can correct the value or cancel.
    EXPECT_EQ(q.state(), DataSet::State::Edit);
}

TEST_F(GridVExit, ExitControlStoresThePendingEdit)
{
    grid->SetSelectedIndex(2);
    TDBGridInplaceEdit* editor = grid->InplaceEditor();
    editor->setFocus();
    QTest::keyClicks(editor, u"zz"_s);
    // Called directly, without moving the focus. It brings the editor's text into the field but
    // does not post, so the table changes only with the post() below.
    grid->ExitControl();
    EXPECT_EQ(q.fieldByName(u"name"_s).asString(), u"zz"_s);
    q.post();
    EXPECT_EQ(column(u"select name from t order by id"_s), (QStringList{u"zz"_s, u"b"_s}));
}

}   // namespace

} // namespace qvdbgrid_test
