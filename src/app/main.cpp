#include "core/qvsub_app.h"
#include "shell/fmain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarvel"));
    QApplication::setOrganizationName(QStringLiteral("Tolvaris"));
    TfrmMain main;
    main.show();
    return QApplication::exec();
}
