// Hidden script writers: the stream encodings and the registry's answers.
#include "objects/common/scriptwriter_sql.h"
#include "platform/db/dberror.h"
#include "platform/db/dbscripted.h"
#include "platform/text/textcodec.h"
#include "support/qvtest.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

namespace scriptwriter_sql_test {

using namespace Qt::StringLiterals;

namespace {

// It mixes Japanese, ASCII and a line end, so a wrong code page, a swapped byte order or a
// translated CRLF each changes the bytes.
const QString kText = u"売上 a\r\n"_s;

class ScriptWriterTest : public ::testing::Test {
protected:
    ScriptWriterTest() { buffer.open(QIODevice::WriteOnly); }

    // The true in ScriptStream marks a memory target, whose encoding is fixed; a false there, as
    // in the file loop below, lets env.option.Encoding choose. Calls within one test share the
    // buffer, so their output would add up.
    ScriptWriteResult write(int type)
    {
        return registry.write(type, db, ScriptRequest{u"Sales"_s, u"dbo"_s, u"Orders"_s, {}, {}, {}}, env,
                              ScriptStream{&buffer, true});
    }

    // The session has an empty fixture: the writers registered in these tests return fixed answers
    // and send no statement.
    ScriptedSession db{QJsonObject{}, u"none"_s};
    ScriptEnv env;
    ScriptWriterRegistry registry;
    QBuffer buffer;
};

} // namespace

TEST_F(ScriptWriterTest, MemoryGetsUtf16LeAndFilesTheOptionEncodingWithoutBom)
{
    registry.add(45, [](Connection&, const ScriptRequest& r, const ScriptEnv&, ScriptSink& sink) {
        sink.write(kText);
        return ScriptWriteResult::written();
    });
    // Code 2 gives a file other bytes, as the third entry of the table below shows, so a memory
    // stream that followed the option would fail here.
    env.option.Encoding = 2;
    ASSERT_EQ(write(45).status, ScriptWriteStatus::Written);
    EXPECT_EQ(buffer.data().toHex(), "f2580a4e200061000d000a00") << "UTF-16LE whatever the option";

    const QTemporaryDir dir;
    // The index is the Encoding code. Code 1 has no fixed bytes here and is checked only by
    // decoding them back; entry 3 equals what the memory stream got, and entry 4 has the bytes of
    // each pair swapped.
    const char* const expected[] = {"94848fe320610d0a", nullptr, "e5a3b2e4b88a20610d0a",
                                    "f2580a4e200061000d000a00", "58f24e0a00200061000d000a"};
    for (int code = 0; code <= 4; ++code) {
        SCOPED_TRACE(code);
        env.option.Encoding = code;
        QFile file(dir.filePath(u"t%1.sql"_s.arg(code)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const ScriptWriteResult r = registry.write(45, db, ScriptRequest{}, env, ScriptStream{&file, false});
        ASSERT_EQ(r.status, ScriptWriteStatus::Written) << r.reason.toStdString();
        // Closing flushes the text to disk and lets the same QFile be opened again for reading.
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        if (expected[code]) {
            EXPECT_EQ(bytes.toHex(), expected[code]);
        }
        const TextCodec& codec = TextCodec::fromCode(code);
        EXPECT_EQ(codec.decode(bytes), kText);
        // The emptiness check has to come first, since every byte array starts with an empty one
        // and a codec without a BOM would fail.
        EXPECT_FALSE(!codec.bom().isEmpty() && bytes.startsWith(codec.bom()));
    }
}

TEST_F(ScriptWriterTest, OnlyAWrittenObjectReachesTheStream)
{
    // Each writer here puts text into the sink before it gives up, so the sink must hold the text
    // back until the status is known.
    registry.add(46, [](Connection&, const ScriptRequest&, const ScriptEnv&, ScriptSink& sink) {
        sink.write(u"use Sales"_s);
        return ScriptWriteResult::missing();
    });
    // The return type is spelled out because the body only throws: without a return statement the
    // lambda would be deduced as void and not fit the registry's callback. The exception must come
    // back as a Failed result with the server's message as its reason.
    registry.add(47, [](Connection&, const ScriptRequest&, const ScriptEnv&, ScriptSink& sink) -> ScriptWriteResult {
        sink.write(u"CREATE VIEW"_s);
        throw DbError(DbError::Info{208, u"42S02"_s, u"Invalid object name 'x'."_s, 1, true});
    });
    registry.add(51, [](Connection& c, const ScriptRequest&, const ScriptEnv&, ScriptSink& sink) {
        sink.write(u"CREATE PROCEDURE"_s);
        return ScriptWriteResult::failed(u"no text"_s);
    });
    EXPECT_EQ(write(46).status, ScriptWriteStatus::Missing);
    const ScriptWriteResult thrown = write(47);
    EXPECT_EQ(thrown.status, ScriptWriteStatus::Failed);
    EXPECT_EQ(thrown.reason, u"Invalid object name 'x'."_s);
    EXPECT_EQ(write(51).status, ScriptWriteStatus::Failed);
    // Nothing is registered for 58, so the registry itself answers, and its reason names the kind
    // of object.
    const ScriptWriteResult unknown = write(58);
    EXPECT_EQ(unknown.status, ScriptWriteStatus::Failed);
    EXPECT_TRUE(unknown.reason.contains(u"SEQUENCE"_s)) << unknown.reason.toStdString();
    // One check covers all four calls, as they wrote to the same buffer.
    EXPECT_TRUE(buffer.data().isEmpty());
}

TEST_F(ScriptWriterTest, ADeviceThatRefusesTheTextIsAFailure)
{
    registry.add(45, [](Connection&, const ScriptRequest&, const ScriptEnv&, ScriptSink& sink) {
        sink.write(kText);
        return ScriptWriteResult::written();
    });
    // This buffer is never opened, so writing to it fails. The writer still reports written, and
    // the registry has to turn that into a failure with a reason.
    QBuffer closed;
    const ScriptWriteResult r = registry.write(45, db, ScriptRequest{}, env, ScriptStream{&closed, true});
    EXPECT_EQ(r.status, ScriptWriteStatus::Failed);
    EXPECT_FALSE(r.reason.isEmpty());
}

} // namespace scriptwriter_sql_test
