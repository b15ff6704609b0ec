// A number typed into an exact numeric column: the plain digits it is stored as, or the refusal
// that names the type and its rule when the column would hold it only rounded or not at all.
#include "support/qvtest.h"

#include "platform/db/dbnumber.h"
#include "platform/db/dbtypes.h"

namespace dbnumber_test {

using namespace Qt::StringLiterals;

namespace {

// Runs tables of typed texts through typedExactNumber and typedNumber, and compares the
// TypedNumber that comes back with what each row expects: the text to store, the kind of fault and
// the words of the refusal. The columns are plain FieldDef values made by the helper below, so no
// database connection takes part. The first table stays with decimal, numeric and money columns,
// the second adds integers, floating-point types and bit, and the last test checks how a column's
// type is named in a message. Rows are independent of each other and can be added or moved freely.
FieldDef exact(const QString& typeName, int precision = 0, int scale = 0)
{
    FieldDef d;
    d.typeName = typeName;
    // The suffix match takes in both money and smallmoney and is case-sensitive; any other name,
    // an empty one included, becomes FMTBcd. A test that needs another kind overwrites type after
    // the call.
    d.type = typeName.endsWith(u"money"_s) ? FieldType::Currency : FieldType::FMTBcd;
    // Left at 0, precision means that no digits are told, and scale 0 then sets no limit either: a
    // bare decimal keeps the four places of 12345678901234.5678, while numeric(5,0) refuses 12.5.
    d.precision = precision;
    d.scale = scale;
    return d;
}

} // namespace

TEST(TypedExactNumber, IsTheValueWrittenOrRefusedNamingTheRule)
{
    // 18 - 2 leaves 16 whole digits: 9999999999999999.99 just fits, while 12345678901234567 has 17
    // and is refused. 1E16 is refused too, as written out it is a 1 and sixteen zeros.
    const FieldDef d18 = exact(u"decimal"_s, 18, 2);
    // 17 - 2 leaves 15 whole digits, which 628736805617900 fills exactly, so the fraction alone
    // decides: .35 is kept and .35607 refused.
    const FieldDef d17 = exact(u"decimal"_s, 17, 2);
    const FieldDef n5 = exact(u"numeric"_s, 5, 0);
    // Precision equal to scale leaves no whole digit, so 1.5 is a Whole fault with a sentence of
    // its own, not one that allows 0 digits.
    const FieldDef n44 = exact(u"numeric"_s, 4, 4);
    // Thirty-eight nines are beyond a 64-bit integer and beyond the exact digits of a double, so
    // this row holds only if the value is never passed through either.
    const FieldDef d38 = exact(u"decimal"_s, 38, 0);
    // The 0 before the point must not count as a whole digit, or -0.999... with its 38 places
    // would be refused here.
    const FieldDef d3838 = exact(u"decimal"_s, 38, 38);
    // 19 - 4 would leave 15 whole digits, yet the 16 digits of 1000000000000000 are expected as
    // Range, not Whole: money answers with its limits. Those are a signed 64-bit count of
    // ten-thousandths, hence ...5807 at the top and ...5808 at the bottom.
    const FieldDef money = exact(u"money"_s, 19, 4);
    // The same idea in 32 bits: 2147483647 ten-thousandths make 214748.3647, and -214748.3649 lies
    // one step below the least value.
    const FieldDef small = exact(u"smallmoney"_s, 10, 4);
    // With no precision to check against, the type's own ceiling of 38 digits still applies: a 1
    // followed by 38 zeros has 39 and is a Range fault.
    const FieldDef untold = exact(u"decimal"_s);
    using F = TypedNumber::Fault;
    // Rows fill these fields by position, so a new field has to go into each row at the same
    // place. {} gives an empty string: no stored text for a refused row, no message for an
    // accepted one.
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
        // No number at all, naming what makes it none.
        {"a word", d18, u"abc"_s, {}, F::NoNumber,
         u"'abc' は decimal(18,2) 型の値として正しくありません。'a' は数字ではありません。"_s},
        {"a point alone", d18, u"."_s, {}, F::NoNumber, u"数字がありません。"_s},
        {"commas between thousands", d18, u"1,000"_s, u"1000"_s, F::None, {}},
        {"two signs", d18, u"--1"_s, {}, F::NoNumber, u"符号 '-' は数値の先頭にだけ置けます。"_s},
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
        // The rows share the same EXPECT lines, so a failure can be told apart only by this text.
        SCOPED_TRACE(c.why);
        const TypedNumber n = typedExactNumber(c.column, c.typed);
        EXPECT_EQ(n.fault, c.fault);
        // Compared as text, not as a number: 1.50 must keep its zero, and 1.500000 into money must
        // come back as 1.5000, cut to the scale.
        EXPECT_EQ(n.stored, c.stored);
        // An accepted value carries no message, and the checks below would fail on an empty one.
        if (c.fault == F::None) {
            EXPECT_EQ(n.refusal, QString());
            continue;
        }
        // The message quotes the text as typed, less the blanks around it: 1E16 is shown as 1E16,
        // not written out as digits.
        EXPECT_TRUE(n.refusal.startsWith(u"'%1' は "_s.arg(c.typed.trimmed()))) << n.refusal.toStdString();
        // Some rows give just a part of the message. The -12e-3 row gives none, which contains()
        // accepts for any message, so it rests on the other checks.
        EXPECT_TRUE(n.refusal.contains(c.refusal)) << n.refusal.toStdString();
        // Needed before the next check, because any string ends with an empty one.
        EXPECT_FALSE(n.reason.isEmpty());
        EXPECT_TRUE(n.refusal.endsWith(n.reason));
    }
}

// A number as people type it, into a column of any number type: full-width digits, sign, point
// and comma (as an input method types them) read as their ASCII forms, commas that group the
// whole part's digits by three read away; anything else refused with the sentence that names
// what was wrong: the character that is no digit, the commas, the scale, the whole digits, the
// type's range. Every refusal starts with the type's first sentence, as the grids show it.
TEST(TypedNumber, TheFormsPeopleTypeAreReadOrRefusedNamingWhy)
{
    // Starts from exact() for the name and digits, then replaces the type, since exact() yields
    // nothing but Currency or FMTBcd.
    const auto of = [](FieldType type, const QString& typeName, int precision = 0, int scale = 0) {
        FieldDef d = exact(typeName, precision, scale);
        d.type = type;
        return d;
    };
    const FieldDef d18 = exact(u"decimal"_s, 18, 2);
    const FieldDef money = exact(u"money"_s, 19, 4);
    const FieldDef small = exact(u"smallmoney"_s, 10, 4);
    // tinyint is unsigned, so -1 is a well-formed number outside 0 to 255: a Range fault, not a
    // misplaced sign.
    const FieldDef tiny = of(FieldType::Byte, u"tinyint"_s);
    const FieldDef smallint = of(FieldType::SmallInt, u"smallint"_s);
    // The refusals are expected to say int, so the identity part of the name has to be dropped.
    const FieldDef integer = of(FieldType::Integer, u"int identity"_s);
    // With no name given, bigint in the refusal can come only from the field's kind.
    const FieldDef big = of(FieldType::LargeInt, QString());
    // The stored text is written anew from the value: 12,345,678.5 becomes 1.23456785E7 and -1.5e3
    // becomes -1500. 1e-400 is refused because it would turn into 0, while the subnormal 1e-310 is
    // still held.
    const FieldDef dbl = of(FieldType::Float, u"float"_s);
    // Both 3.5e38 and 1e-46 fit a double, so these rows pass only if real is judged by its own
    // single-precision limits.
    const FieldDef real = of(FieldType::Single, u"real"_s);
    // A bit is stored as a word, so a full-width 1 becomes True. 2 is a NoNumber fault like maybe,
    // not a Range one, and both get the sentence that lists the accepted forms.
    const FieldDef bit = of(FieldType::Boolean, u"bit"_s);
    using F = TypedNumber::Fault;
    // Shared by the rows with a misplaced comma. 0,5 is among them: it must be refused, not read
    // as 5 or as a half.
    const QString comma = u"桁区切りのカンマは、小数点より前に 3 桁ごとにだけ置けます。"_s;
    const struct {
        const char* why;
        FieldDef column;
        // The blanks around a value may be full-width too, as in the row with 42, whereas a blank
        // between digits is refused as a character that is no digit.
        QString typed;
        QString stored;   // empty: refused
        F fault;
        QString reason;   // the sentence after the type's
        // Digits belong to the name for decimal(18,2) but not for money, though its column also
        // has a precision and scale.
        QString type;     // as the refusal names it
    } cases[] = {
        // Full-width forms read as their ASCII ones.
        {"full-width digits into a decimal", d18, u"１２"_s, u"12"_s, F::None, {}, {}},
        {"full-width money with its point", money, u"１２３．４５"_s, u"123.45"_s, F::None, {}, {}},
        {"a full-width sign and commas", d18, u"－１，２３４．５"_s, u"-1234.5"_s, F::None, {}, {}},
        {"full-width digits into an int", integer, u"　４２　"_s, u"42"_s, F::None, {}, {}},
        {"a full-width float with its exponent", dbl, u"－１．５ｅ３"_s, u"-1500"_s, F::None, {}, {}},
        {"a full-width bit", bit, u"１"_s, u"True"_s, F::None, {}, {}},
        // Commas grouping by three read; any other comma refused naming the commas.
        {"grouped thousands with a fraction", d18, u"1,234.5"_s, u"1234.5"_s, F::None, {}, {}},
        {"grouped money", money, u"1,234"_s, u"1234"_s, F::None, {}, {}},
        {"grouped millions into a bigint", big, u"-9,223,372,036,854,775,808"_s, u"-9223372036854775808"_s, F::None, {}, {}},
        {"grouped float", dbl, u"12,345,678.5"_s, u"1.23456785E7"_s, F::None, {}, {}},
        {"a group of two", d18, u"1,23"_s, {}, F::NoNumber, comma, u"decimal(18,2)"_s},
        {"a group of four", integer, u"1,2345"_s, {}, F::NoNumber, comma, u"int"_s},
        {"a comma after the point", d18, u"1.234,5"_s, {}, F::NoNumber, comma, u"decimal(18,2)"_s},
        {"a decimal comma", money, u"0,5"_s, {}, F::NoNumber, comma, u"money"_s},
        {"a comma first", dbl, u",123"_s, {}, F::NoNumber, comma, u"float"_s},
        {"two commas together", small, u"1,,234"_s, {}, F::NoNumber, comma, u"smallmoney"_s},
        // A character that is no digit, named as typed.
        {"a letter", d18, u"12a"_s, {}, F::NoNumber, u"'a' は数字ではありません。"_s, u"decimal(18,2)"_s},
        {"a full-width letter", integer, u"１２ｘ"_s, {}, F::NoNumber, u"'ｘ' は数字ではありません。"_s, u"int"_s},
        {"a blank between digits", money, u"1 234"_s, {}, F::NoNumber, u"' ' は数字ではありません。"_s, u"money"_s},
        {"a currency sign", money, u"¥1,000"_s, {}, F::NoNumber, u"'¥' は数字ではありません。"_s, u"money"_s},
        {"infinity is no number", dbl, u"inf"_s, {}, F::NoNumber, u"'i' は数字ではありません。"_s, u"float"_s},
        {"a character past the basic plane", d18, u"1😀"_s, {}, F::NoNumber, u"'😀' は数字ではありません。"_s,
         u"decimal(18,2)"_s},
        {"a sign after the digits", smallint, u"12-"_s, {}, F::NoNumber, u"符号 '-' は数値の先頭にだけ置けます。"_s,
         u"smallint"_s},
        {"two points", d18, u"1.2.3"_s, {}, F::NoNumber, u"小数点は 1 つまでです。"_s, u"decimal(18,2)"_s},
        {"a point in the exponent", dbl, u"1e2.5"_s, {}, F::NoNumber, u"指数 ('e' のあと) に小数点は置けません。"_s,
         u"float"_s},
        {"an exponent without digits", real, u"1Ｅ"_s, {}, F::NoNumber, u"指数 'Ｅ' のあとに数字がありません。"_s, u"real"_s},
        {"a sign alone", tiny, u"-"_s, {}, F::NoNumber, u"数字がありません。"_s, u"tinyint"_s},
        {"a word for a bit", bit, u"maybe"_s, {}, F::NoNumber, u"bit 型の値は 1、0、True、False のどれかです。"_s, u"bit"_s},
        {"two for a bit", bit, u"2"_s, {}, F::NoNumber, u"bit 型の値は 1、0、True、False のどれかです。"_s, u"bit"_s},
        // Integers: whole numbers within the type's range.
        {"an exponent that leaves a whole number", integer, u"1.5E3"_s, u"1500"_s, F::None, {}, {}},
        {"zeros after the point", smallint, u"-7.00"_s, u"-7"_s, F::None, {}, {}},
        {"a fraction in an int", integer, u"1.5"_s, {}, F::Scale, u"int 型は小数点以下の桁を持てません。"_s, u"int"_s},
        {"tinyint's most and one more", tiny, u"256"_s, {}, F::Range, u"tinyint 型の値は 0 から 255 までです。"_s, u"tinyint"_s},
        {"tinyint holds no negative", tiny, u"-1"_s, {}, F::Range, u"tinyint 型の値は 0 から 255 までです。"_s, u"tinyint"_s},
        {"smallint's least and one less", smallint, u"-32769"_s, {}, F::Range,
         u"smallint 型の値は -32,768 から 32,767 までです。"_s, u"smallint"_s},
        {"int's most and one more", integer, u"2,147,483,648"_s, {}, F::Range,
         u"int 型の値は -2,147,483,648 から 2,147,483,647 までです。"_s, u"int"_s},
        {"bigint's most and one more", big, u"9223372036854775808"_s, {}, F::Range,
         u"bigint 型の値は -9,223,372,036,854,775,808 から 9,223,372,036,854,775,807 までです。"_s, u"bigint"_s},
        {"twenty digits into a bigint", big, u"1e20"_s, {}, F::Range, u"bigint 型の値は"_s, u"bigint"_s},
        {"int's least", integer, u"-2147483648"_s, u"-2147483648"_s, F::None, {}, {}},
        // float and real: within their ranges, never infinity nor a number read as zero.
        {"past float's most", dbl, u"1e309"_s, {}, F::Range,
         u"float 型の値は -1.7976931348623157E+308 から 1.7976931348623157E+308 までです。"_s, u"float"_s},
        {"past float's least", dbl, u"-1.8e308"_s, {}, F::Range, u"float 型の値は"_s, u"float"_s},
        {"float's most", dbl, u"1.7976931348623157e308"_s, u"1.7976931348623157E308"_s, F::None, {}, {}},
        {"a float read as zero", dbl, u"1e-400"_s, {}, F::Range, u"float 型が持てる 0 以外の値は、絶対値 4.9E-324 以上です。"_s,
         u"float"_s},
        {"a float's subnormal", dbl, u"1e-310"_s, u"1E-310"_s, F::None, {}, {}},
        {"past real's most", real, u"3.5e38"_s, {}, F::Range, u"real 型の値は -3.4028235E+38 から 3.4028235E+38 までです。"_s,
         u"real"_s},
        {"real's most", real, u"-3.4028235E+38"_s, u"-3.4028235E38"_s, F::None, {}, {}},
        {"a real read as zero", real, u"1e-46"_s, {}, F::Range, u"real 型が持てる 0 以外の値は、絶対値 1.4E-45 以上です。"_s,
         u"real"_s},
        {"a zero is a zero", real, u"0.000"_s, u"0"_s, F::None, {}, {}},
        // The exact types keep their rules, after the forms are read.
        {"full-width digits past the scale", d18, u"１．２３５"_s, {}, F::Scale, u"小数点以下は 2 桁までです。"_s,
         u"decimal(18,2)"_s},
        {"grouped digits past the whole part", d18, u"12,345,678,901,234,567"_s, {}, F::Whole, u"整数部は 16 桁までです。"_s,
         u"decimal(18,2)"_s},
        {"grouped money past its range", small, u"214,748.3648"_s, {}, F::Range,
         u"smallmoney 型の値は -214,748.3648 から 214,748.3647 までです。"_s, u"smallmoney"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const TypedNumber n = typedNumber(c.column, c.typed);
        EXPECT_EQ(n.stored, c.stored);
        EXPECT_EQ(n.fault, c.fault);
        // A reason is present exactly when there is a fault, so either one tells whether the value
        // was refused.
        EXPECT_EQ(n.reason.isEmpty(), c.fault == F::None);
        if (c.fault == F::None) {
            EXPECT_EQ(n.refusal, QString());
            continue;
        }
        // A prefix is enough, as some rows give only the opening words of a range sentence.
        EXPECT_TRUE(n.reason.startsWith(c.reason)) << n.reason.toStdString();
        // Pins the whole message: the text as typed, the type's name, then the reason with nothing
        // between or after. Full-width input is quoted unchanged, so the x typed after 12 appears
        // in its wide form.
        EXPECT_EQ(n.refusal, u"'%1' は %2 型の値として正しくありません。"_s.arg(c.typed.trimmed(), c.type) + n.reason);
    }
}

// The type as the refusal names it: from the driver's name and digits, else from the kind.
TEST(TypedExactNumber, NamesTheTypeAsDeclared)
{
    // The name comes with empty parentheses and an identity suffix; both must go, and the digits
    // are taken from precision and scale to give numeric(10,0).
    FieldDef identity = exact(u"numeric() identity"_s, 10, 0);
    FieldDef bcdMoney = exact(u"money"_s, 19, 4);
    bcdMoney.type = FieldType::BCD;   // money read as BCD keeps its own rules
    FieldDef currency = exact(QString(), 19, 4);
    // An empty name makes exact() choose FMTBcd, so the kind is set here; it is then the one thing
    // that can lead to money.
    currency.type = FieldType::Currency;
    EXPECT_EQ(exactNumberTypeText(identity), u"numeric(10,0)"_s);
    EXPECT_EQ(exactNumberTypeText(bcdMoney), u"money"_s);
    EXPECT_EQ(exactNumberTypeText(currency), u"money"_s);
    // An upper-case name is expected in lower case, with its digits added.
    EXPECT_EQ(exactNumberTypeText(exact(u"DECIMAL"_s, 9, 3)), u"decimal(9,3)"_s);
    // Five places against money's four: the scale is checked for a money column of kind BCD just
    // as for Currency.
    EXPECT_EQ(typedExactNumber(bcdMoney, u"1.00001"_s).fault, TypedNumber::Fault::Scale);
}

} // namespace dbnumber_test
