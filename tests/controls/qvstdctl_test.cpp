/*
 * Checks the input controls on their own and together in a form. Each edit, combo box, check box
 * and radio button compares its present state with the one stored by Save, so going back to the
 * saved state clears the change. Number boxes also filter their text, and the same filter applies
 * to typing and to text set by the program. The form tests send keys to real focused widgets, so
 * they need a shown and active window before any key is pressed. They follow the focus as Return,
 * Tab and the arrow keys either move it on or stay inside the control.
 */
#include "controls/qvstdctl.h"

#include "support/qvtest.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <climits>

namespace qvstdctl_test {

using namespace Qt::StringLiterals;

namespace {

// A form filled in line by line: the controls in tab order, shown and active so focus moves.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The layout sets only the positions. Qt's focus chain follows the order in which the
        // children were created, which is the order of the members below.
        auto* layout = new QVBoxLayout(&form);
        for (QWidget* w : std::initializer_list<QWidget*>{first, num, combo, check, radio, last})
            layout->addWidget(w);
        form.show();
        QApplication::setActiveWindow(&form);
        // Qt gives keyboard focus only within the active window. A failed assertion in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // The assertion leaves only this helper, not the calling test, so a test goes on after a
    // failure here with the focus elsewhere.
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w);
    }

    // Must stay declared before the controls, because their initializers take its address and
    // members are built in order of declaration. As their parent it also deletes them, so the raw
    // pointers need no cleanup.
    QWidget form;
    TqvStrEdit* first = new TqvStrEdit(&form);
    TqvNumEdit* num = new TqvNumEdit(&form);
    TqvComboBox* combo = new TqvComboBox(&form);
    TqvCheckBox* check = new TqvCheckBox(u"check"_s, &form);
    TqvRadioButton* radio = new TqvRadioButton(u"radio"_s, &form);
    TqvStrEdit* last = new TqvStrEdit(&form);
};

TEST(TqvStrEdit, TracksChangesAgainstTheSavedText)
{
    TqvStrEdit e;
    e.setText(u"abc"_s);
    EXPECT_TRUE(e.IsChanged()) << "never saved: a non-empty text counts as changed";
    e.Save();
    EXPECT_FALSE(e.IsChanged());
    // A trailing space counts as a change, although IsNull below treats a text of spaces alone as
    // empty.
    e.setText(u"abc "_s);
    EXPECT_TRUE(e.IsChanged());
    EXPECT_FALSE(e.IsNull());
    e.setText(u"ABC"_s);
    EXPECT_TRUE(e.IsChanged()) << "case counts";
    e.setText(u"   "_s);
    EXPECT_TRUE(e.IsNull());
    // The change is found by comparison and is not a flag set by editing, so restoring the saved
    // text clears it.
    e.setText(u"abc"_s);
    EXPECT_FALSE(e.IsChanged());
}

TEST(TqvNumEdit, TracksChangesAgainstTheSavedText)
{
    TqvNumEdit e;
    e.setValueInt(12);
    e.Save();
    EXPECT_FALSE(e.IsChanged());
    EXPECT_FALSE(e.IsNull());
    e.setText(u"12.0"_s);
    EXPECT_TRUE(e.IsChanged()) << "the text counts, not the value";
    e.setValueInt(12);
    EXPECT_FALSE(e.IsChanged());
    e.clear();
    EXPECT_TRUE(e.IsChanged());
    EXPECT_TRUE(e.IsNull());
    // Clearing the box leaves the saved text alone; only Save replaces it.
    EXPECT_EQ(e.SaveValue(), u"12"_s);
}

TEST(TqvComboBox, TracksTextInBothStyles)
{
    TqvComboBox c;
    c.addItems({u"dbo"_s, u"guest"_s});
    c.setCurrentText(u"dbo"_s);
    c.Save();
    EXPECT_FALSE(c.IsChanged());
    c.setCurrentText(u"sales"_s);
    EXPECT_TRUE(c.IsChanged());
    EXPECT_EQ(c.count(), 2) << "typed texts are not added to the list";
    c.setCurrentText(u" "_s);
    EXPECT_TRUE(c.IsNull());

    // In this style there is no free text, so the change is made by picking: item 0 is "dbo" and
    // item 1 is "guest".
    c.setDropDownList(true);
    c.setCurrentIndex(0);
    c.Save();
    c.setCurrentIndex(1);
    EXPECT_TRUE(c.IsChanged());
    c.setCurrentIndex(0);
    EXPECT_FALSE(c.IsChanged());
}

TEST(TqvComboBox, CharCaseConvertsTypedText)
{
    TqvComboBox c;
    c.setCharCase(TEditCharCase::ecUpperCase);
    // The keys go to the inner line edit, which is where typed text enters an editable combo box.
    QTest::keyClicks(c.lineEdit(), u"dbo"_s);
    EXPECT_EQ(c.currentText(), u"DBO"_s);
}

TEST(TqvCheckBox, GrayedStateCountsAsItsOwnValue)
{
    TqvCheckBox k;
    k.setTristate(true);
    k.setCheckState(Qt::PartiallyChecked);
    k.Save();
    k.click();
    EXPECT_EQ(k.checkState(), Qt::Checked);
    EXPECT_TRUE(k.IsChanged());
    // A tristate box steps from grayed to checked, unchecked and back to grayed. The first click
    // above gave checked, so two more return it to the saved state.
    k.click();
    k.click();
    EXPECT_EQ(k.checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(k.IsChanged());
}

TEST(TqvRadioButton, TracksChecked)
{
    TqvRadioButton r;
    r.Save();
    EXPECT_FALSE(r.IsChanged());
    r.setChecked(true);
    EXPECT_TRUE(r.IsChanged());
    r.Save();
    EXPECT_FALSE(r.IsChanged());
}

TEST(TqvNumEdit, FiltersWhatIsTyped)
{
    struct Case { const char* why; QString typed; bool allowMinus; QString shown; };
    const Case cases[] = {
        {"minus and extra dots go", u"1-2.3.4"_s, false, u"123.4"_s},
        {"minus moves to the front", u"1-2.3.4"_s, true, u"-123.4"_s},
        {"the last dot stays", u"2.5.0"_s, false, u"25.0"_s},
        {"lone minus without permission", u"-"_s, false, u""_s},
        {"letters and commas never stay", u"a1,0b"_s, true, u"10"_s},
        {"two minus signs give one", u"-5-"_s, true, u"-5"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TqvNumEdit e;
        e.setAllowMinus(c.allowMinus);
        // Records every text the box announces while typing, not just the final one.
        QSignalSpy changes(&e, &QLineEdit::textChanged);
        QTest::keyClicks(&e, c.typed);
        EXPECT_EQ(e.text(), c.shown);
        // Filtered text passes through the filter unchanged. A raw text such as "1-" announced
        // before the filter ran would differ here.
        for (const QList<QVariant>& args : changes)
            EXPECT_EQ(args[0].toString(), TqvNumEdit::filterNumber(args[0].toString(), c.allowMinus))
                << "the owner only ever sees filtered text";
        // The box is emptied so that setText filters the whole string at once, where typing
        // filtered it key by key.
        e.clear();
        e.setText(c.typed);
        EXPECT_EQ(e.text(), TqvNumEdit::filterNumber(c.typed, c.allowMinus)) << "set by the program";
    }
}

TEST(TqvNumEdit, CaretStaysAfterTheKeptCharacters)
{
    TqvNumEdit e;
    e.setText(u"1234"_s);
    e.setCursorPosition(2);
    // The rejected letter must not push the caret on: it stays at 2, so the 9 typed next lands
    // between 2 and 3.
    QTest::keyClicks(&e, u"x"_s);
    EXPECT_EQ(e.text(), u"1234"_s);
    EXPECT_EQ(e.cursorPosition(), 2);
    QTest::keyClicks(&e, u"9"_s);
    EXPECT_EQ(e.text(), u"12934"_s);
}

TEST(TqvNumEdit, ReadsValuesRoundingHalvesToEven)
{
    struct Case { QString text; double f; int i; };
    // Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Values beyond the int
    // range stop at INT_MAX or INT_MIN, and a text without digits reads as 0.
    const Case cases[] = {
        {u"12.5"_s, 12.5, 12}, {u"13.5"_s, 13.5, 14}, {u"2.5"_s, 2.5, 2}, {u"-2.5"_s, -2.5, -2},
        {u"3.49"_s, 3.49, 3},  {u""_s, 0, 0},         {u"."_s, 0, 0},     {u"7."_s, 7, 7},
        {u"99999999999"_s, 99999999999.0, INT_MAX}, {u"-99999999999"_s, -99999999999.0, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TqvNumEdit e;
        // Without this the filter would drop the sign and "-2.5" would read as 2.5.
        e.setAllowMinus(true);
        e.setText(c.text);
        EXPECT_DOUBLE_EQ(e.ValueFloat(), c.f);
        EXPECT_EQ(e.ValueInt(), c.i);
    }
}

TEST(TqvNumEdit, WritingZeroKeepsAnEmptyBoxEmpty)
{
    TqvNumEdit e;
    e.setAllowMinus(true);
    // Zero is not written into an empty box, which stays empty. Once the box holds 7, the same
    // call below does write "0".
    e.setValueInt(0);
    EXPECT_EQ(e.text(), u""_s);
    e.setValueFloat(0.0);
    EXPECT_EQ(e.text(), u""_s);
    e.setValueInt(7);
    EXPECT_EQ(e.text(), u"7"_s);
    e.setValueInt(0);
    EXPECT_EQ(e.text(), u"0"_s);
    e.setValueFloat(-1.25);
    EXPECT_EQ(e.text(), u"-1.25"_s);
    // The number has to be written out in plain digits. In exponent form the filter would drop the
    // letter, and "1e20" would read back as 120.
    e.setValueFloat(1e20);
    EXPECT_DOUBLE_EQ(e.ValueFloat(), 1e20) << "no exponent letter for the filter to drop";
}

TEST(StrToFloatDefault, WholeTextMustBeANumber)
{
    struct Case { QString s; double out; };
    // Spaces around the number are accepted, but a group separator or a trailing letter gives the
    // default. "inf" and "nan" do too, although Qt's own conversion accepts them. The default -1
    // differs from every valid result in the table.
    const Case cases[] = {
        {u"12.5"_s, 12.5}, {u" 3 "_s, 3},  {u"-0.5"_s, -0.5}, {u"1,000"_s, -1},
        {u"12a"_s, -1},    {u""_s, -1},    {u"inf"_s, -1},    {u"nan"_s, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s.toStdString());
        EXPECT_DOUBLE_EQ(StrToFloatDefault(c.s, -1), c.out);
    }
}

TEST_F(FormTest, EnterMovesToTheNextControl)
{
    QWidget* const order[] = {first, num, combo, check, radio, last};
    focus(first);
    // Return is pressed on the first five controls; the bound leaves out the last, which has no
    // successor in the array.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        SCOPED_TRACE(order[i]->metaObject()->className());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), order[i + 1]);
    }
    // Qt's focus chain is circular, so Return could lead from the last control back round to the
    // first. Staying put shows that the setting stops the move.
    last->setWantReturns(false);
    QTest::keyClick(last, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), last);
}

TEST_F(FormTest, ArrowsLeaveATextAtItsEnds)
{
    num->setText(u"123"_s);
    focus(num);
    // A number box selects its text on entry; placing the caret drops that selection, so the arrow
    // key acts on a plain caret.
    num->setCursorPosition(1);
    QTest::keyClick(num, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), num) << "inside the text the caret moves";
    EXPECT_EQ(num->cursorPosition(), 2);
    // The first of these two presses takes the caret from 2 to 3, the end of "123", and only the
    // second moves the focus.
    QTest::keyClick(num, Qt::Key_Right);
    QTest::keyClick(num, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), combo) << "at the end the focus moves on";

    focus(num);
    num->setCursorPosition(1);
    QTest::keyClick(num, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), first) << "Up always goes back";
    first->setText(u"ab"_s);
    first->setCursorPosition(0);
    first->deselect();
    QTest::keyClick(first, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), num) << "Down always goes on";

    focus(num);
    num->setCursorPosition(0);
    num->deselect();
    QTest::keyClick(num, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), first);

    // With arrows off, Right at the end of "ab" stays in the control, where num above passed the
    // focus on.
    first->setWantArrow(false);
    first->setCursorPosition(2);
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(FormTest, ComboBoxArrows)
{
    combo->addItems({u"a"_s, u"b"_s, u"c"_s});
    combo->setCurrentIndex(0);
    focus(combo);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), combo) << "Up and Down keep their list behaviour";
    EXPECT_EQ(combo->currentIndex(), 1);
    // Typed text gives the combo box a caret, so Right first has to travel through it as in a
    // plain edit.
    combo->lineEdit()->setCursorPosition(0);
    QTest::keyClick(combo, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), combo) << "caret not at the end";

    combo->setDropDownList(true);
    focus(combo);
    QTest::keyClick(combo, Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), check) << "a pick-only list always leaves";
    focus(combo);
    QTest::keyClick(combo, Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), num);
}

// A list refilled under a typed text keeps the text but not the item it was on: the list
// opens at the text, so Return and Esc leave it; a text the list lacks is kept by Return too.
TEST_F(FormTest, ComboBoxListOpensAtItsText)
{
    struct Case {
        const char* why;
        QString text;
        int key;
        QString current;   // the list's item at opening
    };
    const Case cases[] = {
        {"Return on the text's item", u"Sales"_s, Qt::Key_Return, u"Sales"_s},
        {"Esc", u"Sales"_s, Qt::Key_Escape, u"Sales"_s},
        {"a text the list lacks", u"Other"_s, Qt::Key_Return, QString()},
        {"a text in another case", u"sales"_s, Qt::Key_Return, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        combo->clear();
        combo->addItems({u"master"_s, u"model"_s, u"Sales"_s});
        // Changes only the text. The current index stays on item 0, "master", and that mismatch is
        // the situation under test.
        combo->setEditText(c.text);
        ASSERT_EQ(combo->currentIndex(), 0);
        focus(combo);
        QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(list->isVisible());
        // A text without an exact match, case included, leaves the list with no current item, and
        // the data of an invalid index is an empty string.
        EXPECT_EQ(list->currentIndex().data().toString(), c.current);
        QTest::keyClick(list, Qt::Key(c.key));
        EXPECT_FALSE(list->isVisible());
        // If the list opened at the current index instead, Return would replace the text with
        // "master".
        EXPECT_EQ(combo->currentText(), c.text);
    }
}

TEST_F(FormTest, AutoSaveSavesWhenTheUserEnters)
{
    first->setAutoSave(true);
    first->setText(u"loaded"_s);
    // Text set by the program is not saved by itself; AutoSave acts when the focus enters.
    EXPECT_TRUE(first->IsChanged());
    // The focus is first moved away so that the next call is a real entry, even if the control
    // already had it.
    focus(last);
    focus(first);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_FALSE(first->IsChanged()) << "entered and left without an edit";

    focus(first);
    QTest::keyClicks(first, u"x"_s);
    // The event is built by hand to get the popup reason. If it counted as an entry, the typed
    // edit would be saved and IsChanged would turn false.
    QFocusEvent back(QEvent::FocusIn, Qt::PopupFocusReason);
    QApplication::sendEvent(first, &back);
    EXPECT_TRUE(first->IsChanged()) << "returning from a popup is not entering";
}

TEST_F(FormTest, NumberBoxSelectsItsTextOnEntry)
{
    num->setText(u"42"_s);
    // Starting from another control makes sure that num receives a focus-in event.
    focus(first);
    focus(num);
    EXPECT_EQ(num->selectedText(), u"42"_s);
}

TEST(TqvStrEdit, EnterInADialogPressesItsDefaultButton)
{
    QDialog dlg;
    auto* layout = new QVBoxLayout(&dlg);
    auto* edit = new TqvNumEdit(&dlg);
    // Gives Return a control to move to, so a wrong focus move would leave the dialog unaccepted.
    auto* next = new TqvStrEdit(&dlg);
    auto* ok = new QPushButton(u"OK"_s, &dlg);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    layout->addWidget(edit);
    layout->addWidget(next);
    layout->addWidget(ok);
    // Shown without exec, so the test keeps control and can read the result right after the key
    // press.
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(TqvStrEdit, WantTabsKeepsTabInTheControl)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TqvStrEdit(&form);
    auto* next = new TqvStrEdit(&form);
    layout->addWidget(edit);
    layout->addWidget(next);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setWantTabs(true);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    // The same key on the same control now moves the focus, which shows that the setting alone
    // held it before.
    edit->setWantTabs(false);
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

TEST(TqvListBox, SelectAllOnlyInAMultiSelectList)
{
    TqvListBox list;
    list.addItems({u"a"_s, u"b"_s, u"c"_s});
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.selectAll();
    EXPECT_EQ(list.selectedItems().size(), 3);
    // Cleared before the mode changes, so the zero below can only come from selectAll selecting
    // nothing in a single-selection list.
    list.clearSelection();
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.selectAll();
    EXPECT_EQ(list.selectedItems().size(), 0);
}

}   // namespace

} // namespace qvstdctl_test
