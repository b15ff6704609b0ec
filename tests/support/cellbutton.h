#pragma once
// A user's road to a grid cell's button: a double click opens the cell's editor, a mouse
// click on the editor's own "…" (or "▼") button. The window's answer to the button runs
// once the click has returned, so the events are processed until it has run.
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/qvgrid.h"
#include "core/widgets/qvmsgdlg_test.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

// Opens the editor of the cell (whole-grid coordinates, as Cells takes them) with a double
// click on it; the editor or null when the cell has none.
inline TqvInplaceEditor* openCellEditor(TqvStringGrid& grid, int col, int row)
{
    // The editor a user clicks in has the focus of an active window: the dialog behind its
    // button takes that focus away.
    grid.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(grid.window()));
    grid.setFocus();
    grid.setCurrentCell(col, row);
    if (!grid.isEditorShowing()) {
        const QModelIndex ix = grid.model()->index(row - grid.FixedRows(), col - grid.FixedCols());
        const QPoint at = grid.visualRect(ix).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    }
    EXPECT_TRUE(grid.isEditorShowing()) << "no editor opened on " << col << "," << row;
    if (grid.isEditorShowing())
        grid.InplaceEditor()->setFocus();
    return grid.isEditorShowing() ? grid.InplaceEditor() : nullptr;
}

// Answers the dialog the button opens as a user answers it: once it is the active window
// and has taken the focus from the cell (on a desktop the window manager hands it over;
// offscreen it is handed over here).
template <class Dialog>
void answerWhenActive(std::function<void(Dialog&)> act)
{
    whenModal<Dialog>([act](Dialog& d) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        QWidget* focus = d.focusWidget() ? d.focusWidget() : d.nextInFocusChain();
        focus->setFocus(Qt::ActiveWindowFocusReason);
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.isAncestorOf(QApplication::focusWidget()));
        // What the lost focus closed goes now, as the dialog's own event loop lets it go
        // while the user is busy in the dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        act(d);
    });
}

// Lets a queued answer to a click run (its dialogs included) and what it closed go.
inline void settleAfterClick()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline void clickButtonOf(QWidget* editor)
{
    ASSERT_NE(editor, nullptr);
    QToolButton* button = nullptr;
    for (QToolButton* b : editor->findChildren<QToolButton*>())
        if (b->isVisible())
            button = b;
    ASSERT_NE(button, nullptr) << "the editor shows no button";
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settleAfterClick();
}

// Clicks the button of the open editor of the grid, as a user does with the mouse.
inline void clickCellButton(TqvStringGrid& grid)
{
    QPointer<TqvInplaceEditor> editor = grid.InplaceEditor();
    ASSERT_TRUE(editor && grid.isEditorShowing()) << "no cell editor is open";
    clickButtonOf(editor);
}

inline void clickCellButton(TqvDBGridV& grid)
{
    QPointer<TDBGridInplaceEdit> editor = grid.InplaceEditor();
    ASSERT_TRUE(editor && editor->isVisible()) << "no cell editor is open";
    clickButtonOf(editor);
}
