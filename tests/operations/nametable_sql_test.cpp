// The script-name table's entry per server and its name as SQL.
#include "operations/nametable_sql.h"

#include "core/qvsub_options.h"

#include "support/qvtest.h"

#include <optional>

namespace nametable_sql_test {

using namespace Qt::StringLiterals;

namespace {

// The table entries live in the global ScriptOption, so each test works on that global and the
// fixture puts the earlier value back afterwards.
class NameTableEntries : public ::testing::Test {
protected:
    void TearDown() override { ScriptOption = m_saved; }

private:
    // Copied while the fixture object is built, which gtest does anew for each test, so it holds
    // the state from before the test body writes to NameTable.
    TScriptOption m_saved = ScriptOption;
};

} // namespace

TEST_F(NameTableEntries, AreFoundSetAndRemovedForTheirServerOnly)
{
    // An entry reads server=table. The neighbours srv2 and srv.x both begin with srv, and srv2
    // comes first, so a lookup that compared only the beginning would return Other.dbo.NAMES for
    // srv.
    ScriptOption.NameTable = {u"srv2=Other.dbo.NAMES"_s, u"srv=Sales.dbo.SCRIPTNAME"_s, u"srv.x=Z"_s};
    EXPECT_EQ(NameTableEntry(u"srv"_s), u"Sales.dbo.SCRIPTNAME"_s);
    EXPECT_EQ(NameTableEntry(u"srv2"_s), u"Other.dbo.NAMES"_s);
    EXPECT_EQ(NameTableEntry(u"SRV"_s), QString()) << "the server is matched exactly";
    EXPECT_EQ(NameTableEntry(u"sr"_s), QString()) << "a prefix of a server is no match";

    // The stored text becomes srv=[a=b].dbo.T, so reading it back has to cut at the first = and
    // leave the second one in the name.
    SetNameTableEntry(u"srv"_s, u"[a=b].dbo.T"_s);
    EXPECT_EQ(ScriptOption.NameTable,
              (QStringList{u"srv2=Other.dbo.NAMES"_s, u"srv=[a=b].dbo.T"_s, u"srv.x=Z"_s}))
        << "replaced in place";
    EXPECT_EQ(NameTableEntry(u"srv"_s), u"[a=b].dbo.T"_s) << "an = in the table name stays in it";

    // A null name removes the entry, and for a server without one it changes nothing.
    SetNameTableEntry(u"srv"_s, QString());
    EXPECT_EQ(ScriptOption.NameTable, (QStringList{u"srv2=Other.dbo.NAMES"_s, u"srv.x=Z"_s}));
    SetNameTableEntry(u"new"_s, QString());
    EXPECT_EQ(ScriptOption.NameTable, (QStringList{u"srv2=Other.dbo.NAMES"_s, u"srv.x=Z"_s}));
    // The name is trimmed before it is stored, and a new server goes to the end of the list.
    SetNameTableEntry(u"new"_s, u" T "_s);
    EXPECT_EQ(ScriptOption.NameTable.constLast(), u"new=T"_s);
    SetNameTableEntry(u"new"_s, u"  "_s);
    EXPECT_EQ(ScriptOption.NameTable, (QStringList{u"srv2=Other.dbo.NAMES"_s, u"srv.x=Z"_s})) << "blank is empty";
}

TEST(SplitNameTableName, SplitsUpToThreePartsAndRefusesTheRest)
{
    // A text that is refused has nullopt. An unbracketed part may hold blanks and semicolons: it
    // remains one part, and NameTableSql later makes it one bracketed identifier.
    const struct {
        QString text;
        std::optional<QStringList> parts;
    } cases[] = {
        {u"SCRIPTNAME"_s, QStringList{u"SCRIPTNAME"_s}},
        {u"dbo.SCRIPTNAME"_s, QStringList{u"dbo"_s, u"SCRIPTNAME"_s}},
        {u"Sales.dbo.SCRIPTNAME"_s, QStringList{u"Sales"_s, u"dbo"_s, u"SCRIPTNAME"_s}},
        {u"[a.b].[c]]d]"_s, QStringList{u"a.b"_s, u"c]d"_s}},
        {u"販売.dbo.スクリプト名"_s, QStringList{u"販売"_s, u"dbo"_s, u"スクリプト名"_s}},
        {u" Sales . [My Table] "_s, QStringList{u"Sales"_s, u"My Table"_s}},
        {u"[Sales].dbo.[x;DROP TABLE t--]"_s, QStringList{u"Sales"_s, u"dbo"_s, u"x;DROP TABLE t--"_s}},
        {u"a.b.c.d"_s, std::nullopt},
        {u"a..b"_s, std::nullopt},
        {u".a"_s, std::nullopt},
        {u"a."_s, std::nullopt},
        {QString(), std::nullopt},
        {u"[]"_s, std::nullopt},
        {u"[a.b"_s, std::nullopt},
        {u"[a]]"_s, std::nullopt},
        {u"a]b"_s, std::nullopt},
        {u"[a]b"_s, std::nullopt},
        {u"dbo.T; DROP TABLE x"_s, QStringList{u"dbo"_s, u"T; DROP TABLE x"_s}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitNameTableName(c.text), c.parts) << c.text.toStdString();
}

TEST(NameTableSql, BracketsEveryPart)
{
    EXPECT_EQ(NameTableSql({u"x]y"_s}), u"[x]]y]"_s);
    // Splitting turns [c]]d] into c]d, and quoting doubles the ] again, so the text survives the
    // round trip.
    EXPECT_EQ(NameTableSql(*SplitNameTableName(u"[a.b].[c]]d]"_s)), u"[a.b].[c]]d]"_s);
    EXPECT_EQ(NameTableSql(*SplitNameTableName(u"dbo.T; DROP TABLE x"_s)), u"[dbo].[T; DROP TABLE x]"_s);
    EXPECT_EQ(NameTableSelectSql({u"Sales"_s, u"dbo"_s, u"SCRIPTNAME"_s}),
              u"SELECT DATABASE_NAME, OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM [Sales].[dbo].[SCRIPTNAME]"_s);
}

} // namespace nametable_sql_test
