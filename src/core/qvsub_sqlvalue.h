#pragma once
// A field's value as an SQL literal for generated INSERT scripts (the result export, the table
// data script): the literal reads back as the same value under every DATEFORMAT, language
// and locale of the server that runs the script.
#include "platform/db/dbtypes.h"

#include <QString>
#include <QStringView>

// The literal of a value as the dataset stores it (dbtypes.h texts), by the field's type:
//   text kinds, sql_variant      'text', N'text' for the Unicode kinds; NULL for NULL
//   date                         '20240131'
//   time                         '13:45:00.1234567' (the fraction as stored)
//   date-time kinds              '2024-01-31T13:45:00.123', an offset kept ('...+09:00')
//   numbers                      the stored text (round-trip precision, C locale)
//   bit                          1 or 0
//   binary kinds                 0x and hex
//   uniqueidentifier             'XXXXXXXX-XXXX-...'
// A text is cut at its first NUL. Date and time texts that are not in the stored form are
// quoted as they stand.
[[nodiscard]] QString SQLValueLiteral(FieldType type, QStringView stored, bool isNull);
// The same, appended to out (no temporary per value for long exports).
void AppendSQLValueLiteral(QString& out, FieldType type, QStringView stored, bool isNull);

// A rowversion (timestamp) column: the server fills it and refuses any value an INSERT gives.
[[nodiscard]] bool IsRowVersionColumn(const FieldDef& def);
