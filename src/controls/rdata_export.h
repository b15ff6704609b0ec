#pragma once
// The data frame's INSERT script and clipboard exports, apart from their dialogs: choosing the
// target table, writing the script, building the clipboard text. The frame's commands
// (`TfraData::btnInsertClick`, `btnCopyClick`) put the dialogs and messages around them.
#include "controls/rdata_host.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DataSet;
class Query;
class QWidget;
class TextCodec;

// The report of an export that Esc stopped, for every export of the frame: what was
// produced up to then is kept.
[[nodiscard]] QString ExportInterruptedText(int done, int total);

// How far an export got: records written of the result's total.
struct TExportCount {
    int done = 0;
    int total = 0;
    bool cancelled = false;
};

// The INSERT target a host names: schema and name bracketed apart ("[dbo].[T1]"); a table or
// view host without a name of its own falls back to the frame's "schema.name". "" for none.
[[nodiscard]] QString InsertTargetOfHost(const TInsertTarget& target);
[[nodiscard]] TInsertTarget SplitTableName(const QString& schemaDotName);
// The target read from the statement of another host: the one table of a SELECT, cut before
// its first blank, as written; nullopt when the user must name it (no table or several, no
// statement, a parse error, another kind of statement).
[[nodiscard]] std::optional<QString> InsertTargetOfSQL(const QString& sql);

// A field an INSERT script writes and the column (unbracketed) it goes to.
struct TInsertColumn {
    int field = -1;
    QString name;
};

// The columns an INSERT script into table writes: the visible fields in field order, without
// rowversion columns, which the server fills itself. Into the result's own table (all of its
// columns that show a table's column come from that one table) each goes to the column it
// shows, which its label need not name ("a as k", two columns under one label); a column that
// shows none (an expression), and every column of a script into another table or of a result
// without a single table, goes by its label. May ask the server to describe the statement.
[[nodiscard]] QList<TInsertColumn> InsertColumns(Query& q, const QString& table);

// Every record of ds as "INSERT INTO table (columns) VALUES (literals)" and "go", CR LF after
// each line, in the codec with its BOM. The text is streamed into a temporary file beside
// path that replaces path at the end, also when Esc stopped the loop (keeping the records so
// far); a failure throws TextFileError and leaves path as it was. Progress goes to the status
// line; Esc is polled once per record.
TExportCount WriteInsertScript(const DataSet& ds, const QString& table, const QList<TInsertColumn>& columns,
                               const QString& path, const TextCodec& codec);

// The clipboard text of every record: values of the visible fields joined by separator,
// CR LF after every line, header texts (when given) as the first line. Values are quoted as
// grid copies quote them, and also when they hold the separator; binary and uniqueidentifier
// values are empty. Progress and Esc as for the script.
struct TClipboardText {
    QString text;
    TExportCount count;
};
[[nodiscard]] TClipboardText ResultClipboardText(const DataSet& ds, const std::optional<QStringList>& header,
                                                 QChar separator);

// The dialogs the export commands ask through; a test installs its own answers. An empty
// function (and the default) shows the program's dialog. nullopt is Cancel.
struct TExportPrompts {
    std::function<std::optional<QString>(QWidget* parent, const QString& suggested)> saveFile;
    std::function<std::optional<QString>(QWidget* parent)> tableName;
};
void SetExportPrompts(TExportPrompts prompts);
[[nodiscard]] const TExportPrompts& ExportPrompts();

// The save dialog of an export (the test's answer when one is installed), starting at
// suggested; nullopt is Cancel. The dialog asks before an existing file is overwritten.
[[nodiscard]] std::optional<QString> AskExportFile(QWidget* parent, const QString& suggested,
                                                   const QStringList& filters);
