#pragma once
// The connection module of one server connection: the session, its general query and the
// few facts read from it that every window of the connection asks for.
#include "core/widgets/qvsub_wait.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"

#include <QObject>
#include <QPointer>

class QWidget;
class TfraData;

#include <memory>
#include <optional>

// Owned by the main window, so it outlives its object list window, which disconnects it.
class TdmSQLServer : public QObject {
    Q_OBJECT
public:
    // Without a connection a new ODBC one is made ("DriverID" MSSQL); tests hand in a
    // scripted one. Every physical connect of a SQL Server connection is followed by the
    // session set-up statement (SessionSetupSql).
    explicit TdmSQLServer(QObject* owner, std::unique_ptr<::Connection> connection = nullptr);
    ~TdmSQLServer() override;

    ::Connection& Connection() const { return *m_connection; }
    // Shared by every user of the connection: a result is valid until the next call.
    Query& qryGeneral() const { return *m_qryGeneral; }

    // The server's major version; 99 on any failure. FixedVer has no effect.
    [[nodiscard]] int GetDBVersion(int FixedVer = 0);
    // The database user of the session; "dbo" when it cannot be read.
    [[nodiscard]] QString GetLoginUser();
    // The default schema of that user; "" when the user has no row, "dbo" on an error.
    [[nodiscard]] QString GetDefSchema();
    // The ODBC driver of the open session; "" when closed (never connects).
    [[nodiscard]] QString GetSQLDriverName() const;

    [[nodiscard]] QString Login() const;
    [[nodiscard]] QString Password() const;
    [[nodiscard]] QString Server() const;
    [[nodiscard]] QString DataBase() const;

    // Every data grid of the connection reads its rows again where its result can be read
    // again (those inside `skip` excepted: that window reloads itself), so that none shows
    // a row the server no longer holds. An edit being typed is neither written nor dropped:
    // it stays typed and on screen, and its grid reads once the user has posted or cancelled
    // it. The re-reads that failed (their rows kept) are told in one box. Returns the edits
    // left typed (PendingEditName), for the caller to say where they wait. Without
    // `changedNow` only the grids not read since the server's end (MarkForReadAgain) read.
    QStringList ReadGridsAgain(const QWidget* skip = nullptr, bool changedNow = true);
    // The edits being typed in the grids of the connection (PendingEditName).
    [[nodiscard]] QStringList TypedEdits();

    // Before the main window's commit: every edit typed in a grid of the connection goes to
    // the server, so the commit takes what the user sees. False when a post was refused and
    // the user stays with the edit (TfraData::PostPendingEdit): nothing may be committed; or
    // when a refusal ended the transaction, taking back edits written in it before (by this
    // road or another): they are typed again or named in a box, and nothing is committed.
    [[nodiscard]] bool PostPendingEdits();
    // After the main window's rollback: the edits typed and not yet posted go with the rest
    // of the transaction instead of being written into the next one. The number dropped.
    int CancelPendingEdits();
    // After the session was found lost, its transaction with it: a result whose grid wrote
    // rows since it read them shows values the server no longer holds, and no read can show
    // the server's until a new logon. Each such result is closed; the windows are named.
    // `kept` names the windows of such results left open for the edit being typed in them.
    [[nodiscard]] QStringList CloseWrittenResults(QStringList* kept = nullptr);

    // After a SQL window's batch (`failure` the text it failed with, if any): the connection
    // learns what the server holds now. Only a batch of nothing but COMMIT statements
    // (OnlyCommits) that ran without a failure ended the program's transaction by
    // committing it: nothing went, and no grid is read again for it. Any other end may have
    // rolled back (a trigger's ROLLBACK caught by TRY ... CATCH leaves no failure): each edit
    // written in it is judged by its row (PostedEdits), the grids are read again and the user
    // is told. True for such an end. A batch holding ROLLBACK that left the transaction open
    // has the edits kept in it judged the same way.
    bool SyncAfterBatch(const QString& batch, const QString& failure);

    // Held while a SQL window runs the user's batch: a transaction the connection finds ended
    // when a statement of it fails was ended by the batch (a COMMIT before the statement that
    // failed, its ROLLBACK, a trigger's), and is told as what the batch may have done, never as
    // a rollback the server made on its own.
    class BatchRun {
    public:
        explicit BatchRun(TdmSQLServer* dm);
        ~BatchRun();
        BatchRun(const BatchRun&) = delete;
        BatchRun& operator=(const BatchRun&) = delete;

    private:
        QPointer<TdmSQLServer> m_dm;
        bool m_was = false;
    };

private:
    // Told by the connection that the server ended the transaction it held, the one counted
    // `serial` (Connection::transactionsEnded while it was open): the edits written in it are
    // set aside as the end left them (PostedEdits), AutoTran's next starts at once; the rest
    // waits for the event loop (see catchUpAfterEnd).
    void transactionEnded(const QString& why, bool reported, quint64 serial);
    // Once the program waits for input with nothing under way (ProgramIdle): every data
    // frame of the connection reads its rows again (a re-read in the middle of the grid write
    // that found the end would pull its rows from under it), an edit the end took back that no
    // road told is typed again or named, the main window's commit and rollback look again,
    // and an end no failing step reported is told.
    void catchUpAfterEnd();
    // Its work, once the program is idle; throws.
    void catchUp();
    // Runs catchUpAfterEnd whenever the event loop is about to wait.
    void waitForInput();

    // Heard of every statement a road sends on the session (Connection's statement hook): after
    // any but a plain read or a use line, the server is asked what it holds once the program
    // waits for input, unless the road asks before (SyncAfterBatch).
    void noteStatement(const QString& sql);
    // The statements heard since were the catch-up's own (its reads, its judging): nothing to
    // ask about, or a read that ends the transaction each time would be asked about for ever.
    void forgetOwnStatements();
    // The one place that learns what statements the program did not write left: an end the
    // server made is told to transactionEnded (a commit where `onlyCommits` and no failure,
    // else judged by the rows), and where they held a ROLLBACK that left the transaction open
    // (to a savepoint) the edits kept in it are judged once input waits. True for an end that
    // may have rolled back.
    bool syncAfter(bool onlyCommits, bool rollback, const QString& failure);
    // The edits kept in the open transaction, judged by their rows after a ROLLBACK that left
    // it open; what it took back is typed again or named in a box.
    void judgeOpenEdits();

    // The first column of the first row as text ("" for no row or NULL); throws.
    QString firstValue(const QString& sql);

    std::unique_ptr<::Connection> m_connection;
    std::unique_ptr<Query> m_qryGeneral;
    bool m_endPending = false;
    // SyncAfterBatch is asking about a batch that can only have committed.
    bool m_syncingCommit = false;
    // SyncAfterBatch is asking: an end found is the user's batch's, not the server's own.
    bool m_syncingBatch = false;
    bool m_endByBatch = false;
    // One of the ends waiting for catchUpAfterEnd may have rolled back: the grids read again.
    bool m_endRolledBack = false;
    bool m_endUntold = false;
    QString m_endWhy;
    // Statements a road sent since the server was last asked (noteStatement): whether they
    // were all COMMITs, and whether one held a ROLLBACK.
    bool m_ran = false;
    bool m_ranOnlyCommits = true;
    bool m_ranRollback = false;
    // The edits kept in the open transaction are to be judged (syncAfter).
    bool m_judgeOpen = false;
    // A statement failed while the program held levels: the server is asked once input waits.
    bool m_doubt = false;
    QString m_doubtWhy;
};

// The edit being typed in frame as the boxes name it: "・<window>: <table> の<n> 行目の変更".
[[nodiscard]] QString EditBeingTypedName(const TfraData& frame);
// The current record of frame, about to be deleted: "・<window>: <table> の<n> 行目の削除".
[[nodiscard]] QString RecordDeleteName(const TfraData& frame);

// Shows the wait cursor while the data layer waits on a server, keeps the windows painted
// and lets Esc stop a statement the server holds (saying so in the status line once it has
// waited a while), and asks in a message box before a command commits work the user began.
// Installed once for the program by the first connection module.
void InstallSqlWaitCursor();
// The status line while a statement waits on the server (InstallSqlWaitCursor's wait hook):
// by default while Esc can stop it; empty for Ended.
[[nodiscard]] QString ServerWaitText(ServerWaitState state = ServerWaitState::Waiting);

// Runs sql on query (closing whatever it held) and returns the first column of the first
// row as text ("" for NULL), nullopt when no row came. The query is closed again in every
// case; errors reach the caller.
[[nodiscard]] std::optional<QString> ReadFirstValue(Query& query, const QString& sql);
