#include "core/qvsub_format_state.h"

#include "core/qvsub_keywords.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qvformat {

// One left-to-right pass with a small state machine, not a parser: it never rejects text.
// Words are runs of non-delimiter characters; each delimiter decides, by the statement
// and clause the scan is in, what is written for the word before it and for itself.

namespace {

// The indentation step within the two digits the options dialog takes: a damaged stored
// value must not make one indented line gigabytes long, nor a negative one indent backwards.
TFormatOption withStepInRange(TFormatOption settings)
{
    settings.Indent = std::clamp(settings.Indent, 0, 99);
    return settings;
}

} // namespace

Formatter::Formatter(const QString& text, const TFormatOption& settings)
    : m_set(withStepInRange(settings))
{
    // Lines may end in CR LF or, as texts written on Linux do, in a line feed alone; every
    // line break the formatter writes itself is CR LF.
    m_s = text;
    m_n = m_s.size();
    m_out.reserve(m_n + m_n / 2);
}

// ---- measures ---------------------------------------------------------------------------

namespace {

// Case codes of the settings: 0 upper, 1 lower, anything else unchanged.
QString applyCase(const QString& w, int code)
{
    if (code == 0)
        return w.toUpper();
    if (code == 1)
        return w.toLower();
    return w;
}

} // namespace

QString Formatter::keywordCase(const QString& w) const
{
    return applyCase(w, m_set.ReserveTrans);
}

QString Formatter::itemCase(const QString& w) const
{
    if (w.isEmpty() || inComment() || inLiteral())
        return w;
    return applyCase(w, IsSqlKeyword(w) ? m_set.ReserveTrans : m_set.ItemTrans);
}

QString Formatter::keywordField(const QString& w) const
{
    QString r = w;
    if (w.size() <= 6) {
        const QString pad(6 - w.size(), u' ');
        r = m_set.ReservePos == 0 ? pad + w : w + pad;
    }
    const bool blank = isBlankText(w);
    if ((m_clause == Clause::GroupBy || m_clause == Clause::OrderBy) && (m_set.ReservePos == 0 || blank))
        r = u' ' + w;
    if (!blank)
        r += u' ';
    return r;
}

int Formatter::continuationWidth() const
{
    int width = 0;
    switch (m_clause) {
    case Clause::None: width = 0; break;
    case Clause::SelectList: case Clause::SetList: case Clause::TableList:
    case Clause::Condition: case Clause::Having: width = 6; break;
    case Clause::InsertCols: case Clause::ValuesList: width = 7; break;
    case Clause::GroupBy: case Clause::OrderBy: width = 8; break;
    }
    if (m_set.CommaPos == 1)
        ++width;
    if ((m_clause == Clause::Condition || m_clause == Clause::Having) && m_set.AndPos == 1)
        ++width;
    if ((m_clause == Clause::GroupBy || m_clause == Clause::OrderBy) && m_set.ReservePos == 0)
        ++width;
    return width;
}

// ---- look-ahead -------------------------------------------------------------------------

// Look-aheads from every line end of a long blank run would read the run again and again:
// the last run read is remembered. The scan only ever turns characters into blanks, so a
// run once read stays blank.
qsizetype Formatter::skipBlanks(qsizetype i) const
{
    const qsizetype from = i;
    if (i >= m_blankFrom && i < m_blankEnd)
        i = m_blankEnd;
    while (i < m_n && isBlank(m_s[i]))
        ++i;
    if (!(from >= m_blankFrom && from < m_blankEnd))
        m_blankFrom = from;
    m_blankEnd = i;
    return i;
}

bool Formatter::clauseStarts(qsizetype i)
{
    i = skipBlanks(i);
    // no clause word is longer than six characters: a longer token need not be read whole
    qsizetype end = i;
    while (end < m_n && end - i <= 6 && !isBlank(m_s[end]))
        ++end;
    const QStringView token = QStringView(m_s).mid(i, end - i);
    bool starts = false;
    if (token.isEmpty())
        starts = false;
    else if (token.front() == u'(')
        starts = m_clause == Clause::InsertCols;
    else if (token.size() > 6)
        starts = false;
    else if (equalsAny(token, {u"SELECT", u"FROM", u"WHERE", u"GROUP", u"ORDER", u"HAVING", u"RIGHT",
                               u"LEFT", u"INNER", u"OUTER", u"JOIN", u"INSERT", u"VALUES", u"UPDATE",
                               u"SET", u"DELETE", u"UNION", u"FOR"}))
        starts = true;
    else
        starts = m_set.AndPos == 0 && m_set.ItemReturn == 0 && equalsAny(token, {u"AND", u"OR"});
    if (starts)
        m_joinOpen = false;
    return starts;
}

bool Formatter::nextWordIs(qsizetype i, QStringView w) const
{
    while (i < m_n && (isBlank(m_s[i]) || m_s[i] == u';'))
        ++i;
    qsizetype end = i;
    while (end < m_n && end - i <= w.size() && !isBlank(m_s[end]) && m_s[end] != u';')
        ++end;
    return equals(QStringView(m_s).mid(i, end - i), w);
}

bool Formatter::commentAhead(qsizetype i) const
{
    i = skipBlanks(i);
    const QStringView two = QStringView(m_s).mid(std::min(i, m_n), 2);
    return two == u"--" || two == u"/*";
}

bool Formatter::commaAhead(qsizetype i) const
{
    return at(skipBlanks(i)) == u',';
}

bool Formatter::restOfLineBlank(qsizetype i) const
{
    while (i < m_n && m_s[i] == u' ')
        ++i;
    return i < m_n && (m_s[i] == u'\r' || m_s[i] == u'\n');
}

bool Formatter::spaceNeeded(qsizetype i)
{
    return !clauseStarts(i + 1) && !commaAhead(i + 1);
}

bool Formatter::aloneOnLine(qsizetype i) const
{
    return at(i - 1) == u'\n' && (i + 1 >= m_n || m_s[i + 1] == u'\r' || m_s[i + 1] == u'\n');
}

// ---- writing ----------------------------------------------------------------------------

void Formatter::flush()
{
    m_out += m_pending;
    m_pending.clear();
}

// The block indentation; a negative one writes nothing.
void Formatter::appendIndent(QString& to) const
{
    if (m_indent > 0)
        to += QString(m_indent, u' ');
}

void Formatter::writeIndent()
{
    appendIndent(m_out);
    m_indentWritten = true;
}

void Formatter::writeKeyword(const QString& text)
{
    m_out += text;
    m_lineStart = false;
    m_indentWritten = false;
}

// Block keywords: a line break unless at line start; it leaves the scan at line start.
void Formatter::newLine()
{
    if (!m_lineStart) {
        m_out += kCrLf;
        m_lineStart = true;
        m_indentWritten = false;
    }
}

void Formatter::statementLineBreak()
{
    m_out += kCrLf;
    m_lineStart = false;
    m_indentWritten = false;
}

void Formatter::clauseLine(const QString& keyword)
{
    statementLineBreak();
    writeIndent();
    writeKeyword(keywordField(keywordCase(keyword)));
}

void Formatter::continuationLine()
{
    m_out += kCrLf;
    appendIndent(m_out);
    m_out += QString(continuationWidth(), u' ');
}

// The line a comment goes on with behind a line end inside a statement.
void Formatter::commentLine(QString& to)
{
    to += kCrLf;
    appendIndent(to);
    if (m_set.CommaPos == 0)
        to += u' ';
    to += QString(continuationWidth(), u' ');
}

// A name in square brackets is one word whatever it holds (blanks, commas, quotes, "--"):
// splitting it would change the name or open a literal or comment inside it. Returns the
// position after the "]" that closes the bracket at i on the same line ("]]" is a bracket
// inside the name), or i + 1 when the line holds none, so an unclosed bracket takes nothing.
qsizetype Formatter::bracketEnd(qsizetype i)
{
    if (i < m_noBracketCloseBefore)
        return i + 1;
    for (qsizetype j = i + 1; j < m_n; ++j) {
        const QChar c = m_s[j];
        if (c == u'\r' || c == u'\n') {
            m_noBracketCloseBefore = j;
            return i + 1;
        }
        if (c == u']') {
            if (at(j + 1) != u']')
                return j + 1;
            ++j;
        }
    }
    m_noBracketCloseBefore = m_n;
    return i + 1;
}

// Moves the position to the line end behind blanks that end the line.
void Formatter::skipToLineEnd()
{
    while (at(m_p + 1) == u' ')
        ++m_p;
    if (at(m_p + 1) == u'\r')
        ++m_p;
    if (at(m_p + 1) == u'\n')
        ++m_p;
}

// A comment line inside a statement gets the indentation of its continuation line in
// place of its own leading blanks, so that formatting the result again keeps it.
qsizetype Formatter::skipLeadingBlanks(qsizetype i) const
{
    while (i + 1 < m_n && (m_s[i + 1] == u' ' || m_s[i + 1] == u'\t'))
        ++i;
    return i;
}

// ---- scan -------------------------------------------------------------------------------

QString Formatter::run()
{
    while (true) {
        if (m_p >= m_n) {
            if (m_word.isEmpty())
                break;
            // the last word is completed as if a carriage return followed it
            m_p = m_n - 1;
            m_s[m_p] = u'\r';
            m_endCompleted = true;
        }
        QChar c = m_s[m_p];
        if (!isDelimiter(c) || (c == u'-' && exponentSignFollows())) {
            if (m_word.isEmpty())
                m_wordStart = m_p;
            const qsizetype end = c == u'[' && !inComment() && !inLiteral() ? bracketEnd(m_p) : m_p + 1;
            m_word += QStringView(m_s).mid(m_p, end - m_p);
            m_p = end;
            continue;
        }
        // a tab inside a literal is part of its value
        if (c == u'\t' && !inLiteral()) {
            m_s[m_p] = u' ';
            c = u' ';
        }
        const Stmt before = m_stmt;
        if (!step(c))
            afterDelimiter(before);
        breakDueLine();
        m_word.clear();
        ++m_p;
    }
    flush();
    breakDueLine();
    return m_out;
}

// The "-" of a number's exponent ("1e-5", "2.5E-3") belongs to the number: read as a sign
// between two words, a condition would get "1E - 5", which is another value.
bool Formatter::exponentSignFollows() const
{
    if (inComment() || inLiteral() || !(at(m_p + 1) >= u'0' && at(m_p + 1) <= u'9'))
        return false;
    const QStringView w = m_word;
    if (w.isEmpty() || (w.back() != u'e' && w.back() != u'E'))
        return false;
    qsizetype i = w.size() - 1;
    bool digit = false;
    while (i > 0 && ((w[i - 1] >= u'0' && w[i - 1] <= u'9') || w[i - 1] == u'.')) {
        digit = digit || w[i - 1] != u'.';
        --i;
    }
    // a name such as T1E ends in the same letters: only a number stands alone
    return digit && (i == 0 || !(w[i - 1].isLetterOrNumber() || QStringView(u"_@#$").contains(w[i - 1])));
}

// A line that must end before anything follows on it: a line comment whose line end was
// left to the clause keyword of the next line (when that word starts no clause here, what
// follows would land inside the comment and be lost from the statement), or a GO line,
// which separates batches only alone on its line. What follows goes on a continuation line.
void Formatter::breakDueLine()
{
    if (m_lineEndDue < 0 || m_out.size() == m_lineEndDue)
        return;
    if (m_out[m_lineEndDue] != u'\r' && m_out[m_lineEndDue] != u'\n') {
        if (m_out[m_lineEndDue] == u' ')
            m_out.remove(m_lineEndDue, 1);
        QString lineBreak;
        commentLine(lineBreak);
        m_out.insert(m_lineEndDue, lineBreak);
    }
    m_lineEndDue = -1;
}

// Handles the word and the delimiter at the position; true when the delimiter was dropped.
bool Formatter::step(QChar c)
{
    if (inComment() || inLiteral()) {
        if (m_stmt == Stmt::None)
            return outsideStatement(c);
        insideComment(c);
        return false;
    }
    if (m_stmt == Stmt::None)
        blockKeyword();
    statementKeyword();
    c = m_s[m_p];   // a keyword may have moved the position
    if (m_stmt != Stmt::None) {
        clauseHandling(c);
        return false;
    }
    return outsideStatement(c);
}

void Formatter::insideComment(QChar c)
{
    flush();
    m_out += m_word;
    // a statement that ends inside a comment or literal ends with its text, nothing added
    if (m_endCompleted)
        return;
    if (inLiteral()) {
        // a literal keeps its line breaks as they are: they are part of its value
        m_out += c;
        return;
    }
    if (isCrOfCrLf(m_p))
        return;
    if (isLineFeed(m_p)) {
        if (m_inLine) {
            m_inLine = false;
            if (clauseStarts(m_p + 1)) {
                m_lineEndDue = m_out.size();
            } else {
                commentLine(m_out);
                m_lineStart = false;
                m_indentWritten = false;
            }
        } else {
            m_out += kCrLf;
            appendIndent(m_out);
            m_out += QString(continuationWidth(), u' ');
            m_p = skipLeadingBlanks(m_p);
        }
        return;
    }
    m_out += c;
}

bool Formatter::outsideStatement(QChar c)
{
    if (inLiteral()) {
        // literals keep their text: no indentation and no dropped blanks inside them
        m_out += m_word;
        if (!m_endCompleted)
            m_out += c;
        m_indentWritten = false;
        return false;
    }
    if (!m_out.isEmpty() && m_lineStart) {
        if (c == u' ' && m_word.isEmpty())
            return true;
        const bool bare = m_word.isEmpty() && (c == u'\n' || c == u'\r' || (c == u'/' && aloneOnLine(m_p)));
        if (!m_indentWritten && !bare)
            writeIndent();
    }
    if (!m_word.isEmpty()) {
        m_out += itemCase(m_word);
        m_indentWritten = false;
    }
    // the keyword field ends in its own blank
    const bool dropSpace = c == u' ' && (m_indentWritten || m_out.size() == m_keywordFieldEnd);
    const bool leadingBlank = isBlank(c) && m_out.isEmpty();
    if (!dropSpace && !leadingBlank)
        m_out += (c == u'\n' && at(m_p - 1) != u'\r') ? kCrLf : QString(c);
    m_indentWritten = false;
    return false;
}

// ---- after every delimiter --------------------------------------------------------------

void Formatter::afterDelimiter(Stmt before)
{
    const QChar c = m_s[m_p];
    const QChar prev = at(m_p - 1);
    if (c == u'-' && prev == u'-' && !m_inBlock && !inLiteral())
        m_inLine = true;
    else if (c == u'*' && prev == u'/' && at(m_p - 2) != u'*' && !m_inLine && !inLiteral())
        m_inBlock = true;
    else if (c == u'/' && prev == u'*' && !m_inLine && !inLiteral())
        m_inBlock = false;

    if (!inComment() && !inLiteral()) {
        if (c == u'(') {
            if ((m_clause == Clause::InsertCols || m_clause == Clause::ValuesList) && !m_firstParen)
                m_firstParen = true;
            else
                m_inParen = true;
        } else if (c == u')') {
            m_inParen = false;
        }
    }

    // a quote opens or closes only its own kind, and only outside comments
    if (c == u'\'' && !inComment() && !m_inDouble)
        m_inSingle = !m_inSingle;
    else if (c == u'"' && !inComment() && !m_inSingle)
        m_inDouble = !m_inDouble;

    if (before != Stmt::None) {
        if (inComment() || inLiteral())
            return;
        if (c == u';') {
            flush();
            m_out += u';';
            m_stmt = Stmt::None;
            m_lineStart = m_indentWritten = m_cursorSeen = false;
        } else if (c == u'/' && aloneOnLine(m_p)) {
            flush();
            m_out.truncate(trimmedRight(m_out).size());
            m_out += kCrLf;
            m_out += u'/';
            m_lineStart = m_indentWritten = false;
            m_stmt = Stmt::None;
        }
    } else {
        m_lineStart = isLineFeed(m_p);
        if (m_lineStart)
            m_inLine = false;
    }
}

} // namespace qvformat

QString FormatSQL(const QString& Text)
{
    return FormatSQL(Text, FormatOption);
}

QString FormatSQL(const QString& Text, const TFormatOption& Settings)
{
    if (Text.isEmpty())
        return QString();
    return qvformat::Formatter(Text, Settings).run();
}
