#pragma once
// The formatter's reading of T-SQL text into tokens: the units whose text the formatter
// never changes (only the blanks between them and the case of words).
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

namespace qvformat {

enum class Tok : std::uint8_t {
    Word,           // names, keywords, numbers, variables; dotted and bracketed parts joined
    Literal,        // '...' or N'...', doubled quotes inside
    QuotedName,     // "..."
    LineComment,    // -- up to the line end, which it does not hold
    BlockComment,   // /* ... */, nested
    Punct,          // operators and punctuation, two-character operators as one
    GoLine,         // a whole batch separator line, its line end excluded
};

struct Token {
    qsizetype start = 0;
    qsizetype len = 0;
    Tok kind = Tok::Word;
    bool blank = false;        // blanks stand between this token and the one before
    std::uint8_t lines = 0;    // line breaks among them (at most 255 counted)
};

// With batchLines false, "go" lines are read as ordinary tokens (for text that is one batch).
[[nodiscard]] std::vector<Token> lexSql(QStringView s, bool batchLines = true);

[[nodiscard]] bool isWordChar(QChar c);

} // namespace qvformat
