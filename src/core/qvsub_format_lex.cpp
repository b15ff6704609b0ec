/*
 * Splits T-SQL text into an ordered list of tokens, each a position and length in the text rather
 * than a copy of it. In a single pass, run skips blanks and counts line breaks, tests for a batch
 * separator at a line start, and otherwise has scan pick a kind from the first one or two
 * characters and the helper that finds the token's end. Only blanks lie outside the tokens, so no
 * other character is lost. Quotes and block comments left open run to the end of the text instead
 * of failing.
 */
#include "core/qvsub_format_lex.h"

#include "core/qvsub_sqlutil.h"

#include <algorithm>
#include <limits>

namespace qvformat {

namespace {

// A no-break space (U+00A0) is not blank here: isWordChar takes it, so it stays inside a name.
bool isBlank(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'\t': case u'\r': case u'\n': case u'\v': case u'\f':
        return true;
    default:
        return false;
    }
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Two-character operators read as one token, so that no blank is ever put inside them.
bool isTwoCharOperator(QChar a, QChar b)
{
    switch (a.unicode()) {
    case u'<': return b == u'=' || b == u'>';
    case u'>': return b == u'=';
    case u'!': return b == u'=' || b == u'<' || b == u'>';
    case u'+': case u'-': case u'*': case u'/': case u'%': case u'&': case u'^': return b == u'=';
    case u'|': return b == u'=' || b == u'|';
    // "::" must be one token: isLabel takes a word followed by ":" for a label and would match
    // "a::b" if the colons stood apart.
    case u':': return b == u':';
    default: return false;
    }
}

class Lexer {
public:
    Lexer(QStringView s, bool batchLines) : m_s(s), m_n(s.size()), m_batchLines(batchLines) {}

    std::vector<Token> run()
    {
        std::vector<Token> out;
        out.reserve(size_t(m_n / 4 + 1));
        qsizetype i = 0;
        bool lineStart = true;
        while (i < m_n) {
            Token t;
            qsizetype lineBegin = i;
            int lines = 0;
            while (i < m_n && isBlank(m_s[i])) {
                const QChar c = m_s[i++];
                // "\r\n" counts once, at its "\n", and a lone "\r" counts by itself: "\r\n\r"
                // gives 2.
                if (c == u'\n' || (c == u'\r' && (i >= m_n || m_s[i] != u'\n'))) {
                    ++lines;
                    lineStart = true;
                    lineBegin = i;
                }
            }
            t.blank = i > (out.empty() ? 0 : out.back().start + out.back().len);
            // Without the cap, 256 line breaks would wrap to 0 in the 8-bit field.
            t.lines = std::uint8_t(std::min(lines, 255));
            if (i >= m_n)
                break;
            // The two letters are a quick filter before the whole line is measured. A GO line
            // inside a string or block comment never gets here, since scan takes those whole.
            if (m_batchLines && lineStart && (m_s[i] == u'g' || m_s[i] == u'G') && (at(i + 1) == u'o' || at(i + 1) == u'O')) {
                qsizetype end = i;
                while (end < m_n && m_s[end] != u'\r' && m_s[end] != u'\n')
                    ++end;
                if (IsBatchSeparator(m_s.mid(lineBegin, end - lineBegin))) {
                    t.kind = Tok::GoLine;
                    t.start = lineBegin;
                    t.len = end - lineBegin;
                    // The token takes in the blanks before GO, so the value set above no longer
                    // fits: for "  go" at the start of the text it was true, but the token starts
                    // at 0 and nothing precedes it.
                    t.blank = !out.empty() || lineBegin > 0;
                    out.push_back(t);
                    // Stops before the line break, so the next round counts it and sets lineBegin
                    // to the line after.
                    i = end;
                    continue;
                }
            }
            lineStart = false;
            t.start = i;
            i = scan(i, t.kind);
            t.len = i - t.start;
            out.push_back(t);
        }
        return out;
    }

private:
    QChar at(qsizetype i) const { return i < m_n ? m_s[i] : QChar(); }

    // The position after the token that starts at i, and its kind.
    qsizetype scan(qsizetype i, Tok& kind)
    {
        // The order of the tests matters: comments go before operators, and N'...' before names,
        // because N is a word character too. Each path returns a position past i, without which
        // run would not end.
        const QChar c = m_s[i];
        const QChar next = at(i + 1);
        if (c == u'-' && next == u'-') {
            kind = Tok::LineComment;
            while (i < m_n && m_s[i] != u'\r' && m_s[i] != u'\n')
                ++i;
            return i;
        }
        if (c == u'/' && next == u'*') {
            kind = Tok::BlockComment;
            return afterBlockComment(i);
        }
        if (c == u'\'') {
            kind = Tok::Literal;
            return afterQuoted(i, u'\'');
        }
        if ((c == u'N' || c == u'n') && next == u'\'') {
            kind = Tok::Literal;
            return afterQuoted(i + 1, u'\'');
        }
        if (c == u'"') {
            kind = Tok::QuotedName;
            return afterQuoted(i, u'"');
        }
        if (isWordChar(c) || (c == u'[' && closedBracket(i))) {
            kind = Tok::Word;
            return afterName(i);
        }
        kind = Tok::Punct;
        // An unclosed "[" also ends here, as a single character, and the text after it is read as
        // usual.
        return isTwoCharOperator(c, next) ? i + 2 : i + 1;
    }

    // Block comments nest; "/*/" opens one and does not close it.
    qsizetype afterBlockComment(qsizetype i) const
    {
        int depth = 1;
        i += 2;
        while (i < m_n) {
            if (m_s[i] == u'/' && at(i + 1) == u'*') {
                ++depth;
                i += 2;
            } else if (m_s[i] == u'*' && at(i + 1) == u'/') {
                i += 2;
                if (--depth == 0)
                    return i;
            } else {
                ++i;
            }
        }
        return m_n;
    }

    // A quote doubled inside stands for itself; an unclosed one runs to the end.
    qsizetype afterQuoted(qsizetype i, QChar quote) const
    {
        ++i;
        while (i < m_n) {
            if (m_s[i] == quote) {
                // In 'it''s' the quote at 3 is followed by another, so both are skipped; the one
                // at 6 closes and 7 is returned.
                if (at(i + 1) != quote)
                    return i + 1;
                ++i;
            }
            ++i;
        }
        return m_n;
    }

    // Whether the "[" at i has its "]" ("]]" inside is an escaped bracket). Positions known
    // to have none are remembered, so that many unclosed brackets stay linear.
    bool closedBracket(qsizetype i)
    {
        if (i >= m_noCloseFrom)
            return false;
        const qsizetype end = afterBracket(i);
        if (end < 0) {
            // A later "[" would meet the same "]]" pairs and find no close either, so one position
            // is enough to remember.
            m_noCloseFrom = i;
            return false;
        }
        return true;
    }

    qsizetype afterBracket(qsizetype i) const
    {
        // "[a]]b]" returns 6: the pair at 2 and 3 is skipped and the "]" at 5 closes.
        for (++i; i < m_n; ++i) {
            if (m_s[i] == u']') {
                if (at(i + 1) != u']')
                    return i + 1;
                ++i;
            }
        }
        return -1;
    }

    // A name: runs of word characters, bracketed and double-quoted parts, joined through
    // dots ("dbo.[Order Details]", "[a].[b]", "t.\"x\""). A number keeps the sign of its
    // exponent ("1e-5").
    qsizetype afterName(qsizetype i)
    {
        const qsizetype begin = i;
        while (i < m_n) {
            const QChar c = m_s[i];
            // Brackets and quotes continue a name only after a dot: "a.[b]" is one token, "a[b]"
            // is two.
            const bool afterDot = i == begin || m_s[i - 1] == u'.';
            if (c == u'[' && afterDot && i < m_noCloseFrom) {
                const qsizetype end = afterBracket(i);
                if (end < 0) {
                    // In "dbo.[x" the name ends as "dbo." and scan then reads the "[" as Punct
                    // without searching again.
                    m_noCloseFrom = i;
                    if (i == begin) {
                        ++i;
                        continue;
                    }
                    break;
                }
                i = end;
                if (at(i) != u'.')
                    break;
                continue;
            }
            if (c == u'"' && afterDot && i > begin) {
                i = afterQuoted(i, u'"');
                if (at(i) != u'.')
                    break;
                continue;
            }
            if (!isWordChar(c))
                break;
            ++i;
            // For "1e-5" the "e" follows "1" and a digit follows the sign, so the "-" is taken in.
            // In "0x1e-5" the text before the "e" holds an "x", so the "-" stays an operator.
            if ((c == u'e' || c == u'E') && (at(i) == u'+' || at(i) == u'-') && isDigit(at(i + 1))
                && numberBefore(begin, i - 1))
                ++i;
        }
        return i;
    }

    // Whether [begin, end) reads as the digits of a number ("12", "1.5", ".5").
    bool numberBefore(qsizetype begin, qsizetype end) const
    {
        bool digit = false;
        for (qsizetype j = begin; j < end; ++j) {
            if (isDigit(m_s[j]))
                digit = true;
            else if (m_s[j] != u'.')
                return false;
        }
        return digit;
    }

    QStringView m_s;
    qsizetype m_n;
    // The maximum means that no unclosed bracket has been met yet.
    qsizetype m_noCloseFrom = std::numeric_limits<qsizetype>::max();
    bool m_batchLines;
};

} // namespace

bool isWordChar(QChar c)
{
    const char16_t u = c.unicode();
    // Counting everything from 128 up keeps both halves of a surrogate pair in one token.
    if (u >= 128)
        return true;
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u'_': case u'@': case u'#': case u'$': case u'.': case u'\\':
        return true;
    default:
        return false;
    }
}

std::vector<Token> lexSql(QStringView s, bool batchLines)
{
    return Lexer(s, batchLines).run();
}

} // namespace qvformat
