#pragma once
// TfrmSQLLog: the dialog "SQL 一覧" in which the user browses the SQL history and the
// favourites, previews an entry, picks one for the SQL window, registers history entries as
// favourites, renames favourites and reorders and deletes entries. Deleting, moving and
// renaming change only the lists; their index files follow when an SQL window is created or
// an entry is written.
#include "sqleditor/fsqllog_model.h"

#include <QDialog>

class QAction;
class QLineEdit;
class QMenu;
class QResizeEvent;
class QShowEvent;
class QSplitter;
class QTabWidget;
class QToolBar;
class TfrmMain;
class TqvForm;
class TqvListView;
class TqvMemo;

// The history of this program: the options' temporary folder and encoding, and which index
// files loaded at start (only those may be written).
[[nodiscard]] SqlHistoryStore ProgramHistoryStore(const TfrmMain& main);
// An entry's text for an editor, read under the wait cursor; "" when its file is gone or
// cannot be read: the editor then shows empty, without a message.
[[nodiscard]] QString LoadHistoryEntryText(const TfrmMain& main, const QString& fileName);

class TfrmSQLLog final : public QDialog {
    Q_OBJECT
public:
    // Shows the dialog modally over AOwner and returns "H" (history page active at the end)
    // or "F" (favourites) followed by the chosen index, -1 when nothing was chosen.
    static QString ShowWindow(TqvForm& AOwner);

    TfrmSQLLog(TqvForm& AOwner, SqlHistoryStore store);
    ~TfrmSQLLog() override;

    // The result ShowWindow returns, from the state the dialog is in now.
    [[nodiscard]] QString Result() const;
    [[nodiscard]] bool HistoryPage() const;
    [[nodiscard]] QStringList& PageIndex() const;

    // Rebuilds the list of the active page: the list moves onto it, columns by page, then
    // one file read per entry. An entry whose file cannot be read keeps an empty row.
    void BuildList();
    void UpdateButtons();
    void ShowPreview();

    void btnSelectClick();
    void btnExitClick();
    void btnDelClick();
    // -1 up, +1 down.
    void MoveSelected(int step);
    void btnRegistClick();
    void btnFindClick();
    void StartRename();

    QToolBar* tolCmd = nullptr;
    QToolBar* tolOption = nullptr;
    QAction* btnSelect = nullptr;
    QAction* btnRegist = nullptr;
    QAction* btnDel = nullptr;
    QAction* btnExit = nullptr;
    QAction* btnUp = nullptr;
    QAction* btnDown = nullptr;
    QAction* btnFind = nullptr;
    QWidget* pnlFind = nullptr;
    QLineEdit* txtFind = nullptr;
    QTabWidget* pagSQLList = nullptr;
    QWidget* tabSQLHistory = nullptr;
    QWidget* tabFavoriteSQL = nullptr;
    TqvListView* lstSQL = nullptr;
    TqvMemo* txtSQL = nullptr;
    QMenu* popSqlLogMenu = nullptr;
    QAction* mnuRename = nullptr;

public slots:
    // The close box and Esc: nothing was chosen.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createActions(TqvForm& owner);
    void createLayout();
    void connectSignals();
    void LoadWindowSize();
    void SaveWindowSize() const;
    void fitSqlColumn();
    void lstSQLEdited(int row, QString& caption);

    SqlHistoryStore m_store;
    QSplitter* m_split = nullptr;
    int m_chosen = -1;       // the item index when the dialog closed
    bool m_built = false;
};
