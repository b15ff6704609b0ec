/*
 * Asks through the message box, turning the icon and the default answer into its flags. Any result
 * other than IDYES counts as No.
 */
#include "objects/common/asker.h"

#include "core/widgets/qvsub_msg.h"

namespace {

int iconFlag(AskIcon icon)
{
    switch (icon) {
    case AskIcon::Warning:
        return MB_ICONWARNING;
    case AskIcon::Error:
        return MB_ICONERROR;
    case AskIcon::Information:
        return MB_ICONINFORMATION;
    case AskIcon::Question:
        // Leaves the switch for the final return, which also serves values outside the
        // enumeration.
        break;
    }
    return MB_ICONQUESTION;
}

} // namespace

AskAnswer MsgBoxAsker::ask(const QString& text, AskIcon icon, AskAnswer defaultAnswer)
{
    const int flags = MB_YESNO | iconFlag(icon) | (defaultAnswer == AskAnswer::No ? MB_DEFBUTTON2 : MB_DEFBUTTON1);
    return MsgBox(text, flags) == IDYES ? AskAnswer::Yes : AskAnswer::No;
}
