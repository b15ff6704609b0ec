#pragma once
// The index adviser's proposals, apart from the window and the server: the condition tokens
// claimed by the FROM tables in order, per OR group, each group's columns rotated into one
// proposal per start column, named "idx_" + table (numbered until unique), and matched against
// the table's existing indexes.
#include "agent/findexadviser_model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// What the proposals ask the server; the program's answers come from the session.
class ProposalLookups {
public:
    virtual ~ProposalLookups() = default;
    // Whether schema.table is a table (not a view or a function) in database.
    virtual bool isTable(const QString& database, const QString& schema, const QString& table) = 0;
    // Whether the table has a column of that name.
    virtual bool hasColumn(const QString& database, const QString& schema, const QString& table,
                           const QString& column) = 0;
};

inline constexpr char16_t kProposalNew[] = u"未作成";
inline constexpr char16_t kProposalCreated[] = u"作成済";

// One index of the current-index tree: its name, type text and column text.
struct ExistingIndex {
    QString name;
    QString type;
    QString columns;
};
// A table node of the current-index tree with its index nodes (the marker left out).
struct ExistingTable {
    QString nodeText;
    QList<ExistingIndex> indexes;
};

struct Proposal {
    QString name;
    QString type;      // "NONUNIQUE INDEX", or the type of the existing index it matches
    QString columns;   // the names bracketed and joined by ", "
    QString state;     // kProposalNew or kProposalCreated
    QString database;
    QString schema;
    QString table;
    bool operator==(const Proposal&) const = default;
};
struct ProposalTable {
    QString nodeText;
    QList<Proposal> proposals;
    bool operator==(const ProposalTable&) const = default;
};

struct ProposalInput {
    QList<FromEntry> from;
    int orGroupCount = 0;
    int columnLimit = 1;
    QString database;                        // the chosen database
    std::function<QString()> defaultSchema;  // its default schema, asked when a name lacks one
    QList<ExistingTable> existing;
};

// The proposal tree's nodes in order. Claims are written back into items (found); each
// (database, schema, table, token) is asked of lookups once per call.
[[nodiscard]] QList<ProposalTable> buildProposals(const ProposalInput& input, QList<WhereItem>& items,
                                                  ProposalLookups& lookups);

// The text of the test's result: the cost before minus the cost after, "-" + the saving,
// "+" + the extra cost, or " ±0"; texts that are no number read as 0.
[[nodiscard]] QString ProposalCostDifference(const QString& before, const QString& after);
// The nine lines of the test's result box, joined by CR LF.
[[nodiscard]] QString ProposalTestReport(const QString& before, const QString& after);
