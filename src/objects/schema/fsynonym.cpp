// The synonym window: the base object's boxes and their lists, the load into them, the
// scripts out of them and the opening of the base object.
#include "objects/schema/fsynonym.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rgrant.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/common/formenv.h"
#include "objects/schema/fsynonym_build.h"
#include "objects/schema/fsynonym_load.h"
#include "objects/schema/regrant_load.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These names fill the type box and are also the kinds LoadDefinition passes on when it asks for
// the base object's type.
const QStringList kTypeNames{u"TABLE"_s, u"VIEW"_s, u"PROCEDURE"_s, u"FUNCTION"_s};

// Database names are matched without regard to case or surrounding blanks.
bool listed(const QStringList& names, const QString& name)
{
    return names.contains(name.trimmed(), Qt::CaseInsensitive);
}

} // namespace

TfrmSynonym* TfrmSynonym::Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                                 const QString& ObjectName, TOpenMode OpenMode, const QString& TableDatabase,
                                 const QString& TableSchema, const QString& TableName, const QString& ObjectType)
{
    // The base object is packed before Open because the constructor already shows it in the boxes.
    // For an existing synonym LoadDefinition overwrites the boxes later, keeping only the type as
    // a fallback.
    SynonymDef base;
    base.baseDatabase = TableDatabase;
    base.baseOwner = TableSchema;
    base.baseName = TableName;
    base.baseType = ObjectType;
    TfrmSynonym* w = Open<TfrmSynonym>(owner, *DefinitionKindOf(60), {Database, Schema, ObjectName, QString()},
                                       OpenMode, base);
    // A synonym of a chosen object can be created at once.
    if (!TableName.isEmpty())
        w->SetModified(true);
    // This runs after Open because it copies the text of the synonym's database box.
    w->lockDatabaseOnAzure();
    w->UpdateActions();
    w->updateSynonymActions();
    return w;
}

TfrmSynonym::TfrmSynonym(TfrmObject& owner, const DefinitionKind& kind, const SynonymDef& base)
    : TqvDefinitionForm(owner, kind)
{
    createControls(base);
    addSourcePage();
    fraGrant = new TfraGrant(*this);
    fraGrant->setObjectName(u"fraGrant"_s);
    tabGrant = addPage(PageRole::Grant, fraGrant);
    // The signals are connected last, so filling the boxes during construction does not count as a
    // user's change.
    connectControls();
}

void TfrmSynonym::createControls(const SynonymDef& base)
{
    auto* page = new QWidget(tabDefine);
    tabDefine->layout()->addWidget(page);
    auto* outer = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    const auto box = [&](TqvComboBox*& target, const QString& caption, const QString& name, int row) {
        // The callback refers to the member pointer itself, not to a copy, so it finds the
        // finished box when the list is opened later.
        target = new DropDownComboBox(page, [this, &target] { fillDropDown(target); });
        target->setObjectName(name);
        grid->addWidget(new QLabel(caption, page), row, 0);
        grid->addWidget(target, row, 1);
    };
    box(cmbDatabaseList, u"データベース"_s, u"cmbDatabaseList"_s, 0);
    box(cmbTableOwner, u"所有者"_s, u"cmbTableOwner"_s, 1);
    box(cmbType, u"タイプ"_s, u"cmbType"_s, 2);
    box(cmbTableName, u"オブジェクト"_s, u"cmbTableName"_s, 3);
    grid->setColumnStretch(1, 1);
    cmbType->addItems(kTypeNames);
    // Adding items to an empty combo box selects the first one. Showing the base afterwards
    // replaces that "TABLE" with the type asked for, which may be empty.
    showBase(base);

    actOpen = new QAction(u"参照(&O)"_s, this);
    actOpen->setObjectName(u"actOpen"_s);
    actOpen->setIcon(mainForm().imgButton().icon(60));
    actOpen->setToolTip(u"シノニムの実態を表示します。"_s);
    actOpen->setStatusTip(actOpen->toolTip());
    tolCmd->addAction(actOpen);
    // The menu is rebuilt from nothing so that the open command stands between compile and delete.
    mnuTool->clear();
    mnuTool->addAction(actCompile);
    mnuTool->addAction(actOpen);
    mnuTool->addAction(actDelete);
}

void TfrmSynonym::connectControls()
{
    for (TqvComboBox* box : {cmbDatabaseList, cmbTableOwner, cmbTableName}) {
        // Text set by the window itself must not mark the synonym as modified, but the state of
        // the open command is refreshed in both cases.
        connect(box, &QComboBox::editTextChanged, this, [this] {
            if (!m_filling)
                OnChange();
            updateSynonymActions();
        });
    }
    connect(cmbType, &QComboBox::editTextChanged, this, [this] { cmbTypeChange(); });
    connect(actOpen, &QAction::triggered, this, [this] { runAction([this] { actOpenExecute(); }); });
    // The modified and new states can also change without any of these boxes sending a signal, for
    // example through SetModified. Checking four times a second keeps the open command in line
    // with them.
    auto* idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TfrmSynonym::updateSynonymActions);
    idle->start();
}

SynonymDef TfrmSynonym::Definition() const
{
    SynonymDef def;
    // Names may be typed with or without brackets; the definition holds them bare, and the script
    // builders add the brackets again.
    def.database = UnbracketName(cmbDatabase->currentText().trimmed());
    def.schema = UnbracketName(cmbSchema->currentText().trimmed());
    def.name = UnbracketName(txtName->text().trimmed());
    // The server part has no box, so it comes from the last load. Without it, recreating a synonym
    // of a linked server's object would point it at a local one.
    def.baseServer = m_baseServer;
    def.baseDatabase = UnbracketName(cmbDatabaseList->currentText().trimmed());
    def.baseOwner = UnbracketName(cmbTableOwner->currentText().trimmed());
    def.baseType = cmbType->currentText().trimmed();
    def.baseName = UnbracketName(cmbTableName->currentText().trimmed());
    return def;
}

void TfrmSynonym::lockDatabaseOnAzure()
{
    if (!FormServer(*this).azure)
        return;
    // Azure SQL Database reaches no other database: the base object lives beside the synonym.
    cmbDatabase->setEnabled(false);
    cmbDatabaseList->setEnabled(false);
    // Copying the database name is not a user's edit, so the guard keeps it from marking the
    // window as modified.
    const QScopedValueRollback filling(m_filling, true);
    cmbDatabaseList->setEditText(cmbDatabase->currentText());
}

void TfrmSynonym::updateSynonymActions()
{
    actOpen->setEnabled(!IsNew() && !Modified());
}

// ---- boxes ---------------------------------------------------------------------------------

void TfrmSynonym::showBase(const SynonymDef& def)
{
    // The guard puts back the earlier value of m_filling on leaving, also by an exception. Setting
    // the type box would otherwise run cmbTypeChange and report a change.
    const QScopedValueRollback filling(m_filling, true);
    m_baseServer = def.baseServer;
    cmbDatabaseList->setEditText(def.baseDatabase);
    cmbTableOwner->setEditText(def.baseOwner);
    cmbType->setEditText(def.baseType);
    cmbTableName->setEditText(def.baseName);
}

void TfrmSynonym::cmbTypeChange()
{
    // Loading and refilling also change the type text; only a change by the user may clear the
    // object name.
    if (m_filling)
        return;
    // Another kind names other objects.
    {
        // Clearing the name box sends its own change signals. They are muted here so that OnChange
        // is called once, below.
        const QScopedValueRollback filling(m_filling, true);
        cmbTableName->clear();
        cmbTableName->setEditText(QString());
    }
    OnChange();
    updateSynonymActions();
}

void TfrmSynonym::fillDropDown(TqvComboBox* box)
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    QStringList names;
    // The type box has a fixed list and leaves here without a server call.
    if (box != cmbDatabaseList && box != cmbTableOwner && box != cmbTableName)
        return;
    // A list the server refuses stays as it was, and the user hears why.
    const bool read = RunUserAction(
        [&] {
            // Each list depends on the boxes above it: owners on the database, objects on
            // database, owner and type. They are read at the moment the list opens, so an earlier
            // choice needs no refresh of the later lists.
            if (box == cmbDatabaseList)
                owner->GetDatabase(names);
            else if (box == cmbTableOwner)
                owner->GetUser(names, cmbDatabaseList->currentText(), false);
            else
                owner->GetObject(names, cmbDatabaseList->currentText(), cmbTableOwner->currentText(),
                                 cmbType->currentText());
        },
        u"一覧を取得できませんでした。"_s);
    if (!read)
        return;
    names.sort(Qt::CaseInsensitive);
    refillDropDown(box, names);
}

// ---- load ----------------------------------------------------------------------------------

void TfrmSynonym::SetQuerySQL()
{
    refillDropDown(cmbType, kTypeNames);
}

QWidget* TfrmSynonym::FirstPage(TOpenMode mode) const
{
    // Every mode other than omSource starts on the definition page.
    return mode == omSource ? tabSource : tabDefine;
}

bool TfrmSynonym::LoadDefinition()
{
    // The names to load are those the controls show now.
    const SynonymDef named = Definition();
    Connection& db = OwnerForm()->dmSQLServer()->Connection();
    std::optional<SynonymDef> def = loadSynonym(db, named.database, named.schema, named.name);
    if (!def)
        return false;
    // The type shown is the starting value, kept unless the read further down finds a better one.
    def->baseType = named.baseType;
    QStringList databases;
    // If this leaves the list of databases empty, the test below fails and the type shown stays.
    LoadOptionalPart([&] {
        OwnerForm()->GetDatabase(databases);
        refillDropDown(cmbDatabase, databases);
    });
    // The type is read where the base object lives; a database the login cannot open, or
    // another server's, keeps the type shown.
    if (def->baseServer.isEmpty() && listed(databases, def->baseDatabase)) {
        LoadOptionalPart([&] {
            const QString type = loadSynonymBaseType(db, FormServer(*this), *def, kTypeNames);
            if (!type.isEmpty())
                def->baseType = type;
        });
    }
    // Shown only after every read is done, so a synonym that is not found leaves the boxes and
    // m_baseServer untouched.
    showBase(*def);
    return true;
}

void TfrmSynonym::ShowPage(QWidget* activePage)
{
    if (!IsNew() && activePage == tabGrant) {
        const DefinitionIdentity id = Identity();
        fraGrant->ShowData(id.database, id.schema, id.name);
    }
}

// ---- scripts and compile -------------------------------------------------------------------

QStringList TfrmSynonym::CreateScript()
{
    return synonymCreateScript(Definition(), FormScriptEnv(*this));
}

QStringList TfrmSynonym::DropScript()
{
    return synonymDropScript(Definition(), FormScriptEnv(*this));
}

QString TfrmSynonym::DropStatement()
{
    return synonymDeleteStatement(Definition(), FormScriptEnv(*this));
}

QStringList TfrmSynonym::GrantScript()
{
    QStringList script;
    fraGrant->GetSource(script);
    return script;
}

void TfrmSynonym::CheckInput()
{
    // The object name is required only on the definition page; the source page compiles its own
    // text.
    const std::optional<SynonymProblem> problem = synonymInputProblem(Definition(), pageActive(PageRole::Define));
    if (!problem)
        return;
    MsgBox(problem->message, MB_ICONWARNING);
    switch (problem->field) {
    case SynonymField::BaseName:
        cmbTableName->setFocus();
        break;
    case SynonymField::BaseDatabase:
        cmbDatabaseList->setFocus();
        break;
    case SynonymField::BaseOwner:
        cmbTableOwner->setFocus();
        break;
    }
    // The user has already been told and the focus set, so the exception stops the compile at this
    // point.
    throw SilentAbort();
}

DefinitionScript TfrmSynonym::CompileScript()
{
    // On the permissions page a compile applies the permissions alone and leaves the synonym in
    // place.
    if (pageActive(PageRole::Grant))
        return DefinitionScript{GrantScript(), false};
    // On the source page the edited text is sent as one item, whatever the boxes say.
    const QStringList create =
        pageActive(PageRole::Source) ? QStringList{fraMemo->txtSQL->text()} : CreateScript();
    if (IsNew())
        return DefinitionScript{create, false};
    // The synonym is dropped and created again: its permissions go with it unless restored.
    const SynonymDef def = Definition();
    // The permissions are read while the old synonym still exists; after the drop there would be
    // none to find.
    const QStringList grants =
        CapturedGrantItems(OwnerForm()->dmSQLServer()->Connection(), FormScriptEnv(*this), def.database, def.schema, def.name);
    return RecreateWithGrants(DropScript(), create, grants);
}

// ---- base object ---------------------------------------------------------------------------

void TfrmSynonym::actOpenExecute()
{
    TfrmObject* owner = OwnerForm();
    // With unsaved changes the boxes may name another object than the one the stored synonym
    // stands for.
    if (!owner || IsNew() || Modified())
        return;
    const SynonymDef def = Definition();
    const int code = ObjectTypeOfName(def.baseType);
    owner->OpenObject(code, def.baseDatabase, def.baseOwner, def.baseName, Option.OpenMode, false, 0, QString());
    // This comes after the opening, so an object whose opening throws does not enter the recent
    // list.
    mainForm().RecentObjectCheck(owner, code, def.baseDatabase, def.baseOwner, def.baseName, QString());
}

// ---- registration --------------------------------------------------------------------------

void InstallSynonymWindow()
{
    // The open mode is argument 3 here, and the base object follows in 4 to 7. When those four are
    // left out they read as empty, which gives a window without a pre-filled base.
    RegisterObjectOpener({60}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmSynonym::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                   TOpenMode(a.value(3).toInt()), a.value(4).toString(), a.value(5).toString(),
                                   a.value(6).toString(), a.value(7).toString());
    });
    ScriptWriters().add(60, writeSynonymScript);
}
