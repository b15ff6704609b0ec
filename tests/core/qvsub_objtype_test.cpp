/*
 * Pins the translations between object type codes, type names and catalog letters with tables of
 * inputs and expected results. The directions are not mirror images: several codes share one name,
 * and some letters have a name but no code, so the tests check each direction on its own. They
 * call free functions and share no state, so they can run in any order.
 */
#include "core/qvsub_objtype.h"

#include "support/qvtest.h"

namespace qvsub_objtype_test {

using namespace Qt::StringLiterals;

TEST(ObjectTypeOfName, TranslatesByNameWordsOnly)
{
    // The lookup ignores case but does not trim: "login" gives 120, while " TABLE" and "TABLE "
    // give -1, the result for an unknown or null name.
    const struct { QString name; int code; } cases[] = {
        {u"Procedure"_s, 51},       {u"TABLE"_s, 45},      {u" TABLE"_s, -1},
        {u"TABLE "_s, -1},          {u"FILEGROUP"_s, -1},  {u"FILE"_s, -1},
        {u"TABLESPACE"_s, 69},      {u"LOGIN"_s, 120},     {u"login"_s, 120},
        {u"DATABASE"_s, 1},         {u"SCHEMA"_s, 4},      {u"USER"_s, 2},
        {u"materialized view log"_s, 62}, {u"JOB"_s, 97},  {u"SCHEDULE"_s, 117},
        {QString(), -1},            {u"QUEUE"_s, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectTypeOfName(c.name), c.code) << c.name.toStdString();
}

TEST(ObjectTypeName, NamesEveryCodeOfTheTableAndNothingElse)
{
    const struct { int code; QString name; } cases[] = {
        {69, u"FILEGROUP"_s}, {71, u"FILE"_s},   {119, u"LOGIN"_s},   {120, u"LOGIN"_s},
        {3, u"USER"_s},       {116, u"DATABASE"_s}, {118, u"DATABASE"_s}, {125, u"SCHEMA"_s},
        {126, u"SCHEMA"_s},   {51, u"PROCEDURE"_s}, {0, QString()},   {5, QString()},
        {-1, QString()},      {75, QString()},   {127, QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjectTypeName(c.code), c.name) << c.code;
}

TEST(ObjectTypeName, NamedCodesTranslateBackExceptFurtherIcons)
{
    for (int code = -1; code < 200; ++code) {
        const QString name = ObjectTypeName(code);
        if (name.isEmpty())
            continue;
        // Where several codes share a name, only one of them can come back: 119 and 120 are both
        // LOGIN, which translates to 120.
        const int back = ObjectTypeOfName(name);
        // Code 69 is named FILEGROUP, a word the reverse lookup does not know; it reaches 69
        // through TABLESPACE.
        if (code == 69)
            EXPECT_EQ(back, -1);
        else if (code == 3 || code == 71 || code == 116 || code == 118 || code == 119 || code >= 125)
            EXPECT_NE(back, code) << code;
        else
            EXPECT_EQ(back, code) << code;
    }
}

TEST(ObjectTypeOfXType, TranslatesCatalogLetters)
{
    // Blanks around the letters are trimmed and case is ignored, but an inner blank as in "U S"
    // matches nothing. A missing code does not mean a missing name: "pc" gives -1 and yet
    // PROCEDURE.
    const struct { QString xtype; int code; QString name; } cases[] = {
        {u"U"_s, 45, u"TABLE"_s},       {u"s "_s, 45, u"TABLE"_s},     {u" V"_s, 47, u"VIEW"_s},
        {u"ix"_s, 46, u"INDEX"_s},      {u"PK"_s, 66, u"CONSTRAINT"_s}, {u"UQ"_s, 66, u"CONSTRAINT"_s},
        {u"D"_s, 66, u"CONSTRAINT"_s},  {u"P"_s, 51, u"PROCEDURE"_s},  {u"X"_s, 51, u"PROCEDURE"_s},
        {u"pc"_s, -1, u"PROCEDURE"_s},  {u"TF"_s, 52, u"FUNCTION"_s},  {u"FS"_s, -1, u"FUNCTION"_s},
        {u"FT"_s, -1, u"FUNCTION"_s},   {u"TR"_s, 57, u"TRIGGER"_s},   {u"TA"_s, -1, u"TRIGGER"_s},
        {u"SO"_s, 58, u"SEQUENCE"_s},   {u"SN"_s, 60, u"SYNONYM"_s},   {u"SQ"_s, -1, u"QUEUE"_s},
        {u"IT"_s, -1, u"INNER TABLE"_s}, {u"R"_s, -1, u"RULE"_s},      {u"K"_s, -1, QString()},
        {QString(), -1, QString()},     {u"ZZ"_s, -1, QString()},      {u"U S"_s, -1, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ObjectTypeOfXType(c.xtype), c.code) << c.xtype.toStdString();
        EXPECT_EQ(ObjectTypeNameOfXType(c.xtype), c.name) << c.xtype.toStdString();
    }
}

TEST(XTypesOfObjectType, ReplacesTheListWithTheLettersInOrder)
{
    QStringList list{u"old"_s};
    XTypesOfObjectType(66, list);
    EXPECT_EQ(list, (QStringList{u"K"_s, u"PK"_s, u"F"_s, u"C"_s, u"D"_s, u"UQ"_s}));
    XTypesOfObjectType(51, list);
    EXPECT_EQ(list, (QStringList{u"P"_s, u"RF"_s, u"X"_s}));
    XTypesOfObjectType(46, list);
    EXPECT_EQ(list, QStringList{u"IX"_s});
    XTypesOfObjectType(1, list);
    EXPECT_TRUE(list.isEmpty());
    // Fill the list again: the call before left it empty, so a function that did nothing for an
    // unknown code would pass.
    list = {u"old"_s};
    XTypesOfObjectType(999, list);
    EXPECT_TRUE(list.isEmpty());
}

} // namespace qvsub_objtype_test
