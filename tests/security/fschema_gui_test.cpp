// The schema window as a user drives it, over the scripted session and the program's DDL road.
#include "controls/qvcmdbar.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbscripted.h"
#include "security/fschema.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QMdiArea>
#include <QTimer>

namespace fschema_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Joins two fixtures: the common definition form statements first, then those of the schema
// window. Everything else in the result comes from the common file.
QJsonObject fixture()
{
    QJsonObject all = readDefFormFixture(u"defform-v13.json"_s);
    QJsonArray statements = all.value(u"statements"_s).toArray();
    QFile f(QStringLiteral(QV_TEST_DATA_DIR "/fixtures/schema-window.json"));
    f.open(QIODevice::ReadOnly);
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(u"statements"_s).toArray())
        statements << v;
    // toArray gave a copy, so the longer list has to be put back into the object.
    all.insert(u"statements"_s, statements);
    return all;
}

// Ends the log window once its run is over.
void closeLogWhenDone(int triesLeft = 100000)
{
    // Looks once per turn of the event loop and sets itself up again until the run has ended. It
    // is started before the compile, because the log window does not exist until then. The count
    // stops it if no log ever finishes.
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        if (log && log->FEndProc())
            log->btnCancel()->click();
        else if (triesLeft > 0)
            closeLogWhenDone(triesLeft - 1);
    });
}

// Lets the run go on after a failing batch.
void goOnAfterErrors(int triesLeft = 100000)
{
    // Waits in the same way, but acts as soon as the log window exists: the box must be cleared
    // before the failing batch would stop the run.
    QTimer::singleShot(0, [=] {
        if (TfrmDDLExec* log = TfrmDDLExec::Current())
            log->chkErrorStop()->setChecked(false);
        else if (triesLeft > 0)
            goOnAfterErrors(triesLeft - 1);
    });
}

// Opens a session on a scripted connection for each test. The tests open schema windows from it
// and then read from script which statements were sent, usually from a mark taken just before the
// action.
class SchemaWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        // Has to come first, as the session below is created on the main window.
        WindowTest::SetUp();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<ScriptedConnection>(fixture(), script));
    }
    TfrmSchema* open(const QString& name, const QString& database = u"Sales"_s, TOpenMode mode = omDefine)
    {
        // The schema argument is a text no fixture owner has, so an owner shown later must come
        // from the read and not from here.
        return TfrmSchema::Create(*owner, database, u"ignored"_s, name, mode);
    }
    // The statements sent from `from` on that are neither reads nor "use" lines.
    QStringList ddlSent(std::size_t from) const
    {
        QStringList sent;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            const ScriptedCall& call = script->calls()[i];
            // Catalog reads carry a query id and are left out. The "use " test minds the case, so
            // a single statement that starts with "USE [Sales] DROP" still counts as DDL.
            if (call.queryId.isEmpty() && !call.sql.startsWith(u"use "_s))
                sent << call.sql;
        }
        return sent;
    }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};

} // namespace

TEST_F(SchemaWindowTest, AnExistingSchemaShowsItsOwnerUnderItsDatabasesKey)
{
    TfrmSchema* w = open(u"app"_s);
    EXPECT_EQ(w->windowTitle(), u"SCHEMA - Sales.app @ srv.Sales"_s);
    EXPECT_EQ(w->TaskCaption(), u"app"_s);
    EXPECT_EQ(w->cmbOwner->currentText(), u"dbo"_s) << "the owner read replaces the schema argument";
    EXPECT_FALSE(w->pnlName->isEnabled());
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabSource)));
    EXPECT_EQ(w->ObjType(), 125);
    EXPECT_FALSE(w->Modified());

    // The count is taken before the second try, so a child window left behind by the refused one
    // would show.
    const qsizetype children = main->mdiArea()->subWindowList().size();
    EXPECT_THROW(open(u"app"_s), SilentAbort);
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), children);
    // The database is part of the window's key: the same schema name in Archive opens a second
    // window where a repeat in Sales was refused.
    TfrmSchema* archive = open(u"app"_s, u"Archive"_s);
    EXPECT_EQ(archive->windowTitle(), u"SCHEMA - Archive.app @ srv.Sales"_s);
    EXPECT_EQ(archive->cmbOwner->currentText(), u"guest"_s) << "read in Archive, not in the session's database";
}

TEST_F(SchemaWindowTest, AMissingSchemaIsToldAndNoWindowStays)
{
    QString text;
    // Set up before open, since the message box comes up while the window is still being created.
    answer(IDOK, &text);
    EXPECT_THROW(open(u"gone"_s), SilentAbort);
    EXPECT_EQ(text, u"定義情報を読み込めませんでした。"_s);
}

TEST_F(SchemaWindowTest, ANewSchemaIsOwnedByTheSessionsUserAndChecksItsName)
{
    // An empty name asks for a new schema. There is no owner to read, so the session's user is put
    // in.
    TfrmSchema* w = open(QString());
    EXPECT_EQ(w->windowTitle(), u"SCHEMA - 新規"_s);
    EXPECT_EQ(w->TaskCaption(), u"新規"_s);
    EXPECT_EQ(w->cmbOwner->currentText(), owner->g_User);
    EXPECT_TRUE(w->pnlName->isEnabled());
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabSource)));
    EXPECT_FALSE(w->actDelete->isEnabled());

    const std::size_t before = script->calls().size();
    QString text;
    answer(IDOK, &text);
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(text, u"名前を入力して下さい。"_s);
    // With a name filled in and the database emptied, the other check gets its turn. Both refusals
    // happen before anything is sent.
    w->cmbDatabase->setEditText(QString());
    w->txtName->setText(u"x"_s);
    answer(IDOK, &text);
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(text, u"データベース名を入力して下さい。"_s);
    EXPECT_TRUE(ddlSent(before).isEmpty());
}

TEST_F(SchemaWindowTest, TheDefinitionPageAltersTheOwnerAndNothingIsCommittedFirst)
{
    TfrmSchema* w = open(u"app"_s);
    // The edit alone must set Modified.
    w->cmbOwner->setEditText(u"guest"_s);
    EXPECT_TRUE(w->Modified());
    const std::size_t before = script->calls().size();
    w->actCompile->trigger();
    // The whole list is compared, so a commit or other extra statement ahead of the ALTER would
    // fail here.
    EXPECT_EQ(ddlSent(before), QStringList{u"ALTER AUTHORIZATION ON SCHEMA::[app] TO [guest]"_s});
    // A compile that succeeds loads the definition again, which clears the mark and replaces the
    // typed guest with what the fixture answers.
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(w->cmbOwner->currentText(), u"dbo"_s) << "reloaded from the (scripted) server";
}

TEST_F(SchemaWindowTest, ANewSchemaWhoseCreateFailedStaysNew)
{
    TfrmSchema* w = open(QString());
    w->txtName->setText(u"fresh"_s);
    w->cmbOwner->setEditText(u"nobody"_s);
    const std::size_t before = script->calls().size();
    // Both helpers must be waiting before the trigger, because the log window appears during the
    // compile. This one keeps the run going past the failed batch, the next one closes the log at
    // its end.
    goOnAfterErrors();
    closeLogWhenDone();
    w->actCompile->trigger();
    EXPECT_EQ(ddlSent(before), QStringList{u"CREATE SCHEMA [fresh] AUTHORIZATION [nobody]"_s});
    // After a failed create no schema exists, so the window must not turn into one for an existing
    // schema. Otherwise the next try would send an ALTER instead of a CREATE.
    EXPECT_TRUE(w->IsNew());
    EXPECT_EQ(w->windowTitle(), u"SCHEMA - 新規"_s);
    EXPECT_EQ(w->cmbOwner->currentText(), u"nobody"_s) << "the entries stay for another try";
    EXPECT_TRUE(w->Modified());
}

TEST_F(SchemaWindowTest, DeleteRunsOneStatementInTheSchemasDatabase)
{
    TfrmSchema* w = open(u"app"_s);
    // Turns null once the window is destroyed, which a plain pointer could not tell.
    QPointer<TfrmSchema> alive(w);
    const std::size_t before = script->calls().size();
    QString question;
    QString done;
    // Two boxes follow each other. The reply to the second is set up inside the handler of the
    // first, after Yes is clicked. No is the default, so a stray Enter deletes nothing.
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        question = box.message();
        EXPECT_EQ(box.defaultButtonId(), IDNO);
        box.button(IDYES)->click();
        answer(IDOK, &done);
    });
    w->actDelete->trigger();
    EXPECT_EQ(question, u"オブジェクトを削除しますか？"_s);
    EXPECT_EQ(done, u"オブジェクトが削除されました。"_s);
    // USE and DROP travel in one batch, so the drop lands in the schema's database whatever the
    // session's current one is.
    EXPECT_EQ(ddlSent(before), QStringList{u"USE [Sales] DROP SCHEMA [app]"_s});
    // The window is removed by a deferred delete, which does not happen by itself without a
    // running event loop. Sending the event here lets the next line see the result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(SchemaWindowTest, TheOwnerListIsTheDatabasesUsers)
{
    TfrmSchema* w = open(u"app"_s);
    // Opening the popup is the step that has the list ready to read. Filling it must leave the
    // current owner in place, which the last check covers.
    w->cmbOwner->showPopup();
    w->cmbOwner->hidePopup();
    QStringList items;
    for (int i = 0; i < w->cmbOwner->count(); ++i)
        items << w->cmbOwner->itemText(i);
    EXPECT_EQ(items, (QStringList{u"app"_s, u"dbo"_s, u"guest"_s}));
    EXPECT_EQ(w->cmbOwner->currentText(), u"dbo"_s);
}

TEST_F(SchemaWindowTest, TheDispatcherOpensSchemaCodesAndTheWindowIsDrawn)
{
    // The openers are shared by the whole program. Clearing them first proves that the installed
    // window covers the three codes, and clearing them again later leaves nothing for other tests.
    ClearObjectOpeners();
    InstallSchemaWindow();
    for (const int code : {4, 125, 126})
        EXPECT_NE(ObjectOpenerFor(code), nullptr) << code;
    const std::optional<QVariantList> args =
        ObjectOpenArguments(126, u"Sales"_s, u"dbo"_s, u"app"_s, omSource, 0, QString());
    ASSERT_TRUE(args);
    // The opener returns a more general type, so the cast also shows that the right kind of window
    // was made.
    auto* w = qobject_cast<TfrmSchema*>((*ObjectOpenerFor(126))(*owner, *args));
    ASSERT_NE(w, nullptr);
    // The open mode omSource decides the page that is in front at the start.
    EXPECT_TRUE(w->pageActive(TqvDefinitionForm::PageRole::Source));
    EXPECT_EQ(w->fraMemo->txtSQL->text(), u"use [Sales]\r\ngo\r\nCREATE SCHEMA [app] AUTHORIZATION [dbo]\r\ngo"_s);
    EXPECT_TRUE(w->actCompile->isEnabled()) << "the ソース page compiles without an edit";
    ClearObjectOpeners();
    // Goes back to the definition page so that the picture shows the entry fields and not the
    // script.
    w->ChangePage(w->pagObject->indexOf(w->tabDefine));
    const QString shot = QDir::temp().filePath(u"schema-window.png"_s);
    EXPECT_TRUE(w->grab().save(shot));
}

} // namespace fschema_gui_test
