/*
 * Rebuilds the report items in two menus of a window from the main window's report menu. A call
 * first deletes what an earlier call added, known by the "reportItem" property, so it can be
 * repeated without doubling items.
 */
#include "objects/tables/reportitems.h"

#include "shell/fmain.h"
#include "shell/qvforms.h"

#include <QMenu>

namespace {

constexpr int kReportItemImage = 44;

void removeReportItems(QMenu* menu)
{
    const QList<QAction*> actions = menu->actions();
    for (auto it = actions.crbegin(); it != actions.crend(); ++it) {
        // Deleting an action also takes it out of its menu; the loop is unaffected because it
        // walks a copy of the list.
        if ((*it)->property("reportItem").toBool())
            delete *it;
    }
}

} // namespace

void FillReportItems(TqvForm& window, QMenu* objectMenu, QMenu* outputMenu, bool exists,
                     const std::function<bool(const QString& definition)>& accepts,
                     const std::function<void(const QAction* item)>& click)
{
    removeReportItems(objectMenu);
    removeReportItems(outputMenu);
    // Tested after the removal, so an empty filter leaves both menus without report items.
    if (!accepts)
        return;
    // The main window's report items stand above its first separator, in name order.
    QList<QAction*> items;
    for (QAction* item : window.mainForm().mnuReportMenu()->actions()) {
        if (item->isSeparator())
            break;
        items.append(item);
    }
    const QIcon icon = window.mainForm().imgMain().icon(kReportItemImage);
    // Walked backwards: A, B, C in the main menu are appended as C, B, A.
    for (auto it = items.crbegin(); it != items.crend(); ++it) {
        const QAction* source = *it;
        if (!accepts(source->text()))
            continue;
        for (QMenu* menu : {objectMenu, outputMenu}) {
            QAction* item = menu->addAction(icon, source->text());
            item->setShortcut(source->shortcut());
            item->setData(source->data());
            item->setProperty("reportItem", true);
            item->setEnabled(menu == outputMenu || exists);
            // With the window as context, the connection ends when the window is destroyed.
            QObject::connect(item, &QAction::triggered, &window, [click, item] { click(item); });
        }
    }
}
