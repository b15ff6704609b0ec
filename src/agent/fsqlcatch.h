#pragma once
// TfrmSQLCatch: SQL capture on one connection's server. It starts and stops a server-side
// trace, lists the events of the trace files written since a chosen moment, and hands a
// captured statement to the clipboard, to an SQL window's plan or to the index adviser.
#include "agent/trace_sql.h"
#include "shell/qvforms.h"

#include <QDateTime>
#include <QPointer>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QMenu;
class QShowEvent;
class QTimeEdit;
class QTreeView;
class ServerWindowConnections;
class TfrmMain;
class TqvCommandBar;
class TraceEventModel;

class TfrmSQLCatch final : public TqvForm {
    Q_OBJECT
public:
    // Opens the window for AOwner's connection with an empty list. An open one for the same
    // connection comes forward and SilentAbort ends the call.
    static TfrmSQLCatch* Create(TfrmObject& AOwner);
    ~TfrmSQLCatch() override;

    // Reads every trace file written since the moment; a server error is shown, the rows read
    // before it stay and later files are not read.
    void Reload(QObject* Sender) override;
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    QMenu* MergedMenu() const override { return mnuSQLCatch; }

    void actStartTraceExecute();
    void actEndTraceExecute();
    void actSelectFolderExecute();
    void actExplanExecute();
    void actSQLCopyExecute();
    void actIndexAdviserExecute();
    void actExcelExecute();
    void actCopyExecute();
    void UpdateActions();

    // The statement of the first selected row (column 2 as shown); "" for none.
    [[nodiscard]] QString selectedStatement() const;
    [[nodiscard]] const TraceState& traceState() const { return m_trace; }
    [[nodiscard]] TraceEventModel& model() const { return *m_model; }
    // The time a started trace's file is named after: the clock unless a test fixes it.
    void setTraceClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    TqvCommandBar* tolCmd = nullptr;
    QWidget* pnlFilter = nullptr;
    QDateEdit* dtpDate = nullptr;
    QTimeEdit* dtpTime = nullptr;
    QCheckBox* chkExtractSQL = nullptr;
    QTreeView* lstTrace = nullptr;
    QComboBox* cmbDBName = nullptr;   // hidden: the connection entries
    QMenu* mnuSQLCatch = nullptr;
    QMenu* popTrace = nullptr;
    QMenu* popOutput = nullptr;
    QAction* actStartTrace = nullptr;
    QAction* actEndTrace = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actSelectFolder = nullptr;
    QAction* actExplan = nullptr;
    QAction* actSQLCopy = nullptr;
    QAction* actIndexAdviser = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    explicit TfrmSQLCatch(TfrmMain& main);
    void createActions();
    void createLayout();
    void connectSignals();
    void setCaptions();
    void readTraceFiles();
    void stopQuietly();

    TraceEventModel* m_model = nullptr;
    ServerWindowConnections* m_connections = nullptr;
    TraceState m_trace;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_shown = false;
};

// The main window's "SQLキャッチ(&T)".
void InstallSQLCatchWindow(TfrmMain& main);
