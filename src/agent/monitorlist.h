#pragma once
// What the process and lock monitors share on the window side: the second session of an
// owner window's logon, and their lists, every cell drawn by the window on one line with
// margins and an ellipsis, the rows of the user's own main session in blue, and optionally
// one column whose texts are red.
#include "agent/monitorconn_sql.h"

#include <QStyledItemDelegate>

#include <functional>

class QAction;
class QComboBox;
class QWidget;
class TfrmObject;
class TqvForm;
class TqvImageList;
class TqvListView;

// The connection window a main-window command works on: the current object list window, or
// the owner of the current tool window; nullptr for none or an Azure connection, which the
// monitors do not serve.
[[nodiscard]] TfrmObject* MonitorOwnerOf(QWidget* current);
// A command of a monitor's bar: its image from images, the hint "tool tip|status text".
[[nodiscard]] QAction* MonitorAction(QWidget* parent, const TqvImageList& images, const QString& name,
                                     const QString& caption, const QString& hint, int image);
// Caption + " - " + the owner's login @ server.database, the task button its login @ server.
void ApplyMonitorCaptions(TqvForm& form, const QString& caption);
// Closes the form's frame in the main window (the form itself before it has one).
void CloseMonitor(TqvForm& form);

// The owner window's logon as the second session repeats it.
[[nodiscard]] MonitorLogin MonitorLoginOf(const TfrmObject& owner);
// A second session of owner's logon, connected; a refused logon throws the server's error.
[[nodiscard]] MonitorConnection OpenMonitorSession(const TfrmObject& owner);

// The database box: "(すべて)" first and chosen, then owner's databases (none when owner is
// nullptr; a failed read is told, leaves only the first entry and returns false: the monitor
// then opens no second session, whose logon could only fail the same way and tell it twice).
bool FillMonitorDatabaseBox(QComboBox* box, TfrmObject* owner);
// Adds the last statement the process of a row caption sent as one pane row, read on a
// session of owner's logon of its own. A session that cannot be opened throws; a statement
// that cannot be read leaves the pane as it was.
void AddLastStatement(const TfrmObject& owner, const QString& caption, TqvListView& pane);

struct MonitorDrawState {
    int ownSessionId = 0;   // the owner connection's session id; 0 marks nothing
    int redColumn = -1;     // a column whose non-empty texts are red; -1 for none
};

class MonitorListDelegate final : public QStyledItemDelegate {
public:
    // redRow, when given, paints whole rows red (unless selected).
    MonitorListDelegate(std::function<MonitorDrawState()> state, QObject* parent,
                        std::function<bool(const QModelIndex& index)> redRow = {});
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<MonitorDrawState()> m_state;
    std::function<bool(const QModelIndex& index)> m_redRow;
};

// Whether a row caption (a process id right-aligned in blanks) names the session ownId.
[[nodiscard]] bool IsOwnSessionCaption(const QString& caption, int ownId);
