#include "shell/fmain.h"

#include "core/qvsub_app.h"

#include <QMdiArea>

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(ApplicationTitle());
    m_mdi = new QMdiArea(this);
    setCentralWidget(m_mdi);
    resize(1024, 720);
}

TfrmMain::~TfrmMain() = default;
