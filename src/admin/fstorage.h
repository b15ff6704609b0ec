#pragma once
// TfrmStorage: the filegroups and the files of one database of a connection, with their sizes
// in the unit chosen and a usage bar, and the commands on them (new and open in the
// filegroup and file window, default and read-only filegroup, online, offline, shrink, script
// output, delete). A server-level window: its own connection box (no Azure connections, which
// have no files), one window per connection key whatever the database.
#include "admin/fstorage_model.h"
#include "shell/qvforms.h"

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class ServerWindowConnections;
class TqvCommandBar;
class TqvComboBox;
class TqvListView;
class TqvPageControl;
struct ScriptEnv;

class TfrmStorage final : public TqvForm {
    Q_OBJECT
public:
    // Opens the window for AOwner's connection key on the main window's current connection
    // and, with Database given, on that database (else the connection's own). An open window
    // of the same key comes forward and the call ends in SilentAbort, as does a database the
    // box does not offer; a failing read reaches the caller and no window stays.
    static TfrmStorage* Create(TfrmObject& AOwner, const QString& Database);
    ~TfrmStorage() override;

    // Lists the active page's rows of the database box's database.
    void Reload(QObject* Sender) override;
    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;
    QMenu* MergedMenu() const override { return mnuObject; }

    [[nodiscard]] StoragePage page() const;
    // The columns of a page as they stand (widths of the shown ones taken on a page change
    // and on close).
    [[nodiscard]] const QList<StorageColumn>& columns(StoragePage page) const;
    // The tag of a list column.
    [[nodiscard]] int tagOf(int column) const { return m_tags.value(column, -1); }
    // The row behind a list row, whatever the list's sort did to the order.
    [[nodiscard]] const StorageRow& rowOf(int listRow) const;

    void cmbConnectionChange();
    void UpdateActions();
    // The page the user asks for: the shown widths kept, then the list of that page.
    void ChangePage(int index);

    void actNewExecute();
    void actOpenExecute();
    void actScriptExecute();
    void actOnlineExecute();
    void actOfflineExecute();
    void actDefaultExecute();
    void actReadOnlyExecute();
    void actShrinkExecute();
    void actDeleteExecute();

    TqvCommandBar* tolCmd = nullptr;
    TqvComboBox* cmbSize = nullptr;
    QComboBox* cmbConnection = nullptr;
    QComboBox* cmbDatabase = nullptr;
    TqvPageControl* pagStorage = nullptr;
    QWidget* tabTBS = nullptr;
    QWidget* tabFile = nullptr;
    TqvListView* lstObject = nullptr;
    QMenu* mnuObject = nullptr;
    QMenu* mnuColList = nullptr;
    QAction* actNew = nullptr;
    QAction* actOpen = nullptr;
    QAction* actScript = nullptr;
    QAction* actOnline = nullptr;
    QAction* actOffline = nullptr;
    QAction* actDefault = nullptr;
    QAction* actReadOnly = nullptr;
    QAction* actShrink = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actExit = nullptr;

protected:
    void FormActivate() override;

private:
    explicit TfrmStorage(TfrmMain& main);
    void createActions();
    void createLayout();
    void connectSignals();
    void storeShownWidths();
    [[nodiscard]] QList<StorageColumn>& activeColumns();
    [[nodiscard]] ScriptEnv scriptEnv() const;
    void fillRows(SizeUnit unit);
    // The owner's databases into the box; SilentAbort when the read failed (it told why).
    void fillDatabases(TfrmObject& owner);
    // Runs statement per selected row (committed first, the transaction started again after
    // each, also on a failure) and reloads once all ran.
    void runOnSelection(const std::function<QString(const StorageRow&)>& statement);

    ServerWindowConnections* m_connections = nullptr;
    QList<StorageColumn> FTBSCol;
    QList<StorageColumn> FFILECol;
    QList<int> m_tags;
    std::vector<StorageRow> m_rows;
    bool m_pageSwitching = false;
};

// Registers the main window's "actAdminStorage" and the tree's "actStorage".
void InstallStorageWindow(TfrmMain& main);
