#pragma once
// One index of a table as the index window, its scripts and the table's scripts see it.
// Names are raw (as the catalog holds them); the builders bracket them.
#include "objects/common/rstorage_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

// A key column and its direction.
struct IndexKeyColumn {
    QString name;
    bool descending = false;

    bool operator==(const IndexKeyColumn&) const = default;
};

struct IndexDef {
    QString database;
    QString schema;       // the index's schema
    QString name;
    QString tableOwner;   // the table's schema (the index follows it when they differ)
    QString table;
    bool clustered = false;
    bool unique = false;
    bool columnStore = false;   // NONCLUSTERED COLUMNSTORE
    bool enabled = true;
    bool fillFactorSet = false;
    QString fillFactor;         // the percentage as typed
    QList<IndexKeyColumn> keys; // in key order
    QStringList included;
    StorageDef storage;

    bool operator==(const IndexDef&) const = default;
};

// The text a key column shows in the key list: "name" or "name DESC".
[[nodiscard]] inline QString indexKeyCaption(const IndexKeyColumn& key)
{
    return key.descending ? key.name + QStringLiteral(" DESC") : key.name;
}
