#pragma once
// TfrmRestore: RESTORE DATABASE or LOG statements, one per chosen backup set of backup files
// on the server, with new physical names for the database files and a recovery state, run
// on the DDL road in master. A server-level window: its own connection box (no Azure
// connections), one window per connection key. The rules live in frestore_model and
// frestore_build, the reads of the backup files in frestore_load.
#include "admin/fadminrun.h"
#include "admin/frestore_model.h"

#include <optional>

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class TqvCheckBox;
class TqvStrEdit;
class TqvStringGrid;

class TfrmRestore final : public TfrmAdminRun {
    Q_OBJECT
public:
    // Opens the window for AOwner's connection with Item (may be empty) as the target
    // database; nothing is read yet. An open window of the same key comes forward and the
    // call ends in SilentAbort.
    static TfrmRestore* ShowWindow(TfrmObject& AOwner, const QString& Item);
    ~TfrmRestore() override;

    [[nodiscard]] RestoreForm form() const;
    [[nodiscard]] RestoreKind kind() const;
    [[nodiscard]] RestoreState state() const;

    // Checks the form, then runs the statements on the DDL road: the open transaction is
    // committed first, a new one follows with AutoTran whatever happened, and the object
    // list's tree is rebuilt unless the run stopped or failed.
    void btnExecClick();
    // The sets of every named backup file that the kind lists, then the database files; ends
    // in SilentAbort (the selection page shown) when no file is named. A failed read is told
    // once and leaves the target as it was; false then.
    bool GetBackupSet();
    // The database files of the first listed set's backup files (all named files when none is
    // listed) with their proposed names; ends in SilentAbort (the selection page shown) when
    // no file is named. typing: the same failure as the last one told is not told again.
    // False when the read failed.
    bool GetDatabaseFile(bool typing = false);

    void cmbDatabaseChange();
    void pagRestoreChange();
    void rdoRestoreTypeClick();
    void rdoRestoreStateClick();
    void btnStandbyFileClick();
    void grdBackupFileEditButtonClick();
    // A path the user typed into the file grid, once the edit has stored it: read as a
    // chosen one.
    void grdBackupFileSetEditText();
    void grdBackupFileExit();
    void grdDatabaseFileSelectCell(int col, int row);
    void btnColInsertClick();
    void btnColDeleteClick();

    QTabWidget* pagRestore = nullptr;
    QGroupBox* grpDevice = nullptr;
    TqvStringGrid* grdBackupFile = nullptr;
    QGroupBox* grpRestoreType = nullptr;
    QButtonGroup* rdoRestoreType = nullptr;
    QGroupBox* grpBackupSet = nullptr;
    TqvStringGrid* grdBackupSet = nullptr;
    QGroupBox* grpOption = nullptr;
    TqvCheckBox* chkOverWrite = nullptr;
    TqvStringGrid* grdDatabaseFile = nullptr;
    QGroupBox* grpRestoreState = nullptr;
    QButtonGroup* rdoRestoreState = nullptr;
    TqvStrEdit* txtStandbyFile = nullptr;
    QPushButton* btnStandbyFile = nullptr;

private:
    explicit TfrmRestore(TfrmMain& main);
    QWidget* createSelectPage() override;
    QWidget* createOptionPage() override;
    void connectSignals() override;
    [[nodiscard]] QStringList namedFiles() const;
    [[nodiscard]] QStringList fileListFiles() const;
    [[nodiscard]] QString backupFolder();
    [[nodiscard]] QString standbyDefault();
    void setStateItem(RestoreState value);
    // The selection page with focus on w, and the handler that got here ends.
    [[noreturn]] void backToSelection(QWidget* focus);
    // A failed read of a backup file, with the server's text; while typing, once for the same
    // message.
    void tellReadFailure(const std::exception& e, const QString& what, bool typing);
    // Unticks and empties the set list.
    void clearSets();
    // The set list left without sets: a read of the named files failed (told already).
    void setsUnread();
    // Puts path into row as the file dialog's choice does: refused (false, the row's previous
    // text back) when another row names it or it holds another backup than the other rows'
    // files; otherwise the sets are read. False also when a read failed.
    bool takeBackupFile(int row, const QString& path, const QString& previous);
    // The typed path that is waiting to be read, read now; true when nothing waits or it was
    // taken and read.
    bool takeTypedFile();
    // Whether the set list stems from the files named now, read without failure.
    [[nodiscard]] bool setsReadForNamedFiles() const;
    QString m_lastFailure;
    QList<QStringList> m_setFiles;   // the backup files of each listed set, by set row - 1
    // The named files the set list was last read for, and whether that read (sets or
    // database files) failed.
    QStringList m_setsReadFor;
    bool m_readFailed = false;
    // A typed path stored in the grid and not read yet: its row and the row's text before.
    struct TypedFile {
        int row = -1;
        QString previous;
    };
    std::optional<TypedFile> m_typed;
    bool m_choosing = false;   // the file dialog of the cell's button is open
};

// Registers "actAdminRestore" and the tree's "actRestore".
void InstallRestoreWindow(TfrmMain& main);
