// The trigger window: its pages, template and registration.
#include "objects/schema/ftrigger.h"

#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "objects/common/fsource_load.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rcross.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/schema/ftrigger_load.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

using namespace Qt::StringLiterals;

TfrmTrigger* TfrmTrigger::Create(TfrmObject& owner, const QString& Database, const QString& Schema,
                                 const QString& ObjectName, TOpenMode OpenMode, const QString& TableName)
{
    return Open<TfrmTrigger>(owner, *DefinitionKindOf(57), {Database, Schema, ObjectName, {}}, OpenMode, TableName);
}

TfrmTrigger::TfrmTrigger(TfrmObject& owner, const DefinitionKind& kind, const QString& tableName)
    : TqvSourceForm(owner, kind, ModuleKind::Trigger), TblName(tableName)
{
    // The dependency page goes in before the definition page is taken out. The error list is
    // mounted under the whole page control, not inside the source page, so it keeps its place
    // whichever page is in front.
    fraCross = new TfraCross(*this);
    fraCross->setObjectName(u"fraCross"_s);
    tabCross = addPage(PageRole::Cross, fraCross);
    dropDefinitionPage();
    mountErrorList(pagObject);
}

void TfrmTrigger::ShowPage(QWidget* activePage)
{
    TqvSourceForm::ShowPage(activePage);
    // A new trigger has nothing stored to look up, so its dependencies are not read; for it the
    // base call above has already filled the editor.
    if (!IsNew() && activePage == tabCross) {
        const DefinitionIdentity id = Identity();
        fraCross->ShowData(id.database, id.schema, id.name);
    }
}

bool TfrmTrigger::TemplateOnLeaving(QWidget* box) const
{
    return box == cmbDatabase || box == cmbSchema || box == txtName;
}

QStringList TfrmTrigger::NewObjectText()
{
    // Without a table the editor starts empty, and BoxLeft writes the general template once a name
    // box is left. With a table the template is there from the start, and BoxLeft renames inside
    // it instead.
    if (TblName.isEmpty())
        return {};
    return moduleTemplate(scriptEnv(), ModuleKind::Trigger, UnbracketName(cmbSchema->currentText()),
                          UnbracketName(txtName->text()), TblName);
}

QStringList TfrmTrigger::RestoreAfterDrop()
{
    // Created again, a trigger is enabled: one the user had disabled must stay so.
    TfrmObject* owner = OwnerForm();
    const DefinitionIdentity id = Identity();
    // This must be read while the old trigger still exists: compileSource calls here before the
    // run and puts the lines after the new text. An enabled trigger yields no lines.
    const TriggerState state =
        readTriggerState(owner->dmSQLServer()->Connection(), server(), id.database, id.schema, id.name);
    return DisableTriggerLines(scriptEnv(), id.schema, id.name, state);
}

void InstallTriggerWindow()
{
    // The arguments go by position: database, schema, name, open mode, table. A list that ends
    // early gives empty strings and mode 0, as value() answers a default for a missing index.
    RegisterObjectOpener({57}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmTrigger::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                   TOpenMode(a.value(3).toInt()), a.value(4).toString());
    });
    ScriptWriters().add(57, [](Connection& db, const ScriptRequest& request, const ScriptEnv& env, ScriptSink& sink) {
        return writeModuleScript(db, request, env, sink, ModuleKind::Trigger);
    });
}
