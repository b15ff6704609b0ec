// The definition windows' shared protocol, through a small window of its own on a scripted
// connection: opening, page change, compile, delete, save, the command bar.
#include "controls/fprint.h"
#include "controls/qvcmdbar.h"
#include "controls/qvprinter.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvdefform.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/sourcehistory_sql.h"
#include "platform/db/dbscripted.h"
#include "platform/text/textcodec.h"
#include "shell/dsqlserver.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/shell_sql.h"
#include "support/msgboxrecorder.h"
#include "support/menubutton.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

namespace qvdefform_test {

using namespace Qt::StringLiterals;

namespace {

// A definition window of a view-like object whose definition is one comment.
class CommentWindow final : public TqvDefinitionForm {
    Q_OBJECT
public:
    // The comment edit goes on the define page, and the source and grant pages are added after it.
    // Its textChanged signal calls OnChange(), so a test makes the window modified just by setting
    // the text.
    CommentWindow(TfrmObject& owner, const DefinitionKind& kind) : TqvDefinitionForm(owner, kind)
    {
        txtComment = new TqvStrEdit(tabDefine);
        txtComment->setObjectName(u"txtComment"_s);
        tabDefine->layout()->addWidget(txtComment);
        connect(txtComment, &QLineEdit::textChanged, this, [this] { OnChange(); });
        addSourcePage();
        addPage(PageRole::Grant, new QLabel(u"grants"_s));
    }

    TqvStrEdit* txtComment = nullptr;
    // Counts the calls of LoadDefinition(), failing ones included. Tests compare it before and
    // after a step to tell whether the window read its object again.
    int loads = 0;
    // Set after the window is open, so the first load succeeds and a later one throws.
    bool failLoad = false;
    // Makes CreateScript() give white space alone, the case in which the window finds nothing to
    // compile.
    bool blankCreate = false;

protected:
    // Gives false when no row matches. Open() then tells the user that the object is missing and
    // leaves no window behind, so a missing row must not be reported by an exception here.
    bool LoadDefinition() override
    {
        ++loads;
        if (failLoad)
            throw DbError::client(u"load failed"_s);
        const DefinitionIdentity id = Identity();
        // The database comes from the Use() text in front of the select, while schema and name are
        // bound to :OWNER and :NAME in that order. The query is handed out by reference and
        // belongs to the owner form's side, so the field is read before the close below.
        Query& q = OwnerForm()->OpenSQL(
            OwnerForm()->Use(id.database) + u"select comment from defs where schema_name = :OWNER and name = :NAME"_s,
            {id.schema, id.name});
        const bool found = !q.isEmpty();
        if (found)
            txtComment->setText(q.field(0).asString());
        q.close();
        txtComment->Save();
        return found;
    }
    QStringList CreateScript() override
    {
        // Spaces, a line break and a tab: a list that is not empty but has nothing to run, which a
        // plain isEmpty() on the list would miss.
        if (blankCreate)
            return {u" \r\n\t"_s};
        // For dbo.v1 with the comment hello this gives CREATE VIEW [dbo].[v1] AS SELECT 'hello',
        // the text that the tests expect on the source page and among the statements sent.
        return {u"CREATE VIEW "_s + objectName() + u" AS SELECT "_s + QuoteSQLString(txtComment->text())};
    }
    // The go line ends the batch, so the drop and the create reach the server as two statements.
    // DropStatement() has no such line because a delete sends it as one statement, behind a use of
    // the database.
    QStringList DropScript() override { return {u"DROP VIEW "_s + objectName(), u"go"_s}; }
    QString DropStatement() override { return u"DROP VIEW "_s + objectName(); }
    // Shows its own box before it throws SilentAbort, so the caller can stop without a second
    // message. The comment "bad" is the one value refused; the page change test uses it to make a
    // compile fail before anything is sent.
    void CheckInput() override
    {
        if (txtComment->text() == u"bad"_s) {
            MsgBox(u"bad comment"_s, MB_ICONWARNING);
            throw SilentAbort();
        }
    }

private:
    // Hides QObject::objectName() within this class: the scripts need the two-part SQL name, such
    // as [dbo].[v1], not the Qt object name.
    QString objectName() const
    {
        const DefinitionIdentity id = Identity();
        return BracketName(id.schema, true) + u'.' + BracketName(id.name, true);
    }
};

// Notes each image; an image given a refusal fails with it, as the history's read of its
// script-name table does when the server refuses it.
class RecordedHistory final : public SourceHistory {
public:
    void SaveBeforeSource(Connection&, const ScriptEnv&, const QString&, const QString&, const QString& name,
                          int type) override
    {
        // The step is noted before the refusal is thrown, so a refused image still shows in the
        // list. For view v1 the text is "before v1 47", the name followed by the type number.
        steps << u"before %1 %2"_s.arg(name).arg(type);
        if (refuseBefore)
            throw DbError(*refuseBefore);
    }
    void SaveAfterSource(Connection&, const ScriptEnv&, const QString&, const QString&, const QString& name,
                         int type) override
    {
        steps << u"after %1 %2"_s.arg(name).arg(type);
        if (refuseAfter)
            throw DbError(*refuseAfter);
    }
    QStringList steps;
    // Empty means that the image succeeds. A test sets one of the two to choose which side of the
    // compile fails.
    std::optional<DbError::Info> refuseBefore;
    std::optional<DbError::Info> refuseAfter;
};

// Answers the next boxes in turn.
void answerInTurn(QList<int> ids)
{
    // Ends the recursion: once the list is used up no further handler is armed, and a box beyond
    // those listed is not answered from here.
    if (ids.isEmpty())
        return;
    // The lambda holds its own copy of the list and is mutable so that it can take the first id
    // off. With {IDYES, IDOK} the first box gets Yes, the handler arms itself again with {IDOK},
    // and the second box gets OK.
    whenModal<TqvMsgDialog>([ids](TqvMsgDialog& box) mutable {
        const int id = ids.takeFirst();
        box.button(id)->click();
        answerInTurn(ids);
    });
}

// Closed windows free themselves once the deferred deletes run.
void freeClosedWindows()
{
    // processEvents() alone does not run deletes that were deferred at the current loop level, so
    // they are sent explicitly first. A null receiver means the events of all objects. Tests call
    // this before they check that a window is gone or still there.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Ends the log window once its run is over.
void closeLogWhenDone(QStringList* lines = nullptr, int triesLeft = 100000)
{
    // Polls with zero timers, since the log window does not exist yet when a test calls this ahead
    // of the compile. The lambda copies the pointer, so the caller's list must outlive the run.
    // triesLeft bounds the polling if the run never ends.
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        if (log && log->FEndProc()) {
            // The lines are copied before the click, because the log window may not outlast it.
            if (lines)
                *lines = log->LogLines();
            log->btnCancel()->click();
        } else if (triesLeft > 0) {
            closeLogWhenDone(lines, triesLeft - 1);
        }
    });
}

const DefinitionKind& viewKind()
{
    // 47 is the number that ObjType() gives for these windows and that ends the history steps. The
    // result is dereferenced at once, so a kind must exist for it.
    return *DefinitionKindOf(47);
}

class DefinitionFormTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The history is a member of the fixture and is installed by address. It goes in before
        // the first logon, and TearDown() takes it out again before the member is destroyed.
        SetSourceHistory(&history);
        owner = open();
    }
    void TearDown() override
    {
        SetSourceHistory(nullptr);
        // The choosers set by tests may capture locals by reference, so none may stay installed
        // once the test body has returned.
        TqvDefinitionForm::SetSaveFileChooser({});
        WindowTest::TearDown();
    }
    TfrmObject* open()
    {
        // The new connection sets script through the argument. After a second open() it therefore
        // points at the later back end, and ddlSent() and events() report on that one.
        return TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<ScriptedConnection>(readFixture(u"defform-v13.json"_s), script));
    }
    CommentWindow* openWindow(const QString& name, const QString& schema = u"dbo"_s, TOpenMode mode = omDefine)
    {
        // An empty name opens the window for a new object. Open() throws SilentAbort when the
        // object is already open on this connection or cannot be found, so a normal return means a
        // new window.
        return TqvDefinitionForm::Open<CommentWindow>(*owner, viewKind(), {u"Sales"_s, schema, name, {}}, mode);
    }
    // Statements sent after the logon's: those that name a view.
    QStringList ddlSent() const
    {
        QStringList texts;
        for (const ScriptedCall& call : script->calls()) {
            // The match is case-sensitive: the lower-case select of LoadDefinition() stays out,
            // the CREATE VIEW and DROP VIEW texts stay in. The list grows over the whole test, so
            // a test that compiles more than once compares from a remembered size.
            if (call.sql.contains(u"VIEW"_s))
                texts << call.sql;
        }
        return texts;
    }
    // Counts the object list windows of the connections as well as the definition windows, so
    // tests compare with an earlier count and not with a fixed number.
    int childCount() const { return int(main->mdiArea()->subWindowList().size()); }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
    RecordedHistory history;
};

} // namespace

TEST_F(DefinitionFormTest, ASecondOpenOfTheSameObjectBringsTheFirstForward)
{
    CommentWindow* first = openWindow(u"v1"_s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), u"VIEW - Sales.dbo.v1 @ srv.Sales"_s);
    EXPECT_EQ(first->TaskCaption(), u"v1"_s);
    EXPECT_EQ(first->txtComment->text(), u"hello"_s);
    EXPECT_FALSE(first->pnlName->isEnabled());
    EXPECT_EQ(first->ObjType(), 47);
    // A second object is opened so that v1 is no longer the active window. Without it, the check
    // that the first window comes forward would pass even if nothing were activated.
    CommentWindow* other = openWindow(u"v9"_s);
    const int children = childCount();
    const int loads = first->loads;

    // The refusal is a SilentAbort and no box is answered here: bringing the open window forward
    // is the whole reply to the user.
    EXPECT_THROW(openWindow(u"v1"_s), SilentAbort);
    EXPECT_EQ(childCount(), children) << "nothing was built";
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), first->subWindow()) << "the open one came forward";

    // Another logon with the same login, server and database is another connection: it opens
    // the object in a window of its own, its caption carrying the connection's number.
    TfrmObject* secondConnection = open();
    CommentWindow* own = TqvDefinitionForm::Open<CommentWindow>(*secondConnection, viewKind(),
                                                                {u"Sales"_s, u"dbo"_s, u"v1"_s, {}}, omDefine);
    EXPECT_NE(own, first);
    EXPECT_EQ(own->windowTitle(), u"VIEW - Sales.dbo.v1 @ srv.Sales (2)"_s);
    EXPECT_EQ(childCount(), children + 2) << "the second connection's object list window and its own";
    EXPECT_EQ(first->windowTitle(), u"VIEW - Sales.dbo.v1 @ srv.Sales"_s);
    EXPECT_EQ(first->loads, loads);
    // Moves the focus away from the second connection's window first, for the same reason: the
    // next open must be seen to activate it, and not the window that the first connection has for
    // the same name.
    main->mdiArea()->setActiveSubWindow(other->subWindow());
    EXPECT_THROW(TqvDefinitionForm::Open<CommentWindow>(*secondConnection, viewKind(),
                                                         {u"Sales"_s, u"dbo"_s, u"v1"_s, {}}, omDefine),
                 SilentAbort);
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), own->subWindow()) << "its own came forward";
}

TEST_F(DefinitionFormTest, ANewObjectShowsOnlyWhatANewObjectHas)
{
    CommentWindow* w = openWindow(QString());
    EXPECT_EQ(w->windowTitle(), u"VIEW - 新規"_s);
    EXPECT_EQ(w->TaskCaption(), u"新規"_s);
    EXPECT_TRUE(w->pnlName->isEnabled());
    // The pages stay in the control and are just hidden, so their indexes remain valid for a new
    // object too.
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabSource)));
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->page(TqvDefinitionForm::PageRole::Grant))));
    EXPECT_EQ(w->loads, 0) << "nothing to read for a new object";
    EXPECT_FALSE(w->actDelete->isEnabled());
    EXPECT_FALSE(w->actSave->isEnabled());
}

TEST_F(DefinitionFormTest, AMissingObjectIsToldAndNoWindowStays)
{
    const int children = childCount();
    QString text;
    // Armed before the call, because the box is modal and the open does not return until it is
    // answered.
    answer(IDOK, &text);
    EXPECT_THROW(openWindow(u"gone"_s), SilentAbort);
    EXPECT_EQ(text, u"オブジェクトが見つからないか、参照できませんでした。"_s);
    // The window that was being opened is freed by a deferred delete, so it would still be counted
    // without this.
    freeClosedWindows();
    EXPECT_EQ(childCount(), children);
    EXPECT_TRUE(main->findChildren<CommentWindow*>().isEmpty());
}

TEST_F(DefinitionFormTest, PageChangeOfAModifiedWindow)
{
    struct Case {
        const char* why;
        QString comment;
        QList<int> answers;       // the compile question, then any further box
        bool pageChanges;
        QString commentAfter;
        bool modifiedAfter;
    };
    // In the Yes case the compile starts, CheckInput() refuses "bad" with a box that takes the
    // IDOK, and its SilentAbort ends the page change too. No and Cancel need one answer, as no
    // compile begins.
    const Case cases[] = {
        {"No discards the edits and shows the stored object", u"edited"_s, {IDNO}, true, u"hello"_s, false},
        {"Yes with a failing check keeps page and edits", u"bad"_s, {IDYES, IDOK}, false, u"bad"_s, true},
        {"Cancel keeps page and edits", u"edited"_s, {IDCANCEL}, false, u"edited"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CommentWindow* w = openWindow(u"v1"_s);
        w->txtComment->setText(c.comment);
        ASSERT_TRUE(w->Modified());
        answerInTurn(c.answers);
        const int source = w->pagObject->indexOf(w->tabSource);
        w->pagObject->requestPage(source);
        // requestPage() may refuse, so the page is compared with the wanted one instead of
        // assuming the change. The check covers both results through pageChanges.
        EXPECT_EQ(w->pagObject->currentIndex() == source, c.pageChanges);
        EXPECT_EQ(w->txtComment->text(), c.commentAfter);
        EXPECT_EQ(w->Modified(), c.modifiedAfter);
        // Painting must be on again on each way out of the page change, including the two that
        // leave the page as it was; otherwise the window would stay frozen.
        EXPECT_TRUE(w->updatesEnabled());
        if (c.pageChanges) {
            // The source shows 'hello', not 'edited': after No the script is built from the
            // definition read again from the server, not from the discarded input.
            EXPECT_EQ(w->fraMemo->txtSQL->text(), u"CREATE VIEW [dbo].[v1] AS SELECT 'hello'"_s);
        }
        // Two cases end with their edits kept. Clearing the flag lets the window close with
        // nothing left to ask about, so the next case starts with v1 not open.
        w->SetModified(false);
        w->close();
        freeClosedWindows();
    }
    EXPECT_TRUE(ddlSent().isEmpty()) << "no compile ran";
}

TEST_F(DefinitionFormTest, PaintingIsOnAgainAfterAFailingLoad)
{
    CommentWindow* w = openWindow(u"v1"_s);
    // Set after the open, which needed a load of its own to succeed.
    w->failLoad = true;
    QString text;
    answer(IDOK, &text);
    // The page changes even though the read failed. The failure is told in a box, not passed on to
    // the caller as an exception, and the window ends up unmodified.
    EXPECT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabSource)));
    EXPECT_EQ(text, u"ビュー dbo.v1 の定義情報を読み込めませんでした。\nload failed"_s) << "the box names what was read";
    EXPECT_TRUE(w->updatesEnabled());
    EXPECT_FALSE(w->Modified());
}

TEST_F(DefinitionFormTest, ANameListTheServerRefusesIsNamedAndTheBoxKeepsItsText)
{
    const QString refused = u"Invalid object name 'sys.schemas'."_s;
    const QJsonObject error{
        {u"error"_s, QJsonObject{{u"number"_s, 208}, {u"state"_s, u"42S02"_s}, {u"message"_s, refused}}}};
    // The SQL texts are built for this server kind and must equal what the window sends, since the
    // scripted answers are found by their text.
    const ServerKind v13{13, false, 13};
    const QString schemas = UserListSql(v13, u"Sales"_s, false);
    QJsonObject schemasRefused = readFixture(u"defform-v13.json"_s);
    QJsonArray statements = schemasRefused.value(u"statements"_s).toArray();
    statements << QJsonObject{{u"sql"_s, schemas}, {u"error"_s, error.value(u"error"_s)}};
    // The array taken out above is a copy, so it has to be put back for the added statement to
    // count.
    schemasRefused.insert(u"statements"_s, statements);
    const struct {
        const char* why;
        QJsonObject fixture;
        // A pointer to member, so that one loop can drive either drop-down of whichever window it
        // has just opened.
        TqvComboBox* TqvDefinitionForm::*box;
        QString told;
    } cases[] = {
        // The logon reads the databases once; the drop-down's read is refused.
        {"the databases", answeringAfterTheFirst(readFixture(u"defform-v13.json"_s), DatabaseListSql(v13), error),
         &TqvDefinitionForm::cmbDatabase, u"データベースの一覧を読み込めませんでした。\n"_s + refused},
        {"the schemas", schemasRefused, &TqvDefinitionForm::cmbSchema,
         u"スキーマの一覧を読み込めませんでした。\n"_s + refused},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The servers are srv1 and srv2, so the two logons stay distinct from each other and from
        // the fixture's own on srv.
        TfrmObject* other = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv%1"_s.arg(++n),
                                               std::make_unique<ScriptedConnection>(c.fixture, script));
        CommentWindow* w =
            TqvDefinitionForm::Open<CommentWindow>(*other, viewKind(), {u"Sales"_s, u"dbo"_s, u"v1"_s, {}}, omDefine);
        TqvComboBox* box = w->*c.box;
        const QString text = box->currentText();
        // Created after the window is open, so it records the boxes of the drop-down alone.
        MsgBoxRecorder boxes;
        // Dropping the list down is what triggers the read. The refusal must give one box and
        // leave the text in the edit part as it was, since the user may still work with that name.
        box->showPopup();
        box->hidePopup();
        EXPECT_EQ(boxes.texts(), QStringList{c.told}) << "the list, not the window's caption";
        EXPECT_EQ(box->currentText(), text);
        w->close();
    }
}

TEST_F(DefinitionFormTest, ReloadAsksBeforeDroppingEdits)
{
    CommentWindow* w = openWindow(u"v1"_s);
    w->txtComment->setText(u"edited"_s);
    QString text;
    // The first answer is No, which must keep "edited". The same action is then triggered again
    // with Yes, which reads the object again and brings back "hello".
    answer(IDNO, &text);
    w->actRefresh->trigger();
    EXPECT_EQ(text, u"全ての変更を取り消しますか？"_s);
    EXPECT_EQ(w->txtComment->text(), u"edited"_s);
    answer(IDYES);
    w->actRefresh->trigger();
    EXPECT_EQ(w->txtComment->text(), u"hello"_s);
    EXPECT_FALSE(w->Modified());
}

TEST_F(DefinitionFormTest, CompileChecksTheIdentityFirst)
{
    CommentWindow* w = openWindow(QString());
    w->txtComment->setText(u"x"_s);
    QString text;
    answer(IDOK, &text);
    // Called directly and not through actCompile, so that the SilentAbort reaches the test. The
    // check of the name comes before any script is sent, and the edits survive it.
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(text, u"名前を入力して下さい。"_s);
    EXPECT_TRUE(w->Modified());
    EXPECT_TRUE(ddlSent().isEmpty());
}

TEST_F(DefinitionFormTest, ABlankScriptIsNothingToCompile)
{
    CommentWindow* w = openWindow(QString());
    // With a name typed in, the identity check passes and the compile gets as far as the blank
    // script.
    w->txtName->setText(u"v9"_s);
    w->blankCreate = true;
    QString text;
    answer(IDOK, &text);
    w->Compile(w);
    EXPECT_EQ(text, u"変更箇所が見つかりませんでした。"_s);
    // Although nothing was sent, the window now stands for an existing object: it reads v9 for the
    // first time, gets "made" from the server and takes the caption of a stored view.
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->loads, 1) << "reloaded as an existing object";
    EXPECT_EQ(w->txtComment->text(), u"made"_s);
    EXPECT_EQ(w->windowTitle(), u"VIEW - Sales.dbo.v9 @ srv.Sales"_s);
    EXPECT_TRUE(ddlSent().isEmpty());
    EXPECT_TRUE(history.steps.isEmpty());
}

TEST_F(DefinitionFormTest, ARefusedPreviewSendsNothing)
{
    Option.ShowDDL = true;
    CommentWindow* w = openWindow(u"v1"_s);
    w->txtComment->setText(u"changed"_s);
    QString previewed;
    whenModal<TfrmDDLPreview>([&](TfrmDDLPreview& preview) {
        previewed = preview.windowTitle();
        // Rejecting the preview ends the compile before the before-image is taken, which is why
        // the history has no step at the end of this test.
        preview.reject();
    });
    w->actCompile->trigger();
    EXPECT_EQ(previewed, u"dbo.v1 のコンパイル"_s);
    EXPECT_TRUE(ddlSent().isEmpty());
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->txtComment->text(), u"changed"_s);
    EXPECT_TRUE(history.steps.isEmpty());
}

TEST_F(DefinitionFormTest, AFailedRunKeepsTheEditsAndUndoesTheDrop)
{
    CommentWindow* w = openWindow(u"v1"_s);
    const int loads = w->loads;
    // The logon has events of its own. Remembering the size lets mid() pick out those of this run:
    // begin, then rollback.
    const qsizetype events = script->events().size();
    w->txtComment->setText(u"fails"_s);
    QStringList log;
    // Armed before the compile, because the log window stays open after a failed run and someone
    // has to close it.
    closeLogWhenDone(&log);
    w->actCompile->trigger();
    EXPECT_EQ(ddlSent(), (QStringList{u"DROP VIEW [dbo].[v1]"_s, u"CREATE VIEW [dbo].[v1] AS SELECT 'fails'"_s}));
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"rollback"_s}))
        << "the drop is rolled back with the failed create";
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last(), u"エラーが発生したため、すべての変更を取り消しました。"_s);
    // The before-image is saved ahead of the run and stays even though the run is undone. The
    // after-image needs a run that succeeded.
    EXPECT_EQ(history.steps, QStringList{u"before v1 47"_s}) << "no after-image";
    EXPECT_EQ(w->loads, loads) << "no reload";
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(w->txtComment->text(), u"fails"_s);
}

TEST_F(DefinitionFormTest, AGoodRunSavesBothImagesAndReloads)
{
    // The log window closes itself after a good run, so no closeLogWhenDone() is needed here, and
    // none may be left over at the end.
    Option.CloseDDL = true;
    CommentWindow* w = openWindow(u"v1"_s);
    const int loads = w->loads;
    const qsizetype events = script->events().size();
    w->txtComment->setText(u"changed"_s);
    w->actCompile->trigger();
    EXPECT_EQ(ddlSent(), (QStringList{u"DROP VIEW [dbo].[v1]"_s, u"CREATE VIEW [dbo].[v1] AS SELECT 'changed'"_s}));
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"commit"_s}));
    EXPECT_EQ(history.steps, (QStringList{u"before v1 47"_s, u"after v1 47"_s}));
    // One more load: the window reads back what the server now holds, and that also clears the
    // modified flag.
    EXPECT_EQ(w->loads, loads + 1);
    EXPECT_FALSE(w->Modified());
    EXPECT_EQ(TfrmDDLExec::Current(), nullptr);
}

// A source image that cannot be saved is named with the server's text: a before-image keeps the
// compile from running and says so; an after-image comes once the object is compiled, so the
// box names the image, never the compile.
TEST_F(DefinitionFormTest, AnImageThatCannotBeSavedIsNamedAndNotTheCompile)
{
    Option.CloseDDL = true;
    const DbError::Info refusal{208, u"42S02"_s, u"Invalid object name 'dbo.SCRIPT_NAMES'."_s, 1, true};
    struct Case {
        const char* why;
        bool before;
        QString box;
        QStringList sent;
        QStringList steps;
    };
    // A refused before-image gives three lines: the image, the compile that did not take place,
    // the server's text; nothing is sent. A refused after-image gives two lines, as the drop and
    // the create have already run.
    const Case cases[] = {
        {"before-image", true,
         u"ビュー dbo.v1 の変更前ソースを保存できませんでした。\nビュー dbo.v1 を変更できませんでした。\n"_s
             + refusal.message,
         {},
         {u"before v1 47"_s}},
        {"after-image", false, u"ビュー dbo.v1 の変更後ソースを保存できませんでした。\n"_s + refusal.message,
         {u"DROP VIEW [dbo].[v1]"_s, u"CREATE VIEW [dbo].[v1] AS SELECT 'changed'"_s},
         {u"before v1 47"_s, u"after v1 47"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The history belongs to the fixture and lives across both cases, so the steps and
        // refusals of the first must not leak into the second.
        history.steps.clear();
        history.refuseBefore.reset();
        history.refuseAfter.reset();
        (c.before ? history.refuseBefore : history.refuseAfter) = refusal;
        const qsizetype sentBefore = ddlSent().size();
        CommentWindow* w = openWindow(u"v1"_s);
        w->txtComment->setText(u"changed"_s);
        MsgBoxRecorder boxes;
        w->actCompile->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{c.box});
        EXPECT_EQ(ddlSent().mid(sentBefore), c.sent);
        EXPECT_EQ(history.steps, c.steps);
        // The window stays modified in both cases, even in the second, where the statements were
        // sent: the failure of the after-image comes before the reload that would clear the flag.
        EXPECT_TRUE(w->Modified());
        w->SetModified(false);
        w->close();
        freeClosedWindows();
    }
}

TEST_F(DefinitionFormTest, DeleteRunsOnlyAfterYesAndClosesOnlyWhenTheServerAccepted)
{
    // A QPointer turns null when the window is deleted, so the test can ask whether it is gone
    // without touching a freed object.
    QPointer<CommentWindow> w = openWindow(u"v1"_s);
    int defaultButton = 0;
    whenModal<TqvMsgDialog>([&](TqvMsgDialog& box) {
        // Read before the click, while the box still exists. No must be the default so that a
        // stray Enter does not drop the object.
        defaultButton = box.defaultButtonId();
        box.button(IDNO)->click();
    });
    w->actDelete->trigger();
    EXPECT_EQ(defaultButton, IDNO);
    EXPECT_TRUE(ddlSent().isEmpty());

    QPointer<CommentWindow> locked = openWindow(u"locked"_s);
    // Two answers are queued in order: Yes for the question, OK for the box with the server's
    // refusal.
    answer(IDYES);
    QString error;
    answer(IDOK, &error);
    locked->actDelete->trigger();
    EXPECT_TRUE(error.contains(u"Cannot drop the view 'locked'."_s)) << error.toStdString();
    // Runs the deferred deletes before the check; a window that had been closed wrongly would
    // otherwise still look alive.
    freeClosedWindows();
    EXPECT_FALSE(locked.isNull()) << "a refused drop keeps the window";

    answer(IDYES);
    QString done;
    answer(IDOK, &done);
    w->actDelete->trigger();
    EXPECT_EQ(done, u"オブジェクトが削除されました。"_s);
    // Delete sends the use and the drop as one text, unlike a compile, which sends its statements
    // separately.
    EXPECT_EQ(ddlSent().last(), u"use [Sales]\r\nDROP VIEW [dbo].[v1]"_s);
    freeClosedWindows();
    EXPECT_TRUE(w.isNull()) << "closed after the server accepted";
}

TEST_F(DefinitionFormTest, SaveWritesTheCreateScriptWithoutAByteOrderMark)
{
    QTemporaryDir first;
    QTemporaryDir second;
    Option.FileDir = first.path() + u'/';
    // The schema has a slash in it. In the script it stays, within brackets, but in the proposed
    // file name it is taken out, which turns a/b into ab.
    CommentWindow* w = openWindow(u"v1"_s, u"a/b"_s);
    const QString script = u"CREATE VIEW [a/b].[v1] AS SELECT 'slash'\r\n"_s;
    for (int encoding = 0; encoding <= 4; ++encoding) {
        SCOPED_TRACE(encoding);
        Option.Encoding = encoding;
        QString proposed;
        QString filter;
        const QString target = second.filePath(u"out%1.sql"_s.arg(encoding));
        // The chooser stands in for the file dialog: it notes what was proposed and returns a
        // fixed target. It captures the locals of this round by reference, so each round installs
        // a new one.
        TqvDefinitionForm::SetSaveFileChooser([&](QWidget*, const QString& p, const QString& f) {
            proposed = p;
            filter = f;
            return target;
        });
        // A save remembers the folder it wrote to. Round 0 is offered the first folder and saves
        // into the second; rounds 1 to 4 are then offered the second.
        const QString expectedDir = encoding == 0 ? first.path() : second.path();
        answer(IDOK);
        w->actSave->trigger();
        EXPECT_EQ(proposed, expectedDir + u"/ab.v1.sql"_s) << "the slash is no folder; the last folder is proposed";
        EXPECT_EQ(filter, u"SQLファイル(*.sql);;すべてのファイル(*.*)"_s);
        const QByteArray bytes = readFileBytes(target);
        const TextCodec& codec = TextCodec::fromCode(encoding);
        // The file must equal the encoded script byte for byte, so a mark in front would show as a
        // difference in whichever encoding writes one.
        EXPECT_EQ(bytes, codec.encode(script)) << "no byte-order mark";
        EXPECT_EQ(Option.FileDir, second.path() + u'/');
    }
}

TEST_F(DefinitionFormTest, AFailedSaveKeepsTheFolder)
{
    // A folder that the chosen target does not share, so a change to Option.FileDir would be
    // noticed. It may change only once the file has been written.
    Option.FileDir = u"/keep/"_s;
    CommentWindow* w = openWindow(u"v1"_s);
    TqvDefinitionForm::SetSaveFileChooser(
        [](QWidget*, const QString&, const QString&) { return u"/nonexistent-folder/x/v1.sql"_s; });
    MsgBoxRecorder boxes;
    w->actSave->trigger();
    // An assertion and not an expectation, because first() below needs a list that is not empty.
    ASSERT_EQ(boxes.texts().size(), 1);
    const QStringList lines = boxes.texts().first().split(u'\n');
    EXPECT_EQ(lines.first(), u"ファイル /nonexistent-folder/x/v1.sql を保存できませんでした。"_s) << "what failed first";
    EXPECT_EQ(lines.size(), 2) << "then the reason alone: " << boxes.texts().first().toStdString();
    EXPECT_EQ(Option.FileDir, u"/keep/"_s);
}

// A print the printer refused names what was not printed, then the printer's reason.
TEST_F(DefinitionFormTest, AFailedPrintNamesTheObject)
{
    PrinterInfo.Reset();
    PrinterInfo.setPrinterIndex(int(PrinterInfo.Printers().size()) - 1);   // the PDF entry
    ASSERT_TRUE(PrinterInfo.IsPdf());
    const QString target = u"/nonexistent-folder/x/v1.pdf"_s;
    TfrmPrint::SetPdfFileChooser([&](QWidget*) { return target; });
    // Undone by a scope guard so that a failed assertion cannot leave the PDF printer selected for
    // later tests. It is declared after target, which the chooser refers to, and so runs before
    // target is destroyed.
    const auto restore = qScopeGuard([] {
        TfrmPrint::SetPdfFileChooser({});
        PrinterInfo.Reset();
    });
    CommentWindow* w = openWindow(u"v1"_s);
    whenModal<TfrmPrint>([](TfrmPrint& dlg) { namedChild<QPushButton>(dlg, u"btnOk"_s)->click(); });
    MsgBoxRecorder boxes;
    w->actPrint->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{u"ビュー dbo.v1 を印刷できませんでした。\n印刷を開始できませんでした。(%1)"_s.arg(target)});
}

TEST_F(DefinitionFormTest, CommandBarButtonsAre78PixelsWideAndWrap)
{
    CommentWindow* w = openWindow(u"v1"_s);
    w->subWindow()->resize(900, 400);
    // The layout follows a resize through events, so the positions are not valid until these have
    // run.
    QCoreApplication::processEvents();
    const QList<QToolButton*> buttons = w->tolCmd->buttons();
    ASSERT_EQ(buttons.size(), 6);
    for (QToolButton* b : buttons)
        EXPECT_EQ(b->width(), 78) << b->objectName().toStdString();
    // Six buttons of 78 pixels need 468, which fits into 900. At 300 at most three fit side by
    // side, as 3 x 78 is 234 and 4 x 78 is 312, so the bar has to wrap.
    EXPECT_EQ(buttons.first()->y(), buttons.last()->y()) << "one row where there is room";

    w->subWindow()->resize(300, 400);
    QCoreApplication::processEvents();
    EXPECT_GT(buttons.last()->y(), buttons.first()->y()) << "the bar wraps in a narrow window";
    // The bar must grow with its rows; otherwise the last row would be cut off.
    EXPECT_GE(w->tolCmd->height(), buttons.last()->geometry().bottom());

    // The picture is left beside the test program for a look by eye. Reading it back checks that
    // the file is a whole image of the same size.
    const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(u"defform-commandbar.png"_s);
    const QImage shot = w->tolCmd->grab().toImage();
    ASSERT_TRUE(shot.save(png));
    EXPECT_EQ(QImage(png).size(), shot.size());
}

TEST_F(DefinitionFormTest, ActionsCaptionsAndMenu)
{
    CommentWindow* w = openWindow(u"v1"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->mnuTool->title(), u"VIEW(&O)"_s);
    EXPECT_TRUE(main->menuBar()->actions().contains(w->mnuTool->menuAction())) << "shown while active";
    EXPECT_EQ(w->actSave->toolTip(), u"ファイル保存"_s);
    EXPECT_EQ(w->actSave->statusTip(), u"オブジェクトの情報をファイルに保存します。"_s);
    EXPECT_FALSE(w->actCompile->isEnabled());
    EXPECT_FALSE(w->actDataGenerate->isEnabled()) << "no generator registered";
    EXPECT_EQ(menuOfClick(*w->actOutput), (QStringList{w->actPrint->text(), w->actSave->text()}));
    // One change turns three actions at once: compile becomes available, output is barred because
    // it would not match the edits, and delete stays, as it concerns the stored object.
    w->txtComment->setText(u"x"_s);
    EXPECT_TRUE(w->actCompile->isEnabled());
    EXPECT_FALSE(w->actOutput->isEnabled()) << "no output of a modified window";
    EXPECT_TRUE(w->actDelete->isEnabled());

    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
        // The area lists the frames, not the forms, so the owner's frame is found through the
        // widget it holds. Activating it makes the definition window inactive.
        if (sub->widget() == owner)
            main->mdiArea()->setActiveSubWindow(sub);
    }
    QCoreApplication::processEvents();
    ASSERT_NE(main->mdiArea()->activeSubWindow(), w->subWindow());
    EXPECT_FALSE(main->menuBar()->actions().contains(w->mnuTool->menuAction())) << "gone with another window";
    w->SetModified(false);
}

TEST_F(DefinitionFormTest, WindowSizeLivesUnderItsKeyInTheNormalStateOnly)
{
    const QString key = RegistryPath(u"GUI\\VIEW"_s);
    // Reads with 0 as the default, so a value that was never written shows up as a wrong size and
    // not as an error.
    const auto stored = [&] {
        EXPECT_TRUE(Registry->OpenKeyReadOnly(key));
        const QSize size(Registry->GetInteger(u"Width"_s, 0), Registry->GetInteger(u"Height"_s, 0));
        Registry->CloseKey();
        return size;
    };
    CommentWindow* fresh = openWindow(u"v9"_s);
    // Checked before the close, because closing is what stores the size and creates the key.
    EXPECT_FALSE(Registry->OpenKeyReadOnly(key)) << "a missing key is skipped, not made";
    fresh->close();
    freeClosedWindows();

    ASSERT_TRUE(Registry->OpenKey(key, true));
    Registry->WriteInteger(u"Width"_s, 640);
    Registry->WriteInteger(u"Height"_s, 420);
    Registry->CloseKey();
    CommentWindow* w = openWindow(u"v1"_s);
    // Called through QWidget, where sizeHint() is public. The stored 640 by 420 is offered as a
    // hint, which the area uses when it places the window.
    EXPECT_EQ(static_cast<QWidget*>(w)->sizeHint(), QSize(640, 420));
    w->subWindow()->resize(700, 500);
    QCoreApplication::processEvents();
    // The frame was resized to 700 by 500, but the stored size is that of the form inside it, so
    // the expected value is taken from the form.
    const QSize shown = w->size();
    w->close();
    freeClosedWindows();
    EXPECT_EQ(stored(), shown);

    CommentWindow* big = openWindow(u"v1"_s);
    big->subWindow()->showMaximized();
    QCoreApplication::processEvents();
    big->close();
    freeClosedWindows();
    EXPECT_EQ(stored(), shown) << "a maximised window keeps the normal size";
}

} // namespace qvdefform_test

#include "qvdefform_test.moc"
