#pragma once
// The statements of the object list's delete: one drop per selected object, after the use
// line of its database; the read of a constraint's table where the list does not show it;
// and the closing message of a delete.
#include "operations/failurelist_model.h"

#include <QString>

#include <optional>

// One object to drop: its type code and its names as the list shows them (table: an index's
// or a constraint's table).
struct ObjectDeleteItem {
    int type = 0;
    QString schema;
    QString name;
    QString table;
};

// The drop statement (without the use line), each name bracketed; nullopt for a type that
// has none. An index on Azure SQL Database is named before its table.
[[nodiscard]] std::optional<QString> deleteStatement(const ObjectDeleteItem& item, bool azure);

// The table of a constraint (:OWNER the schema, :NAME the constraint); runs after the use
// line of the constraint's database.
[[nodiscard]] QString ConstraintTableSql(int version);

// "オブジェクトが削除されました。" when something was dropped, "オブジェクトを削除できませんでした。"
// when nothing was; then each object that stayed, with why.
[[nodiscard]] QString DeleteDoneText(int dropped, const QList<ObjectFailure>& notDropped);
// Why an object of a kind the list has no drop for stays.
[[nodiscard]] QString NoDropStatementReason();
