/*
 * Runs the logon dialog: the user types a connection or picks a stored profile, and each accepted
 * try opens a database window until one succeeds or the user gives up. ShowWindow drives one
 * dialog object through Prepare, exec and values, and through SaveProfiles after a success. The
 * entries of m_profiles and the rows of lstUserID run in parallel, so one index serves both and a
 * change to one must be made to the other. While the code itself changes the list, m_filling keeps
 * the selection signals from loading a profile into the fields.
 */
#include "shell/flogon.h"

#include "controls/qvimagelist.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbconnstr.h"
#include "platform/secrets/secretstore.h"
#include "shell/fconnection.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/ilogonstep.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMaxText = 255;
// Both the fallback entry of the driver list and a marker: ShowWindow turns this name into an
// empty driver parameter.
const QString kFreeTds = u"FreeTDS"_s;

QString logonSizeKey()
{
    return RegistryPath(u"GUI\\LOGON"_s);
}

class LogonStep final : public ILogonStep {
public:
    void Logon(TfrmMain& main) override
    {
        // With an empty user ID, Prepare fills the fields from the last logon.
        TfrmLogon::ShowWindow(main, QString(), QString(), QString(), QString(), false);
    }
};

} // namespace

void ShowPasswordStorageProblemOnce()
{
    // Once per secret service: a test or a later start-up that installs another one hears it again.
    static std::weak_ptr<SecretStore> told;
    const std::shared_ptr<SecretStore> store = SecretStore::instance();
    if (told.lock() == store)
        return;
    // Set before the problem is looked up, so a service without a problem is not asked again
    // either. The weak pointer does not keep a replaced service alive.
    told = store;
    const QString problem = PasswordStorageProblem();
    if (!problem.isEmpty())
        MsgBox(problem, MB_ICONWARNING);
}

TfrmLogon::TfrmLogon(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(u"データベース接続"_s);
    setWindowIcon(ObjectImages().icon(13));
    createActions();
    createLayout();
    connectSignals();
    // Nothing is selected yet, so this also picks FreeTDS. With drivers A and B installed, FreeTDS
    // is added as the third entry and becomes current at index 2.
    SetDriverChoices(sqlServerDrivers(installedOdbcDrivers()));
    UpdateActions();
}

TfrmLogon::~TfrmLogon() = default;

void TfrmLogon::createActions()
{
    const TqvImageList& images = ObjectImages();
    auto make = [this](const QString& name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        return a;
    };
    actOk = make(u"actOk"_s, u"接続"_s);
    actCancel = make(u"actCancel"_s, u"キャンセル"_s);
    actUp = make(u"actUp"_s, u"上へ移動"_s);
    actDown = make(u"actDown"_s, u"下へ移動"_s);
    actDel = make(u"actDel"_s, u"削除"_s);
    actConnection = make(u"actConnection"_s, u"接続先リストの取込"_s);
    actUp->setIcon(images.icon(35));
    actDown->setIcon(images.icon(36));
    actDel->setIcon(images.icon(41));
    actConnection->setIcon(images.icon(8));
}

void TfrmLogon::createLayout()
{
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        // QLineEdit applies the limit to text set by code as well, so a longer stored value is cut
        // when it is shown.
        e->setMaxLength(kMaxText);
        return e;
    };
    txtUserID = edit(u"txtUserID"_s);
    txtPassword = edit(u"txtPassword"_s);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtServer = edit(u"txtServer"_s);
    txtServer->setPlaceholderText(u"ホスト名、ホスト名,ポート または ホスト名\\インスタンス名"_s);
    cmbDataBase = edit(u"cmbDataBase"_s);
    // Made in the order the form shows them, which is the order Tab takes.
    cmbDriver = new QComboBox(this);
    cmbDriver->setObjectName(u"cmbDriver"_s);
    txtComment = edit(u"txtComment"_s);
    chkSQLWindow = new QCheckBox(u"WINDOWS認証"_s, this);
    chkSQLWindow->setObjectName(u"chkSQLWindow"_s);
    chkSave = new QCheckBox(u"接続先リストに登録する"_s, this);
    chkSave->setObjectName(u"chkSave"_s);

    auto* form = new QFormLayout;
    form->addRow(u"ユーザーＩＤ"_s, txtUserID);
    form->addRow(u"パスワード"_s, txtPassword);
    form->addRow(u"サーバー"_s, txtServer);
    form->addRow(u"データベース"_s, cmbDataBase);
    form->addRow(u"ドライバー"_s, cmbDriver);
    form->addRow(u"コメント"_s, txtComment);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkSQLWindow);
    checks->addWidget(chkSave);
    checks->addStretch();

    tolList = new QToolBar(this);
    tolList->setObjectName(u"tolList"_s);
    tolList->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolList->addActions({actUp, actDown, actDel, actConnection});

    lstUserID = new QTreeWidget(this);
    lstUserID->setObjectName(u"lstUserID"_s);
    lstUserID->setRootIsDecorated(false);
    lstUserID->setUniformRowHeights(true);
    lstUserID->setSelectionMode(QAbstractItemView::SingleSelection);
    lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The row order is the user's own profile order, and a row number must stay a valid index into
    // m_profiles.
    lstUserID->setSortingEnabled(false);
    lstUserID->setHeaderLabels({u"ユーザーID"_s, u"データベース"_s, u"コメント"_s});
    // A stretched last column would take its width from the window instead of keeping the one that
    // is loaded and saved with the dialog size.
    lstUserID->header()->setStretchLastSection(false);

    btnOk = new QPushButton(actOk->text(), this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(actCancel->text(), this);
    btnCancel->setObjectName(u"btnCancel"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addLayout(checks);
    top->addWidget(tolList);
    top->addWidget(lstUserID, 1);
    top->addLayout(buttons);
    // Wide enough for every button of the list's bar.
    resize(sizeHint().expandedTo(QSize(420, 460)));
}

void TfrmLogon::connectSignals()
{
    connect(actOk, &QAction::triggered, this, &TfrmLogon::actOkExecute);
    connect(actCancel, &QAction::triggered, this, &QDialog::reject);
    connect(actUp, &QAction::triggered, this, &TfrmLogon::actUpExecute);
    connect(actDown, &QAction::triggered, this, &TfrmLogon::actDownExecute);
    connect(actDel, &QAction::triggered, this, &TfrmLogon::actDelExecute);
    connect(actConnection, &QAction::triggered, this, &TfrmLogon::actConnectionExecute);
    // The buttons only forward their clicks to the actions. Their enabled state does not follow
    // the action, which is why UpdateActions sets btnOk separately.
    connect(btnOk, &QPushButton::clicked, actOk, &QAction::trigger);
    connect(btnCancel, &QPushButton::clicked, actCancel, &QAction::trigger);
    // These are the two text fields that decide whether connecting is allowed; the others need no
    // update.
    for (QLineEdit* e : {txtUserID, txtServer})
        connect(e, &QLineEdit::textChanged, this, &TfrmLogon::UpdateActions);
    connect(chkSQLWindow, &QCheckBox::toggled, this, &TfrmLogon::chkSQLWindowClick);
    connect(lstUserID, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Runs during filling too, since it only enables or disables actions. Loading the profile
        // is what m_filling holds back, because that would overwrite the typed fields.
        UpdateActions();
        if (!m_filling && selectedRow() >= 0)
            PickProfile(selectedRow());
    });
    // Enter in the list reaches the default button; a double click connects too.
    connect(lstUserID, &QTreeWidget::itemDoubleClicked, this, [this] { actOk->trigger(); });
    lstUserID->installEventFilter(this);
}

// Makes Delete remove the selected profile while the list has the focus; in the text fields the
// key still edits text. The key press is consumed even when nothing is selected, as triggering a
// disabled action does nothing.
bool TfrmLogon::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstUserID && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        actDel->trigger();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogon::SetDriverChoices(const QStringList& drivers)
{
    // Read before the list is cleared, which would lose it. setDriver then selects it again and
    // adds it if the new choices lack it.
    const QString current = cmbDriver->currentText();
    cmbDriver->clear();
    cmbDriver->addItems(drivers.isEmpty() ? QStringList{kFreeTds} : drivers);
    setDriver(current);
}

void TfrmLogon::setDriver(const QString& driver)
{
    // A stored driver that is no longer installed stays shown: connecting names it in its error.
    const QString name = driver.trimmed().isEmpty() ? kFreeTds : driver.trimmed();
    // MatchFixedString ignores case, so a stored "freetds" selects the existing "FreeTDS" entry
    // instead of adding a second one.
    int at = cmbDriver->findText(name, Qt::MatchFixedString);
    if (at < 0) {
        cmbDriver->addItem(name);
        at = cmbDriver->count() - 1;
    }
    cmbDriver->setCurrentIndex(at);
}

void TfrmLogon::Prepare(const QString& DBName, const QString& UserID, const QString& Password,
                        const QString& Server, const QString& Driver)
{
    // The user ID alone decides the source: when it is given, the fields come from the parameters,
    // otherwise from the last logon. Without either, the fields stay as they are.
    if (!UserID.isEmpty()) {
        txtUserID->setText(UserID.trimmed());
        cmbDataBase->setText(DBName.trimmed());
        txtPassword->setText(Password);   // blanks may belong to a password
        txtServer->setText(Server.trimmed());
        if (!Driver.isEmpty())
            setDriver(Driver);
        else if (const std::optional<TLogonValues> last = ReadLastLogon())
            setDriver(last->Driver);
    } else if (const std::optional<TLogonValues> last = ReadLastLogon()) {
        txtUserID->setText(last->UserID);
        cmbDataBase->setText(last->DataBase);
        txtComment->setText(last->Comment);
        txtServer->setText(last->Server);
        setDriver(last->Driver);
        // Ticking the box fires toggled, and chkSQLWindowClick then clears and disables the user
        // ID and password. It comes after the user ID is set, so a Windows logon ends up with that
        // field empty.
        chkSQLWindow->setChecked(last->Windows);
    }
    // Must follow the filling above, because the profile is looked up by the user ID, database and
    // server now in the fields. For a last logon, this is also where the password comes from.
    LoadList();
    LoadListDialogSize(*this, *lstUserID, logonSizeKey(), {90, 150, 150});
    UpdateActions();
}

// Takes the fields as they stand, without trimming. After an accepted dialog, actOkExecute has
// already trimmed everything but the password.
TLogonValues TfrmLogon::values() const
{
    TLogonValues v;
    v.UserID = txtUserID->text();
    v.Password = txtPassword->text();
    v.Server = txtServer->text();
    v.DataBase = cmbDataBase->text();
    v.Comment = txtComment->text();
    v.Driver = cmbDriver->currentText();
    v.Windows = chkSQLWindow->isChecked();
    return v;
}

// Replaces m_profiles with what is stored, so an order changed only in the window is lost unless
// it was saved before. A profile that matches the fields supplies its comment and password, but
// its row is not selected.
void TfrmLogon::LoadList()
{
    m_profiles = LoadLogonProfiles();
    fillList();
    const int match = FindLogonProfile(m_profiles, txtUserID->text(), cmbDataBase->text(), txtServer->text());
    if (match < 0)
        return;
    // A reference and not a copy, so the password read below stays with the entry in m_profiles.
    TLogonProfile& p = m_profiles[match];
    txtComment->setText(p.Comment);
    // A password typed or handed in stays unless the profile has one.
    if (!chkSQLWindow->isChecked()) {
        const PasswordRead read = ReadProfilePassword(p);
        if (read == PasswordRead::Read)
            txtPassword->setText(*p.Password);
        else if (read == PasswordRead::Unavailable)
            passwordUnavailable();
    }
}

void TfrmLogon::fillList()
{
    m_filling = true;
    lstUserID->clear();
    for (const TLogonProfile& p : m_profiles)
        lstUserID->addTopLevelItem(new QTreeWidgetItem(QStringList{p.UserID, p.DisplayText(), p.Comment}));
    m_filling = false;
    UpdateActions();
}

// Returns -1 when nothing is selected; callers test for that before they index m_profiles.
int TfrmLogon::selectedRow() const
{
    const QList<QTreeWidgetItem*> items = lstUserID->selectedItems();
    return items.isEmpty() ? -1 : lstUserID->indexOfTopLevelItem(items.first());
}

void TfrmLogon::selectRow(int row)
{
    QTreeWidgetItem* item = lstUserID->topLevelItem(row);
    if (!item)
        return;
    lstUserID->setCurrentItem(item);
    item->setSelected(true);
}

void TfrmLogon::PickProfile(int row)
{
    TLogonProfile& p = m_profiles[row];
    // A Windows profile needs no password, so none is read for it.
    const PasswordRead read = p.IsWindows() ? PasswordRead::None : ReadProfilePassword(p);
    // Set before the text fields: a change of the box runs chkSQLWindowClick, which could
    // otherwise clear the user ID just filled in.
    chkSQLWindow->setChecked(p.IsWindows());
    txtUserID->setText(p.UserID);
    txtPassword->setText(read == PasswordRead::Read ? *p.Password : QString());
    txtServer->setText(p.Server);
    cmbDataBase->setText(p.DataBase);
    txtComment->setText(p.Comment);
    setDriver(p.Driver);
    // setChecked emits nothing when the state does not change, so the call is repeated here. Going
    // from one Windows profile to another leaves the box ticked, and only this call clears the
    // user ID set above.
    chkSQLWindowClick();
    if (read == PasswordRead::Unavailable)
        passwordUnavailable();
}

void TfrmLogon::passwordUnavailable()
{
    ShowPasswordStorageProblemOnce();
}

// Ticking the box discards the typed user ID and password. Unticking it enables the fields again
// but does not bring the text back.
void TfrmLogon::chkSQLWindowClick()
{
    const bool windows = chkSQLWindow->isChecked();
    if (windows) {
        txtUserID->clear();
        txtPassword->clear();
    }
    txtUserID->setEnabled(!windows);
    txtPassword->setEnabled(!windows);
    UpdateActions();
}

void TfrmLogon::UpdateActions()
{
    // Blanks alone are enough to enable connecting here; actOkExecute trims the fields and then
    // asks for the missing value.
    const bool ok = (chkSQLWindow->isChecked() || !txtUserID->text().isEmpty()) && !txtServer->text().isEmpty();
    actOk->setEnabled(ok);
    btnOk->setEnabled(ok);
    const int row = selectedRow();
    actUp->setEnabled(row > 0);
    // With three rows, row 0 can only go down and row 2 only up, as 2 < 2 fails. With no
    // selection, row is -1 and all three list actions are off.
    actDown->setEnabled(row >= 0 && row < lstUserID->topLevelItemCount() - 1);
    actDel->setEnabled(row >= 0);
}

void TfrmLogon::actOkExecute()
{
    if (!actOk->isEnabled())
        return;
    // The password stays as typed: blanks may belong to it.
    txtUserID->setText(txtUserID->text().trimmed());
    txtServer->setText(txtServer->text().trimmed());
    cmbDataBase->setText(cmbDataBase->text().trimmed());
    // Checked again because trimming may have emptied a field that held only blanks. Windows
    // authentication needs no user ID, but the server is required either way.
    if (!chkSQLWindow->isChecked() && txtUserID->text().isEmpty()) {
        MsgBoxFmt(u"%sを入力して下さい。"_s, {u"ユーザー名"_s}, MB_ICONWARNING);
        txtUserID->setFocus();
        return;
    }
    if (txtServer->text().isEmpty()) {
        MsgBoxFmt(u"%sを入力して下さい。"_s, {u"サーバー"_s}, MB_ICONWARNING);
        txtServer->setFocus();
        return;
    }
    accept();
}

void TfrmLogon::moveSelected(int by)
{
    const int row = selectedRow();
    const int to = row + by;
    // Both ends are tested. Moving row 0 up gives -1 and stops; with no selection, moving down
    // gives 0, which looks valid, so row itself must be tested as well.
    if (row < 0 || to < 0 || to >= m_profiles.size())
        return;
    // Changes the order in memory only. It is stored by SaveProfiles after a successful logon or
    // by the import action, so cancelling the dialog drops it.
    m_profiles.move(row, to);
    // Taking the row out and selecting it again changes the selection. Without the flag,
    // PickProfile would replace what the user has typed.
    m_filling = true;
    QTreeWidgetItem* item = lstUserID->takeTopLevelItem(row);
    lstUserID->insertTopLevelItem(to, item);
    selectRow(to);
    m_filling = false;
    UpdateActions();
}

void TfrmLogon::actUpExecute()
{
    moveSelected(-1);
}

void TfrmLogon::actDownExecute()
{
    moveSelected(1);
}

void TfrmLogon::actDelExecute()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // Deletes the stored profile at once, so cancelling the dialog does not bring it back. It
    // comes first because it needs the entry that the next line removes.
    DeleteLogonProfile(m_profiles[row]);
    m_profiles.removeAt(row);
    m_filling = true;
    delete lstUserID->takeTopLevelItem(row);
    // Leaves no row selected, which disables actDel, so pressing Delete again does not remove the
    // neighbouring profile.
    lstUserID->clearSelection();
    m_filling = false;
    UpdateActions();
}

// Passes on the user's choice in chkSave. A false result leads to the message about password
// storage, which appears once for each secret service.
void TfrmLogon::SaveProfiles(bool afterLogon)
{
    if (!SaveLogonProfiles(m_profiles, values(), chkSave->isChecked(), afterLogon))
        ShowPasswordStorageProblemOnce();
}

void TfrmLogon::actConnectionExecute()
{
    // The order and the typed password of a listed profile are kept first, so the import
    // compares with what the user sees.
    if (!SaveLogonProfiles(m_profiles, values(), true, false))
        ShowPasswordStorageProblemOnce();
    // Rereads the list after the save, so the import compares against the stored profiles. A
    // second reload follows only when something was imported.
    LoadList();
    if (TfrmConnection::ShowWindow(this, m_profiles))
        LoadList();
}

void TfrmLogon::SaveSize()
{
    SaveListDialogSize(*this, *lstUserID, logonSizeKey());
}

bool TfrmLogon::ShowWindow(TfrmMain& main, const QString& DBName, const QString& UserID, const QString& Password,
                           const QString& Server, bool AutoPass, const QString& Driver)
{
    Q_UNUSED(AutoPass);
    TfrmLogon dialog(&main);
    dialog.Prepare(DBName, UserID, Password, Server, Driver);
    // One dialog for every try: a failed connect shows it again with everything entered.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // Runs on each accepted try, even one that then fails to connect. A cancelled dialog
        // returns above without saving its size.
        dialog.SaveSize();
        const TLogonValues v = dialog.values();
        // Made anew for each try, because the previous one was moved into TfrmObject::Create.
        auto connection = std::make_unique<Connection>();
        connection->setParam(u"ODBCDriver"_s, v.Driver.compare(kFreeTds, Qt::CaseInsensitive) == 0 ? QString() : v.Driver);
        try {
            TfrmObject::Create(main, v.DataBase, v.Windows ? QString() : v.UserID, v.Windows ? QString() : v.Password,
                               v.Server, std::move(connection));
        } catch (const SilentAbort&) {
            // Ends the logon without a message and without saving profiles, unlike the two
            // handlers below, which show the error and go back to the dialog.
            return false;
        } catch (const DbError& e) {
            MsgBox(e.message(), MB_ICONERROR);
            continue;
        } catch (const std::exception& e) {
            MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
            continue;
        }
        // Reached only after the database window was created, so values that failed to connect are
        // not saved here.
        dialog.SaveProfiles(true);
        return true;
    }
}

void InstallLogon(TfrmMain& main)
{
    // The dialog is registered in two places, as the main window's logon step and as the opener
    // for actDBLogon, and both start it with empty values. The opener keeps a reference to main,
    // so main must outlive it.
    main.SetLogonStep(std::make_shared<LogonStep>());
    main.SetWindowOpener(u"actDBLogon"_s, [&main](QWidget*) {
        TfrmLogon::ShowWindow(main, QString(), QString(), QString(), QString(), false);
    });
}
