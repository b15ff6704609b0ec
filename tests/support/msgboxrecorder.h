#pragma once
// Answers every message box the program shows while it lives, the way a user dismisses it
// (Esc: Cancel, No or OK), and keeps what each box said. With closeDialogs it also rejects
// (or closes) every other modal window that opens, for tests that walk commands opening them.
#include "core/widgets/qvmsgdlg.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <vector>

class MsgBoxRecorder final : public QObject {
public:
    struct Box {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    explicit MsgBoxRecorder(bool closeDialogs = false) : m_closeDialogs(closeDialogs) { qApp->installEventFilter(this); }
    ~MsgBoxRecorder() override { qApp->removeEventFilter(this); }

    const std::vector<Box>& boxes() const { return m_boxes; }
    QStringList texts() const
    {
        QStringList out;
        for (const Box& b : m_boxes)
            out << b.text;
        return out;
    }
    // Object names (or class names) of the other dialogs it closed.
    const QStringList& dialogs() const { return m_dialogs; }
    void clear()
    {
        m_boxes.clear();
        m_dialogs.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<TqvMsgDialog*>(watched)) {
            m_boxes.push_back({box->message(), box->icon()});
            dismiss(box);
        } else if (auto* window = qobject_cast<QWidget*>(watched);
                   m_closeDialogs && window && window->isWindow() && window->isModal()) {
            m_dialogs << (window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                         : window->objectName());
            dismiss(window);
        }
        return false;
    }

private:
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

    bool m_closeDialogs = false;
    std::vector<Box> m_boxes;
    QStringList m_dialogs;
};
