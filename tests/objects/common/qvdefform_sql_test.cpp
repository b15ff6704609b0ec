// The definition windows' widget-free rules: their table, caption keys, file names and the
// all-or-nothing flag of drop-and-create scripts.
#include "objects/common/qvdefform_sql.h"
#include "support/qvtest.h"

namespace qvdefform_sql_test {

using namespace Qt::StringLiterals;

// Checks rules that work on plain values: a numeric code leads to a table entry, and that entry
// then shapes the caption key and the file name for an object's identity. Script building is
// tested apart from it, on lists of items alone.
TEST(DefinitionKind, EachWindowHasItsWordCodeAndSizeKey)
{
    // Codes and words are distinct but size keys are not: 51 and 52 share GUI\SOURCE, so a key
    // cannot be turned back into a kind.
    const struct {
        int code;
        QString word;
        QString key;
    } kinds[] = {{45, u"TABLE"_s, u"GUI\\TABLE"_s},     {47, u"VIEW"_s, u"GUI\\VIEW"_s},
                 {46, u"INDEX"_s, u"GUI\\INDEX"_s},     {66, u"CONSTRAINT"_s, u"GUI\\CONST"_s},
                 {58, u"SEQUENCE"_s, u"GUI\\SEQ"_s},    {60, u"SYNONYM"_s, u"GUI\\SYNONYM"_s},
                 {57, u"TRIGGER"_s, u"GUI\\TRIGGER"_s}, {51, u"PROCEDURE"_s, u"GUI\\SOURCE"_s},
                 {52, u"FUNCTION"_s, u"GUI\\SOURCE"_s}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.code);
        const DefinitionKind* kind = DefinitionKindOf(k.code);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->kindWord, k.word);
        EXPECT_EQ(kind->sizeKey, k.key);
    }
    // An unknown code gives a null pointer, so it has to be checked before use.
    EXPECT_EQ(DefinitionKindOf(68), nullptr);
}

TEST(DefinitionCaptionKey, NamesTheObjectAndTheConnectionUntrimmed)
{
    // The blank after dbo is kept, so names that differ only in trailing blanks get different
    // keys.
    EXPECT_EQ(DefinitionCaptionKey(*DefinitionKindOf(45), {u"Sales"_s, u"dbo "_s, u"Orders"_s, {}}, u"srv"_s, u"master"_s),
              u"TABLE - Sales.dbo .Orders @ srv.master"_s);
    EXPECT_EQ(DefinitionCaptionKey(*DefinitionKindOf(46), {u"Sales"_s, u"dbo"_s, u"IX1"_s, u"Orders"_s}, u"srv"_s,
                                   u"Sales"_s),
              u"INDEX - Sales.dbo.Orders.IX1 @ srv.Sales"_s)
        << "an index names its table";
}

TEST(DefinitionSaveFileName, JoinsSanitisedNamePartsUnderTheFolder)
{
    // The database is not part of the file name. Characters such as / and : are removed, not
    // replaced, so a/b and c:d become ab.cd.sql.
    const struct {
        const char* why;
        int code;
        QString dir;
        DefinitionIdentity id;
        QString file;
    } cases[] = {
        {"schema and name", 47, u"/home/u/"_s, {u"db"_s, u"dbo"_s, u"v"_s, {}}, u"/home/u/dbo.v.sql"_s},
        {"index: its table too", 46, u"/home/u/"_s, {u"db"_s, u"dbo"_s, u"IX"_s, u"T"_s}, u"/home/u/dbo.T.IX.sql"_s},
        {"a slash is no folder", 47, u"/home/u/"_s, {u"db"_s, u"a/b"_s, u"c:d"_s, {}}, u"/home/u/ab.cd.sql"_s},
        {"a folder without its delimiter", 47, u"/tmp"_s, {u"db"_s, u"s"_s, u"v"_s, {}}, u"/tmp/s.v.sql"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(DefinitionSaveFileName(c.dir, *DefinitionKindOf(c.code), c.id), c.file);
    }
    const QString longName(300, u'x');
    const QString cut = DefinitionSaveFileName(u"/t/"_s, *DefinitionKindOf(47), {{}, u"s"_s, longName, {}});
    // The limit counts bytes without the folder: s. and .sql take 6 of the 255, which leaves 249
    // for the name. The cut falls on the name, so the extension survives.
    EXPECT_EQ(cut.mid(3).toUtf8().size(), 255);
    EXPECT_TRUE(cut.endsWith(u".sql"_s));
}

TEST(DropAndCreate, RunsAllOrNothingOnlyWhenItDropsWhatItCreates)
{
    const QStringList drop{u"DROP VIEW [v]"_s, u"go"_s};
    const QStringList create{u"CREATE VIEW [v] AS SELECT 1"_s};
    // The drop items come first. The flag needs both halves, since a lone create has no dropped
    // object to bring back.
    const DefinitionScript both = DropAndCreate(drop, create);
    EXPECT_EQ(both.items, drop + create);
    EXPECT_TRUE(both.allOrNothing);
    EXPECT_FALSE(DropAndCreate({}, create).allOrNothing);
    // A half of blanks and line breaks counts as blank, even though its list is not empty.
    EXPECT_FALSE(DropAndCreate(drop, {u" \r\n"_s}).allOrNothing);
    EXPECT_TRUE(IsBlankScript({u" \t"_s, u"\r\n"_s}));
    EXPECT_FALSE(IsBlankScript({u"go"_s}));
}

} // namespace qvdefform_sql_test
