#include "agent/fsqlcatch_load.h"

#include "agent/fsqlcatch_model.h"
#include "agent/fsqlcatch_sql.h"
#include "platform/db/dbquery.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Rows converted and handed to the list at once: the view lays out per insertion.
constexpr int kTraceBlockRows = 4096;

} // namespace

int loadTraceRows(const Query& q, bool extract, TraceEventModel& model)
{
    const int count = q.loadedCount();
    const int columns = std::min(q.fieldCount(), kTraceReadColumns);
    std::vector<TraceRecord> block;
    block.reserve(size_t(std::min(count, kTraceBlockRows)));
    for (int row = 0; row < count; ++row) {
        TraceRecord& record = block.emplace_back();
        for (int col = 0; col < columns; ++col)
            record[size_t(col)] = q.cellText(row, col);
        if (int(block.size()) == kTraceBlockRows || row == count - 1) {
            model.appendRecords(block, extract);
            block.clear();
        }
    }
    return count;
}

int loadTraceFile(Connection& db, int version, const QString& fileLiteral, bool extract, TraceEventModel& model)
{
    Query q(&db);
    // The path is a literal in the text: a ":" in it is no parameter.
    q.setParamCreation(false);
    q.setQueryId(u"sqlcatch.qryTrcDataSet"_s);
    q.setSQL(traceReadSql(version, fileLiteral));
    q.open();
    return loadTraceRows(q, extract, model);
}
