#include "shell/fmain.h"

#include "core/qvsub.h"
#include "core/qvsub_app.h"
#include "shell/ilogonstep.h"

#include <QApplication>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
// Client tools are looked up in the read-only machine-level settings.
QString findSQLToolsDir()
{
    try {
        TqvRegistry machine(TqvRootKey::LocalMachine);
        const ToolsLookup lookup{
            [&machine](const QString& key) { return machine.KeyExists(key); },
            [&machine](const QString& key, const QString& name) {
                if (!machine.OpenKeyReadOnly(key))
                    return QString();
                const QString value = machine.GetString(name, QString());
                machine.CloseKey();
                return value;
            }};
        return DiscoverSQLToolsDir(lookup);
    } catch (...) {
        return QString();
    }
}
}

void TfrmMain::FormCreate()
{
    setWindowTitle(ApplicationTitle());

    L_bQvInfoInitCheck = true;
    L_bCheckingQvInfo = false;
    L_bExistNewQvInfo = false;
    L_bInternetConnected = false;
    L_bExistQvInfoUpFlg = false;

    qApp->installEventFilter(this);
    m_hookInstalled = true;

    SQLToolsDir = findSQLToolsDir();

    SetCommandList();
    SetReportList();
    SetHomePage();

    const QColor barColor(0xB5, 0xCA, 0xFF);
    for (QToolBar* bar : m_bars) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, barColor);
        bar->setPalette(palette);
        bar->setAutoFillBackground(true);
    }

    cmbDBNameChange();
    statusBar()->clearMessage();
}

void TfrmMain::FormPaint()
{
    try {
        LoadLayout();
    } catch (...) {
        // A layout that cannot be read leaves the design layout; the program still starts.
    }
    const CommandLineArgs args = ParseCommandLine(
        m_commandLine ? *m_commandLine : QCoreApplication::arguments().mid(1));
    if (args.forcedVersion)
        ForcedDBVersion = *args.forcedVersion;
    if (!args.user.isEmpty()) {
        QCoreApplication::processEvents();
        return;
    }
    if (m_logon)
        m_logon->Logon(*this);
}
