#pragma once
// Finding a text in the editor's buffer (UTF-8 bytes, as the editor keeps it), with the
// search options the search and replace dialogs hand over as a 16-bit word.
#include <QString>
#include <QtGlobal>

#include <string_view>

using TSearchOptions = quint16;
inline constexpr TSearchOptions sfrDown = 1;
inline constexpr TSearchOptions sfrMatchCase = 2;
inline constexpr TSearchOptions sfrWholeWord = 4;
inline constexpr TSearchOptions sfrReplace = 16;
inline constexpr TSearchOptions sfrReplaceAll = 32;
inline constexpr TSearchOptions sfrReplaceConfirm = 64;
inline constexpr TSearchOptions sfrIncludeCRLF = 128;    // line breaks in the text are skipped
inline constexpr TSearchOptions sfrIncludeSpace = 256;   // blanks in the text are skipped

// A match as byte offsets into the searched text; start -1 when nothing was found.
struct TextMatch {
    qsizetype start = -1;
    qsizetype length = 0;
    [[nodiscard]] bool found() const { return start >= 0; }
    bool operator==(const TextMatch&) const = default;
};

// The first match starting at or after the byte offset from (sfrDown), or the last one
// ending at or before it. The text is UTF-8; from lies on a character boundary. Without
// sfrMatchCase letters compare case-folded; with sfrWholeWord the match may neither start
// nor end inside a word (letters, digits, "_"). With sfrIncludeCRLF / sfrIncludeSpace, line
// breaks / blanks of the text between the value's characters are passed over, and the
// value's own are ignored. An empty value matches nothing.
[[nodiscard]] TextMatch FindText(std::string_view text, qsizetype from, const QString& value,
                                 TSearchOptions options);
