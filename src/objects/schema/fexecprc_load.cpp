#include "objects/schema/fexecprc_load.h"

#include "platform/db/dbquery.h"
#include "platform/db/dbrowstore.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

enum ParamColumn {
    colName = 1,
    colType = 2,
    colLength = 3,
    colPrecision = 4,
    colScale = 5,
    colDefault = 7,
    colOutput = 8
};

bool isOutputFlag(QStringView text)
{
    return text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0;
}

QString trimmedRight(QString value)
{
    while (!value.isEmpty() && value.back().isSpace())
        value.chop(1);
    return value;
}

QString valueLine(const QString& caption, const std::optional<QString>& value)
{
    return caption + (value ? u" : "_s + trimmedRight(*value) : u" : (null)"_s) + u'\n';
}

// What the program sent besides its parameters, in the order it came: result sets, then
// messages and the error where they arrived. A numbered procedure's and a function's value
// comes as the last result set, which is held back until it is known to be the last.
struct RunLog {
    QString text;
    QString held;
    std::optional<QString> value;
    bool holdLast = false;

    void result(const std::vector<FieldDef>& fields, const RowStore& rows)
    {
        text += held;
        held.clear();
        QString rendered;
        appendResultRows(rendered, fields, rows);
        rendered += u'\n';
        if (!holdLast) {
            text += rendered;
            return;
        }
        held = rendered;
        value = rows.rowCount() > 0 && !fields.empty() && !rows.isNull(0, 0)
            ? std::optional<QString>(rows.text(0, 0).toString())
            : std::nullopt;
    }
    void failed(const DbError& e)
    {
        // The held result was no value: the run ended before its last statement.
        text += held;
        held.clear();
        value.reset();
        text += u"エラー %1: %2\n"_s.arg(QString::number(e.native()), e.message());
    }
};

std::optional<QString> boundText(const Param& p)
{
    return p.isNull() ? std::nullopt : std::optional<QString>(p.asString());
}

std::optional<QString> typedText(const ExecParam& p)
{
    return p.value.isEmpty() ? std::nullopt : std::optional<QString>(p.value);
}

// A table function is not executed: its rows are selected with the same arguments and shown
// under its result line. A failing SELECT fails the run.
void runTableFunction(ExecRunResult& result, Connection& db, const ScriptEnv& env, const QString& database,
                      const QString& schema, const QString& name, const QList<ExecParam>& params)
{
    Query rows(&db);
    rows.setParamCreation(true);
    rows.setSQL(tableFunctionSelect(env, database, schema, name, params));
    const QList<ExecParam> args = tableFunctionArguments(params);
    for (int a = 0; a < args.size() && a < rows.params().count(); ++a)
        bindExecParam(rows.params()[a], args[a], false);
    int arg = 0;
    for (const ExecParam& p : params) {
        if (p.type == u"TABLE"_s) {
            result.output += p.caption + u" : TABLE\n"_s;
            try {
                rows.open();
                appendResultRows(result.output, rows);
            } catch (const DbError& e) {
                result.status = esEndError;
                if (!result.error)
                    result.error = e;
            }
            result.output += u'\n';
        } else if (arg < args.size() && args[arg].caption == p.caption && arg < rows.params().count()) {
            result.output += valueLine(p.caption, boundText(rows.params()[arg++]));
        } else {
            result.output += valueLine(p.caption, typedText(p));   // written "default"
        }
    }
}

} // namespace

QString loadExecKind(Connection& db, const ServerKind& server, const QString& database, const QString& schema,
                     const QString& name)
{
    Query q(&db);
    OpenCatalogQuery(q, execProcKindQuery(server), {schema, name}, database);
    return q.isEmpty() ? QString() : q.cellText(0, 0).toString();
}

QList<ExecParam> loadExecParams(Connection& db, const ServerKind& server, const QString& database,
                                const QString& schema, const QString& name, int objectType, bool tableFunction)
{
    Query q(&db);
    OpenCatalogQuery(q, execProcParamQuery(server, objectType, tableFunction), {schema, name}, database);
    QList<ExecParam> params;
    params.reserve(q.loadedCount());
    for (int row = 0; row < q.loadedCount(); ++row) {
        ExecParam p;
        const QString paramName = q.cellText(row, colName).toString();
        p.caption = paramName.isEmpty() ? u"RESULT"_s : paramName;
        p.type = execParamTypeText(q.cellText(row, colType).toString(), q.cellText(row, colLength).toInt());
        p.precision = q.cellText(row, colPrecision).toInt();
        p.scale = q.cellText(row, colScale).toInt();
        if (server.version >= 9) {
            p.value = q.cellText(row, colDefault).toString().trimmed();
            p.hasDefault = !paramName.isEmpty() && !q.cellIsNull(row, colDefault);
            p.defaultValue = p.value;
        }
        if (paramName.isEmpty())
            p.role = ExecParamRole::Result;
        else if (isOutputFlag(q.cellText(row, colOutput)))
            p.role = ExecParamRole::Output;
        params << p;
    }
    return params;
}

ExecRunResult runExecProc(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                          const QString& name, const QList<ExecParam>& params, ExecForm form)
{
    ExecRunResult result;
    QElapsedTimer clock;
    clock.start();
    result.status = esEndComplite;
    QString& out = result.output;
    out = u"【 実行後パラメータ値 】\n"_s;
    if (form == ExecForm::TableFunction) {
        runTableFunction(result, db, env, database, schema, name, params);
        result.elapsedMs = clock.elapsed();
        return result;
    }

    const ExecCall call = execProcCall(env, form, schema, name, params);
    Query exec(&db);
    exec.setParamCreation(true);
    exec.setSQL(call.sql);
    // The n-th marker binds the list entry the call names for it; nothing is sent before
    // every value converted.
    for (int k = 0; k < call.bound.size() && k < exec.params().count(); ++k)
        bindExecParam(exec.params()[k], params[call.bound[k]]);

    RunLog log;
    log.holdLast = form != ExecForm::Call;
    exec.setMessageCallback([&log](const DbMessage& m) { log.text += m.text + u'\n'; });
    exec.setResultHandler([&log](const std::vector<FieldDef>& fields, const RowStore& rows, const DbError* failure) {
        if (!failure)   // the run's failure is logged where it is caught
            log.result(fields, rows);
    });
    try {
        // The use line goes on its own: a driver sends a call as a remote procedure call only
        // when it is the whole statement.
        if (!database.isEmpty()) {
            Query use(&db);
            use.setParamCreation(false);
            use.setSQL(env.Use(database));
            use.execSQL();
        }
        exec.execSQL();
    } catch (const DbError& e) {
        result.status = esEndError;
        result.error = e;
        log.failed(e);
    }

    for (int i = 0; i < params.size(); ++i) {
        const ExecParam& p = params[i];
        const qsizetype marker = call.bound.indexOf(i);
        if (marker >= 0 && marker < exec.params().count())
            out += valueLine(p.caption, boundText(exec.params()[int(marker)]));
        else if (p.role == ExecParamRole::Result)
            out += valueLine(p.caption, log.value);
        else
            out += valueLine(p.caption, typedText(p));   // not sent: left at its default, which the list shows
    }
    if (!log.text.isEmpty())
        out += u"\n【 実行結果 】\n"_s + log.text;
    result.elapsedMs = clock.elapsed();
    return result;
}
