#pragma once
// Copy and paste of objects between schemas and databases, without widgets: where a paste
// goes by the tree's selected node, and the catalog reads and statements of a paste (the
// temporal test, a table's indexes and columns, the copy of its rows).
#include "objects/common/catalog_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "operations/failurelist_model.h"
#include "shell/fobject_tree_model.h"

#include <QString>
#include <QStringList>

#include <optional>

// The tree's selected node as the paste reads it, with its parent (image -1 without one).
struct PasteNode {
    int image = -1;
    QString caption;
    int parentImage = -1;
    QString parentCaption;
};

// Where the entries of a paste go: the database, and whether the owner box starts at the
// connection's default schema (otherwise it keeps the schema chosen for the entry before).
struct PasteDestination {
    QString database;
    bool defaultSchema = false;
};

// The connection's own database node (its image on Azure too), another database node, a kind
// node below a database, or (kinds first) a kind or the server node. nullopt for the server
// node when the databases come first: it names no database.
[[nodiscard]] std::optional<PasteDestination> pasteDestination(const PasteNode& node, TreeOrder order,
                                                               const QString& connectionDatabase);

// A table's system-versioning type (2: a system-versioned temporal table); binds OWNER, NAME.
[[nodiscard]] CatalogQuery copyTemporalTypeQuery();
// The indexes of a table, in the server's order (name, kind), statistics left out and, off
// Azure, the foreign keys too; binds OWNER and TABLENAME.
[[nodiscard]] CatalogQuery pasteIndexQuery(bool azure);
// The columns of a table in order: name, IsIdentity, IsComputed and the type name; binds
// OWNER and NAME.
[[nodiscard]] CatalogQuery pasteColumnQuery();

struct PasteColumn {
    QString name;
    bool identity = false;
    bool computed = false;
    QString type;
};

// The statements that copy a table's rows into its pasted copy: the columns a value can be
// written to (no computed or rowversion column) named on both sides, IDENTITY_INSERT around
// them when the copy has an identity column. Nothing when no column is left.
[[nodiscard]] QStringList dataCopyStatements(const QList<PasteColumn>& columns, const ScriptEnv& env,
                                             const QString& sourceDatabase, const QString& oldSchema,
                                             const QString& oldName, const QString& newSchema,
                                             const QString& newName);

// The head of every pasted script: the use line of the destination database and "go".
[[nodiscard]] QStringList pasteHead(const ScriptEnv& env, const QString& database);

// What a paste run could not do: entries not pasted, and entries pasted without a part.
struct PasteFailures {
    QList<ObjectFailure> failed;
    QList<ObjectFailure> partial;
    [[nodiscard]] bool empty() const { return failed.isEmpty() && partial.isEmpty(); }
};
// "貼り付けられなかったオブジェクト: N 件" and each entry that was not pasted, then
// "一部を除いて貼り付けたオブジェクト: N 件" and each pasted without a part, each with why.
[[nodiscard]] QString PasteFailuresText(const PasteFailures& told);
