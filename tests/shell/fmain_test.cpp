#include "shell/fmain.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QMdiArea>
#include <QTest>

TEST(MainWindow, StartsTitledAndClosesCleanly)
{
    auto* main = new TfrmMain;
    main->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmMain> alive(main);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quarvel for SQL Server"));
    EXPECT_TRUE(main->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(main->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}
