// The editor options dialog: its rules without widgets, then the dialog as a user meets it
// through the main window's command.
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/qvsub_format.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/objactions_model.h"
#include "shell/foption_shortcut.h"
#include "shell/qvforms.h"
#include "sqleditor/feoption.h"
#include "sqleditor/feoption_items.h"
#include "sqleditor/sqleditor_openers.h"
#include "support/qvtest.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

namespace feoption_test {

using namespace Qt::StringLiterals;

namespace {
// Starts from a fresh property set instead of the shared one, so the item tests neither read nor
// change the settings of the running program.
TqvMemoProp anyProp()
{
    TqvMemoProp p;
    ApplyUnstoredEditorSettings(p);
    return p;
}

// Reads one colour class as the dialog would show it. The last argument is the colour a panel gets
// when the class has none of its own; the tests look for 0xF0F0F0 to recognise that case.
TEditorColorState stateOf(const TqvMemoProp& p, TEditorColorItem item)
{
    return ShowEditorColorItem(p, item, 0xF0F0F0);
}
} // namespace

TEST(EditorOptionItems, ReservedWordMemoIsCleanedAndCheckedAsStored)
{
    // Lines are trimmed and each pair of line breaks becomes one in a single pass. "SELECT", two
    // blank lines and "FROM" contain three breaks, of which two remain, so one blank line
    // survives; a single blank line between words disappears.
    const struct {
        QStringList lines;
        QStringList stored;
    } cases[] = {
        {{u" SELECT "_s, u""_s, u""_s, u"FROM"_s}, {u"SELECT"_s, u""_s, u"FROM"_s}},
        {{u""_s, u"  "_s, u"\tA"_s}, {u"A"_s}},                 // leading blank lines go
        {{u"A"_s, u"B"_s, u""_s}, {u"A"_s, u"B"_s}},            // a final line break adds nothing
        {{u"A"_s, u""_s, u"B"_s}, {u"A"_s, u"B"_s}},            // a pair of breaks becomes one
        {{u""_s}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeReserveWords(c.lines), c.stored) << c.lines.join(u'|').toStdString();

    // The first word with an inner blank is reported, already trimmed, so "GROUP BY" is not
    // reached. Blanks around a word and empty lines are no reason for a report.
    EXPECT_EQ(ReserveWordWithBlank({u"SELECT"_s, u" ORDER BY "_s, u"GROUP BY"_s}), std::optional(u"ORDER BY"_s));
    EXPECT_EQ(ReserveWordWithBlank({u" SELECT\t"_s, u""_s}), std::nullopt);

    const QStringList defaults = DefaultReserveWords();
    // An empty list would let the order check below pass without comparing anything.
    ASSERT_FALSE(defaults.isEmpty());
    // Neighbours are compared without regard to case, and equal neighbours are accepted.
    for (qsizetype i = 1; i < defaults.size(); ++i)
        ASSERT_LE(defaults[i - 1].compare(defaults[i], Qt::CaseInsensitive), 0) << i;
}

TEST(EditorOptionItems, RulerGaugeFontListAndDelayRange)
{
    // Just two gauges exist for the dialog: 8 stays 8, and the other values tried here, 0
    // included, become 10.
    EXPECT_EQ(EditorRulerGauge(8), 8);
    for (int other : {10, 9, 0, 16})
        EXPECT_EQ(EditorRulerGauge(other), 10) << other;

    // The predicate stands in for the fixed-pitch test. "@Mono B" passes it but is dropped for its
    // "@", while "MS UI Gothic" fails it and is still appended as the last entry.
    const QStringList fonts = EditorFontList({u"Mono A"_s, u"@Mono B"_s, u"Sans"_s, u"Mono C"_s},
                                             [](const QString& f) { return f.contains(u"Mono"_s); });
    EXPECT_EQ(fonts, (QStringList{u"Mono A"_s, u"Mono C"_s, u"MS UI Gothic"_s}));
    EXPECT_EQ(EditorFontIndex(fonts, u"Mono C"_s, u"Mono C"_s), 1);
    // The second argument is the stored name, the third the font actually in use for it. The
    // stored name is not in the list, so the index comes from the third.
    EXPECT_EQ(EditorFontIndex(fonts, u"ＭＳ ゴシック"_s, u"Mono A"_s), 0) << "an installed stand-in is found";
    // Neither name is listed, so there is no row to select and the result is -1.
    EXPECT_EQ(EditorFontIndex(fonts, u"Sans"_s, u"Sans"_s), -1);

    // Both ends belong to the range: 200 and 5000 pass, one less or one more fails.
    EXPECT_FALSE(CodeAssistDelayValid(199));
    EXPECT_TRUE(CodeAssistDelayValid(200));
    EXPECT_TRUE(CodeAssistDelayValid(5000));
    EXPECT_FALSE(CodeAssistDelayValid(5001));
}

TEST(EditorOptionItems, ColourClassesShowAndStoreTheirProperties)
{
    // One property set runs through all the blocks below. Each block reads the state of a class,
    // changes it as the dialog's controls would, and writes it back.
    TqvMemoProp p = anyProp();

    // "未指定" on the hit class is black on yellow; on the number class no colour.
    TEditorColorState hit = stateOf(p, eciHit);
    EXPECT_TRUE(hit.showSameFore && hit.showSameBack);
    EXPECT_FALSE(hit.showStyle);
    hit.sameFore = hit.sameBack = true;
    ApplyEditorColorItem(p, eciHit, hit);
    EXPECT_EQ(p.View.Colors[ccHit].Color, kHitDefaultFore);
    EXPECT_EQ(p.View.Colors[ccHit].BkColor, kHitDefaultBack);

    TEditorColorState number = stateOf(p, eciInt);
    number.sameFore = number.sameBack = true;
    // The style is independent of the colours: bold must be stored even though both colours are
    // given up.
    number.bold = true;
    ApplyEditorColorItem(p, eciInt, number);
    EXPECT_EQ(p.View.Colors[ccInt].Color, kColorNone);
    EXPECT_EQ(p.View.Colors[ccInt].BkColor, kColorNone);
    EXPECT_TRUE(p.View.Colors[ccInt].Bold);
    // Reading the class again shows that the box state is derived from the stored kColorNone and
    // is not kept separately.
    const TEditorColorState shown = stateOf(p, eciInt);
    EXPECT_TRUE(shown.sameFore);
    EXPECT_EQ(shown.fore, 0xF0F0F0) << "a panel without colour shows the button face";

    // The ruler's colours go to the line-number bar; the comment's to the block comment.
    TEditorColorState ruler = stateOf(p, eciRuler);
    ruler.fore = 0x112233;
    ruler.back = 0x445566;
    ApplyEditorColorItem(p, eciRuler, ruler);
    EXPECT_EQ(p.Leftbar.Color, 0x112233);
    EXPECT_EQ(p.Leftbar.BkColor, 0x445566);
    // The background is stored twice, in the ruler itself and in the line-number bar, so both must
    // agree after one edit.
    EXPECT_EQ(p.Ruler.BkColor, 0x445566);

    TEditorColorState comment = stateOf(p, eciComment);
    comment.fore = 0x0000AA;
    // A set box would replace the colour by the class's own default, so it has to be cleared for
    // the new background to count.
    comment.sameBack = false;
    comment.back = 0x00EEEE;
    ApplyEditorColorItem(p, eciComment, comment);
    // Calling front() on an empty container is undefined, hence a check that ends the test here.
    ASSERT_FALSE(p.View.Brackets.empty());
    EXPECT_EQ(p.View.Brackets.front().ItemColor, 0x0000AA);
    EXPECT_EQ(p.View.Brackets.front().ItemBkColor, 0x00EEEE);

    // A mark that is not shown keeps its colour; the base class has no "未指定" boxes.
    const TColor tab = p.Marks.TabMark.Color;
    TEditorColorState mark = stateOf(p, eciTabMark);
    EXPECT_TRUE(mark.showEnable && mark.showSameFore && !mark.showBack);
    // With the mark switched off, the new colour 0x123456 must be ignored while the visibility is
    // still written.
    mark.enable = false;
    mark.fore = 0x123456;
    ApplyEditorColorItem(p, eciTabMark, mark);
    EXPECT_FALSE(p.Marks.TabMark.Visible);
    EXPECT_EQ(p.Marks.TabMark.Color, tab);
    const TEditorColorState base = stateOf(p, eciBase);
    EXPECT_TRUE(base.showFore && base.showBack);
    EXPECT_FALSE(base.showSameFore || base.showSameBack || base.showStyle || base.showEnable);
}

namespace {
// Opens the real dialog through the main window's command, so the tests cover the way from the
// menu action to the stored settings. Four globals take part: the shared editor properties, the
// formatter options, the editor options and the reserved words. They are copied before each test
// and put back after it, since pressing OK overwrites them.
class EditorOptionDialog : public TempHomeTest {
protected:
    void SetUp() override
    {
        // Comes before anything else that touches the globals, and TearDown releases it last, so
        // the scope surrounds the copies, the window and the restoring.
        m_unit.emplace();
        m_saved = SharedEditorProp();
        m_format = FormatOption;
        m_editor = EditorOption;
        m_words = ReserveWordList;
        ApplyUnstoredEditorSettings(SharedEditorProp());
        main = std::make_unique<TfrmMain>();
        // Has to precede the first trigger in run(), because the command relies on the openers
        // registered here.
        RegisterSQLEditorOpeners(*main);
        main->show();
        // A fatal failure in SetUp makes GoogleTest skip the test body but still call TearDown, so
        // the globals are restored even then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }
    void TearDown() override
    {
        // The window goes first, so that no editor or dialog is alive while the shared settings
        // are replaced.
        main.reset();
        SharedEditorProp() = m_saved;
        FormatOption = m_format;
        EditorOption = m_editor;
        ReserveWordList = m_words;
        // The picker is set on the class and would outlive the test; an empty function removes the
        // one a test installed.
        TfrmEditorOption::SetColorPicker({});
        m_unit.reset();
    }
    // Runs the main window's command with act on the dialog once it is up.
    void run(std::function<void(TfrmEditorOption&)> act)
    {
        // Must be armed before the trigger, because the modal dialog holds up trigger() until it
        // is closed. Each act therefore has to end with a click on OK or Cancel, and variables it
        // captures by reference can be read once run() returns.
        whenModal<TfrmEditorOption>(std::move(act));
        main->Action(u"actToolEditorOption"_s)->trigger();
    }
    template <class W>
    static W* child(TfrmEditorOption& w, const QString& name)
    {
        return namedChild<W>(w, name);
    }
    static void click(TfrmEditorOption& w, const QString& button)
    {
        child<QPushButton>(w, button)->click();
    }
    static void choose(TfrmEditorOption& w, const QString& group, int id)
    {
        auto* box = child<QGroupBox>(w, group);
        // The id is the position among the group's radio buttons in child order, starting at 0.
        // click() emits clicked() as a user's press does, which setChecked() would not.
        box->findChildren<QRadioButton*>().at(id)->click();
    }
    // Answers the next message box with id and keeps its text.
    static void answer(int id, QString* text)
    {
        // This function returns before the box appears, so id and the pointer are captured by
        // value. The string behind the pointer must live until the box is answered, and the call
        // must come before the click that raises the box.
        whenModal<TqvMsgDialog>([=](TqvMsgDialog& box) {
            *text = box.message();
            box.button(id)->click();
        });
    }

    std::unique_ptr<TfrmMain> main;

private:
    // Held as an optional so that its lifetime follows SetUp and TearDown and not the construction
    // of the fixture.
    std::optional<QvSubScope> m_unit;
    TqvMemoProp m_saved;
    TFormatOption m_format;
    TEditorOption m_editor;
    QStringList m_words;
};
} // namespace

TEST_F(EditorOptionDialog, CancelAfterEditingEverythingChangesNothing)
{
    // Set before the copy below is taken, so the final comparison expects the 8 to be still there.
    SharedEditorProp().Ruler.GaugeRange = 8;
    const TqvMemoProp before = SharedEditorProp();
    const TFormatOption format = FormatOption;
    const QStringList words = ReserveWordList;
    QAction* commit = main->Action(u"actDBCommit"_s);
    const QKeySequence shortcut = commit->shortcut();
    // Shows that the dialog really came up; without it, "nothing changed" would also hold if the
    // command did nothing.
    bool seen = false;
    run([&](TfrmEditorOption& w) {
        seen = true;
        EXPECT_EQ(w.windowTitle(), u"エディタオプション"_s);
        auto* pages = child<QTabWidget>(w, u"pagEditor"_s);
        QStringList shown;
        for (int i = 0; i < pages->count(); ++i) {
            // QTabWidget counts hidden tabs too, so the visible titles have to be picked out one
            // by one.
            if (pages->isTabVisible(i))
                shown << pages->tabText(i);
        }
        EXPECT_EQ(shown, (QStringList{u"表示"_s, u"フォントスタイル"_s, u"編集動作"_s, u"予約語"_s,
                                      u"SQL整形"_s, u"キー操作"_s}));
        // Button 1 stands for a gauge of 8 and button 0 for 10.
        EXPECT_TRUE(child<QGroupBox>(w, u"rdoRulerRange"_s)->findChildren<QRadioButton*>().at(1)->isChecked())
            << "a stored 8 shows 8";
        // The sample holds a selection and a search hit so that the colours of both classes can be
        // seen in it.
        EXPECT_EQ(w.Sample()->selectedText(), u"文字列"_s);
        EXPECT_EQ(w.Sample()->HitText(), u"検索一致文字"_s);

        // Colours, words, the formatter and a shortcut, all edited and then cancelled.
        w.SelectColorItem(eciReserve);
        // The colour controls act on the class selected last, so SelectColorItem has to come
        // first.
        child<QCheckBox>(w, u"chkSameColorFC"_s)->setChecked(true);
        EXPECT_EQ(w.SampleProp().View.Colors[ccReserve].Color, kColorNone) << "edits reach the sample";
        EXPECT_EQ(w.Sample()->Prop().View.Colors[ccReserve].Color, kColorNone);
        child<QPlainTextEdit>(w, u"txtReserve"_s)->setPlainText(u"ONLY"_s);
        choose(w, u"rdoItemReturn"_s, 1);
        pages->setCurrentIndex(5);
        auto* keys = w.findChild<TfraShortCut*>();
        // The key that follows is assigned to the selected action. The key handler is called
        // directly, which avoids depending on keyboard focus.
        keys->SelectAction(u"actDBCommit"_s);
        keys->lstShortCutKeyUp(QKeyCombination(Qt::ControlModifier, Qt::Key_K));
        // The new key is pending in the page at this point; the action itself is checked after
        // Cancel and must still have its old one.
        EXPECT_EQ(keys->ShortCutText(u"actDBCommit"_s), u"Ctrl+K"_s);
        click(w, u"btnCancel"_s);
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(SharedEditorProp(), before);
    EXPECT_EQ(FormatOption, format);
    EXPECT_EQ(ReserveWordList, words);
    EXPECT_EQ(commit->shortcut(), shortcut);
}

TEST_F(EditorOptionDialog, EveryObjectListRowOnTheKeyPageIsAKeyTheListTakes)
{
    // Names are collected while the dialog is open and examined after it has closed, so a failed
    // ASSERT cannot leave the modal dialog waiting.
    QStringList listed;
    run([&](TfrmEditorOption& w) {
        listed = w.findChild<TfraShortCut*>()->ActionNames();
        click(w, u"btnCancel"_s);
    });
    QStringList copied;
    for (const ShortcutCopy& c : ObjectListShortcutCopies())
        copied << c.holder;
    int holders = 0;
    for (const QString& name : listed) {
        const QAction* action = main->Action(name);
        ASSERT_TRUE(action) << name.toStdString();
        // Rows of other categories are none of this test's business; the category is read from a
        // property on the action.
        if (action->property("category").toString() != QString::fromUtf16(kObjectListCategory))
            continue;
        ++holders;
        EXPECT_TRUE(copied.contains(name)) << name.toStdString() << ": a row whose key no object list takes";
    }
    // If no row carried the category, the loop would have checked nothing and still passed.
    EXPECT_GT(holders, 0) << "the object list group has rows";
    EXPECT_TRUE(listed.contains(u"actEditDelete"_s)) << "the key of the list's delete is offered";
    EXPECT_EQ(listed.count(u"actEditDelete"_s), 1);
}

TEST_F(EditorOptionDialog, OkStoresTheSampleWordsFormatterAndSwitchesAndReachesEveryEditor)
{
    // 9 is not among the choices, so the dialog has to pick one, and OK then stores the value
    // shown.
    SharedEditorProp().Ruler.GaugeRange = 9;
    // Two open windows with an editor each.
    QList<TqvMemo*> memos;
    for (int i = 0; i < 2; ++i) {
        // The forms stay open until the end of the test, because their editors are examined after
        // the dialog has closed.
        auto* form = new TqvForm(*main);
        auto* layout = new QVBoxLayout(form);
        memos << new TqvMemo(form);
        layout->addWidget(memos.last());
        form->ShowChild();
    }
    // Remembered beforehand because the counter belongs to the class; the difference of one is
    // what counts.
    int accepted = TfrmEditorOption::AcceptedCount();
    // Takes the place of the colour dialog, which would otherwise wait for a user. Returning true
    // means that a colour was chosen.
    TfrmEditorOption::SetColorPicker([](QWidget*, TColor& c) {
        c = 0x0000C0;
        return true;
    });
    run([&](TfrmEditorOption& w) {
        EXPECT_TRUE(child<QGroupBox>(w, u"rdoRulerRange"_s)->findChildren<QRadioButton*>().at(0)->isChecked());
        child<QTabWidget>(w, u"pagEditor"_s)->setCurrentIndex(1);
        EXPECT_TRUE(w.Sample()->isVisibleTo(&w)) << "the sample moves to the colour page";
        w.SelectColorItem(eciReserve);
        // Emitting the panel's signal stands for a click on it. The picker then supplies 0x0000C0
        // for the class selected just before.
        emit child<TEditorColorPanel>(w, u"pnlForeColor"_s)->clicked();
        w.SelectColorItem(eciHit);
        child<QCheckBox>(w, u"chkSameColorFC"_s)->setChecked(true);
        child<QCheckBox>(w, u"chkSameColorBC"_s)->setChecked(true);
        child<QCheckBox>(w, u"chkCodeAssistCallOfDot"_s)->setChecked(false);
        child<QSpinBox>(w, u"spnCodeAssistDelayTime"_s)->setValue(1000);
        // Three line breaks shrink to two, so the stored list is "SELECT", one empty entry and
        // "FROM", with the blanks around SELECT gone.
        child<QPlainTextEdit>(w, u"txtReserve"_s)->setPlainText(u" SELECT \n\n\nFROM"_s);
        // The position of the button is the number stored, so FormatOption.ReserveTrans ends up as
        // 1.
        choose(w, u"rdoReserveTran"_s, 1);
        click(w, u"btnOk"_s);
    });
    EXPECT_EQ(TfrmEditorOption::AcceptedCount(), accepted + 1);
    const TqvMemoProp& p = SharedEditorProp();
    EXPECT_EQ(p.Ruler.GaugeRange, 10) << "a stored 9 is shown and stored as 10";
    EXPECT_EQ(p.View.Colors[ccReserve].Color, 0x0000C0);
    EXPECT_EQ(p.View.Colors[ccHit].Color, kHitDefaultFore);
    EXPECT_EQ(p.View.Colors[ccHit].BkColor, kHitDefaultBack);
    EXPECT_TRUE(p.HorzScrollBar && p.VertScrollBar) << "the sample's hidden bars are not stored";
    EXPECT_EQ(p.ReserveWordList, (QStringList{u"SELECT"_s, u""_s, u"FROM"_s}));
    // The words live in two places, the editor properties and a global list, and OK must keep both
    // the same.
    EXPECT_EQ(ReserveWordList, p.ReserveWordList);
    EXPECT_FALSE(EditorOption.CodeAssistCallOfDot);
    EXPECT_EQ(EditorOption.CodeAssistDelayTime, 1000);
    EXPECT_EQ(FormatOption.ReserveTrans, 1);
    // Editors that were open before the dialog must take over the new colour and words without
    // being reopened.
    for (TqvMemo* memo : memos) {
        EXPECT_EQ(memo->Prop().View.Colors[ccReserve].Color, 0x0000C0);
        EXPECT_EQ(memo->Prop().ReserveWordList, p.ReserveWordList);
    }
}

TEST_F(EditorOptionDialog, FailedChecksKeepTheDialogOnTheirPage)
{
    QString delayText, wordText;
    // Begins as true and is cleared only after both refused clicks, so the check at the end also
    // fails if the dialog code stopped halfway or did not run.
    bool closedWithOk = true;
    run([&](TfrmEditorOption& w) {
        auto* pages = child<QTabWidget>(w, u"pagEditor"_s);
        auto* delay = child<QSpinBox>(w, u"spnCodeAssistDelayTime"_s);
        // The text goes straight into the inner line edit, as typing would put it there.
        // setValue() clamps to the spin box's own range and might not let 100 through.
        delay->findChild<QLineEdit*>()->setText(u"100"_s);
        answer(IDOK, &delayText);
        click(w, u"btnOk"_s);
        EXPECT_EQ(pages->currentIndex(), 2);
        // A valid delay is needed now, or the next OK would stop at the delay again and not get as
        // far as the words.
        delay->setValue(400);

        // The blank inside "ORDER BY" is the reason for the refusal. The blanks around it are
        // trimmed, which is why the message quotes the word without them.
        child<QPlainTextEdit>(w, u"txtReserve"_s)->setPlainText(u"SELECT\n ORDER BY \nFROM"_s);
        answer(IDOK, &wordText);
        click(w, u"btnOk"_s);
        EXPECT_EQ(pages->currentIndex(), 3);
        closedWithOk = false;
        click(w, u"btnCancel"_s);
    });
    EXPECT_FALSE(closedWithOk);
    EXPECT_EQ(delayText, u"コード補完遅延(ミリ秒)は200以上5000以下の整数で入力して下さい。"_s);
    EXPECT_EQ(wordText, u"予約語に空白が含まれているため登録できません。(ORDER BY)"_s);
}

TEST_F(EditorOptionDialog, InitialWordsAskFirstAndThePreviewFollowsTheChoices)
{
    // Taken before the dialog opens; it serves both the check while the preview changes and the
    // one after Cancel.
    const TFormatOption format = FormatOption;
    run([&](TfrmEditorOption& w) {
        auto* memo = child<QPlainTextEdit>(w, u"txtReserve"_s);
        memo->setPlainText(u"MINE"_s);
        QString asked;
        // "No" has to leave the edited text alone; the same button is then pressed again and
        // answered with "Yes".
        answer(IDNO, &asked);
        click(w, u"btnInitReserveword"_s);
        EXPECT_EQ(asked, u"予約語を初期値に戻しますか？"_s);
        EXPECT_EQ(memo->toPlainText(), u"MINE"_s);
        answer(IDYES, &asked);
        click(w, u"btnInitReserveword"_s);
        // Splitting at line breaks must give exactly the default list, so a trailing break, which
        // would add an empty entry, is ruled out.
        EXPECT_EQ(memo->toPlainText().split(u'\n'), DefaultReserveWords());

        auto* preview = child<TqvMemo>(w, u"txtFormat"_s);
        const QString before = preview->text();
        choose(w, u"rdoReserveTran"_s, 1);
        // The preview is formatted again as soon as a choice changes, without OK; choice 1 shows
        // the keywords in lower case.
        EXPECT_NE(preview->text(), before);
        EXPECT_TRUE(preview->text().contains(u"select"_s)) << preview->text().toStdString();
        EXPECT_EQ(FormatOption, format) << "the preview never changes the settings";
        // Choice 1 makes the comma position meaningless and disables its group, while the position
        // of AND can be chosen again after going back to 0.
        choose(w, u"rdoItemReturn"_s, 1);
        EXPECT_FALSE(child<QGroupBox>(w, u"rdoCommaPos"_s)->isEnabled());
        choose(w, u"rdoItemReturn"_s, 0);
        EXPECT_TRUE(child<QGroupBox>(w, u"rdoAndPos"_s)->isEnabled());
        click(w, u"btnCancel"_s);
    });
    EXPECT_EQ(FormatOption, format);
}

TEST_F(EditorOptionDialog, AProportionalFontTakesTheFirstFixedEntry)
{
    QString proportional;
    for (const QString& family : QFontDatabase::families()) {
        // Names starting with "@" are passed over because the dialog's list drops them for that
        // reason alone, whatever their pitch.
        if (!QFontDatabase::isFixedPitch(family) && !family.startsWith(u'@')) {
            proportional = family;
            break;
        }
    }
    if (proportional.isEmpty())
        GTEST_SKIP() << "no proportional font installed";
    // Must be set before run(), as the dialog takes its starting values from the shared properties
    // when it opens.
    SharedEditorProp().Font.Name = proportional;
    QString first;
    run([&](TfrmEditorOption& w) {
        auto* list = child<QListWidget>(w, u"lstFontName"_s);
        EXPECT_EQ(list->currentRow(), 0);
        first = list->item(0)->text();
        EXPECT_EQ(list->item(list->count() - 1)->text(), u"MS UI Gothic"_s);
        click(w, u"btnOk"_s);
    });
    // OK stores the entry shown, so the proportional name is replaced although the list was not
    // touched.
    EXPECT_EQ(SharedEditorProp().Font.Name, first);
}

} // namespace feoption_test
