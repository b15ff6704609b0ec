// The SQL helpers every window of a connection runs its statements and drop-down reads through.
#include "shell/fobject.h"

#include "core/qvsub_batch.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbunit.h"
#include "shell/dsqlserver.h"
#include "shell/shell_sql.h"

#include <QCollator>

using namespace Qt::StringLiterals;

namespace {

// Closes the query on every way out of the scope, exceptions included. It holds only a reference,
// so the query must outlive it.
struct CloseOnExit {
    Query& query;
    ~CloseOnExit() { query.close(); }
};

// Reads the rows already loaded by index, without moving the query's current row. The texts are
// copied into the list, so they outlast the close that follows in the callers; a result without
// columns gives an empty list.
QStringList firstColumn(const Query& query)
{
    QStringList values;
    values.reserve(query.loadedCount());
    if (query.fieldCount() > 0) {
        for (int row = 0; row < query.loadedCount(); ++row)
            values.append(query.cellText(row, 0).toString());
    }
    return values;
}

} // namespace

void TfrmObject::ExecuteSQL(const QString& SQLText)
{
    ExecuteSQL(SQLText, DbMessageCallback());
}

void TfrmObject::ExecuteSQL(const QString& SQLText, const DbMessageCallback& onMessage)
{
    const WaitCursor wait;
    Query& q = *m_qryExec;
    const CloseOnExit closer{q};
    q.close();
    // Colons and braces of the text are the statement's own, never parameters.
    q.setParamCreation(false);
    q.params().clear();
    q.setSQL(SQLText);
    q.setMessageCallback(onMessage);
    // The callback may refer to the caller's locals, so it is taken off even when execSQL throws.
    // Being declared after closer, this runs first, and the query is closed with no callback set.
    struct Unhook {
        Query& q;
        ~Unhook() { q.setMessageCallback(DbMessageCallback()); }
    } unhook{q};
    q.execSQL();
}

void TfrmObject::ExecuteChange(const QString& SQLText)
{
    // A refused statement of these commands changed nothing: the server's text says all.
    RunAsUnit(m_dm->Connection(), [&] { ExecuteSQL(SQLText); }, u"この変更は取り消されました。"_s, QString());
}

// Runs each batch as often as its count says: a count of 3 executes the same text three times.
// Without IgnoreError the first DbError ends the call, and the batches before it have already run.
// With it, only the failed run is passed over and the next one starts; exceptions of other types
// still get out.
void TfrmObject::ExecuteSQL(const QStringList& SQLText, bool IgnoreError)
{
    const WaitCursor wait;
    // Each batch runs as soon as its end is found.
    ForEachBatch(SQLText, BatchTrim::Trimmed, [&](const SqlBatch& batch) {
        const QString text = BatchText(SQLText, batch);
        for (int run = 0; run < batch.count; ++run) {
            try {
                ExecuteSQL(text);
            } catch (const DbError&) {
                if (!IgnoreError)
                    throw;
            }
        }
    });
}

// The result is the data module's one shared general query, left open for the caller. Another
// OpenSQL call closes and refills it, so finish reading, or copy the values, before calling
// anything that reads through it. A failed open closes the query before the error goes on.
Query& TfrmObject::OpenSQL(const QString& SQLText)
{
    Query& q = m_dm->qryGeneral();
    q.close();
    q.params().clear();
    q.setSQL(SQLText);
    try {
        q.open();
    } catch (...) {
        q.close();
        throw;
    }
    return q;
}

Query& TfrmObject::OpenSQL(const QString& SQLText, const QStringList& ParamData)
{
    Query& q = m_dm->qryGeneral();
    q.close();
    // Switched on before the text is set, so that setSQL creates the parameters that the values
    // are then bound to by position: ParamData[0] goes to the first one.
    q.setParamCreation(true);
    q.setSQL(SQLText);
    try {
        // A value past the last marker throws here: the caller's values do not fit the text.
        for (int i = 0; i < ParamData.size(); ++i)
            q.params()[i].setAsWideString(ParamData[i]);
        q.open();
    } catch (...) {
        q.close();
        throw;
    }
    return q;
}

// A negative m_serverVer means not read yet, as after a logon with a forced version. The first
// call then asks the server and keeps the answer; without a data module it keeps 99 instead.
int TfrmObject::ServerVer() const
{
    if (m_serverVer < 0)
        m_serverVer = m_dm ? m_dm->GetDBVersion(0) : 99;
    return m_serverVer;
}

Query& TfrmObject::qryIdxCol() const
{
    return *m_qryIdxCol;
}

QString TfrmObject::Use(const QString& DataBase) const
{
    // The leading :: is needed: without it the member would call itself without end.
    return ::Use(DataBase);
}

QString TfrmObject::VerStr(int Version, const QString& S1, const QString& S2) const
{
    // Decides by m_dbVer, which a forced version replaces, and not by what ServerVer() reads from
    // the server.
    return ::VerStr(ServerKind{m_dbVer, m_isAzure}, Version, S1, S2);
}

// The list is emptied first and filled only once read has succeeded, so an error leaves it empty
// instead of half filled or stale. Names are ordered by locale without regard to case, and the
// stable sort keeps names that compare equal in the order the server sent them.
void TfrmObject::fillSorted(QStringList& ListData, const std::function<void(QStringList&)>& read)
{
    const WaitCursor wait;
    ListData.clear();
    QStringList values;
    read(values);
    QCollator order;
    order.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(values.begin(), values.end(), order);
    ListData = std::move(values);
}

// Keeps the row order of the statement, where fillSorted would reorder it. A failed read leaves
// the list empty.
void TfrmObject::fillInOrder(QStringList& ListData, const QString& sql)
{
    const WaitCursor wait;
    ListData.clear();
    ListData = firstColumn(OpenSQL(sql));
}

void TfrmObject::GetDatabase(QStringList& ListData)
{
    fillSorted(ListData, [this](QStringList& values) {
        Query& q = OpenSQL(DatabaseListSql(ServerKind{m_dbVer, m_isAzure}));
        // Ends with the lambda, so the shared query is closed before fillSorted starts sorting.
        const CloseOnExit closer{q};
        values = firstColumn(q);
    });
}

void TfrmObject::GetUser(QStringList& ListData, const QString& Database, bool IsGrant)
{
    fillSorted(ListData, [&](QStringList& values) {
        Query& q = OpenSQL(UserListSql(ServerKind{m_dbVer, m_isAzure}, Database, IsGrant));
        const CloseOnExit closer{q};
        values = firstColumn(q);
    });
}

void TfrmObject::GetObject(QStringList& ListData, const QString& Database, const QString& Schema,
                           const QString& ObjectType)
{
    // "%" names no schema: an empty schema lists nothing rather than every schema.
    const QString owner = Schema.trimmed().isEmpty() ? u"%"_s : Schema;
    fillSorted(ListData, [&](QStringList& values) {
        const QString sql = ObjectListSql(ServerKind{m_dbVer, m_isAzure}, Database, ObjectType, Option.ShowSysObj);
        // The schema travels as a bound parameter and not as part of the SQL text, so a quote in
        // its name needs no escaping.
        Query& q = OpenSQL(sql, {owner});
        const CloseOnExit closer{q};
        values = firstColumn(q);
    });
}

void TfrmObject::GetFileGroup(QStringList& ListData)
{
    fillInOrder(ListData, FileGroupListSql());
}

void TfrmObject::GetDataType(QStringList& ListData, int ObjType)
{
    fillInOrder(ListData, DataTypeListSql(ObjType));
}

void TfrmObject::GetCollationType(QStringList& ListData)
{
    fillInOrder(ListData, CollationListSql());
}
