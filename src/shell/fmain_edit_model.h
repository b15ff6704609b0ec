#pragma once
// The main window's editing commands without widgets: when each is enabled for the control
// that has the focus, the line-jump input, the text conversions, and the names and SQL that
// the jump to definition and the table-and-column window take from a selection.
#include "controls/qvmemo_macro.h"

#include <QString>

#include <optional>

// What the enabling rules read of the focused control; editor is a TqvMemo, every other
// field describes that editor and is ignored otherwise.
struct EditFocus {
    bool editor = false;
    bool readOnly = false;
    bool boxMode = false;
    bool hasSelection = false;
    bool blankText = true;   // the whole text is empty after trimming
};

enum class EditRule {
    Always,
    A,          // not an editor, or an editor that may be changed
    B,          // an editor
    C,          // not an editor, or an editor with a selection that may be changed
    D,          // an editor that may be changed, with a selection when in box mode
    E,          // an editor that may be changed, not in box mode, whose text is not blank
    Writable,   // an editor that may be changed
};

// The rule of a command of the edit menu; Always for any other name.
[[nodiscard]] EditRule EditRuleOf(const QString& actionName);
[[nodiscard]] bool EditRuleAllows(EditRule rule, const EditFocus& focus);

// Conversions refuse longer selections; formatting refuses longer lines.
inline constexpr int kConvertLimit = 100000;
inline constexpr int kFormatLineLimit = 10000;

// The line to jump to for the trimmed input: a whole number from 1 (0 when the line numbers
// count from zero) up to lineCount; nullopt otherwise.
[[nodiscard]] std::optional<int> LineJumpTarget(const QString& input, bool zeroBase, int lineCount);
[[nodiscard]] QString LineNotFoundText(const QString& input);

enum class TextConversion { Upper, Lower, FullWidth, HalfWidth };
[[nodiscard]] QString ConvertText(TextConversion conversion, const QString& text);

// The object a jump to definition looks up: the trimmed selection, in the database named by
// its first part when it has three or more, else in currentDatabase.
struct DefinitionTarget {
    QString database;
    QString name;
};
[[nodiscard]] DefinitionTarget JumpDefinitionTarget(const QString& selection, const QString& currentDatabase);
// The lookup batch: the use line of the database, then the row of each object of that name.
// ownerColumn is the column expression naming the owner on the connection's server.
[[nodiscard]] QString JumpDefinitionSql(const DefinitionTarget& target, const QString& ownerColumn);

// Database, schema and table named by a selection ("[a].b.c"); empty parts are the
// connection's to fill.
struct FieldTarget {
    QString database;
    QString schema;
    QString table;
};
[[nodiscard]] FieldTarget FieldTargetOfSelection(const QString& selection);

// The status text after the user ended the transaction of the connection labelled label.
[[nodiscard]] QString TransactionEndedText(const QString& label, bool committed);
// Follows a status text that ended a transaction when AutoTran's next one is open again.
[[nodiscard]] QString NextTransactionText();
// The status text when the server held no transaction to end.
[[nodiscard]] QString NoTransactionText(const QString& label, bool commit);

// The four key-macro commands for the focused control and the shared macro; the record
// command's caption, hint and picture follow the recording.
struct MacroActionState {
    bool record = false;
    bool exec = false;   // replay and save alike
    bool load = false;
    QString recordCaption;
    QString recordHint;
    int recordImage = 0;
};
[[nodiscard]] MacroActionState MacroActionsFor(const EditFocus& focus, TqvMacroStatus status, int keyCount);
