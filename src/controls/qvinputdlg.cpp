/*
 * Builds two modal input dialogs from code and copies their contents back to the caller only when
 * OK closes them. Both functions follow the same path: create an InputForm, which places the
 * prompt, stack further widgets downwards in pixels from the prompt's bottom edge, and let
 * addButtons fix the final size. The form then goes through execModal, and the returned unique_ptr
 * owns it while the widgets are read. Sizes measured in dialog units come from the form's own
 * font, so they follow that font, while the gaps between rows are plain pixels.
 */
#include "controls/qvinputdlg.h"

#include "controls/qvstdctl.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_dlgunit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kEditHeight = 20;

// A fixed-size dialog laid out in dialog units of its font, with the prompt at the top and
// OK and Cancel at the bottom.
class InputForm final : public QDialog {
    Q_OBJECT
public:
    // The QDialog base must exist before fontMetrics() can be called, and m_average must be set
    // before dx or dy is used, as addLabel's arguments do here.
    InputForm(const QString& caption, const QString& prompt)
        : QDialog(dialogParent())
        , m_average(AverageCharSize(fontMetrics()))
    {
        setWindowTitle(caption);
        setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        m_prompt = addLabel(u"Prompt"_s, prompt, dx(8), dx(164));
        m_prompt->move(dx(8), dy(8));
    }

    int dx(int n) const { return dialogUnitsX(n, m_average); }
    int dy(int n) const { return dialogUnitsY(n, m_average); }
    int clientWidth() const { return dx(180); }
    const QLabel* prompt() const { return m_prompt; }

    // A word-wrapped label as wide as its text, up to maxWidth, and as high as its lines.
    QLabel* addLabel(const QString& name, const QString& text, int left, int maxWidth)
    {
        // The label is placed at top 0; callers move it once they know its row. Its height is
        // already final, so the next row can be computed from its geometry.
        auto* label = new QLabel(text, this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        int width = 0;
        // Explicit line breaks are measured separately, so the widest line decides. With lines of
        // 80 and 120 pixels and a maxWidth of 100, the width is min(121, 100) = 100 and the second
        // line wraps.
        for (const QString& line : text.split(u'\n'))
            width = std::max(width, label->fontMetrics().horizontalAdvance(line) + 1);
        width = std::min(width, maxWidth);
        // The font height is the lower bound, so an empty text still takes up one line.
        label->setGeometry(left, 0, width,
                           std::max(label->heightForWidth(width), label->fontMetrics().height()));
        return label;
    }

    template <class Edit>
    Edit* addEdit(const QString& name, const QString& text, int maxLength, const QRect& rect)
    {
        auto* edit = new Edit(this);
        edit->setObjectName(name);
        // The limit is set before the text, so an initial value that is too long is cut to
        // maxLength.
        edit->setMaxLength(maxLength);
        edit->setText(text);
        edit->selectAll();
        edit->setGeometry(rect);
        return edit;
    }

    // OK (the default button) and Cancel at top; the dialog ends 13 pixels under them.
    void addButtons(int top, int minHeight = 0)
    {
        // Call this last: top depends on the rows above, and the size fixed here is final.
        const int width = dx(50);
        const int height = dy(14);
        auto* ok = new QPushButton(u"OK"_s, this);
        ok->setObjectName(u"OK"_s);
        ok->setDefault(true);
        ok->setGeometry(dx(38), top, width, height);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        auto* cancel = new QPushButton(u"キャンセル"_s, this);
        cancel->setObjectName(u"Cancel"_s);
        cancel->setGeometry(dx(92), top, width, height);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
        setFixedSize(clientWidth(), std::max(minHeight, top + height + 13));
    }

private:
    QPoint m_average;
    QLabel* m_prompt = nullptr;
};

// A null form counts as cancelled, so callers may read the widgets only after this returns true.
bool accepted(const std::unique_ptr<InputForm>& form)
{
    return form && form->result() == QDialog::Accepted;
}

}   // namespace

bool InputCopyOwner(const QString& caption, const QString& prompt, QString& value,
                    const TCheckList& checks, const QStringList& owners, QString& owner,
                    bool numberOnly)
{
    auto* form = new InputForm(caption, prompt);
    const int left = form->dx(8);
    const int width = form->dx(164);
    // QRect::bottom() is top + height - 1, hence the + 1. A prompt at top 16 with height 30 has
    // bottom 45, so the edit starts at 51, five pixels below it.
    const QRect editRect(left, form->prompt()->geometry().bottom() + 1 + 5, width, kEditHeight);
    QLineEdit* edit = numberOnly ? form->addEdit<TqvNumEdit>(u"Value"_s, value, 9, editRect)
                                 : form->addEdit<QLineEdit>(u"Value"_s, value, 255, editRect);
    int y = editRect.bottom() + 1;

    QComboBox* ownerBox = nullptr;
    if (!owners.isEmpty()) {
        QLabel* label = form->addLabel(u"OwnerLabel"_s, u"コピー先所有者"_s, left, width);
        label->move(left, y + 5);
        ownerBox = new QComboBox(form);
        ownerBox->setObjectName(u"Owner"_s);
        ownerBox->setEditable(true);
        // Typed text is not added to the list, but currentText() still returns it, so the
        // resulting owner may be a name outside owners.
        ownerBox->setInsertPolicy(QComboBox::NoInsert);
        ownerBox->addItems(owners);
        // An owner the list does not hold is not offered: the box starts empty.
        ownerBox->setCurrentIndex(int(owners.indexOf(owner)));
        if (ownerBox->currentIndex() < 0)
            ownerBox->clearEditText();
        const int boxHeight = ownerBox->sizeHint().height();
        ownerBox->setGeometry(left, label->geometry().bottom() + 1 + 5, width, boxHeight);
        y += label->height() + boxHeight + 10;
    }

    y += 2;
    QList<QCheckBox*> boxes;
    for (qsizetype i = 0; i < checks.size(); ++i) {
        auto* box = new QCheckBox(checks[i].caption, form);
        box->setObjectName(u"Check"_s + QString::number(i));
        box->setChecked(checks[i].value.get());
        const int boxHeight = box->sizeHint().height();
        box->setGeometry(left, y, form->clientWidth() - left, boxHeight);
        y += boxHeight;
        boxes.append(box);
    }
    // Without check boxes the buttons start 2 + 14 = 16 pixels under the last field; with them, 14
    // - 9 = 5 pixels under the last box.
    if (!boxes.isEmpty())
        y -= 9;
    form->addButtons(y + 14);
    edit->setFocus();

    // The edit, owner box and check boxes are children of the form, so done must stay alive until
    // all values are copied.
    const std::unique_ptr<InputForm> done = execModal(form);
    if (!accepted(done))
        return false;
    value = edit->text();
    if (ownerBox)
        owner = ownerBox->currentText();
    // boxes was filled in the order of checks, so equal indexes match. The list is const, yet
    // value.get() refers to the caller's variable, which is written here.
    for (qsizetype i = 0; i < checks.size(); ++i)
        checks[i].value.get() = boxes[i]->isChecked();
    return true;
}

bool InputCopyDatabases(const QString& caption, const QString& prompt, QString& source,
                        QString& dest)
{
    auto* form = new InputForm(caption, prompt);
    const int left = form->dx(8);
    const int width = form->dx(100);
    int labelTop = form->prompt()->geometry().bottom() + 1 + 15;
    QLineEdit* edits[2] = {};
    const QString names[2] = {u"Source"_s, u"Dest"_s};
    const QString captions[2] = {u"コピー元DB"_s, u"コピー先DB"_s};
    const QString values[2] = {source, dest};
    for (int i = 0; i < 2; ++i) {
        QLabel* label = form->addLabel(names[i] + u"Label"_s, captions[i], left, width);
        label->setGeometry(left, labelTop, label->width(), kEditHeight);
        edits[i] = form->addEdit<QLineEdit>(names[i], values[i], 32767,
                                            QRect(left + 60, labelTop - 4, width, kEditHeight));
        labelTop += kEditHeight + 15;
    }
    // The second edit is 20 pixels high, so 34 from its top leaves a gap of 14 above the buttons.
    // The dialog is at least 140 pixels high.
    form->addButtons(edits[1]->y() + 34, 140);
    edits[0]->setFocus();

    const std::unique_ptr<InputForm> done = execModal(form);
    if (!accepted(done))
        return false;
    source = edits[0]->text();
    dest = edits[1]->text();
    return true;
}

#include "qvinputdlg.moc"
