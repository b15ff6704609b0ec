// Opening a connection window: the session is opened and read, then the window enters the
// main window's connection box and task bar.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_where.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/shell_sql.h"
#include "shell/taskbutton.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

TfrmObject* TfrmObject::Create(TfrmMain& main, const QString& SID, const QString& UserID, const QString& Password,
                               const QString& Server, std::unique_ptr<Connection> connection)
{
    return Open(new TfrmObject(main, std::move(connection)), SID, UserID, Password, Server);
}

TfrmObject* TfrmObject::Open(TfrmObject* window, const QString& SID, const QString& UserID, const QString& Password,
                             const QString& Server)
{
    window->m_sub = window->m_main.mdiArea()->addSubWindow(window);
    try {
        window->Connect(SID, UserID, Password, Server);
    } catch (...) {
        window->Abandon();
        throw;
    }
    return window;
}

void TfrmObject::Abandon()
{
    // Whatever the steps reached is undone: the box entry, the session, the module, the window.
    if (m_inConnectionBox) {
        m_inConnectionBox = false;
        m_main.RemoveConnection(this);
        BroadcastDBChange(m_main);
    }
    m_closed = true;
    TdmSQLServer* dm = std::exchange(m_dm, nullptr);
    m_qryObject.reset();
    m_qryExec.reset();
    m_qryIdxFragment.reset();
    m_qryIdxCol.reset();
    m_qryFragmentPerms.reset();
    delete dm;   // closing the connection rolls back what it began
    if (m_sub)
        delete m_sub.data();   // deletes this window with it
    else
        delete this;
}

void TfrmObject::Connect(QString SID, QString UserID, const QString& Password, const QString& Server)
{
    // The wait state covers the whole road and ends with the default status text, also when
    // a step fails.
    struct Restore {
        TfrmMain& main;
        ~Restore()
        {
            main.SetMessage(QString());
            main.SetDefMessage();
        }
    } restore{m_main};
    const WaitCursor wait;
    m_main.SetMessage(u"データベースに接続中です．．．"_s);

    SetConnectionParams(SID, UserID, Password, Server);
    m_dm->Connection().open();
    ReadSessionFacts(SID, UserID, Server);
    if (Option.AutoTran && !m_dm->Connection().inTransaction())
        m_dm->Connection().startTransaction();

    m_connectionNumber = m_main.AddConnection(this, ConnectionBoxText(UserID, Server, SID));
    m_inConnectionBox = true;
    setWindowTitle(windowTitle() + ConnectionSuffix());
    // The texts of the data layer (a stop, a lost session) name the connection as its entry does.
    m_dm->Connection().setLabel([self = QPointer<TfrmObject>(this)] { return self ? self->ConnectionCaption() : QString(); });
    connect(m_main.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub && sub == m_sub)
            FormActivate();
    });
    BroadcastDBChange(m_main);

    (Option.TreeSort == 1 ? m_btnTree2 : m_btnTree1)->setChecked(true);
    Disp = 0;
    if (Registry && Registry->OpenKeyReadOnly(RegistryPath(u"OBJECTTREE\\"_s + m_dm->Server()))) {
        Disp = Registry->GetInteger(u"Disp"_s, 0);
        Registry->CloseKey();
    }
    if (m_isAzure) {
        Disp = 1;
        m_cmbTree->clear();
        m_cmbTree->addItem(u"ログインDB"_s);
        m_cmbTree->setCurrentIndex(0);
    } else {
        m_cmbTree->setCurrentIndex(Disp);
    }
    ShowTree();
    m_btnLevel0->setChecked(Option.ShowLevel0);
    m_btnLevel1->setChecked(Option.ShowLevel1);
    LoadLayout();
    ApplyViewOptions();

    SetCommandList();
    SetShortCut();
    SetReportList();
    CreateTaskButton(UserID, Server);
    ShowWorkSpace(false);
    if (m_sub)
        m_main.ShowChildWindow(m_sub);
}

void TfrmObject::SetConnectionParams(const QString& SID, const QString& UserID, const QString& Password,
                                     const QString& Server)
{
    Connection& c = m_dm->Connection();
    c.close();
    g_Win_Attest = UserID.trimmed().isEmpty();
    c.setParam(u"OSAuthent"_s, g_Win_Attest ? u"Yes"_s : u"No"_s);
    c.setParam(u"ApplicationName"_s, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    c.setParam(u"User_Name"_s, UserID);
    c.setParam(u"Password"_s, Password);
    c.setParam(u"Server"_s, Server);
    if (IsAzureServer(Server)) {
        // Azure SQL Database knows no Windows logon and wants the server after the login.
        c.setParam(u"User_Name"_s, LogonUserName(UserID, Server));
        c.setParam(u"OSAuthent"_s, u"No"_s);
    }
    c.setParam(u"Database"_s, SID.trimmed().isEmpty() ? u"master"_s : SID);
    g_UserID = UserID;
    g_Password = Password;
    g_Server = Server;
    g_DataBase = c.param(u"Database"_s);
}

std::optional<QString> TfrmObject::sessionValue(const QString& sql)
{
    // These reads only refine what the logon gave; a server that refuses one keeps that.
    try {
        return ReadFirstValue(m_dm->qryGeneral(), sql);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

void TfrmObject::ReadSessionFacts(QString& SID, QString& UserID, const QString& Server)
{
    if (UserID.trimmed().isEmpty()) {
        if (const std::optional<QString> login = sessionValue(LoginNameSql()))
            UserID = *login;
    }
    // A forced version leaves the server's own to be read when a window first needs it.
    m_serverVer = ForcedDBVersion > 0 ? -1 : m_dm->GetDBVersion(0);
    m_dbVer = ForcedDBVersion > 0 ? ForcedDBVersion : m_serverVer;
    m_isAzure = false;
    if (m_dbVer >= 10) {
        if (const std::optional<QString> edition = sessionValue(EditionSql()))
            m_isAzure = IsAzureEdition(*edition);
    }
    MoveToSessionDatabase(SID, UserID);
    setWindowTitle(u"オブジェクトリスト - "_s + UserID + u" @ "_s + Server + u'.' + SID);

    if (const std::optional<QString> login = sessionValue(LoginNameSql())) {
        UserID = *login;
        m_dm->Connection().setParam(u"User_Name"_s, LogonUserName(UserID, Server));
        g_UserID = UserID;
    }
    if (const std::optional<QString> user = sessionValue(SessionUserSql()))
        g_User = *user;
    if (m_dbVer < 9) {
        g_Schema = g_User;
    } else if (const std::optional<QString> schema = sessionValue(SessionSchemaSql())) {
        g_Schema = *schema;
    }
    MYSID = 0;
    if (const std::optional<QString> spid = sessionValue(SessionIdSql()))
        MYSID = spid->toInt();
}

void TfrmObject::MoveToSessionDatabase(QString& SID, const QString& UserID)
{
    // Setting the parameter closes the session; the next statement reconnects there, so
    // every later read runs in the database the window reports.
    std::optional<QString> database;
    if (!SID.trimmed().isEmpty()) {
        database = sessionValue(CurrentDatabaseSql());
    } else if (m_isAzure) {
        database = u"master"_s;
    } else {
        try {
            database = ReadFirstValue(m_dm->qryGeneral(), LoginDatabaseSql(UserID)).value_or(u"master"_s);
        } catch (const DbError&) {
            // As every session read: the session stays in the database the logon gave.
        }
    }
    if (!database)
        return;
    SID = *database;
    m_dm->Connection().setParam(u"Database"_s, SID);
    g_DataBase = SID;
}

void TfrmObject::ApplyViewOptions()
{
    m_pnlFind->setVisible(Option.Find);
    m_lstObject->setSelectionBehavior(Option.RowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    m_btnShowFragment->setChecked(Option.ShowFragment && !m_isAzure);
    QStringList history;
    try {
        LoadWhereHistory(u"%"_s, u"%"_s, u"%"_s, u"%"_s, history);
    } catch (const std::exception&) {
        // An unreadable history only leaves the find box without suggestions.
    }
    m_cmbFind->clear();
    m_cmbFind->addItems(history);
    m_cmbFind->setCurrentIndex(-1);
}

void TfrmObject::CreateTaskButton(const QString& UserID, const QString& Server)
{
    QToolButton* button = ::CreateTaskButton(m_main, this, 94, m_taskAction);
    button->setText(TaskButtonCaption(UserID + u'@' + Server, 10));
}

void TfrmObject::FormActivate()
{
    // By the window, not the text: another logon with the same login, server and database
    // has the same text, and its window would be brought to the front instead of this one.
    m_main.SelectConnection(this);
    m_main.cmbDBNameChange();
    if (QToolButton* button = FTaskButton())
        button->setChecked(true);
}
