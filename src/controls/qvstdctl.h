#pragma once
// The program's value-tracking controls. Each remembers a saved value (`Save`) so a
// definition window can tell what the user changed (`IsChanged`) and emit DDL only for that,
// and each moves on with Enter (and the text boxes with the arrow keys at their text ends)
// like a form filled in line by line.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

// Converts s with the program's number format ("." decimal point, no thousands separators,
// surrounding blanks allowed); deflt when s is not a finite number.
[[nodiscard]] double StrToFloatDefault(const QString& s, double deflt);

// The settings every tracking control shares: when AutoSave is on the control saves its value
// each time it gets the focus; WantArrow and WantReturns turn the keyboard navigation on;
// WantTabs keeps Tab in the control.
class TqvTrackOptions {
public:
    bool AutoSave() const { return m_autoSave; }
    void setAutoSave(bool on) { m_autoSave = on; }
    bool WantArrow() const { return m_wantArrow; }
    void setWantArrow(bool on) { m_wantArrow = on; }
    bool WantReturns() const { return m_wantReturns; }
    void setWantReturns(bool on) { m_wantReturns = on; }
    bool WantTabs() const { return m_wantTabs; }
    void setWantTabs(bool on) { m_wantTabs = on; }

private:
    bool m_autoSave = false;
    bool m_wantArrow = true;
    bool m_wantReturns = true;
    bool m_wantTabs = false;
};

enum class TqvNav { None, Next, Prev };

namespace qvstdctl_detail {
bool isWantedTab(const QEvent* e, const TqvTrackOptions& opt);
bool entersControl(const QFocusEvent* e);
bool leavesControl(const QFocusEvent* e);
TqvNav returnNav(const QWidget* w, const TqvTrackOptions& opt, const QKeyEvent* e);
}   // namespace qvstdctl_detail

// What the five controls share over their Qt base: saving on entry, Tab when wanted, and
// the focus moves that navigation() asks for.
template <class Base>
class TqvTracked : public Base, public TqvTrackOptions {
public:
    using Base::Base;
    virtual void Save() = 0;

protected:
    virtual TqvNav navigation(const QKeyEvent* e)
    {
        return qvstdctl_detail::returnNav(this, *this, e);
    }

    bool event(QEvent* e) override
    {
        if (!qvstdctl_detail::isWantedTab(e, *this))
            return Base::event(e);
        keyPressEvent(static_cast<QKeyEvent*>(e));
        e->accept();   // an ignored Tab would travel to the parent and move the focus after all
        return true;
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        const TqvNav nav = navigation(e);
        if (nav == TqvNav::None) {
            Base::keyPressEvent(e);
            return;
        }
        e->accept();
        this->focusNextPrevChild(nav == TqvNav::Next);
    }

    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        if (AutoSave() && qvstdctl_detail::entersControl(e))
            Save();
    }
};

class TqvStrEdit : public TqvTracked<QLineEdit> {
    Q_OBJECT
    Q_PROPERTY(bool AutoSave READ AutoSave WRITE setAutoSave)
    Q_PROPERTY(bool WantArrow READ WantArrow WRITE setWantArrow)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE setWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE setWantTabs)
public:
    explicit TqvStrEdit(QWidget* parent = nullptr);

    void Save() override { m_saveValue = text(); }
    QString SaveValue() const { return m_saveValue; }
    bool IsChanged() const { return text() != m_saveValue; }
    bool IsNull() const { return text().trimmed().isEmpty(); }

protected:
    TqvNav navigation(const QKeyEvent* e) override;

private:
    QString m_saveValue;
};

class TqvNumEdit : public TqvStrEdit {
    Q_OBJECT
    Q_PROPERTY(bool AllowMinus READ AllowMinus WRITE setAllowMinus)
    Q_PROPERTY(double ValueFloat READ ValueFloat WRITE setValueFloat)
    Q_PROPERTY(int ValueInt READ ValueInt WRITE setValueInt)
public:
    explicit TqvNumEdit(QWidget* parent = nullptr);

    bool AllowMinus() const { return m_allowMinus; }
    void setAllowMinus(bool on) { m_allowMinus = on; }
    // The text as a number, 0 when it is none.
    double ValueFloat() const;
    void setValueFloat(double v);
    // ValueFloat rounded to the nearest integer, halves to the even one; clamped to int.
    int ValueInt() const;
    void setValueInt(int v);

    // Digits and the last "." of text; one leading "-" when text held one and allowMinus.
    [[nodiscard]] static QString filterNumber(const QString& text, bool allowMinus);

protected:
    void focusInEvent(QFocusEvent* e) override;

private:
    void setValueText(const QString& text, bool isZero);

    bool m_allowMinus = false;
};

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

class TqvComboBox : public TqvTracked<QComboBox> {
    Q_OBJECT
    Q_PROPERTY(bool AutoSave READ AutoSave WRITE setAutoSave)
    Q_PROPERTY(bool WantArrow READ WantArrow WRITE setWantArrow)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE setWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE setWantTabs)
public:
    // Starts editable (a drop-down with its own text), without auto-completion and without
    // adding typed texts to the list; setDropDownList(true) makes it a pick-only list.
    explicit TqvComboBox(QWidget* parent = nullptr);

    void Save() override { m_saveValue = currentText(); }
    QString SaveValue() const { return m_saveValue; }
    bool IsChanged() const { return currentText() != m_saveValue; }
    bool IsNull() const { return currentText().trimmed().isEmpty(); }

    bool isDropDownList() const { return !isEditable(); }
    void setDropDownList(bool on);
    TEditCharCase CharCase() const { return m_charCase; }
    void setCharCase(TEditCharCase c);

    // The list opens at the box's text, which may be no item (typed, or kept over a refill
    // of the list): Return then keeps the text, as Esc does.
    void showPopup() override;

signals:
    // The user left the box for another control. Its own list dropping down, a message box
    // or another window taking the focus is no leaving: the line editor's editingFinished
    // fires for those too, so a handler meant for leaving ran when the user only looked.
    void OnExit();

protected:
    TqvNav navigation(const QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void setupEditor();

    QString m_saveValue;
    TEditCharCase m_charCase = TEditCharCase::ecNormal;
};

// The check box and radio button keep WantArrow but ignore it: arrows stay with the button.
class TqvCheckBox : public TqvTracked<QCheckBox> {
    Q_OBJECT
    Q_PROPERTY(bool AutoSave READ AutoSave WRITE setAutoSave)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE setWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE setWantTabs)
public:
    using TqvTracked::TqvTracked;

    void Save() override { m_saveValue = checkState(); }
    Qt::CheckState SaveValue() const { return m_saveValue; }
    bool IsChanged() const { return checkState() != m_saveValue; }

private:
    Qt::CheckState m_saveValue = Qt::Unchecked;
};

class TqvRadioButton : public TqvTracked<QRadioButton> {
    Q_OBJECT
    Q_PROPERTY(bool AutoSave READ AutoSave WRITE setAutoSave)
    Q_PROPERTY(bool WantReturns READ WantReturns WRITE setWantReturns)
    Q_PROPERTY(bool WantTabs READ WantTabs WRITE setWantTabs)
public:
    using TqvTracked::TqvTracked;

    void Save() override { m_saveValue = isChecked(); }
    bool SaveValue() const { return m_saveValue; }
    bool IsChanged() const { return isChecked() != m_saveValue; }

private:
    bool m_saveValue = false;
};

// A list box for the program's select-all command, which calls the focused control's
// selectAll(): a multi-select list selects every item, a single-select list ignores it.
class TqvListBox : public QListWidget {
    Q_OBJECT
public:
    using QListWidget::QListWidget;
};
