#include "controls/qvsub_editor.h"

#include "core/qvsub.h"

#include <QColorDialog>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCustomColors = 16;

QString valueName(int index)
{
    return u"Color_"_s + QChar(u'A' + index);
}

// "ColorA=0080FF": the letter and six hexadecimal digits of the 0x00BBGGRR value.
QString entryText(int index, TColor color)
{
    const QString digits = u"%1"_s.arg(color & 0xFFFFFF, 6, 16, QChar(u'0')).toUpper();
    return u"Color"_s + QChar(u'A' + index) + u'=' + digits;
}

TColor entryColor(const QString& text)
{
    bool ok = false;
    const uint value = text.section(u'=', 1).toUInt(&ok, 16);
    return ok && value <= 0xFFFFFF ? TColor(value) : 0;
}

} // namespace

bool ColorDialogExecute(QWidget* owner, TColor& color)
{
    // The colours reach the file with the next save that succeeds; a failed write here
    // must not cost the user the colour just chosen.
    const TqvRegistry::UpdateScope batch(*Registry);
    Registry->OpenKey(RegistryPath(u"COLORS"_s), true);
    for (int i = 0; i < kCustomColors; ++i) {
        const QString text = Registry->GetString(valueName(i), entryText(i, 0));
        QColorDialog::setCustomColor(i, QColorFromTColor(entryColor(text)));
    }
    Registry->CloseKey();

    QColorDialog dialog(owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog);   // the custom colours live in Qt's own
    const bool confirmed = dialog.exec() == QDialog::Accepted;
    if (confirmed)
        color = TColorFromQColor(dialog.selectedColor());

    Registry->OpenKey(RegistryPath(u"COLORS"_s), true);
    for (int i = 0; i < kCustomColors; ++i)
        Registry->WriteString(valueName(i), entryText(i, TColorFromQColor(QColorDialog::customColor(i))));
    Registry->CloseKey();
    Registry->TryFlush();
    return confirmed;
}
