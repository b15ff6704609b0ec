// The procedure and function window as a user drives it, over the scripted session.
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/sourcehistory_sql.h"
#include "objects/schema/fsample.h"
#include "objects/schema/fsource.h"
#include "objects/schema/srcwindow_test.h"
#include "shell/dsqlserver.h"
#include "sqleditor/rmemo.h"
#include "support/msgboxrecorder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>

namespace fsource_gui_test {

using namespace Qt::StringLiterals;

namespace {

QStringList editorLines(TfrmSource* w)
{
    return w->EditorLines();
}

// Replaces the whole editor text and sets the modified flag explicitly, which puts the window in
// the state of an unsaved edit. The lines are joined with CRLF and no break follows the last one.
void setEditor(TfrmSource* w, const QStringList& lines)
{
    w->fraMemo->txtSQL->setText(lines.join(u"\r\n"_s));
    w->SetModified(true);
}

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

// Types into a name box the way the window sees it: focus in, the text, focus out.
void typeInto(TfrmSource* w, QWidget* box, const QString& text)
{
    // BoxEntered runs while the box still holds its old text and BoxLeft once it holds the new
    // one, so keep this order. A widget that is not a QLineEdit is cast to QComboBox unchecked, so
    // pass just these two kinds.
    w->BoxEntered(box);
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setText(text);
    else
        static_cast<QComboBox*>(box)->setEditText(text);
    w->BoxLeft(box);
}

// Starts each test with an owner window over source-window.json. The session's calls and events
// pile up from there, so a test notes their sizes just before an action and then looks at what was
// added after that point.
class SourceWindow : public SourceWindowTest {
protected:
    void SetUp() override
    {
        SourceWindowTest::SetUp();
        openOwner(u"source-window.json"_s);
    }
    // Type 51 gives a PROCEDURE window and 52 a FUNCTION window. An empty name opens a new object
    // instead of loading one.
    TfrmSource* open(const QString& name, int type = 51, TOpenMode mode = omSource)
    {
        return TfrmSource::Create(*owner, u"Sales"_s, u"dbo"_s, name, type, mode);
    }
    // Compiles and answers the one message box; its text.
    QString compile(TfrmSource* w)
    {
        QString text;
        // The answer is arranged before the trigger because the box opens while trigger() is still
        // running. The pointer to text is used during that call, so the local is filled by the
        // time it is returned.
        answerBox(IDOK, &text);
        w->actCompile->trigger();
        return text;
    }
};

const QStringList kFailingText{u"use [Sales]"_s, u"go"_s, u"CREATE PROCEDURE [dbo].[GetList] @a int"_s, u"AS"_s,
                               u"SELECT * FROM nowhere"_s, u"-- 1"_s, u"-- 2"_s, u"-- 3"_s, u"-- 4"_s, u"-- 5"_s,
                               u"-- 6"_s, u"-- 7"_s, u"-- 8"_s, u"-- 9"_s, u"-- 10"_s, u"-- 11"_s, u"-- 12"_s,
                               u"-- 13"_s, u"go"_s};
// Both :: and :x are in the text on purpose. Code that looks for named parameters after a colon
// would take them for placeholders, and the recompile test checks that none are made.
const QStringList kGoodText{u"use [Sales]"_s, u"go"_s, u"CREATE PROCEDURE [dbo].[GetList] @a int"_s, u"AS"_s,
                            u"SELECT name FROM ::fn_helpcollations() WHERE name = :x"_s, u"go"_s};

} // namespace

TEST_F(SourceWindow, LoadsTheStoredTextUnderTheWindowsNames)
{
    TfrmSource* w = open(u"GetList"_s);
    EXPECT_EQ(w->windowTitle(), u"PROCEDURE - Sales.dbo.GetList @ srv.Sales"_s);
    // The stored procedure text is framed by a use and go head and a closing go, so the CREATE
    // stands at index 2 of the editor lines. Tests below count from there.
    EXPECT_EQ(editorLines(w), (QStringList{u"use [Sales]"_s, u"go"_s, u"CREATE PROCEDURE [dbo].[GetList]"_s,
                                           u"@a int"_s, u"as"_s, u"select @a"_s, u"go"_s}));
    EXPECT_FALSE(w->Modified());
    EXPECT_TRUE(w->actExec->isEnabled());
    EXPECT_FALSE(w->lstError->isVisible());
    // Hidden pages stay in the tab widget, so count() includes them. Filtering by isTabVisible
    // leaves what the user sees.
    QStringList tabs;
    for (int i = 0; i < w->pagObject->count(); ++i) {
        if (w->pagObject->isTabVisible(i))
            tabs << w->pagObject->tabText(i);
    }
    EXPECT_EQ(tabs, (QStringList{u"ソース"_s, u"権限"_s, u"依存関係"_s}));
    EXPECT_EQ(w->mnuTool->title(), u"PROCEDURE(&O)"_s);
}

TEST_F(SourceWindow, ANewProcedureGetsItsTemplateAndFollowsTheSchema)
{
    TfrmSource* w = open(QString());
    EXPECT_EQ(w->windowTitle(), u"PROCEDURE - 新規"_s);
    EXPECT_TRUE(w->pagObject->currentWidget() == w->tabSource);
    typeInto(w, w->txtName, u"GetList"_s);
    // The template is checked after the name box has been left, when the typed name stands in the
    // CREATE line. It has no use and go head, so the CREATE is at index 0.
    EXPECT_EQ(editorLines(w), (QStringList{u"CREATE PROCEDURE [dbo].[GetList] /* (@引数, @引数...) */"_s, u"AS"_s,
                                           u"BEGIN"_s, u"  RETURN;"_s, u"END "_s, u"go"_s}));
    QStringList edited = editorLines(w);
    // Index 3 lies just after BEGIN. The line holds a second [dbo], so replacing each occurrence
    // on a schema change would be noticed.
    edited.insert(3, u"  SELECT * FROM [dbo].[Orders];"_s);
    setEditor(w, edited);
    typeInto(w, w->cmbSchema, u"sales"_s);
    const QStringList lines = editorLines(w);
    EXPECT_EQ(lines.value(0), u"CREATE PROCEDURE [sales].[GetList] /* (@引数, @引数...) */"_s);
    EXPECT_EQ(lines.value(3), u"  SELECT * FROM [dbo].[Orders];"_s) << "only the first occurrence follows";
}

TEST_F(SourceWindow, ANewFunctionCompilesWithoutADropAndBecomesExisting)
{
    TfrmSource* w = open(QString(), 52);
    typeInto(w, w->txtName, u"fnTotal"_s);
    // Both positions are taken after the name is typed, so the checks below cover the traffic of
    // the compile and its reload.
    const qsizetype events = script->events().size();
    const std::size_t from = script->calls().size();
    EXPECT_EQ(compile(w), u"コンパイルは正常に終了しました。"_s);
    EXPECT_EQ(transactionSteps(events), (QStringList{u"begin"_s, u"commit"_s}));
    const QStringList sent = sentSince(from);
    // Stops the test on an empty list, because first() may not be called on one.
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.first().startsWith(u"CREATE FUNCTION [dbo].[fnTotal]"_s)) << "no drop before the create";
    EXPECT_EQ(sent.filter(u"drop "_s).size(), 0);
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->windowTitle(), u"FUNCTION - Sales.dbo.fnTotal @ srv.Sales"_s);
    // A new object has no permissions or dependencies to show yet. Once it exists on the server,
    // both pages must become visible.
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabGrant)));
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabCross)));
    // The template had its CREATE at index 0. Finding it at index 2 means that the use and go
    // lines now stand before it, as they do in a text loaded from the server.
    EXPECT_EQ(editorLines(w).value(2), u"CREATE FUNCTION [dbo].[fnTotal]"_s) << "reloaded from the server";
}

// 終了 on a new function, then はい to the compile: it compiles, and the reload fails because
// the server lacks the catalog view it reads. The box says what could not be read and the
// server's reason; the window closes as the user asked, and no box shows an internal word.
TEST_F(SourceWindow, AReloadThatFailsAfterTheClosingCompileIsToldAndTheWindowCloses)
{
    TfrmSource* w = open(QString(), 52);
    typeInto(w, w->txtName, u"fnLost"_s);
    // The question about compiling depends on unsaved changes, so without them the rest of the
    // test would check nothing.
    ASSERT_TRUE(w->Modified());
    // The QPointer turns null when the window is deleted, so the last check can ask whether it is
    // gone without touching a dangling pointer.
    const QPointer<TfrmSource> window(w);
    QStringList told;
    // Every box answered as the user does here: はい to the question, OK to the rest.
    class Answers final : public QObject {
    public:
        // Installed on the application, the filter sees events for every widget of this thread, so
        // it also catches boxes that the window creates itself. The destructor removes it before
        // later tests run.
        explicit Answers(QStringList& told) : m_told(told) { qApp->installEventFilter(this); }
        ~Answers() override { qApp->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            // The cast is made for Show events alone, and box stays null for other events and for
            // widgets of another class.
            auto* box = event->type() == QEvent::Show ? qobject_cast<TqvMsgDialog*>(watched) : nullptr;
            if (box) {
                m_told << box->message();
                // The click is put off to the next event loop turn, so the box has finished
                // showing and is waiting for its answer. Passing box as the context drops the
                // click if the box is destroyed first. A box with a Yes button gets Yes, the
                // others OK.
                QTimer::singleShot(0, box, [box] { (box->button(IDYES) ? box->button(IDYES) : box->button(IDOK))->click(); });
            }
            // Returning false lets the event go on to the box, which must still be shown normally.
            return false;
        }

    private:
        // Held by reference, so the list must outlive this object. It is declared before answers
        // and therefore destroyed after it.
        QStringList& m_told;
    } answers(told);
    w->actExit->trigger();
    // A window closed through deleteLater goes away when its DeferredDelete event is delivered.
    // The test has no event loop of its own to do that, so the event is sent here, before the
    // pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The order matters as much as the wording: the success report comes before the failed reload,
    // so the user knows that the function was compiled.
    EXPECT_EQ(told, (QStringList{u"情報が変更されています。コンパイルしますか？"_s, u"コンパイルは正常に終了しました。"_s,
                                 u"ファンクション dbo.fnLost の定義情報を読み込めませんでした。\n"
                                 "Invalid object name 'sys.sql_modules'."_s}));
    EXPECT_TRUE(window.isNull()) << "the window closed as asked";
}

// The function is compiled when its after-image fails: the box names the image, not the compile.
TEST_F(SourceWindow, AnAfterImageThatCannotBeSavedIsNamedAfterTheCompilesReport)
{
    // Accepts the image before the change and fails on the one after it, so the error arises when
    // the compile itself has already gone through.
    class RefusingHistory final : public SourceHistory {
    public:
        void SaveBeforeSource(Connection&, const ScriptEnv&, const QString&, const QString&, const QString&,
                              int) override
        {
        }
        // As the history's read of its script-name table fails when the server refuses it.
        void SaveAfterSource(Connection&, const ScriptEnv&, const QString&, const QString&, const QString&,
                             int) override
        {
            throw DbError({208, u"42S02"_s, u"Invalid object name 'dbo.SCRIPT_NAMES'."_s, 1, true});
        }
    } history;
    SetSourceHistory(&history);
    // The history is installed as a raw pointer to a local. The guard takes it out on every way
    // out of the test, and as it is declared after history, it runs before that object is
    // destroyed.
    const auto uninstall = qScopeGuard([] { SetSourceHistory(nullptr); });
    TfrmSource* w = open(QString(), 52);
    typeInto(w, w->txtName, u"fnTotal"_s);
    // Two boxes are expected here, while compile() arranges an answer for one. The recorder
    // therefore takes its place and keeps the texts in order.
    MsgBoxRecorder boxes;
    w->actCompile->trigger();
    EXPECT_EQ(boxes.texts(),
              (QStringList{u"コンパイルは正常に終了しました。"_s,
                           u"ファンクション dbo.fnTotal の変更後ソースを保存できませんでした。\n"
                           u"Invalid object name 'dbo.SCRIPT_NAMES'."_s}));
}

TEST_F(SourceWindow, ANewProcedureNamedLikeAnExistingOneReplacesNothing)
{
    TfrmSource* w = open(QString());
    typeInto(w, w->txtName, u"GetList"_s);
    const qsizetype events = script->events().size();
    const std::size_t from = script->calls().size();
    EXPECT_EQ(compile(w), u"コンパイルエラーが発生しました。"_s);
    // A window opened as new must not drop the object that already has the name. The server's
    // refusal of the CREATE is what protects the existing procedure.
    EXPECT_EQ(sentSince(from).filter(u"drop "_s).size(), 0);
    EXPECT_EQ(transactionSteps(events), (QStringList{u"begin"_s, u"rollback"_s}));
    EXPECT_EQ(items(w->lstError),
              QStringList{u"Ln 1: There is already an object named 'GetList' in the database."_s});
    // After the refusal the window still counts as new and unsaved, so the next compile again goes
    // out without a drop.
    EXPECT_TRUE(w->IsNew());
    EXPECT_TRUE(w->Modified());
}

TEST_F(SourceWindow, AFailedCompileRollsBackListsNumberedLinesAndJumps)
{
    TfrmSource* w = open(u"GetList"_s);
    setEditor(w, kFailingText);
    const qsizetype events = script->events().size();
    const std::size_t from = script->calls().size();
    EXPECT_EQ(compile(w), u"コンパイルエラーが発生しました。"_s);
    // An existing object is dropped before the CREATE is sent. Both lie inside the transaction, so
    // the rollback checked next brings the old procedure back when the CREATE fails.
    EXPECT_EQ(sentSince(from).value(0), u"drop procedure [dbo].[GetList]"_s);
    EXPECT_EQ(transactionSteps(events), (QStringList{u"begin"_s, u"rollback"_s}));
    EXPECT_EQ(items(w->lstError), (QStringList{u"Ln 14: Invalid object name 'nowhere'."_s,
                                               u"The statement could not be prepared."_s}))
        << "the batch's line 12 counted from the CREATE on editor line 2";
    EXPECT_TRUE(w->lstError->isVisible());
    EXPECT_TRUE(w->Modified());
    EXPECT_EQ(editorLines(w), kFailingText) << "the edit stays";

    w->lstError->setCurrentRow(0);
    w->lstErrorDblClick();
    int line = -1;
    int index = -1;
    w->fraMemo->txtSQL->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 13);
    EXPECT_EQ(index, 0);
    w->lstError->setCurrentRow(1);
    w->lstErrorDblClick();
    w->fraMemo->txtSQL->getCursorPosition(&line, &index);
    // An entry without a line number moves the cursor to the first line. The cursor was on 13
    // before, so staying put would fail.
    EXPECT_EQ(line, 0);

    // The window still holds the failed edit, so the refresh asks before going on, and the Yes
    // must be arranged before the trigger.
    answerBox(IDYES);
    w->actRefresh->trigger();
    // Called directly so that the enabled states are worked out again before the check. The
    // refresh alone must not make Run available after a failed compile.
    w->UpdateActions();
    EXPECT_FALSE(w->actExec->isEnabled()) << "Run waits for a compile that succeeds";
    setEditor(w, kGoodText);
    EXPECT_EQ(compile(w), u"コンパイルは正常に終了しました。"_s);
    // A successful compile also has to clear the messages that the failed one left in the list.
    EXPECT_EQ(w->lstError->count(), 0);
    EXPECT_TRUE(w->actExec->isEnabled());
}

TEST_F(SourceWindow, RecompilingKeepsThePermissionsAndSendsTheTextUnchanged)
{
    TfrmSource* w = open(u"GetList"_s);
    setEditor(w, kGoodText);
    const qsizetype events = script->events().size();
    const std::size_t from = script->calls().size();
    EXPECT_EQ(compile(w), u"コンパイルは正常に終了しました。"_s);
    // The first four statements are the compile itself, and the reload's reads that follow are cut
    // off. Dropping a procedure loses its permissions, so they are granted again after the CREATE.
    // The use and go lines are not part of the batch sent.
    EXPECT_EQ(sentSince(from).mid(0, 4),
              (QStringList{u"drop procedure [dbo].[GetList]"_s,
                           u"CREATE PROCEDURE [dbo].[GetList] @a int\r\nAS\r\n"
                           u"SELECT name FROM ::fn_helpcollations() WHERE name = :x"_s,
                           u"GRANT EXECUTE ON [dbo].[GetList] TO [Auditors]"_s,
                           u"GRANT EXECUTE ON [dbo].[GetList] TO [Readers]"_s}));
    EXPECT_EQ(transactionSteps(events), (QStringList{u"begin"_s, u"commit"_s}));
    for (std::size_t i = from; i < script->calls().size(); ++i) {
        const ScriptedCall& call = script->calls()[i];
        // Catalog queries carry a queryId and may have parameters of their own, so they are passed
        // over. The other calls send plain text, where :x must stay as it is.
        if (call.queryId.isEmpty()) {
            EXPECT_TRUE(call.params.empty()) << "a parameter made of the text: " << call.sql.toStdString();
        }
    }
}

TEST_F(SourceWindow, UnderAnOpenTransactionTheCompileIsASavepoint)
{
    TfrmSource* w = open(u"GetList"_s);
    // The transaction is opened before the events are counted, so its own begin does not appear
    // among the steps checked below.
    owner->dmSQLServer()->Connection().startTransaction();
    setEditor(w, kGoodText);
    const qsizetype events = script->events().size();
    EXPECT_EQ(compile(w), u"コンパイルは正常に終了しました。\n開いているトランザクションの中で実行したため、"
                          u"変更はまだコミットされていません。トランザクションをコミットするまで確定しません。"_s)
        << "nothing is committed yet";
    // The compile sets and releases a savepoint in place of begin and commit. A commit here would
    // also make the user's earlier work permanent.
    EXPECT_EQ(transactionSteps(events), (QStringList{u"savepoint 1"_s, u"release 1"_s}));
    EXPECT_TRUE(owner->dmSQLServer()->Connection().inTransaction()) << "the outer transaction is the user's";
}

// ---- sample window -----------------------------------------------------------------------------

TEST_F(SourceWindow, TheSampleIsMissingWarnsAndLeavesNoWindow)
{
    TfrmSource* w = open(u"GetList"_s);
    // The result is ignored because it does not matter whether the file was there: what counts is
    // that it is missing afterwards.
    QFile::remove(TfrmSample::SampleFile(*w, 51));
    QString text;
    answerBox(IDOK, &text);
    w->actSample->trigger();
    EXPECT_EQ(text, u"ファイルが見つかりません。"_s);
    // Delivers pending deletions first, so a sample window that was created and then given up is
    // really gone when SampleWindow() is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->SampleWindow(), nullptr);
}

TEST_F(SourceWindow, TheSampleShowsTheFileAndKeepsItsPlacement)
{
    TfrmSource* w = open(QString(), 52);
    const QString file = TfrmSample::SampleFile(*w, 52);
    EXPECT_TRUE(file.endsWith(u"/sample/function.sql"_s));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    {
        // The inner block closes the file at its end, so the text is on disk before the sample
        // window reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CREATE FUNCTION dbo.f() RETURNS int AS BEGIN RETURN 1 END\r\n");
    }
    // Stores a placement as an earlier session would have left it. The key is created if needed
    // and closed again, so the window opens it from a clean state.
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(u"GUI\\SAMPLE"_s), true));
    Registry->WriteInteger(u"WindowState"_s, 1);   // minimised opens normal
    Registry->WriteInteger(u"Width"_s, 420);
    Registry->WriteInteger(u"Height"_s, 300);
    Registry->CloseKey();

    w->actSample->trigger();
    TfrmSample* sample = w->SampleWindow();
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->windowTitle(), u"FUNCTION - サンプル"_s);
    EXPECT_TRUE(sample->txtSample->isReadOnly());
    EXPECT_TRUE(sample->txtSample->text().startsWith(u"CREATE FUNCTION dbo.f()"_s));
    EXPECT_FALSE(sample->txtSample->isModified());
    EXPECT_EQ(sample->size(), QSize(420, 300));
    EXPECT_FALSE(sample->isMinimized());

    w->actSample->trigger();
    EXPECT_EQ(w->SampleWindow(), sample) << "one sample window per source window";

    // The new size differs from the stored 420 by 300, so the values read back below can only come
    // from the closing window.
    sample->resize(500, 350);
    sample->actExit->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w->SampleWindow(), nullptr);
    ASSERT_TRUE(Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\SAMPLE"_s)));
    // The stored state was 1, so reading 0 shows that it was rewritten on closing. The default of
    // -1 makes a missing value fail too.
    EXPECT_EQ(Registry->GetInteger(u"WindowState"_s, -1), 0);
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), 500);
    EXPECT_EQ(Registry->GetInteger(u"Height"_s, 0), 350);
    // Left was not stored beforehand, so getting something other than the default shows that the
    // position was saved along with the size.
    EXPECT_NE(Registry->GetInteger(u"Left"_s, -99999), -99999);
    Registry->CloseKey();
}

TEST_F(SourceWindow, ScreenshotWithTheErrorList)
{
    TfrmSource* w = open(u"GetList"_s);
    w->subWindow()->resize(820, 600);
    setEditor(w, kFailingText);
    compile(w);
    // Lets pending layout and paint events run, so the picture shows the error list in place.
    QCoreApplication::processEvents();
    const QString path = QDir::temp().filePath(u"quarvel-source-errors.png"_s);
    // Checks just that the picture could be saved. Its content is for a person to look at, and
    // each run writes to the same file in the temporary directory.
    EXPECT_TRUE(main->grab().save(path));
}

} // namespace fsource_gui_test
