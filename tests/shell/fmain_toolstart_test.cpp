// Starting the external tools on the current connection: questions, arguments, enabling.
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "shell/fmain.h"
#include "shell/fmain_tools.h"
#include "shell/fobject.h"
#include "fobject_fakes_test.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QTest>

namespace fmain_toolstart_test {

using namespace Qt::StringLiterals;

TEST(ToolArguments, EveryValueIsOneArgumentAndNoPasswordIsPassed)
{
    // The logon values are given as the Windows authentication flag, user, server and database. A
    // SQL login {false, sa, srv, Sales} becomes six list entries, /U sa /S srv /D Sales. With the
    // flag true the user and the database are dropped and /E /S srv remains.
    struct Case {
        const char* why;
        bool autoLogin;
        ToolLogon logon;
        QStringList expected;
    };
    const Case cases[] = {
        {"SQL login names login, server and database", true, {false, u"sa"_s, u"srv"_s, u"Sales"_s},
         {u"/U"_s, u"sa"_s, u"/S"_s, u"srv"_s, u"/D"_s, u"Sales"_s}},
        {"Windows authentication names the server only", true, {true, u"DOM\\me"_s, u"srv"_s, u"Sales"_s},
         {u"/E"_s, u"/S"_s, u"srv"_s}},
        {"without automatic log-in nothing", false, {false, u"sa"_s, u"srv"_s, u"Sales"_s}, {}},
        {"blanks and quotes stay inside their value", true,
         {false, u"my \"login\""_s, u"host\\inst 2"_s, u"Sales 'Q1'"_s},
         {u"/U"_s, u"my \"login\""_s, u"/S"_s, u"host\\inst 2"_s, u"/D"_s, u"Sales 'Q1'"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ToolLogonArguments(c.autoLogin, c.logon), c.expected);
    }
    // The argument is the tool generation: 80 has no automatic log-in, 90 has it, and 0 stands for
    // a program whose generation is not known.
    EXPECT_FALSE(ToolOffersAutoLogin(80));
    EXPECT_TRUE(ToolOffersAutoLogin(90));
    EXPECT_TRUE(ToolOffersAutoLogin(0)) << "a program the user chose is asked like the current tools";
}

namespace {
// Starts real child processes from the main window's actions. A test connects, points an Option
// path at a script from fakeTool, calls MenuUpdate so that the action becomes enabled, arms an
// answer for the question, triggers the action and reads back what the script received through
// argumentsOf.
class ToolStart : public WindowTest {
protected:
    void TearDown() override
    {
        // SQLToolsDir is a global that one of the tests sets, and a leftover generation 80 would
        // suppress the log-in box in the tests after it.
        SQLToolsDir.clear();
        WindowTest::TearDown();
    }

    // An empty user selects Windows authentication. The password is a recognisable text so that a
    // test can search the arguments for it.
    TfrmObject* connect(const QString& user, const QString& server = u"srv"_s)
    {
        auto trace = std::make_shared<SessionTrace>();
        return TfrmObject::Create(*main, u"sales"_s, user, u"secret-pw"_s, server,
                                  std::make_unique<TracingConnection>(readFixture(u"fobject-v13.json"_s), trace));
    }

    // A tool that writes each argument it gets on a line of its own, then "end".
    QString fakeTool(const QString& name)
    {
        const QString path = home.path() + u"/"_s + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and renames it at the end, so a file called .args
        // is complete as soon as it exists. $0 is the script's own path, which keeps the outputs
        // of different tools apart. Because arguments are separated by line breaks, a value passed
        // in a test must not contain one.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                "echo end >> \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
        // Closing writes out the buffered text, so the script is whole before it can be started.
        f.close();
        // A newly created file is not executable, and without this permission the start would
        // fail.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }

    // The arguments the tool wrote, once it ran.
    static QStringList argumentsOf(const QString& tool)
    {
        // Output for three arguments is "/E\n/S\nsrv\nend\n", which splits into /E, /S, srv, end
        // and an empty string. Dropping the empty string and taking off "end" leaves the
        // arguments. A start without arguments gives just "end\n" and so an empty list, which
        // differs from a tool that did not run.
        QFile f(tool + u".args"_s);
        // The tool runs as a separate process, so its file appears some time after the trigger. On
        // a timeout the returned text makes the caller's comparison fail with a readable reason.
        if (!QTest::qWaitFor([&f] { return f.exists(); }, 10000))
            return {u"(the tool never ran)"_s};
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        lines.removeLast();   // after the last line break
        EXPECT_EQ(lines.takeLast(), u"end"_s);
        return lines;
    }

    // Answers the start question with Yes, the automatic log-in ticked or not; the question
    // and whether it offered the box are kept.
    void answerYes(bool autoLogin)
    {
        // Must be called before the action is triggered: the question is modal and holds up the
        // triggering call until this handler has clicked a button.
        whenModal<TqvMsgDialog>([this, autoLogin](TqvMsgDialog& box) {
            question = box.message();
            offered = box.checkBoxes().size() == 1;
            if (offered) {
                EXPECT_EQ(box.checkBoxes()[0]->text(), u"自動ログイン"_s);
                EXPECT_TRUE(box.checkBoxes()[0]->isChecked()) << "ticked at first";
                // Set after the check of the initial state, since it would otherwise hide a box
                // that starts unticked.
                box.checkBoxes()[0]->setChecked(autoLogin);
            }
            box.button(IDYES)->click();
        });
    }

    QString question;
    bool offered = false;
};
}

TEST_F(ToolStart, ManagementStudioLogsOnWithSeparateArgumentsAndNeverThePassword)
{
    // A backslash, a blank and quotes in the server name would break apart or vanish if the
    // arguments were joined into one command line and parsed again.
    connect(u"sa"_s, u"host\\inst \"2\""_s);
    Option.MS_EXE = fakeTool(u"ssms"_s);
    // The path was set directly in Option, so the action does not know of it until this update.
    // Triggering a disabled action does nothing, and the question would not appear.
    main->MenuUpdate();
    ASSERT_TRUE(main->Action(u"actViewMS"_s)->isEnabled());
    answerYes(true);
    main->Action(u"actViewMS"_s)->trigger();
    EXPECT_EQ(question, u"SQL Server Management Studioを起動しますか？"_s);
    EXPECT_TRUE(offered);
    const QStringList args = argumentsOf(Option.MS_EXE);
    EXPECT_EQ(args, (QStringList{u"/U"_s, u"sa"_s, u"/S"_s, u"host\\inst \"2\""_s, u"/D"_s, u"Sales"_s}));
    EXPECT_FALSE(args.join(u' ').contains(u"secret-pw"_s));
}

TEST_F(ToolStart, WindowsAuthenticationPassesTheServerOnlyAndUntickedPassesNothing)
{
    connect(QString());
    Option.SPF_EXE = fakeTool(u"profiler"_s);
    main->MenuUpdate();
    answerYes(true);
    main->Action(u"actViewMSProfiler"_s)->trigger();
    EXPECT_EQ(question, u"SQL Server Profilerを起動しますか？"_s);
    EXPECT_EQ(argumentsOf(Option.SPF_EXE), (QStringList{u"/E"_s, u"/S"_s, u"srv"_s}));

    // Without removing the first run's output, argumentsOf would find it at once and read the old
    // arguments.
    QFile::remove(Option.SPF_EXE + u".args"_s);
    answerYes(false);
    main->Action(u"actViewMSProfiler"_s)->trigger();
    EXPECT_EQ(argumentsOf(Option.SPF_EXE), QStringList());
}

TEST_F(ToolStart, OldToolsAreAskedWithoutLogOnAndNoStartsNothing)
{
    connect(u"sa"_s);
    // The folder component 80 is what marks the tools as the old generation; the path need not
    // exist.
    SQLToolsDir = u"/opt/mssql/80/Tools/"_s;
    Option.MS_EXE = fakeTool(u"em"_s);
    main->MenuUpdate();
    answerYes(true);
    main->Action(u"actViewMS"_s)->trigger();
    EXPECT_FALSE(offered) << "generation 80 asks a plain question";
    EXPECT_EQ(argumentsOf(Option.MS_EXE), QStringList());

    QFile::remove(Option.MS_EXE + u".args"_s);
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) { box.button(IDNO)->click(); });
    main->Action(u"actViewMS"_s)->trigger();
    // That nothing starts can only be observed by waiting a while; the pause gives a wrongly
    // started script time to write its file.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(Option.MS_EXE + u".args"_s));
}

TEST_F(ToolStart, TheWizardStartsWithoutArgumentsAndAFailedStartIsTold)
{
    connect(u"sa"_s);
    Option.DTS_EXE = fakeTool(u"wizard"_s);
    main->MenuUpdate();
    // The answer asks for log-in if a box is offered, and the wizard still has to receive no
    // arguments.
    answerYes(true);
    main->Action(u"actViewMSDTS"_s)->trigger();
    EXPECT_EQ(question, u"SQL Server インポートおよびエクスポート ウィザードを起動しますか？"_s);
    EXPECT_EQ(argumentsOf(Option.DTS_EXE), QStringList());

    // The file stays in place but loses its executable permission, so the failure comes from the
    // start itself and not from a missing file.
    QFile(Option.DTS_EXE).setPermissions(QFileDevice::ReadOwner);
    QString told;
    whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
        box.button(IDYES)->click();
        // Armed inside the first handler because the error box appears only after the question has
        // been answered. The captured text is a local of the test, which is still alive because
        // the call below returns after both boxes are closed.
        whenModal<TqvMsgDialog>([&told](TqvMsgDialog& error) {
            told = error.message();
            error.button(IDOK)->click();
        });
    });
    // Calls the handler directly, so the enabled state of the action plays no part in this step.
    main->actViewMSDTSExecute();
    EXPECT_EQ(told, Option.DTS_EXE + u" を起動できませんでした。"_s);
}

TEST_F(ToolStart, ToolsStayDisabledWhileTheirFileIsMissingAndProfilerOnAzure)
{
    connect(u"sa"_s);
    Option.MS_EXE = home.path() + u"/not-there"_s;
    Option.DTS_EXE = fakeTool(u"wizard"_s);
    Option.SPF_EXE = fakeTool(u"profiler"_s);
    main->MenuUpdate();
    EXPECT_FALSE(main->Action(u"actViewMS"_s)->isEnabled());
    EXPECT_TRUE(main->Action(u"actViewMSDTS"_s)->isEnabled());
    EXPECT_TRUE(main->Action(u"actViewMSProfiler"_s)->isEnabled());

    QFile::remove(Option.DTS_EXE);
    // No MenuUpdate in between: the idle update by itself has to look at the file again.
    main->UpdateIdleActions();
    EXPECT_FALSE(main->Action(u"actViewMSDTS"_s)->isEnabled()) << "the idle update notices the file is gone";

    auto trace = std::make_shared<SessionTrace>();
    // The same recorded session, with only the answer to the edition query replaced, so the
    // difference in the result comes from the edition.
    const QJsonObject azure = withValue(readFixture(u"fobject-v13.json"_s), u"select serverproperty('Edition')"_s,
                                        u"SQL Azure"_s);
    TfrmObject* cloud = TfrmObject::Create(*main, u"sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                           std::make_unique<TracingConnection>(azure, trace));
    // The idle update judges the current window, so the new connection must have become current or
    // the next check would test the first one.
    ASSERT_EQ(main->CurrentForm(), cloud);
    main->UpdateIdleActions();
    EXPECT_FALSE(main->Action(u"actViewMSProfiler"_s)->isEnabled()) << "Azure has no Profiler";
}

} // namespace fmain_toolstart_test
