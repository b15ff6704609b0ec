// Stored module scripts: the rewritten header, the script around it, DROP scripts,
// templates and the renames of a new object's text.
#include "objects/common/fsource_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fsource_build_test {

using namespace Qt::StringLiterals;

namespace {

// Checks text functions that need no session: they take a script environment, names and stored
// text, and return changed text or a list of script items. Header rewriting is tested on single
// strings with their exact results, whole scripts and templates against one golden file, and
// renames on lists of lines that are changed in place. The environment decides how names are
// bracketed and whether a script starts with a use line.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

ScriptEnv windowEnv(bool bracketAll = true)
{
    ScriptEnv env;
    env.sourceMode = smShow;
    // This option decides whether plain names are bracketed too: the rename cases look for [dbo].
    // when it is set and for b. when it is not.
    env.option.UseLowerName = bracketAll;
    env.server = ServerKind{13, false, 13};
    env.database = u"master"_s;
    env.schema = u"dbo"_s;
    return env;
}

} // namespace

TEST(ModuleHeader, NamesTheObjectAndKeepsWhatFollowsTheName)
{
    struct Case {
        const char* why;
        // The kind supplies the keyword that is written, so proc comes out as PROCEDURE, and it
        // decides what may end the name: ON ends it for a trigger.
        ModuleKind kind;
        QString text;
        // Holds the schema with its dot, already bracketed where brackets are wanted. Prefix and
        // name are put in as they stand, so dbo. and GetList give dbo.GetList, and [dbo]. and [p]
        // give [dbo].[p].
        QString prefix;
        QString name;
        QString expected;
    };
    // In the first case everything from create up to @a is replaced by the new header and a line
    // break, and the text from @a on is kept as it was. The point where the kept text starts is
    // the candidate: a parameter, a parenthesis, or a keyword such as AS, WITH or ON standing as a
    // word of its own. Text in front of create stays, but a comment between create and the name is
    // lost with the old header. Without a candidate or a real create the text comes back
    // untouched, so the new name is not in it.
    const Case cases[] = {
        {"parameters after the name", ModuleKind::Procedure, u"create proc dbo.GetList @a int as\r\nselect @a"_s,
         u"dbo."_s, u"GetList"_s, u"CREATE PROCEDURE dbo.GetList\r\n@a int as\r\nselect @a"_s},
        {"the letters as inside the name are no keyword", ModuleKind::Procedure,
         u"create procedure GetLastId as select 1"_s, u"dbo."_s, u"GetLastId"_s,
         u"CREATE PROCEDURE dbo.GetLastId\r\nas select 1"_s},
        {"a function keeps its parentheses", ModuleKind::Function, u"create function dbo.f() returns int"_s,
         u"dbo."_s, u"f"_s, u"CREATE FUNCTION dbo.f\r\n() returns int"_s},
        {"a trigger's header ends at ON", ModuleKind::Trigger,
         u"create trigger dbo.trgAudit on dbo.Orders after insert as"_s, u"dbo."_s, u"trgAudit"_s,
         u"CREATE TRIGGER dbo.trgAudit\r\non dbo.Orders after insert as"_s},
        {"the letters on inside a trigger's name are no keyword", ModuleKind::Trigger,
         u"create trigger trgPersonUpdate on Person for update as"_s, u"dbo."_s, u"trgPersonUpdate"_s,
         u"CREATE TRIGGER dbo.trgPersonUpdate\r\non Person for update as"_s},
        {"create or alter", ModuleKind::Procedure, u"create or alter procedure [dbo].[p] as select 1"_s, u"[dbo]."_s,
         u"[p]"_s, u"CREATE PROCEDURE [dbo].[p]\r\nas select 1"_s},
        {"a bracketed name holding ], blanks and a parenthesis", ModuleKind::Procedure,
         u"CREATE PROCEDURE [dbo].[my ]] proc (x]  @a int AS RETURN"_s, u"[dbo]."_s, u"[my ]] proc (x]"_s,
         u"CREATE PROCEDURE [dbo].[my ]] proc (x]\r\n@a int AS RETURN"_s},
        {"comments before the header hold create, AS and (", ModuleKind::Procedure,
         u"/* create proc old AS ( /* nested AS */ */\r\n-- create AS @x\r\nCREATE PROC [dbo].[p] AS\r\nSELECT 'AS ('"_s,
         u"[dbo]."_s, u"[p]"_s,
         u"/* create proc old AS ( /* nested AS */ */\r\n-- create AS @x\r\nCREATE PROCEDURE [dbo].[p]\r\nAS\r\nSELECT 'AS ('"_s},
        {"procedure options stay", ModuleKind::Procedure, u"create proc [dbo].[p] with recompile as select 1"_s,
         u"[dbo]."_s, u"[p]"_s, u"CREATE PROCEDURE [dbo].[p]\r\nwith recompile as select 1"_s},
        {"EXECUTE AS stays", ModuleKind::Procedure, u"create proc dbo.p with execute as owner as select 1"_s,
         u"[dbo]."_s, u"[p]"_s, u"CREATE PROCEDURE [dbo].[p]\r\nwith execute as owner as select 1"_s},
        {"a function's options stay", ModuleKind::Function,
         u"CREATE FUNCTION dbo.f()\nRETURNS int WITH SCHEMABINDING AS BEGIN RETURN 1 END"_s, u"[dbo]."_s, u"[f]"_s,
         u"CREATE FUNCTION [dbo].[f]\r\n()\nRETURNS int WITH SCHEMABINDING AS BEGIN RETURN 1 END"_s},
        {"line feeds alone and blanks around the dot", ModuleKind::Procedure,
         u"create procedure dbo . p\n  @a int\nas\nselect @a"_s, u"[dbo]."_s, u"[p]"_s,
         u"CREATE PROCEDURE [dbo].[p]\r\n@a int\nas\nselect @a"_s},
        {"a view's column list stays", ModuleKind::View, u"create view v (a, b) as select 1, 2"_s, u"[dbo]."_s,
         u"[v]"_s, u"CREATE VIEW [dbo].[v]\r\n(a, b) as select 1, 2"_s},
        {"a header shaped otherwise goes up to the candidate", ModuleKind::Procedure,
         u"create /* x */ proc p as select 1"_s, u"[dbo]."_s, u"[p]"_s, u"CREATE PROCEDURE [dbo].[p]\r\nas select 1"_s},
        {"no candidate: unchanged", ModuleKind::Procedure, u"create proc p"_s, u"[dbo]."_s, u"[p]"_s,
         u"create proc p"_s},
        {"create only inside a literal: unchanged", ModuleKind::Procedure, u"select 'create proc p as'"_s,
         u"[dbo]."_s, u"[p]"_s, u"select 'create proc p as'"_s},
    };
    // The prefix and name differ from those in the text in several cases, which shows that the old
    // name is dropped and not merely reformatted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(rewriteModuleHeader(c.text, c.kind, c.prefix, c.name), c.expected);
    }
}

TEST(ModuleScripts, SourceDropAndTemplatesAsGolden)
{
    const ScriptEnv env = windowEnv();
    // Blank lines and blanks stand at both ends, because the first script below is about trimming
    // them.
    const QString stored = u"\r\n  create proc dbo.p @a int as\r\nselect @a  \r\n\r\n"_s;
    QStringList out;
    // Script items are joined to one text per label. The golden file holds all of them in the
    // order of these calls, so moving a call changes the comparison.
    const auto add = [&out](const char* what, const QStringList& items) {
        out << u"-- "_s + QString::fromUtf8(what) << ScriptText(items);
    };
    add("source, trimmed", moduleSourceScript(env, ModuleKind::Procedure, u"Sales"_s, u"dbo"_s, u"p"_s, stored));
    // The two extra arguments name the copy, here schema hr and a name with a blank in it, while
    // the stored text still says dbo.p.
    add("source of a copy",
        moduleSourceScript(env, ModuleKind::Procedure, u"Sales"_s, u"dbo"_s, u"p"_s, stored, u"hr"_s, u"p 2"_s));
    // Reading a trigger can end with an empty text, so the script made from one is pinned here
    // too.
    add("empty trigger text", moduleSourceScript(env, ModuleKind::Trigger, u"Sales"_s, u"dbo"_s, u"t"_s, {}));
    // The dot belongs to the name and must not be taken for a schema separator.
    add("drop procedure", moduleDropScript(env, ModuleKind::Procedure, u"Sales"_s, u"dbo"_s, u"My.Proc"_s));
    // An apostrophe has to be doubled wherever the name stands inside a quoted literal.
    add("drop function", moduleDropScript(env, ModuleKind::Function, u"Sales"_s, u"dbo"_s, u"f'x"_s));
    // A closing bracket inside a bracketed name has to be doubled, or the name would end at it.
    add("drop trigger", moduleDropScript(env, ModuleKind::Trigger, u"Sales"_s, u"x]y"_s, u"trg"_s));
    add("drop view", moduleDropScript(env, ModuleKind::View, u"Sales"_s, u"dbo"_s, u"v"_s));
    add("procedure template", moduleTemplate(env, ModuleKind::Procedure, u"dbo"_s, u"GetList"_s));
    add("function template", moduleTemplate(env, ModuleKind::Function, u"dbo"_s, u"f"_s));
    // Only the trigger calls pass a table; the next one leaves it out to cover the default.
    add("trigger on a table", moduleTemplate(env, ModuleKind::Trigger, u"dbo"_s, u"trgAudit"_s, u"Orders"_s));
    add("trigger without a table", moduleTemplate(env, ModuleKind::Trigger, u"dbo"_s, u"trgAudit"_s));
    add("view template", moduleTemplate(env, ModuleKind::View, u"dbo"_s, u"v"_s));
    EXPECT_TRUE(matchesGolden(out.join(u"\r\n"_s) + u"\r\n"_s, kDir, u"module-scripts"_s));
}

TEST(ModuleScripts, ScriptOutputFollowsTheDatabaseOption)
{
    ScriptEnv env = windowEnv();
    env.sourceMode = smText;
    env.database = u"Sales"_s;
    // With this value the use line depends on the target: Sales is the environment's own database
    // and gets none, Other differs and gets one.
    env.script.Database = 1;
    const QStringList same = moduleDropScript(env, ModuleKind::Procedure, u"Sales"_s, u"dbo"_s, u"p"_s);
    EXPECT_FALSE(same.first().startsWith(u"use "_s)) << "no head for the connection's own database";
    const QStringList other = moduleSourceScript(env, ModuleKind::Procedure, u"Other"_s, u"dbo"_s, u"p"_s, u"x"_s);
    // The use line and its go form a single item, so code that counts or skips items must treat
    // them as one.
    EXPECT_EQ(other.first(), u"use [Other]\r\ngo"_s);
}

TEST(ModuleRenames, FollowTheTypedNames)
{
    struct Case {
        const char* why;
        bool bracketAll;
        ModuleKind kind;
        // Selects the function under test, and so whether from and to are schemas or object names.
        bool schema;   // else the name
        QString from;
        QString to;
        // The rename edits the list it is given, so expected holds all lines, the untouched ones
        // included.
        QStringList lines;
        QStringList expected;
        bool changed;
    };
    // Shared by several cases: the schema occurs on two lines and the name on one.
    const QStringList trigger = {u"CREATE TRIGGER [dbo].[t]"_s, u"ON [dbo].[Orders]"_s, u"AS"_s};
    // A schema is searched for with its dot, and its brackets if set, so the plain dbo in a
    // comment is not hit. A procedure gets one replacement and a trigger up to two. In the case
    // [DBO].[p] -- [dbo]. the line is found through its comment, but the first match in any case
    // is then replaced, which is the header. In the case b to ab the second search must go on
    // behind the first replacement: starting over, it would find b. inside ab.t, make aab.t and
    // leave ON b.Orders alone.
    const Case cases[] = {
        {"a procedure's schema, once", true, ModuleKind::Procedure, true, u"dbo"_s, u"sales"_s,
         {u"-- for dbo"_s, u"CREATE PROCEDURE [dbo].[p] /* [dbo]. */"_s, u"select * from [dbo].[t]"_s},
         {u"-- for dbo"_s, u"CREATE PROCEDURE [sales].[p] /* [dbo]. */"_s, u"select * from [dbo].[t]"_s}, true},
        {"a trigger's schema twice, so its table follows", true, ModuleKind::Trigger, true, u"dbo"_s, u"sales"_s,
         trigger, {u"CREATE TRIGGER [sales].[t]"_s, u"ON [sales].[Orders]"_s, u"AS"_s}, true},
        {"a trigger with one occurrence keeps the first replacement", true, ModuleKind::Trigger, true, u"dbo"_s,
         u"hr"_s, {u"CREATE TRIGGER [dbo].[t] ON x"_s}, {u"CREATE TRIGGER [hr].[t] ON x"_s}, true},
        {"the line is found exactly, the replacement in any case", true, ModuleKind::Procedure, true, u"dbo"_s,
         u"hr"_s, {u"CREATE PROC [DBO].[p] -- [dbo]."_s}, {u"CREATE PROC [hr].[p] -- [dbo]."_s}, true},
        {"a new schema holding the old one is not replaced again", false, ModuleKind::Trigger, true, u"b"_s,
         u"ab"_s, {u"CREATE TRIGGER b.t"_s, u"ON b.Orders"_s}, {u"CREATE TRIGGER ab.t"_s, u"ON ab.Orders"_s}, true},
        {"schema not found", true, ModuleKind::Trigger, true, u"sales"_s, u"hr"_s, trigger, trigger, false},
        {"the name, once", true, ModuleKind::Trigger, false, u"t"_s, u"trgAudit"_s, trigger,
         {u"CREATE TRIGGER [dbo].[trgAudit]"_s, u"ON [dbo].[Orders]"_s, u"AS"_s}, true},
        {"name not found", true, ModuleKind::Procedure, false, u"q"_s, u"r"_s, trigger, trigger, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const ScriptEnv env = windowEnv(c.bracketAll);
        // A copy, since the case is const and the rename writes into its argument.
        QStringList lines = c.lines;
        // The schema rename needs the kind to know whether a second replacement is due; the name
        // rename replaces once for any kind and does not ask for it.
        const bool changed = c.schema ? renameModuleSchema(lines, env, c.kind, c.from, c.to)
                                      : renameModuleName(lines, env, c.from, c.to);
        EXPECT_EQ(changed, c.changed);
        // Where nothing was found the lines must equal the input, so a false result also promises
        // that the list was not touched.
        EXPECT_EQ(lines, c.expected);
    }
}

} // namespace fsource_build_test
