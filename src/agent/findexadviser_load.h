#pragma once
// The index adviser's catalog reads, without widgets: a table's existing indexes with the
// columns they hold and whether the captured plan uses them, and the default schema of a
// database. Server errors reach the caller as DbError.
#include "agent/findexadviser_build_propose.h"
#include "agent/findexadviser_model.h"
#include "shell/shell_sql.h"

#include <QList>
#include <QString>

#include <optional>

class Connection;

// One existing index of a table, as the current-index tree lists it.
struct AdviserIndexRow {
    QString name;
    bool unique = false;
    QString columns;   // key columns bracketed and joined, then "(" + included + ")"
    bool used = false;
    bool operator==(const AdviserIndexRow&) const = default;
};

// The indexes of table that hold columns, in the server's order, every read in the table's
// own database (the session stays there); nullopt when its name is no table (a view, a
// function, nothing) in that database. An index is "used"
// when the plan names one of the same schema and name (exact; database and table not
// compared).
[[nodiscard]] std::optional<QList<AdviserIndexRow>> loadAdviserIndexes(Connection& db, const ServerKind& server,
                                                                      const AdviserTable& table,
                                                                      const QList<PlanIndex>& plan);

// The schema unqualified names resolve to in database: currentSchema when it is the
// connection's own database, else the user's default schema read there (the session then
// stays in that database); currentSchema when that read fails or finds nothing.
[[nodiscard]] QString loadAdviserDefaultSchema(Connection& db, const ServerKind& server, const QString& database,
                                               const QString& currentDatabase, const QString& currentSchema);

// The proposals' questions answered on the session (type lookup and column lookup, each after
// the database's use line).
class SessionProposalLookups final : public ProposalLookups {
public:
    SessionProposalLookups(Connection& db, const ServerKind& server);
    bool isTable(const QString& database, const QString& schema, const QString& table) override;
    bool hasColumn(const QString& database, const QString& schema, const QString& table,
                   const QString& column) override;

private:
    Connection& m_db;
    ServerKind m_server;
};
