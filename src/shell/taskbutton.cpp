#include "shell/taskbutton.h"

#include "shell/fmain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

QToolButton* CreateTaskButton(TfrmMain& main, QWidget* window, int image, QPointer<QAction>& holder)
{
    auto* button = new QToolButton;
    button->setIcon(main.imgMain().icon(image));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(window->windowTitle());
    button->setCheckable(true);
    button->setAutoExclusive(true);   // one pressed button among the task bar's
    QObject::connect(window, &QWidget::windowTitleChanged, button, &QToolButton::setToolTip);
    QObject::connect(button, &QToolButton::clicked, window, [&main, window] {
        for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
            if (sub->widget() == window)
                main.ShowChildWindow(sub);
        }
    });
    // The bar keeps its buttons in the order they came, so a new one lands at the far right.
    // Pressed only there: the other buttons pop up as its siblings.
    holder = main.tolTask()->addWidget(button);
    button->setChecked(true);
    return button;
}
