// The generator's column model: entries and type texts from catalog rows, the default set
// type of each column, and the template pick list.
#include "datatools/fdatagen_model.h"
#include "support/qvtest.h"

#include <QFile>
#include <QTemporaryDir>

namespace fdatagen_model_test {

using namespace Qt::StringLiterals;

namespace {

// name, type, octet, precision, scale, max length, nullable, default, comment, identity, time scale
DataGenColumnRow row(const QString& name, const QString& type, const QString& precision, const QString& scale,
                     const QString& maxLength, bool nullable, const QString& timeScale = QString(),
                     const QString& identity = u"0"_s, const QString& def = QString())
{
    // The octet and comment fields are always left null, and identity is "0" unless given, so a
    // row built without that argument becomes an ordinary column. Nullability travels as the text
    // Y or N, not as a bool.
    return {name, type, QString(), precision, scale, maxLength, nullable ? u"Y"_s : u"N"_s, def, QString(), identity,
            timeScale};
}

// Builds the column directly instead of through ColumnFromCatalogRow, so nothing upper-cases the
// type here. Pass it in upper case, since the unsettable-type check compares exactly.
TColParams column(const QString& name, const QString& type, bool notNull)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.NotNull = notNull;
    return c;
}

} // namespace

// Sends the same catalog row through two independent conversions. DataGenTypeText keeps the
// catalog's lower-case spelling and depends on the server version, while ColumnFromCatalogRow
// takes no version and upper-cases the type, so the text and the sizes can differ for one column.
TEST(DataGenColumnModel, EntriesAndTypeTextsFromCatalogRows)
{
    struct Case {
        const char* why;
        DataGenColumnRow row;
        // Decides how a length of -1 is written: 13 gives "varchar(max)", 8 gives "nvarchar(-1)".
        // The entry's Length is 8000 in both cases.
        int version;
        QString typeText;
        QString dataType;
        int length;
        int scale;
        bool clob;
        bool notNull;
    };
    // Length does not always come from the same field. decimal(7,2) puts precision 7 in Length and
    // 2 in Scale, and time(3) puts its fraction scale in Length with Scale 0. float(53) shows 53
    // in the text but gets Length 0, because its max length is empty.
    const Case cases[] = {
        {"varchar(max): 8000 and clob", row(u"memo"_s, u"varchar"_s, {}, {}, u"-1"_s, true), 13, u"varchar(max)"_s,
         u"VARCHAR"_s, 8000, 0, true, false},
        {"nvarchar(max) below 9 keeps the catalog's length text", row(u"m"_s, u"nvarchar"_s, {}, {}, u"-1"_s, true), 8,
         u"nvarchar(-1)"_s, u"NVARCHAR"_s, 8000, 0, true, false},
        {"varbinary(max) is no clob", row(u"b"_s, u"varbinary"_s, {}, {}, u"-1"_s, true), 13, u"varbinary(max)"_s,
         u"VARBINARY"_s, 8000, 0, false, false},
        {"decimal: precision and scale", row(u"price"_s, u"decimal"_s, u"7"_s, u"2"_s, {}, false), 13,
         u"decimal(7,2)"_s, u"DECIMAL"_s, 7, 2, false, true},
        {"nchar: its length", row(u"code"_s, u"nchar"_s, {}, {}, u"10"_s, false), 13, u"nchar(10)"_s, u"NCHAR"_s, 10,
         0, false, true},
        {"time(3): the fraction scale", row(u"at"_s, u"time"_s, {}, {}, {}, true, u"3"_s), 13, u"time(3)"_s,
         u"TIME"_s, 3, 0, false, false},
        {"datetime2(7)", row(u"ts"_s, u"datetime2"_s, {}, {}, {}, false, u"7"_s), 13, u"datetime2(7)"_s,
         u"DATETIME2"_s, 7, 0, false, true},
        {"float: precision, length from the max length", row(u"f"_s, u"float"_s, u"53"_s, {}, {}, true), 13,
         u"float(53)"_s, u"FLOAT"_s, 0, 0, false, false},
        {"text is a clob", row(u"t"_s, u"text"_s, {}, {}, u"2147483647"_s, true), 13, u"text"_s, u"TEXT"_s,
         2147483647, 0, true, false},
        {"int has no size", row(u"n"_s, u"int"_s, u"10"_s, u"0"_s, {}, false), 13, u"int"_s, u"INT"_s, 0, 0, false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DataGenTypeText(c.row, c.version), c.typeText);
        // Seed 5 and increment 2 are passed although no row in the table is an identity, so the
        // zero seed checked below shows that the conversion drops them.
        const TColParams p = ColumnFromCatalogRow(c.row, 5, 2);
        EXPECT_EQ(p.ColumnName, c.row[0]);
        EXPECT_EQ(p.DataType, c.dataType);
        EXPECT_EQ(p.Length, c.length);
        EXPECT_EQ(p.Scale, c.scale);
        EXPECT_EQ(p.IsClob, c.clob);
        EXPECT_EQ(p.NotNull, c.notNull);
        EXPECT_FALSE(p.IsIdentity);
        EXPECT_EQ(p.ID_Seed, 0) << "seed and increment belong to the identity column only";
        // The conversion leaves the set type open; choosing one is the job of SetDefaultSetTypes,
        // which runs on the finished list.
        EXPECT_EQ(p.SetType, stNone);
    }

    // The last argument sets the identity field to "1", which is what makes the conversion take
    // over the seed 100 and the increment 5.
    const TColParams id = ColumnFromCatalogRow(row(u"id"_s, u"int"_s, u"10"_s, u"0"_s, {}, false, {}, u"1"_s), 100, 5);
    EXPECT_TRUE(id.IsIdentity);
    EXPECT_EQ(id.ID_Seed, 100);
    EXPECT_EQ(id.ID_Inc, 5);
}

TEST(DataGenColumnModel, CaptionsAndUnsettableTypes)
{
    // The caption list and kSetTypeCount have to grow together when a set type is added.
    EXPECT_EQ(SetTypeCaptions().size(), kSetTypeCount);
    EXPECT_EQ(SetTypeCaption(stNone), u"未指定"_s);
    EXPECT_EQ(SetTypeCaption(stLink), u"リンクテーブル値"_s);
    EXPECT_EQ(SetTypeCaption(stInvalid), u"指定不可"_s);
    EXPECT_EQ(UnsettableTypes().size(), 12);
    EXPECT_TRUE(IsUnsettableType(u"TIMESTAMP"_s));
    EXPECT_FALSE(IsUnsettableType(u"xml"_s)) << "compared with the upper-cased DataType, exactly";
}

// Several columns satisfy more than one rule on purpose, so the result depends on the order of the
// rules: "id" is both an identity and a primary key, and "created" is a date type that also has a
// default.
TEST(DataGenDefaults, FirstRuleThatAppliesDecides)
{
    // A fixed time with a non-zero clock part makes the two date starts distinguishable: midnight
    // for DATE, 15:09:26 for DATETIME2.
    const QDateTime now(QDate(2026, 3, 14), QTime(15, 9, 26));
    QList<TColParams> cols;
    TColParams idKey = column(u"id"_s, u"INT"_s, true);
    idKey.IsIdentity = true;
    TColParams withDefault = column(u"created"_s, u"DATETIME"_s, true);
    withDefault.Default = u"(getdate())"_s;
    // The order matters: the expected table and the index checks at the end address these columns
    // by position.
    cols << idKey << withDefault << column(u"ts"_s, u"TIMESTAMP"_s, true) << column(u"doc"_s, u"XML"_s, false)
         << column(u"code"_s, u"CHAR"_s, true) << column(u"day"_s, u"DATE"_s, true)
         << column(u"stamp"_s, u"DATETIME2"_s, true) << column(u"at"_s, u"TIME"_s, true)
         << column(u"qty"_s, u"DECIMAL"_s, true) << column(u"note"_s, u"NVARCHAR"_s, false)
         << column(u"flag"_s, u"BIT"_s, false) << column(u"seen"_s, u"SMALLDATETIME"_s, true)
         << column(u"no"_s, u"SMALLINT"_s, true);
    // Primary and unique members are mixed to show that both count as keys: "code" is primary and
    // "no" is unique, and both end as stSeqNum.
    DataGenKeys keys;
    keys.FPrimary = QStringList{u"id"_s, u"code"_s};
    keys.FUnique = QStringList{u"day"_s, u"stamp"_s, u"at"_s, u"no"_s};
    // Parent mode is off and there are no parent columns, so only the column's own properties and
    // the two key lists can decide.
    SetDefaultSetTypes(cols, keys, false, {}, now);

    struct Expect {
        TSetType type;
        bool strFull;
    };
    const Expect expected[] = {
        {stIdentity, false},   // identity before the key rules
        {stVar, false},        // its own default
        {stInvalid, false},    // NOT NULL TIMESTAMP (rowversion): the server fills it, no statement names it
        {stInvalid, false},    // nullable XML
        {stSeqNum, true},      // a CHAR key zero-filled
        {stSeqDate, false},    // DATE key
        {stSeqDate, false},    // DATETIME2 key
        {stRandDate, false},   // TIME key
        {stRandNum, false},    // NOT NULL DECIMAL
        {stRandStr, false},    // nullable NVARCHAR
        {stNone, false},       // nullable BIT
        {stRandDate, false},   // NOT NULL SMALLDATETIME
        {stSeqNum, false},     // a numeric key is not zero-filled
    };
    // Stops here on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ(cols.size(), std::size(expected));
    for (qsizetype i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE(cols[i].ColumnName.toStdString());
        EXPECT_EQ(cols[i].SetType, expected[i].type);
        EXPECT_EQ(cols[i].StrFull, expected[i].strFull);
    }
    // The default is kept as the catalog writes it, parentheses included, as a single-entry list.
    EXPECT_EQ(cols[1].Variable, QStringList{u"(getdate())"_s});
    EXPECT_EQ(cols[4].NumFrom, 1);
    EXPECT_EQ(cols[4].Marume, 1);
    EXPECT_EQ(cols[5].DateType, 1);
    EXPECT_EQ(cols[5].DateFrom, QDateTime(now.date(), QTime(0, 0))) << "a DATE key starts today";
    EXPECT_EQ(cols[6].DateFrom, now) << "other date keys start now";
    EXPECT_EQ(cols[12].NumFrom, 1);
}

// The first three columns each meet the condition of another rule as well, so the test fails if
// any of those rules is tried before the unsettable check.
TEST(DataGenDefaults, AColumnNoStatementNamesIsUnsettableWhateverElseItIs)
{
    TColParams guidKey = column(u"row_id"_s, u"UNIQUEIDENTIFIER"_s, true);
    guidKey.Default = u"(newid())"_s;
    QList<TColParams> cols;
    cols << guidKey << column(u"hash"_s, u"VARBINARY"_s, true) << column(u"ver"_s, u"TIMESTAMP"_s, true)
         << column(u"region"_s, u"INT"_s, true);
    // "VER" is written in another case than the column "ver", and "ver" is in the parent's column
    // list too, so that column could be linked in two ways.
    DataGenKeys keys;
    keys.FPrimary = QStringList{u"row_id"_s};
    keys.FUnique = QStringList{u"hash"_s};
    keys.FForeign1 = QStringList{u"VER"_s};
    keys.FForeign2 = QStringList{u"id"_s};
    SetDefaultSetTypes(cols, keys, true, {u"ver"_s, u"region"_s}, QDateTime::currentDateTime());
    const char* why[] = {"a key with a default", "a unique key", "a foreign and parent column in parent mode"};
    // Covers just the three unsettable columns, matching the three texts in why; "region" is the
    // counter-example and is checked after the loop.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(why[i]);
        EXPECT_EQ(cols[i].SetType, stInvalid);
        // A rule that ran and was then overruled would leave traces: the default's text, a link
        // column or a start number. All three must still be empty.
        EXPECT_TRUE(cols[i].Variable.isEmpty() && cols[i].LinkColumn.isEmpty() && cols[i].NumFrom == 0);
    }
    EXPECT_EQ(cols[3].SetType, stMaster) << "the rule touches unsettable types only";
}

TEST(DataGenDefaults, ParentModeTakesForeignAndParentColumnsFirst)
{
    QList<TColParams> cols;
    TColParams withDefault = column(u"Region"_s, u"INT"_s, true);
    withDefault.Default = u"((0))"_s;
    cols << column(u"ORDER_ID"_s, u"INT"_s, true) << withDefault << column(u"line"_s, u"INT"_s, true);
    DataGenKeys keys;
    keys.FPrimary = QStringList{u"line"_s};
    // The two foreign lists are read in parallel: position 0 pairs the child's "order_id" with the
    // parent's "id". Adding a name to one list needs its partner in the other.
    keys.FForeign1 = QStringList{u"order_id"_s};
    keys.FForeign2 = QStringList{u"id"_s};

    // SetDefaultSetTypes writes into the list it gets, so the first call works on a copy and the
    // second starts from untouched columns.
    QList<TColParams> normal = cols;
    // The parent column "region" is passed here too, which shows that the mode flag, and not an
    // empty list, switches the rule off.
    SetDefaultSetTypes(normal, keys, false, {u"region"_s}, QDateTime::currentDateTime());
    EXPECT_EQ(normal[0].SetType, stRandNum) << "outside parent mode the foreign key counts for nothing";
    EXPECT_EQ(normal[1].SetType, stVar);

    SetDefaultSetTypes(cols, keys, true, {u"region"_s}, QDateTime::currentDateTime());
    EXPECT_EQ(cols[0].SetType, stMaster);
    EXPECT_EQ(cols[0].LinkColumn, u"id"_s) << "the parent column at the same position";
    EXPECT_EQ(cols[1].SetType, stMaster) << "a parent column of the same name, ignoring case, beats the default";
    // The link takes the spelling "Region" of the column itself, not the "region" of the parent
    // list.
    EXPECT_EQ(cols[1].LinkColumn, u"Region"_s);
    // "line" matches neither a foreign nor a parent column, so it falls through to the ordinary
    // key rule even in parent mode.
    EXPECT_EQ(cols[2].SetType, stSeqNum);
}

// Of the four files two qualify: the extension is compared ignoring case, and only the last one
// counts, which rules out "d.txt.bak".
TEST(DataGenTemplates, TextFilesOfAnyCaseWithoutExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString& name : {u"a.txt"_s, u"B.TXT"_s, u"c.csv"_s, u"d.txt.bak"_s}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList items = DataGenTemplateItems(dir.path() + u'/');
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.takeFirst(), QString()) << "an empty first item";
    // The order of a directory listing is not relied on. The sort is case-sensitive, which puts
    // "B" before "a".
    items.sort();
    EXPECT_EQ(items, (QStringList{u"B"_s, u"a"_s}));
    // A folder that does not exist is no error; the list still holds its empty first item.
    EXPECT_EQ(DataGenTemplateItems(dir.path() + u"/missing/"_s), QStringList{QString()});
}

} // namespace fdatagen_model_test
