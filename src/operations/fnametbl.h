#pragma once
// TfrmNameTable: the script-name table of a server, opened modally from the script options'
// "設定": it picks the connection, database, schema and table, creates the table when it is
// missing, fills it with a row per object, and edits its rows in the data frame. The edits go
// to that table through the frame's own query only, never through a program-wide target.
#include "platform/db/dbquery.h"
#include "shell/qvforms.h"

#include <QPointer>

#include <vector>

class QAction;
class QComboBox;
class QToolBar;
class QToolButton;
class TfraData;
class TqvComboBox;

class TfrmNameTable final : public TqvForm {
    Q_OBJECT
public:
    // Shows the window for AOwner's connection and returns once it is closed.
    static void ShowWindow(TfrmObject& AOwner);

    explicit TfrmNameTable(TfrmObject& AOwner);
    ~TfrmNameTable() override;

    // Reopens the table of the boxes; any failure leaves the grid empty. A table that is
    // missing or has other columns is what the window is there to mend and passes without a
    // message; any other failure (no rights, no such database) is told with the server's text.
    void Reload(QObject* Sender) override;
    // The set of connections changed: the box follows; the window closes when its entry is gone.
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    void btnCommitClick();
    void btnExitClick();
    void mnuInstDataClick();
    void cmbConnectionSelect();
    void cmbSchemaChange();
    void cmbSchemaDropDown();
    void cmbNameDropDown();

    // Whether the last reload read the five columns (or had nothing to read).
    [[nodiscard]] bool LayoutMatches() const { return m_layoutOk; }

    QToolBar* tolCmd = nullptr;
    QToolButton* btnCommit = nullptr;
    QAction* mnuInstData = nullptr;
    QToolButton* btnExit = nullptr;
    QComboBox* cmbConnection = nullptr;
    QComboBox* cmbDatabase = nullptr;
    TqvComboBox* cmbSchema = nullptr;
    TqvComboBox* cmbName = nullptr;
    TfraData* fraData = nullptr;

protected:
    void ReleaseForClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void createLayout();
    void connectSignals();
    QString database() const;
    QString schema() const;
    QString table() const;
    QString server() const;
    void applyConnectionState();
    // No rows shown and nothing to store into: a read failed or was not possible.
    void showNoTable();
    // Reload's work: false when a failure was told, so that a caller does not go on to
    // tell the same failure again.
    bool reloadTable();
    // Steps after the boxes were checked: reload, existence test, creation and initial rows.
    void registerTable();

    std::vector<QPointer<QWidget>> m_forms;
    Query m_qry;
    bool m_layoutOk = false;
    bool m_shown = false;
};

// Registers the window as the script options' "設定".
void InstallNameTableWindow();
