// The schema window's reads and its hidden writer over the scripted session.
#include "objects/common/scriptenv_sql.h"
#include "security/fschema_load.h"
#include "security/secscript_sql.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QApplication>
#include <QBuffer>

namespace fschema_load_test {

using namespace Qt::StringLiterals;

namespace {

const QString kFixture = QStringLiteral(QV_TEST_DATA_DIR "/fixtures/schema.json");

// Output mode with fixed server and database. The one thing a test varies is whether a drop part
// is asked for.
ScriptEnv textEnv(bool drop)
{
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = ServerKind{13, false, 13};
    env.database = u"Sales"_s;
    env.script.Database = 0;
    env.script.Drop = drop;
    return env;
}

} // namespace

TEST(SchemaLoad, ReadsTheOwnerInTheSchemasDatabase)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    // The schema's database is passed in and ends up in the definition, apart from the session's
    // own.
    const std::optional<SchemaDef> def = loadSchema(s.db(), u"Archive"_s, u"app"_s);
    ASSERT_TRUE(def);
    EXPECT_EQ(def->owner, u"dbo"_s);
    EXPECT_EQ(def->database, u"Archive"_s);
    EXPECT_FALSE(loadSchema(s.db(), u"Sales"_s, u"gone"_s));
    // The name goes into the text itself, so "]" is doubled: My]DB becomes [My]]DB].
    EXPECT_EQ(schemaUserListSql(u"My]DB"_s), u"use [My]]DB] select name from sysusers order by name"_s);
}

TEST(SchemaLoad, TheHiddenWriterWritesWithoutAWindowOrAByteOrderMark)
{
    ProfileSession s(ServerProfile::V13, kFixture);
    ScriptWriterRegistry writers;
    // Registered under 125 alone, yet the loop writes with 4, 125 and 126: the registry has to
    // lead all three codes to the same writer.
    writers.addKind(125, SecurityScriptWriter(schemaScript));
    // Counted before and after the writes, as a writer that opened a window to do its work would
    // raise the number.
    const qsizetype windows = QApplication::topLevelWidgets().size();
    for (const int code : {4, 125, 126}) {
        SCOPED_TRACE(code);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const ScriptWriteResult r = writers.write(code, s.db(), ScriptRequest{u"Sales"_s, {}, u"app"_s, {}, {}, {}},
                                                  textEnv(false), ScriptStream{&buffer, true});
        ASSERT_EQ(r.status, ScriptWriteStatus::Written) << r.reason.toStdString();
        // The stream holds UTF-16, two bytes to a unit, so half the byte count is the length.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                                bytes.size() / 2);
        // The owner is owner]x, written with its bracket doubled.
        EXPECT_EQ(text, u"use [Sales]\r\ngo\r\nCREATE SCHEMA [app] AUTHORIZATION [owner]]x]\r\ngo\r\n"_s);
        EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));
    }
    EXPECT_EQ(QApplication::topLevelWidgets().size(), windows);

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A drop part is asked for, but the schema is missing. The writer has to find that out before
    // it writes, or half a script would stay in the buffer.
    const ScriptWriteResult gone = writers.write(125, s.db(), ScriptRequest{u"Sales"_s, {}, u"gone"_s, {}, {}, {}},
                                                 textEnv(true), ScriptStream{&buffer, true});
    EXPECT_EQ(gone.status, ScriptWriteStatus::Missing);
    EXPECT_TRUE(bytes.isEmpty());
}

TEST(SecurityScriptWriter, RepeatedUseLinesAreDroppedUnlessTheWindowKeepsThem)
{
    // The second "use [A]" repeats the database already in force, and the empty item checks that
    // no blank line comes out.
    const QStringList items{u"use [A]\r\ngo"_s, u"X"_s, u"go"_s, u"use [A]\r\ngo"_s, u""_s, u"Y"_s, u"go"_s};
    // Ignores its arguments and returns the fixed list, so the result depends on the writer alone
    // and the session needs no fixture.
    const auto build = [&](Connection&, const ScriptRequest&, const ScriptEnv&) {
        return std::optional<QStringList>(items);
    };
    ScriptEnv env = textEnv(false);
    env.script.NullLine = true;
    ProfileSession s(ServerProfile::V13);
    struct Case {
        bool keep;
        QString text;
    };
    // The two texts differ in one place: with keep set, the second "use [A]" and its go stand
    // before Y. The empty item is gone in both.
    const Case cases[] = {
        {false, u"use [A]\r\ngo\r\nX\r\ngo\r\nY\r\ngo\r\n"_s},
        {true, u"use [A]\r\ngo\r\nX\r\ngo\r\nuse [A]\r\ngo\r\nY\r\ngo\r\n"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        ScriptSink sink;
        ASSERT_EQ(SecurityScriptWriter(build, c.keep)(s.db(), {}, env, sink).status, ScriptWriteStatus::Written);
        EXPECT_EQ(sink.text(), c.text);
    }
}

} // namespace fschema_load_test
