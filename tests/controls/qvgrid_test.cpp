/*
 * Drives TqvStringGrid through its public calls and through simulated keys and mouse clicks, then
 * checks cell texts, the current cell, signals, the snapshot and painting. StringGridTest hands
 * over a grid that is already shown and active, because the key and editor tests depend on focus.
 * Coordinates count the fixed part, so row 0 is the header and data begins at row 1. Lambdas
 * connected to the grid's signals and draw hook play the window's part: they fill pick lists,
 * alter text before it is stored, or switch editing per cell. CheckRecorder sits in the style to
 * see the state a check box is painted in.
 */
#include "controls/qvgrid.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_msg.h"
#include "support/cellbutton.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QCompleter>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace qvgrid_test {

using namespace Qt::StringLiterals;

namespace {

// A shown, focused grid with one header row, no fixed column and three data rows.
class StringGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no fixed column, grid and model columns have the same numbers. The header row stays
        // fixed, so grid row 1 is model row 0 and the four rows leave three for data.
        grid.setFixedCols(0);
        grid.setColCount(4);
        grid.setRowCount(4);
        grid.setHeader({u"名前"_s, u"型"_s, u"必須"_s, u"既定"_s});
        grid.resize(500, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
        // Keys and focus are only dependable once the window is active. A fatal failure here keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    }

    // Gives each data cell a text naming its own place: (1, 2) holds "1-2", so a cell that has
    // moved still tells where it came from. Starting at row 1 leaves the header captions alone.
    void fill()
    {
        for (int r = 1; r < grid.RowCount(); ++r)
            for (int c = 0; c < grid.ColCount(); ++c)
                grid.setCells(c, r, u"%1-%2"_s.arg(c).arg(r));
    }

    // Takes grid coordinates and subtracts the fixed counts to reach the model: (2, 1) here is
    // model row 0, column 2. The point is in viewport coordinates, so clicks using it must go to
    // grid.viewport(), not to the grid.
    QPoint cellCenter(int col, int row) const
    {
        return grid.visualRect(grid.model()->index(row - grid.FixedRows(), col - grid.FixedCols())).center();
    }

    // Needs an editor already up and ends the input with the given key, which decides where the
    // grid goes next. The assertions return from this helper alone; the calling test runs on after
    // a failure.
    void typeInEditor(const QString& text, int key)
    {
        ASSERT_NE(grid.InplaceEditor(), nullptr);
        ASSERT_TRUE(grid.isEditorShowing());
        QTest::keyClicks(grid.InplaceEditor(), text);
        QTest::keyClick(grid.InplaceEditor(), Qt::Key(key));
    }

    // Editing follows the current cell by the window's rule, switched as the windows do it:
    // once the grid has made the cell current.
    void editableWhere(std::function<bool(int col, int row)> rule)
    {
        // The rule is copied into the lambda because the connection outlives this call. Current
        // column and row are read when the signal arrives, so the rule judges the cell just
        // entered.
        const auto apply = [this, rule] {
            TqvGridOptions options = grid.Options();
            options.setFlag(goEditing, rule(grid.Col(), grid.Row()));
            grid.setOptions(options);
        };
        QObject::connect(grid.selectionModel(), &QItemSelectionModel::currentChanged, &grid, apply);
        // No signal comes for the cell that is current already, so the rule is applied to it by
        // hand.
        apply();
    }

    // The test framework builds a new fixture per test, so modes, styles and connections set on
    // this grid do not carry over.
    TqvStringGrid grid;
};

// Records the state of every check box the grid draws.
class CheckRecorder : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement pe, const QStyleOption* opt, QPainter* p, const QWidget* w) const override
    {
        // Masked down to the three check states, so that flags such as enabled or focused do not
        // upset the comparison with plain State_On, State_NoChange and State_Off.
        if (pe == PE_IndicatorCheckBox)
            states.append(opt->state & (State_On | State_Off | State_NoChange));
        // Recording is a side step; the box is still drawn by the underlying style.
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }
    // Mutable because drawPrimitive is const. The entries stand in painting order.
    mutable QList<QStyle::State> states;
};

} // namespace

TEST_F(StringGridTest, EditStylesBelongToTheirColumns)
{
    grid.SetEditStyles(2, geCheckBox);
    grid.SetEditStyles(3, geViewCheckBox);
    grid.SetEditStyles(9, geCheckBox);   // outside: ignored
    // Widened after the styles were set: new column 5 starts as geSimple, and 9 is still outside
    // six columns, where reading gives geSimple as well.
    grid.setColCount(6);
    EXPECT_EQ(grid.GetEditStyles(2), geCheckBox);
    EXPECT_EQ(grid.GetEditStyles(3), geViewCheckBox);
    EXPECT_EQ(grid.GetEditStyles(5), geSimple);
    EXPECT_EQ(grid.GetEditStyles(9), geSimple);

    // Styles must travel with their columns: the check box style of column 2 is found at 3
    // afterwards, while the new column 1 is plain, has an empty caption and becomes current.
    grid.InsertCol(1);
    EXPECT_EQ(grid.Header().mid(0, 4), (QStringList{u"名前"_s, u""_s, u"型"_s, u"必須"_s}));
    EXPECT_EQ(grid.GetEditStyles(1), geSimple);
    EXPECT_EQ(grid.GetEditStyles(3), geCheckBox);
    EXPECT_EQ(grid.Col(), 1);

    // Undoes the insertion: seven columns become six again and the check box style returns from 3
    // to 2.
    grid.RemoveColumn(1);
    EXPECT_EQ(grid.ColCount(), 6);
    EXPECT_EQ(grid.Header().mid(0, 4), (QStringList{u"名前"_s, u"型"_s, u"必須"_s, u"既定"_s}));
    EXPECT_EQ(grid.GetEditStyles(2), geCheckBox);
}

TEST_F(StringGridTest, CheckCellsToggleOnlyWhereTheUserMay)
{
    grid.SetEditStyles(2, geCheckBox);
    grid.SetEditStyles(3, geViewCheckBox);
    int before = 0;
    // The two signals are counted apart: this one is raised before a text is stored, OnSetEditText
    // for the storing itself. Both must end at 4, so a refused change may raise neither.
    QObject::connect(&grid, &TqvStringGrid::OnBeforeSetEditText, &grid,
                     [&](TqvStringGrid*, int, int, QString&) { ++before; });
    QSignalSpy stored(&grid, &TqvStringGrid::OnSetEditText);

    grid.SetChecked(0, 1, true);   // not a check column
    EXPECT_EQ(grid.Cells(0, 1), u""_s);
    EXPECT_EQ(before, 0);

    // A geViewCheckBox column takes a value from code, although the click and the space key
    // further down must leave it alone.
    grid.SetChecked(3, 1, true);
    EXPECT_TRUE(grid.GetChecked(3, 1));
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.last().at(2).toString(), u"1"_s);
    // Plain setCells raises no OnSetEditText, which the later count of 4 relies on. The text "2"
    // is the grey state, and grey does not count as checked.
    grid.setCells(3, 2, u"2"_s);
    EXPECT_FALSE(grid.GetChecked(3, 2));

    // The click makes the cell current and toggles it in one go, from empty to "1". Space then
    // gives empty and X gives "1" again; unchecked is stored as an empty text, not "0". With the
    // earlier SetChecked that makes four stores.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(2, 1));
    EXPECT_EQ(grid.Cells(2, 1), u"1"_s);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.Cells(2, 1), u""_s);
    QTest::keyClick(&grid, Qt::Key_X);
    EXPECT_EQ(grid.Cells(2, 1), u"1"_s);
    EXPECT_EQ(stored.count(), 4);

    // On the view-only column a click still moves the current cell, but the value stays "1", no
    // editor opens and neither counter moves.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(3, 1));
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 3);
    QTest::keyClick(&grid, Qt::Key_Space);
    EXPECT_EQ(grid.Cells(3, 1), u"1"_s);
    EXPECT_FALSE(grid.isEditorShowing());
    EXPECT_EQ(stored.count(), 4);
    EXPECT_EQ(before, 4);
}

TEST_F(StringGridTest, WindowMayChangeAnEditedTextBeforeItIsStored)
{
    // The value arrives by reference, so what the handler leaves in it is what reaches the cell.
    QObject::connect(&grid, &TqvStringGrid::OnBeforeSetEditText, &grid,
                     [](TqvStringGrid*, int col, int, QString& value) {
                         if (col == 1)
                             value = value.toUpper();
                     });
    // In geAccess the editor comes up with the current cell, which is why typeInEditor can follow
    // without opening one.
    grid.setGridMode(geAccess);
    grid.setCurrentCell(1, 1);
    typeInEditor(u"varchar"_s, Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 1), u"VARCHAR"_s);
    EXPECT_EQ(grid.Col(), 2);
    // A direct SetEditText passes the same handler; column 0 is outside its condition, so the text
    // stays in lower case.
    grid.SetEditText(0, 1, u"name"_s);
    EXPECT_EQ(grid.Cells(0, 1), u"name"_s);
}

TEST_F(StringGridTest, CheckCellsDrawCheckedGreyAndUnchecked)
{
    CheckRecorder recorder;
    grid.setStyle(&recorder);
    // One column and three data rows give three check cells, so the recorded states follow the
    // rows from top to bottom.
    grid.setColCount(1);
    grid.SetEditStyles(0, geCheckBox);
    grid.setCells(0, 1, u"1"_s);
    grid.setCells(0, 2, u"2"_s);
    // Any text other than "1" and "2" should draw as unchecked, which "yes" stands for.
    grid.setCells(0, 3, u"yes"_s);
    grid.grab();
    // A widget does not own its style. The recorder is a local and dies before the fixture's grid,
    // so the grid must let go of it first.
    grid.setStyle(nullptr);
    EXPECT_EQ(recorder.states, (QList<QStyle::State>{QStyle::State_On, QStyle::State_NoChange, QStyle::State_Off}));
}

TEST_F(StringGridTest, SnapshotReportsChangesCellByCell)
{
    fill();
    grid.Save();
    // The snapshot counts the header row too: one header and three data rows. GetSaveCols likewise
    // begins with the caption.
    EXPECT_EQ(grid.SaveRowCount(), 4);
    EXPECT_FALSE(grid.IsChanged());

    grid.SetEditText(1, 2, u"changed"_s);
    EXPECT_TRUE(grid.IsChanged());
    EXPECT_TRUE(grid.GetIsChangedCell(1, 2));
    EXPECT_FALSE(grid.GetIsChangedCell(1, 1));
    EXPECT_TRUE(grid.GetIsChangedRow(2));
    EXPECT_FALSE(grid.GetIsChangedRow(1));
    EXPECT_TRUE(grid.GetIsChangedCol(1));
    EXPECT_FALSE(grid.GetIsChangedCol(0));
    EXPECT_EQ(grid.GetSaveCells(1, 2), u"1-2"_s);
    EXPECT_EQ(grid.GetSaveCols(1), (QStringList{u"型"_s, u"1-1"_s, u"1-2"_s, u"1-3"_s}));

    // Changed means different from the saved text, not touched since: writing "1-2" back makes the
    // cell and the whole grid unchanged again.
    grid.SetEditText(1, 2, u"1-2"_s);
    EXPECT_FALSE(grid.GetIsChangedCell(1, 2));
    EXPECT_FALSE(grid.IsChanged());

    // For a cell the snapshot lacks, the saved text reads as empty, so an empty new cell is
    // unchanged while its column, which did not exist, is changed. Once the cell holds "new" it
    // differs as well.
    grid.setColCount(5);   // a column added after the snapshot
    EXPECT_FALSE(grid.GetIsChangedCell(4, 1));
    EXPECT_TRUE(grid.GetIsChangedCol(4));
    grid.setCells(4, 1, u"new"_s);
    EXPECT_TRUE(grid.GetIsChangedCell(4, 1));
    EXPECT_EQ(grid.GetSaveCells(4, 1), u""_s);

    // Inserting at RowCount() appends, here as row 4. The extra row alone makes the grid and
    // column 0 changed, although no saved text differs.
    grid.InsertRow(grid.RowCount());
    EXPECT_TRUE(grid.IsChanged());
    EXPECT_TRUE(grid.GetIsChangedCol(0));
    EXPECT_FALSE(grid.GetIsChangedCell(0, 4));   // empty against nothing saved
    EXPECT_EQ(grid.GetSaveCells(0, 4), u""_s);
    EXPECT_TRUE(grid.GetSaveRows(4).isEmpty());
}

TEST_F(StringGridTest, ClearKeepsTheHeaderAndOneEmptyRow)
{
    fill();
    grid.setObjects(0, 1, 42);
    // Puts the current cell on a row that Clear removes, so that it has to come back to the first
    // data cell, (0, 1).
    grid.setCurrentCell(2, 3);
    grid.Clear();
    EXPECT_EQ(grid.RowCount(), grid.FixedRows() + 1);
    EXPECT_EQ(grid.Rows(1), (QStringList{u""_s, u""_s, u""_s, u""_s}));
    EXPECT_FALSE(grid.Objects(0, 1).isValid());
    EXPECT_EQ(grid.Header().first(), u"名前"_s);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.Row(), 1);
    // Guards against Clear leaving the widget's repainting switched off, which would freeze the
    // display without any other sign.
    EXPECT_TRUE(grid.updatesEnabled());
}

TEST_F(StringGridTest, RowsInsertDeleteAndMoveWithTheirObjects)
{
    fill();
    grid.setObjects(0, 3, u"key3"_s);
    // Every data row moves down by one: old row 3, with its object, is now row 4.
    grid.InsertRow(1);
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(grid.Rows(1), (QStringList{u""_s, u""_s, u""_s, u""_s}));
    EXPECT_EQ(grid.Cells(0, 2), u"0-1"_s);
    EXPECT_EQ(grid.Objects(0, 4), QVariant(u"key3"_s));

    // The row is taken out at 4 and put in at 2, so the order becomes blank, old 3, old 1, old 2.
    grid.MoveRow(4, 2);
    EXPECT_EQ(grid.Cells(0, 2), u"0-3"_s);
    EXPECT_EQ(grid.Objects(0, 2), QVariant(u"key3"_s));

    // Removing the blank row brings old row 3 up to row 1.
    grid.DeleteRow(1);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(0, 1), u"0-3"_s);
    EXPECT_EQ(grid.Row(), 1);

    // A place outside the grid counts as null, as does a cell of nothing but white space. Blanks
    // around real text do not make it null.
    EXPECT_TRUE(grid.GetIsNull(0, 9));
    grid.setCells(1, 1, u" \t\r\n"_s);
    EXPECT_TRUE(grid.GetIsNull(1, 1));
    grid.setCells(1, 1, u" a "_s);
    EXPECT_FALSE(grid.GetIsNull(1, 1));
}

TEST_F(StringGridTest, AccessModeKeepsTheEditorUpAndEnterMovesRight)
{
    grid.setColCount(2);
    grid.setCurrentCell(0, 1);
    // Set up before the mode changes, so that the editor shown by the switch itself can be
    // counted.
    QSignalSpy shown(&grid, &TqvStringGrid::OnShowEditor);
    grid.setGridMode(geAccess);
    EXPECT_TRUE(grid.Options() & goAlwaysShowEditor);

    typeInEditor(u"id"_s, Qt::Key_Return);
    EXPECT_EQ(grid.Cells(0, 1), u"id"_s);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_TRUE(grid.isEditorShowing());

    typeInEditor(u"int"_s, Qt::Key_Return);   // the last column: stays, text kept
    EXPECT_EQ(grid.Cells(1, 1), u"int"_s);
    EXPECT_EQ(grid.Col(), 1);
    EXPECT_TRUE(grid.isEditorShowing());

    // Escape does not cancel in this mode: the text typed over "int" stays in the cell and the
    // editor stays up.
    typeInEditor(u"eger"_s, Qt::Key_Escape);   // replaces the selected text and is kept
    EXPECT_EQ(grid.Cells(1, 1), u"eger"_s);
    EXPECT_TRUE(grid.isEditorShowing());
    EXPECT_GE(shown.count(), 2);

    // The keys go to the editor, which passes them on as cell moves. Left leaves the cell only
    // because no caret is placed within the text.
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_TRUE(grid.isEditorShowing());
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Left);   // the whole text is selected
    EXPECT_EQ(grid.Col(), 0);

    grid.setGridMode(geNormal);
    EXPECT_FALSE(grid.Options() & goAlwaysShowEditor);
}

TEST_F(StringGridTest, ExcelModeEnterLeavesTheEditorAndMovesDown)
{
    grid.setGridMode(geExcel);
    grid.setCurrentCell(0, 1);
    // This key goes to the grid: it opens the editor with "a" in it, unselected, so that "bc" is
    // added behind it to give "abc".
    QTest::keyClick(&grid, Qt::Key_A);
    typeInEditor(u"bc"_s, Qt::Key_Return);
    EXPECT_EQ(grid.Cells(0, 1), u"abc"_s);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_FALSE(grid.isEditorShowing());
    // Sent to the grid because Return has closed the editor.
    QTest::keyClick(&grid, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(grid.Row(), 1);
    QTest::keyClick(&grid, Qt::Key_Return, Qt::ShiftModifier);   // never onto the header row
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(StringGridTest, PickListCompletesTypedPrefixAndEditorsCarryTheirButtons)
{
    grid.SetEditStyles(1, gePickList);
    grid.SetEditStyles(3, geEllipsis);
    QObject::connect(&grid, &TqvStringGrid::OnGetPickListitems, &grid, [](int col, int, QStringList& items) {
        if (col == 1)
            items = {u"int"_s, u"BIGINT"_s, u"bit"_s};
    });
    QSignalSpy button(&grid, &TqvStringGrid::OnEditButtonClick);
    grid.setGridMode(geAccess);
    grid.setCurrentCell(1, 1);
    // Matching ignores case and takes the first item that fits, in the list's own spelling. The
    // completed part is selected, so the next letters replace it: "bit" no longer fits BIGINT and
    // finds the third item.
    QTest::keyClicks(grid.InplaceEditor(), u"b"_s);
    EXPECT_EQ(grid.InplaceEditor()->text(), u"BIGINT"_s);
    EXPECT_EQ(grid.InplaceEditor()->selectedText(), u"IGINT"_s);
    QTest::keyClicks(grid.InplaceEditor(), u"it"_s);
    EXPECT_EQ(grid.InplaceEditor()->text(), u"bit"_s);
    // Created after the typing, so the count of 1 belongs to the double click alone.
    QSignalSpy picked(&grid, &TqvStringGrid::OnSelectListItems);
    // "bit" is the last of three items, so the step wraps to index 0, which the signal carries as
    // its fourth argument.
    QTest::mouseDClick(grid.InplaceEditor(), Qt::LeftButton);   // steps round to the first item
    EXPECT_EQ(grid.InplaceEditor()->text(), u"int"_s);
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.last().at(3).toInt(), 0);
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(grid.Cells(1, 1), u"int"_s);

    grid.setCurrentCell(3, 1);
    ASSERT_EQ(grid.InplaceEditor()->editStyle(), geEllipsis);
    const QList<QAction*> actions = grid.InplaceEditor()->actions();
    ASSERT_FALSE(actions.isEmpty());
    // The ellipsis button is an action of the line edit; triggering it stands for the click.
    actions.first()->trigger();
    EXPECT_EQ(button.count(), 0) << "the window hears of the click once the click has returned";
    QCoreApplication::processEvents();
    EXPECT_EQ(button.count(), 1);
}

TEST_F(StringGridTest, APickListDropsAtLeastAsWideAsItsLongestItem)
{
    fill();
    grid.SetEditStyles(1, gePickList);
    // A narrow column, so that a list merely as wide as its cell would cut the longer names.
    grid.setColWidths(1, 60);
    const QStringList types{u"int"_s, u"datetimeoffset"_s, u"smalldatetime"_s};
    QObject::connect(&grid, &TqvStringGrid::OnGetPickListitems, &grid,
                     [&types](int, int, QStringList& items) { items = types; });
    clickButtonOf(openCellEditor(grid, 1, 1));
    auto* list = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
    ASSERT_NE(list, nullptr) << "the list dropped";
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex item = list->model()->index(row, 0);
        SCOPED_TRACE(item.data().toString().toStdString());
        const int textWidth = list->fontMetrics().horizontalAdvance(item.data().toString());
        // Measured on the viewport, which leaves out the frame and a scroll bar; the width of the
        // list itself could hide a cut-off item.
        EXPECT_GE(list->viewport()->width(), textWidth) << "the item shows whole";
        EXPECT_GE(list->viewport()->width(), list->sizeHintForIndex(item).width());
    }
    list->hide();
}

// A pick list the window cannot read is told in a box, which takes the focus from the editor
// inside whichever of the editor's own handlers asked for the list. The edit waits for the box
// with what the user had typed and goes on after it: Return then stores that text.
TEST_F(StringGridTest, APickListReadThatShowsABoxLeavesTheEditOpen)
{
    fill();
    grid.SetEditStyles(1, gePickList);
    QObject::connect(&grid, &TqvStringGrid::OnGetPickListitems, &grid, [](int, int, QStringList& items) {
        items.clear();
        MsgBox(u"一覧を取得できませんでした。"_s, MB_ICONWARNING);
    });
    struct Road {
        const char* why;
        std::function<void(TqvInplaceEditor&)> ask;
        QString text;   // what the editor holds after the box, and the cell after Return
    };
    // The order matters: the first three roads expect fill()'s "1-1" and store it unchanged, while
    // the typed letter replaces it with "x" and therefore comes last.
    const Road roads[] = {
        {"its ▼ button", [](TqvInplaceEditor& e) { clickButtonOf(&e); }, u"1-1"_s},
        {"Alt+Down", [](TqvInplaceEditor& e) { QTest::keyClick(&e, Qt::Key_Down, Qt::AltModifier); }, u"1-1"_s},
        {"a double click", [](TqvInplaceEditor& e) { QTest::mouseDClick(&e, Qt::LeftButton); }, u"1-1"_s},
        {"a typed letter", [](TqvInplaceEditor& e) { QTest::keyClick(&e, Qt::Key_X); }, u"x"_s},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.why);
        // Guarded pointer, because an edit ended by the box may delete the editor; the check after
        // the box must be able to see that.
        QPointer<TqvInplaceEditor> editor = openCellEditor(grid, 1, 1);
        ASSERT_NE(editor, nullptr);
        QStringList told;
        // Arranged before the road is taken, since the box opens while the list is being asked
        // for.
        answerWhenActive<TqvMsgDialog>([&told](TqvMsgDialog& box) {
            told << box.message();
            box.button(IDOK)->click();
        });
        road.ask(*editor);
        settleAfterClick();
        // Exactly one message: asking twice for the list on one road would show up here.
        EXPECT_EQ(told, QStringList{u"一覧を取得できませんでした。"_s});
        ASSERT_TRUE(editor && grid.isEditorShowing()) << "the box ended the edit";
        EXPECT_EQ(editor->text(), road.text);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(grid.Cells(1, 1), road.text);
    }
}

// The last row is the entry row: its type cell takes no editor while the row has no name.
// Letters typed there go nowhere: no other row becomes current and no cell changes.
TEST_F(StringGridTest, LettersTypedOnACellThatTakesNoEditorChangeNothing)
{
    grid.setColCount(2);
    grid.setRowCount(4);
    const QStringList names{u"id"_s, u"name"_s, QString()};
    const QStringList types{u"int"_s, u"nvarchar"_s, QString()};
    for (int r = 1; r <= 3; ++r) {
        grid.setCells(0, r, names[r - 1]);
        grid.setCells(1, r, types[r - 1]);
    }
    grid.SetEditStyles(1, gePickList);
    QObject::connect(&grid, &TqvStringGrid::OnGetPickListitems, &grid, [](int, int, QStringList& items) {
        items = {u"int"_s, u"nchar"_s, u"nvarchar"_s};
    });
    // Column 0 can always be edited, the type column only beside a name, so cell (1, 3) takes no
    // editor.
    editableWhere([this](int col, int row) { return col != 1 || !grid.Cells(0, row).trimmed().isEmpty(); });
    for (const TqvGridEditorMode mode : {geAccess, geNormal}) {
        SCOPED_TRACE(mode == geAccess ? "geAccess" : "geNormal");
        grid.setGridMode(mode);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(1, 3));
        ASSERT_EQ(grid.Row(), 3);
        // "in" is the start of "int" in row 1 of the same column. An item view's own keyboard
        // search would jump there, so the current row and all three type cells are checked.
        QTest::keyClicks(&grid, u"in"_s);
        EXPECT_EQ(grid.Col(), 1);
        EXPECT_EQ(grid.Row(), 3);
        EXPECT_FALSE(grid.isEditorShowing());
        EXPECT_EQ(grid.Cells(1, 1), u"int"_s);
        EXPECT_EQ(grid.Cells(1, 2), u"nvarchar"_s);
        EXPECT_EQ(grid.Cells(1, 3), QString());
    }
}

// A pick list opens at the cell's value: Return and Esc both leave it; a value the list does
// not hold (or holds in another case) is kept by Return too; only a moved choice changes it.
TEST_F(StringGridTest, APickListOpensAtTheCellsValue)
{
    grid.setColCount(2);
    grid.SetEditStyles(1, gePickList);
    QObject::connect(&grid, &TqvStringGrid::OnGetPickListitems, &grid, [](int, int, QStringList& items) {
        items = {u"bigint"_s, u"int"_s, u"nvarchar"_s, u"varchar"_s};
    });
    struct Case {
        const char* why;
        QString cell;
        QList<int> keys;   // in the list once it is open
        QString after;
        QString current;   // the list's item at opening
    };
    const Case cases[] = {
        {"Return keeps the value", u"nvarchar"_s, {Qt::Key_Return}, u"nvarchar"_s, u"nvarchar"_s},
        {"Esc keeps the value", u"nvarchar"_s, {Qt::Key_Escape}, u"nvarchar"_s, u"nvarchar"_s},
        {"a value in other case", u"NVARCHAR"_s, {Qt::Key_Return}, u"NVARCHAR"_s, QString()},
        {"a value the list lacks", u"geometry"_s, {Qt::Key_Return}, u"geometry"_s, QString()},
        {"a choice moved down", u"nvarchar"_s, {Qt::Key_Down, Qt::Key_Return}, u"varchar"_s, u"nvarchar"_s},
    };
    for (const TqvGridEditorMode mode : {geAccess, geNormal}) {
        grid.setGridMode(mode);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.why) + (mode == geAccess ? " (geAccess)" : " (geNormal)"));
            // Written anew for each case, since the case that moves the choice leaves "varchar"
            // behind.
            grid.setCells(1, 1, c.cell);
            TqvInplaceEditor* editor = openCellEditor(grid, 1, 1);
            ASSERT_NE(editor, nullptr);
            QTest::keyClick(editor, Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(editor->isDroppedDown());
            // The open list is the completer's popup and takes the keys itself, so they are sent
            // to it and not to the editor.
            QAbstractItemView* list = editor->findChild<QCompleter*>()->popup();
            // Without an exact match the list has no current item; its invalid index yields an
            // empty text, which equals QString().
            EXPECT_EQ(list->currentIndex().data().toString(), c.current);
            for (const int key : c.keys)
                QTest::keyClick(list, Qt::Key(key));
            EXPECT_FALSE(editor->isDroppedDown());
            EXPECT_EQ(editor->text(), c.after);
            // Choosing in the list changes only the editor's text; this call brings it into the
            // cell. Down from "nvarchar" followed by Return thus stores "varchar", and "geometry"
            // passes through untouched.
            editor->InputComplite();
            EXPECT_EQ(grid.Cells(1, 1), c.after);
        }
    }
}

// Down from an editable cell across one that takes no editor: the next editable cell has
// its editor again, and typing edits that cell; a mouse click across does the same.
TEST_F(StringGridTest, MovingAcrossACellThatTakesNoEditorLeavesTheNextOneEditable)
{
    fill();
    grid.setGridMode(geAccess);
    editableWhere([](int, int row) { return row != 2; });
    ASSERT_NE(openCellEditor(grid, 0, 1), nullptr);
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_FALSE(grid.isEditorShowing());
    // On row 2 there is no editor to receive the key, so it goes to whichever widget has the
    // focus, as a real key press would.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_EQ(grid.Row(), 3);
    ASSERT_TRUE(grid.isEditorShowing());
    // Replaces the whole of "0-3", which shows that the editor came up with its text selected. Up
    // then stores "x" while moving onto the locked row.
    QTest::keyClicks(grid.InplaceEditor(), u"x"_s);
    QTest::keyClick(grid.InplaceEditor(), Qt::Key_Up);
    EXPECT_EQ(grid.Cells(0, 3), u"x"_s);
    EXPECT_EQ(grid.Cells(0, 2), u"0-2"_s);
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_FALSE(grid.isEditorShowing());

    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(1, 3));
    ASSERT_TRUE(grid.isEditorShowing());
    QTest::keyClicks(grid.InplaceEditor(), u"y"_s);
    // The same crossing by mouse: leaving for the locked cell has to store "y" in (1, 3) and must
    // not write it to (1, 2).
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(1, 2));
    EXPECT_FALSE(grid.isEditorShowing());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cellCenter(1, 1));
    ASSERT_TRUE(grid.isEditorShowing());
    EXPECT_EQ(grid.Cells(1, 3), u"y"_s);
    EXPECT_EQ(grid.Cells(1, 2), u"1-2"_s);
}

TEST_F(StringGridTest, OneCellsDrawHookLeavesThePainterAsItFoundIt)
{
    fill();
    grid.SetEditStyles(2, geCheckBox);   // the check cells are painted on their own road
    // Pen, brush and font as the hook finds them, one text per cell painted.
    QStringList seen;
    grid.setOnDrawCell([&seen](QPainter* painter, int col, int row, const QStyleOptionViewItem&) {
        // Noted before the hook changes anything, so an entry shows what the previous cell left
        // behind.
        seen << u"pen %1/%2 brush %3/%4 font %5"_s.arg(painter->pen().color().name(), QString::number(painter->pen().width()),
                                                      painter->brush().color().name(),
                                                      QString::number(int(painter->brush().style())),
                                                      painter->font().toString());
        // Alters the painter in a text column and in the check column, covering both ways of
        // painting. Columns 1 and 3 are left alone.
        if (row >= 1 && (col == 0 || col == 2)) {
            painter->setPen(QPen(Qt::red, 5));
            painter->setBrush(Qt::green);
            QFont bold = painter->font();
            bold.setBold(true);
            bold.setPointSize(bold.pointSize() + 7);
            painter->setFont(bold);
        }
    });
    grid.grab();
    // Three rows of four data cells make at least 12 calls; without this the loop could pass on an
    // empty list.
    ASSERT_GE(seen.size(), 12);
    // A leak would appear as an entry with the red pen of width 5, the green brush or the larger
    // bold font, differing from the first cell's.
    for (qsizetype i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[0]) << "cell " << i;
}

} // namespace qvgrid_test
