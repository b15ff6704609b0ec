#include "app/appinstall.h"
#include "controls/qvimagelist.h"
#include "core/qvsub.h"
#include "core/qvsub_app.h"
#include "core/widgets/qvapplication.h"
#include "platform/process/processstart.h"
#include "shell/fmain.h"

#include <QTimer>

int main(int argc, char* argv[])
{
    UseLargePageAllocator(argv);
    // While TZ is unset the C library looks at /etc/localtime again on every local-time
    // conversion, a file-system call per date a grid or list shows; naming that file once
    // lets it read the zone once. A TZ the user set is left alone.
    if (qEnvironmentVariableIsEmpty("TZ"))
        qputenv("TZ", ":/etc/localtime");
    // Its event delivery shows any failure a window let through; the program goes on.
    TqvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tolvaris"));
    // Dialogs opened before or without the main window carry the program's icon too.
    QApplication::setWindowIcon(ObjectImages().icon(0));
    // Globals and settings exist before the main window and outlive it.
    const QvSubScope unit;
    int result = 0;
    {
        TfrmMain main;
        InstallProgramWindows(main);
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
