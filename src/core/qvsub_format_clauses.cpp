#include "core/qvsub_format_state.h"

#include "core/qvsub_keywords.h"

using namespace Qt::StringLiterals;

// What each token writes: statements the formatter lays out go clause by clause, one list
// item or condition a line; every other statement keeps the line breaks the text gave it.

namespace qvformat {

namespace {

bool isList(Clause c)
{
    switch (c) {
    case Clause::SelectList: case Clause::InsertCols: case Clause::ValuesList: case Clause::TableList:
    case Clause::GroupBy: case Clause::OrderBy:
        return true;
    default:
        return false;
    }
}

bool isComment(const Token& t)
{
    return t.kind == Tok::LineComment || t.kind == Tok::BlockComment;
}

} // namespace

QString Formatter::run()
{
    for (size_t i = 0; i < m_t.size();)
        i = handle(i);
    // What follows the last token: its line breaks. A text that ends in a word of a
    // statement that is not laid out gets a carriage return, as its last word was read as
    // if one followed it.
    const qsizetype end = m_t.empty() ? 0 : m_t.back().start + m_t.back().len;
    const QStringView tail = m_s.mid(end);
    const bool noLineEnd = !tail.contains(u'\r') && !tail.contains(u'\n');
    if (tail == u"\r" || (noLineEnd && !m_t.empty() && m_t.back().kind == Tok::Word
                          && m_frames.front().mode == Mode::Verbatim && m_frames.back().mode == Mode::Verbatim)) {
        m_out += u'\r';
    } else {
        for (qsizetype i = 0; i < tail.size(); ++i) {
            if (tail[i] == u'\n' || (tail[i] == u'\r' && (i + 1 >= tail.size() || tail[i + 1] != u'\n')))
                m_out += u"\r\n"_s;
        }
    }
    return m_out;
}

// Whether the token written last is the first on its line.
bool Formatter::startsOutputLine() const
{
    qsizetype k = m_out.size() - 1;
    while (k > 0 && m_out[k - 1] == u' ')
        --k;
    return k <= 0 || m_out[k - 1] == u'\n';
}

size_t Formatter::handle(size_t i)
{
    const Token& t = m_t[i];
    if (t.kind == Tok::GoLine) {
        goLine(i);
        return i + 1;
    }
    if (isComment(t)) {
        comment(i);
        return i + 1;
    }
    const Kw k = kw(i);
    size_t next = i + 1;
    const bool semicolon = isPunct(i, u";");
    const bool wasOpen = m_open;
    if (m_frames.size() == 1 && startsStatement(i, k)) {
        next = startStatement(i, k);
    } else if (!m_open) {
        m_open = true;
        m_first = Kw::None;
        m_lineIndent = m_indent;
        verbatimToken(i, k);
    } else if (m_frames.back().mode == Mode::Verbatim) {
        verbatimToken(i, k);
    } else {
        next = formattedToken(i, k);
    }
    m_prev2 = m_prev;
    m_prev = next - 1;
    // a ";" that opened no statement or starts its line
    m_loneSemicolon = semicolon && (!wasOpen || startsOutputLine());
    return next;
}

// A comment on a line of its own before the next statement belongs to that statement; any
// other stays where it stands in its statement, on its line or on a line of its own.
void Formatter::comment(size_t i)
{
    const Token& t = m_t[i];
    const size_t j = m_nextSig[i];
    if (t.lines > 0 && m_open && m_frames.size() == 1 && j < m_t.size()
        && (m_t[j].kind == Tok::GoLine || (m_t[j].kind == Tok::Word && startsStatement(j, kw(j)))))
        endStatement();
    const Frame& f = m_frames.back();
    Gap gap;
    if (!m_open || f.mode == Mode::Verbatim)
        gap = Gap{G::Verbatim, 1, m_open ? m_lineIndent : m_indent};
    else if (t.lines > 0)
        gap = Gap{G::Line, 1, m_breakAfter && m_breakIndent >= 0 ? m_breakIndent : commentIndent()};
    else
        gap = Gap{t.blank ? G::Space : G::None};
    put(i, gap);
}

// A batch separator line ends every statement and block and stays as written.
void Formatter::goLine(size_t i)
{
    const Frame& f = m_frames.back();
    if (m_open && f.mode == Mode::Statement && isList(f.clause) && !m_breakAfter && !m_out.isEmpty()
        && m_out.back() != u' ' && m_out.back() != u',')
        m_out += u' ';
    resetBatch();
    put(i, Gap{G::Line, std::max<int>(1, m_t[i].lines), 0});
}

void Formatter::pushFrame(Mode mode)
{
    Frame f;
    f.mode = mode;
    f.stmt = m_frames.back().stmt;
    f.clause = m_frames.back().clause;
    m_frames.push_back(f);
}

void Formatter::verbatimToken(size_t i, Kw k)
{
    Frame& f = m_frames.back();
    if (k == Kw::Case)
        ++f.caseDepth;
    else if (k == Kw::End && f.caseDepth > 0)
        --f.caseDepth;
    else if (k == Kw::As && m_frames.size() == 1)
        m_asSeen = true;
    put(i, Gap{G::Verbatim, 1, m_lineIndent});
    if (m_t[i].kind != Tok::Punct)
        return;
    const QStringView p = text(i);
    if (p == u"(")
        pushFrame(Mode::Verbatim);
    else if (p == u")" && m_frames.size() > 1)
        m_frames.pop_back();
    else if (p == u";")
        endStatement();
}

size_t Formatter::startStatement(size_t i, Kw k)
{
    endStatement();
    const int step = m_set.Indent;
    const Kw next = kw(m_nextSig[i]);
    const bool block = (k == Kw::Begin
                        && !(next == Kw::Tran || next == Kw::Transaction || next == Kw::Distributed
                             || next == Kw::Dialog || next == Kw::Conversation))
        || (k == Kw::End && next != Kw::Conversation);
    int column = m_indent;
    if (k == Kw::Create) {
        m_indent = 0;
        m_blocks.clear();
        m_extra = 0;
        column = 0;
    } else if (k == Kw::End && block) {
        if (!m_blocks.empty()) {
            column = m_blocks.back().beginColumn;
            m_indent = m_blocks.back().indentBefore;
            m_blocks.pop_back();
        } else {
            m_indent = std::max(0, m_indent - step);
            column = m_indent;
        }
        m_extra = 0;
    } else if (m_bodyPending && k != Kw::Else) {
        m_extra += k == Kw::Begin && block ? 0 : step;
        column = m_indent + m_extra;
    } else {
        m_extra = 0;
    }
    m_bodyPending = k == Kw::If || k == Kw::While || k == Kw::Else;
    m_lineIndent = column;
    m_open = true;
    m_first = k;

    // ";WITH": a semicolon standing alone before a statement stays where the text has it
    const bool afterLoneSemicolon = m_loneSemicolon;
    Gap gap = m_out.isEmpty() ? Gap{G::None} : Gap{G::Line, std::max<int>(1, m_t[i].lines), column};
    if (afterLoneSemicolon && !m_out.isEmpty())
        gap = Gap{G::Verbatim, 1, column};
    if (k == Kw::Select || k == Kw::Insert || k == Kw::Update || k == Kw::Delete || k == Kw::With)
        return startFormatted(i, k, gap);
    put(i, gap);
    if (k == Kw::Begin && block) {
        m_blocks.push_back(Block{column, m_indent});
        m_indent = column + step;
        m_extra = 0;
    }
    return i + 1;
}

// The first keyword of a laid-out statement, in its keyword field.
size_t Formatter::startFormatted(size_t i, Kw k, Gap gap)
{
    Frame& f = m_frames.back();
    f.mode = Mode::Statement;
    size_t next = i + 1;
    QString word = caseKeyword(text(i));
    switch (k) {
    case Kw::Select:
        f.stmt = Stmt::Query;
        f.clause = Clause::SelectList;
        break;
    case Kw::Insert:
        f.stmt = Stmt::Insert;
        f.clause = Clause::InsertCols;
        if (kw(i + 1) == Kw::Into) {
            word += u' ' + caseKeyword(text(i + 1));
            next = i + 2;
        }
        break;
    case Kw::Update:
        f.stmt = Stmt::Update;
        f.clause = Clause::TableList;
        break;
    case Kw::Delete:
        f.stmt = Stmt::Delete;
        f.clause = Clause::TableList;
        break;
    default:
        f.stmt = Stmt::With;
        f.clause = Clause::None;
        put(i, gap);
        return next;
    }
    const QString field = keywordField(word, f.clause);
    put(i, gap, &field);
    m_last = next - 1;
    m_forceJoin = true;
    return next;
}

size_t Formatter::formattedToken(size_t i, Kw k)
{
    Frame& f = m_frames.back();
    switch (m_t[i].kind) {
    case Tok::Word:
        return formattedWord(i, k, f);
    case Tok::Punct:
        formattedPunct(i, f);
        return i + 1;
    default:
        f.joinWords = 0;
        put(i, spacing(i, f));
        return i + 1;
    }
}

size_t Formatter::formattedWord(size_t i, Kw k, Frame& f)
{
    const auto keywordLine = [&](Gap gap, const QString& word) {
        const QString field = keywordField(word, f.clause);
        put(i, gap, &field);
        m_forceJoin = true;
    };
    const auto ordinary = [&] {
        f.joinWords = 0;
        put(i, spacing(i, f));
        return i + 1;
    };
    const QString word = text(i).toString();
    if (k == Kw::Case) {
        ++f.caseDepth;
        return ordinary();
    }
    if (k == Kw::End && f.caseDepth > 0) {
        --f.caseDepth;
        return ordinary();
    }
    if (f.mode != Mode::Statement || f.caseDepth > 0) {
        // a SELECT right behind "(" opens a subquery, laid out as a statement
        if (!(k == Kw::Select && f.mode == Mode::Inline && isPunct(m_prev, u"(")))
            return ordinary();
        f.mode = Mode::Statement;
        f.caseDepth = 0;
    }
    const Stmt s = f.stmt;
    const bool query = s == Stmt::Query;
    switch (k) {
    case Kw::Select:
        f = Frame{Mode::Statement, Stmt::Query, Clause::SelectList};
        keywordLine(statementLine(), caseKeyword(word));
        return i + 1;
    case Kw::From:
        if (!(query || s == Stmt::Delete || s == Stmt::Update))
            break;
        f.clause = Clause::TableList;
        f.fromSeen = true;
        f.joinWords = 0;
        keywordLine(clauseLine(), caseKeyword(word));
        return i + 1;
    case Kw::Where:
        f.clause = Clause::Condition;
        f.between = false;
        f.joinWords = 0;
        keywordLine(clauseLine(), caseKeyword(word));
        return i + 1;
    case Kw::And:
    case Kw::Or:
        if (k == Kw::And && f.between) {
            f.between = false;
            break;
        }
        if (k == Kw::Or && !(query || s == Stmt::Update || s == Stmt::Delete))
            break;
        andOr(i, f);
        return i + 1;
    case Kw::Between:
        f.between = true;
        break;
    case Kw::Group:
    case Kw::Order:
        // GROUP and ORDER start a clause only with their BY: WITHIN GROUP, OPTION (HASH GROUP)
        if (!query || kw(i + 1) != Kw::By)
            break;
        f.clause = k == Kw::Group ? Clause::GroupBy : Clause::OrderBy;
        f.joinWords = 0;
        keywordLine(clauseLine(), caseKeyword(word) + u' ' + caseKeyword(text(i + 1)));
        m_last = i + 1;
        return i + 2;
    case Kw::Having:
        if (!query)
            break;
        f.clause = Clause::Having;
        keywordLine(clauseLine(), caseKeyword(word));
        return i + 1;
    case Kw::Right: case Kw::Left: case Kw::Inner: case Kw::Outer: case Kw::Full: case Kw::Cross:
        if (!(query || f.fromSeen))
            break;
        // LEFT( and RIGHT( in a condition or an assignment are the functions
        if ((k == Kw::Left || k == Kw::Right) && isPunct(i + 1, u"(") && f.clause != Clause::SelectList
            && f.clause != Clause::TableList)
            break;
        if (f.joinWords > 0) {
            const QString w = caseKeyword(word);
            put(i, Gap{G::Space}, &w);
            ++f.joinWords;
        } else {
            keywordLine(clauseLine(), caseKeyword(word));
            f.joinWords = 1;
        }
        return i + 1;
    case Kw::Join:
        if (!(query || f.fromSeen))
            break;
        if (f.joinWords == 1 && m_last == i - 1) {
            const QString w = caseKeyword(word) + u' ';
            put(i, Gap{G::None}, &w);
            m_forceJoin = true;
        } else {
            keywordLine(clauseLine(), caseKeyword(word));
        }
        f.joinWords = 0;
        return i + 1;
    case Kw::On:
        if (f.joinWords == 0)
            break;
        f.clause = Clause::Condition;
        f.joinWords = 0;
        keywordLine(clauseLine(), caseKeyword(word));
        return i + 1;
    case Kw::Values:
        if (s != Stmt::Insert || kw(m_prev) == Kw::Default)
            break;
        f.clause = Clause::ValuesList;
        f.insertParen = false;
        f.source = true;
        keywordLine(statementLine(), caseKeyword(word));
        return i + 1;
    case Kw::Set:
        if (s != Stmt::Update || f.setSeen)
            break;
        f.clause = Clause::SetList;
        f.setSeen = true;
        keywordLine(statementLine(), caseKeyword(word));
        return i + 1;
    case Kw::Union: case Kw::Except: case Kw::Intersect:
        if (!query)
            break;
        f.clause = Clause::SelectList;
        f.joinWords = 0;
        keywordLine(clauseLine(), caseKeyword(word));
        return i + 1;
    case Kw::For:
        if (!(query || s == Stmt::Update))
            break;
        keywordLine(statementLine(), caseKeyword(word));
        return i + 1;
    case Kw::Exec: case Kw::Execute:
        if (s != Stmt::Insert || f.source)
            break;
        // INSERT ... EXEC: the procedure call keeps its own blanks
        f.mode = Mode::Verbatim;
        f.source = true;
        verbatimToken(i, k);
        return i + 1;
    default:
        break;
    }
    return ordinary();
}

void Formatter::formattedPunct(size_t i, Frame& f)
{
    const QStringView p = text(i);
    const bool top = f.mode == Mode::Statement;
    f.joinWords = 0;
    if (p == u"(") {
        if (top && f.stmt == Stmt::Insert && f.clause == Clause::InsertCols && !f.insertParen) {
            f.insertParen = true;
            put(i, Gap{G::Line, 1, m_lineIndent + 7});
            pushFrame(Mode::InsertList);
        } else if (top && f.stmt == Stmt::Insert && f.clause == Clause::ValuesList && !f.insertParen) {
            f.insertParen = true;
            put(i, spacing(i, f));
            pushFrame(Mode::InsertList);
        } else {
            put(i, spacing(i, f));
            pushFrame(Mode::Inline);
        }
        return;
    }
    if (p == u")") {
        if (m_frames.size() == 1) {
            put(i, spacing(i, f));
            return;
        }
        const Mode closed = f.mode;
        m_frames.pop_back();
        const Frame& outer = m_frames.back();
        put(i, Gap{G::None});
        if (closed == Mode::InsertList && outer.clause == Clause::InsertCols) {
            // the column list ends its line
            m_breakAfter = true;
            m_breakIndent = m_lineIndent;
        } else if (outer.mode == Mode::Statement && isList(outer.clause)) {
            m_spaceAfterParen = true;
        }
        return;
    }
    if (p == u",") {
        if (f.caseDepth == 0 && ((top && (isList(f.clause) || f.clause == Clause::SetList)) || f.mode == Mode::InsertList))
            breakingComma(i, f);
        else
            put(i, spacing(i, f));
        return;
    }
    if (p == u";") {
        put(i, Gap{G::None});
        endStatement();
        return;
    }
    put(i, spacing(i, f));
}

// A comma that ends a list item: its own continuation line or the end of the line.
void Formatter::breakingComma(size_t i, Frame& f)
{
    if (m_set.ItemReturn == 1) {
        put(i, Gap{G::None});
        m_forceSpace = true;
    } else if (m_set.CommaPos == 1) {
        put(i, Gap{G::None});
        m_continuation = true;
    } else {
        put(i, Gap{G::Line, 1, m_lineIndent + continuationWidth(f.clause)});
        m_forceJoin = true;
    }
}

// AND and OR of a condition open its next line, or end the line with AndPos 1.
void Formatter::andOr(size_t i, Frame& f)
{
    if (f.clause != Clause::Having)
        f.clause = Clause::Condition;
    f.joinWords = 0;
    if (m_set.ItemReturn == 1) {
        put(i, Gap{G::Space});
        m_forceSpace = true;
    } else if (m_set.AndPos == 1) {
        put(i, Gap{G::Space});
        m_continuation = true;
    } else {
        const QString field = keywordField(caseKeyword(text(i)), f.clause);
        put(i, clauseLine(), &field);
        m_forceJoin = true;
    }
}

// The blanks before an ordinary token of a laid-out statement. List items keep the blanks
// the text has between their tokens (one space for any run, none where it had none);
// conditions and assignments take one space between tokens, none inside parentheses and
// before a literal.
Gap Formatter::spacing(size_t i, const Frame& f) const
{
    const Token& t = m_t[i];
    const Gap same{t.blank ? G::Space : G::None};
    const QStringView tt = text(t);
    const QStringView pp = m_prev < m_t.size() ? text(m_prev) : QStringView();
    if (pp.endsWith(u'.') || tt.startsWith(u'.') || pp == u"::" || tt == u"::")
        return same;
    const bool inside = f.mode != Mode::Statement;
    if (f.clause != Clause::Condition && f.clause != Clause::Having && f.clause != Clause::SetList) {
        if (inside && tt == u",")
            return Gap{G::None};
        if (inside && pp == u",")
            return Gap{G::Space};
        return same;
    }
    if (tt == u"(" || tt == u")" || pp == u"(")
        return Gap{G::None};
    if (t.kind == Tok::Literal && tt.front() == u'\'')
        return Gap{G::None};
    if (tt == u",")
        return Gap{f.clause == Clause::SetList ? G::None : G::Space};
    // a sign in front of a number or name ("= -1", "(+2", "and -x") keeps its blanks
    if ((pp == u"-" || pp == u"+" || pp == u"~") && m_prev2 < m_t.size()) {
        const Token& b = m_t[m_prev2];
        const bool operand = (b.kind == Tok::Word && !IsSqlKeyword(text(b))) || b.kind == Tok::Literal
            || b.kind == Tok::QuotedName || (b.kind == Tok::Punct && text(b) == u")");
        if (!operand)
            return same;
    }
    return Gap{G::Space};
}

} // namespace qvformat
