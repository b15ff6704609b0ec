/*
 * Runs a batch of SQL and copies out each result set that has columns. ReadAllResults() executes
 * the text through the connection's session and steps the cursor from result to result, while
 * readResult() gathers one result in a RowStore and turns it into strings. Each result is read in
 * full before nextResult() is called.
 */
#include "platform/db/dbresults.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dbsession.h"

namespace {

ResultRows readResult(DbCursor& cursor)
{
    RowStore store;
    const int columns = int(cursor.fields().size());
    store.reset(columns);
    // The loop needs no body: fetch() fills the store, and a count of zero or less ends it.
    while (cursor.fetch(store, RowStore::kBlockRows) > 0) {
    }
    ResultRows rows(size_t(store.rowCount()));
    for (int r = 0; r < store.rowCount(); ++r) {
        auto& row = rows[size_t(r)];
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c)
            row.push_back(store.isNull(r, c) ? std::nullopt : std::optional<QString>(store.text(r, c).toString()));
    }
    return rows;
}

} // namespace

std::vector<ResultRows> ReadAllResults(Connection& connection, const QString& sql,
                                       std::vector<QStringList>* columnNames)
{
    Command cmd;
    cmd.sql = sql;
    cmd.driverText = sql;
    cmd.direct = true;
    const BusyScope busy;
    std::unique_ptr<DbCursor> cursor = connection.session().execute(cmd);
    std::vector<ResultRows> results;
    try {
        do {
            if (cursor->hasColumns()) {
                if (columnNames) {
                    QStringList names;
                    for (const FieldDef& field : cursor->fields())
                        names << field.name;
                    // Names go in before the rows are read, so they stay there even if that read
                    // throws.
                    columnNames->push_back(names);
                }
                results.push_back(readResult(*cursor));
            }
        } while (cursor->nextResult());
    } catch (...) {
        cursor->cancel();
        throw;
    }
    return results;
}
