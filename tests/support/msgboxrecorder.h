#pragma once
// Answers every message box the program shows while it lives, the way a user dismisses it
// (Esc: Cancel, No or OK), and keeps what each box said. With closeDialogs it also rejects
// (or closes) every other modal window that opens, for tests that walk commands opening them.
// Every box and dialog shown without a window title is noted: the user could not tell which
// window or action it comes from. With answerWithReturn a box is answered as a user at the
// keyboard does: it takes the focus (and what losing it closed goes), then Return presses
// its default button.
#include "core/widgets/qvmsgdlg.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

class MsgBoxRecorder final : public QObject {
public:
    struct Box {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
    };

    explicit MsgBoxRecorder(bool closeDialogs = false) : m_closeDialogs(closeDialogs) { qApp->installEventFilter(this); }
    struct AnswerWithReturn {};
    explicit MsgBoxRecorder(AnswerWithReturn) : m_withReturn(true) { qApp->installEventFilter(this); }
    ~MsgBoxRecorder() override { qApp->removeEventFilter(this); }

    const std::vector<Box>& boxes() const { return m_boxes; }
    QStringList texts() const
    {
        QStringList out;
        for (const Box& b : m_boxes)
            out << b.text;
        return out;
    }
    // Called with each other dialog as it shows in its own event loop, before it is closed.
    void judgeDialogs(std::function<void(QWidget&)> judge) { m_judgeDialog = std::move(judge); }
    // Object names (or class names) of the other dialogs it closed.
    const QStringList& dialogs() const { return m_dialogs; }
    // Object names (or class names) of the boxes and dialogs shown with an empty title.
    const QStringList& untitled() const { return m_untitled; }
    void clear()
    {
        m_boxes.clear();
        m_dialogs.clear();
        m_untitled.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->windowTitle().isEmpty())
            m_untitled << nameOf(dialog);
        if (auto* box = qobject_cast<TqvMsgDialog*>(watched)) {
            m_boxes.push_back({box->message(), box->icon(), box->windowTitle()});
            if (m_withReturn)
                pressReturn(box);
            else
                dismiss(box);
        } else if (auto* window = qobject_cast<QWidget*>(watched);
                   m_closeDialogs && window && window->isWindow() && window->isModal()) {
            m_dialogs << nameOf(window);
            if (m_judgeDialog) {
                QTimer::singleShot(0, window, [window, judge = m_judgeDialog] { judge(*window); });
            }
            dismiss(window);
        }
        return false;
    }

private:
    static QString nameOf(const QObject* window)
    {
        return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                              : window->objectName();
    }

    // Once its own event loop runs: a box answered before exec() would wait forever. A modal
    // window that is no dialog (it runs a loop of its own until it closes) is closed.
    static void dismiss(QWidget* window)
    {
        QTimer::singleShot(0, window, [window] {
            if (auto* dialog = qobject_cast<QDialog*>(window))
                dialog->reject();
            else
                window->close();
        });
    }

    // Once the box is the active modal window, as a user sees it.
    static void pressReturn(QWidget* box, int triesLeft = 2000)
    {
        QTimer::singleShot(triesLeft == 2000 ? 0 : 2, box, [box, triesLeft] {
            if (QApplication::activeModalWidget() != box && triesLeft > 0) {
                pressReturn(box, triesLeft - 1);
                return;
            }
            // On a desktop the window manager hands a new modal window the activation; a box
            // shown while a key is being handled does not get it offscreen, so it is given here.
            if (!box->isActiveWindow())
                QApplication::setActiveWindow(box);
            QWidget* focus = box->focusWidget() ? box->focusWidget() : box->nextInFocusChain();
            focus->setFocus(Qt::ActiveWindowFocusReason);
            // What the lost focus closed goes now, as the box's own event loop lets it go.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
    }

    bool m_closeDialogs = false;
    bool m_withReturn = false;
    std::vector<Box> m_boxes;
    QStringList m_dialogs;
    QStringList m_untitled;
    std::function<void(QWidget&)> m_judgeDialog;
};
