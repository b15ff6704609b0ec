// The role window: the members and owned-schema grids, the load into them, the scripts out
// of them and the リソース page's host.
#include "security/frole.h"

#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/formenv.h"
#include "objects/common/qvpagectl.h"
#include "security/frole_build.h"
#include "security/frole_load.h"
#include "security/fschema_load.h"
#include "security/secscript_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A grid of one header row whose rows the window fills.
TqvStringGrid* newRoleGrid(QWidget* parent, const QString& name, const QStringList& header, const QList<int>& widths)
{
    auto* grid = new TqvStringGrid(parent);
    grid->setObjectName(name);
    grid->setColCount(int(header.size()));
    // The smallest grid is the header row plus one empty data row; showRole keeps the same
    // minimum.
    grid->setRowCount(2);
    grid->setFixedCols(0);
    grid->setFixedRows(1);
    grid->setHeader(header);
    for (int c = 0; c < widths.size(); ++c)
        grid->setColWidths(c, widths[c]);
    grid->verticalHeader()->setDefaultSectionSize(18);
    // Clearing only goEditing stops typing in the text cells and leaves the grid's other options
    // as they were.
    grid->setOptions(grid->Options() & ~TqvGridOptions(goEditing));
    return grid;
}

// Puts content under a caption in a panel of its own. The grids are created as children of the
// splitter; the setParent below moves them into the panel, so the panel is the splitter's pane and
// owns the grid.
QWidget* titled(QWidget* parent, const QString& title, QWidget* content)
{
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = new QLabel(title, panel);
    label->setFrameShape(QFrame::Panel);
    layout->addWidget(label);
    content->setParent(panel);
    layout->addWidget(content, 1);
    return panel;
}

} // namespace

TfrmRole* TfrmRole::Create(TfrmObject& owner, const QString& DatabaseName, const QString& Schema,
                           const QString& ObjectName, TOpenMode OpenMode)
{
    const RoleMode mode = RoleModeForWindow(DatabaseName, ObjectName, ObjectName.isEmpty());
    // Server roles are keyed by an empty database, the same answer KeyDatabase gives, while the
    // identity passed below keeps DatabaseName as it came.
    const QString keyDatabase = mode == RoleMode::Server ? QString() : DatabaseName;
    return OpenSecurity<TfrmRole>(owner, *SecurityKindOf(68), keyDatabase,
                                  {DatabaseName, Schema, ObjectName, QString()}, OpenMode, mode);
}

// m_mode is set before the body runs, because createDefinePage chooses the member grid's columns
// by it.
TfrmRole::TfrmRole(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind, RoleMode mode)
    : TqvPrincipalForm(owner, definition, kind), m_mode(mode)
{
    if (mode == RoleMode::Server)
        SetHelpContext(this, kServerRoleHelpContext);
    // The role's owner is the frame's owner box.
    cmbSchema->show();
    if (QWidget* label = pnlName->findChild<QLabel*>(u"lblSchema"_s))
        label->show();
    createDefinePage();
    const bool serverRole = mode == RoleMode::Server;
    // A server role belongs to no database, and an Azure SQL connection cannot move to another one
    // with USE, so in both cases there is nothing to choose.
    cmbDatabase->setEnabled(!serverRole && !server().azure);
    cmbSchema->setEnabled(!serverRole);
    // A pick from the list arrives by activated, a typed name when the box is left. Both may fire
    // for one choice; once showRole has stored the new database in m_loaded, databaseChosen
    // ignores the second.
    connect(cmbDatabase, &QComboBox::activated, this, [this] { databaseChosen(); });
    connect(cmbDatabase, &TqvComboBox::OnExit, this, [this] { databaseChosen(); });
}

void TfrmRole::createDefinePage()
{
    const bool serverRole = m_mode == RoleMode::Server;
    auto* page = new QWidget(tabDefine);
    tabDefine->layout()->addWidget(page);
    spl1 = new QSplitter(Qt::Horizontal, page);
    spl1->setObjectName(u"spl1"_s);
    // The mode fixes the column layout: logins have no type column, so their tick is column 1,
    // while a database role's candidates have the type in column 1 and the tick in column 2.
    // Definition, showRole and fitColumns count on these positions.
    grdMember = serverRole ? newRoleGrid(spl1, u"grdMember"_s, {u"ログイン名"_s, u"有効/無効"_s}, {170, 80})
                           : newRoleGrid(spl1, u"grdMember"_s, {u"ユーザー名"_s, u"タイプ"_s, u"有効/無効"_s},
                                         {170, 129, 80});
    grdMember->setGridMode(geNormal);
    grdMember->SetEditStyles(serverRole ? 1 : 2, geCheckBox);
    spl1->addWidget(titled(spl1, u"ロールメンバー "_s, grdMember));
    grdSchema = newRoleGrid(spl1, u"grdSchema"_s, {u" "_s, u"スキーマ名"_s, u"スキーマの所有者"_s}, {40, 160, 160});
    grdSchema->setGridMode(geAccess);
    grdSchema->SetEditStyles(0, geCheckBox);
    pnlObjBack = titled(spl1, u"ロールに所有されているスキーマ"_s, grdSchema);
    pnlObjBack->setObjectName(u"pnlObjBack"_s);
    spl1->addWidget(pnlObjBack);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spl1);
    for (TqvStringGrid* grid : {grdMember, grdSchema}) {
        // showRole writes cells too, and m_filling keeps those writes from marking the role as
        // changed.
        connect(grid, &TqvStringGrid::OnSetEditText, this, [this] {
            if (!m_filling)
                OnChange();
        });
        // The viewport is watched rather than the grid, because its width is what fitColumns
        // shares out and it also changes when a vertical scroll bar comes or goes.
        grid->viewport()->installEventFilter(this);
    }
}

ServerKind TfrmRole::server() const
{
    return FormServer(*this);
}

QString TfrmRole::KeyDatabase() const
{
    return m_mode == RoleMode::Server ? QString() : Identity().database;
}

// Built from what the controls hold now, edits not yet saved included.
DefinitionIdentity TfrmRole::PreviewIdentity() const
{
    return DefinitionIdentity{PanelName(cmbDatabase->currentText()), cmbSchema->currentText(), PrincipalName(),
                              QString()};
}

bool TfrmRole::PageHiddenWhileNew(PageRole role) const
{
    // A new role is user-defined: its CREATE is there to see from the start.
    return role != PageRole::Source && TqvPrincipalForm::PageHiddenWhileNew(role);
}

// Server and fixed roles answer false without asking the base, so only a user-defined role can be
// in the create state.
bool TfrmRole::IsCreate() const
{
    return m_mode == RoleMode::User && TqvPrincipalForm::IsCreate();
}

// Starts from the loaded role and lays the controls over it. Candidate names, types and
// schemasShown therefore come from the last load; the mode, database, owner, name and ticks are
// current.
RoleDef TfrmRole::Definition() const
{
    RoleDef def = m_loaded;
    def.mode = m_mode;
    def.database = m_mode == RoleMode::Server ? QString() : PanelName(cmbDatabase->currentText());
    def.owner = PanelName(cmbSchema->currentText());
    def.name = PrincipalName();
    const int check = m_mode == RoleMode::Server ? 1 : 2;
    // Row 0 is the header, so item i sits in row i + 1: the third member, i = 2, is read from row
    // 3. Names are taken from m_loaded and not from the cells, so the rows must stay in the order
    // showRole wrote them, or ticks would go to other members.
    for (int i = 0; i < def.members.size(); ++i)
        def.members[i].member = grdMember->GetChecked(check, i + 1);
    for (int i = 0; i < def.schemas.size(); ++i)
        def.schemas[i].owned = grdSchema->GetChecked(0, i + 1);
    return def;
}

// Replaces the baseline and both grids together; Definition pairs them by position, so neither may
// be changed alone. The name, owner and database controls are left as they are.
void TfrmRole::showRole(const RoleDef& def)
{
    // The rollback restores the old value on every way out, an exception included, so change
    // tracking cannot stay switched off.
    const QScopedValueRollback filling(m_filling, true);
    // AlterScript later compares the ticks with this copy.
    m_loaded = def;
    const bool serverRole = m_mode == RoleMode::Server;
    grdMember->Clear();
    // With no candidates this gives 2 rows, with five it gives 6. The spare empty row is never
    // read back, because Definition loops over the members and not over the rows.
    grdMember->setRowCount(std::max<int>(int(def.members.size()), 1) + 1);
    for (int i = 0; i < def.members.size(); ++i) {
        const RoleMember& m = def.members[i];
        grdMember->setCells(0, i + 1, m.name);
        if (serverRole) {
            grdMember->setCells(1, i + 1, m.member ? u"1"_s : QString());
        } else {
            grdMember->setCells(1, i + 1, m.type);
            grdMember->setCells(2, i + 1, m.member ? u"1"_s : QString());
        }
    }
    grdSchema->Clear();
    grdSchema->setRowCount(std::max<int>(int(def.schemas.size()), 1) + 1);
    for (int i = 0; i < def.schemas.size(); ++i) {
        grdSchema->setCells(0, i + 1, def.schemas[i].owned ? u"1"_s : QString());
        grdSchema->setCells(1, i + 1, def.schemas[i].name);
        grdSchema->setCells(2, i + 1, def.schemas[i].owner);
    }
    // The pane is hidden when the load read no schemas, that is for server roles and before
    // version 9.
    pnlObjBack->setVisible(def.schemasShown);
    fitColumns();
}

// Refits the columns and still hands the event on to the base, so the grid handles its own resize
// as usual.
bool TfrmRole::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == grdMember->viewport() || watched == grdSchema->viewport()))
        fitColumns();
    return TqvPrincipalForm::eventFilter(watched, event);
}

void TfrmRole::fitColumns()
{
    // The flexible columns share what the fixed ones leave, less 20.
    const auto share = [](TqvStringGrid* grid, int first, int second, int fixedWidth) {
        // The second column takes the remainder, so an odd width loses no pixel: a viewport of 421
        // with a fixed 80 leaves 321, split into 160 and 161. When nothing is left the old widths
        // stay.
        const int rest = grid->viewport()->width() - fixedWidth - 20;
        if (rest <= 0)
            return;
        grid->setColWidths(first, rest / 2);
        grid->setColWidths(second, rest - rest / 2);
    };
    if (m_mode == RoleMode::Server) {
        // A server role's grid has one flexible column, the login name, which takes all the tick
        // column leaves.
        const int rest = grdMember->viewport()->width() - grdMember->columnWidth(1) - 20;
        if (rest > 0)
            grdMember->setColWidths(0, rest);
    } else {
        share(grdMember, 0, 1, grdMember->columnWidth(2));
    }
    share(grdSchema, 1, 2, grdSchema->columnWidth(0));
}

// Comparing with m_loaded.database makes leaving the box unchanged, or picking the same database
// again, cost no reload; a reload would refill the grids and drop the ticks made so far.
void TfrmRole::databaseChosen()
{
    // Only a new role's database can change; its members and schemas are that database's.
    if (!IsNew() || m_filling || PanelName(cmbDatabase->currentText()) == m_loaded.database)
        return;
    runAction([this] { pagObjectChange(); });
}

// The owners offered come from the database now in the combo box, so for a new role the list
// follows that choice.
void TfrmRole::cmbSchemaDropDown()
{
    fillDropDownFrom(cmbSchema, schemaUserListSql(PanelName(cmbDatabase->currentText())));
}

void TfrmRole::UpdateActions()
{
    // The base sets the actions first, and the next line then has the last word on actDelete: a
    // new role has nothing to drop yet, and server and fixed roles are not offered for deletion.
    TqvPrincipalForm::UpdateActions();
    actDelete->setEnabled(!IsNew() && m_mode == RoleMode::User);
}

// ---- load ----------------------------------------------------------------------------------

bool TfrmRole::LoadDefinition()
{
    // The controls say which role to read, so they must hold its database, owner and name before
    // this runs.
    const RoleDef named = Definition();
    const std::optional<RoleDef> def = loadRole(OwnerForm()->dmSQLServer()->Connection(), server(), m_mode,
                                                named.database, named.owner, named.name, true);
    // Only a user-defined role can come back empty. The grids and m_loaded are then left
    // untouched.
    if (!def)
        return false;
    showRole(*def);
    return true;
}

void TfrmRole::ShowPage(QWidget* activePage)
{
    if (IsNew()) {
        // A new role is loaded without a name and without the existence test, just to get the
        // candidates and schemas of the chosen database. The name typed so far stays in its
        // control.
        const RoleDef named = Definition();
        const std::optional<RoleDef> def = loadRole(OwnerForm()->dmSQLServer()->Connection(), server(), m_mode,
                                                    named.database, named.owner, QString(), false);
        // No test for nullopt is needed: loadRole returns it only when asked for an existing role.
        showRole(*def);
    }
    // The ソース page holds the CREATE script on every page; a fixed or server role shows it
    // only when there is something to create.
    const QStringList create = CreateScript();
    // The text is replaced only while another page is in front, so what the user is editing on the
    // source page is not overwritten.
    if (SourceMode == smShow && !pageActive(PageRole::Source)) {
        fraMemo->txtSQL->setText(ScriptText(create));
        // Without this an undo on the source page would bring back the script of an earlier state.
        fraMemo->txtSQL->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    }
    const bool sourceShown = m_mode == RoleMode::User || !IsBlankScript(create);
    pagObject->setTabVisible(pagObject->indexOf(tabSource), sourceShown);
    // The permissions page: an existing user-defined role from version 9.
    pagObject->setTabVisible(pagObject->indexOf(tabResource),
                             !IsNew() && m_mode == RoleMode::User && server().version >= 9);
    if (activePage == tabResource && ResourcePageShown())
        fraResource->ShowResource();
}

// ---- scripts -------------------------------------------------------------------------------

QStringList TfrmRole::CreateScript()
{
    return roleCreateScript(Definition(), scriptEnv());
}

QStringList TfrmRole::DropScript()
{
    return roleDropScript(Definition(), scriptEnv());
}

QStringList TfrmRole::AlterScript()
{
    // m_loaded is the state last shown by showRole, so a tick set and taken back again yields no
    // statement.
    return roleAlterScript(Definition(), m_loaded, scriptEnv());
}

void TfrmRole::CheckInput()
{
    const std::optional<RoleProblem> problem = roleInputProblem(Definition(), IsNew());
    if (!problem)
        return;
    MsgBox(problem->message, MB_ICONWARNING);
    switch (problem->field) {
    case RoleField::Database:
        cmbDatabase->setFocus();
        break;
    case RoleField::Owner:
        cmbSchema->setFocus();
        break;
    case RoleField::Name:
        txtName->setFocus();
        break;
    }
    // The user has already seen the message, so the abort stops the running action without a
    // second one.
    throw SilentAbort();
}

void TfrmRole::DeleteObject(TfrmObject& owner)
{
    RunDeleteStatement(owner, roleDeleteStatement(Definition(), scriptEnv()));
}

// ---- the リソース page's host ----------------------------------------------------------------

SecResourceSource TfrmRole::ResourceSource() const
{
    // The connection's login goes in as the default grantor for schema permissions; it is empty
    // when the window has no owner form.
    return roleResourceSource(PanelName(cmbDatabase->currentText()), PrincipalName(),
                              OwnerForm() ? OwnerForm()->g_UserID : QString());
}

QString TfrmRole::ResourceHeadDatabase() const
{
    return PanelName(cmbDatabase->currentText());
}

void InstallRoleWindow()
{
    // The arguments are positional: database, schema, object name and open mode. A missing one
    // reads as an empty string, or as open mode 0.
    RegisterObjectOpener({68}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmRole::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                TOpenMode(a.value(3).toInt()));
    });
    // The writers are registered under the same type number as the window but work without one,
    // loading the role themselves.
    ScriptWriters().add(68, writeRoleScript);
    ResourceScriptWriters().add(68, writeRoleResourceScript);
}
