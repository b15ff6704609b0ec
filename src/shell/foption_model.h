#pragma once
// The rules of the options dialog that need no widget: the checks OK runs, the folder text
// that is stored, the choices of the fixed lists and the transaction switch.
#include "core/qvsub_options.h"

#include <QString>
#include <QStringList>

#include <optional>

class Connection;

// The values the OK checks read, as the fields show them (an empty number field is 0).
struct TOptionCheckInput {
    int dataFontSize = 0;
    int diagramFontSize = 0;
    int gridFontSize = 0;
    int defTopRecord = 0;
    int sqlTop = 0;   // the start row as shown, 1-based
    int matrixRow = 0;
    int matrixCol = 0;
    int crossLevel = 0;
    int idxReorganize = 0;
    int idxRebuild = 0;
    QString idxReorganizeText;
    QString idxRebuildText;
};

// A check that stopped OK: the page to show (its object name), the message, the field to
// focus, and whether it is a question whose Yes lets OK go on.
struct TOptionCheckStop {
    QString page;
    QString message;
    QString focus;
    bool question = false;
};

// The first check that stops OK, in the dialog's order; none when every value is accepted.
// stored holds the thresholds the options had before: a low threshold kept as it was
// needs no confirmation again.
[[nodiscard]] std::optional<TOptionCheckStop> FirstOptionCheckStop(const TOptionCheckInput& in,
                                                                   const TqvOption& stored);

// The folder an option keeps for a folder field's text: trimmed, ending with "/". An empty
// field gives fallback (the option's default folder), never the root folder.
[[nodiscard]] QString OptionFolderText(const QString& text, const QString& fallback);

// The spreadsheet column names "A" to "IV" of the start-column list.
[[nodiscard]] QStringList SpreadsheetColumnNames();

// A file-dialog filter of "caption|pattern|caption|pattern..." pairs as Qt writes it. "*.*"
// becomes "*", so files without an extension (programs on Linux) are listed too.
[[nodiscard]] QString FileDialogFilter(const QString& pairs);


// What switching the auto-transaction option does to the current connection: nothing while
// it is unchanged (an open transaction stays open, so its work can still be rolled back);
// turned on, the program's open transaction is committed and a new one starts; turned off,
// the program's open transaction is committed. Levels the user began inside the program's
// transaction (a BEGIN TRAN in a SQL window) are committed with it only after the commit
// question; a "no" changes nothing (Kept: the option must stay as it was). A BEGIN TRAN of
// the user's outside the program's transaction stays open for the user to end. A failing
// commit reaches the caller.
enum class AutoTranApplied { Nothing, Committed, Kept };
[[nodiscard]] AutoTranApplied ApplyAutoTranChange(Connection& connection, bool before, bool after);
