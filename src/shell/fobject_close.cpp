// Closing a connection window: its windows are asked, then the connection is ended and the
// window leaves the main window's connection box and task bar.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbunit.h"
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

void TfrmObject::PrepareClose()
{
    // Listing takes each cell editor's text into its record: a text a cell refuses throws
    // here, before a window of the connection asks (and compiles at its はい).
    if (m_dm->Connection().connected())
        (void)TypedEdits::On(m_dm->Connection());
}

bool TfrmObject::CloseQuery()
{
    m_closeEnd = CloseEnd::Keep;
    PrepareClose();
    for (const QPointer<QMdiSubWindow>& sub : ownedWindows(m_main, this)) {
        auto* form = sub ? dynamic_cast<IQvForm*>(sub->widget()) : nullptr;
        if (form && !form->CloseQuery())
            return false;
    }
    return askCloseTransaction();
}

bool TfrmObject::askCloseTransaction()
{
    m_closeTyped = TypedEnd::Keep;
    m_closeEdits = TypedEdits();
    m_closeLost = false;
    ::Connection& connection = m_dm->Connection();
    if (!connection.connected())
        return true;
    // Named now, written or dropped only once every question is answered.
    TypedEdits typed = TypedEdits::On(connection);
    ServerTransaction held;
    try {
        held = connection.serverTransaction();
    } catch (const DbError& e) {
        // A session the network or the server dropped can neither write nor commit: the
        // question says so instead of offering to. The first request after a drop may fail
        // with another text than a link failure: the driver's word on its link decides.
        if (connection.lostBy(e))
            return askCloseLost(std::move(typed), e.message());
        // A session that cannot be asked otherwise holds nothing the close could keep; an
        // edit being typed is still the user's to write or drop, and a write then tells why
        // it failed.
    }
    // Levels beyond the one the program opened for itself (AutoTran's, a paste's) are the
    // user's: the close commits the program's own as always, but never decides for the user.
    const int own = connection.ownsTransaction() ? 1 : 0;
    const QString label = ConnectionCaption();
    const bool exiting = m_main.Exiting();
    const QString edits = typed.empty() ? QString() : u"\n\n入力中の変更があります:\n"_s + typed.list();
    if (held.count <= own) {
        // The program's own transaction, which may hold the user's grid edits and statements,
        // is committed as the window goes: that is said while the user can still cancel and
        // roll back. (No server answer tells an empty transaction from one that wrote without
        // rights to the server's state.)
        // A server that cannot tell (count -1) may hold AutoTran's work: it is said all the same.
        const bool autoTran = own != 0 && held.count != 0;
        if (!autoTran && typed.empty())
            return true;
        QString text;
        if (autoTran) {
            text = exiting ? u"%1 では、自動で開始したトランザクションが開いています。\n"
                             "終了する前に、その作業をコミットします。"_s
                           : u"%1 では、自動で開始したトランザクションが開いています。\n"
                             "切断する前に、その作業をコミットします。"_s;
        } else {
            text = exiting ? u"%1 には、終了する前に書き込むか破棄する変更があります。"_s
                           : u"%1 には、切断する前に書き込むか破棄する変更があります。"_s;
        }
        text = text.arg(label) + edits;
        if (typed.empty()) {
            text += exiting ? u"\n\nOK: コミットして終了　キャンセル: 終了しない"_s
                            : u"\n\nOK: コミットして切断　キャンセル: 切断しない"_s;
            return MsgBox(text, MB_OKCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON1) == IDOK;
        }
        const QString go = exiting ? u"終了"_s : u"切断"_s;
        text += autoTran ? u"\n\nはい: 入力中の変更も書き込み、コミットして%1　いいえ: 入力中の変更は破棄し、"
                           "ほかの作業をコミットして%1　キャンセル: %1しない"_s.arg(go)
                         : u"\n\nはい: 書き込んで確定し、%1　いいえ: 破棄して%1　キャンセル: %1しない"_s.arg(go);
        const int answer = MsgBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
        if (answer != IDYES && answer != IDNO)
            return false;
        m_closeTyped = answer == IDYES ? TypedEnd::Write : TypedEnd::Drop;
        m_closeEdits = std::move(typed);
        return true;
    }
    // いいえ rolls back every level the server holds: AutoTran's work under the user's goes too.
    QString text = u"%1 には、SQL で開始したトランザクションが開いています (@@TRANCOUNT = %2)。\n"
                   "コミットしますか？"_s.arg(label, QString::number(held.count))
        + edits + u"\n\nはい: %1コミットして閉じる　いいえ: %2ロールバックして閉じる%3　キャンセル: 閉じない"_s.arg(
                      typed.empty() ? QString() : u"入力中の変更も書き込み、"_s,
                      typed.empty() ? QString() : u"入力中の変更は破棄し、"_s,
                      own ? u" (自動で開始したトランザクションの作業もロールバックします)"_s : QString());
    const int answer = MsgBox(text, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
    if (answer != IDYES && answer != IDNO)
        return false;
    m_closeEnd = answer == IDYES ? CloseEnd::Commit : CloseEnd::Rollback;
    if (!typed.empty()) {
        m_closeTyped = answer == IDYES ? TypedEnd::Write : TypedEnd::Drop;
        m_closeEdits = std::move(typed);
    }
    return true;
}

bool TfrmObject::askCloseLost(TypedEdits typed, const QString& why)
{
    const bool exiting = m_main.Exiting();
    // A commit or rollback given up on the server may have been carried out: its words say
    // the work's fate is unknown, and nothing here may call it uncommitted.
    QString text = GivenUpRequestOf(why) == ServerRequest::Statement
        ? u"%1 への接続が失われています。この接続では書き込みもコミットもできないため、"
          "開いていたトランザクションの作業はコミットされません。\n%2"_s.arg(ConnectionCaption(), why)
        : u"%1 への接続が失われています。この接続では書き込みもコミットもできません。\n%2"_s.arg(ConnectionCaption(), why);
    if (!typed.empty())
        text += u"\n\n次の入力中の変更は書き込めません。%1すると失われます:\n"_s.arg(exiting ? u"終了"_s : u"切断"_s)
            + typed.list();
    text += exiting ? u"\n\nOK: 終了する　キャンセル: 終了しない"_s : u"\n\nOK: 切断する　キャンセル: 切断しない"_s;
    if (MsgBox(text, MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2) != IDOK)
        return false;
    m_closeLost = true;
    if (!typed.empty()) {
        m_closeTyped = TypedEnd::Drop;
        m_closeEdits = std::move(typed);
    }
    return true;
}

bool TfrmObject::CarryOutClose()
{
    const CloseEnd end = std::exchange(m_closeEnd, CloseEnd::Keep);
    const TypedEnd typedEnd = std::exchange(m_closeTyped, TypedEnd::Keep);
    TypedEdits typed = std::exchange(m_closeEdits, TypedEdits());
    m_closeEnded.clear();
    m_closeRolledBack = false;
    ::Connection& connection = m_dm->Connection();
    const QString label = ConnectionCaption();
    // The edits go in first, so that the commit takes them.
    if (typedEnd == TypedEnd::Write
        && !typed.write(label, m_main.Exiting() ? u"終了を中止しました。"_s : u"切断を中止しました。"_s)) {
        CloseStopped();
        return false;
    }
    if (end != CloseEnd::Keep) {
        const bool commit = end == CloseEnd::Commit;
        const quint64 ends = connection.endsFound();
        try {
            if (commit)
                connection.commitAll();
            else
                connection.rollbackAll();
        } catch (const DbError& e) {
            // The window stays, and so does whatever the server still holds (and an edit the
            // answer would drop, still typed), for the user to decide again.
            // A request given up on the server may have been carried out: never told as failed.
            QString text = (GivenUpRequestOf(e) == ServerRequest::Statement
                                ? u"%1 のトランザクションを %2 できませんでした。\n%3"_s
                                : u"%1 のトランザクションを %2 したかどうかはわかりません。\n%3"_s)
                               .arg(label, commit ? u"COMMIT"_s : u"ROLLBACK"_s, SessionFailureText(connection, e));
            if (const QString held = ServerHoldsText(connection, ends); !held.isEmpty())
                text += u"\n\n"_s + held;
            MsgBox(text, MB_ICONERROR);
            CloseStopped();
            return false;
        }
        m_closeEnded = TransactionEndedText(label, commit);
        m_closeRolledBack = !commit;
        m_main.SetMessage(m_closeEnded);
    }
    // Dropped last: nothing of them reached the server, and a failure above keeps them.
    if (typedEnd == TypedEnd::Drop)
        typed.drop();
    return true;
}

void TfrmObject::CloseStopped()
{
    m_closeEnd = CloseEnd::Keep;
    m_closeLost = false;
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
        const QString stopped = u"切断を中止しました。"_s;
        if (!AskCloseQuery(*this, stopped) || !CarryOutCloseStep(*this, stopped)) {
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
    // A lost session was told as lost, and nothing can be committed there.
    if (!connection.connected() || std::exchange(m_closeLost, false))
        return QString();
    const QString label = ConnectionCaption();
    // The window closes whatever the server says; the user must hear that work was not kept,
    // and what was kept.
    try {
        const ServerTransaction held = connection.serverTransaction();
        if (!connection.inTransaction() && held.count <= 0)
            return QString();
        connection.commitAll();
        return TransactionEndedText(label, true);
    } catch (const DbError& e) {
        MsgBox((GivenUpRequestOf(e) == ServerRequest::Statement ? u"%1 のトランザクションをコミットできませんでした。\n%2"_s
                                                                : u"%1 のトランザクションをコミットしたかどうかはわかりません。\n%2"_s)
                   .arg(label, SessionFailureText(connection, e)),
               MB_ICONWARNING);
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
