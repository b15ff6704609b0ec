// Closing a connection window: its windows are asked, then the connection is ended and the
// window leaves the main window's connection box and task bar.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fmain_edit_model.h"
#include "shell/transaction_sql.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <utility>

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
    m_closeEnd = CloseEnd::Keep;
    for (const QPointer<QMdiSubWindow>& sub : ownedWindows(m_main, this)) {
        auto* form = sub ? dynamic_cast<IQvForm*>(sub->widget()) : nullptr;
        if (form && !form->CloseQuery())
            return false;
    }
    return askCloseTransaction();
}

bool TfrmObject::askCloseTransaction()
{
    ::Connection& connection = m_dm->Connection();
    if (!connection.connected())
        return true;
    ServerTransaction held;
    try {
        held = connection.serverTransaction();
    } catch (const DbError&) {
        // A session that cannot be asked holds nothing the close could keep.
        return true;
    }
    // Levels beyond the one the program opened for itself (AutoTran's, a paste's) are the
    // user's: the close commits the program's own as always, but never decides for the user.
    const int own = connection.ownsTransaction() ? 1 : 0;
    const QString label = GetConnectInfo(QString(), QString(), true);
    if (held.count <= own) {
        // The program's own transaction, which may hold the user's grid edits and statements,
        // is committed as the window goes: that is said while the user can still cancel and
        // roll back. (No server answer tells an empty transaction from one that wrote without
        // rights to the server's state.)
        if (own == 0 || held.count == 0)
            return true;
        const QString text = m_main.Exiting()
            ? u"%1 では、自動で開始したトランザクションが開いています。\n"
              "終了する前に、その作業をコミットします。\n\n"
              "OK: コミットして終了　キャンセル: 終了しない"_s
            : u"%1 では、自動で開始したトランザクションが開いています。\n"
              "切断する前に、その作業をコミットします。\n\n"
              "OK: コミットして切断　キャンセル: 切断しない"_s;
        return MsgBox(text.arg(label), MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON1) == IDOK;
    }
    const int answer = MsgBox(u"%1 には、SQL で開始したトランザクションが開いています (@@TRANCOUNT = %2)。\n"
                              "コミットしますか？\n\n"
                              "はい: コミットして閉じる　いいえ: ロールバックして閉じる　キャンセル: 閉じない"_s
                                  .arg(label, QString::number(held.count)),
                              MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    if (answer != IDYES && answer != IDNO)
        return false;
    m_closeEnd = answer == IDYES ? CloseEnd::Commit : CloseEnd::Rollback;
    return true;
}

bool TfrmObject::CarryOutClose()
{
    const CloseEnd end = std::exchange(m_closeEnd, CloseEnd::Keep);
    m_closeEnded.clear();
    m_closeRolledBack = false;
    if (end == CloseEnd::Keep)
        return true;
    ::Connection& connection = m_dm->Connection();
    const QString label = GetConnectInfo(QString(), QString(), true);
    const bool commit = end == CloseEnd::Commit;
    try {
        if (commit)
            connection.commitAll();
        else
            connection.rollbackAll();
    } catch (const DbError& e) {
        // The window stays, and so does whatever the server still holds, for the user to
        // decide again.
        MsgBox(u"%1 のトランザクションを %2 できませんでした。\n%3"_s.arg(label, commit ? u"COMMIT"_s : u"ROLLBACK"_s,
                                                                      e.message()),
               MB_ICONERROR);
        CloseStopped();
        return false;
    }
    m_closeEnded = TransactionEndedText(label, commit);
    m_closeRolledBack = !commit;
    m_main.SetMessage(m_closeEnded);
    return true;
}

void TfrmObject::CloseStopped()
{
    m_closeEnd = CloseEnd::Keep;
    ::Connection& connection = m_dm->Connection();
    if (!connection.connected())
        return;
    // The window stays after its transaction ended: work goes on in AutoTran's next one, and
    // after a rollback no grid may go on showing rows the server no longer holds.
    restartAutoTransaction(connection);
    if (std::exchange(m_closeRolledBack, false))
        m_dm->ReadGridsAgain();
    m_main.UpdateTransactionActions();
    // Said last: the grids read again write their own texts on the status line.
    if (!m_closeEnded.isEmpty()) {
        const bool next = Option.AutoTran && connection.inTransaction();
        m_main.SetMessage(std::exchange(m_closeEnded, QString()) + (next ? NextTransactionText() : QString()));
    }
}

void TfrmObject::closeEvent(QCloseEvent* event)
{
    if (m_closed) {
        event->accept();
        return;
    }
    // At shut-down the main window has asked every window already.
    if (!m_main.ShuttingDown()) {
        if (!AskCloseQuery(*this) || !CarryOutClose()) {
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
    const QString committed = CommitOnClose();
    CopyObjects.clear();
    if (m_inConnectionBox) {
        m_inConnectionBox = false;
        m_main.RemoveConnection(this);
    }
    BroadcastDBChange(m_main);
    delete m_taskAction;
    CloseOwnedWindows();
    m_dm->Connection().close();
    // Said last, once every window is gone: what the close committed, or what the user's
    // answer ended before it.
    const QString said = committed.isEmpty() ? std::exchange(m_closeEnded, QString()) : committed;
    if (!said.isEmpty())
        m_main.SetMessage(said);
}

QString TfrmObject::CommitOnClose()
{
    ::Connection& connection = m_dm->Connection();
    if (!connection.connected())
        return QString();
    const QString label = GetConnectInfo(QString(), QString(), true);
    // The window closes whatever the server says; the user must hear that work was not kept,
    // and what was kept.
    try {
        const ServerTransaction held = connection.serverTransaction();
        if (!connection.inTransaction() && held.count <= 0)
            return QString();
        connection.commitAll();
        return TransactionEndedText(label, true);
    } catch (const DbError& e) {
        MsgBox(u"%1 のトランザクションをコミットできませんでした。\n%2"_s.arg(label, e.message()), MB_ICONWARNING);
    }
    return QString();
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
    for (const QPointer<QMdiSubWindow>& sub : ownedWindows(m_main, this)) {
        if (auto* form = sub ? dynamic_cast<IQvForm*>(sub->widget()) : nullptr)
            form->ReleaseForClose();
        delete sub.data();
    }
}
