#include "operations/scriptout_sql.h"

#include <QBuffer>
#include <QIODevice>

namespace {

// The stream of a CREATE run after a DROP run: the DROP text, held until now, goes out just
// before the first bytes of the CREATE text. A CREATE run that fails before it writes
// anything so leaves no DROP text behind, which would drop the object and never make it
// again.
class AfterDropDevice final : public QIODevice {
public:
    AfterDropDevice(QIODevice& target, QByteArray dropText) : m_target(target), m_drop(std::move(dropText))
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // Writes the DROP text if no CREATE text took it along; false when the stream refused it.
    bool flushDrop()
    {
        if (m_drop.isEmpty())
            return true;
        if (m_target.write(m_drop) != m_drop.size())
            return false;
        m_drop.clear();
        return true;
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        return flushDrop() ? m_target.write(data, size) : -1;
    }

private:
    QIODevice& m_target;
    QByteArray m_drop;
};

int severity(ScriptWriteStatus status)
{
    switch (status) {
    case ScriptWriteStatus::Written:
        return 0;
    case ScriptWriteStatus::Missing:
        return 1;
    case ScriptWriteStatus::Failed:
        return 2;
    }
    return 2;
}

// The worse status with its reason (the first run's when both are as bad); what Esc ended or
// left out, or could not be read, counts from both runs.
ScriptWriteResult worse(const ScriptWriteResult& first, const ScriptWriteResult& second)
{
    ScriptWriteResult result = severity(first.status) >= severity(second.status) ? first : second;
    result.interrupted = first.interrupted || second.interrupted;
    result.skipped = first.skipped;
    result.skippedReasons = first.skippedReasons;
    for (qsizetype i = 0; i < second.skipped.size(); ++i) {
        if (!result.skipped.contains(second.skipped[i])) {
            result.skipped << second.skipped[i];
            result.skippedReasons << second.skippedReasons.value(i);
        }
    }
    result.leftOut = first.leftOut;
    for (const QString& part : second.leftOut)
        if (!result.leftOut.contains(part))
            result.leftOut << part;
    return result;
}

} // namespace

ScriptWriteResult OutputScript(const ScriptWriterRegistry& writers, Connection& db, const ScriptEnv& env,
                               int ObjectType, const ScriptRequest& request, const ScriptStream& stream,
                               bool AppendDrop)
{
    ScriptEnv create = env;
    create.script.Drop = false;
    if (!AppendDrop || !stream.device)
        return writers.write(ObjectType, db, request, create, stream);
    QBuffer dropText;
    dropText.open(QIODevice::WriteOnly);
    const ScriptWriteResult dropResult =
        writers.write(ObjectType, db, request, env, ScriptStream{&dropText, stream.memory});
    AfterDropDevice device(*stream.device, dropText.data());
    ScriptWriteResult createResult =
        writers.write(ObjectType, db, request, create, ScriptStream{&device, stream.memory});
    if (createResult.status == ScriptWriteStatus::Written && !device.flushDrop())
        createResult = ScriptWriteResult::failed(stream.device->errorString());
    return worse(dropResult, createResult);
}

ScriptWriteResult OutputScript(Connection& db, const ScriptEnv& env, int ObjectType, const ScriptRequest& request,
                               const ScriptStream& stream, bool AppendDrop)
{
    return OutputScript(ScriptWriters(), db, env, ObjectType, request, stream, AppendDrop);
}
