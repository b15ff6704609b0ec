#include "operations/scriptout.h"

#include "core/widgets/qvsub_cancel.h"
#include "operations/failurelist_model.h"
#include "platform/text/textcodec.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"

#include <QBuffer>

using namespace Qt::StringLiterals;

ScriptEnv ListScriptEnv(TfrmObject& list)
{
    TdmSQLServer* dm = list.dmSQLServer();
    ScriptEnv env =
        ScriptEnvFromOptions(smText, list.serverKind(), dm->DataBase(), list.GetCurrentSchema(), dm->Server());
    env.option.TreeSort = list.treeOrder() == TreeOrder::KindsFirst ? 1 : 0;
    env.cancelled = [] { return pollCancel(); };
    return env;
}

ScriptWriteResult OutputScript(TfrmObject& list, int ObjectType, const QString& Database, const QString& Schema,
                               const QString& ObjectName, const ScriptStream& Stream, const QString& NewSchema,
                               const QString& NewObjectName, bool AppendDrop, const QString& TableName)
{
    const ScriptRequest request{Database, Schema, ObjectName, NewSchema, NewObjectName, TableName};
    return OutputScript(list.dmSQLServer()->Connection(), ListScriptEnv(list), ObjectType, request, Stream,
                        AppendDrop);
}

namespace {

// The print command's scripts: a memory stream read back as UTF-16LE. An object that could
// not be written is printed as the reason, so the page tells why it holds no script.
class ListScriptSource final : public IObjectScriptSource {
public:
    QString OutputScript(TfrmObject& list, const ObjectScriptRequest& r) override
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ScriptWriteResult result =
            ::OutputScript(list, r.ObjectType, r.Database, r.Schema, r.ObjectName, ScriptStream{&buffer, true},
                           r.NewSchema, r.NewObjectName, r.AppendDrop, r.TableName);
        QString text;
        if (!buffer.data().isEmpty())
            text = TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data());
        if (result.status == ScriptWriteStatus::Failed)
            text += u"-- "_s + result.reason;
        else if (result.status == ScriptWriteStatus::Missing)
            text += u"-- %1 が見つかりません。"_s.arg(r.ObjectName);
        else if (!result.skipped.isEmpty())
            text += u"-- 出力できなかった部分: "_s + SkippedPartsReason(result);
        return text;
    }
};

} // namespace

void InstallScriptOutput()
{
    SetObjectScriptSource(std::make_shared<ListScriptSource>());
    TfrmObject::SetObjectCommand(u"actScript"_s, ScriptExecute);
}
