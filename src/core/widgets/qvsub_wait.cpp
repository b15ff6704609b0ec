#include "core/widgets/qvsub_wait.h"

#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
// Long enough that a statement the user hardly notices says nothing.
int g_noticeMs = 1000;
// A server that answers a stop at all mostly does within a second or two.
int g_giveUpMs = 5000;
}

int ServerWaitNoticeMs()
{
    return g_noticeMs;
}

void SetServerWaitNoticeMs(int ms)
{
    g_noticeMs = ms;
}

int ServerGiveUpOfferMs()
{
    return g_giveUpMs;
}

void SetServerGiveUpOfferMs(int ms)
{
    g_giveUpMs = ms;
}

QString ServerGiveUpQuestion()
{
    return ServerGiveUpQuestion(QString(), ServerRequest::Statement);
}

QString ServerGiveUpQuestion(const QString& connection, ServerRequest request)
{
    const QString server = connection.isEmpty() ? u"サーバー"_s : u"%1 のサーバー"_s.arg(connection);
    if (request == ServerRequest::Statement)
        return server
            + u"が中断に応答しません。接続を切断しますか？\n\n"
              u"切断すると、開いているトランザクションの中の作業は、サーバーでセッションが終わるときにロールバックされます。"
              u"トランザクションの外で送った文 (AutoTran がオフのときの書き込みや SQL ウィンドウの実行) は、"
              u"切断したあともサーバーで最後まで実行されることがあります。"_s;
    // The request is out: a session ended now may have carried it out or not, and no promise
    // of a rollback holds.
    const QString what = request == ServerRequest::Commit ? u"コミット"_s : u"ロールバック"_s;
    return server
        + u"が%1の要求に応答しません。接続を切断しますか？\n\n"
          u"%1の要求はすでにサーバーに届いています。切断すると、サーバーが%1したかどうかはわからなくなります。"
          u"確かめるには、もう一度ログオンして行を読み直してください。"_s.arg(what);
}

void WaitOnServer(ServerCall& call, const std::function<void(ServerWaitState)>& notice)
{
    QEventLoop loop;
    bool asking = false;
    // Posted from the thread that ran the call: the loop ends in its own thread. The question
    // open when the call ends is moot: it goes with the wait.
    call.whenFinished([&loop, &asking] {
        QMetaObject::invokeMethod(
            &loop,
            [&loop, &asking] {
                if (auto* box = qobject_cast<TqvMsgDialog*>(QApplication::activeModalWidget()); box && asking)
                    box->reject();
                loop.quit();
            },
            Qt::QueuedConnection);
    });
    bool told = false;
    const auto tell = [&](ServerWaitState state) {
        if (!notice)
            return;
        told = true;
        notice(state);
    };
    bool stopAsked = false;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&] {
        if (!call.finished() && !stopAsked)
            tell(call.stoppable() ? ServerWaitState::Waiting : ServerWaitState::WaitingOnly);
    });
    later.start(g_noticeMs);
    // Asked from a timer, never from inside the key's own handling.
    QTimer offer;
    offer.setSingleShot(true);
    QObject::connect(&offer, &QTimer::timeout, &loop, [&] {
        if (call.finished() || asking)
            return;
        asking = true;
        const bool giveUp = [&] {
            const ArrowOverBusy arrow;
            return MsgBox(ServerGiveUpQuestion(call.connectionName(), call.request()),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                == IDYES;
        }();
        asking = false;
        if (giveUp && !call.finished()) {
            call.giveUp();
            loop.quit();
        }
    });
    runBusyLoop(loop, [&] {
        if (call.finished() || asking)
            return;
        if (stopAsked) {
            // Once the server has let the stop go unanswered, each Esc asks again.
            if (!offer.isActive())
                offer.start(0);
            return;
        }
        stopAsked = true;
        // A request Esc cannot stop can still be given up.
        if (call.stoppable()) {
            call.cancel();
            tell(ServerWaitState::StopAsked);
        }
        offer.start(g_giveUpMs);
    });
    if (told)
        notice(ServerWaitState::Ended);
}
