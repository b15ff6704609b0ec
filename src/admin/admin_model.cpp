/*
 * Converts page counts, byte counts and cell texts into display text, and builds server paths and
 * name literals. Page counts stay in integer arithmetic, while cell texts pass through CellNumber
 * and NumberText as doubles. No function keeps state between calls.
 */
#include "admin/admin_model.h"

#include "core/qvsub_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

NumberTextError::NumberTextError(const QString& text)
    : std::runtime_error(u"'%1' は有効な数値ではありません。"_s.arg(text).toStdString())
{
}

QString PagesToMBText(qint64 pages)
{
    // pages ÷ 128: the fraction is a multiple of 1/128 = 0.0078125, so seven decimals
    // are exact and no binary rounding enters.
    const bool negative = pages < 0;
    // Subtracting in unsigned arithmetic keeps the smallest qint64 valid, which plain negation
    // would overflow.
    const quint64 n = negative ? quint64(0) - quint64(pages) : quint64(pages);
    QString text = QString::number(n / 128);
    if (const quint64 rest = n % 128; rest != 0) {
        // 78125 is 10,000,000 / 128. For 192 pages rest is 64, giving 5000000, trimmed to "1.5";
        // for 129 the padding keeps the zeros of "1.0078125".
        QString fraction = QString::number(rest * 78125).rightJustified(7, u'0');
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        text += u'.' + fraction;
    }
    return negative ? u'-' + text : text;
}

double CellNumber(const QString& text, NumberRead mode)
{
    QLocale c = QLocale::c();
    // With separators rejected, "1,024" is no number: Strict throws, the other mode reads 0.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text.trimmed(), &ok);
    if (ok && std::isfinite(value))
        return value;
    if (mode == NumberRead::Strict)
        throw NumberTextError(text);
    return 0;
}

QString NumberText(double value)
{
    if (value == 0)
        return u"0"_s;   // never "-0"
    // Fifteen significant digits hide binary noise; from 1e15 on the text turns to exponent form.
    return QString::number(value, 'g', 15);
}

QString MBCellToKBText(const QString& cell, NumberRead mode)
{
    return NumberText(CellNumber(cell, mode) * 1024);
}

namespace {

// n ÷ d rounded half to even, for n >= 0 and d > 0.
quint64 divideHalfEven(quint64 n, quint64 d)
{
    const quint64 q = n / d;
    const quint64 twice = (n % d) * 2;
    // Ties go to the even neighbour: 400 / 32 = 12.5 gives 12, 1200 / 32 = 37.5 gives 38.
    return twice > d || (twice == d && (q & 1)) ? q + 1 : q;
}

} // namespace

QString PagesToRoundedMBText(qint64 pages, int decimals)
{
    // Hundredths of a megabyte: pages × 100 ÷ 128 = pages × 25 ÷ 32.
    const quint64 hundredths = divideHalfEven(quint64(std::max<qint64>(pages, 0)) * 25, 32);
    // Without decimals the hundredths are rounded again, half up: 64 pages are 50 hundredths and
    // read "1".
    if (decimals <= 0)
        return QString::number((hundredths + 50) / 100);
    return QString::number(hundredths / 100) + u'.' + QString::number(hundredths % 100).rightJustified(2, u'0');
}

qint64 UsedPerMille(qint64 used, qint64 total)
{
    if (total <= 0 || used <= 0)
        return 0;
    return qint64(divideHalfEven(quint64(used) * 1000, quint64(total)));
}

QString SizeUnitText(double bytes, SizeUnit unit, const QLocale& locale)
{
    // Grouped whatever the locale's own options say (the C locale omits the separator).
    QLocale grouped = locale;
    grouped.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text;
    switch (unit) {
    case SizeUnit::MB:
        text = grouped.toString(bytes / 1048576, 'f', 1);
        break;
    case SizeUnit::KB:
        text = grouped.toString(bytes / 1024, 'f', 1);
        break;
    case SizeUnit::B:
        text = grouped.toString(bytes, 'f', 0);
        break;
    }
    // Pads to nine characters; longer text is not cut.
    return text.rightJustified(9, u' ');
}

SizeUnit SizeUnitOf(const QString& text)
{
    if (text == u"KB"_s)
        return SizeUnit::KB;
    if (text == u"B"_s)
        return SizeUnit::B;
    // Unknown or empty text, and lower case too, falls back to MB.
    return SizeUnit::MB;
}

QString NameLiteral(const QString& name)
{
    return u'N' + QuoteSQLString(name);
}

QChar ServerPathSeparator(const QString& reported)
{
    // One backslash decides for the backslash, as does a path with no separator.
    return reported.contains(u'/') && !reported.contains(u'\\') ? u'/' : u'\\';
}

QString JoinServerPath(const QString& folder, const QString& name)
{
    // An empty folder yields the bare name, not a path from the root.
    if (folder.isEmpty() || folder.endsWith(u'\\') || folder.endsWith(u'/'))
        return folder + name;
    return folder + ServerPathSeparator(folder) + name;
}

QString ServerDataFolder(const QString& rootDir)
{
    return JoinServerPath(rootDir, ServerPathSeparator(rootDir) == u'/' ? u"data"_s : u"DATA"_s);
}
