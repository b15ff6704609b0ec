#pragma once
// The dependency page's catalog texts: what an object uses, what uses it, and who in another
// database names it. Object names go into object_id() as literals of their bracketed parts,
// so names holding "." or "]" find their own object; the parent that a level excludes is
// bound as a bracketed name for the same reason.
#include "objects/common/catalog_sql.h"
#include "shell/shell_sql.h"

#include <QStringList>

// The uses step of one object.
struct CrossUsesArgs {
    QString database;        // the object's own database (the root's)
    QString expandDatabase;  // where this object is read; empty: database
    QString schema;
    QString name;
    QString type;            // the object's catalog type as read first
    bool hasParent = false;  // adds the :PARENT exclusion
    QStringList dbSelectNames;   // the other databases chosen
};

// The catalog type of an object named by :OWNER and :NAME.
[[nodiscard]] CatalogQuery crossTypeQuery();
// The catalog type of an object named by a literal, for a row found in another database.
[[nodiscard]] QString crossRowTypeSql(const QString& schema, const QString& name);
// Rows of schema, name, type and database that the object uses; one :PARENT with a parent.
[[nodiscard]] QString crossUsesSql(const ServerKind& server, const CrossUsesArgs& args);
// Rows of schema, name and type that use the object; :TYPE first when given, then :PARENT.
[[nodiscard]] QString crossUsedBySql(const ServerKind& server, const QString& schema, const QString& name,
                                     bool hasType, bool hasParent);
// Every object of database `other` naming an object of database `database` (a name without a
// database names `other` itself); columns by name: object_name, schema_name, type, and the
// named object's referenced_schema_name ("dbo" when the code names none) and
// referenced_entity_name.
[[nodiscard]] QString crossReferencesSql(const QString& other, const QString& database);
// The bound value of :PARENT: the object's bracketed parts.
[[nodiscard]] QString crossParentName(const QString& schema, const QString& name);
