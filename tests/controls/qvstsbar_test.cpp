/*
 * Sends the same status tip to a main window with a stock QStatusBar and to one with TqvStatusBar,
 * and checks that the second ignores the tip while its panel text and direct messages still work.
 */
#include "controls/qvstsbar.h"
#include "support/qvtest.h"

#include <QMainWindow>
#include <QStatusTipEvent>

namespace qvstsbar_test {

using namespace Qt::StringLiterals;

TEST(StatusBar, IgnoresStatusTipsButKeepsItsPanels)
{
    QMainWindow plain;
    QStatusBar* plainBar = plain.statusBar();
    QStatusTipEvent tip(u"hint"_s);
    QCoreApplication::sendEvent(&plain, &tip);
    // This control shows that the event does reach a status bar; without it, the empty message
    // expected below would prove nothing.
    ASSERT_EQ(plainBar->currentMessage(), u"hint"_s);   // what a plain bar would do

    QMainWindow main;
    auto* bar = new TqvStatusBar;
    main.setStatusBar(bar);
    const int panel = bar->addPanel(120);
    bar->setPanelText(panel, u"接続中"_s);
    QCoreApplication::sendEvent(&main, &tip);
    EXPECT_TRUE(bar->currentMessage().isEmpty());
    EXPECT_EQ(bar->panelText(panel), u"接続中"_s);
    bar->showMessage(u"進行中"_s);
    EXPECT_EQ(bar->currentMessage(), u"進行中"_s);
}

} // namespace qvstsbar_test
