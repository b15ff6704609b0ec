#pragma once
// Scripted-session fixture entries built in code, for tests and benchmarks whose answers
// depend on the server profile or the size under test. Header-only: benchmarks include it
// without the test support library.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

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

// A fixture built in code, written to a file of a temporary folder for as long as it lives:
// a scripted session and the loopback TDS server both read fixtures from a file.
class FixtureFile {
public:
    explicit FixtureFile(const QJsonObject& fixture) : m_path(m_dir.filePath(QStringLiteral("fixture.json")))
    {
        QFile f(m_path);
        if (f.open(QIODevice::WriteOnly))
            f.write(QJsonDocument(fixture).toJson());
    }
    [[nodiscard]] const QString& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};
