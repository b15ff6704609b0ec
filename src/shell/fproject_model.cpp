/*
 * Turns a server's chosen databases into one text value and back, and matches the stored names
 * against those the server has now.
 */
#include "shell/fproject_model.h"

#include "core/qvreg.h"
#include "core/qvsub.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Reading and writing both take their key from here, so they cannot drift apart.
QString keyOf(const QString& server)
{
    return RegistryPath(u"OBJECTTREE\\"_s + server);
}

} // namespace

// The names "a" and "b" give "a\r\nb\r\n".
QString JoinDatabaseLines(const QStringList& names)
{
    QString text;
    for (const QString& name : names)
        text += name + u"\r\n"_s;
    return text;
}

QStringList SplitDatabaseLines(const QString& text)
{
    // CRLF stands first so that the pair matches as one line end; the empty part after the last
    // one is skipped.
    static const QRegularExpression lineEnd(u"\r\n|\r|\n"_s);
    return text.split(lineEnd, Qt::SkipEmptyParts);
}

QStringList ReadChosenDatabases(const QString& server)
{
    if (!Registry || !Registry->OpenKeyReadOnly(keyOf(server)))
        return {};
    const QString text = Registry->GetString(u"DataBase"_s, QString());
    Registry->CloseKey();
    return SplitDatabaseLines(text);
}

void WriteChosenDatabases(const QString& server, const QStringList& names)
{
    if (!Registry->OpenKey(keyOf(server), true))
        return;
    Registry->WriteString(u"DataBase"_s, JoinDatabaseLines(names));
    Registry->CloseKey();
}

QList<bool> ChosenMarks(const QStringList& databases, const QStringList& stored)
{
    QList<bool> marks;
    marks.reserve(databases.size());
    // Case is ignored, so a stored "SALES" marks the database "Sales".
    for (const QString& database : databases)
        marks.append(stored.contains(database, Qt::CaseInsensitive));
    return marks;
}
