// The database window's catalog texts per server profile and its loads on the scripted
// session.
#include "admin/fdb_load.h"
#include "admin/fdb_load_texts.h"
#include "core/qvsub_text.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fdb_load_test {

using namespace Qt::StringLiterals;

namespace {

// The fixtures read by the scripted session and the golden files are both looked up from this one
// folder.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

QString fixture(const QString& name)
{
    return kDir + u"/fixtures/"_s + name;
}

// The first and last numbers agree for each profile here. They part only when a version is forced,
// as in {8, false, 11} further down, where the first picks the option query and the last the
// compatibility levels on offer.
ServerKind kindOf(ServerProfile profile)
{
    switch (profile) {
    case ServerProfile::V8: return {8, false, 8};
    case ServerProfile::V9: return {9, false, 9};
    case ServerProfile::V10: return {10, false, 10};
    case ServerProfile::V11: return {11, false, 11};
    case ServerProfile::V13: return {13, false, 13};
    case ServerProfile::Azure: return {12, true, 12};
    }
    // The switch has no default, so a compiler can warn about a profile added without a case.
    // Until it has one, such a profile ends here with an empty kind.
    return {};
}

// Puts a comment line with the query's id, and the database name if one is given, before the text.
// Id db.vardecimal with head Sales starts with "-- db.vardecimal Sales", which shows in the golden
// file which text changed.
QString section(const CatalogQuery& q, const QString& head = QString())
{
    return u"-- "_s + q.id + (head.isEmpty() ? QString() : u" "_s + head) + u"\r\n"_s + q.sql + u"\r\n"_s;
}

// Every text of a profile, the ones naming a database for each of three names.
QString allTexts(const ServerKind& server)
{
    // The order of these sections is part of the golden files. Moving or adding one changes the
    // expected text of every profile.
    QString out = section(dbCollationQuery(server)) + section(dbOptionQuery(server)) + section(dbFileGroupQuery()) +
                  section(dbLoginsQuery()) + section(dbCollationsQuery()) + section(dbServerCollationQuery()) +
                  section(dbFullTextInstalledQuery()) + section(dbRootDirQuery()) + section(dbLanguagesQuery()) +
                  section(dbLanguageAliasQuery()) + section(dbLanguageLcidQuery()) +
                  section(dbFileGroupNamesQuery()) + section(dbFileGroupReadOnlyQuery());
    // One plain name, one with a quote and one with a closing bracket, so that both ways of
    // quoting are pinned: doubling ' inside a literal and ] inside a bracketed name.
    for (const QString& name : {u"Sales"_s, u"o'neil"_s, u"a]b"_s}) {
        // The data-file read runs after the use line the catalog reads put in front.
        out += u"-- db.qryDataFile in "_s + name + u"\r\n"_s + Use(name, BracketRule{false, true}) + dbDataFileQuery().sql +
               u"\r\n"_s;
        out += section(dbVardecimalQuery(name), name);
        // Only an Azure kind adds this section, so the other golden files have no trace of the
        // query.
        if (server.azure)
            out += section(dbAzureCollationQuery(name), name);
    }
    return out;
}

// Counts over the whole log of the session, so calls made by loadDatabaseChoices are included as
// well as those of loadDatabase.
int callsOf(ProfileSession& s, const QString& id)
{
    int n = 0;
    for (const ScriptedCall& call : s.db().calls())
        n += call.queryId == id ? 1 : 0;
    return n;
}

// Walks the whole log and keeps the latest match, or null if the query never ran. The pointer goes
// into the session's own list, so use it before running further queries.
const ScriptedCall* lastCall(ProfileSession& s, const QString& id)
{
    const ScriptedCall* found = nullptr;
    for (const ScriptedCall& call : s.db().calls())
        if (call.queryId == id)
            found = &call;
    return found;
}

} // namespace

TEST(DatabaseLoadTexts, PinnedPerProfile)
{
    for (ServerProfile profile : kServerProfiles) {
        // Names the profile in a failure message, since the same assertion runs for each of them.
        SCOPED_TRACE(profileName(profile).toStdString());
        EXPECT_TRUE(matchesGolden(allTexts(kindOf(profile)), kDir, u"database-queries-"_s + profileName(profile)));
    }
}

// Runs the two loads in the order they need: the choices first, then the database itself, which is
// matched against those choices. One definition carries the results of both.
TEST(DatabaseLoad, ExistingDatabaseOnV13)
{
    ProfileSession s(ServerProfile::V13, fixture(u"database-v13.json"_s));
    DatabaseDef def;
    loadDatabaseChoices(s.db(), s.server(), u"sa"_s, u"Sales"_s, def);
    EXPECT_EQ(def.ownerChoices.size(), 3);
    // The login passed in becomes the selected owner before any database has been read.
    EXPECT_EQ(def.owner, u"sa"_s);
    EXPECT_EQ(def.collations, (QStringList{u"Japanese_CI_AS"_s, u"Latin1_General_CI_AS"_s}));
    EXPECT_EQ(def.collation, u"Japanese_CI_AS"_s);
    EXPECT_TRUE(def.fullTextInstalled);
    EXPECT_EQ(def.rootDir, u"C:\\Program Files\\MSSQL13.MSSQLSERVER\\MSSQL"_s);

    // loadDatabase takes the database to read from this field, so it has to be set between the two
    // calls.
    def.name = u"Sales"_s;
    ASSERT_TRUE(loadDatabase(s.db(), s.server(), def));
    ASSERT_EQ(def.files.size(), 3);
    // Each file row is a list of texts. The size is compared as text with all its decimals, so
    // rounding it during the load would fail here.
    EXPECT_EQ(def.files[0], (QStringList{u"Sales"_s, u"データ"_s, u"PRIMARY"_s, u"1.0703125"_s, u"C:\\data\\"_s,
                                         u"Sales.mdf"_s, u"1280"_s, u"1"_s, u"268435456"_s}));
    // A log file belongs to no file group in SQL Server, so this cell holds a fixed text where the
    // data file has PRIMARY.
    EXPECT_EQ(def.files[1], (QStringList{u"Sales_log"_s, u"ログ"_s, u"適用なし"_s, u"8"_s, u"C:\\data\\"_s,
                                         u"Sales_log.ldf"_s, u"10"_s, u"2"_s, u"-1"_s}));
    // The full path is split after its last separator: the folder keeps the closing slash and the
    // physical name has none. The same split has to work for backslashes and for forward slashes.
    EXPECT_EQ(def.files[2][kFilePath], u"/var/opt/mssql/data/"_s) << "a Linux server's path";
    EXPECT_EQ(def.files[2][kFilePhysical], u"Sales_2.ndf"_s);
    // The last group has 0 in all its number cells and is still listed, so a group without content
    // is not dropped.
    EXPECT_EQ(def.fileGroups, (QList<QStringList>{{u"PRIMARY"_s, u"2"_s, u"0"_s, u"1"_s},
                                                  {u"FG2"_s, u"1"_s, u"1"_s, u"0"_s},
                                                  {u"空のFG"_s, u"0"_s, u"0"_s, u"0"_s}}));
    EXPECT_EQ(def.fileGroupRowsFromServer, 3);
    EXPECT_EQ(lastCall(s, u"db.qryfilegroup"_s)->database, u"Sales"_s) << "read where the file read went";

    EXPECT_TRUE(def.fullText);
    EXPECT_EQ(def.recoveryIndex, 2);
    // The database's own level is selected, not the newest one the server offers: version 13 goes
    // up to 130, this database stands at 120.
    EXPECT_EQ(def.compatEntries.value(def.compatIndex), u"SQL Server 2014 (120)"_s);
    EXPECT_EQ(def.containmentIndex, 0);
    // The number of rows depends on the version alone. An option that does not apply, or whose
    // read failed, keeps its row with an empty value.
    ASSERT_EQ(def.options.size(), 47);
    for (const QString& label : {u"2桁表記の年の基準になる年"_s, u"ノイズワード変換"_s, u"既定のフルテキスト言語のLCID"_s,
                                 u"既定の言語"_s, u"入れ子になったトリガーが有効"_s})
        EXPECT_EQ(optionValue(def, label), QString()) << "containment none: " << label.toStdString();
    // The alias is needed only for the default language, which has no value without containment,
    // so the query is not sent at all.
    EXPECT_EQ(callsOf(s, u"db.languageAlias"_s), 0);
    EXPECT_EQ(optionValue(def, u"VarDecimalストレージ形式有効"_s), QString()) << "the procedure failed";
    // Checked by position on purpose. If the failed VarDecimal read had removed its row, this one
    // would have moved up to index 23.
    EXPECT_EQ(def.options[24].label, u"スナップショット分離を許可"_s) << "later rows keep their places";
    EXPECT_EQ(def.options[24].value, u"ON"_s);
    EXPECT_EQ(optionValue(def, u"Is Read Committed Snapshot On"_s), u"ON"_s);
    EXPECT_EQ(optionValue(def, u"NULLとの連結でNULLを使用"_s), u"OFF"_s);
    EXPECT_EQ(optionValue(def, u"Service Broker識別子"_s), u"6B0E2F1C-0000-4000-8000-000000000001"_s);
    EXPECT_EQ(optionValue(def, u"ページ確認"_s), u"CHECKSUM"_s);
    EXPECT_EQ(optionValue(def, u"ターゲットの復旧時間(秒)"_s), u"60"_s);
}

// The same server with a database that is partially contained: the rows left empty in the test
// above now hold values. Its name has a quote in it, which shows where the name must be escaped
// and where it must not.
TEST(DatabaseLoad, PartialContainmentReadsItsRowsAndQuotesTheName)
{
    ProfileSession s(ServerProfile::V13, fixture(u"database-v13.json"_s));
    DatabaseDef def;
    loadDatabaseChoices(s.db(), s.server(), u"sa"_s, u"Sales"_s, def);
    def.name = u"o'neil"_s;
    ASSERT_TRUE(loadDatabase(s.db(), s.server(), def));
    EXPECT_EQ(def.collation, u"Japanese_CI_AS"_s) << "a collation outside the list selects the first";
    EXPECT_EQ(def.containmentIndex, 1);
    EXPECT_EQ(optionValue(def, u"2桁表記の年の基準になる年"_s), u"2049"_s);
    EXPECT_EQ(optionValue(def, u"既定のフルテキスト言語のLCID"_s), u"1033"_s);
    EXPECT_EQ(optionValue(def, u"既定の言語"_s), u"Japanese"_s);
    // The language id goes along as a parameter, so the statement text stays the same whatever the
    // id is.
    const ScriptedCall* alias = lastCall(s, u"db.languageAlias"_s);
    ASSERT_TRUE(alias);
    EXPECT_EQ(alias->params, std::vector<QVariant>{u"1041"_s}) << "the id is bound, not pasted";
    EXPECT_EQ(optionValue(def, u"VarDecimalストレージ形式有効"_s), u"OFF"_s);
    // Inside the literal the quote is doubled: o'neil becomes N'o''neil'. Only the end of the
    // statement is compared, so what comes before it may change.
    EXPECT_TRUE(lastCall(s, u"db.vardecimal"_s)->sql.endsWith(u"exec sp_db_vardecimal_storage_format N'o''neil'"_s));
    // The database a call runs in is given as the plain name, without brackets or doubled quotes.
    EXPECT_EQ(lastCall(s, u"db.qryfilegroup"_s)->database, u"o'neil"_s);
}

// The first query decides whether the database exists. If it returns no row, the load gives false,
// sends nothing more and leaves the definition as it was.
TEST(DatabaseLoad, ADatabaseTheServerDoesNotReturnReadsNothingElse)
{
    ProfileSession s(ServerProfile::V13, fixture(u"database-v13.json"_s));
    DatabaseDef def;
    def.name = u"Gone"_s;
    // A marker value: had the load written to the definition before failing, it would be gone.
    def.collation = u"before"_s;
    // The count is taken as a difference, so it does not matter what the session has already run.
    const std::size_t before = s.db().calls().size();
    EXPECT_FALSE(loadDatabase(s.db(), s.server(), def));
    EXPECT_EQ(s.db().calls().size(), before + 1);
    EXPECT_EQ(def.collation, u"before"_s);
}

// A version 8 server fills separate flags of the definition, and the list of option rows stays
// empty. From version 9 on the options arrive as rows.
TEST(DatabaseLoad, Version8OptionsAndItsOwnLevel)
{
    ProfileSession s(ServerProfile::V8, fixture(u"database-v8.json"_s));
    DatabaseDef def;
    loadDatabaseChoices(s.db(), s.server(), u"sa"_s, u"Sales"_s, def);
    def.name = u"Sales"_s;
    ASSERT_TRUE(loadDatabase(s.db(), s.server(), def));
    EXPECT_EQ(def.access, 2);
    EXPECT_TRUE(def.readOnly);
    EXPECT_TRUE(def.ansiNullDefault);
    EXPECT_TRUE(def.recursiveTriggers);
    EXPECT_TRUE(def.autoUpdateStatistics);
    EXPECT_FALSE(def.pageVerify);
    EXPECT_TRUE(def.autoClose);
    EXPECT_FALSE(def.autoShrink);
    EXPECT_FALSE(def.autoCreateStatistics);
    EXPECT_TRUE(def.quotedIdentifier);
    EXPECT_TRUE(def.fullText);
    EXPECT_EQ(def.recoveryIndex, 1);
    // Level 70 is in the version 8 table, so its full entry is selected in place of the default,
    // level 80.
    EXPECT_EQ(def.compatEntries.value(def.compatIndex), u"SQL Server 7.0 (70)"_s);
    EXPECT_TRUE(def.options.isEmpty());
    EXPECT_EQ(def.files[0][kFileSize], u"1.0703125"_s);
}

// The forced version is 8 while the server reports 11. The option query follows the first number
// and the list of levels the last, so each has to be passed the right one.
TEST(DatabaseLoad, AForcedVersion8ReadsOptionsTheOldWayButOffersTheServersLevels)
{
    ProfileSession s(ServerProfile::V11, fixture(u"database-v8.json"_s));
    const ServerKind forced{8, false, 11};
    DatabaseDef def;
    loadDatabaseChoices(s.db(), forced, u"sa"_s, u"Sales"_s, def);
    // For version 11 these are the levels 90, 100 and 110, so the 70 read below has no entry among
    // them.
    EXPECT_EQ(def.compatEntries, CompatibilityEntries(11).entries);
    def.name = u"Sales"_s;
    ASSERT_TRUE(loadDatabase(s.db(), forced, def));
    EXPECT_TRUE(lastCall(s, u"db.qryOption"_s)->sql.startsWith(u"SELECT  CAST(dtb.status & 1 AS bit) AS [AutoClose]"_s));
    EXPECT_EQ(def.access, 2);
    // The missing level gets an entry of its own, made from the bare number. Selecting an existing
    // entry would change the database's level when it is saved.
    EXPECT_EQ(def.compatEntries.value(def.compatIndex), u"(70)"_s) << "a level the server no longer offers";
}

// On Azure the choices come without a list of owners, the option rows stay empty, and loading a
// database takes a single query.
TEST(DatabaseLoad, AzureReadsTheCollationOnly)
{
    ProfileSession s(ServerProfile::Azure, fixture(u"database-azure.json"_s));
    DatabaseDef def;
    loadDatabaseChoices(s.db(), s.server(), u"sa"_s, u"Sales"_s, def);
    EXPECT_EQ(def.owner, u"sa"_s);
    // The owner is set to the login all the same, although there is nothing to choose from.
    EXPECT_TRUE(def.ownerChoices.isEmpty());
    EXPECT_EQ(def.collations, QStringList{u"SQL_Latin1_General_CP1_CI_AS"_s});
    EXPECT_FALSE(def.fullText);
    // The kind says version 12, which would end at level 120. The Azure flag widens the table to
    // 130, and the last entry is the default.
    EXPECT_EQ(def.compatEntries.value(def.compatIndex), u"SQL Server 2016 (130)"_s);
    // Prepares the same definition as for a new database before it is loaded, which must not bring
    // in option rows on Azure either.
    newDatabase(s.server(), def);
    EXPECT_TRUE(def.options.isEmpty());
    def.name = u"Sales"_s;
    const std::size_t before = s.db().calls().size();
    ASSERT_TRUE(loadDatabase(s.db(), s.server(), def));
    EXPECT_EQ(s.db().calls().size(), before + 1);
    EXPECT_EQ(AzureSizeEntries().value(def.azureSizeIndex), u"1GB"_s);
    EXPECT_EQ(AzureEditionEntries().value(def.azureEditionIndex), u"Web"_s);
}

// newDatabase takes no session: it builds the rows from the server kind and the rootDir already in
// the definition, so rootDir has to be filled first.
TEST(DatabaseLoad, ANewDatabasesRows)
{
    DatabaseDef def;
    def.rootDir = u"C:\\SQL"_s;
    newDatabase(ServerKind{11, false, 11}, def);
    EXPECT_EQ(def.files, (QList<QStringList>{
                             {QString(), u"データ"_s, u"PRIMARY"_s, QString(), u"C:\\SQL\\DATA\\"_s, QString(), u"128"_s, u"1"_s, u"-1"_s},
                             {u"_log"_s, u"ログ"_s, u"適用なし"_s, QString(), u"C:\\SQL\\DATA\\"_s, QString(), u"10"_s, u"2"_s, u"-1"_s}}));
    EXPECT_EQ(def.fileGroups, (QList<QStringList>{{u"PRIMARY"_s, u"1"_s, u"-1"_s, u"1"_s}}));
    // The PRIMARY row counts as one from the server, although nothing was read.
    EXPECT_EQ(def.fileGroupRowsFromServer, 1);
    EXPECT_EQ(def.options.size(), 47);
    EXPECT_TRUE(def.autoUpdateStatistics && def.pageVerify && def.autoCreateStatistics);
    EXPECT_FALSE(def.ansiNullDefault || def.recursiveTriggers || def.autoClose || def.autoShrink || def.quotedIdentifier);
}

// A root with forward slashes gets "/data/" in lower case, where the Windows root above gets
// "\DATA\". Case matters in Linux paths, so the two cannot share one suffix.
TEST(DatabaseLoad, ANewDatabaseOnALinuxServerGoesToItsDataFolder)
{
    DatabaseDef def;
    def.rootDir = u"/var/opt/mssql"_s;
    newDatabase(ServerKind{14, false, 14}, def);
    ASSERT_EQ(def.files.size(), 2);
    EXPECT_EQ(def.files[0].value(4), u"/var/opt/mssql/data/"_s);
    EXPECT_EQ(def.files[1].value(4), u"/var/opt/mssql/data/"_s);
}

} // namespace fdb_load_test
