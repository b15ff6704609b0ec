// Feeds arbitrary text to the statement parser, the comment stripper and the identifier
// quoting: none may crash or read out of bounds, the parser raises nothing but its own
// error, and a name that gets brackets comes back as exactly one bracketed name.
#include "core/qvsub_options.h"
#include "core/qvsub_parser.h"
#include "core/qvsub_text.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

// The option records live with the option loader, which this target does not build; the
// quoting reads UseLowerName from here.
TqvOption Option;
TScriptOption ScriptOption;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t flags = data[0];
    // The rest is UTF-16 text (an odd last byte is dropped), so that any character,
    // surrogate halves included, reaches the scanners.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 1), qsizetype((size - 1) / 2));

    TqvParseList items, tables, orderBy;
    QStringList where, groupBy, having;
    QString viewName;
    try {
        (void)ParseSQL(text, items, tables, orderBy, where, groupBy, having, (flags & 1) ? QString() : u"E"_s,
                       viewName);
    } catch (const ESQLParseError&) {
    }

    QStringList lines = text.split(u'\n');
    StripSQLComments(lines, flags & 2);

    Option.UseLowerName = flags & 4;
    const QString bracketed = BracketName(text, flags & 8);
    if (bracketed != text && bracketed != u'[' + QString(text).replace(u"]"_s, u"]]"_s) + u']')
        __builtin_trap();
    const QString quoted = QuoteName(text);
    if (quoted != text && quoted != u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"')
        __builtin_trap();
    return 0;
}
