// The order the program gives a column's values where it sorts a result itself, value pairs
// by type against what SQL Server's ORDER BY gives them.
#include "support/qvtest.h"

#include "platform/db/dbsortorder.h"

namespace dbsortorder_test {

using namespace Qt::StringLiterals;

namespace {

FieldDef def(FieldType type, const QString& typeName)
{
    FieldDef d;
    d.type = type;
    d.typeName = typeName;
    return d;
}

struct OrderCase {
    const char* why;
    FieldDef column;
    QString a;
    QString b;
    int sign;   // of compare(a, b)
};

} // namespace

TEST(ServerOrder, ComparesAsTheServerDoes)
{
    const FieldDef nvarchar = def(FieldType::WideString, u"nvarchar"_s);
    const FieldDef decimal = def(FieldType::FMTBcd, u"decimal"_s);
    const FieldDef offset = def(FieldType::TimeStamp, u"datetimeoffset"_s);
    const FieldDef guid = def(FieldType::Guid, u"uniqueidentifier"_s);
    const OrderCase cases[] = {
        {"case ignored", nvarchar, u"apple"_s, u"APPLE"_s, 0},
        {"width ignored", nvarchar, u"ｂｅｔａ"_s, u"beta"_s, 0},
        {"hiragana and katakana of one reading", nvarchar, u"かたかな"_s, u"カタカナ"_s, 0},
        {"kana by reading", nvarchar, u"カタカナ"_s, u"さくら"_s, -1},
        {"accents count", nvarchar, u"e"_s, u"é"_s, -1},
        {"latin before kana", nvarchar, u"zebra"_s, u"あおい"_s, -1},
        {"decimal(38) beyond a double", decimal, u"12345678901234567.9"_s, u"12345678901234567.1"_s, 1},
        {"more digits are larger", decimal, u"10.0"_s, u"9.99"_s, 1},
        {"negatives turn round", decimal, u"-10.0"_s, u"-9.5"_s, -1},
        {"trailing zeros and minus zero", decimal, u"-0.00"_s, u"0"_s, 0},
        {"a fraction without its zero", decimal, u".5"_s, u"0.50"_s, 0},
        {"bigint by value", def(FieldType::LargeInt, u"bigint"_s), u"-5"_s, u"3"_s, -1},
        {"float by value", def(FieldType::Float, u"float"_s), u"1E20"_s, u"9.5"_s, 1},
        {"offset by instant", offset, u"2024-01-01 10:00:00.0000000 +09:00"_s, u"2024-01-01 05:00:00.0000000 +00:00"_s, -1},
        {"one instant, two offsets", offset, u"2024-01-01 10:00:00 +09:00"_s, u"2024-01-01 01:00:00 +00:00"_s, 0},
        {"the day changes with the offset", offset, u"2023-12-31 23:30:00 -02:00"_s, u"2024-01-01 01:00:00 +00:00"_s, 1},
        {"fractions after the instant", offset, u"2024-01-01 10:00:00.1234567 +09:00"_s,
         u"2024-01-01 01:00:00.1234566 +00:00"_s, 1},
        {"guid: the last six bytes first", guid, u"FF000000-0000-0000-0000-000000000000"_s,
         u"00000000-0000-0000-0000-000000000001"_s, -1},
        {"guid: the first group backwards", guid, u"01000000-0000-0000-0000-000000000000"_s,
         u"00000001-0000-0000-0000-000000000000"_s, -1},
        {"guid: the fourth group before the third", guid, u"00000000-0000-0001-0000-000000000000"_s,
         u"00000000-0000-0000-0100-000000000000"_s, -1},
        {"guid: letter case", guid, u"{0000000a-0000-0000-0000-000000000000}"_s, u"0000000A-0000-0000-0000-000000000000"_s, 0},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.why);
        const int got = ServerOrder(c.column).compare(c.a, c.b);
        EXPECT_EQ(got < 0 ? -1 : (got > 0 ? 1 : 0), c.sign);
    }
}

TEST(ServerOrder, TheServerComparesNeitherLargeTextsNorSpatialValues)
{
    for (const QString& type : {u"text"_s, u"ntext"_s, u"image"_s, u"xml"_s, u"geography"_s, u"geometry"_s})
        EXPECT_FALSE(ServerSortsColumn(def(FieldType::Unknown, type))) << type.toStdString();
    for (const QString& type : {u"varchar"_s, u"nvarchar"_s, u"varbinary"_s, u"sql_variant"_s, u"hierarchyid"_s})
        EXPECT_TRUE(ServerSortsColumn(def(FieldType::Unknown, type))) << type.toStdString();
}

} // namespace dbsortorder_test
