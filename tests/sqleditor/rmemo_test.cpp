// The editor frame in its host: binding, palette, header, save as, insertion and drops.
#include "controls/qvcmdbar.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/text/textcodec.h"
#include "rmemo_test.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTest>
#include <QLayout>
#include <QToolButton>
#include <QWheelEvent>

#include <utility>

namespace rmemo_test {

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// Saves the global options and the main window's editor settings when a test is constructed and
// puts them back in the destructor, so tests may change them freely. The base class must provide
// main in its constructor, because the member initialisers below already read it.
class TfraMemoTest : public MemoFrameTest {
protected:
    ~TfraMemoTest() override
    {
        Option = m_option;
        EditorOption = m_editorOption;
        main->prpEditor() = m_prop;
    }

    // Modified without a change of text (the editor only lets its flag be cleared).
    void makeModified() const
    {
        TqvMemo& memo = *frame->txtSQL;
        // The end is taken before appending, so the range deleted afterwards is exactly the added
        // "x". It is one byte long, the unit in which Scintilla counts.
        const long end = memo.length();
        memo.append(u"x"_s);
        memo.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(end), 1L);
    }

    // Numbers of the editor's key are stored unsigned, the type the frame's settings are kept in.
    void writeEditorValue(const QString& name, int value) const
    {
        store->setValue(u"Software\\Tolvaris\\QVL3\\EDITOR"_s, name, SettingsValue(quint32(value)));
    }

    // Shown at a size where every row of a short text is on screen.
    void showHost() const
    {
        host->resize(900, 500);
        host->show();
        // Waits for the window to be on screen, because the points computed from text positions
        // depend on the laid-out editor.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }

    // The viewport point of a character boundary of the editor, columns past the line's end
    // counted in blanks.
    QPoint pointAt(int row, int index, int blanksBeyond = 0) const
    {
        TqvMemo& memo = *frame->txtSQL;
        const QString line = memo.text(row).remove(u'\r').remove(u'\n');
        // Scintilla positions count bytes, so the part of the line before the index is measured in
        // UTF-8. In a line starting with あ, index 1 lies three bytes behind the start of the line.
        const auto pos = long(memo.SendScintilla(Sci::SCI_POSITIONFROMLINE, row)) + line.left(index).toUtf8().size();
        const int x = int(memo.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, pos));
        const int y = int(memo.SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, pos));
        const int blank = int(memo.SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<unsigned long>(Sci::STYLE_DEFAULT), " "));
        // One pixel to the right and half a line down puts the point clearly inside the row and
        // next to the wanted boundary, where rounding does not pick a neighbour.
        return {x + blanksBeyond * blank + 1, y + int(memo.SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL)) / 2};
    }

    int caretLine() const
    {
        int line = 0, index = 0;
        frame->txtSQL->getCursorPosition(&line, &index);
        return line;
    }

    QString row(int r) const { return frame->txtSQL->text(r).remove(u'\r').remove(u'\n'); }

    // Saves through the dialog as name (in the home folder) under that filter; the message
    // shown after it.
    QString saveAs(const QString& name, int filter, QString* proposed = nullptr)
    {
        QString message;
        // Both dialogs are modal and open inside actSaveNewFileExecute, so the handler is set up
        // before the call. It fills message and proposed by reference, and the two are complete
        // when the call returns.
        whenModal<QFileDialog>([&, name, filter](QFileDialog& files) {
            if (proposed)
                *proposed = QFileInfo(files.selectedFiles().value(0)).fileName();
            EXPECT_EQ(files.windowTitle(), u"名前を付けて保存"_s);
            EXPECT_EQ(files.nameFilters(), MemoSaveFilters());
            files.selectNameFilter(MemoSaveFilters().at(filter));
            files.selectFile(home.path() + u'/' + name);
            // QFileDialog declares accept as protected, while it is public in QDialog. The call
            // through the base is virtual and still runs the file dialog's own version.
            static_cast<QDialog&>(files).accept();
            // Set up only now, because the message box appears after the file dialog has closed.
            whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
                message = box.message();
                box.accept();
            });
        });
        frame->actSaveNewFileExecute();
        return message;
    }

private:
    TqvMemoProp m_prop = main->prpEditor();
    TqvOption m_option = Option;
    TEditorOption m_editorOption = EditorOption;
};

} // namespace

TEST_F(TfraMemoTest, OwnerThatIsNoWindowOfTheProgramLeavesTheFrameInert)
{
    // Values that differ from the defaults are stored first, so the checks below can tell that the
    // frame did not read them.
    writeEditorValue(u"SchemaDisp"_s, 2);
    writeEditorValue(u"ItemIndex"_s, rtDELPHI);
    QWidget plain;
    // The plain widget owns the frame and deletes it at the end of the test.
    auto* loose = new TfraMemo(&plain);
    loose->HidePalette();
    loose->ShowData();
    loose->DBChanged();
    EXPECT_EQ(loose->SchemaDisp(), 1);
    EXPECT_FALSE(loose->PaletteShown());
    EXPECT_TRUE(loose->findChild<QLineEdit*>(u"txtRowSt"_s)->text().isEmpty());
    // ShowData normally creates the keys of the rule slots. Their absence shows that the store was
    // not written either.
    EXPECT_FALSE(store->keyExists(u"Software\\Tolvaris\\QVL3\\EDITOR\\USER_RULE0"_s));
    EXPECT_EQ(loose->DefaultFileName(), u"Script.sql"_s);
}

TEST_F(TfraMemoTest, ShowDataLoadsRulesScopeAndEditorSettings)
{
    writeEditorValue(u"SchemaDisp"_s, 2);
    writeEditorValue(u"ItemIndex"_s, rtDELPHI);
    // Changed before ShowData, which passes the main window's settings on to the editor and to the
    // font size box.
    main->prpEditor().Font.Size = 14;
    frame->ShowData();
    EXPECT_EQ(frame->SchemaDisp(), 2);
    EXPECT_EQ(child<QComboBox>(u"cmbRule"_s)->currentIndex(), int(rtDELPHI));
    EXPECT_EQ(child<QLineEdit>(u"txtRowSt"_s)->text(), u"sql := sql + "_s);
    EXPECT_EQ(frame->txtSQL->Prop().Font.Size, 14);
    EXPECT_EQ(child<QSpinBox>(u"spnFontSize"_s)->value(), 14);
    EXPECT_TRUE(frame->PaletteShown());
    // The last slot's key exists only because ShowData loaded the user rules.
    EXPECT_TRUE(store->keyExists(u"Software\\Tolvaris\\QVL3\\EDITOR\\USER_RULE29"_s));
}

TEST_F(TfraMemoTest, PaletteReopensAtItsWidthOrAtThreeHundredWhenThatNoLongerFits)
{
    EditorOption.ShowToolPalette = false;
    frame->resize(800, 400);
    frame->ShowData();
    EXPECT_FALSE(frame->PaletteShown()) << "the option hides it";
    auto* strip = child<QLabel>(u"pnlPaletteOpen"_s);
    EXPECT_EQ(strip->maximumWidth(), kPaletteStripWidth);

    frame->ShowPalette();
    EXPECT_EQ(frame->PaletteWidth(), kPaletteDataWidth) << "hidden at 320 in a frame that holds it";

    frame->actHidePalette->trigger();
    // At 250 the frame is narrower than the palette's former width, so reopening falls back to 300
    // instead of the remembered value.
    frame->resize(250, 400);
    // The release of the left button on the strip is what opens the palette, so this one event is
    // enough.
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(strip, &click);
    EXPECT_TRUE(frame->PaletteShown());
    EXPECT_EQ(frame->PaletteWidth(), 300);
}

// A source window at its opening size shows a line of code whole: the palette the option
// shows opens beside the code only where the code keeps its 80 columns, else it waits behind
// its strip. The frame's window may take its size after ShowData.
TEST_F(TfraMemoTest, ThePaletteOpensOnlyWhereTheCodeKeepsItsColumns)
{
    EditorOption.ShowToolPalette = true;
    for (const auto& [width, shown] : {std::pair{790, false}, std::pair{1500, true}}) {
        SCOPED_TRACE(width);
        // Hiding the host first lets each round begin with a window that is not yet shown, and the
        // new size arrives after ShowData.
        host->hide();
        frame->ShowData();
        host->resize(width, 480);
        host->show();
        // Lets the pending resize and layout events run, as the palette is decided by the size the
        // window finally has.
        QCoreApplication::processEvents();
        EXPECT_EQ(frame->PaletteShown(), shown);
        EXPECT_EQ(child<QLabel>(u"pnlPaletteOpen"_s)->isVisible(), !shown) << "the strip opens it";
        // Holds in both rounds: at 790 because the palette stays closed, at 1500 because there is
        // room for both.
        EXPECT_GE(frame->txtSQL->width(), frame->txtSQL->WidthForColumns(80));
    }
}

TEST_F(TfraMemoTest, HeaderCarriesTheMainCommandsAndTheEditorOptionsFollowTheirCommand)
{
    QStringList names;
    const QLayout* header = child<TqvCommandBar>(u"tlbHeader"_s)->layout();
    for (int i = 0; i < header->count(); ++i) {
        const auto* button = qobject_cast<const QToolButton*>(header->itemAt(i)->widget());
        // An item of the header that is not a tool button counts as a separator, so the joined
        // names show the groups as well as the order.
        names.append(button ? button->defaultAction()->objectName() : u"|"_s);
    }
    EXPECT_EQ(names.join(u' '),
              u"actSaveNewFile | actEditUndo actEditRedo | actEditFind actEditFindNext actEditFindPrev "
              "actEditReplace actEditFindClear actEditJump | actEditUpperCase actEditLowerCase actEditHanToZen "
              "actEditZenToHan | actEditIndentF actEditIndentR actEditComment actEditFormat | actEditMacroRec "
              "actEditMacroExec actEditMacroSave actEditMacroLoad | actEditJumpDefine actViewField actViewTemplate | "
              "actOpenEditOption"_s);

    auto* options = child<QAction>(u"actOpenEditOption"_s);
    EXPECT_FALSE(options->isEnabled()) << "nothing opens the editor options yet";
    int opened = 0;
    // The command is enabled by the presence of an opener under this name in the main window, and
    // it changes at once without another ShowData.
    main->SetWindowOpener(u"actToolEditorOption"_s, [&opened](QWidget*) { ++opened; });
    EXPECT_TRUE(options->isEnabled());
    options->trigger();
    EXPECT_EQ(opened, 1);

    // Saving is possible only while the editor holds text, and the action follows each change in
    // both directions.
    auto* save = child<QAction>(u"actSaveNewFile"_s);
    EXPECT_FALSE(save->isEnabled());
    frame->txtSQL->setText(u"select 1"_s);
    EXPECT_TRUE(save->isEnabled());
    frame->txtSQL->setText(QString());
    EXPECT_FALSE(save->isEnabled());
}

TEST_F(TfraMemoTest, SaveAsProposesTheHostsNameAndWritesWithoutByteOrderMark)
{
    host->SetObjType(45);
    host->schema = u"dbo"_s;
    host->name = u"T1"_s;
    // The text has a bare line feed and no final break. The file must have \r\n throughout and a
    // break at the end.
    frame->txtSQL->setText(u"select 'あ'\nfrom T"_s);
    for (int encoding = 0; encoding <= 4; ++encoding) {
        SCOPED_TRACE(encoding);
        Option.Encoding = encoding;
        // The previous round's save cleared the modified flag. Setting it again makes the check at
        // the end of each round meaningful.
        makeModified();
        QString proposed;
        // The name is given without an extension and the second filter supplies .txt, which is why
        // report.txt is read below.
        EXPECT_EQ(saveAs(u"report"_s, 1, &proposed), u"ファイルに出力しました。"_s);
        EXPECT_EQ(proposed, u"dbo.T1.sql"_s);
        QFile file(home.path() + u"/report.txt"_s);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The expected bytes are the encoded text alone, so a byte order mark at the start of the
        // file would fail the comparison.
        EXPECT_EQ(file.readAll(), TextCodec::fromCode(encoding).encode(u"select 'あ'\r\nfrom T\r\n"_s));
        EXPECT_FALSE(frame->txtSQL->isModified());
    }
    // An extension that does not belong to the chosen filter is kept as part of the name, and .sql
    // is added behind it.
    saveAs(u"report.xyz"_s, 0);
    EXPECT_TRUE(QFile::exists(home.path() + u"/report.xyz.sql"_s));
}

TEST_F(TfraMemoTest, FailedSaveIsShownAndKeepsTheEditorModified)
{
    frame->txtSQL->setText(u"select 1"_s);
    makeModified();
    ASSERT_TRUE(frame->txtSQL->isModified());
    // The folder does not exist, so the file cannot be created. The message must name the file,
    // and the text must still count as unsaved.
    const QString message = saveAs(u"missing/folder/x.sql"_s, 0);
    EXPECT_NE(message, u"ファイルに出力しました。"_s);
    EXPECT_TRUE(message.contains(u"x.sql"_s)) << message.toStdString();
    EXPECT_TRUE(frame->txtSQL->isModified());
}

TEST_F(TfraMemoTest, InsertionGoesToTheCaretOrOverTheSelection)
{
    TqvMemo& memo = *frame->txtSQL;
    memo.setText(u"ab\r\nあい"_s);
    // Line and index count characters here, so index 1 lies between あ and い. Inserting the two
    // characters of "T1" moves the caret to index 3.
    memo.setCursorPosition(1, 1);
    frame->InsertText(u"T1"_s);
    EXPECT_EQ(row(1), u"あT1い"_s);
    int line = 0, index = 0;
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(std::pair(line, index), std::pair(1, 3));

    memo.setSelection(0, 0, 0, 2);   // the caret at the selection's end
    frame->InsertText(u"X"_s);
    EXPECT_EQ(row(0), u"X"_s);
    memo.getCursorPosition(&line, &index);
    EXPECT_EQ(std::pair(line, index), std::pair(0, 1)) << "behind the text, not as far as the old caret";
}

TEST_F(TfraMemoTest, DropPadsToTheColumnReplacesInsideTheSelectionAndInsertsOnItsEdges)
{
    showHost();
    QWidget tree;
    QWidget list;
    QWidget elsewhere;
    int treeDrops = 0;
    // A source consists of the widget a drag starts from, a function giving the text to insert,
    // and a function called after a drop. The last may be empty, as for the list below.
    frame->SetObjTreeSource({&tree, [] { return u"T"_s; }, [&treeDrops] { ++treeDrops; }});
    frame->SetObjListSource({&list, [] { return u"C"_s; }, {}});
    TqvMemo& memo = *frame->txtSQL;
    memo.setText(u"ab\r\nselect x from y"_s);

    // The drop point lies three blanks behind the end of "ab", so three blanks are added before
    // the "T".
    frame->txtSQLDragDrop(&tree, pointAt(0, 2, 3));
    EXPECT_EQ(row(0), u"ab   T"_s) << "padded so that the text starts at the drop column";
    EXPECT_EQ(treeDrops, 1);

    memo.setSelection(1, 7, 1, 13);   // "x from"
    frame->txtSQLDragDrop(&list, pointAt(1, 7));
    EXPECT_EQ(row(1), u"select Cx from y"_s) << "on the start column: inserted there";
    // The inserted "C" pushed "x from" one column to the right, so the same words are now selected
    // at 8 to 14.
    memo.setSelection(1, 8, 1, 14);
    frame->txtSQLDragDrop(&list, pointAt(1, 14));
    EXPECT_EQ(row(1), u"select Cx fromC y"_s) << "on the end column: inserted there";
    memo.setSelection(1, 8, 1, 14);
    // Column 10 lies between 8 and 14. "x from" gives way to "C", which now stands between the two
    // inserted before, hence "CCC".
    frame->txtSQLDragDrop(&list, pointAt(1, 10));
    EXPECT_EQ(row(1), u"select CCC y"_s) << "strictly inside: the selection is replaced";
    EXPECT_EQ(treeDrops, 1) << "only the tree hears of its drops";

    const QString before = memo.text();
    // The widget is registered as neither source, so there is no text to fetch and the drop is
    // ignored.
    frame->txtSQLDragDrop(&elsewhere, pointAt(0, 0));
    EXPECT_EQ(memo.text(), before) << "a drop from another widget changes nothing";
}

TEST_F(TfraMemoTest, DraggingMovesTheCaretPastTheLineEndForTheMoveOnly)
{
    showHost();
    TqvMemo& memo = *frame->txtSQL;
    memo.setText(u"ab\r\ncd"_s);
    // Kept for comparison: the drag lets the caret go beyond the line's end, but the editor's own
    // setting must be back afterwards.
    const auto options = memo.SendScintilla(Sci::SCI_GETVIRTUALSPACEOPTIONS);
    QWidget objectList;
    frame->txtSQLDragOver(&objectList, pointAt(0, 2, 4));
    EXPECT_EQ(caretLine(), 0);
    // The position itself stops at the end of "ab". The four columns beyond it are held separately
    // as virtual space, so the text is not padded while dragging.
    EXPECT_EQ(memo.SendScintilla(Sci::SCI_GETCURRENTPOS), memo.SendScintilla(Sci::SCI_GETLINEENDPOSITION, 0UL));
    EXPECT_EQ(memo.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL), 4);
    EXPECT_EQ(memo.SendScintilla(Sci::SCI_GETVIRTUALSPACEOPTIONS), options);
    EXPECT_FALSE(memo.LockScrollCaret());
    // Dragging moves the caret for any widget, but this one is not a registered source, so its
    // drop inserts nothing.
    frame->txtSQLDragDrop(&objectList, pointAt(0, 2, 4));
    EXPECT_EQ(memo.text(), u"ab\r\ncd"_s);
}

TEST_F(TfraMemoTest, CtrlWheelStepsTheFontSizeWithinItsRange)
{
    frame->ShowData();
    auto* size = child<QSpinBox>(u"spnFontSize"_s);
    const auto wheel = [this](int dy) {
        // A vertical angle of 120 is one notch of a usual wheel, and the sign gives the direction.
        // Control is held, which turns scrolling into a change of size.
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        // Sent to the viewport, because that is the child of a scroll area which receives wheel
        // events.
        QApplication::sendEvent(frame->txtSQL->viewport(), &e);
    };
    size->setValue(10);
    wheel(120);
    EXPECT_EQ(size->value(), 11);
    EXPECT_EQ(frame->txtSQL->Prop().Font.Size, 11);
    // Two steps down from 11 lead to 9. The editor's settings are checked, as they must follow the
    // size box.
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(frame->txtSQL->Prop().Font.Size, 9);
    // The sizes 6 and 50 are the ends of the range, where a further step in the same direction has
    // no effect.
    size->setValue(6);
    wheel(-120);
    EXPECT_EQ(size->value(), 6);
    size->setValue(50);
    wheel(120);
    EXPECT_EQ(size->value(), 50);
}

TEST_F(TfraMemoTest, LosingTheApplicationReturnsToLineSelection)
{
    TqvMemo& memo = *frame->txtSQL;
    memo.ToggleBoxSelection();
    // Without box mode switched on first, the check for line mode below would prove nothing.
    ASSERT_EQ(memo.SelectionMode(), smBox);
    // Emitting the application's signal directly reproduces the loss of focus without needing
    // another program in front.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(memo.SelectionMode(), smLine);
    // The remembered Alt key must be dropped as well, since its release goes to the other program
    // and does not reach the editor.
    EXPECT_FALSE(memo.FKeyDownAltKey);
}

} // namespace rmemo_test
