// The ALTER DATABASE script over pairs of (loaded, edited) databases.
#include "admin/fdb_build.h"
#include "admin/fdb_load.h"
#include "platform/db/dbquery.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fdb_build_alter_test {

using namespace Qt::StringLiterals;

namespace {

// Matching golden files and fixtures are both found below this folder.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Answers the script builder's questions from its own fields, so the scripts depend on nothing but
// the test. Group questions are also logged in `asked` as "database.group".
class FixedLookups final : public DatabaseLookups {
public:
    // Just one alias is known; another one gets a null string, not an error.
    QString languageLcid(const QString& alias) override { return alias == u"English"_s ? u"1033"_s : QString(); }
    bool fileGroupReadOnly(const QString& database, const QString& group) override
    {
        asked << database + u'.' + group;
        return readOnly.contains(group);
    }
    // Matched by group name alone, case-sensitively; the database in the question makes no
    // difference to the answer.
    QStringList readOnly;
    QStringList asked;
};

// UseLowerName is on unless a test turns it off, and the expected names here are bracketed, as in
// [Sales]. The session starts in master, outside the database being altered.
ScriptEnv envFor(const ServerKind& server, bool useLowerName = true)
{
    ScriptEnv env;
    env.sourceMode = smShow;
    env.server = server;
    env.database = u"master"_s;
    env.option.UseLowerName = useLowerName;
    return env;
}

// Sales as a load gives it: two files in PRIMARY, one in FG2, a log; PRIMARY and FG2.
DatabaseDef loadedSales(int version = 13)
{
    DatabaseDef def;
    def.name = u"Sales"_s;
    def.owner = u"sa"_s;
    def.collations = {u"Japanese_CI_AS"_s, u"Latin1_General_CI_AS"_s};
    def.collation = u"Japanese_CI_AS"_s;
    // Cells are positional: name, type, filegroup, size, folder, physical name, growth, growth
    // kind, maximum. The tests edit them through the kFile indexes, so the order must match those.
    def.files = {
        {u"Sales"_s, u"データ"_s, u"PRIMARY"_s, u"10"_s, u"C:\\data\\"_s, u"Sales.mdf"_s, u"128"_s, u"1"_s, u"-1"_s},
        {u"Hist"_s, u"データ"_s, u"FG2"_s, u"5"_s, u"C:\\data\\"_s, u"Hist.ndf"_s, u"128"_s, u"1"_s, u"-1"_s},
        {u"Sales_log"_s, u"ログ"_s, u"適用なし"_s, u"8"_s, u"C:\\data\\"_s, u"Sales_log.ldf"_s, u"10"_s, u"2"_s, u"-1"_s}};
    def.fileGroups = {{u"PRIMARY"_s, u"1"_s, u"0"_s, u"1"_s}, {u"FG2"_s, u"1"_s, u"0"_s, u"0"_s}};
    // Equals the two group rows above. Tests that add or remove a group leave this count alone, so
    // it still tells how many rows the load gave.
    def.fileGroupRowsFromServer = 2;
    const CompatChoice compat = CompatibilityEntries(version);
    def.compatEntries = compat.entries;
    def.compatIndex = compat.index;
    def.options = newOptionRows(version);
    return def;
}

// Takes the lookups by reference so that questions from successive renders pile up in one object.
// An empty script still leaves its title and a blank line in the golden text.
QString render(const QString& title, const DatabaseDef& loaded, const DatabaseDef& edited, const ScriptEnv& env,
               FixedLookups& lookups)
{
    const DatabaseCreateScript script = databaseAlterScript(loaded, edited, DatabaseNames{false, u"sa"_s}, env, lookups);
    return u"-- "_s + title + u"\r\n"_s + script.lines.join(u"\r\n"_s) + u"\r\n"_s;
}

// A label that matches no row changes nothing and raises no error, so it has to be spelled exactly
// as in newOptionRows.
void setOption(DatabaseDef& def, const QString& label, const QString& value)
{
    for (DatabaseOptionRow& row : def.options)
        if (row.label == label)
            row.value = value;
}

} // namespace

TEST(DatabaseAlterScript, ChangesOnV13)
{
    FixedLookups lookups;
    const DatabaseDef loaded = loadedSales();
    const ScriptEnv env = envFor(ServerKind{13, false, 13});
    EXPECT_TRUE(databaseAlterScript(loaded, loaded, {}, env, lookups).lines.isEmpty()) << "no change, no script";

    QString out;
    DatabaseDef e = loaded;
    e.collation = u"Latin1_General_CI_AS"_s;
    out += render(u"collation only"_s, loaded, e, env, lookups);

    // Checked inline against a version 11 server, and so kept out of the golden text.
    e = loaded;
    e.containmentIndex = 1;
    const QStringList containment = databaseAlterScript(loaded, e, {}, envFor(ServerKind{11, false, 11}), lookups).lines;
    EXPECT_EQ(containment, (QStringList{u"ALTER DATABASE [Sales] SET CONTAINMENT = PARTIAL"_s, u"go"_s}));

    e = loaded;
    e.fullText = true;
    e.compatIndex = 1;
    out += render(u"compatibility and full-text"_s, loaded, e, env, lookups);

    // Row 1, Hist, still names FG2 after that group is gone, while PRIMARY's file goes from 10 to
    // 20.
    e = loaded;
    e.fileGroups.removeAt(1);
    e.files[0][kFileSize] = u"20"_s;
    out += render(u"FG2 removed with its file still listed, then a size change"_s, loaded, e, env, lookups);

    e = loaded;
    e.files[0][kFileName] = u"Sales_data"_s;
    out += render(u"rename only"_s, loaded, e, env, lookups);

    // The growth number stays 128 and only its kind goes from 1 to 2, so a comparison of the
    // numbers alone would find no change.
    e = loaded;
    e.files[0][kFileGrowthKind] = u"2"_s;
    out += render(u"growth 128 pages to 128 percent"_s, loaded, e, env, lookups);

    e = loaded;
    e.files[1][kFileSize] = u"7.5"_s;
    e.files[1][kFileMaxSize] = u"268435456"_s;
    out += render(u"size and maximum"_s, loaded, e, env, lookups);

    // Both new rows leave the physical name null. One folder lacks its closing backslash and the
    // other has it.
    e = loaded;
    e.files << QStringList{u"More"_s, u"データ"_s, u"PRIMARY"_s, u"3"_s, u"D:\\x"_s, QString(), u"128"_s, u"1"_s, u"-1"_s}
            << QStringList{u"Log2"_s, u"ログ"_s, u"適用なし"_s, u"2"_s, u"L:\\"_s, QString(), u"10"_s, u"2"_s, u"-1"_s};
    out += render(u"a data file in PRIMARY and a log file added"_s, loaded, e, env, lookups);
    out += render(u"the same without UseLowerName"_s, loaded, e, envFor(ServerKind{13, false, 13}, false), lookups);

    e = loaded;
    setOption(e, u"暗号化有効"_s, u"ON"_s);
    // The copy must be taken between the two calls: it keeps ON as the loaded state, while `e`
    // goes on to OFF and an empty page check.
    DatabaseDef on = e;
    setOption(e, u"暗号化有効"_s, u"OFF"_s);
    setOption(e, u"ページ確認"_s, QString());
    out += render(u"encryption ON to OFF, an emptied cell"_s, on, e, env, lookups);

    e = loaded;
    e.fileGroups[1][kGroupReadOnly] = u"1"_s;
    e.fileGroups[1][kGroupDefault] = u"1"_s;
    e.fileGroups[0][kGroupDefault] = QString();
    e.fileGroups << QStringList{u"New FG"_s, QString(), QString(), QString()};
    out += render(u"FG2 read-only and default, a filegroup added"_s, loaded, e, env, lookups);
    // The lookups object serves each render above and is never cleared, so one entry proves that
    // the earlier cases asked nothing. The check has to stay ahead of the next render, which could
    // add to the list.
    EXPECT_EQ(lookups.asked, QStringList{u"Sales.FG2"_s}) << "the question names the database";
    // The edit still asks for read-only, but now the server says FG2 already is. The default goes
    // back to PRIMARY, and the added group stays in the edit.
    lookups.readOnly = QStringList{u"FG2"_s};
    e.fileGroups[1][kGroupDefault] = u"0"_s;
    e.fileGroups[0][kGroupDefault] = u"1"_s;
    out += render(u"FG2 already read-only on the server"_s, loaded, e, env, lookups);

    DatabaseDef azure = loaded;
    azure.azureSizeIndex = 0;
    DatabaseDef bigger = azure;
    bigger.azureSizeIndex = 3;
    bigger.azureEditionIndex = 1;
    out += render(u"Azure size changed"_s, azure, bigger, envFor(ServerKind{12, true, 12}), lookups);
    // The cases form one text, so their order and titles are part of the golden file.
    EXPECT_TRUE(matchesGolden(out, kDir, u"database-alter-v13"_s));
}

TEST(DatabaseAlterScript, Version8)
{
    FixedLookups lookups;
    const ScriptEnv env = envFor(ServerKind{8, false, 8});
    DatabaseDef loaded = loadedSales(8);
    loaded.access = 1;
    DatabaseDef e = loaded;
    e.access = 2;
    QString out = render(u"only the access radio"_s, loaded, e, env, lookups);
    e = loaded;
    // Drops Hist but keeps its FG2 group row.
    e.files.removeAt(1);
    e.readOnly = true;
    out += render(u"a file removed and read-only"_s, loaded, e, env, lookups);
    e = loaded;
    e.autoShrink = true;
    e.pageVerify = false;
    e.access = 0;
    out += render(u"auto shrink, torn pages off, access unrestricted"_s, loaded, e, env, lookups);
    EXPECT_TRUE(matchesGolden(out, kDir, u"database-alter-v8"_s));
}

// The collation edit alone would give a script; the bad size in another row must throw instead, so
// that the caller gets no partial script.
TEST(DatabaseAlterScript, ANonNumberInAChangedRowStopsEverything)
{
    FixedLookups lookups;
    DatabaseDef loaded = loadedSales();
    DatabaseDef e = loaded;
    e.collation = u"Latin1_General_CI_AS"_s;
    e.files[1][kFileSize] = u"abc"_s;
    try {
        (void)databaseAlterScript(loaded, e, {}, envFor(ServerKind{13, false, 13}), lookups);
        ADD_FAILURE() << "a size that is no number must stop the script";
    } catch (const DatabaseScriptError& err) {
        const QString text = QString::fromUtf8(err.what());
        // Rows are counted from one in the message: files[1] is reported as row 2, along with the
        // file's name and the column caption.
        EXPECT_TRUE(text.contains(u"2 行目"_s) && text.contains(u"Hist"_s) && text.contains(u"初期サイズ(MB)"_s))
            << err.what();
    }
}

// Starts the session in master on purpose, so the lookup passes only if it switches to Sales by
// itself.
TEST(DatabaseAlterScript, TheReadOnlyQuestionRunsInTheDatabase)
{
    ProfileSession s(ServerProfile::V13, kDir + u"/fixtures/database-v13.json"_s);
    {
        // Another window's use line left the session elsewhere.
        Query q(&s.db());
        q.setSQL(u"use master"_s);
        q.execSQL();
    }
    ConnectionDatabaseLookups lookups(s.db());
    EXPECT_TRUE(lookups.fileGroupReadOnly(u"Sales"_s, u"FG2"_s));
    // The last recorded call is the lookup's own, so no other query may run between the two lines.
    // The group travels as a parameter, not in the SQL text.
    const ScriptedCall& call = s.db().calls().back();
    EXPECT_EQ(call.database, u"Sales"_s);
    EXPECT_EQ(call.params, std::vector<QVariant>{u"FG2"_s});
}

} // namespace fdb_build_alter_test
