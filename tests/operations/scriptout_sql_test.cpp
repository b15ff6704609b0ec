// The object script dispatcher: DROP and CREATE runs, unknown codes, the writers that serve
// several codes, the stream's encodings, and a table through the table's own writer.
#include "objects/tables/ftable_script_sql.h"
#include "operations/failurelist_model.h"
#include "operations/scriptout_sql.h"
#include "platform/text/textcodec.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace scriptout_sql_test {

using namespace Qt::StringLiterals;

namespace {

// The fixture folder is fixed when the tests are built. Only the tests that run the table's own
// writer read from it; the others use writers made on the spot, which need no server answers.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Writes "-- DROP name" or "-- CREATE name" as the env's Drop says, and records each run.
struct RecordingWriter {
    // A pointer, so that copies of the writer held by a registry still log into the test's own
    // list. The list must outlive the registry's use.
    QStringList* runs = nullptr;
    QString kind;
    // These two let a test break one run and leave the other whole, which is how it tells what the
    // dispatcher does with the surviving text.
    bool throwOnDrop = false;
    bool throwOnCreate = false;

    ScriptWriteResult operator()(Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) const
    {
        const QString pass = env.script.Drop ? u"DROP"_s : u"CREATE"_s;
        // Logged before the throws below, so a run that fails still counts as having been tried.
        runs->append(kind + u' ' + pass);
        // Thrown before anything is written, and as an exception, not as a failed result: the
        // dispatcher has to turn it into a reason with the exception's text.
        if (env.script.Drop && throwOnDrop)
            throw std::runtime_error("drop refused");
        if (!env.script.Drop && throwOnCreate)
            throw std::runtime_error("create refused");
        WriteScriptItems(sink, {u"-- "_s + pass + u' ' + r.name, kGoItem}, env);
        return ScriptWriteResult::written();
    }
};

struct Output {
    ScriptWriteResult result;
    QString text;
};

// Runs the dispatcher once for an object T against a fresh session and returns the result with the
// decoded text. The stream is marked as a memory stream, so the text is UTF-16LE whatever the
// encoding option says, and that is how it is read back.
Output runScript(const ScriptWriterRegistry& writers, int type, bool drop, bool appendDrop)
{
    ProfileSession s(ServerProfile::V13);
    ScriptEnv env;
    env.sourceMode = smText;
    env.script.Drop = drop;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Output out;
    out.result = OutputScript(writers, s.db(), env, type, {u"Sales"_s, u"dbo"_s, u"T"_s, {}, {}, {}},
                              ScriptStream{&buffer, true}, appendDrop);
    if (!buffer.data().isEmpty())   // the codec refuses an empty view
        out.text = TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data());
    // The dispatcher runs writers with Drop on and off, and this checks that the caller's own
    // setting is the same afterwards.
    EXPECT_TRUE(env.script.Drop == drop);
    return out;
}

// A table's CREATE text alone, in text mode, for a connection to database.
ScriptEnv tableEnv(const ServerKind& server, const QString& database)
{
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = server;
    env.database = database;
    env.schema = u"dbo"_s;
    env.script.Insert = false;
    env.script.Index = false;
    return env;
}

} // namespace

// The Drop option alone is not enough: with appendDrop false the dispatcher still writes just the
// CREATE text, so a caller wanting both must pass both. The kGoItem that ends each script shows up
// as the "go" line.
TEST(OutputScript, DropThenCreateOnlyWithAppendDrop)
{
    QStringList runs;
    ScriptWriterRegistry writers;
    writers.add(45, RecordingWriter{&runs, u"table"_s});
    struct Case {
        bool drop;
        bool appendDrop;
        QString text;
    };
    const Case cases[] = {
        {true, true, u"-- DROP T\r\ngo\r\n-- CREATE T\r\ngo\r\n"_s},
        {true, false, u"-- CREATE T\r\ngo\r\n"_s},
        {false, false, u"-- CREATE T\r\ngo\r\n"_s},
    };
    for (const Case& c : cases) {
        const Output r = runScript(writers, 45, c.drop, c.appendDrop);
        EXPECT_EQ(r.result.status, ScriptWriteStatus::Written);
        EXPECT_EQ(r.text, c.text) << "Drop " << c.drop << " AppendDrop " << c.appendDrop;
    }
}

// The status is Failed although the stream holds a CREATE text, so a caller must not take Failed
// to mean that nothing was written.
TEST(OutputScript, AFailedDropRunStillGetsItsCreateRunAndIsReported)
{
    QStringList runs;
    ScriptWriterRegistry writers;
    // The third value is throwOnDrop, so the first run throws and the second succeeds.
    writers.add(47, RecordingWriter{&runs, u"view"_s, true});
    const TScriptOption before = ScriptOption;
    const Output r = runScript(writers, 47, true, true);
    EXPECT_EQ(runs, (QStringList{u"view DROP"_s, u"view CREATE"_s}));
    EXPECT_EQ(r.text, u"-- CREATE T\r\ngo\r\n"_s) << "the failed run leaves nothing";
    EXPECT_EQ(r.result.status, ScriptWriteStatus::Failed);
    EXPECT_EQ(r.result.reason, u"drop refused"_s);
    EXPECT_EQ(ScriptOption.Drop, before.Drop) << "the program's options stay as they were";
}

// A DROP text without its CREATE text would drop the object and never make it again.
TEST(OutputScript, AFailedCreateRunLeavesNoDropTextBehind)
{
    QStringList runs;
    ScriptWriterRegistry writers;
    // The fourth value is throwOnCreate: the DROP run succeeds and writes its text, and only then
    // does the CREATE run throw.
    writers.add(51, RecordingWriter{&runs, u"procedure"_s, false, true});
    const Output r = runScript(writers, 51, true, true);
    EXPECT_EQ(runs, (QStringList{u"procedure DROP"_s, u"procedure CREATE"_s}));
    // The DROP run did produce text, so the dispatcher must keep it from the stream until the
    // CREATE run has succeeded.
    EXPECT_EQ(r.text, QString());
    EXPECT_EQ(r.result.status, ScriptWriteStatus::Failed);
    EXPECT_EQ(r.result.reason, u"create refused"_s);
}

// Code 97 is known by name but has no writer here, so its reason says JOB. Code 999 is not known
// at all, and its reason falls back to the number.
TEST(OutputScript, CodesWithoutAWriterFailAndWriteNothing)
{
    ScriptWriterRegistry writers;
    QStringList runs;
    writers.add(45, RecordingWriter{&runs, u"table"_s});
    for (const auto& [code, reason] : {std::pair{999, u"種類 999 のオブジェクト のスクリプトは出力できません。"_s},
                                       std::pair{97, u"JOB のスクリプトは出力できません。"_s}}) {
        const Output r = runScript(writers, code, true, true);
        EXPECT_EQ(r.result.status, ScriptWriteStatus::Failed) << code;
        EXPECT_EQ(r.result.reason, reason);
        EXPECT_TRUE(r.text.isEmpty());
    }
    // The registered table writer was not used as a substitute for either code.
    EXPECT_TRUE(runs.isEmpty());
}

// addKind takes one code and covers the others of the same kind: 116 and 118 reach the writer
// added for 1, 126 and 125 the one for 4, 120 the one for 119, and 3 the one for 2. Seven calls
// therefore leave six entries, with 71 adding none.
TEST(OutputScript, AWriterServesEveryCodeOfItsKind)
{
    QStringList runs;
    ScriptWriterRegistry writers;
    writers.addKind(1, RecordingWriter{&runs, u"database"_s});
    writers.addKind(4, RecordingWriter{&runs, u"schema"_s});
    writers.addKind(119, RecordingWriter{&runs, u"login"_s});
    writers.addKind(2, RecordingWriter{&runs, u"user"_s});
    for (int code : {116, 118, 126, 125, 120, 3, 71})
        (void)runScript(writers, code, false, false);
    EXPECT_EQ(runs, (QStringList{u"database CREATE"_s, u"database CREATE"_s, u"schema CREATE"_s, u"schema CREATE"_s,
                                 u"login CREATE"_s, u"user CREATE"_s}))
        << "71 has no writer yet";
    // Shows the grouping directly: 45 stands alone, while 71 shares its writer with 69.
    EXPECT_EQ(ScriptWriterCodes(45), QList<int>{45});
    EXPECT_EQ(ScriptWriterCodes(71), (QList<int>{69, 71}));
}

// The character 表 (U+8868) has a different byte form in each encoding tested, so a wrong choice
// cannot pass unnoticed as it would with plain ASCII. The comparison is of whole contents, so a
// byte order mark at the start would fail it too.
TEST(OutputScript, MemoryStreamsGetUtf16AndFilesTheEncodingOptionWithoutMark)
{
    ScriptWriterRegistry writers;
    writers.add(45, [](Connection&, const ScriptRequest&, const ScriptEnv& env, ScriptSink& sink) {
        WriteScriptItems(sink, {u"-- 表 x"_s, kGoItem}, env);
        return ScriptWriteResult::written();
    });
    ProfileSession s(ServerProfile::V13);
    // Takes the length from the list, because a byte array made from a plain string literal would
    // stop at the first zero byte, and UTF-16 text has one beside each ASCII character.
    const auto bytes = [](std::initializer_list<unsigned char> b) {
        return QByteArray(reinterpret_cast<const char*>(b.begin()), qsizetype(b.size()));
    };
    ScriptEnv env;
    env.sourceMode = smText;
    // Encoding 0 would give the bytes 95 5C for 表 in a file. The memory stream must give 68 88
    // instead, which shows that the option is not used for it.
    env.option.Encoding = 0;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_EQ(OutputScript(writers, s.db(), env, 45, {}, ScriptStream{&buffer, true}, false).status,
              ScriptWriteStatus::Written);
    EXPECT_EQ(buffer.data(), bytes({'-', 0, '-', 0, ' ', 0, 0x68, 0x88, ' ', 0, 'x', 0, '\r', 0, '\n', 0, 'g', 0, 'o',
                                    0, '\r', 0, '\n', 0}));

    // The position is the value of the Encoding option: 0 is Shift-JIS, 1 UTF-7, 2 UTF-8, 3 UTF-16
    // little endian and 4 UTF-16 big endian. In the first the second byte of 表 is 5C, the same as
    // a backslash, hence the escape.
    const QByteArray files[] = {
        "-- \x95\\ x\r\ngo\r\n",
        "-- +iGg x\r\ngo\r\n",   // a blank ends the base64 run by itself
        "-- \xe8\xa1\xa8 x\r\ngo\r\n",
        bytes({'-', 0, '-', 0, ' ', 0, 0x68, 0x88, ' ', 0, 'x', 0, '\r', 0, '\n', 0, 'g', 0, 'o', 0, '\r', 0, '\n', 0}),
        bytes({0, '-', 0, '-', 0, ' ', 0x88, 0x68, 0, ' ', 0, 'x', 0, '\r', 0, '\n', 0, 'g', 0, 'o', 0, '\r', 0, '\n'}),
    };
    QTemporaryDir dir;
    for (int encoding = 0; encoding <= 4; ++encoding) {
        env.option.Encoding = encoding;
        QFile file(dir.filePath(u"%1.sql"_s.arg(encoding)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(OutputScript(writers, s.db(), env, 45, {}, ScriptStream{&file, false}, false).status,
                  ScriptWriteStatus::Written);
        // Closing writes out what the file object still buffers and allows it to be opened again
        // for reading.
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), files[encoding]) << "encoding " << encoding;
    }
}

// The table's own writer through the dispatcher: the same bytes as the writer alone, and a
// missing table leaves the stream as it was.
TEST(OutputScript, ATableIsWrittenAsItsWriterWritesIt)
{
    ScriptWriterRegistry writers;
    writers.add(45, writeTableScript);
    for (ServerProfile profile : {ServerProfile::V9, ServerProfile::V13}) {
        SCOPED_TRACE(profileName(profile).toStdString());
        // A session each: some answers of the fixture are given once.
        const QString fixture = kDir + u"/fixtures/table-items.json"_s;
        ProfileSession first(profile, fixture);
        ScriptEnv env = tableEnv(first.server(), u"master"_s);
        // Drop is on here but appendDrop is false in the first dispatch, so the dispatcher has to
        // arrive by itself at the setting made by hand for the writer alone: a CREATE run with
        // Drop off.
        env.script.Drop = true;
        const ScriptRequest items{u"Sales"_s, u"dbo"_s, u"Items"_s, {}, {}, {}};

        QBuffer alone;
        alone.open(QIODevice::WriteOnly);
        ScriptEnv create = env;
        create.script.Drop = false;
        ScriptSink sink(ScriptStream{&alone, true}, create.option.Encoding);
        const ScriptWriteResult own = writeTableScript(first.db(), items, create, sink);
        ASSERT_EQ(own.status, ScriptWriteStatus::Written) << own.reason.toStdString();
        // The sink may still hold text back; without the flush the bytes compared below could be
        // incomplete.
        sink.flush();

        ProfileSession second(profile, fixture);
        QBuffer dispatched;
        dispatched.open(QIODevice::WriteOnly);
        const ScriptWriteResult r =
            OutputScript(writers, second.db(), env, 45, items, ScriptStream{&dispatched, true}, false);
        ASSERT_EQ(r.status, ScriptWriteStatus::Written) << r.reason.toStdString();
        EXPECT_EQ(dispatched.data(), alone.data());
        // Two equal outputs could both lack the table, so the text itself is checked once as well.
        EXPECT_TRUE(TextCodec::of(TextEncoding::Utf16LE).decode(dispatched.data()).contains(u"CREATE TABLE"_s));

        // The stream already holds bytes of an earlier object, as in a one-file run. With
        // appendDrop on, a DROP text for a table that does not exist must not get in either, and
        // the status is Missing, not Failed.
        QBuffer missing;
        missing.open(QIODevice::WriteOnly);
        missing.write("kept");
        EXPECT_EQ(OutputScript(writers, second.db(), env, 45, {u"Sales"_s, u"dbo"_s, u"gone"_s, {}, {}, {}},
                               ScriptStream{&missing, true}, true)
                      .status,
                  ScriptWriteStatus::Missing);
        EXPECT_EQ(missing.data(), QByteArray("kept"));
    }
}

// A constraint the server will not describe is no part to leave out quietly, nor a reason to
// lose the table: the rest of the script is written with a comment line in the constraint's
// place, and the result names it with the server's text, so that nothing takes the script for
// the whole table. The same for a refused read of the table's key.
TEST(OutputScript, ATableWhoseConstraintCannotBeReadIsWrittenWithoutItAndSaysSo)
{
    ScriptWriterRegistry writers;
    writers.add(45, writeTableScript);
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/table-checked.json"_s);
    const ScriptEnv env = tableEnv(s.server(), u"Sales"_s);
    // Opens the buffer itself, so each call needs a fresh one. All three tables are read through
    // the same session.
    const auto write = [&](const QString& table, QBuffer& buffer) {
        buffer.open(QIODevice::WriteOnly);
        return OutputScript(writers, s.db(), env, 45, {u"Sales"_s, u"dbo"_s, table, {}, {}, {}},
                            ScriptStream{&buffer, true}, false);
    };
    // Priced has a constraint the server does describe. It shows that a whole table is not
    // reported as partial, and its text is the pattern from which the expected text for Guarded is
    // made.
    QBuffer readable;
    const ScriptWriteResult whole = write(u"Priced"_s, readable);
    ASSERT_EQ(whole.status, ScriptWriteStatus::Written);
    EXPECT_FALSE(whole.partial());
    const QString text = TextCodec::of(TextEncoding::Utf16LE).decode(readable.data());
    EXPECT_TRUE(text.contains(u"ADD CONSTRAINT [CK_Priced_qty]\r\nCHECK (([qty]>(0)))"_s)) << text.toStdString();

    QBuffer partial;
    const ScriptWriteResult r = write(u"Guarded"_s, partial);
    const QString why = u"制約 CK_Guarded_qty のスクリプトを作成できませんでした: The SELECT permission was denied on the "
                        u"object 'check_constraints', database 'mssqlsystemresource', schema 'sys'."_s;
    EXPECT_EQ(r.status, ScriptWriteStatus::Written);
    // The entry is a full sentence with the constraint's name and the server's text. The same
    // sentence is the comment line in the script and the reason given to the user, so the three
    // can be matched.
    EXPECT_EQ(r.leftOut, QStringList{why});
    EXPECT_TRUE(r.partial());
    EXPECT_EQ(SkippedPartsReason(r), why);
    const QString written = TextCodec::of(TextEncoding::Utf16LE).decode(partial.data());
    // The same text as Priced's up to the constraint, which is the comment line there.
    QString expected = text;
    // Replacing the table name also renames the constraint, CK_Priced_qty to CK_Guarded_qty, which
    // is what the search in the next step looks for.
    expected.replace(u"Priced"_s, u"Guarded"_s);
    // Finds the start of the line holding the constraint: the last line end before it, plus 2 for
    // its two characters. With a line end at 100 the line starts at 102. If no line end were
    // found, -1 + 2 would give 1, which is why the next check asks for more than 1.
    const qsizetype add = expected.lastIndexOf(u"\r\n"_s, expected.indexOf(u" ADD CONSTRAINT [CK_Guarded_qty]"_s)) + 2;
    ASSERT_GT(add, 1) << expected.toStdString();
    // The comparison is of the whole text, so it also shows that nothing follows the comment line:
    // no half statement and no stray "go".
    EXPECT_EQ(written, expected.left(add) + u"-- "_s + why + u"\r\n"_s) << written.toStdString();

    // A refused read of the table's own key: the rest stands, the comment line comes first.
    QBuffer keyless;
    // Here the refused read belongs to the table's definition and not to one constraint, so there
    // is no place inside the script for the comment and it goes to the top, ahead of CREATE TABLE.
    const ScriptWriteResult k = write(u"Unkeyed"_s, keyless);
    const QString unread = u"定義の一部を読み込めませんでした: The EXECUTE permission was denied on the object 'sp_pkeys', "
                           u"database 'mssqlsystemresource', schema 'sys'."_s;
    EXPECT_EQ(k.status, ScriptWriteStatus::Written);
    EXPECT_EQ(k.leftOut, QStringList{unread});
    const QString keylessText = TextCodec::of(TextEncoding::Utf16LE).decode(keyless.data());
    EXPECT_TRUE(keylessText.startsWith(u"-- "_s + unread + u"\r\n"_s)) << keylessText.toStdString();
    EXPECT_TRUE(keylessText.contains(u"CREATE TABLE [Unkeyed]"_s)) << keylessText.toStdString();
}

} // namespace scriptout_sql_test
