#pragma once
// A user's road to a grid cell's button: a double click opens the cell's editor, a mouse
// click on the editor's own "…" (or "▼") button. The window's answer to the button runs
// once the click has returned, so the events are processed until it has run.
#include "controls/fmemo.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_edit.h"
#include "controls/qvdbgrid_h.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/widgets/qvmsgdlg_test.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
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

// Opens the editor of a data grid's cell (the field of the record, both counted from 0)
// with a click on it, as a user does in a grid that shows its editor where it is clicked.
inline TDBGridInplaceEdit* openCellEditor(TqvDBGridV& grid, int field, int record)
{
    grid.window()->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(grid.window()));
    grid.setFocus();
    const bool transposed = qobject_cast<TqvDBGridH*>(&grid) != nullptr;
    const QModelIndex ix = transposed ? grid.model()->index(field, record) : grid.model()->index(record, field);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(ix).center());
    TDBGridInplaceEdit* editor = grid.InplaceEditor();
    const bool showing = editor && grid.EditorMode() && editor->isVisible();
    EXPECT_TRUE(showing) << "no editor opened on field " << field << " of record " << record;
    return showing ? editor : nullptr;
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
    ASSERT_FALSE(button->rect().isEmpty()) << "the editor's button has no room to be clicked";
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settleAfterClick();
}

// Clicks the item of the list a cell's "▼" dropped; false when no such list or item shows.
inline bool pickFromDroppedList(const QString& item)
{
    auto* list = qobject_cast<QAbstractItemView*>(QApplication::activePopupWidget());
    if (!list)
        return false;
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, item, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    list->scrollTo(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found.front()).center());
    return true;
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

// The whole road: opens the cell's editor, clicks its button and answers the modal dialog
// behind it with act. The cell is given as openCellEditor takes it for that grid.
template <class Dialog, class Grid>
void clickCellButtonAnswering(Grid& grid, int col, int row, std::function<void(Dialog&)> act)
{
    ASSERT_NE(openCellEditor(grid, col, row), nullptr);
    answerWhenActive<Dialog>(std::move(act));
    clickCellButton(grid);
}

// An answer for the text dialog: what it shows is kept in shown, the text is typed over it,
// then OK or キャンセル.
inline std::function<void(TfrmMemo&)> memoAnswer(const QString& text, bool ok, QString* shown = nullptr)
{
    return [=](TfrmMemo& memo) {
        if (shown)
            *shown = memo.txtComment->text();
        memo.txtComment->setText(text);
        (ok ? memo.btnOk : memo.btnCancel)->click();
    };
}

// A text cell's "…" as a user works it, in a window that must outlive it: the text dialog
// cancelled leaves the cell and the window unmodified, then its OK writes typed into the cell
// and modifies the window. Returns what the dialog showed.
template <class Window>
QString cancelThenConfirmMemoCell(const QPointer<Window>& w, TqvStringGrid& grid, int col, int row,
                                  const QString& typed)
{
    const QString before = grid.Cells(col, row);
    clickCellButtonAnswering<TfrmMemo>(grid, col, row, memoAnswer(QStringLiteral("not this"), false));
    if (!w) {
        ADD_FAILURE() << "the window is gone";
        return {};
    }
    EXPECT_EQ(grid.Cells(col, row), before) << "a cancelled dialog changes nothing";
    EXPECT_FALSE(w->Modified());
    QString shown;
    clickCellButtonAnswering<TfrmMemo>(grid, col, row, memoAnswer(typed, true, &shown));
    if (!w) {
        ADD_FAILURE() << "the window is gone";
        return {};
    }
    EXPECT_EQ(grid.Cells(col, row), typed);
    EXPECT_TRUE(w->Modified());
    return shown;
}
