#pragma once
// The cell editor of the data grids and the one delegate that paints their cells and makes
// the editor.
#include "controls/qvdbgrid.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>

class QListWidget;
class QToolButton;

// The copy and paste keys run target's copy() or paste(); true when the key was one of them.
template <class T>
bool clipboardKey(const QKeyEvent* event, T* target)
{
    if (event->matches(QKeySequence::Copy)) {
        target->copy();
        return true;
    }
    if (event->matches(QKeySequence::Paste)) {
        target->paste();
        return true;
    }
    return false;
}

class TDBGridInplaceEdit : public QLineEdit {
    Q_OBJECT
public:
    TDBGridInplaceEdit(TqvDBGridV* grid, QWidget* parent);

    // Takes the current cell: its edit text, length limit, style, read-only state and font.
    void UpdateContents();
    [[nodiscard]] TEditStyle EditStyle() const { return m_style; }
    // The pick list: a copy of the column's list, DropDownRows rows high.
    void DropDown();
    void CloseUp(bool accept);
    [[nodiscard]] bool ListVisible() const;
    [[nodiscard]] QListWidget* PickList() const { return m_list; }
    void DoEditButtonClick();
    // The selection starts at the first character and covers every character.
    [[nodiscard]] bool WholeTextSelected() const;
    // F2, or a click into the editor: the caret goes into the text (to its end for F2), and
    // Home, End, Left and Right move it there until the editor takes another cell. Before,
    // with the whole text selected as the cell was entered, they move between cells.
    void OpenText();
    [[nodiscard]] bool TextOpen() const { return m_textOpen; }

public slots:
    // Records when the grid has selected records (or the text holds tabs or line ends, for
    // a paste); otherwise the editor's own text.
    void copy();
    void paste();
    void clear();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited(const QString& text);
    bool forwardsToGrid(const QKeyEvent* event) const;
    void placeButton();

    TqvDBGridV* m_grid;
    QToolButton* m_button;
    QListWidget* m_list = nullptr;
    TEditStyle m_style = TEditStyle::esSimple;
    bool m_textOpen = false;
};

class TDBGridDelegate final : public QStyledItemDelegate {
public:
    explicit TDBGridDelegate(TqvDBGridV* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    TqvDBGridV* m_grid;
};
