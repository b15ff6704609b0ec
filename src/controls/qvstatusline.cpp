/*
 * Keeps one shared panel pointer, null until set and never deleted here.
 */
#include "controls/qvstatusline.h"

namespace {

IStatusLine* g_statusLine = nullptr;

} // namespace

void SetStatusLine(IStatusLine* line)
{
    g_statusLine = line;
}

IStatusLine* StatusLine()
{
    return g_statusLine;
}
