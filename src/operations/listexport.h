#pragma once
// The output button of a result list window: "出力(&P)" drops down "Excel出力" and
// "クリップボード出力", all three enabled exactly while the list holds a row.
#include "controls/qvtableexport.h"

#include <QObject>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class TqvListView;

class TListExport final : public QObject {
    Q_OBJECT
public:
    // columns: how many of the list's columns leave it; baseName: the proposed file's name.
    TListExport(QWidget* window, TqvListView& list, int columns, const QString& baseName);

    // Puts the output button on the bar (named btnOutput).
    QToolButton* addTo(QToolBar* bar);
    void actExcelExecute();
    void actCopyExecute();
    // Follows the list's row count.
    void updateActions();

    QAction* actOutput = nullptr;
    QAction* actExcel = nullptr;
    QAction* actCopy = nullptr;
    QMenu* popOutput = nullptr;

private:
    QWidget* m_window;
    TqvListView& m_list;
    int m_columns;
    QString m_baseName;
};
