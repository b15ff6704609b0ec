/*
 * Searches and replaces in the editor, working on byte positions in Scintilla's own text buffer.
 * Search looks once from the current selection and selects what it finds. NextSearch and
 * PrevSearch add wrapping round the text and the not-found message, and the two dialog methods
 * drive these steps from the user's choices. They share SearchValue, SearchOptions, ReplaceValue,
 * Research and NotFindMsg, so a search made in a dialog can be repeated later without it.
 */
#include "controls/hreplfm.h"
#include "controls/hschfm.h"
#include "controls/qvmemo.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

constexpr int kFound = 6;
constexpr int kNotFound = 7;

// The view points into Scintilla's buffer and holds only until the text next changes, so it must
// be used at once and not stored. A length of zero or less gives an empty view.
std::string_view rangeText(TqvMemo& memo, qsizetype from, qsizetype length)
{
    if (length <= 0)
        return {};
    const auto* p = reinterpret_cast<const char*>(memo.SendScintilla(Sci::SCI_GETRANGEPOINTER, from, length));
    return p ? std::string_view(p, size_t(length)) : std::string_view();
}

// The match of value at or after from in the editor's text, read in place. A few bytes
// before from decide whether a match there starts a word.
TextMatch findDown(TqvMemo& memo, qsizetype from, const QString& value, TSearchOptions options)
{
    const auto length = qsizetype(memo.SendScintilla(Sci::SCI_GETLENGTH));
    // Match positions are relative to base and are shifted back afterwards: from 100 gives base 96
    // and a start of 4, and a match at 10 becomes 106. Near the top, from 2 gives base 0 and a
    // start of 2.
    const qsizetype base = std::max<qsizetype>(0, from - 4);
    TextMatch m = FindText(rangeText(memo, base, length - base), from - base, value, options | sfrDown);
    if (m.found())
        m.start += base;
    return m;
}

}   // namespace

// Starts at the selection's end going down and at its start going up, so a match that is already
// selected is passed over. Without a match the selection stays as it was.
bool TqvMemo::Search(const QString& value, TSearchOptions options)
{
    if (value.isEmpty())
        return false;
    TextMatch m;
    if (options & sfrDown) {
        m = findDown(*this, SendScintilla(SCI_GETSELECTIONEND), value, options);
    } else {
        const auto length = qsizetype(SendScintilla(SCI_GETLENGTH));
        const auto from = qsizetype(SendScintilla(SCI_GETSELECTIONSTART));
        // Four bytes past from are included as context after the limit, as findDown includes four
        // before it; the minimum keeps the range inside the text.
        m = FindText(rangeText(*this, 0, std::min(length, from + 4)), from, value, options);
    }
    if (!m.found())
        return false;
    SendScintilla(SCI_SETSEL, m.start, m.start + m.length);
    return true;
}

// Tells whether a search from the far end of the text would succeed, so callers move the caret
// only when wrapping leads to a match.
bool TqvMemo::wrapTest(const QString& value, TSearchOptions options) const
{
    // Reads the text in place; neither the caret nor the view moves.
    auto* self = const_cast<TqvMemo*>(this);
    const auto length = qsizetype(self->SendScintilla(SCI_GETLENGTH));
    const std::string_view all = rangeText(*self, 0, length);
    return FindText(all, (options & sfrDown) ? 0 : length, value, options).found();
}

void TqvMemo::showNotFound() const
{
    if (NotFindMsg)
        MsgBox(u"検索文字列  「"_s + SearchValue + u"」\r\nは見つかりませんでした。"_s);
}

void TqvMemo::caretToEnd()
{
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETLENGTH));
}

void TqvMemo::SetHitText(const QString& text)
{
    m_hitText = text;
    // Hits carry neither the match-case nor the whole-word flag, which is why the dialogs pass a
    // text here only when both are off.
    m_hitOptions = 0;
    m_shown = {};
    updateShownMarks();
}

// Drops the hits and collapses the selection to the caret. SearchValue survives unless the flag
// asks to clear it.
void TqvMemo::ClearSearch(bool i_bSearchValCrear)
{
    SetHitText(QString());
    SendScintilla(SCI_SETEMPTYSELECTION, SendScintilla(SCI_GETCURRENTPOS));
    if (i_bSearchValCrear)
        SearchValue.clear();
}

int TqvMemo::NextSearch()
{
    SearchOptions |= sfrDown;
    if (Search(SearchValue, SearchOptions))
        return kFound;
    // An empty search text ends here without a message.
    if (SearchValue.isEmpty())
        return kNotFound;
    // wrapTest has already found a match in the whole text, so the second call succeeds from
    // position 0 and the recursion stops after one step.
    if (Research && wrapTest(SearchValue, SearchOptions)) {
        SendScintilla(SCI_SETEMPTYSELECTION, 0);
        return NextSearch();
    }
    showNotFound();
    return kNotFound;
}

int TqvMemo::PrevSearch()
{
    // The cleared flag stays in SearchOptions until another method sets the direction again.
    SearchOptions &= TSearchOptions(~sfrDown);
    if (Search(SearchValue, SearchOptions))
        return kFound;
    if (SearchValue.isEmpty())
        return kNotFound;
    if (Research && wrapTest(SearchValue, SearchOptions)) {
        caretToEnd();
        return PrevSearch();
    }
    showNotFound();
    return kNotFound;
}

void TqvMemo::ShowSearchDialog()
{
    QString previous;
    if (hasSelectedText()) {
        previous = SearchValue;
        SearchValue = selectedText();
    }
    TSearchOptions options = 0;
    if (!TfrmEditSearch::Execute(SearchValue, options, NotFindMsg, Research)) {
        SearchValue = previous;
        return;
    }
    // Collapsing the old selection makes the caret the starting point of the search.
    ClearSearch(false);
    if (!(options & (sfrMatchCase | sfrWholeWord)))
        SetHitText(SearchValue);
    const bool found = Search(SearchValue, options);
    SearchOptions = options;
    if (found)
        return;
    if (Research && wrapTest(SearchValue, SearchOptions)) {
        if (SearchOptions & sfrDown) {
            SendScintilla(SCI_SETEMPTYSELECTION, 0);
        } else {
            caretToEnd();
        }
        // The result needs no check, because wrapTest has just found a match in this direction.
        Search(SearchValue, SearchOptions);
        return;
    }
    showNotFound();
}

bool TqvMemo::selectionIsMatch() const
{
    if (!hasSelectedText())
        return false;
    auto* self = const_cast<TqvMemo*>(this);
    const auto start = qsizetype(self->SendScintilla(SCI_GETSELECTIONSTART));
    const auto end = qsizetype(self->SendScintilla(SCI_GETSELECTIONEND));
    // Position and length must both agree: with "cat" selected at 10 to 13 and the search text
    // "ca", the match is 2 bytes long and the selection 3, so it does not count.
    return findDown(*self, start, SearchValue, SearchOptions) == TextMatch{start, end - start};
}

void TqvMemo::replaceSelection()
{
    const auto start = SendScintilla(SCI_GETSELECTIONSTART);
    // The length is counted in UTF-8 bytes, as Scintilla's positions are: "é" moves the end by 2.
    const QByteArray bytes = ReplaceValue.toUtf8();
    SendScintilla(SCI_REPLACESEL, bytes.constData());
    // The inserted text stays selected, so a downward search continues after it.
    SendScintilla(SCI_SETSEL, start, start + bytes.size());
}

// Works from the top of the text whatever the caret or chosen direction, and returns the number of
// replacements.
int TqvMemo::ReplaceAll()
{
    const WaitCursor busy;
    const QByteArray bytes = ReplaceValue.toUtf8();
    const TSearchOptions options = SearchOptions | sfrDown;
    int count = 0;
    qsizetype caret = 0;
    {
        // One undo step; the shown marks and the painting wait for the end, and the hits
        // are announced as one change after it (noteEdit).
        m_bulkEdit = true;
        viewport()->setUpdatesEnabled(false);
        beginUndoAction();
        // Each turn fetches the text again, since the replacement has changed the buffer.
        for (TextMatch m = findDown(*this, 0, SearchValue, options); m.found();
             m = findDown(*this, caret, SearchValue, options)) {
            ++count;
            SendScintilla(SCI_SETTARGETRANGE, m.start, m.start + m.length);
            SendScintilla(SCI_REPLACETARGET, bytes.size(), bytes.constData());
            // Searching resumes after the inserted text, so replacing "a" with "aa" at 5 continues
            // at 7 and never matches its own output.
            caret = m.start + bytes.size();
            // An empty match replaced by nothing would not advance, so the loop would not end.
            if (bytes.isEmpty() && m.length == 0)
                break;
        }
        endUndoAction();
        m_bulkEdit = false;
        viewport()->setUpdatesEnabled(true);
    }
    SendScintilla(SCI_SETEMPTYSELECTION, long(caret));
    return count;
}

void TqvMemo::ShowReplaceDialog()
{
    SearchOptions = sfrDown;
    ReplaceValue.clear();
    QString previous;
    if (hasSelectedText()) {
        previous = SearchValue;
        SearchValue = selectedText();
    }
    bool firstPass = true;
    // Each turn shows the dialog once and carries out one action. The option flags name it:
    // replace all, replace one, or a plain search when neither is set.
    for (;;) {
        if (!TfrmEditReplace::Execute(SearchValue, ReplaceValue, SearchOptions, NotFindMsg, Research)) {
            if (firstPass)
                SearchValue = previous;
            break;
        }
        SetHitText((SearchOptions & (sfrMatchCase | sfrWholeWord)) ? QString() : SearchValue);
        if (SearchOptions & sfrReplaceAll) {
            if (ReplaceAll() == 0)
                showNotFound();
            ClearSearch(false);
            break;
        }
        if (SearchOptions & sfrReplace) {
            // Only a match is replaced: a selection the search text no longer names is
            // searched past first.
            if (!selectionIsMatch() && NextSearch() == kNotFound)
                break;
            firstPass = false;
            replaceSelection();
            if (Search(SearchValue, SearchOptions))
                continue;
            // wrapTest does not move the caret; the jump to the top is left to NextSearch in the
            // next turn.
            if (Research && wrapTest(SearchValue, SearchOptions))
                continue;
            showNotFound();
            break;
        }
        // A failed search leaves the loop running, so the dialog returns and the text can be
        // changed.
        const int result = (SearchOptions & sfrDown) ? NextSearch() : PrevSearch();
        if (result == kFound)
            firstPass = false;
    }
}
