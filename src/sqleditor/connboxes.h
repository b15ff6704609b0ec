#pragma once
// The connection and database boxes that the SQL window and the script runner keep of their
// own: a copy of the main window's connection box, each entry with its connection window.
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QComboBox;
class QWidget;
class TfrmMain;
class TfrmObject;
class TqvForm;

using ConnectionForms = std::vector<QPointer<QWidget>>;

// Which of the main window's connections a box lists; nullptr lists them all.
using ConnectionFilter = bool (*)(const TfrmObject& form);
// Every connection but those to Azure SQL Database, which has no files, backups or agent.
[[nodiscard]] bool NoAzure(const TfrmObject& form);

// pnlName: "接続" cmbDBName and "データベース" cmbDatabase in a row.
[[nodiscard]] QWidget* CreateConnectionPanel(QWidget* parent, QComboBox*& cmbDBName, QComboBox*& cmbDatabase);
// The main window's entries with their windows, without the box's change signals; with a
// filter only the connections it passes. The texts are the main box's, so two logons with
// one label are told apart here as there.
void CopyConnectionBox(const TfrmMain& main, QComboBox* box, ConnectionForms& forms,
                       ConnectionFilter filter = nullptr);
// Selects owner's entry, found by its window (none when owner has none).
void SelectOwnerEntry(QComboBox* box, const ConnectionForms& forms, const TfrmObject& owner);
// The connection window of the selected entry; nullptr when it is gone.
[[nodiscard]] TfrmObject* SelectedConnection(const QComboBox* box, const ConnectionForms& forms);
// The owner's databases with its current one selected; a failed read is told (what failed,
// then the server's text), leaves the
// box empty and returns false (a caller then reads nothing more: it could only fail the same
// way and tell it twice). Disabled on Azure, which switches no database.
bool FillDatabaseBox(QComboBox* box, TfrmObject& owner);
// The set of connections changed: the box copies the main window's again and keeps the entry
// of the connection it had selected.
// False when the box is empty or its entry is gone: the window has no connection left.
[[nodiscard]] bool KeepConnectionEntry(const TfrmMain& main, QComboBox* box, ConnectionForms& forms,
                                       ConnectionFilter filter = nullptr);

// The text a server-level window is found by (TfrmMain::FindWindow): caption + " - " + the
// login, " @ ", the server, "." and the current database, all as the connection holds them,
// untrimmed, and the connection's suffix, so two windows of one connection and one kind are
// one, and another logon with the same label gets a window of its own.
[[nodiscard]] QString ServerWindowKey(const QString& caption, const TfrmObject& form);
// The caption shown: caption + " - " + the connection's trimmed login @ server.database and
// its suffix.
[[nodiscard]] QString ServerWindowCaption(const QString& caption, const TfrmObject& form);

// The connection box of a server-level window (database list, storage, backup, restore,
// attach, agent and data-tool windows): the main window's entries, optionally filtered; the
// entry chosen makes its connection window the form's owner, and the form closes itself
// when its connection is gone or none is left.
class ServerWindowConnections final : public QObject {
    Q_OBJECT
public:
    ServerWindowConnections(TqvForm& form, QComboBox* box, ConnectionFilter filter = nullptr);

    // Copies the main window's entries, selects owner's (none when the filter dropped it or
    // owner is nullptr) and makes it the form's owner. The connection the form is bound to.
    TfrmObject* Fill(const TfrmObject* owner);
    [[nodiscard]] TfrmObject* Selected() const;
    [[nodiscard]] QComboBox* box() const { return m_box; }
    // The form's DBChange: the entry's text is kept, the box filled again and the entry
    // selected again. False when the box is empty or the entry is gone: the form leaves the
    // connection now and closes on the next pass of the event loop.
    bool DBChange();

signals:
    // The user chose another entry; the form is bound to owner already.
    void connectionChosen(TfrmObject* owner);

private:
    void choose();

    TqvForm& m_form;
    QComboBox* m_box;
    ConnectionFilter m_filter;
    ConnectionForms m_forms;
};
