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

    SqliteOdbc() { registerDriver(); }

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
    // The driver manager keeps the first ODBCSYSINI it reads for the whole process and reads
    // the file again whenever its cache of it expires: the registration lives as long as the
    // process, shared by every instance.
    static void registerDriver()
    {
        static QTemporaryDir dir;
        static const bool written = [] {
            QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
            if (ini.open(QIODevice::WriteOnly))
                ini.write(QByteArray("[SQLite3]\nDriver=") + kDriver + "\n");
            QFile(dir.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
            return true;
        }();
        Q_UNUSED(written);
        qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
        qputenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("odbc.ini"))));
    }

    QTemporaryDir m_dir;
};
