#pragma once
// A throw-away SQLite database reached through the SQLite ODBC driver, registered in a
// test-local odbcinst.ini so the machine's ODBC set-up is neither needed nor touched.
#include "platform/db/dbconnection.h"

#include <QTemporaryDir>

#include <memory>

#include <QDir>
#include <QFile>

class SqliteOdbc {
public:
    static constexpr const char* kDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

    SqliteOdbc()
    {
        QFile ini(m_dir.filePath(QStringLiteral("odbcinst.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QByteArray("[SQLite3]\nDriver=") + kDriver + "\n");
        QFile(m_dir.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
        // Read by the driver manager at every connect.
        qputenv("ODBCSYSINI", QFile::encodeName(m_dir.path()));
        qputenv("ODBCINI", QFile::encodeName(m_dir.filePath(QStringLiteral("odbc.ini"))));
    }

    static bool driverInstalled() { return QFile::exists(QString::fromLatin1(kDriver)); }

    std::unique_ptr<Connection> connect() const
    {
        auto c = std::make_unique<Connection>();
        c->setParam(QStringLiteral("DriverID"), QStringLiteral("ODBC"));
        c->setParam(QStringLiteral("ODBCDriver"), QStringLiteral("SQLite3"));
        c->setParam(QStringLiteral("Database"), databaseFile());
        return c;
    }

    QString databaseFile() const { return m_dir.filePath(QStringLiteral("test.db")); }

private:
    QTemporaryDir m_dir;
};
