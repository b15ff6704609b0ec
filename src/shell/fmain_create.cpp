#include "shell/fmain.h"

#include "core/qvsub_app.h"
#include "shell/ilogonstep.h"

#include <QApplication>
#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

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
    const CommandLineArgs args = ParseCommandLine(
        m_commandLine ? *m_commandLine : QCoreApplication::arguments().mid(1));
    if (!args.user.isEmpty()) {
        QCoreApplication::processEvents();
        return;
    }
    if (m_logon)
        m_logon->Logon(*this);
}
