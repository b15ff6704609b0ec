#pragma once
// The database window's scripts: CREATE DATABASE with the statements a CREATE cannot carry
// (empty filegroups, level, full-text, options, default and read-only filegroups, owner), and
// DROP DATABASE. Model and ScriptEnv in, script lines out ("go" lines end batches).
#include "admin/fdb_model.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/common/scriptwriter_sql.h"

#include <stdexcept>

class Connection;

// What the scripts look up while they are written.
class DatabaseLookups {
public:
    virtual ~DatabaseLookups() = default;
    // The language id of an alias; empty when the server has none.
    [[nodiscard]] virtual QString languageLcid(const QString& alias) = 0;
    // Whether the filegroup of database is read-only on the server now.
    [[nodiscard]] virtual bool fileGroupReadOnly(const QString& database, const QString& group) = 0;
};

// The look-ups on a session; a failed read answers empty, and the statement then says so by
// failing at the server.
class ConnectionDatabaseLookups final : public DatabaseLookups {
public:
    explicit ConnectionDatabaseLookups(Connection& db) : m_db(db) {}
    [[nodiscard]] QString languageLcid(const QString& alias) override;
    // Asked in that database, whatever another window's "use" made of the session.
    [[nodiscard]] bool fileGroupReadOnly(const QString& database, const QString& group) override;

private:
    Connection& m_db;
};

// A value the script cannot carry (a size that is no number, an option value outside its
// list); what() is the user's message.
class DatabaseScriptError : public std::runtime_error {
public:
    explicit DatabaseScriptError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// How the names of the model reach the statements: a database or filegroup the server
// returned is a raw name; one typed into the window is quoted as typed.
struct DatabaseNames {
    bool typedDatabase = false;   // a new database
    QString login;                // the connection's login (the owner statement up to version 8)
};

struct DatabaseCreateScript {
    QStringList lines;
    QList<QStringList> files;   // the file rows with their folders completed
    QString owner;              // the owner the window remembers
};

// The CREATE script of the model. Throws DatabaseScriptError for a PRIMARY file whose size
// is no number and for an option value its statement cannot take.
[[nodiscard]] DatabaseCreateScript databaseCreateScript(const DatabaseDef& def, const DatabaseNames& names,
                                                        const ScriptEnv& env, DatabaseLookups& lookups);
// "use master" and "go" first in the window, or in a written script on SQL Server with the
// database option 0 or 1; then "DROP DATABASE " + the name and "go".
[[nodiscard]] QStringList databaseDropScript(const DatabaseDef& def, const DatabaseNames& names, const ScriptEnv& env);

// The permission page's statements, run in the database they grant on, whichever the
// session is in: its "use" line and "go" first, except on Azure, whose page shows only in the
// connection's own database; nothing without statements.
[[nodiscard]] QStringList databaseGrantScript(const QString& database, const QStringList& grants, const ScriptEnv& env);

// The ALTER script from the state of the last load to the window's present state: only what
// differs is written. Throws DatabaseScriptError for a size, maximum or growth that is no
// number in a row added or modified; then nothing is returned.
[[nodiscard]] DatabaseCreateScript databaseAlterScript(const DatabaseDef& loaded, const DatabaseDef& edited,
                                                       const DatabaseNames& names, const ScriptEnv& env,
                                                       DatabaseLookups& lookups);

// The NAME, FILENAME, SIZE, MAXSIZE and FILEGROWTH pieces of a file, written the same in both scripts.
// The folder with its separator: "\" unless the path is a Linux server's ("/" and no "\").
[[nodiscard]] QString databaseFileFolder(const QString& folder);
// ", FILEGROWTH = " follows with this: "0", "n%" for kind "2", pages × 8 + "KB".
[[nodiscard]] QString databaseGrowthText(const QStringList& row);
// ", MAXSIZE = UNLIMITED" or ", MAXSIZE = " + pages × 8, capped at 2147483647, + "KB".
[[nodiscard]] QString databaseMaxText(const QStringList& row);

// The statement tail of an option row ("" for a row without one): value checked against
// the row's list, numbers for the numeric rows, the directory name as a literal.
[[nodiscard]] QString databaseOptionTail(const QString& label, const QString& value, DatabaseLookups& lookups);

// The hidden writer of databases (types 1, 116, 118): the database loaded without a window,
// its CREATE script, or its DROP script with the script option Drop; missing when the server
// does not return it.
ScriptWriteResult writeDatabaseScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                      ScriptSink& sink);
