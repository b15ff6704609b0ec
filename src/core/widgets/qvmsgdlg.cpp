#include "core/widgets/qvmsgdlg.h"

#include "core/qvsub_app.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct ButtonDef {
    int id;
    const char16_t* name;
    const char16_t* caption;
};

const ButtonDef kButtons[] = {
    {IDOK, u"OK", u"OK"},
    {IDCANCEL, u"Cancel", u"キャンセル"},
    {IDABORT, u"Abort", u"中止(&A)"},
    {IDRETRY, u"Retry", u"再試行(&R)"},
    {IDIGNORE, u"Ignore", u"無視(&I)"},
    {IDYES, u"Yes", u"はい(&Y)"},
    {IDNO, u"No", u"いいえ(&N)"},
};

const ButtonDef& buttonDef(int id)
{
    return *std::find_if(std::begin(kButtons), std::end(kButtons),
                         [id](const ButtonDef& b) { return b.id == id; });
}

QList<int> buttonGroup(int flags, TqvMsgDialog::Style style)
{
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        // The check dialog lays its buttons out in one fixed order (Yes, No, OK, Cancel,
        // Abort, Retry, Ignore), which puts Cancel before Retry; the default-button flags
        // count in that order.
        if (style == TqvMsgDialog::Style::CheckDialog)
            return {IDCANCEL, IDRETRY};
        return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

QMessageBox::Icon iconOf(int flags, TqvMsgDialog::Style style)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default:
        // The check dialog always shows an icon; a plain box without an icon flag shows none.
        return style == TqvMsgDialog::Style::CheckDialog ? QMessageBox::Information
                                                         : QMessageBox::NoIcon;
    }
}

QStyle::StandardPixmap pixmapOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical: return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question: return QStyle::SP_MessageBoxQuestion;
    case QMessageBox::Warning: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxInformation;
    }
}

}   // namespace

QWidget* dialogParent()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

TqvMsgDialog::TqvMsgDialog(const QString& text, int flags, Style style, const TCheckList& checks,
                           QWidget* parent)
    : QDialog(parent)
    , m_icon(iconOf(flags, style))
{
    setWindowTitle(ApplicationTitle());
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    createButtons(flags, style);
    createLayout(text, checks);
}

void TqvMsgDialog::createButtons(int flags, Style style)
{
    m_ids = buttonGroup(flags, style);
    for (int id : m_ids) {
        const ButtonDef& def = buttonDef(id);
        auto* b = new QPushButton(QString::fromUtf16(def.caption), this);
        b->setObjectName(QString::fromUtf16(def.name));
        b->setAutoDefault(true);
        connect(b, &QPushButton::clicked, this, [this, id] {
            m_resultId = id;
            done(id);
        });
        m_buttons.append(b);
    }
    int def = 0;
    const int chosen = (flags & MB_DEFMASK) >> 8;
    if (chosen > 0 && chosen < m_buttons.size()) {
        def = chosen;
    } else if (style == Style::CheckDialog) {
        for (int want : {IDOK, IDYES, IDRETRY}) {
            if (const qsizetype i = m_ids.indexOf(want); i >= 0) {
                def = int(i);
                break;
            }
        }
    }
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setDefault(i == def);
    // The default button takes the focus and leads the tab order; the buttons before it
    // move to the end, as the user reads them after the proposed answer.
    QList<QPushButton*> order = m_buttons.mid(def) + m_buttons.mid(0, def);
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    m_buttons[def]->setFocus();
}

void TqvMsgDialog::createLayout(const QString& text, const TCheckList& checks)
{
    auto* top = new QHBoxLayout;
    top->setSpacing(14);
    if (m_icon != QMessageBox::NoIcon) {
        auto* image = new QLabel(this);
        image->setObjectName(u"Image"_s);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        image->setPixmap(style()->standardIcon(pixmapOf(m_icon), nullptr, this).pixmap(size, size));
        image->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        top->addWidget(image, 0, Qt::AlignTop);
    }
    auto* column = new QVBoxLayout;
    m_message = new QLabel(this);
    m_message->setObjectName(u"Message"_s);
    // Messages carry SQL and server texts: never let "<" start rich text.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QString shown = text;
    shown.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    m_message->setText(shown);
    int longest = 0;
    for (const QString& line : shown.split(u'\n'))
        longest = std::max(longest, m_message->fontMetrics().horizontalAdvance(line));
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableGeometry().size() : QSize(1280, 800);
    const int cap = area.width() * 3 / 5;
    if (longest > cap) {
        m_message->setWordWrap(true);
        m_message->setMinimumWidth(cap);
    }
    // A server error quoting a whole script must not push the buttons off the screen.
    if (m_message->heightForWidth(std::min(longest, cap)) > area.height() / 2
        || m_message->sizeHint().height() > area.height() / 2) {
        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(u"MessageScroll"_s);
        scroll->setWidget(m_message);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFixedSize(std::min(longest, cap) + scroll->verticalScrollBar()->sizeHint().width() + 4,
                             area.height() / 2);
        column->addWidget(scroll);
    } else {
        column->addWidget(m_message);
    }
    for (qsizetype i = 0; i < checks.size(); ++i) {
        auto* box = new QCheckBox(checks[i].caption, this);
        box->setObjectName(u"Check"_s + QString::number(i));
        box->setChecked(checks[i].value.get());
        column->addWidget(box);
        m_checks.append(box);
    }
    top->addLayout(column, 1);

    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : m_buttons)
        row->addWidget(b);
    row->addStretch();

    auto* outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    outer->addLayout(top);
    outer->addSpacing(8);
    outer->addLayout(row);
}

QPushButton* TqvMsgDialog::button(int id) const
{
    const qsizetype i = m_ids.indexOf(id);
    return i < 0 ? nullptr : m_buttons[i];
}

int TqvMsgDialog::defaultButtonId() const
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isDefault())
            return m_ids[i];
    }
    return IDOTHER;
}

QString TqvMsgDialog::message() const
{
    return m_message->text();
}

void TqvMsgDialog::writeChecks(const TCheckList& checks) const
{
    for (qsizetype i = 0; i < checks.size() && i < m_checks.size(); ++i)
        checks[i].value.get() = m_checks[i]->isChecked();
}

// Esc and the close box answer like the box's own way out: Cancel, else No, else OK. A box
// without any of them (Abort, Retry, Ignore) must be answered with a button.
int TqvMsgDialog::escapeId() const
{
    for (int id : {IDCANCEL, IDNO, IDOK}) {
        if (m_ids.contains(id))
            return id;
    }
    return IDOTHER;
}

void TqvMsgDialog::reject()
{
    const int id = escapeId();
    if (id == IDOTHER)
        return;
    m_resultId = id;
    done(id);
}

void TqvMsgDialog::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Copy) && !m_message->hasSelectedText()) {
        // The whole box as text, so a user can paste a server error into a report.
        const QString line = u"---------------------------\n"_s;
        QStringList captions;
        for (const QPushButton* b : m_buttons)
            captions.append(b->text().remove(u'&'));
        QApplication::clipboard()->setText(line + windowTitle() + u'\n' + line + message() + u'\n'
                                           + line + captions.join(u"   "_s) + u'\n' + line);
        return;
    }
    // A bare letter answers like its button's underlined one ("Y" for はい(&Y)), as users of
    // message boxes are used to.
    if (e->modifiers() == Qt::NoModifier && e->text().size() == 1 && e->text()[0].isLetter()) {
        const QString mnemonic = u"(&"_s + e->text().toUpper() + u')';
        for (QPushButton* b : m_buttons) {
            if (b->text().contains(mnemonic)) {
                b->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(e);
}
