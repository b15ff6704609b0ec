#include "shell/fmain.h"
#include "shell/ilogonstep.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
struct CountingLogon : ILogonStep {
    void Logon(TfrmMain&) override { ++calls; }
    int calls = 0;
};
}

TEST(MainWindow, StartsTitledAndClosesCleanly)
{
    auto* main = new TfrmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmMain> alive(main);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quarvel for SQL Server"));
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(main->cmbDBName()->count(), 0);
    EXPECT_TRUE(main->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(MainWindow, FirstPaintLogsOnOnceUnlessTheCommandLineNamesAUser)
{
    struct Case { const char* why; QStringList args; int logons; };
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
        QTRY_VERIFY(main.FirstPaintDone());
        QCoreApplication::processEvents();
        main.hide();
        main.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(logon->calls, c.logons) << "a later show does not log on again";
    }
}
