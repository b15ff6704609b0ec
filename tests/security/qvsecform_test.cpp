// The security windows' frame through a small principal window of its own and recording
// services: what a compile sends from each page, the question before a re-creation that
// cannot run all or nothing, the commit before the run, and a new principal that stays new
// until the server has it.
#include "controls/qvcmdbar.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/sourcehistory_sql.h"
#include "platform/db/dbscripted.h"
#include "security/fschema.h"
#include "security/qvsecform.h"
#include "security/secfakes_test.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"
#include "sqleditor/rmemo.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QMdiArea>
#include <QMenu>
#include <QSet>
#include <QToolButton>

namespace qvsecform_test {

using namespace Qt::StringLiterals;

namespace {

// A database user whose definition is one comment; the server "has" the names in `existing`.
class PrincipalWindow final : public TqvSecurityForm {
    Q_OBJECT
public:
    // The set belongs to the test fixture and is only pointed to. A name the test inserts later is
    // therefore seen at the window's next load, and the set must outlive the window.
    PrincipalWindow(TfrmObject& owner, const DefinitionKind& definition, const SecurityKind& kind,
                    QSet<QString>* names)
        : TqvSecurityForm(owner, definition, kind), existing(names)
    {
        // The page becomes the Qt parent and deletes the edit; the base constructor has already
        // made the page and its layout.
        txtComment = new TqvStrEdit(tabDefine);
        tabDefine->layout()->addWidget(txtComment);
        // textChanged also fires for setText(), which is how the tests edit; textEdited would
        // report typing only and leave the window unmodified.
        connect(txtComment, &QLineEdit::textChanged, this, [this] { OnChange(); });
    }

    TqvStrEdit* txtComment = nullptr;
    QSet<QString>* existing = nullptr;
    QString alter;   // the ALTER script's statement ("" : nothing to alter)
    // Counts the loads, so that a test can tell a reload from a window that merely kept its
    // fields.
    int loads = 0;

protected:
    // Returns whether the server has a principal of this name. The frame relies on the answer
    // after a run to decide if a new principal may stop being new.
    bool LoadDefinition() override
    {
        ++loads;
        return existing->contains(txtName->text());
    }
    // Scripts are lists of lines with each batch closed by go; the name is bracketed as in real
    // statements.
    QStringList CreateScript() override { return {u"CREATE USER "_s + BracketName(txtName->text()), u"go"_s}; }
    QStringList DropScript() override { return {u"DROP USER "_s + BracketName(txtName->text()), u"go"_s}; }
    // An empty list, not a lone go, is how a window says that nothing differs; the compile then
    // reports that no change was found.
    QStringList AlterScript() override
    {
        if (alter.isEmpty())
            return {};
        return {alter, u"go"_s};
    }
};

// Notes each save as text in the order of the calls, for example "before .app 3" for an empty
// database, the name app and type 3. The schema argument is not recorded.
class RecordedHistory final : public SourceHistory {
public:
    void SaveBeforeSource(Connection&, const ScriptEnv&, const QString& database, const QString&, const QString& name,
                          int type) override
    {
        steps << u"before %1.%2 %3"_s.arg(database, name).arg(type);
    }
    void SaveAfterSource(Connection&, const ScriptEnv&, const QString& database, const QString&, const QString& name,
                         int type) override
    {
        // The step is noted before the refusal is thrown, so a test can still see that the save
        // was tried.
        steps << u"after %1.%2 %3"_s.arg(database, name).arg(type);
        if (refuseAfter)
            throw DbError(*refuseAfter);
    }
    QStringList steps;
    std::optional<DbError::Info> refuseAfter;   // the server's refusal of the after-image's read
};

// Takes the shared recorded answers and adds one: the owner query for schema app in Sales,
// answered with dbo, which the schema window opened in the transaction test needs.
QJsonObject fixture()
{
    QJsonObject all = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray statements = all.value(u"statements"_s).toArray();
    statements << QJsonObject{{u"id"_s, u"schema.qrySchema"_s},
                              {u"database"_s, u"Sales"_s},
                              {u"params"_s, QJsonArray{u"app"_s}},
                              {u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
                              {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s}}}};
    // toArray() returned a copy, so the longer list has to be put back or the added answer would
    // be lost.
    all.insert(u"statements"_s, statements);
    return all;
}

// Gives each test an object window on a scripted connection, with recording services and history
// in place of the real ones.
class SecurityFrameTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Services and history are in place before the first window is made, so nothing a window
        // does goes past the recorders.
        SetServices(&services);
        SetSourceHistory(&history);
        // The connection goes to the owner window, while script is filled in here and stays behind
        // as the test's view of the events on that connection.
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<ScriptedConnection>(fixture(), script));
    }
    void TearDown() override
    {
        // Both pointers lead to members of this fixture, so they are withdrawn before it is
        // destroyed.
        SetServices(nullptr);
        SetSourceHistory(nullptr);
        WindowTest::TearDown();
    }
    // Opens a window of kind 3, the database user. An empty name means a new principal, and the
    // last argument is passed on to the window's constructor.
    PrincipalWindow* open(const QString& name, const QString& database = u"Sales"_s, TOpenMode mode = omDefine)
    {
        return TqvSecurityForm::OpenSecurity<PrincipalWindow>(*owner, *SecurityKindOf(3), database,
                                                              {database, QString(), name, QString()}, mode,
                                                              &existing);
    }
    Connection& connection() { return owner->dmSQLServer()->Connection(); }

    RecordingServices services;
    RecordedHistory history;
    // app is on the server from the start; any other name is missing until a test inserts it.
    QSet<QString> existing{u"app"_s};
    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};

} // namespace

// A window is identified by principal and database together: a second request for the same pair is
// aborted without a message, while the same name in another database gets its own window.
TEST_F(SecurityFrameTest, OneWindowPerPrincipalAndDatabase)
{
    PrincipalWindow* a = open(u"app"_s);
    EXPECT_EQ(a->windowTitle(), u"USER - Sales.app @ srv.Sales"_s);
    EXPECT_EQ(a->TaskCaption(), u"app"_s);
    EXPECT_THROW(open(u"app"_s), SilentAbort);
    existing.insert(u"app"_s);
    PrincipalWindow* b = open(u"app"_s, u"Archive"_s);
    EXPECT_NE(a, b) << "the same name in another database is another window";
    // The part before the @ is the principal's database, the part after it the server and the
    // connection's database. Only the first changes, to Archive.
    EXPECT_EQ(b->windowTitle(), u"USER - Archive.app @ srv.Sales"_s);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 3);   // the object list and the two
}

TEST_F(SecurityFrameTest, TheCommandBarAndMenuOfASecurityWindow)
{
    PrincipalWindow* w = open(u"app"_s);
    QStringList buttons;
    // Reads the captions through each button's default action, so the texts compared are those of
    // the actions, in the order of the bar.
    for (QToolButton* button : w->tolCmd->buttons())
        buttons << button->defaultAction()->text();
    EXPECT_EQ(buttons, (QStringList{u"作成(&C)"_s, u"削除(&D)"_s, u"戻す(&R)"_s, u"終了(&X)"_s}));
    EXPECT_EQ(w->pnlName->parentWidget(), w->tolCmd);
    // isVisibleTo() asks whether the box would show if the window did, so the result does not
    // depend on the window being on screen.
    EXPECT_FALSE(w->cmbSchema->isVisibleTo(w));
    QStringList menu;
    for (QAction* action : w->mnuTool->actions())
        menu << action->text();
    EXPECT_EQ(w->mnuTool->title(), u"USER(&O)"_s);
    EXPECT_EQ(menu, (QStringList{u"作成(&C)"_s, u"削除(&D)"_s}));
    EXPECT_EQ(w->actCompile->property("imageIndex").toInt(), 15);
    EXPECT_EQ(w->actDelete->property("imageIndex").toInt(), 41);
    EXPECT_EQ(w->actRefresh->property("imageIndex").toInt(), 16);
    EXPECT_EQ(w->actExit->property("imageIndex").toInt(), 42);
    EXPECT_EQ(w->actOutput, nullptr);

    // Another database is used because app in Sales is already open and a second window for it
    // would be refused.
    PrincipalWindow* source = open(u"app"_s, u"Other"_s, omCross);
    EXPECT_TRUE(source->pageActive(TqvDefinitionForm::PageRole::Source)) << "a mode naming no page: ソース";
}

// Compiles from the source page, from the definition page and for a new user, and compares the
// request handed to the services each time.
TEST_F(SecurityFrameTest, CompileByPage)
{
    // alter is what the window's AlterScript() will return and editorText what is typed on the
    // source page; script and allOrNothing are expected of the request.
    struct Case {
        const char* why;
        bool isNew;
        bool sourcePage;
        QString editorText;
        QString alter;
        QStringList script;
        bool allOrNothing;
    };
    const Case cases[] = {
        {"ソース page of an existing user: DROP and the text, all or nothing", false, true,
         u"CREATE USER [app] WITH DEFAULT_SCHEMA = [x]"_s, {},
         {u"DROP USER [app]"_s, u"go"_s, u"CREATE USER [app] WITH DEFAULT_SCHEMA = [x]"_s}, true},
        {"定義情報 page of an existing user: the ALTER", false, false, {}, u"ALTER USER [app] WITH NAME = [b]"_s,
         {u"ALTER USER [app] WITH NAME = [b]"_s, u"go"_s}, false},
        {"a new user: the CREATE", true, false, {}, {}, {u"CREATE USER [fresh]"_s, u"go"_s}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The recorder keeps requests from one round to the next, so it is emptied for the count
        // of one below to hold.
        services.requests.clear();
        // The mode picks the page in front, and Compile() goes by that page: source sends DROP
        // plus the edited text, definition sends the ALTER or, for a new user, the CREATE.
        PrincipalWindow* w = open(c.isNew ? QString() : u"app"_s, u"Sales"_s, c.sourcePage ? omSource : omDefine);
        w->alter = c.alter;
        if (c.isNew)
            w->txtName->setText(u"fresh"_s);
        // Either edit marks the window as changed, in the place where a user working on that page
        // would make it.
        if (c.sourcePage)
            w->fraMemo->txtSQL->setText(c.editorText);
        else
            w->txtComment->setText(u"edited"_s);
        w->Compile(w);
        ASSERT_EQ(services.requests.size(), 1u);
        const DdlRequest& r = services.requests.front();
        EXPECT_EQ(r.script, c.script);
        EXPECT_EQ(r.allOrNothing, c.allOrNothing);
        EXPECT_TRUE(r.database.isEmpty());
        EXPECT_EQ(r.objName, c.isNew ? u"fresh"_s : u"app"_s);
        // A new user that the server still lacks stays modified after the run, so the mark is
        // cleared before the window is closed.
        w->SetModified(false);
        w->close();
        // A closed window is deleted by a posted event, which would wait for the event loop.
        // Delivering it now removes the window, so the next round can open the same principal
        // again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Dropping and creating again is only all or nothing inside a transaction. Where the text calls
// system procedures that is not possible, so the user is asked first, with No as the default
// button.
TEST_F(SecurityFrameTest, ARecreationWithSystemProceduresAsksFirst)
{
    PrincipalWindow* w = open(u"app"_s, u"Sales"_s, omSource);
    w->fraMemo->txtSQL->setText(u"EXEC sp_grantdbaccess N'app', N'app'\nEXEC sp_addrolemember N'db_owner', N'app'"_s);
    QString question;
    int defaultId = 0;
    // The handler has to be set up before Compile(), which does not return while the question is
    // open. It notes the text and the default button and then clicks No.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        question = box.message();
        defaultId = box.defaultButtonId();
        box.button(IDNO)->click();
    });
    w->Compile(w);
    EXPECT_EQ(question, u"app を削除してから作成し直します。作成に失敗すると元に戻せません。実行しますか？"_s);
    EXPECT_EQ(defaultId, IDNO);
    EXPECT_TRUE(services.requests.empty()) << "No sends nothing";
    // After No the edits are still pending, so the same window can be compiled again below.
    EXPECT_TRUE(w->Modified());

    answer(IDYES);
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_FALSE(services.requests.front().allOrNothing) << "system procedures refuse a user transaction";
}

// AlterScript() returns an empty list here because alter was never set, although the edit marked
// the window as changed.
TEST_F(SecurityFrameTest, NothingToCompileIsToldAndReloaded)
{
    PrincipalWindow* w = open(u"app"_s);
    w->txtComment->setText(u"edited"_s);
    // Taken after opening, which loads too, so that a higher count afterwards can only come from
    // Compile().
    const int loads = w->loads;
    QString text;
    answer(IDOK, &text);
    w->Compile(w);
    EXPECT_EQ(text, u"変更箇所が見つかりませんでした。"_s);
    EXPECT_TRUE(services.requests.empty());
    EXPECT_GT(w->loads, loads);
    // The reload brings back the server's state, so nothing is left to save.
    EXPECT_FALSE(w->Modified());
}

TEST_F(SecurityFrameTest, ACancelledPreviewKeepsTheEdits)
{
    // NotRun is the outcome of a preview the user cancels: the request reaches the services but no
    // statement is run.
    services.outcome = DdlOutcome::NotRun;
    PrincipalWindow* w = open(u"app"_s);
    w->alter = u"ALTER USER [app] WITH NAME = [b]"_s;
    w->txtComment->setText(u"edited"_s);
    w->Compile(w);
    EXPECT_EQ(services.requests.size(), 1u);
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->txtComment->text(), u"edited"_s);
    // Neither the before nor the after image may be saved, since the principal did not change.
    EXPECT_TRUE(history.steps.isEmpty());
}

// Runs a user and then a schema with a transaction open, and looks at the connection's events to
// see which of the two commits first.
TEST_F(SecurityFrameTest, TheOpenTransactionIsCommittedBeforeTheRunOfAPrincipalNotOfASchema)
{
    PrincipalWindow* w = open(u"app"_s);
    w->alter = u"ALTER USER [app] WITH NAME = [b]"_s;
    w->txtComment->setText(u"edited"_s);
    connection().startTransaction();
    // Remembers how many events exist already, so that mid() returns just those that Compile()
    // adds.
    qsizetype events = script->events().size();
    w->Compile(w);
    EXPECT_EQ(script->events().mid(events), QStringList{u"commit"_s});
    // The request and both images carry an empty database name, and 3 is the user's kind. The
    // before image comes first, as it must be read while the old definition still exists.
    EXPECT_EQ(history.steps, (QStringList{u"before .app 3"_s, u"after .app 3"_s}));

    TfrmSchema* schema = TfrmSchema::Create(*owner, u"Sales"_s, QString(), u"app"_s, omDefine);
    // The fixture answers dbo as the owner, so guest is a real change and gives the schema window
    // something to compile.
    schema->cmbOwner->setEditText(u"guest"_s);
    // The user's compile ended the first transaction. Without an open one, the missing commit
    // checked below would prove nothing.
    if (!connection().inTransaction())
        connection().startTransaction();
    events = script->events().size();
    schema->Compile(schema);
    // The list was not cleared, so two requests mean the schema's run did reach the services.
    ASSERT_EQ(services.requests.size(), 2u);
    EXPECT_FALSE(script->events().mid(events).contains(u"commit"_s)) << "nothing is committed before a schema's run";
}

// The principal is changed once the run went through: an after-image that cannot be saved is
// told as that image, not as a failed compile.
TEST_F(SecurityFrameTest, AnAfterImageThatCannotBeSavedIsNamed)
{
    // Makes the second save fail with a server error, while the run itself goes through.
    history.refuseAfter = DbError::Info{208, u"42S02"_s, u"Invalid object name 'dbo.SCRIPT_NAMES'."_s, 1, true};
    PrincipalWindow* w = open(u"app"_s);
    w->alter = u"ALTER USER [app] WITH NAME = [b]"_s;
    w->txtComment->setText(u"edited"_s);
    // Must exist before the action is triggered, so that the message is recorded.
    MsgBoxRecorder boxes;
    w->actCompile->trigger();
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_EQ(boxes.texts(),
              QStringList{u"ユーザー app の変更後ソースを保存できませんでした。\nInvalid object name 'dbo.SCRIPT_NAMES'."_s});
    // Both saves were tried, and the request was sent once: the failure is in the last step only.
    EXPECT_EQ(history.steps, (QStringList{u"before .app 3"_s, u"after .app 3"_s}));
}

// The run returning is no proof that the principal was created. The window loads the name again,
// and only when it is found does it take on the title and state of an existing one.
TEST_F(SecurityFrameTest, ANewPrincipalStaysNewUntilTheServerHasIt)
{
    PrincipalWindow* w = open(QString());
    w->txtName->setText(u"fresh"_s);
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    // fresh is not in existing, so the load after the run finds nothing and the window keeps its
    // new state and its edits.
    EXPECT_TRUE(w->IsNew()) << "the CREATE failed while the run went on";
    EXPECT_EQ(w->windowTitle(), u"USER - 新規"_s);
    EXPECT_TRUE(w->Modified());

    // From here on the load finds the name, as if the second CREATE had succeeded.
    existing.insert(u"fresh"_s);
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 2u);
    EXPECT_EQ(services.requests.back().script.first(), u"CREATE USER [fresh]"_s) << "created again, not altered";
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->windowTitle(), u"USER - Sales.fresh @ srv.Sales"_s);
    EXPECT_FALSE(w->Modified());
}

} // namespace qvsecform_test

#include "qvsecform_test.moc"
