// Closing a connection window: its windows are asked, then the connection is ended and the
// window leaves the main window's connection box and task bar.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace Qt::StringLiterals;

namespace {

// The windows of the main window that this one owns, the last opened first.
std::vector<QPointer<QMdiSubWindow>> ownedWindows(const TfrmMain& main, const QWidget* owner)
{
    std::vector<QPointer<QMdiSubWindow>> owned;
    const QList<QMdiSubWindow*> subs = main.mdiArea()->subWindowList(QMdiArea::CreationOrder);
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        auto* form = dynamic_cast<IQvForm*>((*it)->widget());
        if (form && form->OwnerForm() == owner)
            owned.emplace_back(*it);
    }
    return owned;
}

} // namespace

bool TfrmObject::CloseQuery()
{
    for (const QPointer<QMdiSubWindow>& sub : ownedWindows(m_main, this)) {
        auto* form = sub ? dynamic_cast<IQvForm*>(sub->widget()) : nullptr;
        if (form && !form->CloseQuery())
            return false;
    }
    return true;
}

void TfrmObject::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    // At shut-down the main window has asked every window already.
    if (!m_main.ShuttingDown()) {
        if (!AskCloseQuery(*this)) {
            event->ignore();
            return;
        }
    }
    FormClose();
    event->accept();
    // Closed by itself, the window would leave its frame behind, empty and still active.
    if (m_sub)
        m_sub->close();
}

void TfrmObject::FormClose()
{
    m_closed = true;
    m_main.SetMessage(QString());
    ShowWorkSpace(true);
    SaveLayout();
    WriteCloseSettings();
    CommitOnClose();
    CopyObjects.clear();
    if (m_inConnectionBox) {
        m_inConnectionBox = false;
        m_main.RemoveConnection(this);
    }
    BroadcastDBChange(m_main);
    delete m_taskAction;
    CloseOwnedWindows();
    m_dm->Connection().close();
}

void TfrmObject::CommitOnClose()
{
    // The window closes whatever the server says; the user must hear that work was not kept.
    try {
        m_dm->Connection().commit();
    } catch (const DbError& e) {
        MsgBox(u"%1 のトランザクションをコミットできませんでした。\n%2"_s.arg(GetConnectInfo(QString(), QString(), true),
                                                                            e.message()),
               MB_ICONWARNING);
    }
}

void TfrmObject::WriteCloseSettings()
{
    if (!Registry)
        return;
    // A failed save keeps the values in memory for the program's final save.
    try {
        StoreListWidths();
        if (Registry->OpenKey(RegistryPath(u"OBJECTTREE\\"_s + m_dm->Server()), true)) {
            Registry->WriteInteger(u"Disp"_s, Disp);
            Registry->CloseKey();
        }
    } catch (const SettingsError&) {
    }
}

void TfrmObject::CloseOwnedWindows()
{
    // They were asked already; they go without a second question, as windows freed with
    // their owner.
    for (const QPointer<QMdiSubWindow>& sub : ownedWindows(m_main, this))
        delete sub.data();
}
