#pragma once
// Answers the program's message boxes while a test drives a window.
#include "core/widgets/qvmsgdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

#include <vector>

// A check box of a message box as it stood when the box opened.
struct SeenCheck {
    QString caption;
    bool checked = false;
    bool operator==(const SeenCheck&) const = default;
};

// Every message box that opens while this lives gets the next answer (an ID*; 0 or no answer
// left: the box's default button); the texts and check boxes are kept in order. With
// tickChecks every check box is ticked before the answer.
class BoxAnswers {
public:
    explicit BoxAnswers(std::vector<int> answers = {}) : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }

    QStringList texts;
    QList<QList<SeenCheck>> checks;
    bool tickChecks = false;
    // When set, asked first with each box's text: an ID* answers that box (the list of
    // answers then stays where it is), 0 leaves it to the list.
    std::function<int(const QString&)> choose;

private:
    void poll()
    {
        auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget());
        if (!box || box == m_last)
            return;
        m_last = box;
        texts.append(box->message());
        QList<SeenCheck> seen;
        for (QCheckBox* c : box->checkBoxes()) {
            seen.append({c->text(), c->isChecked()});
            if (tickChecks)
                c->setChecked(true);
        }
        checks.append(seen);
        int id = choose ? choose(box->message()) : 0;
        if (id == 0) {
            id = m_next < m_answers.size() ? m_answers[m_next] : 0;
            ++m_next;
        }
        if (id == 0)
            id = box->defaultButtonId();
        if (QPushButton* button = box->button(id))
            button->click();
        else
            box->reject();
    }

    std::vector<int> m_answers;
    std::size_t m_next = 0;
    QPointer<TqvMsgDialog> m_last;
    QTimer m_timer;
};
