// A number typed into an exact numeric column: the plain digits it is stored as, or the refusal
// that names the type and its rule when the column would hold it only rounded or not at all.
#include "support/qvtest.h"

#include "platform/db/dbnumber.h"
#include "platform/db/dbtypes.h"

namespace dbnumber_test {

using namespace Qt::StringLiterals;

namespace {

FieldDef exact(const QString& typeName, int precision = 0, int scale = 0)
{
    FieldDef d;
    d.typeName = typeName;
    d.type = typeName.endsWith(u"money"_s) ? FieldType::Currency : FieldType::FMTBcd;
    d.precision = precision;
    d.scale = scale;
    return d;
}

} // namespace

TEST(TypedExactNumber, IsTheValueWrittenOrRefusedNamingTheRule)
{
    const FieldDef d18 = exact(u"decimal"_s, 18, 2);
    const FieldDef d17 = exact(u"decimal"_s, 17, 2);
    const FieldDef n5 = exact(u"numeric"_s, 5, 0);
    const FieldDef n44 = exact(u"numeric"_s, 4, 4);
    const FieldDef d38 = exact(u"decimal"_s, 38, 0);
    const FieldDef d3838 = exact(u"decimal"_s, 38, 38);
    const FieldDef money = exact(u"money"_s, 19, 4);
    const FieldDef small = exact(u"smallmoney"_s, 10, 4);
    const FieldDef untold = exact(u"decimal"_s);
    using F = TypedNumber::Fault;
    const struct {
        const char* why;
        FieldDef column;
        QString typed;
        QString stored;   // empty: refused
        F fault;
        QString refusal;  // the whole message, or a part of it
    } cases[] = {
        // Refused past the scale, naming it: the server would round the digits away.
        {"a third fraction digit in decimal(18,2)", d18, u"1.235"_s, {}, F::Scale,
         u"'1.235' は decimal(18,2) 型の値として正しくありません。小数点以下は 2 桁までです。"_s},
        {"the data page's long value", d17, u"628736805617900.35607"_s, {}, F::Scale, u"小数点以下は 2 桁までです。"_s},
        {"a fraction in a scale of 0", n5, u"12.5"_s, {}, F::Scale,
         u"'12.5' は numeric(5,0) 型の値として正しくありません。numeric(5,0) 型は小数点以下の桁を持てません。"_s},
        {"a fifth place of money", money, u"3.12345"_s, {}, F::Scale, u"'3.12345' は money 型の値として正しくありません。小数点以下は 4 桁までです。"_s},
        {"a fifth place of smallmoney", small, u"-0.00001"_s, {}, F::Scale, u"小数点以下は 4 桁までです。"_s},
        {"an exponent that leaves three places", d18, u"1235E-3"_s, {}, F::Scale, u"小数点以下は 2 桁までです。"_s},
        {"an exponent past every reach", d18, u"1e-999999999"_s, {}, F::Scale, u"小数点以下は 2 桁までです。"_s},
        // Refused past the whole digits precision - scale leaves.
        {"a seventeenth whole digit in decimal(18,2)", d18, u"12345678901234567"_s, {}, F::Whole,
         u"'12345678901234567' は decimal(18,2) 型の値として正しくありません。整数部は 16 桁までです。"_s},
        {"a sixth digit in numeric(5,0)", n5, u"-123456"_s, {}, F::Whole, u"整数部は 5 桁までです。"_s},
        {"numeric(4,4) holds less than 1", n44, u"1.5"_s, {}, F::Whole, u"numeric(4,4) 型が持てるのは 1 未満の値だけです。"_s},
        {"an exponent that makes a seventeenth", d18, u"1E16"_s, {}, F::Whole, u"整数部は 16 桁までです。"_s},
        // money's range.
        {"money's most and a unit more", money, u"922337203685477.5808"_s, {}, F::Range,
         u"money 型の値は -922,337,203,685,477.5808 から 922,337,203,685,477.5807 までです。"_s},
        {"a sixteenth whole digit of money", money, u"1000000000000000"_s, {}, F::Range, u"money 型の値は"_s},
        {"smallmoney's least and a unit less", small, u"-214748.3649"_s, {}, F::Range,
         u"smallmoney 型の値は -214,748.3648 から 214,748.3647 までです。"_s},
        {"39 digits where no precision is told", untold, u"1"_s + QString(38, u'0'), {}, F::Range,
         u"decimal 型は 38 桁までです。"_s},
        // No number at all.
        {"a word", d18, u"abc"_s, {}, F::NoNumber, u"'abc' は decimal(18,2) 型の値として正しくありません。"_s},
        {"a point alone", d18, u"."_s, {}, F::NoNumber, {}},
        {"a comma between thousands", d18, u"1,000"_s, {}, F::NoNumber, {}},
        {"two signs", d18, u"--1"_s, {}, F::NoNumber, {}},
        // Held exactly: plain digits, trailing zeros aside, at the type's limits.
        {"two places", d18, u"1.23"_s, u"1.23"_s, F::None, {}},
        {"zeros past the scale change nothing", d18, u"1.2300"_s, u"1.23"_s, F::None, {}},
        {"zeros typed within the scale stay", d18, u"1.50"_s, u"1.50"_s, F::None, {}},
        {"zeros before the whole part", d18, u"007.5"_s, u"7.5"_s, F::None, {}},
        {"a plus sign", d18, u"+12"_s, u"12"_s, F::None, {}},
        {"a minus sign and no leading zero", d18, u"-.5"_s, u"-0.5"_s, F::None, {}},
        {"minus zero is zero", d18, u"-0.00"_s, u"0.00"_s, F::None, {}},
        {"a point at the end", n5, u"12345."_s, u"12345"_s, F::None, {}},
        {"an exponent in a whole number", d18, u"1.5E2"_s, u"150"_s, F::None, {}},
        {"an exponent that leaves a third place", d18, u"-12e-3"_s, {}, F::Scale, {}},
        {"a negative exponent within the scale", d18, u"12e-2"_s, u"0.12"_s, F::None, {}},
        {"decimal(18,2)'s most", d18, u"-9999999999999999.99"_s, u"-9999999999999999.99"_s, F::None, {}},
        {"decimal(38,0)'s most", d38, QString(38, u'9'), QString(38, u'9'), F::None, {}},
        {"decimal(38,38)'s least", d3838, u"-0."_s + QString(38, u'9'), u"-0."_s + QString(38, u'9'), F::None, {}},
        {"the data page's value within its scale", d17, u"628736805617900.35"_s, u"628736805617900.35"_s, F::None, {}},
        {"money's least", money, u"-922337203685477.5808"_s, u"-922337203685477.5808"_s, F::None, {}},
        {"money's most", money, u"922337203685477.5807"_s, u"922337203685477.5807"_s, F::None, {}},
        {"smallmoney's most", small, u"214748.3647"_s, u"214748.3647"_s, F::None, {}},
        {"money with zeros past four places", money, u"1.500000"_s, u"1.5000"_s, F::None, {}},
        {"blanks around", d18, u" 2.5 "_s, u"2.5"_s, F::None, {}},
        {"no precision told keeps every digit", untold, u"12345678901234.5678"_s, u"12345678901234.5678"_s, F::None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const TypedNumber n = typedExactNumber(c.column, c.typed);
        EXPECT_EQ(n.fault, c.fault);
        EXPECT_EQ(n.stored, c.stored);
        if (c.fault == F::None) {
            EXPECT_EQ(n.refusal, QString());
            continue;
        }
        EXPECT_TRUE(n.refusal.startsWith(u"'%1' は "_s.arg(c.typed.trimmed()))) << n.refusal.toStdString();
        EXPECT_TRUE(n.refusal.contains(c.refusal)) << n.refusal.toStdString();
        EXPECT_EQ(n.reason.isEmpty(), c.fault == F::NoNumber);
    }
}

// The type as the refusal names it: from the driver's name and digits, else from the kind.
TEST(TypedExactNumber, NamesTheTypeAsDeclared)
{
    FieldDef identity = exact(u"numeric() identity"_s, 10, 0);
    FieldDef bcdMoney = exact(u"money"_s, 19, 4);
    bcdMoney.type = FieldType::BCD;   // money read as BCD keeps its own rules
    FieldDef currency = exact(QString(), 19, 4);
    currency.type = FieldType::Currency;
    EXPECT_EQ(exactNumberTypeText(identity), u"numeric(10,0)"_s);
    EXPECT_EQ(exactNumberTypeText(bcdMoney), u"money"_s);
    EXPECT_EQ(exactNumberTypeText(currency), u"money"_s);
    EXPECT_EQ(exactNumberTypeText(exact(u"DECIMAL"_s, 9, 3)), u"decimal(9,3)"_s);
    EXPECT_EQ(typedExactNumber(bcdMoney, u"1.00001"_s).fault, TypedNumber::Fault::Scale);
}

} // namespace dbnumber_test
