/*
 * Measures text in editor columns and works out file names, the palette's width and drop places
 * from plain values, with no state kept between calls. The column functions all step through a
 * line with charAt, so they agree on widths and never stop inside a surrogate pair. The drop
 * functions first compare the column with the line's whole width and leave columns within it to
 * ColToChar.
 */
#include "sqleditor/rmemo_model.h"

#include "core/qvsub_file.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Object types whose windows name the file after schema and object.
constexpr std::array kSchemaNamed{45, 46, 47, 51, 52, 57, 58, 60, 66};
// Users, roles and file groups have no schema.
constexpr std::array kPlainNamed{3, 68, 69};

// Columns of the character that starts at i, and how many UTF-16 units it takes.
struct CharCells {
    int width;
    int units;
};

CharCells charAt(QStringView text, qsizetype i, int tabWidth)
{
    const QChar c = text[i];
    if (c == u'\t')
        return {tabWidth, 1};
    if (c.unicode() < 0x80)
        return {1, 1};
    // A surrogate without its partner still counts as one unit, so the callers' loops move on
    // whatever the text holds.
    const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
    return {2, pair ? 2 : 1};
}

} // namespace

int StrByteLength(QStringView text, int tabWidth)
{
    int width = 0;
    for (qsizetype i = 0; i < text.size();) {
        const CharCells c = charAt(text, i, tabWidth);
        width += c.width;
        i += c.units;
    }
    return width;
}

int ColToChar(QStringView line, int col, int tabWidth)
{
    int width = 0;
    for (qsizetype i = 0; i < line.size();) {
        const CharCells c = charAt(line, i, tabWidth);
        // In "aあb" column 2 is the second half of あ: 1 + 2 > 2 returns index 1, the character
        // itself.
        if (width + c.width > col)
            return int(i);
        width += c.width;
        i += c.units;
    }
    return int(line.size());
}

QString MemoDefaultFileName(int objType, const QString& schema, const QString& name)
{
    const auto has = [objType](const auto& types) { return std::ranges::find(types, objType) != types.end(); };
    if (name.isEmpty())
        return u"Script.sql"_s;
    if (has(kSchemaNamed))
        return ValidFileName(schema.isEmpty() ? name + u".sql"_s : schema + u'.' + name + u".sql"_s);
    if (has(kPlainNamed))
        return ValidFileName(name + u".sql"_s);
    return u"Script.sql"_s;
}

QStringList MemoSaveFilters()
{
    return {u"SQLファイル(*.sql)"_s, u"テキストファイル(*.txt)"_s, u"すべてのファイル(*.*)"_s};
}

QString MemoSaveFileName(const QString& chosen, int filterIndex)
{
    if (IsKnownFileExt(chosen))
        return chosen;
    return chosen + (filterIndex == 1 ? u".txt"_s : u".sql"_s);
}

int PaletteShowWidth(int hiddenWidth, int frameWidth)
{
    return hiddenWidth < 100 || hiddenWidth > frameWidth ? 300 : hiddenWidth;
}

bool DropInSelection(const MemoSpan& s, int row, int pos)
{
    if (s.startRow == s.endRow)
        return row == s.startRow && s.startPos < pos && pos < s.endPos;
    // A selection over several rows covers its first row from startPos on, the rows between
    // entirely, and its last row up to endPos.
    return (row == s.startRow && pos > s.startPos) || (s.startRow < row && row < s.endRow) ||
           (row == s.endRow && pos < s.endPos);
}

int DropCharPos(QStringView line, int col, int tabWidth)
{
    const int width = StrByteLength(line, tabWidth);
    // For "abc" and column 5 this gives 3 + 5 - 3 = 5, two blanks past the end.
    if (col > width)
        return int(line.size()) + col - width;
    return ColToChar(line, col, tabWidth);
}

QString DropIntoLine(const QString& line, int col, const QString& text, int tabWidth)
{
    const int width = StrByteLength(line, tabWidth);
    // A column equal to the width needs no blanks: ColToChar then returns the length and the text
    // is appended.
    if (width < col)
        return line + QString(col - width, u' ') + text;
    QString out = line;
    out.insert(ColToChar(line, col, tabWidth), text);
    return out;
}
