/*
 * Gives a window's builders the server kind and script settings of its connection, read through
 * the owner form. Both functions work without an owner.
 */
#include "objects/common/formenv.h"

#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"

ServerKind FormServer(const TqvForm& form)
{
    const TfrmObject* owner = form.OwnerForm();
    return owner ? owner->serverKind() : ServerKind{};
}

ScriptEnv FormScriptEnv(const TqvForm& form)
{
    const TfrmObject* owner = form.OwnerForm();
    // The data module is reached through the owner, so this must return first; the source mode
    // still counts.
    if (!owner)
        return ScriptEnvFromOptions(form.SourceMode, FormServer(form), QString(), QString(), QString());
    const TdmSQLServer* dm = owner->dmSQLServer();
    return ScriptEnvFromOptions(form.SourceMode, FormServer(form), dm->DataBase(), owner->GetCurrentSchema(),
                                dm->Server());
}
