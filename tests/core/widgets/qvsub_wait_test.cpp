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
#include <utility>
#include <vector>

namespace qvsub_wait_test {

using namespace Qt::StringLiterals;

namespace {

// A call the test ends (or never does).
class FakeCall final : public ServerCall {
public:
    explicit FakeCall(bool stoppable, QString name = QString(), ServerRequest request = ServerRequest::Statement)
        : m_stoppable(stoppable), m_name(std::move(name)), m_request(request)
    {
    }
    QString connectionName() const override { return m_name; }
    ServerRequest request() const override { return m_request; }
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
    QString m_name;
    ServerRequest m_request;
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
    // The call's connection and what it asks, and what every question then says and never says.
    QString connection = QString();
    ServerRequest request = ServerRequest::Statement;
    QStringList says = {};
    QStringList neverSays = {};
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
    FakeCall call(c.stoppable, c.connection, c.request);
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
    EXPECT_EQ(asked.size(), qsizetype(c.answers.size()));
    if (c.connection.isEmpty())
        EXPECT_EQ(asked, QStringList(qsizetype(c.answers.size()), ServerGiveUpQuestion()));
    for (const QString& question : std::as_const(asked)) {
        for (const QString& words : c.says)
            EXPECT_TRUE(question.contains(words)) << question.toStdString();
        for (const QString& words : c.neverSays)
            EXPECT_FALSE(question.contains(words)) << question.toStdString();
    }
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
                   true},
        // The question names the connection as its entry does, a second logon's with its " (2)".
        GiveUpCase{"AStatementOfANamedConnection", true, {Answer::Yes},
                   {ServerWaitState::Waiting, ServerWaitState::StopAsked, ServerWaitState::Ended}, 1, true,
                   u"sa @ srv.Sales (2)"_s, ServerRequest::Statement,
                   {u"sa @ srv.Sales (2) のサーバーが中断に応答しません。接続を切断しますか？"_s}},
        // A commit or rollback request is on the server: its outcome will not be known, and no
        // rollback is promised.
        GiveUpCase{"ACommitRequest", false, {Answer::No, Answer::Yes}, {ServerWaitState::WaitingOnly, ServerWaitState::Ended},
                   0, true, u"sa @ srv.Sales"_s, ServerRequest::Commit,
                   {u"sa @ srv.Sales のサーバーがコミットの要求に応答しません。"_s, u"コミットの要求はすでにサーバーに届いています。"_s,
                    u"サーバーがコミットしたかどうかはわからなくなります。"_s, u"もう一度ログオンして"_s},
                   {u"ロールバックされます"_s}},
        GiveUpCase{"ARollbackStatement", true, {Answer::Yes},
                   {ServerWaitState::Waiting, ServerWaitState::StopAsked, ServerWaitState::Ended}, 1, true,
                   u"sa @ srv.Sales"_s, ServerRequest::Rollback,
                   {u"sa @ srv.Sales のサーバーがロールバックの要求に応答しません。"_s,
                    u"サーバーがロールバックしたかどうかはわからなくなります。"_s},
                   {u"ロールバックされます"_s}}),
    [](const ::testing::TestParamInfo<GiveUpCase>& info) { return std::string(info.param.name); });

} // namespace qvsub_wait_test
