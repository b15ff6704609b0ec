#pragma once
// Connection parameters turned into an ODBC connection string for the chosen driver.
#include "platform/db/dbsession.h"

#include <QString>
#include <QStringList>

#include <optional>

// Which ODBC driver serves "DriverID" MSSQL: "FreeTDS" (the default), "Microsoft" (the
// newest installed "ODBC Driver NN for SQL Server", else FreeTDS), or a driver name.
void setSqlServerDriverChoice(const QString& choice);
QString sqlServerDriverChoice();

QStringList installedOdbcDrivers();

// The drivers a SQL Server logon can choose: "FreeTDS" first, then every installed
// "ODBC Driver NN for SQL Server" in the driver manager's order.
QStringList sqlServerDrivers(const QStringList& installedDrivers);

// The FreeTDS driver library beside the running driver manager, for a FreeTDS that is not
// registered by name.
QString freeTdsLibraryPath();

enum class OdbcDriverKind { FreeTDS, Microsoft, Other };

struct OdbcTarget {
    QString driver;             // the name or library the string's Driver= names
    OdbcDriverKind kind = OdbcDriverKind::Other;
    QString connectionString;
    QString catalog;            // the database, set as the current catalog once connected
};

// One value as the connection string of a driver of `kind` carries it, read back exactly by
// that driver and by the driver manager alike; nothing when it cannot travel there unaltered.
// The standard form (braces, "}" doubled) serves the Microsoft driver. FreeTDS ends a braced
// value at the first "};" and keeps "}}", and the SQLite driver knows no braces at all, so
// for those a value goes bare when it holds no ";" and starts with no "{", and FreeTDS takes
// any other value without "}" in braces. Other drivers get ASCII only.
std::optional<QString> connStringValue(const QString& value, OdbcDriverKind kind);

// Throws DbError when the parameters cannot be expressed (integrated login on a driver
// without it, a malformed port, a NUL character, a value the driver's connection string
// would read otherwise than it was typed).
OdbcTarget odbcTarget(const ConnectionParams& params, const QStringList& installedDrivers,
                      const QString& driverChoice);
