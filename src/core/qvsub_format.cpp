#include "core/qvsub_format_state.h"

#include "core/qvsub_keywords.h"
#include "core/qvsub_sqlutil.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace qvformat {

// The text is read into tokens first and written back token by token: only the blanks
// between tokens and the case of words are decided here, so the server reads the same
// statement before and after. Every decision rests on the tokens and on where the text
// broke its lines around comments and between statements, never on the blanks the
// formatter writes itself, so formatting the result again changes nothing.

namespace {

const QString kCrLf = u"\r\n"_s;

// The indentation step within the two digits the options dialog takes: a damaged stored
// value must not make one indented line gigabytes long, nor a negative one indent backwards.
TFormatOption withStepInRange(TFormatOption settings)
{
    settings.Indent = std::clamp(settings.Indent, 0, 99);
    return settings;
}

} // namespace

Formatter::Formatter(QStringView text, const TFormatOption& settings)
    : m_set(withStepInRange(settings)), m_s(text)
{
    m_t = lexSql(text);
    const size_t n = m_t.size();
    m_nextSig.assign(n + 1, n);
    for (size_t i = n; i-- > 0;) {
        const size_t j = i + 1;
        const bool comment = j < n && (m_t[j].kind == Tok::LineComment || m_t[j].kind == Tok::BlockComment);
        m_nextSig[i] = comment ? m_nextSig[j] : j;
    }
    m_frames.push_back(Frame{});
    m_out.reserve(text.size() + text.size() / 2);
}

// ---- measures ---------------------------------------------------------------------------

int Formatter::caseCode(QStringView w) const
{
    return IsSqlKeyword(w) ? m_set.ReserveTrans : m_set.ItemTrans;
}

// Case codes of the settings: 0 upper, 1 lower, anything else unchanged. A letter changes
// only into a letter of its own script: one outside ASCII whose mapping is an ASCII letter
// ("ſ" to "S") would make a new keyword out of a name on the next formatting.
void Formatter::appendCased(QStringView w, int code)
{
    if (code != 0 && code != 1) {
        m_out += w;
        return;
    }
    const qsizetype from = m_out.size();
    m_out += w;
    QChar* p = m_out.data() + from;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const char16_t c = p[i].unicode();
        if (c < 128) {
            if (code == 0 && c >= u'a' && c <= u'z')
                p[i] = QChar(char16_t(c - 32));
            else if (code == 1 && c >= u'A' && c <= u'Z')
                p[i] = QChar(char16_t(c + 32));
        } else if (!p[i].isSurrogate()) {
            const QChar m = code == 0 ? p[i].toUpper() : p[i].toLower();
            if (m.unicode() >= 128 && !m.isSurrogate())
                p[i] = m;
        }
    }
}

// A word in item case: a keyword takes the keyword case, any other word the item case.
// Bracketed and double-quoted parts of a name keep their text.
void Formatter::appendItem(const Token& t)
{
    const QStringView w = text(t);
    if (t.kind == Tok::Literal) {
        if (w.front() != u'\'') {
            appendCased(w.left(1), m_set.ItemTrans);
            m_out += w.mid(1);
        } else {
            m_out += w;
        }
        return;
    }
    if (t.kind != Tok::Word) {
        m_out += w;
        return;
    }
    // Numbers keep their letters as written: "0x1f" and "1e5" are read by the server exactly
    // as typed, and nothing in a number is ours to change.
    if (w.front().isDigit() || (w.size() > 1 && w.front() == u'.' && w[1].isDigit())) {
        m_out += w;
        return;
    }
    if (!w.contains(u'[') && !w.contains(u'"')) {
        appendCased(w, caseCode(w));
        return;
    }
    qsizetype i = 0;
    while (i < w.size()) {
        const QChar c = w[i];
        qsizetype j = i;
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? u']' : u'"';
            j = i + 1;
            while (j < w.size()) {
                if (w[j] == close) {
                    if (j + 1 < w.size() && w[j + 1] == close) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            m_out += w.mid(i, j - i);
        } else {
            while (j < w.size() && w[j] != u'[' && w[j] != u'"')
                ++j;
            appendCased(w.mid(i, j - i), m_set.ItemTrans);
        }
        i = j;
    }
}

QString Formatter::caseKeyword(QStringView w) const
{
    if (m_set.ReserveTrans == 0)
        return w.toString().toUpper();
    if (m_set.ReserveTrans == 1)
        return w.toString().toLower();
    return w.toString();
}

QString Formatter::keywordField(const QString& w, Clause clause) const
{
    QString r = w;
    if (w.size() <= 6) {
        const QString pad(6 - w.size(), u' ');
        r = m_set.ReservePos == 0 ? pad + w : w + pad;
    }
    if ((clause == Clause::GroupBy || clause == Clause::OrderBy) && m_set.ReservePos == 0)
        r = u' ' + w;
    return r + u' ';
}

int Formatter::continuationWidth(Clause clause) const
{
    int width = 0;
    switch (clause) {
    case Clause::None: width = 0; break;
    case Clause::SelectList: case Clause::SetList: case Clause::TableList:
    case Clause::Condition: case Clause::Having: width = 6; break;
    case Clause::InsertCols: case Clause::ValuesList: width = 7; break;
    case Clause::GroupBy: case Clause::OrderBy: width = 8; break;
    }
    if (clause == Clause::None)
        return 0;
    if (m_set.CommaPos == 1)
        ++width;
    if ((clause == Clause::Condition || clause == Clause::Having) && m_set.AndPos == 1)
        ++width;
    if ((clause == Clause::GroupBy || clause == Clause::OrderBy) && m_set.ReservePos == 0)
        ++width;
    return width;
}

// Where a line that a comment broke goes on inside a laid-out statement.
int Formatter::commentIndent() const
{
    const Frame& f = m_frames.back();
    if (f.mode == Mode::Verbatim)
        return m_lineIndent;
    const int width = continuationWidth(f.clause);
    return m_lineIndent + width + (m_set.CommaPos == 0 && width > 0 ? 1 : 0);
}

// Whether writing t right behind `before` would read differently: two words would run
// together, quotes would double, "-" "-" or "/" "*" would open a comment, two signs would
// make one operator, an N would prefix a literal, a number would take a sign as exponent.
bool Formatter::needsSpace(const Token& before, const Token& t) const
{
    const QStringView a = text(before);
    const QStringView b = text(t);
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QChar x = a.back();
    const QChar y = b.front();
    const auto wordEnd = [](QChar c) { return isWordChar(c) || c == u']' || c == u'"'; };
    const auto wordStart = [](QChar c) { return isWordChar(c) || c == u'[' || c == u'"' || c == u']'; };
    if (wordEnd(x) && wordStart(y))
        return true;
    if ((x == u'\'' && y == u'\'') || (x == u'"' && y == u'"'))
        return true;
    if (before.kind == Tok::Word && (a == u"N" || a == u"n") && y == u'\'')
        return true;
    if ((x == u'-' && y == u'-') || (x == u'/' && y == u'*') || (x == u'*' && y == u'/'))
        return true;
    if (before.kind == Tok::Punct && a.size() == 1 && t.kind == Tok::Punct) {
        const QChar c = y;
        switch (x.unicode()) {
        case u'<': if (c == u'=' || c == u'>') return true; break;
        case u'>': if (c == u'=') return true; break;
        case u'!': if (c == u'=' || c == u'<' || c == u'>') return true; break;
        case u'+': case u'-': case u'*': case u'/': case u'%': case u'&': case u'^': if (c == u'=') return true; break;
        case u'|': if (c == u'=' || c == u'|') return true; break;
        case u':': if (c == u':') return true; break;
        default: break;
        }
    }
    if ((y == u'+' || y == u'-') && (x == u'e' || x == u'E') && before.kind == Tok::Word)
        return true;
    return false;
}

// Whether the line written last reads as a batch separator ("go" alone, "go 5"): a word
// "go" that the layout put at the start of a line must not end that line.
bool Formatter::looksLikeSeparator() const
{
    const qsizetype from = m_out.lastIndexOf(u'\n') + 1;
    qsizetype i = from;
    while (i < m_out.size() && (m_out[i] == u' ' || m_out[i] == u'\t'))
        ++i;
    if (i + 1 >= m_out.size() || (m_out[i] != u'g' && m_out[i] != u'G'))
        return false;
    return IsBatchSeparator(QStringView(m_out).mid(from));
}

// ---- writing ----------------------------------------------------------------------------

void Formatter::lineBreaks(int count, int indent)
{
    if ((m_last >= m_t.size() || m_t[m_last].kind != Tok::GoLine) && looksLikeSeparator()) {
        m_out += u' ';
        return;
    }
    for (int k = 0; k < count; ++k)
        m_out += kCrLf;
    if (indent > 0)
        m_out += QString(indent, u' ');
}

Gap Formatter::statementLine() const
{
    if (m_out.isEmpty())
        return Gap{G::None};
    return Gap{G::Line, 1, m_lineIndent};
}

Gap Formatter::clauseLine() const
{
    return Gap{G::Line, 1, m_lineIndent};
}

// The blanks before token i as the text has them: line breaks become CR LF, a line keeps
// no blanks at its end and starts at the statement's indentation.
void Formatter::writeGap(size_t i, const Gap& gap)
{
    const Token& t = m_t[i];
    switch (gap.kind) {
    case G::None:
        return;
    case G::Space:
        m_out += u' ';
        return;
    case G::Line:
        if (m_t[i].kind == Tok::GoLine) {
            for (int k = 0; k < gap.lines; ++k)
                m_out += kCrLf;
        } else {
            lineBreaks(gap.lines, gap.indent);
        }
        return;
    case G::Verbatim:
        if (t.lines > 0) {
            lineBreaks(t.lines, gap.indent);
            return;
        }
        if (!t.blank || m_out.isEmpty())
            return;
        {
            const qsizetype end = t.start;
            qsizetype begin = end;
            while (begin > 0 && (m_s[begin - 1] == u' ' || m_s[begin - 1] == u'\t' || m_s[begin - 1] == u'\v'
                                 || m_s[begin - 1] == u'\f'))
                --begin;
            m_out += m_s.mid(begin, end - begin);
        }
        return;
    }
}

// Writes token i (or `as` in its place) behind the blanks the layout chose, after the
// rules that outrank the layout: a line comment ends its line, a comment keeps the line
// break the text had behind it, and tokens never run together.
void Formatter::put(size_t i, Gap gap, const QString* as)
{
    const Token& t = m_t[i];
    const bool comment = t.kind == Tok::LineComment || t.kind == Tok::BlockComment;
    const bool lineGap = gap.kind == G::Line || (gap.kind == G::Verbatim && t.lines > 0);
    if (!lineGap && m_forceJoin)
        gap = Gap{G::None};
    if (!lineGap && m_forceSpace)
        gap = Gap{G::Space};
    // a continuation line owed by a comma or AND comes first, whatever broke the line
    if (!lineGap && m_continuation && !(comment && t.lines == 0)) {
        const Frame& f = m_frames.back();
        gap = Gap{G::Line, 1, m_lineIndent + continuationWidth(f.clause)};
    } else if (!lineGap && (m_breakAfter || (m_breakIfInputBroke && t.lines > 0))) {
        gap = Gap{G::Line, 1, m_breakIndent >= 0 ? m_breakIndent : commentIndent()};
    }
    if (m_spaceAfterParen) {
        if (gap.kind == G::None)
            gap = Gap{G::Space};
        else if (gap.kind == G::Line && !m_out.endsWith(u' '))
            m_out += u' ';
    }
    if (gap.kind == G::None && m_last < m_t.size() && !m_out.isEmpty() && m_out.back() != u' '
        && needsSpace(m_t[m_last], t))
        gap = Gap{G::Space};
    // After an unclosed "[", the "]]" pairs behind it stay pairs: parted, one of them
    // would close that bracket and swallow the tokens between.
    if (m_out.isEmpty() || (!t.blank && t.kind == Tok::Punct && text(t) == u"]" && m_last < m_t.size()
                            && m_t[m_last].kind == Tok::Punct && text(m_last) == u"]"))
        gap = Gap{G::None};
    writeGap(i, gap);
    if (as)
        m_out += *as;
    else
        appendItem(t);
    m_breakAfter = t.kind == Tok::LineComment || t.kind == Tok::GoLine;
    m_breakIfInputBroke = t.kind == Tok::BlockComment;
    m_breakIndent = -1;
    if (!(comment && t.lines == 0))
        m_continuation = false;
    m_spaceAfterParen = false;
    m_forceSpace = false;
    m_forceJoin = false;
    m_last = i;
}

// ---- statements -------------------------------------------------------------------------

void Formatter::endStatement()
{
    m_frames.assign(1, Frame{});
    m_open = false;
    m_first = Kw::None;
    m_asSeen = false;
    m_continuation = false;
    m_spaceAfterParen = false;
}

void Formatter::resetBatch()
{
    endStatement();
    m_indent = 0;
    m_lineIndent = 0;
    m_extra = 0;
    m_bodyPending = false;
    m_blocks.clear();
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
