#pragma once
// The frame's view of its editor in rows and character indexes (UTF-16 units within a row),
// whatever the editor's document positions count.
#include "sqleditor/rmemo_model.h"

#include <QString>
#include <QStringList>

#include <optional>

class TqvMemo;

// The row's text without its line break.
[[nodiscard]] QString MemoRowText(TqvMemo& memo, int row);
// The document position of character index of row, and back.
[[nodiscard]] long MemoDocPos(TqvMemo& memo, int row, int index);
void MemoRowIndex(TqvMemo& memo, long pos, int& row, int& index);

// The stream selection, none when nothing is selected.
[[nodiscard]] std::optional<MemoSpan> MemoSelectionSpan(TqvMemo& memo);
void MemoSelect(TqvMemo& memo, const MemoSpan& span);
void MemoSetCaret(TqvMemo& memo, int row, int index);
// Replaces the text between the two places as one undo step.
void MemoReplace(TqvMemo& memo, const MemoSpan& span, const QString& text);
