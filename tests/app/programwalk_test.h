#pragma once
// The program's commands walked as a whole: a main window with every window library
// installed as main does, one connection window, and the commands the user can start from
// it: every registered object opener (existing and new objects), every main-window command
// with an opener, the new-object buttons and every enabled object-menu command on each row
// of the object list. A test says how the session answers and judges each command in run().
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

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>

#include <functional>

class ProgramWalk : public WindowTest {
protected:
    using Command = std::function<void()>;

    void SetUp() override
    {
        WindowTest::SetUp();
        InstallProgramWindows(*main);
        m_savedObserver = TqvApplication::setFailureObserver([this](const QString& text) {
            caughtByNet << text;
            return true;
        });
    }

    void TearDown() override
    {
        closeWindowsOtherThan({});
        TqvApplication::setFailureObserver(m_savedObserver);
        ClearObjectOpeners();
        SetExecProcOpener({});
        for (const char16_t* name : {u"actExec", u"actSynonym"})
            TfrmObject::SetObjectCommand(QString::fromUtf16(name), {});
        WindowTest::TearDown();
    }

    // One command run the way the user starts it; the test judges what it did.
    virtual void run(const QString& name, const Command& command) = 0;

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

    // Whatever a command queued (timers, deferred loads) runs before it is judged.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Where an opener looks for an existing object: its schema (for a job schedule, its job's
    // id) and its name; no name: that kind is only opened new.
    struct OpenTarget {
        QString schema;
        QString name;
    };

    // Every registered kind's window, for the object target(code) names and for a new one.
    // judge receives what the opener returned.
    void walkObjectOpeners(const std::function<OpenTarget(int)>& target, const QString& database,
                           const std::function<void(int code, const QString& name, QWidget* opened)>& judge = {})
    {
        const QList<int> codes = RegisteredObjectTypes();
        EXPECT_FALSE(codes.isEmpty());
        for (const int code : codes) {
            const OpenTarget existing = target(code);
            QList<OpenTarget> targets{existing, OpenTarget{QStringLiteral("dbo"), QString()}};
            if (existing.name.isEmpty())
                targets.removeFirst();
            for (const OpenTarget& t : targets) {
                const QString label = QStringLiteral("OpenObject %1 (%2) %3")
                                          .arg(QString::number(code), ObjectKindCaption(code),
                                               t.name.isEmpty() ? QStringLiteral("new") : t.name);
                QWidget* opened = nullptr;
                run(label, [&] {
                    opened = owner->OpenObject(code, database, t.schema, t.name, omDefine, false, 100,
                                               QStringLiteral("Orders"));
                });
                if (judge)
                    judge(code, t.name, opened);
            }
        }
    }

    void walkMainCommands()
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
            run(QStringLiteral("main window: ") + name, [action] { action->trigger(); });
        }
        for (const NewObjectButtonDef& button : NewObjectButtons()) {
            const int type = button.objType;
            run(QStringLiteral("main window: ") + QString::fromUtf16(button.name), [this, type] { main->btnNewClick(type); });
        }
    }

    void walkObjectMenu()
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
                run(QStringLiteral("object menu on %1 %2: %3").arg(ObjectKindCaption(item.imageIndex), item.caption,
                                                       action->objectName()),
                    [action] { action->trigger(); });
            }
        }
    }

    // The object list with these rows, under the list's columns.
    void fillObjectList(const QList<TqvListItem>& rows)
    {
        TqvListView* list = owner->lstObject();
        list->clear();
        list->setColumns({{QStringLiteral("名前")}, {QStringLiteral("DB")}, {QStringLiteral("所有者")}, {QStringLiteral("タイプ")}, {QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
        for (const TqvListItem& row : rows)
            list->addItem(row);
    }

    TfrmObject* owner = nullptr;
    QStringList caughtByNet;

private:
    TqvApplication::FailureObserver m_savedObserver;
};
