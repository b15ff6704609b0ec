// Where a paste goes by the tree's node, and the statements that copy a table's rows.
#include "operations/objcopy_model.h"
#include "support/qvtest.h"

namespace objcopy_model_test {

using namespace Qt::StringLiterals;

TEST(PasteDestination, TheFourRowsAndTheRefusedServerNode)
{
    // The node is given as its own image number and caption, followed by those of its parent; -1
    // and an empty caption mean there is no parent.
    struct Case {
        PasteNode node;
        TreeOrder order;
        std::optional<PasteDestination> expected;
    };
    // The second member of the expected value says whether the paste may offer the default schema:
    // true for the connection's own database, false for another one such as Archive. Under
    // KindsFirst the name comes from the third argument, Current.
    const Case cases[] = {
        // The connection's own database node, also on Azure.
        {{116, u"Sales"_s, 5, u"srv"_s}, TreeOrder::DatabasesFirst, PasteDestination{u"Sales"_s, true}},
        {{137, u"Sales"_s, 5, u"srv"_s}, TreeOrder::DatabasesFirst, PasteDestination{u"Sales"_s, true}},
        // Another database node, in either order.
        {{1, u"Archive"_s, 5, u"srv"_s}, TreeOrder::DatabasesFirst, PasteDestination{u"Archive"_s, false}},
        {{1, u"Archive"_s, 45, u"TABLE"_s}, TreeOrder::KindsFirst, PasteDestination{u"Archive"_s, false}},
        // A kind node below a database.
        {{45, u"TABLE"_s, 116, u"Sales"_s}, TreeOrder::DatabasesFirst, PasteDestination{u"Sales"_s, true}},
        {{47, u"VIEW"_s, 1, u"Archive"_s}, TreeOrder::DatabasesFirst, PasteDestination{u"Archive"_s, false}},
        // Kinds first: a kind node or the server node is the connection's database.
        {{45, u"TABLE"_s, 5, u"srv"_s}, TreeOrder::KindsFirst, PasteDestination{u"Current"_s, true}},
        {{5, u"srv"_s, -1, {}}, TreeOrder::KindsFirst, PasteDestination{u"Current"_s, true}},
        // The server node when databases come first names no database.
        {{5, u"srv"_s, -1, {}}, TreeOrder::DatabasesFirst, std::nullopt},
        {{-1, {}, -1, {}}, TreeOrder::DatabasesFirst, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = pasteDestination(c.node, c.order, u"Current"_s);
        // Asserted before the fields are compared, because a mismatch here would leave one of the
        // two optionals empty when it is dereferenced below.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.node.caption.toStdString();
        if (got) {
            EXPECT_EQ(got->database, c.expected->database) << c.node.caption.toStdString();
            EXPECT_EQ(got->defaultSchema, c.expected->defaultSchema) << c.node.caption.toStdString();
        }
    }
}

TEST(DataCopyStatements, BothListsNameTheWritableColumnsBracketed)
{
    ScriptEnv env;
    // With this option off, names elsewhere are bracketed only where needed; the copy statements
    // are expected to bracket each name regardless.
    env.option.UseLowerName = false;
    // Of the five columns, id is the identity and brings the SET IDENTITY_INSERT pair, total is
    // computed and ver is a timestamp. The last two take no inserted value, so both lists keep id,
    // name and a]b in the same order.
    const QList<PasteColumn> columns{{u"id"_s, true, false, u"int"_s},
                                     {u"name"_s, false, false, u"nvarchar"_s},
                                     {u"total"_s, false, true, u"money"_s},
                                     {u"ver"_s, false, false, u"timestamp"_s},
                                     {u"a]b"_s, false, false, u"int"_s}};
    EXPECT_EQ(dataCopyStatements(columns, env, u"Sales"_s, u"dbo"_s, u"Orders"_s, u"new"_s, u"Orders2"_s),
              (QStringList{u"SET IDENTITY_INSERT [new].[Orders2] ON"_s, u"go"_s, u"INSERT INTO [new].[Orders2]"_s,
                           u"  ([id], [name], [a]]b])"_s,
                           u"  SELECT [id], [name], [a]]b] FROM [Sales].[dbo].[Orders]"_s, u"go"_s,
                           u"SET IDENTITY_INSERT [new].[Orders2] OFF"_s, u"go"_s}));
    // Without an identity column the SET IDENTITY_INSERT pair is left out. The schema o.x has a
    // dot in it and must stay one bracketed part.
    const QList<PasteColumn> plain{{u"code"_s, false, false, u"int"_s}};
    EXPECT_EQ(dataCopyStatements(plain, env, u"売上"_s, u"o.x"_s, u"T"_s, u"s"_s, u"T2"_s),
              (QStringList{u"INSERT INTO [s].[T2]"_s, u"  ([code])"_s, u"  SELECT [code] FROM [売上].[o.x].[T]"_s,
                           u"go"_s}));
    // When no column can be written there is nothing to insert, so the result is empty and not an
    // INSERT with an empty list.
    EXPECT_TRUE(dataCopyStatements({{u"c"_s, false, true, u"int"_s}}, env, u"d"_s, u"s"_s, u"t"_s, u"s"_s, u"u"_s)
                    .isEmpty());
}

TEST(PasteQueries, NamesAreBuiltOnTheServerWithQuotename)
{
    // Owner and name each pass through quotename before they are joined, so a dot or ] inside one
    // of them cannot change how object_id splits the text.
    for (const CatalogQuery& q : {copyTemporalTypeQuery(), pasteIndexQuery(true), pasteIndexQuery(false), pasteColumnQuery()}) {
        EXPECT_TRUE(q.sql.contains(u"object_id(quotename(:OWNER) + '.' + quotename(:"_s)) << q.sql.toStdString();
        // In the quoted form a closing parenthesis follows :OWNER, so this text would appear only
        // if the bare parameter were concatenated.
        EXPECT_FALSE(q.sql.contains(u":OWNER + "_s)) << q.sql.toStdString();
    }
    EXPECT_TRUE(pasteIndexQuery(false).sql.contains(u"not(b.xtype = 'FK')"_s));
}

} // namespace objcopy_model_test
