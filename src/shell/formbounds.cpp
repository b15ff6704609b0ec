/*
 * Centres a window on another one or on the screen, and keeps its place and size as four integers
 * that SaveFormBounds writes and LoadFormBounds reads under the same key.
 */
#include "shell/formbounds.h"

#include "core/qvreg.h"
#include "core/qvsub.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace Qt::StringLiterals;

void CentreWindowOn(QWidget& window, const QWidget* over)
{
    QRect area;
    if (over && over->isVisible())
        area = over->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // With neither a visible window nor a screen there is nothing to centre on, and the window
    // stays put.
    if (area.isEmpty())
        return;
    QRect frame = window.frameGeometry();
    // For an area of 1000 x 800 at 0,0 and a frame of 300 x 360, the top left corner becomes
    // 350,220.
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

bool LoadFormBounds(QWidget& window, const QString& subKey)
{
    if (!Registry || !Registry->OpenKeyReadOnly(RegistryPath(subKey)))
        return false;
    // Taken before the move, so that each missing value falls back to the geometry the window came
    // with.
    const QRect now = window.geometry();
    window.move(Registry->GetInteger(u"Left"_s, now.x()), Registry->GetInteger(u"Top"_s, now.y()));
    window.resize(Registry->GetInteger(u"Width"_s, now.width()), Registry->GetInteger(u"Height"_s, now.height()));
    try {
        Registry->CloseKey();
    } catch (...) {
        // Reading changes nothing that would need saving.
    }
    return true;
}

void SaveFormBounds(const QWidget& window, const QString& subKey)
{
    if (!Registry || !Registry->OpenKey(RegistryPath(subKey), true))
        return;
    // x() and y() include the window frame, as move() expects; width() and height() leave it out,
    // as resize() expects.
    Registry->WriteInteger(u"Left"_s, window.x());
    Registry->WriteInteger(u"Top"_s, window.y());
    Registry->WriteInteger(u"Width"_s, window.width());
    Registry->WriteInteger(u"Height"_s, window.height());
    try {
        Registry->CloseKey();
    } catch (...) {
        // Kept in memory; the program's save at exit writes it or reports the failure.
    }
}
