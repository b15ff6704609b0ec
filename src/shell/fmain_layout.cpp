/*
 * Saves the main window's placement, work space pane and bars under one settings key and puts them
 * back. SaveLayout and LoadLayout share the value names and formats, so a change in one needs the
 * same change in the other. Both work through the shared Registry object and close the key once
 * they have opened it, also when an exception passes through. Loading goes from the outside in:
 * the window, then the pane, whose limit depends on the window's size, then the tool bars.
 */
#include "shell/fmain.h"

#include "core/qvsub.h"

#include "shell/fmain_workspace_pane.h"
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QtEndian>

using namespace Qt::StringLiterals;

namespace {
QString mainKey()
{
    return QString::fromUtf16(kRegistryKey) + u"\\GUI\\MAIN"_s;
}

// Rectangles are stored as four little-endian signed 32-bit integers: left, top, right, bottom.
QByteArray rectBytes(const QRect& r)
{
    QByteArray bytes(16, '\0');
    // The right and bottom edges are exclusive, unlike QRect::right() and bottom(), which are one
    // less. A 300 by 40 rectangle at 10, 20 is stored as 10, 20, 310, 60, and bytesRect regains
    // the size by subtraction.
    const qint32 values[4] = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(values[i], bytes.data() + 4 * i);
    return bytes;
}

std::optional<QRect> bytesRect(const QByteArray& bytes)
{
    // The loop below reads 16 bytes through a raw pointer, so any other length has to be refused
    // first.
    if (bytes.size() != 16)
        return std::nullopt;
    qint32 v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
    return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

// A missing value, an unreadable one and one of the wrong length all give nullopt, and the caller
// then leaves the bar where it is.
std::optional<QRect> readRect(const TqvRegistry& reg, const QString& name)
{
    if (!reg.ValueExists(name))
        return std::nullopt;
    try {
        return bytesRect(reg.ReadBinaryData(name));
    } catch (const SettingsError&) {
        return std::nullopt;
    }
}

constexpr char16_t kToolBarState[] = u"ToolBarState";

// The key is closed on the way out of a failure too; the first failure is the one reported.
void closeQuietly(TqvRegistry& reg) noexcept
{
    // An exception leaving a noexcept function would end the program.
    try {
        reg.CloseKey();
    } catch (...) {
    }
}
}

int TfrmMain::ClampWorkSpaceSize(int stored, int clientExtent)
{
    // The upper limit is applied last and wins. For an extent of 600, a stored 500 becomes 300 and
    // a stored 0 becomes 1.
    return std::min(clientExtent / 2, std::max(1, stored));
}

void TfrmMain::LoadLayout()
{
    TqvRegistry& reg = *Registry;
    if (!reg.OpenKey(mainKey(), false))
        return;
    try {
        const int state = reg.GetInteger(u"WindowState"_s, 0);
        // These extents limit the pane's size further down. For a maximised window they keep the
        // size it had before this call, because SaveLayout stores a size only for a normal window.
        int clientHeight = height();
        int clientWidth = width();
        if (state == 2) {
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        } else {
            // A window that was closed minimised opens normal: nobody looks for it in the task bar.
            setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            const int left = reg.GetInteger(u"Left"_s, x());
            const int top = reg.GetInteger(u"Top"_s, y());
            move(left, top);
            clientWidth = reg.GetInteger(u"Width"_s, width());
            clientHeight = reg.GetInteger(u"Height"_s, height());
            resize(clientWidth, clientHeight);
        }

        m_lstWorkSpace->setVisible(reg.GetBool(u"WorkSpace"_s, true));
        SetWorkSpaceStyle(reg.GetInteger(u"WorkSpaceStyle"_s, 0));
        SetWorkSpaceAlign(reg.GetInteger(u"WorkSpaceAlign"_s, kAlignBottom));
        // The alignment has to be set before this line, as it decides whether the stored size is a
        // height or a width.
        const bool vertical = m_workSpaceAlign == kAlignTop || m_workSpaceAlign == kAlignBottom;
        const int current = vertical ? m_lstWorkSpace->height() : m_lstWorkSpace->width();
        const int size = ClampWorkSpaceSize(reg.GetInteger(u"WorkSpaceSize"_s, current),
                                            vertical ? clientHeight : clientWidth);
        SetWorkSpaceSize(size);

        m_tolTask->setVisible(reg.GetBool(u"TaskBar"_s, true));
        statusBar()->setVisible(reg.GetBool(u"StatusBar"_s, true));

        if (reg.ValueExists(QString::fromUtf16(kToolBarState))) {
            try {
                // This comes before the loop, which asks isFloating() of the restored bars and
                // then lets each bar's own Visible value override the state. If the state cannot
                // be read, the loop still runs.
                restoreState(reg.ReadBinaryData(QString::fromUtf16(kToolBarState)));
            } catch (const SettingsError&) {
            }
        }
        for (QToolBar* bar : m_bars) {
            const QString name = bar->objectName();
            const std::optional<QRect> rect = readRect(reg, name + u"Rect"_s);
            // Only a floating bar takes its rectangle, since the main window's layout places the
            // docked ones.
            if (rect && reg.GetBool(name + u"Float"_s, false) && bar->isFloating())
                bar->setGeometry(*rect);
            bar->setVisible(reg.GetBool(name + u"Visible"_s, true));
        }
    } catch (...) {
        closeQuietly(reg);
        throw;
    }
    reg.CloseKey();
}

void TfrmMain::SaveLayout()
{
    TqvRegistry& reg = *Registry;
    if (!reg.OpenKey(mainKey(), true))
        throw SettingsError(SettingsError::Kind::WriteFailed, mainKey());
    try {
        // Minimised is tested first because a window minimised from the maximised state can carry
        // both flags. LoadLayout opens state 1 as a normal window.
        const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
        reg.WriteInteger(u"WindowState"_s, state);
        // Skipping the other states keeps the last normal position and size in the settings.
        if (state == 0) {
            reg.WriteInteger(u"Left"_s, x());
            reg.WriteInteger(u"Top"_s, y());
            reg.WriteInteger(u"Width"_s, width());
            reg.WriteInteger(u"Height"_s, height());
        }
        // isHidden() reports only the bar's own setting, whereas isVisible() would also be false
        // whenever the main window is not shown.
        reg.WriteBool(u"TaskBar"_s, !m_tolTask->isHidden());
        reg.WriteBool(u"StatusBar"_s, !statusBar()->isHidden());
        reg.WriteBool(u"WorkSpace"_s, !m_lstWorkSpace->isHidden());
        reg.WriteInteger(u"WorkSpaceStyle"_s, m_workSpaceStyle);
        reg.WriteInteger(u"WorkSpaceAlign"_s, m_workSpaceAlign);
        if (m_workSpaceAlign == kAlignTop || m_workSpaceAlign == kAlignBottom)
            reg.WriteInteger(u"WorkSpaceSize"_s, m_lstWorkSpace->height());
        else
            reg.WriteInteger(u"WorkSpaceSize"_s, m_lstWorkSpace->width());
        for (QToolBar* bar : m_bars) {
            const QString name = bar->objectName();
            reg.WriteBinaryData(name + u"Rect"_s, rectBytes(bar->geometry()));
            reg.WriteBool(name + u"Visible"_s, !bar->isHidden());
            reg.WriteBool(name + u"Float"_s, bar->isFloating());
        }
        // Docking rows and floating windows cannot be rebuilt from the rectangles alone.
        reg.WriteBinaryData(QString::fromUtf16(kToolBarState), saveState());
    } catch (...) {
        closeQuietly(reg);
        throw;
    }
    reg.CloseKey();
}
