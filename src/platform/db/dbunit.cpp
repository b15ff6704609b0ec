// One place for the units of the program's own changes (the grids' writes and the commands
// that rename, drop or switch something on the server), and for the words of a lost session.
#include "platform/db/dbunit.h"

#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbodbc.h"

using namespace Qt::StringLiterals;

void RunAsUnit(Connection& conn, const std::function<void()>& body, const QString& undoneWhenStopped,
               const QString& undoneWhenRefused)
{
    conn.startTransaction();
    const bool nested = conn.transactionDepth() > 1 || !conn.ownsTransaction();
    try {
        body();
        conn.commit();
    } catch (const DbError& e) {
        QString ended;
        bool rolledBack = false;
        try {
            if (conn.inTransaction())
                conn.rollback();
            rolledBack = true;
        } catch (const DbError& r) {
            // Our own transaction: the first failure is the one to see. The user's: the
            // savepoint was gone (a trigger ended the transaction), the whole transaction went,
            // and the user must hear that beside the first failure.
            // A lost session refuses the rollback with the failure's own words: said once.
            if (nested && r.message() != e.message())
                ended = r.message();
        }
        if (!ended.isEmpty()) {
            DbError::Info info = e.info();
            info.message = e.message() + u"\n\n"_s + ended;
            throw DbError(info);
        }
        // The server's refusal names only what it refused; the user must also hear that
        // nothing of the unit stays (this layer's own refusals say so themselves). A unit the
        // user stopped: whether the transaction around it stayed is the server's to say.
        if (rolledBack && !e.sqlState().isEmpty()) {
            const QString& undone = e.stopped() ? undoneWhenStopped : undoneWhenRefused;
            const QString held = e.stopped() ? conn.heldTransactionText() : QString();
            if (!undone.isEmpty() || !held.isEmpty()) {
                DbError::Info info = e.info();
                if (!undone.isEmpty())
                    info.message += u"\n\n"_s + undone;
                if (!held.isEmpty())
                    info.message += u"\n"_s + held;
                throw DbError(info);
            }
        }
        throw;
    } catch (...) {
        try {
            if (conn.inTransaction())
                conn.rollback();
        } catch (const DbError&) {
            // the failure that is no DbError (a scripted session's mismatch) is the one to see
        }
        throw;
    }
}

QString SessionFailureText(const Connection& conn, const DbError& failure)
{
    if (!conn.lostBy(failure))
        return failure.message();
    const QString name = conn.label();
    return (name.isEmpty() ? u"サーバーへの接続が失われています。"_s : u"%1 への接続が失われています。"_s.arg(name))
        + u"\n"_s + failure.message();
}

ServerRequest GivenUpRequestOf(const DbError& failure)
{
    return GivenUpRequestOf(failure.message());
}

ServerRequest GivenUpRequestOf(const QString& failureText)
{
    for (const ServerRequest request : {ServerRequest::Commit, ServerRequest::Rollback}) {
        if (failureText.startsWith(OdbcCaller::givenUpError(request).message()))
            return request;
    }
    return ServerRequest::Statement;
}

QString StopAskedText()
{
    return u"中断を要求しました。実行中だった文は、サーバーが中断を受け付ける前に実行を終えていることがあります。"_s;
}

StoppedWorkRisk StoppedWorkRiskOf(const StoppedBatch& batch)
{
    // The texts are searched whole, comments and literals too: a word found by mistake costs
    // only a warning, a word missed would let the box claim a commit.
    if (batch.text.contains(u"rollback"_s, Qt::CaseInsensitive))
        return StoppedWorkRisk::Rollback;
    if (batch.xactAbortBefore || batch.text.contains(u"xact_abort"_s, Qt::CaseInsensitive))
        return StoppedWorkRisk::XactAbort;
    const bool gone = (batch.openBefore || batch.endFound) && batch.after.count == 0;
    if ((gone && !batch.text.contains(u"commit"_s, Qt::CaseInsensitive)) || batch.after.state == -1)
        return StoppedWorkRisk::Error;
    return StoppedWorkRisk::None;
}

QString StoppedWorkRiskText(StoppedWorkRisk risk)
{
    switch (risk) {
    case StoppedWorkRisk::None: break;
    case StoppedWorkRisk::Rollback:
        return u"バッチに ROLLBACK が含まれているため、実行を終えた文の変更はロールバックされていることがあります。"_s;
    case StoppedWorkRisk::XactAbort:
        return u"XACT_ABORT がオンのときは中断でトランザクションがロールバックされるため、"
               u"実行を終えた文の変更はロールバックされていることがあります。"_s;
    case StoppedWorkRisk::Error:
        return u"文のエラーでトランザクションが終わった (またはコミットできなくなった) ため、"
               u"実行を終えた文の変更はロールバックされていることがあります。"_s;
    }
    return QString();
}
