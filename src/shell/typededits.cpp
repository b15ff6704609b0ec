#include "shell/typededits.h"

#include "controls/rdata.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"
#include "shell/postededits.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

bool Editing(const TfraData& frame)
{
    const DataSet::State state = frame.qryData.state();
    return frame.qryData.isOpen() && (state == DataSet::State::Edit || state == DataSet::State::Insert);
}

// The grid that kept its edit comes to the front (its result page, its window), so the user
// sees what was refused.
void ShowFrame(TfraData& frame)
{
    for (QWidget* w = &frame; w && w->parentWidget(); w = w->parentWidget()) {
        if (auto* pages = qobject_cast<QStackedWidget*>(w->parentWidget()))
            pages->setCurrentWidget(w);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()); sub && sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
    }
}

} // namespace

TypedEdits::TypedEdits(const std::vector<TfraData*>& frames)
{
    for (TfraData* frame : frames) {
        if (!frame || !Editing(*frame))
            continue;
        m_frames.emplace_back(frame);
        // Only the text the cell editor holds is taken into the record: nothing is sent.
        if (frame->qryData.changesPending())
            m_names << EditBeingTypedName(*frame);
    }
}

TypedEdits TypedEdits::In(const QWidget& window)
{
    const QList<TfraData*> found = window.findChildren<TfraData*>();
    return TypedEdits(std::vector<TfraData*>(found.begin(), found.end()));
}

TypedEdits TypedEdits::On(const Connection& connection)
{
    return TypedEdits(TfraData::FramesOn(&connection));
}

namespace {

void AddList(QString& text, const QString& title, const QStringList& names)
{
    if (!names.isEmpty())
        text += u"\n\n"_s + title + u'\n' + names.join(u'\n');
}

// An edit the close wrote before the refusal, with what held it once written.
struct Written {
    QString name;
    const Connection* connection = nullptr;
    bool held = false;      // in a transaction left open (AutoTran's, the user's): not committed
    quint64 serial = 0;     // the connection's transactionsEnded when it was written
};

// The refusal of the edit in frames[at] told, with what became of those written before it.
void TellRefused(const std::vector<QPointer<TfraData>>& frames, size_t at, Connection* connection,
                 const std::vector<Written>& written, quint64 endsBefore, const QString& label,
                 const QString& stopped, const QString& refusedName, const QString& why)
{
    // The refused write's box may have let its window go: its name and connection come from
    // before it.
    const QPointer<TfraData>& frame = frames[at];
    // The server's end of the transaction took back every write made in it, by this close or
    // before it (a row the user left): each is typed again over the server's rows, or named
    // as lost where it cannot be. A write that committed by itself stays the server's.
    const bool ended = connection && connection->endsFound() != endsBefore;
    PostedEdits::Judged judged;
    if (ended)
        PostedEdits::TypeAgainTaken(*connection, judged);
    const QStringList& retyped = judged.retyped;
    const QStringList& lost = judged.lost;
    QStringList uncommitted;
    QStringList committed;
    for (const Written& edit : written) {
        if (ended && edit.held && edit.connection == connection && edit.serial != connection->transactionsEnded())
            continue;   // judged with the end above: committed, typed again or named
        (edit.held ? uncommitted : committed) << edit.name;
    }
    // Written before the end in its transaction, and found on the server as written.
    for (const QString& name : judged.committed)
        if (!committed.contains(name))
            committed << name;
    QStringList untried;
    for (size_t i = at + 1; i < frames.size(); ++i) {
        if (frames[i] && Editing(*frames[i]))
            untried << EditBeingTypedName(*frames[i]);
    }
    const QString where = label.isEmpty() ? QString() : label + u" の"_s;
    QString text = lost.isEmpty()
        ? u"%1入力中の変更をサーバーに書き込めませんでした。%2変更は入力したまま残っています。\n%3"_s.arg(where, stopped, why)
        : u"%1入力中の変更をサーバーに書き込めませんでした。%2\n%3"_s.arg(where, stopped, why);
    if (!written.empty() || !untried.isEmpty() || !judged.empty()) {
        AddList(text, u"書き込めなかった変更 (入力したまま残っています):"_s, {refusedName});
        AddList(text, u"まだ書き込んでいない変更 (入力したまま残っています):"_s, untried);
        AddList(text, u"書き込んだ変更 (コミットはしていません):"_s, uncommitted);
        AddList(text, u"書き込んだ変更 (コミットされました):"_s, committed);
        AddList(text, u"書き込んだ変更 (トランザクションの終了で取り消されたため、入力したままの状態に戻しました):"_s,
                retyped);
        AddList(text, u"書き込んだ変更 (トランザクションの終了で取り消され、入力したままの状態に戻せませんでした。"
                      "この変更は失われました):"_s,
                lost);
        AddList(text, u"書き込んだ変更 (トランザクションは終了しましたが、サーバーの行が書き込んだ値とも変更前の値とも"
                      "確かめられないため、入力し直していません。サーバーの行を確かめてください):"_s,
                judged.unsure);
    }
    if (connection) {
        if (const QString held = ServerHoldsText(*connection, endsBefore); !held.isEmpty())
            text += u"\n\n"_s + held;
    }
    if (frame)
        ShowFrame(*frame);
    MsgBox(text, MB_ICONERROR);
    if (QWidget* grid = frame ? frame->VisibleGrid() : nullptr; grid && grid->isVisible())
        grid->setFocus();
}

} // namespace

bool TypedEdits::write(const QString& label, const QString& stopped)
{
    std::vector<Written> written;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        const QPointer<TfraData>& frame = m_frames[i];
        if (!frame || !Editing(*frame))
            continue;
        Connection* connection = frame->qryData.connection();
        const quint64 ends = connection ? connection->endsFound() : 0;
        const QString name = EditBeingTypedName(*frame);
        bool changed = false;
        try {
            changed = frame->qryData.changesPending();
            frame->qryData.checkBrowseMode();
        } catch (const std::exception& e) {
            TellRefused(m_frames, i, connection, written, ends, label, stopped, name, ErrorText(e));
            return false;
        }
        // What holds the write now, as its own step asked the server: an open transaction
        // keeps it (PostedEdits, for an end to type again), or it committed by itself.
        if (changed && connection)
            written.push_back(Written{name, connection, PostedEdits::HeldOpen(*connection), connection->transactionsEnded()});
    }
    return true;
}

std::optional<PostedEdit> KeepPostedEdit(TfraData& frame)
{
    if (!Editing(frame) || !frame.qryData.changesPending())
        return std::nullopt;
    return PostedEdit{&frame, EditBeingTypedName(frame), frame.KeepTyped(), ColumnTitles(frame)};
}

QStringList ColumnTitles(const TfraData& frame)
{
    QStringList titles;
    for (int c = 0; c < frame.qryData.fieldCount(); ++c)
        titles << frame.qryData.field(c).displayLabel();
    return titles;
}

void TypeAgain(std::vector<PostedEdit>& edits, QStringList& retyped, QStringList& lost)
{
    for (PostedEdit& edit : edits) {
        if (!edit.frame) {
            lost << edit.name + u"\n　ウィンドウが閉じられています。"_s + TfraData::SeenAndTypedText(edit.typed.values, edit.columns);
            continue;
        }
        try {
            edit.frame->TypeAgain(edit.typed);
            retyped << edit.name;
        } catch (const std::exception& e) {
            lost << edit.name + u"\n　"_s + ErrorText(e);
        }
    }
}

void TypedEdits::drop()
{
    for (const QPointer<TfraData>& frame : m_frames) {
        if (frame && Editing(*frame))
            frame->qryData.cancel();
    }
}

QString ServerHoldsText(Connection& connection, quint64 endsBefore)
{
    if (connection.endsFound() == endsBefore)
        return ServerHoldsText(connection);
    // What the server holds now is the next transaction the program began after the end
    // (AutoTran's): the user must hear what the end left.
    const ServerTransaction found = connection.foundAtLastEnd();
    QString text = found.known() && found.count > 0
        ? u"サーバーのトランザクションはコミットできない状態になっていたため、ロールバックしました "
          "(@@TRANCOUNT = %1、XACT_STATE() = %2)。"_s.arg(found.count).arg(found.state)
        : u"サーバーのトランザクションは終了していました (@@TRANCOUNT = 0)。"_s;
    if (connection.ownsTransaction())
        text += u"その後、自動で次のトランザクションを開始しました。"_s;
    return text;
}

QString ServerHoldsText(Connection& connection)
{
    ServerTransaction held;
    try {
        held = connection.serverTransaction();
    } catch (const DbError& e) {
        return u"サーバーが保持しているトランザクションを確かめられませんでした。\n"_s + e.message();
    }
    if (!held.known())
        return QString();
    if (held.count == 0)
        return u"サーバーにトランザクションは開いていません (@@TRANCOUNT = 0)。"_s;
    if (held.count == 1 && connection.ownsTransaction())
        return u"サーバーに開いているのは、自動で開始したトランザクションです (@@TRANCOUNT = 1)。"_s;
    return u"サーバーにはトランザクションが開いています (@@TRANCOUNT = %1)。"_s.arg(held.count);
}
