#pragma once
// Tabular plan results for the scripted session, from fixtures/showplan-all.json: "join"
// (a use row, a join of three operators) and "constant" (one constant query).
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

inline QJsonObject showplanResult(const QString& name)
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR "/fixtures/showplan-all.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(name).toObject();
}

// The constant plan with its statement row reading `statement`.
inline QJsonObject constantPlanResult(const QString& statement)
{
    QJsonObject result = showplanResult(QStringLiteral("constant"));
    QJsonArray rows = result.value(QStringLiteral("rows")).toArray();
    QJsonArray first = rows.at(0).toArray();
    first[0] = statement;
    rows[0] = first;
    result[QStringLiteral("rows")] = rows;
    return result;
}

// The probe "select 1" that confirms the plan mode, answered as a server in that mode does.
inline QJsonObject planProbeEntry()
{
    return QJsonObject{{QStringLiteral("sql"), QStringLiteral("select 1")},
                       {QStringLiteral("results"), QJsonArray{constantPlanResult(QStringLiteral("select 1"))}}};
}
