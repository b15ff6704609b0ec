#include "agent/fsqlcrud_load.h"

#include "agent/fsqlcrud_sql.h"
#include "core/qvsub_text.h"
#include "objects/common/catalog_sql.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "sqleditor/rexplan_model.h"

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A statement sent as written: paths and captured texts hold colons that are no parameters.
void prepareVerbatim(Query& q, const QString& id, const QString& sql)
{
    q.setParamCreation(false);
    q.setQueryId(id);
    q.setSQL(sql);
}

void runVerbatim(Connection& db, const QString& id, const QString& sql)
{
    Query q(&db);
    prepareVerbatim(q, id, sql);
    // SET SHOWPLAN_ALL must be the only statement of a batch that is neither prepared nor
    // described, or the server refuses it.
    q.setDirectExecute(true);
    q.execSQL();
}

} // namespace

QStringList loadCrudTables(Connection& db, const ServerKind& server, const QString& database, const QString& owner,
                           bool showSysObj)
{
    Query q(&db);
    prepareVerbatim(q, u"sqlcrud.qryGetTableName"_s, crudTableListSql(server, database, owner, showSysObj));
    q.open();
    return CatalogColumn(q, 0);
}

void readCrudTraceFile(Connection& db, const QString& fileLiteral, const QString& database, bool mask,
                       CrudStatementList& statements)
{
    Query q(&db);
    prepareVerbatim(q, u"sqlcrud.qryTrcSQLGet"_s, crudTraceReadSql(fileLiteral, database));
    q.open();
    const int count = q.loadedCount();
    for (int row = 0; row < count; ++row) {
        if (const std::optional<QString> text = CrudStatementText(CatalogCell(q, row, 0), mask))
            statements.add(*text);
    }
}

std::optional<QList<CrudRow>> crudPlanRows(Connection& db, const QString& statement, const CrudTableFilter& filter)
{
    QList<CrudRow> rows;
    try {
        Query q(&db);
        prepareVerbatim(q, u"sqlcrud.qryPlan"_s, statement);
        q.setDirectExecute(true);
        // In plan mode every statement answers with its plan; an answer without one means
        // the statement ran (an UPDATE's count of rows, a SELECT's own rows).
        if (!q.openOrExecute())
            return std::nullopt;
        const QStringList names = resultColumnNames(q);
        if (!isPlanResult(names))
            return std::nullopt;
        CrudClassifier classifier(statement, filter);
        QStringList values;
        for (int row = 0; row < q.loadedCount(); ++row) {
            values.clear();
            for (int col = 0; col < q.fieldCount(); ++col)
                values << CatalogCell(q, row, col);
            rows << classifier.classify(crudPlanRow(values, names));
        }
    } catch (const DbError&) {
        // A plan the server cannot make (a temporary table gone, a permission missing, a
        // statement cut out of its batch) says nothing about the tables: the matrix simply
        // has no row for it, and the next statement is asked.
    }
    return rows;
}

CrudRunEnd runCrudMatrix(Connection& db, const CrudRunInput& input, CrudRunHooks& hooks)
{
    CrudRunEnd end = CrudRunEnd::Done;
    std::exception_ptr failure;
    bool serverFailure = false;
    try {
        CrudStatementList statements;
        for (const QString& file : input.fileLiterals) {
            hooks.checkCancel();
            readCrudTraceFile(db, file, input.database, input.mask, statements);
        }
        const CrudTableFilter filter = hooks.tableFilter();
        runVerbatim(db, u"sqlcrud.use"_s, u"use "_s + BracketName(input.database));
        runVerbatim(db, u"sqlcrud.showplan"_s, crudShowplanSql(true));
        // Where the mode did not take, every captured statement would run for real.
        if (!planModeHolds(db)) {
            end = CrudRunEnd::PlanModeNotOn;
        } else {
            for (const QString& statement : statements.texts()) {
                hooks.checkCancel();
                std::optional<QList<CrudRow>> rows = crudPlanRows(db, statement, filter);
                if (!rows) {
                    end = CrudRunEnd::NotAPlan;
                    break;
                }
                hooks.addRows(std::move(*rows));
            }
        }
    } catch (const DbError&) {
        failure = std::current_exception();
        serverFailure = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // Left on, every later read of this session would answer with plans instead of rows.
    try {
        runVerbatim(db, u"sqlcrud.showplan"_s, crudShowplanSql(false));
    } catch (const DbError&) {
        if (!serverFailure)
            throw;
    }
    if (failure)
        std::rethrow_exception(failure);
    return end;
}
