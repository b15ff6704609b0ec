// The database list's script output: each selected database's script (and its permissions)
// into one file or a file per database, in the option's text encoding without a BOM. A
// database whose script could not be made gets no file, keeps its selection and is named in
// the closing message with the reason.
#include "admin/fdblist.h"

#include "controls/qvcomctrls.h"
#include "controls/selectionloop.h"
#include "core/qvsub_file.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/scriptout_model.h"
#include "platform/text/textcodec.h"
#include "shell/fobject.h"
#include "shell/fobject_grant.h"
#include "shell/fobject_print.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Each call opens, appends and closes again, so blocks written for successive databases follow one
// another in call order. A missing file is created, but its folder must already exist. A short
// write counts as a failure just like a failed open.
void appendBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(bytes) != bytes.size())
        throw TextFileError(path, f.errorString());
}

// mkpath creates every missing parent and also succeeds when the folder is already there, so this
// can run before each write.
QString folderOf(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw TextFileError(path, u"フォルダを作成できません。"_s);
    return folder;
}

} // namespace

// With OneScript, path is the output file itself. Otherwise it is a prefix that names are joined
// to with no separator added, so it must end in one for the files to land inside that folder.
void TfrmDbList::actScriptExecute()
{
    TfrmObject& form = owner();
    IObjectScriptSource* source = ObjectScriptSource();
    QString path;
    QString nameTable;
    // Leaving here comes before the removal below, so an earlier output file survives.
    if (!source || !PromptScriptOptions(form, path, nameTable))
        return;
    const WaitCursor wait;
    const TextCodec& codec = OptionEncoding();
    if (ScriptOption.OneScript) {
        // One file for the whole run: what an earlier run left is not part of it.
        QFile::remove(path);
    }
    ScriptRunFailures run;
    TqvListSelection selection(*lstDataBase);
    ListLoopScope scope(*lstDataBase);
    walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
        lstDataBase->scrollTo(lstDataBase->model()->index(row, 0));
        const TqvListItem item = lstDataBase->item(row);
        const QString name = item.caption;
        // An image without a type name gets no subfolder. For path "out/", type name "T" and
        // database "Sales" the script goes to "out/T/Sales.SQL", or to "out/Sales.SQL" when Dir is
        // off.
        const QString typeFolder = ScriptOption.Dir && !ObjectTypeName(item.imageIndex).isEmpty()
                                       ? ObjectTypeName(item.imageIndex) + u'/'
                                       : QString();
        ObjectScriptRequest request;
        request.ObjectType = 1;
        request.Database = name;
        request.Schema = item.subItems.value(0);
        request.ObjectName = name;
        request.AppendDrop = ScriptOption.Drop;
        const ObjectScriptText script = source->ScriptForFile(form, request);
        // This must stay ahead of every write: a refused database then leaves neither a script nor
        // permissions behind.
        if (!run.note(name, script.failure, script.skipped))
            return StepResult::Keep;
        QByteArray bytes = codec.encode(script.text);
        QByteArray grant;
        if (ScriptOption.Grant) {
            QBuffer buffer(&grant);
            buffer.open(QIODevice::WriteOnly);
            OutputGrant(form, name, name, u"%"_s, buffer, false, true);
        }
        // OneScript overrides GrantMode: with GrantMode 1 and OneScript set, the permissions still
        // follow the script in the one file.
        const bool grantInline = ScriptOption.Grant && (ScriptOption.GrantMode == 0 || ScriptOption.OneScript);
        if (grantInline)
            bytes += grant;
        if (ScriptOption.OneScript) {
            appendBytes(path, bytes);
        } else {
            const QString file = path + typeFolder + FileNamePart(name) + u".SQL"_s;
            (void)folderOf(file);
            writeFileBytes(file, bytes);
        }
        // Reached only with a file per database and a nonzero GrantMode. Mode 1 writes one file
        // per database under GRANT/; other values collect the permissions of all databases sharing
        // a type folder in one _GRANT.SQL, hence the append.
        if (ScriptOption.Grant && !grantInline) {
            if (ScriptOption.GrantMode == 1) {
                const QString file = path + u"GRANT/"_s + FileNamePart(name) + u".SQL"_s;
                (void)folderOf(file);
                writeFileBytes(file, grant);
            } else {
                const QString file = path + typeFolder + u"_GRANT.SQL"_s;
                (void)folderOf(file);
                appendBytes(file, grant);
            }
        }
        return StepResult::Done;
    });
    MsgBox(run.doneText(), run.complete() ? MB_ICONINFORMATION : MB_ICONWARNING);
}
