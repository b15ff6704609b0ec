#pragma once
// Connection parameters turned into an ODBC connection string for the chosen driver.
#include "platform/db/dbsession.h"

#include <QString>
#include <QStringList>

// Which ODBC driver serves "DriverID" MSSQL: "FreeTDS" (the default), "Microsoft" (the
// newest installed "ODBC Driver NN for SQL Server", else FreeTDS), or a driver name.
void setSqlServerDriverChoice(const QString& choice);
QString sqlServerDriverChoice();

QStringList installedOdbcDrivers();

enum class OdbcDriverKind { FreeTDS, Microsoft, Other };

struct OdbcTarget {
    QString driver;             // the name or library the string's Driver= names
    OdbcDriverKind kind = OdbcDriverKind::Other;
    QString connectionString;
};

// One value as the connection string carries it: in braces with "}" doubled when it holds
// a character that would end or open a value, so no value can add keywords.
QString connStringValue(const QString& value);

// Throws DbError when the parameters cannot be expressed (integrated login on a driver
// without it, a malformed port, a NUL character).
OdbcTarget odbcTarget(const ConnectionParams& params, const QStringList& installedDrivers,
                      const QString& driverChoice);
