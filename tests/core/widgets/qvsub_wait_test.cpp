// The program's wait for a server's answer: what the status line is told, what Esc does, and
// the offer to give up a connection whose server leaves the stop unanswered.
#include "core/widgets/qvsub_wait.h"

#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>
#include <vector>

namespace qvsub_wait_test {

using namespace Qt::StringLiterals;

namespace {

// A call the test ends (or never does).
class FakeCall final : public ServerCall {
public:
    explicit FakeCall(bool stoppable) : m_stoppable(stoppable) {}
    bool finished() const override { return m_finished; }
    void whenFinished(std::function<void()> wake) override { m_wake = std::move(wake); }
    void cancel() override { ++cancels; }
    bool stoppable() const override { return m_stoppable; }
    void giveUp() override { givenUp = true; }
    void finish()
    {
        m_finished = true;
        if (m_wake)
            m_wake();
    }

    int cancels = 0;
    bool givenUp = false;

private:
    bool m_stoppable;
    bool m_finished = false;
    std::function<void()> m_wake;
};

// What the user does at each question to give the connection up.
enum class Answer { No, Yes, ServerAnswersMeanwhile };

struct GiveUpCase {
    const char* name;
    bool stoppable;
    std::vector<Answer> answers;
    std::vector<ServerWaitState> told;   // to the status line, in order
    int cancels;
    bool givenUp;
};

void PrintTo(const GiveUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaitOnServerTest : public ::testing::TestWithParam<GiveUpCase> {
protected:
    void SetUp() override
    {
        m_noticeMs = ServerWaitNoticeMs();
        m_giveUpMs = ServerGiveUpOfferMs();
        SetServerWaitNoticeMs(0);
        SetServerGiveUpOfferMs(0);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        SetServerWaitNoticeMs(m_noticeMs);
        SetServerGiveUpOfferMs(m_giveUpMs);
    }

    QWidget window;

private:
    int m_noticeMs = 0;
    int m_giveUpMs = 0;
};

} // namespace

// Once the status line says the program waits, the user presses Esc: a statement is asked to
// stop and the status line says so, a request of the driver's is not (it cannot be stopped).
// The server leaves it unanswered, so the program asks whether to give the connection up:
// いいえ waits on and Esc asks again; はい gives the call up and the wait ends; a call that
// ends while the question is open ends the wait and the question with it.
TEST_P(WaitOnServerTest, EscAsksTheStopAndAnUnansweredStopOffersToGiveTheConnectionUp)
{
    const GiveUpCase c = GetParam();
    FakeCall call(c.stoppable);
    std::vector<ServerWaitState> told;
    QStringList asked;
    size_t next = 0;
    bool escDue = true;
    QPointer<TqvMsgDialog> answered;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget())) {
            if (box == answered)
                return;
            answered = box;
            asked << box->message();
            switch (next < c.answers.size() ? c.answers[next++] : Answer::No) {
            case Answer::No:
                box->button(IDNO)->click();
                escDue = true;
                break;
            case Answer::Yes:
                box->button(IDYES)->click();
                break;
            case Answer::ServerAnswersMeanwhile:
                call.finish();
                break;
            }
            return;
        }
        if (escDue && !told.empty() && !call.finished() && !call.givenUp) {
            escDue = false;
            QTest::keyClick(&window, Qt::Key_Escape);
        }
    });
    user.start(5);
    WaitOnServer(call, [&told](ServerWaitState state) { told.push_back(state); });
    user.stop();
    EXPECT_EQ(told, c.told);
    EXPECT_EQ(asked, QStringList(qsizetype(c.answers.size()), ServerGiveUpQuestion()));
    EXPECT_EQ(call.cancels, c.cancels);
    EXPECT_EQ(call.givenUp, c.givenUp);
    // The question went with the wait.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitOnServerTest,
    ::testing::Values(
        GiveUpCase{"StopAnsweredWhileAsked", true, {Answer::ServerAnswersMeanwhile},
                   {ServerWaitState::Waiting, ServerWaitState::StopAsked, ServerWaitState::Ended}, 1, false},
        GiveUpCase{"GivenUpAtTheSecondQuestion", true, {Answer::No, Answer::Yes},
                   {ServerWaitState::Waiting, ServerWaitState::StopAsked, ServerWaitState::Ended}, 1, true},
        GiveUpCase{"ADriverRequestGivenUp", false, {Answer::Yes}, {ServerWaitState::WaitingOnly, ServerWaitState::Ended}, 0,
                   true}),
    [](const ::testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

} // namespace qvsub_wait_test
