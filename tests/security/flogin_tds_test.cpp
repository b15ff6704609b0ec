// A new login compiled through the driver manager and FreeTDS against the loopback TDS
// server: the batch carries the Japanese password as a Unicode literal, the log only a mask.
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "security/flogin.h"
#include "security/flogin_load.h"
#include "shell/ddlmask_sql.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "security/secfakes_test.h"
#include "support/qvtest.h"
#include "support/tdsserver/tdstestserver.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace flogin_tds_test {

using namespace Qt::StringLiterals;

namespace {

// This is the complete batch with its line ends, and it is compared as a whole. The N prefix makes
// the literal Unicode, without which the Japanese characters could be lost in the server's code
// page. Both CHECK options are OFF because the test leaves their boxes alone.
const QString kCreate = u"CREATE LOGIN [newbie] WITH\r\n    PASSWORD = N'秘密のpw'\r\n    ,DEFAULT_DATABASE = [master]\r\n"
                        u"    ,DEFAULT_LANGUAGE = [us_english]\r\n    ,CHECK_POLICY     = OFF\r\n"
                        u"    ,CHECK_EXPIRATION = OFF"_s;

class LoginOnFreeTds : public WindowTest {
protected:
    std::unique_ptr<TdsTestServer> serve()
    {
        QJsonArray statements;
        const QJsonObject text{{u"name"_s, u"alias"_s}, {u"type"_s, u"nvarchar"_s}, {u"size"_s, 128}};
        // A new login's window asks for the default language when it opens, so this answer is
        // needed before the test can type anything.
        statements << QJsonObject{{u"sql"_s, defaultLanguageSql()},
                                  {u"columns"_s, QJsonArray{text}},
                                  {u"rows"_s, QJsonArray{QJsonArray{u"us_english"_s}}}};
        statements << QJsonObject{{u"sql"_s, kCreate}};
        // The reload after the run: the server (a fixture) has no such login, so the window stays new.
        statements << QJsonObject{
            {u"sql"_s, loginQuery(ServerKind{15, false, 15}).sql},
            {u"params"_s, QJsonArray{u"newbie"_s}},
            {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"logintype"_s}, {u"type"_s, u"varchar"_s}, {u"size"_s, 1}}}},
            {u"rows"_s, QJsonArray{}}};
        return std::make_unique<TdsTestServer>(writeTdsFixture(home.path(), u"login-tds.json"_s, statements));
    }
};

} // namespace

TEST_F(LoginOnFreeTds, ANewLoginsPasswordReachesTheServerWholeAndTheLogMasked)
{
    QString why;
    // Without the driver manager or FreeTDS on the machine the test is skipped with the reason,
    // not failed.
    if (!TdsTestServer::available(&why))
        GTEST_SKIP() << why.toStdString();
    std::unique_ptr<TdsTestServer> server = serve();
    ASSERT_TRUE(server->running()) << server->error().toStdString();
    Option.CloseDDL = false;
    TfrmObject* owner =
        TfrmObject::Create(*main, QString(), u"sa"_s, u"secret"_s, server->serverName(), server->connection());
    TfrmLogin* w = TfrmLogin::Create(*owner, QString(), omDefine);
    w->txtName->setText(u"newbie"_s);
    w->txtPassword1->setText(u"秘密のpw"_s);
    w->txtPassword2->setText(u"秘密のpw"_s);
    QStringList log;
    // The lambda starts itself again through closeLog, which it holds by reference, so the
    // function object has to live until the last shot. It does, since the trigger below returns
    // only after the log has been closed.
    const std::function<void()> closeLog = [&] {
        TfrmDDLExec* exec = TfrmDDLExec::Current();
        if (exec && exec->FEndProc()) {
            log = exec->LogLines();
            exec->btnCancel()->click();
        } else {
            QTimer::singleShot(0, closeLog);
        }
    };
    QTimer::singleShot(0, closeLog);
    w->actCompile->trigger();
    // The list's contains() compares whole statements, so one changed character or line end in the
    // batch fails here.
    EXPECT_TRUE(server->statements().contains(kCreate)) << server->statements().join(u'\n').toStdString();
    // A statement the fixture does not list would turn up here, so this also proves that the
    // window sent nothing beyond the scripted ones.
    EXPECT_TRUE(server->takeUnexpected().isEmpty());
    const QString shown = log.join(u'\n');
    EXPECT_TRUE(shown.contains(u"PASSWORD = "_s + kSecretMask)) << shown.toStdString();
    EXPECT_FALSE(shown.contains(u"秘密"_s));
    EXPECT_TRUE(w->IsNew());
    // The window still counts as new after the reload, so the mark is cleared before its owner is
    // closed.
    w->SetModified(false);
    owner->close();
}

} // namespace flogin_tds_test
