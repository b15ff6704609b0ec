// The report definition editor's rules: offered items per kind and grid, the proposed name,
// command enabling, the input check in its order and the definition a save writes.
#include "datatools/fxlssetup_model.h"
#include "support/qvtest.h"

namespace fxlssetup_model_test {

using namespace Qt::StringLiterals;

TEST(XlsSetupModel, EachKindOffersItsItemsInTableOrder)
{
    struct Case {
        QString type;
        XlsGrid grid;
        QStringList titles;
    };
    // Tables and views offer the same column items, so both cases share one list and cannot drift
    // apart here.
    const QStringList columnItems{u"連番"_s,   u"コメント"_s,     u"カラム名"_s, u"データ型"_s,         u"長さ"_s,
                                  u"精度"_s,   u"必須"_s,         u"デフォルト値"_s, u"主キー"_s, u"動的データマスク"_s};
    // The order of the titles counts, not just their presence. The last rows fix the empty
    // answers: a kind without a second body, no kind, an unknown kind, and "table" in lower case,
    // which shows that kinds are matched with their case.
    const Case cases[] = {
        {u"OBJECT"_s, XlsGrid::Header, {u"オブジェクトタイプ"_s, u"スキーマ"_s, u"データベース"_s}},
        {u"TABLE"_s, XlsGrid::Header,
         {u"スキーマ"_s, u"データベース"_s, u"コメント"_s, u"テーブル名"_s, u"表領域名"_s, u"参照"_s, u"被参照"_s}},
        {u"VIEW"_s, XlsGrid::Header,
         {u"スキーマ"_s, u"データベース"_s, u"コメント"_s, u"参照"_s, u"被参照"_s, u"ビュー名"_s, u"DDL文"_s}},
        {u"OBJECT"_s, XlsGrid::Body1,
         {u"連番"_s, u"オブジェクト名"_s, u"スキーマ"_s, u"作成日"_s, u"更新日"_s, u"コメント"_s}},
        {u"TABLE"_s, XlsGrid::Body1, columnItems},
        {u"VIEW"_s, XlsGrid::Body1, columnItems},
        {u"TABLE"_s, XlsGrid::Body2, {u"連番"_s, u"制約・索引名"_s, u"制約・索引情報"_s}},
        {u"VIEW"_s, XlsGrid::Body2, {}},
        {u"OBJECT"_s, XlsGrid::Body2, {}},
        {QString(), XlsGrid::Header, {}},
        {u"INDEX"_s, XlsGrid::Body1, {}},
        {u"table"_s, XlsGrid::Body1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString() + " grid " + std::to_string(int(c.grid)));
        EXPECT_EQ(offeredItemTitles(c.type, c.grid), c.titles);
    }
    EXPECT_FALSE(outputTypeEnabled(u"OBJECT"_s));
    EXPECT_FALSE(outputTypeEnabled(QString()));
    EXPECT_TRUE(outputTypeEnabled(u"TABLE"_s));
    EXPECT_TRUE(outputTypeEnabled(u"VIEW"_s));
}

TEST(XlsSetupModel, ANewDefinitionIsNamedAfterItsKindUntilTheNameIsTaken)
{
    EXPECT_EQ(proposedDefinitionName(u"テーブル定義"_s, {}), u"テーブル定義"_s);
    EXPECT_EQ(proposedDefinitionName(u"テーブル定義"_s, {u"テーブル定義"_s}), u"テーブル定義1"_s);
    // Names are compared without regard to case and the lowest free number wins: "Report" is taken
    // by "REPORT", "Report1" by "report1", and "Report2" is free. The existing "Report3" does not
    // push the number up to 4.
    EXPECT_EQ(proposedDefinitionName(u"Report"_s, {u"REPORT"_s, u"report1"_s, u"Report3"_s}), u"Report2"_s);
}

TEST(XlsSetupModel, CommandsFollowTheRowAndTheChangedState)
{
    // rows: 0 title, 1..3 items, 4 entry row
    struct Case {
        int row;
        bool add, remove, up, down;
    };
    const Case cases[] = {{1, true, true, false, true},
                          {2, true, true, true, true},
                          {3, true, true, true, false},
                          {4, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The count of 5 includes the title and the entry row, so the items are rows 1 to 3. Row 1
        // cannot move up into the title, and row 3 cannot move down past the entry row.
        const GridRowCommands g = gridRowCommands(c.row, 5);
        EXPECT_EQ((std::array{g.add, g.remove, g.up, g.down}), (std::array{c.add, c.remove, c.up, c.down}));
    }
    // The first argument says whether there is a definition, the second whether it has changes.
    // Changes swap the commands: save and revert come on, add and remove go off until the changes
    // are settled.
    const DefinitionCommands clean = definitionCommands(true, false);
    EXPECT_EQ((std::array{clean.save, clean.add, clean.remove, clean.revert}), (std::array{false, true, true, false}));
    const DefinitionCommands edited = definitionCommands(true, true);
    EXPECT_EQ((std::array{edited.save, edited.add, edited.remove, edited.revert}), (std::array{true, false, false, true}));
    const DefinitionCommands none = definitionCommands(false, false);
    EXPECT_EQ((std::array{none.add, none.remove}), (std::array{false, false}));
}

TEST(XlsSetupModel, TheInputCheckStopsAtTheFirstProblemInOrder)
{
    using Field = XlsInputProblem::Field;
    // A valid input that the cases below start from. Its name has blanks around it and its second
    // header row has letters for numbers but no item; neither may be reported.
    XlsSetupInput ok;
    ok.typeKey = u"TABLE"_s;
    ok.name = u" 表定義 "_s;
    ok.xlsFile = u"form.xlsx"_s;
    ok.bodyTop = 5;
    ok.bodyCount = 1;
    ok.header = {{u"1"_s, u"2"_s, u"テーブル名"_s}, {u"x"_s, u"y"_s, QString()}};   // no item: not checked
    ok.otherNames = {u"Report"_s};
    EXPECT_FALSE(checkXlsSetupInput(ok));

    struct Case {
        const char* why;
        std::function<void(XlsSetupInput&)> edit;
        Field field;
        QString message;
    };
    // The row with body top 0 also sets the count to 0, and the top is the field reported, which
    // fixes the order of the two checks.
    const Case cases[] = {
        {"no kind", [](XlsSetupInput& i) { i.typeKey.clear(); }, Field::Type, u"定義タイプを入力して下さい。"_s},
        {"blank name", [](XlsSetupInput& i) { i.name = u"  "_s; }, Field::Name, u"Excel定義名を入力して下さい。"_s},
        {"file name characters", [](XlsSetupInput& i) { i.name = u"a/b"_s; }, Field::Name,
         u"Excel定義名にファイル名として使えない文字が含まれています。"_s},
        {"another tab's name in other case", [](XlsSetupInput& i) { i.name = u"REPORT"_s; }, Field::Name,
         u"同じExcel定義名が既に存在しています。"_s},
        {"no form", [](XlsSetupInput& i) { i.xlsFile.clear(); }, Field::XlsFile, u"フォームファイルを入力して下さい。"_s},
        {"body top 0 (a new definition)", [](XlsSetupInput& i) { i.bodyTop = 0; i.bodyCount = 0; }, Field::BodyTop,
         u"行の指定が無効です。"_s},
        {"body count 0", [](XlsSetupInput& i) { i.bodyCount = 0; }, Field::BodyCount, u"行の指定が無効です。"_s},
        {"item row not a number", [](XlsSetupInput& i) { i.body1 = {{u"a"_s, u"1"_s, u"連番"_s}}; }, Field::GridRow,
         u"行の指定が無効です。"_s},
        {"item column 0", [](XlsSetupInput& i) { i.body2 = {{u"1"_s, u"0"_s, u"連番"_s}}; }, Field::GridCol,
         u"桁の指定が無効です。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Every case edits its own copy, so a fault cannot carry over into the next one.
        XlsSetupInput input = ok;
        c.edit(input);
        const std::optional<XlsInputProblem> problem = checkXlsSetupInput(input);
        // The problem is dereferenced right below, so a missing one has to end the test here.
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->field, c.field);
        EXPECT_EQ(problem->message, c.message);
    }
    // A problem in a grid also names the grid and the row, counted from 0. The first row is valid
    // and the second has column -3, so the index is 1.
    XlsSetupInput second = ok;
    second.body2 = {{u"1"_s, u"1"_s, u"連番"_s}, {u"1"_s, u"-3"_s, u"制約・索引名"_s}};
    const std::optional<XlsInputProblem> problem = checkXlsSetupInput(second);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->grid, XlsGrid::Body2);
    EXPECT_EQ(problem->index, 1);
}

TEST(XlsSetupModel, ASaveWritesKeysOfTheRowsWithAnItem)
{
    XlsSetupInput input;
    input.typeKey = u"VIEW"_s;
    input.name = u"v"_s;
    input.xlsFile = u" form.xlsx"_s;
    input.bodyTop = 4;
    input.bodyCount = 2;
    input.outputType = 1;
    // The second row has no item and is left out of the definition; the first is saved under the
    // key VIEWNAME in place of its displayed title.
    input.header = {{u"1"_s, u"2"_s, u"ビュー名"_s}, {u"3"_s, u"4"_s, QString()}};
    // The column "x" is no number and arrives as 0: building the definition converts without
    // refusing. Rejecting such input is the job of checkXlsSetupInput, which has to come first.
    input.body1 = {{u"1"_s, u"x"_s, u"精度"_s}};
    const ReportDefinition def = definitionOfInput(input);
    // The form file's name is taken over as typed, leading blank included.
    EXPECT_EQ(def.xlsFile, u" form.xlsx"_s);
    EXPECT_EQ(def.type, u"VIEW"_s);
    EXPECT_EQ(def.outputType, 1);
    EXPECT_EQ(def.header, (QList<ReportItem>{{u"VIEWNAME"_s, 1, 2}}));
    EXPECT_EQ(def.body, (QList<ReportItem>{{u"SCALE"_s, 1, 0}}));
    EXPECT_TRUE(def.body2.isEmpty());
}

} // namespace fxlssetup_model_test
