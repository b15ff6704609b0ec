// Names from the palette's lists put into the editor: at the caret, or where they are dropped.
#include "sqleditor/rmemo.h"

#include "controls/qvmemo.h"
#include "sqleditor/rmemo_editor.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

bool isFrom(const TMemoInsertSource& source, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return source.widget && widget && (widget == source.widget || source.widget->isAncestorOf(widget));
}

// The caret at editor column col of row, in the blanks past the line's end when col lies
// beyond it (the editor shows them while its free caret is on).
void placeCaret(TqvMemo& memo, int row, int col, int tabWidth)
{
    const QString line = MemoRowText(memo, row);
    const int index = DropCharPos(line, col, tabWidth);
    MemoSetCaret(memo, row, qMin(index, int(line.size())));
    if (const int beyond = index - int(line.size()); beyond > 0) {
        memo.SendScintilla(Sci::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0UL, long(beyond));
        memo.SendScintilla(Sci::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0UL, long(beyond));
    }
}

} // namespace

int TfraMemo::tabWidth() const
{
    return txtSQL->Prop().Caret.TabSpaceCount;
}

void TfraMemo::InsertTreeText()
{
    if (m_objTree.text)
        InsertText(m_objTree.text());
}

void TfraMemo::InsertListText()
{
    if (m_objList.text)
        InsertText(m_objList.text());
}

void TfraMemo::InsertText(const QString& text)
{
    if (text.isEmpty())
        return;
    TqvMemo& memo = *txtSQL;
    int row = 0;
    int col = 0;
    if (const auto selection = MemoSelectionSpan(memo)) {
        // The text starts where the selection started, whichever end the caret was at.
        row = selection->startRow;
        col = StrByteLength(MemoRowText(memo, row).left(selection->startPos));
        memo.replaceSelectedText(text);
    } else {
        int index = 0;
        MemoRowIndex(memo, long(memo.SendScintilla(Sci::SCI_GETCURRENTPOS)), row, index);
        const QString line = MemoRowText(memo, row);
        col = StrByteLength(line.left(index)) + int(memo.SendScintilla(Sci::SCI_GETSELECTIONNCARETVIRTUALSPACE, 0UL));
        const int at = ColToChar(line, col, tabWidth());
        MemoReplace(memo, {row, at, row, at}, text);
    }
    memo.setFocus();
    MemoSetCaret(memo, row, ColToChar(MemoRowText(memo, row), col + StrByteLength(text), tabWidth()));
}

bool TfraMemo::editorDropPosition(const QPoint& pt, int& row, int& col) const
{
    TqvMemo& memo = *txtSQL;
    const auto pos = long(memo.SendScintilla(Sci::SCI_POSITIONFROMPOINT, static_cast<unsigned long>(qMax(0, pt.x())),
                                             long(qMax(0, pt.y()))));
    if (pos < 0)
        return false;
    int index = 0;
    MemoRowIndex(memo, pos, row, index);
    const QString line = MemoRowText(memo, row);
    int beyond = 0;
    if (pos == long(memo.SendScintilla(Sci::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(row)))) {
        const auto endX = int(memo.SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, pos));
        const auto blank = int(memo.SendScintilla(Sci::SCI_TEXTWIDTH, static_cast<unsigned long>(Sci::STYLE_DEFAULT), " "));
        if (blank > 0 && pt.x() > endX)
            beyond = (pt.x() - endX + blank / 2) / blank;
    }
    col = StrByteLength(line.left(index)) + beyond;
    return true;
}

void TfraMemo::txtSQLDragOver(QObject* Source, const QPoint& pt)
{
    Q_UNUSED(Source);
    TqvMemo& memo = *txtSQL;
    memo.setFocus();
    int row = 0;
    int col = 0;
    if (!editorDropPosition(pt, row, col))
        return;
    // Free caret and scroll lock for the move only: the caret may stand past a line's end,
    // and the view stays where the user holds it.
    const bool lock = memo.LockScrollCaret();
    const auto space = long(memo.SendScintilla(Sci::SCI_GETVIRTUALSPACEOPTIONS));
    const auto top = long(memo.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE));
    const auto x = long(memo.SendScintilla(Sci::SCI_GETXOFFSET));
    memo.SetLockScrollCaret(true);
    memo.SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS, static_cast<unsigned long>(space | Sci::SCVS_USERACCESSIBLE));
    placeCaret(memo, row, col, tabWidth());
    memo.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(top));
    memo.SendScintilla(Sci::SCI_SETXOFFSET, static_cast<unsigned long>(x));
    memo.SendScintilla(Sci::SCI_SETVIRTUALSPACEOPTIONS, static_cast<unsigned long>(space));
    memo.SetLockScrollCaret(lock);
}

void TfraMemo::txtSQLDragDrop(QObject* Source, const QPoint& pt)
{
    const bool fromTree = isFrom(m_objTree, Source);
    const TMemoInsertSource* from = fromTree ? &m_objTree : isFrom(m_objList, Source) ? &m_objList : nullptr;
    if (!from || !from->text)
        return;
    try {
        const QString text = from->text();
        int row = 0;
        int col = 0;
        if (text.isEmpty() || !editorDropPosition(pt, row, col))
            return;
        TqvMemo& memo = *txtSQL;
        const QString line = MemoRowText(memo, row);
        const auto selection = MemoSelectionSpan(memo);
        if (selection && DropInSelection(*selection, row, DropCharPos(line, col, tabWidth()))) {
            memo.replaceSelectedText(text);
        } else {
            const QString changed = DropIntoLine(line, col, text, tabWidth());
            MemoReplace(memo, {row, 0, row, int(line.size())}, changed);
            MemoSetCaret(memo, row, ColToChar(changed, col + StrByteLength(text), tabWidth()));
        }
        if (fromTree && from->dropped)
            from->dropped();
    } catch (const std::exception&) {
        // Reads nothing from the server: a drop that fails leaves what it did so far, and the
        // user, who only dragged, sees the text as it is.
    }
}
