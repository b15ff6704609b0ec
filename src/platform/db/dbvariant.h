#pragma once
// Values held in a sql_variant column: the base type the server tells of one, and the SQL that
// writes or compares a text as a value of that base type. A value typed over another keeps
// the base type it replaces; a text bound as it is would be stored as a string, which no
// longer equals the number or date it shows and sorts among the strings.
#include <QString>
#include <QStringList>
#include <QVariant>

// What SQL_VARIANT_PROPERTY tells of a value: its base type (lower case) with its precision,
// scale and length in bytes. An empty type: the value is NULL.
struct VariantBase {
    QString type;
    int precision = 0;
    int scale = 0;
    int maxLength = 0;

    bool operator==(const VariantBase&) const = default;
};

// The base type as a declaration: "int", "decimal(10, 2)", "varbinary(2)", "datetime2(7)".
[[nodiscard]] QString variantTypeText(const VariantBase& base);
// A string base type, or none (NULL): a text typed over such a value is stored as typed, an
// nvarchar.
[[nodiscard]] bool variantTakesText(const VariantBase& base);
// A float or real: its value is found again by no equality, as a float column's is not.
[[nodiscard]] bool variantApproximate(const VariantBase& base);

// A text as a value of a base type: the SQL that stands for it around `marker` (the marker
// itself for a string of up to 4,000 characters, "CAST(marker AS type)" else, a longer
// string's type varchar) and the value bound to the marker (a
// number, a date or bytes typed; a decimal, money or a date and time with more than
// milliseconds as exact text); or why the text is no such value, naming the type, when it is
// not one or the type could hold it only rounded, cut or padded otherwise than the server
// does for a column of it. Empty text is NULL but over a string. `held` is the text of the value
// the typed one replaces: a datetimeoffset typed without an offset keeps its offset.
struct VariantValue {
    QString sql;
    QVariant value;
    QString refusal;
};
[[nodiscard]] VariantValue variantValue(const VariantBase& base, const QString& text, const QString& marker,
                                        const QString& held = QString());

// The select-list items that read the base type, precision, scale and length in bytes of the
// value in `column` (a bracketed reference), in that order.
[[nodiscard]] QStringList variantPropertyItems(const QString& column);
