#pragma once
// Passwords kept outside the settings: the desktop secret service, or memory in tests.
// No call waits for ever: a secret service that does not answer in time counts as absent
// for the rest of the session, and callers then ask for the password at use.
#include <QHash>
#include <QString>

#include <memory>

class SecretStore {
public:
    enum class Status {
        Ok,
        NotFound,      // the service answered: there is no such secret
        Unavailable,   // no service, a refusal or no answer in time: nothing was kept or read
    };
    struct Result {
        Status status = Status::Unavailable;
        QString secret;   // only with Ok
    };

    virtual ~SecretStore();
    virtual Result read(const QString& key) = 0;
    virtual Status write(const QString& key, const QString& secret) = 0;
    // NotFound when there was nothing to remove.
    virtual Status remove(const QString& key) = 0;
    // Why the last call found no service, in the user's language; empty when it answered.
    virtual QString problem() const = 0;

    // The store every caller of the process uses: the desktop secret service unless one
    // was set (tests set a MemorySecretStore).
    static std::shared_ptr<SecretStore> instance();
    static void setInstance(std::shared_ptr<SecretStore> store);
};

class MemorySecretStore final : public SecretStore {
public:
    // An unavailable store keeps nothing, like a desktop without a secret service.
    explicit MemorySecretStore(bool available = true) : m_available(available) {}
    Result read(const QString& key) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;
    QString problem() const override;

    int writes() const { return m_writes; }
    QHash<QString, QString> contents() const { return m_secrets; }

private:
    QHash<QString, QString> m_secrets;
    bool m_available;
    int m_writes = 0;
};

// The desktop secret service through QtKeychain (libsecret on Linux). Never falls back to
// storing passwords in a plain file.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service, int timeoutMs = 3000);
    Result read(const QString& key) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;
    QString problem() const override { return m_problem; }

private:
    bool usable();

    QString m_service;
    int m_timeoutMs;
    bool m_gaveUp = false;
    QString m_problem;
};
