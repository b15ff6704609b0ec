/*
 * Gives a result list window an output button whose menu exports the list to Excel or to the
 * clipboard. The constructor builds the menu and actions and ties their enabled state to the
 * list's model; addTo then places the button on a tool bar. Both exports read the list when they
 * run, so they take the rows present at that moment.
 */
#include "operations/listexport.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
constexpr int kOutputImage = 36;
constexpr int kExcelImage = 44;
constexpr int kCopyImage = 21;
} // namespace

// The list is held by reference and must outlive this object, which the window owns as its QObject
// parent.
TListExport::TListExport(QWidget* window, TqvListView& list, int columns, const QString& baseName)
    : QObject(window), m_window(window), m_list(list), m_columns(columns), m_baseName(baseName)
{
    popOutput = new QMenu(window);
    popOutput->setObjectName(u"popOutput"_s);
    // The pictures the other windows' output commands show.
    actExcel = popOutput->addAction(ObjectImages().icon(kExcelImage), u"Excel出力"_s);
    actExcel->setObjectName(u"actExcel"_s);
    actCopy = popOutput->addAction(ObjectImages().icon(kCopyImage), u"クリップボード出力"_s);
    actCopy->setObjectName(u"actCopy"_s);
    actOutput = new QAction(ObjectImages().icon(kOutputImage), u"出力(&P)"_s, window);
    actOutput->setObjectName(u"actOutput"_s);
    connect(actExcel, &QAction::triggered, this, [this] { actExcelExecute(); });
    connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });
    // The signals come from the model the list has now; a model set later would not be followed.
    QAbstractItemModel* model = list.model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &TListExport::updateActions);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TListExport::updateActions);
    connect(model, &QAbstractItemModel::modelReset, this, &TListExport::updateActions);
    // Sets the state for rows already there, which send no signal.
    updateActions();
}

QToolButton* TListExport::addTo(QToolBar* bar)
{
    bar->addAction(actOutput);
    // The bar creates the button for the action itself, so it can be fetched only after addAction.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actOutput));
    if (button) {
        button->setObjectName(u"btnOutput"_s);
        SetDropDownMenu(button, popOutput);
    }
    return button;
}

void TListExport::updateActions()
{
    const bool any = m_list.count() > 0;
    actOutput->setEnabled(any);
    actExcel->setEnabled(any);
    actCopy->setEnabled(any);
}

void TListExport::actExcelExecute()
{
    // Checked again because the method is public and can be called without the action.
    if (m_list.count() > 0)
        ExportTableToExcel(m_window, fromListView(m_list, m_columns), m_baseName);
}

void TListExport::actCopyExecute()
{
    if (m_list.count() > 0)
        CopyTableToClipboard(fromListView(m_list, m_columns));
}
