#include "objects/schema/fexecprc_build.h"

#include "platform/db/dbnumber.h"
#include "platform/db/dbparams.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbrowstore.h"

#include <QDateTime>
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

// The markers of the call are the program's own: a parameter may be called @qv_ret.
QString callMarker(qsizetype index)
{
    return u":qv_"_s + QString::number(index);
}

const QString kReturnMarker = u":qv_ret"_s;

// "name;2" as its name and number; an empty number for any other name.
std::pair<QString, QString> numberedParts(const QString& name)
{
    static const QRegularExpression numbered(u"^(.+);([0-9]+)$"_s);
    const QRegularExpressionMatch m = numbered.match(name);
    if (!m.hasMatch())
        return {name, QString()};
    return {m.captured(1), m.captured(2)};
}

// The size in a type text's parentheses: 50 for "nvarchar(50)", 0 for "(max)" or none.
int typeSize(const QString& type)
{
    const qsizetype open = type.indexOf(u'(');
    if (open < 0 || !type.endsWith(u')'))
        return 0;
    return type.mid(open + 1, type.size() - open - 2).toInt();
}

// `why` names what was wrong with the value, where known.
[[noreturn]] void notConvertible(const ExecParam& param, const QString& why = QString())
{
    throw ExecValueError(u"%1 の値 '%2' は %3 型に変換できません。"_s.arg(param.caption, param.value, param.type) + why);
}

// A typed date or time as the value the layer sends in the form the server reads the same
// under every language and DATEFORMAT: a date as a date ("yyyymmdd"), a date and time as one
// (ISO 8601 with a "T"), as the grids send them. Typed "2024-01-02", a datetime parameter of a
// British or German session would read 1 February. More of a second than milliseconds (a
// datetime2's) or an offset goes as the stored text, which those types read the same way
// always. The text is read as a cell of the type reads it (typedDateTime): a time a date
// cannot hold, a fraction past the type's steps, an offset or text after the value is refused
// before anything is sent. A time goes as the time it names ("07:08:00" for "７:０８"), having
// no day or month to mistake, and text no date form of ours reads goes as typed, for the server
// to read or refuse with its own word.
QVariant dateParamValue(const ExecParam& param, FieldType kind, const QString& type, int scale)
{
    FieldDef column;
    column.type = kind;
    column.typeName = type.toLower();
    column.scale = scale;
    const TypedDateTime typed = typedDateTime(column, param.value);
    if (typed.fault == TypedDateTime::Fault::NoDate)
        return param.value;
    if (typed.stored.isEmpty())
        notConvertible(param, typed.reason);
    if (kind == FieldType::Time) {
        // No more fraction than typed: a time read back is bound in its type's size.
        QString time = typed.stored;
        while (time.endsWith(u'0'))
            time.chop(1);
        if (time.endsWith(u'.'))
            time.chop(1);
        return time;
    }
    if (kind == FieldType::Date)
        return QDate::fromString(typed.stored, u"yyyy-MM-dd"_s);
    if (typed.stored.size() > 23)
        return typed.stored;
    return QDateTime(QDate::fromString(typed.stored.left(10), u"yyyy-MM-dd"_s),
                     QTime::fromString(typed.stored.mid(11, 12), u"hh:mm:ss.zzz"_s), Qt::UTC);
}

// A typed exact number as the plain digits the server reads exactly, read as a cell of its
// type reads it (typedExactNumber): a digit past the parameter's scale, which the server would
// round away, or past its precision is refused before anything is sent.
QString exactParamValue(const ExecParam& param)
{
    FieldDef column;
    column.type = param.type.endsWith(u"money"_s, Qt::CaseInsensitive) ? FieldType::Currency : FieldType::FMTBcd;
    column.typeName = param.type.toLower();
    column.precision = param.precision;
    column.scale = param.scale;
    const TypedNumber typed = typedExactNumber(column, param.value);
    if (typed.fault == TypedNumber::Fault::NoNumber)
        notConvertible(param, typed.reason);
    if (typed.stored.isEmpty())
        throw ExecValueError(u"%1 の値 '%2' は %3 型に変換できません。"_s.arg(param.caption, param.value,
                                                                            exactNumberTypeText(column))
                             + typed.reason);
    return typed.stored;
}

// A typed integer, bit, float or real as the text of the value its parameter holds, read as a
// cell of its type reads it (typedNumber): a bit as 1 or 0, an integer past its type's range, a
// float past its own, is refused naming why before anything is sent.
QString numberParamValue(const ExecParam& param)
{
    const FieldDef column = numberColumn(param.type.toLower());
    const TypedNumber typed = typedNumber(column, param.value);
    if (typed.stored.isEmpty())
        notConvertible(param, typed.reason);
    if (column.type == FieldType::Boolean)
        return typed.stored == boolText(true) ? u"1"_s : u"0"_s;
    return typed.stored;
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

ExecForm execFormOf(int objectType, bool tableFunction, const QString& kind, const QString& name)
{
    if (tableFunction)
        return ExecForm::TableFunction;
    if (objectType == 52)
        return ExecForm::Function;
    if (kind.isEmpty() && !numberedParts(name).second.isEmpty())
        return ExecForm::Numbered;
    return ExecForm::Call;
}

bool leftAtDefault(const ExecParam& param)
{
    return param.role == ExecParamRole::Input && param.hasDefault && param.value == param.defaultValue;
}

ExecCall execProcCall(const ScriptEnv& env, ExecForm form, const QString& schema, const QString& name,
                      const QList<ExecParam>& params)
{
    ExecCall call;
    qsizetype result = -1;
    for (qsizetype i = 0; i < params.size(); ++i)
        if (params[i].role == ExecParamRole::Result)
            result = i;
    // Only the end of an argument list can be left out; a default in the middle goes with
    // the value the list shows for it, which is that default.
    qsizetype last = params.size() - 1;
    while (form != ExecForm::Function && last >= 0 && (last == result || leftAtDefault(params[last])))
        --last;
    QStringList arguments;
    for (qsizetype i = 0; i <= last; ++i) {
        if (i == result)
            continue;
        if (form == ExecForm::Function && leftAtDefault(params[i])) {
            arguments << u"default"_s;
            continue;
        }
        arguments << callMarker(i);
        call.bound << int(i);
    }
    const QString owner = env.BracketRawName(schema) + u'.';
    switch (form) {
    case ExecForm::Call:
        call.sql = u'{' + (result >= 0 ? kReturnMarker + u" = "_s : QString()) + u"call "_s + owner
            + env.BracketRawName(name) + u'(' + arguments.join(u", "_s) + u")}"_s;
        if (result >= 0)
            call.bound.prepend(int(result));
        break;
    case ExecForm::Numbered: {
        const auto [base, number] = numberedParts(name);
        call.sql = u"declare @qv_ret int\r\nexecute @qv_ret = "_s + owner + env.BracketRawName(base) + u';' + number
            + (arguments.isEmpty() ? QString() : u' ' + arguments.join(u", "_s)) + u"\r\nselect @qv_ret"_s;
        break;
    }
    case ExecForm::Function:
    case ExecForm::TableFunction:
        call.sql = u"select "_s + owner + env.BracketRawName(name) + u'(' + arguments.join(u", "_s) + u')';
        break;
    }
    return call;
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
    p.setSize(0);
    p.setPrecision(0);
    p.setScale(0);
    const QString type = param.type.toUpper();
    const QString& v = param.value;
    const bool maxType = type.endsWith(u"(MAX)"_s);
    if (oneOf(type, {u"BIGINT", u"INT", u"TINYINT", u"SMALLINT", u"BIT"})) {
        p.setDataType(type == u"BIGINT" ? FieldType::LargeInt : FieldType::Integer);
        if (!v.isEmpty())
            p.setValue(numberParamValue(param).toLongLong());
    } else if (oneOf(type, {u"DECIMAL", u"NUMERIC", u"MONEY", u"SMALLMONEY"})) {
        // Sent as the typed text, which the server reads exactly; a double would lose digits.
        p.setDataType(type.endsWith(u"MONEY"_s) ? FieldType::Currency : FieldType::BCD);
        p.setPrecision(param.precision);
        p.setScale(param.scale);
        if (!v.isEmpty())
            p.setValue(exactParamValue(param));
    } else if (oneOf(type, {u"FLOAT", u"REAL"})) {
        p.setDataType(FieldType::Float);
        if (!v.isEmpty())
            p.setValue(numberParamValue(param).toDouble());
    } else if (type == u"SQL_VARIANT") {
        p.setDataType(FieldType::WideString);
        p.setAsWideString(v);
    } else if (oneOf(type, {u"DATETIME", u"DATETIME2", u"SMALLDATETIME", u"DATE", u"TIME"})) {
        // Empty stays NULL: blanks would reach the server as 1900-01-01.
        p.setDataType(type == u"DATE" ? FieldType::Date : type == u"TIME" ? FieldType::Time : FieldType::TimeStamp);
        p.setScale(type == u"DATETIME" ? 3 : type == u"SMALLDATETIME" ? 0 : param.scale);
        if (!v.isEmpty())
            p.setValue(dateParamValue(param, p.dataType(), type, param.scale));
    } else if (type == u"NTEXT" || type == u"XML" || type == u"DATETIMEOFFSET" || type.startsWith(u"NCHAR")
               || type.startsWith(u"NVARCHAR")) {
        // A datetimeoffset goes as text too, which keeps its offset both ways.
        p.setDataType(type == u"NTEXT" || type == u"XML" || maxType ? FieldType::WideMemo : FieldType::WideString);
        p.setSize(typeSize(param.type));
        if (!v.isEmpty() && type == u"DATETIMEOFFSET")
            p.setAsWideString(dateParamValue(param, FieldType::TimeStamp, type, param.scale).toString());
        else if (!v.isEmpty())
            p.setAsWideString(v);
    } else if (type == u"IMAGE" || type.startsWith(u"BINARY") || type.startsWith(u"VARBINARY")) {
        p.setDataType(type == u"IMAGE" || maxType ? FieldType::Blob : FieldType::VarBytes);
        p.setSize(typeSize(param.type));
        if (!v.isEmpty()) {
            // The bytes themselves: as text, "0x01" would reach the server as the bytes of
            // its characters.
            static const QRegularExpression hex(u"^(0[xX])?([0-9A-Fa-f]{2})*$"_s);
            const QString t = v.trimmed();
            if (!hex.match(t).hasMatch())
                notConvertible(param);
            p.setValue(bytesFromText(t));
        }
    } else {
        const bool text = type == u"TEXT" || type.startsWith(u"CHAR") || type.startsWith(u"VARCHAR");
        p.setDataType(type == u"UNIQUEIDENTIFIER" ? FieldType::Guid
                      : text && (type == u"TEXT" || maxType) ? FieldType::Memo
                                                             : FieldType::String);
        p.setSize(typeSize(param.type));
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
        if (!p.type.toUpper().contains(u"TABLE"_s) && !leftAtDefault(p))
            args << p;
    return args;
}

QString tableFunctionSelect(const ScriptEnv& env, const QString& database, const QString& schema, const QString& name,
                            const QList<ExecParam>& params)
{
    QStringList markers;
    for (const ExecParam& p : params)
        if (!p.type.toUpper().contains(u"TABLE"_s))
            markers << (leftAtDefault(p) ? u"default"_s : markerOf(p.caption));
    return u"select * from "_s + env.BracketRawName(database) + u'.' + env.BracketRawName(schema) + u'.'
        + env.BracketRawName(name) + u'(' + markers.join(u',') + u')';
}

namespace {

template <typename Cell>
void appendRows(QString& out, const QStringList& names, int count, Cell cell)
{
    out += names.join(u'\t');
    out += u'\n';
    if (count == 0) {
        out += u"(レコードが見つかりませんでした)\n"_s;
        return;
    }
    for (int r = 0; r < count; ++r) {
        for (qsizetype c = 0; c < names.size(); ++c) {
            if (c)
                out += u'\t';
            out += cell(r, int(c));
        }
        out += u'\n';
    }
}

} // namespace

void appendResultRows(QString& out, const Query& rows)
{
    QStringList names;
    for (int c = 0; c < rows.fieldCount(); ++c)
        names << rows.field(c).def().name;
    appendRows(out, names, rows.loadedCount(), [&rows](int r, int c) { return rows.cellText(r, c).toString(); });
}

void appendResultRows(QString& out, const std::vector<FieldDef>& fields, const RowStore& rows)
{
    QStringList names;
    for (const FieldDef& f : fields)
        names << f.name;
    appendRows(out, names, rows.rowCount(), [&rows](int r, int c) { return rows.text(r, c).toString(); });
}

QString elapsedText(qint64 ms)
{
    return QTime(0, 0).addMSecs(ms).toString(u"hh:mm:ss.zzz"_s);
}
