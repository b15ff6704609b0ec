/*
 * Checks that the in-memory and the keychain secret stores tell their outcomes apart by status,
 * and that problem() has a text once a store proves unreachable. The first goes through a write,
 * read and remove cycle, the second is given a bus address that leads nowhere.
 */
#include "platform/secrets/secretstore.h"

#include "support/qvtest.h"

#include <QElapsedTimer>

namespace secretstore_test {

using namespace Qt::StringLiterals;

TEST(MemorySecretStore, KeepsRemovesAndCanPlayAbsent)
{
    MemorySecretStore s;
    EXPECT_EQ(s.read(u"LOADER"_s).status, SecretStore::Status::NotFound);
    EXPECT_EQ(s.write(u"LOADER"_s, u"p"_s), SecretStore::Status::Ok);
    const auto r = s.read(u"LOADER"_s);
    EXPECT_EQ(r.status, SecretStore::Status::Ok);
    EXPECT_EQ(r.secret, u"p"_s);
    EXPECT_EQ(s.remove(u"LOADER"_s), SecretStore::Status::Ok);
    // A second removal finds nothing, which is an ordinary answer: problem() stays empty after it.
    EXPECT_EQ(s.remove(u"LOADER"_s), SecretStore::Status::NotFound);
    EXPECT_TRUE(s.problem().isEmpty());

    MemorySecretStore absent(false);
    EXPECT_EQ(absent.write(u"LOADER"_s, u"p"_s), SecretStore::Status::Unavailable);
    EXPECT_EQ(absent.read(u"LOADER"_s).status, SecretStore::Status::Unavailable);
    EXPECT_FALSE(absent.problem().isEmpty());
}

// Without a reachable secret service (the test's private home has no session bus of its
// own), the keychain answers "unavailable" within its deadline and then stops asking.
TEST(KeychainSecretStore, GivesUpInTimeWhenNoServiceAnswers)
{
    const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quarvel-test-bus");
    KeychainSecretStore store(u"Quarvel for SQL Server test"_s, 2000);
    QElapsedTimer clock;
    clock.start();
    const auto first = store.read(u"nothing-here"_s);
    EXPECT_LT(clock.elapsed(), 10000);
    // A keychain that answers without this bus gives another status, and then only the time limit
    // above is checked.
    if (first.status == SecretStore::Status::Unavailable) {
        EXPECT_FALSE(store.problem().isEmpty());
        clock.restart();
        EXPECT_EQ(store.write(u"nothing-here"_s, u"x"_s), SecretStore::Status::Unavailable);
        EXPECT_LT(clock.elapsed(), 100) << "a service that failed once is not asked again";
    }
    // The environment belongs to the whole process. qgetenv gives an empty array for an unset
    // variable, so that case is put back by unsetting.
    if (bus.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
}

} // namespace secretstore_test
