#pragma once
// A click on a window's button that drops a menu down, as a user makes it.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// The captions of the menu that shows now (empty when none does); closes it.
inline QStringList closeShownMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu)
        return {};
    QStringList captions;
    for (const QAction* action : menu->actions())
        captions << action->text();
    menu->close();
    return captions;
}

// Clicks the tool button showing action with the mouse (pressed and released at once, not
// held) and returns the captions of the menu it dropped down; the menu is closed again.
inline QStringList menuOfClick(QAction& action)
{
    for (QObject* shown : action.associatedObjects()) {
        auto* button = qobject_cast<QToolButton*>(shown);
        if (button && button->isVisible()) {
            QTest::mouseClick(button, Qt::LeftButton);
            return closeShownMenu();
        }
    }
    ADD_FAILURE() << "no button shows " << action.objectName().toStdString();
    return {};
}
