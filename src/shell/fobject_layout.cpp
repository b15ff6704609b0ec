// The connection window's geometry under GUI\OBJECT.
#include "shell/fobject.h"

#include "core/qvreg.h"
#include "core/qvsub.h"
#include "platform/settings/settingsstore.h"
#include "shell/fmain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStateNormal = 0;
constexpr int kStateMinimized = 1;
constexpr int kStateMaximized = 2;

QString layoutKey()
{
    return RegistryPath(u"GUI\\OBJECT"_s);
}

} // namespace

void TfrmObject::LoadLayout()
{
    if (!Registry || !Registry->OpenKey(layoutKey(), true))
        return;
    QWidget& frame = m_sub ? static_cast<QWidget&>(*m_sub) : static_cast<QWidget&>(*this);
    // A stored state only suits the first window: a second one must not cover or hide the
    // windows already open. A window closed minimised opens normal.
    if (m_main.mdiArea()->subWindowList().size() == 1
        && Registry->GetInteger(u"WindowState"_s, kStateNormal) == kStateMaximized)
        frame.setWindowState((frame.windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    if (!(frame.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        frame.resize(Registry->GetInteger(u"Width"_s, frame.width()), Registry->GetInteger(u"Height"_s, frame.height()));

    if (Registry->ValueExists(u"TreeWidth"_s)) {
        // Only the list stretches, so the tree keeps this width whatever the window's.
        const int tree = std::max(m_pnlTree->minimumWidth(), Registry->GetInteger(u"TreeWidth"_s, 0));
        m_splitter->setSizes({tree, 1});
    }
    Registry->CloseKey();
}

void TfrmObject::SaveLayout()
{
    if (!Registry)
        return;
    const QWidget& frame = m_sub ? static_cast<const QWidget&>(*m_sub) : static_cast<const QWidget&>(*this);
    // A failed save keeps the values in memory for the program's final save.
    try {
        if (!Registry->OpenKey(layoutKey(), true))
            return;
        const int state = frame.isMinimized() ? kStateMinimized : frame.isMaximized() ? kStateMaximized : kStateNormal;
        Registry->WriteInteger(u"WindowState"_s, state);
        if (state == kStateNormal) {
            Registry->WriteInteger(u"Width"_s, frame.width());
            Registry->WriteInteger(u"Height"_s, frame.height());
        }
        Registry->WriteInteger(u"TreeWidth"_s, m_pnlTree->width());
        Registry->CloseKey();
    } catch (const SettingsError&) {
    }
}
