#pragma once
// How the edit road binds the key values of a row it read, for callers that write their own
// WHERE over such a row: typed, so that the server compares them exactly whatever its
// language and date settings.
#include "platform/db/dbtypes.h"

#include <QString>
#include <QVariant>

// The value of a stored cell text as a key parameter: integers as integers, bit and binary
// typed, dates and date-times as date values on T-SQL sessions (text that carries more than
// milliseconds, or another form, stays text), anything else as text; a typed NULL for NULL.
[[nodiscard]] QVariant KeyBindValue(FieldType type, const QString& storedText, bool isNull, bool transactSql);
// datetime and smalldatetime keep their own steps: a date-time parameter compared with such
// a column is cast down to the column's type first.
[[nodiscard]] bool KeyCastsToColumnType(const QString& typeName);
