#pragma once
// Changing an existing table beyond what ALTER can do: the decision to drop and create it
// again, the script that keeps its rows across that, and the statements that switch system
// versioning on or off or move its period columns. Model and ScriptEnv in; the reads made
// while building go through RecreateLookups, questions through an Asker.
#include "objects/common/asker_sql.h"
#include "objects/common/catalog_sql.h"
#include "objects/common/qvdefform_sql.h"
#include "objects/tables/ftable_build.h"

#include <QList>
#include <QString>
#include <QStringList>

class Connection;

// What the decision reads besides the two tables.
struct RecreateContext {
    bool scriptMode = false;       // the window writes a script (smText), it does not change a table
    bool sourcePage = false;       // the source page is active: its text replaces the table
    bool storageChanged = false;   // the storage frame differs from the loaded settings
    bool azure = false;
};

// Whether `edited` can only be reached by dropping the table and creating it again. The
// columns of both are the column grid's rows in grid order (the entry row left out); a
// row's position is its loaded position, 0 for a row added in the window.
[[nodiscard]] bool isRecreate(const TableDef& edited, const TableDef& loaded, const RecreateContext& ctx);

// What the re-creation and temporal scripts ask the server while they build.
class RecreateLookups {
public:
    // A column of the existing table as the copy on Azure SQL Database is created from it.
    struct CopyColumn {
        QString name;
        QString type;
        QString maxLength;   // characters; "-1" for max
        QString precision;
        QString scale;
        bool nullable = true;
        bool identity = false;
        qint64 seed = 0;
        qint64 increment = 0;
        QString definition;   // the default's text; empty without a default
    };
    struct IndexColumn {
        QString name;
        bool included = false;
    };
    virtual ~RecreateLookups() = default;
    // temporal_type of the table: 2 system-versioned; 0 when the table is not found.
    virtual int temporalType(const QString& schema, const QString& table) = 0;
    // The default constraints of two columns of the table.
    virtual QStringList periodDefaults(const QString& schema, const QString& table, const QString& start,
                                       const QString& end) = 0;
    // Whether the table has a clustered index (asked on Azure SQL Database only).
    virtual bool hasClusteredIndex(const QString& schema, const QString& table) = 0;
    // The table's column names as the server has them, in column-id order.
    virtual QStringList serverColumns(const QString& schema, const QString& table) = 0;
    virtual QList<CopyColumn> copyColumns(const QString& schema, const QString& table) = 0;
    // The clustered index's key and included columns, in column-id order.
    virtual QList<IndexColumn> clusteredColumns(const QString& schema, const QString& table) = 0;
    // The names of the table's computed columns, in column order.
    virtual QStringList computedColumns(const QString& schema, const QString& table) = 0;
};

// The lookups' texts, pinned by tests. The object is bound as :OWNER and :NAME; the period
// defaults' table as :TABLE (the bracketed schema-qualified name), their columns as :ST_COL
// and :ED_COL. The Azure reads name the object in a literal of bracketed parts.
[[nodiscard]] CatalogQuery temporalTypeQuery();
[[nodiscard]] CatalogQuery periodDefaultsQuery(const ServerKind& server);
[[nodiscard]] CatalogQuery clusteredFlagQuery(const QString& schema, const QString& table);
[[nodiscard]] CatalogQuery serverColumnsQuery();
[[nodiscard]] CatalogQuery copyColumnsQuery(const QString& schema, const QString& table);
[[nodiscard]] CatalogQuery clusteredColumnsQuery(const QString& schema, const QString& table);
[[nodiscard]] CatalogQuery computedColumnsQuery(const ServerKind& server);

// The lookups on a session, each read after the "use" line of the table's database.
class SessionRecreateLookups final : public RecreateLookups {
public:
    SessionRecreateLookups(Connection& db, const ServerKind& server, const QString& database)
        : m_db(db), m_server(server), m_database(database)
    {
    }
    int temporalType(const QString& schema, const QString& table) override;
    QStringList periodDefaults(const QString& schema, const QString& table, const QString& start,
                               const QString& end) override;
    bool hasClusteredIndex(const QString& schema, const QString& table) override;
    QStringList serverColumns(const QString& schema, const QString& table) override;
    QList<CopyColumn> copyColumns(const QString& schema, const QString& table) override;
    QList<IndexColumn> clusteredColumns(const QString& schema, const QString& table) override;
    QStringList computedColumns(const QString& schema, const QString& table) override;

private:
    Connection& m_db;
    ServerKind m_server;
    QString m_database;
};

// The statements of the temporal page for an existing table; empty when its settings are as
// loaded. The first question's No throws SilentAbort; the second's No leaves out only the
// period's drop. `loaded` holds the settings as loaded (saveTemporal).
[[nodiscard]] QStringList temporalScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                                         RecreateLookups& lookups, Asker& asker);

// The page whose script the re-creation wraps.
enum class RecreatePage { Define, Storage, Temporal, Source };

struct RecreateRequest {
    RecreatePage page = RecreatePage::Define;
    QStringList source;        // the source page's lines, in place of the CREATE script
    QStringList sideList;      // the captured index, trigger and permission scripts
};

struct RecreatePlan {
    DefinitionScript script;   // always all or nothing
    QString copyName;          // the copy holding the rows; empty when none is made
    bool restored = false;      // the script inserts the rows back and counts them
    bool copyDropped = false;   // the script ends by dropping the copy
};

// The re-creation is refused before anything runs; the text says why.
class RecreateRefused : public TableScriptRefused {
public:
    using TableScriptRefused::TableScriptRefused;
};

// The copy's name: the first 19 characters of the table's name, "_", month to second.
[[nodiscard]] QString recreateCopyName(const QString& table, const QDateTime& now);

// The road that drops and creates an existing table again: the copy of its rows, the DROP,
// the CREATE with its constraints, the rows put back and counted, the side list, the copy's
// drop, as one all-or-nothing script so that nothing is dropped unless every batch before it
// succeeded. Computed columns are created again from their definitions and left out of the
// rows put back, as is a column set (its sparse columns come back one by one). The temporal
// page, a computed column of the server that the loaded table does not carry with its
// definition, or an edit refusedColumnEdit names, throws RecreateRefused; a question
// answered No throws SilentAbort; in all these cases nothing is built.
[[nodiscard]] RecreatePlan recreateScript(const TableDef& edited, const TableDef& loaded, const ScriptEnv& env,
                                          const RecreateRequest& request, TableLookups& tableLookups,
                                          ConstraintScriptWriter& constraintWriter, RecreateLookups& lookups,
                                          Asker& asker);
