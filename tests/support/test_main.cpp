// Test entry: a headless QApplication, a process-wide temporary home and an in-memory
// secret store, so no test can touch the real user's settings or keyring even when it
// forgets its own TempHome.
#include "support/qvtest.h"

#include "core/widgets/qvapplication.h"
#include "platform/db/dbscripted.h"
#include "platform/secrets/secretstore.h"
#include "support/tdsserver/tdstestserver.h"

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
    // A failure that reaches the program's last net fails the test; a box nobody answers
    // would hang it. Tests of the net itself put their own observer in.
    TqvApplication::setFailureObserver([](const QString& text) {
        ADD_FAILURE() << "a failure reached the event loop: " << text.toStdString();
        return false;
    });
    ::testing::InitGoogleMock(&argc, argv);
    TqvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tolvaris"));
    return RUN_ALL_TESTS();
}
