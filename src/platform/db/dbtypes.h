#pragma once
// The field-type vocabulary of result sets and parameters, and the value-text rules.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

enum class FieldType {
    Unknown,
    String,        // varchar
    WideString,    // nvarchar
    Memo,          // text, varchar(max)
    WideMemo,      // ntext, nvarchar(max), xml
    FixedChar,     // char
    FixedWideChar, // nchar
    Byte,          // tinyint (0..255)
    SmallInt,
    Integer,
    LargeInt,      // bigint
    Single,        // real
    Float,         // float
    Currency,      // money, smallmoney
    BCD,           // decimal/numeric within the BCD precision limits
    FMTBcd,        // decimal/numeric beyond them
    Boolean,       // bit
    Date,
    Time,
    DateTime,
    TimeStamp,     // datetime, datetime2, smalldatetime, datetimeoffset
    Bytes,         // binary, timestamp/rowversion
    VarBytes,      // varbinary
    Blob,          // image, varbinary(max)
    Guid,          // uniqueidentifier
    Variant,       // sql_variant
};

QString fieldTypeName(FieldType t);
bool isStringType(FieldType t);
bool isNumericType(FieldType t);
bool isBinaryType(FieldType t);
bool isLargeType(FieldType t);   // memo and blob kinds: never compared in a WHERE

// A column of a result set as the driver describes it.
struct FieldDef {
    QString name;
    QString label;       // display label; the name unless the driver says otherwise
    FieldType type = FieldType::Unknown;
    int sqlType = 0;     // ODBC SQL type code
    QString typeName;    // the server's type name ("nvarchar", "money")
    int size = 0;        // characters for text, bytes for binary
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    bool autoIncrement = false;
    QString baseCatalog;
    QString baseSchema;
    QString baseTable;   // empty when the driver cannot tell
    QString baseColumn;
};

// Characters a field of this definition shows by default:
//   text kinds                 their size (10 when the driver gives none)
//   tinyint 3, smallint 6, int 11, bigint 20, bit 5 ("False")
//   real, float, money         10
//   decimal, numeric           precision + 2 (sign and point), 10 without a precision
//   date 10, time 8, date-time 18 (a grid widens 18 to the application's own format)
//   binary kinds               2 + 2 per byte ("0x" and hex), 10 without a size
//   uniqueidentifier 38, memo, blob, sql_variant and unknown kinds 10
int defaultDisplayWidth(const FieldDef& def);

// How a result's texts and types are shaped while it is fetched.
struct FormatOptions {
    bool strsTrim = false;       // drop trailing blanks of fixed-length char and nchar values
    bool strsEmpty2Null = false; // an empty character value reads as NULL
    int maxBcdPrecision = 18;    // decimals beyond these limits are FMTBcd
    int maxBcdScale = 4;
    bool currencyAsBcd = false;  // money reads as BCD instead of Currency
};

// Kind of a statement judged from its text alone (no server round trip).
enum class StatementKind { Unknown, Select, SelectForLock, Execute, Other };

enum class ParamKind { In, Out, InOut, Result };

// The field type for an ODBC SQL type code and the server's type name.
FieldType fieldTypeFor(int sqlType, const QString& typeName, int size, int precision, int scale,
                       const FormatOptions& fmt);

// Value texts: bit as "True"/"False", integers in decimal, floats with 15 significant
// digits (real with 7, its own precision), exact decimals as the server wrote them, binary
// as 0x and upper-case hex, dates as yyyy-MM-dd hh:mm:ss[.fff].
constexpr int kFloatDigits = 15;
constexpr int kSingleDigits = 7;
QString floatText(double v, int digits = kFloatDigits);
// A float or real as a dataset stores it: the shortest text that reads back as the same
// value (at most 17 and 9 significant digits; a real also when read through a double, as
// SQL Server reads a literal), so that exports and posted edits give back what the server
// holds. Grids and field texts still show 15 and 7 digits (displayText).
QString roundTripText(double v);
QString roundTripText(float v);
// The same written into out, which has room for kFloatTextRoom characters, without an
// allocation; returns the length. A fetch converts millions of values this way.
constexpr int kFloatTextRoom = 40;
qsizetype roundTripText(double v, char16_t* out);
qsizetype roundTripText(float v, char16_t* out);
// The same digits always with an exponent ("1.5E0"): a float or real held in a sql_variant,
// whose text must tell it from an exact number of the same value.
qsizetype scientificText(double v, char16_t* out);
qsizetype scientificText(float v, char16_t* out);
QString decimalText(QString driverText);
QString binaryText(const char* data, qsizetype len);
QByteArray bytesFromText(const QString& text);   // inverse of binaryText
QString boolText(bool v);
QString valueText(const QVariant& v);           // the text a QVariant stores as

// Date and time fields show their values in the application's formats (Qt patterns;
// "yyyy/MM/dd" and "HH:mm:ss" until set). A date-time at midnight shows its date only.
void setDateTimeFormats(const QString& dateFormat, const QString& timeFormat);
QString dateFormat();
QString timeFormat();
// The text a field of type t shows for its stored text: dates and times in the formats
// above, floats with 15 and reals with 7 significant digits; other types unchanged.
QString displayText(FieldType t, const QString& stored);
// The same, handing the text back without a copy when it is shown as stored.
QString displayText(FieldType t, QString&& stored);
// The text displayText shows when it differs from the stored one; nullopt when the stored
// text is shown as it is. Readers of a row store show most cells without copying them twice.
std::optional<QString> changedDisplayText(FieldType t, QStringView stored);
// The types whose shown text differs from the stored one (displayText).
bool showsDisplayText(FieldType t);
// Typed-in text of a date or time column as the value it stores, or why the column cannot take
// it (dbtypes_typed.cpp). Read are the forms people type: a date as "yyyy年M月d日", as three
// fields between "/", "-" or "." (a four-digit year first, else in the order of the date format
// in force, "dd/MM/yy"), or run together ("yyyymmdd", or as the date format writes it); a time
// of one- or two-digit hours and minutes, seconds optional, after a blank or "T"; a fraction
// after the seconds and one offset ("+hh:mm", "+hhmm", "Z" or "z"). Full-width digits and
// signs read as their ASCII forms. A two-digit year is 2000-2049 for 00-49, 1950-1999 for
// 50-99, as SQL Server reads one. Anything after them refuses the text, never dropped with a
// part. The value is taken only as the exact instant written, never rounded by this program
// or left to the server's rounding: datetime holds its fraction in 1/300 s steps (three
// digits ending in 0, 3 or 7), smalldatetime whole minutes, time(n), datetime2(n) and
// datetimeoffset(n) n digits (zeros past them change nothing). Only datetimeoffset takes an
// offset, the one typed; typed without one it keeps `heldOffset` (the value's it replaces),
// else +00:00. A date column takes a date-time only at midnight, a time column no date. The
// column's type is its typeName ("datetime2", "datetime2(3)") with its scale, else its kind
// at 100 ns. No machine time zone or clock takes part.
struct TypedDateTime {
    enum class Fault { None, NoDate, Leftover, DatePart, TimePart, Offset, Range, Steps };
    QString stored;    // the stored text ("yyyy-MM-dd hh:mm:ss.fff[ffff][ +hh:mm]"); empty when refused
    Fault fault = Fault::None;
    QString reason;    // the sentence that names the type's rule the text breaks (empty for NoDate)
    QString refusal;   // the whole message: "'…' は datetime 型の値として正しくありません。" and the reason
};
TypedDateTime typedDateTime(const FieldDef& column, const QString& typed, const QString& heldOffset = QString());
// The column's date or time type as declared: "datetime", "datetime2(3)", "time(7)".
QString dateTimeTypeText(const FieldDef& column);
// The offset at the end of a datetimeoffset's stored text ("+09:00"), empty when none.
QString storedOffset(QStringView stored);
// The instants a column of this definition holds: date, datetime2 and datetimeoffset from
// 0001-01-01 to 9999-12-31, datetime from 1753-01-01, smalldatetime from 1900-01-01 to
// 2079-06-06 23:59. Other types (and other servers' dates) are bounded by the calendar alone.
struct DateTimeRange {
    QDateTime first;
    QDateTime last;
};
DateTimeRange columnDateRange(const FieldDef& d);
// Empty when the stored text of a date or date-time lies in its column's range; else the
// words that refuse it, quoting `typed` (the stored text when empty). A value outside is
// never brought to the nearest end.
QString dateRangeRefusal(const FieldDef& d, const QString& stored, const QString& typed = QString());
// The text a cell's editor offers and a copy of the cell gives: the value whole, so that it
// can be typed or pasted back as it is. A date or time is displayText where the formats show
// every part of it (a four-digit year, the seconds), with a fraction of a second after the
// seconds as stored (trailing zeros dropped, at least three digits); where they would leave a
// part out (a two-digit year, no seconds, fewer digits than held) it is the stored form
// "yyyy-MM-dd HH:mm:ss[.fff...]" instead. A float or real is the shortest text that reads
// back as the same value (a real as the same real, also read through a double), written with
// an exponent where its shown text has one ("123456789.12345679", "1E-310", "3.4028235E38").
// Other types: displayText.
QString editText(FieldType t, const QString& stored);
bool isDateTimeType(FieldType t);
// `text` read with a Qt date-time `format` as a naive value: SQL Server's dates and times
// have no zone, and the machine's would refuse or move a time its clocks skip or repeat. The
// result's zone is UTC, which carries every date and time as written; invalid when `text` is
// no date-time of that form. Every QDateTime a value passes through is such a carrier.
QDateTime naiveDateTime(const QString& text, const QString& format);

// A stored text read back as the QVariant of the field's type (null for NULL).
QVariant typedValue(FieldType t, const QString& text, bool isNull);
