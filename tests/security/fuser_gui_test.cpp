// The user window over a scripted session: its fields by the user's name, the dbo rule of
// owned schemas, the login check on every page and the version 8 delete.
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbscripted.h"
#include "security/fuser.h"
#include "security/secfakes_test.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>

namespace fuser_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Both the windows opened on the fixture's owner and the separate version 8 list below read
// user.json, so a change to that file reaches all the tests of this class.
class UserWindowTest : public SecurityWindowTest {
protected:
    UserWindowTest() : SecurityWindowTest(u"user.json"_s) {}
};

} // namespace

TEST_F(UserWindowTest, DboKeepsTheSchemasItOwns)
{
    TfrmUser* w = TfrmUser::Create(*owner, u"Sales"_s, u"dbo"_s, omDefine);
    // The title names the user by its database first, then the server and the database of the
    // connection.
    EXPECT_EQ(w->windowTitle(), u"USER - Sales.dbo @ srv.Sales"_s);
    EXPECT_FALSE(w->pnlLogin->isEnabled());
    EXPECT_FALSE(w->pnlDefSchema->isEnabled());
    // The second number picks the schema: 1 is one that dbo owns, 2 is sales. The tick has to be
    // there first, or removing it would prove nothing.
    ASSERT_TRUE(w->grdSchema->GetChecked(0, 1));
    w->grdSchema->SetChecked(0, 1, false);
    EXPECT_TRUE(w->grdSchema->GetChecked(0, 1)) << "the tick comes back";
    // Putting the tick back must not count as an edit. The tick on sales that follows shows that a
    // real change is still noticed.
    EXPECT_FALSE(w->Modified());
    w->grdSchema->SetChecked(0, 2, true);   // sales, owned by app
    EXPECT_TRUE(w->Modified());
}

TEST_F(UserWindowTest, AUserWithoutALoginIsAskedForOneOnEveryPage)
{
    TfrmUser* w = TfrmUser::Create(*owner, u"Sales"_s, u"orphan"_s, omDefine);
    EXPECT_TRUE(w->pnlLogin->isEnabled()) << "an orphaned user can be mapped";
    for (QWidget* page : {w->tabDefine, w->tabResource}) {
        SCOPED_TRACE(page->objectName().toStdString());
        w->SetModified(false);
        ASSERT_TRUE(w->ChangePage(w->pagObject->indexOf(page)));
        QString text;
        // The answer is armed before Compile because the box is modal: Compile does not come back
        // until something has closed it.
        answer(IDOK, &text);
        EXPECT_THROW(w->Compile(w), SilentAbort);
        EXPECT_EQ(text, u"ログイン名を入力して下さい。"_s);
    }
    // Both refused compiles must end before a script is handed over, so the count still starts
    // from zero here.
    EXPECT_TRUE(services.requests.empty());
    w->ChangePage(w->pagObject->indexOf(w->tabDefine));
    w->cmbLogin->setEditText(u"orphan_login"_s);
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    // mid(2, 1) takes the third script item alone. A new item ahead of ALTER USER would shift it
    // and fail this line.
    EXPECT_EQ(services.requests[0].script.mid(2, 1), QStringList{u"ALTER USER [orphan] WITH LOGIN = [orphan_login]"_s});

    TfrmUser* guest = TfrmUser::Create(*owner, u"Sales"_s, u"guest"_s, omDefine);
    EXPECT_FALSE(guest->pnlLogin->isEnabled());
    EXPECT_TRUE(guest->pnlDefSchema->isEnabled());
    guest->Compile(guest);   // no login asked: an unexpected box would stop the test here
    EXPECT_EQ(services.requests.size(), 2u);
}

TEST_F(UserWindowTest, Version8DeleteCommitsFirstAndStartsATransactionAfterwards)
{
    // The option and the forced version are set before the connection is made, so that the logon
    // and the window both see version 8.
    Option.AutoTran = true;
    ForcedDBVersion = 8;
    // The trace is shared because the connection is moved into the object list, while the test
    // still has to read the steps afterwards.
    auto trace = std::make_shared<SessionTrace>();
    TfrmObject* list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv8"_s,
                                          std::make_unique<TracingConnection>(securityFixture(u"user.json"_s), trace));
    TfrmUser* w = TfrmUser::Create(*list, u"Sales"_s, u"app"_s, omDefine);
    EXPECT_FALSE(w->pnlRight->isVisibleTo(w)) << "no owned schemas before 9";
    Connection& db = list->dmSQLServer()->Connection();
    // An open transaction gives the delete something to commit. SQL Server refuses
    // sp_revokedbaccess inside a user transaction, hence the commit ahead of it.
    if (!db.inTransaction())
        db.startTransaction();
    const qsizetype from = trace->steps.size();
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) {
        box.button(IDYES)->click();
        // Armed after the click on Yes, so it serves the box that follows the question and not the
        // question itself.
        answer(IDOK);
    });
    w->actDelete->trigger();
    QStringList steps;
    // Steps before the mark belong to the logon and the opening of the window. Of the rest, three
    // kinds are kept, so other reads may come between them but their order must hold.
    for (const QString& step : trace->steps.mid(from)) {
        if (step == u"commit"_s || step == u"begin"_s || step.contains(u"sp_revokedbaccess"_s))
            steps << step;
    }
    EXPECT_EQ(steps, (QStringList{u"commit"_s, u"use [Sales]\r\n EXEC sp_revokedbaccess [app]"_s, u"begin"_s}));
}

TEST_F(UserWindowTest, TheDefinitionPageIsDrawn)
{
    TfrmUser* w = TfrmUser::Create(*owner, u"Sales"_s, u"app"_s, omDefine);
    EXPECT_EQ(w->cmbLogin->currentText(), u"app_login"_s);
    EXPECT_EQ(w->cmbDefSchema->currentText(), u"sales"_s);
    // What is checked is that the picture could be saved, not its pixels; the file goes to the
    // temporary folder.
    EXPECT_TRUE(w->grab().save(QDir::temp().filePath(u"user-define-page.png"_s)));
}

} // namespace fuser_gui_test
