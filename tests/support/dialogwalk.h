#pragma once
// Walks every dialog of the program that shows while it lives, the way a keyboard user goes
// through it: Tab from where the focus starts all the way round, Shift+Tab all the way back,
// then Esc. For each dialog it notes where the road leaves reading order and whether Esc
// closed it. Reading order: the fields (every input and choice, a browse button beside its
// box, everything inside a group box) top to bottom, a line left to right, a group box's
// contents together where the box stands; then the dialog's command buttons in the same
// order. A command button is a push button outside any group box whose caption does not end
// in an ellipsis (such a button opens a chooser for the field beside it).
// Message boxes are left to whoever answers them; the platform's file, colour, font and print
// dialogs are not walked but cancelled.
#include "core/widgets/qvmsgdlg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QList>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <vector>

class DialogWalker final : public QObject {
public:
    struct Walk {
        QString name;      // the dialog's class and caption
        QStringList road;  // the fields and buttons Tab reached, from the first in reading order
        QStringList faults;
    };

    DialogWalker() { qApp->installEventFilter(this); }
    ~DialogWalker() override { qApp->removeEventFilter(this); }

    const std::vector<Walk>& walks() const { return m_walks; }
    // The class names of the dialogs walked.
    QSet<QString> classes() const
    {
        QSet<QString> out;
        for (const Walk& w : m_walks)
            out << w.name.section(u' ', 0, 0);
        return out;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || m_walking.contains(window) || qobject_cast<TqvMsgDialog*>(window))
            return false;
        if (!isProgramDialog(*window)) {
            // A platform dialog (a file to choose) is answered as cancelled.
            if (window->isModal())
                QTimer::singleShot(0, window, [window] {
                    if (auto* d = qobject_cast<QDialog*>(window))
                        d->reject();
                    else
                        window->close();
                });
            return false;
        }
        m_walking << window;
        connect(window, &QObject::destroyed, this, [this, window] { m_walking.remove(window); });
        // Once its own event loop runs, as the user meets it.
        QTimer::singleShot(0, window, [this, window] { walk(*window); });
        return false;
    }

private:
    static bool isProgramDialog(const QWidget& w)
    {
        if (qobject_cast<const TqvMsgDialog*>(&w) || qobject_cast<const QFileDialog*>(&w)
            || qobject_cast<const QColorDialog*>(&w) || qobject_cast<const QFontDialog*>(&w)
            || w.inherits("QPrintDialog") || w.inherits("QPageSetupDialog") || w.inherits("QMessageBox"))
            return false;
        return qobject_cast<const QDialog*>(&w) || w.isModal();
    }

    // What the user sees as one field: a list, combo box, number box or text editor with
    // whatever it holds (an in-place editor, a line edit, its buttons).
    static QWidget* fieldOf(QWidget* w, const QWidget& dialog)
    {
        QWidget* field = w;
        for (QWidget* p = w; p && p != &dialog; p = p->parentWidget()) {
            if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)
                || qobject_cast<QTextEdit*>(p) || qobject_cast<QPlainTextEdit*>(p) || p->inherits("QsciScintillaBase"))
                field = p;
        }
        return field;
    }

    static QString nameOf(const QWidget* w)
    {
        QString text;
        if (auto* b = qobject_cast<const QAbstractButton*>(w))
            text = QStringLiteral(" \"") + b->text() + u'"';
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) + text;
    }

    static bool isCommandButton(const QWidget* w, const QWidget& dialog)
    {
        auto* button = qobject_cast<const QPushButton*>(w);
        if (!button)
            return false;
        for (QWidget* p = w->parentWidget(); p && p != &dialog; p = p->parentWidget())
            if (qobject_cast<QGroupBox*>(p))
                return false;
        const QString caption = button->text().remove(u'&').trimmed();
        return !caption.endsWith(QStringLiteral("...")) && !caption.endsWith(QStringLiteral("…"));
    }

    // Group boxes from the outermost down, then the widget: where it stands in reading order.
    static QList<QWidget*> placeOf(QWidget* w, const QWidget& dialog)
    {
        QList<QWidget*> path{w};
        for (QWidget* p = w->parentWidget(); p && p != &dialog; p = p->parentWidget())
            if (qobject_cast<QGroupBox*>(p))
                path.prepend(p);
        return path;
    }

    // The rectangles to compare for a and b: of the widgets themselves, or of the outermost
    // group boxes that hold one and not the other. Empty when a group box's title (a
    // checkable box) is compared with its own contents, which it heads.
    static std::pair<QRect, QRect> places(QWidget* a, QWidget* b, const QWidget& dialog)
    {
        const QList<QWidget*> pa = placeOf(a, dialog), pb = placeOf(b, dialog);
        qsizetype i = 0;
        while (i < pa.size() && i < pb.size() && pa[i] == pb[i])
            ++i;
        if (i == pa.size() || i == pb.size())
            return {};
        return {QRect(pa[i]->mapTo(&dialog, QPoint(0, 0)), pa[i]->size()),
                QRect(pb[i]->mapTo(&dialog, QPoint(0, 0)), pb[i]->size())};
    }

    // a comes first on the screen: higher up, or on the same line further left.
    static bool readsBefore(QWidget* a, QWidget* b, const QWidget& dialog)
    {
        const auto [ra, rb] = places(a, b, dialog);
        if (ra.isNull())
            return placeOf(a, dialog).size() < placeOf(b, dialog).size();
        const bool sameLine = ra.top() < rb.bottom() && rb.top() < ra.bottom();
        return sameLine ? ra.left() < rb.left() : ra.top() < rb.top();
    }

    // Going from p to q reads backwards: left on the same line, up in the same column, or up
    // into a column further left. Up into the next column to the right starts that column.
    static bool goesBack(QWidget* p, QWidget* q, const QWidget& dialog)
    {
        const auto [rp, rq] = places(p, q, dialog);
        if (rp.isNull())
            return placeOf(q, dialog).size() < placeOf(p, dialog).size();
        const bool sameLine = rp.top() < rq.bottom() && rq.top() < rp.bottom();
        if (sameLine)
            return rq.left() < rp.left() && rq.right() < rp.right();
        if (rq.top() > rp.top())
            return false;
        const bool sameColumn = rp.left() < rq.right() && rq.left() < rp.right();
        return sameColumn || rq.right() <= rp.left();
    }

    // The arrow buttons of a number box made of a box and an up-down control: the box's own
    // keys do what they do. Not a browse button, which stands in the dialog or a group box.
    static bool partOfComposite(const QWidget* w, const QWidget& dialog)
    {
        const QWidget* parent = w->parentWidget();
        if (w->focusPolicy() != Qt::NoFocus || !qobject_cast<const QAbstractButton*>(w) || !parent || parent == &dialog)
            return false;
        return !qobject_cast<const QGroupBox*>(parent) && parent->metaObject() != &QWidget::staticMetaObject
               && parent->metaObject() != &QFrame::staticMetaObject;
    }

    // Tab enters a group of exclusive radio buttons at its checked one; the arrows choose.
    static bool sameRadioGroup(const QWidget* a, const QWidget* b)
    {
        auto* ra = qobject_cast<const QRadioButton*>(a);
        auto* rb = qobject_cast<const QRadioButton*>(b);
        if (!ra || !rb)
            return false;
        if (ra->group() || rb->group())
            return ra->group() == rb->group() && ra->group()->exclusive();
        return ra->autoExclusive() && rb->autoExclusive() && ra->parentWidget() == rb->parentWidget();
    }

    // A tool bar's buttons are reached by their shortcuts, as in every window.
    static bool inToolBar(const QWidget* w, const QWidget& dialog)
    {
        for (QWidget* p = w->parentWidget(); p && p != &dialog; p = p->parentWidget())
            if (qobject_cast<QToolBar*>(p))
                return true;
        return false;
    }

    static bool takesTab(QWidget* w)
    {
        return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy();
    }

    // Where Tab goes from field when the field keeps Tab for itself (a text editor, a grid's
    // cells): the next widget of the dialog's chain that takes the focus.
    static QWidget* stepOver(QWidget* field, const QWidget& dialog, bool next)
    {
        QWidget* w = field;
        for (int guard = 0; guard < 10000; ++guard) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == field)
                return nullptr;
            if (dialog.isAncestorOf(w) && takesTab(w) && !field->isAncestorOf(w))
                return w;
        }
        return nullptr;
    }

    // The fields Tab (or Shift+Tab) reaches from the current focus until it comes round.
    QList<QWidget*> road(QWidget& dialog, bool next, QStringList& faults)
    {
        QList<QWidget*> fields;
        QWidget* focus = dialog.focusWidget();
        if (!focus || !dialog.isAncestorOf(focus)) {
            faults << QStringLiteral("nothing in the dialog has the focus");
            return fields;
        }
        fields << fieldOf(focus, dialog);
        for (int step = 0; step < 200; ++step) {
            QTest::keyClick(dialog.focusWidget(), next ? Qt::Key_Tab : Qt::Key_Backtab);
            QWidget* now = dialog.focusWidget();
            if (!now || !dialog.isAncestorOf(now)) {
                faults << QStringLiteral("%1 left the dialog").arg(next ? QStringLiteral("Tab") : QStringLiteral("Shift+Tab"));
                return fields;
            }
            QWidget* field = fieldOf(now, dialog);
            if (field == fields.last()) {
                // The field keeps the key (a tab typed into a text, a grid's next cell).
                QWidget* over = stepOver(field, dialog, next);
                if (!over)
                    return fields;
                over->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                field = fieldOf(over, dialog);
            }
            if (field == fields.first())
                return fields;
            if (fields.contains(field)) {
                faults << QStringLiteral("Tab goes round without %1").arg(nameOf(fields.first()));
                return fields;
            }
            fields << field;
        }
        faults << QStringLiteral("Tab never comes round");
        return fields;
    }

    void judge(QWidget& dialog, const QList<QWidget*>& cycle, Walk& out)
    {
        // Read the round from the field that comes first on the screen.
        qsizetype first = -1;
        for (qsizetype i = 0; i < cycle.size(); ++i) {
            if (!isCommandButton(cycle[i], dialog) && (first < 0 || readsBefore(cycle[i], cycle[first], dialog)))
                first = i;
        }
        first = std::max<qsizetype>(first, 0);
        QList<QWidget*> ordered = cycle.mid(first) + cycle.mid(0, first);
        for (QWidget* w : ordered)
            out.road << nameOf(w);
        bool commands = false;
        for (qsizetype i = 0; i < ordered.size(); ++i) {
            const bool command = isCommandButton(ordered[i], dialog);
            if (!command && commands)
                out.faults << QStringLiteral("%1 comes after the command buttons").arg(nameOf(ordered[i]));
            else if (i > 0 && command == isCommandButton(ordered[i - 1], dialog)
                     && goesBack(ordered[i - 1], ordered[i], dialog))
                out.faults << QStringLiteral("%1 comes after %2, which stands after it").arg(nameOf(ordered[i]), nameOf(ordered[i - 1]));
            commands = commands || command;
        }
        // Everything the user can work with is on the road, browse buttons included.
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)
                                 || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w)
                                 || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                                 || qobject_cast<QLineEdit*>(w) || w->inherits("QsciScintillaBase");
            if (!control || !w->isVisible() || !w->isEnabled() || fieldOf(w, dialog) != w || inToolBar(w, dialog))
                continue;
            if (w->focusProxy() || cycle.contains(w) || partOfComposite(w, dialog))
                continue;
            bool inside = false;
            for (QWidget* f : cycle)
                inside = inside || f->isAncestorOf(w) || sameRadioGroup(f, w);
            if (!inside)
                out.faults << QStringLiteral("%1 in %2 cannot be reached with Tab")
                                  .arg(nameOf(w), nameOf(w->parentWidget()));
        }
    }

    void walk(QWidget& dialog)
    {
        const QPointer<QWidget> guard(&dialog);
        Walk out;
        const QString title = dialog.windowTitle();
        out.name = QString::fromLatin1(dialog.metaObject()->className()) + QStringLiteral(" \"") + title + u'"';
        // Where the keys go does not depend on the window being active: they are sent to the
        // dialog's own focus widget.
        dialog.activateWindow();
        (void)QTest::qWaitForWindowActive(&dialog);
        if (!dialog.focusWidget()) {
            // What activating the window does when nothing in it asked for the focus.
            for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain()) {
                if (dialog.isAncestorOf(w) && takesTab(w)) {
                    w->setFocus(Qt::ActiveWindowFocusReason);
                    break;
                }
            }
        }
        QWidget* start = dialog.focusWidget();
        const QList<QWidget*> forward = road(dialog, true, out.faults);
        if (guard && start && guard->isAncestorOf(start)) {
            start->setFocus(Qt::OtherFocusReason);
            QList<QWidget*> backward = road(dialog, false, out.faults);
            if (!backward.isEmpty())
                std::reverse(backward.begin() + 1, backward.end());
            if (backward != forward)
                out.faults << QStringLiteral("Shift+Tab does not go back the way Tab came");
        }
        if (guard && !forward.isEmpty())
            judge(dialog, forward, out);
        if (guard && start && guard->isAncestorOf(start)) {
            start->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(start, Qt::Key_Escape);
        }
        if (guard && guard->isVisible()) {
            out.faults << QStringLiteral("Esc left the dialog open");
            if (auto* d = qobject_cast<QDialog*>(guard.data()))
                d->reject();
            else
                guard->close();
        }
        m_walks.push_back(out);
    }

    std::vector<Walk> m_walks;
    QSet<QWidget*> m_walking;
};
