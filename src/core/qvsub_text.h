#pragma once
// Identifier and literal quoting, small string operations, value conversions with
// defaults and Japanese width conversion, shared by every window.
#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

// Square brackets for an SQL Server identifier. A name whose first non-blank character is
// "[" is taken as already quoted when it is a well-formed bracketed name (parts may be
// joined by "."); otherwise brackets are added when `force` or the option UseLowerName is
// on, when the name holds one of . , ? / \ : ; { } @ ! " # $ % & ( ) = ^ |, when it is
// not a plain word of letters, digits and "_" (a blank, quote or "-" could change the
// statement), or when it is a reserved word (IsReservedWord). Every "]" inside the brackets is doubled.
[[nodiscard]] QString BracketName(const QString& name, bool force = false);

// How a name is bracketed, with the option passed in rather than read: `always` stands for
// force or UseLowerName; a `raw` name (read from the catalog or held by a model) is never
// taken as already quoted, so a table named "[Orders]" becomes "[[Orders]]]" and cannot
// stand for the table Orders. Everything else follows BracketName.
struct BracketRule {
    bool always = false;
    bool raw = false;
};
[[nodiscard]] QString BracketIdentifier(const QString& name, BracketRule rule);
// BracketName for a raw name, the option read from Option.
[[nodiscard]] QString BracketRawName(const QString& name, bool force = false);
// A name typed into a new object's name box, as the object is to be called: one
// well-formed bracketed name ("[My Table]", "[a]]b]") loses its brackets and its doubled
// "]"; any other text (several parts, an unclosed bracket, no bracket) is kept as typed.
[[nodiscard]] QString UnbracketName(const QString& typed);

// Double quotes for an identifier, inner quotes doubled, when it holds lower-case letters,
// outer blanks, "-", parentheses (also full-width) or anything but letters, digits, "_",
// "@", "#" and "$", or always when UseLowerName is on. A well-formed double-quoted name
// without parentheses is kept.
[[nodiscard]] QString QuoteName(const QString& name);

// The line that makes the following statement run in database: "use " + the name through
// BracketName (forced when `force`) + CR LF; empty for an empty name, so the statement runs
// in the session's current database. The session stays in that database afterwards.
[[nodiscard]] QString Use(const QString& database, bool force = false);
[[nodiscard]] QString Use(const QString& database, BracketRule rule);

// An SQL string literal: single quotes around the text, inner single quotes doubled.
[[nodiscard]] QString QuoteSQLString(QStringView s);
// The same appended to out (long scripts build one text without a temporary per value).
void AppendSQLString(QString& out, QStringView s);

// Characters first..last of s, 1-based and inclusive; empty when last < first.
[[nodiscard]] QString CopyRange(const QString& s, int first, int last);

// 1-based byte position of sub in s at or after byte start, 0 when none or when s is
// shorter than start. Both texts are in the ANSI code page (see ToAnsi).
[[nodiscard]] int AnsiPosFrom(QByteArrayView sub, QByteArrayView s, int start);
// Text in the ANSI code page (CP932), the form AnsiPosFrom works on.
[[nodiscard]] QByteArray ToAnsi(QStringView s);
[[nodiscard]] QString FromAnsi(QByteArrayView s);

// s without leading and trailing TAB, LF, CR and space; other control characters (a
// vertical tab, a form feed) stay, unlike QString::trimmed.
[[nodiscard]] QString TrimBlank(QStringView s);
[[nodiscard]] QStringView TrimBlankView(QStringView s);
[[nodiscard]] inline bool IsBlankChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// True when s equals one of values, or with `partial` contains one of them; case-sensitive.
// An empty value never matches in partial mode.
[[nodiscard]] bool MatchAny(QStringView s, const QStringList& values, bool partial);

[[nodiscard]] QString RemoveCR(QString s);
// s on one line: each line break (CR LF, CR or LF) becomes one blank.
[[nodiscard]] QString OneLine(QString s);

// Width in half-width cells: printable ASCII and half-width katakana count 1, every other
// UTF-16 unit (TAB included) counts 2.
[[nodiscard]] int DisplayLength(QStringView s);

// With the script option NullLine on, deletes the lines that are exactly empty; lines of
// blanks stay.
void RemoveBlankLines(QStringList& lines);
// The same with the option passed in.
void RemoveBlankLines(QStringList& lines, bool nullLine);

// Null (or an empty QVariant) gives the default; so does a value that does not convert.
[[nodiscard]] double VarToFloatDef(const QVariant& v, double defaultValue);
[[nodiscard]] int VarToIntDef(const QVariant& v, int defaultValue);
[[nodiscard]] QDateTime VarToDateTimeDef(const QVariant& v, const QDateTime& defaultValue);

// Full-width and half-width forms: ASCII, the ideographic space, katakana (voiced
// half-width pairs such as "ｶﾞ" combine into "ガ" and split back) and Japanese punctuation.
[[nodiscard]] QString ToFullWidth(QStringView s);
[[nodiscard]] QString ToHalfWidth(QStringView s);
