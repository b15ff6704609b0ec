#pragma once
// The connection and database boxes that the SQL window and the script runner keep of their
// own: a copy of the main window's connection box, each entry with its connection window.
#include <QPointer>
#include <QString>

#include <vector>

class QComboBox;
class QWidget;
class TdmSQLServer;
class TfrmMain;
class TfrmObject;

using ConnectionForms = std::vector<QPointer<QWidget>>;

// The text of a connection's entry: login " @ " server "." database, each trimmed.
[[nodiscard]] QString ConnectionLabel(const QString& login, const TdmSQLServer& dm);
// pnlName: "接続" cmbDBName and "データベース" cmbDatabase in a row.
[[nodiscard]] QWidget* CreateConnectionPanel(QWidget* parent, QComboBox*& cmbDBName, QComboBox*& cmbDatabase);
// The main window's entries with their windows, without the box's change signals.
void CopyConnectionBox(const TfrmMain& main, QComboBox* box, ConnectionForms& forms);
// Selects owner's entry; an Azure connection's entry names the user as entered at logon.
void SelectOwnerEntry(QComboBox* box, const TfrmObject& owner);
// The connection window of the selected entry; nullptr when it is gone.
[[nodiscard]] TfrmObject* SelectedConnection(const QComboBox* box, const ConnectionForms& forms);
// The owner's databases with its current one selected; a failed read is told and leaves the
// box empty. Disabled on Azure, which switches no database.
void FillDatabaseBox(QComboBox* box, TfrmObject& owner);
// The set of connections changed: the box copies the main window's again and keeps its entry.
// False when the box is empty or its entry is gone: the window has no connection left.
[[nodiscard]] bool KeepConnectionEntry(const TfrmMain& main, QComboBox* box, ConnectionForms& forms);
