/*
 * Reads the editor's selection and changes the rows it touches: a comment marker put in or taken
 * out, an indent added or removed. Each command turns the selection into a row range, with the
 * columns of the box when the selection is rectangular, and hands a small per-row edit to one
 * shared routine. That routine replaces the whole block at once and then puts the selection back.
 * The edits report where they inserted or removed text, and the ends of an ordinary selection are
 * moved by that report.
 */
#include "controls/qvmemo.h"

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// A caret column after the row it is on changed at at: inserted characters push columns
// behind them to the right; removed ones pull them back, no further than at.
int followEdit(int col, const TqvMemo::RowEdit& e, bool isStart)
{
    // A negative position stands for a row that was left as it was.
    if (e.at < 0)
        return col;
    // With 2 characters inserted at 0, column 5 becomes 7 while column 0 stays, so a selection
    // that begins at the row's start takes in the new text.
    if (e.inserted > 0)
        return (col > e.at || (!isStart && col == e.at && col > 0)) ? col + e.inserted : col;
    // With 2 removed at 4, column 8 becomes 6, column 5 lay inside the removed text and becomes 4,
    // and column 3 stays.
    if (col > e.at + e.removed)
        return col - e.removed;
    return col > e.at ? e.at : col;
}

int leadingBlanks(const QString& s, int from = 0)
{
    int i = from;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    return i;
}

}   // namespace

bool TqvMemo::hasSelectedText() const
{
    return !SendScintilla(SCI_GETSELECTIONEMPTY);
}

QString TqvMemo::selectedText() const
{
    if (!hasSelectedText())
        return {};
    // The length asked for first counts the closing NUL on some versions of the component
    // and not on others: the buffer has room for one either way.
    const long size = SendScintilla(SCI_GETSELTEXT, 0UL, static_cast<void*>(nullptr));
    QByteArray bytes(qsizetype(size) + 1, '\0');
    SendScintilla(SCI_GETSELTEXT, 0UL, static_cast<void*>(bytes.data()));
    return bytesAsText(bytes.constData());
}

TqvMemo::RowRange TqvMemo::selectedRows() const
{
    auto* self = const_cast<TqvMemo*>(this);
    RowRange r;
    r.box = self->SendScintilla(SCI_SELECTIONISRECTANGLE) != 0;
    // A rectangular selection has its own anchor and caret messages, which also go with the
    // virtual space read below.
    const auto anchor = r.box ? self->SendScintilla(SCI_GETRECTANGULARSELECTIONANCHOR) : self->SendScintilla(SCI_GETANCHOR);
    const auto caret = r.box ? self->SendScintilla(SCI_GETRECTANGULARSELECTIONCARET) : self->SendScintilla(SCI_GETCURRENTPOS);
    const int anchorLine = int(self->SendScintilla(SCI_LINEFROMPOSITION, anchor));
    const int caretLine = int(self->SendScintilla(SCI_LINEFROMPOSITION, caret));
    r.first = std::min(anchorLine, caretLine);
    r.last = std::max(anchorLine, caretLine);
    if (r.box) {
        const auto vs = [&](unsigned msg) { return int(self->SendScintilla(msg)); };
        // Virtual space is the distance past the end of the row, so a corner 3 columns beyond a
        // row 10 columns wide counts as column 13.
        const int anchorCol = int(self->SendScintilla(SCI_GETCOLUMN, anchor)) + vs(SCI_GETRECTANGULARSELECTIONANCHORVIRTUALSPACE);
        const int caretCol = int(self->SendScintilla(SCI_GETCOLUMN, caret)) + vs(SCI_GETRECTANGULARSELECTIONCARETVIRTUALSPACE);
        r.leftColumn = std::min(anchorCol, caretCol);
        // Both corners are kept beside the sorted values, so that the box can be restored in the
        // direction it was drawn.
        r.anchorColumn = anchorCol;
        r.caretColumn = caretCol;
        r.anchorLine = anchorLine;
        r.caretLine = caretLine;
        return r;
    }
    const auto end = std::max(anchor, caret);
    // Rows 2 to 5 with the end at the start of row 5 become 2 to 4. A bare caret at a row's start
    // has first equal to last and keeps its row.
    if (r.last > r.first && end == self->SendScintilla(SCI_POSITIONFROMLINE, r.last))
        --r.last;   // a selection ending at the start of a row leaves that row alone
    return r;
}

// Turns a display column into a character offset within the row. With tabs 4 wide, column 5 of a
// row holding a tab and then "ab" is offset 2: the tab fills columns 0 to 3 and "a" column 4.
int TqvMemo::boxEdgeIndex(int line, int column) const
{
    auto* self = const_cast<TqvMemo*>(this);
    const auto pos = self->SendScintilla(SCI_FINDCOLUMN, line, column);
    if (self->SendScintilla(SCI_GETCOLUMN, pos) < column)
        return -1;   // the row ends before the box
    return int(self->SendScintilla(SCI_COUNTCHARACTERS, self->SendScintilla(SCI_POSITIONFROMLINE, line), pos));
}

// The callback gets each row without its line end and the offset to work at, changes the row in
// place and returns what it did.
void TqvMemo::rewriteRows(const RowRange& rows, const std::function<RowEdit(QString& row, int edge)>& edit)
{
    const auto from = SendScintilla(SCI_POSITIONFROMLINE, rows.first);
    const auto to = SendScintilla(SCI_GETLINEENDPOSITION, rows.last);
    const auto anchor = SendScintilla(SCI_GETANCHOR);
    const auto caret = SendScintilla(SCI_GETCURRENTPOS);
    const int anchorLine = int(SendScintilla(SCI_LINEFROMPOSITION, anchor));
    const int caretLine = int(SendScintilla(SCI_LINEFROMPOSITION, caret));
    const int anchorCol = int(SendScintilla(SCI_COUNTCHARACTERS, SendScintilla(SCI_POSITIONFROMLINE, anchorLine), anchor));
    const int caretCol = int(SendScintilla(SCI_COUNTCHARACTERS, SendScintilla(SCI_POSITIONFROMLINE, caretLine), caret));

    // The pointer leads into the editor's own buffer, so the text is copied into strings before
    // the document is changed.
    const auto* p = reinterpret_cast<const char*>(SendScintilla(SCI_GETRANGEPOINTER, from, to - from));
    QStringList parts = QString::fromUtf8(p, to - from).split(u'\n');
    std::vector<RowEdit> edits(size_t(parts.size()));
    bool changed = false;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString& row = parts[i];
        // Splitting at LF leaves the CR of a CR LF pair on the row. It is set aside so that an
        // edit sees text only, and put back afterwards.
        const bool cr = row.endsWith(u'\r');
        if (cr)
            row.chop(1);
        // The document still holds the old text here, so the column is looked up in the row as it
        // was before any edit.
        const int edge = rows.box ? boxEdgeIndex(rows.first + int(i), rows.leftColumn) : 0;
        if (edge >= 0)
            edits[size_t(i)] = edit(row, edge);
        changed = changed || edits[size_t(i)].at >= 0;
        if (cr)
            row += u'\r';
    }
    // Leaving here keeps an edit that found nothing to do from adding an undo step or moving the
    // selection.
    if (!changed)
        return;
    const QByteArray bytes = parts.join(u'\n').toUtf8();
    // One replacement of the whole block: one undo step, one restyle.
    SendScintilla(SCI_SETTARGETRANGE, from, to);
    SendScintilla(SCI_REPLACETARGET, bytes.size(), bytes.constData());
    if (rows.box) {
        // The box returns to the same display columns, whatever text now stands in them.
        const auto at = [this](int line, int col) { return SendScintilla(SCI_FINDCOLUMN, line, col); };
        SendScintilla(SCI_SETRECTANGULARSELECTIONANCHOR, at(rows.anchorLine, rows.anchorColumn));
        SendScintilla(SCI_SETRECTANGULARSELECTIONCARET, at(rows.caretLine, rows.caretColumn));
        return;
    }
    const auto rowEdit = [&](int line) {
        return line >= rows.first && line <= rows.last ? edits[size_t(line - rows.first)] : RowEdit{};
    };
    const bool anchorFirst = anchor <= caret;
    const int newAnchor = followEdit(anchorCol, rowEdit(anchorLine), anchorFirst);
    const int newCaret = followEdit(caretCol, rowEdit(caretLine), !anchorFirst);
    SendScintilla(SCI_SETSEL, position(anchorLine, newAnchor), position(caretLine, newCaret));
}

void TqvMemo::SelCommentOut()
{
    if (isReadOnly())
        return;
    const RowRange rows = selectedRows();
    const QString marker = m_prop.View.Commenter.isEmpty() ? u"--"_s : m_prop.View.Commenter;
    // Commented when every row reaching the box (or every row) starts with the marker
    // after its blanks.
    bool commented = true;
    // A single row without the marker settles it: every row the range reaches then gets one,
    // including rows that already had one.
    for (int line = rows.first; line <= rows.last && commented; ++line) {
        const int edge = rows.box ? boxEdgeIndex(line, rows.leftColumn) : 0;
        if (edge < 0)
            continue;
        const QString row = lineString(line);
        commented = row.mid(leadingBlanks(row, edge)).startsWith(marker);
    }
    const int size = int(marker.size());
    rewriteRows(rows, [&](QString& row, int edge) -> RowEdit {
        if (commented) {
            // The check above found only blanks between the edge and the marker, so this hit is
            // that marker; the blanks before it stay.
            const int at = int(row.indexOf(marker, edge));
            if (at < 0)
                return {};
            row.remove(at, size);
            return {at, 0, size};
        }
        row.insert(edge, marker);
        return {edge, size, 0};
    });
    if (!rows.box && rows.first == rows.last && SendScintilla(SCI_GETSELECTIONEMPTY))
        SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
}

void TqvMemo::SelTabIndent()
{
    // A space count of zero or less still indents by one space.
    const QString unit = m_prop.Caret.SoftTab ? QString(std::max(1, m_prop.Caret.TabSpaceCount), u' ') : u"\t"_s;
    rewriteRows(selectedRows(), [&](QString& row, int edge) -> RowEdit {
        row.insert(edge, unit);
        return {edge, int(unit.size()), 0};
    });
}

void TqvMemo::SelTabUnIndent()
{
    const int width = std::max(1, m_prop.Caret.TabSpaceCount);
    rewriteRows(selectedRows(), [&](QString& row, int edge) -> RowEdit {
        // Takes one tab, or else as many spaces as there are up to the width: with a width of 4,
        // six leading spaces become two, and two become none.
        int n = 0;
        if (edge < row.size() && row[edge] == u'\t') {
            n = 1;
        } else {
            while (n < width && edge + n < row.size() && row[edge + n] == u' ')
                ++n;
        }
        if (n == 0)
            return {};
        row.remove(edge, n);
        return {edge, 0, n};
    });
}
