#pragma once
// The SQL colouring of the editor: "--" line comments, "/*" "*/" blocks, quoted strings,
// numbers, symbols and the reserved words of a list. Only what is shown or changed is
// styled: the state a line starts in (inside a block comment or a string) is kept per line,
// and a jump far ahead only runs a quick state scan over the lines it passes.
#include <Qsci/qscilexercustom.h>

#include <QByteArray>
#include <QSet>
#include <QStringList>

#include <array>
#include <string_view>
#include <vector>

class TqvMemoLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    enum Style { stDefault, stComment, stStr, stSymbol, stInt, stReserve, stBracket, kStyleCount };
    // What a line starts in, with a flag for lines that are styled. Only the lines before
    // the editor's styled end are valid: every edit moves that end back to the edit, so the
    // entries after it (which an inserted or deleted line would shift) are never read.
    enum LineState { lsNormal = 0, lsBlock = 1, lsQuote = 2, lsDoubleQuote = 3 };
    static constexpr int kStyledFlag = 0x100;

    explicit TqvMemoLexer(QObject* parent = nullptr);

    const char* language() const override { return "SQL"; }
    QString description(int style) const override;
    void styleText(int start, int end) override;

    // Sorted or not; compared without regard to case. A list whose first entry holds
    // "QVLTS" tests the extended text of each word (see extendedToken) after that marker.
    void setReserveWords(const QStringList& words);
    [[nodiscard]] bool extendedTokens() const { return m_extended; }
    void setRules(const QString& lineComment, QChar quotation, QChar doubleQuotation, const QString& blockOpen,
                  const QString& blockClose);

    // Before a paint: lines on screen that a far jump passed over without styling are
    // handed back to the editor's styling.
    void restyleShownGaps();

    // The word of a line followed by what the extended rule takes: the characters back to
    // the nearest space before it, the word, then "(", ")", "-", digits 1 to 9 and ASCII
    // letters (a single space too when one of those follows it), up to the end of the row.
    [[nodiscard]] static QByteArray extendedToken(std::string_view line, qsizetype wordStart, qsizetype wordEnd);

    // Scans one line (its bytes, line end included) from the state it starts in, reporting
    // each run of one style; returns the state the next line starts in.
    template <class Emit>
    int scanLine(std::string_view line, int state, Emit&& out) const;

private:
    // The state the next line starts in, for a line only passed over.
    int endState(std::string_view line, int state) const;
    bool isReserved(std::string_view line, qsizetype start, qsizetype end) const;
    void scanStates(int fromLine, int toLine, int state);
    int styleLines(int fromLine, int toLine, int state);
    int entryState(int line) const;
    void setLineState(int line, int state);

    std::vector<quint16> m_lineStates;
    QSet<QByteArray> m_words;   // case-folded UTF-8
    bool m_extended = false;
    QByteArray m_lineComment = "--";
    char m_quote = '\'';
    char m_doubleQuote = '\'';
    QByteArray m_blockOpen = "/*";
    QByteArray m_blockClose = "*/";
    // The first bytes of the comment, block and quote marks; m_quickPass when none of them
    // can occur inside a word, a number or a run of blanks (see endState).
    std::array<bool, 256> m_markStarts{};
    bool m_quickPass = false;
};
