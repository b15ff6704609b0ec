// The script runner's run: the question, the "use" step, the files through RunScriptFiles on
// the window's query, the log and what the run leaves in the run list.
#include "sqleditor/fexecscr.h"

#include "controls/qvmemo.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fexecscr_model.h"

#include <QListWidget>
#include <QScopeGuard>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Whether an entry ran without error in the last run; only such entries leave the list.
constexpr int kCompletedRole = Qt::UserRole;
// The editor's row mark that flags a failed batch in the log.
constexpr int kErrorRowMark = 1;
// The editor's margin that shows row marks; it opens when a mark is set.
constexpr int kRowMarkMargin = 1;

} // namespace

void TfrmExecScript::actExecClick()
{
    try {
        actExecExecute();
    } catch (const SilentAbort&) {
    } catch (const DbError& e) {
        MsgBox(e.message(), MB_ICONERROR);
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
}

void TfrmExecScript::actExecExecute()
{
    const TCheckList checks{{u"正常終了したスクリプトをリストから削除する"_s, Option.ScriptCompDel},
                            {u"エラーが発生した時点で処理を中断する"_s, Option.ScriptErrStop}};
    if (MsgDlgCheck(u"スクリプトを実行しますか？"_s, MB_ICONQUESTION | MB_YESNO, checks) != IDYES)
        return;
    const auto keepFolder = qScopeGuard([this] { Option.ScrExecDir = Folder(); });
    std::optional<CancelScope> busy(std::in_place);
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw DbError::client(u"接続先がありません。"_s);
    // No database shown (Azure): the connection's own stays current.
    if (const QString use = owner->Use(cmbDatabase->currentText()); !use.isEmpty()) {
        const auto clear = qScopeGuard([this] {
            qryExec.close();
            qryExec.setSQL(QString());
        });
        qryExec.setSQL(use);
        qryExec.execSQL();
    }
    txtLog->markerDeleteAll();
    txtLog->FwUseRowMark[size_t(kErrorRowMark)] = false;
    txtLog->setText(QString());
    m_logEmpty = true;
    // The marks of the last run say nothing about this one.
    for (int i = 0; i < lstScript->count(); ++i)
        lstScript->item(i)->setData(kCompletedRole, false);

    ScriptRunHooks hooks;
    hooks.execute = [this](const QString& sql) {
        const auto clear = qScopeGuard([this] { qryExec.close(); });
        qryExec.setSQL(sql);
        qryExec.execSQL();
    };
    hooks.cancelled = [] { return pollCancel(); };
    hooks.progress = [this](int now, int count) { mainForm().SetLoopMessage(now, count); };
    hooks.log = [this](const ScriptLogLine& line) { appendLog(line); };
    const ScriptRunResult result = RunScriptFiles(Scripts(), OptionEncoding(), Option.ScriptErrStop, hooks);
    busy.reset();
    finishRun(result);
}

void TfrmExecScript::finishRun(const ScriptRunResult& result)
{
    mainForm().SetDefMessage();
    for (int i = 0; i < lstScript->count() && size_t(i) < result.completed.size(); ++i)
        lstScript->item(i)->setData(kCompletedRole, bool(result.completed[size_t(i)]));
    if (Option.ScriptCompDel)
        for (int i = lstScript->count() - 1; i >= 0; --i)
            if (lstScript->item(i)->data(kCompletedRole).toBool())
                delete lstScript->takeItem(i);
    updateActions();
    if (!result.readError.isEmpty())
        MsgBox(result.readError, MB_ICONERROR);
    MsgBox(ScriptRunEndText(result), MB_ICONINFORMATION);
}

void TfrmExecScript::appendLog(const ScriptLogLine& line)
{
    txtLog->setReadOnly(false);
    txtLog->append(m_logEmpty ? line.text : u"\r\n"_s + line.text);
    txtLog->setReadOnly(true);
    m_logEmpty = false;
    if (line.errorMark) {
        txtLog->SendScintilla(QsciScintillaBase::SCI_MARKERADD, txtLog->lines() - 1, kErrorRowMark);
        txtLog->FwUseRowMark[size_t(kErrorRowMark)] = true;
        txtLog->setMarginWidth(kRowMarkMargin, u"00"_s);
    }
    // The log follows its end, as the user watches the run.
    txtLog->setFocus();
    txtLog->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}
