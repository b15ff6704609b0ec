#include "controls/qvstdctl.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>
#include <QValidator>

#include <algorithm>
#include <climits>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isPlainEnter(const QKeyEvent* e)
{
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
           && (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// In a dialog with a default button Enter answers the dialog, as the user expects from any
// dialog; elsewhere it moves on to the next control.
bool dialogTakesEnter(const QWidget* w)
{
    const auto* dlg = qobject_cast<const QDialog*>(w->window());
    if (!dlg)
        return false;
    const QList<QPushButton*> buttons = dlg->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [](const QPushButton* b) {
        return b->isDefault() && b->isVisible() && b->isEnabled();
    });
}

// Left and Right leave a text at its ends (a pick-only list has no caret and always leaves);
// Up and Down leave a text box at once but stay in a combo box's list.
TqvNav arrowNav(const TqvTrackOptions& opt, const QKeyEvent* e, const QLineEdit* edit, bool isCombo)
{
    if (!opt.WantArrow() || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return TqvNav::None;
    const bool noCaret = edit == nullptr;
    const bool atStart = noCaret || (!edit->hasSelectedText() && edit->cursorPosition() == 0);
    const bool atEnd = noCaret
                       || (!edit->hasSelectedText() && edit->cursorPosition() == edit->text().size());
    switch (e->key()) {
    case Qt::Key_Left: return atStart ? TqvNav::Prev : TqvNav::None;
    case Qt::Key_Right: return atEnd ? TqvNav::Next : TqvNav::None;
    case Qt::Key_Up: return isCombo ? TqvNav::None : TqvNav::Prev;
    case Qt::Key_Down: return isCombo ? TqvNav::None : TqvNav::Next;
    default: return TqvNav::None;
    }
}

void faceWhenDisabled(QWidget* w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Active, QPalette::Button));
    w->setPalette(p);
}

// Which characters of a number box's text stay: digits, and of the dots only the last one.
QList<bool> keptNumberChars(const QString& text)
{
    QList<bool> kept(text.size(), false);
    bool dotKept = false;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            kept[i] = true;
        } else if (c == u'.' && !dotKept) {
            kept[i] = true;
            dotKept = true;
        }
    }
    return kept;
}

class NumberFilter final : public QValidator {
public:
    explicit NumberFilter(TqvNumEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int& pos) const override
    {
        const QString filtered = TqvNumEdit::filterNumber(input, m_edit->AllowMinus());
        if (filtered != input) {
            // The caret stays after the characters that were kept before it.
            const QList<bool> kept = keptNumberChars(input);
            const qsizetype upTo = std::clamp<qsizetype>(pos, 0, kept.size());
            const int before = int(std::count(kept.begin(), kept.begin() + upTo, true));
            pos = before + (filtered.startsWith(u'-') ? 1 : 0);
            input = filtered;
        }
        return Acceptable;
    }

private:
    TqvNumEdit* m_edit;
};

class CaseFilter final : public QValidator {
public:
    CaseFilter(TEditCharCase c, QObject* parent) : QValidator(parent), m_case(c) {}

    State validate(QString& input, int&) const override
    {
        if (m_case == TEditCharCase::ecUpperCase)
            input = input.toUpper();
        else if (m_case == TEditCharCase::ecLowerCase)
            input = input.toLower();
        return Acceptable;
    }

private:
    TEditCharCase m_case;
};

}   // namespace

namespace qvstdctl_detail {

// With WantTabs the control gets Tab and Shift+Tab as ordinary keys instead of the focus
// chain moving on.
bool isWantedTab(const QEvent* e, const TqvTrackOptions& opt)
{
    if (e->type() != QEvent::KeyPress || !opt.WantTabs())
        return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    return (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
           && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// Focus coming back from a drop-down list or another window is not the user entering the
// control; saving then would forget an edit made before.
bool entersControl(const QFocusEvent* e)
{
    return e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason;
}

// The same moves seen from the control the focus goes away from: a drop-down list or another
// window comes back to it.
bool leavesControl(const QFocusEvent* e)
{
    return entersControl(e);
}

TqvNav returnNav(const QWidget* w, const TqvTrackOptions& opt, const QKeyEvent* e)
{
    if (opt.WantReturns() && isPlainEnter(e) && !dialogTakesEnter(w))
        return TqvNav::Next;
    return TqvNav::None;
}

}   // namespace qvstdctl_detail

double StrToFloatDefault(const QString& s, double deflt)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(s.trimmed(), &ok);
    return ok && std::isfinite(v) ? v : deflt;
}

// ---- TqvStrEdit

TqvStrEdit::TqvStrEdit(QWidget* parent)
    : TqvTracked(parent)
{
    faceWhenDisabled(this);
}

TqvNav TqvStrEdit::navigation(const QKeyEvent* e)
{
    const TqvNav nav = TqvTracked::navigation(e);
    return nav != TqvNav::None ? nav : arrowNav(*this, e, this, false);
}

// ---- TqvNumEdit

TqvNumEdit::TqvNumEdit(QWidget* parent)
    : TqvStrEdit(parent)
{
    setValidator(new NumberFilter(this));
}

QString TqvNumEdit::filterNumber(const QString& text, bool allowMinus)
{
    const QList<bool> kept = keptNumberChars(text);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (kept[i])
            out += text[i];
    }
    if (allowMinus && text.contains(u'-'))
        out.prepend(u'-');
    return out;
}

double TqvNumEdit::ValueFloat() const
{
    return StrToFloatDefault(text(), 0);
}

int TqvNumEdit::ValueInt() const
{
    // nearbyint under the default rounding mode sends halves to the even neighbour.
    const double r = std::nearbyint(ValueFloat());
    if (r >= double(INT_MAX))
        return INT_MAX;
    if (r <= double(INT_MIN))
        return INT_MIN;
    return int(r);
}

void TqvNumEdit::setValueText(const QString& valueText, bool isZero)
{
    // An empty box stays empty for 0, so "not given" survives loading a default.
    if (text().isEmpty() && isZero)
        return;
    setText(valueText);
}

void TqvNumEdit::setValueFloat(double v)
{
    // Fixed notation: an exponent's "E" would be filtered out and change the value.
    const QString t = std::isfinite(v) ? QString::number(v, 'f', QLocale::FloatingPointShortest)
                                       : u"0"_s;
    setValueText(t, v == 0);
}

void TqvNumEdit::setValueInt(int v)
{
    setValueText(QString::number(v), v == 0);
}

void TqvNumEdit::focusInEvent(QFocusEvent* e)
{
    TqvStrEdit::focusInEvent(e);
    if (qvstdctl_detail::entersControl(e))
        selectAll();
}

// ---- TqvComboBox

TqvComboBox::TqvComboBox(QWidget* parent)
    : TqvTracked(parent)
{
    setEditable(true);
    setMaxVisibleItems(20);
    setInsertPolicy(QComboBox::NoInsert);
    setupEditor();
    faceWhenDisabled(this);
}

void TqvComboBox::setupEditor()
{
    if (!lineEdit())
        return;
    setCompleter(nullptr);
    lineEdit()->setValidator(m_charCase == TEditCharCase::ecNormal
                                 ? nullptr
                                 : new CaseFilter(m_charCase, lineEdit()));
    faceWhenDisabled(lineEdit());
}

void TqvComboBox::setDropDownList(bool on)
{
    setEditable(!on);
    setupEditor();
}

void TqvComboBox::setCharCase(TEditCharCase c)
{
    m_charCase = c;
    setupEditor();
    if (lineEdit())
        lineEdit()->setText(lineEdit()->text());
}

void TqvComboBox::showPopup()
{
    QAbstractItemView* list = view();
    // Ahead of the popup's own filter, which would leave a Return on no item unanswered.
    list->removeEventFilter(this);
    list->installEventFilter(this);
    TqvTracked::showPopup();
    if (!isEditable())
        return;
    const int same = findText(currentText(), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    const QModelIndex at = same >= 0 ? model()->index(same, modelColumn(), rootModelIndex()) : QModelIndex();
    list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    if (at.isValid())
        list->scrollTo(at, QAbstractItemView::PositionAtCenter);
}

bool TqvComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !view()->currentIndex().isValid()) {
            hidePopup();
            return true;
        }
    }
    return TqvTracked::eventFilter(watched, event);
}

void TqvComboBox::focusOutEvent(QFocusEvent* e)
{
    TqvTracked::focusOutEvent(e);
    if (qvstdctl_detail::leavesControl(e))
        emit OnExit();
}

TqvNav TqvComboBox::navigation(const QKeyEvent* e)
{
    const TqvNav nav = TqvTracked::navigation(e);
    return nav != TqvNav::None ? nav : arrowNav(*this, e, lineEdit(), true);
}
