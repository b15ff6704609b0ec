// The drop-down menu of a bar's button: a click or any other trigger of its action drops it
// down under the button, on the command bar and on a plain tool bar alike.
#include "controls/qvcmdbar.h"
#include "support/menubutton.h"

#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace qvcmdbar_test {

using namespace Qt::StringLiterals;

namespace {

struct BarCase {
    const char* why;
    // Puts the output action on a bar of window and returns its button.
    std::function<QToolButton*(QWidget& window, QAction* output, QMenu* menu)> place;
};

QToolButton* onCommandBar(QWidget& window, QAction* output, QMenu* menu)
{
    auto* bar = new TqvCommandBar(&window);
    window.layout()->addWidget(bar);
    return bar->addAction(output, menu);
}

QToolButton* onToolBar(QWidget& window, QAction* output, QMenu* menu)
{
    auto* bar = new QToolBar(&window);
    window.layout()->addWidget(bar);
    bar->addAction(output);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(output));
    SetDropDownMenu(button, menu);
    return button;
}

} // namespace

TEST(DropDownMenu, AClickOrATriggerDropsTheMenuUnderTheButton)
{
    const BarCase cases[] = {{"command bar", onCommandBar}, {"tool bar", onToolBar}};
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.why);
        QWidget window;
        new QVBoxLayout(&window);
        auto* output = new QAction(u"出力(&P)"_s, &window);
        output->setObjectName(u"actOutput"_s);
        auto* menu = new QMenu(&window);
        menu->addAction(u"Excel出力"_s);
        menu->addAction(u"クリップボード出力"_s);
        QToolButton* button = c.place(window, output, menu);
        window.show();

        EXPECT_EQ(menuOfClick(*output), (QStringList{u"Excel出力"_s, u"クリップボード出力"_s}));
        output->trigger();   // a menu item or a key of the action's
        EXPECT_TRUE(menu->isVisible());
        EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height())));
        menu->close();

        output->setEnabled(false);
        EXPECT_TRUE(menuOfClick(*output).isEmpty()) << "nothing while the output is off";
    }
}

} // namespace qvcmdbar_test
