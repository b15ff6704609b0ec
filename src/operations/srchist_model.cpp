/*
 * Builds and writes one image of an object's source. SaveSourceHistory leads: it makes the folder,
 * finds the base name (from the server's name table if one is set), forms the path, lets the user
 * change it, and only then creates the script and writes the file. The helpers before it each
 * settle one part of the path or text, and names that come from the database pass through
 * HistoryBaseName before they enter a path.
 */
#include "operations/srchist_model.h"

#include "core/qvsub_file.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "operations/nametable_sql.h"
#include "operations/scriptout_sql.h"
#include "platform/db/dberror.h"
#include "platform/db/dbquery.h"
#include "platform/text/textcodec.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// Room the number and its underscore take in a numbered name ("_100" and more).
constexpr int kHistoryNumberBytes = 8;
const QString kHistoryExt = u".SQL"_s;

// An empty dir stays empty: adding a slash would turn a relative path into one from the file
// system's root.
QString withSlash(const QString& dir)
{
    return dir.isEmpty() || dir.endsWith(u'/') ? dir : dir + u'/';
}

} // namespace

HistorySideOptions HistoryOptionsOf(HistorySide side)
{
    if (side == HistorySide::Before)
        return {Option.SaveBeforeSrc, Option.SaveBeforeSrcDialog, Option.SaveBeforeSrcRenum, Option.SaveBeforeSrcHead,
                Option.SaveBeforeSrcDir};
    return {Option.SaveAfterSrc, Option.SaveAfterSrcDialog, Option.SaveAfterSrcRenum, Option.SaveAfterSrcHead,
            Option.SaveAfterSrcDir};
}

QString HistoryDialogTitle(HistorySide side)
{
    return side == HistorySide::Before ? u"変更前ソースの保存"_s : u"変更後ソースの保存"_s;
}

QString HistoryHeadWord(HistorySide side)
{
    return side == HistorySide::Before ? u"変更前ソース"_s : u"変更後ソース"_s;
}

QString HistoryBaseName(const QString& name)
{
    const QString valid = ValidFileName(name);
    return valid.isEmpty() || valid == u"."_s || valid == u".."_s ? u"_"_s : valid;
}

// For root "hist", schema "dbo" and a type named "VIEW" this gives "hist/dbo/VIEW/", provided
// ValidFileName leaves the names as they are.
QString HistoryFolder(const QString& root, const QString& schema, int objectType)
{
    return withSlash(root) + HistoryBaseName(schema) + u'/' + HistoryBaseName(ObjectTypeName(objectType)) + u'/';
}

QString HistoryFilePath(const QString& folder, const QString& base, bool renum,
                        const std::function<bool(const QString&)>& exists)
{
    if (!renum)
        return FitFileName(folder + base + kHistoryExt);
    // The name is fitted once with room for the number, so each candidate shares one stem and a
    // long name does not change as the numbers grow.
    const QString fitted = FitFileName(folder + base + kHistoryExt, kHistoryNumberBytes);
    const QString stem = fitted.left(fitted.size() - kHistoryExt.size());
    // Two digits at least: 0 gives "_00", 7 "_07", 100 "_100". If EMP_00.SQL and EMP_01.SQL exist,
    // EMP_02.SQL is returned. The loop has no upper end, so exists must answer false at some
    // point.
    for (int number = 0;; ++number) {
        const QString path = stem + u'_' + QString::asprintf("%.2d", number) + kHistoryExt;
        if (!exists(path))
            return path;
    }
}

QString HistoryHeader(const QDateTime& time, const QString& dateFormat, const QString& timeFormat, HistorySide side)
{
    return u"-- "_s + time.toString(dateFormat + u' ' + timeFormat) + u' ' + HistoryHeadWord(side) + u"\r\n"_s;
}

CatalogQuery HistoryScriptNameQuery(const QStringList& tableParts, const QString& connectionDatabase)
{
    // Before and after images of one object share a file whatever database holds it, so a row
    // of another database still names it; of two rows the object's own database's wins.
    return {u"srchist.scriptName"_s,
            u"SELECT SCRIPT_NAME FROM "_s + NameTableInDatabaseSql(tableParts, connectionDatabase) +
                u" WHERE OWNER = :OWNER AND OBJECT_NAME = :OBJECT_NAME AND OBJECT_TYPE = :OBJECT_TYPE"
                u" ORDER BY CASE WHEN DATABASE_NAME = :DATABASE_NAME THEN 0 ELSE 1 END"_s};
}

QString HistoryScriptName(Connection& db, const QString& nameTableEntry, const QString& connectionDatabase,
                          const HistoryRequest& request)
{
    if (nameTableEntry.trimmed().isEmpty())
        return request.name;
    const std::optional<QStringList> parts = SplitNameTableName(nameTableEntry);
    if (!parts)
        throw DbError::client(u"スクリプト名テーブルの名前が正しくありません: %1"_s.arg(nameTableEntry));
    Query q(&db);
    // The values follow the order of the placeholders in the query: owner, object name, type, then
    // the database used for sorting. A change to one list needs the same change in the other.
    OpenCatalogQuery(q, HistoryScriptNameQuery(*parts, connectionDatabase),
                     {request.schema, request.name, ObjectTypeName(request.objectType), request.database});
    // Only the first row is read; the query's ORDER BY has put the object's own database there if
    // it has a row.
    return q.loadedCount() > 0 ? CatalogCell(q, 0, 0) : request.name;
}

ScriptEnv HistoryScriptEnv(const ScriptEnv& env)
{
    // Works on a copy, so the compile that asked for the history keeps its own source mode and
    // options.
    ScriptEnv history = env;
    history.sourceMode = smText;
    // A table's rows are no part of its definition; with the data modes they would also
    // leave data files in the script-output folder.
    history.script.Insert = false;
    return history;
}

QString HistoryScriptText(Connection& db, const ScriptEnv& env, const QString& database, const QString& schema,
                          const QString& name, int objectType)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const ScriptRequest request{database, schema, name, QString(), QString(), QString()};
    // The last argument leaves out the DROP text. The stream is marked as memory, and its bytes
    // are read back below as UTF-16LE; the file's encoding is applied only when the file is
    // written.
    const ScriptWriteResult result =
        OutputScript(db, HistoryScriptEnv(env), objectType, request, ScriptStream{&buffer, true}, false);
    QString text = TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data());
    if (result.status == ScriptWriteStatus::Written)
        return text;
    // A missing object gets its own wording, a failed one the writer's reason. The line begins
    // with "--", so the file remains valid as an SQL comment.
    const QString reason =
        result.status == ScriptWriteStatus::Missing ? u"%1 が見つかりません。"_s.arg(name) : result.reason;
    return text + u"-- スクリプトを作成できませんでした: "_s + reason + u"\r\n"_s;
}

std::optional<QString> SaveSourceHistory(Connection& db, const ScriptEnv& env, HistorySide side,
                                         const HistorySideOptions& options, const HistoryRequest& request,
                                         const HistoryFileChooser& chooser)
{
    if (!options.save)
        return std::nullopt;
    const QString folder = HistoryFolder(options.dir, request.schema, request.objectType);
    // Made before the dialog so that the proposed path exists. A cancelled dialog therefore leaves
    // the folder behind, but no file.
    if (!QDir().mkpath(folder))
        throw TextFileError(folder, u"フォルダを作成できません。"_s);
    const QString base = HistoryBaseName(HistoryScriptName(db, NameTableEntry(env.serverName), env.database, request));
    QString path = HistoryFilePath(folder, base, options.renum, [](const QString& p) { return QFileInfo::exists(p); });
    if (options.dialog) {
        // With the dialog on, an empty chooser counts as cancelled. A chosen path is taken as it
        // is: neither the history folder nor the numbering is applied to it.
        const std::optional<QString> chosen = chooser ? chooser(HistoryDialogTitle(side), path) : std::nullopt;
        if (!chosen || chosen->isEmpty())
            return std::nullopt;
        path = *chosen;
    }
    QString text;
    if (options.head)
        text = HistoryHeader(env.now(), Option.DateFormat, Option.TimeFormat, side);
    // Built after the dialog, so a cancelled save costs no script run on the server.
    text += HistoryScriptText(db, env, request.database, request.schema, request.name, request.objectType);
    writeFileBytes(path, TextCodec::fromCode(env.option.Encoding).encode(text));
    return path;
}
