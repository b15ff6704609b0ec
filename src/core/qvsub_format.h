#pragma once
// The SQL formatter: re-lays out SQL text for reading in one pass (clauses on their own
// lines with aligned keywords, one list item or condition a line, block indentation,
// keyword and word case), and the extraction of the SQL inside a captured
// sp_executesql call.
#include <QString>

// The formatter's settings; the codes are those of the formatter options.
struct FormatSettings {
    int Indent = 4;        // spaces per block indentation step
    int ItemReturn = 0;    // 0 one item or condition a line, 1 items stay on the line
    int ReservePos = 0;    // 0 clause keywords right-aligned in six columns, 1 left-aligned
    int CommaPos = 0;      // 0 comma opens the continuation line, 1 it ends the line
    int AndPos = 0;        // 0 AND and OR open the line, 1 they end it
    int ReserveTrans = 0;  // keyword case: 0 upper, 1 lower, 2 unchanged
    int ItemTrans = 0;     // case of other words, the same codes
};

// Text formatted under Settings; never fails, an empty text gives an empty result, and
// comments and quoted literals keep their text. Line breaks it writes are CR LF.
[[nodiscard]] QString FormatSQL(const QString& Text, const FormatSettings& Settings);

// The content of the first quoted literal of Source with doubled quotes undone, or Source
// unchanged when there is no closed literal. With CheckExec, only a text that starts with
// EXEC sp_executesql (blanks ignored) is taken apart.
[[nodiscard]] QString ExtractExecuteSQL(const QString& Source, bool CheckExec);
