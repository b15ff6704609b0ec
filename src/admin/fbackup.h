#pragma once
// TfrmBackup: one BACKUP DATABASE or BACKUP LOG of a database of a SQL Server connection,
// built from the form (fbackup_build) and run on the DDL road, optionally verified on the
// server. A server-level window: its own connection box (no Azure connections, which take
// no backups), one window per connection key.
#include "admin/fadminrun.h"
#include "admin/fbackup_model.h"

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QTabWidget;
class QToolButton;
class TqvCheckBox;
class TqvStrEdit;
class TqvStringGrid;

class TfrmBackup final : public TfrmAdminRun {
    Q_OBJECT
public:
    // Opens the window for AOwner's connection with Database (blank: the connection's current
    // database) to back up; an open window of the same key comes forward and the call ends in
    // SilentAbort. A failing read of the destinations reaches the caller, the window open.
    static TfrmBackup* ShowWindow(TfrmObject& AOwner, const QString& Database);
    ~TfrmBackup() override;

    // The form as the statement reads it.
    [[nodiscard]] BackupForm form() const;
    [[nodiscard]] BackupKind kind() const;

    // Checks the form, then runs its statement on the DDL road (the preview, when the user
    // asks for one, may be edited or cancelled); the open transaction is committed first.
    void Compile();
    // The destinations of the database box's database: its latest backup's files, or the
    // default folder's file.
    void GetBakPath();
    // The data files of the database box's database; ticks stay on rows that keep their place.
    void GetFileGroup();

    void cmbConnectionChange();
    void cmbDatabaseChange();
    void rdoBackupTypeClick();
    void rdoOverWriteClick();
    void chkBackupSetClick();
    void rdoBackupSetClick();
    void grdOutputSelectCell(int col, int row);
    void grdOutputEditButtonClick();
    // A destination typed into a row: refused, like one chosen through the row's button,
    // when another row names the same file.
    void grdOutputBeforeSetEditText(int col, int row, QString& value);
    void btnColInsertClick();
    void btnColDeleteClick();

    QTabWidget* pagBackup = nullptr;
    TqvStrEdit* txtName = nullptr;
    TqvStrEdit* txtExplain = nullptr;
    QButtonGroup* rdoOverWrite = nullptr;
    TqvCheckBox* chkOverwrite = nullptr;
    QGroupBox* grpBackupType = nullptr;
    QButtonGroup* rdoBackupType = nullptr;
    QGroupBox* grpOutput = nullptr;
    TqvStringGrid* grdOutput = nullptr;
    QGroupBox* grpFilegroup = nullptr;
    TqvStringGrid* grdFilegroup = nullptr;
    QGroupBox* grpOption = nullptr;
    TqvCheckBox* chkBackupCheck = nullptr;
    TqvCheckBox* chkDeleteTRN = nullptr;
    TqvCheckBox* chkBackupSet = nullptr;
    QButtonGroup* rdoBackupSet = nullptr;
    TqvStrEdit* txtPeriod = nullptr;
    TqvStrEdit* txtDate = nullptr;

private:
    explicit TfrmBackup(TfrmMain& main);
    QWidget* createSelectPage() override;
    QWidget* createOptionPage() override;
    void connectSignals() override;
    // The name for the database box's text and the chosen kind; the file kind reads its files.
    void applyKindName();
    // Another destination row names the file path names (both trimmed, as the statement
    // sends them); an empty path is never the same file.
    [[nodiscard]] bool destinationElsewhere(int row, const QString& path) const;

    bool m_destinationRefused = false;   // a typed destination was refused since Compile began
    bool m_sameFileTelling = false;      // the refusal's box is on its way or showing
};

// Registers "actAdminBackup" (the current connection's database) and the tree's "actBackUp".
void InstallBackupWindow(TfrmMain& main);
