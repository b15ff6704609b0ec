#pragma once
// What the table's data page reads besides its rows.
#include "objects/common/catalog_sql.h"

#include <QString>

class Connection;

// The index types of a table, read in the connection's current database (the only one on
// Azure SQL Database).
[[nodiscard]] CatalogQuery clusteredIndexQuery(const QString& schema, const QString& name);

// Whether the table has a clustered index: on Azure SQL Database rows of a table without
// one cannot be written. Server errors reach the caller.
[[nodiscard]] bool tableHasClusteredIndex(Connection& db, const QString& schema, const QString& name);
