/*
 * Keeps a window's width and height in the settings between openings. Loading checks the state of
 * the window itself, while saving checks the sub-window around the form if there is one. In both,
 * a maximised or minimised state ends the call before the key is opened.
 */
#include "sqleditor/windowsize.h"

#include "core/qvreg.h"
#include "core/qvsub.h"
#include "platform/settings/settingsstore.h"
#include "shell/qvforms.h"

#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

namespace {

bool isNormal(const QWidget& frame)
{
    return !(frame.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
}

} // namespace

QSize LoadNormalWindowSize(QWidget& window, const QString& key)
{
    if (!Registry || !isNormal(window) || !Registry->OpenKeyReadOnly(RegistryPath(key)))
        return {};
    const QSize size(Registry->GetInteger(u"Width"_s, window.width()), Registry->GetInteger(u"Height"_s, window.height()));
    Registry->CloseKey();
    window.resize(size);
    return size;
}

void SaveNormalWindowSize(const TqvForm& form, const QString& key)
{
    // In an MDI area the sub-window carries the maximised state, but the size written is the
    // form's own, without the sub-window's border.
    const QWidget* frame = form.subWindow() ? static_cast<const QWidget*>(form.subWindow()) : &form;
    if (!Registry || !isNormal(*frame))
        return;
    try {
        if (!Registry->OpenKey(RegistryPath(key), true))
            return;
        Registry->WriteInteger(u"Width"_s, form.width());
        Registry->WriteInteger(u"Height"_s, form.height());
        Registry->CloseKey();
    } catch (const SettingsError&) {
        // Kept in memory: the program's save at exit writes it.
    }
}
