#pragma once
// What the process and lock monitors share on the window side: the second session of an
// owner window's logon, and their lists, every cell drawn by the window on one line with
// margins and an ellipsis, the rows of the user's own main session in blue, and optionally
// one column whose texts are red.
#include "agent/monitorconn_sql.h"

#include <QStyledItemDelegate>

#include <functional>

class TfrmObject;

// The owner window's logon as the second session repeats it.
[[nodiscard]] MonitorLogin MonitorLoginOf(const TfrmObject& owner);
// A second session of owner's logon, connected; a refused logon throws the server's error.
[[nodiscard]] MonitorConnection OpenMonitorSession(const TfrmObject& owner);

struct MonitorDrawState {
    int ownSessionId = 0;   // the owner connection's session id; 0 marks nothing
    int redColumn = -1;     // a column whose non-empty texts are red; -1 for none
};

class MonitorListDelegate final : public QStyledItemDelegate {
public:
    MonitorListDelegate(std::function<MonitorDrawState()> state, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<MonitorDrawState()> m_state;
};

// Whether a row caption (a process id right-aligned in blanks) names the session ownId.
[[nodiscard]] bool IsOwnSessionCaption(const QString& caption, int ownId);
