/*
 * Handles one word at a time, read from m_word: one method follows the nesting of blocks and moves
 * the indentation, the other follows the statement and clause and opens their lines. A branch
 * either writes the word and clears m_word, or leaves it there and changes only state or position,
 * so a word still in m_word on return has not been written. Both share m_lineStart and
 * m_indentWritten, which tell the next word whether it still needs a line break or its
 * indentation.
 */
#include "core/qvsub_format_state.h"

using namespace Qt::StringLiterals;

// The keywords that start blocks and statements and the clauses of a statement.

namespace qvformat {

// ---- block keywords (outside statements) ------------------------------------------------

void Formatter::blockKeyword()
{
    const QString w = m_word;   // a copy: consuming empties the word
    // EXCEPTION, with nine letters, is the longest word compared below; a longer keyword needs a
    // higher limit or its branch is never reached.
    if (w.isEmpty() || w.size() > 9)
        return;
    auto consume = [this] { m_word.clear(); };
    auto breakUnlessRestBlank = [this] {
        // Only the break is written, not the indentation behind it, so a raise() that follows
        // still counts for the new line.
        if (!restOfLineBlank(m_p)) {
            m_out += kCrLf;
            m_lineStart = true;
            m_indentWritten = false;
        }
    };
    // the keyword that opens an indented block, on a line of its own
    auto openBlock = [&] {
        writeKeyword(keywordCase(w));
        consume();
        breakUnlessRestBlank();
        raise();
    };

    if (equals(w, u"CREATE")) {
        newLine();
        m_indent = 0;
        m_beforeFirstBegin = true;
        m_firstWhenPending = true;
        // Flags left over from an earlier body would change how the next IS, LOOP or END is read.
        m_inException = m_forSeen = m_whileSeen = m_cursorSeen = m_declareSeen = false;
        return;
    }
    if (equals(w, u"DECLARE")) {
        // A DECLARE that follows another stands where that one stood: the DECLARE
        // statements of a body, never followed by a BEGIN that lowers again, must not push
        // the text ever further right.
        newLine();
        // Before the first BEGIN the level stays alone, as that BEGIN sets it to 0. Later, at
        // level 1, a first DECLARE is written at 1 and raises to 2; a second lowers to 1, is
        // written there and raises to 2 again.
        if (!m_beforeFirstBegin) {
            if (m_declareSeen)
                lower();
            writeIndent();
            raise();
        }
        m_declareSeen = true;
        writeKeyword(keywordCase(w));
        consume();
        breakUnlessRestBlank();
        return;
    }
    if (equals(w, u"BEGIN") || (equals(w, u"IS") && m_indent == 0)) {
        // The IS of a cursor introduces its query, not a body, so it uses up the flag and gets no
        // line of its own.
        if (equals(w, u"IS") && m_cursorSeen) {
            m_cursorSeen = false;
            if (m_lineStart)
                writeIndent();
            return;
        }
        newLine();
        // After CREATE, IS is written at level 0 and openBlock raises to 1. The flag is still set,
        // so BEGIN returns to 0, lines up with IS and clears the flag; a nested BEGIN then keeps
        // its level.
        if (m_beforeFirstBegin) {
            m_indent = 0;
            if (equals(w, u"BEGIN"))
                m_beforeFirstBegin = false;
        } else if (m_declareSeen) {
            // Takes back the raise made by DECLARE, so that BEGIN stands in the same column.
            lower();
            writeIndent();
        } else {
            writeIndent();
        }
        m_declareSeen = false;
        openBlock();
        return;
    }
    if (equals(w, u"EXCEPTION")) {
        m_inException = true;
        m_firstWhenPending = true;
        newLine();
        lower();
        if (!m_indentWritten)
            writeIndent();
        openBlock();
        return;
    }
    if (equals(w, u"END")) {
        newLine();
        lower();
        // A block with handlers has two levels to close: with BEGIN at 0, WHEN stands at 1 and its
        // statements at 2, so END lowers twice. Before any WHEN, or for END IF and END LOOP, once
        // is enough.
        if (m_inException && !m_firstWhenPending && !nextWordIs(m_p, u"IF") && !nextWordIs(m_p, u"LOOP"))
            lower();
        writeIndent();
        writeKeyword(keywordCase(w));
        consume();
        return;
    }
    const bool isIf = equals(w, u"IF");
    const bool isLoop = equals(w, u"LOOP");
    if (isIf || isLoop) {
        // An END just written means that this word closes a block; otherwise it opens one.
        if (trimmedRight(m_out).endsWith(u"END", Qt::CaseInsensitive)) {
            writeKeyword(keywordCase(w));
            consume();
            qsizetype q = m_p;
            while (q < m_n && m_s[q] == u' ')
                ++q;
            if (q < m_n && m_s[q] == u';') {
                m_out += u';';
                // The semicolon is already in the output, so it is blanked in the source to keep
                // it from being written twice. This comes before the line break, which would
                // otherwise part it from its END IF.
                m_s[q] = u' ';
                m_p = q;
            } else if (q > m_p) {
                m_p = q - 1;
            }
            breakUnlessRestBlank();
            return;
        }
        // The LOOP of a FOR or WHILE stays on that line; a bare LOOP starts its own.
        const bool afterForOrWhile = isLoop && (m_forSeen || m_whileSeen);
        if (afterForOrWhile) {
            m_forSeen = m_whileSeen = false;
            if (m_lineStart)
                writeIndent();
        } else {
            newLine();
            writeIndent();
        }
        if (isLoop) {
            // The raise must come first, because the indentation of the next line is written right
            // here.
            raise();
            if (!restOfLineBlank(m_p)) {
                writeKeyword(keywordCase(w));
                m_out += kCrLf;
                writeIndent();
                consume();
                m_lineStart = true;
                m_indentWritten = true;
            }
        }
        return;
    }
    if (equals(w, u"ELSE") || equals(w, u"ELSIF")) {
        newLine();
        lower();
        if (!m_indentWritten)
            writeIndent();
        writeKeyword(keywordCase(w));
        consume();
        // ELSIF does not raise, since the THEN behind it does.
        if (equals(w, u"ELSE")) {
            breakUnlessRestBlank();
            raise();
        }
        return;
    }
    if (equals(w, u"FOR") || equals(w, u"WHILE")) {
        (equals(w, u"FOR") ? m_forSeen : m_whileSeen) = true;
        return;
    }
    if (equals(w, u"THEN")) {
        if (m_lineStart)
            writeIndent();
        m_out += keywordCase(w);
        m_indentWritten = false;
        consume();
        raise();
        breakUnlessRestBlank();
        return;
    }
    if (equals(w, u"CURSOR")) {
        m_cursorSeen = true;
        return;
    }
    if (equals(w, u"WHEN") && m_inException) {
        // THEN raised the level for the previous handler, so each WHEN after the first lowers it
        // again.
        if (m_firstWhenPending)
            m_firstWhenPending = false;
        else
            lower();
    }
}

// ---- statement keywords -----------------------------------------------------------------

void Formatter::statementKeyword()
{
    const QString w = m_word;
    // The longest keywords compared here, such as SELECT, have six letters.
    if (w.isEmpty() || w.size() > 6)
        return;
    const bool query = m_stmt == Stmt::Query;
    // the start of a statement line: a break unless at line start, then the indentation
    auto statementLine = [this](bool unlessOutputEmpty) {
        if (!m_lineStart && !(unlessOutputEmpty && m_out.isEmpty()))
            statementLineBreak();
        if (!m_indentWritten && !(unlessOutputEmpty && m_out.isEmpty()))
            writeIndent();
    };
    auto take = [this] {
        // flush() runs while m_word, m_stmt and m_clause still hold their old values; the branches
        // change state only after take().
        flush();
        m_word.clear();
    };
    // a keyword that opens its own line: statement line, then its keyword field
    auto keywordLine = [&](const QString& text) {
        statementLine(false);
        writeKeyword(keywordField(keywordCase(text)));
    };

    if (equals(w, u"SELECT")) {
        take();
        m_stmt = Stmt::Query;
        m_clause = Clause::SelectList;
        statementLine(true);
        writeKeyword(keywordField(keywordCase(w)));
        m_inParen = false;
    } else if (equals(w, u"FROM") && (query || m_stmt == Stmt::Delete)) {
        take();
        m_clause = Clause::TableList;
        clauseLine(w);
    } else if (equals(w, u"WHERE")) {
        take();
        m_clause = Clause::Condition;
        if (m_stmt == Stmt::None) {
            // A WHERE outside a statement (a filtered index, a statistics filter) leaves the
            // text behind it to be copied as written: its line break and the blank behind its
            // keyword field must not come on top of the ones already there, or every new
            // formatting of the output adds a blank line and a space.
            if (!m_lineStart && !m_out.isEmpty())
                statementLineBreak();
            if (!m_indentWritten)
                writeIndent();
            writeKeyword(keywordField(keywordCase(w)));
            m_keywordFieldEnd = m_out.size();
        } else {
            clauseLine(w);
        }
        m_betweenPending = false;
    } else if (equals(w, u"AND")
               || (equals(w, u"OR") && (query || m_stmt == Stmt::Update || m_stmt == Stmt::Delete))) {
        // The word stays in m_word; only the clause changes, so a HAVING becomes a Condition at
        // its first AND.
        m_clause = Clause::Condition;
    } else if (equals(w, u"GROUP") && query) {
        take();
        m_clause = Clause::GroupBy;
        clauseLine(u"GROUP BY"_s);
    } else if (equals(w, u"ORDER") && query) {
        take();
        m_clause = Clause::OrderBy;
        clauseLine(u"ORDER BY"_s);
    } else if (equals(w, u"BY") && (query || m_stmt == Stmt::Update)) {
        // GROUP and ORDER have already written their BY, so it is dropped here; a BY in another
        // clause, as in PARTITION BY, is kept.
        if (m_clause == Clause::GroupBy || m_clause == Clause::OrderBy)
            m_word.clear();
    } else if (equals(w, u"HAVING") && query) {
        take();
        m_clause = Clause::Having;
        clauseLine(w);
    } else if (equalsAny(w, {u"RIGHT", u"LEFT", u"INNER", u"OUTER"}) && query) {
        take();
        // LEFT OUTER JOIN shares one line: LEFT opens it and sets m_joinOpen, OUTER and JOIN are
        // appended, and JOIN clears the flag.
        if (m_joinOpen) {
            if (!m_out.endsWith(u' '))
                m_out += u' ';
            writeKeyword(keywordCase(w));
        } else {
            clauseLine(w);
        }
        m_joinOpen = true;
    } else if (equals(w, u"JOIN") && query) {
        take();
        if (m_joinOpen) {
            if (!m_out.endsWith(u' '))
                m_out += u' ';
            writeKeyword(keywordCase(w) + u' ');
        } else {
            clauseLine(w);
        }
        m_joinOpen = false;
    } else if (equals(w, u"ON") && m_joinOpen) {
        take();
        m_clause = Clause::Condition;
        clauseLine(w);
    } else if (equals(w, u"INSERT") && nextWordIs(m_p, u"INTO")) {
        take();
        m_stmt = Stmt::Insert;
        m_clause = Clause::InsertCols;
        keywordLine(u"INSERT INTO"_s);
        m_firstParen = false;
    } else if (equals(w, u"INTO") && m_stmt == Stmt::Insert) {
        m_word.clear();
    } else if (equals(w, u"VALUES") && m_stmt == Stmt::Insert) {
        take();
        m_clause = Clause::ValuesList;
        keywordLine(w);
        m_firstParen = false;
    } else if (equals(w, u"UPDATE") && !trimmedRight(m_out).endsWith(u"FOR", Qt::CaseInsensitive)) {
        take();
        m_stmt = Stmt::Update;
        m_clause = Clause::TableList;
        keywordLine(w);
    } else if (equals(w, u"SET") && m_stmt == Stmt::Update) {
        take();
        m_clause = Clause::SetList;
        keywordLine(w);
    } else if (equals(w, u"DELETE")) {
        take();
        m_stmt = Stmt::Delete;
        m_clause = Clause::TableList;
        keywordLine(w);
    } else if (equals(w, u"UNION")) {
        take();
        m_stmt = Stmt::Query;
        m_clause = Clause::SelectList;
        clauseLine(w);
    } else if (equals(w, u"FOR") && (query || m_stmt == Stmt::Update)) {
        take();
        keywordLine(w);
    } else if (equals(w, u"GO")) {
        const QChar before = at(m_wordStart - 1);
        const QChar c = m_s[m_p];
        // GO counts as a separator only between blanks or line ends, or when m_p is on the last
        // character; elsewhere it may be a name.
        if (((before == u'\n' || before == u' ') && (c == u'\r' || c == u'\n' || c == u' ')) || m_p == m_n - 1) {
            take();
            if (!m_lineStart)
                statementLineBreak();
            if (!m_indentWritten)
                writeIndent();
            writeKeyword(w);
            // a batch separator works only alone on its line: what follows goes below it
            m_lineEndDue = m_out.size();
        }
    }
}

} // namespace qvformat
