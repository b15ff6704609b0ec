/*
 * Small string helpers for building SQL text and for trimming, matching and measuring text.
 * Several come in pairs where one form rests on the other: QuoteSQLString fills its buffer through
 * AppendSQLString, TrimBlank copies what TrimBlankView finds, and the one-argument
 * RemoveBlankLines passes ScriptOption.NullLine on. ToAnsi and FromAnsi share one codec, and
 * AnsiPosFrom counts bytes of that encoding, not characters.
 */
#include "core/qvsub_text.h"

#include "core/qvsub_options.h"
#include "platform/text/textcodec.h"

using namespace Qt::StringLiterals;

QString QuoteSQLString(QStringView s)
{
    QString out;
    out.reserve(s.size() + 2);
    AppendSQLString(out, s);
    return out;
}

void AppendSQLString(QString& out, QStringView s)
{
    out += u'\'';
    qsizetype from = 0;
    // Each pass copies up to and including a quote and then adds a second one, so it's comes out
    // as 'it''s'.
    for (qsizetype quote = s.indexOf(u'\''); quote >= 0; quote = s.indexOf(u'\'', from)) {
        out += s.sliced(from, quote + 1 - from);
        out += u'\'';
        from = quote + 1;
    }
    out += s.sliced(from);
    out += u'\'';
}

QString CopyRange(const QString& s, int first, int last)
{
    // Clamping lets callers overshoot either end: 2 to 9 of "abcde" becomes 2 to 5 and gives
    // "bcde".
    first = qMax(first, 1);
    last = qMin<qsizetype>(last, s.size());
    if (last < first)
        return {};
    return s.mid(first - 1, last - first + 1);
}

int AnsiPosFrom(QByteArrayView sub, QByteArrayView s, int start)
{
    if (start < 1 || s.size() < start || sub.isEmpty())
        return 0;
    // A miss is -1 from indexOf, which the + 1 turns into the 0 that means not found.
    return int(QByteArrayView(s).indexOf(sub, start - 1)) + 1;
}

QByteArray ToAnsi(QStringView s)
{
    return TextCodec::of(TextEncoding::Ansi).encode(s);
}

QString FromAnsi(QByteArrayView s)
{
    return TextCodec::of(TextEncoding::Ansi).decode(s);
}

QStringView TrimBlankView(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && IsBlankChar(s[from]))
        ++from;
    while (to > from && IsBlankChar(s[to - 1]))
        --to;
    return s.sliced(from, to - from);
}

QString TrimBlank(QStringView s)
{
    return TrimBlankView(s).toString();
}

bool MatchAny(QStringView s, const QStringList& values, bool partial)
{
    for (const QString& v : values) {
        if (partial ? (!v.isEmpty() && s.contains(v)) : s == v)
            return true;
    }
    return false;
}

QString RemoveCR(QString s)
{
    s.remove(u'\r');
    return s;
}

QString OneLine(QString s)
{
    // CR LF has to go first; the single replacements below would turn it into two blanks.
    s.replace(u"\r\n"_s, u" "_s);
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

int DisplayLength(QStringView s)
{
    int width = 0;
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        width += ((u >= 0x20 && u <= 0x7E) || (u >= 0xFF61 && u <= 0xFF9F)) ? 1 : 2;
    }
    return width;
}

void RemoveBlankLines(QStringList& lines)
{
    RemoveBlankLines(lines, ScriptOption.NullLine);
}

void RemoveBlankLines(QStringList& lines, bool nullLine)
{
    if (nullLine)
        lines.removeIf([](const QString& line) { return line.isEmpty(); });
}
