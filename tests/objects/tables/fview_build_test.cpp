// The view window's scripts: the full script and a copy's header, the comment changes of
// the definition page, the DROP and the script a compile from the source page runs.
#include "objects/tables/fview_build.h"
#include "support/objecttest.h"
#include "support/qvtest.h"

namespace fview_build_test {

using namespace Qt::StringLiterals;

namespace {

// Builds the environment the tests share. The server triple holds the version in force first and
// the version the server reports last, so a test can make the two disagree. The database is Sales,
// the same as in view(), so a test that needs a view outside the connection's database has to
// change one of them.
ScriptEnv windowEnv(ServerKind server = {13, false, 13}, TSourceMode mode = smShow)
{
    ScriptEnv env;
    env.sourceMode = mode;
    env.option.UseLowerName = true;
    env.server = server;
    env.database = u"Sales"_s;
    env.schema = u"dbo"_s;
    return env;
}

// The pair of comment and saved text decides what a change script does: equal texts write nothing,
// text over a null saved one adds, text over a different one updates, and an empty text over a
// saved one drops.
ViewColumn column(const QString& name, const QString& comment, const QString& saved)
{
    ViewColumn c;
    c.name = name;
    c.type = u"int"_s;
    c.comment = comment;
    c.savedComment = saved;
    return c;
}

// With the defaults the view has no columns and no comment, so its scripts carry no extended
// property statements and a test can check the remaining items alone.
ViewDef view(const QList<ViewColumn>& columns = {}, const QString& comment = {}, const QString& saved = {})
{
    ViewDef v;
    v.database = u"Sales"_s;
    v.schema = u"dbo"_s;
    v.name = u"v"_s;
    v.comment = comment;
    v.savedComment = saved;
    v.columns = columns;
    return v;
}

// This is the drop at the view level. The column case below appends its own level to it, so both
// expectations share the same leading arguments.
const QString kDrop = u"EXEC sp_dropextendedproperty N'MS_Description', N'schema', N'dbo', N'view', N'v'"_s;
const QString kColumnArgs = u", N'column', N"_s;

} // namespace

// Each case compares the whole list, so an extra statement or a missing go fails as well as a
// wrong text.
TEST(ViewScript, CommentChangesAgainstTheTextsLastRead)
{
    struct Case {
        const char* why;
        ViewDef view;
        QStringList expected;
    };
    // Blanks are treated differently at the two levels: a column comment of three blanks over
    // "old" writes nothing, while a view comment of two blanks over "old" is dropped. Quotes are
    // doubled in texts and in names, so b'2 becomes N'b''2' and it's becomes N'it''s'.
    const Case cases[] = {
        {"nothing changed", view({column(u"a"_s, u"x"_s, u"x"_s)}, u"c"_s, u"c"_s), {}},
        {"a cleared column comment drops it at the column level",
         view({column(u"a"_s, QString(), u"old"_s), column(u"b"_s, u"same"_s, u"same"_s)}),
         {kDrop + u", N'column', N'a'"_s, u"go"_s}},
        {"blanks after a non-empty column comment write nothing", view({column(u"a"_s, u"   "_s, u"old"_s)}), {}},
        {"a new and a changed column comment",
         view({column(u"a"_s, u"new"_s, QString()), column(u"it's"_s, u"b'2"_s, u"b1"_s)}),
         {u"EXEC sp_addextendedproperty N'MS_Description', N'new' , N'schema', N'dbo', N'view', N'v', N'column', N'a'"_s,
          u"go"_s,
          u"EXEC sp_updateextendedproperty N'MS_Description', N'b''2' , N'schema', N'dbo', N'view', N'v', N'column', N'it''s'"_s,
          u"go"_s}},
        {"a row without a name writes nothing", view({column(QString(), u"x"_s, QString())}), {}},
        {"the view's comment blanked is dropped", view({}, u"  "_s, u"old"_s), {kDrop, u"go"_s}},
        {"the view's comment added",
         view({}, u"new"_s, QString()),
         {u"EXEC sp_addextendedproperty N'MS_Description', N'new' , N'schema', N'dbo', N'view', N'v'"_s, u"go"_s}},
        {"the view's comment changed",
         view({}, u"new"_s, u"old"_s),
         {u"EXEC sp_updateextendedproperty N'MS_Description', N'new' , N'schema', N'dbo', N'view', N'v'"_s, u"go"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(viewCommentScript(windowEnv(), c.view), c.expected);
    }
}

TEST(ViewScript, TheLevelWordFollowsTheVersionTheServerReports)
{
    // One cleared column comment gives exactly one drop statement, so the first item shows the
    // level word. If the script came back empty, value(0) would yield an empty string and the
    // check would fail without reading out of range.
    const ViewDef v = view({column(u"a"_s, QString(), u"old"_s)});
    // Forced to 9 on a server that reports 8, and forced to 8 on one that reports 13.
    EXPECT_EQ(viewCommentScript(windowEnv({9, false, 8}), v).value(0),
              u"EXEC sp_dropextendedproperty N'MS_Description', N'user', N'dbo', N'view', N'v', N'column', N'a'"_s);
    EXPECT_TRUE(viewCommentScript(windowEnv({8, false, 13}), v).value(0).contains(u"N'schema'"_s));
}

TEST(ViewScript, FullScriptWritesTheTextAndEveryComment)
{
    // The comments equal their saved texts, which would write nothing in a change script. The full
    // script still adds them, because it has to recreate the view from nothing. Column b has only
    // a blank and gets no statement.
    const ViewDef v = view({column(u"a"_s, u"ca"_s, u"ca"_s), column(u"b"_s, u" "_s, QString())}, u"vc"_s, u"vc"_s);
    const QStringList items = viewFullScript(windowEnv(), v, u"create view dbo.v\r\nas\nselect 1 a, 2 b\r\n"_s);
    // The use head is a single item with a line break inside it, while the view's text is split
    // into one item per line. The final line break of the text adds no empty item before go.
    EXPECT_EQ(items, (QStringList{
                         u"use [Sales]\r\ngo"_s, u"create view dbo.v"_s, u"as"_s, u"select 1 a, 2 b"_s, u"go"_s,
                         u"EXEC sp_addextendedproperty N'MS_Description', N'vc' , N'schema', N'dbo', N'view', N'v'"_s,
                         u"go"_s,
                         u"EXEC sp_addextendedproperty N'MS_Description', N'ca' , N'schema', N'dbo', N'view', N'v', N'column', N'a'"_s,
                         u"go"_s}));
}

TEST(ViewScript, UseHeadInScriptOutputFollowsTheDatabaseOption)
{
    // Text output with this option set leaves out the use head while the view's database equals
    // the connection's. With smShow, the other tests get the head even for Sales.
    ScriptEnv env = windowEnv({13, false, 13}, smText);
    env.script.Database = 1;
    EXPECT_EQ(viewFullScript(env, view(), u"create view v as select 1"_s).value(0), u"create view v as select 1"_s)
        << "the view is in the connection's database";
    // Only the view moves to Archive and the connection stays on Sales, so the difference between
    // the two brings the head back.
    ViewDef other = view();
    other.database = u"Archive"_s;
    EXPECT_EQ(viewFullScript(env, other, u"create view v as select 1"_s).value(0), u"use [Archive]\r\ngo"_s);
}

TEST(ViewScript, ACopyRenamesOnlyTheHeader)
{
    struct Case {
        const char* why;
        QString text;
        QStringList lines;
    };
    // The new header takes a line of its own and whatever followed the old name starts the next
    // one, so "(a)" after [v] becomes a separate line. The name in the leading comment is left as
    // it was.
    const Case cases[] = {
        {"a one-line view keeps its body", u"create view dbo.v as select a from t where b = 'x'"_s,
         {u"CREATE VIEW [arc].[v copy]"_s, u"as select a from t where b = 'x'"_s}},
        {"a comment before the header keeps the original name out",
         u"-- dbo.v: orders\r\nCREATE VIEW [dbo].[v] (a)\r\nAS SELECT 1"_s,
         {u"-- dbo.v: orders"_s, u"CREATE VIEW [arc].[v copy]"_s, u"(a)"_s, u"AS SELECT 1"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const QStringList items = viewFullScript(windowEnv(), view(), c.text, ViewCopy{u"arc"_s, u"v copy"_s});
        // Item 0 is the use head, so the text starts at index 1. In the first case two lines fill
        // indexes 1 and 2, and go is expected at index 3.
        EXPECT_EQ(items.mid(1, c.lines.size()), c.lines);
        EXPECT_EQ(items.value(c.lines.size() + 1), u"go"_s);
    }
    // The comments have to follow the copy: the statement must name arc and w, otherwise running
    // the script would put the property on the original view.
    const ViewDef commented = view({column(u"a"_s, u"ca"_s, u"ca"_s)});
    EXPECT_TRUE(viewFullScript(windowEnv(), commented, u"create view v as select 1 a"_s, {u"arc"_s, u"w"_s})
                    .contains(u"EXEC sp_addextendedproperty N'MS_Description', N'ca' , N'schema', N'arc', N'view', N'w', N'column', N'a'"_s));
}

TEST(ViewScript, ACopyOfAnUnreadableTextIsRefused)
{
    // The result is the message to show, and an empty one means the copy may go ahead. A null text
    // stands for a definition that could not be read, which leaves no header to rename.
    EXPECT_EQ(viewCopyRefusal({u"arc"_s, u"w"_s}, QString()), u"定義を読み込めないビューは複写できません。"_s);
    EXPECT_TRUE(viewCopyRefusal({u"arc"_s, u"w"_s}, u"create view v as select 1"_s).isEmpty());
    EXPECT_TRUE(viewCopyRefusal({}, QString()).isEmpty()) << "the view itself has nothing to rename";
}

TEST(ViewScript, SourceCompileOfAViewWithoutTriggersOrPermissions)
{
    const ScriptEnv env = windowEnv();
    // The drop script comes first and already ends with go, so CREATE VIEW opens its own batch, as
    // SQL Server requires. With no trigger text and no grants following, nothing is added after
    // the last source line, not even a go.
    const DefinitionScript s = viewSourceCompileScript(viewDropScript(env, u"Sales"_s, u"dbo"_s, u"v"_s),
                                                       u"CREATE VIEW dbo.v AS\r\nSELECT 2"_s, QString(), {});
    EXPECT_TRUE(s.allOrNothing);
    EXPECT_EQ(s.items, (QStringList{u"use [Sales]\r\ngo"_s,
                                    u"IF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[v]'))"_s,
                                    u"DROP VIEW [dbo].[v]"_s, u"go"_s, u"CREATE VIEW dbo.v AS"_s, u"SELECT 2"_s}));
    // A closing bracket inside a name is doubled, so a]b is written as [a]]b] and the name does
    // not end early.
    EXPECT_EQ(viewDeleteStatement(env, u"dbo"_s, u"a]b"_s), u"DROP VIEW [dbo].[a]]b]"_s);
}

TEST(ViewScript, SourceCompileRestoresTriggersAndPermissionsInTheirOwnBatches)
{
    // The triggers arrive as one text with line breaks and are expected back line by line, while
    // the grants are already a list and are appended unchanged. Each part brings its own use head
    // and closing go.
    const QString trigger = u"use [Sales]\r\ngo\r\nCREATE TRIGGER [dbo].[t] ON [dbo].[v] INSTEAD OF INSERT AS\r\nSELECT 1\r\ngo\r\n"_s;
    const QStringList grants{u"use [Sales]"_s, u"go"_s, u"GRANT SELECT ON [dbo].[v] TO [clerk]"_s, u"go"_s};
    // The second text closes its own batch and has blank lines after it, which covers the case
    // where another go must not be added.
    for (const QString& text : {u"CREATE VIEW dbo.v AS SELECT 2"_s, u"CREATE VIEW dbo.v AS SELECT 2\r\nGO\r\n\r\n"_s}) {
        SCOPED_TRACE(text.toStdString());
        const DefinitionScript s = viewSourceCompileScript({u"DROP VIEW [dbo].[v]"_s, u"go"_s}, text, trigger, grants);
        QStringList expected{u"DROP VIEW [dbo].[v]"_s, u"go"_s};
        expected << viewTextLines(text);
        // CREATE TRIGGER must also be first in its batch, so a source without a closing GO needs
        // one before the triggers. The search is case-sensitive, and only the second text contains
        // the capital form.
        if (!text.contains(u"GO"_s))
            expected << u"go"_s;
        expected << u"use [Sales]"_s << u"go"_s << u"CREATE TRIGGER [dbo].[t] ON [dbo].[v] INSTEAD OF INSERT AS"_s
                 << u"SELECT 1"_s << u"go"_s << grants;
        EXPECT_EQ(s.items, expected);
        EXPECT_TRUE(s.allOrNothing);
    }
}

TEST(ViewScript, NewViewTemplate)
{
    // The template is just two lines, without a use head or go although the environment is smShow.
    // The name is bracketed, so the blank in "v 1" is valid.
    EXPECT_EQ(viewTemplate(windowEnv(), u"dbo"_s, u"v 1"_s),
              (QStringList{u"CREATE VIEW [dbo].[v 1] AS"_s, u"SELECT"_s}));
}

} // namespace fview_build_test
