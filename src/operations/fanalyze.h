#pragma once
// TfrmAnalyze ("統計情報"): updates, fully or from a sample, or drops the statistics of the
// tables and views selected in an object list window. Modal; it stays open after a run
// until the user closes it.
#include "platform/db/dbquery.h"
#include "shell/qvforms.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
struct StatisticsDropTally;

class TfrmAnalyze final : public TqvForm {
    Q_OBJECT
public:
    // Shows the dialog over AOwner's selection and returns once it is closed.
    static void ShowWindow(TfrmObject& AOwner);

    explicit TfrmAnalyze(TfrmObject& AOwner);
    ~TfrmAnalyze() override;

    // 開始: walks the owner's selection; tables and views get their statements, every item
    // handled is deselected. An error ends the walk and is shown instead of the closing
    // message; the closing message tells how many statistics were dropped, each one the
    // server kept with why, or that there were none.
    void btnOkClick();
    void btnCancelClick();
    // The sample controls follow rdoEst.
    void OnClick();
    // "％" chosen: a sample above 100 becomes "100".
    void rdoPerClick();

    QRadioButton* rdoComp = nullptr;
    QRadioButton* rdoEst = nullptr;
    QRadioButton* rdoDel = nullptr;
    QWidget* pnlSample = nullptr;
    QLineEdit* txtSample = nullptr;
    QRadioButton* rdoRows = nullptr;
    QRadioButton* rdoPer = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    bool FormKeyDown(QKeyEvent* event) override;

private:
    void createLayout();
    void connectSignals();
    // The statements of one list item; throws what the server refuses, but a drop only
    // counts, done or refused.
    void analyzeItem(TfrmObject& list, int row, StatisticsDropTally& drops);

    Query m_qryStat;
};

// Registers the dialog as the object list's "統計情報(&A)".
void InstallAnalyzeWindow();
