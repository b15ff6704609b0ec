// Fault injection over the program's commands: after logon the server answers every statement
// with an error, or drops the session, and every command is run in turn: every registered
// object opener (existing and new objects), every main-window command with an opener, the
// new-object buttons, every enabled object-menu command on a selected object of each kind, and
// the list and tree refills. After each the program still runs, the failure was told in
// exactly one message (by the road, not by the last net), and no half-built window stays.
// Each command is listed by name on standard output.
#include "app/appinstall.h"
#include "controls/qvcomctrls.h"
#include "core/qvsub_objtype.h"
#include "core/widgets/qvapplication.h"
#include "objects/schema/schemawindow_test.h"
#include "shell/execprocopener.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "shell/qvforms.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>

#include <functional>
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

class FaultWalk : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        InstallProgramWindows(*main);
        m_savedObserver = TqvApplication::setFailureObserver([this](const QString& text) {
            caughtByNet << text;
            return true;
        });
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(logonFixtureWith({}), script));
        ASSERT_NE(owner, nullptr);
        TqvListView* list = owner->lstObject();
        list->setColumns({{u"名前"_s}, {u"DB"_s}, {u"所有者"_s}, {u"タイプ"_s}, {u"a"_s}, {u"b"_s}, {u"c"_s}});
        for (const TqvListItem& row : rowsOfEveryKind())
            list->addItem(row);
    }

    void TearDown() override
    {
        // The session answers again, so the window's closing commit goes through.
        if (script)
            script->setFault(ScriptedBackEnd::Fault::None);
        closeWindowsOtherThan({});
        TqvApplication::setFailureObserver(m_savedObserver);
        ClearObjectOpeners();
        SetExecProcOpener({});
        for (const char16_t* name : {u"actExec", u"actSynonym"})
            TfrmObject::SetObjectCommand(QString::fromUtf16(name), {});
        WindowTest::TearDown();
    }

    QSet<QMdiSubWindow*> windows() const
    {
        const QList<QMdiSubWindow*> all = main->mdiArea()->subWindowList();
        return QSet<QMdiSubWindow*>(all.begin(), all.end());
    }

    void closeWindowsOtherThan(const QSet<QMdiSubWindow*>& keep)
    {
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
            if (keep.contains(sub) || sub->widget() == owner)
                continue;
            // A window opened for a chosen object starts modified; the walk drops it unasked.
            if (auto* form = qobject_cast<TqvForm*>(sub->widget()))
                form->SetModified(false);
            sub->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    struct Outcome {
        int statements = 0;   // answered with the fault, the silent-by-design reads left out
        QStringList messages;
        int windowsLeft = 0;  // new windows still open afterwards
    };

    // Runs one command the way the user starts it and checks what every command must hold.
    Outcome run(const QString& pass, const QString& name, const std::function<void()>& command)
    {
        SCOPED_TRACE(name.toStdString());
        MsgBoxRecorder boxes(true);
        caughtByNet.clear();
        const QSet<QMdiSubWindow*> before = windows();
        const size_t callsBefore = script->calls().size();
        command();
        // Whatever the command queued (timers, deferred loads) runs before it is judged.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        Outcome out;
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
        EXPECT_TRUE(main->isVisible() && owner->isVisible()) << "the program still runs";
        main->MenuUpdate();
        closeWindowsOtherThan(before);
        return out;
    }

    void walk(const QString& pass)
    {
        walkObjectOpeners(pass);
        walkMainCommands(pass);
        walkObjectMenu(pass);
        run(pass, u"object list: refill"_s, [this] { owner->RefillList(); });
        run(pass, u"object tree: rebuild"_s, [this] { owner->ShowTreeTold(); });
    }

    void walkObjectOpeners(const QString& pass)
    {
        const QList<int> codes = RegisteredObjectTypes();
        EXPECT_FALSE(codes.isEmpty());
        for (const int code : codes) {
            for (const QString& name : {u"obj%1"_s.arg(code), QString()}) {
                const QString label = u"OpenObject %1 (%2) %3"_s.arg(code).arg(ObjectKindCaption(code),
                                                                        name.isEmpty() ? u"new"_s : name);
                QWidget* opened = nullptr;
                const Outcome out = run(pass, label, [&] {
                    opened = owner->OpenObject(code, u"Sales"_s, u"dbo"_s, name, omDefine, false, 100, u"Orders"_s);
                });
                if (out.statements == 0)
                    continue;   // a new object's window that reads nothing opens as usual
                EXPECT_EQ(opened, nullptr) << label.toStdString();
                EXPECT_EQ(out.windowsLeft, 0) << label.toStdString() << ": no half-built window stays";
                if (!out.messages.isEmpty()) {
                    EXPECT_TRUE(out.messages.first().startsWith(OpenFailureText(code, u"dbo"_s, name)))
                        << out.messages.first().toStdString();
                }
            }
        }
    }

    void walkMainCommands(const QString& pass)
    {
        // The report setup is offered while the current list has a selected object.
        if (owner->lstObject()->count() > 0)
            owner->lstObject()->selectOnly(0);
        for (const MainActionDef& def : MainActionTable()) {
            const QString name = QString::fromUtf16(def.name);
            if (!main->HasWindowOpener(name))
                continue;
            main->MenuUpdate();
            QAction* action = main->Action(name);
            ASSERT_NE(action, nullptr) << name.toStdString();
            ASSERT_TRUE(action->isEnabled()) << name.toStdString() << " has an opener and a connection";
            run(pass, u"main window: "_s + name, [action] { action->trigger(); });
        }
        for (const NewObjectButtonDef& button : NewObjectButtons()) {
            const int type = button.objType;
            run(pass, u"main window: "_s + QString::fromUtf16(button.name), [this, type] { main->btnNewClick(type); });
        }
    }

    void walkObjectMenu(const QString& pass)
    {
        TqvListView* list = owner->lstObject();
        for (int row = 0; row < list->count(); ++row) {
            const TqvListItem item = list->item(row);
            for (QAction* action : owner->mnuObject()->actions()) {
                if (action->isSeparator() || action->menu())
                    continue;
                list->selectOnly(row);
                owner->mnuObjectClick();
                if (!action->isEnabled())
                    continue;
                run(pass, u"object menu on %1 %2: %3"_s.arg(ObjectKindCaption(item.imageIndex), item.caption,
                                                             action->objectName()),
                    [action] { action->trigger(); });
            }
        }
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
    QStringList caughtByNet;

private:
    TqvApplication::FailureObserver m_savedObserver;
};

TEST_F(FaultWalk, EveryCommandTellsAServerErrorOnceAndTheProgramGoesOn)
{
    script->setFault(ScriptedBackEnd::Fault::ServerError,
                     DbError::Info{229, u"42000"_s, u"The SELECT permission was denied on the object 'sysobjects'."_s,
                                   1, true});
    walk(u"server error"_s);
}

TEST_F(FaultWalk, EveryCommandTellsADroppedConnectionOnceAndTheProgramGoesOn)
{
    script->setFault(ScriptedBackEnd::Fault::Dropped);
    walk(u"dropped connection"_s);
}

} // namespace app_fault_test
