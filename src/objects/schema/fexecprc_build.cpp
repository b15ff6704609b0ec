#include "objects/schema/fexecprc_build.h"

#include "platform/db/dbparams.h"
#include "platform/db/dbquery.h"

#include <QRegularExpression>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

QString objectExpr()
{
    return u"object_id("_s + QuotedNameExpr({u":OWNER"_s, u":NAME"_s}) + u')';
}

bool oneOf(const QString& upper, std::initializer_list<QStringView> names)
{
    for (QStringView n : names)
        if (upper == n)
            return true;
    return false;
}

// A parameter's name as a marker: the "@" that starts every parameter name becomes ":";
// any later "@" is part of the name, as it is for the server.
QString markerOf(const QString& caption)
{
    return caption.startsWith(u'@') ? u':' + caption.mid(1) : u':' + caption;
}

[[noreturn]] void notANumber(const ExecParam& param)
{
    throw ExecValueError(u"%1 の値 '%2' は %3 型に変換できません。"_s.arg(param.caption, param.value, param.type));
}

} // namespace

CatalogQuery execProcKindQuery(const ServerKind& server)
{
    return {u"execproc.qryKind"_s,
            VerStr(server, 9, u"select type from sys.objects where object_id = "_s + objectExpr(),
                   u"select xtype from sysobjects where id = "_s + objectExpr())};
}

bool isTableFunctionType(const QString& type)
{
    return type == u"TF"_s || type == u"IF"_s;
}

CatalogQuery execProcParamQuery(const ServerKind& server, int objectType, bool tableFunction)
{
    const QString v9 =
        u"select param.parameter_id as [parameter_id], param.name as [name], case param.is_cursor_ref   when 0 then "
        "isnull(baset.name, '')   when 1 then 'cursor' end as [type], cast(CASE when baset.name in ('nchar', "
        "'nvarchar') and param.max_length <> -1 then param.max_length/2 ELSE param.max_length end as int) as "
        "[length], cast(param.precision as int) as [precision], cast(param.scale as int) as [scale], case   when "
        "(usrt.system_type_id <> usrt.user_type_id) and        (usrt.name <> 'sysname')   then "
        "schema_name(usrt.schema_id) + '.' + usrt.name   else '' end as [usertype], param.default_value as "
        "[default_value], param.is_output as [is_output]from sys.all_parameters as param left outer join sys.types as "
        "usrt on usrt.user_type_id = param.user_type_id left outer join sys.types as baset on (baset.user_type_id = "
        "param.system_type_id) and (baset.user_type_id = baset.system_type_id) where param.object_id = "_s
        + objectExpr() + u' ';
    const QString v8 =
        u"select col.colorder as [colorder], col.name as [name], case when (cast(columnproperty(col.id, col.name, "
        "N'iscursortype') as bit) = 1) then N'cursor' else usrt.name end as [type], cast(case when baset.name in "
        "(N'char', N'varchar', N'binary', N'varbinary', N'nchar', N'nvarchar') then col.prec else col.length end as "
        "int) as [length], cast(col.prec as int) as [precision], cast(col.scale as int) as [scale], "
        "isnull(usrt.name, N'') as [usertype], ' ' as [default_value], col.isoutparam [is_output] from syscolumns as "
        "col inner join dbo.sysobjects as sp on col.id = sp.id inner join dbo.sysusers as susp on susp.uid = sp.uid "
        "inner join dbo.systypes as baset on baset.xusertype = col.xtype and baset.xusertype = baset.xtype inner join "
        "dbo.systypes as usrt on usrt.xusertype = col.xusertype inner join dbo.sysusers as sret_param on "
        "sret_param.uid = usrt.uid where (sp.xtype = N'P' or sp.xtype = N'RF' or sp.xtype = N'X' or sp.xtype = N'FN' "
        "or sp.xtype = N'IF' or sp.xtype = N'TF') and sp.id = "_s
        + objectExpr() + u' ';
    QString sql = VerStr(server, 9, v9, v8);
    if (objectType == 51)
        sql += u"union select '','','int','','','','',' ',''"_s;
    else if (tableFunction)
        sql += u"union select '','','TABLE','','','','',' ',''"_s;
    // The values bind by position: without an order a server may return the rows of a
    // union in any order, and a value would reach another parameter. The return value's
    // number is 0, so it comes first.
    if (!sql.endsWith(u' '))
        sql += u' ';
    sql += u"order by 1"_s;
    return {u"execproc.qryParam"_s, sql};
}

QString execParamTypeText(const QString& type, int length)
{
    const QString upper = type.toUpper();
    if (!oneOf(upper, {u"CHAR", u"VARCHAR", u"NCHAR", u"NVARCHAR", u"BINARY", u"VARBINARY"}))
        return type;
    if (length == -1 && oneOf(upper, {u"VARCHAR", u"NVARCHAR", u"VARBINARY"}))
        return type + u"(max)"_s;
    return type + u'(' + QString::number(length) + u')';
}

QString execProcStatement(const ScriptEnv& env, const QString& schema, const QString& name,
                          const QList<ExecParam>& params)
{
    QStringList markers;
    for (const ExecParam& p : params) {
        if (p.caption == u"RESULT"_s)
            continue;
        // The server returns an output parameter's value only when the call says OUTPUT.
        markers << markerOf(p.caption) + (p.role == ExecParamRole::Output ? u" output"_s : QString());
    }
    return u"execute :qv_ret = "_s + env.BracketRawName(schema) + u'.' + env.BracketRawName(name) + u"\r\n"_s
        + markers.join(u',');
}

ExecValueError::ExecValueError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
{
}

void bindExecParam(Param& p, const ExecParam& param, bool direction)
{
    ParamKind kind = ParamKind::In;
    if (direction && param.role == ExecParamRole::Result)
        kind = ParamKind::Result;
    else if (direction && param.role == ExecParamRole::Output)
        // OUTPUT parameters take a value in as well: a typed one must reach the program.
        kind = ParamKind::InOut;
    p.setKind(kind);
    p.clear();
    const QString type = param.type.toUpper();
    const QString& v = param.value;
    if (oneOf(type, {u"BIGINT", u"INT", u"TINYINT", u"SMALLINT", u"BIT"})) {
        p.setDataType(type == u"BIGINT" ? FieldType::LargeInt : FieldType::Integer);
        if (!v.isEmpty()) {
            bool ok = false;
            const qlonglong n = v.trimmed().toLongLong(&ok);
            if (!ok)
                notANumber(param);
            p.setValue(n);
        }
    } else if (oneOf(type, {u"DECIMAL", u"NUMERIC", u"MONEY", u"SMALLMONEY"})) {
        // Sent as the typed text, which the server reads exactly; a double would lose digits.
        p.setDataType(FieldType::BCD);
        if (!v.isEmpty()) {
            static const QRegularExpression number(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
            const QString t = v.trimmed();
            if (!number.match(t).hasMatch())
                notANumber(param);
            p.setValue(t);
        }
    } else if (oneOf(type, {u"FLOAT", u"REAL"})) {
        p.setDataType(FieldType::Float);
        if (!v.isEmpty()) {
            bool ok = false;
            const double d = v.trimmed().toDouble(&ok);
            if (!ok)
                notANumber(param);
            p.setValue(d);
        }
    } else if (type == u"SQL_VARIANT") {
        p.setDataType(FieldType::WideString);
        p.setAsWideString(v);
    } else if (oneOf(type, {u"DATETIME", u"DATETIME2", u"DATETIMEOFFSET", u"SMALLDATETIME", u"DATE", u"TIME"})) {
        // Empty stays NULL: blanks would reach the server as 1900-01-01.
        p.setDataType(FieldType::WideString);
        if (!v.isEmpty())
            p.setAsWideString(v);
    } else if (type == u"NTEXT" || type.startsWith(u"NCHAR") || type.startsWith(u"NVARCHAR")) {
        p.setDataType(FieldType::WideString);
        if (!v.isEmpty())
            p.setAsWideString(v);
    } else {
        p.setDataType(FieldType::String);
        if (type == u"TABLE")
            p.setValue(u" "_s);
        else if (!v.isEmpty())
            p.setValue(v);
    }
}

QList<ExecParam> tableFunctionArguments(const QList<ExecParam>& params)
{
    QList<ExecParam> args;
    for (const ExecParam& p : params)
        if (!p.type.toUpper().contains(u"TABLE"_s))
            args << p;
    return args;
}

QString tableFunctionSelect(const ScriptEnv& env, const QString& database, const QString& schema, const QString& name,
                            const QList<ExecParam>& params)
{
    QStringList markers;
    for (const ExecParam& p : tableFunctionArguments(params))
        markers << markerOf(p.caption);
    return u"select * from "_s + env.BracketRawName(database) + u'.' + env.BracketRawName(schema) + u'.'
        + env.BracketRawName(name) + u'(' + markers.join(u',') + u')';
}

void appendResultRows(QString& out, const Query& rows)
{
    const int columns = rows.fieldCount();
    const int count = rows.loadedCount();
    for (int c = 0; c < columns; ++c) {
        if (c)
            out += u'\t';
        out += rows.field(c).fieldName();
    }
    out += u'\n';
    if (count == 0) {
        out += u"(レコードが見つかりませんでした)\n"_s;
        return;
    }
    for (int r = 0; r < count; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += u'\t';
            out += rows.cellText(r, c);
        }
        out += u'\n';
    }
}

QString elapsedText(qint64 ms)
{
    return QTime(0, 0).addMSecs(ms).toString(u"hh:mm:ss.zzz"_s);
}
