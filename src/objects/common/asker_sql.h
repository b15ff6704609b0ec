#pragma once
// Questions a builder or a compile asks the user, behind an interface: the windows answer
// through a message box, tests through scripted answers.
#include <QString>
#include <QStringList>

#include <deque>
#include <stdexcept>

enum class AskIcon { Question, Warning, Error, Information };
enum class AskAnswer { Yes, No };

class Asker {
public:
    virtual ~Asker() = default;
    // A Yes/No question with its icon; defaultAnswer is the button Enter presses.
    virtual AskAnswer ask(const QString& text, AskIcon icon = AskIcon::Question,
                          AskAnswer defaultAnswer = AskAnswer::Yes) = 0;
};

// Answers from a list given in advance and records every question. A question beyond the
// list is a fault of the test: it throws UnexpectedQuestion naming the text.
class ScriptedAsker final : public Asker {
public:
    explicit ScriptedAsker(std::initializer_list<AskAnswer> answers = {}) : m_answers(answers) {}
    void push(AskAnswer answer) { m_answers.push_back(answer); }

    AskAnswer ask(const QString& text, AskIcon icon, AskAnswer defaultAnswer) override;

    const QStringList& questions() const { return m_questions; }
    bool allAnswered() const { return m_answers.empty(); }

private:
    std::deque<AskAnswer> m_answers;
    QStringList m_questions;
};

class UnexpectedQuestion : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
