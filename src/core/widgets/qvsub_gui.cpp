/*
 * Flushes a half-typed value out of the focused control and links widgets into a tab order.
 */
#include "core/widgets/qvsub_gui.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QMetaObject>

namespace {

// The editor of view that holds the focus widget: its ancestor placed on the viewport.
QWidget* editorOf(const QAbstractItemView* view, QWidget* focus)
{
    QWidget* w = focus;
    // Focus may sit on a child of a composite editor; null results when it lies outside the
    // viewport.
    while (w && w->parentWidget() != view->viewport())
        w = w->parentWidget();
    return w;
}

}   // namespace

void ExitActiveControl()
{
    QWidget* const focus = QApplication::focusWidget();
    if (!focus)
        return;
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (w->metaObject()->indexOfMethod("ExitControl()") >= 0) {
            // The direct call finishes the commit before the caller goes on to read the data.
            QMetaObject::invokeMethod(w, "ExitControl", Qt::DirectConnection);
            return;
        }
        // When the view itself has the focus no editor holds it, so the search goes on to the
        // parents.
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && w != focus) {
            if (QWidget* editor = editorOf(view, focus))
                emit view->itemDelegateForIndex(view->currentIndex())->commitData(editor);
            return;
        }
    }
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        emit edit->editingFinished();
}

void SetTabChain(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets) {
        if (!w)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
}
