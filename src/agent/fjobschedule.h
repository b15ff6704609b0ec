#pragma once
// Tfrmjobschedule: the definition window of one SQL Server Agent schedule: its kind,
// intervals, days and active period, and the jobs it is attached to (from version 9 a
// schedule is shared by several jobs; below it belongs to exactly one).
#include "agent/agentform.h"
#include "agent/fjobschedule_sql.h"
#include "sqleditor/rmemo.h"

#include <QList>
#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QMenu;
class QSpinBox;
class QTimeEdit;
class TqvCheckBox;
class TqvStrEdit;
class TqvStringGrid;

class Tfrmjobschedule final : public TAgentForm, public IMemoFrameHost {
    Q_OBJECT
public:
    // Opens the window of the schedule (both empty: a new schedule) and shows it. A window
    // that shows it already comes to the front and SilentAbort ends the call; so it does,
    // after its message, when the schedule cannot be read.
    static Tfrmjobschedule* Create(TfrmObject& AOwner, const QString& ScheduleID, const QString& ObjectName);
    // "SCHEDULE - " + name + "(ID:" + id + ") @ " + server + "." + database
    [[nodiscard]] static QString WindowKey(const QString& name, const QString& id, const QString& server,
                                           const QString& database);
    ~Tfrmjobschedule() override;

    void ChangedIsNew() override;
    // Checks the name (and below 9 a job), builds the script of the active page and runs it
    // through the DDL road; after a re-creation the new id is read.
    void Compile(QObject* Sender) override;
    void UpdateActions() override;
    void ShowDefine(bool Drop) override;
    void actDeleteExecute();
    // New, text mode or the source page: the schedule is deleted and created again.
    [[nodiscard]] bool IsRecreate() const;
    // The schedule as the controls hold it.
    [[nodiscard]] ScheduleDef toModel() const;
    [[nodiscard]] QString MemoNameText() const override;
    [[nodiscard]] QString ObjectText() const override;

    // The control rules of the kind and the repetition within the day.
    void cmbTypeChange();
    void cmbSubdayTypeChange();
    void chkDayofWeekClick(QCheckBox* clicked);
    void grdJobSetEditText(int ACol, int ARow);

    TqvStrEdit* txtID = nullptr;
    TqvStrEdit* txtName = nullptr;
    TqvCheckBox* chkEnabled = nullptr;
    QComboBox* cmbType = nullptr;
    QSpinBox* spnInterval = nullptr;
    QLabel* lblExec = nullptr;
    QList<QCheckBox*> chkDays;   // chkSunday .. chkSaturday
    QSpinBox* spnDay = nullptr;
    QComboBox* cmbWeek = nullptr;
    QComboBox* cmbDay = nullptr;
    QComboBox* cmbSubdayType = nullptr;
    QSpinBox* spnSubdayInterval = nullptr;
    QLabel* lblSubdayExec = nullptr;
    QDateEdit* dtpStartDay = nullptr;
    QTimeEdit* dtpStartTime = nullptr;
    QDateEdit* dtpEndDay = nullptr;
    QTimeEdit* dtpEndTime = nullptr;
    TqvStringGrid* grdJob = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The schedule's script writer reads a schedule by its id (names need not be unique).
    [[nodiscard]] QString HistoryName(const QString&) const override;

private:
    Tfrmjobschedule(TfrmObject& owner);
    void createActions();
    void createLayout();
    QWidget* createDefinePage();
    void connectSignals();
    void showValues(const ScheduleValues& v);
    [[nodiscard]] ScheduleValues values() const;
    [[nodiscard]] int serverVersion() const;
    void pnlRightResize();

};

// Lets the object list open schedule windows (type 117) and script output write schedules.
void InstallScheduleWindow();
