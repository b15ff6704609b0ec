/*
 * Builds a window's command from the caller's texts and a main window button image; the window, as
 * parent, deletes it.
 */
#include "admin/adminaction.h"

#include "shell/fmain.h"
#include "shell/qvforms.h"

#include <QAction>

QAction* AdminAction(TqvForm& window, const QString& name, const QString& caption, int image, const QString& hint)
{
    auto* action = new QAction(caption, &window);
    action->setObjectName(name);
    action->setIcon(window.mainForm().imgButton().icon(image));
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}
