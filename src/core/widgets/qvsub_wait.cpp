#include "core/widgets/qvsub_wait.h"

#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dbconnection.h"

#include <QEventLoop>
#include <QTimer>

namespace {
// Long enough that a statement the user hardly notices says nothing.
int g_noticeMs = 1000;
}

int ServerWaitNoticeMs()
{
    return g_noticeMs;
}

void SetServerWaitNoticeMs(int ms)
{
    g_noticeMs = ms;
}

void WaitOnServer(ServerCall& call, const std::function<void(bool waiting)>& notice)
{
    QEventLoop loop;
    // Posted from the thread that ran the call: the loop ends in its own thread.
    call.whenFinished([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    bool told = false;
    QTimer later;
    later.setSingleShot(true);
    QObject::connect(&later, &QTimer::timeout, &loop, [&] {
        if (call.finished() || !notice)
            return;
        told = true;
        notice(true);
    });
    later.start(g_noticeMs);
    runBusyLoop(loop, [&call] { call.cancel(); });
    if (told)
        notice(false);
}
