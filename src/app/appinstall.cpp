/*
 * Runs the registration functions of the program's window libraries one after another, so that the
 * shell can offer their windows and commands without main.cpp naming each of them.
 * InstallProgramWindows is the single entry point and keeps no state of its own. Functions that
 * need the main window get it by reference, the others register without it.
 */
#include "app/appinstall.h"

#include "admin/admininstall.h"
#include "agent/findexadviser.h"
#include "agent/fjob.h"
#include "agent/fjoblist.h"
#include "agent/fsqlcatch.h"
#include "agent/fsqlcrud.h"
#include "agent/fjobschedule.h"
#include "agent/flock.h"
#include "agent/fsession.h"
#include "datatools/datatoolsinstall.h"
#include "objects/common/rgrant.h"
#include "objects/schema/fexecprc.h"
#include "objects/schema/ffield.h"
#include "objects/schema/findex.h"
#include "objects/schema/fseq.h"
#include "objects/schema/fsource.h"
#include "objects/schema/fsynonym.h"
#include "objects/schema/ftrigger.h"
#include "objects/tables/fconst.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_script_sql.h"
#include "objects/tables/fview.h"
#include "operations/constswitch.h"
#include "operations/fanalyze.h"
#include "operations/fcomp.h"
#include "operations/fgrep.h"
#include "operations/fcomment.h"
#include "operations/fmatrix.h"
#include "operations/fnametbl.h"
#include "operations/idxmaint.h"
#include "operations/fsoption.h"
#include "operations/objcopy.h"
#include "operations/objdelete.h"
#include "operations/scriptout.h"
#include "operations/srchist.h"
#include "operations/usercmd.h"
#include "security/fgrant.h"
#include "security/flogin.h"
#include "security/frole.h"
#include "security/fschema.h"
#include "security/fuser.h"
#include "security/fusrlist.h"
#include "shell/flogon.h"
#include "shell/fmain.h"
#include "sqleditor/sqleditor_openers.h"

// Called after the main window is constructed and before it is shown. Nothing is returned and
// nothing is caught here: an exception from one call leaves the later ones unregistered. A new
// window's registration belongs in this list, because the tests install their set through it too.
void InstallProgramWindows(TfrmMain& main)
{
    // The main window is a local of main() that dies once the event loop ends, so a reference to
    // it kept by any of these calls is valid only until then.
    InstallLogon(main);
    RegisterSQLEditorOpeners(main);
    InstallExecProc();
    InstallFieldWindow(main);
    InstallGrantOutput();
    InstallConstraintWindow();
    InstallIndexWindow();
    InstallSourceWindow();
    InstallSequenceWindow();
    InstallSynonymWindow();
    InstallLoginWindow();
    InstallRoleWindow();
    InstallSchemaWindow();
    InstallUserWindow();
    InstallUserListWindow(main);
    InstallGrantWindow();
    InstallTableWindow();
    InstallTriggerWindow();
    InstallViewWindow();
    InstallTableScriptWriter();
    InstallScriptOptionWindow(main);
    InstallNameTableWindow();
    InstallObjectCopy();
    InstallSourceSearch();
    InstallScriptOutput();
    InstallObjectDelete();
    InstallIndexMaintenance();
    InstallConstraintSwitch();
    InstallAnalyzeWindow();
    InstallUserCommands();
    InstallAdminWindows(main);
    InstallDataTools(main);
    InstallSourceHistory(main);
    InstallCompareWindow(main);
    InstallMatrixWindow();
    InstallCommentWindow();
    InstallJobWindow();
    InstallScheduleWindow();
    InstallJobListWindow(main);
    InstallSQLCatchWindow(main);
    InstallSQLCRUDWindow(main);
    InstallIndexAdviser(main);
    InstallSessionMonitor(main);
    InstallLockMonitor(main);
}
