#pragma once
// The SQL formatter: re-lays out SQL text for reading in one pass (clauses on their own
// lines with aligned keywords, one list item or condition a line, block indentation,
// keyword and word case), and the extraction of the SQL inside a captured
// sp_executesql call.
#include "core/qvsub_options.h"

#include <QString>

// Text formatted under the formatter options as they stand at the call (FormatOption), so
// that a preview can format under settings not yet saved. Never fails; an empty text
// gives an empty result; comments and quoted literals keep their text. The line breaks it
// writes are CR LF.
[[nodiscard]] QString FormatSQL(const QString& Text);
// The same under the given settings.
[[nodiscard]] QString FormatSQL(const QString& Text, const TFormatOption& Settings);

// The content of the first quoted literal of Source with doubled quotes undone, or Source
// unchanged when there is no closed literal. With CheckExec, only a text that starts with
// EXEC sp_executesql (blanks ignored) is taken apart.
[[nodiscard]] QString ExtractExecuteSQL(const QString& Source, bool CheckExec);
