#include "platform/db/dbvariant.h"
#include "platform/db/dbkeybind.h"
#include "platform/db/dbnumber.h"
#include "platform/db/dbtypes.h"

#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString refusal(const QString& text, const VariantBase& base)
{
    return u"'%1' は %2 型の値として正しくありません。"_s.arg(text, variantTypeText(base));
}

VariantValue cast(const VariantBase& base, const QString& marker, QVariant value)
{
    return {u"CAST(%1 AS %2)"_s.arg(marker, variantTypeText(base)), std::move(value), QString()};
}

// A number as its base type holds it, read as a column of that type reads it (typedNumber): an
// integer within its range, decimal and numeric `precision` digits with `scale` after the
// point, money and smallmoney four after it within their ranges, float and real within theirs.
// A digit more would be rounded away; the refusal names what was wrong.
VariantValue numberValue(const VariantBase& base, const QString& in, const QString& marker)
{
    FieldDef def = numberColumn(base.type);
    def.precision = base.precision;
    def.scale = base.scale;
    const TypedNumber typed = typedNumber(def, in);
    if (typed.stored.isEmpty())
        return {{}, {}, refusal(in, base) + typed.reason};
    switch (def.type) {
    case FieldType::Byte: case FieldType::SmallInt: case FieldType::Integer: case FieldType::LargeInt:
        return cast(base, marker, QVariant(typed.stored.toLongLong()));
    case FieldType::Single: case FieldType::Float:
        return cast(base, marker, QVariant(typed.stored.toDouble()));
    case FieldType::Boolean:
        return cast(base, marker, QVariant(typed.stored == boolText(true)));
    default:
        return cast(base, marker, QVariant(typed.stored));
    }
}

VariantValue binaryValue(const VariantBase& base, const QString& in, const QString& marker)
{
    // "0x" and hex digits, as a binary value shows; a longer value than the type holds would
    // be cut.
    static const QRegularExpression hex(u"^(0[xX])?([0-9A-Fa-f]{2})*$"_s);
    if (!hex.match(in).hasMatch())
        return {{}, {}, refusal(in, base)};
    const QByteArray bytes = bytesFromText(in);
    if (bytes.size() > base.maxLength)
        return {{}, {}, refusal(in, base)};
    return cast(base, marker, QVariant(bytes));
}

// A date or time as its base type holds it exactly (typedDateTime: datetime's 1/300 s steps,
// smalldatetime's minutes, the scale's digits, an offset only in a datetimeoffset, which
// keeps the held value's when none is typed), or refused naming the type and its rule.
VariantValue dateTimeValue(const VariantBase& base, const QString& in, const QString& marker, const QString& held)
{
    const QString& t = base.type;
    FieldDef def;
    def.type = t == u"date"_s ? FieldType::Date : t == u"time"_s ? FieldType::Time : FieldType::TimeStamp;
    def.typeName = t;
    def.scale = base.scale;
    const TypedDateTime typed = typedDateTime(def, in, storedOffset(held));
    if (typed.stored.isEmpty())
        return {{}, {}, refusal(in, base) + typed.reason};
    if (t == u"datetime2"_s || t == u"time"_s || t == u"datetimeoffset"_s)
        return cast(base, marker, QVariant(typed.stored));
    // A date value crosses the driver as a date, which the server reads whatever its language.
    return cast(base, marker, KeyBindValue(def.type == FieldType::Date ? FieldType::Date : FieldType::DateTime,
                                           typed.stored, false, true));
}

// A sql_variant holds a string of at most 8,000 bytes: nvarchar(4000), varchar(8000). A text
// longer than nvarchar holds (a varchar value read whole) would cross as nvarchar(max), which
// SQL Server never converts to sql_variant: it goes as varchar when every character is ASCII,
// one byte in every code page, and is refused otherwise, never cut nor changed to "?".
VariantValue longTextValue(const QString& text, const QString& marker)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii || text.size() > 8000)
        return {{}, {}, u"%1 文字の文字列は sql_variant に書き込めません。sql_variant が持てる文字列は、4,000 文字まで、"
                        u"半角の英数字と記号だけなら 8,000 文字までです。"_s.arg(text.size())};
    return cast({u"varchar"_s, 0, 0, int(text.size())}, marker, QVariant(text));
}

} // namespace

QString variantTypeText(const VariantBase& base)
{
    const QString& t = base.type;
    if (t == u"decimal"_s || t == u"numeric"_s)
        return u"%1(%2, %3)"_s.arg(t).arg(base.precision).arg(base.scale);
    if (t == u"binary"_s || t == u"varbinary"_s || t == u"char"_s || t == u"varchar"_s)
        return u"%1(%2)"_s.arg(t).arg(std::max(base.maxLength, 1));
    if (t == u"nchar"_s || t == u"nvarchar"_s)
        return u"%1(%2)"_s.arg(t).arg(std::max(base.maxLength / 2, 1));
    if (t == u"datetime2"_s || t == u"time"_s || t == u"datetimeoffset"_s)
        return u"%1(%2)"_s.arg(t).arg(std::clamp(base.scale, 0, 7));
    return t;
}

bool variantTakesText(const VariantBase& base)
{
    static const QStringList strings{QString(), u"char"_s, u"varchar"_s, u"nchar"_s, u"nvarchar"_s};
    return strings.contains(base.type);
}

bool variantApproximate(const VariantBase& base)
{
    return base.type == u"float"_s || base.type == u"real"_s;
}

VariantValue variantValue(const VariantBase& base, const QString& text, const QString& marker, const QString& held)
{
    if (variantTakesText(base))
        return text.size() > 4000 ? longTextValue(text, marker) : VariantValue{marker, QVariant(text), QString()};
    const QString in = text.trimmed();
    // Empty text in a number, date or binary means no value, as in a field of that type.
    if (in.isEmpty())
        return {marker, QVariant(QMetaType::fromType<QString>()), QString()};
    const QString& t = base.type;
    static const QStringList numbers{u"tinyint"_s, u"smallint"_s, u"int"_s, u"bigint"_s, u"decimal"_s, u"numeric"_s,
                                     u"money"_s, u"smallmoney"_s, u"float"_s, u"real"_s, u"bit"_s};
    if (numbers.contains(t))
        return numberValue(base, in, marker);
    if (t == u"binary"_s || t == u"varbinary"_s)
        return binaryValue(base, in, marker);
    if (t == u"date"_s || t == u"time"_s || t.contains(u"datetime"_s))
        return dateTimeValue(base, in, marker, held);
    if (t == u"uniqueidentifier"_s) {
        const QUuid id = QUuid::fromString(in);
        if (id.isNull() && in != QUuid().toString(QUuid::WithoutBraces))
            return {{}, {}, refusal(text, base)};
        return cast(base, marker, QVariant(id.toString(QUuid::WithoutBraces).toUpper()));
    }
    return {{}, {}, refusal(text, base)};
}

QStringList variantPropertyItems(const QString& column)
{
    return {u"CAST(SQL_VARIANT_PROPERTY(%1, 'BaseType') AS sysname)"_s.arg(column),
            u"CAST(SQL_VARIANT_PROPERTY(%1, 'Precision') AS int)"_s.arg(column),
            u"CAST(SQL_VARIANT_PROPERTY(%1, 'Scale') AS int)"_s.arg(column),
            u"CAST(SQL_VARIANT_PROPERTY(%1, 'MaxLength') AS int)"_s.arg(column)};
}
