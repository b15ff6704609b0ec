// Feeds arbitrary text to the formatter and the sp_executesql extraction under every
// layout setting: neither may crash or read out of bounds, the formatted text holds the
// same tokens (words compared without case where the settings change it, batch separator
// lines whole), and formatting it again changes nothing.
#include "core/qvsub_format.h"
#include "core/qvsub_format_lex.h"

#include <cstddef>
#include <cstdint>

// The formatter's option record lives with the other option records, which this target does
// not build; the calls below pass their settings explicitly.
TFormatOption FormatOption;

namespace {

// The first byte chooses the settings; the rest is UTF-16 text (odd bytes are dropped),
// so that any character, surrogate halves included, can reach the scanner.
TFormatOption settingsOf(std::uint8_t b)
{
    TFormatOption o;
    o.ItemReturn = b & 1;
    o.ReservePos = (b >> 1) & 1;
    o.CommaPos = (b >> 2) & 1;
    o.AndPos = (b >> 3) & 1;
    o.ReserveTrans = (b >> 4) % 3;
    o.ItemTrans = (b >> 6) % 3;
    o.Indent = (b & 0x80) ? 2 : 4;
    return o;
}

bool sameTokens(const QString& a, const QString& b, bool caseChanges)
{
    const std::vector<qvformat::Token> x = qvformat::lexSql(a);
    const std::vector<qvformat::Token> y = qvformat::lexSql(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i) {
        if (x[i].kind != y[i].kind)
            return false;
        const QStringView s = QStringView(a).mid(x[i].start, x[i].len);
        const QStringView t = QStringView(b).mid(y[i].start, y[i].len);
        const bool cased = caseChanges && (x[i].kind == qvformat::Tok::Word || x[i].kind == qvformat::Tok::Literal);
        if (s.compare(t, cased ? Qt::CaseInsensitive : Qt::CaseSensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const TFormatOption option = settingsOf(data[0]);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 1),
                                            qsizetype((size - 1) / 2));
    const QString formatted = FormatSQL(text, option);
    if (!sameTokens(text, formatted, option.ReserveTrans != 2 || option.ItemTrans != 2))
        __builtin_trap();   // a token was lost, split, joined or changed
    if (FormatSQL(formatted, option) != formatted)
        __builtin_trap();   // a second formatting changed the first one's result
    (void)ExtractExecuteSQL(text, true);
    (void)ExtractExecuteSQL(text, false);
    return 0;
}
