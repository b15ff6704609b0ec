#pragma once
// The SQL texts and the text rules of a connection's own work: reading the session's facts
// after logon, the catalog reads behind the shared drop-down fillers, and the labels and
// captions made from login, server and database. Pure functions, pinned by tests.
#include <QString>

class Connection;

// What catalog texts depend on: the server's major version (99 when it could not be read,
// larger than every version a choice tests) and whether it is Azure SQL Database.
struct ServerKind {
    // The connection's DBVer: the version forced on the command line when one was given.
    int version = 99;
    bool azure = false;
    // The version the server reports (GetDBVersion), never forced: what the server itself
    // accepts, as the level-0 type word of extended properties ("user" below 9).
    int serverVer = 99;
};

// s1 when version is at least atLeast, else s2: the one version switch of catalog texts.
[[nodiscard]] QString VerStr(const ServerKind& server, int atLeast, const QString& s1, const QString& s2);

// ---- session facts --------------------------------------------------------------------
[[nodiscard]] QString ProductVersionSql();         // select SERVERPROPERTY('productversion')
[[nodiscard]] QString TreeVersionSql();            // the version the object tree's server node shows
[[nodiscard]] QString LoginUserSql();              // select User_Name()
[[nodiscard]] QString LoginNameSql();              // select suser_sname()
[[nodiscard]] QString EditionSql();                // select serverproperty('Edition')
[[nodiscard]] QString CurrentDatabaseSql();        // select db_name()
[[nodiscard]] QString SessionUserSql();            // select user_name()
[[nodiscard]] QString SessionSchemaSql();          // the default schema of user_name()
[[nodiscard]] QString SessionIdSql();              // select @@SPID
// The default schema of a database user, the name as a string literal.
[[nodiscard]] QString DefaultSchemaSql(const QString& user);
// The default database of a login, the name as a string literal.
[[nodiscard]] QString LoginDatabaseSql(const QString& login);
// The session options every SQL Server session is switched to after it connects. Without
// them FreeTDS sessions may run with QUOTED_IDENTIFIER and the ANSI options off, and the
// server stores those settings with each view, procedure and trigger created there.
[[nodiscard]] QString SessionSetupSql();

// Ends the unit of an all-or-nothing run that failed: the run's own transaction, or the
// savepoint it set inside one that was open already (AutoTran's or the user's BEGIN TRAN).
// The failure may have ended the server's transaction (XACT_ABORT, a deadlock, a trigger's
// ROLLBACK) or doomed it; the connection asks the server before it returns to the savepoint
// and then ends the whole transaction. Returns true when work from before the run was undone
// as well. A failing rollback of the run's own transaction throws DbError; the connection
// holds no transaction of the run afterwards.
bool RollbackFailedRun(Connection& connection);
// Runs SessionSetupSql on a SQL Server session (DriverID empty or "MSSQL"); other drivers
// know no such options. The post-connect hook of every SQL Server connection.
void RunSessionSetup(Connection& connection);

// The major version in a product version text such as "13.0.4001.0": the number before the
// first "."; 99 when there is no "." or that part is not a number.
[[nodiscard]] int MajorVersionOf(const QString& productVersion);
// The edition text that names Azure SQL Database.
[[nodiscard]] bool IsAzureEdition(const QString& edition);
// Whether a server name is an Azure SQL Database host (case-sensitive, as typed at logon).
[[nodiscard]] bool IsAzureServer(const QString& server);
// The "User_Name" parameter of a logon: on Azure SQL Database login "@" server.
[[nodiscard]] QString LogonUserName(const QString& login, const QString& server);

// ---- drop-down fillers ----------------------------------------------------------------
[[nodiscard]] QString DatabaseListSql(const ServerKind& server);
// Principals that can be granted permissions (isGrant), else the owners a new object can
// have: users before version 9, schemas from 9 on.
[[nodiscard]] QString UserListSql(const ServerKind& server, const QString& database, bool isGrant);
// Names of one kind of object ("TABLE", "VIEW", "PROCEDURE", "FUNCTION") in a database;
// the schema is bound as :OWNER. Any other kind leaves only the owner condition.
[[nodiscard]] QString ObjectListSql(const ServerKind& server, const QString& database, const QString& objectType,
                                    bool showSystemObjects);
// The table names of database d (bracketed) on a server that is not Azure, without a use
// line, an owner condition or the system filter: the text ends in its WHERE clause.
[[nodiscard]] QString TableNamesSql(const ServerKind& server, const QString& d);
// The condition that leaves out system tables and the tools' own objects, by version.
[[nodiscard]] QString SystemObjectFilterSql(const ServerKind& server);
[[nodiscard]] QString FileGroupListSql();
// The data types an object of that type code can use (58, a sequence: integers and
// decimals only).
[[nodiscard]] QString DataTypeListSql(int objectType);
[[nodiscard]] QString CollationListSql();

// ---- labels ---------------------------------------------------------------------------
// Schema "." object " @ " server, or login " @ " server when schema or object is empty,
// each part trimmed; with withDatabase "." and the database follow.
[[nodiscard]] QString ConnectInfo(const QString& login, const QString& server, const QString& database,
                                  const QString& schema, const QString& objectName, bool withDatabase);
// The connection box entry of a session: login " @ " server "." database, untrimmed.
[[nodiscard]] QString ConnectionBoxText(const QString& login, const QString& server, const QString& database);
// What tells an open connection from those before it with the same text: " (number)" from
// the second on, nothing for the first.
[[nodiscard]] QString ConnectionNumberSuffix(int number);
// A task-bar caption: a text longer than 12 characters becomes its first `keep`
// characters and "…".
[[nodiscard]] QString TaskButtonCaption(const QString& text, int keep);

// ---- database detach -------------------------------------------------------------------
// "sp_detach_db " + the bracketed database + "," + the skip-checks argument ("false" when
// the statistics are to be updated, else "true"), and from version 9 ", " + the
// keep-full-text argument ("false" when the full-text index files go, else "true").
[[nodiscard]] QString detachStatement(const QString& bracketedDatabase, int version, bool updateStatistics,
                                      bool dropFullText);
