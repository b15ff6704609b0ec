/*
 * Runs a stored user command against an object list. RunUserCommand reads the command, asks first
 * if it says so, and then picks the road by its text: with an & in it the text is filled in and
 * run for each selected object, otherwise it runs once as it stands. Both roads go through
 * runText, which uses either the list's connection or a new SQL window.
 */
#include "operations/usercmd.h"

#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/selectionloop.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/failurelist_model.h"
#include "operations/usercmd_model.h"
#include "shell/fobject.h"
#include "sqleditor/fsql.h"
#include "sqleditor/fusrcmd_model.h"
#include "sqleditor/rmemo.h"

#include <QFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString kDoneText = u"コマンドを実行しました。"_s;

// Ends a per-object run at the object that failed.
struct StopRun {};

void runText(TfrmObject& list, const UserCommandValue& command, const QString& text)
{
    if (command.sqlWindow) {
        TfrmSQL* window = TfrmSQL::Create(list);
        window->fraMemo->txtSQL->setText(text);
        window->actExecExecute();
        return;
    }
    list.ExecuteSQL(text);
}

// A failure is always shown; ignoreError only lowers its icon from error to warning.
void runOnce(TfrmObject& list, const UserCommandValue& command)
{
    try {
        runText(list, command, command.sql);
    } catch (const SilentAbort&) {
        // Caught ahead of the general handler so that a silent abort passes on without a message.
        throw;
    } catch (const std::exception& e) {
        // Ignoring errors lets a per-object run go on; a single run that failed is no success.
        MsgBox(UserCommandFailureText(ErrorText(e), command.sql), command.ignoreError ? MB_ICONWARNING : MB_ICONERROR);
        return;
    }
    if (!command.sqlWindow)
        MsgBox(kDoneText, MB_ICONINFORMATION);
}

// With ignoreError on, failures are collected and the walk goes on; with it off, the first failure
// ends the run. An empty selection runs nothing and shows nothing.
void runPerObject(TfrmObject& list, const UserCommandValue& command)
{
    TqvListView& view = *list.lstObject();
    if (view.Selected() < 0)
        return;
    std::optional<QString> failure;
    QList<ObjectFailure> passedOver;
    try {
        TqvListSelection selection(view);
        ListLoopScope scope(view);
        (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            const TqvListItem item = view.item(row);
            const QString text = fillPlaceholders(command.sql, item.caption, item.subItems);
            try {
                runText(list, command, text);
            } catch (const SilentAbort&) {
                throw;
            } catch (const std::exception& e) {
                if (command.ignoreError) {
                    passedOver << ObjectFailure{item.caption, ErrorText(e)};
                    return StepResult::Keep;
                }
                // Stored before the throw, because the handler outside dereferences it. StopRun
                // carries no text itself; it only gets control out of walkSelection.
                failure = UserCommandFailureText(ErrorText(e), text);
                throw StopRun{};
            }
            return StepResult::Done;
        });
    } catch (const StopRun&) {
        // Shown after the try block has unwound, so the selection walk and its ListLoopScope are
        // gone before the message opens.
        MsgBox(*failure, MB_ICONERROR);
        return;
    }
    if (!passedOver.isEmpty())
        MsgBox(kDoneText + u"\n\n"_s + FailureListText(u"実行できなかったオブジェクト"_s, passedOver), MB_ICONWARNING);
    else if (!command.sqlWindow)
        MsgBox(kDoneText, MB_ICONINFORMATION);
}

} // namespace

UserCommandValue GetCommandValue(const QString& name)
{
    // A file that cannot be opened and a document that cannot be parsed end alike, in a
    // SilentAbort without a message here.
    QFile file(UserCommandPath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw SilentAbort();
    const std::optional<UserCommandValue> value = ParseUserCommandValue(file.readAll());
    if (!value)
        throw SilentAbort();
    return *value;
}

void RunUserCommand(TfrmObject& list, const QString& name)
{
    const UserCommandValue command = GetCommandValue(name);
    if (command.dialog && MsgBox(name + u" を実行しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    const WaitCursor wait;
    // Any & counts, even one that fillPlaceholders will leave as it is; such a text needs a
    // selection to run at all.
    if (command.sql.contains(u'&'))
        runPerObject(list, command);
    else
        runOnce(list, command);
}

void InstallUserCommands()
{
    TfrmObject::SetUserCommandRunner(RunUserCommand);
}
