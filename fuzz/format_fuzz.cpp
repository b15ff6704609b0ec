// Feeds arbitrary text to the formatter and the sp_executesql extraction under every
// layout setting: neither may crash, read out of bounds or drop literal text.
#include "core/qvsub_format.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const TFormatOption option = settingsOf(data[0]);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 1),
                                            qsizetype((size - 1) / 2));
    const QString formatted = FormatSQL(text, option);
    if (!text.trimmed().isEmpty() && formatted.isEmpty())
        __builtin_trap();   // something was lost: non-blank text never formats to nothing
    (void)FormatSQL(formatted, option);
    (void)ExtractExecuteSQL(text, true);
    (void)ExtractExecuteSQL(text, false);
    return 0;
}
