/*
 * Translates between a place given as row and UTF-16 index and Scintilla's document position,
 * which counts UTF-8 bytes here. One direction encodes the row's text up to the index and counts
 * bytes, the other decodes the bytes up to the position and counts units. Selecting, setting the
 * caret and replacing use the first, reading the selection uses the second.
 */
#include "sqleditor/rmemo_editor.h"

#include "controls/qvmemo.h"

namespace {
using Sci = QsciScintillaBase;
}

QString MemoRowText(TqvMemo& memo, int row)
{
    QString s = memo.text(row);
    while (s.endsWith(u'\n') || s.endsWith(u'\r'))
        s.chop(1);
    return s;
}

long MemoDocPos(TqvMemo& memo, int row, int index)
{
    // A row past the last one means the end of the document.
    if (row >= memo.lines())
        return long(memo.SendScintilla(Sci::SCI_GETLENGTH));
    const QString text = MemoRowText(memo, row);
    const auto start = long(memo.SendScintilla(Sci::SCI_POSITIONFROMLINE, row));
    // In the row "aあb" index 2 gives start + 1 + 3; an index outside the row is clamped to its
    // ends.
    return start + long(text.left(qBound(0, index, int(text.size()))).toUtf8().size());
}

void MemoRowIndex(TqvMemo& memo, long pos, int& row, int& index)
{
    row = int(memo.SendScintilla(Sci::SCI_LINEFROMPOSITION, pos));
    const auto start = long(memo.SendScintilla(Sci::SCI_POSITIONFROMLINE, row));
    index = int(QString::fromUtf8(MemoRowText(memo, row).toUtf8().left(pos - start)).size());
}

std::optional<MemoSpan> MemoSelectionSpan(TqvMemo& memo)
{
    const auto from = long(memo.SendScintilla(Sci::SCI_GETSELECTIONSTART));
    const auto to = long(memo.SendScintilla(Sci::SCI_GETSELECTIONEND));
    if (from == to)
        return std::nullopt;
    MemoSpan s;
    MemoRowIndex(memo, from, s.startRow, s.startPos);
    MemoRowIndex(memo, to, s.endRow, s.endPos);
    return s;
}

void MemoSelect(TqvMemo& memo, const MemoSpan& span)
{
    memo.SendScintilla(Sci::SCI_SETSEL, MemoDocPos(memo, span.startRow, span.startPos),
                       MemoDocPos(memo, span.endRow, span.endPos));
}

void MemoSetCaret(TqvMemo& memo, int row, int index)
{
    memo.SendScintilla(Sci::SCI_SETEMPTYSELECTION, MemoDocPos(memo, row, index));
}

void MemoReplace(TqvMemo& memo, const MemoSpan& span, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    memo.SendScintilla(Sci::SCI_SETTARGETRANGE, MemoDocPos(memo, span.startRow, span.startPos),
                       MemoDocPos(memo, span.endRow, span.endPos));
    memo.SendScintilla(Sci::SCI_REPLACETARGET, bytes.size(), bytes.constData());
}
