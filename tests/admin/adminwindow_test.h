#pragma once
// What the administration windows' GUI tests share.
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>

// Saves the window as the user sees it beside the test executable, never into the source tree.
inline void saveAdminScreenshot(QWidget& window, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/");
    QDir().mkpath(dir);
    window.grab().save(dir + name);
}

// The server's refusal of a statement as a fixture entry writes it.
inline QJsonObject fixtureError(int number, const QString& state, const QString& message)
{
    return QJsonObject{{QStringLiteral("number"), number},
                       {QStringLiteral("state"), state},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("line"), 1}};
}

// fixture with `first` answered before its own statements.
inline QJsonObject answeredFirst(QJsonObject fixture, QJsonArray first)
{
    for (const QJsonValue& v : fixture.value(QStringLiteral("statements")).toArray())
        first.append(v);
    fixture.insert(QStringLiteral("statements"), first);
    return fixture;
}
