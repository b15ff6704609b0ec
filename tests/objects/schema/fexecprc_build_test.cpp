// The procedure execution window's statements and parameter binding.
#include "objects/schema/fexecprc_build.h"
#include "platform/db/dbparams.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fexecprc_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

ScriptEnv bracketing()
{
    ScriptEnv env;
    env.option.UseLowerName = true;
    return env;
}

} // namespace

TEST(ExecProcSql, CatalogTextsAndStatementsAsGolden)
{
    const ServerKind v8{8, false, 8};
    const ServerKind v13{13, false, 13};
    const ScriptEnv env = bracketing();
    const QList<ExecParam> inOut = {{u"RESULT"_s, u"int"_s, {}, ExecParamRole::Result},
                                    {u"@a"_s, u"int"_s, u"1"_s, ExecParamRole::Input},
                                    {u"@b"_s, u"nvarchar(50)"_s, {}, ExecParamRole::Output}};
    const QList<ExecParam> table = {{u"RESULT"_s, u"TABLE"_s, {}, ExecParamRole::Result},
                                    {u"@s"_s, u"nvarchar(20)"_s, {}, ExecParamRole::Input},
                                    {u"@n"_s, u"int"_s, {}, ExecParamRole::Input}};
    QStringList out;
    const auto add = [&out](const char* what, const QString& sql) { out << u"-- "_s + QString::fromUtf8(what) << sql; };
    add("kind, v13", execProcKindQuery(v13).sql);
    add("kind, v8", execProcKindQuery(v8).sql);
    add("parameters of a procedure, v13", execProcParamQuery(v13, 51, false).sql);
    add("parameters of a procedure, v8", execProcParamQuery(v8, 51, false).sql);
    add("parameters of a table function, v13", execProcParamQuery(v13, 52, true).sql);
    add("parameters of a scalar function, v8", execProcParamQuery(v8, 52, false).sql);
    add("execute without parameters",
        execProcStatement(env, u"dbo"_s, u"p"_s, {{u"RESULT"_s, u"int"_s, {}, ExecParamRole::Result}}));
    add("execute with an input and an output parameter", execProcStatement(env, u"dbo"_s, u"p"_s, inOut));
    add("execute of a name holding ]", execProcStatement(env, u"my]schema"_s, u"p 1"_s, inOut));
    add("rows of a table function", tableFunctionSelect(env, u"Sales"_s, u"dbo"_s, u"tf"_s, table));
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"execproc-statements"_s));
}

TEST(ExecProcSql, TypeTexts)
{
    struct Case {
        QString type;
        int length;
        QString text;
    };
    const Case cases[] = {{u"nvarchar"_s, 50, u"nvarchar(50)"_s}, {u"varchar"_s, -1, u"varchar(max)"_s},
                          {u"varbinary"_s, -1, u"varbinary(max)"_s}, {u"char"_s, 10, u"char(10)"_s},
                          {u"nchar"_s, -1, u"nchar(-1)"_s},          {u"int"_s, 4, u"int"_s},
                          {u"TABLE"_s, 0, u"TABLE"_s}};
    for (const Case& c : cases)
        EXPECT_EQ(execParamTypeText(c.type, c.length), c.text) << c.type.toStdString();
}

TEST(ExecProcSql, BindsEachTypeItsWay)
{
    struct Case {
        const char* why;
        ExecParam param;
        QVariant value;   // null: NULL
        ParamKind kind;
    };
    const auto in = [](const QString& type, const QString& value) {
        return ExecParam{u"@x"_s, type, value, ExecParamRole::Input};
    };
    const Case cases[] = {
        {"an integer", in(u"int"_s, u" 42"_s), QVariant(qlonglong(42)), ParamKind::In},
        {"an empty integer is NULL", in(u"bigint"_s, {}), QVariant(), ParamKind::In},
        {"an exact decimal keeps its digits", in(u"decimal"_s, u"12345678901234.5678"_s),
         QVariant(u"12345678901234.5678"_s), ParamKind::In},
        {"money as text", in(u"money"_s, u"-0.0001"_s), QVariant(u"-0.0001"_s), ParamKind::In},
        {"a float", in(u"float"_s, u"1.5"_s), QVariant(1.5), ParamKind::In},
        {"an empty date is NULL", in(u"date"_s, {}), QVariant(), ParamKind::In},
        {"a typed time goes unpadded", in(u"time"_s, u"12:34"_s), QVariant(u"12:34"_s), ParamKind::In},
        {"nvarchar", in(u"nvarchar(50)"_s, u"売上"_s), QVariant(u"売上"_s), ParamKind::In},
        {"an empty varchar is NULL", in(u"varchar(max)"_s, {}), QVariant(), ParamKind::In},
        {"sql_variant sends even an empty text", in(u"sql_variant"_s, {}), QVariant(QString(u""_s)), ParamKind::In},
        {"a table result", ExecParam{u"RESULT"_s, u"TABLE"_s, {}, ExecParamRole::Result}, QVariant(u" "_s),
         ParamKind::Result},
        {"an output parameter takes its value in too", ExecParam{u"@o"_s, u"int"_s, u"7"_s, ExecParamRole::Output},
         QVariant(qlonglong(7)), ParamKind::InOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Param p(u"x"_s);
        bindExecParam(p, c.param);
        EXPECT_EQ(p.kind(), c.kind);
        EXPECT_EQ(p.isNull(), c.value.isNull());
        if (!c.value.isNull()) {
            EXPECT_EQ(p.value().metaType(), c.value.metaType());
            EXPECT_EQ(p.value(), c.value);
        }
    }
    for (const QString& type : {u"int"_s, u"decimal"_s, u"float"_s}) {
        Param p(u"x"_s);
        EXPECT_THROW(bindExecParam(p, ExecParam{u"@x"_s, type, u"1x"_s, ExecParamRole::Input}), ExecValueError)
            << type.toStdString();
    }
}

} // namespace fexecprc_build_test
