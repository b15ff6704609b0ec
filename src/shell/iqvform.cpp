#include "shell/iqvform.h"

#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"

#include <exception>

using namespace Qt::StringLiterals;

bool AskCloseQuery(IQvForm& form)
{
    try {
        return form.CloseQuery();
    } catch (const SilentAbort&) {
        // Whatever stopped the close told the user why; the window stays open.
    } catch (const std::exception& e) {
        MsgBox(u"ウィンドウを閉じられませんでした。\n"_s + QString::fromUtf8(e.what()), MB_ICONERROR);
    } catch (...) {
        MsgBox(u"ウィンドウを閉じられませんでした。"_s, MB_ICONERROR);
    }
    return false;
}
