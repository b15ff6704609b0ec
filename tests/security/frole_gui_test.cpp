// The role window over a scripted session: the three kinds, the grids, the compile of the
// definition page and what the kinds allow.
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbscripted.h"
#include "security/frole.h"
#include "security/secfakes_test.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>

namespace frole_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Hands role.json to SecurityWindowTest, which supplies the owner, services and answer members
// that the tests below use. Each test then opens its own window through TfrmRole::Create.
class RoleWindowTest : public SecurityWindowTest {
protected:
    RoleWindowTest() : SecurityWindowTest(u"role.json"_s) {}
};

} // namespace

TEST_F(RoleWindowTest, AUserDefinedRoleEditsMembersAndSchemas)
{
    // In a LIKE pattern "_" matches one character, so "a_c" would match "abc" as well. The pair of
    // names shows whether the member read compares the role name exactly.
    TfrmRole* w = TfrmRole::Create(*owner, u"Sales"_s, u"dbo"_s, u"a_c"_s, omDefine);
    EXPECT_EQ(w->windowTitle(), u"ROLE - Sales.a_c @ srv.Sales"_s);
    EXPECT_EQ(w->Mode(), RoleMode::User);
    ASSERT_EQ(w->grdMember->RowCount(), 3);
    EXPECT_EQ(w->grdMember->Cells(0, 1), u"abc"_s) << "a role named a_c lists abc";
    EXPECT_EQ(w->grdMember->Cells(1, 1), u"SQLServerユーザー"_s);
    // Row 0 is the header, so three rows mean two members. The tick sits in column 2, after name
    // and type: abc in row 1 is no member yet, the one in row 2 is.
    EXPECT_FALSE(w->grdMember->GetChecked(2, 1));
    EXPECT_TRUE(w->grdMember->GetChecked(2, 2));
    EXPECT_TRUE(w->grdSchema->GetChecked(0, 1)) << "s1 is owned by the role";
    EXPECT_TRUE(w->actDelete->isEnabled());
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabResource)));
    // Filling the grids ticks boxes too, and that must not count as an edit.
    EXPECT_FALSE(w->Modified());

    w->grdMember->SetChecked(2, 1, true);
    w->grdSchema->SetChecked(0, 1, false);
    EXPECT_TRUE(w->Modified());
    // Compile hands a request to services. Just the differences from the loaded state are written:
    // the member in row 2 stays ticked and gives no line, while the unticked schema goes to dbo
    // because a schema must have an owner.
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    const DdlRequest& r = services.requests[0];
    EXPECT_EQ(r.script, (QStringList{u"use [Sales]"_s, u"go"_s, u"EXEC sp_addrolemember [a_c], [abc]"_s, u"go"_s,
                                     u"ALTER AUTHORIZATION ON SCHEMA::[s1] TO [dbo]"_s, u"go"_s}));
    EXPECT_EQ(r.database, u"Sales"_s);
    EXPECT_EQ(r.schema, u"dbo"_s);
    EXPECT_EQ(r.objName, u"a_c"_s);
    EXPECT_TRUE(w->grab().save(QDir::temp().filePath(u"role-define-page.png"_s)));
}

TEST_F(RoleWindowTest, AServerRoleHasNoDatabaseAndCannotBeDeleted)
{
    // An empty database argument is what makes this a server role.
    TfrmRole* w = TfrmRole::Create(*owner, QString(), QString(), u"sysadmin"_s, omDefine);
    EXPECT_EQ(w->Mode(), RoleMode::Server);
    EXPECT_EQ(w->windowTitle(), u"ROLE - sysadmin @ srv.Sales"_s);
    EXPECT_FALSE(w->cmbDatabase->isEnabled());
    EXPECT_FALSE(w->cmbSchema->isEnabled());
    EXPECT_FALSE(w->actDelete->isEnabled());
    // The members here have no type column, so the tick is in column 1 instead of column 2.
    EXPECT_EQ(w->grdMember->ColCount(), 2);
    EXPECT_FALSE(w->pnlObjBack->isVisibleTo(w));
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabSource))) << "members make a script";
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabResource)));
    w->grdMember->SetChecked(1, 3, true);   // viewer
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    // sp_addsrvrolemember takes the login first and the role second, the reverse of
    // sp_addrolemember. Without a database there is no "use" line in front.
    EXPECT_EQ(services.requests[0].script,
              (QStringList{u"EXEC sp_addsrvrolemember [viewer], [sysadmin]"_s, u"go"_s}));
    EXPECT_TRUE(services.requests[0].database.isEmpty());
}

TEST_F(RoleWindowTest, AFixedRoleWithoutMembersOrSchemasHidesItsSource)
{
    TfrmRole* w = TfrmRole::Create(*owner, u"Sales"_s, u"dbo"_s, u"db_datareader"_s, omDefine);
    EXPECT_EQ(w->Mode(), RoleMode::Fixed);
    // With no member and no owned schema the create script is empty, so there is nothing for the
    // page to show.
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabSource)));
    EXPECT_FALSE(w->actDelete->isEnabled());
    EXPECT_FALSE(w->IsCreate());
}

TEST_F(RoleWindowTest, ANewRoleChecksItsOwnerAndShowsItsSource)
{
    // An empty role name asks for a new role. The schema is left empty too, which is what the
    // check below trips over.
    TfrmRole* w = TfrmRole::Create(*owner, u"Sales"_s, QString(), QString(), omDefine);
    EXPECT_EQ(w->windowTitle(), u"ROLE - 新規"_s);
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabSource)));
    w->txtName->setText(u"fresh"_s);
    QString text;
    // The reply has to be set up before Compile, because the message box appears during that call.
    answer(IDOK, &text);
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(text, u"スキーマ名を入力して下さい。"_s);
    EXPECT_TRUE(services.requests.empty());
}

} // namespace frole_gui_test
