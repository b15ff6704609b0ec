#pragma once
// The catalog texts of the cross-reference matrix: the objects a selected object uses or is
// used by, and the columns of a selected table, view or index. Each text starts with the
// "use" line of the object's database; :OWNER and :NAME (or :TABLE) are bound by position
// to the schema and the name.
#include "shell/shell_sql.h"

#include <QString>

enum class MatrixPage { UsedBy, Uses, Fields };   // "OBJECT＼被参照", "OBJECT＼参照", "項目＼表"

[[nodiscard]] QString MatrixPageCaption(MatrixPage page);

// The object's catalog type letters: one column, one row or none.
[[nodiscard]] QString matrixXTypeSql(const QString& useLine);
// Rows (database, name, xtype) of the objects related to schema.name on an object page. The
// xtype chooses the form: a trigger's table, a table's triggers and foreign keys, or the
// dependencies of anything else.
[[nodiscard]] QString matrixObjectSql(MatrixPage page, const ServerKind& server, const QString& useLine,
                                      const QString& xtype, const QString& schema, const QString& name);
// The primary-key columns of schema.name (sp_pkeys; the column name is the fourth column).
[[nodiscard]] QString matrixKeySql(const QString& useLine);
// Rows (name, DATA_TYPE, octet length, precision, scale, maximum length) of the columns of a
// table or view, or of the table of an index.
[[nodiscard]] QString matrixColumnSql(const ServerKind& server, const QString& useLine, bool index);
