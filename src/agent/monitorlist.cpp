#include "agent/monitorlist.h"

#include "shell/dsqlserver.h"
#include "shell/fobject.h"

#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMonitorCellMargin = 5;

} // namespace

MonitorLogin MonitorLoginOf(const TfrmObject& owner)
{
    const TdmSQLServer& dm = *owner.dmSQLServer();
    MonitorLogin login;
    // On Azure the connection's user name already carries "@server"; the login as entered
    // gets it once more.
    login.login = owner.IsAzure() ? owner.g_UserID : dm.Login();
    login.password = dm.Password();
    login.server = dm.Server();
    login.database = dm.DataBase();
    login.windowsAuth = owner.g_Win_Attest;
    login.azure = owner.IsAzure();
    return login;
}

MonitorConnection OpenMonitorSession(const TfrmObject& owner)
{
    return openMonitorConnection(owner.dmSQLServer()->Connection(), MonitorLoginOf(owner));
}

bool IsOwnSessionCaption(const QString& caption, int ownId)
{
    bool ok = false;
    const int id = caption.trimmed().toInt(&ok);
    return ok && ownId != 0 && id == ownId;
}

MonitorListDelegate::MonitorListDelegate(std::function<MonitorDrawState()> state, QObject* parent)
    : QStyledItemDelegate(parent), m_state(std::move(state))
{
}

void MonitorListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MonitorDrawState s = m_state ? m_state() : MonitorDrawState{};
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& pal = option.palette;
    QColor textColour = selected ? pal.highlightedText().color() : pal.text().color();
    if (!selected) {
        if (IsOwnSessionCaption(index.siblingAtColumn(0).data(Qt::DisplayRole).toString(), s.ownSessionId))
            textColour = Qt::blue;
        if (index.column() == s.redColumn && !index.data(Qt::DisplayRole).toString().isEmpty())
            textColour = Qt::red;
    }
    painter->save();
    painter->fillRect(option.rect, selected ? pal.highlight() : pal.base());
    painter->setPen(textColour);
    const QRect inner = option.rect.adjusted(kMonitorCellMargin, 0, -kMonitorCellMargin, 0);
    const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    // Drawn as plain text: a "&" in a program name is no mnemonic.
    painter->drawText(inner, (align ? align : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
                      option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                    std::max(inner.width(), 0)));
    painter->restore();
}
