/*
 * Follows a help request from the call to what is shown for it. ApplicationHelpContext and
 * ApplicationHelpCommand are free functions that reach the THTMLHelp object alive at that moment;
 * it turns a context number into a file such as 100.html or a text from cshelp.txt and hands that
 * to its IHelpOpener. Most tests install a RecordingOpener, so they compare names and texts
 * instead of windows, while HelpWindow keeps the built-in opener and drives a real window. A
 * request is answered only while a help object exists, and finding a topic needs its folder to be
 * set.
 */
#include "core/widgets/qvhhelp.h"

#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "support/qvtest.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace qvhhelp_test {

using namespace Qt::StringLiterals;

namespace {
// Shared between a test and its opener: the help object owns the opener, and the log must still be
// readable after both are gone.
struct Opened {
    QStringList topics;   // file names, without folder
    QStringList popups;   // "text @ x,y"
};

class RecordingOpener : public IHelpOpener {
public:
    explicit RecordingOpener(std::shared_ptr<Opened> log) : m_log(std::move(log)) {}
    void OpenTopic(const QString& file) override { m_log->topics.append(QFileInfo(file).fileName()); }
    void OpenPopup(const QString& text, const QPoint& pos) override
    {
        m_log->popups.append(u"%1 @ %2,%3"_s.arg(text).arg(pos.x()).arg(pos.y()));
    }

private:
    std::shared_ptr<Opened> m_log;
};

// Returns void because ASSERT_TRUE leaves the function with a plain return, which does not compile
// in a function that returns a value.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A help folder with the default topic, topic 100 and two popup texts.
void writeHelpFolder(const QString& folder)
{
    QDir().mkpath(folder);
    writeFile(folder + u"/index.html"_s, "<h1>目次</h1>");
    writeFile(folder + u"/100.html"_s, "<h1>メインウィンドウ</h1>");
    // Texts 7 and 8 have no html file, while 100 has both a file and a text. The layout varies on
    // purpose of the parser: text 7 is indented and followed by a blank line, text 8 spans two
    // lines that must keep their break.
    writeFile(folder + u"/cshelp.txt"_s,
              ".topic 7\n  接続先のサーバー名です。\n\n.topic 100\nトピックのある番号\n.topic 8\n二行の\n説明\n");
}

class Help : public ::testing::Test {
protected:
    void SetUp() override
    {
        help.SetOpener(std::make_unique<RecordingOpener>(opened));
        // Only names the folder; it does not exist until a test calls writeHelpFolder, which is
        // what the missing-folder case relies on.
        help.SetHelpFolder(dir.path() + u"/help"_s);
    }
    // Runs a request that must show an error box; returns the box's text.
    QString errorOf(int command, qintptr data)
    {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // The handler is queued before the request, because the request does not return until the
        // box has been closed.
        whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
            text = box.message();
            icon = box.icon();
            box.button(IDOK)->click();
        });
        // A request that ends in an error box still counts as answered.
        EXPECT_TRUE(ApplicationHelpCommand(command, data));
        EXPECT_EQ(icon, QMessageBox::Critical);
        return text;
    }

    // Members are destroyed in reverse order, so help goes first, while its log and its folder
    // still exist.
    QTemporaryDir dir;
    std::shared_ptr<Opened> opened = std::make_shared<Opened>();
    THTMLHelp help;
};
}

TEST_F(Help, OpensTopicsByContextAndTheDefaultTopic)
{
    // Made after the help object: nothing may have been read before the first request.
    writeHelpFolder(dir.path() + u"/help"_s);
    EXPECT_TRUE(ApplicationHelpContext(100));
    EXPECT_TRUE(ApplicationHelpCommand(HELP_INDEX, 0));
    EXPECT_TRUE(ApplicationHelpCommand(HELP_FINDER, 0));
    // Command 2 is answered with true but opens nothing, which is why four requests leave only
    // three topics in the log.
    EXPECT_TRUE(ApplicationHelpCommand(2, 100)) << "a command without meaning here";
    EXPECT_EQ(opened->topics, (QStringList{u"100.html"_s, u"index.html"_s, u"index.html"_s}));
    // Starts as true so that the change to false made by the handler can be seen.
    bool callHelp = true;
    EXPECT_FALSE(help.OnApplicationHelp(HELP_CONTEXT, 100, callHelp));
    EXPECT_FALSE(callHelp) << "nothing else needs to answer";
}

TEST_F(Help, PopupShowsTheTopicElseItsTextAtTheAnnouncedPosition)
{
    writeHelpFolder(dir.path() + u"/help"_s);
    // The position is packed into one number with y in the upper 16 bits and x in the lower: 240
    // and 320 here are recorded as "320,240". It stays in force for the popups that follow.
    ApplicationHelpCommand(HELP_SETPOPUP_POS, (240 << 16) | 320);
    ApplicationHelpCommand(HELP_CONTEXTPOPUP, 7);
    ApplicationHelpCommand(HELP_CONTEXTPOPUP, 8);
    ApplicationHelpCommand(HELP_CONTEXTPOPUP, 9);   // neither topic nor text: nothing, no box
    // Context 100 has both a topic file and a popup text. The file wins, so the popup log stays at
    // two entries.
    ApplicationHelpCommand(HELP_CONTEXTPOPUP, 100);
    EXPECT_EQ(opened->popups, (QStringList{u"接続先のサーバー名です。 @ 320,240"_s, u"二行の\n説明 @ 320,240"_s}));
    EXPECT_EQ(opened->topics, QStringList{u"100.html"_s});
}

TEST_F(Help, MissingFolderOrTopicShowsAnErrorBox)
{
    // The folder has not been created yet, so the box names the folder and not the topic.
    const QString folderError = errorOf(HELP_CONTEXT, 100);
    EXPECT_TRUE(folderError.contains(u"ヘルプフォルダ"_s)) << folderError.toStdString();
    EXPECT_TRUE(folderError.contains(QDir::toNativeSeparators(dir.path() + u"/help/"_s)));
    // The same help object finds the folder as soon as it exists, so the earlier failure must not
    // be remembered.
    writeHelpFolder(dir.path() + u"/help"_s);
    const QString topicError = errorOf(HELP_CONTEXT, 123);
    EXPECT_TRUE(topicError.contains(u"ヘルプトピック"_s)) << topicError.toStdString();
    EXPECT_TRUE(topicError.contains(u"123.html"_s));
    ApplicationHelpCommand(HELP_CONTEXTPOPUP, 123);   // a popup that finds nothing stays silent
    EXPECT_TRUE(opened->topics.isEmpty());
    EXPECT_TRUE(opened->popups.isEmpty());
}

// The program's own help window, opened from a main window at the top of the screen: it
// opens inside the screen's free area below the main window's menu bar, and Esc or Ctrl+W
// closes it.
TEST(HelpWindow, OpensBelowTheMenuBarAndClosesWithEscOrCtrlW)
{
    QTemporaryDir dir;
    writeHelpFolder(dir.path() + u"/help"_s);
    // No opener is installed here, so the request goes to the real help window.
    THTMLHelp help;
    help.SetHelpFolder(dir.path() + u"/help"_s);
    QMainWindow main;
    main.menuBar()->addMenu(u"ファイル(&F)"_s);
    const QRect free = main.screen()->availableGeometry();
    // The main window fills the whole free area, so the help window has to fit inside that area
    // and still start below the menu bar.
    main.setGeometry(free);
    main.show();
    QApplication::setActiveWindow(&main);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // Converted to screen coordinates, because the frame of a top-level window is given in those.
    const int menuBottom = main.menuBar()->mapToGlobal(QPoint(0, main.menuBar()->height())).y();
    // The second round also shows that help opens again after its window was closed.
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        // The help window took the activation in the round before, so the main window gets it back
        // ahead of the next request.
        QApplication::setActiveWindow(&main);
        ASSERT_TRUE(ApplicationHelpContext(100));
        QWidget* window = nullptr;
        // The request returns no window, so it is looked up by its object name among the top-level
        // widgets.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmHelp"_s)
                window = w;
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        EXPECT_TRUE(free.contains(window->frameGeometry())) << "inside the screen's free area";
        EXPECT_GE(window->frameGeometry().top(), menuBottom) << "below the main window's menu bar";
        QTest::keyClick(window, keys.key(), keys.keyboardModifiers());
        EXPECT_FALSE(window->isVisible());
    }
}

TEST(HelpRouting, GoesToTheLiveHelpOnly)
{
    // Holds only if no help object from an earlier test is still alive.
    EXPECT_FALSE(ApplicationHelpContext(100)) << "no help object: nobody answers";
    auto opened = std::make_shared<Opened>();
    QTemporaryDir dir;
    writeHelpFolder(dir.path());
    {
        // Lives only inside this block; the request after it must go unanswered although the
        // opener's log still exists.
        THTMLHelp help;
        help.SetOpener(std::make_unique<RecordingOpener>(opened));
        help.SetHelpFolder(dir.path());
        EXPECT_TRUE(ApplicationHelpContext(100));
    }
    EXPECT_FALSE(ApplicationHelpContext(100));
    // One entry in the log means that neither the request before nor the one after the block
    // reached the opener.
    EXPECT_EQ(opened->topics, QStringList{u"100.html"_s});
}

TEST(HelpRouting, WidgetHelpTakesTheNearestContextUpToItsWindow)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* plain = new QLineEdit;
    auto* own = new QLineEdit;
    layout->addWidget(plain);
    layout->addWidget(own);
    SetHelpContext(&dialog, 20400);
    SetHelpContext(own, 7);
    // The plain field has no context and takes 20400 from the dialog, while the other field's own
    // 7 comes before the dialog's.
    EXPECT_EQ(EffectiveHelpContext(plain), 20400);
    EXPECT_EQ(EffectiveHelpContext(own), 7);
    QDialog inner(&dialog);   // a window of its own does not borrow its owner's topic
    EXPECT_EQ(EffectiveHelpContext(&inner), 0);
    EXPECT_EQ(EffectiveHelpContext(nullptr), 0);

    auto opened = std::make_shared<Opened>();
    QTemporaryDir dir;
    writeHelpFolder(dir.path());
    writeFile(dir.path() + u"/20400.html"_s, "<h1>印刷</h1>");
    THTMLHelp help;
    help.SetOpener(std::make_unique<RecordingOpener>(opened));
    help.SetHelpFolder(dir.path());
    // The field resolves to 20400 and opens that topic; the inner dialog resolves to 0, which
    // opens the default topic instead.
    ShowWidgetHelp(plain);
    ShowWidgetHelp(&inner);
    EXPECT_EQ(opened->topics, (QStringList{u"20400.html"_s, u"index.html"_s}));
}

TEST(HelpRouting, ShippedHelpHasATopicForEveryWindowContext)
{
    auto opened = std::make_shared<Opened>();
    THTMLHelp help;
    help.SetOpener(std::make_unique<RecordingOpener>(opened));
    // Reads the help folder in the source tree, so removing or renaming one of the topics below
    // makes this test fail.
    help.SetHelpFolder(QStringLiteral(QV_SOURCE_DIR) + u"/src/app/help"_s);
    for (const int context : {100, 50, 20400, 20500, 21400})
        ApplicationHelpContext(context);
    ApplicationHelpCommand(HELP_INDEX, 0);
    // Only the number of popups is checked, so the text for context 3 can be reworded. A file
    // 3.html would take its place and break both expectations.
    ApplicationHelpCommand(HELP_CONTEXTPOPUP, 3);
    EXPECT_EQ(opened->topics, (QStringList{u"100.html"_s, u"50.html"_s, u"20400.html"_s, u"20500.html"_s,
                                           u"21400.html"_s, u"index.html"_s}));
    EXPECT_EQ(opened->popups.size(), 1);
}

} // namespace qvhhelp_test
