#pragma once
// What the generator window's tests share: a connection window on the definition windows'
// logon answers followed by a generator fixture, answers for the fixed values the input check
// tries, screenshots beside the executable, and the statements sent that hold a text.
#include "datatools/fdatagen.h"
#include "objects/common/defform_fakes_test.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>

// The definition windows' logon answers, then the generator's catalog answers; `first` go
// before the logon's (an edition that makes the server Azure).
inline QJsonObject dataGenFixtureWith(const QString& scenario, const QJsonArray& first = {})
{
    QJsonObject logon = readDefFormFixture(QStringLiteral("defform-v13.json"));
    QJsonArray statements = first;
    for (const QJsonValue& v : logon.value(QStringLiteral("statements")).toArray())
        statements.append(v);
    if (!scenario.isEmpty()) {
        QFile f(QStringLiteral(QV_TEST_DATA_DIR) + QStringLiteral("/fixtures/") + scenario);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QJsonValue& v :
             QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("statements")).toArray())
            statements.append(v);
    }
    logon[QStringLiteral("statements")] = statements;
    return logon;
}

class DataGenWindow : public WindowTest {
protected:
    void TearDown() override
    {
        TfrmDataGenerate::SetModalRunner({});
        ForcedDBVersion = 0;
        WindowTest::TearDown();
    }
    TfrmObject* open(const QString& scenario, const QJsonArray& first = {})
    {
        return TfrmObject::Create(*main, QStringLiteral("Sales"), QStringLiteral("sa"), QStringLiteral("pw"),
                                  QStringLiteral("srv"),
                                  std::make_unique<ScriptedConnection>(dataGenFixtureWith(scenario, first), script));
    }
    ScriptedBackEnd* script = nullptr;
};

inline void saveDataGenShot(QWidget& w, const QString& name)
{
    // beside the test executable, never into the source tree
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + name));
}

// A one-cell answer to a statement.
inline QJsonObject dataGenSelectAnswer(const QString& sql, const QJsonValue& value)
{
    return {{QStringLiteral("sql"), sql},
            {QStringLiteral("columns"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QString()}, {QStringLiteral("type"), QStringLiteral("nvarchar")}}}},
            {QStringLiteral("rows"), QJsonArray{QJsonArray{value}}}};
}

// The fixed values of the ten-column fixture as the input check tries them on the server.
inline QJsonArray dataGenProbeAnswers()
{
    return {dataGenSelectAnswer(QStringLiteral("SELECT ((1))"), 1),
            dataGenSelectAnswer(QStringLiteral("SELECT 'abc'"), QStringLiteral("abc")),
            dataGenSelectAnswer(QStringLiteral("SELECT getdate()"), QStringLiteral("2024-01-01")),
            QJsonObject{{QStringLiteral("sql"), QStringLiteral("SELECT abc")},
                        {QStringLiteral("error"), QJsonObject{{QStringLiteral("number"), 207},
                                                              {QStringLiteral("message"),
                                                               QStringLiteral("Invalid column name 'abc'.")}}}}};
}

// Statements sent so far whose text contains `part`.
inline int dataGenCallsOf(const ScriptedBackEnd& script, const QString& part)
{
    int n = 0;
    for (const ScriptedCall& call : script.calls())
        n += call.sql.contains(part);
    return n;
}
