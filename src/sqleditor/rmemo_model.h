#pragma once
// The editor frame's rules that need no widget: display widths in editor columns, the save-as
// name, the palette's width and where a dropped name goes.
#include <QString>
#include <QStringList>
#include <QStringView>

// Editor columns of a text: a tab counts tabWidth wherever it stands, a character that is one
// byte both in CP932 and in UTF-8 (ASCII) counts 1, every other character 2 (double-byte
// characters, half-width katakana and characters CP932 cannot hold).
[[nodiscard]] int StrByteLength(QStringView text, int tabWidth);

// The index of the character of line that starts at editor column col (a column inside a
// two-column character gives that character); the line's length at or past its end.
[[nodiscard]] int ColToChar(QStringView line, int col, int tabWidth);

// The save-as name a host proposes: "schema.name.sql" (without "schema." when the schema is
// empty) for tables, indexes, views, routines, triggers, sequences, synonyms and constraints;
// "name.sql" for users, roles and file groups; "Script.sql" for every other window and
// whenever the name is empty. Object names pass the file-name sanitiser.
[[nodiscard]] QString MemoDefaultFileName(int objType, const QString& schema, const QString& name);

// The save dialog's filters, in the order their index counts.
[[nodiscard]] QStringList MemoSaveFilters();
// The name as chosen when its extension is a known one; otherwise ".txt" appended for the
// second filter (index 1) and ".sql" for the others.
[[nodiscard]] QString MemoSaveFileName(const QString& chosen, int filterIndex);

// The width the palette opens with: the width it had when hidden, or 300 when that was below
// 100 or is wider than the frame now.
[[nodiscard]] int PaletteShowWidth(int hiddenWidth, int frameWidth);
inline constexpr int kPaletteDataWidth = 320;   // what every ShowData starts from
inline constexpr int kPaletteStripWidth = 26;   // the "<<" strip while the palette is hidden
inline constexpr int kPaletteSplitterWidth = 5;

// A stream selection in character positions: rows from 0, positions within their row, the end
// exclusive.
struct MemoSpan {
    int startRow = 0;
    int startPos = 0;
    int endRow = 0;
    int endPos = 0;
};

// Whether a drop at (row, pos) replaces the selection: strictly inside it; a drop on its first
// or last position inserts there instead.
[[nodiscard]] bool DropInSelection(const MemoSpan& selection, int row, int pos);

// The character position of editor column col on line; past the line's end each further
// column counts one (the blanks a drop there pads with).
[[nodiscard]] int DropCharPos(QStringView line, int col, int tabWidth);

// line with text put at editor column col: padded with blanks up to col when the line is
// narrower, else inserted before the character at that column.
[[nodiscard]] QString DropIntoLine(const QString& line, int col, const QString& text, int tabWidth);
