// A text typed over a sql_variant's value as a value of that value's base type: the SQL that
// stands for it, the value bound, and the refusal that names the type.
#include "support/qvtest.h"

#include "platform/db/dbvariant.h"

#include <QDateTime>

namespace dbvariant_test {

using namespace Qt::StringLiterals;

namespace {

VariantBase base(const QString& type, int precision = 0, int scale = 0, int maxLength = 0)
{
    return VariantBase{type, precision, scale, maxLength};
}

struct ValueCase {
    const char* why;
    VariantBase base;
    QString typed;
    QString sql;     // empty: refused
    QVariant value;
};

} // namespace

TEST(VariantValue, KeepsTheBaseTypeWithItsPrecisionScaleAndLength)
{
    const QDateTime at(QDate(2024, 5, 16), QTime(12, 34, 56, 123), Qt::UTC);
    const ValueCase cases[] = {
        {"an int", base(u"int"_s, 10, 0, 4), u"6"_s, u"CAST(:P1 AS int)"_s, QVariant(qint64(6))},
        {"an int takes no fraction", base(u"int"_s, 10, 0, 4), u"6.5"_s, {}, {}},
        {"a tinyint no 256", base(u"tinyint"_s, 3, 0, 1), u"256"_s, {}, {}},
        {"a bigint", base(u"bigint"_s, 19, 0, 8), u"-9223372036854775808"_s, u"CAST(:P1 AS bigint)"_s,
         QVariant(qint64(INT64_MIN))},
        {"a decimal as typed", base(u"decimal"_s, 10, 2, 9), u"12345678.5"_s, u"CAST(:P1 AS decimal(10, 2))"_s,
         QVariant(u"12345678.5"_s)},
        {"trailing zeros change no decimal", base(u"numeric"_s, 5, 2, 5), u"1.500"_s, u"CAST(:P1 AS numeric(5, 2))"_s,
         QVariant(u"1.50"_s)},
        {"a decimal digit more is rounded away", base(u"decimal"_s, 10, 2, 9), u"1.234"_s, {}, {}},
        {"a decimal too large", base(u"decimal"_s, 10, 2, 9), u"123456789"_s, {}, {}},
        {"money with four places", base(u"money"_s, 19, 4, 8), u"3.1234"_s, u"CAST(:P1 AS money)"_s, QVariant(u"3.1234"_s)},
        {"money with five", base(u"money"_s, 19, 4, 8), u"3.12345"_s, {}, {}},
        {"smallmoney's least", base(u"smallmoney"_s, 10, 4, 4), u"-214748.3648"_s, u"CAST(:P1 AS smallmoney)"_s,
         QVariant(u"-214748.3648"_s)},
        {"smallmoney past its most", base(u"smallmoney"_s, 10, 4, 4), u"214748.3648"_s, {}, {}},
        {"a float", base(u"float"_s, 53, 0, 8), u"1.5E0"_s, u"CAST(:P1 AS float)"_s, QVariant(1.5)},
        {"a real past its range", base(u"real"_s, 24, 0, 4), u"1e39"_s, {}, {}},
        {"a float takes no word", base(u"float"_s, 53, 0, 8), u"abc"_s, {}, {}},
        {"binary as 0x", base(u"varbinary"_s, 0, 0, 2), u"0x0103"_s, u"CAST(:P1 AS varbinary(2))"_s,
         QVariant(QByteArray("\x01\x03", 2))},
        {"binary longer than its type", base(u"varbinary"_s, 0, 0, 2), u"0x010203"_s, {}, {}},
        {"binary marked as cut", base(u"varbinary"_s, 0, 0, 8000), u"0x0102…"_s, {}, {}},
        {"a datetime as a date value", base(u"datetime"_s, 23, 3, 8), u"2024-05-16 12:34:56.123"_s,
         u"CAST(:P1 AS datetime)"_s, QVariant(at)},
        {"a datetime before 1753", base(u"datetime"_s, 23, 3, 8), u"1752-12-31 00:00:00"_s, {}, {}},
        {"a smalldatetime holds no seconds", base(u"smalldatetime"_s, 16, 0, 4), u"2024-05-16 12:34:56"_s, {}, {}},
        {"a datetime2 with its digits", base(u"datetime2"_s, 27, 7, 8), u"2024-05-16 12:34:56.1234567"_s,
         u"CAST(:P1 AS datetime2(7))"_s, QVariant(u"2024-05-16 12:34:56.1234567"_s)},
        {"a datetime2(3) takes no fourth digit", base(u"datetime2"_s, 23, 3, 7), u"2024-05-16 12:34:56.1234"_s, {}, {}},
        {"a time", base(u"time"_s, 16, 7, 5), u"12:34:56.5"_s, u"CAST(:P1 AS time(7))"_s, QVariant(u"12:34:56.500"_s)},
        {"a bit", base(u"bit"_s, 1, 0, 1), u"True"_s, u"CAST(:P1 AS bit)"_s, QVariant(true)},
        {"a uniqueidentifier", base(u"uniqueidentifier"_s, 0, 0, 16), u"{6f9619ff-8b86-d011-b42d-00c04fc964ff}"_s,
         u"CAST(:P1 AS uniqueidentifier)"_s, QVariant(u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s)},
        {"a string stays a string as typed", base(u"varchar"_s, 0, 0, 3), u"0x01 long text"_s, u":P1"_s,
         QVariant(u"0x01 long text"_s)},
        {"NULL takes a string", VariantBase{}, u"6"_s, u":P1"_s, QVariant(u"6"_s)},
        {"empty text over a number is NULL", base(u"int"_s, 10, 0, 4), u" "_s, u":P1"_s,
         QVariant(QMetaType::fromType<QString>())},
        {"empty text over a string is empty", base(u"nvarchar"_s, 0, 0, 6), QString(), u":P1"_s, QVariant(QString())},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.why);
        const VariantValue v = variantValue(c.base, c.typed, u":P1"_s);
        EXPECT_EQ(v.sql, c.sql);
        if (c.sql.isEmpty()) {
            // A date or time's refusal goes on to name the type's rule.
            EXPECT_TRUE(v.refusal.startsWith(u"'%1' は %2 型の値として正しくありません。"_s.arg(c.typed, variantTypeText(c.base))))
                << v.refusal.toStdString();
            continue;
        }
        EXPECT_EQ(v.refusal, QString());
        EXPECT_EQ(v.value.metaType(), c.value.metaType());
        EXPECT_EQ(v.value, c.value);
    }
}

// A number typed over a number value is read as a column of its base type reads it, full-width
// forms and grouping commas included, or refused naming what was wrong and the rule its base type
// holds it by; an exponent goes as the plain digits it stands for, which the server reads as that
// decimal.
TEST(VariantValue, NumbersPastTheirBaseTypesScaleAreRefusedNamingIt)
{
    const struct {
        VariantBase base;
        QString typed;
        QString refusal;   // empty: written
        QVariant value;
    } cases[] = {
        {base(u"decimal"_s, 18, 2, 9), u"1.235"_s,
         u"'1.235' は decimal(18, 2) 型の値として正しくありません。小数点以下は 2 桁までです。"_s, {}},
        {base(u"numeric"_s, 5, 1, 5), u"12345"_s, u"'12345' は numeric(5, 1) 型の値として正しくありません。整数部は 4 桁までです。"_s, {}},
        {base(u"smallmoney"_s, 10, 4, 4), u"1.00005"_s,
         u"'1.00005' は smallmoney 型の値として正しくありません。小数点以下は 4 桁までです。"_s, {}},
        {base(u"decimal"_s, 18, 2, 9), u"1.25E3"_s, {}, QVariant(u"1250"_s)},
        // The forms people type, as a column of the base type reads them, or the reason.
        {base(u"money"_s, 19, 4, 8), u"２.５"_s, {}, QVariant(u"2.5"_s)},
        {base(u"int"_s, 10, 0, 4), u"１,２３４"_s, {}, QVariant(qint64(1234))},
        {base(u"real"_s, 24, 0, 4), u"－０．５"_s, {}, QVariant(-0.5)},
        {base(u"decimal"_s, 18, 2, 9), u"1,23"_s,
         u"'1,23' は decimal(18, 2) 型の値として正しくありません。桁区切りのカンマは、小数点より前に 3 桁ごとにだけ置けます。"_s, {}},
        {base(u"float"_s, 53, 0, 8), u"1e309"_s,
         u"'1e309' は float 型の値として正しくありません。float 型の値は -1.7976931348623157E+308 から "
         u"1.7976931348623157E+308 までです。"_s,
         {}},
        {base(u"smallint"_s, 5, 0, 2), u"40000"_s,
         u"'40000' は smallint 型の値として正しくありません。smallint 型の値は -32,768 から 32,767 までです。"_s, {}},
        {base(u"bit"_s, 1, 0, 1), u"2"_s,
         u"'2' は bit 型の値として正しくありません。bit 型の値は 1、0、True、False のどれかです。"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const VariantValue v = variantValue(c.base, c.typed, u":P1"_s);
        EXPECT_EQ(v.refusal, c.refusal);
        EXPECT_EQ(v.value, c.value);
    }
}

// A date or time typed over a sql_variant's is held exactly by its base type or refused with
// the type's rule, as a column of that type refuses it: no digit past datetime's 1/300 s steps
// (.999 would be the next year), no offset where the type holds none, nothing after the value.
// A datetimeoffset typed without an offset keeps the one the value held.
TEST(VariantValue, DatesAreTheInstantTypedOrRefusedWithTheirTypesRule)
{
    const VariantBase datetime = base(u"datetime"_s, 23, 3, 8);
    const VariantBase offset = base(u"datetimeoffset"_s, 34, 7, 10);
    const QString held = u"2024-05-15 09:00:00.0000000 +09:00"_s;
    const struct {
        const char* why;
        VariantBase base;
        QString typed;
        QVariant value;   // invalid: refused
        QString word;     // in the refusal
    } cases[] = {
        {".997 is a step", datetime, u"2024-12-31 23:59:59.997"_s,
         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 997), Qt::UTC), {}},
        {".999 is none", datetime, u"2024-12-31 23:59:59.999"_s, {}, u".000、.003、.007"_s},
        {"a fourth digit is none", datetime, u"2024-12-31 23:59:59.9970001"_s, {}, u"1/300"_s},
        {"no offset in a datetime", datetime, u"2024-05-15T10:00:00Z"_s, {}, u"オフセット"_s},
        {"smalldatetime's seconds", base(u"smalldatetime"_s, 16, 0, 4), u"2024-12-31 23:59:30"_s, {}, u"秒は 00"_s},
        {"no offset in a datetime2", base(u"datetime2"_s, 27, 7, 8), u"2024-05-15T10:00:00+09:00"_s, {}, u"+09:00"_s},
        {"a datetime2(3)'s fourth digit", base(u"datetime2"_s, 23, 3, 7), u"2024-05-15 10:00:00.9999"_s, {}, u"3 桁"_s},
        {"a time's date", base(u"time"_s, 16, 7, 5), u"2024-05-15T10:00:00"_s, {}, u"日付"_s},
        {"a date's time", base(u"date"_s, 10, 0, 3), u"2024-05-15T10:00:00"_s, {}, u"時刻"_s},
        {"the held offset kept", offset, u"2024-05-15 10:00"_s, u"2024-05-15 10:00:00.000 +09:00"_s, {}},
        {"an offset typed", offset, u"2024-05-15T10:00:00.1234567-05:00"_s, u"2024-05-15 10:00:00.1234567 -05:00"_s, {}},
        {"Z is UTC", offset, u"2024-05-15T10:00:00Z"_s, u"2024-05-15 10:00:00.000 +00:00"_s, {}},
        {"text after the offset", offset, u"2024-05-15 10:00:00 +09:00 JST"_s, {}, u"' JST'"_s},
        {"a form people type", datetime, u"２０２４年１２月３１日 23:59:59.997"_s,
         QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 997), Qt::UTC), {}},
        {"text after a fraction", datetime, u"2024-05-06 07:08:09.123 UTC"_s, {}, u"' UTC'"_s},
        {"text after a datetime2's fraction", base(u"datetime2"_s, 26, 6, 8), u"2024-05-06 17:08:17.670319bad"_s, {},
         u"'bad'"_s},
        {"an offset typed without its colon", offset, u"2024/5/15 10:00 -0500"_s, u"2024-05-15 10:00:00.000 -05:00"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const VariantValue v = variantValue(c.base, c.typed, u":P1"_s, held);
        if (!c.value.isValid()) {
            EXPECT_TRUE(v.sql.isEmpty());
            EXPECT_TRUE(v.refusal.startsWith(u"'%1' は %2 型の値として正しくありません。"_s.arg(c.typed, variantTypeText(c.base))))
                << v.refusal.toStdString();
            EXPECT_TRUE(v.refusal.contains(c.word)) << v.refusal.toStdString();
            continue;
        }
        EXPECT_EQ(v.refusal, QString());
        EXPECT_EQ(v.sql, u"CAST(:P1 AS %1)"_s.arg(variantTypeText(c.base)));
        EXPECT_EQ(v.value, c.value);
    }
}

TEST(VariantValue, NamesTheBaseTypeAsDeclaredAndReadsItsProperties)
{
    EXPECT_EQ(variantTypeText(base(u"nvarchar"_s, 0, 0, 20)), u"nvarchar(10)"_s);
    EXPECT_EQ(variantTypeText(base(u"binary"_s, 0, 0, 4)), u"binary(4)"_s);
    EXPECT_EQ(variantTypeText(base(u"datetimeoffset"_s, 34, 7, 10)), u"datetimeoffset(7)"_s);
    EXPECT_EQ(variantTypeText(base(u"numeric"_s, 38, 10, 17)), u"numeric(38, 10)"_s);
    EXPECT_EQ(variantPropertyItems(u"[v]"_s),
              (QStringList{u"CAST(SQL_VARIANT_PROPERTY([v], 'BaseType') AS sysname)"_s,
                           u"CAST(SQL_VARIANT_PROPERTY([v], 'Precision') AS int)"_s,
                           u"CAST(SQL_VARIANT_PROPERTY([v], 'Scale') AS int)"_s,
                           u"CAST(SQL_VARIANT_PROPERTY([v], 'MaxLength') AS int)"_s}));
}

// A sql_variant holds a string of at most 8,000 bytes, nvarchar(4000) or varchar(8000). A text
// past 4,000 characters would cross as nvarchar(max), which the server never converts to
// sql_variant: it goes as varchar when every character is one byte in every code page, and is
// refused otherwise, with a word that names the limits instead of quoting thousands of
// characters.
TEST(VariantValue, AStringLongerThanNvarcharHoldsGoesAsVarcharOrIsRefused)
{
    const QString letters = QString(u"abcdefghij"_s).repeated(800);   // 8,000
    struct LongCase {
        const char* why;
        VariantBase base;
        QString typed;
        QString sql;   // empty: refused
    };
    const LongCase cases[] = {
        {"4,000 characters, not ASCII, stay nvarchar", base(u"varchar"_s, 0, 0, 8000), QString(4000, u'日'), u":P1"_s},
        {"4,001 ASCII go as varchar", base(u"varchar"_s, 0, 0, 8000), letters.left(4001), u"CAST(:P1 AS varchar(4001))"_s},
        {"8,000 ASCII, the most varchar holds", base(u"char"_s, 0, 0, 8000), letters, u"CAST(:P1 AS varchar(8000))"_s},
        {"over NULL", VariantBase{}, letters.left(5000), u"CAST(:P1 AS varchar(5000))"_s},
        {"over an nvarchar", base(u"nvarchar"_s, 0, 0, 8000), letters.left(5000), u"CAST(:P1 AS varchar(5000))"_s},
        {"8,001 characters", base(u"varchar"_s, 0, 0, 8000), letters + u'k', QString()},
        {"4,001 with one not ASCII", base(u"varchar"_s, 0, 0, 8000), letters.left(4000) + u'é', QString()},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.why);
        const VariantValue v = variantValue(c.base, c.typed, u":P1"_s);
        EXPECT_EQ(v.sql, c.sql);
        if (c.sql.isEmpty()) {
            EXPECT_EQ(v.refusal, u"%1 文字の文字列は sql_variant に書き込めません。sql_variant が持てる文字列は、4,000 文字まで、"
                                 u"半角の英数字と記号だけなら 8,000 文字までです。"_s.arg(c.typed.size()));
            continue;
        }
        EXPECT_EQ(v.refusal, QString());
        EXPECT_EQ(v.value, QVariant(c.typed)) << "the text crosses whole";
    }
}

} // namespace dbvariant_test
