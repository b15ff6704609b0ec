#pragma once
// The formatter's scanner state, shared by the files that hold its steps.
#include "core/qvsub_format.h"
#include "core/qvsub_text.h"

#include <QString>
#include <QStringView>

#include <initializer_list>

namespace qvformat {


inline const QString kCrLf = QStringLiteral("\r\n");

enum class Stmt { None, Query, Insert, Update, Delete };

enum class Clause { None, SelectList, SetList, InsertCols, ValuesList, TableList, Condition, GroupBy, Having, OrderBy };

constexpr bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case u'\t': case u'\n': case u'\r': case u' ': case u'"': case u'\'': case u'(': case u')':
    case u'*': case u',': case u'-': case u'/': case u';': case u'<': case u'=': case u'>':
        return true;
    default:
        return false;
    }
}

inline bool isBlank(QChar c)
{
    return IsBlankChar(c);
}

inline bool isBlankText(QStringView s)
{
    for (QChar c : s) {
        if (c != u' ')
            return false;
    }
    return true;
}

inline bool equals(QStringView word, QStringView keyword)
{
    return word.size() == keyword.size() && word.compare(keyword, Qt::CaseInsensitive) == 0;
}

inline bool equalsAny(QStringView word, std::initializer_list<QStringView> keywords)
{
    for (QStringView k : keywords) {
        if (equals(word, k))
            return true;
    }
    return false;
}

inline bool endsWithAny(QStringView s, QStringView chars)
{
    return !s.isEmpty() && chars.contains(s.back());
}

inline QStringView trimmedRight(QStringView s)
{
    qsizetype end = s.size();
    while (end > 0 && isBlank(s[end - 1]))
        --end;
    return s.left(end);
}

// One call's scanner: created afresh for each text, so nothing carries over between calls.
class Formatter {
public:
    Formatter(const QString& text, const TFormatOption& settings);
    QString run();

private:
    struct CopyResult {
        bool lineEnd = false;   // met the end of a line
        bool touched = false;   // copied or closed a comment
    };

    // measures
    QString keywordCase(const QString& w) const;
    QString itemCase(const QString& w) const;
    QString keywordField(const QString& w) const;
    int continuationWidth() const;

    // look-ahead
    QChar at(qsizetype i) const { return i >= 0 && i < m_n ? m_s[i] : QChar(); }
    qsizetype skipBlanks(qsizetype i) const;
    bool clauseStarts(qsizetype i);
    bool nextWordIs(qsizetype i, QStringView w) const;
    bool commentAhead(qsizetype i) const;
    bool commaAhead(qsizetype i) const;
    bool restOfLineBlank(qsizetype i) const;
    bool spaceNeeded(qsizetype i);
    bool isLineFeed(qsizetype i) const { return at(i) == u'\n'; }
    bool isCrOfCrLf(qsizetype i) const { return at(i) == u'\r' && at(i + 1) == u'\n'; }
    bool aloneOnLine(qsizetype i) const;
    bool wouldJoinOutput() const;
    bool exponentSignFollows() const;
    bool inComment() const { return m_inBlock || m_inLine; }
    bool inLiteral() const { return m_inSingle || m_inDouble; }

    // writing
    void flush();
    void appendIndent(QString& to) const;
    void writeIndent();
    void writeKeyword(const QString& text);
    void newLine();
    void statementLineBreak();
    void clauseLine(const QString& keyword);
    void continuationLine();
    void commentLine(QString& to);
    void lower() { m_indent -= m_set.Indent; }
    void raise() { m_indent += m_set.Indent; }
    qsizetype skipLeadingBlanks(qsizetype i) const;
    void skipToLineEnd();
    qsizetype bracketEnd(qsizetype i);
    void breakDueLine();

    // steps
    bool step(QChar c);
    void insideComment(QChar c);
    bool outsideStatement(QChar c);
    void blockKeyword();
    void statementKeyword();
    void clauseHandling(QChar c);
    void listItem(QChar c);
    void breakingComma(bool setListLineStart);
    void setItem(QChar c);
    static bool continuesOperator(QStringView text, QChar c);
    void conditionItem(QChar c);
    void afterDelimiter(Stmt before);
    CopyResult copyComment(qsizetype i, const QString* keyword = nullptr);

    const TFormatOption m_set;
    QString m_s;            // working copy; single characters are overwritten in a few cases
    qsizetype m_n = 0;
    qsizetype m_p = 0;      // current position (0-based)
    bool m_endCompleted = false;   // the last character was replaced to complete the last word
    mutable qsizetype m_blankFrom = 0;   // [m_blankFrom, m_blankEnd): the last blank run read
    mutable qsizetype m_blankEnd = 0;
    QString m_word;
    qsizetype m_wordStart = 0;
    QString m_out;
    QString m_pending;      // the SET assignment or condition being collected
    qsizetype m_noBracketCloseBefore = 0;   // no "]" closes a bracket that opens before this
    qsizetype m_lineEndDue = -1;   // output end of a line that must end before more is written
    qsizetype m_keywordFieldEnd = -1;   // output end of a keyword field written outside a statement

    Stmt m_stmt = Stmt::None;
    Clause m_clause = Clause::None;
    int m_indent = 0;

    bool m_lineStart = true;
    bool m_indentWritten = false;
    bool m_inBlock = false;
    bool m_inLine = false;
    bool m_inSingle = false;
    bool m_inDouble = false;
    bool m_inParen = false;
    bool m_firstParen = false;
    bool m_betweenPending = false;
    bool m_joinOpen = false;
    bool m_beforeFirstBegin = true;
    bool m_inException = false;
    bool m_firstWhenPending = true;
    bool m_forSeen = false;
    bool m_whileSeen = false;
    bool m_cursorSeen = false;
    bool m_declareSeen = false;
};

} // namespace qvformat
