#include "objects/schema/fexecprc_load.h"

#include "platform/db/dbquery.h"

#include <QElapsedTimer>

using namespace Qt::StringLiterals;

namespace {

enum ParamColumn { colName = 1, colType = 2, colLength = 3, colDefault = 7, colOutput = 8 };

bool isOutputFlag(QStringView text)
{
    return text == u"1" || text.compare(u"true", Qt::CaseInsensitive) == 0;
}

} // namespace

bool loadIsTableFunction(Connection& db, const ServerKind& server, const QString& database, const QString& schema,
                         const QString& name)
{
    Query q(&db);
    OpenCatalogQuery(q, execProcKindQuery(server), {schema, name}, database);
    return !q.isEmpty() && isTableFunctionType(q.cellText(0, 0).toString());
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
        if (server.version >= 9)
            p.value = q.cellText(row, colDefault).toString().trimmed();
        if (paramName.isEmpty())
            p.role = ExecParamRole::Result;
        else if (isOutputFlag(q.cellText(row, colOutput)))
            p.role = ExecParamRole::Output;
        params << p;
    }
    return params;
}

ExecRunResult runExecProc(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                          const QString& name, const QList<ExecParam>& params, bool tableFunction)
{
    Query exec(&db);
    exec.setParamCreation(true);
    exec.setSQL(env.Use(database) + execProcStatement(env, schema, name, params));
    // The n-th value binds the n-th marker: the return value first, as the list is ordered.
    for (int i = 0; i < params.size() && i < exec.params().count(); ++i)
        bindExecParam(exec.params()[i], params[i]);

    ExecRunResult result;
    QElapsedTimer clock;
    clock.start();
    result.status = esEndComplite;
    if (!tableFunction) {
        try {
            exec.execSQL();
        } catch (const DbError& e) {
            result.status = esEndError;
            result.error = e;
        }
    }

    QString& out = result.output;
    out = u"【 実行後パラメータ値 】\n"_s;
    for (int i = 0; i < params.size(); ++i) {
        const ExecParam& p = params[i];
        const Param* bound = i < exec.params().count() ? &exec.params()[i] : nullptr;
        if (!bound || bound->isNull()) {
            out += p.caption + u" : (null)\n"_s;
        } else if (p.type == u"TABLE"_s) {
            out += p.caption + u" : TABLE\n"_s;
            try {
                Query rows(&db);
                rows.setParamCreation(true);
                rows.setSQL(tableFunctionSelect(env, database, schema, name, params));
                const QList<ExecParam> args = tableFunctionArguments(params);
                for (int a = 0; a < args.size() && a < rows.params().count(); ++a)
                    bindExecParam(rows.params()[a], args[a], false);
                rows.open();
                appendResultRows(out, rows);
            } catch (const DbError& e) {
                // The rows are the run's answer: their failure fails the run.
                result.status = esEndError;
                if (!result.error)
                    result.error = e;
            }
            out += u'\n';
        } else {
            QString value = bound->asString();
            while (!value.isEmpty() && value.back().isSpace())
                value.chop(1);
            out += p.caption + u" : "_s + value + u'\n';
        }
    }
    result.elapsedMs = clock.elapsed();
    return result;
}
