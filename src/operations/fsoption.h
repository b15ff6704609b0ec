#pragma once
// TfrmScriptOption: the script options, asked before every script run of a connection
// ("スクリプト出力", with that server's script-name table) and edited on their own from the
// tool menu ("スクリプト出力オプション"). Only "開始" or "OK" stores them.
#include <QDialog>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TfrmMain;
class TfrmObject;
class TqvComboBox;
class TqvStrEdit;

class TfrmScriptOption final : public QDialog {
    Q_OBJECT
public:
    // The form before a run on owner's connection. True when the user pressed "開始": the
    // options are stored, ScriptPath is the output folder (ending in "/") or, for a one-file
    // run, the file, and NameTable the script-name table typed for the server. False when
    // cancelled: nothing is stored and both arguments are left as they were.
    static bool ShowWindow(TfrmObject& owner, QString& ScriptPath, QString& NameTable);
    // The global options, over parent (the main window); true when stored with "OK". The
    // name-table entries are neither shown nor changed.
    static bool ShowWindow(QWidget* parent = nullptr);

    // Opens the script-name table window modally for the owner's server; the window stores
    // the entry it used. "設定" stays disabled until one is registered.
    using NameTableOpener = std::function<void(TfrmObject& owner)>;
    static void SetNameTableOpener(NameTableOpener opener);

    // owner null: the global form.
    TfrmScriptOption(QWidget* parent, TfrmObject* owner);

    [[nodiscard]] TfrmObject* OwnerForm() const { return m_owner; }

    // The controls into the options and back; Store first mends the folder text.
    void Load();
    void Store();

    void chkOneScriptClick();
    void chkInsertClick();
    void chkGrantClick();
    void cmbNameTableChange();
    void cmbNameTableDropDown();
    void btnNameTableClick();
    void btnDialogClick();
    // Refuses an empty folder and a name table that cannot be read (the message, the focus
    // to the box, the dialog stays open); otherwise closes with OK. Stores nothing.
    void btnOkClick();
    void btnCancelClick();
    void btnHelpClick();

    QGroupBox* grpOutput = nullptr;
    QCheckBox* chkOneScript = nullptr;
    QCheckBox* chkDir = nullptr;
    QLabel* lblNameTable = nullptr;
    TqvComboBox* cmbNameTable = nullptr;
    QPushButton* btnNameTable = nullptr;
    QLabel* lblDir = nullptr;
    TqvStrEdit* txtDir = nullptr;
    QToolButton* btnDialog = nullptr;
    QCheckBox* chkSameName = nullptr;
    QGroupBox* rdoDatabase = nullptr;
    QGroupBox* rdoOwner = nullptr;
    QCheckBox* chkIndex = nullptr;
    QCheckBox* chkInsert = nullptr;
    QGroupBox* rdoInsert = nullptr;
    QCheckBox* chkFilegroup = nullptr;
    QCheckBox* chkListViewCol = nullptr;
    QCheckBox* chkGrant = nullptr;
    QGroupBox* rdoGrant = nullptr;
    QCheckBox* chkDrop = nullptr;
    QCheckBox* chkNullLine = nullptr;
    QCheckBox* chkMaskOutput = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnHelp = nullptr;
    // The item choices of the four radio groups (ids 0 to 3, or 0 to 2).
    QButtonGroup* rdoDatabaseItems = nullptr;
    QButtonGroup* rdoOwnerItems = nullptr;
    QButtonGroup* rdoInsertItems = nullptr;
    QButtonGroup* rdoGrantItems = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void createLayout();
    void connectSignals();
    QGroupBox* radioGroup(const QString& name, const QString& caption, const QStringList& items, int columns,
                          QButtonGroup*& group);
    [[nodiscard]] QString ownerServer() const;
    // Whether the typed name table can be read; otherwise the user has been told.
    [[nodiscard]] bool nameTableReadable();

    TfrmObject* m_owner = nullptr;
};

// Registers the form as the script-option prompt of script runs and as the opener of the
// main window's "actToolScriptOption".
void InstallScriptOptionWindow(TfrmMain& main);
