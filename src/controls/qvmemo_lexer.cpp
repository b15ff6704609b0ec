/*
 * Colours the editor's text line by line and remembers for each line the state it begins in:
 * normal, inside a string or inside a block. That stored state lets styling start at any line
 * without reading the text from the top. Lines far above the screen are only scanned for their
 * states, while those near it are scanned and coloured. The fast state scan and the full token
 * scan must agree on where strings, comments and blocks begin and end. Lines passed over stay
 * unflagged, and a separate step finds them once they come into view and restarts styling there.
 */
#include "controls/qvmemo_lexer.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

using Sci = QsciScintillaBase;

// Lines before the screen that are styled anyway rather than passed over by the state scan.
constexpr int kStyleBehind = 300;

bool isWordByte(unsigned char c)
{
    // Every byte from 0x80 up counts, so characters of several bytes stay whole inside a word.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
           c == '#' || c == '$' || c >= 0x80;
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool isBlankByte(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Bytes of the blank at i: ASCII blanks and line ends, and the full-width blank U+3000.
int blankLength(std::string_view s, qsizetype i)
{
    // The three bytes of the full-width blank are also word bytes, which is why the token loops
    // ask for a blank separately.
    if (isBlankByte(static_cast<unsigned char>(s[size_t(i)])))
        return 1;
    return s.substr(size_t(i), 3) == "\xE3\x80\x80" ? 3 : 0;
}

// Needs i inside the text. An empty mark never matches, so a rule set to empty text is switched
// off.
bool startsAt(std::string_view s, qsizetype i, const QByteArray& what)
{
    // The first byte alone rules out nearly every position.
    return !what.isEmpty() && s[size_t(i)] == what[0] &&
           s.substr(size_t(i), size_t(what.size())) == std::string_view(what.constData(), size_t(what.size()));
}

// What the extended rule takes after a word.
bool isExtendedByte(unsigned char c)
{
    return c == '(' || c == ')' || c == '-' || (c >= '1' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

QByteArray foldUtf8(std::string_view s)
{
    QByteArray out(s.data(), qsizetype(s.size()));
    // Plain ASCII is folded in place; only text with other bytes pays for the way through QString.
    bool ascii = true;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
        else if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return ascii ? out : QString::fromUtf8(out).toCaseFolded().toUtf8();
}

// The view includes the line's own line end and points into the editor's buffer, so it must not be
// kept across a change of the text.
std::string_view lineText(QsciScintilla* ed, int line, qsizetype* startOut = nullptr)
{
    const auto start = ed->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const auto end = ed->SendScintilla(Sci::SCI_POSITIONFROMLINE, line + 1);
    // A negative position means there is no following line, so the text runs to the end of the
    // document.
    const auto len = (end < 0 ? ed->SendScintilla(Sci::SCI_GETLENGTH) : end) - start;
    if (startOut)
        *startOut = start;
    const auto* p = reinterpret_cast<const char*>(ed->SendScintilla(Sci::SCI_GETRANGEPOINTER, start, len));
    return p ? std::string_view(p, size_t(len)) : std::string_view();
}

}   // namespace

TqvMemoLexer::TqvMemoLexer(QObject* parent) : QsciLexerCustom(parent)
{
    // Both quotes are the same character by default, and the scans test the first one first, so
    // such a string is always in the state lsQuote.
    setRules(u"--"_s, u'\'', u'\'', u"/*"_s, u"*/"_s);
}

QString TqvMemoLexer::description(int style) const
{
    // The order must follow the style numbers, as the number is the index. The empty text for
    // other numbers tells QScintilla that a style does not exist.
    static const QString names[kStyleCount] = {u"Default"_s, u"Comment"_s, u"Str"_s,     u"Symbol"_s,
                                               u"Int"_s,     u"Reserve"_s, u"Bracket"_s};
    return style >= 0 && style < kStyleCount ? names[style] : QString();
}

void TqvMemoLexer::setReserveWords(const QStringList& words)
{
    m_words.clear();
    // Only the first word decides whether the extended rule applies to the whole list.
    m_extended = !words.isEmpty() && words.first().contains(u"QVLTS"_s);
    for (const QString& w : words)
        m_words.insert(w.toCaseFolded().toUtf8());
}

void TqvMemoLexer::setRules(const QString& lineComment, QChar quotation, QChar doubleQuotation,
                            const QString& blockOpen, const QString& blockClose)
{
    m_lineComment = lineComment.toUtf8();
    // Quotes are compared as single bytes, so one outside ASCII cannot be used: the first falls
    // back to an apostrophe, the second to whatever the first became.
    m_quote = quotation.unicode() < 0x80 ? char(quotation.unicode()) : '\'';
    m_doubleQuote = doubleQuotation.unicode() < 0x80 ? char(doubleQuotation.unicode()) : m_quote;
    m_blockOpen = blockOpen.toUtf8();
    m_blockClose = blockClose.toUtf8();
    // The table and the flag are built afresh for each set of rules; endState relies on them
    // matching the marks stored above.
    m_markStarts.fill(false);
    m_quickPass = true;
    const auto mark = [this](char c) {
        const auto b = static_cast<unsigned char>(c);
        m_markStarts[b] = true;
        // A mark that could hide inside a token: passing over reads every token.
        if (b >= 0x80 || isWordByte(b) || b == '.' || isBlankByte(b))
            m_quickPass = false;
    };
    for (const QByteArray& text : {m_lineComment, m_blockOpen}) {
        if (!text.isEmpty())
            mark(text[0]);
    }
    mark(m_quote);
    mark(m_doubleQuote);
}

QByteArray TqvMemoLexer::extendedToken(std::string_view line, qsizetype wordStart, qsizetype wordEnd)
{
    // Widens the word to the left up to a space or line end and to the right over extended bytes
    // and single spaces between them. In "a.b (c d)  e" the word "b" gives "a.b (c d)", since the
    // double space ends it.
    qsizetype from = wordStart;
    while (from > 0 && line[size_t(from - 1)] != ' ' && line[size_t(from - 1)] != '\r' && line[size_t(from - 1)] != '\n')
        --from;
    qsizetype to = wordEnd;
    const auto size = qsizetype(line.size());
    while (to < size) {
        const auto c = static_cast<unsigned char>(line[size_t(to)]);
        if (isExtendedByte(c))
            ++to;
        else if (c == ' ' && to + 1 < size && isExtendedByte(static_cast<unsigned char>(line[size_t(to + 1)])))
            to += 2;
        else
            break;
    }
    return QByteArray(line.data() + from, to - from);
}

bool TqvMemoLexer::isReserved(std::string_view line, qsizetype start, qsizetype end) const
{
    if (m_words.isEmpty())
        return false;
    if (!m_extended)
        return m_words.contains(foldUtf8(line.substr(size_t(start), size_t(end - start))));
    const QByteArray ext = extendedToken(line, start, end);
    // The words were folded when stored, so the prefix is written in small letters and the token
    // is folded before the lookup.
    return m_words.contains("qvlts" + foldUtf8(std::string_view(ext.constData(), size_t(ext.size()))));
}

// Cuts one line into pieces and returns the state the next line begins in. The pieces follow each
// other without gaps or overlaps from 0 to the end of the line, which styling depends on because
// it only passes lengths on.
template <class Emit>
int TqvMemoLexer::scanLine(std::string_view s, int state, Emit&& out) const
{
    const auto size = qsizetype(s.size());
    // The offset after the next occurrence of what, at or after from; -1 when none.
    auto endOf = [&](qsizetype from, std::string_view what) -> qsizetype {
        // An empty closing text is never found, so such a block runs on to the end of the text.
        if (what.empty() || from > size)
            return -1;
        const size_t at = s.find(what, size_t(from));
        return at == std::string_view::npos ? -1 : qsizetype(at + what.size());
    };
    const std::string_view close(m_blockClose.constData(), size_t(m_blockClose.size()));
    qsizetype i = 0;
    while (i < size) {
        // A line that begins inside a string or block first looks for its end. Without one the
        // whole line takes the style and the state passes to the next line.
        if (state != lsNormal) {
            const char q = state == lsQuote ? m_quote : m_doubleQuote;
            const qsizetype end = endOf(i, state == lsBlock ? close : std::string_view(&q, 1));
            const int style = state == lsBlock ? stBracket : stStr;
            if (end < 0) {
                out(i, size, style);
                return state;
            }
            out(i, end, style);
            // A doubled quote needs no case of its own: in 'it''s' the second quote closes the
            // string and the third opens it again at once.
            i = end;
            state = lsNormal;
            continue;
        }
        const auto c = static_cast<unsigned char>(s[size_t(i)]);
        // The order counts: a line comment wins over a block opening, and both win over a quote,
        // when more than one fits at the same place.
        if (startsAt(s, i, m_lineComment)) {
            out(i, size, stComment);
            return lsNormal;
        }
        if (startsAt(s, i, m_blockOpen)) {
            // The opening text is part of the block; the close is looked for after it.
            out(i, i + m_blockOpen.size(), stBracket);
            i += m_blockOpen.size();
            state = lsBlock;
            continue;
        }
        if (c == static_cast<unsigned char>(m_quote) || c == static_cast<unsigned char>(m_doubleQuote)) {
            out(i, i + 1, stStr);
            ++i;
            state = c == static_cast<unsigned char>(m_quote) ? lsQuote : lsDoubleQuote;
            continue;
        }
        qsizetype j = i + 1;
        if (const int blank = blankLength(s, i)) {
            j = i + blank;
            for (int more = 0; j < size && (more = blankLength(s, j)) > 0;)
                j += more;
            out(i, j, stDefault);
        } else if (isDigit(c)) {
            // A number takes letters and dots along, so "1.5e3" and "12ab" are one piece each.
            while (j < size && (isWordByte(static_cast<unsigned char>(s[size_t(j)])) || s[size_t(j)] == '.') &&
                   !blankLength(s, j))
                ++j;
            out(i, j, stInt);
        } else if (isWordByte(c)) {
            while (j < size && isWordByte(static_cast<unsigned char>(s[size_t(j)])) && !blankLength(s, j))
                ++j;
            out(i, j, -1);   // a word: the emitter decides whether it is reserved
        } else {
            out(i, j, stSymbol);
        }
        i = j;
    }
    return state;
}

// Gives the same result as scanLine without reporting pieces, for lines whose colours are not
// needed yet.
int TqvMemoLexer::endState(std::string_view s, int state) const
{
    if (!m_quickPass)
        return scanLine(s, state, [](qsizetype, qsizetype, int) {});
    // No mark starts inside a token, so outside strings and comments every byte that can
    // begin one begins a token: the bytes between are skipped without reading tokens.
    const std::string_view close(m_blockClose.constData(), size_t(m_blockClose.size()));
    size_t i = 0;
    while (i < s.size()) {
        if (state != lsNormal) {
            const char q = state == lsQuote ? m_quote : m_doubleQuote;
            const std::string_view end = state == lsBlock ? close : std::string_view(&q, 1);
            // As in scanLine, an empty closing text counts as not found and the state stays.
            const size_t at = end.empty() ? std::string_view::npos : s.find(end, i);
            if (at == std::string_view::npos)
                return state;
            i = at + end.size();
            state = lsNormal;
            continue;
        }
        while (i < s.size() && !m_markStarts[static_cast<unsigned char>(s[i])])
            ++i;
        if (i == s.size())
            break;
        const auto at = qsizetype(i);
        const auto c = static_cast<unsigned char>(s[i]);
        // The rest of the line is comment, so the next line starts normal whatever follows here.
        if (startsAt(s, at, m_lineComment))
            return lsNormal;
        if (startsAt(s, at, m_blockOpen)) {
            i += size_t(m_blockOpen.size());
            state = lsBlock;
        } else if (c == static_cast<unsigned char>(m_quote) || c == static_cast<unsigned char>(m_doubleQuote)) {
            ++i;
            state = c == static_cast<unsigned char>(m_quote) ? lsQuote : lsDoubleQuote;
        } else {
            ++i;   // a symbol
        }
    }
    return state;
}

void TqvMemoLexer::setLineState(int line, int state)
{
    if (size_t(line) >= m_lineStates.size())
        m_lineStates.resize(size_t(line) + 1 + m_lineStates.size() / 2, lsNormal);
    // Replaces the whole entry, so storing a bare state also clears the mark that the line was
    // styled.
    m_lineStates[size_t(line)] = quint16(state);
}

int TqvMemoLexer::entryState(int line) const
{
    if (line <= 0)
        return lsNormal;
    // The low byte is the state, with the styled flag masked off. A line not yet recorded counts
    // as normal.
    return size_t(line) < m_lineStates.size() ? m_lineStates[size_t(line)] & 0xFF : int(lsNormal);
}

// Records the states of fromLine up to and including toLine, though the text of toLine itself is
// not read.
void TqvMemoLexer::scanStates(int fromLine, int toLine, int state)
{
    // One look at the bytes of all lines passed over, split at the editor's line ends (LF,
    // CR LF or a lone CR), so that only the line states are written per line.
    QsciScintilla* ed = editor();
    const auto from = ed->SendScintilla(Sci::SCI_POSITIONFROMLINE, fromLine);
    const auto to = ed->SendScintilla(Sci::SCI_POSITIONFROMLINE, toLine);
    const auto* p = reinterpret_cast<const char*>(ed->SendScintilla(Sci::SCI_GETRANGEPOINTER, from, to - from));
    const std::string_view all = p ? std::string_view(p, size_t(to - from)) : std::string_view();
    size_t start = 0;
    for (int line = fromLine; line < toLine; ++line) {
        size_t end = start;
        // The CR of a CR LF pair does not stop the loop, its LF does; a CR without an LF after it
        // stops it. The pieces must match the editor's lines, or states would land on the wrong
        // ones.
        while (end < all.size() && all[end] != '\n' && !(all[end] == '\r' && (end + 1 == all.size() || all[end + 1] != '\n')))
            ++end;
        // Takes in the line end itself, held to the size for a last line without one.
        end = std::min(all.size(), end + 1);
        setLineState(line, state);
        state = endState(all.substr(start, end - start), state);
        start = end;
    }
    setLineState(toLine, state);
}

int TqvMemoLexer::styleLines(int fromLine, int toLine, int state)
{
    QsciScintilla* ed = editor();
    qsizetype lineStart = 0;
    lineText(ed, fromLine, &lineStart);
    // Styling begins at the start of the first line, and each piece then moves the position on by
    // its length.
    startStyling(int(lineStart));
    for (int line = fromLine; line <= toLine; ++line) {
        // The state stored is the one the line begins in, so it is written before the scan changes
        // it.
        setLineState(line, state | kStyledFlag);
        const std::string_view text = lineText(ed, line);
        state = scanLine(text, state, [&](qsizetype from, qsizetype to, int style) {
            if (style < 0)
                style = isReserved(text, from, to) ? stReserve : stDefault;
            setStyling(int(to - from), style);
        });
    }
    return state;
}

void TqvMemoLexer::styleText(int start, int end)
{
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    int fromLine = int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, start));
    // The first visible line is a display row; wrapping or folding makes it differ from the line
    // number in the document.
    const int firstShown = int(ed->SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, ed->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE)));
    const int lastShown = firstShown + int(ed->SendScintilla(Sci::SCI_LINESONSCREEN));
    // A request for the whole text (attaching the lexer, printing) styles what can be seen;
    // the rest follows when it is scrolled to.
    const int toLine = std::min(int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, std::max(start, end - 1))),
                                std::max(fromLine, lastShown + kStyleBehind));
    int state = entryState(fromLine);
    const int styleFrom = std::min(toLine, firstShown - kStyleBehind);
    if (styleFrom > fromLine) {
        // Far ahead of what is styled: only the states of the lines in between are needed.
        scanStates(fromLine, styleFrom, state);
        fromLine = styleFrom;
        state = entryState(fromLine);
    }
    state = styleLines(fromLine, toLine, state);
    // The next request can begin at the following line, so its entry state is left ready, without
    // the styled flag.
    if (toLine + 1 < ed->lines())
        setLineState(toLine + 1, state);
}

// The editor takes everything before its styled end as done, including lines whose states alone
// were scanned. This looks for such a line on the screen.
void TqvMemoLexer::restyleShownGaps()
{
    QsciScintilla* ed = editor();
    if (!ed)
        return;
    const int styledLine = int(ed->SendScintilla(Sci::SCI_LINEFROMPOSITION, ed->SendScintilla(Sci::SCI_GETENDSTYLED)));
    const int first = int(ed->SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, ed->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE)));
    // Lines from the styled end onwards are left out, as the editor asks for those by itself.
    const int last = std::min(styledLine, first + int(ed->SendScintilla(Sci::SCI_LINESONSCREEN)) + 1);
    for (int line = first; line < last; ++line) {
        // An entry without the flag was passed over by the state scan or is still waiting for its
        // colours.
        if (size_t(line) < m_lineStates.size() && !(m_lineStates[size_t(line)] & kStyledFlag)) {
            // The line's state is known; styling restarts there on this paint.
            ed->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(ed->SendScintilla(Sci::SCI_POSITIONFROMLINE, line)), 0L);
            // One restart is enough: the styled end moves back to this line, so the lines below it
            // are styled again as well.
            return;
        }
    }
}
