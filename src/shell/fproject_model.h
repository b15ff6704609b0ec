#pragma once
// The databases chosen for display on one server: a text value "DataBase" under
// OBJECTTREE\<server>, one name a line, shared by every connection to that server.
#include <QList>
#include <QString>
#include <QStringList>

// The chosen names in stored order; empty when the key or the value is missing. Never
// creates the key.
[[nodiscard]] QStringList ReadChosenDatabases(const QString& server);
// Stores names as they are, one a line (key created when missing).
void WriteChosenDatabases(const QString& server, const QStringList& names);

// The stored text of a set and back: each name ends with CRLF; reading accepts any line end
// and ignores empty lines.
[[nodiscard]] QString JoinDatabaseLines(const QStringList& names);
[[nodiscard]] QStringList SplitDatabaseLines(const QString& text);

// For each database of the server, whether it is in the stored set (without regard to
// case). Stored names the server no longer has have no entry and are dropped by the next save.
[[nodiscard]] QList<bool> ChosenMarks(const QStringList& databases, const QStringList& stored);
