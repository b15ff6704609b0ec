#include "agent/fsqlcatch_load.h"

#include "agent/fsqlcatch_model.h"
#include "agent/fsqlcatch_sql.h"
#include "objects/common/catalog_sql.h"
#include "platform/db/dbquery.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Rows converted and handed to the list at once: the view lays out per insertion.
constexpr int kTraceBlockRows = 4096;

} // namespace

int loadTraceFile(Connection& db, int version, const QString& fileLiteral, bool extract, TraceEventModel& model)
{
    Query q(&db);
    // The path is a literal in the text: a ":" in it is no parameter.
    q.setParamCreation(false);
    q.setQueryId(u"sqlcatch.qryTrcDataSet"_s);
    q.setSQL(traceReadSql(version, fileLiteral));
    q.open();
    const int count = q.loadedCount();
    std::vector<QStringList> block;
    block.reserve(size_t(std::min(count, kTraceBlockRows)));
    QStringList record;
    for (int row = 0; row < count; ++row) {
        record.clear();
        for (int col = 0; col < kTraceReadColumns; ++col)
            record << CatalogCell(q, row, col);
        block.push_back(traceRow(record, extract));
        if (int(block.size()) == kTraceBlockRows || row == count - 1) {
            model.appendRows(block);
            block.clear();
        }
    }
    return count;
}
