#include "shell/typededits.h"

#include "controls/rdata.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "shell/dsqlserver.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStackedWidget>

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

bool TypedEdits::write(const QString& label, const QString& stopped)
{
    for (const QPointer<TfraData>& frame : m_frames) {
        if (!frame || !Editing(*frame))
            continue;
        try {
            frame->qryData.checkBrowseMode();
        } catch (const std::exception& e) {
            ShowFrame(*frame);
            QString text = u"%1入力中の変更をサーバーに書き込めませんでした。%2変更は入力したまま残っています。\n%3"_s
                               .arg(label.isEmpty() ? QString() : label + u" の"_s, stopped, ErrorText(e));
            if (Connection* connection = frame->qryData.connection()) {
                if (const QString held = ServerHoldsText(*connection); !held.isEmpty())
                    text += u"\n\n"_s + held;
            }
            MsgBox(text, MB_ICONERROR);
            if (QWidget* grid = frame ? frame->VisibleGrid() : nullptr; grid && grid->isVisible())
                grid->setFocus();
            return false;
        }
    }
    return true;
}

void TypedEdits::drop()
{
    for (const QPointer<TfraData>& frame : m_frames) {
        if (frame && Editing(*frame))
            frame->qryData.cancel();
    }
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
