/*
 * Runs one side's object query and turns its rows into comparison keys, returning the whole list
 * or, once cancelled, no list at all.
 */
#include "operations/fcomp_load.h"

#include "platform/db/dbquery.h"

std::optional<std::vector<CompareKey>> readCompareKeys(Connection& db, const QString& sql, bool twoSchemas,
                                                       const std::function<bool()>& cancelled)
{
    Query q(&db);
    // Schema and database names may hold colons: nothing in the text is a parameter.
    q.setParamCreation(false);
    q.setFetchMode(Query::FetchMode::RowByRow);
    q.setSQL(sql);
    q.open();
    std::vector<CompareKey> keys;
    while (!q.eof()) {
        if (cancelled && cancelled())
            return std::nullopt;
        // SQL Server's type column is char(2), so a table arrives as "U " and is trimmed to "U".
        keys.push_back(CompareKey{twoSchemas ? QString() : q.field(2).asString(), q.field(1).asString(),
                                  q.field(0).asString().trimmed(), q.field(3).asString()});
        q.next();
    }
    return keys;
}
