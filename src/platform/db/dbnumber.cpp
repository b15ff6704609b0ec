#include "platform/db/dbnumber.h"

#include "platform/db/dbhalfwidth.h"
#include "platform/db/dbtypes.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>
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

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The character of the typed text at i as typed, a pair of surrogates as one.
QString typedCharAt(const QString& typed, qsizetype i)
{
    return typed.mid(i, typed[i].isHighSurrogate() && i + 1 < typed.size() ? 2 : 1);
}

QString commaReason()
{
    return u"桁区切りのカンマは、小数点より前に 3 桁ごとにだけ置けます。"_s;
}

// Typed text (trimmed) as the ASCII text of its number ("-1234.5e3"): full-width forms as their
// ASCII ones and grouping commas dropped; or the sentence that names what makes it no number.
// Commas group only when they stand every three digits of the whole part, from a first group of
// one to three digits that starts with no zero: "1,23" or "1,234,5" is a mistyped number, and
// "0,5" a decimal comma, which read as grouping would be another value.
struct NumberText {
    QString ascii;
    QString reason;
};

NumberText numberText(const QString& typed)
{
    const QString s = halfWidth(typed);
    qsizetype i = 0;
    const auto digitsFrom = [&](bool commas) {
        const qsizetype from = i;
        while (i < s.size() && (isAsciiDigit(s[i]) || (commas && s[i] == u',')))
            ++i;
        return s.mid(from, i - from);
    };
    QString sign;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
        sign = s[i++];
    const QString whole = digitsFrom(true);
    QString fraction;
    const bool point = i < s.size() && s[i] == u'.';
    if (point) {
        ++i;
        fraction = digitsFrom(false);
    }
    QString exponent;
    qsizetype e = -1;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E') && (!whole.isEmpty() || !fraction.isEmpty())) {
        e = i++;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            exponent = s[i++];
        exponent += digitsFrom(false);
    }
    if (i < s.size()) {
        const QChar c = s[i];
        if (c == u',')
            return {{}, commaReason()};
        if (c == u'+' || c == u'-')
            return {{}, u"符号 '%1' は数値の先頭にだけ置けます。"_s.arg(typedCharAt(typed, i))};
        if (c == u'.')
            return {{}, e >= 0 ? u"指数 ('%1' のあと) に小数点は置けません。"_s.arg(typed[e]) : u"小数点は 1 つまでです。"_s};
        return {{}, u"'%1' は数字ではありません。"_s.arg(typedCharAt(typed, i))};
    }
    QString plainWhole = whole;
    plainWhole.remove(u',');
    if (plainWhole.isEmpty() && fraction.isEmpty())
        return {{}, u"数字がありません。"_s};
    if (e >= 0 && (exponent.isEmpty() || !isAsciiDigit(exponent.back())))
        return {{}, u"指数 '%1' のあとに数字がありません。"_s.arg(typed[e])};
    if (whole.contains(u',')) {
        static const QRegularExpression grouped(u"^[1-9]\\d{0,2}(?:,\\d{3})+$"_s);
        if (!grouped.match(whole).hasMatch())
            return {{}, commaReason()};
    }
    return {sign + plainWhole + (point ? u'.' + fraction : QString()) + (e >= 0 ? u'e' + exponent : QString()), {}};
}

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

// The type as a refusal names it: the column's own name where it is one of `names`, else the
// name of its kind.
QString typeNameOf(const FieldDef& column, const QStringList& names, const QString& ofKind)
{
    const QString name = column.typeName.section(u' ', 0, 0).toLower();
    return names.contains(name) ? name : ofKind;
}

TypedNumber refused(const QString& in, const QString& type, TypedNumber::Fault fault, const QString& reason)
{
    return {QString(), fault, reason, u"'%1' は %2 型の値として正しくありません。"_s.arg(in, type) + reason};
}

TypedNumber wholeNumber(const FieldDef& column, const QString& in)
{
    struct Range {
        FieldType kind;
        const char16_t* name;
        qint64 low;
        qint64 high;
        const char16_t* words;
    };
    static const Range ranges[] = {
        {FieldType::Byte, u"tinyint", 0, 255, u"0 から 255"},
        {FieldType::SmallInt, u"smallint", -32768, 32767, u"-32,768 から 32,767"},
        {FieldType::Integer, u"int", INT32_MIN, INT32_MAX, u"-2,147,483,648 から 2,147,483,647"},
        {FieldType::LargeInt, u"bigint", INT64_MIN, INT64_MAX,
         u"-9,223,372,036,854,775,808 から 9,223,372,036,854,775,807"},
    };
    const Range* kind = &ranges[3];
    for (const Range& r : ranges)
        if (r.kind == column.type)
            kind = &r;
    const QString type = typeNameOf(column, {u"tinyint"_s, u"smallint"_s, u"int"_s, u"bigint"_s}, QString::fromUtf16(kind->name));
    const Range& range = *std::find_if(std::begin(ranges), std::end(ranges),
                                       [&](const Range& r) { return QStringView(r.name) == type; });
    const NumberText text = numberText(in);
    const std::optional<Digits> d = digitsOf(text.ascii);
    if (!d)
        return refused(in, type, TypedNumber::Fault::NoNumber, text.reason);
    if (d->fraction() > 0)
        return refused(in, type, TypedNumber::Fault::Scale, u"%1 型は小数点以下の桁を持てません。"_s.arg(type));
    bool ok = d->whole() <= 19;
    const qint64 v = ok ? plainText(*d, 0).toLongLong(&ok) : 0;
    if (!ok || v < range.low || v > range.high)
        return refused(in, type, TypedNumber::Fault::Range,
                       u"%1 型の値は %2 までです。"_s.arg(type, QString::fromUtf16(range.words)));
    return {QString::number(v), TypedNumber::Fault::None, QString(), QString()};
}

// A float or real is the nearest value its type holds, as the server reads the text; refused
// only past its largest value, or where the nearest would be zero for a number that is none.
TypedNumber approximateNumber(const FieldDef& column, const QString& in)
{
    const QString type = typeNameOf(column, {u"float"_s, u"real"_s},
                                    column.type == FieldType::Single ? u"real"_s : u"float"_s);
    const bool real = type == u"real"_s;
    const NumberText text = numberText(in);
    const std::optional<Digits> d = digitsOf(text.ascii);
    if (!d)
        return refused(in, type, TypedNumber::Fault::NoNumber, text.reason);
    const double v = text.ascii.toDouble();
    // A double past a real's largest value by less than half its last step still reads as it.
    constexpr double kRealEnd = double(std::numeric_limits<float>::max()) + 0x1p103;
    if (!std::isfinite(v) || (real && std::fabs(v) >= kRealEnd))
        return refused(in, type, TypedNumber::Fault::Range,
                       real ? u"real 型の値は -3.4028235E+38 から 3.4028235E+38 までです。"_s
                            : u"float 型の値は -1.7976931348623157E+308 から 1.7976931348623157E+308 までです。"_s);
    if (!d->digits.isEmpty() && (real ? float(v) == 0.0F : v == 0.0))
        return refused(in, type, TypedNumber::Fault::Range,
                       real ? u"real 型が持てる 0 以外の値は、絶対値 1.4E-45 以上です。"_s
                            : u"float 型が持てる 0 以外の値は、絶対値 4.9E-324 以上です。"_s);
    return {real ? roundTripText(float(v)) : roundTripText(v), TypedNumber::Fault::None, QString(), QString()};
}

TypedNumber bitValue(const QString& in)
{
    const QString l = halfWidth(in).toLower();
    if (l == u"true"_s || l == u"1"_s || l == u"yes"_s)
        return {boolText(true), TypedNumber::Fault::None, QString(), QString()};
    if (l == u"false"_s || l == u"0"_s || l == u"no"_s)
        return {boolText(false), TypedNumber::Fault::None, QString(), QString()};
    return refused(in, u"bit"_s, TypedNumber::Fault::NoNumber, u"bit 型の値は 1、0、True、False のどれかです。"_s);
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
    const NumberText text = numberText(in);
    const std::optional<Digits> d = digitsOf(text.ascii);
    if (!d)
        return refuse(TypedNumber::Fault::NoNumber, text.reason);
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

TypedNumber typedNumber(const FieldDef& column, const QString& typed)
{
    const QString in = typed.trimmed();
    switch (column.type) {
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
        return wholeNumber(column, in);
    case FieldType::Single: case FieldType::Float:
        return approximateNumber(column, in);
    case FieldType::Boolean:
        return bitValue(in);
    default:
        return typedExactNumber(column, in);
    }
}

FieldDef numberColumn(const QString& typeName)
{
    const QString& t = typeName;
    FieldDef def;
    def.type = t == u"tinyint"_s           ? FieldType::Byte
             : t == u"smallint"_s          ? FieldType::SmallInt
             : t == u"int"_s               ? FieldType::Integer
             : t == u"bigint"_s            ? FieldType::LargeInt
             : t == u"real"_s              ? FieldType::Single
             : t == u"float"_s             ? FieldType::Float
             : t == u"bit"_s               ? FieldType::Boolean
             : t.endsWith(u"money"_s)      ? FieldType::Currency
                                           : FieldType::FMTBcd;
    def.typeName = t;
    return def;
}
