/*
 * Checks the step that turns a field's stored text into an SQL literal, and the test that picks
 * out row-version columns. A table of field types runs through SQLValueLiteral, where the type,
 * the text and a separate NULL flag together decide between a bare number, a quoted string, an
 * N-prefixed string, hex or the word NULL. Floating-point values go further: they are written by
 * roundTripText, made into a literal and parsed back for an exact comparison.
 */
#include "core/qvsub_sqlvalue.h"

#include "support/qvtest.h"

#include <cstdlib>

namespace qvsub_sqlvalue_test {

using namespace Qt::StringLiterals;

namespace {

struct LiteralCase {
    const char* why;
    FieldType type;
    QString stored;
    // Decides NULL apart from the text: an empty stored string gives '' when this is false and
    // NULL when it is true.
    bool isNull;
    // Expected text with its delimiters. For 名前' the result is N'名前''': the inner quote is
    // doubled, and the third one closes the literal.
    QString literal;
};

} // namespace

TEST(SQLValueLiteral, WritesEachTypeSoTheServerReadsTheSameValue)
{
    const LiteralCase cases[] = {
        {"quote doubled", FieldType::String, u"O'Neil"_s, false, u"'O''Neil'"_s},
        {"empty text is no NULL", FieldType::String, u""_s, false, u"''"_s},
        {"NULL text", FieldType::Memo, u""_s, true, u"NULL"_s},
        {"char keeps its text", FieldType::FixedChar, u"ab"_s, false, u"'ab'"_s},
        {"Unicode text", FieldType::WideString, u"名前'"_s, false, u"N'名前'''"_s},
        {"empty Unicode text", FieldType::FixedWideChar, u""_s, false, u"N''"_s},
        {"NULL Unicode text", FieldType::WideMemo, u""_s, true, u"NULL"_s},
        {"text cut at NUL", FieldType::String, QString(u"ab"_s + QChar(0) + u"cd"_s), false, u"'ab'"_s},
        {"integer", FieldType::Integer, u"-42"_s, false, u"-42"_s},
        {"NULL integer", FieldType::Integer, u""_s, true, u"NULL"_s},
        {"decimal", FieldType::BCD, u"-0.5000"_s, false, u"-0.5000"_s},
        {"float exponent", FieldType::Float, u"1e+20"_s, false, u"1e+20"_s},
        {"number column holding text is quoted", FieldType::Integer, u"1; drop table t"_s, false,
         u"'1; drop table t'"_s},
        {"bit true", FieldType::Boolean, u"True"_s, false, u"1"_s},
        {"bit false", FieldType::Boolean, u"False"_s, false, u"0"_s},
        {"NULL bit", FieldType::Boolean, u""_s, true, u"NULL"_s},
        {"binary as hex", FieldType::VarBytes, u"0x00FF10"_s, false, u"0x00FF10"_s},
        {"empty binary", FieldType::Blob, u"0x"_s, false, u"0x"_s},
        {"NULL binary", FieldType::Bytes, u""_s, true, u"NULL"_s},
        {"uniqueidentifier quoted", FieldType::Guid, u"6F9619FF-8B86-D011-B42D-00C04FC964FF"_s, false,
         u"'6F9619FF-8B86-D011-B42D-00C04FC964FF'"_s},
        {"date unseparated", FieldType::Date, u"2024-01-31"_s, false, u"'20240131'"_s},
        {"time with its fraction", FieldType::Time, u"13:45:00.1234567"_s, false, u"'13:45:00.1234567'"_s},
        {"date-time with milliseconds", FieldType::TimeStamp, u"2024-01-31 13:45:00.123"_s, false,
         u"'2024-01-31T13:45:00.123'"_s},
        {"date-time to the minute", FieldType::TimeStamp, u"2024-01-31 13:45"_s, false, u"'2024-01-31T13:45:00'"_s},
        {"date-time without a time", FieldType::DateTime, u"2024-01-31"_s, false, u"'20240131'"_s},
        {"offset kept", FieldType::TimeStamp, u"2024-01-31 13:45:00.1234567 +09:00"_s, false,
         u"'2024-01-31T13:45:00.1234567+09:00'"_s},
        {"unreadable date quoted as stored", FieldType::DateTime, u"31/01/2024"_s, false, u"'31/01/2024'"_s},
        {"sql_variant", FieldType::Variant, u"x'y"_s, false, u"'x''y'"_s},
        {"unknown type keeps its text", FieldType::Unknown, u"POINT (1 2)"_s, false, u"N'POINT (1 2)'"_s},
    };
    for (const LiteralCase& c : cases) {
        // Adds the row's reason to a failure message; as EXPECT_EQ does not stop the loop, one run
        // reports each failing row.
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SQLValueLiteral(c.type, c.stored, c.isNull), c.literal);
    }
}

TEST(SQLValueLiteral, FloatsReadBackAsTheSameValue)
{
    // 0.1 + 0.2 needs 17 significant digits (0.30000000000000004), so a shorter text would read
    // back as another double. The very small and very large values bring exponents into the check.
    for (const double v : {0.1 + 0.2, 1.0 / 3.0, 123456789.123456789, -2.5e-300, 1e20}) {
        const QString literal = SQLValueLiteral(FieldType::Float, roundTripText(v), false);
        // Exact equality is intended here, with no tolerance. It also proves that the literal is
        // unquoted, since strtod stops at a leading quote and returns 0.
        EXPECT_EQ(std::strtod(literal.toLatin1().constData(), nullptr), v) << literal.toStdString();
    }
    const float r = 1.0f / 3.0f;
    const QString literal = SQLValueLiteral(FieldType::Single, roundTripText(r), false);
    // Parsed with strtof because the value is a float; compared as a double, the shortest text for
    // r would not be equal to it.
    EXPECT_EQ(std::strtof(literal.toLatin1().constData(), nullptr), r) << literal.toStdString();
    // Display text is shortened and must not be used to build literals: 0.1 + 0.2 shows as 0.3,
    // which reads back as a different double.
    EXPECT_EQ(displayText(FieldType::Single, roundTripText(r)), u"0.3333333"_s);
    EXPECT_EQ(displayText(FieldType::Float, roundTripText(0.1 + 0.2)), u"0.3"_s);
}

TEST(IsRowVersionColumn, OnlyTheServersBinaryTimestamp)
{
    FieldDef def;
    def.type = FieldType::Bytes;
    def.typeName = u"timestamp"_s;
    EXPECT_TRUE(IsRowVersionColumn(def));
    def.typeName = u"rowversion"_s;
    EXPECT_TRUE(IsRowVersionColumn(def));
    def.typeName = u"binary"_s;
    EXPECT_FALSE(IsRowVersionColumn(def));
    // The type name alone is not enough. The same "timestamp" that counted with the Bytes type is
    // refused once the field type is a date-time.
    def.type = FieldType::TimeStamp;
    def.typeName = u"timestamp"_s;
    EXPECT_FALSE(IsRowVersionColumn(def)) << "another driver's date-time";
}

} // namespace qvsub_sqlvalue_test
