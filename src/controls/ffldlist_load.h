#pragma once
// The column chooser's catalog read and its split of the columns into chosen and available,
// apart from the dialog so that both can be checked without widgets.
#include <QString>
#include <QStringList>

class Connection;

// The columns of one table, system table or view in column order, :OWNER and :NAME bound;
// the use line of database (none for an empty name) comes first. Servers before version 9
// have no schemas: the owner is the object's user.
[[nodiscard]] QString fieldListSql(const QString& database, int serverMajorVersion);

// Column names of schema.table on db; empty when no such table or view exists. Throws
// DbError when the catalog cannot be read.
[[nodiscard]] QStringList loadFieldNames(Connection& db, const QString& database, const QString& schema,
                                         const QString& table, int serverMajorVersion);

struct FieldChoice {
    QStringList chosen;      // in column order
    QStringList available;   // in column order
};

// A column counts as chosen when fieldList holds it as written or in its QuoteName form,
// without regard to case. Every column chosen reads as none chosen: the caller's list means
// the same as an empty one then.
[[nodiscard]] FieldChoice splitFieldList(const QStringList& columns, const QStringList& fieldList);
