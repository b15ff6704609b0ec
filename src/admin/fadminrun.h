#pragma once
// TfrmAdminRun: what the backup and restore windows share. A server-level window with the
// commands "実行(&E)" (btnExec) and "終了(&X)" (btnExit) on its bar, the connection box (no
// Azure connections, which take no backups and restore nothing), the pages "選択" and
// "オプション" built by the descendant, and the database box of the first page, whose list
// is read as it drops down. Its size is kept under the descendant's settings key.
#include "controls/qvgrid.h"
#include "shell/qvforms.h"

#include <QSize>

#include <initializer_list>

class Connection;
class QAction;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QTabWidget;
class QToolButton;
class ServerWindowConnections;
class TqvComboBox;
class TqvCommandBar;

class TfrmAdminRun : public TqvForm {
public:
    ~TfrmAdminRun() override;

    void cmbDatabaseDropDown();

    void DBChange(QObject* Sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    QAction* btnExec = nullptr;
    QAction* btnExit = nullptr;
    TqvCommandBar* tolCmd = nullptr;
    QComboBox* cmbConnection = nullptr;
    QWidget* tabSelect = nullptr;
    QWidget* tabOption = nullptr;
    QGroupBox* grpTarget = nullptr;
    TqvComboBox* cmbDatabase = nullptr;
    QToolButton* btnColInsert = nullptr;
    QToolButton* btnColDelete = nullptr;

protected:
    struct Look {
        QString name;          // the window's object name
        QSize size;
        int helpContext = 0;
        QString sizeKey;       // where the window's size is kept
        QString execHint;      // the hint of "実行(&E)"
        QString pagesName;     // the object name of the pages
    };
    TfrmAdminRun(TfrmMain& main, const Look& look);
    // The second step of construction, from the descendant's constructor: the commands, the
    // pages (into `pages`), the frame and the connection box, then connectSignals and FormCreate.
    void build(QTabWidget*& pages);
    virtual QWidget* createSelectPage() = 0;
    virtual QWidget* createOptionPage() = 0;
    virtual void connectSignals() = 0;

    // The first page's group of the target (grpTarget) with the database box (cmbDatabase,
    // typed freely, its list read as it drops down) in its first row, labelled `label`.
    [[nodiscard]] QFormLayout* createTargetGroup(QWidget* page, const QString& caption, const QString& label);
    // The one-column list of the server's files in `box`, with "列の追加" (btnColInsert) and
    // "列の削除" (btnColDelete) beside it; `width` 0 leaves the column its default width.
    [[nodiscard]] TqvStringGrid* createFileList(QGroupBox* box, const QString& name, int width, TqvGridEditStyle style);
    // A list in `box` (disabled until it is filled) whose first column holds the ticks: only
    // they change, the rows are the server's.
    [[nodiscard]] TqvStringGrid* createTickList(QGroupBox* box, const QString& name, const QStringList& header,
                                                std::initializer_list<int> widths);
    // The owner's connection; SilentAbort when it went (the window is closing).
    [[nodiscard]] Connection& connection() const;

    ServerWindowConnections* m_connections = nullptr;

private:
    Look m_look;
};
