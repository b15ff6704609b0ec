#include "agent/fexecjob.h"

#include "agent/agentform.h"
#include "agent/fexecjob_load.h"
#include "controls/qvcmdbar.h"
#include "controls/qvmemo.h"
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kExecJobSizeKey = u"GUI\\EXECJOB"_s;
constexpr int kExecJobHelpContext = 51400;
constexpr int kExecJobImage = 28;
const QString kJobNotReadable = u"定義情報を読み込めませんでした。"_s;

} // namespace

QString TfrmExecJOB::WindowKey(const QString& server, const QString& database, const QString& JobName)
{
    return u"ジョブ実行 - "_s + JobName + u" @ "_s + server + u'.' + database;
}

void TfrmExecJOB::Open(TfrmObject& AOwner, const QString& JobName)
{
    TryRead([&] { Create(AOwner, JobName); }, u"ジョブ %1 の実行ウィンドウを開けませんでした。"_s.arg(JobName));
}

TfrmExecJOB* TfrmExecJOB::Create(TfrmObject& AOwner, const QString& JobName)
{
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    const QString key = WindowKey(dm.Server(), dm.DataBase(), JobName) + AOwner.ConnectionSuffix();
    if (AOwner.mainForm().FindWindow<TfrmExecJOB>(key, true))
        throw SilentAbort();
    auto* window = new TfrmExecJOB(AOwner, JobName);
    try {
        window->setWindowTitle(key);
        window->CreateTaskButton();
        window->SetTaskCaption(JobName);
        window->SetObjectIcon(kExecJobImage);
        window->FormCreate();
        // The log is no script: no line numbers, no ruler, and words that look like SQL keep
        // the text's colour (FormCreate applied the editor's settings).
        TqvMemoProp prop = window->m_txtLog->Prop();
        prop.Leftbar.Visible = false;
        prop.Ruler.Visible = false;
        for (const int kind : {ccComment, ccStr, ccSymbol, ccInt, ccReserve})
            prop.View.Colors[std::size_t(kind)].Color = prop.Font.Color;
        prop.View.Brackets.clear();
        window->m_txtLog->AssignProp(prop);
        window->readJob();
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

TfrmExecJOB::TfrmExecJOB(TfrmObject& owner, const QString& JobName) : TqvForm(owner), m_jobName(JobName)
{
    setObjectName(u"frmExecJOB"_s);
    createActions();
    createLayout();
    m_txtName->setText(JobName);
    SetHelpContext(this, kExecJobHelpContext);
    m_tmrEXEC = new QTimer(this);
    m_tmrEXEC->setObjectName(u"tmrEXEC"_s);
    m_tmrEXEC->setInterval(1000);
    connect(m_tmrEXEC, &QTimer::timeout, this, &TfrmExecJOB::tmrEXECTimer);
    connect(m_actExec, &QAction::triggered, this, &TfrmExecJOB::btnExecClick);
    connect(m_actExit, &QAction::triggered, this, &TfrmExecJOB::btnExitClick);
}

TfrmExecJOB::~TfrmExecJOB() = default;

void TfrmExecJOB::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    m_actExec = new QAction(images.icon(28), u"実行(&E)"_s, this);
    m_actExec->setObjectName(u"btnExec"_s);
    m_actExit = new QAction(images.icon(42), u"終了(&X)"_s, this);
    m_actExit->setObjectName(u"btnExit"_s);
}

void TfrmExecJOB::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_tolCmd = new TqvCommandBar(this);
    m_tolCmd->setObjectName(u"tolCmd"_s);
    m_tolCmd->setButtonWidth(78);
    m_tolCmd->addAction(m_actExec);
    m_tolCmd->addAction(m_actExit);

    // Both panels only show what the window runs: the job and its start step.
    auto* pnlName = new QWidget(m_tolCmd);
    pnlName->setObjectName(u"pnlName"_s);
    auto* names = new QHBoxLayout(pnlName);
    names->setContentsMargins(8, 0, 0, 0);
    names->addWidget(new QLabel(u"名前"_s, pnlName));
    m_txtName = new QLineEdit(pnlName);
    m_txtName->setObjectName(u"txtName"_s);
    names->addWidget(m_txtName);
    pnlName->setEnabled(false);
    m_tolCmd->addWidget(pnlName);

    auto* pnlStep = new QWidget(m_tolCmd);
    pnlStep->setObjectName(u"pnlStep"_s);
    auto* steps = new QHBoxLayout(pnlStep);
    steps->setContentsMargins(8, 0, 0, 0);
    steps->addWidget(new QLabel(u"開始ステップ"_s, pnlStep));
    m_cmbstep = new QComboBox(pnlStep);
    m_cmbstep->setObjectName(u"cmbstep"_s);
    m_cmbstep->setMaxVisibleItems(20);
    m_cmbstep->setMinimumWidth(150);
    m_cmbstep->setEnabled(false);
    steps->addWidget(m_cmbstep);
    pnlStep->setEnabled(false);
    m_tolCmd->addWidget(pnlStep);
    root->addWidget(m_tolCmd);

    m_txtLog = new TqvMemo(this);
    m_txtLog->setObjectName(u"txtLog"_s);
    m_txtLog->setReadOnly(true);
    root->addWidget(m_txtLog, 1);
    resize(560, 400);
}

void TfrmExecJOB::readJob()
{
    const WaitCursor wait;
    Connection& db = OwnerForm()->dmSQLServer()->Connection();
    // The name goes to the server as given: on a case-sensitive collation another case names
    // another job, or none.
    std::optional<QString> id;
    try {
        id = loadExecJobId(db, m_jobName);
    } catch (const DbError& e) {
        ShowErrorBox(e, kJobNotReadable);
        throw SilentAbort();
    }
    if (!id || id->isEmpty()) {
        MsgBox(kJobNotReadable, MB_ICONERROR);
        throw SilentAbort();
    }
    job_id = *id;
    if (loadAgentState(db) != u"Running."_s) {
        MsgBox(jobAgentNotRunningMessage(), MB_ICONERROR);
        throw SilentAbort();
    }
    const JobStepList steps = loadExecJobSteps(db, job_id);
    m_cmbstep->addItems(steps.names);
    m_cmbstep->setCurrentIndex(steps.start);
    last_instance_id = -1;
    FCheckEndExecFlg = false;
}

void TfrmExecJOB::btnExecClick()
{
    try {
        const WaitCursor wait;
        const JobRunClock clock = loadJobRunClock(OwnerForm()->dmSQLServer()->Connection());
        last_run_date = clock.date;
        last_run_time = clock.time;
        const QString step = m_cmbstep->currentIndex() >= 0 ? m_cmbstep->currentText() : QString();
        OwnerForm()->ExecuteSQL(startJobSql(m_jobName, step));
    } catch (const DbError& e) {
        MsgBox(ErrorMessage(e, u"ジョブ %1 を開始できませんでした。"_s.arg(m_jobName)), MB_ICONWARNING);
        return;
    }
    m_txtLog->setText(QString());
    m_actExec->setEnabled(false);
    m_tmrEXEC->start();
    m_txtLog->setFocus();
    tmrEXECTimer();
}

void TfrmExecJOB::tmrEXECTimer()
{
    Connection& db = OwnerForm()->dmSQLServer()->Connection();
    // A tick that comes while a statement of the connection waits on the server (this poll's
    // own, past its next tick, or one of another window's) polls at the next tick instead:
    // the session takes nothing else until it has its answer.
    if (m_polling || db.waiting())
        return;
    m_polling = true;
    const auto polled = qScopeGuard([this] { m_polling = false; });
    bool idle = false;
    try {
        const QList<JobHistoryRow> rows =
            loadJobHistory(db, job_id, last_instance_id, JobRunClock{last_run_date, last_run_time});
        for (const JobHistoryRow& row : rows) {
            appendLog(jobHistoryLogLines(row));
            last_instance_id = int(row.instanceId);
        }
        idle = loadJobIdle(db, job_id);
    } catch (const DbError& e) {
        // Once, not every second: the poll ends before the box shows.
        m_tmrEXEC->stop();
        m_actExec->setEnabled(true);
        ShowErrorBox(e, u"ジョブの実行履歴を読み込めませんでした。"_s);
        return;
    }
    // A job still idle before its first history row has not started yet.
    if (idle && !m_txtLog->text().isEmpty()) {
        m_actExec->setEnabled(true);
        m_tmrEXEC->stop();
        MsgBox(u"実行を終了しました。"_s, MB_ICONINFORMATION);
    }
}

void TfrmExecJOB::appendLog(const QStringList& lines)
{
    const QString text = lines.join(u'\n');
    m_txtLog->setReadOnly(false);
    if (m_txtLog->text().isEmpty())
        m_txtLog->setText(text);
    else
        m_txtLog->append(u"\n\n"_s + text);
    m_txtLog->setReadOnly(true);
    m_txtLog->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}

void TfrmExecJOB::btnExitClick()
{
    close();
}

bool TfrmExecJOB::stopJob(bool tellFailure)
{
    try {
        OwnerForm()->ExecuteSQL(stopJobSql(m_jobName));
    } catch (const DbError& e) {
        if (!tellFailure)
            return true;   // the user already chose to close without stopping being asked again
        MsgBox(ErrorMessage(e, u"ジョブ %1 を中断できませんでした。"_s.arg(m_jobName)), MB_ICONWARNING);
        return false;
    }
    return true;
}

bool TfrmExecJOB::FormCloseQuery()
{
    if (!m_tmrEXEC->isActive())
        return true;
    if (FCheckEndExecFlg) {
        m_tmrEXEC->stop();
        stopJob(false);
        return true;
    }
    FCheckEndExecFlg = true;
    if (MsgBox(u"実行を中断しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return false;
    // The run may have ended while the question was open: nothing is left to stop.
    if (!m_tmrEXEC->isActive())
        return true;
    m_tmrEXEC->stop();
    if (!stopJob(true)) {
        m_tmrEXEC->start();
        return false;
    }
    MsgBox(u"実行を中断しました。"_s, MB_ICONWARNING);
    return true;
}

void TfrmExecJOB::LoadWindowSize()
{
    LoadFormSize(*this, kExecJobSizeKey);
}

void TfrmExecJOB::SaveWindowSize()
{
    SaveFormSize(*this, kExecJobSizeKey);
}

void TfrmExecJOB::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    m_tolCmd->setWrapable(true);
}
