// The table window's script writer entry: the writer runs without a window on the object
// list's connection, under the script options, with Esc polled while the rows are written.
#include "core/widgets/qvsub_cancel.h"
#include "objects/tables/ftable.h"
#include "objects/tables/ftable_script_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"

ScriptWriteResult TfrmTable::GetScript(TfrmObject& AOwner, const QString& Database, const QString& Schema,
                                       const QString& ObjectName, const ScriptStream& Stream,
                                       const QString& NewSchema, const QString& NewObjectName)
{
    TdmSQLServer* dm = AOwner.dmSQLServer();
    ScriptEnv env = ScriptEnvFromOptions(smText, AOwner.serverKind(),
                                         dm->DataBase(), AOwner.GetCurrentSchema(), dm->Server());
    const CancelScope busy;
    env.cancelled = [] { return pollCancel(); };
    ScriptSink sink(Stream, env.option.Encoding);
    // Copy names count only as a pair.
    const bool copy = !NewSchema.isEmpty() && !NewObjectName.isEmpty();
    const ScriptRequest request{Database, Schema, ObjectName, copy ? NewSchema : QString(),
                                copy ? NewObjectName : QString(), QString()};
    const ScriptWriteResult result = writeTableScript(dm->Connection(), request, env, sink);
    if (result.status == ScriptWriteStatus::Written)
        sink.flush();
    return result;
}
