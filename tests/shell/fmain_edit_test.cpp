// The main window's editing commands on the focused control, and commit, rollback and the
// jump to definition on the current connection (scripted session).
#include "controls/qvcomctrls.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/qvdbgrid_testdata.h"
#include "controls/qvmemo.h"
#include "controls/qvmemo_macro.h"
#include "core/qvsub.h"
#include "core/qvsub_format.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "shell/qvforms.h"
#include "sqleditor/sqleditor_boxes_test.h"
#include "fobject_fakes_test.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QVBoxLayout>

namespace fmain_edit_test {

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// A tool window holding one control of each kind the commands tell apart.
struct Controls : QWidget {
    // The member initializers below run before this body, so all five controls exist when the loop
    // adds them. Adding them to the layout makes this widget their parent, so they are deleted
    // with it.
    Controls()
    {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{memo, line, plain, combo, button})
            layout->addWidget(w);
        combo->setEditable(true);
        resize(600, 500);
    }
    TqvMemo* memo = new TqvMemo;
    QLineEdit* line = new QLineEdit;
    QPlainTextEdit* plain = new QPlainTextEdit;
    QComboBox* combo = new QComboBox;
    QPushButton* button = new QPushButton(u"ok"_s);
};

// Holds the tool window beside the main window that WindowTest provides. A test usually puts the
// focus on a control, triggers an action by name through run(), and checks the control, the
// clipboard or the message boxes. Tests that need a server session call connect() first.
class MainEdit : public WindowTest {
protected:
    // The commands act on the focused control, and a control has the focus only while its window
    // is active. Hence the wait: without it the first focus() could come too early. A failure here
    // skips the test body.
    void SetUp() override
    {
        WindowTest::SetUp();
        controls.show();
        controls.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&controls));
    }
    // Registered openers are not tied to a window, and the one in the jump test refers to local
    // variables of that test, which are gone by now. They are dropped before the base class takes
    // its own state down.
    void TearDown() override
    {
        ClearObjectOpeners();
        WindowTest::TearDown();
    }
    // Delivers the pending focus events before the rules are worked out, so enabled() afterwards
    // answers for this control and not for the one focused before.
    void focus(QWidget* w)
    {
        w->setFocus();
        QApplication::processEvents();
        main->UpdateEditActions();
    }
    bool enabled(const QString& name) const { return main->Action(name)->isEnabled(); }
    // As the idle pass would: the commands are decided for the focus, then one runs.
    void run(const QString& name) const
    {
        // A disabled action ignores trigger(), so a state left over from an earlier focus or
        // selection could swallow the command. The update therefore comes first. It is not
        // repeated afterwards, so a test that checks states changed by the command may have to
        // update again itself.
        main->UpdateEditActions();
        main->Action(name)->trigger();
    }
    // Opens an object window on a connection that answers from the JSON fixture and notes its
    // steps in trace. Every call makes a new trace, and trace is null before the first call.
    // Options that matter at connect time, such as AutoTran, must be set beforehand.
    TfrmObject* connect(QJsonObject fixture = readFixture(u"fobject-v13.json"_s))
    {
        trace = std::make_shared<SessionTrace>();
        TfrmObject* w = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<TracingConnection>(fixture, trace));
        // The new window took the activation; the controls are where the user works.
        controls.activateWindow();
        // EXPECT and not ASSERT, because the fatal form returns without a value and does not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&controls));
        return w;
    }
    // Selection of the editor in characters: start and length.
    std::pair<long, long> selection() const
    {
        // Scintilla positions count bytes, not characters. In UTF-8 the text "日本語 " takes 10 bytes
        // but is 4 characters, so both the start and the length are converted with
        // SCI_COUNTCHARACTERS.
        TqvMemo& m = *controls.memo;
        const auto start = m.SendScintilla(Sci::SCI_GETSELECTIONSTART);
        const auto end = m.SendScintilla(Sci::SCI_GETSELECTIONEND);
        return {long(m.SendScintilla(Sci::SCI_COUNTCHARACTERS, 0, start)),
                long(m.SendScintilla(Sci::SCI_COUNTCHARACTERS, start, end))};
    }
    void select(long start, long length) const
    {
        TqvMemo& m = *controls.memo;
        // The reverse of selection(): walks the given number of characters from position 0 to the
        // start, then from the start to the end. Both must lie inside the text, since Scintilla
        // answers 0 for a position beyond it.
        const auto from = m.SendScintilla(Sci::SCI_POSITIONRELATIVE, 0, start);
        m.SendScintilla(Sci::SCI_SETSEL, from, m.SendScintilla(Sci::SCI_POSITIONRELATIVE, from, length));
    }

    Controls controls;
    std::shared_ptr<SessionTrace> trace;
};

} // namespace

// Checks the enabled commands as one string per kind of control. The non-editor controls all give
// the same list, in which UpperCase is on even without a selection, while the editor's list
// depends on its selection, its read-only state and its text.
TEST_F(MainEdit, RulesFollowTheKindOfFocusedControl)
{
    // Paste needs something on the clipboard; with an empty one it would be missing from the
    // expected lists. The end of the test clears it to check just that.
    QApplication::clipboard()->setText(u"x"_s);
    const QStringList names{u"actEditUndo"_s,    u"actEditPaste"_s,  u"actEditFind"_s,   u"actEditUpperCase"_s,
                            u"actEditComment"_s, u"actEditFormat"_s, u"actEditReplace"_s, u"actEditCopy"_s};
    // Joins the enabled commands in the order of names, not of the expected text. mid(7) cuts the
    // prefix "actEdit", so "actEditUndo" becomes "Undo".
    const auto enabledNames = [&] {
        QStringList on;
        for (const QString& n : names)
            if (enabled(n))
                on << n.mid(7);
        return on.join(u' ');
    };
    controls.memo->setText(u"select 1"_s);
    struct Case {
        const char* why;
        QWidget* control;
        std::function<void()> prepare;
        QString expected;
    };
    // The order matters, because the editor cases share one memo. The first relies on the text set
    // above, the selection of the second is still there in the third, and the fourth has to lift
    // the read-only state. In the third case UpperCase is therefore off because of read-only, not
    // for lack of a selection.
    const Case cases[] = {
        {"an editor without a selection", controls.memo, [] {}, u"Undo Paste Find Comment Format Replace Copy"_s},
        {"an editor with a selection", controls.memo, [&] { controls.memo->selectAll(); },
         u"Undo Paste Find UpperCase Comment Format Replace Copy"_s},
        {"a read-only editor", controls.memo, [&] { controls.memo->setReadOnly(true); }, u"Find Copy"_s},
        {"a blank editor", controls.memo,
         [&] {
             // Ends the read-only state of the case before, which would leave just Find and Copy.
             // Text of nothing but white space then turns Format off, while Comment stays on.
             controls.memo->setReadOnly(false);
             controls.memo->setText(u" \r\n\t"_s);
         },
         u"Undo Paste Find Comment Replace Copy"_s},
        {"a line edit", controls.line, [] {}, u"Undo Paste UpperCase Copy"_s},
        {"a multi-line text", controls.plain, [] {}, u"Undo Paste UpperCase Copy"_s},
        {"an editable combo box", controls.combo, [] {}, u"Undo Paste UpperCase Copy"_s},
        {"a button", controls.button, [] {}, u"Undo Paste UpperCase Copy"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Runs before focus(), because focus() works out the rules and has to see the prepared
        // text, selection and read-only state.
        c.prepare();
        focus(c.control);
        EXPECT_EQ(enabledNames(), c.expected);
    }
    QApplication::clipboard()->clear();
    // The focus has not moved, so the rules are worked out again explicitly after the clipboard
    // was emptied.
    main->UpdateEditActions();
    EXPECT_FALSE(enabled(u"actEditPaste"_s)) << "nothing to paste";
}

// The same command switches box mode on and off again. In between, Comment and Format are off
// without a selection, and UpperCase is enabled with one but leaves the text as it is.
TEST_F(MainEdit, BoxModeSwitchCarriesTheCheckMarkAndGatesTheRowCommands)
{
    controls.memo->setText(u"select 1\r\nfrom t"_s);
    focus(controls.memo);
    run(u"actEditSelectMode"_s);
    EXPECT_EQ(controls.memo->SelectionMode(), smBox);
    EXPECT_TRUE(controls.memo->FKeyDownAltKey);
    EXPECT_TRUE(main->Action(u"actEditSelectMode"_s)->isChecked());
    EXPECT_FALSE(enabled(u"actEditComment"_s)) << "box mode without a selection";
    EXPECT_FALSE(enabled(u"actEditFormat"_s));

    // New text and a selection are needed to reach the second half of the rule: the action has to
    // be enabled, or the unchanged text below would prove nothing about the conversion itself.
    controls.memo->setText(u"abc"_s);
    controls.memo->selectAll();
    main->UpdateEditActions();
    ASSERT_TRUE(enabled(u"actEditUpperCase"_s)) << "a selection in box mode";
    const QString before = controls.memo->text();
    run(u"actEditUpperCase"_s);
    EXPECT_EQ(controls.memo->text(), before) << "no conversion in box mode";

    // The second trigger goes back to line mode, and the check mark has to follow the editor's
    // mode in both directions.
    run(u"actEditSelectMode"_s);
    EXPECT_EQ(controls.memo->SelectionMode(), smLine);
    EXPECT_FALSE(main->Action(u"actEditSelectMode"_s)->isChecked());
}

TEST_F(MainEdit, ConversionReplacesTheSelectionInOneStepAndKeepsIt)
{
    controls.memo->setText(u"日本語 select ｶﾞ from t"_s);
    focus(controls.memo);
    // Characters 0 to 3 are "日本語 ". From there "select " is 7 characters, "ｶﾞ " 3 and "fr" 2,
    // which makes 12. The multi-byte text in front shows up any mix of byte and character offsets.
    select(4, 12);   // "select ｶﾞ fr"
    run(u"actEditUpperCase"_s);
    EXPECT_EQ(controls.memo->text(), u"日本語 SELECT ｶﾞ FRom t"_s);
    EXPECT_EQ(selection(), (std::pair<long, long>{4, 12}));
    run(u"actEditHanToZen"_s);
    EXPECT_EQ(controls.memo->text(), u"日本語 ＳＥＬＥＣＴ　ガ　ＦＲom t"_s);
    // The half-width ｶ and its separate sound mark merge into one ガ, so 12 characters become 11.
    // The selection is restored with the old length of 12 and so also takes in the "o" that
    // follows.
    EXPECT_EQ(selection(), (std::pair<long, long>{4, 12})) << "the old length, though the text got shorter";
    // A single undo must bring back the whole text from before the width conversion, with the
    // earlier upper-casing still in place. A replacement made of several undo steps would stop
    // halfway.
    controls.memo->UndoMessage(0);
    EXPECT_EQ(controls.memo->text(), u"日本語 SELECT ｶﾞ FRom t"_s) << "one undo step";

    controls.line->setText(u"abc def"_s);
    focus(controls.line);
    controls.line->setSelection(4, 3);
    run(u"actEditUpperCase"_s);
    EXPECT_EQ(controls.line->text(), u"abc DEF"_s);
    EXPECT_EQ(controls.line->selectedText(), u"DEF"_s);

    controls.plain->setPlainText(u"ｱｲ\nｳ"_s);
    focus(controls.plain);
    controls.plain->selectAll();
    run(u"actEditHanToZen"_s);
    EXPECT_EQ(controls.plain->toPlainText(), u"アイ\nウ"_s);
    // QTextCursor gives a paragraph break in selected text as U+2029 and not as a newline, hence
    // the different expectation from toPlainText().
    EXPECT_EQ(controls.plain->textCursor().selectedText(), u"アイ\u2029ウ"_s);
}

TEST_F(MainEdit, ConversionRefusesMoreThanAHundredThousandCharacters)
{
    focus(controls.memo);
    // The two sizes on either side of the limit: 100000 characters are still converted without a
    // box, 100001 are left alone and bring up the message.
    for (const int size : {100000, 100001}) {
        SCOPED_TRACE(size);
        controls.memo->setText(QString(size, u'a'));
        controls.memo->selectAll();
        // Has to exist before the command runs, because the box comes up during it. A new one for
        // each size starts with an empty list of texts.
        BoxAnswers boxes;
        run(u"actEditUpperCase"_s);
        const bool converted = size <= 100000;
        EXPECT_EQ(controls.memo->text(), QString(size, converted ? u'A' : u'a'));
        EXPECT_EQ(boxes.texts,
                  converted ? QStringList() : QStringList{u"変換する文字列は100000文字以内にしてください。"_s});
    }
}

TEST_F(MainEdit, FormatWidensToTheLineStartAndRefusesOverlongLines)
{
    controls.memo->setText(u"-- 日本語のコメント\r\nselect a,b from t where x=1"_s);
    focus(controls.memo);
    // The first line has 11 characters and its line break 2, so the second starts at 13. Position
    // 19 is right after "select", and the remaining 21 characters of that 27-character line reach
    // its end.
    select(19, 21);   // from the middle of the second line to its end
    run(u"actEditFormat"_s);
    // The expected text is formatted from the whole second line, including the "select" in front
    // of the selection. This is what shows that the range was widened to the line start, while the
    // comment line above stays untouched.
    const QString formatted = FormatSQL(u"select a,b from t where x=1"_s);
    EXPECT_EQ(controls.memo->text(), u"-- 日本語のコメント\r\n"_s + formatted);
    controls.memo->UndoMessage(0);
    EXPECT_EQ(controls.memo->text(), u"-- 日本語のコメント\r\nselect a,b from t where x=1"_s) << "one undo step";

    // The opening "select '" is 8 characters, the filler 9992 and the closing quote 1, together
    // one more than the 10000 allowed. Setting the text leaves no selection, so here the command
    // runs without one.
    const QString longLine = u"select '"_s + QString(9992, u'x') + u"'"_s;   // 10,001 characters
    controls.memo->setText(longLine);
    BoxAnswers boxes;
    run(u"actEditFormat"_s);
    EXPECT_EQ(controls.memo->text(), longLine);
    EXPECT_EQ(boxes.texts, QStringList{u"1行の文字数が10000文字を超えているため、整形できません。"_s});
}

TEST_F(MainEdit, ExtractPutsTheInnerStatementOnTheClipboardOnly)
{
    // The inner statement is a string literal, so its own quotes are doubled. Extraction has to
    // turn ''a'' back into 'a' and drop the parameter declaration and the value 5 after it.
    const QString captured = u"exec sp_executesql N'select * from t where id = @p1 and n = ''a''', N'@p1 int', 5"_s;
    controls.memo->setText(captured);
    focus(controls.memo);
    BoxAnswers boxes;
    run(u"actEditGetSQL"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), FormatSQL(u"select * from t where id = @p1 and n = 'a'"_s));
    // The result goes to the clipboard alone; the captured call in the editor must stay as it was.
    EXPECT_EQ(controls.memo->text(), captured);
    EXPECT_EQ(boxes.texts, QStringList{u"クリップボードに出力しました。"_s});
}

TEST_F(MainEdit, LineJumpAsksTheLineAndMovesTheCaretThere)
{
    controls.memo->setText(u"a\r\nb\r\nc"_s);
    focus(controls.memo);
    struct Case {
        QString input;
        int line;   // the caret's line afterwards, -1 when the input is refused
    };
    const Case cases[] = {{u"3"_s, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        controls.memo->setCursorPosition(0, 0);
        // Set up before run(), because the modal dialog holds the command until it is closed;
        // nothing after run() could answer it. The preset value is cleared first, or the typed
        // digits could be added to it.
        whenModal<QDialog>([&](QDialog& dlg) {
            auto* value = namedChild<QLineEdit>(dlg, u"Value"_s);
            value->clear();
            QTest::keyClicks(value, c.input);
            namedChild<QPushButton>(dlg, u"OK"_s)->click();
        });
        BoxAnswers boxes;
        run(u"actEditJump"_s);
        int line = 0, index = 0;
        controls.memo->getCursorPosition(&line, &index);
        if (c.line >= 0) {
            EXPECT_EQ(line, c.line);
            EXPECT_TRUE(boxes.texts.isEmpty());
        } else {
            EXPECT_EQ(boxes.texts, QStringList{u"指定行 "_s + c.input.trimmed() + u" は見つかりませんでした。"_s});
        }
    }
}

TEST_F(MainEdit, UndoCutCopyPasteAndDeleteGoToTheFocusedControl)
{
    controls.line->setText(u"abc"_s);
    focus(controls.line);
    controls.line->selectAll();
    run(u"actEditCut"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), u"abc"_s);
    EXPECT_EQ(controls.line->text(), QString());
    run(u"actEditUndo"_s);
    EXPECT_EQ(controls.line->text(), u"abc"_s);
    run(u"actEditRedo"_s);
    EXPECT_EQ(controls.line->text(), QString());
    // The clipboard still holds "abc" from the cut, as undo and redo do not touch it. Two pastes
    // into the emptied line give "abcabc"; deleting 2 characters from position 1 then leaves
    // "aabc".
    run(u"actEditPaste"_s);
    run(u"actEditPaste"_s);
    EXPECT_EQ(controls.line->text(), u"abcabc"_s);
    controls.line->setSelection(1, 2);
    run(u"actEditDelete"_s);
    EXPECT_EQ(controls.line->text(), u"aabc"_s);
    run(u"actEditSelectAll"_s);
    EXPECT_EQ(controls.line->selectedText(), u"aabc"_s);

    controls.memo->setText(u"select 1"_s);
    focus(controls.memo);
    run(u"actEditSelectAll"_s);
    run(u"actEditCopy"_s);
    EXPECT_EQ(QApplication::clipboard()->text(), u"select 1"_s);
    // The copy left the whole text selected, so the delete empties the editor, and one undo has to
    // restore all of it.
    run(u"actEditDelete"_s);
    EXPECT_EQ(controls.memo->text(), QString());
    run(u"actEditUndo"_s);
    EXPECT_EQ(controls.memo->text(), u"select 1"_s);
    run(u"actEditRedo"_s);
    EXPECT_EQ(controls.memo->text(), QString()) << "an editor redoes";
}

// The rule is: the option together with a connection, or else an open transaction. The steps go
// through option without connection, connection without option, an open transaction without the
// option, and finally option with connection.
TEST_F(MainEdit, CommitAndRollbackNeedTheOptionAndAConnectionOrAnOpenTransaction)
{
    Option.AutoTran = true;
    main->MenuUpdate();
    EXPECT_FALSE(enabled(u"actDBCommit"_s)) << "no connection";
    // Switched off before connecting, because with the option on a new connection already has a
    // transaction open, and the checks below need one without.
    Option.AutoTran = false;
    TfrmObject* w = connect();
    main->MenuUpdate();
    EXPECT_FALSE(enabled(u"actDBCommit"_s)) << "option off, no transaction";
    EXPECT_FALSE(enabled(u"actDBRollback"_s));
    // Opens the transaction directly on the connection, so the main window learns of it through
    // the update call that follows.
    w->dmSQLServer()->Connection().startTransaction();
    main->UpdateTransactionActions();
    EXPECT_TRUE(enabled(u"actDBCommit"_s)) << "a paste opened a transaction the user must be able to end";
    run(u"actDBCommit"_s);
    EXPECT_FALSE(w->dmSQLServer()->Connection().inTransaction()) << "without the option none follows";
    EXPECT_FALSE(enabled(u"actDBRollback"_s));
    Option.AutoTran = true;
    main->MenuUpdate();
    EXPECT_TRUE(enabled(u"actDBCommit"_s));
    EXPECT_TRUE(enabled(u"actDBRollback"_s));
}

TEST_F(MainEdit, AFailedCommitIsShownWithoutStatusTextAndANewTransactionStarts)
{
    Option.AutoTran = true;
    TfrmObject* w = connect();
    ::Connection& db = w->dmSQLServer()->Connection();
    // With AutoTran on, connecting has already begun a transaction; the failed commit below needs
    // one to work on.
    ASSERT_TRUE(db.inTransaction());
    // A known status text, so that the check after the failure can tell that nothing was written
    // over it.
    main->SetMessage(u"before"_s);
    trace->failCommit = true;
    {
        BoxAnswers boxes;
        run(u"actDBCommit"_s);
        // Fatal on purpose: the next line reads the first text and needs the list to have one.
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(u"commit refused"_s)) << boxes.texts[0].toStdString();
    }
    EXPECT_EQ(main->MessageText(), u"before"_s);
    EXPECT_TRUE(db.inTransaction());
    trace->failCommit = false;
    // Drops the steps of connecting and of the failed commit, so the list compared below holds
    // those of one command: the commit, then the begin of the next transaction.
    trace->steps.clear();
    run(u"actDBCommit"_s);
    EXPECT_EQ(trace->steps, (QStringList{u"commit"_s, u"begin"_s}));
    EXPECT_EQ(main->MessageText(), u"現行データベース [ sa @ srv.Sales ] のトランザクションを COMMIT しました。次のトランザクションを開始しました。"_s);
    trace->steps.clear();
    run(u"actDBRollback"_s);
    EXPECT_EQ(trace->steps, (QStringList{u"rollback"_s, u"begin"_s}));
    EXPECT_EQ(main->MessageText(), u"現行データベース [ sa @ srv.Sales ] のトランザクションを ROLLBACK しました。次のトランザクションを開始しました。"_s);
}

namespace {
// A table window with its pages; its reloads are counted.
class FakeTableWindow : public TqvForm {
public:
    // The pages are numbered in the order of the captions: 0 is 定義, 1 ソース and 2 データ. The test
    // below picks its page by these numbers, so a new caption in between would shift them.
    FakeTableWindow(TfrmObject& owner, int objType) : TqvForm(owner)
    {
        auto* layout = new QVBoxLayout(this);
        pages = new QTabWidget(this);
        for (const char16_t* caption : {u"定義", u"ソース", u"データ"})
            pages->addTab(new QWidget, QString::fromUtf16(caption));
        layout->addWidget(pages);
        SetObjType(objType);
    }
    void Reload(QObject*) override { ++reloads; }
    QTabWidget* pages;
    int reloads = 0;
};
} // namespace

// A rollback can take back rows that a window is showing, so a table or view on its data page is
// reloaded. Other pages and a procedure window are not, even when the latter stands on page 2.
TEST_F(MainEdit, RollbackReloadsATableOrViewWindowShowingItsData)
{
    Option.AutoTran = true;
    TfrmObject* w = connect();
    struct Case {
        const char* why;
        int objType;
        int page;
        int reloads;
    };
    const Case cases[] = {
        {"a table on its data page", 45, 2, 1},
        {"a view on its data page", 47, 2, 1},
        {"a table on its source page", 45, 1, 0},
        {"a procedure window", 51, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto* window = new FakeTableWindow(*w, c.objType);
        window->pages->setCurrentIndex(c.page);
        window->ShowChild();
        run(u"actDBRollback"_s);
        EXPECT_EQ(window->reloads, c.reloads);
        run(u"actDBCommit"_s);
        // The count is compared with the same number again, so it would rise to 2 for the first
        // two cases if a commit reloaded as well.
        EXPECT_EQ(window->reloads, c.reloads) << "a commit reloads nothing";
        // Closed before the next case, so that its commands do not meet this window too.
        window->subWindow()->close();
        QApplication::processEvents();
    }
}

TEST_F(MainEdit, JumpToDefinitionLooksUpInTheNamedDatabaseAndOpensEveryRow)
{
    // The text of the query as the command sends it, with %1 for the selected name. The scripted
    // statements are built from it, so a change in the command's query has to be made here as
    // well.
    const QString lookup = u"select schema_name(uid), xtype, name, object_name(parent_obj) parentname from sysobjects "
                           u"where id = object_id('%1')"_s;
    QJsonArray columns;
    // The first column has no name because the query gives schema_name(uid) no alias.
    for (const char16_t* name : {u"", u"xtype", u"name", u"parentname"})
        columns.append(QJsonObject{{u"name"_s, QString::fromUtf16(name)}, {u"type"_s, u"nvarchar"_s}});
    QJsonObject fx = readFixture(u"fobject-v13.json"_s);
    // QJsonArray is a value, so this is a copy. The statements appended here count only once the
    // array is put back into the fixture, which has to happen before connect().
    QJsonArray statements = fx.value(u"statements"_s).toArray();
    statements.append(QJsonObject{{u"sql"_s, lookup.arg(u"db1.dbo.T1"_s)},
                                  {u"columns"_s, columns},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s, u"U "_s, u"T1"_s, QJsonValue()}}}});
    statements.append(QJsonObject{{u"sql"_s, lookup.arg(u"IX1"_s)},
                                  {u"columns"_s, columns},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s, u"IX"_s, u"IX1"_s, u"T1"_s}}}});
    // A name whose database part contains a closing bracket. It finds no rows; what matters is the
    // text of the batch that goes out.
    statements.append(QJsonObject{{u"sql"_s, lookup.arg(u"x] drop table t --.a.b"_s)}, {u"columns"_s, columns},
                                  {u"rows"_s, QJsonArray{}}});
    fx.insert(u"statements"_s, statements);
    (void)connect(fx);
    QStringList opened;
    // Notes the arguments of an open request and returns no window, so the test sees what would be
    // opened without any real object window.
    const auto record = [&](TfrmObject&, const QVariantList& args) -> QWidget* {
        QStringList parts;
        for (const QVariant& a : args)
            parts << a.toString();
        opened << parts.join(u'|');
        return nullptr;
    };
    RegisterObjectOpener({45, 46}, record);
    QStringList told;
    // Notes what the main window reports about an opened object, including the parent that the
    // opener's arguments leave out: for the index this is its table T1.
    main->SetOpenedObjectHook([&](QWidget*, int type, const QString& db, const QString& schema, const QString& name,
                                  const QString& parent) {
        told << u"%1 %2.%3.%4 %5"_s.arg(QString::number(type), db, schema, name, parent);
    });
    focus(controls.memo);

    struct Case {
        QString selection;
        QString batchStart;
        QStringList opened;
        QStringList told;
    };
    // The open mode is handed on to the opener, so the expectation takes it from the option in
    // force and does not fix a number.
    const int mode = int(Option.OpenMode);
    // The table's own database part goes into "use"; a name without one, here also with blanks
    // around it, gets the connection's Sales. In the last case the bracket inside the name is
    // doubled, so the whole part stays one identifier. The xtype "U " leads to type 45 and "IX" to
    // 46.
    const Case cases[] = {
        {u"db1.dbo.T1"_s, u"use [db1]\r\n"_s, {u"db1|dbo|T1|%1|0"_s.arg(mode)}, {u"45 db1.dbo.T1 "_s}},
        {u" IX1 "_s, u"use [Sales]\r\n"_s, {u"Sales|dbo|IX1|%1|"_s.arg(mode)}, {u"46 Sales.dbo.IX1 T1"_s}},
        {u"x] drop table t --.a.b"_s, u"use [x]] drop table t --]\r\n"_s, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection.toStdString());
        opened.clear();
        told.clear();
        controls.memo->setText(c.selection);
        controls.memo->selectAll();
        // Cleared so that first() below is the batch of this command, with "use" and the lookup
        // sent together as one step.
        trace->steps.clear();
        run(u"actEditJumpDefine"_s);
        ASSERT_FALSE(trace->steps.isEmpty());
        EXPECT_TRUE(trace->steps.first().startsWith(c.batchStart + u"select "_s)) << trace->steps.first().toStdString();
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(told, c.told);
    }
}

TEST_F(MainEdit, TableAndColumnWindowTakesItsNamesFromTheSelectionOrTheListItem)
{
    TfrmObject* w = connect();
    QStringList opened;
    main->SetFieldWindowOpener([&](QWidget* form, const QString& db, const QString& schema, const QString& table) {
        EXPECT_EQ(form, w);
        opened << db + u'|' + schema + u'|' + table;
    });
    auto* list = new TqvListView(&controls);
    controls.layout()->addWidget(list);
    list->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}});
    // The caption is the table name and the subitems are database and schema, in the order of the
    // columns above. The opener gets them as database, schema, table, so this row has to arrive as
    // Archive|hist|Orders.
    list->addItem({u"Orders"_s, {u"Archive"_s, u"hist"_s}});
    list->selectOnly(0);

    // A name in three bracketed parts: the brackets go and the blank in "Order Lines" stays. The
    // plain T1 further down lacks the first two parts, which then come from the connection.
    controls.memo->setText(u"[Sales2].[dbo].[Order Lines]"_s);
    controls.memo->selectAll();
    focus(controls.memo);
    run(u"actViewField"_s);
    controls.memo->setText(u"T1"_s);
    controls.memo->selectAll();
    run(u"actViewField"_s);
    focus(list);
    run(u"actViewField"_s);
    // A button offers no name, so the window opens with the current database and schema and an
    // empty table.
    focus(controls.button);
    run(u"actViewField"_s);
    const QString db = w->g_DataBase;
    const QString schema = w->GetCurrentSchema();
    EXPECT_EQ(opened, (QStringList{u"Sales2|dbo|Order Lines"_s, db + u'|' + schema + u"|T1"_s,
                                   u"Archive|hist|Orders"_s, db + u'|' + schema + u'|'}));
}

TEST_F(MainEdit, SelectAllInAGridMarksEveryRecordUnlessItsEditorHoldsAPartialSelection)
{
    MemoryDataSet ds;
    ds.open({fieldDef(u"a"_s, FieldType::String, 10)}, {{u"one"_s}, {u"two"_s}, {u"three"_s}});
    auto* grid = new TqvDBGridV(&controls);
    controls.layout()->addWidget(grid);
    grid->SetOptions(grid->Options() | dgMultiSelect);
    grid->setDataSet(&ds);
    // The grid belongs to the tool window and outlives the local data set. The guard is declared
    // after ds and so runs before ds is destroyed, also when an ASSERT leaves the test early.
    const auto detach = qScopeGuard([grid] { grid->setDataSet(nullptr); });
    focus(grid);
    run(u"actEditSelectAll"_s);
    EXPECT_EQ(grid->SelectedRows().Count(), 3) << "no in-place editor";

    grid->SelectedRows().Clear();
    grid->SetEditorMode(true);
    TDBGridInplaceEdit* editor = grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    focus(editor);
    // One character selected is a partial selection, so the first Select All widens it to the
    // editor's whole text and marks no record. The second finds the text fully selected and marks
    // all three.
    editor->setSelection(0, 1);
    run(u"actEditSelectAll"_s);
    EXPECT_EQ(grid->SelectedRows().Count(), 0) << "the editor's text only";
    EXPECT_TRUE(editor->WholeTextSelected());
    run(u"actEditSelectAll"_s);
    EXPECT_EQ(grid->SelectedRows().Count(), 3) << "the whole text was selected already";
}

namespace {

TEST_F(MainEdit, MacroKeysRecordAndReplayTypedText)
{
    ASSERT_NE(MacroList, nullptr);
    // The macro list is global; ending any recording here makes the first key press below start
    // one and not stop one.
    MacroList->EndRec();
    controls.memo->SetMacroList(MacroList);
    focus(controls.memo);
    EXPECT_TRUE(enabled(u"actEditMacroRec"_s));
    QTest::keyClick(controls.memo, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(MacroList->Status(), msRecording);
    main->UpdateEditActions();
    EXPECT_EQ(main->Action(u"actEditMacroRec"_s)->text(), u"マクロ記録終了"_s);
    EXPECT_FALSE(enabled(u"actEditMacroExec"_s));
    QTest::keyClicks(controls.memo, u"ab"_s);
    QTest::keyClick(controls.memo, Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(MacroList->Status(), msWaiting);
    // The list counts recorded entries, not characters: typing "ab" gives 4.
    EXPECT_EQ(MacroList->Count(), 4);
    main->UpdateEditActions();
    EXPECT_EQ(main->Action(u"actEditMacroRec"_s)->text(), u"マクロ記録開始"_s);
    EXPECT_TRUE(enabled(u"actEditMacroSave"_s));
    // The replay types "ab" at the caret, which still stands behind the text typed while
    // recording, hence "abab".
    QTest::keyClick(controls.memo, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(controls.memo->text(), u"abab"_s);
}

TEST_F(MainEdit, MacroFileWithABadLineIsRefusedWithTheMessage)
{
    const QString path = QDir(QDir::tempPath()).filePath(u"qv-macro-bad.qvmcr"_s);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file object lives in its own block, so the line is flushed and the file closed
        // before the command reads it.
        f.write("48386,97,1,0,0\r\n");
    }
    const auto removeFile = qScopeGuard([&] { QFile::remove(path); });
    MacroList->EndRec();
    controls.memo->SetMacroList(MacroList);
    focus(controls.memo);
    QString message;
    // The handlers are nested in the order of the dialogs: the message box appears after the file
    // dialog was accepted, so its handler is set up from inside the first one.
    whenModal<QFileDialog>([&](QFileDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), u"マクロを開く"_s);
        dlg.selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog&>(dlg).accept();
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            message = box.message();
            box.accept();
        });
    });
    run(u"actEditMacroLoad"_s);
    EXPECT_EQ(message, u"キーマクロファイルを読み込めませんでした。"_s);
    // A refused file must not leave part of its contents behind in the list.
    EXPECT_EQ(MacroList->Count(), 0);
    EXPECT_FALSE(enabled(u"actEditMacroExec"_s));
}

} // namespace

} // namespace fmain_edit_test
