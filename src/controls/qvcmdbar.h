#pragma once
// The command bar of the definition and run windows: one tool button per action, caption under
// image, all of one width, wrapping onto further rows when the window is narrower than the
// row of buttons.
#include <QLayout>
#include <QList>
#include <QWidget>

#include <initializer_list>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

// One command of a dialog's tool bar: where its action goes, its object name, caption, image
// of the program's picture set and hint (tool tip and status text).
struct TqvToolCommand {
    QAction** action;
    const char16_t* name;
    const char16_t* caption;
    int image;
    const char16_t* hint;
};
// A tool bar of text-beside-image buttons, all buttonWidth wide, for the commands in order;
// owner owns the bar and the actions.
[[nodiscard]] QToolBar* CreateToolCommands(QWidget* owner, std::initializer_list<TqvToolCommand> commands,
                                           int buttonWidth);

// Gives button the drop-down menu of its action (an output button's "Excel出力",
// "クリップボード出力", ...): every trigger of the action, a click on the button or a menu item
// alike, drops the menu down under the button. The windows' output buttons all go through
// here; a button with a menu alone would open it only when pressed and held.
void SetDropDownMenu(QToolButton* button, QMenu* menu);

// Lays its items out left to right and starts a new row where the next one would not fit.
class TqvFlowLayout final : public QLayout {
public:
    explicit TqvFlowLayout(QWidget* parent);
    ~TqvFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    [[nodiscard]] int count() const override { return int(m_items.size()); }
    [[nodiscard]] QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    [[nodiscard]] Qt::Orientations expandingDirections() const override { return {}; }
    [[nodiscard]] bool hasHeightForWidth() const override { return m_wrap; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize minimumSize() const override;
    [[nodiscard]] QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    // Off: one row, items beyond the width cut off.
    void setWrap(bool on);

private:
    int place(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> m_items;
    bool m_wrap = false;
};

class TqvCommandBar final : public QWidget {
    Q_OBJECT
public:
    explicit TqvCommandBar(QWidget* parent);

    // A button for action; with menu, the action drops the menu down (SetDropDownMenu).
    QToolButton* addAction(QAction* action, QMenu* menu = nullptr);
    // Any other widget (a name panel) takes its place in the flow at its own size.
    void addWidget(QWidget* widget);
    // A thin vertical line between groups of items.
    QWidget* addSeparator();
    // Puts these items of the bar first, in this order; the others follow as they stood.
    void reorder(const QList<QWidget*>& first);
    [[nodiscard]] const QList<QToolButton*>& buttons() const { return m_buttons; }
    // Every button, present and future, gets this width.
    void setButtonWidth(int width);
    [[nodiscard]] int buttonWidth() const { return m_buttonWidth; }
    // Off: one row, whatever the width (buttons beyond it are cut off).
    void setWrapable(bool on);
    [[nodiscard]] bool wrapable() const { return m_wrapable; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The bar is as high as its rows at its width: the window's layout gives it that.
    void fitHeight();

    TqvFlowLayout* m_layout = nullptr;
    QList<QToolButton*> m_buttons;
    int m_buttonWidth = 0;
    bool m_wrapable = false;
};
