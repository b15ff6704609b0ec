// The main window's key-macro commands: record, replay, save and open on the focused editor,
// whose list is the one macro of the program.
#include "shell/fmain.h"

#include "controls/qvmemo.h"
#include "controls/qvmemo_macro.h"
#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"
#include "shell/fmain_actions.h"
#include "shell/fmain_edit_model.h"
#include "shell/foption_model.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace {

const QString kMacroFilter = u"QVマクロファイル(*.qvmcr)|*.qvmcr|すべてのファイル(*.*)|*.*"_s;

// The editor that has the focus (or whose viewport has it).
TqvMemo* focusedEditor()
{
    QWidget* w = QApplication::focusWidget();
    if (auto* memo = qobject_cast<TqvMemo*>(w))
        return memo;
    return w ? qobject_cast<TqvMemo*>(w->parentWidget()) : nullptr;
}

// A null memo gives a null list, so a caller that has tested the list may use the memo as well.
TqvMacroList* listOf(const TqvMemo* memo)
{
    return memo ? memo->FMacroList : nullptr;
}

// The dialog is created with new and handed by the callers to execModal, whose unique_ptr result
// then owns it.
QFileDialog* macroDialog(QWidget* owner, const QString& title)
{
    auto* dialog = new QFileDialog(owner, title);
    dialog->setNameFilters(FileDialogFilter(kMacroFilter).split(u";;"_s));
    return dialog;
}

} // namespace

// Each handler looks up the focused editor when it fires, so one connection serves whichever
// editor is in use. Recording, replaying and loading change what the commands may do, so those
// handlers refresh them through UpdateEditActions.
void TfrmMain::connectMacroCommands()
{
    connect(Action(u"actEditMacroRec"_s), &QAction::triggered, this, [this] {
        TqvMemo* memo = focusedEditor();
        TqvMacroList* list = listOf(memo);
        if (!list)
            return;
        // One command both starts and ends a recording, and the list's status decides which.
        if (list->Status() == msRecording)
            memo->EndMacroRec();
        else
            memo->BeginMacroRec();
        UpdateEditActions();
    });
    connect(Action(u"actEditMacroExec"_s), &QAction::triggered, this, [this] {
        TqvMemo* memo = focusedEditor();
        // The status is tested again here because the enabled state is only as fresh as the last
        // update.
        if (TqvMacroList* list = listOf(memo); list && list->Status() == msWaiting)
            memo->ExecMacro();
        UpdateEditActions();
    });
    connect(Action(u"actEditMacroSave"_s), &QAction::triggered, this, [this] {
        // The editor can be destroyed while the modal dialog runs its event loop. QPointer then
        // turns null, which the test after the dialog catches.
        const QPointer<TqvMemo> memo = focusedEditor();
        if (!listOf(memo))
            return;
        auto* dialog = macroDialog(this, u"名前を付けて保存"_s);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->selectFile(u"QVマクロ.qvmcr"_s);
        const std::unique_ptr<QFileDialog> done = execModal(dialog);
        // The order matters: done is tested before it is dereferenced, and an empty selection is
        // ruled out before constFirst() is called.
        if (!done || done->result() != QDialog::Accepted || done->selectedFiles().isEmpty() || !memo)
            return;
        // The filter is passed as its zero-based position in the dialog's list, or -1 if it is not
        // found there.
        const QString path = MacroSaveFileName(done->selectedFiles().constFirst(),
                                               int(done->nameFilters().indexOf(done->selectedNameFilter())));
        try {
            memo->SaveMacroFile(path);
        } catch (const TextFileError& e) {
            MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
            return;
        }
        MsgBox(u"ファイルを出力しました。"_s, MB_ICONINFORMATION);
        UpdateEditActions();
    });
    connect(Action(u"actEditMacroLoad"_s), &QAction::triggered, this, [this] {
        const QPointer<TqvMemo> memo = focusedEditor();
        TqvMacroList* list = listOf(memo);
        if (!list)
            return;
        // The question appears only during a recording, and any answer but Yes leaves without
        // opening the dialog. The raw list pointer is not used after this point; later steps go
        // through the guarded memo.
        if (list->Status() == msRecording
            && MsgBox(u"マクロを記録中ですがマクロファイルを開いてよろしいですか？"_s, MB_ICONWARNING | MB_YESNO) != IDYES)
            return;
        auto* dialog = macroDialog(this, u"マクロを開く"_s);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        const std::unique_ptr<QFileDialog> done = execModal(dialog);
        if (!done || done->result() != QDialog::Accepted || done->selectedFiles().isEmpty() || !memo)
            return;
        // Loading can fail in two ways, by an exception carrying its own text or by returning
        // false. Each has its message, and both refresh the commands.
        bool loaded = false;
        try {
            loaded = memo->LoadMacroFile(done->selectedFiles().constFirst());
        } catch (const TextFileError& e) {
            MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
            UpdateEditActions();
            return;
        }
        if (!loaded)
            MsgBox(u"キーマクロファイルを読み込めませんでした。"_s, MB_ICONWARNING);
        UpdateEditActions();
    });
}

void TfrmMain::UpdateMacroActions()
{
    TqvMemo* memo = focusedEditor();
    // Without a focused editor, or with one that has no list, the program's MacroList supplies the
    // status and count. If that is null too, msNone and 0 keep replay and save disabled.
    const TqvMacroList* list = memo && memo->FMacroList ? memo->FMacroList : MacroList;
    // The remaining fields keep their defaults because MacroActionsFor reads only these two.
    EditFocus focus;
    focus.editor = memo != nullptr;
    focus.readOnly = memo && memo->isReadOnly();
    const MacroActionState state = MacroActionsFor(focus, list ? list->Status() : msNone, list ? list->Count() : 0);
    QAction* rec = Action(u"actEditMacroRec"_s);
    rec->setEnabled(state.record);
    rec->setText(state.recordCaption);
    rec->setToolTip(ShortHint(state.recordHint));
    rec->setStatusTip(LongHint(state.recordHint));
    // The property remembers the picture in use, so the icon is replaced only when the recording
    // state changes it. An unset property reads as 0, which differs from both 154 and 155, so the
    // first update sets the icon.
    if (rec->property("imageIndex").toInt() != state.recordImage) {
        rec->setProperty("imageIndex", state.recordImage);
        rec->setIcon(imgButton().icon(state.recordImage));
    }
    Action(u"actEditMacroExec"_s)->setEnabled(state.exec);
    Action(u"actEditMacroSave"_s)->setEnabled(state.exec);
    Action(u"actEditMacroLoad"_s)->setEnabled(state.load);
}

bool TfrmMain::claimMacroKey(QObject* watched, QEvent* event)
{
    // Qt offers a shortcut key to the focused widget as ShortcutOverride before it may arrive as
    // KeyPress. Both are QKeyEvent, which the cast below relies on.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    if (watched != QApplication::focusWidget() || !focusedEditor())
        return false;
    const QKeySequence pressed(static_cast<const QKeyEvent*>(event)->keyCombination());
    // The shortcuts are read from the actions on each event, so a changed key assignment takes
    // effect at once.
    for (const QString& name : {u"actEditMacroRec"_s, u"actEditMacroExec"_s}) {
        if (Action(name)->shortcut() != pressed)
            continue;
        // Left unclaimed, the override lets the command's shortcut fire; a key press that
        // still comes (the command disabled) is dropped rather than edit the text.
        event->ignore();
        return true;
    }
    return false;
}
