// The procedure and function window: its pages, run and sample commands, and registration.
#include "objects/schema/fsource.h"

#include "controls/qvcmdbar.h"
#include "core/qvsub.h"
#include "objects/common/fsource_load.h"
#include "objects/common/rcross.h"
#include "objects/common/rgrant.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/schema/fsample.h"
#include "objects/schema/fsample_model.h"
#include "objects/schema/modcompile_sql.h"
#include "shell/dsqlserver.h"
#include "shell/execprocopener.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

TfrmSource* TfrmSource::Create(TfrmObject& owner, const QString& DataBase, const QString& Schema,
                               const QString& ObjectName, int ObjectType, TOpenMode OpenMode)
{
    // Any type other than 52 opens as a procedure, so the kind looked up here is always that of 51
    // or 52.
    const DefinitionKind* kind = DefinitionKindOf(ObjectType == 52 ? 52 : 51);
    return Open<TfrmSource>(owner, *kind, {DataBase, Schema, ObjectName, {}}, OpenMode);
}

// The module kind handed to the base follows from the same objType, which keeps the window's
// definition kind and its module kind in step.
TfrmSource::TfrmSource(TfrmObject& owner, const DefinitionKind& kind)
    : TqvSourceForm(owner, kind, kind.objType == 52 ? ModuleKind::Function : ModuleKind::Procedure)
{
    createControls();
}

// The sample window belongs to this window and goes with it.
TfrmSource::~TfrmSource() = default;

TfrmSample* TfrmSource::SampleWindow() const
{
    // m_sample is a QPointer, so this turns null by itself once the sample window is destroyed.
    return m_sample;
}

void TfrmSource::SetSampleWindow(TfrmSample* window)
{
    // Only the pointer is replaced; a window registered before is neither closed nor deleted here.
    m_sample = window;
}

void TfrmSource::createControls()
{
    mountErrorList(fraMemo);
    fraGrant = new TfraGrant(*this);
    fraGrant->setObjectName(u"fraGrant"_s);
    tabGrant = addPage(PageRole::Grant, fraGrant);
    fraCross = new TfraCross(*this);
    fraCross->setObjectName(u"fraCross"_s);
    tabCross = addPage(PageRole::Cross, fraCross);
    dropDefinitionPage();

    actExec = newAction(u"actExec"_s, u"実行(&E)"_s, 28,
                        u"実行|ストアドプログラムを実行します。"_s);
    actSample = newAction(u"actSample"_s, u"サンプル"_s, 99, u"サンプル|サンプルソースを表示します。"_s);
    tolCmd->addAction(actExec);
    QToolButton* sample = tolCmd->addAction(actSample);
    sample->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Both commands go through runAction rather than straight to their methods; a new command
    // should be connected the same way.
    connect(actExec, &QAction::triggered, this, [this] { runAction([this] { actExecExecute(); }); });
    connect(actSample, &QAction::triggered, this, [this] { runAction([this] { actSampleExecute(); }); });
}

void TfrmSource::UpdateActions()
{
    TqvSourceForm::UpdateActions();
    // The execution window receives only the names and the type, so it runs what the server holds.
    // Unsaved text, a new object or a listed error would make that differ from what the editor
    // shows, and each of them disables the command. The null test covers a call before
    // createControls has made the action.
    if (actExec)
        actExec->setEnabled(!Modified() && !IsNew() && lstError->count() == 0);
}

void TfrmSource::ShowPage(QWidget* activePage)
{
    TqvSourceForm::ShowPage(activePage);
    // A new object has no permissions or dependencies on the server to ask for.
    if (IsNew())
        return;
    // Both frames get their data when their page is shown, by the identity of the object and not
    // by the text in the editor.
    const DefinitionIdentity id = Identity();
    if (activePage == tabGrant)
        fraGrant->ShowData(id.database, id.schema, id.name);
    else if (activePage == tabCross)
        fraCross->ShowData(id.database, id.schema, id.name);
}

QStringList TfrmSource::GrantScript()
{
    QStringList script;
    fraGrant->GetSource(script);
    return script;
}

QStringList TfrmSource::RestoreAfterDrop()
{
    // Dropping the object drops every permission on it; the new one gets them back.
    TfrmObject* owner = OwnerForm();
    const DefinitionIdentity id = Identity();
    return ModuleGrantLines(owner->dmSQLServer()->Connection(), scriptEnv(), id.database, id.schema, id.name);
}

void TfrmSource::actExecExecute()
{
    TfrmObject* owner = OwnerForm();
    // The method is public and can be called without the action, so the enabled state set by
    // UpdateActions is tested again here.
    if (!owner || !actExec->isEnabled())
        return;
    const DefinitionIdentity id = Identity();
    // Through the shared opener: a failure is told naming the program, and leaves no window.
    (void)OpenExecProc(*owner, id.database, id.schema, id.name, ObjType());
}

void TfrmSource::actSampleExecute()
{
    TfrmSample::ShowWindow(*this, ObjType());
}

void InstallSourceWindow()
{
    // The arguments are database, schema, name, type and open mode, in that order. A missing one
    // reads as an empty string or 0, and an empty name opens a new object.
    RegisterObjectOpener({51, 52}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmSource::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toString(),
                                  a.value(3).toInt(), TOpenMode(a.value(4).toInt()));
    });
    for (const ModuleKind kind : {ModuleKind::Procedure, ModuleKind::Function}) {
        // The numeric value of the kind is the key the writer is registered under. The kind is
        // captured by value because the writer outlives this loop.
        ScriptWriters().add(int(kind), [kind](Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                                              ScriptSink& sink) {
            return writeModuleScript(db, request, env, sink, kind);
        });
    }
    // The sample directory is looked for beside the executable, not in the current directory.
    InstallSampleFiles(QCoreApplication::applicationDirPath() + u"/sample"_s, AppDataDir);
}
