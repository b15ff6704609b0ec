// The input check before a run: its order, each column rule by set type, and where each
// failure sends the user.
#include "datatools/fdatagen_check_model.h"
#include "support/qvtest.h"

namespace fdatagen_check_model_test {

using namespace Qt::StringLiterals;

namespace {

// Starts from a default TColParams, so a case sets just the fields its rule is about. Length and
// scale stay 0 for types that carry neither, such as INT.
TColParams column(const QString& name, const QString& type, TSetType set, int length = 0, int scale = 0)
{
    TColParams c;
    c.ColumnName = name;
    c.DataType = type;
    c.SetType = set;
    c.Length = length;
    c.Scale = scale;
    return c;
}

// Row n points at cols[n] under the same name; the row number expected in ColumnRulesBySetType
// rests on this equal order.
QList<DataGenListRow> rowsOf(const QList<TColParams>& cols)
{
    QList<DataGenListRow> rows;
    for (int i = 0; i < cols.size(); ++i)
        rows.append({cols[i].ColumnName, i});
    return rows;
}

// Leaves the mode at its default, so the count is the one window field in play; the tests for
// modes 1 and 2 build their own input.
DataGenCheckInput normal(int count = 10)
{
    DataGenCheckInput in;
    in.count = count;
    return in;
}

// The message of the first failure, "" when the check passes.
QString check(const DataGenCheckInput& in, const QList<TColParams>& cols, DataGenCheckFailure* out = nullptr)
{
    // The lambda plays the server's verdict on a fixed value: text holding abc is refused unless
    // it also holds 'abc' in quotes, and text without abc passes. No session is needed.
    const auto f = DataGenInputCheck(in, cols, rowsOf(cols), [](const QString& s) { return !s.contains(u"abc"_s) || s.contains(u"'abc'"_s); });
    // `out` is written only on failure, so a caller that reuses one variable still sees the
    // earlier failure after a passing check.
    if (f && out)
        *out = *f;
    return f ? f->message : QString();
}

// The step is kept in Marume and defaults to 1, which makes a complete sequence; a step of 0 gives
// the row that fails for a missing step.
TColParams seq(const QString& type, int length, int scale, double from, double step = 1)
{
    TColParams c = column(u"s"_s, type, stSeqNum, length, scale);
    c.NumFrom = from;
    c.Marume = step;
    return c;
}

} // namespace

TEST(DataGenCheck, WindowLevelChecksComeFirstInTheirOrder)
{
    // A complete column, so a failure with it can only come from the window's own fields.
    const QList<TColParams> one{seq(u"INT"_s, 0, 0, 1)};
    DataGenCheckFailure f;
    EXPECT_EQ(check(normal(0), one, &f), u"作成件数を入力して下さい。"_s);
    EXPECT_EQ(f.focus, DataGenFocus::Count);

    // The parent fields are filled one by one, and each one filled moves the failure to the next:
    // database, schema, table, lower count, upper count. The schema is set early to show that the
    // database is asked for first.
    DataGenCheckInput parent;
    parent.mode = 1;
    parent.masterSchema = u"dbo"_s;
    EXPECT_EQ(check(parent, one, &f), u"親テーブルを指定して下さい。"_s);
    EXPECT_EQ(f.focus, DataGenFocus::MasterDatabase);
    parent.masterDatabase = u"Sales"_s;
    parent.masterSchema = u"  "_s;
    (void)check(parent, one, &f);
    EXPECT_EQ(f.focus, DataGenFocus::MasterSchema) << "blank counts as empty";
    parent.masterSchema = u"dbo"_s;
    (void)check(parent, one, &f);
    EXPECT_EQ(f.focus, DataGenFocus::MasterTable);
    parent.masterTable = u"p"_s;
    // The row count is greyed in this mode: the message names the range by its label.
    EXPECT_EQ(check(parent, one, &f), u"親テーブル１件あたりの子テーブルの件数を入力して下さい。"_s);
    EXPECT_EQ(f.focus, DataGenFocus::CountFrom);
    parent.countFrom = 5;
    // Both ends of the range share one message, so only the focus shows that the check has moved
    // on to the upper end.
    EXPECT_EQ(check(parent, one, &f), u"親テーブル１件あたりの子テーブルの件数を入力して下さい。"_s);
    EXPECT_EQ(f.focus, DataGenFocus::CountTo);
    // The two ends are not compared with each other, so code after this check cannot take from <=
    // to as given.
    parent.countTo = 2;
    EXPECT_EQ(check(parent, one), QString()) << "from 5 to 2 passes";

    DataGenCheckInput update;
    update.mode = 2;
    // The first column has step 0 and would fail as a sequence without a step. Once its name k is
    // listed as primary key the check passes it over, and the complete second column supplies the
    // setting that is still needed.
    QList<TColParams> keyed{seq(u"INT"_s, 0, 0, 1, 0), seq(u"INT"_s, 0, 0, 1)};
    keyed[0].ColumnName = u"k"_s;
    EXPECT_EQ(check(update, keyed, &f), u"主キーのないテーブルのUPDATEは行えません。"_s);
    EXPECT_EQ(f.focus, DataGenFocus::None);
    update.primary = QStringList{u"k"_s};
    EXPECT_EQ(check(update, keyed), QString()) << "the key column is never checked, however incomplete";
}

TEST(DataGenCheck, ColumnRulesBySetType)
{
    // Only the end value is set here: 1000.5 lies above 10^(5-2) = 1000, so the message must name
    // the end and not the start.
    TColParams randTo = column(u"r"_s, u"NUMERIC"_s, stRandNum, 5, 2);
    randTo.NumTo = 1000.5;
    // Two settings are missing at once, the step and the prefix text; the expected message is the
    // step's, which pins the order of the two rules.
    TColParams prefixed = seq(u"VARCHAR"_s, 10, 0, 1, 0);
    prefixed.FlgPrefix = true;
    TColParams noPrefix = seq(u"VARCHAR"_s, 10, 0, 1);
    noPrefix.FlgPrefix = true;
    TColParams noKind = column(u"t"_s, u"VARCHAR"_s, stRandStr, 10);
    noKind.StrType = -1;
    TColParams longDigits = column(u"t"_s, u"VARCHAR"_s, stRandStr, 10);
    longDigits.StrDigit = u"20"_s;
    // The same maximum of 20 that fails on VARCHAR(10) passes here, as the column is marked as a
    // large text and its length is far above 20.
    TColParams textDigits = column(u"t"_s, u"TEXT"_s, stRandStr, 2147483647);
    textDigits.IsClob = true;
    textDigits.StrDigit = u"20"_s;
    // Builds the same reversed pair, 1 May to 1 April, for two set types. Random dates need a real
    // range and fail; a date sequence passes, as its end is not compared.
    const auto dates = [](TSetType set, QDate from, QDate to) {
        TColParams c = column(u"d"_s, u"DATETIME"_s, set);
        c.DateFrom = QDateTime(from, QTime(0, 0));
        c.DateTo = QDateTime(to, QTime(0, 0));
        return c;
    };
    const QDate later(2024, 5, 1);
    const QDate earlier(2024, 4, 1);
    const auto fixed = [](const QString& value) {
        TColParams c = column(u"f"_s, u"VARCHAR"_s, stVar, 10);
        c.Variable = QStringList{value};
        return c;
    };
    TColParams linkNoTable = column(u"l"_s, u"INT"_s, stLink);
    // Copied before a table is set, so the copy with its table added lacks nothing but the column.
    TColParams linkNoColumn = linkNoTable;
    linkNoColumn.LinkTable = u"t"_s;
    struct Case {
        const char* why;
        TColParams c;
        QString message;
    };
    // For text columns the sequence number is measured by its digits: 999 fits VARCHAR(3), 1000
    // needs a fourth character.
    const Case cases[] = {
        {"NUMERIC(5,2) from 1000.5", seq(u"NUMERIC"_s, 5, 2, 1000.5), u"開始値の値が大きすぎます。"_s},
        {"NUMERIC(5,2) from 1000", seq(u"NUMERIC"_s, 5, 2, 1000), QString()},
        {"random NUMERIC(5,2) to 1000.5", randTo, u"終了値の値が大きすぎます。"_s},
        {"VARCHAR(3) from 1000", seq(u"VARCHAR"_s, 3, 0, 1000), u"開始値の値が大きすぎます。"_s},
        {"VARCHAR(3) from 999", seq(u"VARCHAR"_s, 3, 0, 999), QString()},
        {"step 0 before the prefix", prefixed, u"増分値が指定されていません。"_s},
        {"prefix flag without prefix", noPrefix, u"接頭句が指定されていません。"_s},
        {"random string without kind", noKind, u"設定内容が指定されていません。"_s},
        {"maximum 20 on VARCHAR(10)", longDigits, u"指定した長さが列の長さを超えています。"_s},
        {"maximum 20 on TEXT", textDigits, QString()},
        {"random dates reversed", dates(stRandDate, later, earlier), u"From ＞ To の指定はできません。"_s},
        {"date sequence reversed", dates(stSeqDate, later, earlier), QString()},
        {"empty picked values", column(u"p"_s, u"VARCHAR"_s, stIn, 10), u"選択値が指定されていません。"_s},
        {"empty fixed value", column(u"f"_s, u"VARCHAR"_s, stVar, 10), u"固定値が指定されていません。"_s},
        {"fixed value the server refuses", fixed(u"abc"_s), u"固定値として設定された値が無効です。"_s},
        {"fixed value in quotes", fixed(u"'abc'"_s), QString()},
        {"no template", column(u"t"_s, u"VARCHAR"_s, stTemplate, 10), u"テンプレートファイルが指定されていません。"_s},
        {"link without table", linkNoTable, u"リンクテーブルが指定されていません。"_s},
        {"link without column", linkNoColumn, u"リンクテーブル列が指定されていません。"_s},
        {"parent value without column", column(u"m"_s, u"INT"_s, stMaster), u"マスターテーブル列が指定されていません。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DataGenCheckFailure f;
        // The identity column in front passes, so the expected row 1 proves that the failing
        // column is reported and not simply the first.
        EXPECT_EQ(check(normal(), {column(u"id"_s, u"INT"_s, stIdentity), c.c}, &f), c.message);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f.row, 1);
            EXPECT_EQ(f.focus, c.message.startsWith(u"指定した長さ"_s) ? DataGenFocus::StrDigit : DataGenFocus::List);
            EXPECT_EQ(f.showOptions, !c.message.startsWith(u"指定した長さ"_s)) << "the digit box's page stays";
        }
    }
}

TEST(DataGenCheck, AtLeastOneColumnMustHaveASetting)
{
    // An identity column and an unset one both count as having no setting, so together they still
    // fail.
    const QList<TColParams> none{column(u"id"_s, u"INT"_s, stIdentity), column(u"a"_s, u"INT"_s, stNone)};
    DataGenCheckFailure f;
    EXPECT_EQ(check(normal(), none, &f), u"いずれかの項目に設定値を指定して下さい。"_s);
    EXPECT_EQ(f.focus, DataGenFocus::List);
    QList<TColParams> withInvalid = none;
    withInvalid << column(u"x"_s, u"XML"_s, stInvalid);
    EXPECT_EQ(check(normal(), withInvalid), QString()) << "one 指定不可 beside them is enough";
}

} // namespace fdatagen_check_model_test
