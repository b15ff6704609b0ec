/*
 * Runs the history window's three queries and returns their rows as plain text cells. The
 * statements come from the model, and the column counts given to rowsOf must fit what the model
 * reads from each row. Each call uses a query object of its own, and errors pass through to the
 * caller.
 */
#include "agent/fjobhistory_load.h"

#include "agent/fjobhistory_model.h"
#include "platform/db/dbquery.h"

using namespace Qt::StringLiterals;

namespace {

// Copies the loaded rows of an opened query, taking the first columns of each and ignoring the
// rest.
std::vector<QStringList> rowsOf(const Query& q, int columns)
{
    std::vector<QStringList> rows;
    rows.reserve(size_t(q.loadedCount()));
    for (int row = 0; row < q.loadedCount(); ++row) {
        QStringList cells;
        cells.reserve(columns);
        for (int col = 0; col < columns; ++col)
            cells << CatalogCell(q, row, col);
        rows.push_back(std::move(cells));
    }
    return rows;
}

} // namespace

QStringList loadHistoryJobNames(Connection& db)
{
    Query q(&db);
    OpenCatalogQuery(q, jobHistoryJobsQuery(), {});
    return CatalogColumn(q);
}

std::vector<QStringList> loadRunningJobs(Connection& db, const QString& job)
{
    Query q(&db);
    // The job's name is a quoted literal in the text: a ":" in it is no parameter.
    q.setParamCreation(false);
    q.setQueryId(u"jobhistory.qryRunning"_s);
    q.setSQL(runningJobsSql(job));
    q.open();
    // Three columns are enough: runningJobEntry reads the server from column 1 and the name from
    // column 2.
    return rowsOf(q, 3);
}

std::vector<QStringList> loadHistoryRows(Connection& db, int jobCount, const QString& job, bool steps)
{
    Query q(&db);
    // The two values are bound in the order :STID, :JOBNAME. An empty job must pick the LIKE form
    // of the statement and "%" together, since "%" compared by "=" would match no ordinary name.
    OpenCatalogQuery(q, historySql(jobCount, !job.isEmpty()),
                     {steps ? u"%"_s : u"0"_s, job.isEmpty() ? u"%"_s : job});
    // Eleven columns, one for each hc constant of the model.
    return rowsOf(q, 11);
}
