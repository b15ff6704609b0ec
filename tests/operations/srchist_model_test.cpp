// The source history's rules: folders, numbering, base names from the name table, the
// header and the script in one encoding, and a table's history without its rows.
#include "core/qvsub_options.h"
#include "objects/tables/ftable_script_sql.h"
#include "operations/srchist_model.h"
#include "platform/db/dberror.h"
#include "platform/text/textcodec.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <ranges>

#include <stdexcept>

namespace srchist_model_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);
// A fixed time with single-digit hour, minute and second, so that the expected headers show
// whether the format pads: HH gives 09, H gives 9.
const QDateTime kNow(QDate(2026, 12, 15), QTime(9, 5, 7));

// Builds the env handed to SaveSourceHistory. The server name "srv" is what the name table entries
// are matched with, and the database "Sales" completes entries that name none.
ScriptEnv historyEnv(const ProfileSession& s, int encoding)
{
    ScriptEnv env;
    env.sourceMode = smShow;   // a window's env: the history writes as script output does
    env.server = s.server();
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.serverName = u"srv"_s;
    // Replaces the real clock, which makes the header of each saved file a constant text.
    env.clock = [] { return kNow; };
    env.option.Encoding = encoding;
    env.script.Database = 3;
    env.script.Owner = 0;
    env.script.Index = false;
    return env;
}

// Keeps the program's options as a test found them.
class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_option = Option;
        m_script = ScriptOption;
        // With no name table, a file is named after its object. Tests about the table set their
        // own entries.
        ScriptOption.NameTable.clear();
        // With these formats kNow is written as 2026/12/15 09:05:07, the text the file comparisons
        // expect.
        Option.DateFormat = u"yyyy/MM/dd"_s;
        Option.TimeFormat = u"HH:mm:ss"_s;
        ScriptWriters().add(45, writeTableScript);
    }
    void TearDown() override
    {
        Option = m_option;
        ScriptOption = m_script;
    }

    HistorySideOptions sideOptions(bool renum, bool head = true) const
    {
        // Saving on and the dialog off, the files going below the test's directory. The values are
        // given by position, so they must follow the order of the struct's fields.
        return {true, false, renum, head, dir.path() + u'/'};
    }

    QTemporaryDir dir;

private:
    TqvOption m_option;
    TScriptOption m_script;
};

// The name of an object whose writer writes one fixed line.
void addViewWriter()
{
    ScriptWriters().add(47, [](Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) {
        // The object's name is in the text, so a test can tell whose script was written. The
        // connection is not used, and a session without a fixture is enough.
        WriteScriptItems(sink, {u"CREATE VIEW [dbo].["_s + r.name + u"] AS SELECT 1"_s, kGoItem}, env);
        return ScriptWriteResult::written();
    });
}

void touch(const QString& path)
{
    // Opening a file does not create its folders, so they are made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // An empty file will do, since numbering asks only whether a name is taken. The ASSERT leaves
    // this helper alone, not the test that called it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST(HistoryFilePath, NumberingTakesTheFirstFreeNumberAndGoesOnPastNinetyNine)
{
    const auto numbered = [](int from, int to) {
        QSet<QString> names;
        // The width of 2 is a minimum: 7 becomes 07, while 100 keeps its three digits.
        for (int n = from; n <= to; ++n)
            names << u"/h/dbo/TABLE/Orders_%1.SQL"_s.arg(n, 2, 10, QChar(u'0'));
        return names;
    };
    struct Case {
        QSet<QString> existing;
        QString expected;
    };
    // The third case tells "first free" from "highest plus one": with 01 to 03 taken, the answer
    // is 00 and not 04. The last two pass the two-digit range, where 99 is followed by 100 and
    // then 101.
    const Case cases[] = {
        {{}, u"/h/dbo/TABLE/Orders_00.SQL"_s},
        {numbered(0, 1), u"/h/dbo/TABLE/Orders_02.SQL"_s},
        {numbered(1, 3), u"/h/dbo/TABLE/Orders_00.SQL"_s},
        {numbered(0, 99), u"/h/dbo/TABLE/Orders_100.SQL"_s},
        {numbered(0, 100), u"/h/dbo/TABLE/Orders_101.SQL"_s},
    };
    for (const Case& c : cases) {
        // Existence is asked through a function, so the numbering is tested on a set of names
        // without touching the disk.
        const auto exists = [&](const QString& p) { return c.existing.contains(p); };
        EXPECT_EQ(HistoryFilePath(u"/h/dbo/TABLE/"_s, u"Orders"_s, true, exists), c.expected);
    }
    // Here each name is reported as taken. With numbering on no free number would ever turn up;
    // with it off the plain name comes back all the same.
    EXPECT_EQ(HistoryFilePath(u"/h/dbo/TABLE/"_s, u"Orders"_s, false, [](const QString&) { return true; }),
              u"/h/dbo/TABLE/Orders.SQL"_s)
        << "without numbering one file is replaced";
}

TEST(HistoryFilePath, FoldersAndBaseNamesStayInsideTheHistory)
{
    EXPECT_EQ(HistoryFolder(u"/h/"_s, u"dbo"_s, 45), u"/h/dbo/TABLE/"_s);
    // The root may come with or without its closing slash. Separators are taken out of the schema
    // name, so "a/../b" becomes the single folder "a..b" and cannot lead upwards.
    EXPECT_EQ(HistoryFolder(u"/h"_s, u"a/../b"_s, 46), u"/h/a..b/INDEX/"_s);
    // A schema of just ".." has no separator to remove, yet would still mean the parent folder, so
    // it is replaced by an underscore.
    EXPECT_EQ(HistoryFolder(u"/h/"_s, u".."_s, 51), u"/h/_/PROCEDURE/"_s);
    EXPECT_EQ(HistoryFolder(u"/h/"_s, u"売上"_s, 999), u"/h/売上/_/"_s) << "a code without a type name";
    // Separators and the colon are dropped, not replaced: "a\b:c" gives "abc". A name that is
    // empty, "." or ".." becomes "_", whereas "..x" is an ordinary file name and stays.
    const std::pair<QString, QString> names[] = {
        {u"../x"_s, u"..x"_s}, {u""_s, u"_"_s}, {u"."_s, u"_"_s}, {u".."_s, u"_"_s},
        {u"a\\b:c"_s, u"abc"_s}, {u"orders.sql"_s, u"orders.sql"_s},
    };
    for (const auto& [name, base] : names)
        EXPECT_EQ(HistoryBaseName(name), base) << name.toStdString();
}

TEST(HistoryHeader, DateTimeInTheProgramsFormatsAndTheSidesWord)
{
    EXPECT_EQ(HistoryHeader(kNow, u"yyyy/MM/dd"_s, u"HH:mm:ss"_s, HistorySide::Before),
              u"-- 2026/12/15 09:05:07 変更前ソース\r\n"_s);
    // A second pair of formats shows that the header follows its arguments: two-digit year, hour
    // without padding, no seconds.
    EXPECT_EQ(HistoryHeader(kNow, u"dd.MM.yy"_s, u"H:mm"_s, HistorySide::After), u"-- 15.12.26 9:05 変更後ソース\r\n"_s);
}

// The example of a table with two images present: the before image takes the next number,
// the after image the one after it, and each file is one text in the chosen encoding.
TEST_F(HistoryTest, BeforeAndAfterImagesTakeTheNextNumbersInOneEncoding)
{
    for (const int encoding : {3, 0}) {
        SCOPED_TRACE(encoding);
        // A new root for each encoding. In a shared one the second round would find the files 02
        // and 03 of the first and go on with 04.
        QTemporaryDir root;
        const QString folder = root.path() + u"/dbo/TABLE/"_s;
        touch(folder + u"Items_00.SQL"_s);
        touch(folder + u"Items_01.SQL"_s);
        ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/table-items.json"_s);
        const ScriptEnv env = historyEnv(s, encoding);
        const HistorySideOptions options{true, false, true, true, root.path() + u'/'};
        const HistoryRequest items{u"Sales"_s, u"dbo"_s, u"Items"_s, 45};

        // The order of the two calls counts twice: the first takes number 02 and the second 03,
        // and the first read of the table still has the column that the second no longer finds.
        const auto before = SaveSourceHistory(s.db(), env, HistorySide::Before, options, items, {});
        const auto after = SaveSourceHistory(s.db(), env, HistorySide::After, options, items, {});
        // ASSERT, because both results are dereferenced below. An empty optional does not equal
        // the path, so it stops the test here.
        ASSERT_EQ(before, folder + u"Items_02.SQL"_s);
        ASSERT_EQ(after, folder + u"Items_03.SQL"_s);

        // Decodes with the codec of the same code the file was written with, so header and script
        // both have to be in that encoding to come out readable.
        const TextCodec& codec = TextCodec::fromCode(encoding);
        const QByteArray beforeBytes = readFileBytes(*before);
        const QString beforeText = codec.decode(beforeBytes);
        const QString afterText = codec.decode(readFileBytes(*after));
        EXPECT_FALSE(beforeBytes.startsWith(TextCodec::of(TextEncoding::Utf16LE).bom()));
        // The script follows the header's line end directly, with nothing in between.
        EXPECT_TRUE(beforeText.startsWith(u"-- 2026/12/15 09:05:07 変更前ソース\r\nCREATE TABLE [dbo].[Items]"_s))
            << beforeText.toStdString();
        EXPECT_TRUE(afterText.startsWith(u"-- 2026/12/15 09:05:07 変更後ソース\r\nCREATE TABLE [dbo].[Items]"_s))
            << afterText.toStdString();
        // The two checks catch different losses: the replacement character stands for bytes that
        // could not be decoded, a question mark for a character the encoding could not hold. The
        // Japanese text in header and script would show either.
        EXPECT_FALSE(beforeText.contains(QChar::ReplacementCharacter));
        EXPECT_FALSE(beforeText.contains(u'?'));
        // The fixture's table loses its column "note" between the two reads.
        EXPECT_TRUE(beforeText.contains(u"[note]"_s));
        EXPECT_TRUE(beforeText.contains(u"備考"_s));
        EXPECT_FALSE(afterText.contains(u"[note]"_s));
    }
}

TEST_F(HistoryTest, TheNameTableNamesTheFileByOwnerNameAndTypeWhateverTheDatabase)
{
    addViewWriter();
    // Entries have the form server=table. The first is for another server and has to be passed
    // over; the second fits the env's "srv".
    ScriptOption.NameTable = {u"other=x.y"_s, u"srv=Sales.dbo.SCRIPTNAME"_s};
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/srchist-nametable.json"_s);
    const ScriptEnv env = historyEnv(s, 2);
    struct Case {
        QString database;
        QString name;
        int type;
        QString file;
    };
    // Names read from the table are cleaned as object names are, which the files "..outside" and
    // "_" show. An object without a row, such as Unlisted, keeps its own name.
    const Case cases[] = {
        {u"Archive"_s, u"Items"_s, 45, u"dbo/TABLE/items_script.SQL"_s},
        {u"Sales"_s, u"Escape"_s, 47, u"dbo/VIEW/..outside.SQL"_s},
        {u"Sales"_s, u"Dots"_s, 47, u"dbo/VIEW/_.SQL"_s},
        {u"Sales"_s, u"Unlisted"_s, 47, u"dbo/VIEW/Unlisted.SQL"_s},
    };
    // Registered after the table writer of SetUp, for the same code 45. It reads nothing, so this
    // test's fixture needs no catalog answers for a table.
    ScriptWriters().add(45, [](Connection&, const ScriptRequest&, const ScriptEnv& env, ScriptSink& sink) {
        WriteScriptItems(sink, {u"CREATE TABLE t (c int)"_s, kGoItem}, env);
        return ScriptWriteResult::written();
    });
    for (const Case& c : cases) {
        const auto file = SaveSourceHistory(s.db(), env, HistorySide::After, sideOptions(false),
                                            HistoryRequest{c.database, u"dbo"_s, c.name, c.type}, {});
        EXPECT_EQ(file, dir.path() + u'/' + c.file);
        EXPECT_TRUE(QFileInfo::exists(dir.path() + u'/' + c.file)) << c.file.toStdString();
    }
    // The last call is the name table read for the last case, because the view writer sends
    // nothing to the server after it.
    const ScriptedCall& read = s.db().calls().back();
    EXPECT_EQ(read.queryId, u"srchist.scriptName"_s);
    EXPECT_TRUE(read.sql.contains(u"FROM [Sales].[dbo].[SCRIPTNAME] WHERE OWNER = "_s)) << read.sql.toStdString();
    EXPECT_TRUE(read.sql.endsWith(u" ORDER BY CASE WHEN DATABASE_NAME = :DATABASE_NAME THEN 0 ELSE 1 END"_s))
        << "a row of any database names the file, the object's own first: " << read.sql.toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{u"dbo"_s})
        << "nothing leaves the history folder";
}

// The DDL just run may have left the session in the object's database: a name table named
// without its database is still the one in the connection's.
TEST_F(HistoryTest, ANameTableNamedWithoutItsDatabaseIsReadInTheConnectionsDatabase)
{
    addViewWriter();
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/srchist-nametable.json"_s);
    const ScriptEnv env = historyEnv(s, 2);
    // Missing parts are filled in from the left: a bare table gets the database and an empty
    // schema, schema.table gets the database, and a full three-part name keeps its own.
    const struct {
        QString entry;
        QString table;
    } cases[] = {
        {u"srv=SCRIPTNAME"_s, u"FROM [Sales]..[SCRIPTNAME] WHERE"_s},
        {u"srv=names.SCRIPTNAME"_s, u"FROM [Sales].[names].[SCRIPTNAME] WHERE"_s},
        {u"srv=Names.dbo.SCRIPTNAME"_s, u"FROM [Names].[dbo].[SCRIPTNAME] WHERE"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        ScriptOption.NameTable = {c.entry};
        const auto file = SaveSourceHistory(s.db(), env, HistorySide::After, sideOptions(false),
                                            HistoryRequest{u"Sales"_s, u"dbo"_s, u"Named"_s, 47}, {});
        EXPECT_EQ(file, dir.path() + u"/dbo/VIEW/named_view.SQL"_s);
        // The session is shared by the rounds, so its call log still holds the earlier reads under
        // the same id. Searching from the end finds the one of this round.
        const auto calls = s.db().calls() | std::views::reverse;
        const auto read = std::ranges::find(calls, u"srchist.scriptName"_s, &ScriptedCall::queryId);
        ASSERT_NE(read, calls.end());
        EXPECT_TRUE(read->sql.contains(c.table)) << read->sql.toStdString();
    }
}

TEST_F(HistoryTest, AFailingNameTableReadAndAFolderThatCannotBeMadeReachTheCaller)
{
    addViewWriter();
    ScriptOption.NameTable = {u"srv=Sales.dbo.SCRIPTNAME"_s};
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/srchist-nametable.json"_s);
    const ScriptEnv env = historyEnv(s, 2);
    // A name table that cannot be read is an error for the caller. It does not fall back to the
    // object's own name, as an object without a row does.
    EXPECT_THROW((void)SaveSourceHistory(s.db(), env, HistorySide::Before, sideOptions(false),
                                         HistoryRequest{u"Sales"_s, u"dbo"_s, u"Broken"_s, 47}, {}),
                 DbError);

    // Emptied so that the next failure can come only from the folder.
    ScriptOption.NameTable.clear();
    // A plain file stands where the folder "file" would have to be, so dbo/VIEW cannot be created
    // below it.
    touch(dir.path() + u"/file"_s);
    const HistorySideOptions underAFile{true, false, false, false, dir.path() + u"/file/"_s};
    EXPECT_THROW((void)SaveSourceHistory(s.db(), env, HistorySide::Before, underAFile,
                                         HistoryRequest{u"Sales"_s, u"dbo"_s, u"v"_s, 47}, {}),
                 std::runtime_error);

    // Four parts, one more than the longest form of table name, database.schema.table.
    ScriptOption.NameTable = {u"srv=a.b.c.d"_s};
    EXPECT_THROW((void)SaveSourceHistory(s.db(), env, HistorySide::Before, sideOptions(false),
                                         HistoryRequest{u"Sales"_s, u"dbo"_s, u"v"_s, 47}, {}),
                 DbError)
        << "an entry that names no table is not pasted into SQL";
}

TEST_F(HistoryTest, AnOptionOffOrACancelledDialogWritesNothingAndSaysNothing)
{
    addViewWriter();
    ProfileSession s(ServerProfile::V13);
    const ScriptEnv env = historyEnv(s, 2);
    const HistoryRequest view{u"Sales"_s, u"dbo"_s, u"v"_s, 47};
    HistorySideOptions off = sideOptions(true);
    // With saving off, the answer is an empty optional and the directory stays empty: not even the
    // schema folder is created.
    off.save = false;
    EXPECT_EQ(SaveSourceHistory(s.db(), env, HistorySide::Before, off, view, {}), std::nullopt);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());

    HistorySideOptions ask = sideOptions(true);
    ask.dialog = true;
    QStringList asked;
    // Notes what it was asked and answers with no path, as a cancelled dialog does.
    const auto cancel = [&](const QString& title, const QString& proposed) -> std::optional<QString> {
        asked << title << proposed;
        return std::nullopt;
    };
    EXPECT_EQ(SaveSourceHistory(s.db(), env, HistorySide::Before, ask, view, cancel), std::nullopt);
    // Exactly two entries, so the dialog was asked once. The proposed path is already numbered,
    // here 00 as the folder holds no file.
    EXPECT_EQ(asked, (QStringList{u"変更前ソースの保存"_s, dir.path() + u"/dbo/VIEW/v_00.SQL"_s}));
    // Says that no file was written, but not whether the folder was made: QDir::isEmpty() is also
    // true for a folder that does not exist.
    EXPECT_TRUE(QDir(dir.path() + u"/dbo/VIEW"_s).isEmpty());

    // A chosen path is taken as it is, without the history's folders, number or .SQL ending, and
    // is also the value returned.
    const QString chosen = dir.path() + u"/chosen.txt"_s;
    EXPECT_EQ(SaveSourceHistory(s.db(), env, HistorySide::After, ask, view,
                                [&](const QString&, const QString&) { return std::optional<QString>(chosen); }),
              chosen);
    EXPECT_TRUE(readTextFile(chosen, TextCodec::of(TextEncoding::Utf8)).contains(u"CREATE VIEW [dbo].[v]"_s));
}

TEST_F(HistoryTest, AScriptThatCannotBeBuiltLeavesItsReasonInTheFile)
{
    // An exception from a writer does not reach the caller, unlike one from the name table read.
    // Its text goes into the file in place of the script.
    ScriptWriters().add(51, [](Connection&, const ScriptRequest&, const ScriptEnv&, ScriptSink&) -> ScriptWriteResult {
        throw std::runtime_error("permission denied on sys.sql_modules");
    });
    ProfileSession s(ServerProfile::V13);
    const auto file = SaveSourceHistory(s.db(), historyEnv(s, 2), HistorySide::Before, sideOptions(false),
                                        HistoryRequest{u"Sales"_s, u"dbo"_s, u"p"_s, 51}, {});
    ASSERT_TRUE(file);
    // The whole file is compared: the usual header, then one comment line with the reason, and
    // nothing after it.
    EXPECT_EQ(readTextFile(*file, TextCodec::of(TextEncoding::Utf8)),
              u"-- 2026/12/15 09:05:07 変更前ソース\r\n-- スクリプトを作成できませんでした: "
              "permission denied on sys.sql_modules\r\n"_s);
}

// With Insert on in the script options the history still holds the definition alone: no
// row read reaches the server (the fixture has none) and no data file appears.
TEST_F(HistoryTest, ATablesHistoryHoldsNoRowsWhateverInsertSays)
{
    // Apart from the history's directory, so that a data file written to the script options' path
    // would be noticed at the end.
    QTemporaryDir output;
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        // A new session for each mode, because the fixture's answers change from one read of the
        // table to the next.
        ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/table-items.json"_s);
        ScriptEnv env = historyEnv(s, 2);
        env.script.Insert = true;
        env.script.InsertMode = mode;
        env.script.Path = output.path() + u'/';
        // Set in the global options as well as in the env, so the result holds whichever of the
        // two is consulted.
        ScriptOption.Insert = true;
        ScriptOption.InsertMode = mode;
        ScriptOption.Path = output.path() + u'/';
        // The header is off here, so the file has to begin with CREATE TABLE itself.
        const auto file = SaveSourceHistory(s.db(), env, HistorySide::Before, sideOptions(false, false),
                                            HistoryRequest{u"Sales"_s, u"dbo"_s, u"Items"_s, 45}, {});
        ASSERT_TRUE(file);
        const QString text = readTextFile(*file, TextCodec::of(TextEncoding::Utf8));
        EXPECT_TRUE(text.startsWith(u"CREATE TABLE [dbo].[Items]"_s)) << text.toStdString();
        EXPECT_FALSE(text.contains(u"INSERT"_s, Qt::CaseInsensitive));
        // Insert has to be suppressed on a copy of the env: the caller may go on using its own for
        // ordinary script output.
        EXPECT_TRUE(env.script.Insert) << "the caller's env is left as it was";
    }
    EXPECT_TRUE(QDir(output.path()).isEmpty());
}

} // namespace srchist_model_test
