#pragma once
// TfrmLoader ("BCP"): the bulk-copy window of one connection. "DB→ファイル" writes the format
// and data files of the chosen tables and views into a folder, "ファイル→DB" loads one data
// file into one object, "結果ログ" shows the tool's output. One window per connection.
#include "datatools/floader_model.h"
#include "shell/objactions_model.h"
#include "shell/qvforms.h"

#include <QList>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;
class ServerWindowConnections;
class TqvMemo;

class TfrmLoader final : public TqvForm {
    Q_OBJECT
public:
    // The window of AOwner's connection with objects chosen for the unload (those the lists
    // hold; others are dropped). A window open for that connection comes forward instead.
    // An Azure SQL Database connection is refused with a message. Failures of the first
    // listing reach the caller; the window stays open with what was read. The object lists
    // open at `openAt` (the object the user had selected) when they hold it.
    static TfrmLoader* ShowWindow(TfrmObject& AOwner, const QList<BulkLoadItem>& objects = {},
                                  const std::optional<BulkLoadItem>& openAt = std::nullopt);

    explicit TfrmLoader(TfrmMain& main);
    ~TfrmLoader() override;

    // Lists every table and view of the owner's databases into both unload lists and the
    // load page's object box; a database the server refuses ends the listing with its error.
    void ListObjects();
    // 実行: the checks of the page shown, the question, the options stored, then the run.
    void btnExecClick();
    void btnExitClick();
    // The move buttons and their keys.
    void btnInsAllClick();
    void btnInsClick();
    void btnDelClick();
    void btnDelAllClick();
    // The file buttons; a test may answer the dialogs through SetFileChooser.
    void btnExpFileClick();
    void btnLoadFileClick();
    void btnDataFileClick();
    void btnLoaderPgmClick();
    // The proposals of leaving the format and the data file field.
    void txtControlFileExit();
    void txtDataFileExit();
    void rdoUserIDClick();
    void chkSQLWindowClick();
    // A tool that writes no format files unticks and disables their box.
    void txtLoaderChange();

    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // What a file button asks: the dialog's kind, caption or filters, and start; an empty
    // answer changes nothing.
    enum class FileAsk { Folder, OpenFile, Program };
    using FileChooser = std::function<QString(FileAsk kind, const QString& filter, const QString& start)>;
    static void SetFileChooser(FileChooser chooser);

    QToolBar* tolCmd = nullptr;
    QToolButton* btnExec = nullptr;
    QToolButton* btnExit = nullptr;
    QComboBox* cmbDBName = nullptr;
    QTabWidget* pagLoader = nullptr;
    QWidget* tabUnload = nullptr;
    QWidget* TabLoad = nullptr;
    QWidget* tabLog = nullptr;
    QLineEdit* txtSaveDir = nullptr;
    QToolButton* btnExpFile = nullptr;
    QCheckBox* chkCtlFile = nullptr;
    QCheckBox* chkDataFile = nullptr;
    QListWidget* lstSelect = nullptr;
    QListWidget* lstAll = nullptr;
    QLabel* lblAll = nullptr;
    QWidget* pnlMove = nullptr;
    QToolButton* btnInsAll = nullptr;
    QToolButton* btnIns = nullptr;
    QToolButton* btnDel = nullptr;
    QToolButton* btnDelAll = nullptr;
    QComboBox* cmbObject = nullptr;
    QLineEdit* txtControlFile = nullptr;
    QToolButton* btnLoadFile = nullptr;
    QLineEdit* txtDataFile = nullptr;
    QToolButton* btnDataFile = nullptr;
    QLineEdit* txtLogFile = nullptr;
    QLineEdit* txtBadFile = nullptr;
    QWidget* rdoUserID = nullptr;
    QRadioButton* rdoCurrentUser = nullptr;
    QRadioButton* rdoSpecifyUser = nullptr;
    QCheckBox* chkSQLWindow = nullptr;
    QLabel* lblUserID = nullptr;
    QLineEdit* txtUserID = nullptr;
    QLabel* lblPass = nullptr;
    QLineEdit* txtPass = nullptr;
    QLineEdit* txtFirstRow = nullptr;
    QLineEdit* txtLastRow = nullptr;
    QLineEdit* txtRows = nullptr;
    QLineEdit* txtErrors = nullptr;
    QLineEdit* txtBindSize = nullptr;
    QCheckBox* chkQuoted = nullptr;
    QCheckBox* chkBackground = nullptr;
    QLineEdit* txtLoader = nullptr;
    QToolButton* btnLoaderPgm = nullptr;
    TqvMemo* txtLog = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    QWidget* createUnloadPage();
    QWidget* createLoadPage();
    void connectSignals();
    void showOptions();
    void storeOptions(bool load);
    void preselect(const QList<BulkLoadItem>& objects);
    void openListsAt(const BulkLoadItem& object);
    void moveEntries(QListWidget* from, QListWidget* to, bool all);
    void applyProposal(const LoaderProposal& proposal);
    void pageChanged(int index);
    // A failed check: its message, its page, its field.
    void refuse(const QString& text, QWidget* page, QWidget* field);
    // The tool missing, or unable to do what the fields ask: told before the question, so
    // nothing is created or stored. True when refused.
    bool refuseWhatTheToolCannotDo(bool unload);
    [[nodiscard]] BcpFields fields() const;
    [[nodiscard]] BcpConnection connectionOf() const;
    void runUnload();
    void runLoad();

    ServerWindowConnections* m_connections = nullptr;
    bool m_shown = false;
    QString m_proposedDataFile;     // the data file a format file proposed last
    QString m_listStart;            // the object box's entry its list opens at while it is empty
};

// Registers the window as the main window's "BCP(&O)" and the object list's "BCP(&L)".
void InstallLoaderWindow(TfrmMain& main);
