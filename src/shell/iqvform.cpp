#include "shell/iqvform.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"

#include <exception>

using namespace Qt::StringLiterals;

bool RunCloseStep(const std::function<bool()>& step, const QString& stopped)
{
    try {
        return step();
    } catch (const SilentAbort&) {
        // Whatever stopped the close told the user why; the window stays open.
    } catch (const std::exception& e) {
        MsgBox(stopped + u'\n' + ErrorText(e), MB_ICONERROR);
    } catch (...) {
        MsgBox(stopped, MB_ICONERROR);
    }
    return false;
}

bool AskCloseQuery(IQvForm& form, const QString& stopped)
{
    return RunCloseStep([&form] { return form.CloseQuery(); },
                        stopped.isEmpty() ? u"ウィンドウを閉じるのを中止しました。"_s : stopped);
}

bool CarryOutCloseStep(IQvForm& form, const QString& stopped)
{
    return RunCloseStep(
        [&form] {
            try {
                return form.CarryOutClose();
            } catch (...) {
                // As after a failure the step told itself: AutoTran's next transaction opens
                // where one ended, and the window goes on.
                form.CloseStopped();
                throw;
            }
        },
        stopped);
}
