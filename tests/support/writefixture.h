#pragma once
// SQL Server's answers to what a grid's write sends, for fixtures built in code: the write
// counted in its own batch, and the catalog's word on the table's triggers.
#include "platform/db/dbsqltext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The statement that reads a written row again after its transaction ended, to learn what the
// server kept of the write: the write's read-back ("SELECT [id], [a] FROM ... WHERE ...") taking
// at most two rows.
inline QString rowProbeSql(const QString& readBack)
{
    return QStringLiteral("SELECT TOP (2) ") + readBack.mid(7);
}

// The statement that counts the rows holding a key-less write's values, in its transaction
// just after the write and again once the transaction ended: the read-back's FROM and WHERE.
inline QString rowCountSql(const QString& readBack)
{
    return QStringLiteral("SELECT COUNT(*)") + readBack.mid(readBack.indexOf(QStringLiteral(" FROM ")));
}

// The answer to that count: `rows` rows hold the values (once, or every time).
inline QJsonObject rowCountEntry(const QString& readBack, const QJsonArray& params, int rows, bool once = true)
{
    QJsonObject entry{{QStringLiteral("sql"), rowCountSql(readBack)},
                      {QStringLiteral("params"), params},
                      {QStringLiteral("columns"), QJsonArray{QJsonObject{{QStringLiteral("name"), QString()},
                                                                         {QStringLiteral("type"), QStringLiteral("int")}}}},
                      {QStringLiteral("rows"), QJsonArray{QJsonArray{rows}}}};
    if (once)
        entry.insert(QStringLiteral("once"), true);
    return entry;
}

// A generated write as sent: followed by the count it selects after itself.
inline QString countedSql(const QString& statement)
{
    return statement + QStringLiteral(";\nSELECT @@ROWCOUNT AS [written]");
}

// The answer to a counted write that touched `rows` rows, once: the statement's count (which
// NOCOUNT holds back on the TDS test server), then the count the batch selects.
inline QJsonObject countedWriteEntry(const QString& statement, const QJsonArray& params, int rows = 1)
{
    const QJsonObject written{{QStringLiteral("name"), QStringLiteral("written")}, {QStringLiteral("type"), QStringLiteral("int")}};
    return QJsonObject{
        {QStringLiteral("sql"), countedSql(statement)},
        {QStringLiteral("params"), params},
        {QStringLiteral("once"), true},
        {QStringLiteral("results"),
         QJsonArray{QJsonObject{{QStringLiteral("rowsAffected"), rows}},
                    QJsonObject{{QStringLiteral("columns"), QJsonArray{written}},
                                {QStringLiteral("rows"), QJsonArray{QJsonArray{rows}}}}}}};
}

// The catalog's count of the enabled insert and update triggers of `table` (bracketed, as the
// write names it) on SQL Server 2005 and later, or on 2000 with `v8`.
inline QJsonObject triggersEntry(const QString& table, int inserts = 0, int updates = 0, bool v8 = false)
{
    const auto col = [](const char* name) {
        return QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("type"), QStringLiteral("int")}};
    };
    return QJsonObject{{QStringLiteral("sql"), v8 ? enabledTriggersSqlV8() : enabledTriggersSqlV9(QString())},
                       {QStringLiteral("params"), QJsonArray{table}},
                       {QStringLiteral("columns"), QJsonArray{col("inserts"), col("updates")}},
                       {QStringLiteral("rows"), QJsonArray{QJsonArray{inserts, updates}}}};
}
