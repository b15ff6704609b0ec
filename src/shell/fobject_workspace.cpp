/*
 * Hands the workspace request to the main window, passing this window if it is to be ignored, else
 * null.
 */
#include "shell/fmain.h"
#include "shell/fobject.h"

void TfrmObject::ShowWorkSpace(bool ignoreThis)
{
    m_main.ShowWorkSpace(ignoreThis ? this : nullptr);
}
