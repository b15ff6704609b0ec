#include "controls/qvmemo_assist_model.h"

#include "core/qvsub_text.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMinWidth = 200;
constexpr int kMinHeight = 100;
constexpr int kPushedHeight = 150;
constexpr int kRightGap = 30;     // kept free between the popup and the editor's right edge
constexpr int kBelowCaret = 40;   // from the caret row's top to the popup, besides the font
constexpr int kLongestWait = 10000;

// Delimiters that a dotted, bracketed name keeps inside itself.
bool isNamePunctuation(QChar c)
{
    return c == u'.' || c == u'[' || c == u']';
}

} // namespace

bool IsMemoDelimiter(QChar c)
{
    static const QString kDelimiters = u" ()%;.,+-<>{}[]\"'\r\n\t"_s;
    return kDelimiters.contains(c);
}

QString CodeAssistTokenOf(const QString& line, int caretIndex)
{
    const int c = caretIndex - 1;   // the character just before the caret
    if (c < 0 || c >= line.size())
        return {};
    const QChar cur = line[c];
    const QChar prev = c > 0 ? line[c - 1] : u' ';
    if (cur == u'.' && QString(prev).trimmed().isEmpty())
        return u"."_s;
    // A file name such as 'a.csv' in OPENROWSET text: the dot after it starts no name.
    if (cur == u'.' && (prev == u'\'' || prev == u'.' || prev == u'[') && line.contains(u"csv"_s, Qt::CaseInsensitive))
        return u"."_s;
    if (cur != u'.' && !cur.isNull() && IsMemoDelimiter(cur))
        return {};
    int start = c;
    while (start > 0 && !(IsMemoDelimiter(line[start - 1]) && !isNamePunctuation(line[start - 1])))
        --start;
    return line.mid(start, c - start + 1);
}

QString CodeAssistUpper(const QString& text)
{
    return text.toUpper();
}

std::vector<int> CodeAssistMatches(const QStringList& upperCaptions, const QString& buffer)
{
    const QString prefix = CodeAssistUpper(buffer.trimmed());
    std::vector<int> out;
    if (prefix.isEmpty()) {
        out.resize(size_t(upperCaptions.size()));
        for (int i = 0; i < int(out.size()); ++i)
            out[size_t(i)] = i;
        return out;
    }
    for (int i = 0; i < upperCaptions.size(); ++i) {
        if (upperCaptions[i].startsWith(prefix))
            out.push_back(i);
    }
    return out;
}

CodeAssistWord CodeAssistWordAround(const QString& line, int caretIndex)
{
    const int caret = std::clamp(caretIndex, 0, int(line.size()));
    int right = caret;
    while (right < line.size() && !(IsMemoDelimiter(line[right]) && line[right] != u']'))
        ++right;
    int left = caret;
    while (left > 0 && !(IsMemoDelimiter(line[left - 1]) && line[left - 1] != u'['))
        --left;
    return {caret - left, right - caret};
}

QString CodeAssistInsertText(const QString& caption, const QStringList& wordTable, bool useBQuote)
{
    if (!useBQuote || caption == u"*"_s || wordTable.contains(caption))
        return caption;
    if (caption.trimmed().startsWith(u'['))
        return caption;
    // Plain "[" + name + "]" would end the name at an inner "]".
    return BracketIdentifier(caption, {.always = true, .raw = true});
}

QRect CodeAssistPopupRect(QSize remembered, int x, int y, QPoint editorPos, int editorWidth, int fontSize)
{
    int width = std::max(remembered.width(), kMinWidth);
    int height = std::max(remembered.height(), kMinHeight);
    int left = x;
    const int top = editorPos.y() + y + fontSize + kBelowCaret;
    if (const int over = x + width - editorWidth + kRightGap; over > 0)
        height -= over;
    width = std::min(width, editorWidth);
    if (const int over = x + width - editorWidth + kRightGap; over > 0) {
        left -= over;
        height = kPushedHeight;
    }
    // Only a caret scrolled off to the left keeps the reduced height; never below the least.
    return {editorPos.x() + left, top, width, std::max(height, kMinHeight)};
}

int CodeAssistWaitTime(int delayTime)
{
    return std::clamp(delayTime, 0, kLongestWait);
}
