#pragma once
// Drives modal dialogs from a test: act runs on the dialog once it is the active modal
// widget, which is the moment its exec() loop is running.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

template <class Dialog = QWidget>
void whenModal(std::function<void(Dialog&)> act, int triesLeft = 2000)
{
    QTimer::singleShot(triesLeft == 2000 ? 0 : 2, [act, triesLeft] {
        if (auto* dlg = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            act(*dlg);
        else if (triesLeft > 0)
            whenModal<Dialog>(act, triesLeft - 1);
        else
            ADD_FAILURE() << "no modal dialog was shown";
    });
}

// The child widget of that class and object name; a test failure when there is none.
template <class W>
W* namedChild(QWidget& parent, const QString& name)
{
    W* found = parent.findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}
