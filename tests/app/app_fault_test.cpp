// Fault injection over the program's commands: after logon the server answers every statement
// with an error, or drops the session, and every command is run in turn: every registered
// object opener (existing and new objects), every main-window command with an opener, the
// new-object buttons, every enabled object-menu command on a selected object of each kind, and
// the list and tree refills. After each the program still runs, the failure was told in
// exactly one message (by the road, not by the last net), and no half-built window stays. The
// message says first what failed, then carries the server's text; it blames missing
// privileges only when the server refused for want of them; and no box or dialog shows
// without a title. Each command is listed by name on standard output.
#include "app/programwalk_test.h"
#include "core/widgets/qvsub_error.h"
#include "support/msgboxrecorder.h"

#include <iostream>

using namespace Qt::StringLiterals;

namespace app_fault_test {

// Reads whose failure is silent on purpose: the server's version only decorates the server
// node of a tree, which shows "()" when the server will not tell.
const QStringList kSilentByDesign{u"SELECT SERVERPROPERTY(N'productversion')"_s};

// One row per kind the object list shows, with the sub-items its commands read: database,
// schema, type name, and the table of an index (sub-items 3 and 5) or of a constraint (4).
QList<TqvListItem> rowsOfEveryKind()
{
    QList<TqvListItem> rows;
    for (const int code : {45, 46, 47, 51, 52, 57, 58, 60, 66}) {
        const QString table = code == 46 || code == 66 ? u"Orders"_s : QString();
        rows.append(TqvListItem{u"obj%1"_s.arg(code),
                                {u"Sales"_s, u"dbo"_s, ObjectTypeName(code), table, table, table},
                                code});
    }
    return rows;
}

// What the session answers every statement with during one pass of the walk.
struct FaultPass {
    QString name;
    ScriptedBackEnd::Fault fault;
    DbError::Info error;   // unused for a dropped session: the back end answers as the driver does
};

class FaultWalk : public ProgramWalk {
protected:
    void SetUp() override
    {
        ProgramWalk::SetUp();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(logonFixtureWith({}), script));
        ASSERT_NE(owner, nullptr);
        fillObjectList(rowsOfEveryKind());
    }

    void TearDown() override
    {
        // The session answers again, so the window's closing commit goes through.
        if (script)
            script->setFault(ScriptedBackEnd::Fault::None);
        ProgramWalk::TearDown();
    }

    struct Outcome {
        int statements = 0;   // answered with the fault, the silent-by-design reads left out
        QStringList messages;
        int windowsLeft = 0;  // new windows still open afterwards
    };

    // The failure's text as the user must read it in the message, and whether the server
    // refused for want of privileges.
    QString failureText() const
    {
        return m_pass.fault == ScriptedBackEnd::Fault::Dropped ? u"Communication link failure"_s : m_pass.error.message;
    }
    bool permissionFault() const
    {
        return m_pass.fault == ScriptedBackEnd::Fault::ServerError && isPermissionError(m_pass.error.native);
    }

    // A failure message names what failed on a line of its own before the failure's text;
    // missing privileges are its headline only when the server refused for want of them.
    void checkMessage(const QString& message) const
    {
        const qsizetype at = message.indexOf(failureText());
        EXPECT_GE(at, 0) << "the message carries the failure's text: " << message.toStdString();
        if (at >= 0)
            EXPECT_FALSE(message.left(at).trimmed().isEmpty())
                << "the message says what failed first: " << message.toStdString();
        // A window's caption names the connection ("バックアップ - sa @ srv.Sales"); what failed
        // never does.
        EXPECT_FALSE(message.section(u'\n', 0, 0).contains(u" @ srv"_s))
            << "the headline is what failed, not a window's caption: " << message.toStdString();
        if (!permissionFault())
            EXPECT_FALSE(message.contains(NoRightsText())) << "no privileges missing: " << message.toStdString();
    }

    // Runs one command the way the user starts it and checks what every command must hold.
    void run(const QString& name, const Command& command) override
    {
        const QString& pass = m_pass.name;
        SCOPED_TRACE(name.toStdString());
        MsgBoxRecorder boxes(true);
        caughtByNet.clear();
        const QSet<QMdiSubWindow*> before = windows();
        const size_t callsBefore = script->calls().size();
        command();
        settle();
        Outcome& out = m_last;
        out = {};
        QStringList sent;
        for (size_t i = callsBefore; i < script->calls().size(); ++i) {
            const QString sql = script->calls()[i].sql.simplified();
            sent << sql.left(120);
            if (!kSilentByDesign.contains(sql))
                ++out.statements;
        }
        // A question the command asks before it sends anything (delete this object?) is
        // answered by closing it: it is no message about a failure.
        for (const MsgBoxRecorder::Box& box : boxes.boxes())
            if (box.icon != QMessageBox::Question)
                out.messages << box.text;
        out.windowsLeft = int((windows() - before).size());
        std::cout << "[" << pass.toStdString() << "] " << name.toStdString() << ": " << sent.size()
                  << " failed statement(s), " << out.messages.size() << " message(s)"
                  << (boxes.dialogs().isEmpty() ? std::string() : ", closed " + boxes.dialogs().join(u", "_s).toStdString())
                  << std::endl;

        EXPECT_TRUE(caughtByNet.isEmpty()) << "the command let its failure through to the last net: "
                                           << caughtByNet.join(u" / "_s).toStdString();
        if (out.statements > 0)
            EXPECT_EQ(out.messages.size(), 1) << "one message per failure: " << out.messages.join(u" / "_s).toStdString()
                                              << "\nsent: " << sent.join(u"\n      "_s).toStdString();
        else
            EXPECT_TRUE(out.messages.isEmpty()) << out.messages.join(u" / "_s).toStdString();
        for (const QString& message : std::as_const(out.messages))
            checkMessage(message);
        EXPECT_TRUE(boxes.untitled().isEmpty()) << "shown without a title: " << boxes.untitled().join(u", "_s).toStdString();
        EXPECT_TRUE(main->isVisible() && owner->isVisible()) << "the program still runs";
        main->MenuUpdate();
        closeWindowsOtherThan(before);
    }

    void walk(const FaultPass& pass)
    {
        m_pass = pass;
        script->setFault(pass.fault, pass.error);
        walkObjectOpeners([](int code) { return OpenTarget{u"dbo"_s, u"obj%1"_s.arg(code)}; }, u"Sales"_s,
                          [this](int code, const QString& name, QWidget* opened) {
                              checkOpenerFailure(code, name, opened);
                          });
        walkMainCommands();
        walkObjectMenu();
        run(u"object list: refill"_s, [this] { owner->RefillList(); });
        run(u"object tree: rebuild"_s, [this] { owner->ShowTreeTold(); });
    }

    // A window that failed to read is not left half-built, and says what did not open.
    void checkOpenerFailure(int code, const QString& name, QWidget* opened) const
    {
        const Outcome& out = m_last;
        if (out.statements == 0)
            return;   // a new object's window that reads nothing opens as usual
        EXPECT_EQ(opened, nullptr) << code;
        EXPECT_EQ(out.windowsLeft, 0) << code << " " << name.toStdString() << ": no half-built window stays";
        if (!out.messages.isEmpty()) {
            // First, or after the line naming the read that failed.
            EXPECT_TRUE(out.messages.first().split(u'\n').mid(0, 2).contains(OpenFailureText(code, u"dbo"_s, name)))
                << out.messages.first().toStdString();
        }
    }

    ScriptedBackEnd* script = nullptr;

private:
    FaultPass m_pass;
    Outcome m_last;
};

TEST_F(FaultWalk, EveryCommandTellsAPermissionErrorOnceAndTheProgramGoesOn)
{
    walk({u"permission error"_s, ScriptedBackEnd::Fault::ServerError,
          DbError::Info{229, u"42000"_s, u"The SELECT permission was denied on the object 'sysobjects'."_s, 1, true}});
}

// Any other refusal is told as what it is: the program must not claim missing privileges.
TEST_F(FaultWalk, EveryCommandTellsAnotherServerErrorOnceAndTheProgramGoesOn)
{
    walk({u"server error"_s, ScriptedBackEnd::Fault::ServerError,
          DbError::Info{208, u"42S02"_s, u"Invalid object name 'sysobjects'."_s, 1, true}});
}

TEST_F(FaultWalk, EveryCommandTellsADroppedConnectionOnceAndTheProgramGoesOn)
{
    walk({u"dropped connection"_s, ScriptedBackEnd::Fault::Dropped, {}});
}

} // namespace app_fault_test
