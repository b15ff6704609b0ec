// Test entry: a headless QApplication and a process-wide temporary home, so no test
// can touch the real user's settings even when it forgets its own TempHome.
#include "support/qvtest.h"

#include <QApplication>

#include <gmock/gmock.h>
#include <memory>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto home = std::make_unique<TempHome>();
    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tolvaris"));
    return RUN_ALL_TESTS();
}
