#include "agent/fexecjob_load.h"

#include "platform/db/dbquery.h"

#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Texts bind as wide strings (names keep characters outside the server's code page),
// numbers as integers, as the columns they are compared with are.
void openBound(Query& q, const CatalogQuery& query, std::initializer_list<std::pair<QString, QVariant>> values)
{
    q.close();
    q.setParamCreation(true);
    q.setQueryId(query.id);
    q.setSQL(query.sql);
    for (const auto& [name, value] : values) {
        Param& p = q.paramByName(name);
        if (value.typeId() == QMetaType::QString)
            p.setAsWideString(value.toString());
        else
            p.setValue(value);
    }
    q.open();
}

} // namespace

std::optional<QString> loadExecJobId(Connection& db, const QString& jobName)
{
    Query q(&db);
    openBound(q, execJobIdQuery(), {{u"NAME"_s, jobName}});
    if (q.loadedCount() == 0)
        return std::nullopt;
    return CatalogCell(q, 0, 0);
}

QString loadAgentState(Connection& db)
{
    Query q(&db);
    openBound(q, execJobAgentStateQuery(), {});
    return q.loadedCount() > 0 ? CatalogCell(q, 0, 0) : QString();
}

JobStepList loadExecJobSteps(Connection& db, const QString& jobId)
{
    Query q(&db);
    openBound(q, execJobStepsQuery(), {{u"JOBID"_s, jobId}});
    JobStepList steps;
    for (int row = 0; row < q.loadedCount(); ++row) {
        steps.names << CatalogCell(q, row, 0);
        if (CatalogCell(q, row, 1).trimmed() == u"1"_s)
            steps.start = row;
    }
    return steps;
}

JobRunClock loadJobRunClock(Connection& db)
{
    Query q(&db);
    openBound(q, execJobClockQuery(), {});
    return parseJobRunClock(CatalogCell(q, 0, 0), CatalogCell(q, 0, 1));
}

QList<JobHistoryRow> loadJobHistory(Connection& db, const QString& jobId, int afterInstance,
                                    const JobRunClock& since)
{
    Query q(&db);
    openBound(q, execJobHistoryQuery(),
              {{u"JOBID"_s, jobId},
               {u"ID"_s, QVariant(afterInstance)},
               {u"LASTDATE1"_s, QVariant(since.date)},
               {u"LASTDATE2"_s, QVariant(since.date)},
               {u"LASTTIME"_s, QVariant(since.time)}});
    QList<JobHistoryRow> rows;
    for (int row = 0; row < q.loadedCount(); ++row) {
        JobHistoryRow r;
        r.instanceId = CatalogCell(q, row, 0).toLongLong();
        r.stepName = CatalogCell(q, row, 1);
        r.message = CatalogCell(q, row, 2);
        r.status = CatalogCell(q, row, 3).toInt();
        r.runDate = CatalogCell(q, row, 4);
        r.runTime = CatalogCell(q, row, 5);
        r.runDuration = CatalogCell(q, row, 6);
        rows << r;
    }
    return rows;
}

bool loadJobIdle(Connection& db, const QString& jobId)
{
    Query q(&db);
    openBound(q, execJobStateQuery(), {{u"JOBID"_s, jobId}});
    return q.loadedCount() > 0 && CatalogCell(q, 0, kJobStateColumn).toInt() == kJobStateIdle;
}
