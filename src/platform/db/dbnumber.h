#pragma once
// Typed-in text of an exact number (decimal, numeric, money, smallmoney) as the value its column
// stores, or why the column cannot hold it. Every road a typed number takes to the server (both
// grids, a paste, a sql_variant's value, a procedure's parameter) reads it here.
#include <QString>

struct FieldDef;

// The column's exact number type as declared: "decimal(18,2)", "numeric(5,0)", "money",
// "smallmoney"; "decimal" alone when the driver tells no precision. The type is the column's
// typeName (its first word, without parentheses), else its kind: Currency is money, BCD and
// FMTBcd decimal.
[[nodiscard]] QString exactNumberTypeText(const FieldDef& column);

// A number typed as digits with one optional point, an optional sign and an optional exponent
// ("1.5E3"), full-width forms read as their ASCII ones ("１２．５"), and commas grouping the whole
// part's digits by three ("1,234.5"; no others), read exactly, never through a double, and
// taken only as the value written: the server would round a fraction digit past the column's
// scale away and refuse or overflow a whole part past its precision, so both are refused here,
// naming the rule; text that is no number is refused naming what makes it none. decimal(p,s) and
// numeric(p,s) hold p - s digits before the point and s after it; money and smallmoney four
// after it, within -922,337,203,685,477.5808 to 922,337,203,685,477.5807 and -214,748.3648 to
// 214,748.3647. Zeros before the first digit and after the last fraction digit change no value
// and never count. A column whose precision is not told holds the 38 digits SQL Server's
// decimals hold at most.
struct TypedNumber {
    enum class Fault { None, NoNumber, Scale, Whole, Range };
    // The value in plain digits ("-1234.50"): no exponent, no "+", no zeros before the whole
    // part's first digit, fraction zeros only up to the scale. Empty when refused.
    QString stored;
    Fault fault = Fault::None;
    // The sentence that names what is wrong: the character that is no digit, the commas, the
    // type's rule the text breaks.
    QString reason;
    // The whole message: "'…' は decimal(18,2) 型の値として正しくありません。" and the reason.
    QString refusal;
};
[[nodiscard]] TypedNumber typedExactNumber(const FieldDef& column, const QString& typed);

// Typed-in text of a column of any number type as the value it stores, or why it cannot: the
// exact types as typedExactNumber reads them; tinyint, smallint, int and bigint as whole
// numbers within their ranges, read the same way (an exponent or zeros after the point that
// leave a whole number are that number); float and real as the nearest value their type holds,
// refused past its largest value or where the type would hold only zero for a value that is
// none; bit as 1, 0, True, False, yes or no. The type is the column's typeName (its first word),
// else its kind. stored is the field's stored text of the value ("True" for a bit).
[[nodiscard]] TypedNumber typedNumber(const FieldDef& column, const QString& typed);
// The column typedNumber reads a value of a number type by, named as the server names it
// ("int", "bit", "money", "decimal"; lower case); a name of no other number type reads as an
// exact number. Precision and scale are the caller's.
[[nodiscard]] FieldDef numberColumn(const QString& typeName);
