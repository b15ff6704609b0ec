/*
 * Drives the reference window through its own widgets: a test writes template files to a temporary
 * program folder, opens the window with ShowWindow, then selects, types or switches version and
 * checks tree and viewer. Files have to be written before the window opens, because the tests
 * expect it to come up filled. A selection in the tree reaches the viewer with a delay, so those
 * checks wait for the text. The last test opens windows through the main window's action instead.
 */
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "sqleditor/ftmplate.h"
#include "sqleditor/sqleditor_openers.h"
#include "support/qvtest.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

namespace ftmplate_test {

using namespace Qt::StringLiterals;

namespace {
// DROP occurs in the DDL category alone, while FROM occurs in both entries of SELECT; the search
// test counts on this split.
const QStringList kReference = {
    u"%%%SELECT"_s, u"【 SELECT 】 基本構文"_s, u"SELECT * FROM <FROM句>"_s, u"【 FROM句 】"_s, u"FROM t"_s,
    u"%%%DDL"_s, u"【 DROP 】"_s, u"DROP TABLE t"_s,
};

// Runs the core unit on a temporary home folder and removes the reference windows a test leaves
// behind.
class TemplateWindowTest : public TempHomeTest {
protected:
    TemplateWindowTest()
    {
        QDir().mkpath(programDir());
        QvSubStartup startup;
        startup.appDataFolder = home.path();
        startup.exeDir = programDir();
        // The scope is optional so that it can be built here, once the startup values are filled
        // in.
        m_unit.emplace(startup);
    }
    // The body of the destructor runs before m_unit is destroyed, so the windows go while the unit
    // is still up. Windows opened with a null parent have no owner that would delete them.
    ~TemplateWindowTest() override
    {
        // Deleting a window deletes its own top-level helpers (popups) too.
        QList<QPointer<TfrmTemplate>> windows;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<TfrmTemplate*>(w))
                windows.append(t);
        }
        // A pointer whose window already went with an earlier delete is null by now, and deleting
        // null does nothing.
        for (const QPointer<TfrmTemplate>& w : windows)
            delete w.data();
    }

    // Ends with a slash because writeTemplate appends the file name directly.
    QString programDir() const { return home.path() + u"/bin/"_s; }

    void writeTemplate(const QString& name, const QStringList& lines) const
    {
        writeTextLines(programDir() + name, lines, TextCodec::of(TextEncoding::Utf8));
    }

    static QStringList topCaptions(const QTreeWidget* tree)
    {
        QStringList list;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            list.append(tree->topLevelItem(i)->text(0));
        return list;
    }

private:
    std::optional<QvSubScope> m_unit;
};
}

TEST_F(TemplateWindowTest, ChoosingAnEntryShowsItWithWhatItRefersTo)
{
    writeTemplate(u"TSQL.tpl"_s, kReference);
    TfrmTemplate* w = TfrmTemplate::ShowWindow(nullptr, QString());
    EXPECT_EQ(w->windowTitle(), u"SQLリファレンス"_s);
    EXPECT_FALSE(w->VersionRowShown()) << "one file needs no version choice";
    QTreeWidget* tree = w->Tree();
    EXPECT_EQ(topCaptions(tree), (QStringList{u"SELECT"_s, u"DDL"_s}));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
    // Gives a delayed display time to happen, so that the empty viewer below means no text is
    // coming and not that it is late.
    QTest::qWait(120);
    EXPECT_TRUE(w->Viewer()->text().isEmpty()) << "nothing is shown before the user chooses";

    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Viewer()->text().isEmpty(); }));
    // Lines are joined with CR LF and none follows the last one.
    EXPECT_EQ(w->Viewer()->text(), u"【 SELECT 】 基本構文\r\nSELECT * FROM <FROM句>\r\n【 FROM句 】\r\nFROM t"_s);
    EXPECT_TRUE(w->Viewer()->isReadOnly());

    // A category has no text of its own, so choosing it empties the viewer again.
    tree->setCurrentItem(tree->topLevelItem(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Viewer()->text().isEmpty(); }));
}

TEST_F(TemplateWindowTest, TheSearchWordFiltersEntriesAndShowsTheFirstMatch)
{
    writeTemplate(u"TSQL.tpl"_s, kReference);
    TfrmTemplate* w = TfrmTemplate::ShowWindow(nullptr, u"  drop "_s);
    // The word passed in loses its surrounding blanks and is turned to upper case before it
    // filters.
    EXPECT_EQ(w->FindBox()->text(), u"DROP"_s);
    QTreeWidget* tree = w->Tree();
    EXPECT_EQ(topCaptions(tree), (QStringList{u"SELECT"_s, u"DDL"_s}));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 0) << "categories stay without their entries";
    ASSERT_EQ(tree->topLevelItem(1)->childCount(), 1);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1)->child(0));
    // With a search word the match is already in the viewer when ShowWindow returns, so no waiting
    // is needed here.
    EXPECT_EQ(w->Viewer()->text(), u"【 DROP 】\r\nDROP TABLE t"_s);

    // Typing is upper case; leaving the box with another text filters again.
    w->FindBox()->setFocus();
    w->FindBox()->clear();
    QTest::keyClicks(w->FindBox(), u"from"_s);
    EXPECT_EQ(w->FindBox()->text(), u"FROM"_s);
    // The focus stays in the box, so the signal that leaving it would send is emitted by hand.
    emit w->FindBox()->editingFinished();
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(1)->childCount(), 0);
}

TEST_F(TemplateWindowTest, TwoVersionsOfferAChoiceAndStartWithTheLast)
{
    writeTemplate(u"v2019.tpl"_s, {u"%%%NEW"_s});
    writeTemplate(u"V2008.tpl"_s, {u"%%%OLD"_s});
    TfrmTemplate* w = TfrmTemplate::ShowWindow(nullptr, QString());
    EXPECT_TRUE(w->VersionRowShown());
    // The list is sorted, so index 0 is V2008 and index 1, the last, is V2019, although v2019.tpl
    // was written first.
    EXPECT_EQ(w->Versions()->currentText(), u"V2019"_s);
    EXPECT_EQ(topCaptions(w->Tree()), QStringList{u"NEW"_s});
    w->Versions()->setCurrentIndex(0);
    EXPECT_EQ(topCaptions(w->Tree()), QStringList{u"OLD"_s});
}

TEST_F(TemplateWindowTest, EveryRequestOpensAnotherWindowThatKeepsItsPlace)
{
    writeTemplate(u"TSQL.tpl"_s, kReference);
    TfrmMain main;
    RegisterSQLEditorOpeners(main);
    QAction* open = main.Action(u"actViewTemplate"_s);
    ASSERT_TRUE(open->isEnabled());
    EXPECT_EQ(open->shortcut(), QKeySequence(u"Ctrl+J"_s));

    // The selection of the focused SQL editor is the search word.
    auto* editor = new TqvMemo;
    main.mdiArea()->addSubWindow(editor)->show();
    main.show();
    QApplication::setActiveWindow(&main);
    editor->setFocus();
    editor->setText(u"x drop y"_s);
    editor->setSelection(0, 2, 0, 6);
    open->trigger();
    // The second trigger opens a second window instead of raising the first.
    open->trigger();
    QList<TfrmTemplate*> windows = main.findChildren<TfrmTemplate*>();
    ASSERT_EQ(windows.size(), 2);
    EXPECT_EQ(windows[0]->FindBox()->text(), u"DROP"_s);

    windows[0]->setGeometry(40, 50, 500, 300);
    QPointer<TfrmTemplate> closing = windows[0];
    closing->close();
    // Closing leads to deletion through the event loop, so the test waits until the guarded
    // pointer turns null.
    EXPECT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));
    // The new window takes over the geometry the closed one had, even though another window is
    // still open.
    TfrmTemplate* again = TfrmTemplate::ShowWindow(nullptr, QString());
    EXPECT_EQ(again->geometry(), QRect(40, 50, 500, 300));
}

} // namespace ftmplate_test
