#pragma once
// A table as the table window, its scripts and the report writers see it. The loaded copy is
// the snapshot an ALTER script compares against; the window edits a second copy.
#include "objects/common/rstorage_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

// What makes a column what it is beyond the grid's cells. The scripts write each of them back;
// the grid shows only a computed column's definition, and keeps the rest through edits.
struct ColumnProperties {
    bool computed = false;
    QString definition;          // a computed column's expression as the server returns it, "([qty]*[price])";
                                 // empty when it could not be read
    bool persisted = false;      // PERSISTED (version 9 and later)
    bool sparse = false;         // SPARSE (version 10 and later)
    bool columnSet = false;      // COLUMN_SET FOR ALL_SPARSE_COLUMNS (version 10 and later)
    bool rowGuid = false;        // ROWGUIDCOL
    bool fileStream = false;     // FILESTREAM (version 10 and later)
    QString xmlSchema;           // a typed xml column's schema collection: its schema and name
    QString xmlCollection;
    bool xmlDocument = false;    // DOCUMENT; CONTENT when false
    bool notForReplication = false;   // NOT FOR REPLICATION of an identity
    // generated_always_type (version 13 and later): 1 and 2 a period's start and end
    // (ROW START/END), 5 to 8 a ledger table's TRANSACTION_ID and SEQUENCE_NUMBER START/END.
    int generatedAlways = 0;
    bool hidden = false;         // HIDDEN (version 13 and later)
    // Always Encrypted (version 13 and later): encryption_type 1 DETERMINISTIC, 2 RANDOMIZED,
    // 0 a plain column; the column encryption key's name and the algorithm.
    int encryptionType = 0;
    QString encryptionKey;
    QString encryptionAlgorithm;
    // graph_type (version 14 and later): not 0 for the pseudo-columns the server adds to a
    // node or edge table itself ($node_id, $edge_id, $from_id, $to_id and their parts).
    int graphType = 0;

    bool operator==(const ColumnProperties&) const = default;
};

// One row of the column grid.
struct TableColumn {
    bool primary = false;    // 主キー
    QString name;            // 項目名
    QString type;            // 型, as the catalog names it
    QString length;          // 長さ: "20", "max", "10,2", a scale, or empty
    bool notNull = false;    // 必須
    QString defaultValue;    // 省略時値: the catalog's text, or "IDENTITY(seed, increment)"
    QString collation;       // 照合順序
    QString mask;            // 動的データマスク
    QString comment;         // コメント
    int position = 0;        // 1-based as loaded; 0 for a column added in the window
    ColumnProperties properties;   // as loaded; a column added in the window has none

    bool operator==(const TableColumn&) const = default;
};

// A child of the constraint list: name, image, then the sub-items.
struct ConstraintNode {
    QString name;
    int image = 0;
    QString kind;    // "PRIMARY KEY", "UNIQUE INDEX", "TRIGGER", ...
    QString param;   // "(a, b)", "(a) REFERENCES dbo.T (x)", a check clause, trigger events
    QString state;   // "ENABLED" or "DISABLED"
    QString schema;

    bool operator==(const ConstraintNode&) const = default;
};

// The list's three root nodes: "CONSTRAINT" (66), "INDEX" (46), "TRIGGER" (57).
struct ConstraintGroup {
    QString name;
    int image = 0;
    QList<ConstraintNode> children;

    bool operator==(const ConstraintGroup&) const = default;
};
enum ConstraintGroupIndex { kConstraintGroup = 0, kIndexGroup = 1, kTriggerGroup = 2 };
// The three root nodes without children.
[[nodiscard]] inline QList<ConstraintGroup> emptyConstraintGroups()
{
    return {{QStringLiteral("CONSTRAINT"), 66, {}}, {QStringLiteral("INDEX"), 46, {}}, {QStringLiteral("TRIGGER"), 57, {}}};
}

// The system-versioning settings (version 13 and later) as the temporal page shows them.
struct TableTemporal {
    int type = 0;             // temporal_type as read: 0 none, 1 a history table, 2 system-versioned
    bool create = false;      // "テンポラルテーブルとして作成"; the data page shows its history panel
    QString historySchema;
    QString historyTable;
    QString startColumn;
    bool startHidden = false;
    QString endColumn;
    bool endHidden = false;
    bool consistency = false; // DATA_CONSISTENCY_CHECK; a load ticks it (and the window disables it)

    // A history table has no temporal page of its own.
    [[nodiscard]] bool pageVisible() const { return type != 1; }

    bool operator==(const TableTemporal&) const = default;
};

// What a table is beyond its columns, read from sys.tables: a graph table (version 14 and
// later), a ledger table (version 16 and later), its FILESTREAM filegroup (version 10 and later).
enum class TableGraph { None, Node, Edge };
struct TableKind {
    TableGraph graph = TableGraph::None;
    int ledgerType = 0;           // ledger_type: 0 none, 1 a ledger's history table, 2 updatable, 3 append-only
    QString fileStreamGroup;      // FILESTREAM_ON: the filegroup or partition scheme; empty: none
    QString ledgerViewSchema;     // a ledger table's view
    QString ledgerView;

    bool operator==(const TableKind&) const = default;
};

struct TableDef {
    QString database;
    QString schema;
    QString name;
    int id = 0;
    QString comment;
    qint64 identitySeed = 0;
    qint64 identityIncrement = 0;
    QList<TableColumn> columns;
    QStringList primary;   // FPrimary: the key's columns in key order
    QList<ConstraintGroup> nodes = emptyConstraintGroups();
    bool temporalLoaded = false;   // the settings were read (version 13 and later)
    TableTemporal temporal;
    StorageDef storage;
    TableKind kind;
    QStringList unread;    // the server's texts of optional reads that failed (their parts kept)

    [[nodiscard]] bool isNew() const { return name.isEmpty(); }
};
