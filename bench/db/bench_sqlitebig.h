#pragma once
// The SQLite database both SQLite fetch benchmarks read: a table "big" of 10 mixed columns,
// reached through the SQLite ODBC driver registered in a benchmark-local odbcinst.ini.
#include "bench_env.h"
#include "bench_rawfetch.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbodbc.h"
#include "platform/db/dbquery.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

inline const char* const kSqliteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
inline constexpr int kBigColumns = 10;
inline const QString kBigSelect = QStringLiteral("select id, big, code, name, f, amount, at, flag, note, k from big");

inline std::unique_ptr<Connection> connectSqlite(const QString& file)
{
    auto c = std::make_unique<Connection>();
    c->setParam(QStringLiteral("DriverID"), QStringLiteral("ODBC"));
    c->setParam(QStringLiteral("ODBCDriver"), QStringLiteral("SQLite3"));
    c->setParam(QStringLiteral("Database"), file);
    return c;
}

inline void runSql(Connection& db, const QString& sql)
{
    Query q(&db);
    q.setParamCreation(false);
    q.setSQL(sql);
    q.execSQL();
}

// Registers the driver for this process (ini files in dir) and connects to dir/bench.db.
inline std::unique_ptr<Connection> connectBenchDatabase(const QTemporaryDir& dir)
{
    {
        QFile ini(dir.filePath(QStringLiteral("odbcinst.ini")));
        if (ini.open(QIODevice::WriteOnly))
            ini.write(QByteArray("[SQLite3]\nDriver=") + kSqliteOdbcDriver + "\n");
        QFile(dir.filePath(QStringLiteral("odbc.ini"))).open(QIODevice::WriteOnly);
    }
    qputenv("ODBCSYSINI", QFile::encodeName(dir.path()));
    qputenv("ODBCINI", QFile::encodeName(dir.filePath(QStringLiteral("odbc.ini"))));
    return connectSqlite(dir.filePath(QStringLiteral("bench.db")));
}

// Registers the driver for this process and fills dir/bench.db with `rows` rows of "big".
inline std::unique_ptr<Connection> createBigTable(const QTemporaryDir& dir, int rows)
{
    auto db = connectBenchDatabase(dir);
    runSql(*db, QStringLiteral("create table big (id integer primary key, big bigint, code varchar(10), name nvarchar(20), "
                               "f float, amount decimal(18,4), at datetime, flag bit, note varchar(30), k int)"));
    runSql(*db, QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) "
                               "insert into big select x, x * 1000003, 'C' || (x % 1000), '名前' || x, x * 1.25, "
                               "cast(x % 100000 as text) || '.' || substr('0000' || (x % 10000), -4), "
                               "'2024-01-' || substr('0' || (1 + x % 28), -2) || ' 12:34:56.789', x % 2, "
                               "case when x % 10 = 0 then null else 'note ' || x end, x % 7 from c")
                    .arg(rows));
    return db;
}

// A raw ODBC connection to the same file, for the raw loop.
inline void connectRaw(const OdbcHandle& dbc, const QTemporaryDir& dir)
{
    const std::u16string cs = (QStringLiteral("Driver=SQLite3;Database=") + dir.filePath(QStringLiteral("bench.db"))
                               + u';').toStdU16String();
    SQLDriverConnectW(dbc.get(), nullptr, (SQLWCHAR*)cs.c_str(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

// The raw loop on the file of createBigTable as one benchmark's body; the bytes of text seen.
inline double rawSqliteFetch(benchmark::State& state, const QTemporaryDir& dir, const QString& select, int columns,
                             int rows)
{
    OdbcHandle dbc(SQL_HANDLE_DBC, odbcEnvironment());
    connectRaw(dbc, dir);
    const double bytes = rawOdbcFetch(state, dbc.get(), select, columns, rows);
    state.SetItemsProcessed(state.iterations() * rows);
    SQLDisconnect(dbc.get());
    return bytes;
}

// The process's resident set size in bytes, from /proc.
inline double residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * 4096 : 0;
}

// False, with a message, when the SQLite ODBC driver is not installed.
inline bool sqliteDriverInstalled()
{
    if (QFile::exists(QString::fromLatin1(kSqliteOdbcDriver)))
        return true;
    std::fprintf(stderr, "SQLite ODBC driver not installed (libsqliteodbc)\n");
    return false;
}
