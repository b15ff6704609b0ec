#pragma once
// Pieces the server-level administration windows build alike: radio groups in columns,
// upper-case edits, the connection row of the command bar, the opening of a new window, the
// grid buttons that add and remove rows, and the opener's connection.
#include <QString>
#include <QStringList>

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QTabWidget;
class QToolButton;
class QWidget;
class ServerWindowConnections;
class TfrmObject;
class TqvCommandBar;
class TqvForm;
class TqvStrEdit;

// The items of a radio group in `columns` columns (filled top to bottom), ids in item order,
// the first chosen.
QButtonGroup* AdminRadioGroup(QGroupBox* box, const QStringList& items, int columns);
// An edit that turns what is typed into upper case.
TqvStrEdit* UpperCaseEdit(QWidget* parent, const QString& name);
// The panel "接続" with the connection box (330 wide) added to a server-level window's bar.
QComboBox* AddConnectionPanel(TqvCommandBar& bar);
// The frame of a server-level window: the command bar (run, close, "接続" and the connection
// box, 330 wide) above the pages "選択" and "オプション".
struct ServerWindowFrame {
    TqvCommandBar* bar = nullptr;
    QComboBox* connection = nullptr;
    QTabWidget* pages = nullptr;
};
ServerWindowFrame BuildServerWindowFrame(TqvForm& window, QAction* exec, QAction* exit, const QString& pagesName,
                                         QWidget* select, QWidget* option);
// What every server-level window does as it opens: its task button, icon and caption (key),
// the task caption (opener's login @ server), and the connection box filled with the opener's
// entry selected: the key names the opener, and another logon with its label is another
// connection. The connection the window is bound to; nullptr when the opener has no entry.
TfrmObject* OpenServerWindow(TqvForm& window, ServerWindowConnections& connections, int image, const QString& key,
                             const TfrmObject& opener);
// OpenServerWindow for a window just created with new: when it cannot be bound the window is
// deleted and the failure reaches the caller. When the owner has no entry (only an Azure
// connection is current and the window takes none) the user is told that Azure connections
// do not offer `caption` ("バックアップ"), then SilentAbort.
TfrmObject& OpenNewServerWindow(TqvForm* window, ServerWindowConnections& connections, int image, const QString& key,
                                const TfrmObject& opener, const QString& caption);
// A row button of a grid: an image of the object image list and its hint.
QToolButton* GridRowButton(TqvForm& window, QWidget* parent, const QString& name, const QString& hint, int image);
// Closes a server-level window through its frame.
void CloseServerWindow(TqvForm& window);
// The connection a main-window command opened with: the current window's, an object list
// window itself or a tool window's owner; nullptr when none.
[[nodiscard]] TfrmObject* OpenerConnection(QWidget* current);
