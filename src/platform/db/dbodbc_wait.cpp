// A driver call that waits on the server runs on the session's own thread, so that the
// program's thread can keep its windows painted and take the user's Esc meanwhile.
#include "platform/db/dbodbc.h"

#include "platform/db/dbconnection.h"

#include <QScopeGuard>

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;

// Spins until ready() or `limit` has passed; true when ready.
template <class Ready>
bool spinFor(std::chrono::microseconds limit, Ready ready)
{
    const Clock::time_point end = Clock::now() + limit;
    while (!ready()) {
        if (Clock::now() >= end)
            return false;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    return true;
}

// The caller's spin covers a row fetched from the driver's buffer; the session's thread
// waits a little longer for the next call, which follows once the row is stored.
constexpr std::chrono::microseconds kCallerSpin{50};
constexpr std::chrono::microseconds kServerSpin{200};

} // namespace

// The caller's view of the call under way, for the hook.
class OdbcCaller::Pending final : public ServerCall {
public:
    Pending(OdbcCaller& caller, SQLHSTMT stmt)
        : m_caller(caller),
          m_stmt(stmt),
          m_name(caller.m_name ? caller.m_name() : QString()),
          m_request(caller.m_request)
    {
    }

    QString connectionName() const override { return m_name; }
    ServerRequest request() const override { return m_request; }

    bool finished() const override { return m_caller.m_done.load(std::memory_order_acquire); }
    bool stoppable() const override { return m_stmt != SQL_NULL_HSTMT; }
    void giveUp() override { m_givenUp = true; }
    bool givenUp() const { return m_givenUp; }

    void whenFinished(std::function<void()> wake) override
    {
        std::unique_lock lock(m_caller.m_mutex);
        if (!finished()) {
            m_caller.m_wake = std::move(wake);
            return;
        }
        lock.unlock();
        if (wake)
            wake();
    }

    void cancel() override
    {
        // The driver takes SQLCancel from another thread while the statement waits: the
        // server gets an attention and the call returns with SQLSTATE HY008. Asked once; a
        // call that has returned has nothing left to stop.
        if (m_stmt == SQL_NULL_HSTMT || m_cancelled || finished())
            return;
        m_cancelled = true;
        SQLCancel(m_stmt);
    }

private:
    OdbcCaller& m_caller;
    SQLHSTMT m_stmt;
    bool m_cancelled = false;
    bool m_givenUp = false;
    QString m_name;
    ServerRequest m_request;
};

OdbcCaller::~OdbcCaller()
{
    // A thread given up is detached and keeps this alive until it has closed its session.
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

DbError OdbcCaller::givenUpError(ServerRequest request)
{
    QString text;
    switch (request) {
    case ServerRequest::Statement:
        text = u"サーバーの応答を待たずに接続を切断しました。"_s;
        break;
    // The request had gone out: the server may have carried it out before the session ended,
    // and nothing the program holds can tell.
    case ServerRequest::Commit:
        text = u"コミットの要求の応答を待たずに接続を切断しました。要求はすでにサーバーに届いていたため、"
               u"サーバーがコミットしたかどうかはわかりません。確かめるには、もう一度ログオンして行を読み直してください。"_s;
        break;
    case ServerRequest::Rollback:
        text = u"ロールバックの要求の応答を待たずに接続を切断しました。要求はすでにサーバーに届いていたため、"
               u"サーバーがロールバックしたかどうかはわかりません。確かめるには、もう一度ログオンして行を読み直してください。"_s;
        break;
    }
    return DbError(DbError::Info{0, u"08S01"_s, text, 0, false});
}

void OdbcCaller::refuseWhileWaiting() const
{
    if (m_givenUp)
        throw givenUpError(m_givenUpRequest);
    // The wait lets events run and input is swallowed, so no action of the user's starts a
    // statement here; one that comes from elsewhere (a timer) must not reach a session
    // whose answer is still on its way, not even to allocate a statement.
    if (m_inFlight)
        throw DbError::client(u"この接続は前の文の応答を待っています。しばらくしてからやり直してください。"_s);
}

SQLRETURN OdbcCaller::run(SQLHSTMT stmt, const std::function<SQLRETURN()>& call)
{
    if (m_givenUp)
        throw givenUpError(m_givenUpRequest);
    const ServerWaitHook& hook = serverWaitHook();
    if (!hook)
        return call();
    refuseWhileWaiting();
    m_inFlight = true;
    const auto idle = qScopeGuard([this] { m_inFlight = false; });
    {
        const std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] {
                serve();
                // Given up, the thread held the last reference but one: this ends with it.
                const std::shared_ptr<OdbcCaller> last = std::move(m_keepAlive);
            });
        m_wake = {};
        m_done.store(false, std::memory_order_relaxed);
        m_job.store(&call, std::memory_order_release);
    }
    m_changed.notify_all();
    const auto done = [this] { return m_done.load(std::memory_order_acquire); };
    if (spinFor(kCallerSpin, done))
        return m_rc;
    std::unique_lock lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::milliseconds(kQuietMs), done)) {
        lock.unlock();
        Pending pending(*this, stmt);
        // A hook returns once the call has finished or was given up; should one return early
        // or fail, the call is still the session's, and nothing else may use it before the
        // answer is in.
        const auto answered = [&] {
            lock.lock();
            if (pending.givenUp()) {
                // What the hook's wake posts to is gone once the hook has returned.
                m_wake = {};
                lock.unlock();
                m_givenUpRequest = pending.request();
                giveUp();
                throw givenUpError(m_givenUpRequest);
            }
            m_changed.wait(lock, done);
            m_wake = {};
        };
        try {
            hook(pending);
        } catch (...) {
            answered();
            throw;
        }
        answered();
    }
    return m_rc;
}

void OdbcCaller::giveUp()
{
    m_givenUp = true;
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_keepAlive = shared_from_this();
    }
    // Nobody joins the thread: it ends once the driver lets go of the call, perhaps only when
    // the server or the network closes the connection.
    m_thread.detach();
    // The session hands over everything of the driver's before the call's own caller frees
    // what it holds; its statement is among them.
    if (m_handOver)
        std::exchange(m_handOver, {})();
    {
        const std::lock_guard lock(m_mutex);
        m_handedOver = true;
    }
    m_changed.notify_all();
}

void OdbcCaller::keepUntilAnswered(std::shared_ptr<void> remains)
{
    std::unique_lock lock(m_mutex);
    if (m_closed) {
        // The call has returned: nothing of the driver's uses them any more.
        lock.unlock();
        remains.reset();
        return;
    }
    m_remains.push_back(std::move(remains));
}

void OdbcCaller::endSession(OdbcHandle dbc)
{
    const std::lock_guard lock(m_mutex);
    m_givenUpDbc = std::move(dbc);
}

void OdbcCaller::closeGivenUp(std::unique_lock<std::mutex>& lock)
{
    m_changed.wait(lock, [this] { return m_handedOver; });
    std::vector<std::shared_ptr<void>> remains = std::exchange(m_remains, {});
    OdbcHandle dbc = std::move(m_givenUpDbc);
    m_closed = true;
    lock.unlock();
    // Statements before their connection; the server then rolls back what the session held.
    remains.clear();
    if (dbc && !SQL_SUCCEEDED(SQLDisconnect(dbc.get()))) {
        SQLEndTran(SQL_HANDLE_DBC, dbc.get(), SQL_ROLLBACK);
        SQLDisconnect(dbc.get());
    }
    dbc.reset();
}

void OdbcCaller::serve()
{
    for (;;) {
        const std::function<SQLRETURN()>* job = nullptr;
        const auto taken = [&] { return (job = m_job.exchange(nullptr, std::memory_order_acquire)) != nullptr; };
        if (!spinFor(kServerSpin, taken)) {
            std::unique_lock lock(m_mutex);
            // A call given up just as it returned leaves the thread idle here.
            m_changed.wait(lock, [&] { return m_stop || m_abandoned || taken(); });
            if (!job) {
                if (m_abandoned)
                    closeGivenUp(lock);
                return;
            }
        }
        const SQLRETURN rc = (*job)();
        std::unique_lock lock(m_mutex);
        if (m_abandoned) {
            // Nobody waits for this answer: the call's caller has gone on without it.
            closeGivenUp(lock);
            return;
        }
        m_rc = rc;
        m_done.store(true, std::memory_order_release);
        // Woken under the lock, which whenFinished takes too: a waiter that saw the call
        // unfinished has its wake run, and what wake posts to is still there.
        if (m_wake)
            std::exchange(m_wake, {})();
        lock.unlock();
        m_changed.notify_all();
    }
}
