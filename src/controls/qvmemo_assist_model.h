#pragma once
// The code-assist popup's decisions that need no widget: the name before the caret, which
// candidates a typed prefix lets through, the word an accepted name replaces, the text
// inserted for it and where the popup goes.
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// The SQL word delimiters: space ( ) % ; . , + - < > { } [ ] " ' CR LF TAB. Every other
// character, whatever its script, belongs to a word.
[[nodiscard]] bool IsMemoDelimiter(QChar c);

// The text before caretIndex (characters) of line that code assist completes: "." after a
// blank or at the line's start, "." after a quote, "." or "[" on a line mentioning "csv",
// "" when the character before the caret is a delimiter other than "." (or there is none),
// else the name back to the nearest delimiter that is not ".", "[" or "]", so a dotted and
// bracketed name typed so far is one token.
[[nodiscard]] QString CodeAssistTokenOf(const QString& line, int caretIndex);

// Candidates by upper-cased caption: the indexes of those starting with the trimmed and
// upper-cased buffer (all for a blank buffer), in order.
[[nodiscard]] std::vector<int> CodeAssistMatches(const QStringList& upperCaptions, const QString& buffer);
// The form the captions and the buffer are compared in.
[[nodiscard]] QString CodeAssistUpper(const QString& text);

// The characters of the word around caretIndex that an accepted name replaces: to the left
// back to a delimiter other than "[", to the right up to a delimiter other than "]".
struct CodeAssistWord {
    int left = 0;
    int right = 0;
    bool operator==(const CodeAssistWord&) const = default;
};
[[nodiscard]] CodeAssistWord CodeAssistWordAround(const QString& line, int caretIndex);

// What accepting caption inserts: a word of wordTable (exact case) and every name when
// useBQuote is off as it stands, a name already starting with "[" too; any other in square
// brackets, an inner "]" doubled. "*", the whole-row entry of a column list, is never a
// name and stays bare.
[[nodiscard]] QString CodeAssistInsertText(const QString& caption, const QStringList& wordTable, bool useBQuote);

// Where the popup goes in its parent: x, y the caret in the editor's pixels; editorPos the
// editor's top left in the popup's parent; remembered the size kept from the last popup.
// At least 200 x 100, below the caret's row, narrowed to the editor and pushed left (then
// 150 high) when it would pass the editor's right edge.
[[nodiscard]] QRect CodeAssistPopupRect(QSize remembered, int x, int y, QPoint editorPos, int editorWidth,
                                        int fontSize);

// The longest wait before a request after "." (milliseconds): the option's delay, at most
// ten seconds.
[[nodiscard]] int CodeAssistWaitTime(int delayTime);
