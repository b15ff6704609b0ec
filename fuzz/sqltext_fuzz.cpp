// Feeds arbitrary text to the statement parser, the comment stripper and the identifier
// quoting: none may crash or read out of bounds, the parser raises nothing but its own
// error, and a name that gets brackets comes back as exactly one bracketed name. The
// stripper keeps every token but the comments (it trims lines, so blanks at line ends
// inside a literal or name may go) and stripping its result again changes no token.
#include "core/qvsub_format_lex.h"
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

namespace {

bool isRemark(const QString& line)
{
    const QString upper = TrimBlank(line).toUpper();
    const auto word = [&](QStringView w) {
        return upper == w || (upper.startsWith(w) && IsBlankChar(upper[w.size()]));
    };
    return upper.isEmpty() || word(u"REM") || word(u"REMARK");
}

// The tokens without comments; blanks next to a line break inside a token are left out,
// as the stripper trims every line.
QStringList tokensOf(const QString& text, bool& unclosedBracket)
{
    QStringList out;
    for (const qvformat::Token& t : qvformat::lexSql(text, false)) {
        if (t.kind == qvformat::Tok::LineComment || t.kind == qvformat::Tok::BlockComment)
            continue;
        QString s = text.mid(t.start, t.len);
        if (s == u"["_s)
            unclosedBracket = true;
        if (t.start + t.len == text.size())
            s = TrimBlank(s);   // an unclosed literal or name runs to the end of the last line
        if (s.contains(u'\n')) {
            QStringList parts = s.split(u'\n');
            for (QString& p : parts)
                p = TrimBlank(p);
            s = parts.join(u'\n');
        }
        out << s;
    }
    return out;
}

// Comments only go; the tokens and their order stay.
void checkStripper(const QString& text)
{
    QStringList lines = text.split(u'\n');
    // Remark lines at the ends are dropped whole, and a carriage return alone ends a line
    // comment for the lexer only: such texts test nothing here.
    if (lines.isEmpty() || isRemark(lines.front()) || isRemark(lines.back()))
        return;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] != u'\n')
            return;
    }
    bool unclosed = false;
    const QStringList before = tokensOf(text, unclosed);
    if (unclosed || (!text.isEmpty() && text.back() == u'\r'))
        return;
    StripSQLComments(lines, false);
    const QString once = lines.join(u'\n');
    if (tokensOf(once, unclosed) != before)
        __builtin_trap();
    StripSQLComments(lines, false);
    if (!lines.isEmpty() && tokensOf(lines.join(u'\n'), unclosed) != before)
        __builtin_trap();
}

} // namespace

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
    checkStripper(text);

    Option.UseLowerName = flags & 4;
    const QString bracketed = BracketName(text, flags & 8);
    if (bracketed != text && bracketed != u'[' + QString(text).replace(u"]"_s, u"]]"_s) + u']')
        __builtin_trap();
    const QString quoted = QuoteName(text);
    if (quoted != text && quoted != u'"' + QString(text).replace(u"\""_s, u"\"\""_s) + u'"')
        __builtin_trap();
    return 0;
}
