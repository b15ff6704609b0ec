// The login window: the definition page's controls, the load into them, the scripts out of
// them, the user-mapping grid and the リソース page's host.
#include "security/flogin.h"

#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/catalog_sql.h"
#include "objects/common/formenv.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "security/flogin_build.h"
#include "security/flogin_load.h"
#include "security/secscript_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Grid columns of the user mapping. The schema has to stay last: showLogin drops to three columns
// for servers before version 9, and the other indexes must keep their meaning then.
constexpr int kColDatabase = 0;
constexpr int kColMapped = 1;
constexpr int kColUser = 2;
constexpr int kColSchema = 3;

} // namespace

// The opener for type 120 ends here as well, so both types run with the definition of kind 119.
TfrmLogin* TfrmLogin::Create(TfrmObject& owner, const QString& ObjectName, TOpenMode OpenMode)
{
    return OpenSecurity<TfrmLogin>(owner, *SecurityKindOf(119), QString(), {QString(), QString(), ObjectName, QString()},
                                   OpenMode);
}

TfrmLogin::TfrmLogin(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind)
    : TqvPrincipalForm(owner, definition, kind)
{
    // The page has to be built first, since connectControls uses the control pointers it sets.
    createDefinePage();
    connectControls();
}

TfrmLogin::~TfrmLogin()
{
    // The typed password leaves nothing behind in the window's memory it owns.
    txtPassword1->clear();
    txtPassword2->clear();
}

void TfrmLogin::createDefinePage()
{
    auto* page = new QWidget(tabDefine);
    tabDefine->layout()->addWidget(page);
    spl1 = new QSplitter(Qt::Horizontal, page);
    spl1->setObjectName(u"spl1"_s);
    auto* left = new QWidget(spl1);
    auto* grid = new QGridLayout(left);

    pnlPassword = new QWidget(left);
    pnlPassword->setObjectName(u"pnlPassword"_s);
    auto* kinds = new QHBoxLayout(pnlPassword);
    kinds->setContentsMargins(0, 0, 0, 0);
    auto* lblPassword = new QLabel(u"認証方法"_s, pnlPassword);
    lblPassword->setObjectName(u"lblPassword"_s);
    rdoSQL = new QRadioButton(u"SQLServer認証"_s, pnlPassword);
    rdoSQL->setObjectName(u"rdoSQL"_s);
    rdoSQL->setChecked(true);
    rdoWIN = new QRadioButton(u"Windows認証"_s, pnlPassword);
    rdoWIN->setObjectName(u"rdoWIN"_s);
    kinds->addWidget(lblPassword);
    kinds->addWidget(rdoSQL);
    kinds->addWidget(rdoWIN);
    kinds->addStretch(1);
    grid->addWidget(pnlPassword, 0, 0, 1, 2);

    int row = 1;
    // Captures row by reference and advances it with each call, so the order of the calls is the
    // order on the page. The check lambda below continues the same count.
    const auto labelled = [&](const QString& caption, const QString& name, QWidget* box) {
        auto* label = new QLabel(caption, left);
        label->setObjectName(name);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
    };
    txtPassword1 = new TqvStrEdit(left);
    txtPassword1->setObjectName(u"txtPassword1"_s);
    txtPassword2 = new TqvStrEdit(left);
    txtPassword2->setObjectName(u"txtPassword2"_s);
    for (TqvStrEdit* box : {txtPassword1, txtPassword2})
        box->setEchoMode(QLineEdit::Password);
    labelled(u"パスワード"_s, u"lblPassword1"_s, txtPassword1);
    labelled(u"(確認入力)"_s, u"lblPassword2"_s, txtPassword2);
    // The frame's database box is the login's default database here.
    if (QWidget* label = pnlName->findChild<QLabel*>(u"lblDatabase"_s))
        label->hide();
    labelled(u"既定データベース"_s, u"lbldatabase"_s, cmbDatabase);
    cmbLanguage = new DropDownComboBox(left, [this] { cmbLanguageDropDown(); });
    cmbLanguage->setObjectName(u"cmbLanguage"_s);
    labelled(u"既定言語"_s, u"lblLanguage"_s, cmbLanguage);
    const auto check = [&](TqvCheckBox*& box, const QString& caption, const QString& name) {
        box = new TqvCheckBox(left);
        box->setText(caption);
        box->setObjectName(name);
        grid->addWidget(box, row++, 0, 1, 2);
    };
    check(chkLogin, u"ログインを拒否する"_s, u"chkLogin"_s);
    check(chkPassPolicy, u"パスワードポリシーを適用する"_s, u"chkPassPolicy"_s);
    check(chkPassPeriod, u"パスワードの期限を適用する"_s, u"chkPassPeriod"_s);
    check(chkLock, u"ログインのロックアウトを解除する"_s, u"chkLock"_s);
    // Expiration depends on the policy box, and unlocking is offered only where applyControls
    // shows it, so both start out of reach.
    chkPassPeriod->setEnabled(false);
    chkLock->setEnabled(false);
    chkLock->hide();
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    pnlRight = new QWidget(spl1);
    pnlRight->setObjectName(u"pnlRight"_s);
    auto* right = new QVBoxLayout(pnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    auto* title = new QLabel(u"ユーザー割当"_s, pnlRight);
    title->setObjectName(u"pnlUserTitle"_s);
    title->setFrameShape(QFrame::Panel);
    grdUser = new TqvStringGrid(pnlRight);
    grdUser->setObjectName(u"grdUser"_s);
    grdUser->setColCount(4);
    grdUser->setRowCount(2);
    grdUser->setFixedCols(0);
    grdUser->setFixedRows(1);
    grdUser->setHeader({u"データベース"_s, u"割当"_s, u"ユーザー"_s, u"既定のスキーマ"_s});
    const int widths[] = {200, 40, 130, 130};
    for (int c = 0; c < 4; ++c)
        grdUser->setColWidths(c, widths[c]);
    grdUser->verticalHeader()->setDefaultSectionSize(18);
    grdUser->setGridMode(geAccess);
    grdUser->SetEditStyles(kColMapped, geCheckBox);
    grdUser->SetEditStyles(kColSchema, gePickList);
    // Editing starts switched off for the whole grid; grdUserSelectCell turns it on for the cells
    // that may be typed into.
    grdUser->setOptions(grdUser->Options() & ~TqvGridOptions(goEditing));
    right->addWidget(title);
    right->addWidget(grdUser, 1);
    spl1->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spl1);
}

void TfrmLogin::connectControls()
{
    // Setting a control from code also emits textChanged and toggled. Without the m_filling test a
    // mere load would count as an edit by the user.
    const auto changed = [this] {
        if (!m_filling)
            OnChange();
    };
    for (TqvStrEdit* box : {txtPassword1, txtPassword2})
        connect(box, &QLineEdit::textChanged, this, changed);
    connect(cmbLanguage, &QComboBox::editTextChanged, this, changed);
    for (TqvCheckBox* box : {chkLogin, chkPassPeriod})
        connect(box, &QCheckBox::toggled, this, changed);
    // A user's click on the policy carries the expiration box along, on or off. While the window
    // fills itself only the enabled state follows, so a loaded login with policy on and expiration
    // off is not altered here.
    connect(chkPassPolicy, &QCheckBox::toggled, this, [this, changed] {
        chkPassPeriod->setEnabled(rdoSQL->isChecked() && chkPassPolicy->isChecked());
        if (!m_filling)
            chkPassPeriod->setChecked(chkPassPolicy->isChecked());
        changed();
    });
    // clicked, unlike toggled, is emitted for user actions and not by setChecked, so the handlers
    // of this box and of the radios need no m_filling test.
    connect(chkLock, &QCheckBox::clicked, this, [this] { chkLockClick(); });
    for (QRadioButton* radio : {rdoSQL, rdoWIN})
        connect(radio, &QRadioButton::clicked, this, [this] { rdoPassClick(); });
    connect(grdUser, &TqvStringGrid::OnSetEditText, this, &TfrmLogin::grdUserSetEditText);
    // The model index does not count the fixed cells, while the grid's own methods do. With one
    // fixed row and no fixed column, model row 0 is grid row 1. An invalid index gives column -1,
    // which grdUserSelectCell treats as not editable.
    connect(grdUser->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                grdUserSelectCell(current.column() + grdUser->FixedCols(), current.row() + grdUser->FixedRows());
            });
    // The connection must be direct: items is a reference the grid reads once the signal returns,
    // so the slot has to fill it before that. The list is read for the database of the row being
    // edited, not for the connection's current one.
    connect(
        grdUser, &TqvStringGrid::OnGetPickListitems, this,
        [this](int col, int row, QStringList& items) {
            if (col != kColSchema || !OwnerForm())
                return;
            const QString database = grdUser->Cells(kColDatabase, row);
            (void)TryRead([&] { OwnerForm()->GetUser(items, database, false); },
                          u"データベース %1 のスキーマの一覧を読み込めませんでした。"_s.arg(database));
        },
        Qt::DirectConnection);
    pnlRight->installEventFilter(this);
}

ServerKind TfrmLogin::server() const
{
    return FormServer(*this);
}

bool TfrmLogin::definePageActive() const
{
    return pageActive(PageRole::Define);
}

LoginContext TfrmLogin::context() const
{
    LoginContext c;
    c.server = server();
    if (TfrmObject* owner = OwnerForm()) {
        c.currentDatabase = owner->dmSQLServer()->DataBase();
        // On Azure the database list is left empty. Without an owner window both the list and the
        // current database are empty.
        if (!c.server.azure)
            owner->GetDatabase(c.databases);
    }
    return c;
}

// ---- the login and the controls ------------------------------------------------------------

LoginDef TfrmLogin::Definition() const
{
    // Starts from the loaded login, so whatever has no control in the window passes through
    // unchanged. Scripts, input checks and applyControls all work from this result.
    LoginDef def = m_loaded;
    def.name = PrincipalName();
    def.existing = !IsNew();
    // The two radios cannot tell apart all the kinds a login may have. A loaded kind other than
    // kLoginSql is therefore kept as it is, and only kLoginSql turns into kLoginWindows when the
    // Windows radio is chosen.
    if (rdoSQL->isChecked())
        def.kind = kLoginSql;
    else if (def.kind == kLoginSql)
        def.kind = kLoginWindows;
    def.password1 = txtPassword1->text();
    def.password2 = txtPassword2->text();
    def.password1Edited = txtPassword1->IsChanged();
    def.password2Edited = txtPassword2->IsChanged();
    def.defaultDatabase = TypedOrLoadedName(cmbDatabase->currentText(), m_loaded.defaultDatabase);
    def.language = TypedOrLoadedName(cmbLanguage->currentText(), m_loaded.language);
    def.denied = chkLogin->isChecked();
    def.checkPolicy = chkPassPolicy->isChecked();
    def.checkExpiration = chkPassPeriod->isChecked();
    // A tick in a hidden unlock box does not count.
    def.unlock = chkLock->isVisibleTo(this) && chkLock->isChecked();
    def.mappings.clear();
    // Row 0 is the header. The blank row showLogin leaves when there are no mappings has no
    // database name and is skipped, so it does not become a mapping.
    for (int r = 1; r < grdUser->RowCount(); ++r) {
        const QString database = grdUser->Cells(kColDatabase, r);
        if (database.isEmpty())
            continue;
        // The loaded mapping of the same database is the base for the typed user and schema. A
        // database that was not among the loaded mappings is measured against empty names.
        LoginMapping was;
        for (const LoginMapping& old : m_loaded.mappings) {
            if (old.database == database)
                was = old;
        }
        def.mappings.append(LoginMapping{database, grdUser->GetChecked(kColMapped, r),
                                         TypedOrLoadedName(grdUser->Cells(kColUser, r), was.user),
                                         TypedOrLoadedName(grdUser->Cells(kColSchema, r), was.schema)});
    }
    return def;
}

void TfrmLogin::showLogin(const LoginDef& def)
{
    // Holds to the end of the function, applyControls included, and is restored even when
    // something throws.
    const QScopedValueRollback filling(m_filling, true);
    // Must be set before applyControls runs, because that reads m_loaded both directly and through
    // Definition.
    m_loaded = def;
    rdoSQL->setChecked(def.sqlAuth());
    rdoWIN->setChecked(!def.sqlAuth());
    txtPassword1->setText(def.password1);
    txtPassword2->setText(def.password2);
    cmbDatabase->setEditText(def.defaultDatabase);
    cmbLanguage->setEditText(def.language);
    chkLogin->setChecked(def.denied);
    chkPassPolicy->setChecked(def.checkPolicy);
    chkPassPeriod->setChecked(def.checkExpiration);
    chkLock->setChecked(false);
    const bool v9 = server().version >= 9;
    grdUser->Clear();
    grdUser->setColCount(v9 ? 4 : 3);
    // One header row plus at least one data row, so the grid is never without a row below the
    // header: no mappings give 2 rows, three mappings give 4.
    grdUser->setRowCount(std::max<int>(int(def.mappings.size()), 1) + 1);
    grdUser->setOptions(grdUser->Options() & ~TqvGridOptions(goEditing));
    for (int i = 0; i < def.mappings.size(); ++i) {
        const LoginMapping& m = def.mappings[i];
        grdUser->setCells(kColDatabase, i + 1, m.database);
        grdUser->setCells(kColMapped, i + 1, m.mapped ? u"1"_s : QString());
        grdUser->setCells(kColUser, i + 1, m.user);
        if (v9)
            grdUser->setCells(kColSchema, i + 1, m.schema);
    }
    // Saved only after the fill, so that IsChanged in Definition reports what the user typed and
    // not what the load put there.
    for (TqvStrEdit* box : {txtPassword1, txtPassword2})
        box->Save();
    for (TqvCheckBox* box : {chkLogin, chkPassPolicy, chkPassPeriod, chkLock})
        box->Save();
    applyControls();
    fitUserColumns();
}

// Brings the controls into line with the current state: Definition reads them, loginControls
// decides from the kind, the server and whether the login is new, and the result is written back
// as enabled and visible flags. It runs after each fill and after a click on a radio.
void TfrmLogin::applyControls()
{
    const ServerKind srv = server();
    LoginDef def = Definition();
    if (!IsNew())
        def.kind = m_loaded.kind;   // the kind of an existing login is fixed
    const LoginControls c = loginControls(def, srv, IsNew());
    {
        // For an existing login this puts the radios back to the loaded kind, undoing a click on
        // the other one.
        const QScopedValueRollback filling(m_filling, true);
        rdoSQL->setChecked(def.sqlAuth());
        rdoWIN->setChecked(!def.sqlAuth());
    }
    rdoSQL->setEnabled(c.radiosEnabled);
    rdoWIN->setEnabled(c.radiosEnabled);
    txtPassword1->setEnabled(c.passwordsEnabled);
    txtPassword2->setEnabled(c.passwordsEnabled);
    chkPassPolicy->setVisible(c.policyVisible);
    chkPassPeriod->setVisible(c.policyVisible);
    chkPassPolicy->setEnabled(c.policyEnabled);
    chkPassPeriod->setEnabled(c.expirationEnabled);
    chkLogin->setVisible(c.denyVisible);
    chkLogin->setEnabled(c.denyEnabled);
    chkLock->setVisible(c.unlockVisible);
    chkLock->setEnabled(c.unlockVisible);
    for (QWidget* w : {static_cast<QWidget*>(cmbDatabase), static_cast<QWidget*>(cmbLanguage)})
        w->setVisible(c.databaseAndLanguageVisible);
    // The labels have no member pointers and are found by object name. The lookup is case
    // sensitive: lbldatabase is the label made in createDefinePage, while the frame's own
    // lblDatabase stays hidden.
    for (const QString& name : {u"lbldatabase"_s, u"lblLanguage"_s}) {
        if (QWidget* label = findChild<QLabel*>(name))
            label->setVisible(c.databaseAndLanguageVisible);
    }
    // ShowPage relies on this when it decides whether to fill the resource page.
    pagObject->setTabVisible(pagObject->indexOf(tabResource), c.resourcePage);
}

void TfrmLogin::rdoPassClick()
{
    applyControls();
    // The click changes nothing on an existing login, as applyControls has just put its kind back,
    // so only a new login counts as edited.
    if (IsNew())
        OnChange();
}

void TfrmLogin::chkLockClick()
{
    // Unlocking keeps the password: the fields are left as they are, and an unlock without a
    // new password is written as a policy switch, not as an empty password.
    OnChange();
}

void TfrmLogin::cmbLanguageDropDown()
{
    fillDropDownFrom(cmbLanguage, languageListSql());
}

void TfrmLogin::grdUserSelectCell(int col, int row)
{
    // goEditing applies to the whole grid, so it is switched each time the current cell moves.
    // User and schema can be typed only in a row whose mapping is ticked; the check of the column
    // comes first, so other columns do not ask for the tick.
    const bool editable = (col == kColUser || col == kColSchema) && grdUser->GetChecked(kColMapped, row);
    TqvGridOptions options = grdUser->Options();
    grdUser->setOptions(editable ? options | goEditing : options & ~TqvGridOptions(goEditing));
}

void TfrmLogin::grdUserSetEditText(int col, int row, const QString& value)
{
    if (m_filling)
        return;
    // Ticking proposes the login's own name as the user and dbo as the schema: for a login named
    // app the row becomes app and dbo. Unticking empties both, so no names remain on a row that is
    // not mapped. The column count is tested because a three-column grid has no schema cell.
    if (col == kColMapped) {
        const bool ticked = value == u"1"_s;
        grdUser->setCells(kColUser, row, ticked ? PrincipalName() : QString());
        if (grdUser->ColCount() > kColSchema)
            grdUser->setCells(kColSchema, row, ticked ? u"dbo"_s : QString());
    }
    OnChange();
}

bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches the resize; the event still goes on to the base class, so the panel handles it
    // as usual.
    if (watched == pnlRight && event->type() == QEvent::Resize)
        fitUserColumns();
    return TqvPrincipalForm::eventFilter(watched, event);
}

void TfrmLogin::fitUserColumns()
{
    // The viewport may have no width before the window is laid out; a later resize of the panel
    // calls this again.
    const int width = grdUser->viewport()->width();
    if (width <= 0)
        return;
    // With three columns, database and user share what is left: a width of 600 with 40 for the
    // tick leaves 540, so 270 each. With four, the database column keeps its width and user and
    // schema share the rest: 600 less 200, 40 and 20 gives 170 each. Subtracting the first half
    // from the rest keeps the odd pixel.
    if (grdUser->ColCount() == 3) {
        const int rest = width - grdUser->columnWidth(kColMapped) - 20;
        grdUser->setColWidths(kColDatabase, rest / 2);
        grdUser->setColWidths(kColUser, rest - rest / 2);
    } else {
        const int rest = width - grdUser->columnWidth(kColDatabase) - grdUser->columnWidth(kColMapped) - 20;
        grdUser->setColWidths(kColUser, rest / 2);
        grdUser->setColWidths(kColSchema, rest - rest / 2);
    }
}

// ---- load ----------------------------------------------------------------------------------

bool TfrmLogin::LoadDefinition()
{
    TfrmObject* owner = OwnerForm();
    const std::optional<LoginDef> def =
        loadLogin(owner->dmSQLServer()->Connection(), context(), PrincipalName());
    // When no login is found the controls and m_loaded stay as they were.
    if (!def)
        return false;
    showLogin(*def);
    return true;
}

QString TfrmLogin::LoadFailureText() const
{
    return u"%1 のプロパティを読み込めませんでした。"_s.arg(ObjectText());
}

void TfrmLogin::ShowPage(QWidget* activePage)
{
    if (IsNew()) {
        // A new login starts from the server's default language and its databases.
        LoginContext databases;
        // The context has to be read first, as newLogin takes it as input. Each read has its own
        // failure text, so the user learns which of the two went wrong.
        RunLoadRead([&] { databases = context(); }, u"データベースの一覧を読み込めませんでした。"_s);
        LoginDef fresh;
        RunLoadRead([&] { fresh = newLogin(OwnerForm()->dmSQLServer()->Connection(), databases); },
                    u"既定の言語を読み込めませんでした。"_s);
        // showLogin does not touch the name box, so the name already typed is copied into the
        // definition that becomes the base of the edits.
        fresh.name = txtName->text();
        showLogin(fresh);
    } else {
        applyControls();
    }
    // Has to follow the branches above: both end in applyControls, which decides whether the
    // resource tab is visible for this login.
    if (activePage == tabResource && pagObject->isTabVisible(pagObject->indexOf(tabResource)))
        fraResource->ShowResource();
}

// ---- scripts -------------------------------------------------------------------------------

QStringList TfrmLogin::CreateScript()
{
    const LoginScript s = loginCreateScript(Definition(), scriptEnv());
    // The password literals of the script are handed over before the script itself is returned, so
    // they are known by the time its text is used. AlterScript does the same.
    NoteSecrets(s.secrets);
    return s.items;
}

QStringList TfrmLogin::DropScript()
{
    return loginDropScript(Definition(), scriptEnv());
}

QStringList TfrmLogin::AlterScript()
{
    // Compares the controls with the last load, so m_loaded must still hold the state the server
    // had when it was read.
    const LoginScript s = loginAlterScript(Definition(), m_loaded, scriptEnv());
    NoteSecrets(s.secrets);
    return s.items;
}

// Lets the input pass by returning and stops it by throwing SilentAbort. A question answered with
// yes passes; a plain warning stops in every case.
void TfrmLogin::CheckInput()
{
    const std::optional<LoginProblem> problem = loginInputProblem(Definition(), definePageActive());
    if (!problem)
        return;
    QWidget* field = problem->field == LoginField::Name        ? static_cast<QWidget*>(txtName)
                     : problem->field == LoginField::Password1 ? static_cast<QWidget*>(txtPassword1)
                                                               : static_cast<QWidget*>(txtPassword2);
    if (problem->question) {
        if (MsgBox(problem->message, MB_ICONQUESTION | MB_YESNO) == IDYES)
            return;
    } else {
        MsgBox(problem->message, MB_ICONWARNING);
    }
    // The user has already seen the message, so the focus moves to the field concerned and the
    // exception carries no text of its own.
    field->setFocus();
    throw SilentAbort();
}

bool TfrmLogin::CheckSourceText()
{
    // The two-character line end comes first in the pattern; otherwise it would be split twice and
    // add an empty line after each real one.
    const QStringList lines = fraMemo->txtSQL->text().split(QRegularExpression(u"\r\n|\n|\r"_s));
    const qsizetype blank = sourcePasswordBlank(lines, server().version).size();
    // Asks once for each blank password found in the edited text, and the first answer other than
    // yes stops the execution. With none found there is no question.
    for (qsizetype i = 0; i < blank; ++i) {
        if (MsgBox(u"パスワード（PASSWORD句）が空白です。\nこのまま実行しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
            return false;
    }
    return true;
}

void TfrmLogin::DeleteObject(TfrmObject& owner)
{
    const LoginDef def = Definition();
    const ScriptEnv env = scriptEnv();
    // Both ways send the same statement, built from the controls as they stand; the version only
    // chooses how it is run.
    if (env.server.version >= 9) {
        owner.ExecuteSQL(loginDeleteStatement(def, env));
        return;
    }
    RunDeleteStatement(owner, loginDeleteStatement(def, env));
}

// ---- the リソース page's host ----------------------------------------------------------------

SecResourceSource TfrmLogin::ResourceSource() const
{
    // Without an owner window the user ID is passed as empty.
    return loginResourceSource(PrincipalName(), OwnerForm() ? OwnerForm()->g_UserID : QString());
}

QString TfrmLogin::ResourceHeadDatabase() const
{
    return u"master"_s;
}

void InstallLoginWindow()
{
    // The arguments are the login name and the open mode, in that order. A missing name reads as
    // empty, which opens a new login, and a missing mode reads as 0.
    RegisterObjectOpener({119, 120}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmLogin::Create(owner, a.value(0).toString(), TOpenMode(a.value(1).toInt()));
    });
    // The script writers are registered for 119 alone, although the window opens for 120 too.
    ScriptWriters().addKind(119, writeLoginScript);
    ResourceScriptWriters().add(119, writeLoginResourceScript);
}
