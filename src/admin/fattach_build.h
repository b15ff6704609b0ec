#pragma once
// The attach window's statements: what the server reads of a primary data file, and the
// attach of a database from its files.
#include "objects/common/catalog_sql.h"

#include <QString>
#include <QStringList>

// "dbcc checkprimaryfile (:FILE , 2)": the database's properties ("Database name" among
// them); with 3 the database's files, the physical name in the fourth column.
[[nodiscard]] CatalogQuery attachPrimaryFileQuery(int level);
// "sp_attach_db N'name',N'file1',N'file2',…": every file as given, an empty one as N''.
[[nodiscard]] QString attachStatement(const QString& name, const QStringList& files);
// The kind of a file by its extension, in any case: ".mdf" and ".ndf" "DATA", ".ldf"
// "LOG", anything else empty. Server paths may be written with "\" or "/".
[[nodiscard]] QString attachFileKind(const QString& path);
// The folder of a server path, ending with its separator; empty when the path names none.
[[nodiscard]] QString attachFolderOf(const QString& path);
