#pragma once
// TfrmAttach: attaches a database to the server from its files with sp_attach_db. The user
// names the primary data file as the server sees it; the server reads the database's name
// and its files from it, the user corrects the list, and the attach runs on the window's
// connection. A server-level window: its own connection box (no Azure connections), one
// window per connection key.
#include "shell/qvforms.h"

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class ServerWindowConnections;
class TqvCommandBar;
class TqvStrEdit;
class TqvStringGrid;

class TfrmAttach final : public TqvForm {
    Q_OBJECT
public:
    // Opens the window for AOwner's connection; an open window of the same key comes forward
    // and the call ends in SilentAbort, as it does when the connection is Azure's.
    static TfrmAttach* ShowWindow(TfrmObject& AOwner);
    ~TfrmAttach() override;

    // The server-path dialog for the primary file, then (with the path taken) its database's
    // name when none is typed and its files into the grid. Server errors reach the caller.
    void btnMDFFileClick();
    // Reads name and files of the primary file at path (the button's work after the dialog).
    void ReadPrimaryFile(const QString& path);
    // Checks the name and the files, then attaches.
    void actExecExecute();
    void UpdateActions();
    // The grid's file column, every row.
    [[nodiscard]] QStringList Files() const;

    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    QAction* actExec = nullptr;
    QAction* actExit = nullptr;
    TqvCommandBar* tolCmd = nullptr;
    QComboBox* cmbConnection = nullptr;
    QLabel* lblMdfFile = nullptr;
    TqvStrEdit* txtMdfFile = nullptr;
    QToolButton* btnMDFFile = nullptr;
    TqvStrEdit* txtdatabase = nullptr;
    TqvStringGrid* grdFile = nullptr;

private:
    explicit TfrmAttach(TfrmMain& main);
    void createActions();
    void createLayout();
    void connectSignals();
    void clearGrid();

    ServerWindowConnections* m_connections = nullptr;
};

// Registers the main window's "actAdminAttach".
void InstallAttachWindow(TfrmMain& main);
