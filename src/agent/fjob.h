#pragma once
// TfrmJob: the definition window of one SQL Server Agent job: its owner, category,
// description, enabled flag and start step, its steps and schedules in two grids on the
// definition page, and its script on the source page. The job is addressed by its name.
#include "agent/fjob_build.h"
#include "agent/agentform.h"
#include "controls/qvgrid.h"
#include "sqleditor/rmemo.h"

#include <functional>
#include <optional>

#include <QString>

class QAction;
class QCheckBox;
class QMenu;
class QPainter;
class QStyleOptionViewItem;
class QSplitter;
class QTimer;
class QToolButton;
class TfraMemo;
class TqvCheckBox;
class TqvComboBox;
class TqvCommandBar;
class TqvPageControl;
class TqvStrEdit;

// The grids of the job window: they tell the window which cell is about to become current
// before the grid opens its editor there, so the window can lock the cell first.
class TJobGrid final : public TqvStringGrid {
    Q_OBJECT
public:
    using SelectCellHook = std::function<void(int col, int row)>;
    explicit TJobGrid(QWidget* parent = nullptr) : TqvStringGrid(parent) {}
    void setOnSelectCell(SelectCellHook hook) { m_onSelectCell = std::move(hook); }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    SelectCellHook m_onSelectCell;
};

class TfrmJob final : public TAgentForm, public IMemoFrameHost {
    Q_OBJECT
public:
    // Opens the window of the job (an empty name: a new job) and shows it. A window that
    // shows the job already comes to the front and SilentAbort ends the call; so it does,
    // after its message, when the job cannot be read.
    static TfrmJob* Create(TfrmObject& AOwner, const QString& JobName);
    ~TfrmJob() override;

    // The overrides of the object window.
    void ChangedIsNew() override;
    // Checks the input, builds the script of the active page and runs it all or nothing
    // through the DDL road; a run that went through reloads the job.
    void Compile(QObject* Sender) override;

    // Loads the job into the controls (drop: the source page shows the delete statement).
    // Both grids leave edit mode and Modified is cleared however it ends.
    void ShowDefine(bool Drop) override;
    void actDeleteExecute();
    void actRunExecute();
    void cmbCategoryDropDown();
    void cmbLoginDropDown();
    void cmbStartStepDropDown();
    // New, text mode or the source page: the job is deleted and created again.
    [[nodiscard]] bool IsRecreate() const;
    // The job as the controls hold it, and the schedule rows as read at the last load.
    [[nodiscard]] JobDef toModel() const;
    [[nodiscard]] QList<QStringList> savedSchedules() const;
    void UpdateActions() override;

    // Where the grids' rows are: data rows 1 .. RowCount - 2, the last row for entry.
    static void ResetGrid(TqvStringGrid* grid);

    // ---- the grids (fjob_grids.cpp) ----------------------------------------------------
    void grdStepSelectCell(int ACol, int ARow);
    void grdStepGetPickListitems(int ACol, int ARow, QStringList& Items);
    void grdStepSetEditText(int ACol, int ARow, const QString& Value);
    void grdStepEditButtonClick();
    void grdScheduleSelectCell(int ACol, int ARow);
    void grdScheduleGetPickListitems(int ACol, int ARow, QStringList& Items);
    void grdScheduleSetEditText(int ACol, int ARow, const QString& Value);
    void grdScheduleEditButtonClick();
    void btnColInsertClick();
    void btnColDeleteClick();
    void btnUPClick();
    void btnDownClick();
    void btnInsScheduleClick();
    void btnDelScheduleClick();
    // The day dialog of a weekly row; false when it was cancelled or refused.
    bool EditWeekDays(int ARow);
    // Replaces the step command editor (tests): returns the modal result and the text.
    using CommandEditor = std::function<int(TfrmObject& owner, const QString& database, QString& command)>;
    static void SetCommandEditor(CommandEditor editor);

    // IMemoFrameHost
    [[nodiscard]] QString MemoNameText() const override;
    [[nodiscard]] QString ObjectText() const override;

    // ---- controls ---------------------------------------------------------------------
    QAction* actRun = nullptr;
    QWidget* pnlLogin = nullptr;
    QWidget* pnlName = nullptr;
    TqvComboBox* cmbLogin = nullptr;
    TqvStrEdit* txtName = nullptr;
    TqvComboBox* cmbCategory = nullptr;
    TqvCheckBox* chkEnabled = nullptr;
    TqvStrEdit* txtDescription = nullptr;
    TqvComboBox* cmbStartStep = nullptr;
    QSplitter* splDefine = nullptr;
    TJobGrid* grdSchedule = nullptr;
    TJobGrid* grdStep = nullptr;
    QToolButton* btnInsSchedule = nullptr;
    QToolButton* btnDelSchedule = nullptr;
    QToolButton* btnColInsert = nullptr;
    QToolButton* btnColDelete = nullptr;
    QToolButton* btnUP = nullptr;
    QToolButton* btnDown = nullptr;

private:
    TfrmJob(TfrmObject& owner, const QString& JobName);
    void createActions();
    void createLayout();
    QWidget* createDefinePage();
    QWidget* createGridPanel(const QString& caption, TqvStringGrid* grid, const QList<QToolButton*>& buttons);
    void connectSignals();
    void SetupGrids();
    void ShowSteps();
    void ShowSchedules();
    void connectGrids();
    void drawGreyed(TqvStringGrid* grid, QPainter* painter, int col, int row, const QStyleOptionViewItem& option,
                    bool greyed);
    void renumberSteps();
    void setEditing(TqvStringGrid* grid, bool editable);
    [[nodiscard]] int serverVersion() const;
    void focusCheck(const JobCheck& check);

    bool m_lookingUp = false;   // a schedule lookup is filling a row
    // The users of the database of the step cell being edited: read (and a failure told) once
    // per edit, not at every key that completes against them.
    struct StepUsers {
        int row = -1;
        QString database;
        QStringList names;
    };
    std::optional<StepUsers> m_stepUsers;
};

// Lets the object list open job windows (type 97).
void InstallJobWindow();
