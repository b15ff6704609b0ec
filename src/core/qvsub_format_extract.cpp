#include "core/qvsub_format.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Whether the text begins "exec sp_executesql", case aside, with blanks, tabs and CR LF pairs
// allowed anywhere in it. Only the head is looked at: a capture list checks millions of long
// statements.
bool startsAsExecuteSql(const QString& source)
{
    static constexpr char16_t kWanted[] = u"EXECSP_EXECUTESQL";
    constexpr qsizetype kWantedSize = std::size(kWanted) - 1;
    qsizetype matched = 0;
    for (qsizetype i = 0; i < source.size() && matched < kWantedSize; ++i) {
        const QChar c = source[i];
        if (c == u' ' || c == QChar(0x3000) || c == u'\t')
            continue;
        if (c == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') {
            ++i;
            continue;
        }
        if (c.toUpper() != QChar(kWanted[matched]))
            return false;
        ++matched;
    }
    return matched == kWantedSize;
}

} // namespace

QString ExtractExecuteSQL(const QString& Source, bool CheckExec)
{
    if (CheckExec && !startsAsExecuteSql(Source))
        return Source;
    const qsizetype open = Source.indexOf(u'\'');
    if (open < 0)
        return Source;
    const qsizetype n = Source.size();
    qsizetype close = -1;
    for (qsizetype i = open + 1; i < n; ++i) {
        if (Source[i] != u'\'')
            continue;
        if (i + 1 < n && Source[i + 1] == u'\'') {
            ++i;
            if (i == n - 1)
                close = n;   // an escaped quote at the very end: the literal runs to the end
            continue;
        }
        close = i;
        break;
    }
    if (close < 0)
        return Source;
    return Source.mid(open + 1, close - open - 1).replace(u"''"_s, u"'"_s);
}
