// The script-name table window's texts: the split of a server's entry into the boxes, and
// the statements it sends, pinned as golden files.
#include "operations/fnametbl_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fnametbl_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

} // namespace

// The last two arguments stand in for the parts an entry leaves out: SCRIPTNAME takes both master
// and guest, dbo.SCRIPTNAME takes only master, and Sales.dbo.SCRIPTNAME takes neither.
TEST(SplitNameTableBoxes, EntriesFillTheBoxesTheyName)
{
    struct Case {
        QString entry;
        std::optional<QString> database;
        std::optional<QString> schema;
        QString table;
    };
    // Four parts leave database and schema unset, which is not the same as an empty text, and keep
    // the last part as the table. A dot inside brackets does not split, so [Sales.2024] is one
    // part and loses its brackets.
    const Case cases[] = {
        {u"SCRIPTNAME"_s, u"master"_s, u"guest"_s, u"SCRIPTNAME"_s},
        {u"dbo.SCRIPTNAME"_s, u"master"_s, u"dbo"_s, u"SCRIPTNAME"_s},
        {u"Sales.dbo.SCRIPTNAME"_s, u"Sales"_s, u"dbo"_s, u"SCRIPTNAME"_s},
        {u"a.b.c.d"_s, std::nullopt, std::nullopt, u"d"_s},
        {u"売上.営業部.スクリプト名"_s, u"売上"_s, u"営業部"_s, u"スクリプト名"_s},
        {u"[Sales.2024].dbo.[Names]"_s, u"Sales.2024"_s, u"dbo"_s, u"Names"_s},
    };
    for (const Case& c : cases) {
        const NameTableBoxes boxes = SplitNameTableBoxes(c.entry, u"master"_s, u"guest"_s);
        EXPECT_EQ(boxes.database, c.database) << c.entry.toStdString();
        EXPECT_EQ(boxes.schema, c.schema) << c.entry.toStdString();
        EXPECT_EQ(boxes.table, c.table) << c.entry.toStdString();
    }
}

TEST(NameTableStatements, ReadTargetCaptionAndExistenceQuoteEveryName)
{
    EXPECT_EQ(NameTableReloadSql(u"Sales"_s, u"dbo"_s, u"SCRIPTNAME"_s),
              u"use [Sales]\r\nSELECT DATABASE_NAME, OWNER, OBJECT_NAME, OBJECT_TYPE, SCRIPT_NAME FROM "
              "[dbo].[SCRIPTNAME]"_s);
    // A closing bracket inside a name is doubled, so a]b becomes [a]]b] and cannot end the quoted
    // name early.
    EXPECT_EQ(NameTableEditTarget(u"Sales"_s, u"dbo"_s, u"a]b"_s), u"[Sales].[dbo].[a]]b]"_s);
    EXPECT_EQ(NameTableCaption(u"Sales"_s, u"dbo"_s, u"SCRIPTNAME"_s, u"srv"_s),
              u"スクリプト名テーブル編集 - Sales.dbo.SCRIPTNAME @ srv"_s);
    EXPECT_EQ(NameTableEntryText(u"Sales"_s, u"dbo"_s, u"SCRIPTNAME"_s), u"Sales.dbo.SCRIPTNAME"_s);
    EXPECT_EQ(NameTableExistsQuery().sql, u"select count(object_id(quotename(:SCHEMA) + '.' + quotename(:TABLE)))"_s);
}

TEST(NameTableStatements, CreateWithTheAzureIndex)
{
    const QStringList onPremises = NameTableCreateStatements(u"Sales"_s, u"dbo"_s, u"SCRIPT NAME"_s, false);
    ASSERT_EQ(onPremises.size(), 1);
    const QStringList azure = NameTableCreateStatements(u"Sales"_s, u"dbo"_s, u"SCRIPT NAME"_s, true);
    ASSERT_EQ(azure.size(), 2);
    // The first statement is the same for both kinds of server, so the golden file below pins the
    // on-premises text as well.
    EXPECT_EQ(azure[0], onPremises[0]);
    EXPECT_TRUE(matchesGolden(azure.join(u"\r\ngo\r\n"_s) + u"\r\n"_s, kDir, u"nametable-create-azure"_s));
}

TEST(NameTableStatements, InitialDataBatchPerServerAndScope)
{
    struct Case {
        ServerKind server;
        bool all;
        QString golden;
    };
    const Case cases[] = {
        {{8, false, 8}, false, u"nametable-initial-v8-owner"_s},
        {{8, false, 8}, true, u"nametable-initial-v8-all"_s},
        {{9, false, 9}, false, u"nametable-initial-v9-owner"_s},
        {{9, false, 9}, true, u"nametable-initial-v9-all"_s},
        {{12, true, 12}, false, u"nametable-initial-azure-owner"_s},
        {{12, true, 12}, true, u"nametable-initial-azure-all"_s},
    };
    for (const Case& c : cases) {
        // The owner o'neil has to arrive with its quote doubled, because a bare quote would end
        // the SQL literal.
        const QString batch = initialDataBatch(c.server, u"売上"_s, u"o'neil"_s, u"SCRIPTNAME"_s, c.all);
        EXPECT_TRUE(matchesGolden(batch + u"\r\n"_s, kDir, c.golden));
        // The comparison with the owner's name must be there when all is false and gone when it is
        // true. The database literal and @OWNER are expected in both scopes.
        EXPECT_EQ(batch.contains(u"N'o''neil' collate database_default"_s), !c.all) << c.golden.toStdString();
        EXPECT_TRUE(batch.contains(u"VALUES (N'売上', @OWNER"_s));
    }
}

} // namespace fnametbl_build_test
