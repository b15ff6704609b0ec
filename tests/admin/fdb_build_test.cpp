// The database window's CREATE and DROP scripts and the database script writer.
#include "admin/fdb_build.h"
#include "admin/fdb_load.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <QBuffer>

namespace fdb_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Replaces the server for the questions a script may ask, with a fixed language table and a
// settable list of read-only groups.
class FixedLookups final : public DatabaseLookups {
public:
    // Other aliases give a null string, which the Klingon case below relies on.
    QString languageLcid(const QString& alias) override { return alias == u"Japanese"_s ? u"1041"_s : QString(); }
    bool fileGroupReadOnly(const QString& database, const QString& group) override
    {
        asked << database + u'.' + group;
        return readOnly.contains(group);
    }
    QStringList readOnly;
    QStringList asked;
};

// UseLowerName is off by default here, so plain names are expected without brackets, as in DROP
// DATABASE Sales.
ScriptEnv envFor(const ServerKind& server, bool useLowerName = false)
{
    ScriptEnv env;
    env.sourceMode = smShow;
    env.server = server;
    env.database = u"master"_s;
    env.option.UseLowerName = useLowerName;
    return env;
}

// Builds one file row in the cell order that the kFile indexes address; a changed order would put
// values in the wrong columns. The defaults cover the cells most cases don't care about, and the
// physical name stays null unless given.
QStringList file(const QString& name, const QString& type, const QString& group, const QString& size,
                 const QString& folder, const QString& growth = u"128"_s, const QString& kind = u"1"_s,
                 const QString& max = u"-1"_s, const QString& physical = QString())
{
    return {name, type, group, size, folder, physical, growth, kind, max};
}

// A new database of the window: two initial rows filled in.
DatabaseDef newSales(int version = 13)
{
    // The indexing below needs newDatabase to leave at least two file rows: row 0 becomes the data
    // file and row 1 the log. The owner is the first of the owner choices, which the version 9
    // case later departs from.
    DatabaseDef def;
    def.rootDir = u"C:\\SQL"_s;
    newDatabase(ServerKind{version, false, version}, def);
    def.name = u"Sales"_s;
    def.files[0][kFileName] = u"Sales"_s;
    def.files[0][kFileSize] = u"10"_s;
    def.files[1][kFileName] = u"Sales_log"_s;
    def.files[1][kFileSize] = u"5"_s;
    def.ownerChoices = {u"app"_s, u"sa"_s};
    def.owner = u"app"_s;
    def.collations = {u"Japanese_CI_AS"_s, u"Latin1_General_CI_AS"_s};
    def.collation = u"Japanese_CI_AS"_s;
    const CompatChoice compat = CompatibilityEntries(version);
    def.compatEntries = compat.entries;
    def.compatIndex = compat.index;
    return def;
}

// Each call gets fresh lookups, so no answer or logged question carries over between cases.
// `typed` goes straight into DatabaseNames, and the names test passes false for a database that
// was loaded.
QString render(const QString& title, const DatabaseDef& def, const ScriptEnv& env, bool typed = true)
{
    FixedLookups lookups;
    const DatabaseCreateScript script = databaseCreateScript(def, DatabaseNames{typed, u"sa"_s}, env, lookups);
    return u"-- "_s + title + u"\r\n"_s + script.lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// Does nothing when no row carries the label, so a case that uses it depends on the option
// existing for that version.
void setOption(DatabaseDef& def, const QString& label, const QString& value)
{
    for (DatabaseOptionRow& row : def.options)
        if (row.label == label)
            row.value = value;
}

} // namespace

TEST(DatabaseCreateScript, FilesAndFilegroups)
{
    const ServerKind v13{13, false, 13};
    QString out = render(u"the two initial rows"_s, newSales(), envFor(v13));

    DatabaseDef files = newSales();
    // Hist has a size that is no number, yet this list must still give a script: the later call on
    // it has no try, and an exception would fail the test. Only the PRIMARY row changed in `bad`
    // is expected to throw. Hist and Hist2 name the same group in different case.
    files.files = {file(u"Sales"_s, kDataFileType, u"PRIMARY"_s, u"1.5"_s, u"D:\\data"_s, u"0"_s, u"1"_s, u"268435456"_s),
                   file(u"Sales2"_s, kDataFileType, u"PRIMARY"_s, u"2"_s, QString(), u"10"_s, u"2"_s),
                   file(u"Hist"_s, kDataFileType, u"fg1"_s, u"abc"_s, u"/var/opt/mssql/data"_s),
                   file(u"Hist2"_s, kDataFileType, u"FG1"_s, u"3"_s, u"E:\\"_s, u"128"_s, u"1"_s, u"1280"_s),
                   file(u"Log1"_s, kLogFileType, kNoFileGroup, u"5"_s, u"L:\\log"_s, u"10"_s, u"2"_s, u"268435456"_s),
                   file(u"Log2"_s, kLogFileType, kNoFileGroup, u"5"_s, u"L:\\log\\"_s)};
    // The second cell is the number of file rows in the group. FG1 has 2 because fg1 and FG1 count
    // together, and no file row names Empty.
    files.fileGroups = {{u"PRIMARY"_s, u"2"_s, QString(), QString()},
                        {u"FG1"_s, u"2"_s, u"1"_s, u"1"_s},
                        {u"Empty"_s, QString(), u"1"_s, QString()}};
    out += render(u"defaults, folders, growths, maxima, fg1 and FG1 in one section, an empty filegroup"_s, files,
                  envFor(v13));

    DatabaseDef noLog = newSales();
    // Row 1 is the log that newSales filled in.
    noLog.files.removeAt(1);
    out += render(u"no log row"_s, noLog, envFor(v13));
    EXPECT_TRUE(matchesGolden(out, kDir, u"database-create-files"_s));

    FixedLookups lookups;
    // The result also carries the file rows and owner, not just the SQL lines, so the checks below
    // can see what the builder changed in the cells.
    const DatabaseCreateScript script = databaseCreateScript(files, DatabaseNames{true, u"sa"_s}, envFor(v13), lookups);
    EXPECT_EQ(script.files[0][kFilePath], u"D:\\data\\"_s) << "the folder is completed in the cell too";
    // The separator added follows the folder's own style: a slash for a Linux path, a backslash
    // for D:\data.
    EXPECT_EQ(script.files[2][kFilePath], u"/var/opt/mssql/data/"_s);
    EXPECT_EQ(script.owner, u"app"_s);

    DatabaseDef bad = files;
    // Row 3 still holds its own "abc", but the message must name Sales and row 1.
    bad.files[0][kFileSize] = u"abc"_s;
    try {
        (void)databaseCreateScript(bad, DatabaseNames{true, u"sa"_s}, envFor(v13), lookups);
        ADD_FAILURE() << "a PRIMARY size that is no number must stop the script";
    } catch (const DatabaseScriptError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"Sales"_s)) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(u"1 行目"_s)) << e.what();
    }
}

TEST(DatabaseCreateScript, OptionsByVersion)
{
    DatabaseDef v11 = newSales(11);
    // Rendered before the edits below, so it shows the defaults of a new version 11 database.
    QString out = render(u"v11, containment none, encryption OFF"_s, v11, envFor(ServerKind{11, false, 11}));
    v11.containmentIndex = 1;
    setOption(v11, u"暗号化有効"_s, u"ON"_s);
    // The quote is there to test escaping, since a quote inside a T-SQL string literal has to be
    // doubled.
    setOption(v11, u"FILESTREAM ディレクトリ名"_s, u"o'neil"_s);
    setOption(v11, u"Is Read Committed Snapshot On"_s, u"ON"_s);
    out += render(u"v11, containment partial, encryption ON, a directory o'neil"_s, v11, envFor(ServerKind{11, false, 11}));

    DatabaseDef v8 = newSales(8);
    // Matches the login that render passes in DatabaseNames, which is why no owner statement is
    // expected.
    v8.owner = u"sa"_s;
    v8.access = 2;
    v8.readOnly = true;
    out += render(u"v8, the own login as owner: no owner statement"_s, v8, envFor(ServerKind{8, false, 8}));
    DatabaseDef v9 = newSales(9);
    v9.owner = u"sa"_s;
    out += render(u"v9, owner not the first entry"_s, v9, envFor(ServerKind{9, false, 9}));

    // The definition stays at version 13 while the compatibility list comes from the reported
    // version, 14 and then 16. The third ServerKind value must agree with the list chosen, or the
    // case would mix two servers.
    DatabaseDef v14 = newSales(13);
    const CompatChoice compat14 = CompatibilityEntries(14);
    v14.compatEntries = compat14.entries;
    v14.compatIndex = compat14.index;
    out += render(u"reported 14"_s, v14, envFor(ServerKind{13, false, 14}));
    const CompatChoice compat16 = CompatibilityEntries(16);
    v14.compatEntries = compat16.entries;
    v14.compatIndex = compat16.index;
    out += render(u"reported 16"_s, v14, envFor(ServerKind{13, false, 16}));

    DatabaseDef azure = newSales(12);
    azure.azureSizeIndex = 2;
    azure.azureEditionIndex = 1;
    out += render(u"Azure"_s, azure, envFor(ServerKind{12, true, 12}));
    EXPECT_TRUE(matchesGolden(out, kDir, u"database-create-options"_s));
}

// Crosses four names with the option off and on, eight scripts in all. The names hold nothing
// special, a quote, a closing bracket and non-ASCII letters, each a different reason to quote. The
// loops' nesting fixes the order in the golden file.
TEST(DatabaseCreateScript, NamesWithAndWithoutTheLowerNameOption)
{
    QString out;
    for (bool lower : {false, true}) {
        for (const QString& name : {u"Sales"_s, u"o'neil"_s, u"a]b"_s, u"売上"_s}) {
            DatabaseDef def = newSales();
            def.name = name;
            def.files.removeAt(1);
            // The space in the group name means it can't stand unquoted in T-SQL.
            def.fileGroups << QStringList{u"FG 2"_s, QString(), QString(), u"1"_s};
            out += render(u"%1, UseLowerName %2, loaded"_s.arg(name, lower ? u"on"_s : u"off"_s), def,
                          envFor(ServerKind{8, false, 8}, lower), false);
        }
    }
    EXPECT_TRUE(matchesGolden(out, kDir, u"database-create-names"_s));
}

// Option values go into the statement as bare words, without quotes, so a value that doesn't fit
// its option must throw rather than reach the SQL text.
TEST(DatabaseCreateScript, OptionValuesOutsideTheirListAreRefused)
{
    FixedLookups lookups;
    EXPECT_EQ(databaseOptionTail(u"自動圧縮"_s, u"ON"_s, lookups), u" SET AUTO_SHRINK ON"_s);
    EXPECT_EQ(databaseOptionTail(u"既定の言語"_s, u"Japanese"_s, lookups), u" SET DEFAULT_LANGUAGE = 1041"_s);
    // The lookup's null answer leaves the text after the equals sign empty; it doesn't throw.
    EXPECT_EQ(databaseOptionTail(u"既定の言語"_s, u"Klingon"_s, lookups), u" SET DEFAULT_LANGUAGE = "_s);
    EXPECT_EQ(databaseOptionTail(u"ターゲットの復旧時間(秒)"_s, u"60"_s, lookups), u" SET TARGET_RECOVERY_TIME = 60 SECONDS"_s);
    // An option that has no ALTER statement gives an empty tail, which is different from a refused
    // value.
    EXPECT_EQ(databaseOptionTail(u"Service Broker識別子"_s, u"x"_s, lookups), QString());
    EXPECT_THROW((void)databaseOptionTail(u"自動圧縮"_s, u"ON; DROP DATABASE prod"_s, lookups), DatabaseScriptError);
    // Starts with a valid year, so checking just the leading digits would let it through.
    EXPECT_THROW((void)databaseOptionTail(u"2桁表記の年の基準になる年"_s, u"2049 --"_s, lookups), DatabaseScriptError);
    EXPECT_THROW((void)databaseOptionTail(u"Brokerが有効"_s, u"MAYBE"_s, lookups), DatabaseScriptError);
}

// `written` is changed step by step, and each expectation depends on the settings left by the ones
// before it.
TEST(DatabaseDropScript, UseLineByWindowAndOption)
{
    DatabaseDef def = newSales();
    const DatabaseNames names{false, u"sa"_s};
    EXPECT_EQ(databaseDropScript(def, names, envFor(ServerKind{13, false, 13})),
              (QStringList{u"use master"_s, u"go"_s, u"DROP DATABASE Sales"_s, u"go"_s}));
    ScriptEnv written = envFor(ServerKind{13, false, 13}, true);
    written.sourceMode = smText;
    written.script.Database = 0;
    EXPECT_EQ(databaseDropScript(def, names, written),
              (QStringList{u"use [master]"_s, u"go"_s, u"DROP DATABASE [Sales]"_s, u"go"_s}));
    // With 2 the script has no use line, where 0 put one in front.
    written.script.Database = 2;
    EXPECT_EQ(databaseDropScript(def, names, written), (QStringList{u"DROP DATABASE [Sales]"_s, u"go"_s}));
    written.server.azure = true;
    written.script.Database = 0;
    EXPECT_EQ(databaseDropScript(def, names, written).size(), 2) << "Azure drops without a use line";
    // `written` is still set to Azure here, so the first line is the DROP itself. The closing
    // bracket in the name is doubled, which keeps the whole text inside one identifier.
    def.name = u"x]; drop database prod --"_s;
    EXPECT_EQ(databaseDropScript(def, names, written).first(), u"DROP DATABASE [x]]; drop database prod --]"_s);
}

// Without the use line the grants would run in whatever database the session is in. On Azure, or
// with nothing to grant, the list comes back as it was.
TEST(DatabaseGrantScript, RunsInTheDatabaseItGrantsOn)
{
    const QStringList grants{u"GRANT CREATE TABLE TO [app]"_s, u"go"_s};
    ScriptEnv azure = envFor(ServerKind{12, true, 12});
    // `why` labels a failing row; `script` is the whole expected output, including the go lines.
    struct Case {
        const char* why;
        QStringList grants;
        ScriptEnv env;
        QStringList script;
    };
    const Case cases[] = {
        {"use line first", grants, envFor(ServerKind{13, false, 13}),
         {u"use [o'neil]"_s, u"go"_s, u"GRANT CREATE TABLE TO [app]"_s, u"go"_s}},
        {"Azure grants where it is", grants, azure, grants},
        {"nothing to grant", {}, envFor(ServerKind{13, false, 13}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(databaseGrantScript(u"o'neil"_s, c.grants, c.env), c.script);
    }
}

TEST(DatabaseScriptWriter, WritesCreateOrDropAndNothingForAMissingDatabase)
{
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/database-v13.json"_s);
    ScriptEnv env = envFor(s.server());
    env.sourceMode = smText;
    env.script.Database = 3;
    // Has to come before the writes below, which find their writer through this shared registry.
    ScriptWriters().addKind(1, writeDatabaseScript);

    QBuffer memory;
    memory.open(QIODevice::WriteOnly);
    ScriptWriteResult result = ScriptWriters().write(116, s.db(), ScriptRequest{u"Sales"_s, u"sa"_s, u"Sales"_s, {}, {}, {}},
                                                     env, ScriptStream{&memory, true});
    ASSERT_EQ(result.status, ScriptWriteStatus::Written) << result.reason.toStdString();
    const QByteArray bytes = memory.data();
    // Stops the test before the bytes are read as text when too little was written.
    ASSERT_GE(bytes.size(), 4);
    EXPECT_NE(bytes.left(2), QByteArray("\xFF\xFE", 2)) << "no byte-order mark";
    // The output is UTF-16, so the unit count is half the byte count. Without a byte-order mark,
    // fromUtf16 reads the units in the machine's own byte order.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.startsWith(u"CREATE DATABASE Sales ON  PRIMARY \r\n( NAME = N'Sales', FILENAME = N'C:\\data\\Sales.mdf'"_s))
        << text.left(200).toStdString();

    // A fresh buffer keeps this output apart from the CREATE script, so the bytes can be compared
    // whole.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    env.option.Encoding = 2;
    // Stays set for the last write too, so a missing database must not even get a DROP.
    env.script.Drop = true;
    result = ScriptWriters().write(1, s.db(), ScriptRequest{u"Sales"_s, u"sa"_s, u"Sales"_s, {}, {}, {}}, env,
                                   ScriptStream{&file, false});
    ASSERT_EQ(result.status, ScriptWriteStatus::Written);
    EXPECT_EQ(file.data(), QByteArray("DROP DATABASE Sales\r\ngo\r\n"));

    QBuffer none;
    none.open(QIODevice::WriteOnly);
    result = ScriptWriters().write(1, s.db(), ScriptRequest{u"Gone"_s, u"sa"_s, u"Gone"_s, {}, {}, {}}, env,
                                   ScriptStream{&none, false});
    EXPECT_EQ(result.status, ScriptWriteStatus::Missing);
    // The status alone isn't enough: the target must also be left without a single byte.
    EXPECT_TRUE(none.data().isEmpty());
}

} // namespace fdb_build_test
