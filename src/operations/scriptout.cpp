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

// The print command's scripts and the lists' script files: a memory stream read back as
// UTF-16LE. An object that could not be written is printed as the reason, so the page tells
// why it holds no script; a file run gets the reason apart, to name the object in its closing
// message. A part the server would not describe leaves the rest of the script standing, with
// its comment line in its place.
class ListScriptSource final : public IObjectScriptSource {
public:
    QString OutputScript(TfrmObject& list, const ObjectScriptRequest& r) override
    {
        ScriptWriteResult result;
        QString text = written(list, r, result);
        if (result.status == ScriptWriteStatus::Failed)
            text += u"-- "_s + result.reason;
        else if (result.status == ScriptWriteStatus::Missing)
            text += u"-- %1 が見つかりません。"_s.arg(r.ObjectName);
        else if (!result.skipped.isEmpty())
            text += u"-- 出力できなかった部分: "_s + SkippedPartsReason(skippedOnly(result));
        return text;
    }

    ObjectScriptText ScriptForFile(TfrmObject& list, const ObjectScriptRequest& r) override
    {
        ScriptWriteResult result;
        ObjectScriptText out{written(list, r, result), {}, SkippedPartsReason(result)};
        if (result.status != ScriptWriteStatus::Written)
            out.failure = ScriptFailureReason(result);
        return out;
    }

private:
    // The parts left out whole: what the definition lacks already has its comment line in
    // the printed text.
    static ScriptWriteResult skippedOnly(ScriptWriteResult result)
    {
        result.leftOut.clear();
        return result;
    }

    // What the writer wrote, read back from a memory stream as UTF-16LE.
    static QString written(TfrmObject& list, const ObjectScriptRequest& r, ScriptWriteResult& result)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        result = ::OutputScript(list, r.ObjectType, r.Database, r.Schema, r.ObjectName, ScriptStream{&buffer, true},
                                r.NewSchema, r.NewObjectName, r.AppendDrop, r.TableName);
        return buffer.data().isEmpty() ? QString() : TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data());
    }
};

} // namespace

void InstallScriptOutput()
{
    SetObjectScriptSource(std::make_shared<ListScriptSource>());
    TfrmObject::SetObjectCommand(u"actScript"_s, ScriptExecute);
}
