#include "platform/workbook/xlsxcell.h"

#include "platform/workbook/workbookerror.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QString columnName(int column)
{
    QString name;
    while (column > 0) {
        const int digit = (column - 1) % 26;
        name.prepend(QChar(u'A' + digit));
        column = (column - 1) / 26;
    }
    return name;
}

QString cellName(int row, int column)
{
    return columnName(column) + QString::number(row);
}

namespace {

bool parseCell(QStringView ref, int* row, int* column)
{
    int i = 0;
    int col = 0;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        col = col * 26 + (ref[i].toUpper().unicode() - u'A' + 1);
        if (col > kMaxColumns)
            return false;
        ++i;
    }
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || col == 0 || r < 1 || r > kMaxRows)
        return false;
    *row = r;
    *column = col;
    return true;
}

}   // namespace

CellRect parseRange(QStringView ref, bool* ok)
{
    CellRect r;
    const qsizetype colon = ref.indexOf(u':');
    const QStringView first = colon < 0 ? ref : ref.left(colon);
    *ok = parseCell(first, &r.top, &r.left);
    r.bottom = r.top;
    r.right = r.left;
    if (*ok && colon >= 0)
        *ok = parseCell(ref.mid(colon + 1), &r.bottom, &r.right);
    return r;
}

QString rangeName(const CellRect& r)
{
    const QString first = cellName(r.top, r.left);
    if (r.top == r.bottom && r.left == r.right)
        return first;
    return first + u':' + cellName(r.bottom, r.right);
}

void checkCell(int row, int column)
{
    if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns)
        throw WorkbookError(WorkbookError::Kind::CellRange,
                            u"セルの位置 (行 %1, 列 %2) がシートの範囲 (1 ～ %3 行, 1 ～ %4 列) を超えています。"_s
                                .arg(QString::number(row), QString::number(column),
                                     QString::number(kMaxRows), QString::number(kMaxColumns)));
}

QString cutCellText(const QString& text)
{
    if (text.size() <= kMaxCellText)
        return text;
    const QString marker = QString::fromUtf16(kCutMarker);
    qsizetype keep = kMaxCellText - marker.size();
    if (text.at(keep - 1).isHighSurrogate())
        --keep;
    return text.left(keep) + marker;
}

namespace {

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_x0041_" at i would be read back as "A": such text keeps its underscore escaped.
bool looksEscaped(const QString& s, qsizetype i)
{
    if (i + 7 > s.size() || s[i + 1] != u'x' || s[i + 6] != u'_')
        return false;
    return isHex(s[i + 2]) && isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]);
}

void appendEscape(QByteArray& out, char16_t c)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(c >> shift) & 0xF];
    out += '_';
}

}   // namespace

QByteArray cellTextXml(const QString& input)
{
    const QString text = cutCellText(input);
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return c >= 0x20 && c != u'&' && c != u'<' && c != u'>' && c != u'_' && c < 0xD800;
    });
    if (plain)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size() + 16);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case u'&': out += "&amp;"; continue;
            case u'<': out += "&lt;"; continue;
            case u'>': out += "&gt;"; continue;
            case u'\t': case u'\n': out += char(c); continue;
            case u'_':
                if (looksEscaped(text, i))
                    appendEscape(out, c);
                else
                    out += '_';
                continue;
            default:
                if (c < 0x20)
                    appendEscape(out, c);
                else
                    out += char(c);
                continue;
            }
        }
        if (c == 0xFFFE || c == 0xFFFF) {
            appendEscape(out, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            out += QStringView(text).mid(i, 2).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(c)) {
            appendEscape(out, c);
        } else {
            const QChar one(c);
            out += QStringView(&one, 1).toUtf8();
        }
    }
    return out;
}
