#pragma once
// What the definition windows' tests share: a connection on a scripted back end the test
// keeps a pointer to, answering the next message box, and the shared fixtures.
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbscripted.h"
#include "support/qvtest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QString>

#include <memory>

class ScriptedConnection final : public Connection {
public:
    ScriptedConnection(const QJsonObject& fixture, ScriptedBackEnd*& backEnd)
        : Connection(std::make_unique<ScriptedBackEnd>(fixture))
    {
        backEnd = static_cast<ScriptedBackEnd*>(Connection::backEnd());
    }
};

// Answers the next message box with the button id and keeps its text.
inline void answer(int id, QString* text = nullptr)
{
    whenModal<TqvMsgDialog>([=](TqvMsgDialog& box) {
        if (text)
            *text = box.message();
        box.button(id)->click();
    });
}

// A fixture of tests/objects/common/fixtures (the definition windows' logon answers, the
// frames' catalog answers), for the tests of the windows built on the base in other folders.
inline QJsonObject readDefFormFixture(const QString& name)
{
    QFile f(testDataDir() + QStringLiteral("/objects/common/fixtures/") + name);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}
