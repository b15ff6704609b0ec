#include "shell/transaction_sql.h"

#include "core/qvsub_options.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"

using namespace Qt::StringLiterals;

namespace {

CommitQuestion& commitQuestion()
{
    static CommitQuestion ask;
    return ask;
}

QString commitQuestionText(int userLevels, bool withProgramWork, const QString& purpose)
{
    QString text = u"このセッションでは、SQL ウィンドウなどで開始されたトランザクション (ネスト %1 段) が"
                   "コミットされずに開いています。"_s.arg(userLevels);
    if (withProgramWork)
        text += u"\n自動で開始したトランザクションの作業も含まれています。"_s;
    return text + u'\n' + purpose;
}

} // namespace

int userTransactionLevels(Connection& connection)
{
    if (!connection.connected())
        return 0;
    const ServerTransaction st = connection.serverTransaction();
    return std::max(st.count - (connection.ownsTransaction() ? 1 : 0), 0);
}

CommitQuestion setCommitQuestion(CommitQuestion ask)
{
    return std::exchange(commitQuestion(), std::move(ask));
}

bool askCommitOfUserLevels(Connection& connection, const ServerTransaction& held, const QString& purpose)
{
    const bool own = connection.ownsTransaction();
    const int userLevels = held.count - (own ? 1 : 0);
    if (userLevels <= 0)
        return true;
    if (held.state == -1)
        throw DbError::client(u"開いているトランザクションはコミットできない状態です。"
                              "ロールバックしてから、もう一度実行してください。"_s);
    const CommitQuestion& ask = commitQuestion();
    return ask && ask(commitQuestionText(userLevels, own, purpose));
}

bool commitOpenTransaction(Connection& connection)
{
    // A session not connected holds nothing, and asking would connect it.
    if (!connection.connected())
        return true;
    const ServerTransaction st = connection.serverTransaction();
    // A back end that cannot tell (count -1): only what the program itself began is known.
    if (!st.known() && !connection.inTransaction())
        return true;
    if (st.count == 0) {
        // What the program held went on the server already: the ended hook tells it.
        connection.syncTransaction();
        return true;
    }
    if (!askCommitOfUserLevels(connection, st,
                               u"この処理はトランザクションの外で実行する必要があるため、先にこれらの作業をすべてコミットします。"
                               "よろしいですか？\n(「いいえ」の場合は、何も実行せずに処理を中止します。)"_s))
        return false;
    try {
        connection.commitAll();
    } catch (const DbError& e) {
        DbError::Info info = e.info();
        info.message = u"開いているトランザクションをコミットできなかったため、処理を中止しました。\n"_s + e.message();
        throw DbError(info);
    }
    return true;
}

void restartAutoTransaction(Connection& connection)
{
    // transactionOpen() counts the user's own BEGIN TRAN too: the session is inside a
    // transaction already, and a savepoint of ours in it would add nothing.
    if (!Option.AutoTran || connection.transactionOpen())
        return;
    try {
        connection.startTransaction();
    } catch (const DbError&) {
        // Dropped by design (see the header): automatic commit is the safe fallback.
    }
}

bool runOutsideTransaction(Connection& connection, const std::function<void()>& command)
{
    if (!commitOpenTransaction(connection))
        return false;
    std::exception_ptr failure;
    try {
        command();
    } catch (...) {
        // Thrown on once the session is back in its transaction.
        failure = std::current_exception();
    }
    restartAutoTransaction(connection);
    if (failure)
        std::rethrow_exception(failure);
    return true;
}
