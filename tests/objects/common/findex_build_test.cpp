// The index scripts against golden texts per server branch, the re-creation test and the
// window's input rules.
#include "objects/common/findex_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <functional>

namespace findex_build_test {

using namespace Qt::StringLiterals;

namespace {

// Builds index definitions in memory and checks what is generated from them, without a connection.
// envOn() supplies the server branch and the source mode, index() a plain definition on one table,
// and the tests change single fields of these. The scripts of all cases are joined into one golden
// text, while the re-creation test, columnstore availability and input checks are tables of cases
// with their expected answers.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// The one number fills both version fields of ServerKind. Storage display is switched off here, so
// a case that wants the storage clause in show mode has to turn it on.
ScriptEnv envOn(int version, bool azure = false, TSourceMode mode = smShow)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = ServerKind{version, azure, version};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.option.ShowStorageSource = false;
    return env;
}

// The index and its table share the schema dbo; a case about differing owners changes tableOwner
// afterwards. A key given by name alone is ascending.
IndexDef index(const QString& name, QList<IndexKeyColumn> keys)
{
    IndexDef def;
    def.database = u"Sales"_s;
    def.schema = u"dbo"_s;
    def.tableOwner = u"dbo"_s;
    def.table = u"Orders"_s;
    def.name = name;
    def.keys = std::move(keys);
    return def;
}

// Works on a copy, so the definition passed in keeps its own setting. The box and its text are set
// together, as the input checks look at both.
IndexDef withFillFactor(IndexDef def, const QString& percent)
{
    def.fillFactorSet = true;
    def.fillFactor = percent;
    return def;
}

} // namespace

TEST(IndexBuild, ScriptsPerServerBranch)
{
    IndexDef clustered = index(u"PK_Orders"_s, {{u"id"_s}});
    clustered.clustered = true;
    clustered.unique = true;

    // Carries key columns, included columns, a fill factor and a file group at once, so the same
    // definition can show which of these parts each server and mode writes out.
    IndexDef covering = withFillFactor(index(u"IX_Customer"_s, {{u"customer"_s}, {u"ordered"_s}}), u"80"_s);
    covering.included = {u"total"_s, u"state"_s};
    covering.storage.fileGroup = u"INDEXES"_s;

    IndexDef columnStore = index(u"CS_Orders"_s, {{u"customer"_s}, {u"total"_s}});
    columnStore.columnStore = true;

    const IndexDef descending = index(u"IX_Recent"_s, {{u"ordered"_s, true}, {u"id"_s}});

    IndexDef disabled = index(u"IX_Off"_s, {{u"state"_s}});
    disabled.enabled = false;

    // Puts a closing bracket, a blank or an apostrophe into the index, schema, table and column
    // names, so a part that goes unquoted shows up in the golden text.
    IndexDef odd = index(u"ix ]1"_s, {{u"col]x"_s, true}, {u"two words"_s}});
    odd.schema = u"my]s"_s;
    odd.tableOwner = u"my]s"_s;
    odd.table = u"Order Lines"_s;
    odd.included = {u"a'b"_s};

    ScriptEnv storageShown = envOn(13);
    storageShown.option.ShowStorageSource = true;
    ScriptEnv output = envOn(13, false, smText);
    output.script.Database = 0;
    output.script.Owner = 0;
    // Copied after Database and Owner were set to 0, so this environment differs from output in
    // Owner alone.
    ScriptEnv outputOtherOwner = output;
    outputOtherOwner.script.Owner = 1;
    // The index stays in schema dbo while its table moves to sales, which shows which of the two
    // the script names.
    IndexDef otherOwner = covering;
    otherOwner.tableOwner = u"sales"_s;

    struct Case {
        const char* title;
        QStringList items;
    };
    const Case cases[] = {
        {"clustered unique, new", indexCreateScript(clustered, envOn(13))},
        {"included columns and fill factor, storage shown", indexCreateScript(covering, storageShown)},
        {"storage clause left out without ShowStorageSource", indexCreateScript(covering, envOn(13))},
        {"nonclustered columnstore", indexCreateScript(columnStore, envOn(13))},
        {"descending key", indexCreateScript(descending, envOn(13))},
        {"disabled index", indexCreateScript(disabled, envOn(13))},
        {"fill factor only change v13: drop, create, rebuild",
         indexDropScript(covering, envOn(13)) + indexCreateScript(covering, envOn(13), false)},
        {"fill factor only change v8: no rebuild",
         indexDropScript(covering, envOn(8)) + indexCreateScript(covering, envOn(8), false)},
        {"script output: Database 0 and Owner 0, storage by Filegroup", indexCreateScript(covering, output)},
        {"script output: Owner 1, table of another schema", indexCreateScript(otherOwner, outputOtherOwner)},
        {"script output drop", indexDropScript(covering, output)},
        {"azure create: no storage", indexCreateScript(covering, envOn(12, true))},
        {"azure drop", indexDropScript(clustered, envOn(12, true))},
        {"azure script output: no use head", indexDropScript(clustered, envOn(12, true, smText))},
        {"names with ] and blanks", indexDropScript(odd, envOn(13)) + indexCreateScript(odd, envOn(13), false)},
        {"names with ] and blanks v8", indexDropScript(odd, envOn(8))},
        {"delete v13", {indexDeleteStatement(odd, envOn(13))}},
        {"delete azure", {indexDeleteStatement(odd, envOn(12, true))}},
    };
    QStringList out;
    // The title goes in front of each script as an SQL comment, so a difference in the golden text
    // can be traced to its case. Reordering the cases changes that text.
    for (const Case& c : cases)
        out << u"-- "_s + QString::fromUtf8(c.title) << ScriptText(c.items);
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"index-scripts"_s));
}

TEST(IndexBuild, ScriptOutputNeverRebuilds)
{
    const IndexDef def = withFillFactor(index(u"IX"_s, {{u"a"_s}}), u"90"_s);
    for (const ServerProfile profile : kServerProfiles) {
        SCOPED_TRACE(profileName(profile).toStdString());
        const bool azure = profile == ServerProfile::Azure;
        // The version is read from the profile's name, V13 giving 13. Azure has no number in its
        // name and is set to 12.
        const int version = azure ? 12 : profileName(profile).mid(1).toInt();
        const ScriptEnv env = envOn(version, azure, smText);
        // The definition is compared with itself, so no difference between the two can be the
        // cause of the re-creation; the script mode alone is.
        EXPECT_TRUE(indexIsRecreate(def, &def, env, false)) << "script mode always re-creates";
        // With a fill factor set, a rebuild would have to follow the create statement; ending on
        // go shows that none does.
        EXPECT_EQ(indexCreateScript(def, env).last(), u"go"_s);
    }
}

TEST(IndexBuild, WhatNeedsARecreation)
{
    // The second key is descending from the start, so the key direction case has something to turn
    // round.
    const IndexDef loaded = withFillFactor(index(u"IX"_s, {{u"a"_s}, {u"b"_s, true}}), u"80"_s);
    struct Case {
        const char* why;
        std::function<void(IndexDef&)> change;
        bool recreate;
    };
    // Each case changes one thing against the loaded index. Fill factor, enabled state, included
    // columns and columnstore leave it in place; table, owner, keys, storage, clustered and unique
    // do not.
    const Case cases[] = {
        {"nothing changed", [](IndexDef&) {}, false},
        {"fill factor", [](IndexDef& d) { d.fillFactor = u"70"_s; }, false},
        {"fill factor box", [](IndexDef& d) { d.fillFactorSet = false; }, false},
        {"enabled", [](IndexDef& d) { d.enabled = false; }, false},
        {"included columns", [](IndexDef& d) { d.included = {u"c"_s}; }, false},
        {"columnstore", [](IndexDef& d) { d.columnStore = true; }, false},
        {"clustered", [](IndexDef& d) { d.clustered = true; }, true},
        {"unique", [](IndexDef& d) { d.unique = true; }, true},
        {"table owner", [](IndexDef& d) { d.tableOwner = u"x"_s; }, true},
        {"table", [](IndexDef& d) { d.table = u"Other"_s; }, true},
        {"key order", [](IndexDef& d) { d.keys.swapItemsAt(0, 1); }, true},
        {"key direction", [](IndexDef& d) { d.keys[1].descending = false; }, true},
        {"key added", [](IndexDef& d) { d.keys.append({u"c"_s}); }, true},
        {"storage", [](IndexDef& d) { d.storage.fileGroup = u"FG2"_s; }, true},
    };
    const ScriptEnv env = envOn(13);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh copy for each case, so changes do not add up and loaded remains the state to
        // compare with.
        IndexDef now = loaded;
        c.change(now);
        EXPECT_EQ(indexIsRecreate(now, &loaded, env, false), c.recreate);
        EXPECT_TRUE(indexIsRecreate(now, &loaded, env, true)) << "the source page always re-creates";
        EXPECT_TRUE(indexIsRecreate(now, nullptr, env, false)) << "a new index";
    }
}

TEST(IndexBuild, ColumnStoreAvailability)
{
    struct Case {
        ServerKind server;
        bool available;
    };
    // Version 11 is the first here to offer columnstore. Azure counts as 12 and still has none, so
    // the version number alone does not decide.
    const Case cases[] = {
        {{8, false, 8}, false}, {{10, false, 10}, false}, {{11, false, 11}, true},
        {{13, false, 13}, true}, {{12, true, 12}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server.version);
        EXPECT_EQ(indexColumnStoreAvailable(c.server), c.available);
        EXPECT_EQ(indexColumnStoreEnabled(c.server, false, false, false, false), c.available)
            << "clearing the other boxes never offers columnstore on a server without it";
    }
    const ServerKind v13{13, false, 13};
    // Ticks one of the four other boxes at a time: each of them is enough to rule out columnstore
    // on a server that has it.
    for (int ticked = 0; ticked < 4; ++ticked) {
        SCOPED_TRACE(ticked);
        EXPECT_FALSE(indexColumnStoreEnabled(v13, ticked == 0, ticked == 1, ticked == 2, ticked == 3));
    }
}

TEST(IndexBuild, InputChecksInPrecedence)
{
    struct Case {
        const char* why;
        std::function<void(IndexDef&)> change;
        bool includeTicked;
        bool definePage;
        std::optional<IndexField> field;
        QString message;
    };
    // Cases with two faults fix the order of the checks: without table and keys the table is
    // reported, and without keys but with the included box ticked the keys are. Off the definition
    // page neither table nor keys are asked for, yet a fill factor of 101 is still refused, even
    // with its box cleared.
    const Case cases[] = {
        {"complete", [](IndexDef&) {}, false, true, std::nullopt, {}},
        {"no table", [](IndexDef& d) { d.table = u"  "_s; d.keys.clear(); }, false, true, IndexField::TableName,
         u"テーブル名を入力して下さい。"_s},
        {"no keys", [](IndexDef& d) { d.keys.clear(); }, true, true, IndexField::Keys,
         u"インデックス列を指定して下さい。"_s},
        {"table and keys only on the definition page", [](IndexDef& d) { d.keys.clear(); d.table.clear(); }, false,
         false, std::nullopt, {}},
        {"included box without columns", [](IndexDef&) {}, true, true, IndexField::Included,
         u"付加列インデックス列を指定して下さい。"_s},
        {"fill factor ticked but empty", [](IndexDef& d) { d.fillFactorSet = true; }, false, true,
         IndexField::FillFactor, u"数値を入力して下さい。"_s},
        {"fill factor 101", [](IndexDef& d) { d.fillFactorSet = true; d.fillFactor = u"101"_s; }, false, true,
         IndexField::FillFactor, u"100%以内の数値を入力して下さい。"_s},
        {"fill factor 101 with the box cleared", [](IndexDef& d) { d.fillFactor = u"101"_s; }, false, false,
         IndexField::FillFactor, u"100%以内の数値を入力して下さい。"_s},
        {"fill factor 100", [](IndexDef& d) { d.fillFactorSet = true; d.fillFactor = u"100"_s; }, false, true,
         std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starts from a definition that passes, so a problem found comes from the case's own
        // change or its two flags.
        IndexDef def = index(u"IX"_s, {{u"a"_s}});
        c.change(def);
        const std::optional<IndexProblem> problem = indexInputProblem(def, c.includeTicked, c.definePage);
        // Has to be fatal: past this line a problem implies an expected field, so c.field can be
        // dereferenced.
        ASSERT_EQ(problem.has_value(), c.field.has_value());
        if (problem) {
            EXPECT_EQ(problem->field, *c.field);
            EXPECT_EQ(problem->message, c.message);
        }
    }
}

} // namespace findex_build_test
