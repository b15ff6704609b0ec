#pragma once
// The table's scripts: CREATE, ALTER (column by column against the loaded snapshot) and
// DROP, as script items ("go" items end batches). Model and ScriptEnv in; the reads made
// while building go through TableLookups, the constraints' scripts through a writer.
#include "objects/common/asker_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "objects/tables/ftable_model.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

class Connection;

// A script the builders refuse to build, because it could not be sound or would lose what
// the table has; the text says why. Nothing has been built or asked when it is thrown.
class TableScriptRefused : public std::runtime_error {
public:
    explicit TableScriptRefused(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    [[nodiscard]] const QString& message() const { return m_message; }

private:
    QString m_message;
};

// What the builders ask the server while they build.
class TableLookups {
public:
    struct PrimaryKey {
        QString name;
        bool nonclustered = false;
    };
    virtual ~TableLookups() = default;
    // The table's primary key as the server has it; none when it has no key.
    virtual std::optional<PrimaryKey> primaryKey(const QString& schema, const QString& table) = 0;
    // Whether a clustered index other than `keyName` exists on the table.
    virtual bool otherClusteredIndex(const QString& schema, const QString& table, const QString& keyName) = 0;
    // The name of the column's default constraint; empty when none is found.
    virtual QString defaultConstraint(const QString& schema, const QString& table, const QString& column) = 0;
};

// The lookups' texts, pinned by tests. The object is bound as :OWNER and :NAME, the default
// constraint's table as :TABLE (the bracketed schema-qualified name) and its column as :COL.
[[nodiscard]] CatalogQuery primaryKeyLookupQuery(const ServerKind& server);
[[nodiscard]] CatalogQuery clusteredIndexLookupQuery(const ServerKind& server, const QString& keyName);
[[nodiscard]] CatalogQuery defaultConstraintLookupQuery(const ServerKind& server);

// The lookups on a session, each read after the "use" line of the table's database.
class SessionTableLookups final : public TableLookups {
public:
    SessionTableLookups(Connection& db, const ServerKind& server, const QString& database)
        : m_db(db), m_server(server), m_database(database)
    {
    }
    std::optional<PrimaryKey> primaryKey(const QString& schema, const QString& table) override;
    bool otherClusteredIndex(const QString& schema, const QString& table, const QString& keyName) override;
    QString defaultConstraint(const QString& schema, const QString& table, const QString& column) override;

private:
    Connection& m_db;
    ServerKind m_server;
    QString m_database;
};

// Writes a constraint's script for the table named by database, schema and table (a copy's
// names in copy mode), appending items. The constraint window implements it.
class ConstraintScriptWriter {
public:
    virtual ~ConstraintScriptWriter() = default;
    virtual void write(const QString& database, const QString& schema, const QString& table,
                       const ConstraintNode& node, QStringList& items) = 0;
};

// "制約 name のスクリプトを作成できませんでした: " and why, on one line: how a script and the
// windows name a constraint the script leaves out.
[[nodiscard]] QString ConstraintLeftOutText(const QString& name, const QString& reason);

// Passes each constraint to a writer and notes the ones it could not write, with why: the
// CREATE script leaves those out, which a re-created table must not and a shown script must
// say. In the place of each it writes a comment line, "-- " and its ConstraintLeftOutText.
class NotingConstraintWriter final : public ConstraintScriptWriter {
public:
    explicit NotingConstraintWriter(ConstraintScriptWriter& writer) : m_writer(writer) {}
    void write(const QString& database, const QString& schema, const QString& table, const ConstraintNode& node,
               QStringList& items) override;
    [[nodiscard]] const QStringList& failed() const { return m_failed; }    // constraint names
    [[nodiscard]] const QStringList& reasons() const { return m_reasons; }  // the failures' texts
    [[nodiscard]] QStringList leftOut() const;   // ConstraintLeftOutText of each, in order

private:
    ConstraintScriptWriter& m_writer;
    QStringList m_failed;
    QStringList m_reasons;
};

// The names a table is scripted under when it is written as a copy; empty: its own.
struct TableCopy {
    QString schema;
    QString table;
    QHash<QString, QString> renames = {};   // key constraints and indexes: old name to new
    [[nodiscard]] bool active() const { return !schema.isEmpty() && !table.isEmpty(); }
};

// Whether a default is written as typed (" DEFAULT " + value); false: " DEFAULT N" + value.
// N belongs only before a quoted literal on an n-type column, never before an expression.
[[nodiscard]] bool chkNPrefixForDef(const QString& value, const QString& dataType);

// The name a new primary key takes: "PK_" and the table, cut to the server's 128 characters
// so that a long table name still gets a key.
[[nodiscard]] QString newPrimaryKeyName(const QString& table);

// The CREATE script of `edited`; `loaded` is the snapshot of the last load (its comments and
// whether the table exists). With recreatePending the existing comments are not dropped
// first. Constraint scripts come from the writer; one that fails is left out.
[[nodiscard]] QStringList tableCreateScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                                            TableLookups& lookups, ConstraintScriptWriter& constraintWriter,
                                            bool recreatePending, const TableCopy& copy = {});
// The first edit of a loaded column that no statement can make, as the message that names
// the column and what it cannot change; nullopt when there is none. A computed column keeps
// its type, length, NOT NULL, default, collation and mask: the server derives them from a
// definition the window does not edit, and ALTER COLUMN refuses the column. With `alter`
// (the table is altered in place) the same holds for the ROWGUIDCOL column, which ALTER
// COLUMN refuses, and for a FILESTREAM column and a column set, whose property it cannot
// write.
[[nodiscard]] std::optional<QString> refusedColumnEdit(const TableDef& edited, const TableDef& loaded, bool alter);

// The ALTER script from `loaded` to `edited`; a key drop goes ahead of every column statement.
// An edit refusedColumnEdit names throws TableScriptRefused.
[[nodiscard]] QStringList tableAlterScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                                           TableLookups& lookups);
// Whether the DROP script of a system-versioned table drops its history table as well.
enum class HistoryTableDrop { Keep, Drop };
// The DROP script; a system-versioned table has its versioning switched off first.
[[nodiscard]] QStringList tableDropScript(const TableDef& table, const ScriptEnv& env,
                                          HistoryTableDrop history = HistoryTableDrop::Keep);
// The delete command's script for a system-versioned table, after asking whether its history
// table goes too (No keeps it); empty for any other table, whose plain DROP statement serves.
[[nodiscard]] QStringList tableDeleteScript(const TableDef& loaded, const ScriptEnv& env, Asker& asker);
// The comment lines that head the CREATE script of a table it cannot make again as it was
// (a ledger table, a graph table); empty for any other.
[[nodiscard]] QStringList tableScriptMarks(const TableDef& table);

// Records the temporal page's history schema and table and its period columns as loaded.
void saveTemporal(TableDef& snapshot, const TableTemporal& current);

// With DefaultAutoQuote on, turns each default the user changed into a string literal,
// unless it is already quoted, an expression in parentheses, a number in the user's format,
// or holds GETDATE() or IDENTITY(. Catalog defaults ("((0))", "(newid())") stay as read.
void defaultAutoQuote(TableDef& edited, const TableDef& loaded, const ScriptEnv& env);
