#pragma once
// The table's hidden script writer (type 45): its CREATE or DROP script, then with the
// script options its rows as INSERT statements (in the caller's stream or in data files
// beside the script files) and the scripts of its indexes. GUI-free: the table window's
// GetScript and the object list's script output both come here.
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptwriter_sql.h"
#include "platform/db/dbtypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Connection;
class DataSet;

// The rows: the "use" line of the table's database, then " SELECT * FROM [schema].[table]".
[[nodiscard]] CatalogQuery tableDataQuery(const ScriptEnv& env, const QString& database, const QString& schema,
                                          const QString& table);
// One row when the index is that of the table's primary or unique key constraint (those come
// with the table's own script); the "use" line in front.
[[nodiscard]] CatalogQuery keyConstraintIndexQuery(const ScriptEnv& env, const QString& database,
                                                   const QString& schema, const QString& table, const QString& index);

// The data file that receives a table's rows under the script options (InsertMode 1: one file
// per table written anew; 2: one file of the whole run, appended to). The database, schema
// and table each become one file-name part, so no name leads out of the output folder.
struct TableDataFile {
    QString folder;   // created level by level when missing
    QString path;
    bool append = false;
};
// nullopt when the rows go into the caller's stream (InsertMode 0, or OneScript).
[[nodiscard]] std::optional<TableDataFile> tableDataFile(const ScriptEnv& env, const QString& database,
                                                         const QString& schema, const QString& table);

// How the INSERT statements of a result are written.
struct InsertLayout {
    QString target;                  // the table they fill, as written after INSERT INTO
    QList<int> fields;               // the result's fields that get a value, in field order
    std::vector<FieldType> types;    // their types
    QStringList columns;             // the bracketed column list; empty: none is written
};
// A rowversion field and the fields named in leftOut (computed and generated columns: the
// server refuses a value for them) get none. The column list is written for an identity
// table and whenever a field is left out, so the values still meet their columns.
[[nodiscard]] InsertLayout insertLayout(const DataSet& ds, const QString& target, const QStringList& leftOut,
                                        bool identity, const ScriptEnv& env);

// The block of the record at position `row` (as cellText counts): "INSERT INTO target", the
// column list " (...)" when the layout has one, " VALUES(...)" and "go", each line ending in
// CR LF. The lists go on to a new line after an item (and its comma) that leaves the line
// longer than 70 characters, so the closing ")" may stand alone.
void AppendInsertStatement(QString& out, const InsertLayout& layout, const DataSet& ds, int row);

struct InsertRowsWritten {
    qint64 rows = 0;
    bool interrupted = false;
};
// Writes the block of every record from the current one to the end, reading on record by
// record (a row-by-row query holds one at a time). env.cancelled is polled every 64 records.
InsertRowsWritten WriteInsertStatements(DataSet& ds, const InsertLayout& layout, ScriptSink& sink,
                                        const ScriptEnv& env);

// The writer: the table named by request (a copy's names in newSchema and newName). Answers
// missing, writing nothing, when the table is not there. With the script option Drop only
// the DROP script; else the CREATE script, then with Insert the rows, then with Index the
// scripts of its indexes that do not belong to a key constraint. The rows are let through to
// the stream as they are read; Esc (env.cancelled) ends them and the result says interrupted.
// An index whose script cannot be written is left out and named in the result's skipped. A
// constraint the server would not describe, or a failed part of the table's own read, stays
// in the CREATE script as a comment line and is named in the result's leftOut. A data file that cannot be written throws ScriptWriteError.
ScriptWriteResult writeTableScript(Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                   ScriptSink& sink);

// Registers writeTableScript for type 45 in ScriptWriters().
void InstallTableScriptWriter();
