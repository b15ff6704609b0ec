#include "shell/execprocopener.h"

namespace {

ExecProcOpener& opener()
{
    static ExecProcOpener registered;
    return registered;
}

} // namespace

void SetExecProcOpener(ExecProcOpener value)
{
    opener() = std::move(value);
}

bool HasExecProcOpener()
{
    return static_cast<bool>(opener());
}

bool OpenExecProc(TfrmObject& owner, const QString& database, const QString& schema, const QString& name,
                  int objectType)
{
    if (!opener())
        return false;
    opener()(owner, database, schema, name, objectType);
    return true;
}
