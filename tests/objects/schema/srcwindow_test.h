#pragma once
// The source and trigger windows' tests: a scripted object list window, the message boxes
// answered and read, and the statements a window sent.
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/schema/schemawindow_test.h"
#include "shell/fobject.h"

#include <QPushButton>

// Answers the next message box with the button and keeps its text.
inline void answerBox(int id, QString* text = nullptr)
{
    whenModal<TqvMsgDialog>([=](TqvMsgDialog& box) {
        if (text)
            *text = box.message();
        box.button(id)->click();
    });
}

class SourceWindowTest : public WindowTest {
protected:
    void openOwner(const QString& fixtureFile)
    {
        owner = TfrmObject::Create(*main, QStringLiteral("Sales"), QStringLiteral("sa"), QStringLiteral("pw"),
                                   QStringLiteral("srv"),
                                   std::make_unique<FixtureConnection>(
                                       logonFixtureWith({QStringLiteral(QV_TEST_DATA_DIR) + QStringLiteral("/fixtures/") +
                                                         fixtureFile}),
                                       script));
        ASSERT_NE(owner, nullptr);
    }
    // The statements sent since `from` that are neither catalog reads nor "use" lines alone.
    QStringList sentSince(std::size_t from) const
    {
        QStringList sent;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            const ScriptedCall& call = script->calls()[i];
            QString sql = call.sql;
            while (sql.startsWith(QStringLiteral("use "))) {
                const qsizetype end = sql.indexOf(u'\n');
                sql = end < 0 ? QString() : sql.mid(end + 1);
            }
            if (call.queryId.isEmpty() && !sql.trimmed().isEmpty())
                sent << sql;
        }
        return sent;
    }
    QStringList transactionSteps(qsizetype from = 0) const
    {
        QStringList steps = script->events().mid(from);
        steps.removeAll(QStringLiteral("connect"));
        return steps;
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};
