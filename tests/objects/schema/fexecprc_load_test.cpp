// The procedure execution window's reads and runs against the scripted session.
#include "objects/schema/fexecprc_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fexecprc_load_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

class ExecProcRun : public ::testing::Test {
protected:
    ExecProcRun() { env.option.UseLowerName = true; env.server = s.server(); }

    // The statements sent after the session's set-up.
    std::vector<ScriptedCall> sentSince(std::size_t from)
    {
        const auto& calls = s.db().calls();
        return {calls.begin() + std::ptrdiff_t(from), calls.end()};
    }

    ProfileSession s{ServerProfile::V13, kDir + u"/fixtures/execproc.json"_s};
    ScriptEnv env;
};

} // namespace

TEST_F(ExecProcRun, ReadsTheKindInTheProgramsDatabaseAndTheParametersInOrder)
{
    EXPECT_FALSE(loadIsTableFunction(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"p"_s));
    EXPECT_TRUE(s.db().calls().back().sql.startsWith(u"use Sales\r\n"_s)) << "the kind is looked up where it lives";
    EXPECT_TRUE(loadIsTableFunction(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"tf"_s));

    const QList<ExecParam> params = loadExecParams(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"p"_s, 51, false);
    struct Expect {
        QString caption;
        QString type;
        ExecParamRole role;
    };
    const Expect expected[] = {{u"RESULT"_s, u"int"_s, ExecParamRole::Result},
                               {u"@a"_s, u"int"_s, ExecParamRole::Input},
                               {u"@b"_s, u"nvarchar(50)"_s, ExecParamRole::Output},
                               {u"@d"_s, u"date"_s, ExecParamRole::Input},
                               {u"@m"_s, u"decimal"_s, ExecParamRole::Input},
                               {u"@v"_s, u"varchar(max)"_s, ExecParamRole::Input}};
    ASSERT_EQ(params.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(params[qsizetype(i)].caption, expected[i].caption);
        EXPECT_EQ(params[qsizetype(i)].type, expected[i].type);
        EXPECT_EQ(params[qsizetype(i)].role, expected[i].role);
        EXPECT_TRUE(params[qsizetype(i)].value.isEmpty());
    }
}

TEST_F(ExecProcRun, ProcedureShowsReturnedOutputsAndBoundInputs)
{
    QList<ExecParam> params = loadExecParams(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"p"_s, 51, false);
    params[1].value = u"5"_s;
    params[4].value = u"12345678901234.5678"_s;
    const std::size_t before = s.db().calls().size();
    const ExecRunResult r = runExecProc(s.db(), env, u"Sales"_s, u"dbo"_s, u"p"_s, params, false);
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
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].sql, u"use [Sales]\r\nexecute :qv_ret = [dbo].[p]\r\n:a,:b output,:d,:m,:v"_s);
    ASSERT_EQ(sent[0].params.size(), 6u);
    EXPECT_TRUE(sent[0].params[3].isNull()) << "an empty date goes as NULL";
    EXPECT_EQ(sent[0].params[4], QVariant(u"12345678901234.5678"_s)) << "the decimal's exact text";
}

TEST_F(ExecProcRun, AValueItsTypeCannotTakeSendsNothing)
{
    QList<ExecParam> params = loadExecParams(s.db(), s.server(), u"Sales"_s, u"dbo"_s, u"p"_s, 51, false);
    params[1].value = u"five"_s;
    const std::size_t before = s.db().calls().size();
    EXPECT_THROW((void)runExecProc(s.db(), env, u"Sales"_s, u"dbo"_s, u"p"_s, params, false), ExecValueError);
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
    const Case cases[] = {
        {"rows under the column line", u"O'Hara"_s, esEndComplite, u"id\tname\n1\tO'Hara\n2\t\n"_s},
        {"no rows", u"none"_s, esEndComplite, u"id\tname\n(レコードが見つかりませんでした)\n"_s},
        {"a failing select fails the run", u"bad"_s, esEndError, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        params[1].value = c.argument;
        const std::size_t before = s.db().calls().size();
        const ExecRunResult r = runExecProc(s.db(), env, u"Sales"_s, u"dbo"_s, u"tf"_s, params, true);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.error.has_value(), c.status == esEndError);
        EXPECT_EQ(r.output, u"【 実行後パラメータ値 】\nRESULT : TABLE\n"_s + c.rows + u"\n@s : "_s + c.argument
                                + u"\n@n : (null)\n"_s);
        const std::vector<ScriptedCall> sent = sentSince(before);
        ASSERT_EQ(sent.size(), 1u) << "the EXECUTE is not sent";
        EXPECT_TRUE(sent[0].sql.startsWith(u"select * from [Sales].[dbo].[tf](:s,:n)"_s));
        ASSERT_EQ(sent[0].params.size(), 2u);
        EXPECT_EQ(sent[0].params[0], QVariant(c.argument)) << "bound, never pasted into the text";
        EXPECT_TRUE(sent[0].params[1].isNull());
    }
}

} // namespace fexecprc_load_test
