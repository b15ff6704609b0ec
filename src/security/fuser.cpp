// The user window: the login, default schema and owned-schema controls, the load into them,
// the scripts out of them and the リソース page's host.
#include "security/fuser.h"

#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/formenv.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "security/fuser_build.h"
#include "security/fuser_load.h"
#include "security/secscript_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmUser* TfrmUser::Create(TfrmObject& owner, const QString& Database, const QString& ObjectName, TOpenMode OpenMode)
{
    return OpenSecurity<TfrmUser>(owner, *SecurityKindOf(3), Database, {Database, QString(), ObjectName, QString()},
                                  OpenMode);
}

TfrmUser::TfrmUser(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind)
    : TqvPrincipalForm(owner, definition, kind)
{
    createDefinePage();
    cmbDatabase->setEnabled(!server().azure);
    connect(cmbDatabase, &QComboBox::activated, this, [this] { databaseChosen(); });
    connect(cmbDatabase, &TqvComboBox::OnExit, this, [this] { databaseChosen(); });
}

void TfrmUser::createDefinePage()
{
    auto* page = new QWidget(tabDefine);
    tabDefine->layout()->addWidget(page);
    spl1 = new QSplitter(Qt::Horizontal, page);
    spl1->setObjectName(u"spl1"_s);
    auto* left = new QWidget(spl1);
    auto* leftLayout = new QVBoxLayout(left);
    const auto row = [&](QWidget*& panel, TqvComboBox*& box, const QString& panelName, const QString& boxName,
                         const QString& caption, std::function<void()> dropDown) {
        panel = new QWidget(left);
        panel->setObjectName(panelName);
        auto* layout = new QHBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        box = new DropDownComboBox(panel, std::move(dropDown));
        box->setObjectName(boxName);
        box->setMaxVisibleItems(20);
        auto* label = new QLabel(caption, panel);
        label->setBuddy(box);
        layout->addWidget(label);
        layout->addWidget(box, 1);
        leftLayout->addWidget(panel);
        connect(box, &QComboBox::editTextChanged, this, [this] {
            if (!m_filling)
                OnChange();
        });
    };
    row(pnlLogin, cmbLogin, u"pnlLogin"_s, u"cmbLogin"_s, u"ログイン名"_s,
        [this] { fillDropDownFrom(cmbLogin, userLoginListSql(server())); });
    row(pnlDefSchema, cmbDefSchema, u"pnlDefSchema"_s, u"cmbDefSchema"_s, u"既定のスキーマ"_s, [this] {
        QStringList names;
        if (OwnerForm() && RunUserAction([&] { OwnerForm()->GetUser(names, cmbDatabase->currentText(), false); },
                                         u"一覧を取得できませんでした。"_s))
            refillDropDown(cmbDefSchema, names);
    });
    leftLayout->addStretch(1);

    pnlRight = new QWidget(spl1);
    pnlRight->setObjectName(u"pnlRight"_s);
    auto* right = new QVBoxLayout(pnlRight);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    auto* title = new QLabel(u"ユーザーに所有されているスキーマ"_s, pnlRight);
    title->setFrameShape(QFrame::Panel);
    grdSchema = new TqvStringGrid(pnlRight);
    grdSchema->setObjectName(u"grdSchema"_s);
    grdSchema->setColCount(3);
    grdSchema->setRowCount(2);
    grdSchema->setFixedCols(0);
    grdSchema->setFixedRows(1);
    grdSchema->setHeader({u"所有"_s, u"スキーマ名"_s, u"スキーマの所有者"_s});
    const int widths[] = {40, 160, 160};
    for (int c = 0; c < 3; ++c)
        grdSchema->setColWidths(c, widths[c]);
    grdSchema->verticalHeader()->setDefaultSectionSize(18);
    grdSchema->setGridMode(geAccess);
    grdSchema->SetEditStyles(0, geCheckBox);
    grdSchema->setOptions(grdSchema->Options() & ~TqvGridOptions(goEditing));
    right->addWidget(title);
    right->addWidget(grdSchema, 1);
    spl1->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spl1);
    connect(grdSchema, &TqvStringGrid::OnSetEditText, this, &TfrmUser::grdSchemaSetEditText);
    grdSchema->viewport()->installEventFilter(this);
}

ServerKind TfrmUser::server() const
{
    return FormServer(*this);
}

UserDef TfrmUser::Definition() const
{
    UserDef def = m_loaded;
    def.database = PanelName(cmbDatabase->currentText());
    def.name = PrincipalName();
    def.existing = !IsNew();
    def.login = TypedOrLoadedName(cmbLogin->currentText(), m_loaded.login);
    def.defaultSchema = TypedOrLoadedName(cmbDefSchema->currentText(), m_loaded.defaultSchema);
    for (int i = 0; i < def.schemas.size(); ++i)
        def.schemas[i].owned = grdSchema->GetChecked(0, i + 1);
    return def;
}

void TfrmUser::showUser(const UserDef& def)
{
    const QScopedValueRollback filling(m_filling, true);
    m_loaded = def;
    cmbLogin->setEditText(def.login);
    cmbDefSchema->setEditText(def.defaultSchema);
    grdSchema->Clear();
    grdSchema->setRowCount(std::max<int>(int(def.schemas.size()), 1) + 1);
    for (int i = 0; i < def.schemas.size(); ++i) {
        grdSchema->setCells(0, i + 1, def.schemas[i].owned ? u"1"_s : QString());
        grdSchema->setCells(1, i + 1, def.schemas[i].name);
        grdSchema->setCells(2, i + 1, def.schemas[i].owner);
    }
    const bool v9 = server().version >= 9;
    pnlLogin->setEnabled(def.loginEditable());
    pnlDefSchema->setEnabled(def.defaultSchemaEditable());
    pnlDefSchema->setVisible(v9);
    pnlRight->setVisible(v9);
    fitColumns();
}

void TfrmUser::grdSchemaSetEditText(int col, int row, const QString& value)
{
    if (m_filling || col != 0)
        return;
    const int i = row - 1;
    // dbo keeps the schemas dbo owns: an untick of one comes back.
    if (!IsNew() && m_loaded.name == u"dbo"_s && i >= 0 && i < m_loaded.schemas.size()
        && m_loaded.schemas[i].owner == u"dbo"_s && m_loaded.schemas[i].owned && value != u"1"_s) {
        const QScopedValueRollback filling(m_filling, true);
        grdSchema->setCells(0, row, u"1"_s);
        return;
    }
    OnChange();
}

bool TfrmUser::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == grdSchema->viewport())
        fitColumns();
    return TqvPrincipalForm::eventFilter(watched, event);
}

void TfrmUser::fitColumns()
{
    const int rest = grdSchema->viewport()->width() - grdSchema->columnWidth(0) - 20;
    if (rest <= 0)
        return;
    grdSchema->setColWidths(1, rest / 2);
    grdSchema->setColWidths(2, rest - rest / 2);
}

void TfrmUser::databaseChosen()
{
    if (!IsNew() || m_filling || PanelName(cmbDatabase->currentText()) == m_loaded.database)
        return;
    runAction([this] { pagObjectChange(); });
}

// ---- load ----------------------------------------------------------------------------------

bool TfrmUser::LoadDefinition()
{
    const std::optional<UserDef> def = loadUser(OwnerForm()->dmSQLServer()->Connection(), server(),
                                                PanelName(cmbDatabase->currentText()), PrincipalName());
    if (!def)
        return false;
    showUser(*def);
    return true;
}

void TfrmUser::ShowPage(QWidget* activePage)
{
    if (IsNew()) {
        UserDef fresh;
        fresh.database = PanelName(cmbDatabase->currentText());
        showUser(fresh);
    }
    // The permissions page: an existing user from version 9, Azure included.
    pagObject->setTabVisible(pagObject->indexOf(tabResource), !IsNew() && server().version >= 9);
    if (activePage == tabResource && ResourcePageShown())
        fraResource->ShowResource();
}

// ---- scripts -------------------------------------------------------------------------------

QStringList TfrmUser::CreateScript()
{
    return userCreateScript(Definition(), scriptEnv());
}

QStringList TfrmUser::DropScript()
{
    return userDropScript(Definition(), scriptEnv());
}

QStringList TfrmUser::AlterScript()
{
    return userAlterScript(Definition(), m_loaded, scriptEnv());
}

void TfrmUser::CheckInput()
{
    const std::optional<UserProblem> problem = userInputProblem(Definition());
    if (!problem)
        return;
    MsgBox(problem->message, MB_ICONWARNING);
    switch (problem->field) {
    case UserField::Database:
        cmbDatabase->setFocus();
        break;
    case UserField::Name:
        txtName->setFocus();
        break;
    case UserField::Login:
        cmbLogin->setFocus();
        break;
    }
    throw SilentAbort();
}

void TfrmUser::DeleteObject(TfrmObject& owner)
{
    RunDeleteStatement(owner, userDeleteStatement(Definition(), scriptEnv()));
}

// ---- the リソース page's host ----------------------------------------------------------------

SecResourceSource TfrmUser::ResourceSource() const
{
    return userResourceSource(PanelName(cmbDatabase->currentText()), PrincipalName(),
                              OwnerForm() ? OwnerForm()->g_UserID : QString());
}

QString TfrmUser::ResourceHeadDatabase() const
{
    return PanelName(cmbDatabase->currentText());
}

void InstallUserWindow()
{
    RegisterObjectOpener({2, 3}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmUser::Create(owner, a.value(0).toString(), a.value(1).toString(), TOpenMode(a.value(2).toInt()));
    });
    ScriptWriters().addKind(3, writeUserScript);
    ResourceScriptWriters().add(3, writeUserResourceScript);
}
