#pragma once
// The log window that runs a DDL script batch by batch on a connection: each batch is shown
// with the server's messages as they come and its outcome, the run can stop at the first
// error and be continued, and the connection's transaction is committed at the end of a run
// that was not stopped.
#include "core/qvsub_batch.h"
#include "platform/db/dberror.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

class QCheckBox;
class QPushButton;
class TfrmMain;
class TfrmObject;
class TqvMemo;

class TfrmDDLExec final : public QWidget {
    Q_OBJECT
public:
    // Runs ASQL on the connection of AOwner in a new log window, while the main window is
    // disabled, and returns once the run is complete, with the transaction committed. Throws
    // SilentAbort when the caller must not go on: the run stopped at an error, the user
    // aborted it, or the commit failed (the failure has been shown). The window may outlive
    // the call; WaitProc waits for it.
    // AllOrNothing: the run gets a transaction of its own before its first batch (a
    // savepoint when one is open already), the first failing batch or an abort ends the run
    // whatever the stop-on-error box says and rolls it back, and it cannot be continued.
    // A successful run commits that transaction (or forgets the savepoint) before the
    // connection's own commit.
    // Secrets: literals the log shows masked (kSecretMask) wherever they stand.
    static void ShowWindow(TfrmObject& AOwner, const QStringList& ASQL, bool AllOrNothing = false,
                           const QStringList& Secrets = {});
    // Returns once no log window is open; the program stays responsive meanwhile.
    static void WaitProc();
    // The open log window, if any.
    [[nodiscard]] static TfrmDDLExec* Current();

    ~TfrmDDLExec() override;

    TqvMemo* txtLog() const { return m_txtLog; }
    QCheckBox* chkErrorStop() const { return m_chkErrorStop; }
    QPushButton* btnOK() const { return m_btnOK; }
    QPushButton* btnCancel() const { return m_btnCancel; }
    // The log's lines.
    [[nodiscard]] QStringList LogLines() const;
    // Errors of the run, continued parts included.
    [[nodiscard]] int ErrorCount() const { return m_errorCount; }
    // The run is complete, or the user confirmed ending it.
    [[nodiscard]] bool FEndProc() const { return m_endProc; }

signals:
    // The window closed: the main window is enabled again.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TfrmDDLExec(TfrmObject& owner, const QStringList& ASQL);
    void createLayout();
    void makeOneColoured();
    // Runs the batches left; throws SilentAbort when it stops at an error or is aborted.
    void RunScript();
    // Runs one batch and logs its outcome; false when it failed.
    bool runBatch(const SqlBatch& batch);
    // A failed batch in the log: "《エラー》", the failure's lines (secrets masked), a blank line.
    void logFailure(const QString& message);
    void btnOKClick();
    void appendLine(const QString& line, bool pumpEvents = true);
    // An info message of the running batch, in the order the driver hands them over.
    void logServerMessage(const DbMessage& message);
    void appendLines(const QStringList& lines);
    void finishRun();
    void release();
    // All-or-nothing runs: the run's transaction, and its rollback with the log's account
    // of it. Both throw SilentAbort: the caller must not go on.
    void beginRunTransaction();
    [[noreturn]] void undoRun();

    TfrmObject& FOwner;
    QPointer<TfrmMain> m_main;
    QStringList FSQL;                     // the script, one line per line
    QStringList m_secrets;                // never shown: masked in every logged line
    std::vector<SqlBatch> m_batches;
    std::size_t m_next = 0;               // the first batch not yet taken
    int m_errorCount = 0;
    bool m_endProc = false;
    bool m_running = false;               // inside RunScript, which pumps events per line
    bool m_closeWhenIdle = false;         // a close came while running
    bool m_released = false;
    bool m_logEmpty = true;
    bool m_allOrNothing = false;
    bool m_runTransaction = false;        // the all-or-nothing transaction is open

    TqvMemo* m_txtLog = nullptr;
    QCheckBox* m_chkErrorStop = nullptr;
    QPushButton* m_btnOK = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
