// The table-and-column window's catalog texts and clipboard texts.
#include "core/qvsub_options.h"
#include "objects/schema/ffield_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace ffield_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Each test starts with Option.UseLowerName off and hands the global Option back unchanged, even
// when an assertion ends the test early, because the restore sits in the destructor.
class FieldText : public ::testing::Test {
protected:
    FieldText() { Option.UseLowerName = false; }
    ~FieldText() override { Option = m_saved; }

    // Fills in just the object index and the name; the other members keep their defaults. The
    // index picks the alias by position, so {1, "id"} with the aliases {"o", "d"} comes out as
    // d.id.
    static QList<FieldColumn> columns(std::initializer_list<std::pair<int, QString>> list)
    {
        QList<FieldColumn> result;
        for (const auto& [object, name] : list) {
            FieldColumn c;
            c.object = object;
            c.name = name;
            result << c;
        }
        return result;
    }

private:
    // A member initialiser runs before the constructor body, so this copy holds the options from
    // before UseLowerName is cleared. Copying inside the body after that assignment would lose the
    // original value.
    TqvOption m_saved = Option;
};

struct Profile {
    const char* name;
    ServerKind server;
};
// The order of the rows is the order of the sections in the golden text, so adding, renaming or
// moving a row changes what field-catalog must contain.
const Profile kProfiles[] = {{"v8", {8, false, 8}},     {"v9", {9, false, 9}},   {"v10", {10, false, 10}},
                             {"v13", {13, false, 13}}, {"azure", {12, true, 12}}};

} // namespace

// Joins the table, column and index queries of each profile into one text and compares it with a
// single golden file, so a changed query shows up under the heading of the profile it belongs to.
TEST(FieldCatalog, TextsPerServerBranch)
{
    QString all;
    for (const Profile& p : kProfiles) {
        all += u"-- "_s + QString::fromLatin1(p.name) + u"\r\n"_s;
        for (const CatalogQuery& q : {fieldTableQuery(p.server, {}), fieldColumnQuery(p.server), fieldIndexQuery(p.server)})
            all += q.id + u": "_s + q.sql + u"\r\n"_s;
    }
    // The synonym query takes no server argument, so it is written once after the loop instead of
    // once per profile.
    all += fieldSynonymQuery().id + u": "_s + fieldSynonymQuery().sql + u"\r\n"_s;
    EXPECT_TRUE(matchesGolden(all, kDir, u"field-catalog"_s));
}

TEST(FieldCatalog, TypeListFollowsTheButtonsAndTheVersion)
{
    struct Case {
        const char* why;
        int version;
        FieldKinds kinds;
        QString types;
    };
    // Blanks and commas count, because the list is compared as literal SQL. With user tables in
    // the list it starts with a blank, as in " 'U','V','SN'", while views alone must give exactly
    // "where a.xtype in ('V') and ".
    const Case cases[] = {
        {"below 10 user tables only", 9, {true, true, true}, u" 'U','V','SN'"_s},
        {"from 10 system tables too", 10, {true, false, false}, u" 'U', 'S'"_s},
        {"views alone lose the leading comma", 13, {false, true, false}, u"'V'"_s},
        {"synonyms alone", 13, {false, false, true}, u"'SN'"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QString sql = fieldTableQuery({c.version, false, c.version}, c.kinds).sql;
        EXPECT_TRUE(sql.contains(u"where a.xtype in ("_s + c.types + u") and "_s)) << sql.toStdString();
    }
}

TEST(FieldCatalog, ColumnCommentsJoinOnQuotedNameParts)
{
    // object_id parses its argument as a dotted name, so each part has to be quoted on its own. A
    // table called Order.Archive then stays one part, [Order.Archive], instead of being split at
    // its dot.
    for (int version : {8, 13}) {
        const QString sql = fieldColumnQuery({version, false, version}).sql;
        EXPECT_TRUE(sql.contains(u"object_id(quotename(a.TABLE_SCHEMA) + '.' + quotename(a.TABLE_NAME))"_s))
            << sql.toStdString();
        EXPECT_FALSE(sql.contains(u"a.TABLE_SCHEMA + N'.'"_s));
    }
}

TEST(FieldCatalog, FindTextIsACaseSensitiveSubstringAndBlanksShowAll)
{
    struct Case {
        QString name;
        QString find;
        bool matches;
    };
    // A find text made only of blanks counts as empty and matches everything, but one with other
    // characters is not trimmed: " rde" fails on "orders" although "rde" matches.
    const Case cases[] = {
        {u"orders"_s, u""_s, true},         {u"orders"_s, u"   "_s, true},  {u"orders"_s, u"ORD"_s, false},
        {u"orders"_s, u"rde"_s, true},      {u"orders"_s, u" rde"_s, false}, {u"My Orders"_s, u"y O"_s, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldFindMatches(c.name, c.find), c.matches) << c.name.toStdString() << " / " << c.find.toStdString();
}

TEST(FieldCatalog, ObjectsSortByNameIgnoringCase)
{
    // "A" and "a" are equal when case is ignored, and the input already has them in the expected
    // order. A sort that neither keeps the order of equal names nor breaks the tie by case could
    // swap them.
    QList<FieldObject> objects{{u"b"_s, 45, {}}, {u"A"_s, 45, {}}, {u"a"_s, 45, {}}, {u"C"_s, 45, {}}};
    sortFieldObjects(objects);
    QStringList names;
    for (const FieldObject& o : objects)
        names << o.name;
    EXPECT_EQ(names, (QStringList{u"A"_s, u"a"_s, u"b"_s, u"C"_s}));
}

TEST(FieldCatalog, ColumnTypeText)
{
    struct Case {
        QString type, maxLength, precision, scale;
        int version;
        QString text;
    };
    // The type decides which arguments are used: character and binary types take the length,
    // decimal and numeric take precision and scale, float and real take precision alone, and int
    // and datetime ignore what they are given. A length of -1 becomes "max" at version 9 but stays
    // -1 at version 8. The type name keeps its case, as NUMERIC shows.
    const Case cases[] = {
        {u"int"_s, u""_s, u"10"_s, u"0"_s, 13, u"int"_s},
        {u"char"_s, u"5"_s, u""_s, u""_s, 13, u"char(5)"_s},
        {u"nchar"_s, u"10"_s, u""_s, u""_s, 8, u"nchar(10)"_s},
        {u"binary"_s, u"16"_s, u""_s, u""_s, 13, u"binary(16)"_s},
        {u"nvarchar"_s, u"-1"_s, u""_s, u""_s, 9, u"nvarchar(max)"_s},
        {u"varbinary"_s, u"-1"_s, u""_s, u""_s, 8, u"varbinary(-1)"_s},
        {u"varchar"_s, u"40"_s, u""_s, u""_s, 13, u"varchar(40)"_s},
        {u"decimal"_s, u""_s, u"10"_s, u"2"_s, 13, u"decimal(10,2)"_s},
        {u"NUMERIC"_s, u""_s, u"18"_s, u"0"_s, 13, u"NUMERIC(18,0)"_s},
        {u"float"_s, u""_s, u"53"_s, u""_s, 13, u"float(53)"_s},
        {u"real"_s, u""_s, u"24"_s, u""_s, 13, u"real(24)"_s},
        {u"datetime"_s, u""_s, u"23"_s, u"3"_s, 13, u"datetime"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldColumnTypeText(c.type, c.maxLength, c.precision, c.scale, c.version), c.text);
}

TEST_F(FieldText, NamesAndColumnsWithAliases)
{
    // Brackets appear only around names that need them while UseLowerName is off, and a closing
    // bracket inside a name is doubled, so a]b becomes [a]]b].
    EXPECT_EQ(fieldObjectNamesText({u"orders"_s, u"Order Lines"_s, u"a]b"_s}), u"orders,[Order Lines],[a]]b]"_s);
    const QList<FieldColumn> cols = columns({{0, u"id"_s}, {1, u"id"_s}, {1, u"line no"_s}});
    EXPECT_EQ(fieldColumnNamesText(cols, {u"o"_s, u"d"_s}, true), u"o.id,d.id,d.[line no]"_s);
    EXPECT_EQ(fieldColumnNamesText(cols, {u"o"_s, u"my alias"_s}, true), u"o.id,[my alias].id,[my alias].[line no]"_s);
    EXPECT_EQ(fieldColumnNamesText(cols, {u"o"_s, u"my alias"_s}, false), u"o.id,my alias.id,my alias.[line no]"_s)
        << "SELECT writes the alias as typed";
    EXPECT_EQ(fieldColumnNamesText(cols, {u""_s, u"d"_s}, true), u"id,d.id,d.[line no]"_s) << "empty alias: bare column";

    // With the option on, plain names and aliases are bracketed too, so o.id turns into [o].[id].
    Option.UseLowerName = true;
    EXPECT_EQ(fieldColumnNamesText(cols, {u"o"_s, u"d"_s}, true), u"[o].[id],[d].[id],[d].[line no]"_s);
}

TEST_F(FieldText, SelectInsertAndUpdateStatements)
{
    // The option is read while a text is being built, so the select and insert texts must be made
    // before it is switched off below, and the update text after it.
    Option.UseLowerName = true;
    const QList<FieldColumn> two = columns({{0, u"id"_s}, {1, u"qty"_s}});
    const QString select = fieldSelectText({u"orders"_s, u"details"_s}, {u"o"_s, u"d"_s}, two);
    const QString star = fieldSelectText({u"orders"_s}, {}, {});
    const QList<FieldColumn> one = columns({{0, u"id"_s}, {0, u"Name"_s}});
    // The first argument is the object's schema and the second the default one. When they are
    // equal the schema is left out of the statement; hist against dbo gives [hist].[orders].
    const QString insertDefault = fieldInsertText(u"dbo"_s, u"dbo"_s, u"orders"_s, one);
    const QString insertOther = fieldInsertText(u"hist"_s, u"dbo"_s, u"orders"_s, one);
    const QString insertBare = fieldInsertText(u"dbo"_s, u"dbo"_s, u"orders"_s, {});
    Option.UseLowerName = false;
    const QString update = fieldUpdateText(u"hist"_s, u"dbo"_s, u"orders"_s, columns({{0, u"ID"_s}, {0, u"Name"_s}}));
    const QString all = select + u"\r\n--\r\n"_s + star + u"\r\n--\r\n"_s + insertDefault + u"\r\n--\r\n"_s
                        + insertOther + u"\r\n--\r\n"_s + insertBare + u"\r\n--\r\n"_s + update + u"\r\n"_s;
    EXPECT_TRUE(matchesGolden(all, kDir, u"field-statements"_s));
    // The alias was passed as "o" and is expected back in upper case, while the column keeps its
    // brackets and its case.
    EXPECT_TRUE(select.contains(u"O.[id]"_s)) << "the alias unbracketed (the formatter sets its case)";
    EXPECT_FALSE(insertDefault.contains(u"[dbo]"_s));
    EXPECT_TRUE(insertOther.contains(u"[hist].[orders]"_s));
    EXPECT_TRUE(update.contains(u"\"Name\" ="_s)) << update.toStdString();
}

} // namespace ffield_build_test
