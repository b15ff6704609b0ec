#pragma once
// The database list's texts without widgets: the list query by server, the user count of a
// database, the row image, and the statements of its commands. Names read from the catalog
// go into SQL bracketed raw, so a name holding "]" reaches no other object.
#include "shell/shell_sql.h"

#include <QString>

// What the list's texts depend on besides the server kind.
struct DbListEnv {
    ServerKind server;
    QString connectionDatabase;   // the connection's current database
    QString logonDatabase;        // the database named at logon (g_DataBase)
    int utcOffsetMinutes = 0;     // the client's: Azure keeps creation times in UTC
};

inline constexpr int kDbImage = 1;
inline constexpr int kDbLogonImage = 116;
inline constexpr int kDbAzureLogonImage = 137;
inline constexpr int kDbOfflineImage = 118;

// Columns by position: name, owner, creation time, state, collation. Azure lists every
// database from master, only the connected one elsewhere.
[[nodiscard]] QString dbListQuery(const DbListEnv& env);
// The number of users of database (sysusers below 9, SQL users of sys.database_principals
// from 9).
[[nodiscard]] QString dbUserCountQuery(int version, const QString& database);
// 1; the logon database 116 (137 on Azure); 118 for an OFFLINE one.
[[nodiscard]] int DbListImage(const QString& name, const QString& state, const DbListEnv& env);

// "use master" + "alter database [name] set online|offline".
[[nodiscard]] QString dbStateStatement(const QString& database, bool online);
// The free space of database: the third field of the first row.
[[nodiscard]] QString dbFreeSpaceQuery(int version, const QString& database);
[[nodiscard]] QString dbShrinkStatement(const QString& database);
// The backup history of database in msdb (@db_nm below 9, @database_name from 9).
[[nodiscard]] QString dbHistoryStatement(int version, const QString& database);
// "drop database", after "use master" except on Azure.
[[nodiscard]] QString dbDropStatement(const QString& database, bool azure);
// Azure's copy; both names as typed.
[[nodiscard]] QString dbCopyStatement(const QString& source, const QString& destination);
// sp_detach_db of a listed database.
[[nodiscard]] QString dbDetachStatement(int version, const QString& database, bool updateStatistics,
                                        bool dropFullText);
