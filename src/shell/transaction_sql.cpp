#include "shell/transaction_sql.h"

#include "core/qvsub_options.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"

void commitOpenTransaction(Connection& connection)
{
    try {
        // A nested start left savepoints: the transaction ends only with its outermost commit.
        while (connection.inTransaction()) {
            connection.commit();
        }
    } catch (const DbError&) {
        // Dropped by design (see the header): the command that follows reports what matters.
    }
}

void restartAutoTransaction(Connection& connection)
{
    if (!Option.AutoTran || connection.inTransaction())
        return;
    try {
        connection.startTransaction();
    } catch (const DbError&) {
        // Dropped by design (see the header): automatic commit is the safe fallback.
    }
}
