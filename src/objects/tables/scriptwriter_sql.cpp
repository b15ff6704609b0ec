/*
 * Finds the script writer registered for an object type, lets it fill a sink in memory, and
 * encodes and writes the text only once the writer reports success. A missing or failed script
 * therefore leaves the stream untouched. Standard exceptions on the way come back as failed
 * results, so callers check the status.
 */
#include "objects/tables/scriptwriter_sql.h"

#include "core/qvsub_objtype.h"
#include "core/qvsub_sqlutil.h"
#include "platform/db/dberror.h"
#include "platform/text/textcodec.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

QByteArray EncodeScriptText(QStringView text, bool memory, int encoding)
{
    // A memory stream gets UTF-16LE whatever encoding the options name; the encoding code counts
    // only for other streams.
    const TextCodec& codec = memory ? TextCodec::of(TextEncoding::Utf16LE) : TextCodec::fromCode(encoding);
    return codec.encode(text);
}

void WriteScriptText(const ScriptStream& stream, QStringView text, int encoding)
{
    if (!stream.device)
        throw ScriptWriteError(u"スクリプトの出力先がありません。"_s);
    const QByteArray bytes = EncodeScriptText(text, stream.memory, encoding);
    // A short write counts as a failure too, not only the -1 a device returns on error.
    if (stream.device->write(bytes) != bytes.size())
        throw ScriptWriteError(u"スクリプトを書き込めません: %1"_s.arg(stream.device->errorString()));
}

void WriteScriptItems(ScriptSink& sink, const QStringList& items, const ScriptEnv& env)
{
    QStringList lines = ScriptLines(items);
    RemoveRepeatedUse(lines);
    RemoveBlankLines(lines, env);
    for (const QString& line : std::as_const(lines)) {
        sink.write(line);
        // The last line gets its CR LF as well, so a following script starts on a new line.
        sink.write(u"\r\n");
    }
}

// The base class holds the text as UTF-8 for what(), while m_message keeps the original string.
ScriptWriteError::ScriptWriteError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

void ScriptWriterRegistry::add(int objectType, ScriptWriter writer)
{
    // A second writer for the same type replaces the first.
    m_writers.insert(objectType, std::move(writer));
}

ScriptWriteResult ScriptWriterRegistry::write(int objectType, Connection& db, const ScriptRequest& request,
                                              const ScriptEnv& env, const ScriptStream& stream) const
{
    const auto it = m_writers.constFind(objectType);
    if (it == m_writers.constEnd()) {
        // A type without a name is reported by its number.
        const QString kind = ObjectTypeName(objectType);
        return ScriptWriteResult::failed(u"%1 のスクリプトを出力する処理がありません。"_s.arg(
            kind.isEmpty() ? u"種類 %1 のオブジェクト"_s.arg(objectType) : kind));
    }
    try {
        ScriptSink sink;
        const ScriptWriteResult result = it.value()(db, request, env, sink);
        // Inside the try block, so an error while writing the stream also becomes a failed result.
        if (result.status == ScriptWriteStatus::Written)
            WriteScriptText(stream, sink.text(), env.option.Encoding);
        return result;
    } catch (const DbError& e) {
        return ScriptWriteResult::failed(e.message());
    } catch (const ScriptWriteError& e) {
        return ScriptWriteResult::failed(e.message());
    } catch (const std::exception& e) {
        return ScriptWriteResult::failed(QString::fromUtf8(e.what()));
    }
}

ScriptWriterRegistry& ScriptWriters()
{
    static ScriptWriterRegistry registry;
    return registry;
}
