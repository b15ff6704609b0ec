/*
 * Finds the writer registered for an object type, runs it against a sink and turns its outcome
 * into a result. The sink holds the text until the registry flushes it after a Written answer,
 * unless the writer has switched it to passThrough. Text leaves the sink through WriteScriptText,
 * which encodes it and throws if the device takes less than everything. The registry catches that
 * and the writers' own exceptions, so callers look at the status instead.
 */
#include "objects/common/scriptwriter_sql.h"

#include "core/qvsub_objtype.h"
#include "core/qvsub_sqlutil.h"
#include "platform/db/dberror.h"
#include "platform/text/textcodec.h"

#include <QIODevice>

using namespace Qt::StringLiterals;

QByteArray EncodeScriptText(QStringView text, bool memory, int encoding)
{
    const TextCodec& codec = memory ? TextCodec::of(TextEncoding::Utf16LE) : TextCodec::fromCode(encoding);
    return codec.encode(text);
}

void WriteScriptText(const ScriptStream& stream, QStringView text, int encoding)
{
    if (!stream.device)
        throw ScriptWriteError(u"スクリプトの出力先がありません。"_s);
    const QByteArray bytes = EncodeScriptText(text, stream.memory, encoding);
    // QIODevice::write answers -1 on an error and a smaller count on a partial write; both differ
    // from the size.
    if (stream.device->write(bytes) != bytes.size())
        throw ScriptWriteError(u"スクリプトを書き込めません: %1"_s.arg(stream.device->errorString()));
}

void WriteScriptItems(ScriptSink& sink, const QStringList& items, const ScriptEnv& env, bool keepRepeatedUse)
{
    // Splitting comes first because a "use" head is one item of two lines, while the removals
    // below work on a list of lines.
    QStringList lines = ScriptLines(items);
    if (!keepRepeatedUse)
        RemoveRepeatedUse(lines);
    RemoveBlankLines(lines, env);
    for (const QString& line : std::as_const(lines)) {
        sink.write(line);
        sink.write(u"\r\n");
    }
}

void ScriptSink::passThrough()
{
    // Without a device a flush would throw, so the sink stays in holding mode.
    if (!m_stream.device)
        return;
    m_passThrough = true;
    flush();
}

void ScriptSink::flush()
{
    if (m_text.isEmpty())
        return;
    WriteScriptText(m_stream, m_text, m_encoding);
    // Reached only after a successful write; when the write throws, the text is still held.
    m_text.resize(0);   // keeps the buffer for the next piece
}

ScriptWriteError::ScriptWriteError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QList<int> ScriptWriterCodes(int objectType)
{
    static const QList<QList<int>> kinds{{1, 116, 118}, {2, 3}, {4, 125, 126}, {119, 120}, {69, 71}};
    for (const QList<int>& codes : kinds) {
        // Any member finds its whole group: 3 gives 2 and 3, while 45 is in no group and gives
        // just 45.
        if (codes.contains(objectType))
            return codes;
    }
    return {objectType};
}

void ScriptWriterRegistry::add(int objectType, ScriptWriter writer)
{
    // A second registration for the same code replaces the first.
    m_writers.insert(objectType, std::move(writer));
}

void ScriptWriterRegistry::addKind(int objectType, const ScriptWriter& writer)
{
    for (int code : ScriptWriterCodes(objectType))
        m_writers.insert(code, writer);
}

ScriptWriteResult ScriptWriterRegistry::write(int objectType, Connection& db, const ScriptRequest& request,
                                              const ScriptEnv& env, const ScriptStream& stream) const
{
    const auto it = m_writers.constFind(objectType);
    if (it == m_writers.constEnd()) {
        const QString kind = ObjectTypeName(objectType);
        return ScriptWriteResult::failed(u"%1 のスクリプトは出力できません。"_s.arg(
            kind.isEmpty() ? u"種類 %1 のオブジェクト"_s.arg(objectType) : kind));
    }
    ScriptSink sink(stream, env.option.Encoding);
    // What a writer let through stays; so does the rest of a whole line it held when it failed.
    const auto failed = [&sink](const QString& reason) {
        if (sink.passingThrough()) {
            // This flush may fail too; its error is dropped so that the first reason is reported
            // and nothing is thrown from a handler.
            try {
                sink.flush();
            } catch (const ScriptWriteError&) {
            }
        }
        return ScriptWriteResult::failed(reason);
    };
    try {
        const ScriptWriteResult result = it.value()(db, request, env, sink);
        // For any other status the held text is discarded with the sink. The flush sits inside the
        // try so that a refusing device also becomes a failed result.
        if (result.status == ScriptWriteStatus::Written)
            sink.flush();
        return result;
    } catch (const DbError& e) {
        return failed(e.message());
    } catch (const ScriptWriteError& e) {
        // Must stay ahead of the std::exception handler, which would also match this type and take
        // the reason from what().
        return failed(e.message());
    } catch (const std::exception& e) {
        return failed(QString::fromUtf8(e.what()));
    }
}

ScriptWriterRegistry& ScriptWriters()
{
    static ScriptWriterRegistry registry;
    return registry;
}
