#pragma once
// TfrmExecJOB: starts one Agent job and follows its history once a second in a read-only
// log until the Agent reports the job idle; closing it while a run is followed offers to
// stop the job.
#include "shell/qvforms.h"

#include <QString>

class QAction;
class QComboBox;
class QLineEdit;
class QTimer;
class TqvCommandBar;
class TqvMemo;

class TfrmExecJOB final : public TqvForm {
    Q_OBJECT
public:
    // Opens the window for the job and shows it. An open window for the same job comes to
    // the front and SilentAbort ends the call; so it does, after its message, when no job has
    // that name or the Agent service is not running. A failing Agent state read throws its
    // DbError and no window stays.
    static TfrmExecJOB* Create(TfrmObject& AOwner, const QString& JobName);
    // Create for a user's run command: a failed read is told naming the job, and ends only
    // this open.
    static void Open(TfrmObject& AOwner, const QString& JobName);
    // "ジョブ実行 - " + job + " @ " + server + "." + database
    [[nodiscard]] static QString WindowKey(const QString& server, const QString& database, const QString& JobName);
    ~TfrmExecJOB() override;

    // Asks the server's clock, starts the job (at the start step when it has steps) and
    // follows it.
    void btnExecClick();
    // One poll: new history rows into the log, then whether the job has ended.
    void tmrEXECTimer();
    void btnExitClick();
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    [[nodiscard]] QString jobId() const { return job_id; }
    [[nodiscard]] int lastInstanceId() const { return last_instance_id; }
    [[nodiscard]] bool checkEndExecFlg() const { return FCheckEndExecFlg; }
    [[nodiscard]] QAction* actExec() const { return m_actExec; }
    [[nodiscard]] QLineEdit* txtName() const { return m_txtName; }
    [[nodiscard]] QComboBox* cmbstep() const { return m_cmbstep; }
    [[nodiscard]] TqvMemo* txtLog() const { return m_txtLog; }
    [[nodiscard]] QTimer* tmrEXEC() const { return m_tmrEXEC; }

protected:
    bool FormCloseQuery() override;
    void showEvent(QShowEvent* event) override;

private:
    TfrmExecJOB(TfrmObject& owner, const QString& JobName);
    void createActions();
    void createLayout();
    void readJob();
    void appendLog(const QStringList& lines);
    // Stops the job at a close; the asked close tells a failure and stays open.
    bool stopJob(bool tellFailure);

    QString m_jobName;
    QString job_id;
    int last_run_date = 0;
    int last_run_time = 0;
    int last_instance_id = -1;
    bool FCheckEndExecFlg = false;
    bool m_shown = false;
    bool m_polling = false;   // a tick's statements are under way

    TqvCommandBar* m_tolCmd = nullptr;
    QAction* m_actExec = nullptr;
    QAction* m_actExit = nullptr;
    QLineEdit* m_txtName = nullptr;
    QComboBox* m_cmbstep = nullptr;
    TqvMemo* m_txtLog = nullptr;
    QTimer* m_tmrEXEC = nullptr;
};
