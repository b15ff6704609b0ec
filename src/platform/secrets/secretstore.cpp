/*
 * Stores, reads and deletes secrets by key, either in memory or through the desktop keychain. One
 * process-wide store sits behind SecretStore::instance() and can be replaced with setInstance().
 * Each keychain operation passes usable(), runs its asynchronous job to an answer or a deadline in
 * runJob(), and lets settle() turn the outcome into a status. The first failure other than a
 * missing entry makes that store refuse its later calls.
 */
#include "platform/secrets/secretstore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

using namespace Qt::StringLiterals;

namespace {

const QString kNoService =
    u"パスワードを保管する鍵束サービス (Secret Service) が見つからないため、パスワードは保存されません。"_s;
const QString kNoAnswer = u"鍵束サービスが応答しないため、パスワードは保存されません。"_s;
const QString kDenied = u"鍵束サービスへのアクセスが拒否されたため、パスワードは保存されません。"_s;

std::shared_ptr<SecretStore>& slot()
{
    static std::shared_ptr<SecretStore> s;
    return s;
}

// The error means something only when answered is true; its default is no answer from the service.
struct JobOutcome {
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString secret;
};

// Runs one keychain job with a deadline. A job that has not answered by then is left to
// delete itself whenever it ends; its late answer is ignored.
JobOutcome runJob(QKeychain::Job* job, int timeoutMs)
{
    JobOutcome out;
    job->setAutoDelete(false);
    // Without a keychain the job must fail; the library's fallback would keep the password in
    // plain settings.
    job->setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        out.answered = true;
        out.error = j->error();
        if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j))
            out.secret = r->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job may finish inside start(). The quit() it made then has no effect on a loop not yet
    // running, so exec() would wait out the whole deadline. User input is held back so that no
    // click or key re-enters the caller meanwhile.
    if (!out.answered)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The lambda writes to locals of this call, so a late finish must not reach it.
    QObject::disconnect(job, nullptr, &loop, nullptr);
    if (out.answered)
        job->deleteLater();
    else
        job->setAutoDelete(true);
    return out;
}

} // namespace

SecretStore::~SecretStore() = default;

std::shared_ptr<SecretStore> SecretStore::instance()
{
    if (!slot())
        slot() = std::make_shared<KeychainSecretStore>(u"Quarvel for SQL Server"_s);
    return slot();
}

// After a null store, the next instance() builds a keychain store again.
void SecretStore::setInstance(std::shared_ptr<SecretStore> store)
{
    slot() = std::move(store);
}

SecretStore::Result MemorySecretStore::read(const QString& key)
{
    if (!m_available)
        return {Status::Unavailable, {}};
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.cend())
        return {Status::NotFound, {}};
    return {Status::Ok, *it};
}

SecretStore::Status MemorySecretStore::write(const QString& key, const QString& secret)
{
    if (!m_available)
        return Status::Unavailable;
    // Counts overwrites too, but not calls refused as unavailable.
    ++m_writes;
    m_secrets.insert(key, secret);
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::remove(const QString& key)
{
    if (!m_available)
        return Status::Unavailable;
    return m_secrets.remove(key) ? Status::Ok : Status::NotFound;
}

QString MemorySecretStore::problem() const
{
    return m_available ? QString() : kNoService;
}

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{
}

namespace {

// With a deadline of 3000 ms, a hung service costs one call 3 seconds; gaveUp then makes usable()
// turn the later ones away at once.
SecretStore::Status settle(const JobOutcome& out, bool& gaveUp, QString& problem)
{
    if (out.answered && out.error == QKeychain::NoError) {
        problem.clear();
        return SecretStore::Status::Ok;
    }
    // A missing entry is still an answer from a working service, so it doesn't set gaveUp.
    if (out.answered && out.error == QKeychain::EntryNotFound) {
        problem.clear();
        return SecretStore::Status::NotFound;
    }
    // Any other outcome would repeat on every call (and a hung service would stall each
    // one), so the session goes on without the service.
    gaveUp = true;
    if (!out.answered)
        problem = kNoAnswer;
    else if (out.error == QKeychain::AccessDenied || out.error == QKeychain::AccessDeniedByUser)
        problem = kDenied;
    else
        problem = kNoService;
    return SecretStore::Status::Unavailable;
}

} // namespace

bool KeychainSecretStore::usable()
{
    // This refusal leaves m_gaveUp alone, so calls made once the application object exists can
    // still reach the keychain.
    if (!QCoreApplication::instance()) {   // jobs need an event loop
        m_problem = kNoService;
        return false;
    }
    return !m_gaveUp;
}

SecretStore::Result KeychainSecretStore::read(const QString& key)
{
    if (!usable())
        return {Status::Unavailable, {}};
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobOutcome out = runJob(job, m_timeoutMs);
    const Status st = settle(out, m_gaveUp, m_problem);
    return {st, st == Status::Ok ? out.secret : QString()};
}

SecretStore::Status KeychainSecretStore::write(const QString& key, const QString& secret)
{
    if (!usable())
        return Status::Unavailable;
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(secret);
    // runJob() takes over the job's deletion, so nothing is freed here.
    return settle(runJob(job, m_timeoutMs), m_gaveUp, m_problem);
}

SecretStore::Status KeychainSecretStore::remove(const QString& key)
{
    if (!usable())
        return Status::Unavailable;
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    return settle(runJob(job, m_timeoutMs), m_gaveUp, m_problem);
}
