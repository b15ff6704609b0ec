/*
 * Runs a window's user action and turns a failure into at most one error box, so the caller only
 * learns whether the action ran through.
 */
#include "core/widgets/qvsub_action.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"

void ShowActionError(const std::exception& e, const QString& context)
{
    // The generic box would take this error's text from what(), so message() is picked here.
    if (const auto* file = dynamic_cast<const TextFileError*>(&e))
        MsgBox(context.isEmpty() ? file->message() : context + u'\n' + file->message(), MB_ICONERROR);
    else
        ShowErrorBox(e, context);
}

bool RunWindowAction(const std::function<void()>& action, const QString& context)
{
    try {
        action();
        return true;
    } catch (const SilentAbort&) {
        // The user already answered; the action ends without a word.
    } catch (const std::exception& e) {
        ShowActionError(e, context);
    }
    return false;
}
