#pragma once
// What the data frame's tests share: a host of a chosen kind, the statements of a fixture,
// and scripted sessions whose fixtures are written to the test's own folder.
#include "controls/rdata_host.h"
#include "platform/db/dbscripted.h"
#include "support/filesizelimit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

struct TestDataHost final : IDataFrameHost {
    explicit TestDataHost(TDataHostKind k) : kind(k) {}
    TDataHostKind DataHostKind() const override { return kind; }
    QStringList ComputedFields() const override { return computed; }
    TDataHostKind kind;
    QStringList computed;   // what a table host says its table computes
};

inline QJsonObject column(const QString& name, const QString& type)
{
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}};
}

inline QJsonObject answer(const QString& sql, const QJsonArray& columns, const QJsonArray& rows)
{
    return QJsonObject{{QStringLiteral("sql"), sql}, {QStringLiteral("columns"), columns}, {QStringLiteral("rows"), rows}};
}

class ScriptedSessions {
public:
    explicit ScriptedSessions(QString folder) : m_folder(std::move(folder)) {}

    // A session answering the statements, from a fixture file of its own.
    ScriptedSession& add(const QJsonArray& statements)
    {
        const QString path = m_folder + QStringLiteral("/fixture%1.json").arg(m_sessions.size());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{QStringLiteral("statements"), statements}}).toJson());
        f.close();
        m_sessions.push_back(std::make_unique<ScriptedSession>(path));
        return *m_sessions.back();
    }

private:
    QString m_folder;
    std::vector<std::unique_ptr<ScriptedSession>> m_sessions;
};
