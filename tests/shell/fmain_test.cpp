/*
 * Takes the main window through its whole life: creation, first paint with logon, use, and closing
 * with its settings written out. The recurring pattern is to prepare registry or files, build the
 * window, show it, wait for the effect and then look at the window, the global options or the
 * store. Preparation comes first because much is read in the constructor or at the first paint.
 * Closing is checked as all or nothing: one refusing or failing child leaves windows, connections
 * and layout key untouched. Modal messages are answered by a handler that is armed before the
 * dialog can open.
 */
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_workspace.h"
#include "shell/fmain.h"
#include "shell/ilogonstep.h"
#include "support/loopbackhttp.h"
#include "support/painttextrecorder.h"
#include "support/qvtest.h"
#include "fmain_fakes_test.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"

#include "platform/db/dbtypes.h"
#include "platform/settings/settingsstore.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QUrl>

namespace fmain_test {

using namespace Qt::StringLiterals;

namespace {
// The window and the test share this object, so the count can be read while the window still holds
// its logon step.
struct CountingLogon : ILogonStep {
    void Logon(TfrmMain&) override { ++calls; }
    int calls = 0;
};

class MainWindow : public TempHomeTest {
protected:
    QvSubScope unit;
};
}

TEST_F(MainWindow, StartsTitledAndClosesCleanly)
{
    // The window lives on the heap because it deletes itself on closing; the guarded pointer turns
    // null when that has happened.
    auto* main = new TfrmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmMain> alive(main);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quarvel for SQL Server"));
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(main->cmbDBName()->count(), 0);
    EXPECT_TRUE(main->close());
    // Deletion on close is only posted. Outside a running event loop it is not carried out by
    // itself, so the deferred deletes are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(MainWindow, ClosingLeavesTheEditorSettingsInTheFile)
{
    {
        TfrmMain main;
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        EXPECT_EQ(main.prpEditor().Font.Name, u"ＭＳ ゴシック"_s);
        EXPECT_FALSE(main.prpEditor().ReserveWordList.isEmpty());
        EXPECT_TRUE(main.close());
    }
    // Read after the window is gone, so the values are what closing left behind. A store that is
    // not dirty has no change waiting to be written.
    const SettingsStore& st = Registry->store();
    EXPECT_EQ(st.value(RegistryPath(u"EDITOR"_s), u"CodeAssistCallOfDot"_s), std::optional(SettingsValue(quint32(1))));
    EXPECT_GT(st.valueNames(RegistryPath(u"RESERVE"_s)).size(), 1000);
    EXPECT_FALSE(st.isDirty()) << "written to the file";
}

TEST_F(MainWindow, FirstPaintLogsOnOnceUnlessTheCommandLineNamesAUser)
{
    struct Case { const char* why; QStringList args; int logons; };
    // Only a user that is really named suppresses the logon; "/U=" with nothing behind it counts
    // as no user.
    const Case cases[] = {
        {"no arguments", {}, 1},
        {"user named in lower case", {u"/u=sa"_s}, 0},
        {"empty user part", {u"/U="_s}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TfrmMain main;
        auto logon = std::make_shared<CountingLogon>();
        main.SetLogonStep(logon);
        main.SetCommandLine(c.args);
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        ASSERT_TRUE(QTest::qWaitFor([&main] { return main.FirstPaintDone(); }));
        // Runs whatever the first paint has queued before the window is hidden. The second show
        // then brings another paint, which must not add to the count.
        QCoreApplication::processEvents();
        main.hide();
        main.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(logon->calls, c.logons) << "a later show does not log on again";
    }
    TfrmMain main;
    // The version reaches the global during start-up after show, not in SetCommandLine, so the
    // test waits for it.
    main.SetCommandLine({u"/V=9"_s, u"/u=sa"_s});
    main.show();
    EXPECT_TRUE(QTest::qWaitFor([] { return ForcedDBVersion == 9; })) << ForcedDBVersion;
}

TEST_F(MainWindow, ARefusingChildKeepsEverythingOpenAndUnsaved)
{
    TfrmMain main;
    main.SetCommandLine({u"/U=tester"_s});
    auto* list = new FakeObjectList(u"sa @ srv.master"_s);
    auto* edited = new FakeForm(u"TABLE - master.dbo.t @ srv.master"_s);
    auto* later = new FakeForm(u"VIEW - master.dbo.v @ srv.master"_s);
    // The casts give the list one element type, which a braced list in a range-for needs. The
    // order matters as well: the refusing window stands in the middle, with one asked before it
    // and one after.
    for (QWidget* w : {static_cast<QWidget*>(list), static_cast<QWidget*>(edited), static_cast<QWidget*>(later)})
        main.mdiArea()->addSubWindow(w);
    main.AddConnection(list, u"sa @ srv.master"_s);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    edited->mayClose = false;

    // The connection window agreed before the refusal and must still be open, so asking everyone
    // has to be finished before the first window is closed.
    EXPECT_FALSE(main.close());
    EXPECT_EQ(later->asked, 0) << "asking stops at the first refusal";
    EXPECT_FALSE(main.ShuttingDown());
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 3);
    EXPECT_EQ(main.cmbDBName()->count(), 1);
    EXPECT_FALSE(Registry->KeyExists(u"\\Software\\Tolvaris\\QVL3\\GUI\\MAIN"_s));
}

TEST_F(MainWindow, AFailingAnswerOrLogonIsReportedAndLosesNothing)
{
    struct ThrowingLogon : ILogonStep {
        void Logon(TfrmMain&) override { throw std::runtime_error("driver missing"); }
    };
    TfrmMain main;
    main.SetLogonStep(std::make_shared<ThrowingLogon>());
    auto* edited = new FakeForm(u"TABLE - master.dbo.t @ srv.master"_s);
    main.mdiArea()->addSubWindow(edited);
    QString shown;
    // Text is appended, so both reports of this test end up in one string and the later check
    // cannot be met by the first message.
    const auto answer = [&shown](TqvMsgDialog& box) {
        shown += box.message();
        box.accept();
    };
    // Armed before show, because the logon runs at the first paint and its report blocks in a
    // modal dialog until something answers it.
    whenModal<TqvMsgDialog>(answer);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return shown.contains(u"driver missing"_s); }))
        << shown.toStdString();

    // The child now throws when asked whether it may close. That has to count as a refusal, with
    // the error reported and the window left open.
    edited->failsToAnswer = true;
    whenModal<TqvMsgDialog>(answer);
    EXPECT_FALSE(main.close());
    EXPECT_TRUE(shown.contains(u"compile failed"_s));
    EXPECT_FALSE(main.ShuttingDown());
    EXPECT_EQ(main.mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(Registry->KeyExists(u"\\Software\\Tolvaris\\QVL3\\GUI\\MAIN"_s));
}

// Uses the base fixture and creates the scope inside the test, because the damaged file has to be
// in place before the settings are opened.
TEST_F(TempHomeTest, AnUnreadableSettingsFileIsReportedWithWhereItWent)
{
    const QString file = SettingsStore::defaultUserFile();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The text breaks off in the middle of a key, as after an interrupted write, so it cannot be
    // parsed.
    damaged.write("{\"format\":\"Quarvel settings\",\"ver");
    damaged.close();
    QvSubScope unit;
    // The store has put the damaged file elsewhere and remembers the path, which the message must
    // pass on to the user.
    const QString aside = Registry->store().damagedFile();
    ASSERT_FALSE(aside.isEmpty());
    QString shown;
    whenModal<TqvMsgDialog>([&shown](TqvMsgDialog& box) {
        shown = box.message();
        box.accept();
    });
    TfrmMain main;
    main.SetCommandLine({u"/U=tester"_s});
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&shown] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.contains(aside)) << shown.toStdString();
}

TEST_F(MainWindow, ClosingClosesConnectionsLastFirstAndWritesTheSettingsFile)
{
    // Declared outside the block, since the fake windows write to it while the main window closes.
    QStringList closed;
    {
        TfrmMain main;
        main.SetCommandLine({u"/U=tester"_s});
        for (const QString& label : {u"a @ one.db"_s, u"b @ two.db"_s}) {
            auto* list = new FakeObjectList(label);
            list->closeLog = &closed;
            main.mdiArea()->addSubWindow(list);
            main.AddConnection(list, label);
        }
        main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        // Option and recent object change only once the window is up, so finding them on disk
        // shows that closing saved them.
        Option.DefTopRecord = 250;
        PutRecentObject({45, u"dbo.Orders"_s, u"dbo"_s, u"Orders"_s, QString(), u"one"_s, u"a @ one.db"_s});
        EXPECT_TRUE(main.close());
        EXPECT_TRUE(main.ShuttingDown());
    }
    EXPECT_EQ(closed, (QStringList{u"b @ two.db"_s, u"a @ one.db"_s}));

    // Opens the file a second time instead of asking Registry, so values that exist only in memory
    // would not pass. The store is addressed directly here, with forward slashes and no leading
    // separator.
    const auto onDisk = SettingsStore::openFile(SettingsStore::defaultUserFile(), SettingsStore::Access::ReadOnly);
    const QString key = u"Software/Tolvaris/QVL3/GUI/MAIN"_s;
    EXPECT_TRUE(onDisk->value(key, u"WindowState"_s).has_value());
    EXPECT_TRUE(onDisk->value(key, u"pnlNewObjRect"_s).has_value());
    EXPECT_EQ(onDisk->value(u"Software/Tolvaris/QVL3"_s, u"DefTopRecord"_s), SettingsValue(quint32(250)))
        << "options are saved";
    EXPECT_EQ(onDisk->keyNames(u"Software/Tolvaris/QVL3/RECENTOBJECT"_s).size(), 1) << "recent objects are saved";
}

TEST_F(MainWindow, CreationLoadsEachHistoryIndexOnItsOwnAndDecidesTheWorkbookType)
{
    // The index files are looked for in the default temporary folder during construction, so the
    // file has to be written before the window is created.
    const QString temp = DefaultOption().TempDir;
    ASSERT_TRUE(QDir().mkpath(temp));
    QFile favorites(temp + u"SQLLOGF.IDX"_s);
    ASSERT_TRUE(favorites.open(QIODevice::WriteOnly));
    favorites.write("20260101.sql 月次集計\r\n");
    favorites.close();
    {
        TfrmMain main;
        EXPECT_TRUE(SQLLogIndex.isEmpty());
        EXPECT_EQ(SQLLogFavoriteIndex, QStringList{u"20260101.sql 月次集計"_s})
            << "a missing SQLLOG.IDX does not keep the favourites from loading";
        // A missing index may be written, since there is nothing to lose; the failed load further
        // down turns the same flag off.
        EXPECT_TRUE(main.SQLLogIndexWritable());
        EXPECT_TRUE(main.SQLLogFavoriteIndexWritable());
        EXPECT_EQ(Option.ExcelExt, u".xlsx"_s);
        EXPECT_EQ(ExcelFilter, u"Excelファイル(*.xlsx)|*.xlsx"_s);
    }
    ASSERT_TRUE(favorites.open(QIODevice::WriteOnly));
    // The two bytes are UTF-8 continuation bytes without a lead byte, so decoding fails. The space
    // after the second escape is needed, because a "b" right behind it would be read as one more
    // hex digit.
    favorites.write("20260103.sql \x80\x81 broken\r\n");
    favorites.close();
    // Put in place before the window is created, to show that the failed load leaves the list as
    // it finds it.
    SQLLogFavoriteIndex = QStringList{u"kept"_s};
    TfrmMain main;
    EXPECT_FALSE(main.SQLLogFavoriteIndexWritable());
    EXPECT_EQ(SQLLogFavoriteIndex, QStringList{u"kept"_s});
}

TEST_F(MainWindow, NewsItemIsMarkedOnlyForNewsNewerThanLastRead)
{
    const QDateTime published(QDate(2026, 3, 1), QTime(9, 0));
    // HTTP dates are in GMT with English day and month names, hence the conversion to UTC and the
    // C locale instead of the one set on the machine.
    const QByteArray lastModified = "Last-Modified: "
        + QLocale::c().toString(published.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s).toLatin1();
    struct Case { const char* why; std::optional<QDateTime> lastRead; QList<QByteArray> headers; bool marked; };
    // A time equal to the last one read is not newer. An answer without a content length is not
    // accepted, even when nothing has been read yet.
    const Case cases[] = {
        {"nothing read yet", std::nullopt, {lastModified, "Content-Length: 120"}, true},
        {"newer news", published.addDays(-1), {lastModified, "Content-Length: 120"}, true},
        {"already read", published, {lastModified, "Content-Length: 120"}, false},
        {"time without size", std::nullopt, {lastModified}, false},
        {"site unreachable", std::nullopt, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case has its own server, so the number of requests checked at the end belongs to
        // that case alone.
        LoopbackHttpServer server(c.headers);
        ASSERT_TRUE(Registry->OpenKey(QString::fromUtf16(kRegistryKey), true));
        Registry->WriteString(u"QvInfoFileUrl"_s, c.headers.isEmpty() ? closedLoopbackUrl() : server.url());
        if (c.lastRead)
            Registry->WriteDateTime(u"NewQvInfoTime"_s, *c.lastRead);
        else
            Registry->DeleteValue(u"NewQvInfoTime"_s);
        Registry->CloseKey();
        TfrmMain main;
        // Replaces the question whether the machine is online, so the check runs on a machine
        // without a network too.
        main.SetInternetCheck([] { return true; });
        main.prcCheckQVInfoUpdated();
        // The answer arrives through the event loop, so the test has to keep it running until the
        // check ends, for at most 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&main] { return !main.NewsCheckRunning(); }, 20000));
        EXPECT_EQ(main.NewsMarked(), c.marked);
        EXPECT_EQ(server.requests().size(), c.headers.isEmpty() ? 0 : 1);
    }
}

TEST_F(MainWindow, ALongHintKeepsItsStartInTheStatusBar)
{
    TfrmMain main;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // Only direct children count as panels, and the first of the three is the one that shows
    // hints.
    const QList<QLabel*> panels = main.statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    ASSERT_EQ(panels.size(), 3);
    QLabel* hint = panels.first();
    for (const QString& tip : {u"新規テーブル"_s, u"選択したオブジェクトのソースを表示し、定義を変更したうえでコンパイルします。"_s}) {
        SCOPED_TRACE(tip.toStdString());
        // Qt sends this event when the mouse rests on an action; sending it directly spares the
        // test any mouse movement.
        QStatusTipEvent event(tip);
        QCoreApplication::sendEvent(&main, &event);
        // Looks at the text really painted, because what matters is what fits on screen and not
        // what the label has been given.
        PaintTextRecorder painted(hint->size());
        hint->render(&painted);
        // Runs of different scripts come as separate items of one line.
        const QString shown = painted.texts.join(QString());
        if (shown != tip) {
            // A shortened hint must be the beginning of the full one: the ellipsis is taken off
            // and the rest has to match from the first character.
            EXPECT_TRUE(shown.endsWith(u'…')) << shown.toStdString();
            EXPECT_TRUE(tip.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        // Holds in both directions: a hint that fits is not shortened, and one that is too wide
        // is. It does not rely on which of the two texts fits the fonts of the machine.
        EXPECT_EQ(shown == tip, hint->fontMetrics().horizontalAdvance(tip) <= hint->contentsRect().width());
    }
}

TEST_F(MainWindow, ApplicationShortcutsWaitWhileARegisteredDialogIsActive)
{
    TfrmMain main;
    main.SetCommandLine({u"/U=tester"_s});
    auto* command = new QAction(&main);
    command->setShortcut(QKeySequence(u"Ctrl+K"_s));
    // With this context the shortcut also fires while another window of the program is active,
    // which is what would take keys from the dialog.
    command->setShortcutContext(Qt::ApplicationShortcut);
    main.addAction(command);
    int runs = 0;
    QObject::connect(command, &QAction::triggered, [&runs] { ++runs; });
    QDialog find(&main);
    main.show();
    find.show();
    find.activateWindow();
    // Shortcuts are resolved against the active window, so the keys may be sent only after the
    // dialog has become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&find));

    main.RegisterDialog(&find);
    QTest::keyClick(&find, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs, 0) << "the dialog keeps its keys";

    // The same key stroke now gets through once. This shows that the zero before came from the
    // registration and not from a key that never arrived.
    main.UnregisterDialog(&find);
    QTest::keyClick(&find, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
}

TEST_F(MainWindow, StoredDateAndTimeFormatsApplyToDataFields)
{
    // The formats are read when the window is created, so they are stored first.
    ASSERT_TRUE(Registry->OpenKey(QString::fromUtf16(kRegistryKey), true));
    Registry->WriteString(u"DateFormat"_s, u"dd/MM/yyyy"_s);
    Registry->WriteString(u"TimeFormat"_s, u"HH:mm:ss.zzz"_s);
    Registry->CloseKey();
    {
        TfrmMain main;
        EXPECT_EQ(displayText(FieldType::DateTime, u"2024-03-09 13:14:15.250"_s),
                  u"09/03/2024 13:14:15.250"_s);
    }
    // The formats belong to the process and not to the window, so they are set again here to keep
    // later tests from seeing day before month.
    setDateTimeFormats(u"yyyy/MM/dd"_s, u"HH:mm:ss"_s);
}

TEST_F(MainWindow, PicturesAreSharedAtBothSizesAndTheWindowShowsPictureZero)
{
    TfrmMain main;
    const TqvImageList& small = main.imgMain();
    const TqvImageList& buttons = main.imgButton();
    ASSERT_EQ(small.count(), kObjectImageCount);
    EXPECT_EQ(small.size(), QSize(16, 16));
    ASSERT_EQ(buttons.count(), small.count()) << "every picture is copied to the button list";
    EXPECT_EQ(buttons.size(), QSize(20, 20));
    // Spot checks across the list; the small pictures must equal the shared ones pixel for pixel.
    for (const int index : {0, kObjDatabase, kObjTable, 98, 166}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(buttons.image(index).size(), QSize(20, 20));
        EXPECT_EQ(small.image(index), ObjectImages().image(index));
    }
    // Both sides are brought to one pixel format before comparing, because images of different
    // formats do not compare equal even when they look the same.
    const auto asImage = [](const QIcon& icon) {
        return icon.pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage shown = asImage(main.windowIcon());
    EXPECT_EQ(shown, small.image(0).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Makes sure the match above means something: if all pictures came out blank or alike, this
    // would fail.
    EXPECT_NE(shown, asImage(small.icon(kObjDatabase)));
}

} // namespace fmain_test
