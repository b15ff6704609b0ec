// The table window's compile of an existing table: gathers the page, the edited table and
// what a re-creation must put back, and hands them to the builders.
#include "objects/tables/ftable.h"

#include "controls/qvmemo.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/asker.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/rstorage.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/tables/fconst_load.h"
#include "objects/tables/ftable_build_compile.h"
#include "objects/tables/ftable_load.h"
#include "objects/tables/ftable_load_capture.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "sqleditor/rmemo.h"

using namespace Qt::StringLiterals;

// Gathers the input for compiling an existing table and passes it to existingTableScript, which
// builds the script. The visible tab gives the page kind, and that decides which page text is
// collected and, together with the re-creation test, whether the constraint list is read from the
// server again. A refused script is shown as a message and then becomes a SilentAbort, so the
// caller is stopped without a second report.
TableCompilePage TfrmTable::compilePage() const
{
    const QWidget* active = pagObject->currentWidget();
    if (active == tabDefine)
        return TableCompilePage::Define;
    if (active == tabStorage)
        return TableCompilePage::Storage;
    if (active == tabTemporal)
        return TableCompilePage::Temporal;
    if (active == tabGrant)
        return TableCompilePage::Grant;
    if (active == tabSource)
        return TableCompilePage::Source;
    return TableCompilePage::Other;
}

DefinitionScript TfrmTable::existingTableCompileScript()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    const TableCompilePage page = compilePage();
    ExistingTableCompile compile;
    compile.page = page;
    // Grant and source text are collected just for their own page; on other pages these fields
    // stay at their defaults.
    if (page == TableCompilePage::Grant)
        compile.grant = GrantScript();
    else if (page == TableCompilePage::Source)
        compile.source = QStringList{fraMemo->txtSQL->text()};

    const ScriptEnv env = scriptEnv();
    Connection& db = owner->dmSQLServer()->Connection();
    // A local copy: its nodes may be replaced below without touching m_loaded, which stays the
    // state to compare with.
    TableDef edited = EditedTable();
    const RecreateContext context{false, page == TableCompilePage::Source, !azure() && fraStorage->IsCreate(),
                                  azure()};
    compile.recreate = isRecreate(edited, m_loaded, context);
    try {
        if (compileRecreates(page, compile.recreate)) {
            // The list as the server has it now: what is put back is what exists.
            edited.nodes = loadConstraintNodes(db, env, edited.database, edited.schema, edited.name);
            // The window's list is refilled from the same nodes, so it matches what the script is
            // built from.
            fillConstraints(edited.nodes);
            compile.sideList = captureSideList(db, env, ScriptWriters(), edited, edited.nodes);
        }
        SessionTableLookups tableLookups(db, env.server, edited.database);
        ConstraintStorageScriptWriter constraintWriter(db, env);
        SessionRecreateLookups lookups(db, env.server, edited.database);
        MsgBoxAsker asker;
        ExistingTableScript built =
            existingTableScript(edited, m_loaded, env, compile, tableLookups, constraintWriter, lookups, asker);
        if (IsBlankScript(built.script.items))
            FShowFld.clear();
        // built.script is a member and would be copied by a plain return, hence the std::move.
        return std::move(built.script);
    } catch (const TableScriptRefused& refused) {
        MsgBox(refused.message(), MB_ICONWARNING);
        throw SilentAbort();
    }
}
