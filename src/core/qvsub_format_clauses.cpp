#include "core/qvsub_format_state.h"

using namespace Qt::StringLiterals;

// What a clause writes for a word and its delimiter, and the comment copier that keeps a
// comment behind the item it follows.

namespace qvformat {

// ---- clauses ----------------------------------------------------------------------------

void Formatter::clauseHandling(QChar c)
{
    switch (m_clause) {
    case Clause::SetList:
        setItem(c);
        break;
    case Clause::Condition:
    case Clause::Having:
        conditionItem(c);
        break;
    default:
        listItem(c);
        break;
    }
}

// A comma that ends a list item: its own continuation line or the end of the line.
void Formatter::breakingComma(bool setListLineStart)
{
    if (m_set.ItemReturn == 1) {
        m_out += u", "_s;
    } else if (m_set.CommaPos == 1) {
        m_out += u',';
        if (!commentAhead(m_p + 1)) {
            // a comma that already ends its line takes that line end along: the next
            // item goes on the continuation line, not behind the comma
            if (restOfLineBlank(m_p + 1))
                skipToLineEnd();
            continuationLine();
            if (setListLineStart)
                m_lineStart = true;
        }
    } else {
        continuationLine();
        m_out += u',';
        copyComment(m_p + 1);
    }
}

void Formatter::listItem(QChar c)
{
    if (m_out.endsWith(u')'))
        m_out += u' ';
    if (!m_word.isEmpty() && wouldJoinOutput())
        m_out += u' ';
    m_out += itemCase(m_word);
    const bool columnsOrValues = m_clause == Clause::InsertCols || m_clause == Clause::ValuesList;
    switch (c.unicode()) {
    case u',':
        if (!m_inParen || (columnsOrValues && !m_firstParen))
            breakingComma(false);
        else
            m_out += u", "_s;
        break;
    case u'(':
        if (m_clause == Clause::InsertCols) {
            m_out += kCrLf;
            appendIndent(m_out);
            m_out += QString(7, u' ');
        }
        m_out += u'(';
        break;
    case u')':
        m_out += u')';
        if (m_clause == Clause::InsertCols) {
            // the column list ends its line; a line end already there is the same one
            if (restOfLineBlank(m_p + 1))
                skipToLineEnd();
            m_out += kCrLf;
            m_lineStart = true;
            m_indentWritten = false;
        }
        break;
    case u' ':
        // only the first blank of a run decides, and a line just begun needs none: the
        // blanks of earlier output must not add a space when it is formatted again
        if (!isBlank(at(m_p - 1)) && !endsWithAny(m_out, u" ,\n")
            && (spaceNeeded(m_p) || m_inParen))
            m_out += u' ';
        break;
    case u'\n':
        if (commentAhead(m_p + 1) && !m_lineStart) {
            commentLine(m_out);
            m_lineStart = true;
        } else if (!endsWithAny(m_out, u" ,\n") && !commaAhead(m_p + 1)
                   && !clauseStarts(m_p + 1)) {
            m_out += u' ';
        }
        break;
    case u'\r':
    case u';':
        break;
    case u'*':
        m_out += u'*';
        break;
    default: {
        const qsizetype from = m_p;
        if (!copyComment(from).touched && !(c == u'/' && aloneOnLine(m_p)))
            m_out += c;
        break;
    }
    }
}

// True when a word written now would run into the word that ends the output: a clause
// word looked ahead that turns out to start no clause here (SET in a query, GO on a line
// of its own) left no blank behind the word before it, and two words run together
// would change the statement.
bool Formatter::wouldJoinOutput() const
{
    return m_pending.isEmpty() && !m_out.isEmpty() && !isDelimiter(m_out.back())
        && m_lineEndDue != m_out.size();   // a line break goes there
}

void Formatter::setItem(QChar c)
{
    if (!m_word.isEmpty()) {
        if ((!m_pending.isEmpty() && !endsWithAny(m_pending, u" (-/<>")) || wouldJoinOutput())
            m_pending += u' ';
        m_pending += itemCase(m_word);
    }
    if (c == u',') {
        flush();
        if (m_inParen || m_set.ItemReturn == 1)
            m_out += u", "_s;
        else
            breakingComma(true);
        m_pending.clear();
        return;
    }
    if (c == u'\n' && commentAhead(m_p + 1)) {
        commentLine(m_pending);
        return;
    }
    // A slash alone on its line ends the statement; any other sign there is an operator.
    if (isBlank(c) || c == u';' || (c == u'/' && aloneOnLine(m_p)))
        return;
    const bool completesComment = (c == u'*' && at(m_p - 1) == u'/') || (c == u'-' && at(m_p - 1) == u'-');
    if (!m_pending.isEmpty() && !endsWithAny(m_pending, u" ") && !continuesOperator(m_pending, c) && c != u'\''
        && c != u'(' && c != u')' && !completesComment && !equals(m_word, u"N"))
        m_pending += u' ';
    m_pending += c;
}

// Whether c completes an operator that ends the text: a comparison ("<=", ">=", "<>", "!=",
// "!<", "!>") in a CASE of an assigned value, or a compound assignment ("+=", "-=", ...). A
// blank inside it would break the statement.
bool Formatter::continuesOperator(QStringView text, QChar c)
{
    switch (c.unicode()) {
    case u'=': return endsWithAny(text, u"<>!+-*/%&|^");
    case u'>': return endsWithAny(text, u"<!");
    case u'<': return endsWithAny(text, u"!");
    default: return false;
    }
}

void Formatter::conditionItem(QChar c)
{
    const QString& w = m_word;
    const bool andOr = equals(w, u"AND") || equals(w, u"OR");
    if (andOr && m_betweenPending) {
        m_betweenPending = false;
        // the AND of BETWEEN ... AND stays inside the condition, apart from what precedes it
        if (!m_pending.isEmpty() && !endsWithAny(m_pending, u"();"))
            m_pending += u' ';
        m_pending += itemCase(w);
    } else if (andOr) {
        flush();
        if (m_inParen) {
            if (!m_out.endsWith(u' '))
                m_out += u' ';
            m_out += itemCase(w) + u' ';
        } else if (m_set.ItemReturn == 1) {
            m_out += u' ' + itemCase(w) + u' ';
        } else if (m_set.AndPos == 1) {
            m_out += u' ' + itemCase(w);
            const CopyResult copied = copyComment(m_p);
            if (!copied.lineEnd && !commentAhead(m_p + 1))
                continuationLine();
            if (copied.touched)
                return;
        } else {
            const QString keyword = w;
            const CopyResult copied = copyComment(m_p, &keyword);
            if (!copied.lineEnd) {
                m_out += kCrLf;
                appendIndent(m_out);
                m_out += keywordField(itemCase(keyword));
            }
            if (copied.touched)
                return;
        }
        m_pending.clear();
    } else if (equals(w, u"BETWEEN")) {
        m_betweenPending = true;
        if ((!m_pending.isEmpty() && !m_pending.endsWith(u'(')) || wouldJoinOutput())
            m_pending += u' ';
        m_pending += itemCase(w);
    } else if (!w.isEmpty()) {
        if ((!m_pending.isEmpty() && !endsWithAny(m_pending, u"()[")) || wouldJoinOutput())
            m_pending += u' ';
        m_pending += itemCase(w);
    }

    if (c == u'\n' && commentAhead(m_p + 1)) {
        commentLine(m_pending);
        return;
    }
    if (isBlank(c) || c == u';' || (c == u'/' && aloneOnLine(m_p)))
        return;
    bool space = !m_pending.isEmpty() && !endsWithAny(m_pending, u" (-/<>!") && c != u'(' && c != u')';
    const bool completesComment = (c == u'*' && at(m_p - 1) == u'/') || (c == u'-' && at(m_p - 1) == u'-');
    if (andOr) {
        // The AND of BETWEEN ... AND joins a literal behind it as any word does: after a
        // literal written on a line ("BETWEEN'a'AND'b'"), a space here would appear only
        // when the output is formatted again.
        space = space && !completesComment && c != u'\'';
    } else {
        space = space && c != u'\'' && !equals(w, u"N");
    }
    // Two signs the text kept apart ("- -5", "c - -d") must not meet as a comment start,
    // which would hide the rest of the line from the statement.
    if (!completesComment && ((c == u'-' && m_pending.endsWith(u'-')) || (c == u'*' && m_pending.endsWith(u'/'))))
        space = true;
    if (space)
        m_pending += u' ';
    m_pending += c;
}

// ---- comment copier ---------------------------------------------------------------------

// Copies a comment that starts at or after i (blanks before it passed over) to the output
// and moves the position with it, so that a comment stays behind the item it follows.
Formatter::CopyResult Formatter::copyComment(qsizetype i, const QString* keyword)
{
    CopyResult result;
    bool open = false;
    bool lineComment = false;
    for (; i < m_n; ++i) {
        const QChar c = m_s[i];
        const QChar prev = at(i - 1);
        if (!open && !inLiteral() && ((prev == u'/' && c == u'*') || (prev == u'-' && c == u'-'))) {
            open = true;
            lineComment = c == u'-';
            result.touched = true;
            m_out += prev;
            m_p = std::max(m_p, i - 1);
            m_lineStart = m_indentWritten = false;
        }
        if (open) {
            if (isCrOfCrLf(i))
                continue;
            if (isLineFeed(i)) {
                result.lineEnd = true;
                if (clauseStarts(i + 1)
                    || (commaAhead(i + 1) && m_set.CommaPos == 0 && m_set.ItemReturn == 0)) {
                    const QChar last = m_s[m_p];
                    if (last == u'"' || last == u'\'' || last == u')' || last == u'*' || last == u'/'
                        || last == u';')
                        m_s[m_p] = u' ';
                    if (lineComment)
                        m_lineEndDue = m_out.size();
                    return result;
                }
                m_out += kCrLf;
                m_p = i;
                appendIndent(m_out);
                if (keyword) {
                    m_out += keywordField(itemCase(*keyword));
                } else {
                    if (m_set.CommaPos == 0)
                        m_out += u' ';
                    m_out += QString(continuationWidth(), u' ');
                }
                m_lineStart = m_indentWritten = false;
                if (lineComment)
                    return result;
                i = skipLeadingBlanks(i);
                continue;
            }
            m_out += c;
            m_p = i;
        } else if (c == u' ') {
            continue;
        } else if (!(c == u'-' && at(i + 1) == u'-') && !(c == u'/' && at(i + 1) == u'*')) {
            // Only the first sign of a comment is passed over: a minus or slash of its own
            // is an operator, which the caller writes before any comment that follows.
            return result;
        }
        if (prev == u'*' && c == u'/' && !lineComment && i > 0) {
            // a "*/" that closes no comment is text, whose "/" the caller writes
            if (!open)
                return result;
            open = false;
            result.touched = true;
            qsizetype j = i + 1;
            while (j < m_n && (m_s[j] == u' ' || m_s[j] == u'\t'))
                ++j;
            if (at(j) == u'\r' || at(j) == u'\n') {
                result.lineEnd = true;
                if (!clauseStarts(j) && !commentAhead(j) && !(commaAhead(j) && m_set.CommaPos == 0)) {
                    m_out += kCrLf;
                    m_p = j;
                    appendIndent(m_out);
                    m_out += QString(continuationWidth(), u' ');
                    m_lineStart = m_indentWritten = false;
                }
            }
            i = j - 1;
        }
    }
    return result;
}

} // namespace qvformat
