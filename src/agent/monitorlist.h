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
class QMenu;
class QWidget;
class TfrmMain;
class TfrmObject;
class TqvForm;
class TqvListView;
class Query;
class RowStore;

// The connection window a main-window command works on: the current object list window, or
// the owner of the current tool window; nullptr for none or an Azure connection, which the
// monitors do not serve.
[[nodiscard]] TfrmObject* MonitorOwnerOf(QWidget* current);
// A command of a monitor's bar: its image from the main window's button images, the hint
// "tool tip|status text".
[[nodiscard]] QAction* MonitorAction(TqvForm& form, const QString& name, const QString& caption, const QString& hint,
                                     int image);
// Caption + " - " + the owner's login @ server.database, the task button its login @ server.
void ApplyMonitorCaptions(TqvForm& form, const QString& caption);
// Closes the form's frame in the main window (the form itself before it has one).
void CloseMonitor(TqvForm& form);

// Registers a monitor: the main window's command opener (the current connection, every
// database) and the object tree's treeCommand (the node's database); neither on Azure.
using MonitorCreate = void (*)(TfrmObject& owner, const QString& database);
void InstallMonitor(TfrmMain& main, const QString& opener, const QString& treeCommand, MonitorCreate create);

// A new monitor's first list: every database when database is empty (allDatabases, the
// connection change), else the database box with the trimmed database chosen (none when the
// box lacks it), the captions, and the list unless the database list was refused.
void StartMonitor(TqvForm& form, QComboBox* databaseBox, const QString& database, const QString& caption,
                  const std::function<void()>& allDatabases);
// The monitor follows its connection box to another connection: the database box and the
// captions of that connection, then the list; when its databases could not be read (told),
// the list is left empty, with no rows of the connection it left, and 最新 tries again.
void RetargetMonitor(TqvForm& form, QComboBox* databaseBox, TqvListView& list, const QString& caption,
                     QObject* sender);

// The pane under a monitor's list: "最後に実行したSQL", several rows selectable, its popup
// with the main window's コピー.
[[nodiscard]] TqvListView* CreateStatementPane(TqvForm& form, QWidget* parent, QMenu*& popup);
// Draws list's rows with the owner connection's own session in blue, and the texts of
// redColumn (-1: none) in red.
void SetMonitorDelegate(TqvListView& list, const TqvForm& form, int redColumn = -1);

// The owner window's logon as the second session repeats it.
[[nodiscard]] MonitorLogin MonitorLoginOf(const TfrmObject& owner);
// A second session of owner's logon, connected; a refused logon throws the server's error.
[[nodiscard]] MonitorConnection OpenMonitorSession(const TfrmObject& owner);

// The database box: "(すべて)" first and chosen, then owner's databases (none when owner is
// nullptr; a failed read is told, leaves only the first entry and returns false: the monitor
// then opens no second session, whose logon could only fail the same way and tell it twice).
bool FillMonitorDatabaseBox(QComboBox* box, TfrmObject* owner);
// Adds the last statement the process of a row caption sent as one pane row, read on a
// session of owner's logon of its own. A session that cannot be opened is told as that
// process's statement not read ("プロセス 60 の最後に実行したSQLを読み込めませんでした。"); a
// statement that cannot be read leaves the pane as it was.
void AddLastStatement(const TfrmObject& owner, const QString& caption, TqvListView& pane);

// The text of a monitor list's cell (column 0: the caption) from the record at `row` of its
// statement's records.
using MonitorCellText = QString (*)(const RowStore& rows, int row, int column);
// Gives list the records of the open result q as its rows, in one change: the list makes the
// texts of the rows it paints, sorts by or is asked for, when it needs them. keep, when given,
// leaves out the records it answers false for.
void FillMonitorList(TqvListView& list, Query& q, MonitorCellText text,
                     const std::function<bool(const RowStore& rows, int row)>& keep = {});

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
