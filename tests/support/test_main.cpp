// Test entry: a headless QApplication, a process-wide temporary home and an in-memory
// secret store, so no test can touch the real user's settings or keyring even when it
// forgets its own TempHome.
#include "support/qvtest.h"

#include "platform/db/dbscripted.h"
#include "platform/secrets/secretstore.h"
#include "support/tdsserver/tdstestserver.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <memory>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = std::make_unique<TempHome>();
    SecretStore::setInstance(std::make_shared<MemorySecretStore>());
    // A statement the scripted session or the TDS test server does not expect fails the
    // test even where the code under test catches every exception.
    ScriptedBackEnd::setFailureHandler([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    TdsTestServer::setFailureHandler([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tolvaris"));
    return RUN_ALL_TESTS();
}
