// The object tree's and column lookup's statements and the texts they put into the editor.
#include "core/qvsub_options.h"
#include "sqleditor/rmemo_objtree_model.h"

#include <gtest/gtest.h>

namespace rmemo_objtree_model_test {

using namespace Qt::StringLiterals;

namespace {

TNodeSelInfo node(const QString& text, int type, int level, int index, int parentIndex, bool parentExpanded = true,
                  const QString& database = QString())
{
    TNodeSelInfo n;
    n.sText = text;
    n.nObjType = type;
    n.nLevel = level;
    n.nIndex = index;
    n.nParentIndex = parentIndex;
    n.bParentExpanded = parentExpanded;
    n.sDataBase = database;
    return n;
}

// The member copy of the options is made before the constructor's body changes them, so the
// destructor puts back what was there before the test.
class LowerNames : public ::testing::Test {
protected:
    LowerNames() { Option.UseLowerName = true; }
    ~LowerNames() override { Option = m_saved; }

private:
    TqvOption m_saved = Option;
};

} // namespace

TEST(ObjTreeNames, SplitAtTheFirstPointAndOnceMore)
{
    // The text is cut at its first point and, if the rest has another, cut once more with the
    // first part dropped: a.b.c.d gives b and c.d. A text without a point has no schema.
    const struct {
        QString text, schema, name;
    } cases[] = {
        {u"T1"_s, QString(), u"T1"_s},
        {u"dbo.T1"_s, u"dbo"_s, u"T1"_s},
        {u"sales.dbo.T1"_s, u"dbo"_s, u"T1"_s},
        {u"a.b.c.d"_s, u"b"_s, u"c.d"_s},
    };
    for (const auto& c : cases) {
        const TqvObjName n = SplitObjectName(c.text);
        EXPECT_EQ(n.schema, c.schema) << c.text.toStdString();
        EXPECT_EQ(n.Name, c.name) << c.text.toStdString();
    }
}

TEST_F(LowerNames, TreeTextsJoinLikeEntriesAndPrefixOtherDatabases)
{
    // Entries come in the tree's order, not in the order given: c2 before c1 still gives [c1],
    // [c2]. Equal kinds are joined by a comma, a table and its columns by a blank, a database and
    // its table by a point.
    const struct {
        const char* what;
        std::vector<TNodeSelInfo> nodes;
        QString text;
    } cases[] = {
        {"two columns of one table", {node(u"c2"_s, 144, 4, 1, 0), node(u"c1"_s, 144, 4, 0, 0)}, u"[c1], [c2]"_s},
        {"a table with two of its columns",
         {node(u"c1"_s, 144, 4, 0, 0), node(u"dbo.T1"_s, 45, 3, 0, 0), node(u"c2"_s, 144, 4, 1, 0)},
         u"[dbo].[T1] [c1], [c2]"_s},
        {"two tables", {node(u"dbo.T1"_s, 45, 3, 0, 0), node(u"dbo.T2"_s, 45, 3, 1, 0)}, u"[dbo].[T1], [dbo].[T2]"_s},
        {"a table of another database", {node(u"dbo.T1"_s, 45, 3, 0, 0, true, u"db1"_s)}, u"[db1].[dbo].[T1]"_s},
        {"a column hidden by collapsing", {node(u"dbo.T1"_s, 45, 3, 0, 0), node(u"c1"_s, 144, 4, 0, 0, false)},
         u"[dbo].[T1]"_s},
        {"a kind node", {node(u"TABLE"_s, 45, 2, 0, 1)}, u"[TABLE]"_s},
        {"the connection's database before its table",
         {node(u"Sales"_s, 116, 1, 0, 0), node(u"dbo.T1"_s, 45, 3, 0, 0)}, u"[Sales].[dbo].[T1]"_s},
        {"the connection's database alone", {node(u"Sales"_s, 116, 1, 0, 0)}, u"[Sales]"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TreeInsertText(c.nodes), c.text) << c.what;
}

TEST_F(LowerNames, CatalogNamesAreNeverTakenAsAlreadyBracketed)
{
    // The caption and the parts differ, so the result tells which was read. Splitting at points
    // would also tear the name a.b] apart; its closing bracket is doubled, giving [a.b]]].
    TNodeSelInfo table = node(u"dbo.[x]"_s, 45, 3, 0, 0);
    table.hasParts = true;
    table.parts = {u"dbo"_s, u"a.b]"_s};
    EXPECT_EQ(TreeInsertText({table}), u"[dbo].[a.b]]]"_s) << "the kept parts, not the split text";
}

TEST_F(LowerNames, LookupRowsNameTheirDatabaseOnlyWhenItIsAnother)
{
    // Each row is a database, then schema and name. Sales is the connection's and gets no prefix,
    // nor does a row without a database; db1 does. Rows are joined by blanks, without commas.
    const QList<TObjListRow> rows{{u"Sales"_s, {u"dbo"_s, u"T1"_s}}, {u"db1"_s, {u"s"_s, u"V1"_s}}, {QString(), {u"dbo"_s, u"T2"_s}}};
    EXPECT_EQ(ListInsertText(rows, u"Sales"_s), u"[dbo].[T1] [db1].[s].[V1] [dbo].[T2]"_s);
}

TEST(ObjTreeStatements, TheCatalogTextsAsSent)
{
    const TqvOption saved = Option;
    // With this option off a plain name goes unbracketed, as in use Sales; a]b needs brackets and
    // has its closing one doubled.
    Option.UseLowerName = false;
    EXPECT_EQ(ObjTreeUseSql(u"Sales"_s), u"use Sales"_s);
    EXPECT_EQ(ObjTreeUseSql(u"a]b"_s), u"use [a]]b]"_s);
    EXPECT_EQ(ObjTreeColumnsSql(u"dbo"_s, u"O'Brien"_s),
              u" select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = N'dbo' AND  TABLE_NAME = "
              u"N'O''Brien' ORDER BY ORDINAL_POSITION"_s);
    // The arguments are the object type, the server version and whether system objects are listed.
    // Version 13 reads sys.objects and schema_name, version 8 sysobjects and user_name.
    EXPECT_EQ(ObjTreeObjectsSql(45, 13, false),
              u" select name,schema_name(schema_id) from sys.objects where type in('U') order by schema_name(schema_id),    name"_s);
    EXPECT_EQ(ObjTreeObjectsSql(47, 8, false),
              u" select name,user_name(uid) from sysobjects where xtype in('V') order by user_name(uid),    name"_s);
    const QString functions = ObjTreeObjectsSql(52, 13, false);
    EXPECT_TRUE(functions.contains(u"type in('FN',"_s)) << functions.toStdString();
    EXPECT_NE(ObjTreeObjectsSql(45, 13, true), ObjTreeObjectsSql(45, 13, false)) << "system tables too";

    EXPECT_EQ(SearchColumnsSql(u"Sales"_s, u"cust_id'"_s),
              u"select  'COLUMN' AS \"OBJ_TYPE\"        ,a.TABLE_CATALOG AS \"OBJ_DB\"        ,a.COLUMN_NAME AS "
              u"\"OBJ_NAME\"        ,b.type AS \"REF_OBJ_TYPE\"        ,a.TABLE_CATALOG AS \"REF_OBJ_DB\"        "
              u",TABLE_SCHEMA + '.' + TABLE_NAME AS \"REF_OBJ_NAME\"        ,'' AS \"REF_DB_LINK\"   from  "
              u"INFORMATION_SCHEMA.COLUMNS a  inner  join sys.objects b     on  object_id(TABLE_CATALOG  + '.' + "
              u"TABLE_SCHEMA + '.' + TABLE_NAME ) = b.object_id  WHERE  a.TABLE_CATALOG = (N'Sales') AND "
              u"UPPER(COLUMN_NAME) LIKE N'%CUST_ID''%'"_s);
    // EXPECT goes on after a failure, so this line is reached; an ASSERT above it would return
    // early and leave the changed option to later tests.
    Option = saved;
}

} // namespace rmemo_objtree_model_test
