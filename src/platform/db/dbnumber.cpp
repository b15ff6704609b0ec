#include "platform/db/dbnumber.h"

#include "platform/db/dbtypes.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// SQL Server's decimals hold 38 digits at most.
constexpr int kMostDigits = 38;
constexpr int kMoneyScale = 4;

struct ExactType {
    QString name;        // "decimal", "numeric", "money", "smallmoney"
    int precision = 0;   // 0: not told
    int scale = 0;
    bool money = false;
};

ExactType exactTypeOf(const FieldDef& column)
{
    QString name = column.typeName.section(u' ', 0, 0).toLower();
    if (const qsizetype open = name.indexOf(u'('); open >= 0)
        name.truncate(open);
    static const QStringList known{u"decimal"_s, u"numeric"_s, u"money"_s, u"smallmoney"_s};
    if (!known.contains(name))
        name = column.type == FieldType::Currency ? u"money"_s : u"decimal"_s;
    ExactType t{name, 0, 0, name.endsWith(u"money"_s)};
    if (t.money) {
        t.scale = kMoneyScale;
    } else if (column.precision > 0) {
        t.precision = std::min(column.precision, kMostDigits);
        t.scale = std::clamp(column.scale, 0, t.precision);
    }
    return t;
}

QString typeText(const ExactType& t)
{
    return t.precision > 0 ? u"%1(%2,%3)"_s.arg(t.name).arg(t.precision).arg(t.scale) : t.name;
}

// A typed number taken apart: its sign, its significant digits and where the point stands
// among them (0: before the first; negative: that many zeros before them), and the zeros typed
// after its last fraction digit.
struct Digits {
    bool negative = false;
    QString digits;      // no zero first or last; empty for zero
    qint64 point = 0;
    int typedZeros = 0;

    [[nodiscard]] qint64 whole() const { return std::max<qint64>(point, 0); }
    [[nodiscard]] qint64 fraction() const { return std::max<qint64>(digits.size() - point, 0); }
};

std::optional<Digits> digitsOf(const QString& in)
{
    static const QRegularExpression number(u"^([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d+))?$"_s);
    const QRegularExpressionMatch m = number.match(in);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    Digits d;
    d.negative = m.captured(1) == u"-"_s;
    const QString fraction = m.captured(3);
    d.digits = m.captured(2) + fraction;
    d.point = m.capturedLength(2);
    if (m.capturedLength(4) > 0) {
        // An exponent past any digit count only moves the point out of every type's reach.
        const QString e = m.captured(4);
        bool ok = false;
        const qint64 shift = e.size() > 8 ? 0 : e.toLongLong(&ok);
        d.point += ok ? shift : (e.startsWith(u'-') ? -100000000 : 100000000);
    } else {
        for (qsizetype i = fraction.size() - 1; i >= 0 && fraction[i] == u'0'; --i)
            ++d.typedZeros;
    }
    qsizetype lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == u'0')
        ++lead;
    d.digits.remove(0, lead);
    d.point -= lead;
    while (d.digits.endsWith(u'0'))
        d.digits.chop(1);
    if (d.digits.isEmpty()) {
        d.negative = false;
        d.point = 0;
    }
    return d;
}

// The value in ten-thousandths (money's own unit) within the limit, or nothing past it.
bool moneyHolds(const Digits& d, quint64 most)
{
    if (d.whole() > 15 || d.fraction() > kMoneyScale)
        return false;
    QString units = d.point >= 0 ? d.digits : QString(-d.point, u'0') + d.digits;
    units += QString(kMoneyScale + std::max<qint64>(d.point, 0) - units.size(), u'0');
    return units.toULongLong() <= most + (d.negative ? 1 : 0);
}

QString plainText(const Digits& d, int fractionRoom)
{
    QString whole = d.point > 0 ? d.digits.left(d.point) : u"0"_s;
    if (d.point > d.digits.size())
        whole += QString(d.point - d.digits.size(), u'0');
    QString fraction = d.point < 0 ? QString(-d.point, u'0') + d.digits : d.digits.mid(d.point);
    // Zeros typed after the last digit stay as far as the column keeps them.
    fraction += QString(std::clamp<qsizetype>(fractionRoom - fraction.size(), 0, d.typedZeros), u'0');
    return (d.negative ? u"-"_s : QString()) + whole + (fraction.isEmpty() ? QString() : u'.' + fraction);
}

} // namespace

QString exactNumberTypeText(const FieldDef& column)
{
    return typeText(exactTypeOf(column));
}

TypedNumber typedExactNumber(const FieldDef& column, const QString& typed)
{
    const ExactType type = exactTypeOf(column);
    const QString in = typed.trimmed();
    TypedNumber out;
    const auto refuse = [&](TypedNumber::Fault fault, const QString& reason) {
        out.fault = fault;
        out.reason = reason;
        out.refusal = u"'%1' は %2 型の値として正しくありません。"_s.arg(in, typeText(type)) + reason;
        return out;
    };
    const std::optional<Digits> d = digitsOf(in);
    if (!d)
        return refuse(TypedNumber::Fault::NoNumber, QString());
    if (type.money || type.precision > 0) {
        if (d->fraction() > type.scale)
            return refuse(TypedNumber::Fault::Scale,
                          type.scale > 0 ? u"小数点以下は %1 桁までです。"_s.arg(type.scale)
                                         : u"%1 型は小数点以下の桁を持てません。"_s.arg(typeText(type)));
    }
    if (type.money) {
        const bool small = type.name == u"smallmoney"_s;
        if (!moneyHolds(*d, small ? quint64(std::numeric_limits<qint32>::max())
                                  : quint64(std::numeric_limits<qint64>::max())))
            return refuse(TypedNumber::Fault::Range,
                          small ? u"smallmoney 型の値は -214,748.3648 から 214,748.3647 までです。"_s
                                : u"money 型の値は -922,337,203,685,477.5808 から 922,337,203,685,477.5807 までです。"_s);
        return {plainText(*d, kMoneyScale), TypedNumber::Fault::None, QString(), QString()};
    }
    if (type.precision > 0) {
        const int whole = type.precision - type.scale;
        if (d->whole() > whole)
            return refuse(TypedNumber::Fault::Whole,
                          whole > 0 ? u"整数部は %1 桁までです。"_s.arg(whole)
                                    : u"%1 型が持てるのは 1 未満の値だけです。"_s.arg(typeText(type)));
        return {plainText(*d, type.scale), TypedNumber::Fault::None, QString(), QString()};
    }
    if (d->whole() + d->fraction() > kMostDigits)
        return refuse(TypedNumber::Fault::Range, u"%1 型は %2 桁までです。"_s.arg(typeText(type)).arg(kMostDigits));
    return {plainText(*d, kMostDigits - int(std::max<qint64>(d->whole(), 1))), TypedNumber::Fault::None, QString(),
            QString()};
}
