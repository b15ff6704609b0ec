#pragma once
// What the security windows' tests share: a login-like set of permission classes and shell
// services that record each DDL request instead of running it.
#include "objects/common/defform_fakes_test.h"
#include "security/rsecres_model.h"
#include "shell/ddlroad_fakes_test.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <vector>

// Server (0): CONNECT SQL, VIEW SERVER STATE; login (1, " ON LOGIN::"): CONTROL, IMPERSONATE,
// VIEW DEFINITION; both granted by "sa" unless the catalog says otherwise.
inline QList<SecurableClass> loginLikeClasses()
{
    SecurableClass server;
    server.RsType = 0;
    server.kindCodes = {QStringLiteral("0")};
    server.kindText = QStringLiteral("サーバー");
    server.catalogClass = 100;
    server.permissions = {QStringLiteral("CONNECT SQL"), QStringLiteral("VIEW SERVER STATE")};
    server.defaultGrantor = QStringLiteral("sa");
    SecurableClass login = server;
    login.RsType = 1;
    login.kindCodes = {QStringLiteral("1")};
    login.kindText = QStringLiteral("ログイン");
    login.image = 119;
    login.catalogClass = 101;
    login.permissions = {QStringLiteral("CONTROL"), QStringLiteral("IMPERSONATE"), QStringLiteral("VIEW DEFINITION")};
    login.onForm = QStringLiteral(" ON LOGIN::");
    return {server, login};
}

// A fixture file for the loopback TDS server in folder: the object list's logon answers,
// then `statements`. Returns its path.
inline QString writeTdsFixture(const QString& folder, const QString& name, const QJsonArray& statements)
{
    QFile logon(testDataDir() + QStringLiteral("/shell/fixtures/fobject-tds.json"));
    logon.open(QIODevice::ReadOnly);
    QJsonObject fixture = QJsonDocument::fromJson(logon.readAll()).object();
    QJsonArray all = fixture.value(QStringLiteral("statements")).toArray();
    for (const QJsonValue& v : statements)
        all << v;
    fixture.insert(QStringLiteral("statements"), all);
    const QString path = QDir(folder).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(QJsonDocument(fixture).toJson());
    return path;
}

// The definition windows' logon answers, then the statements of tests/security/fixtures/<file>.
inline QJsonObject securityFixture(const QString& file)
{
    QJsonObject all = readDefFormFixture(QStringLiteral("defform-v13.json"));
    QJsonArray statements = all.value(QStringLiteral("statements")).toArray();
    QFile f(testDataDir() + QStringLiteral("/security/fixtures/") + file);
    f.open(QIODevice::ReadOnly);
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("statements")).toArray())
        statements << v;
    all.insert(QStringLiteral("statements"), statements);
    return all;
}

// A main window with an object list window on the scripted fixture (server "srv", database
// Sales) and recording shell services installed.
class SecurityWindowTest : public WindowTest {
protected:
    explicit SecurityWindowTest(QString fixtureFile) : m_fixtureFile(std::move(fixtureFile)) {}
    void SetUp() override
    {
        WindowTest::SetUp();
        SetServices(&services);
        owner = TfrmObject::Create(*main, QStringLiteral("Sales"), QStringLiteral("sa"), QStringLiteral("pw"),
                                   QStringLiteral("srv"),
                                   std::make_unique<ScriptedConnection>(securityFixture(m_fixtureFile), script));
    }
    void TearDown() override
    {
        SetServices(nullptr);
        WindowTest::TearDown();
    }

    RecordingServices services;
    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;

private:
    QString m_fixtureFile;
};
