#pragma once
// Hidden script writers: GUI-free functions that load one object, build its script and
// write it, found by object type code (45 table, 46 index, 47 view, 51 procedure,
// 52 function, 57 trigger, 58 sequence, 60 synonym, 66 constraint). Window units register
// their writers; script output, comparison, the source history and the table compile call
// them through the registry.
#include "objects/common/scriptenv_sql.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <stdexcept>

class Connection;
class QIODevice;

// Where a writer's script goes. A memory buffer is read back by the program itself and
// always holds UTF-16LE; any other device (a script file) gets the text-file encoding of
// the options. Neither gets a byte-order mark.
struct ScriptStream {
    QIODevice* device = nullptr;
    bool memory = false;
};

[[nodiscard]] QByteArray EncodeScriptText(QStringView text, bool memory, int encoding);
// Throws ScriptWriteError when the device takes less than the whole text.
void WriteScriptText(const ScriptStream& stream, QStringView text, int encoding);

class ScriptWriteError : public std::runtime_error {
public:
    explicit ScriptWriteError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The object to write; newSchema and newName name a copy (empty when not copying),
// tableName is an index's table. renames gives a copied table's key constraints and indexes
// the names they take in the copy (old name to new name).
struct ScriptRequest {
    QString database;
    QString schema;
    QString name;
    QString newSchema;
    QString newName;
    QString tableName;
    QHash<QString, QString> renames = {};
};

// Whether request names a copy: both new names given.
[[nodiscard]] inline bool IsCopyRequest(const ScriptRequest& request)
{
    return !request.newSchema.isEmpty() && !request.newName.isEmpty();
}

enum class ScriptWriteStatus { Written, Missing, Failed };

struct ScriptWriteResult {
    ScriptWriteStatus status = ScriptWriteStatus::Written;
    QString reason;   // why it failed
    bool interrupted = false;   // Esc ended the writing early; what was written stays
    QStringList skipped;        // parts of the object left out because their script failed
    QStringList skippedReasons; // why, in the order of skipped
    // Parts of the object's own definition that could not be read, each as a whole sentence
    // with the server's text ("制約 CK のスクリプトを作成できませんでした: ..."). The script holds
    // everything else, and a comment line in the place of each: it shows the object, but
    // run as it stands it would make an object without them.
    QStringList leftOut;

    // Whether anything of the object is missing from what was written.
    [[nodiscard]] bool partial() const { return !skipped.isEmpty() || !leftOut.isEmpty(); }

    static ScriptWriteResult written() { return {}; }
    static ScriptWriteResult missing() { return {ScriptWriteStatus::Missing, {}, false, {}, {}, {}}; }
    static ScriptWriteResult failed(const QString& reason)
    {
        return {ScriptWriteStatus::Failed, reason, false, {}, {}, {}};
    }
};

// What a writer writes to. The text reaches the stream only when the writer reports the
// object written, so a missing object or a failure leaves the stream as it was. A writer
// whose output has no bound (a table's rows) lets it through early instead (passThrough).
class ScriptSink {
public:
    ScriptSink() = default;
    ScriptSink(const ScriptStream& stream, int encoding) : m_stream(stream), m_encoding(encoding) {}

    // Whole lines only: each piece let through is encoded on its own.
    void write(QStringView text)
    {
        m_text += text;
        if (m_passThrough && m_text.size() >= kPassThroughChunk)
            flush();
    }
    // The text held, not yet written to the stream.
    const QString& text() const { return m_text; }

    // Writes what is held and from now on every write in pieces of about 16K characters, so
    // memory stays flat; what went through stays even when the writer fails later. A sink
    // without a stream keeps holding everything.
    void passThrough();
    [[nodiscard]] bool passingThrough() const { return m_passThrough; }
    // Writes what is held to the stream (throws ScriptWriteError when the device refuses it).
    void flush();

private:
    // Small enough that the pieces and their encoded bytes stay in the allocator's reused
    // memory: pieces near its threshold for memory of their own were given back to the
    // system after every piece and had to be faulted in again, which cost more than the
    // encoding itself.
    static constexpr qsizetype kPassThroughChunk = 16 * 1024;

    ScriptStream m_stream;
    int m_encoding = 0;
    bool m_passThrough = false;
    QString m_text;
};

// Writes script items to the sink as a writer's output: one line each (an item split at its
// CR LF), a "use" that repeats the one before dropped with its "go" (unless
// keepRepeatedUse), empty lines dropped with the script option NullLine, every line ended
// by CR LF.
void WriteScriptItems(ScriptSink& sink, const QStringList& items, const ScriptEnv& env,
                      bool keepRepeatedUse = false);

// A writer answers written or missing, or throws; an exception becomes a failure with its
// text as the reason.
using ScriptWriter = std::function<ScriptWriteResult(Connection& db, const ScriptRequest& request,
                                                     const ScriptEnv& env, ScriptSink& sink)>;

// Every code the writer of objectType's kind serves (a database writer 1, 116 and 118; a
// user writer 2 and 3; a schema writer 4, 125 and 126; a login writer 119 and 120; a
// filegroup and file writer 69 and 71); any other code alone.
[[nodiscard]] QList<int> ScriptWriterCodes(int objectType);

class ScriptWriterRegistry {
public:
    void add(int objectType, ScriptWriter writer);
    // The writer for every code of objectType's kind (ScriptWriterCodes).
    void addKind(int objectType, const ScriptWriter& writer);
    [[nodiscard]] bool has(int objectType) const { return m_writers.contains(objectType); }
    // Never throws: an unregistered type, a writer's exception and a device that refuses
    // the text all answer failed with a reason.
    ScriptWriteResult write(int objectType, Connection& db, const ScriptRequest& request, const ScriptEnv& env,
                            const ScriptStream& stream) const;

private:
    QHash<int, ScriptWriter> m_writers;
};

// The program's registry, filled by the window units at start.
[[nodiscard]] ScriptWriterRegistry& ScriptWriters();
