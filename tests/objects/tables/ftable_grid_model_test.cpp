// The column grid's rules and the compile checks without widgets.
#include "objects/tables/ftable_grid_model.h"
#include "support/qvtest.h"

namespace ftable_grid_model_test {

using namespace Qt::StringLiterals;

namespace {

// Length, comment and properties stay at their defaults; a test that needs one of them assigns it
// afterwards.
TableColumn col(const QString& name, const QString& type, bool notNull, bool primary = false,
                const QString& mask = QString())
{
    TableColumn c;
    c.name = name;
    c.type = type;
    c.notNull = notNull;
    c.primary = primary;
    c.mask = mask;
    return c;
}

// Creation is on and the history table is hist.H, which differs from the dbo.T handed to the
// check, so cases built here vary just their period columns. An empty name stands for a column
// left blank.
TableTemporal periods(const QString& start, const QString& end)
{
    TableTemporal t;
    t.create = true;
    t.historySchema = u"hist"_s;
    t.historyTable = u"H"_s;
    t.startColumn = start;
    t.endColumn = end;
    return t;
}

} // namespace

TEST(TableGridModel, MasksAndDefaultsByTypeGroup)
{
    // emailKept is what MaskAfterTypePick returns when email() was held before the type pick;
    // empty means the mask was dropped because the new type does not offer it.
    struct Case {
        QString type;
        QStringList masks;
        QString emailKept;
        QStringList defaults;
        bool defaultPick;
    };
    const QStringList all{u"default()"_s, u"email()"_s, u"random(1, 100)"_s, u"partial(1, \"zzzzz\", 1)"_s};
    // SYSNAME is in upper case yet gets the character masks without random, so the type is matched
    // regardless of case. udt_code and the empty type match no group and offer the full list, so a
    // held email() survives there.
    const Case cases[] = {
        {u"int"_s, {u"default()"_s, u"random(1, 100)"_s}, QString(), {u"IDENTITY(1, 1)"_s}, true},
        {u"SYSNAME"_s, {u"default()"_s, u"email()"_s, u"partial(1, \"zzzzz\", 1)"_s}, u"email()"_s, {}, false},
        {u"datetime2"_s, {u"default()"_s}, QString(), {u"getdate()"_s}, true},
        {u"bit"_s, {u"default()"_s}, QString(), {}, true},
        {u"money"_s, {u"default()"_s, u"random(1, 100)"_s}, QString(), {}, true},
        {u"udt_code"_s, all, u"email()"_s, {}, false},
        {QString(), all, u"email()"_s, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        EXPECT_EQ(MaskPickList(c.type), c.masks);
        EXPECT_EQ(MaskAfterTypePick(c.type, u"email()"_s), c.emailKept);
        EXPECT_EQ(DefaultPickList(c.type), c.defaults);
        // Asked apart from the list because the two can differ: bit and money answer true while
        // their list is empty.
        EXPECT_EQ(TypeHasDefaultPickList(c.type), c.defaultPick);
    }
    // int offers random(1, 100), yet a held Random(1, 9) stays with its own spelling and
    // arguments, so the mask is judged by its function and not by the whole text.
    EXPECT_EQ(MaskAfterTypePick(u"int"_s, u"Random(1, 9)"_s), u"Random(1, 9)"_s) << "judged upper-cased";
}

// A computed column shows its definition in the type cell, read-only with its length, default,
// collation and mask; read back, its cells give its type and length, and what no cell shows
// comes back from the loaded column.
TEST(TableGridModel, AComputedColumnShowsItsDefinitionAndKeepsWhatNoCellShows)
{
    TableColumn loaded = col(u"total"_s, u"decimal"_s, true);
    loaded.length = u"21,2"_s;
    loaded.properties.computed = true;
    loaded.properties.definition = u"([qty]*[price])"_s;
    loaded.properties.persisted = true;
    EXPECT_EQ(ColumnTypeCell(loaded), u"AS ([qty]*[price]) PERSISTED"_s);
    EXPECT_EQ(ColumnLengthCell(loaded), QString());
    // The PERSISTED suffix follows this flag. It stays off from here on, so the type cell text
    // used below is the bare AS definition.
    loaded.properties.persisted = false;
    EXPECT_EQ(ColumnTypeCell(loaded), u"AS ([qty]*[price])"_s);

    const std::pair<int, bool> cells[] = {{tgName, true},       {tgType, false},   {tgLength, false},
                                          {tgDefault, false},   {tgCollation, false}, {tgMask, false},
                                          {tgComment, true}};
    for (const auto& [cell, editable] : cells) {
        // The first call describes the computed row, where just name and comment stay editable;
        // the second leaves out the last argument and opens the same seven cells for an ordinary
        // varchar.
        EXPECT_EQ(ColumnCellEditable(cell, u"total"_s, ColumnTypeCell(loaded), false, true), editable) << cell;
        EXPECT_TRUE(ColumnCellEditable(cell, u"price"_s, u"varchar"_s, false)) << "a stored varchar, cell " << cell;
    }

    // The row is built as the grid gives it back: definition text as the type, no length, and a
    // new name. Restoring must go by the unchanged text, not the name, to bring back decimal and
    // 21,2.
    TableColumn row = col(u"sum"_s, ColumnTypeCell(loaded), true);
    RestoreColumnProperties(row, loaded);
    EXPECT_EQ(row.type, u"decimal"_s);
    EXPECT_EQ(row.length, u"21,2"_s);
    EXPECT_EQ(row.properties, loaded.properties);
    TableColumn typed = col(u"total"_s, u"int"_s, true);
    RestoreColumnProperties(typed, loaded);
    EXPECT_EQ(typed.type, u"int"_s) << "a changed cell stays changed, for the compile to refuse";

    // Sparse has no cell, so it has to come back from the loaded column, while the length 20 typed
    // in the grid must survive although the loaded column has none.
    TableColumn sparse = col(u"tag"_s, u"nvarchar"_s, false);
    sparse.properties.sparse = true;
    TableColumn edited = col(u"tag"_s, u"nvarchar"_s, false);
    edited.length = u"20"_s;
    RestoreColumnProperties(edited, sparse);
    EXPECT_TRUE(edited.properties.sparse);
    EXPECT_EQ(edited.length, u"20"_s);
}

TEST(TableGridModel, TemporalChecksInTheirOrder)
{
    // One valid set: a key and two NOT NULL datetime2 columns. Cases that need faulty rows swap or
    // leave out a single one by index, so that one rule breaks at a time.
    const QList<TableColumn> good{col(u"id"_s, u"int"_s, true, true), col(u"s"_s, u"datetime2"_s, true),
                                  col(u"e"_s, u"datetime2"_s, true)};
    struct Case {
        const char* why;
        bool existing, otherPage;
        TableTemporal temporal;
        QList<TableColumn> rows;
        QString message;   // empty: passes
        // None is no sign of a pass: the refusal for an existing table carries a message and None
        // together.
        TableCheckTarget target;
    };
    TableTemporal sameTable = periods(u"s"_s, u"e"_s);
    sameTable.historySchema = u"dbo"_s;
    sameTable.historyTable = u"T"_s;
    // With start x the datetime2 rule has no row to judge, and the answer is the missing-column
    // message instead. A nullable end leads to the define page, while a masked end leads to the
    // end column.
    const Case cases[] = {
        {"passes", false, true, periods(u"s"_s, u"e"_s), good, QString(), TableCheckTarget::None},
        {"an existing table from another page", true, true, periods(u"s"_s, u"e"_s), good,
         u"テンポラルテーブルとして作成する場合は、権限タブとテンポラルタブ以外の情報を変更できません。"_s,
         TableCheckTarget::None},
        {"an existing table from the temporal page", true, false, periods(u"s"_s, u"e"_s), good, QString(),
         TableCheckTarget::None},
        {"history is the table itself", false, true, sameTable, good,
         u"履歴テーブルには別のテーブルを指定してください。"_s, TableCheckTarget::HistoryTable},
        {"no start", false, true, periods(QString(), u"e"_s), good, u"テンポラルタブの期間開始列を入力して下さい。"_s,
         TableCheckTarget::StartColumn},
        {"no end", false, true, periods(u"s"_s, QString()), good, u"テンポラルタブの期間終了列を入力して下さい。"_s,
         TableCheckTarget::EndColumn},
        {"one column for both", false, true, periods(u"s"_s, u"s"_s), good,
         u"期間開始列と期間終了列は別の項目を指定してください。"_s, TableCheckTarget::StartColumn},
        {"a nullable end", false, true, periods(u"s"_s, u"e"_s),
         {good[0], good[1], col(u"e"_s, u"datetime2"_s, false)},
         u"テンポラルテーブルとして作成する場合は、期間終了列にデータ型が[datetime2]かつ必須の項目を指定してください。"_s,
         TableCheckTarget::DefinePage},
        {"a typed DATETIME2 with blanks counts", false, true, periods(u"s"_s, u"e"_s),
         {good[0], col(u"s"_s, u" DATETIME2 "_s, true), good[2]}, QString(), TableCheckTarget::None},
        {"a masked end", false, true, periods(u"s"_s, u"e"_s),
         {good[0], good[1], col(u"e"_s, u"datetime2"_s, true, false, u"default()"_s)},
         u"テンポラルテーブルとして作成する場合は、期間終了列に動的データマスクを設定した項目を指定できません。"_s,
         TableCheckTarget::EndColumn},
        {"no key", false, true, periods(u"s"_s, u"e"_s), {good[1], good[2]},
         u"テンポラルテーブルとして作成する場合は、主キーを設定して下さい。"_s, TableCheckTarget::DefinePage},
        {"start not a column", false, true, periods(u"x"_s, u"e"_s), good,
         u"期間開始列には存在する項目を設定してください。"_s, TableCheckTarget::StartColumn},
        {"end not a column", false, true, periods(u"s"_s, u"x"_s), good,
         u"期間終了列には存在する項目を設定してください。"_s, TableCheckTarget::EndColumn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto problem = CheckTemporalSettings(c.existing, c.otherPage, u"dbo"_s, u"T"_s, c.temporal, c.rows);
        if (c.message.isEmpty()) {
            EXPECT_FALSE(problem.has_value());
            continue;
        }
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->message, c.message);
        EXPECT_EQ(problem->target, c.target);
    }
}

TEST(TableGridModel, ColumnRowChecks)
{
    const TableColumn entry;
    TableColumn onlyNotNull;
    onlyNotNull.notNull = true;
    TableColumn onlyComment;
    onlyComment.comment = u"x"_s;
    struct Case {
        const char* why;
        QList<TableColumn> rows;
        QString message;
        // Zero-based index of the faulty row, or -1 when the message belongs to no single row, as
        // when nothing is named.
        int row;
    };
    // Ticking NOT NULL makes a row count as begun, so its missing name is a fault; a comment does
    // not. Names and types made of blanks count as empty.
    const Case cases[] = {
        {"a named, typed row and the entry row", {col(u"a"_s, u"int"_s, false), entry}, QString(), -1},
        {"a ticked NOT NULL without a name", {col(u"a"_s, u"int"_s, false), onlyNotNull, entry},
         u"列の名前を指定して下さい。"_s, 1},
        {"a comment alone is no column but no fault", {col(u"a"_s, u"int"_s, false), onlyComment, entry}, QString(),
         -1},
        {"a blank name", {col(u"  "_s, u"int"_s, false), entry}, u"列の名前を指定して下さい。"_s, 0},
        {"a blank type", {col(u"a"_s, u" "_s, false), entry}, u"列の型を指定して下さい。"_s, 0},
        {"nothing named", {onlyComment, entry}, u"項目列を１つ以上指定して下さい。"_s, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto problem = CheckColumnRows(c.rows);
        EXPECT_EQ(problem ? problem->message : QString(), c.message);
        if (problem) {
            EXPECT_EQ(problem->row, c.row);
        }
    }
}

} // namespace ftable_grid_model_test
