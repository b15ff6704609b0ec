#include "shell/dsqlserver.h"

#include "controls/qvstatusline.h"
#include "controls/rdata.h"
#include "core/qvsub_options.h"
#include "core/qvsub_parser.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "core/widgets/qvsub_wait.h"
#include "shell/fmain.h"
#include "shell/fmain_edit_model.h"
#include "shell/postededits.h"
#include "shell/shell_sql.h"
#include "shell/transaction_sql.h"
#include "shell/typededits.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedValueRollback>

#include <utility>

using namespace Qt::StringLiterals;

QString ServerWaitText(ServerWaitState state)
{
    switch (state) {
    case ServerWaitState::Waiting:
        return u" サーバーの応答を待っています... [ESC]キーを押すと処理を中断します。"_s;
    case ServerWaitState::WaitingOnly:
        return u" サーバーの応答を待っています..."_s;
    case ServerWaitState::StopAsked:
        return u" 中断を要求しました。サーバーの応答を待っています..."_s;
    case ServerWaitState::Ended:
        break;
    }
    return QString();
}

void InstallSqlWaitCursor()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    setBusyHook([](bool busy) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;
        if (busy)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QGuiApplication::restoreOverrideCursor();
    });
    // A statement the server holds (a lock another session keeps) must not freeze every
    // window: it waits on a thread of its session's own, and Esc stops it.
    setServerWaitHook([](ServerCall& call) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;   // the caller waits for the answer as before
        QString before;
        QString shown;
        WaitOnServer(call, [&before, &shown](ServerWaitState state) {
            IStatusLine* status = StatusLine();
            if (!status)
                return;
            const auto* main = dynamic_cast<const TfrmMain*>(status);
            if (state != ServerWaitState::Ended) {
                if (shown.isEmpty())
                    before = main ? main->MessageText() : QString();
                shown = ServerWaitText(state);
                status->SetMessage(shown);
            } else if (!main || main->MessageText() == shown) {
                // The text of the step that waited comes back, unless the step told more.
                status->SetMessage(before);
            }
        });
    });
    // No is the default: committing work the user began in a SQL window is never a reflex.
    (void)setCommitQuestion([](const QString& text) {
        return MsgBox(text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
    });
}

std::optional<QString> ReadFirstValue(Query& query, const QString& sql)
{
    struct Closer {
        Query& q;
        ~Closer() { q.close(); }
    } closer{query};
    query.close();
    query.params().clear();
    query.setSQL(sql);
    query.open();
    if (query.isEmpty() || query.fieldCount() == 0)
        return std::nullopt;
    query.first();
    return query.field(0).asString();
}

namespace {

// A read that ends nothing unless it fails: one SELECT that only reads, or "use <database>"
// lines (as the program puts them before its catalog reads and a road before the user's
// statements) with nothing after them or before such a SELECT.
bool OnlyReads(const QString& sql)
{
    QStringView rest(sql);
    for (;;) {
        rest = rest.trimmed();
        if (!rest.startsWith(u"use "_s, Qt::CaseInsensitive))
            break;
        const qsizetype end = rest.indexOf(u'\n');
        if (end < 0 || rest.left(end).contains(u';'))
            return end < 0 && !rest.contains(u';');
        rest = rest.mid(end + 1);
    }
    return rest.isEmpty() || IsSingleReadingSelect(rest.toString());
}

bool IsEditing(const DataSet& data)
{
    return data.state() == DataSet::State::Edit || data.state() == DataSet::State::Insert;
}

// "・<window>: <table> の<record> 行目の変更" for an edit about to be posted: the window the
// user typed it in (two SQL windows of a connection share a title), the table it writes where
// the result names one, and the record.
// The window the frame shows in, by its title.
QString WindowOf(const TfraData& frame)
{
    for (const QWidget* w = &frame; w; w = w->parentWidget()) {
        if (const auto* sub = qobject_cast<const QMdiSubWindow*>(w))
            return sub->windowTitle();
    }
    return frame.window()->windowTitle();
}

// "・<window>: <table> の<what>" for a record of frame.
QString RecordName(const TfraData& frame, const QString& what)
{
    QString table = frame.qryData.updateTableName();
    if (table.isEmpty()) {
        try {
            table = frame.qryData.editTarget();
        } catch (const std::exception&) {
            // The window and the record say where the edit is; the table only adds to it.
        }
    }
    return u"・%1: %2%3"_s.arg(WindowOf(frame), table.isEmpty() ? QString() : table + u" の"_s, what);
}

QString PendingEditName(const TfraData& frame)
{
    const bool inserting = frame.qryData.state() == DataSet::State::Insert;
    return RecordName(frame, inserting ? u"新しい行の追加"_s : u"%1 行目の変更"_s.arg(frame.qryData.recNo()));
}

// An edit that changed nothing holds nothing to keep.
bool HoldsTypedWork(DataSet& data)
{
    if (!IsEditing(data))
        return false;
    try {
        return data.changesPending();
    } catch (const std::exception&) {
        // A text the field does not take (a date cell's `0`) is typed work all the same.
        return true;
    }
}

QString WaitingEditsText(const QStringList& waiting)
{
    return u"次の入力中の変更はサーバーに書き込んでいません。入力したまま残っており、その結果は"
           "変更を書き込むか取り消すまで読み直しません。\n"_s
        + waiting.join(u'\n');
}

}   // namespace

QString EditBeingTypedName(const TfraData& frame)
{
    return PendingEditName(frame);
}

QString RecordDeleteName(const TfraData& frame)
{
    return RecordName(frame, u"%1 行目の削除"_s.arg(frame.qryData.recNo()));
}

TdmSQLServer::TdmSQLServer(QObject* owner, std::unique_ptr<::Connection> connection)
    : QObject(owner),
      m_connection(connection ? std::move(connection) : std::make_unique<::Connection>()),
      m_qryGeneral(std::make_unique<Query>(m_connection.get()))
{
    InstallSqlWaitCursor();
    m_connection->setPostConnectHook(RunSessionSetup);
    PostedEdits::Track(*m_connection);
    // The connection counts the end before it tells it: the transaction that ended is the one
    // counted before.
    m_connection->setTransactionEndedHook([this](::Connection& connection, const QString& why, bool reported) {
        transactionEnded(why, reported, connection.transactionsEnded() - 1);
    });
    // Whatever road sends a statement (a script, a procedure, a user command, the DDL window,
    // the object list, a generator), the server is asked afterwards what it holds.
    m_connection->setStatementHook([this](::Connection&, const QString& sql) { noteStatement(sql); });
    m_connection->setTransactionDoubtHook([this](::Connection&, const QString& why) {
        if (!m_doubt)
            m_doubtWhy = why;
        m_doubt = true;
        waitForInput();
    });
}

void TdmSQLServer::transactionEnded(const QString& why, bool reported, quint64 serial)
{
    // Only a batch of nothing but COMMIT statements tells how it ended the transaction; any
    // other end (a failure, a trigger, a procedure, a batch that did several things) has each
    // edit written in it judged by the row the server holds.
    PostedEdits::Ended(*m_connection, serial,
                       m_syncingCommit ? PostedEdits::End::Committed : PostedEdits::End::Unknown);
    if (Option.AutoTran && !m_connection->inTransaction()) {
        try {
            m_connection->startTransaction();
        } catch (const DbError&) {
            // The next statement runs in automatic commit, and the main window's commit and
            // rollback start one again; the end itself is what the user hears about.
        }
    }
    // Anything but a batch that could only commit may have rolled back what the grids show:
    // each reads again, unless it reads anyway before the catch-up comes.
    if (!m_syncingCommit) {
        m_endRolledBack = true;
        for (TfraData* frame : TfraData::FramesOn(m_connection.get()))
            frame->MarkForReadAgain();
    }
    // Without a failure the end may be the user's own COMMIT in a SQL window: it is noted
    // on the status line, not told as lost work.
    if (!reported) {
        m_endUntold = true;
        m_endWhy = why;
        m_endByBatch = m_syncingBatch;
    }
    m_endPending = true;
    waitForInput();
}

void TdmSQLServer::waitForInput()
{
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &TdmSQLServer::catchUpAfterEnd,
                Qt::UniqueConnection);
}

void TdmSQLServer::noteStatement(const QString& sql)
{
    // A read ends nothing unless it fails, which the connection hears of as a failure.
    if (OnlyReads(sql))
        return;
    m_ran = true;
    if (m_ranOnlyCommits && !OnlyCommits(sql))
        m_ranOnlyCommits = false;
    // A ROLLBACK to a savepoint leaves @@TRANCOUNT as it was: only the rows tell what it took.
    if (!m_ranRollback && sql.contains(u"rollback"_s, Qt::CaseInsensitive))
        m_ranRollback = true;
    waitForInput();
}

void TdmSQLServer::forgetOwnStatements()
{
    m_ran = false;
    m_ranOnlyCommits = true;
    m_ranRollback = false;
}

bool TdmSQLServer::syncAfter(bool onlyCommits, bool rollback, const QString& failure)
{
    forgetOwnStatements();
    const QScopedValueRollback commits(m_syncingCommit, failure.isEmpty() && onlyCommits);
    const QScopedValueRollback byBatch(m_syncingBatch, true);
    const ServerTransaction was = m_connection->lastServerTransaction();
    if (m_connection->syncTransaction(failure))
        return !m_syncingCommit;
    // The user's own BEGIN TRAN, with no level of the program's open in it, ended in the
    // statements: the grid writes made inside it are judged as any others.
    if (was.count > 0 && m_connection->lastServerTransaction().count == 0 && !m_connection->inTransaction()) {
        // The connection counts no end of a transaction it held no level of.
        transactionEnded(failure, false, m_connection->transactionsEnded());
        return !m_syncingCommit;
    }
    if (rollback && m_connection->transactionOpen()) {
        m_judgeOpen = true;
        waitForInput();
    }
    return false;
}

void TdmSQLServer::catchUpAfterEnd()
{
    // Not in a box's event loop, nor in the events a read, a write, a sort or a commit lets
    // run: the grid it would read may be the one being read or written.
    if (!(m_endPending || m_doubt || m_ran || m_judgeOpen) || !ProgramIdle())
        return;
    if (m_ran && !m_doubt) {
        // Statements ran on the session since it was last asked, by a road that does not ask
        // itself: what the server holds now is asked here, and an end or a partial rollback
        // is judged as after a SQL window's batch. (After a failure the server is asked below,
        // the end told with the failure's text.)
        try {
            syncAfter(m_ranOnlyCommits, m_ranRollback, QString());
        } catch (const std::exception& e) {
            // Nothing may leave the event loop; what failed is the user's to hear.
            MsgBox(ErrorText(e), MB_ICONWARNING);
            return;
        }
        if (!(m_endPending || m_judgeOpen))
            return;
    }
    // A window closed since the end goes first, its grids with it (and the connection, with
    // its own window): the reads below let events run that would free them under the reads.
    const QPointer<TdmSQLServer> self(this);
    DeleteClosedObjects();
    if (!self)
        return;
    const StepScope step;
    try {
        catchUp();
    } catch (const std::exception& e) {
        // Nothing may leave the event loop; what failed is the user's to hear.
        MsgBox(ErrorText(e), MB_ICONWARNING);
    }
}

void TdmSQLServer::catchUp()
{
    if (std::exchange(m_doubt, false)) {
        // A statement failed while the program held levels of work; the units under way have
        // ended by now, each asking the server. What is still held is asked about here, and an
        // end comes back through transactionEnded with the failure's text; its kind is not
        // known (a procedure's COMMIT fails too), so each edit kept in it is judged by its row.
        const bool rollback = m_ranRollback;
        forgetOwnStatements();
        try {
            m_connection->syncTransaction(std::exchange(m_doubtWhy, QString()));
        } catch (const DbError&) {
            // A session that cannot be asked keeps its state; its next statement tells why.
        }
        if (!m_endPending && rollback && m_connection->transactionOpen())
            m_judgeOpen = true;
    }
    if (std::exchange(m_judgeOpen, false) && !m_endPending) {
        const QPointer<TdmSQLServer> self(this);
        judgeOpenEdits();
        if (!self)
            return;
        forgetOwnStatements();
    }
    if (!m_endPending)
        return;
    m_endPending = false;
    const bool tell = std::exchange(m_endUntold, false);
    const QString why = std::exchange(m_endWhy, QString());
    const bool byBatch = std::exchange(m_endByBatch, false);
    // A commit took what the grids show to the server as it stands: reading them again would
    // only risk the edits being typed there.
    const bool rolledBack = std::exchange(m_endRolledBack, false);
    const QPointer<TdmSQLServer> self(this);
    // Each edit written in the transaction is judged by its row first; one the end took back
    // is typed again, its grid reading the server's rows then, and the re-read below passes
    // over it.
    PostedEdits::Judged judged;
    PostedEdits::TypeAgainTaken(*m_connection, judged);
    if (!self)
        return;
    const QString taken = PostedEdits::TakenBackText(judged);
    QStringList waiting;
    if (rolledBack) {
        waiting = ReadGridsAgain(nullptr, false);
        // A box of the re-read let events run: the connection may have gone with its window.
        if (!self)
            return;
    }
    // A re-read that failed is told there; the doubt its failure raised is not asked about, or
    // a grid whose every read ends the transaction (SET XACT_ABORT ON) would end and re-read
    // AutoTran's fresh transaction for ever. That one held nothing yet, and the connection's
    // next step asks the server anyway.
    m_doubt = false;
    m_doubtWhy.clear();
    forgetOwnStatements();
    auto* main = qobject_cast<TfrmMain*>(parent());
    if (main)
        main->UpdateTransactionActions();
    const QString next = Option.AutoTran && m_connection->inTransaction()
        ? NextTransactionText()
        : QString();
    // A commit is noted on the status line; an end that may have rolled back is told in a box,
    // since work the user did not end may have gone with it.
    if (tell && !rolledBack && why.isEmpty() && main && !judged.anyUndone()) {
        const QString ended = u"このセッションのトランザクションはコミットされました。"_s + next;
        const QString shown = main->MessageText();
        main->SetMessage(shown.isEmpty() ? ended : shown + u"　"_s + ended);
    } else if (tell) {
        // The server does not say how a batch ended the transaction: the user's ROLLBACK, an
        // error it caught after a trigger rolled back, or a COMMIT before the statement that
        // failed. Either way the batch ended it, not the server on its own.
        QString text = byBatch
            ? (why.isEmpty() ? u"実行したSQLでこのセッションのトランザクションが終了しました。コミットだけのバッチではないため、"
                               "コミットされていなかった作業はロールバックされた可能性があります。"_s
                             : u"実行したSQLでこのセッションのトランザクションが終了しました。バッチがエラーで終わったため、"
                               "コミットされていなかった作業はロールバックされた可能性があります。"_s)
            : (judged.committed.isEmpty() ? u"このセッションのトランザクションはサーバー側で終了しています。"
                                            "コミットされていなかった作業はロールバックされました。"_s
                                          : u"このセッションのトランザクションはサーバー側で終了しています。"_s);
        if (rolledBack)
            text += u"結果はサーバーが保持している内容に読み直しました。"_s;
        text += next + taken;
        if (!waiting.isEmpty())
            text += u"\n\n"_s + WaitingEditsText(waiting);
        if (!why.isEmpty())
            text += u"\n\n"_s + why;
        MsgBox(text, MB_ICONWARNING);
    } else if (judged.anyUndone()) {
        // The step that met the end told it; the edits written before it in the same
        // transaction are named here, whichever road wrote them, as their rows say.
        QString text = u"サーバーでトランザクションが終了しました。その中で書き込んだ変更は、サーバーの行を読み直して確かめました。"_s
            + taken;
        if (!waiting.isEmpty())
            text += u"\n\n"_s + WaitingEditsText(waiting);
        MsgBox(text, MB_ICONWARNING);
    } else if (!waiting.isEmpty()) {
        MsgBox(WaitingEditsText(waiting), MB_ICONINFORMATION);
    }
}

QStringList TdmSQLServer::ReadGridsAgain(const QWidget* skip, bool changedNow)
{
    QStringList waiting;
    QStringList failures;
    std::vector<QPointer<TfraData>> frames;
    // Decided before any box: skip may go while one is up.
    std::vector<QPointer<TfraData>> reread;
    for (TfraData* frame : TfraData::FramesOn(m_connection.get())) {
        frames.emplace_back(frame);
        if (!(skip && skip->isAncestorOf(frame)))
            reread.emplace_back(frame);
        if (changedNow)
            frame->MarkForReadAgain();
    }
    for (const QPointer<TfraData>& frame : frames) {
        if (!frame || !frame->qryData.isOpen())
            continue;
        // A grid read since the end shows the server's rows already: an edit typed there (typed
        // again by the road that read it) waits for no read.
        if (!frame->ReadAgainDue())
            continue;
        if (HoldsTypedWork(frame->qryData)) {
            // Written or dropped only by the user; its grid reads once the user has done one.
            // A refusal told with the end said so already.
            bool told = false;
            try {
                told = frame->qryData.refusedAsItStands();
            } catch (const std::exception&) {
                // A text the field does not take was refused by nobody yet: it is named.
            }
            if (!told)
                waiting << PendingEditName(*frame);
        } else if (IsEditing(frame->qryData)) {
            try {
                // An edit that changed nothing sends nothing as it ends.
                frame->qryData.checkBrowseMode();
            } catch (const std::exception& e) {
                failures << ErrorText(e);
            }
        }
    }
    for (const QPointer<TfraData>& frame : reread) {
        try {
            if (frame)
                frame->ReadAgain();
        } catch (const std::exception& e) {
            failures << ErrorText(e);
        }
    }
    if (!failures.isEmpty())
        MsgBox(TfraData::ReadAgainFailedText(failures), MB_ICONWARNING);
    return waiting;
}

QStringList TdmSQLServer::TypedEdits()
{
    QStringList typed;
    for (TfraData* frame : TfraData::FramesOn(m_connection.get()))
        if (frame->qryData.isOpen() && HoldsTypedWork(frame->qryData))
            typed << PendingEditName(*frame);
    return typed;
}

bool TdmSQLServer::PostPendingEdits()
{
    std::vector<QPointer<TfraData>> frames;
    for (TfraData* frame : TfraData::FramesOn(m_connection.get()))
        frames.emplace_back(frame);
    for (const QPointer<TfraData>& frame : frames) {
        if (!frame)
            continue;
        const quint64 ends = m_connection->endsFound();
        const bool goOn = frame->PostPendingEdit();
        // A refusal that ended the transaction took back the edits written in it before, by
        // this road or another: they are typed again, and nothing is committed until the user
        // has seen them.
        if (m_connection->endsFound() != ends) {
            PostedEdits::Judged judged;
            PostedEdits::TypeAgainTaken(*m_connection, judged);
            if (judged.anyUndone()) {
                MsgBox(u"サーバーがトランザクションを終了したため、コミットしませんでした。"
                       "その前に書き込んだ変更は、サーバーの行を読み直して確かめました。"_s
                           + PostedEdits::TakenBackText(judged),
                       MB_ICONWARNING);
                return false;
            }
        }
        if (!goOn)
            return false;
    }
    return true;
}

int TdmSQLServer::CancelPendingEdits()
{
    int dropped = 0;
    for (TfraData* frame : TfraData::FramesOn(m_connection.get())) {
        if (!frame->qryData.isOpen() || !IsEditing(frame->qryData))
            continue;
        // Nothing of an edit not yet posted reached the server: dropping it sends nothing and
        // cannot fail there.
        frame->qryData.cancel();
        ++dropped;
    }
    return dropped;
}

QStringList TdmSQLServer::CloseWrittenResults(QStringList* kept)
{
    QStringList closed;
    for (TfraData* frame : TfraData::FramesOn(m_connection.get())) {
        if (!frame->qryData.isOpen() || !frame->qryData.writtenSinceRead())
            continue;
        // An edit still typed is the user's to drop, named beside: its rows stay with it.
        if (HoldsTypedWork(frame->qryData)) {
            if (kept)
                *kept << u"・"_s + WindowOf(*frame);
            continue;
        }
        closed << u"・"_s + WindowOf(*frame);
        frame->qryData.close();
    }
    return closed;
}

bool TdmSQLServer::SyncAfterBatch(const QString& batch, const QString& failure)
{
    // The batch's own text says what it is; the statements the window ran to show its result
    // (a description of its columns) end nothing.
    return syncAfter(OnlyCommits(batch), m_ranRollback || batch.contains(u"rollback"_s, Qt::CaseInsensitive), failure);
}

void TdmSQLServer::judgeOpenEdits()
{
    const QPointer<TdmSQLServer> self(this);
    PostedEdits::Judged judged;
    PostedEdits::JudgeOpen(*m_connection, judged);
    if (!self || !judged.anyUndone())
        return;
    MsgBox(u"実行したSQLがロールバックを含んでいたため、このトランザクションで書き込んだ変更を、サーバーの行を"
           "読み直して確かめました (トランザクションは開いたままです)。"_s
               + PostedEdits::TakenBackText(judged),
           MB_ICONWARNING);
}

TdmSQLServer::BatchRun::BatchRun(TdmSQLServer* dm) : m_dm(dm)
{
    if (m_dm)
        m_was = std::exchange(m_dm->m_syncingBatch, true);
}

TdmSQLServer::BatchRun::~BatchRun()
{
    if (m_dm)
        m_dm->m_syncingBatch = m_was;
}

TdmSQLServer::~TdmSQLServer()
{
    PostedEdits::Forget(*m_connection);
    // The query goes first: it is bound to the connection.
    m_qryGeneral.reset();
}

QString TdmSQLServer::firstValue(const QString& sql)
{
    if (m_qryGeneral->connection() != m_connection.get())
        m_qryGeneral->setConnection(m_connection.get());
    return ReadFirstValue(*m_qryGeneral, sql).value_or(QString());
}

int TdmSQLServer::GetDBVersion(int FixedVer)
{
    Q_UNUSED(FixedVer);
    try {
        return MajorVersionOf(firstValue(ProductVersionSql()));
    } catch (const DbError&) {
        // A session read that only refines the logon: unknown is 99, the newest catalog.
        return 99;
    }
}

QString TdmSQLServer::GetLoginUser()
{
    try {
        return firstValue(LoginUserSql());
    } catch (const DbError&) {
        // A session read that only refines the logon: the owner every database has.
        return u"dbo"_s;
    }
}

QString TdmSQLServer::GetDefSchema()
{
    try {
        return firstValue(DefaultSchemaSql(GetLoginUser()));
    } catch (const DbError&) {
        // A session read that only refines the logon: the schema every database has.
        return u"dbo"_s;
    }
}

QString TdmSQLServer::GetSQLDriverName() const
{
    if (!m_connection->connected())
        return QString();
    const QString key = u"Driver name = "_s;
    try {
        for (const QString& line : m_connection->infoReport()) {
            if (line.contains(key))
                return QString(line).remove(key);
        }
    } catch (const std::exception&) {
        // The name is for display; a report that fails leaves it unknown.
    }
    return QString();
}

QString TdmSQLServer::Login() const
{
    return m_connection->param(u"User_Name"_s);
}

QString TdmSQLServer::Password() const
{
    return m_connection->param(u"Password"_s);
}

QString TdmSQLServer::Server() const
{
    return m_connection->param(u"Server"_s);
}

QString TdmSQLServer::DataBase() const
{
    return m_connection->param(u"Database"_s);
}
