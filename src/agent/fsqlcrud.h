#pragma once
// TfrmSQLCRUD: the table-access matrix of one connection's server. It starts and stops a
// server-side trace, and builds from the trace files written since a chosen moment a list
// of which captured statements create, read, update or delete which tables of one owner.
#include "agent/fsqlcrud_model.h"
#include "agent/trace_sql.h"
#include "shell/qvforms.h"

#include <QDateTime>
#include <QList>

class QAction;
class QCheckBox;
class QDateEdit;
class QListWidget;
class QMenu;
class QShowEvent;
class QSplitter;
class QTimeEdit;
class TfrmMain;
class TqvComboBox;
class TqvCommandBar;
class TqvListView;

class TfrmSQLCRUD final : public TqvForm {
    Q_OBJECT
public:
    // Opens the window for AOwner's connection on its database. An open one for the same
    // connection comes forward and SilentAbort ends the call.
    static TfrmSQLCRUD* Create(TfrmObject& AOwner);
    ~TfrmSQLCRUD() override;

    // Checks the database and the table choice, then builds the matrix from the moment on.
    void Reload(QObject* Sender) override;
    // Closes the window once its connection has left the main window's box; other
    // connections coming and going leave it open.
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    QMenu* MergedMenu() const override { return mnuTool; }

    // The matrix from the trace files modified at or after the threshold: the statements
    // read and folded, the plan of each classified. Esc stops it (the rows so far stay);
    // SilentAbort also when the folder choice is cancelled.
    void BuildMatrix();
    // Appends the owner's table names in the database to lstTable; the connection stays in
    // that database.
    void ListTables(const QString& Database, const QString& Owner);

    // The captions, then the database's owners with dbo chosen and its tables; a refused
    // read is told and leaves the lists as they were.
    void cmbDBNameChange();
    void cmbDBNameDropDown();
    void cmbOwnerSelect();
    void actStartTraceExecute();
    void actEndTraceExecute();
    void actSelectFolderExecute();
    void actExplanExecute();
    void actSQLCopyExecute();
    void actExcelExecute();
    void actCopyExecute();
    void UpdateActions();

    // The moment the run reads from: the date of dtpFromDate with the time of dtpFromTime.
    [[nodiscard]] QDateTime threshold() const;
    // The SQL of the first selected row; "" for none.
    [[nodiscard]] QString selectedStatement() const;
    [[nodiscard]] const TraceState& traceState() const { return m_trace; }

    TqvCommandBar* tolCmd = nullptr;
    TqvComboBox* cmbDBName = nullptr;
    QWidget* pnlFilter = nullptr;
    QDateEdit* dtpFromDate = nullptr;
    QTimeEdit* dtpFromTime = nullptr;
    QCheckBox* chkPerseSQL = nullptr;
    TqvComboBox* cmbOwner = nullptr;
    QListWidget* lstTable = nullptr;
    QSplitter* splMain = nullptr;
    TqvListView* lstCRUD = nullptr;
    QMenu* mnuTool = nullptr;
    QMenu* popTrace = nullptr;
    QMenu* popOutput = nullptr;
    QAction* actStartTrace = nullptr;
    QAction* actEndTrace = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actSelectFolder = nullptr;
    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QAction* actExplan = nullptr;
    QAction* actSQLCopy = nullptr;
    QAction* actExit = nullptr;

protected:
    bool FormCloseQuery() override;
    void showEvent(QShowEvent* event) override;

private:
    explicit TfrmSQLCRUD(TfrmMain& main);
    void createActions();
    void createLayout();
    void connectSignals();
    void setCaptions();
    [[nodiscard]] CrudTableFilter tableFilter();
    void fillTables(const QStringList& names);
    // Asks whether to stop the window's running trace before the window goes; Yes stops it
    // as the stop command does.
    void askToStopTrace();

    TraceState m_trace;
    bool m_traceLeftRunning = false;   // the user chose, at this close, to leave it running
    bool m_shown = false;
};

// The matrix's columns: テーブル名, then C, R, U and D centred, then SQL.
void SetCrudColumns(TqvListView& list);
// The matrix rows as list items appended to the list: caption the table, then C, R, U, D, SQL.
void AddCrudRows(TqvListView& list, const QList<CrudRow>& rows);

// The main window's "テーブルアクセス表(&A)".
void InstallSQLCRUDWindow(TfrmMain& main);
