// The schema window: the owner box, the load into it and the scripts out of it.
#include "security/fschema.h"

#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/catalog_sql.h"
#include "objects/common/formenv.h"
#include "objects/common/qvdropdown.h"
#include "platform/db/dbquery.h"
#include "security/fschema_build.h"
#include "security/fschema_load.h"
#include "security/secscript_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmSchema* TfrmSchema::Create(TfrmObject& owner, const QString& DataBase, const QString& Schema,
                               const QString& ObjectName, TOpenMode OpenMode)
{
    const SecurityKind& kind = *SecurityKindOf(125);
    return OpenSecurity<TfrmSchema>(owner, kind, DataBase, {DataBase, Schema, ObjectName, QString()}, OpenMode);
}

TfrmSchema::TfrmSchema(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind)
    : TqvSecurityForm(owner, definition, kind)
{
    auto* page = new QWidget(tabDefine);
    tabDefine->layout()->addWidget(page);
    auto* outer = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    outer->addStretch(1);
    cmbOwner = new DropDownComboBox(page, [this] { cmbOwnerDropDown(); });
    cmbOwner->setObjectName(u"cmbOwner"_s);
    auto* label = new QLabel(u"スキーマの所有者"_s, page);
    label->setBuddy(cmbOwner);
    grid->addWidget(label, 0, 0);
    grid->addWidget(cmbOwner, 0, 1);
    grid->setColumnStretch(1, 1);
    connect(cmbOwner, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    // Azure SQL Database sessions stay in their database.
    cmbDatabase->setEnabled(!FormServer(*this).azure);
}

SchemaDef TfrmSchema::Definition() const
{
    return SchemaDef{PanelName(cmbDatabase->currentText()), PrincipalName(),
                     TypedOrLoadedName(cmbOwner->currentText(), cmbOwner->SaveValue())};
}

void TfrmSchema::cmbOwnerDropDown()
{
    fillDropDownFrom(cmbOwner, schemaUserListSql(Definition().database));
}

bool TfrmSchema::LoadDefinition()
{
    const SchemaDef named = Definition();
    const std::optional<SchemaDef> def = loadSchema(OwnerForm()->dmSQLServer()->Connection(), named.database,
                                                    named.name);
    if (!def)
        return false;
    cmbOwner->setEditText(def->owner);
    cmbOwner->Save();
    return true;
}

void TfrmSchema::ShowPage(QWidget* activePage)
{
    Q_UNUSED(activePage);
    if (IsNew() && OwnerForm()) {
        cmbOwner->setEditText(OwnerForm()->g_User);
        cmbOwner->Save();
    }
}

QStringList TfrmSchema::CreateScript()
{
    return schemaCreateScript(Definition(), scriptEnv());
}

QStringList TfrmSchema::DropScript()
{
    return schemaDropScript(Definition(), scriptEnv());
}

QStringList TfrmSchema::AlterScript()
{
    return schemaAlterScript(Definition(), scriptEnv());
}

void TfrmSchema::CheckInput()
{
    const std::optional<SchemaProblem> problem = schemaInputProblem(Definition());
    if (!problem)
        return;
    MsgBox(problem->message, MB_ICONWARNING);
    if (problem->field == SchemaField::Database)
        cmbDatabase->setFocus();
    else
        txtName->setFocus();
    throw SilentAbort();
}

DefinitionIdentity TfrmSchema::HistoryIdentity() const
{
    // The before image is read where the schema lives, not where the session happens to be.
    const SchemaDef def = Definition();
    return DefinitionIdentity{def.database, QString(), def.name, QString()};
}

void TfrmSchema::DeleteObject(TfrmObject& owner)
{
    owner.ExecuteSQL(schemaDeleteStatement(Definition(), scriptEnv()));
}

void InstallSchemaWindow()
{
    RegisterObjectOpener({4, 125, 126}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmSchema::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                  TOpenMode(a.value(3).toInt()));
    });
    ScriptWriters().addKind(125, SecurityScriptWriter(schemaScript));
}
