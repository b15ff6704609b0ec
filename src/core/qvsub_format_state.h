#pragma once
// The formatter's state, shared by the files that hold its steps.
#include "core/qvsub_format.h"
#include "core/qvsub_format_lex.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace qvformat {

// The words the layout and the statement boundaries look at.
enum class Kw : std::uint8_t {
    None,
    // statement words
    Select, Insert, Update, Delete, Merge, Set, Declare, If, Else, While, Begin, End, Exec, Execute,
    Print, Raiserror, Throw, Return, Fetch, Open, Close, Deallocate, Goto, Waitfor, Use, Create,
    Alter, Drop, Grant, Deny, Revoke, Truncate, Backup, Restore, With, Break, Continue, Commit,
    Rollback, Save, Dbcc, Checkpoint, Kill, Reconfigure, Revert, Shutdown, Enable, Disable, Bulk,
    Readtext, Writetext, Updatetext, Setuser, Receive, Send,
    StatementWordsEnd,
    // clause and other words
    From, Where, And, Or, Between, Group, Order, By, Having, Right, Left, Inner, Outer, Full, Cross,
    Join, On, Values, Into, Union, Except, Intersect, For, Case, As, All, Default, Tran, Transaction,
    Distributed, Dialog, Conversation, Of, After, Then, Row, Rows, Xmlnamespaces, Not, Option,
};

[[nodiscard]] Kw keywordOf(QStringView word);

[[nodiscard]] inline bool isStatementWord(Kw k)
{
    return k != Kw::None && k < Kw::StatementWordsEnd;
}

enum class Stmt : std::uint8_t { None, Query, Insert, Update, Delete, With };

enum class Clause : std::uint8_t { None, SelectList, SetList, InsertCols, ValuesList, TableList, Condition, GroupBy, Having, OrderBy };

enum class Mode : std::uint8_t {
    Verbatim,     // statements the formatter does not lay out: their blanks are kept
    Statement,    // a SELECT, INSERT, UPDATE, DELETE or WITH laid out by clause, or a subquery
    Inline,       // parentheses inside a laid-out statement: one line
    InsertList,   // the column list or first VALUES row of an INSERT: one item a line
};

struct Frame {
    Mode mode = Mode::Verbatim;
    Stmt stmt = Stmt::None;
    Clause clause = Clause::None;
    int caseDepth = 0;
    int joinWords = 0;          // join words written since the clause line of the first
    bool between = false;       // BETWEEN waits for its AND
    bool insertParen = false;   // the column list or first VALUES row was opened
    bool source = false;        // an INSERT has its rows (VALUES, SELECT, EXEC)
    bool setSeen = false;       // an UPDATE has its SET
    bool fromSeen = false;
};

enum class G : std::uint8_t { None, Space, Line, Verbatim };

struct Gap {
    G kind = G::None;
    int lines = 1;
    int indent = 0;
};

struct Block {
    int beginColumn = 0;
    int indentBefore = 0;
};

class Formatter {
public:
    Formatter(QStringView text, const TFormatOption& settings);
    QString run();

private:
    // measures
    void appendCased(QStringView w, int code);
    void appendItem(const Token& t);
    [[nodiscard]] int caseCode(QStringView w) const;
    [[nodiscard]] QString keywordField(const QString& w, Clause clause) const;
    [[nodiscard]] QString caseKeyword(QStringView w) const;
    [[nodiscard]] int continuationWidth(Clause clause) const;
    [[nodiscard]] int commentIndent() const;
    [[nodiscard]] QStringView text(const Token& t) const { return m_s.mid(t.start, t.len); }
    [[nodiscard]] QStringView text(size_t i) const { return text(m_t[i]); }
    [[nodiscard]] Kw kw(size_t i) const;
    [[nodiscard]] bool isPunct(size_t i, QStringView p) const;
    [[nodiscard]] bool needsSpace(const Token& before, const Token& t) const;
    [[nodiscard]] bool looksLikeSeparator() const;
    [[nodiscard]] bool startsOutputLine() const;

    // writing
    void put(size_t i, Gap gap, const QString* as = nullptr);
    void writeGap(size_t i, const Gap& gap);
    void lineBreaks(int count, int indent);
    Gap statementLine() const;
    Gap clauseLine() const;

    // statements
    [[nodiscard]] bool startsStatement(size_t i, Kw k) const;
    [[nodiscard]] bool startsCte(size_t i) const;
    [[nodiscard]] bool isLabel(size_t i) const;
    [[nodiscard]] bool takenByPrevious(Kw k) const;
    size_t startStatement(size_t i, Kw k);
    size_t startFormatted(size_t i, Kw k, Gap gap);
    void endStatement();
    void resetBatch();

    // tokens
    size_t handle(size_t i);
    void comment(size_t i);
    void goLine(size_t i);
    void verbatimToken(size_t i, Kw k);
    size_t formattedToken(size_t i, Kw k);
    size_t formattedWord(size_t i, Kw k, Frame& f);
    void formattedPunct(size_t i, Frame& f);
    void breakingComma(size_t i, Frame& f);
    void andOr(size_t i, Frame& f);
    [[nodiscard]] Gap spacing(size_t i, const Frame& f) const;
    void pushFrame(Mode mode);

    const TFormatOption m_set;
    QStringView m_s;
    std::vector<Token> m_t;
    std::vector<size_t> m_nextSig;   // the next token that is not a comment
    QString m_out;

    std::vector<Frame> m_frames;
    bool m_open = false;         // a statement is open
    Kw m_first = Kw::None;       // its first word
    bool m_loneSemicolon = false;   // the last statement was a ";" alone
    bool m_asSeen = false;       // its AS at its own level (the body of a module follows)
    size_t m_prev = size_t(-1);  // the last token that is not a comment
    size_t m_prev2 = size_t(-1); // the one before it
    size_t m_last = size_t(-1);  // the last token written

    int m_indent = 0;            // block indentation
    int m_lineIndent = 0;        // the current statement's indentation
    int m_extra = 0;             // what an IF, WHILE or ELSE adds for its body statement
    bool m_bodyPending = false;
    std::vector<Block> m_blocks;

    bool m_breakAfter = false;           // the next token goes on a new line
    int m_breakIndent = -1;              // ... at this indentation (-1: where a comment goes on)
    bool m_breakIfInputBroke = false;    // ... when the text had one there
    bool m_continuation = false;         // the next token (comments aside) opens a continuation line
    bool m_spaceAfterParen = false;      // a list item closed by ")"
    bool m_forceSpace = false;           // the next token stands after one space
    bool m_forceJoin = false;            // ... or right behind (a keyword field ends in its blank)
};

} // namespace qvformat
