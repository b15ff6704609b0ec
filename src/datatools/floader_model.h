#pragma once
// The bulk-copy window apart from its widgets: the catalog reads that list the tables and
// views of every database, the file-name proposals of the load page, and the opening's
// preselection.
#include "datatools/floader_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

// The databases the login may use.
[[nodiscard]] QString LoaderDatabaseListSql();
// The tables and views of one database as three columns (database, schema, name), after the
// use line of the database; showSys keeps the system objects.
[[nodiscard]] QString LoaderObjectListSql(const QString& database, int version, bool showSys);
// From version 9 with the system objects shown: the system views of the database, run
// without a use line. Empty when there is nothing to read.
[[nodiscard]] QString LoaderSystemViewSql(const QString& database, int version, bool showSys);

// What leaving the format or data field proposes for the fields after it; an empty text
// leaves that field as it is.
struct LoaderProposal {
    QString dataFile;
    QString object;
    QString logFile;
};
// file: the format or data file just given (blank: nothing proposed). From a format file the
// data file is the file with ".dat", the name the unload writes, unless dataField holds one
// the user chose. An empty object box gets the file's name without folder and extension; a
// non-blank log field becomes the stored log folder (else tempDir) with the file's base name
// and ".LOG".
[[nodiscard]] LoaderProposal ProposeFromFile(const QString& file, bool isFormatFile, const QString& dataField,
                                             const QString& objectBox, const QString& logField,
                                             const QString& storedLogFile, const QString& tempDir);

// The entries of `wanted` that `listed` holds (the same three parts, case aside), each as
// listed; the rest are dropped.
[[nodiscard]] QList<BcpObject> PreselectedObjects(const QList<BcpObject>& wanted, const QList<BcpObject>& listed);

// "BCP - login @ server.database", the key and caption of one connection's window.
[[nodiscard]] QString LoaderCaption(const QString& login, const QString& server, const QString& database);
// The output folder as the unload writes into it: trimmed, ending with "/".
[[nodiscard]] QString LoaderSaveFolder(const QString& field);
// A number field as LoadOption keeps it (0 for empty or not a number), and back (0: empty).
[[nodiscard]] int LoaderNumber(const QString& field);
[[nodiscard]] QString LoaderNumberText(int value);
