#pragma once
// TfrmExecScript: runs a list of SQL script files one after the other on the connection and
// database chosen in its own boxes, and logs each batch's outcome. The files come from a file
// browser beside the list or are dropped on the window.
#include "platform/db/dbquery.h"
#include "shell/qvforms.h"

#include <QPointer>

#include <array>
#include <vector>

class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QFileSystemModel;
class QListWidget;
class QMenu;
class QShowEvent;
class QSplitter;
class QToolBar;
class QTreeView;
class TqvMemo;
struct ScriptLogLine;
struct ScriptRunResult;

class TfrmExecScript final : public TqvForm {
    Q_OBJECT
public:
    // Builds the window on the main window's current connection; AOwner gives the caption
    // until the connection box has found its entry.
    explicit TfrmExecScript(TfrmObject& AOwner);
    ~TfrmExecScript() override;
    // Builds and shows a window, or brings forward the one already open with that caption.
    static TfrmExecScript* ShowWindow(TfrmObject& AOwner);

    // Asks, then runs every file of the run list. A failure of the "use" step reaches the
    // caller; the run's own failures are logged and counted.
    void actExecExecute();
    // actExec's road: a failure of the "use" step is shown.
    void actExecClick();
    // The paths go to the end of the run list, sorted ignoring case.
    void AddScripts(const QStringList& paths);
    // The file list's selected files, as AddScripts.
    void actSelectExecute();
    void actUpExecute();
    void actDownExecute();
    void actDeleteExecute();
    // The run list's entries, in order.
    [[nodiscard]] QStringList Scripts() const;
    // Shows the folder in the file browser and the folder box.
    void SetFolder(const QString& path);
    [[nodiscard]] QString Folder() const;

    void cmbDBNameChange();
    // The set of connections changed: the box follows the main window's; the window closes
    // when its connection is gone.
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    QToolBar* tolCmd = nullptr;
    QToolBar* tolOption = nullptr;
    QWidget* pnlName = nullptr;
    QComboBox* cmbDBName = nullptr;
    QComboBox* cmbDatabase = nullptr;
    QSplitter* spl1 = nullptr;   // the header above the log
    QSplitter* spl2 = nullptr;   // the run list beside the file browser
    QWidget* pnlHeader = nullptr;
    QWidget* pnlFile = nullptr;
    QComboBox* cmbFolder = nullptr;
    QTreeView* lstFile = nullptr;
    QFileSystemModel* m_files = nullptr;
    QListWidget* lstScript = nullptr;
    TqvMemo* txtLog = nullptr;
    QMenu* mnuTool = nullptr;
    QMenu* MergedMenu() const override { return mnuTool; }
    Query qryExec;

    QAction* actExec = nullptr;
    QAction* actExit = nullptr;
    QAction* actSelect = nullptr;
    QAction* actUp = nullptr;
    QAction* actDown = nullptr;
    QAction* actDelete = nullptr;

    // The least height of the header and width of the run list.
    static constexpr int kSplitterMinimum = 30;

protected:
    void FormActivate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void createActions();
    void createToolBar();
    QWidget* createNamePanel();
    void createFilePanel();
    void createLayout();
    void connectSignals();
    void connectListSignals();
    void applyImages();
    void makeLogOneColoured();
    void updateActions();
    void moveScript(int step);
    void openSelectedScripts();
    void lstFileDoubleClick();
    void lstFileColumnClick(int column);
    void appendLog(const ScriptLogLine& line);
    void finishRun(const ScriptRunResult& result);

    std::vector<QPointer<QWidget>> m_boxForms;   // the connection window of each cmbDBName entry
    std::array<bool, 4> m_descending{};          // the file list's next order per column
    bool m_logEmpty = true;
    // The splitters' places as loaded; they apply once the window has its place.
    int m_headerHeight = 0;
    int m_listWidth = 0;
    bool m_placed = false;
};
