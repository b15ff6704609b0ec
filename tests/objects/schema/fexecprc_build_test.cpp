// The procedure execution window's statements and parameter binding.
#include "objects/schema/fexecprc_build.h"
#include "platform/db/dbparams.h"
#include "platform/db/dbsqltext.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fexecprc_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// With UseLowerName on, even plain names come out in brackets, so the golden text shows each place
// where a name is quoted.
ScriptEnv bracketing()
{
    ScriptEnv env;
    env.option.UseLowerName = true;
    return env;
}

// A parameter as the list shows it, without a catalog default.
ExecParam execParam(const QString& caption, const QString& type, const QString& value, ExecParamRole role)
{
    ExecParam p;
    p.caption = caption;
    p.type = type;
    p.value = value;
    p.role = role;
    return p;
}

} // namespace

TEST(ExecProcSql, CatalogTextsAndStatementsAsGolden)
{
    const ServerKind v8{8, false, 8};
    const ServerKind v13{13, false, 13};
    const ScriptEnv env = bracketing();
    // The result stands at index 0 of every list below, so the first real parameter has index 1 in
    // the recorded bindings.
    const ExecParam result = execParam(u"RESULT"_s, u"int"_s, {}, ExecParamRole::Result);
    const auto in = [](const QString& name, const QString& type, const QString& value = {}) {
        return execParam(name, type, value, ExecParamRole::Input);
    };
    const auto out = [](const QString& name, const QString& type) {
        return execParam(name, type, {}, ExecParamRole::Output);
    };
    // Left at the default the catalog gives.
    const auto defaulted = [](const QString& name, const QString& type, const QString& value) {
        ExecParam p = execParam(name, type, value, ExecParamRole::Input);
        // A parameter counts as left at its default when hasDefault is set and value still equals
        // defaultValue; both are filled from the same text here.
        p.hasDefault = true;
        p.defaultValue = value;
        return p;
    };
    const QList<ExecParam> inputs = {result, in(u"@a"_s, u"int"_s, u"1"_s), in(u"@b"_s, u"nvarchar(50)"_s)};
    const QList<ExecParam> outputs = {result, out(u"@n"_s, u"int"_s), out(u"@t"_s, u"nvarchar(max)"_s)};
    // It starts at its default 5 and is then set to 6. hasDefault stays true, so only the
    // comparison of the two texts tells that the user changed it.
    ExecParam changed = defaulted(u"@c"_s, u"int"_s, u"5"_s);
    changed.value = u"6"_s;
    // The order matters. @b, at its default, stands before the output @o and the changed @c, while
    // @d and @e, also at theirs, come after the last one that has to be passed. The golden text
    // thus shows a default in the middle as well as a run of them at the end.
    const QList<ExecParam> defaults = {result,
                                       in(u"@a"_s, u"int"_s, u"1"_s),
                                       defaulted(u"@b"_s, u"int"_s, u"5"_s),
                                       out(u"@o"_s, u"int"_s),
                                       changed,
                                       defaulted(u"@d"_s, u"nvarchar(10)"_s, u"x"_s),
                                       defaulted(u"@e"_s, u"int"_s, u"0"_s)};
    // Here @a has no value at all and @b sits at its default, so the function call shows how a
    // missing value and a default differ.
    const QList<ExecParam> function = {execParam(u"RESULT"_s, u"nvarchar(10)"_s, {}, ExecParamRole::Result),
                                       in(u"@a"_s, u"int"_s), defaulted(u"@b"_s, u"int"_s, u"2"_s)};
    const QList<ExecParam> table = {execParam(u"RESULT"_s, u"TABLE"_s, {}, ExecParamRole::Result),
                                    in(u"@s"_s, u"nvarchar(20)"_s), in(u"@n"_s, u"int"_s),
                                    defaulted(u"@d"_s, u"int"_s, u"1"_s)};
    QStringList lines;
    // Each statement becomes a title line and its text, all collected in one list, so the order of
    // the calls below is the order in the golden file.
    const auto add = [&lines](const char* what, const QString& sql) {
        lines << u"-- "_s + QString::fromUtf8(what) << sql;
    };
    // The call as built, as the driver receives it, and the list entry each marker binds.
    const auto addCall = [&](const char* what, ExecForm form, const QString& schema, const QString& name,
                             const QList<ExecParam>& params) {
        const ExecCall call = execProcCall(env, form, schema, name, params);
        add(what, call.sql);
        QStringList bound;
        // The indexes point into params, in marker order, and count the result entry. They are
        // written out because a shifted binding would leave the SQL text unchanged.
        for (int i : call.bound)
            bound << QString::number(i);
        // The marker parser rewrites the text for the driver. The extra line appears only when
        // that changes something, which keeps calls without markers short in the golden file.
        const QString sent = parseParamMarkers(call.sql).text;
        if (sent != call.sql)
            lines << u"-- sent as: "_s + sent;
        lines << u"-- binds: "_s + (bound.isEmpty() ? u"none"_s : bound.join(u", "_s));
    };
    add("kind, v13", execProcKindQuery(v13).sql);
    add("kind, v8", execProcKindQuery(v8).sql);
    add("parameters of a procedure, v13", execProcParamQuery(v13, 51, false).sql);
    add("parameters of a procedure, v8", execProcParamQuery(v8, 51, false).sql);
    add("parameters of a table function, v13", execProcParamQuery(v13, 52, true).sql);
    add("parameters of a scalar function, v8", execProcParamQuery(v8, 52, false).sql);
    addCall("call without parameters", ExecForm::Call, u"dbo"_s, u"p"_s, {result});
    addCall("call with inputs only", ExecForm::Call, u"dbo"_s, u"p"_s, inputs);
    addCall("call with OUTPUT parameters only", ExecForm::Call, u"dbo"_s, u"p"_s, outputs);
    addCall("call with defaults left out at the end", ExecForm::Call, u"dbo"_s, u"p"_s, defaults);
    // The ] in the schema has to be doubled and the blank in the name needs brackets, so this call
    // checks that both parts go through the quoting.
    addCall("call of names holding ] and a blank", ExecForm::Call, u"my]schema"_s, u"p 1"_s, inputs);
    // The name carries its number after the semicolon, and the Numbered form tells the builder so;
    // FormOfARun below covers how that form is picked.
    addCall("numbered procedure", ExecForm::Numbered, u"dbo"_s, u"p;2"_s, {result});
    addCall("scalar function with a default", ExecForm::Function, u"dbo"_s, u"fn"_s, function);
    add("rows of a table function with a default", tableFunctionSelect(env, u"Sales"_s, u"dbo"_s, u"tf"_s, table));
    // All statements go into a single golden file, closed by a final CRLF. A new case, or a change
    // in the order of the calls above, therefore means a new golden text.
    EXPECT_TRUE(matchesGolden(lines.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"execproc-statements"_s));
}

TEST(ExecProcSql, FormOfARun)
{
    // kind is the type code that the kind query returns, padded to two characters as the server's
    // char(2) column gives it, and null when no object of that name was found.
    struct Case {
        const char* why;
        int objectType;
        bool tableFunction;
        QString kind;
        QString name;
        ExecForm form;
    };
    // The ;2 in a name is not enough to make a run Numbered. With kind "P " a procedure really has
    // that name, so it is called by it; only when the lookup found nothing is the suffix read as a
    // number. An unknown name without a suffix stays an ordinary call.
    const Case cases[] = {
        {"a procedure", 51, false, u"P "_s, u"p"_s, ExecForm::Call},
        {"a procedure that does not exist", 51, false, QString(), u"p"_s, ExecForm::Call},
        {"a numbered procedure, unknown by that name", 51, false, QString(), u"p;2"_s, ExecForm::Numbered},
        {"a procedure named with ;2 is called", 51, false, u"P "_s, u"p;2"_s, ExecForm::Call},
        {"a scalar function", 52, false, u"FN"_s, u"f"_s, ExecForm::Function},
        {"a table function", 52, true, u"TF"_s, u"tf"_s, ExecForm::TableFunction},
    };
    for (const Case& c : cases)
        EXPECT_EQ(execFormOf(c.objectType, c.tableFunction, c.kind, c.name), c.form) << c.why;
}

TEST(ExecProcSql, TypeTexts)
{
    struct Case {
        QString type;
        int length;
        QString text;
    };
    // A length of -1 stands for max with varchar and varbinary. nchar has no max form, so its -1
    // is printed as it is, and types without a length, such as int with 4, ignore the number.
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
        return execParam(u"@x"_s, type, value, ExecParamRole::Input);
    };
    // The scale is the number of fractional second digits the parameter holds, and it is set apart
    // from the type text because the type here is just the bare name.
    const auto scaled = [](ExecParam p, int scale) {   // as the catalog gives a datetime2(7)
        p.scale = scale;
        return p;
    };
    // Integers of any size go as qlonglong, and empty input is NULL except for sql_variant. Exact
    // numbers stay text, since a double could not keep all digits of 12345678901234.5678. A
    // datetime2 with seven fractional digits also stays text, with T turned into a blank, because
    // QTime stops at milliseconds. Date values are expected in UTC, as QDateTime compares moments
    // and not the shown fields.
    const Case cases[] = {
        {"an integer", in(u"int"_s, u" 42"_s), QVariant(qlonglong(42)), ParamKind::In},
        {"an empty integer is NULL", in(u"bigint"_s, {}), QVariant(), ParamKind::In},
        {"an exact decimal keeps its digits", in(u"decimal"_s, u"12345678901234.5678"_s),
         QVariant(u"12345678901234.5678"_s), ParamKind::In},
        {"money as text", in(u"money"_s, u"-0.0001"_s), QVariant(u"-0.0001"_s), ParamKind::In},
        {"a float", in(u"float"_s, u"1.5"_s), QVariant(1.5), ParamKind::In},
        {"an empty date is NULL", in(u"date"_s, {}), QVariant(), ParamKind::In},
        {"a typed time goes as the time it names", in(u"time"_s, u"12:34"_s), QVariant(u"12:34:00"_s), ParamKind::In},
        {"a time in full-width digits", scaled(in(u"time"_s, u"１２：３４：５６．５"_s), 7), QVariant(u"12:34:56.5"_s),
         ParamKind::In},
        // Dates as values, which go in the form every language and DATEFORMAT reads alike.
        {"a date", in(u"date"_s, u"2024/01/02"_s), QVariant(QDate(2024, 1, 2)), ParamKind::In},
        {"a datetime typed as stored", in(u"datetime"_s, u"2024-01-02 10:11:12.5"_s),
         QVariant(QDateTime(QDate(2024, 1, 2), QTime(10, 11, 12, 500), Qt::UTC)), ParamKind::In},
        {"a smalldatetime in ISO 8601", in(u"smalldatetime"_s, u"2024-01-02T10:11"_s),
         QVariant(QDateTime(QDate(2024, 1, 2), QTime(10, 11), Qt::UTC)), ParamKind::In},
        {"a datetime2 to 100 ns goes as its text", scaled(in(u"datetime2"_s, u"0001-01-02T10:11:12.1234567"_s), 7),
         QVariant(u"0001-01-02 10:11:12.1234567"_s), ParamKind::In},
        {"a date form of the server's alone goes as typed", in(u"datetime"_s, u"Jan 2 2024"_s),
         QVariant(u"Jan 2 2024"_s), ParamKind::In},
        {"nvarchar", in(u"nvarchar(50)"_s, u"売上"_s), QVariant(u"売上"_s), ParamKind::In},
        {"an empty varchar is NULL", in(u"varchar(max)"_s, {}), QVariant(), ParamKind::In},
        {"sql_variant sends even an empty text", in(u"sql_variant"_s, {}), QVariant(QString(u""_s)), ParamKind::In},
        {"a table result", execParam(u"RESULT"_s, u"TABLE"_s, {}, ExecParamRole::Result), QVariant(u" "_s),
         ParamKind::Result},
        {"an output parameter takes its value in too", execParam(u"@o"_s, u"int"_s, u"7"_s, ExecParamRole::Output),
         QVariant(qlonglong(7)), ParamKind::InOut},
        {"binary goes as its bytes", in(u"varbinary(10)"_s, u"0x00fF10"_s), QVariant(QByteArray("\x00\xff\x10", 3)),
         ParamKind::In},
        {"binary without 0x", in(u"binary(2)"_s, u"0102"_s), QVariant(QByteArray("\x01\x02", 2)), ParamKind::In},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Param p(u"x"_s);
        bindExecParam(p, c.param);
        EXPECT_EQ(p.kind(), c.kind);
        // Null is checked apart from the value, so the type and value comparison below runs only
        // where there is something to compare.
        EXPECT_EQ(p.isNull(), c.value.isNull());
        if (!c.value.isNull()) {
            // QVariant equality converts between number types, so an int 42 would equal a
            // qlonglong 42. Comparing the meta types first pins down the type that is handed to
            // the driver.
            EXPECT_EQ(p.value().metaType(), c.value.metaType());
            EXPECT_EQ(p.value(), c.value);
        }
    }
    // 1x begins like a number but is neither a whole number, a decimal, a float nor a row of hex
    // digits, so every type has to refuse it and none may send the leading 1.
    for (const QString& type : {u"int"_s, u"decimal"_s, u"float"_s, u"varbinary(max)"_s}) {
        Param p(u"x"_s);
        EXPECT_THROW(bindExecParam(p, execParam(u"@x"_s, type, u"1x"_s, ExecParamRole::Input)), ExecValueError)
            << type.toStdString();
    }
}

// A number goes as the value its parameter holds (an exact one as plain digits), read as a cell
// of its type reads it (full-width forms, commas grouping by three), or is refused before
// anything is sent, naming the type and what was wrong: the server would round a digit past
// the scale away, and a value past an integer's or a float's range fails only at the call.
TEST(ExecProcSql, ANumberIsSentAsItsParameterHoldsItOrRefusedNamingWhy)
{
    // Precision and scale are set as separate fields, and the refusals build the type name from
    // them: decimal with 18 and 2 is reported as decimal(18,2).
    const auto typed = [](const QString& type, int precision, int scale, const QString& value) {
        ExecParam p = execParam(u"@x"_s, type, value, ExecParamRole::Input);
        p.precision = precision;
        p.scale = scale;
        return p;
    };
    // Limits are worked out from the digits. numeric(5,2) leaves 5 - 2 = 3 places before the
    // point, so 1234.5 is refused, and 214748.3648 is one unit of the last place above the
    // smallmoney maximum. Trailing zeros do not count as digits past the scale, so 1.2300 fits
    // decimal(18,2) and goes as 1.23, and the exponent in 1.5e2 is written out as 150.
    const struct {
        ExecParam param;
        QVariant sent;     // null: refused
        QString refusal;
    } cases[] = {
        {typed(u"decimal"_s, 18, 2, u"1.235"_s), {},
         u"@x の値 '1.235' は decimal(18,2) 型に変換できません。小数点以下は 2 桁までです。"_s},
        {typed(u"numeric"_s, 5, 2, u"1234.5"_s), {}, u"@x の値 '1234.5' は numeric(5,2) 型に変換できません。整数部は 3 桁までです。"_s},
        {typed(u"money"_s, 19, 4, u"0.00001"_s), {}, u"@x の値 '0.00001' は money 型に変換できません。小数点以下は 4 桁までです。"_s},
        {typed(u"smallmoney"_s, 10, 4, u"214748.3648"_s), {},
         u"@x の値 '214748.3648' は smallmoney 型に変換できません。smallmoney 型の値は -214,748.3648 から 214,748.3647 までです。"_s},
        {typed(u"decimal"_s, 18, 2, u"x1"_s), {}, u"@x の値 'x1' は decimal 型に変換できません。'x' は数字ではありません。"_s},
        {typed(u"decimal"_s, 18, 2, u"１,２３４.５"_s), u"1234.5"_s, {}},
        {typed(u"money"_s, 19, 4, u"1,23"_s), {},
         u"@x の値 '1,23' は money 型に変換できません。桁区切りのカンマは、小数点より前に 3 桁ごとにだけ置けます。"_s},
        {typed(u"int"_s, 10, 0, u"１２"_s), QVariant(qlonglong(12)), {}},
        {typed(u"int"_s, 10, 0, u"2147483648"_s), {},
         u"@x の値 '2147483648' は int 型に変換できません。int 型の値は -2,147,483,648 から 2,147,483,647 までです。"_s},
        {typed(u"tinyint"_s, 3, 0, u"1.5"_s), {}, u"@x の値 '1.5' は tinyint 型に変換できません。tinyint 型は小数点以下の桁を持てません。"_s},
        {typed(u"bit"_s, 1, 0, u"True"_s), QVariant(qlonglong(1)), {}},
        {typed(u"bit"_s, 1, 0, u"5"_s), {}, u"@x の値 '5' は bit 型に変換できません。bit 型の値は 1、0、True、False のどれかです。"_s},
        {typed(u"float"_s, 53, 0, u"１．５"_s), QVariant(1.5), {}},
        {typed(u"float"_s, 53, 0, u"1e309"_s), {},
         u"@x の値 '1e309' は float 型に変換できません。float 型の値は -1.7976931348623157E+308 から "
         u"1.7976931348623157E+308 までです。"_s},
        {typed(u"real"_s, 24, 0, u"1e39"_s), {},
         u"@x の値 '1e39' は real 型に変換できません。real 型の値は -3.4028235E+38 から 3.4028235E+38 までです。"_s},
        {typed(u"decimal"_s, 18, 2, u"1.2300"_s), u"1.23"_s, {}},
        {typed(u"decimal"_s, 18, 2, u" 1.5e2"_s), u"150"_s, {}},
        {typed(u"money"_s, 19, 4, u"-922337203685477.5808"_s), u"-922337203685477.5808"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param.value.toStdString());
        Param p(u"x"_s);
        // Both ways of going wrong are caught. A value that should be refused but binds is
        // compared with a null, and a good value that is refused has its message compared with an
        // empty text.
        try {
            bindExecParam(p, c.param);
            EXPECT_EQ(p.value(), c.sent);
        } catch (const ExecValueError& e) {
            EXPECT_EQ(e.message(), c.refusal);
        }
        // This checks the table rather than the code: each row must give either a value to send or
        // a refusal, not both and not neither.
        EXPECT_EQ(c.sent.isNull(), !c.refusal.isEmpty());
    }
}

// What an output parameter is declared with, so that its value comes back whole and typed.
TEST(ExecProcSql, DeclaresTypeSizeAndDigits)
{
    // precision and scale are what the catalog reports; the last four fields are what the
    // parameter must be declared with, where 0 means that nothing is passed on.
    struct Case {
        QString type;
        int precision;
        int scale;
        FieldType declared;
        int size;
        int declaredPrecision;
        int declaredScale;
    };
    // Not every catalog number is used. int reports 10 digits but declares none, datetime2 keeps
    // its scale 7 and drops the 27, and decimal keeps both. The size is read from the type text,
    // 50 from nvarchar(50), while a max type becomes a memo or blob with size 0. datetimeoffset
    // travels as text, so its scale is dropped too.
    const Case cases[] = {
        {u"int"_s, 10, 0, FieldType::Integer, 0, 0, 0},
        {u"bigint"_s, 19, 0, FieldType::LargeInt, 0, 0, 0},
        {u"decimal"_s, 18, 4, FieldType::BCD, 0, 18, 4},
        {u"money"_s, 19, 4, FieldType::Currency, 0, 19, 4},
        {u"nvarchar(50)"_s, 0, 0, FieldType::WideString, 50, 0, 0},
        {u"nvarchar(max)"_s, 0, 0, FieldType::WideMemo, 0, 0, 0},
        {u"varchar(max)"_s, 0, 0, FieldType::Memo, 0, 0, 0},
        {u"xml"_s, 0, 0, FieldType::WideMemo, 0, 0, 0},
        {u"varbinary(16)"_s, 0, 0, FieldType::VarBytes, 16, 0, 0},
        {u"varbinary(max)"_s, 0, 0, FieldType::Blob, 0, 0, 0},
        {u"datetime2"_s, 27, 7, FieldType::TimeStamp, 0, 0, 7},
        {u"datetime"_s, 23, 3, FieldType::TimeStamp, 0, 0, 3},
        {u"date"_s, 10, 0, FieldType::Date, 0, 0, 0},
        {u"time"_s, 16, 7, FieldType::Time, 0, 0, 7},
        {u"datetimeoffset"_s, 34, 7, FieldType::WideString, 0, 0, 0},
        {u"uniqueidentifier"_s, 0, 0, FieldType::Guid, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // The value is left empty on purpose: a NULL tells the driver nothing about the type, so
        // the declaration has to come entirely from the type text, precision and scale.
        ExecParam param = execParam(u"@o"_s, c.type, {}, ExecParamRole::Output);
        param.precision = c.precision;
        param.scale = c.scale;
        Param p(u"x"_s);
        bindExecParam(p, param);
        EXPECT_EQ(p.kind(), ParamKind::InOut);
        EXPECT_TRUE(p.isNull()) << "an empty OUTPUT parameter goes in as NULL";
        EXPECT_EQ(p.dataType(), c.declared);
        EXPECT_EQ(p.size(), c.size);
        EXPECT_EQ(p.precision(), c.declaredPrecision);
        EXPECT_EQ(p.scale(), c.declaredScale);
    }
}

} // namespace fexecprc_build_test
