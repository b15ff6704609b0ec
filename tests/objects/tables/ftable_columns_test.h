#pragma once
// The result columns of the table window's column query on a server, as fixtures answer it:
// no scale column below 9, the masking function from 13 off Azure. The column properties a
// fixture adds follow by name.
#include "shell/shell_sql.h"

#include <QStringList>

inline QStringList columnQueryFields(const ServerKind& server)
{
    QStringList names{QStringLiteral("COLUMN_NAME"),  QStringLiteral("DATA_TYPE"),
                      QStringLiteral("CHARACTER_OCTET_LENGTH"), QStringLiteral("NUMERIC_PRECISION"),
                      QStringLiteral("NUMERIC_SCALE"), QStringLiteral("CHARACTER_MAXIMUM_LENGTH"),
                      QStringLiteral("IS_NULLABLE"),   QStringLiteral("COLUMN_DEFAULT"),
                      QStringLiteral("comment"),       QStringLiteral("isIdentity"),
                      QStringLiteral("isPrimary")};
    if (server.azure || server.version >= 9)
        names << QStringLiteral("scale");
    names << QStringLiteral("collation");
    if (!server.azure && server.version >= 13)
        names << QStringLiteral("masking_function");
    return names;
}
