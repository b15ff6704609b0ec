// The principal windows' shared load over a scripted session: a read the server refuses
// names what was being read, keeps a window being opened shut and leaves an open one as it
// was.
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "platform/db/dbscripted.h"
#include "security/frole.h"
#include "security/fschema.h"
#include "security/fuser.h"
#include "security/secfakes_test.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonArray>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <functional>

namespace secform_load_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Opens user, schema and role windows over scripted connections whose definition read is answered
// with a server error, and checks the message and what becomes of the window. A table gives each
// principal its fixture, the query to refuse, a way to open it and its name in messages. One test
// refuses the read from the start, so opening fails; the other lets the first read through and
// refuses the one made by the refresh action. Both record the message boxes instead of showing
// them.
QJsonObject refusal(int number, const QString& message)
{
    return QJsonObject{
        {u"error"_s, QJsonObject{{u"number"_s, number}, {u"state"_s, u"42000"_s}, {u"message"_s, message}}}};
}

struct Principal {
    const char* why;
    QString fixture;
    QString read;   // the query id of the definition read
    // The window types differ, so each opener returns a plain QWidget and one loop can drive them
    // all.
    std::function<QWidget*(TfrmObject&)> open;
    QString named;  // the object as the message names it
};

// The expected names use only the last name argument: the schema arguments "ignored" and "dbo" do
// not appear in them.
const Principal kPrincipals[] = {
    {"a user", u"user.json"_s, u"user.qryUser"_s,
     [](TfrmObject& o) { return TfrmUser::Create(o, u"Sales"_s, u"app"_s, omDefine); }, u"ユーザー app"_s},
    {"a schema", u"schema-window.json"_s, u"schema.qrySchema"_s,
     [](TfrmObject& o) { return TfrmSchema::Create(o, u"Sales"_s, u"ignored"_s, u"app"_s, omDefine); },
     u"スキーマ app"_s},
    {"a database role", u"role.json"_s, u"role.qryRole"_s,
     [](TfrmObject& o) { return TfrmRole::Create(o, u"Sales"_s, u"dbo"_s, u"a_c"_s, omDefine); }, u"ロール a_c"_s},
};

class PrincipalLoad : public WindowTest {
protected:
    TfrmObject* connect(const QJsonObject& fixture, const QString& server)
    {
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, server,
                                  std::make_unique<ScriptedConnection>(fixture, script));
    }
    int windows() const
    {
        // No event loop runs between the steps, so windows waiting for deleteLater would still be
        // counted unless their deletion is carried out here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return int(main->mdiArea()->subWindowList().size());
    }

    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(PrincipalLoad, AReadRefusedWhileOpeningNamesItAndNoWindowOpens)
{
    const QString missing = u"Invalid object name 'sys.database_principals'."_s;
    const QString denied = u"The server principal \"sa\" is not able to access the database \"Sales\" under the "
                           u"current security context."_s;
    int n = 0;
    for (const Principal& p : kPrincipals) {
        SCOPED_TRACE(p.why);
        for (const auto& [number, message] : {std::pair{208, missing}, std::pair{916, denied}}) {
            // Each round connects under a server name of its own, srv1 to srv6 for three
            // principals with two errors each.
            TfrmObject* owner =
                connect(answering(securityFixture(p.fixture), p.read, refusal(number, message)), u"srv%1"_s.arg(++n));
            // Counted after the object list window has been created, so the comparison sees only
            // what the opener adds.
            const int before = windows();
            MsgBoxRecorder boxes;
            EXPECT_THROW(p.open(*owner), SilentAbort) << "told once: the opener says nothing more";
            // Error 916 gets the general headline about missing rights; 208 gets one that names
            // the object.
            const QString headline = number == 916 ? u"権限が不足している為、情報を表示する事が出来ません。"_s
                                                   : p.named + u" の定義情報を読み込めませんでした。"_s;
            // Comparing with a list of one text also proves that a single box was shown.
            EXPECT_EQ(boxes.texts(), QStringList{headline + u'\n' + p.named + u" を開けませんでした。\n"_s + message});
            EXPECT_EQ(windows(), before);
        }
    }
}

TEST_F(PrincipalLoad, ARevertWhoseReadIsRefusedNamesItAndTheWindowStays)
{
    const QString missing = u"Invalid object name 'sys.database_principals'."_s;
    int n = 0;
    for (const Principal& p : kPrincipals) {
        SCOPED_TRACE(p.why);
        // The first read has to succeed, or there would be no open window to refresh.
        TfrmObject* owner = connect(answeringAfterTheFirst(securityFixture(p.fixture), p.read, refusal(208, missing)),
                                    u"srv-revert%1"_s.arg(++n));
        // The openers return QWidget, and the refresh action and modified flag are reached through
        // the shared base form.
        auto* w = dynamic_cast<TqvDefinitionForm*>(p.open(*owner));
        ASSERT_NE(w, nullptr);
        const QString caption = w->windowTitle();
        // Recording starts after the window is open, so it holds only the boxes of the refresh.
        MsgBoxRecorder boxes;
        w->actRefresh->trigger();
        // The line saying that the object could not be opened is absent, since the window is
        // already open.
        EXPECT_EQ(boxes.texts(), QStringList{p.named + u" の定義情報を読み込めませんでした。\n"_s + missing});
        EXPECT_EQ(w->windowTitle(), caption) << "the window stays as it was";
        EXPECT_FALSE(w->Modified());
    }
}

} // namespace secform_load_gui_test
