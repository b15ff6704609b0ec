#pragma once
// A table constraint as the constraint window shows it and its scripts write it: primary
// key, unique key, foreign key, check or default. Names are held raw (as the catalog has
// them); the builders bracket them.
#include "objects/common/rstorage_sql.h"

#include <QList>
#include <QString>
#include <QStringList>

// In the order of the type box's items.
enum class ConstraintType { PrimaryKey, Unique, Foreign, Check, Default };

// In the order of the action groups' items.
enum class ReferentialAction { Cascade, SetNull, NoAction, SetDefault };

struct KeyColumn {
    QString name;
    bool descending = false;

    bool operator==(const KeyColumn&) const = default;
};

// One row of the foreign key's grid: the referenced column and the column of this table
// that refers to it.
struct ForeignKeyPair {
    QString referenced;
    QString column;

    bool operator==(const ForeignKeyPair&) const = default;
};

struct ConstraintDef {
    QString database;        // the constraint's: reads, the DROP's "use" head
    QString tableDatabase;   // the table's: the CREATE's "use" head, the DROP's table name
    QString schema;          // the constraint's and the table's
    QString name;
    QString table;
    bool isNew = false;
    ConstraintType type = ConstraintType::PrimaryKey;
    QList<KeyColumn> keyColumns;   // primary and unique keys, in key order
    QString refSchema;
    QString refTable;
    QString refIndex;
    QList<ForeignKeyPair> pairs;   // in the key's column order
    ReferentialAction deleteRule = ReferentialAction::Cascade;
    ReferentialAction updateRule = ReferentialAction::NoAction;
    QString checkExpression;
    QString defaultExpression;
    QString defaultColumn;
    bool enabled = true;           // foreign keys and checks: enforced
    StorageDef storage;            // primary and unique keys

    bool operator==(const ConstraintDef&) const = default;
};

// The type box's items, in ConstraintType order.
[[nodiscard]] inline QStringList constraintTypeItems()
{
    return {QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE KEY"), QStringLiteral("FOREIGN KEY"),
            QStringLiteral("CHECK"), QStringLiteral("DEFAULT")};
}

// The action groups' items, in ReferentialAction order.
[[nodiscard]] inline QStringList referentialActionItems()
{
    return {QStringLiteral("連鎖(CASCADE)"), QStringLiteral("NULL(SET NULL)"), QStringLiteral("何もしない(NO ACTION)"),
            QStringLiteral("DEFAULT(SET DEFAULT)")};
}
