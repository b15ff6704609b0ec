// The external SQL Server tools: asking, the log-on arguments and starting them detached.
#include "shell/fmain_tools.h"

#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fmain_start.h"
#include "shell/fobject.h"
#include "shell/iobjectlistwindow.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

QStringList ToolLogonArguments(bool autoLogin, const ToolLogon& logon)
{
    if (!autoLogin)
        return {};
    if (logon.windowsAuthentication)
        return {u"/E"_s, u"/S"_s, logon.server};
    return {u"/U"_s, logon.login, u"/S"_s, logon.server, u"/D"_s, logon.database};
}

bool ToolOffersAutoLogin(int generation)
{
    return generation == 0 || generation >= 90;
}

namespace {
bool programExists(const QString& file)
{
    return !file.isEmpty() && QFileInfo(file).isFile();
}
}

void TfrmMain::connectToolCommands()
{
    connect(Action(u"actViewMS"_s), &QAction::triggered, this, &TfrmMain::actViewMSExecute);
    connect(Action(u"actViewMSProfiler"_s), &QAction::triggered, this, &TfrmMain::actViewMSProfilerExecute);
    connect(Action(u"actViewMSDTS"_s), &QAction::triggered, this, &TfrmMain::actViewMSDTSExecute);
    // The tool menu and the report menu show the state of this moment, not of the last pass.
    for (const char16_t* menu : {u"mnuTool", u"mnuReportMenu"}) {
        if (auto* m = menuBar()->findChild<QMenu*>(QString::fromUtf16(menu)))
            connect(m, &QMenu::aboutToShow, this, &TfrmMain::UpdateIdleActions);
    }
    // Program files come and go without the program being told: look again now and then,
    // as often as a user could notice.
    m_idleTimer = new QTimer(this);
    m_idleTimer->setInterval(1000);
    connect(m_idleTimer, &QTimer::timeout, this, &TfrmMain::UpdateIdleActions);
    m_idleTimer->start();
}

void TfrmMain::UpdateIdleActions()
{
    // The tools are the programs the options name, found below a client-tools folder or set
    // by the user, so a tools folder is no condition: the file must be there.
    const bool any = m_cmbDBName->count() >= 1;
    const IObjectListWindow* list = objectList(CurrentForm());
    const bool azure = list && list->IsAzure();
    Action(u"actViewMS"_s)->setEnabled(any && programExists(Option.MS_EXE));
    Action(u"actViewMSDTS"_s)->setEnabled(any && programExists(Option.DTS_EXE));
    Action(u"actViewMSProfiler"_s)->setEnabled(any && !azure && programExists(Option.SPF_EXE));
    QAction* reportSetup = Action(u"actToolReportSetup"_s);
    reportSetup->setEnabled(m_openers.contains(reportSetup->objectName()) && list && list->SelectedObjectCount() > 0);
}

void TfrmMain::actViewMSExecute()
{
    startLogonTool(u"SQL Server Management Studio"_s, Option.MS_EXE);
}

void TfrmMain::actViewMSProfilerExecute()
{
    startLogonTool(u"SQL Server Profiler"_s, Option.SPF_EXE);
}

void TfrmMain::actViewMSDTSExecute()
{
    if (MsgBox(u"SQL Server インポートおよびエクスポート ウィザードを起動しますか？"_s, MB_ICONQUESTION | MB_YESNO)
        != IDYES)
        return;
    startTool(Option.DTS_EXE, {});
}

void TfrmMain::startLogonTool(const QString& toolName, const QString& program)
{
    auto* list = qobject_cast<TfrmObject*>(CurrentForm());
    if (!list)
        return;
    const QString question = toolName + u"を起動しますか？"_s;
    bool autoLogin = false;
    int answer = IDNO;
    if (ToolOffersAutoLogin(ToolsGeneration(SQLToolsDir))) {
        autoLogin = true;
        answer = MsgDlgCheck(question, MB_ICONQUESTION | MB_YESNO, {TCheckItem{u"自動ログイン"_s, autoLogin}});
    } else {
        answer = MsgBox(question, MB_ICONQUESTION | MB_YESNO);
    }
    if (answer != IDYES)
        return;
    const TdmSQLServer& dm = *list->dmSQLServer();
    const ToolLogon logon{list->g_Win_Attest, dm.Login(), dm.Server(), dm.DataBase()};
    startTool(program, ToolLogonArguments(autoLogin, logon));
}

void TfrmMain::startTool(const QString& program, const QStringList& arguments)
{
    const QFileInfo file(program);
    // Each value is an argument of its own: no shell ever parses blanks or quotes in it.
    if (!programExists(program) || !QProcess::startDetached(file.absoluteFilePath(), arguments, file.absolutePath()))
        MsgBox(u"%1 を起動できませんでした。"_s.arg(program), MB_ICONERROR);
}
