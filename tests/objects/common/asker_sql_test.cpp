// Scripted answers stand in for the user in builder and compile tests.
#include "objects/common/asker_sql.h"
#include "support/qvtest.h"

namespace asker_sql_test {

using namespace Qt::StringLiterals;

TEST(ScriptedAsker, AnswersInTurnAndRefusesAQuestionNobodyExpected)
{
    ScriptedAsker ask{AskAnswer::No, AskAnswer::Yes};
    EXPECT_EQ(ask.ask(u"first?"_s, AskIcon::Warning, AskAnswer::No), AskAnswer::No);
    EXPECT_EQ(ask.ask(u"second?"_s, AskIcon::Question, AskAnswer::Yes), AskAnswer::Yes);
    EXPECT_TRUE(ask.allAnswered());
    EXPECT_THROW((void)ask.ask(u"third?"_s, AskIcon::Question, AskAnswer::Yes), UnexpectedQuestion);
    EXPECT_EQ(ask.questions(), (QStringList{u"first?"_s, u"second?"_s, u"third?"_s}));
}

} // namespace asker_sql_test
