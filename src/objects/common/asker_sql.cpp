/*
 * Takes answers from the front of a queue, recording each question even when no answer is left.
 */
#include "objects/common/asker_sql.h"

AskAnswer ScriptedAsker::ask(const QString& text, AskIcon, AskAnswer)
{
    m_questions << text;
    if (m_answers.empty())
        throw UnexpectedQuestion("unexpected question: " + text.toStdString());
    const AskAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}
