// The synonym's base-name reading, its scripts against golden texts and its input checks.
#include "objects/schema/fsynonym_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

#include <functional>

namespace fsynonym_build_test {

using namespace Qt::StringLiterals;

namespace {

const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// The version fills the first and third members of ServerKind, with the Azure flag between them.
// smShow is the default, and the cases about script output pass smText.
ScriptEnv envOn(int version, bool azure = false, TSourceMode mode = smShow)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.server = ServerKind{version, azure, version};
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    env.script.Database = 0;
    env.script.Owner = 0;
    return env;
}

SynonymDef synonym(const QString& stored)
{
    SynonymDef def;
    def.database = u"Sales"_s;
    def.schema = u"dbo"_s;
    def.name = u"S1"_s;
    // The synonym's own database and schema have to be set before this call, because parts missing
    // from the stored name are taken from them: with Sales and dbo set, the stored text t gives
    // Sales, dbo and t.
    ApplySynonymBaseName(def, stored);
    return def;
}

} // namespace

TEST(SynonymBuild, BaseNamesReadAsTheServerWritesThem)
{
    struct Case {
        QString stored;
        QString server, database, owner, name;
    };
    // A part left out is filled in, but one written as empty stays empty: [app].[t] gets the
    // database Sales, while [db]..[t] keeps an empty owner. Dots inside brackets do not split the
    // name, and a doubled closing bracket or quote stands for one, so [x]]y] reads as x]y.
    const Case cases[] = {
        {u"[db].[dbo].[t]"_s, {}, u"db"_s, u"dbo"_s, u"t"_s},
        {u"t"_s, {}, u"Sales"_s, u"dbo"_s, u"t"_s},
        {u"[t]"_s, {}, u"Sales"_s, u"dbo"_s, u"t"_s},
        {u"[app].[t]"_s, {}, u"Sales"_s, u"app"_s, u"t"_s},
        {u"[srv].[db].[dbo].[My Table]"_s, u"srv"_s, u"db"_s, u"dbo"_s, u"My Table"_s},
        {u"[a.b]"_s, {}, u"Sales"_s, u"dbo"_s, u"a.b"_s},
        {u"[x]]y]"_s, {}, u"Sales"_s, u"dbo"_s, u"x]y"_s},
        {u"[db]..[t]"_s, {}, u"db"_s, QString(), u"t"_s},
        {u"\"q\"\"d\".[t]"_s, {}, u"Sales"_s, u"q\"d"_s, u"t"_s},
        // Not a multi-part name: taken whole as the name.
        {u"[a].[b].[c].[d].[e]"_s, {}, u"Sales"_s, u"dbo"_s, u"[a].[b].[c].[d].[e]"_s},
        {u"[open"_s, {}, u"Sales"_s, u"dbo"_s, u"[open"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const SynonymDef def = synonym(c.stored);
        EXPECT_EQ(def.baseServer, c.server);
        EXPECT_EQ(def.baseDatabase, c.database);
        EXPECT_EQ(def.baseOwner, c.owner);
        EXPECT_EQ(def.baseName, c.name);
    }
}

TEST(SynonymBuild, Scripts)
{
    SynonymDef other = synonym(u"[Archive].[sales].[Order Lines]"_s);
    // Changed after the base name was read. All three parts were given there, so the base object
    // stays Archive.sales and just the synonym itself moves to app.
    other.schema = u"app"_s;
    // Copied from the script-output environment with both prefix options on. The linked server
    // case uses it to show what becomes of the base name's parts when the options would leave some
    // out.
    ScriptEnv ownerByName = envOn(13, false, smText);
    ownerByName.script.Owner = 2;   // the base owner only where it differs from the synonym's schema
    ownerByName.script.Database = 1;
    struct Case {
        const char* title;
        QStringList items;
    };
    // The scripts are built while this array is filled, so an environment must have its final
    // options before this point.
    const Case cases[] = {
        {"create", synonymCreateScript(synonym(u"[db].[dbo].[t]"_s), envOn(13))},
        {"create on a linked server's object", synonymCreateScript(synonym(u"[srv].[db].[dbo].[My Table]"_s), envOn(13))},
        {"linked server under script options that drop prefixes",
         synonymCreateScript(synonym(u"[srv].[Sales].[dbo].[t]"_s), ownerByName)},
        {"script output, owner compared with the synonym's schema",
         synonymCreateScript(synonym(u"[Sales].[dbo].[t]"_s), ownerByName)},
        {"another schema and database", synonymCreateScript(other, envOn(13))},
        {"drop", synonymDropScript(other, envOn(13))},
        {"azure script output drop: no head", synonymDropScript(other, envOn(12, true, smText))},
        {"delete", {synonymDeleteStatement(other, envOn(13))}},
    };
    QStringList out;
    // All cases go into one golden text, each under its title as a comment line. Adding, renaming
    // or reordering a case therefore changes the expected file too.
    for (const Case& c : cases)
        out << u"-- "_s + QString::fromUtf8(c.title) << ScriptText(c.items);
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"synonym-scripts"_s));
}

TEST(SynonymBuild, InputChecksInOrder)
{
    // Each case spoils a complete definition through change. An empty field means that no problem
    // is expected.
    struct Case {
        const char* why;
        std::function<void(SynonymDef&)> change;
        bool definePage;
        std::optional<SynonymField> field;
    };
    // Where two parts are missing, the first in the order name, database, owner is reported: the
    // case without a database also clears the owner, yet BaseDatabase is expected. A name of one
    // space counts as missing, and the name is checked on the definition page alone.
    const Case cases[] = {
        {"complete", [](SynonymDef&) {}, true, std::nullopt},
        {"no object", [](SynonymDef& d) { d.baseName = u" "_s; d.baseOwner.clear(); }, true, SynonymField::BaseName},
        {"no object off the definition page", [](SynonymDef& d) { d.baseName.clear(); }, false, std::nullopt},
        {"no database", [](SynonymDef& d) { d.baseDatabase.clear(); d.baseOwner.clear(); }, false,
         SynonymField::BaseDatabase},
        {"no owner", [](SynonymDef& d) { d.baseOwner.clear(); }, false, SynonymField::BaseOwner},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SynonymDef def = synonym(u"[db].[dbo].[t]"_s);
        c.change(def);
        const std::optional<SynonymProblem> problem = synonymInputProblem(def, c.definePage);
        // An ASSERT, because the comparison below reads *c.field, which is valid only if both
        // optionals hold a value.
        ASSERT_EQ(problem.has_value(), c.field.has_value());
        if (problem) {
            EXPECT_EQ(problem->field, *c.field);
        }
    }
    // An empty definition lacks every part, so this also shows that the object name is asked for
    // first.
    EXPECT_EQ(synonymInputProblem(SynonymDef{}, true)->message, u"オブジェクト名を入力して下さい。"_s);
}

} // namespace fsynonym_build_test
