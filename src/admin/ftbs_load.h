#pragma once
// The filegroup and file window's reads: the file query by server version and kind, the
// stored objects of a filegroup. Names reach the server only as bound values; each read
// runs after the "use" line of the window's database.
#include "admin/ftbs_model.h"
#include "objects/common/catalog_sql.h"

#include <QList>

class Connection;
class Query;

// Filegroup kind: the files of :FILEGROUP; file kind: the file :FILE. From version 9 the
// database is bound too (:DATABASE); below, the database's own sysfiles answers.
[[nodiscard]] CatalogQuery tbsFileQuery(int version, TbsKind kind);
// The tables, indexes and constraints stored in :FILEGROUP, on one line: four blocks joined
// by UNION ALL, the system objects left out unless showSysObj.
[[nodiscard]] CatalogQuery tbsContentsQuery(int version, bool showSysObj);

// The files of name (a filegroup or a file) in database, in the server's order. Server
// errors propagate; a name the server does not know reads no row.
[[nodiscard]] QList<TbsFileRead> loadTbsFiles(Connection& db, int version, TbsKind kind, const QString& database,
                                              const QString& name);

// Whether database holds the filegroup :FILEGROUP (a filegroup without files reads no file).
[[nodiscard]] CatalogQuery tbsFileGroupIdQuery();
[[nodiscard]] bool fileGroupExists(Connection& db, const QString& database, const QString& group);

// Opens the stored-object read of group in database on q (every marker bound to group);
// the caller walks its rows with storedObjectAt. Server errors propagate.
void openStoredObjects(Query& q, int version, bool showSysObj, const QString& database, const QString& group);
[[nodiscard]] TbsStoredObject storedObjectAt(const Query& q, int row);
