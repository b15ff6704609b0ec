// The リソース page in a small principal window over a scripted session: the display choice,
// the grid of a selected securable, edits turned into statements, and the reads' script.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbscripted.h"
#include "security/qvsecform.h"
#include "security/rsecres.h"
#include "security/secfakes_test.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/objecttest.h"

#include <QJsonArray>
#include <QRadioButton>

namespace rsecres_test {

using namespace Qt::StringLiterals;

namespace {

// Puts the resource page into a small login-like window on a scripted connection and checks what
// it lists, ticks and turns into statements. The window acts as the page's host: it hands over the
// connection, the queries and the principal's name, and takes back the page's notice of an edit.
// Selecting a securable fills the grid, a changed cell alters the state kept for that permission,
// and Compile collects the page's statements into a request that the recording services keep. The
// last test calls the script writer directly, with the same queries but no page.
SecResourceSource sourceFor(const QString& principal)
{
    SecResourceSource source;
    source.securables = {u"test.qrySecurables"_s, u"select name, kind, mark from securables where principal = :NAME"_s};
    source.securableParams = {principal};
    source.database = u"Sales"_s;
    source.classes = loginLikeClasses();
    // The principal is captured by value because the callback outlives this function: it runs
    // later, when a securable's permissions are read.
    source.permissions = [principal](const SecurableClass& cls, const QString& securable) {
        // The values follow the order of the placeholders: for bob in the login class they are
        // "101", "bob" and the principal.
        return std::pair{CatalogQuery{u"test.qryPermissions"_s,
                                      u"select state, grantor, permission_name from perms "
                                      u"where class = :CLS and securable = :SEC and principal = :NAME"_s},
                         QVariantList{QString::number(cls.catalogClass), securable, principal}};
    };
    return source;
}

// A login-like window whose リソース page is the frame under test.
class ResourceWindow final : public TqvSecurityForm, public ISecResourceHost {
    Q_OBJECT
public:
    ResourceWindow(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind)
        : TqvSecurityForm(owner, definition, kind)
    {
        // The page calls back into this window as its host, so it is created here in the body,
        // after the base form has been built.
        fraResource = new TfraSecResource(*this, this);
        addResourcePage(fraResource);
    }
    TfraSecResource* fraResource = nullptr;

    Connection* ResourceConnection() const override { return &OwnerForm()->dmSQLServer()->Connection(); }
    // Built anew from the name box at each call, so the queries follow the name shown at that
    // moment.
    SecResourceSource ResourceSource() const override { return sourceFor(txtName->text()); }
    QString ResourcePrincipal() const override { return txtName->text(); }
    // This is the database named in the "use [master]" line that opens the compiled script.
    QString ResourceHeadDatabase() const override { return u"master"_s; }
    ScriptEnv ResourceScriptEnv() const override { return scriptEnv(); }
    void ResourceReload() override { Reload(this); }
    void ResourceModified() override
    {
        // The flag is set before the actions are updated, so that they are worked out from the new
        // state.
        SetModified(true);
        UpdateActions();
    }

protected:
    // A login belongs to the server, so there is no database to put into its key.
    QString KeyDatabase() const override { return QString(); }
    void ShowPage(QWidget* activePage) override
    {
        // The page is filled only once its tab is shown, and a principal still being created has
        // no permissions to read.
        if (activePage == tabResource && !IsNew())
            fraResource->ShowResource();
    }
    QStringList GrantScript() override
    {
        QStringList S;
        // Only the page's edits contribute here; they reach the DDL request through Compile.
        fraResource->GetSourceGrant(S);
        return S;
    }
};

class ResourcePageTest : public SecurityWindowTest {
protected:
    ResourcePageTest() : SecurityWindowTest(u"secres.json"_s) {}
    void SetUp() override
    {
        SecurityWindowTest::SetUp();
        // With NotRun the services still record the request but skip its before-run step and
        // report a cancelled preview, so a test can go on looking at the edits after Compile.
        services.outcome = DdlOutcome::NotRun;
    }
    ResourceWindow* open()
    {
        ResourceWindow* w = TqvSecurityForm::OpenSecurity<ResourceWindow>(
            *owner, *SecurityKindOf(119), QString(), {QString(), QString(), u"app"_s, QString()}, omDefine);
        // Turning to the tab is what loads the list. EXPECT is used because ASSERT cannot stand in
        // a function that returns a value.
        EXPECT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabResource)));
        return w;
    }
    static QStringList listed(const TfraSecResource& f)
    {
        QStringList names;
        // Caption and first sub-item are joined, as in "bob/ログイン", so one comparison covers both
        // the securable and its kind.
        for (int i = 0; i < f.lstResource->count(); ++i)
            names << f.lstResource->item(i).caption + u'/' + f.lstResource->item(i).subItems.value(0);
        return names;
    }
    static int rowOf(const TfraSecResource& f, const QString& name)
    {
        for (int i = 0; i < f.lstResource->count(); ++i) {
            if (f.lstResource->item(i).caption == name)
                return i;
        }
        // No row has this caption; callers pass names that the fixture lists.
        return -1;
    }
    // 許可, 許可の有無, 拒否 of a grid row as "110".
    static QString cells(const TfraSecResource& f, int row)
    {
        QString out;
        // The order of the columns fixes the digits: "110" is granted with the option, "001" is
        // denied.
        for (int c : {kColGrant, kColWithGrant, kColDeny})
            out += f.grdGrant->GetChecked(c, row) ? u'1' : u'0';
        return out;
    }

};

} // namespace

TEST_F(ResourcePageTest, TheDisplayChoiceListsGrantedOrAllSecurables)
{
    ResourceWindow* w = open();
    TfraSecResource& f = *w->fraResource;
    EXPECT_TRUE(f.rdogrant->isChecked());
    EXPECT_EQ(listed(f), (QStringList{u"bob/ログイン"_s, u"srv/サーバー"_s})) << "unmarked and unknown kinds left out";
    EXPECT_EQ(f.lstResource->item(0).subItems, (QStringList{u"ログイン"_s, u"1"_s, u"1"_s, u"0"_s}));
    // The choice is clicked, as a user would do it, so that the page's own handler reloads the
    // list.
    f.rdoall->click();
    EXPECT_EQ(listed(f), (QStringList{u"bob/ログイン"_s, u"carl/ログイン"_s, u"srv/サーバー"_s}));
    // Changing what is listed is not an edit of the principal.
    EXPECT_FALSE(w->Modified());
}

TEST_F(ResourcePageTest, ASelectedSecurableShowsItsPermissionsAsTheRulesTickThem)
{
    ResourceWindow* w = open();
    TfraSecResource& f = *w->fraResource;
    f.lstResource->selectOnly(rowOf(f, u"bob"_s));
    // Row 0 is the heading, so the login class's three permissions make four rows. Cells takes the
    // column first and then the row.
    ASSERT_EQ(f.grdGrant->RowCount(), 4);
    EXPECT_EQ(f.grdGrant->Cells(0, 2), u"IMPERSONATE"_s);
    EXPECT_EQ(f.grdGrant->Cells(1, 2), u"boss"_s);
    EXPECT_EQ(f.grdGrant->Cells(1, 1), u"sa"_s) << "the class's default grantor";
    EXPECT_EQ(cells(f, 1), u"000"_s);
    EXPECT_EQ(cells(f, 2), u"110"_s) << "W shows the grant with its option";
    EXPECT_EQ(cells(f, 3), u"100"_s) << "the permission name matched without regard to case";
    EXPECT_FALSE(w->Modified()) << "filling changes no state";
    // Grants has no heading entry: index 0 belongs to grid row 1.
    EXPECT_FALSE(f.Grants()[0].Modified);
}

TEST_F(ResourcePageTest, EditedCellsBecomeStatements)
{
    ResourceWindow* w = open();
    TfraSecResource& f = *w->fraResource;
    f.lstResource->selectOnly(rowOf(f, u"bob"_s));
    // Denying clears both grant ticks, so the row goes from "110" to "001".
    f.grdGrant->SetChecked(kColDeny, 2, true);     // W -> D
    EXPECT_EQ(cells(f, 2), u"001"_s);
    // The option cannot stand without the grant, so this one tick sets both and "000" becomes
    // "110".
    f.grdGrant->SetChecked(kColWithGrant, 1, true);   // R -> W
    EXPECT_EQ(cells(f, 1), u"110"_s);
    EXPECT_TRUE(w->Modified());
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    // Statements follow the grid's rows, not the order of the edits: CONTROL in row 1 comes first
    // although it was changed last. Going from a grant with option to a denial takes two
    // statements, the REVOKE with CASCADE before the DENY.
    EXPECT_EQ(services.requests.front().script,
              (QStringList{u"use [master]"_s, u"go"_s, u"GRANT CONTROL ON LOGIN::[bob] TO [app] WITH GRANT OPTION"_s,
                           u"go"_s, u"REVOKE IMPERSONATE ON LOGIN::[bob] TO [app] CASCADE"_s, u"go"_s,
                           u"DENY IMPERSONATE ON LOGIN::[bob] TO [app]"_s, u"go"_s}));
    EXPECT_FALSE(services.requests.front().allOrNothing);

    f.lstResource->selectOnly(rowOf(f, u"srv"_s));
    EXPECT_EQ(f.grdGrant->Cells(0, 1), u"CONNECT SQL"_s);
    // Leaving bob and coming back must show the kept edit, not the state read from the catalog.
    f.lstResource->selectOnly(rowOf(f, u"bob"_s));
    EXPECT_EQ(cells(f, 2), u"001"_s) << "the edited state is shown again";
}

TEST_F(ResourcePageTest, AChangeTakenBackIsNothingToCompile)
{
    ResourceWindow* w = open();
    TfraSecResource& f = *w->fraResource;
    f.lstResource->selectOnly(rowOf(f, u"bob"_s));
    f.grdGrant->SetChecked(kColGrant, 1, true);
    f.grdGrant->SetChecked(kColGrant, 1, false);
    EXPECT_TRUE(w->Modified());
    // The flag records that the cell was touched and stays set after the change is undone; Compile
    // still finds nothing to write, as the state equals the loaded one.
    EXPECT_TRUE(f.Grants()[0].Modified);
    QString text;
    // The reply is set up before Compile, which shows its message while it runs.
    answer(IDOK, &text);
    w->Compile(w);
    EXPECT_EQ(text, u"変更箇所が見つかりませんでした。"_s);
    EXPECT_TRUE(services.requests.empty());
}

TEST_F(ResourcePageTest, SwitchingTheDisplayWithEditsAsksAndNoKeepsTheList)
{
    ResourceWindow* w = open();
    TfraSecResource& f = *w->fraResource;
    f.lstResource->selectOnly(rowOf(f, u"bob"_s));
    f.grdGrant->SetChecked(kColGrant, 1, true);
    QString text;
    answer(IDNO, &text);
    f.rdoall->click();
    EXPECT_EQ(text, u"全ての変更を取り消しますか？"_s);
    // After No the list keeps its two granted entries while the choice stays on all, so the button
    // and the list differ here.
    EXPECT_EQ(listed(f).size(), 2);
    EXPECT_TRUE(f.rdoall->isChecked());
    EXPECT_TRUE(w->Modified());
    answer(IDYES);
    // Yes drops the edits, clears the modified flag and lists the granted securables again.
    f.rdogrant->click();
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(listed(f).size(), 2);
}

TEST_F(ResourcePageTest, ScriptOutputWritesEveryExplicitPermissionAndNothingWithoutSecurables)
{
    ProfileSession s(ServerProfile::V13, QStringLiteral(QV_TEST_DATA_DIR "/fixtures/secres.json"));
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = ServerKind{13, false, 13};
    env.database = u"master"_s;
    env.script.Database = 0;
    // CONTROL is missing because it was never explicitly given. The server class has no ON part,
    // so its statement reads "GRANT CONNECT SQL TO [app]".
    EXPECT_EQ(secResourceScript(s.db(), sourceFor(u"app"_s), u"app"_s, u"master"_s, env),
              (QStringList{u"use [master]\r\ngo"_s, u"GRANT IMPERSONATE ON LOGIN::[bob] TO [app] WITH GRANT OPTION"_s,
                           u"go"_s, u"GRANT VIEW DEFINITION ON LOGIN::[bob] TO [app]"_s, u"go"_s,
                           u"GRANT CONNECT SQL TO [app]"_s, u"go"_s}));
    // Without securables even the "use" heading is left out, so the result is empty.
    EXPECT_TRUE(secResourceScript(s.db(), sourceFor(u"nobody"_s), u"nobody"_s, u"master"_s, env).isEmpty());
}

} // namespace rsecres_test

#include "rsecres_test.moc"
