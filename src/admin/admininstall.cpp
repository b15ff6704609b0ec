#include "admin/admininstall.h"

#include "admin/fattach.h"
#include "admin/fbackup.h"
#include "admin/fdb.h"
#include "admin/fdblist.h"
#include "admin/fdb_build.h"
#include "admin/fstorage.h"
#include "admin/frestore.h"
#include "admin/ftbs.h"
#include "admin/ftbs_build.h"
#include "objects/common/scriptwriter_sql.h"
#include "shell/fmain.h"

void InstallAdminWindows(TfrmMain& main)
{
    // Each window of the folder adds its registration here as it is built; until then its
    // commands stay disabled, as the main window and the object list leave a command
    // without an opener.
    InstallDatabaseWindow();
    InstallFileGroupWindow();
    ScriptWriters().addKind(1, writeDatabaseScript);
    ScriptWriters().add(kTbsFileGroupType, writeFileGroupScript);
    ScriptWriters().add(kTbsFileType, writeFileScript);
    InstallBackupWindow(main);
    InstallStorageWindow(main);
    InstallRestoreWindow(main);
    InstallDatabaseList(main);
    InstallAttachWindow(main);
}
