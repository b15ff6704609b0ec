#pragma once
// Scripted-session fixture entries built in code, for tests and benchmarks whose answers
// depend on the server profile or the size under test. Header-only: benchmarks include it
// without the test support library.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Result columns by name, all of one type.
inline QJsonArray fixtureColumns(const QStringList& names, const QString& type = QStringLiteral("nvarchar"))
{
    QJsonArray columns;
    for (const QString& n : names)
        columns.append(QJsonObject{{QStringLiteral("name"), n}, {QStringLiteral("type"), type}});
    return columns;
}

// An entry answering the query id with these parameters by these rows.
inline QJsonObject fixtureEntryRows(const QString& id, const QJsonArray& params, const QStringList& columns,
                                    const QJsonArray& rows)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("params"), params},
                       {QStringLiteral("columns"), fixtureColumns(columns)},
                       {QStringLiteral("rows"), rows}};
}

// The same with the rows as a braced list: a single braced QJsonArray would be copied, not
// wrapped as one row.
inline QJsonObject fixtureEntry(const QString& id, const QJsonArray& params, const QStringList& columns,
                                std::initializer_list<QJsonArray> rows)
{
    QJsonArray all;
    for (const QJsonArray& row : rows)
        all.append(row);
    return fixtureEntryRows(id, params, columns, all);
}
