#pragma once
// The SQL window's builder pane: the query builder above its condition grid, the statement
// kind menu, the grid's row buttons and the table commands of the window.
#include "core/qvsub_parser.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class TfrmObject;
class TfrmSQL;
class TqvSQLBuildConnect;
class TqvSQLDesigner;
class TqvStringGrid;

class TfraSQLBuild final : public QWidget {
    Q_OBJECT
public:
    // Fills the window's pnlBuild and takes over its builder commands.
    explicit TfraSQLBuild(TfrmSQL& window);
    ~TfraSQLBuild() override;

    // The window's connection box chose a connection window (or none).
    void ConnectionChanged(TfrmObject* owner);
    void ShowDesignPane(bool Visible);

    // The commands; each shows its own errors.
    void InsertTables();
    void DeleteTable();
    void ChooseSQLType(TqvSQLType type);
    void InsertColumn();
    void DeleteColumn();
    void MoveColumnUp();
    void MoveColumnDown();
    // Adds dropped tables and views (three-part names); true when one was added.
    bool AddDroppedTables(const QStringList& names);
    void UpdateActions();

    // What asks the user; tests answer in their place.
    std::function<QStringList()> PickTables;                 // the table picker
    std::function<bool(QString& viewName)> AskViewName;      // false: cancelled
    std::function<bool(TqvSQLBuildConnect*)> EditConnect;   // the join dialog

    QWidget* pnlDesign = nullptr;
    TqvSQLDesigner* SQLDesign = nullptr;
    QSplitter* splBuild = nullptr;
    QToolBar* tolDesign = nullptr;
    QToolButton* btnSQLType = nullptr;
    QMenu* popSQLType = nullptr;
    QMenu* popSQLDesign = nullptr;
    QAction* btnInsColumn = nullptr;
    QAction* btnDelColumn = nullptr;
    QAction* btnUpColumn = nullptr;
    QAction* btnDownColumn = nullptr;
    TqvStringGrid* grdColumn = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void createGrid();
    void createTypeMenu();
    void connectSignals();
    void addTables(const QStringList& names);
    void swapRows(int delta);

    TfrmSQL& m_window;
    QActionGroup* m_typeGroup = nullptr;
    QTimer* m_idle = nullptr;
};
