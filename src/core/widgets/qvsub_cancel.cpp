#include "core/widgets/qvsub_cancel.h"

#include "platform/db/dbconnection.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>

#include <ctime>
#include <memory>

namespace {

// Long loops call the poll once per item; pumping every call would slow a loop over many
// thousand items while the user notices no difference below this.
constexpr qint64 kPumpIntervalMs = 40;

// Override cursors that an OverrideCursor holds now; any other one on the stack was left by
// code that never gave it back.
int g_heldCursors = 0;

// StepScopes alive.
int g_steps = 0;

// Loops poll once per row over hundreds of thousands of rows, so the clock is the coarse one:
// it reads in a few nanoseconds where the precise clock takes tens, and its few milliseconds
// of grain are nothing against the pump interval.
qint64 coarseNowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

class CancelService final : public QObject {
public:
    static CancelService& instance()
    {
        static QPointer<CancelService> service;
        if (!service)
            service = new CancelService(qApp);
        return *service;
    }

    void begin()
    {
        if (m_depth++ == 0)
            m_cancel = false;
    }

    void end()
    {
        if (--m_depth == 0)
            m_cancel = false;
    }

    bool active() const { return m_depth > 0; }
    bool pumping() const { return m_pumping; }

    void restoreIdle()
    {
        if (m_depth == 0 && !m_pumping)
            m_cancel = false;
    }

    bool poll()
    {
        if (m_lastPump < 0 || coarseNowMs() - m_lastPump >= kPumpIntervalMs)
            pump();
        return m_cancel;
    }

    void pump()
    {
        const bool wasPumping = m_pumping;
        const QPointer<QWidget> outerModal = m_modalAtPump;
        // Restored also when an event handler's failure comes through the pump.
        const auto restore = qScopeGuard([&] {
            m_pumping = wasPumping;
            m_modalAtPump = outerModal;
            m_lastPump = coarseNowMs();
        });
        m_pumping = true;
        m_modalAtPump = QApplication::activeModalWidget();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    void busyLoop(QEventLoop& loop, const std::function<void()>& onCancel)
    {
        const bool wasPumping = m_pumping;
        const QPointer<QWidget> outerModal = m_modalAtPump;
        std::function<void()> outerOnCancel = std::exchange(m_onCancel, onCancel);
        const auto restore = qScopeGuard([&] {
            m_pumping = wasPumping;
            m_modalAtPump = outerModal;
            m_onCancel = std::move(outerOnCancel);
        });
        m_pumping = true;
        m_modalAtPump = QApplication::activeModalWidget();
        loop.exec();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!m_pumping || !isBusyInput(e))
            return false;
        // A box opened while pumping owns the input; Qt keeps it from the other windows.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != m_modalAtPump)
            return false;
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            m_cancel = true;
            if (m_onCancel)
                m_onCancel();
        }
        // Accepted input goes no further (an accepted override also keeps a key from firing a
        // shortcut); a refused close leaves the window open.
        e->setAccepted(e->type() != QEvent::Close);
        return true;
    }

private:
    explicit CancelService(QObject* parent)
        : QObject(parent)
    {
        qApp->installEventFilter(this);
        // A poll outside any scope leaves a set flag until the program is idle again, so
        // the next unscoped loop does not stop at once.
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
            connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                if (m_depth == 0 && !m_pumping)
                    m_cancel = false;
            });
        }
    }

    // What the busy window must not act on: keys, clicks, wheel, drops and the user closing
    // a window whose work is still running.
    static bool isBusyInput(const QEvent* e)
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            return e->spontaneous();
        default:
            return false;
        }
    }

    int m_depth = 0;
    bool m_cancel = false;
    bool m_pumping = false;
    QPointer<QWidget> m_modalAtPump;
    qint64 m_lastPump = -1;   // when events last ran (coarse milliseconds); -1: never
    std::function<void()> m_onCancel;   // of the innermost busy loop
};

}   // namespace

OverrideCursor::OverrideCursor(Qt::CursorShape shape)
{
    QApplication::setOverrideCursor(QCursor(shape));
    ++g_heldCursors;
}

OverrideCursor::~OverrideCursor()
{
    --g_heldCursors;
    QApplication::restoreOverrideCursor();
}

ArrowOverBusy::ArrowOverBusy()
{
    if (QApplication::overrideCursor())
        m_arrow.emplace(Qt::ArrowCursor);
}

CancelScope::CancelScope()
{
    CancelService::instance().begin();
}

CancelScope::~CancelScope()
{
    CancelService::instance().end();
}

StepScope::StepScope()
{
    ++g_steps;
}

StepScope::~StepScope()
{
    --g_steps;
}

bool StepScope::active()
{
    return g_steps > 0;
}

bool ProgramIdle()
{
    const CancelService& service = CancelService::instance();
    return !QApplication::activeModalWidget() && !QApplication::activePopupWidget() && !BusyScope::active()
        && !service.active() && !service.pumping() && !StepScope::active();
}

void DeleteClosedObjects()
{
    // Only what the event loop at this level would free anyway: deletions left by an outer
    // loop wait for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void WhenIdle(QObject* context, std::function<void()> step)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, context,
                                   [connection, context = QPointer<QObject>(context), step = std::move(step)] {
                                       if (!ProgramIdle())
                                           return;
                                       // The wait may come right after a close: the window
                                       // goes before the step, which then has nothing to do.
                                       DeleteClosedObjects();
                                       if (!context)
                                           return;
                                       QObject::disconnect(*connection);
                                       step();
                                   });
}

bool pollCancel()
{
    return CancelService::instance().poll();
}

void processPendingEvents()
{
    CancelService& service = CancelService::instance();
    if (service.active())
        service.pump();
    else
        QCoreApplication::processEvents();
}

void runBusyLoop(QEventLoop& loop, const std::function<void()>& onCancel)
{
    CancelService::instance().busyLoop(loop, onCancel);
}

void RestoreBusyState()
{
    // The data layer's own wait cursor belongs to a statement still running.
    if (g_heldCursors == 0 && !BusyScope::active()) {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    CancelService::instance().restoreIdle();
}
