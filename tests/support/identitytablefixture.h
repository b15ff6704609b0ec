#pragma once
// dbo.k (id int identity primary key, a nvarchar(10)) holding (1, a1), as the TDS test server
// answers a window showing it in the database Sales, and a record `n` added to it: the insert
// (answered each time it comes, so that a second insert shows in the count), the row it
// wrote, read back by its key (2), and read again once its transaction ended, as the server
// then holds it (`kept`: the row (2, n); else none).
#include "support/describefixture.h"
#include "support/writefixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <initializer_list>

inline const QString kIdentityTable = QStringLiteral("select * from dbo.k");
inline const QString kIdentityReadBack = QStringLiteral("SELECT [id], [a] FROM [dbo].[k] WHERE [id] = :P1");

inline QString identityInsertSql()
{
    return countedSql(QStringLiteral("INSERT INTO [dbo].[k] ([a]) VALUES (:P1)"))
        .replace(QStringLiteral("[written]"), QStringLiteral("[written], SCOPE_IDENTITY() AS [scope_identity]"));
}

inline void appendIdentityTable(QJsonArray& st, bool kept = true)
{
    const auto column = [](const char* name, const char* type) {
        return QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("type"), QString::fromLatin1(type)}};
    };
    QJsonObject id = column("id", "int");
    id.insert(QStringLiteral("identity"), true);
    const QJsonArray cols{id, column("a", "nvarchar")};
    // Rows built by append: a QJsonArray braced around a single QJsonArray copies it.
    const auto rows = [](std::initializer_list<QJsonArray> list) {
        QJsonArray out;
        for (const QJsonArray& row : list)
            out.append(row);
        return out;
    };
    const QJsonArray first{1, QStringLiteral("a1")};
    const QJsonArray added{2, QStringLiteral("n")};
    // Once `n` is inserted (and committed) every later read holds it as row 2.
    st.append(QJsonObject{{QStringLiteral("sql"), kIdentityTable}, {QStringLiteral("once"), true},
                          {QStringLiteral("columns"), cols}, {QStringLiteral("rows"), rows({first})}});
    st.append(QJsonObject{{QStringLiteral("sql"), kIdentityTable}, {QStringLiteral("columns"), cols},
                          {QStringLiteral("rows"), rows({first, added})}});
    st.append(describeResultEntry(kIdentityTable, QStringLiteral("Sales"), QStringLiteral("dbo"),
                                  {{QStringLiteral("id"), QStringLiteral("int"), QStringLiteral("k"), QStringLiteral("id"), true, true},
                                   {QStringLiteral("a"), QStringLiteral("nvarchar(10)"), QStringLiteral("k"), QStringLiteral("a")}}));
    const QJsonObject identity{{QStringLiteral("name"), QStringLiteral("scope_identity")}, {QStringLiteral("type"), QStringLiteral("numeric")},
                               {QStringLiteral("precision"), 38}, {QStringLiteral("scale"), 0}};
    st.append(QJsonObject{
        {QStringLiteral("sql"), identityInsertSql()}, {QStringLiteral("params"), QJsonArray{QStringLiteral("n")}},
        {QStringLiteral("results"),
         QJsonArray{QJsonObject{{QStringLiteral("rowsAffected"), 1}},
                    QJsonObject{{QStringLiteral("columns"), QJsonArray{column("written", "int"), identity}},
                                {QStringLiteral("rows"), rows({QJsonArray{1, 2}})}}}}});
    st.append(QJsonObject{{QStringLiteral("sql"), kIdentityReadBack}, {QStringLiteral("params"), QJsonArray{2}},
                          {QStringLiteral("columns"), cols}, {QStringLiteral("rows"), rows({added})}});
    st.append(QJsonObject{{QStringLiteral("sql"), rowProbeSql(kIdentityReadBack)}, {QStringLiteral("params"), QJsonArray{2}},
                          {QStringLiteral("columns"), cols}, {QStringLiteral("rows"), kept ? rows({added}) : QJsonArray()}});
}
