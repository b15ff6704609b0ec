#pragma once
// The table-and-column window's catalog texts and the text it puts on the clipboard: the
// names of objects and columns, and ready-made SELECT, INSERT and UPDATE statements.
#include "objects/common/catalog_sql.h"
#include "objects/schema/ffield_model.h"
#include "shell/shell_sql.h"

#include <QStringList>

// The tables ('U', from version 10 also 'S'), views and synonyms of a schema with their
// comments (none on Azure); the schema bound as :OWNER. Query id "field.qryTable".
[[nodiscard]] CatalogQuery fieldTableQuery(const ServerKind& server, FieldKinds kinds);
// The schema and name of a synonym's base object; :OWNER and :NAME. "field.qrySynonym".
[[nodiscard]] CatalogQuery fieldSynonymQuery();
// The columns of an object in their order with their comments (none on Azure); schema and
// name bound by position. "field.qryColumn".
[[nodiscard]] CatalogQuery fieldColumnQuery(const ServerKind& server);
// The primary-key columns of an object; schema and name by position. "field.qryIndex".
[[nodiscard]] CatalogQuery fieldIndexQuery(const ServerKind& server);

// Whether a name passes the find text: a text of blanks passes everything, any other is a
// case-sensitive substring as typed.
[[nodiscard]] bool fieldFindMatches(const QString& name, const QString& find);
// Sorts the object list the way the list shows it: by name ignoring case.
void sortFieldObjects(QList<FieldObject>& objects);

// The type text of a column from its INFORMATION_SCHEMA values: "(n)" for the fixed
// character and binary types, "(max)" for a variable one of length -1 from version 9 on,
// "(p,s)" for numeric and decimal, "(p)" for float and real; the bare type otherwise.
[[nodiscard]] QString fieldColumnTypeText(const QString& dataType, const QString& maxLength,
                                          const QString& precision, const QString& scale, int version);

// The selected objects' names, bracketed where needed, joined by ",".
[[nodiscard]] QString fieldObjectNamesText(const QStringList& objects);
// The columns joined by ",": each is its object's alias and "." (when the alias is not empty)
// and the bracketed column. `aliases` is indexed by FieldColumn::object; a missing alias is
// empty. With bracketAlias the alias is bracketed too.
[[nodiscard]] QString fieldColumnNamesText(const QList<FieldColumn>& columns, const QStringList& aliases,
                                           bool bracketAlias);
// "SELECT columns FROM [object] alias, ...", formatted; "*" without columns.
[[nodiscard]] QString fieldSelectText(const QStringList& objects, const QStringList& aliases,
                                      const QList<FieldColumn>& columns);
// "INSERT INTO [schema].[object] (columns) VALUES()", formatted; the schema only when it
// differs from the login's default schema, the column list only with columns.
[[nodiscard]] QString fieldInsertText(const QString& schema, const QString& defaultSchema, const QString& object,
                                      const QList<FieldColumn>& columns);
// "UPDATE [schema].[object] SET" and one "column= " line per column, formatted; the schema
// as for INSERT, each column double-quoted where needed.
[[nodiscard]] QString fieldUpdateText(const QString& schema, const QString& defaultSchema, const QString& object,
                                      const QList<FieldColumn>& columns);
