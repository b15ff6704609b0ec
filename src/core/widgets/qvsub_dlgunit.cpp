/*
 * Converts dialog units to pixels from a font's measured size, and asks for a single line of text
 * in a modal box.
 */
#include "core/widgets/qvsub_dlgunit.h"

#include "core/widgets/qvmsgdlg.h"

#include <QFontMetrics>
#include <QInputDialog>
#include <QString>

using namespace Qt::StringLiterals;

namespace {

// n * num / den rounded half away from zero, without overflow of the product.
int mulDiv(int n, int num, int den)
{
    // With n = 7, num = 6 and den = 4, p is 42 and (42 + 2) / 4 gives 11; for n = -7, (-42 - 2) /
    // 4 gives -11.
    const qint64 p = qint64(n) * num;
    return int((p + (p >= 0 ? den / 2 : -den / 2)) / den);
}

}   // namespace

QPoint AverageCharSize(const QFontMetrics& fm)
{
    const QString letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
    return {fm.horizontalAdvance(letters) / 52, fm.height()};
}

int dialogUnitsX(int n, QPoint average)
{
    return mulDiv(n, average.x(), 4);
}

int dialogUnitsY(int n, QPoint average)
{
    return mulDiv(n, average.y(), 8);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    auto* box = new QInputDialog(dialogParent());
    box->setObjectName(u"InputQuery"_s);
    // The answer is read after the box has closed, so closing must not delete it.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    box->setWindowTitle(caption);
    box->setLabelText(prompt);
    box->setTextValue(value);
    const auto done = execModal(box);
    if (!done || done->result() != QDialog::Accepted)
        return false;
    value = done->textValue();
    return true;
}
