#pragma once
// What the administration windows' GUI tests share.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

// Saves the window as the user sees it beside the test executable, never into the source tree.
inline void saveAdminScreenshot(QWidget& window, const QString& name)
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/");
    QDir().mkpath(dir);
    window.grab().save(dir + name);
}
