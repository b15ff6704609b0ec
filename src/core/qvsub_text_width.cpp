// Full-width and half-width conversion of Japanese text from our own tables, so the result
// does not depend on the locale the program runs under.
#include "core/qvsub_text.h"

#include <array>

namespace {

constexpr char16_t kHalfFirst = 0xFF61;   // "｡"
constexpr char16_t kHalfLast = 0xFF9F;    // "ﾟ"
constexpr char16_t kHalfVoiced = 0xFF9E;  // "ﾞ"
constexpr char16_t kHalfSemiVoiced = 0xFF9F;

// Full-width forms of U+FF61..U+FF9F, in that order.
constexpr std::array<char16_t, kHalfLast - kHalfFirst + 1> kFullOfHalf{
    0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9,
    0x30E3, 0x30E5, 0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB,
    0x30AD, 0x30AF, 0x30B1, 0x30B3, 0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1,
    0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC, 0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5,
    0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4, 0x30E6, 0x30E8, 0x30E9,
    0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};

// Signs that have both forms outside the ASCII block.
constexpr std::array<std::pair<char16_t, char16_t>, 7> kSigns{{
    {0x00A2, 0xFFE0}, {0x00A3, 0xFFE1}, {0x00AC, 0xFFE2}, {0x00AF, 0xFFE3},
    {0x00A6, 0xFFE4}, {0x00A5, 0xFFE5}, {0x20A9, 0xFFE6},
}};

char16_t otherWidthSign(char16_t c, bool toFull)
{
    for (const auto& [half, full] : kSigns) {
        if ((toFull ? half : full) == c)
            return toFull ? full : half;
    }
    return c;
}

// The full-width kana a half-width kana becomes with "ﾞ" (voiced) or "ﾟ" (semi-voiced);
// 0 when the pair does not combine.
char16_t combined(char16_t half, char16_t mark)
{
    const char16_t base = kFullOfHalf[half - kHalfFirst];
    const bool haToHo = half >= 0xFF8A && half <= 0xFF8E;
    if (mark == kHalfSemiVoiced)
        return haToHo ? char16_t(base + 2) : 0;
    if ((half >= 0xFF76 && half <= 0xFF84) || haToHo)
        return char16_t(base + 1);
    switch (half) {
    case 0xFF73: return 0x30F4;   // ｳﾞ -> ヴ
    case 0xFF9C: return 0x30F7;   // ﾜﾞ -> ヷ
    case 0xFF66: return 0x30FA;   // ｦﾞ -> ヺ
    default: return 0;
    }
}

// Half-width form (one or two units) of U+3000..U+30FF, built from the table above.
struct HalfOfFull {
    std::array<std::array<char16_t, 2>, 0x100> units{};
    HalfOfFull()
    {
        for (char16_t h = kHalfFirst; h <= kHalfLast; ++h) {
            units[kFullOfHalf[h - kHalfFirst] - 0x3000] = {h, 0};
            for (const char16_t mark : {kHalfVoiced, kHalfSemiVoiced}) {
                if (const char16_t full = combined(h, mark))
                    units[full - 0x3000] = {h, mark};
            }
        }
        units[0x3099 - 0x3000] = {kHalfVoiced, 0};       // combining marks
        units[0x309A - 0x3000] = {kHalfSemiVoiced, 0};
    }
};

} // namespace

QString ToFullWidth(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c == u' ') {
            out += QChar(0x3000);
        } else if (c > 0x20 && c < 0x7F) {
            out += QChar(char16_t(c + 0xFEE0));
        } else if (c >= kHalfFirst && c <= kHalfLast) {
            const char16_t next = i + 1 < s.size() ? s[i + 1].unicode() : 0;
            const char16_t voiced = (next == kHalfVoiced || next == kHalfSemiVoiced) ? combined(c, next) : 0;
            out += QChar(voiced ? voiced : kFullOfHalf[c - kHalfFirst]);
            if (voiced)
                ++i;
        } else {
            out += QChar(otherWidthSign(c, true));
        }
    }
    return out;
}

QString ToHalfWidth(QStringView s)
{
    static const HalfOfFull table;
    QString out;
    out.reserve(s.size() + s.size() / 8);
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c == 0x3000) {
            out += u' ';
        } else if (c > 0xFF00 && c < 0xFF5F) {
            out += QChar(char16_t(c - 0xFEE0));
        } else if (c > 0x3000 && c <= 0x30FF && table.units[c - 0x3000][0]) {
            const auto& half = table.units[c - 0x3000];
            out += QChar(half[0]);
            if (half[1])
                out += QChar(half[1]);
        } else {
            out += QChar(otherWidthSign(c, false));
        }
    }
    return out;
}
