#include "app/appinstall.h"

#include "admin/admininstall.h"
#include "agent/findexadviser.h"
#include "agent/fjob.h"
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
#include "operations/fcomp.h"
#include "operations/fmatrix.h"
#include "operations/fnametbl.h"
#include "operations/fsoption.h"
#include "operations/scriptout.h"
#include "operations/srchist.h"
#include "security/fschema.h"
#include "shell/flogon.h"
#include "shell/fmain.h"
#include "sqleditor/sqleditor_openers.h"

void InstallProgramWindows(TfrmMain& main)
{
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
    InstallSchemaWindow();
    InstallTableWindow();
    InstallTriggerWindow();
    InstallViewWindow();
    InstallTableScriptWriter();
    InstallScriptOptionWindow(main);
    InstallNameTableWindow();
    InstallScriptOutput();
    InstallAdminWindows(main);
    InstallDataTools();
    InstallSourceHistory(main);
    InstallCompareWindow(main);
    InstallMatrixWindow();
    InstallJobWindow();
    InstallIndexAdviser(main);
}
