// User commands: the document as a run reads it, the per-object text, and runs on the
// scripted session (once, per object, with errors ignored or not, after a question), and a
// command whose name holds "&" from both menus.
#include "controls/qvcomctrls.h"
#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_abort.h"
#include "operations/usercmd.h"
#include "operations/usercmd_model.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "sqleditor/fusrcmd_model.h"
#include "operations_fakes_test.h"

#include <QMenu>
#include <QTimer>

namespace usercmd_test {

using namespace Qt::StringLiterals;

TEST(ParseUserCommandValue, RefusedDocumentsAndBooleans)
{
    // The result is tested like an optional: false means the document was refused, otherwise it
    // holds the command.
    const auto parse = [](const char* xml) { return ParseUserCommandValue(QByteArray(xml)); };
    EXPECT_FALSE(parse(R"(<X QVDOC-VERSION="2"><USERCMD SQL="a"/></X>)")) << "another root";
    EXPECT_FALSE(parse(R"(<QVDOC QVDOC-VERSION="3"><USERCMD SQL="a"/></QVDOC>)")) << "too new";
    EXPECT_FALSE(parse(R"(<QVDOC><USERCMD SQL="a"/></QVDOC>)")) << "no version counts as too new";
    EXPECT_FALSE(parse(R"(<QVDOC QVDOC-VERSION="2"><USERCMD DIALOG="yes" SQL="a"/></QVDOC>)")) << "no Boolean";
    EXPECT_FALSE(parse("not xml"));

    // An unknown element ahead of USERCMD is passed over, and Booleans may be written as digits or
    // as words in differing case.
    const auto two = parse(R"(<QVDOC QVDOC-VERSION="2"><OTHER/><USERCMD DIALOG="1" SQLWINDOW="true" ERROR="False" SQL="first"/>)"
                           R"(<USERCMD SQL="second"/></QVDOC>)");
    ASSERT_TRUE(two);
    EXPECT_TRUE(two->dialog);
    EXPECT_TRUE(two->sqlWindow);
    EXPECT_FALSE(two->ignoreError);
    EXPECT_EQ(two->sql, u"first"_s) << "the first USERCMD counts";

    // A document of the right version without a USERCMD is accepted and gives an empty command
    // with all flags off, unlike the refused ones above.
    const auto none = parse(R"(<QVDOC QVDOC-VERSION="2"></QVDOC>)");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->dialog || none->sqlWindow || none->ignoreError);
    EXPECT_TRUE(none->sql.isEmpty());
}

TEST(FillPlaceholders, OnePassLeftToRight)
{
    // Three fixed entries plus c4 to c13 make thirteen, so that &12 has an entry and is still not
    // the last one.
    QStringList thirteen{u"Sales"_s, u"dbo"_s, u"TABLE"_s};
    for (int i = 4; i <= 13; ++i)
        thirteen << u"c%1"_s.arg(i);
    const QStringList five{u"Sales"_s, u"dbo"_s, u"TABLE"_s, u"c4"_s, u"c5"_s};
    // The caption stands for &NAME and &0; the sub-items stand for &DATABASE, &OWNER and &TYPE
    // and, counted from 1, for the numbers. A number must be below the count of sub-items: with
    // five, &4 gives c4 and &5 stays. Two digits are tried before one, so &12 with five falls back
    // to &1 followed by a plain 2, giving Sales2.
    const struct {
        const char* why;
        QString sql;
        QString caption;
        QStringList subItems;
        QString text;
    } cases[] = {
        {"names in any case", u"select * from &owner.&Name in &DATABASE (&type)"_s, u"T1"_s, five,
         u"select * from dbo.T1 in Sales (TABLE)"_s},
        {"&12 with thirteen sub-items", u"x&12"_s, u"T"_s, thirteen, u"xc12"_s},
        {"&12 with five: &1 then 2", u"x&12"_s, u"T"_s, five, u"xSales2"_s},
        {"the last sub-item has no number", u"&5|&4"_s, u"T"_s, five, u"&5|c4"_s},
        {"&0 is the name", u"&0&01"_s, u"T"_s, five, u"TT1"_s},
        {"an inserted & is not read again", u"&1:&NAME"_s, u"a&1"_s, five, u"Sales:a&1"_s},
        {"a name holding &OWNER stays", u"&NAME"_s, u"x&OWNER"_s, five, u"x&OWNER"_s},
        {"an & of a literal stays", u"select 'AT&T' from &OWNER.&NAME"_s, u"T"_s, five,
         u"select 'AT&T' from dbo.T"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(fillPlaceholders(c.sql, c.caption, c.subItems), c.text);
    }
}

namespace {

// Puts three known objects, all selected, into the list of an object window on a scripted
// connection. Tests store a command with write(), run it by name, then compare sent() and
// selected() with what the run should have done.
class UserCommands : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(listFixtureWith(u"usercmd.json"_s), backEnd));
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use list
        // without checking it.
        ASSERT_NE(list, nullptr);
        // The rows loaded from the fixture are replaced, so the tests depend on these three alone.
        // Four columns hold the caption and three sub-items.
        list->lstObject()->clear();
        list->lstObject()->setColumns({{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}});
        for (const QString& name : {u"T1"_s, u"T2"_s, u"T3"_s}) {
            const int row = list->lstObject()->addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, 45});
            list->lstObject()->setSelected(row, true);
        }
    }
    void TearDown() override
    {
        // The runner is static and outlives the window. One test installs a lambda that refers to
        // its local list, which must not stay behind for the next test.
        TfrmObject::SetUserCommandRunner({});
        WindowTest::TearDown();
    }
    // Stores the command under the path derived from its name, where RunUserCommand() looks it up.
    // The two flags are positional: dialog first, then ignoreError.
    static void write(const QString& name, const QString& sql, bool dialog = false, bool ignoreError = false)
    {
        UserCommand command;
        command.name = name;
        command.sql = sql;
        command.dialog = dialog;
        command.ignoreError = ignoreError;
        WriteUserCommand(UserCommandPath(name), command);
    }
    // Keeps the calls that begin like the commands in these tests and drops the window's own
    // queries. The match is case-sensitive, and a command starting with another verb needs its
    // prefix added here.
    QStringList sent() const
    {
        QStringList out;
        for (const ScriptedCall& call : backEnd->calls())
            if (call.sql.startsWith(u"select * from dbo"_s) || call.sql.startsWith(u"exec"_s) ||
                call.sql.startsWith(u"update"_s) || call.sql.startsWith(u"print"_s))
                out << call.sql;
        return out;
    }
    QStringList selected() const
    {
        QStringList names;
        for (const int row : list->lstObject()->selectedRows())
            names << list->lstObject()->item(row).caption;
        return names;
    }

    ScriptedBackEnd* backEnd = nullptr;
    TfrmObject* list = nullptr;
};

} // namespace

TEST_F(UserCommands, OneStatementPerSelectedObjectThenOneMessage)
{
    write(u"rows"_s, u"select * from &OWNER.&NAME"_s);
    // Row 2 is T3. Unselecting it shows that the run follows the selection and not the whole list.
    list->lstObject()->setSelected(2, false);
    AnsweringBoxes boxes;
    RunUserCommand(*list, u"rows"_s);
    EXPECT_EQ(sent(), (QStringList{u"select * from dbo.T1"_s, u"select * from dbo.T2"_s}));
    EXPECT_EQ(boxes.texts, QStringList{u"コマンドを実行しました。"_s});
    EXPECT_TRUE(selected().isEmpty()) << "handled objects lose their selection";
}

TEST_F(UserCommands, IgnoredErrorsKeepTheFailedObjectsSelected)
{
    write(u"bad"_s, u"exec dbo.bad_&NAME"_s, false, true);
    list->lstObject()->setSelected(2, false);
    AnsweringBoxes boxes;
    RunUserCommand(*list, u"bad"_s);
    // Both statements go out although the first one fails, because the command was written with
    // ignoreError set.
    EXPECT_EQ(sent().size(), 2);
    EXPECT_EQ(boxes.texts, QStringList{u"コマンドを実行しました。\n\n実行できなかったオブジェクト: 2 件\n"
                                       u"T1: Could not find stored procedure 'dbo.bad_T1'.\n"
                                       u"T2: Could not find stored procedure 'dbo.bad_T2'."_s})
        << "the objects passed over are named with the server's text";
    EXPECT_EQ(selected(), (QStringList{u"T1"_s, u"T2"_s}));

    // A single run has nothing to go on with: its failure is told, never the success text.
    write(u"once"_s, u"exec dbo.bad_T1"_s, false, true);
    // T1 and T2 are still selected, but the text has no placeholder, so it is sent once. The box
    // shows the server's text, a blank line and the statement.
    AnsweringBoxes once;
    RunUserCommand(*list, u"once"_s);
    EXPECT_EQ(once.texts, QStringList{u"Could not find stored procedure 'dbo.bad_T1'.\n\nexec dbo.bad_T1"_s});
}

TEST_F(UserCommands, AFailureWithoutErrorSetEndsTheRunWithThatObjectsText)
{
    // ignoreError is left false here. The script lets T1 through and fails T2, so the run ends
    // with T3 untouched.
    write(u"upd"_s, u"update &OWNER.&NAME set x = 1"_s);
    AnsweringBoxes boxes;
    RunUserCommand(*list, u"upd"_s);
    EXPECT_EQ(sent(), (QStringList{u"update dbo.T1 set x = 1"_s, u"update dbo.T2 set x = 1"_s}))
        << "the third never runs";
    ASSERT_EQ(boxes.texts.size(), 1);
    // The box shows CR LF as a line break.
    EXPECT_EQ(boxes.texts[0], u"Invalid column name 'x'.\n\nupdate dbo.T2 set x = 1"_s);
    // T1 was handled and loses its selection. The failed T2 and the unreached T3 keep theirs, so
    // the same command can be run again on what is left.
    EXPECT_EQ(selected(), (QStringList{u"T2"_s, u"T3"_s}));
}

TEST_F(UserCommands, QuestionAnsweredNoAndRefusedDocumentsRunNothing)
{
    write(u"ask"_s, u"print 'once'"_s, true);
    {
        // The block ends this set of answers before the next one is created.
        AnsweringBoxes no({IDNO});
        RunUserCommand(*list, u"ask"_s);
        EXPECT_EQ(no.texts, QStringList{u"ask を実行しますか？"_s});
    }
    EXPECT_TRUE(sent().isEmpty());
    {
        AnsweringBoxes yes;
        RunUserCommand(*list, u"ask"_s);
        // Text 0 is the question and text 1 the result. value() gives an empty string if the
        // second box never came, so the check fails without reading out of range.
        EXPECT_EQ(yes.texts.value(1), u"コマンドを実行しました。"_s);
    }
    EXPECT_EQ(sent(), QStringList{u"print 'once'"_s}) << "no & in the text: one run";

    // Written by hand to get version 3, which ParseUserCommandValue() refuses. The name "missing"
    // used below has no file at all; both end in SilentAbort without a message box.
    QFile refused(UserCommandPath(u"old"_s));
    ASSERT_TRUE(refused.open(QIODevice::WriteOnly));
    refused.write(R"(<QVDOC QVDOC-VERSION="3"><USERCMD SQL="print 'once'"/></QVDOC>)");
    refused.close();
    AnsweringBoxes none;
    EXPECT_THROW(RunUserCommand(*list, u"old"_s), SilentAbort);
    EXPECT_THROW(RunUserCommand(*list, u"missing"_s), SilentAbort);
    EXPECT_TRUE(none.texts.isEmpty());
}

TEST_F(UserCommands, ANameWithAnAmpersandRunsFromBothMenus)
{
    write(u"A&B"_s, u"print 'once'"_s);
    QStringList ran;
    // Records the name instead of running the command, so the test sees exactly what each menu
    // passes on.
    TfrmObject::SetUserCommandRunner([&](TfrmObject&, const QString& name) { ran << name; });
    // Called after write(), so that the rebuilt menu includes the new command.
    main->SetCommandList();
    QAction* mainItem = nullptr;
    // The item is found by its data, which holds the plain name. In its text the ampersand is
    // doubled, since Qt reads a single one as a mnemonic mark.
    for (QAction* a : main->mnuCommandMenu()->actions())
        if (a->data().toString() == u"A&B"_s)
            mainItem = a;
    ASSERT_NE(mainItem, nullptr);
    EXPECT_EQ(mainItem->text(), u"A&&B"_s) << "shown as A&B";
    mainItem->trigger();
    ASSERT_FALSE(list->mnuCommand()->actions().isEmpty());
    list->mnuCommand()->actions().first()->trigger();
    // Both menus must hand over the plain name, not the doubled text they display.
    EXPECT_EQ(ran, (QStringList{u"A&B"_s, u"A&B"_s}));
}

} // namespace usercmd_test
