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
// ("1.5E3"), read exactly, never through a double, and taken only as the value written: the
// server would round a fraction digit past the column's scale away and refuse or overflow a
// whole part past its precision, so both are refused here, naming the rule. decimal(p,s) and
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
    // The sentence that names the type's rule the text breaks (empty for NoNumber).
    QString reason;
    // The whole message: "'…' は decimal(18,2) 型の値として正しくありません。" and the reason.
    QString refusal;
};
[[nodiscard]] TypedNumber typedExactNumber(const FieldDef& column, const QString& typed);
