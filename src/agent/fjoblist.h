#pragma once
// TfrmJobList: the Agent jobs and job schedules of one server, the place to open, create,
// delete, enable, disable, run and script them and to see the jobs' history. A server-level
// window with its own connection box (no Azure connections).
#include "shell/qvforms.h"

#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QShowEvent;
class QTabWidget;
class ServerWindowConnections;
class TfrmMain;
class TqvCommandBar;
class TqvListView;

class TfrmJobList final : public TqvForm {
    Q_OBJECT
public:
    // Opens the window for AOwner's connection and reads both lists. An open one for the same
    // connection comes forward and SilentAbort ends the call; so it does, after its message,
    // for a connection the box does not offer (Azure).
    static TfrmJobList* Create(TfrmObject& AOwner);
    ~TfrmJobList() override;

    // Reads the jobs and the schedules anew; a refused read is told and what was read stays.
    void Reload(QObject* Sender) override;
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    void mnuNewClick();
    void mnuOpenClick();
    void mnuDelClick();
    void mnuBrokenClick();
    void mnuUnBrokenClick();
    void mnuRunClick();
    void mnuSaveClick();
    void actShowHistExecute();
    // Enables the commands by the page, the selection and the server version.
    void UpdateActions();

    [[nodiscard]] bool onJobPage() const;
    [[nodiscard]] TqvListView* activeList() const;

    TqvCommandBar* tolCmd = nullptr;
    QComboBox* cmbConnection = nullptr;
    QTabWidget* pagJob = nullptr;
    TqvListView* lstJob = nullptr;
    TqvListView* lstSchedule = nullptr;
    QMenu* popList = nullptr;
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actScript = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actEnabled = nullptr;
    QAction* actDisabled = nullptr;
    QAction* actRun = nullptr;
    QAction* actShowHist = nullptr;
    QAction* actExit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TfrmJobList(TfrmMain& main);
    void createActions();
    void createLayout();
    TqvListView* createList(const QString& name);
    void connectSignals();
    void readJobs(TfrmObject& owner);
    void readSchedules(TfrmObject& owner);
    void setEnabledState(bool enable);
    // "ジョブ" or "スケジュール" by the active page.
    [[nodiscard]] QString kindText() const;
    // An item of the active page as the messages name it: "ジョブ A", "ジョブスケジュール daily".
    [[nodiscard]] QString itemText(const TqvListItem& item) const;
    // Runs a user's command: SilentAbort ends it quietly, any other failure is shown under
    // whatFailed.
    void runCommand(const std::function<void()>& command, const QString& whatFailed);

    ServerWindowConnections* m_connections = nullptr;
    bool m_shown = false;
};

// The main window's and the object list's "ジョブ情報(&J)".
void InstallJobListWindow(TfrmMain& main);
