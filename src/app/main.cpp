#include "controls/qvimagelist.h"
#include "core/qvsub.h"
#include "core/qvsub_app.h"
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
#include "operations/fsoption.h"
#include "operations/scriptout.h"
#include "platform/process/processstart.h"
#include "shell/flogon.h"
#include "shell/fmain.h"
#include "sqleditor/sqleditor_openers.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[])
{
    UseLargePageAllocator(argv);
    // While TZ is unset the C library looks at /etc/localtime again on every local-time
    // conversion, a file-system call per date a grid or list shows; naming that file once
    // lets it read the zone once. A TZ the user set is left alone.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tolvaris"));
    // Dialogs opened before or without the main window carry the program's icon too.
    QApplication::setWindowIcon(ObjectImages().icon(0));
    // Globals and settings exist before the main window and outlive it.
    const QvSubScope unit;
    int result = 0;
    {
        TfrmMain main;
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
        InstallTableWindow();
        InstallTriggerWindow();
        InstallViewWindow();
        InstallTableScriptWriter();
        InstallScriptOptionWindow(main);
        InstallScriptOutput();
        main.show();
        // Start-up checks under a virtual display close the window the way a user would, so
        // that the shut-down road (and the settings it writes) runs as it does for real.
        bool ok = false;
        const int closeAfter = qEnvironmentVariableIntValue("QV_TEST_CLOSE_AFTER_MS", &ok);
        if (ok)
            QTimer::singleShot(closeAfter, &main, &QWidget::close);
        result = QApplication::exec();
    }
    return result;
}
