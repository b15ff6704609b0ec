#pragma once
// TfrmJobHistory: the run history of the server's Agent jobs, newest first: one line per run,
// or each run with its steps; running jobs show as highlighted "実行中" lines. Any number may
// be open.
#include "agent/fjobhistory_model.h"
#include "shell/qvforms.h"

#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QMenu;
class QPainter;
class QShowEvent;
class QStyleOptionViewItem;
class TqvCommandBar;
class TqvStringGrid;

class TfrmJobHistory final : public TqvForm {
    Q_OBJECT
public:
    // Opens a window with the job chosen ("(すべて)" when it is empty or not a job of the
    // server), reads the history and shows it.
    static TfrmJobHistory* Create(TfrmObject& AOwner, const QString& SelectedJob);
    ~TfrmJobHistory() override;

    // Reads the running jobs and the history anew into the grid; a failing read is told and
    // what was read before it stays.
    void Reload();
    void Reload(QObject* Sender) override;
    void actExcelExecute();
    void actCopyExecute();
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    [[nodiscard]] const std::vector<RecJobHist>& entries() const { return m_entries; }

    TqvCommandBar* tolCmd = nullptr;
    QComboBox* cmbJob = nullptr;
    QCheckBox* chkStepHist = nullptr;
    TqvStringGrid* grdJobHist = nullptr;
    QMenu* popOutput = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TfrmJobHistory(TfrmObject& owner);
    void createActions();
    void createLayout();
    void fillJobs(const QString& selectedJob);
    void resetGrid();
    void readEntries();
    void showRow(int gridRow, const RecJobHist& entry);
    void drawCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option) const;

    std::vector<RecJobHist> m_entries;
    bool m_shown = false;
};
