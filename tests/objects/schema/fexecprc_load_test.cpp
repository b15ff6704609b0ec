// The procedure execution window's reads and runs against the scripted session.
#include "objects/schema/fexecprc_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fexecprc_load_test {

using namespace Qt::StringLiterals;

namespace {

// The directory is a compile-time macro, so the fixture path doesn't depend on the directory the
// tests are started from.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// GoogleTest builds a new fixture object for each test, so every test has its own session and call
// log, and nothing one test sends can appear in another's counts.
class ExecProcRun : public ::testing::Test {
protected:
    // The body runs after all members are built, so s is ready here although it is declared
    // further down.
    ExecProcRun() { env.option.UseLowerName = true; env.server = s.server(); }

    // The statements sent after the session's set-up.
    std::vector<ScriptedCall> sentSince(std::size_t from)
    {
        // Returns a copy, so the caller's list stays as it was even if more statements are sent
        // afterwards. The mark must be an earlier calls().size(); a larger number would put the
        // start past the end.
        const auto& calls = s.db().calls();
        return {calls.begin() + std::ptrdiff_t(from), calls.end()};
    }

    // Loads the parameters of schema.name, gives the entries after the return value the
    // values, and runs it.
    ExecRunResult run(const QString& schema, const QString& name, ExecForm form, const QStringList& values = {})
    {
        // The type number must agree with the form: 52 for scalar and table functions, 51 for
        // plain and numbered procedures. The table function is told apart from the scalar one only
        // by the last argument of the load.
        const int type = form == ExecForm::Function || form == ExecForm::TableFunction ? 52 : 51;
        QList<ExecParam> params = loadExecParams(s.db(), s.server(), u"Sales"_s, schema, name, type,
                                                 form == ExecForm::TableFunction);
        // Entry 0 is the return value, so values[0] goes to params[1]. Surplus values are dropped,
        // and entries without a value keep what the load gave them, which is how the tests leave a
        // catalog default in place.
        for (int i = 0; i < values.size() && i + 1 < params.size(); ++i)
            params[i + 1].value = values[i];
        return runExecProc(s.db(), env, u"Sales"_s, schema, name, params, form);
    }

    ProfileSession s{ServerProfile::V13, kDir + u"/fixtures/execproc.json"_s};
    ScriptEnv env;
};

} // namespace

TEST_F(ExecProcRun, ReadsTheKindInTheProgramsDatabaseAndTheParametersInOrder)
{
    // The kind comes back as two characters, so a procedure is "P" with a trailing blank and the
    // comparison needs that blank.
    EXPECT_EQ(loadExecKind(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"p"_s), u"P "_s);
    // back() is the statement of the load just above; another load placed between the two lines
    // would be checked instead.
    EXPECT_TRUE(s.db().calls().back().sql.startsWith(u"use Sales\r\n"_s)) << "the kind is looked up where it lives";
    EXPECT_EQ(loadExecKind(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"tf"_s), u"TF"_s);
    EXPECT_EQ(loadExecKind(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"num;2"_s), QString()) << "unknown by that name";

    const QList<ExecParam> params = loadExecParams(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"p"_s, 51, false);
    struct Expect {
        QString caption;
        QString type;
        ExecParamRole role;
    };
    // The sized types carry their length in the text, while the decimal shows its bare name and
    // keeps precision and scale in fields of their own, checked after the loop.
    const Expect expected[] = {{u"RESULT"_s, u"int"_s, ExecParamRole::Result},
                               {u"@a"_s, u"int"_s, ExecParamRole::Input},
                               {u"@b"_s, u"nvarchar(50)"_s, ExecParamRole::Output},
                               {u"@d"_s, u"date"_s, ExecParamRole::Input},
                               {u"@m"_s, u"decimal"_s, ExecParamRole::Input},
                               {u"@v"_s, u"varchar(max)"_s, ExecParamRole::Input}};
    // Fatal on purpose: the loop indexes params by the expected count, and a shorter list would be
    // read past its end.
    ASSERT_EQ(params.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(params[qsizetype(i)].caption, expected[i].caption);
        EXPECT_EQ(params[qsizetype(i)].type, expected[i].type);
        EXPECT_EQ(params[qsizetype(i)].role, expected[i].role);
        EXPECT_TRUE(params[qsizetype(i)].value.isEmpty());
        EXPECT_FALSE(params[qsizetype(i)].hasDefault) << "a T-SQL default is not in the catalog";
    }
    // Entry 4 is @m: RESULT is 0, then @a, @b, @d, @m.
    EXPECT_EQ(params[4].precision, 18);
    EXPECT_EQ(params[4].scale, 4);

    // The entries are RESULT, @a, @b, @o and @c, so index 2 is @b with default 5 and index 4 is @c
    // with default x.
    const QList<ExecParam> clr = loadExecParams(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"clr"_s, 51, false);
    ASSERT_EQ(clr.size(), 5);
    EXPECT_TRUE(clr[2].hasDefault);
    EXPECT_EQ(clr[2].value, u"5"_s) << "the list starts with the default";
    EXPECT_EQ(clr[4].defaultValue, u"x"_s);
    EXPECT_FALSE(clr[0].hasDefault) << "the return value has none";
}

TEST_F(ExecProcRun, ProcedureShowsReturnedOutputsAndBoundInputs)
{
    QList<ExecParam> params = loadExecParams(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"p"_s, 51, false);
    params[1].value = u"5"_s;
    // Eighteen significant digits, just filling decimal(18,4). A double holds only 15 to 17
    // reliably, so a detour through floating point would show in the output and in the bound
    // value.
    params[4].value = u"12345678901234.5678"_s;
    // Marked after the parameters are loaded, so the load's own statements are not counted below.
    const std::size_t before = s.db().calls().size();
    const ExecRunResult r = runExecProc(s.db(), env, u"Sales"_s, u"dbo"_s, u"p"_s, params, ExecForm::Call);
    EXPECT_EQ(r.status, esEndComplite);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.output, u"【 実行後パラメータ値 】\n"
                        "RESULT : 0\n"
                        "@a : 5\n"
                        "@b : returned\n"
                        "@d : (null)\n"
                        "@m : 12345678901234.5678\n"
                        "@v : (null)\n"_s);
    const std::vector<ScriptedCall> sent = sentSince(before);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].sql, u"use [Sales]\r\n"_s) << "alone: the call must be the whole statement";
    EXPECT_EQ(sent[1].sql, u"{:qv_ret = call [dbo].[p](:qv_1, :qv_2, :qv_3, :qv_4, :qv_5)}"_s);
    // Slot 0 is the return value, which makes the bound index equal the list index: 3 is @d and 4
    // is @m.
    ASSERT_EQ(sent[1].params.size(), 6u);
    EXPECT_TRUE(sent[1].params[3].isNull()) << "an empty date goes as NULL";
    EXPECT_EQ(sent[1].params[4], QVariant(u"12345678901234.5678"_s)) << "the decimal's exact text";
}

TEST_F(ExecProcRun, AValueItsTypeCannotTakeSendsNothing)
{
    QList<ExecParam> params = loadExecParams(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"p"_s, 51, false);
    params[1].value = u"five"_s;
    const std::size_t before = s.db().calls().size();
    EXPECT_THROW((void)runExecProc(s.db(), env, u"Sales"_s, u"dbo"_s, u"p"_s, params, ExecForm::Call), ExecValueError);
    // The count is unchanged, so the value is refused before even the "use" line goes out.
    EXPECT_EQ(s.db().calls().size(), before);
}

TEST_F(ExecProcRun, TableFunctionSelectsItsRowsWithBoundArgumentsAndNoExecute)
{
    QList<ExecParam> params = loadExecParams(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"tf"_s, 52, true);
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[0].type, u"TABLE"_s);
    struct Case {
        const char* why;
        QString argument;
        TExecStatus status;
        QString rows;
    };
    // The argument picks the scripted answer. O'Hara also holds a quote that would end a string
    // literal if it were pasted into the statement.
    const Case cases[] = {
        {"rows under the column line", u"O'Hara"_s, esEndComplite, u"id\tname\n1\tO'Hara\n2\t\n"_s},
        {"no rows", u"none"_s, esEndComplite, u"id\tname\n(レコードが見つかりませんでした)\n"_s},
        {"a failing select fails the run", u"bad"_s, esEndError, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        params[1].value = c.argument;
        const std::size_t before = s.db().calls().size();
        const ExecRunResult r = runExecProc(s.db(), env, u"Sales"_s, u"dbo"_s, u"tf"_s, params, ExecForm::TableFunction);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error.has_value(), c.status == esEndError);
        // The rows stand directly under RESULT, ahead of the arguments, and not in a section of
        // their own as a procedure's result sets do.
        EXPECT_EQ(r.output, u"【 実行後パラメータ値 】\nRESULT : TABLE\n"_s + c.rows + u"\n@s : "_s + c.argument
                                + u"\n@n : (null)\n"_s);
        const std::vector<ScriptedCall> sent = sentSince(before);
        ASSERT_EQ(sent.size(), 1u) << "the EXECUTE is not sent";
        // The three-part name makes a separate "use" line needless, hence the single statement.
        // Placeholders take the parameter names without the @.
        EXPECT_TRUE(sent[0].sql.startsWith(u"select * from [Sales].[dbo].[tf](:s,:n)"_s));
        ASSERT_EQ(sent[0].params.size(), 2u);
        EXPECT_EQ(sent[0].params[0], QVariant(c.argument)) << "bound, never pasted into the text";
        EXPECT_TRUE(sent[0].params[1].isNull());
    }
}

// The return value and the OUTPUT parameters after the run, then the procedure's result sets
// and messages in the order they came.
TEST_F(ExecProcRun, ProcedureShowsItsResultSetsAndMessagesAfterTheValues)
{
    // Only @x and @y get values; @n and @t are filled by the run.
    const ExecRunResult r = run(u"dbo"_s, u"p2"_s, ExecForm::Call, {u"1"_s, u"名前"_s});
    EXPECT_EQ(r.status, esEndComplite);
    EXPECT_EQ(r.output, u"【 実行後パラメータ値 】\n"
                        "RESULT : 7\n"
                        "@x : 1\n"
                        "@y : 名前\n"
                        "@n : 42\n"
                        "@t : long text\n"
                        "\n【 実行結果 】\n"
                        "id\tname\n1\ta\n2\t\n\n"
                        "printed after the rows\n"_s);
}

// An error after a result set: the result set, then the error, and no value for the return
// value and the OUTPUT parameter, though the server sent them.
TEST_F(ExecProcRun, AFailureAfterAResultSetShowsItAndNoOutputValue)
{
    // The 4 goes to @k, yet the output shows (null): after a failure the typed value isn't shown
    // either.
    const ExecRunResult r = run(u"dbo"_s, u"late"_s, ExecForm::Call, {u"4"_s});
    EXPECT_EQ(r.status, esEndError);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->native(), 50001);
    EXPECT_EQ(r.output, u"【 実行後パラメータ値 】\n"
                        "RESULT : (null)\n"
                        "@k : (null)\n"
                        "\n【 実行結果 】\n"
                        "a\n1\n\n"
                        "エラー 50001: late failure\n"_s);
}

// Input parameters left at the default the catalog gives are left out at the end of the call;
// one before a parameter that is sent goes with the default the list shows.
TEST_F(ExecProcRun, DefaultsLeftAtTheEndAreNotSent)
{
    // Taken before run(), which loads the parameters first, so the statements since then include
    // that load and only the last one is compared.
    const std::size_t before = s.db().calls().size();
    const ExecRunResult r = run(u"dbo"_s, u"clr"_s, ExecForm::Call, {u"1"_s});
    EXPECT_EQ(r.status, esEndComplite);
    // @c, last and still at its default, is dropped, leaving three placeholders for four
    // parameters. @b is at its default too but stands before @o, so it is sent as 5.
    EXPECT_EQ(sentSince(before).back().sql, u"{:qv_ret = call [dbo].[clr](:qv_1, :qv_2, :qv_3)}"_s);
    // @c still shows x, although it was not sent.
    EXPECT_EQ(r.output, u"【 実行後パラメータ値 】\nRESULT : 0\n@a : 1\n@b : 5\n@o : 6\n@c : x\n"_s);
}

// A numbered procedure runs as a batch and a scalar function as a SELECT: their value is the
// last result, which the output shows as the return value, not as a result set.
TEST_F(ExecProcRun, NumberedProcedureAndFunctionGiveTheirValueAsTheirLastResult)
{
    // The 3 appears only as RESULT; the set with column x is listed because it came before the
    // last result.
    const ExecRunResult n = run(u"dbo"_s, u"num;2"_s, ExecForm::Numbered);
    EXPECT_EQ(n.status, esEndComplite);
    EXPECT_EQ(n.output, u"【 実行後パラメータ値 】\nRESULT : 3\n\n【 実行結果 】\nx\nhello\n\n"_s);

    // Only @a is given, so @b shows the 2 it was loaded with. The function's single result is its
    // value, so there is no result section at all.
    const ExecRunResult f = run(u"dbo"_s, u"fn"_s, ExecForm::Function, {u"4"_s});
    EXPECT_EQ(f.status, esEndComplite);
    EXPECT_EQ(f.output, u"【 実行後パラメータ値 】\nRESULT : ok\n@a : 4\n@b : 2\n"_s);
}

TEST_F(ExecProcRun, NamesHoldingBracketsAndBlanksRun)
{
    // The names are passed raw, for the catalog lookup as well as the run; quoting them, with "]"
    // doubled inside the brackets, is left to the code that builds the call.
    const ExecRunResult r = run(u"my]schema"_s, u"p 1"_s, ExecForm::Call);
    EXPECT_EQ(r.status, esEndComplite);
    EXPECT_EQ(r.output, u"【 実行後パラメータ値 】\nRESULT : 2\n"_s);
}

} // namespace fexecprc_load_test
