/*
 * Checks that F1 opens the help topic of the window around the focused control, and that closing
 * the main window ends the event loop even with a help window open. Both tests fill a temporary
 * folder with empty topic files and point the main window's help at it before using it. The first
 * replaces the opener with one that records file names; the second keeps the real one, because it
 * needs a visible help window.
 */
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "shell/fmain.h"
#include "support/qvtest.h"
#include "fmain_help_fakes_test.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace fmain_help_test {

using namespace Qt::StringLiterals;

namespace {
class MainWindowHelp : public TempHomeTest {
protected:
    QvSubScope unit;
};
}

TEST_F(MainWindowHelp, F1OpensTheTopicOfTheFocusedControlsWindow)
{
    QTemporaryDir dir;
    for (const char* name : {"index.html", "100.html", "20400.html"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TfrmMain main;
    main.SetCommandLine({u"/U=tester"_s});
    // The opener is handed over to the help object, so the list is shared and the test can still
    // read it.
    auto topics = std::make_shared<QStringList>();
    main.hlpMain()->SetOpener(std::make_unique<RecordingOpener>(topics));
    main.hlpMain()->SetHelpFolder(dir.path());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    QDialog print(&main);
    // The context sits on the dialog, not on the line edit, so the number has to be found from the
    // focused control outwards.
    SetHelpContext(&print, 20400);
    auto* edit = new QLineEdit;
    (new QVBoxLayout(&print))->addWidget(edit);
    print.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&print));
    print.activateWindow();
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(edit->text(), QString()) << "F1 is not typed into the control";
    print.hide();

    main.activateWindow();
    main.setFocus();
    QTest::keyClick(&main, Qt::Key_F1);
    EXPECT_EQ(*topics, (QStringList{u"20400.html"_s, u"100.html"_s}));
}

TEST_F(MainWindowHelp, ClosingTheMainWindowEndsTheProgramWhileTheHelpWindowIsOpen)
{
    QTemporaryDir dir;
    QFile topic(dir.filePath(u"50.html"_s));
    ASSERT_TRUE(topic.open(QIODevice::WriteOnly));
    topic.close();
    TfrmMain main;
    main.SetCommandLine({u"/U=tester"_s});
    main.hlpMain()->SetHelpFolder(dir.path());
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    main.Item(u"mnuNewFeatures"_s)->trigger();
    QWidget* help = nullptr;
    // The help window is a top-level window of its own, so it is looked up by object name among
    // all of them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"frmHelp"_s)
            help = w;
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->isVisible());

    // A timer of 0 ms fires once exec() is running. Closing the window before that would come too
    // early to end a loop that has not started.
    QTimer::singleShot(0, &main, &QWidget::close);
    // A safety net, not a time limit: should the loop keep running, the help window goes
    // too so that the test ends, failed.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [help] {
        ADD_FAILURE() << "the program went on after its main window closed";
        help->close();
    });
    stuck.start(30'000);
    QApplication::exec();
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(help->isVisible());
}

} // namespace fmain_help_test
