#pragma once
// The Agent windows' tests: a main window with an object list window on the scripted
// session, answering the logon and then the agent fixtures given.
#include "objects/schema/schemawindow_test.h"
#include "shell/fobject.h"

#include <QJsonObject>

class AgentWindowTest : public WindowTest {
protected:
    // An object list window on "srv", database Sales, answering `fixture` after the logon.
    TfrmObject* connect(const QJsonObject& fixture)
    {
        owner = TfrmObject::Create(*main, QStringLiteral("Sales"), QStringLiteral("sa"), QStringLiteral("pw"),
                                   QStringLiteral("srv"), std::make_unique<FixtureConnection>(fixture, script));
        return owner;
    }

    static QJsonObject agentFixture(const QString& name)
    {
        return logonFixtureWith({QStringLiteral(QV_TEST_DATA_DIR) + QStringLiteral("/fixtures/") + name});
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};
