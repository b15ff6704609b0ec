// The definition window's print and save of its script.
#include "objects/common/qvdefform.h"

#include "controls/fprint.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/scriptenv_sql.h"
#include "platform/text/textcodec.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// One chooser for all windows, held in a function-local static so that it exists at the first
// call, whichever function makes it.
TqvDefinitionForm::SaveFileChooser& saveFileChooser()
{
    static TqvDefinitionForm::SaveFileChooser chooser;
    return chooser;
}

QString askSaveFile(QWidget* parent, const QString& proposed, const QString& filter)
{
    // An empty std::function tests false, which is how setting an empty chooser brings the file
    // dialog back.
    if (saveFileChooser())
        return saveFileChooser()(parent, proposed, filter);
    // The dialog asks before it replaces a file.
    return QFileDialog::getSaveFileName(parent, QString(), proposed, filter, nullptr,
                                        QFileDialog::HideNameFilterDetails);
}

} // namespace

void TqvDefinitionForm::SetSaveFileChooser(SaveFileChooser chooser)
{
    saveFileChooser() = std::move(chooser);
}

void TqvDefinitionForm::actPrintExecute()
{
    const DefinitionIdentity id = Identity();
    const QString title = id.database + u'.' + id.schema + u'.' + id.name;
    // The script is built inside the callback, so it follows the controls as they are when
    // printing runs, not when the command was chosen. The callback holds this, so the window must
    // still exist then.
    TfrmPrint::ShowWindow(title, [this, title] {
        TfrmPrint::BeginPrint();
        try {
            TfrmPrint::PrintSource(title, ScriptLines(OutputScript()), true);
        } catch (...) {
            // Every BeginPrint needs its EndPrint, also when building the script or printing it
            // throws. The error is then passed on.
            TfrmPrint::EndPrint();
            throw;
        }
        TfrmPrint::EndPrint();
    });
}

void TqvDefinitionForm::actSaveExecute()
{
    // Output is limited to an existing object without pending edits, so the file does not mix in
    // changes that were never compiled.
    if (IsNew() || Modified())
        return;
    const QString proposed = DefinitionSaveFileName(Option.FileDir, Kind(), OutputIdentity());
    const QString file = askSaveFile(this, proposed, u"SQLファイル(*.sql);;すべてのファイル(*.*)"_s);
    if (file.isEmpty())
        return;
    QString text;
    // The script is complete before the file is touched, so a failure here leaves a file of that
    // name unchanged.
    try {
        text = joinTextLines(ScriptLines(OutputScript()));
    } catch (const std::exception& e) {
        ShowError(e, u"%1 のスクリプトを作成できませんでした。"_s.arg(ObjectText()));
        return;
    }
    try {
        // A replacing write: a failure leaves the old file as it was. No byte-order mark.
        writeFileBytes(file, OptionEncoding().encode(text));
    } catch (const std::exception& e) {
        ShowError(e, u"ファイル %1 を保存できませんでした。"_s.arg(QDir::toNativeSeparators(file)));
        return;
    }
    MsgBox(u"スクリプトが出力されました。"_s, MB_ICONINFORMATION);
    // Remembered only after a successful write. Saving C:/work/a.sql keeps "C:/work/", which the
    // next proposal starts from.
    Option.FileDir = QFileInfo(file).absolutePath() + u'/';
}
