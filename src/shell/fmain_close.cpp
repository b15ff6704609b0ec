#include "shell/fmain.h"

#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_workspace.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/iobjectlistwindow.h"
#include "shell/iqvform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>

#include <exception>

using namespace Qt::StringLiterals;

void TfrmMain::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    closeOtherWindows();
}

void TfrmMain::closeOtherWindows()
{
    // The program ends with its main window: the help window or another top-level window
    // left open would keep it running with no main window to close it by.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != this && w->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            w->close();
    }
}

bool TfrmMain::FormCloseQuery()
{
    // Every window is asked, every connection's transaction question answered, before
    // anything changes: a Cancel at any box sends nothing and leaves every window as it was.
    // A window that an object list window owns is asked by that window, once.
    m_exiting = true;
    const QString stopped = u"終了を中止しました。"_s;
    // What would stop the exit once the questions began stops it before the first.
    for (QMdiSubWindow* sub : childWindows()) {
        auto* form = dynamic_cast<IQvForm*>(sub->widget());
        if (form && !RunCloseStep([form] { form->PrepareClose(); return true; }, stopped)) {
            m_exiting = false;
            return false;
        }
    }
    std::vector<QPointer<QMdiSubWindow>> asked;
    for (QMdiSubWindow* sub : childWindows()) {
        auto* form = dynamic_cast<IQvForm*>(sub->widget());
        if (!form || (form->OwnerForm() && objectList(form->OwnerForm())))
            continue;
        if (!AskCloseQuery(*form, stopped)) {
            m_exiting = false;
            return false;
        }
        asked.emplace_back(sub);
    }
    // Then what the answers decided. A failure is told there and keeps the program: the
    // windows whose step ran go on from it (AutoTran's next transaction open again).
    std::vector<QPointer<QMdiSubWindow>> done;
    for (const QPointer<QMdiSubWindow>& sub : asked) {
        auto* form = sub ? dynamic_cast<IQvForm*>(sub->widget()) : nullptr;
        if (!form)
            continue;
        if (!CarryOutCloseStep(*form, stopped)) {
            for (const QPointer<QMdiSubWindow>& stepped : done) {
                if (auto* again = stepped ? dynamic_cast<IQvForm*>(stepped->widget()) : nullptr)
                    again->CloseStopped();
            }
            m_exiting = false;
            return false;
        }
        done.push_back(sub);
    }
    m_shuttingDown = true;
    // Closing a connection's window also closes the windows it owns, so hold guarded pointers.
    for (const QPointer<QMdiSubWindow>& sub : asked) {
        auto* form = sub ? dynamic_cast<IQvForm*>(sub->widget()) : nullptr;
        if (form && !objectList(sub->widget()))
            form->ReleaseForClose();
    }
    for (auto it = asked.rbegin(); it != asked.rend(); ++it) {
        if (*it && objectList((*it)->widget()))
            (*it)->close();
    }
    return true;
}

void TfrmMain::FormClose()
{
    if (m_hookInstalled) {
        qApp->removeEventFilter(this);
        m_hookInstalled = false;
    }
    // One guarded step: the layout reaches the file with the options' write, and a failure
    // skips what follows it but is told to the user, whose options would otherwise be lost
    // without a word.
    try {
        const TqvRegistry::UpdateScope batch(*Registry);
        // Before the stored layout was applied the window shows the design layout, which
        // must not replace the user's.
        if (m_layoutRestored)
            SaveLayout();
        SaveOptions();
        SaveRecentObjects();
        Registry->Flush();
    } catch (const SettingsError& e) {
        MsgBox(u"設定を保存できませんでした。\n"_s + e.message(), MB_ICONWARNING);
    } catch (...) {
        MsgBox(u"設定を保存できませんでした。"_s, MB_ICONWARNING);
    }
}
