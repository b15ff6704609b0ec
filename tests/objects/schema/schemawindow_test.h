#pragma once
// A scripted connection for the schema windows' tests: the object list window's logon
// answers followed by a test's own fixture files.
#include "shell/fobject_fakes_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <initializer_list>

class FixtureConnection final : public Connection {
public:
    FixtureConnection(const QJsonObject& fixture, ScriptedBackEnd*& backEnd)
        : Connection(std::make_unique<ScriptedBackEnd>(fixture))
    {
        backEnd = static_cast<ScriptedBackEnd*>(Connection::backEnd());
    }
};

inline QJsonObject jsonFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The logon's statements, then those of each file in turn.
inline QJsonObject logonFixtureWith(std::initializer_list<QString> paths)
{
    QJsonObject logon = jsonFile(testDataDir() + QStringLiteral("/shell/fixtures/fobject-v13.json"));
    QJsonArray statements = logon.value(QStringLiteral("statements")).toArray();
    for (const QString& path : paths) {
        for (const QJsonValue& v : jsonFile(path).value(QStringLiteral("statements")).toArray())
            statements.append(v);
    }
    logon.insert(QStringLiteral("statements"), statements);
    return logon;
}
