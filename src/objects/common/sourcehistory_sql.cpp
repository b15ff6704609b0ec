/*
 * Keeps one process-wide pointer to the installed source history and falls back to a do-nothing
 * object, so callers can save without a null check.
 */
#include "objects/common/sourcehistory_sql.h"

namespace {

class NoSourceHistory final : public SourceHistory {
public:
    void SaveBeforeSource(Connection&, const ScriptEnv&, const QString&, const QString&, const QString&,
                          int) override
    {
    }
    void SaveAfterSource(Connection&, const ScriptEnv&, const QString&, const QString&, const QString&,
                         int) override
    {
    }
};

NoSourceHistory g_none;
SourceHistory* g_installed = nullptr;

} // namespace

SourceHistory& CurrentSourceHistory()
{
    return g_installed ? *g_installed : g_none;
}

void SetSourceHistory(SourceHistory* history)
{
    // The pointer is not owned: replacing it deletes nothing.
    g_installed = history;
}
