// The script runner against an object list window on the scripted session: its boxes, runs
// of script files with their log, end messages and what stays in the run list, Esc, the
// failing "use" step, the run list's commands and the layout kept in the settings.
#include "controls/qvmemo.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "platform/db/dbscripted.h"
#include "platform/text/textcodec.h"
#include "shell/dsqlserver.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/fexecscr.h"
#include "sqleditor/sqleditor_openers.h"
#include "support/qvtest.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace fexecscr_test {

using namespace Qt::StringLiterals;

namespace {

// Loads the shared statement list and appends the texts these tests send. The inserts carry
// neither rows nor an error, so they simply succeed, while the update answers with error 207. Its
// text is the five lines of the failing batch in kMiddleFails joined with CRLF, so a change to
// either one has to be made in both.
QJsonObject fixture()
{
    QFile f(QStringLiteral(QV_TEST_DATA_DIR) + u"/fixtures/fsql-v13.json"_s);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject fixture = QJsonDocument::fromJson(f.readAll()).object();
    // toArray gives a copy, so the appended entries reach the fixture only through the insert at
    // the end.
    QJsonArray statements = fixture.value(u"statements"_s).toArray();
    for (const QString& sql : {u"insert into t values (1)"_s, u"insert into t values (3)"_s, u"insert into t values (4)"_s,
                               u"insert into t values (5)"_s})
        statements.append(QJsonObject{{u"sql"_s, sql}});
    const QJsonObject error{{u"number"_s, 207}, {u"state"_s, u"42S22"_s}, {u"message"_s, u"Invalid column name 'x'."_s}};
    statements.append(QJsonObject{{u"sql"_s, u"update t\r\nset x = 1\r\n-- first\r\n-- second\r\nwhere a = 2"_s},
                                  {u"error"_s, error}});
    fixture.insert(u"statements"_s, statements);
    return fixture;
}

// The scripted back end, with a hook that sees each statement before it is answered.
class HookedBackEnd final : public DbSession {
public:
    // A forwarding wrapper: apart from execute, each override hands its call straight to the
    // scripted session.
    explicit HookedBackEnd(const QJsonObject& fixture) : inner(fixture) {}
    void connect(const ConnectionParams& params, int timeout) override { inner.connect(params, timeout); }
    void disconnect() override { inner.disconnect(); }
    bool connected() const override { return inner.connected(); }
    std::unique_ptr<DbCursor> execute(const Command& cmd) override
    {
        // The hook runs before the inner session sees the statement. A hook that throws therefore
        // leaves no entry in inner.calls(), and one that pumps events does so while the runner is
        // still waiting for its answer.
        if (beforeExecute)
            beforeExecute(cmd.sql);
        return inner.execute(cmd);
    }
    void setAutoCommit(bool on) override { inner.setAutoCommit(on); }
    void commit() override { inner.commit(); }
    void rollback() override { inner.rollback(); }
    void savepoint(int level) override { inner.savepoint(level); }
    void rollbackToSavepoint(int level) override { inner.rollbackToSavepoint(level); }
    void releaseSavepoint(int level) override { inner.releaseSavepoint(level); }
    QString driverName() const override { return inner.driverName(); }
    QString serverVersion() const override { return inner.serverVersion(); }
    QStringList primaryKey(const QString& c, const QString& s, const QString& t) override
    {
        return inner.primaryKey(c, s, t);
    }
    QString currentDatabase() const override { return inner.currentDatabase(); }
    void setMessageCallback(DbMessageCallback cb) override { inner.setMessageCallback(std::move(cb)); }

    // Public because the tests read the recorded statements from inner.calls().
    ScriptedBackEnd inner;
    // Empty unless a test sets it; execute then goes directly to the scripted session.
    std::function<void(const QString&)> beforeExecute;
};

// Gives the tests access to the back end after the connection has been handed to the object list
// window.
class HookedConnection final : public Connection {
public:
    explicit HookedConnection(std::unique_ptr<HookedBackEnd> backEnd) : Connection(std::move(backEnd)) {}
    // The cast holds because the constructor accepts no other kind of back end.
    HookedBackEnd& hooked() { return *static_cast<HookedBackEnd*>(backEnd()); }
};

// Three batches, with the failing one in the middle. The separators "go" and "  Go  " differ in
// case and surrounding blanks, and both must split the script. The two comment lines make the
// failing batch long enough for the log to shorten it.
const QStringList kMiddleFails{u"insert into t values (1)"_s,
                               u"go"_s,
                               u"update t"_s,
                               u"set x = 1"_s,
                               u"-- first"_s,
                               u"-- second"_s,
                               u"where a = 2"_s,
                               u"  Go  "_s,
                               u"insert into t values (3)"_s};

// Builds a main window, an object list window on a hooked scripted connection, and the script
// runner opened from it through the menu action. Tests fill the run list, call run() and then
// compare the statements sent, the boxes shown, the log and the list that remains.
class ExecScriptTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        main = std::make_unique<TfrmMain>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        auto connection = std::make_unique<HookedConnection>(std::make_unique<HookedBackEnd>(fixture()));
        // Taken before the connection is moved into the object list window; afterwards this
        // pointer is the fixture's way to the session.
        session = &connection->hooked();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"SRV1"_s, std::move(connection));
        ASSERT_NE(owner, nullptr);
        // The openers are registered before the action is triggered, since the action is expected
        // to bring up the script runner.
        RegisterSQLEditorOpeners(*main);
        main->Action(u"actViewScript"_s)->trigger();
        window = main->FindWindow<TfrmExecScript>(u"スクリプト実行 - sa @ SRV1.Sales"_s, false);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        // The main window goes before the options are put back, so the windows are torn down under
        // the options the test ran with.
        main.reset();
        Option = m_option;
    }

    // Writes a script into the test's temporary directory and returns its full path, which is also
    // how the run list and the log name it.
    QString file(const QString& name, const QStringList& lines)
    {
        const QString path = dir.filePath(name);
        writeTextLines(path, lines, OptionEncoding());
        return path;
    }

    // Runs the list with the options as given, answering the question with answer; returns
    // the statements sent after the question.
    QStringList run(bool removeCompleted, bool stopOnError, int answer = IDYES)
    {
        Option.ScriptCompDel = removeCompleted;
        Option.ScriptErrStop = stopOnError;
        // The session also holds calls made before this run, so the count marks where the run's
        // own statements begin.
        const size_t before = session->inner.calls().size();
        // One answer is given, for the question. The boxes that follow are recorded too, which is
        // why tests find the end message at a later index of texts.
        boxes = std::make_unique<BoxAnswers>(std::vector<int>{answer});
        window->actExecClick();
        QStringList sent;
        // The result includes the leading "use" and any batch that was answered with an error,
        // since both reached the scripted session.
        for (size_t i = before; i < session->inner.calls().size(); ++i)
            sent << session->inner.calls()[i].sql;
        return sent;
    }

    QStringList log() const { return MemoLines(*window->txtLog); }

    // Declared before main, so it is constructed earlier and destroyed later.
    QvSubScope unit;
    std::unique_ptr<TfrmMain> main;
    // Not owned; it points into the connection and must not be used once the main window is gone.
    HookedBackEnd* session = nullptr;
    TfrmObject* owner = nullptr;
    // A QPointer turns null when the window is destroyed, which lets a test wait for its closing.
    QPointer<TfrmExecScript> window;
    // Outlives run(), so that the texts and check boxes can be examined afterwards.
    std::unique_ptr<BoxAnswers> boxes;
    QTemporaryDir dir;

private:
    // Copied when the fixture is constructed, before SetUp or a test body changes an option.
    TqvOption m_option = Option;
};

TEST_F(ExecScriptTest, OpensOnTheCurrentConnectionWithAnEmptyList)
{
    EXPECT_EQ(window->cmbDBName->currentText(), u"sa @ SRV1.Sales"_s);
    EXPECT_EQ(window->cmbDatabase->currentText(), u"Sales"_s);
    EXPECT_TRUE(window->cmbDatabase->isEnabled());
    EXPECT_EQ(window->OwnerForm(), owner);
    // Compares addresses: the runner works on the object list window's own connection, not on a
    // second one.
    EXPECT_EQ(window->qryExec.connection(), &owner->dmSQLServer()->Connection());
    EXPECT_EQ(window->mnuTool->title(), u"スクリプト実行(&O)"_s);
    // With an empty list there is nothing to run or delete, so both commands start disabled.
    EXPECT_FALSE(window->actExec->isEnabled());
    EXPECT_FALSE(window->actDelete->isEnabled());
    main->Action(u"actViewScript"_s)->trigger();
    EXPECT_EQ(main->findChildren<TfrmExecScript*>().size(), 1) << "the open window comes forward";
}

TEST_F(ExecScriptTest, ClosesWhenItsConnectionGoes)
{
    for (QMdiSubWindow* sub : main->mdiArea()->subWindowList())
        if (sub->widget() == owner)
            sub->close();
    // The wait turns the event loop, so a window whose deletion is deferred still gets destroyed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}

TEST_F(ExecScriptTest, FailedBatchIsLoggedCountedAndItsFileStays)
{
    const QString a = file(u"a.sql"_s, kMiddleFails);
    const QString b = file(u"b.sql"_s, {u"insert into t values (4)"_s});
    // Added in reverse order; the log below shows that a.sql is nevertheless run first.
    window->AddScripts({b, a});
    window->SetFolder(dir.path());
    const QStringList sent = run(true, false);
    // Five statements: "use", the three batches of a.sql and the one of b.sql. The refused update
    // counts, and the batch after it is still sent.
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[0], u"use [Sales]\r\n"_s);
    EXPECT_EQ(sent[3], u"insert into t values (3)"_s);
    const QStringList lines = log();
    // A file starts with a blank line and its header, then has one result line per batch. The
    // failed batch adds its text and the server's message. Of its five lines the first three and
    // the last are shown, and "-- second" gives way to the omission line.
    const QStringList expected{u""_s,
                               u"スクリプト実行 [ "_s + a + u" ]"_s,
                               u"《正常終了》"_s,
                               u"《エラー》"_s,
                               u"update t"_s,
                               u"set x = 1"_s,
                               u"-- first"_s,
                               u"  -- (中略) --"_s,
                               u"where a = 2"_s,
                               u"Invalid column name 'x'."_s,
                               u"《正常終了》"_s,
                               u""_s,
                               u"スクリプト実行 [ "_s + b + u" ]"_s,
                               u"《正常終了》"_s};
    EXPECT_EQ(lines, expected);
    // Row 3 is the error line, counting from 0: blank, header, success, error. It carries mark bit
    // 1, while the success line before it has no mark.
    EXPECT_EQ(window->txtLog->RowMarks(3), 1u << 1);
    EXPECT_EQ(window->txtLog->RowMarks(2), 0u);
    // b.sql finished without an error and is removed; a.sql stays because one of its batches
    // failed, although the others succeeded.
    EXPECT_EQ(window->Scripts(), QStringList({a}));
    ASSERT_EQ(boxes->texts.size(), 2);
    EXPECT_EQ(boxes->texts[0], u"スクリプトを実行しますか？"_s);
    // The question's check boxes start out with the option values that run() set.
    EXPECT_EQ(boxes->checks[0], QList<SeenCheck>({{u"正常終了したスクリプトをリストから削除する"_s, true},
                                                  {u"エラーが発生した時点で処理を中断する"_s, false}}));
    EXPECT_EQ(boxes->texts[1], u"スクリプトの実行を終了しました。\n( 1個のエラーが発生しました )"_s);
    // The run also stores the chosen folder in the options, as an absolute path.
    EXPECT_EQ(Option.ScrExecDir, QDir(dir.path()).absolutePath());
}

TEST_F(ExecScriptTest, StopOnErrorSendsNoFurtherBatchAndKeepsEveryFile)
{
    const QString a = file(u"a.sql"_s, kMiddleFails);
    const QString b = file(u"b.sql"_s, {u"insert into t values (4)"_s});
    window->AddScripts({a, b});
    const QStringList sent = run(true, true);
    // "use", the first insert and the failing update; neither the rest of a.sql nor b.sql is sent.
    EXPECT_EQ(sent.size(), 3);
    EXPECT_FALSE(sent.contains(u"insert into t values (3)"_s));
    // Removal is switched on, yet both stay: a.sql failed and b.sql was not run.
    EXPECT_EQ(window->Scripts(), QStringList({a, b}));
    EXPECT_EQ(boxes->texts.value(1), u"スクリプトの実行を終了しました。\n( 1個のエラーが発生しました )"_s);
}

TEST_F(ExecScriptTest, EscAfterTheFirstFileRemovesOnlyThatFileAndSaysInterrupted)
{
    const QStringList paths{file(u"1.sql"_s, {u"insert into t values (1)"_s}),
                            file(u"2.sql"_s, {u"insert into t values (3)"_s}),
                            file(u"3.sql"_s, {u"insert into t values (4)"_s})};
    window->AddScripts(paths);
    // Esc is posted to the log while the first insert is under way, and the events are pumped at
    // once so that the key arrives in the middle of the run. postEvent takes ownership of the
    // event.
    session->beforeExecute = [this](const QString& sql) {
        if (sql == u"insert into t values (1)"_s) {
            QCoreApplication::postEvent(window->txtLog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            processPendingEvents();
        }
    };
    const QStringList sent = run(true, false);
    // "use" and the first insert. The statement under way is completed, so its file counts as done
    // and leaves the list.
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(window->Scripts(), paths.mid(1));
    EXPECT_EQ(boxes->texts.value(1), u"スクリプトの実行を中断しました。"_s);
}

TEST_F(ExecScriptTest, UnreadableFileIsToldAndTheFilesNotRunStay)
{
    const QString first = file(u"1.sql"_s, {u"insert into t values (1)"_s});
    // A path that is not created on disk, so reading it fails.
    const QString missing = dir.filePath(u"2.sql"_s);
    const QString third = file(u"3.sql"_s, {u"insert into t values (4)"_s});
    window->AddScripts({first, missing, third});
    const QStringList sent = run(true, false);
    // "use" and the first file's insert; the third file is not run after the read failure.
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(window->Scripts(), QStringList({missing, third}));
    // The question, the box naming the unreadable file, and the end message, which mentions no
    // error count because no statement failed.
    ASSERT_EQ(boxes->texts.size(), 3);
    EXPECT_TRUE(boxes->texts[1].contains(missing)) << boxes->texts[1].toStdString();
    EXPECT_EQ(boxes->texts[2], u"スクリプトの実行を終了しました。"_s);
}

TEST_F(ExecScriptTest, FailingUseRunsNoFileAndShowsNoEndMessage)
{
    const QString a = file(u"a.sql"_s, {u"insert into t values (1)"_s});
    window->AddScripts({a});
    window->SetFolder(dir.path());
    session->beforeExecute = [](const QString& sql) {
        if (sql.startsWith(u"use "_s))
            throw DbError(DbError::Info{911, u"08004"_s, u"Database 'Sales' does not exist."_s, 1, true});
    };
    const QStringList sent = run(true, false);
    // The "use" was attempted, but the hook threw before the scripted session could record it.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(boxes->texts, QStringList({u"スクリプトを実行しますか？"_s, u"Database 'Sales' does not exist."_s}));
    EXPECT_EQ(window->Scripts(), QStringList({a}));
    // The folder is remembered even though the run got no further than its first step.
    EXPECT_EQ(Option.ScrExecDir, QDir(dir.path()).absolutePath());
}

TEST_F(ExecScriptTest, NoAnswerRunsNothingButKeepsTheTickedOptions)
{
    window->AddScripts({file(u"a.sql"_s, {u"insert into t values (1)"_s})});
    Option.ScriptCompDel = false;
    boxes = std::make_unique<BoxAnswers>(std::vector<int>{IDNO});
    // Has the answering helper tick the check boxes before it presses No.
    boxes->tickChecks = true;
    const size_t before = session->inner.calls().size();
    window->actExecClick();
    // Not even the "use" is sent.
    EXPECT_EQ(session->inner.calls().size(), before);
    EXPECT_TRUE(Option.ScriptCompDel);
    EXPECT_TRUE(Option.ScriptErrStop);
}

TEST_F(ExecScriptTest, DroppedFilesAreAddedSortedAndTheListIsOrderedOneAtATime)
{
    // The test owns the mime data, which both events refer to, so it is deleted only after the
    // drop was delivered.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(u"/s/b.sql"_s), QUrl::fromLocalFile(u"/s/A.sql"_s),
                   QUrl::fromLocalFile(u"/s/c.sql"_s)});
    // The drop goes to the widget that accepted the drag's entry: the window, under the list.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->lstScript->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window->lstScript->viewport(), &drop);
    delete mime;
    EXPECT_EQ(window->Scripts(), QStringList({u"/s/A.sql"_s, u"/s/b.sql"_s, u"/s/c.sql"_s}));
    EXPECT_TRUE(window->actExec->isEnabled());

    // Two separate rows are selected: deleting works on several, whereas moving takes a single row
    // and otherwise shows a message.
    window->lstScript->item(0)->setSelected(true);
    window->lstScript->item(2)->setSelected(true);
    EXPECT_FALSE(window->actUp->isEnabled());
    EXPECT_TRUE(window->actDelete->isEnabled());
    boxes = std::make_unique<BoxAnswers>();
    window->actDownExecute();
    EXPECT_EQ(boxes->texts, QStringList({u"同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"_s}));

    window->lstScript->clearSelection();
    window->lstScript->item(0)->setSelected(true);
    // Moved down twice, A.sql goes from b, A, c to b, c, A, and the selection follows it. Each
    // later move depends on that.
    window->actDownExecute();
    window->actDownExecute();
    EXPECT_EQ(window->Scripts(), QStringList({u"/s/b.sql"_s, u"/s/c.sql"_s, u"/s/A.sql"_s}));
    EXPECT_TRUE(window->lstScript->item(2)->isSelected());
    window->actDownExecute();   // the last entry stays where it is
    window->actUpExecute();
    EXPECT_EQ(window->Scripts(), QStringList({u"/s/b.sql"_s, u"/s/A.sql"_s, u"/s/c.sql"_s}));

    // A.sql is still selected from the move, so this adds b.sql to the selection and Delete
    // removes both.
    window->lstScript->item(0)->setSelected(true);
    QTest::keyClick(window->lstScript, Qt::Key_Delete);
    EXPECT_EQ(window->Scripts(), QStringList({u"/s/c.sql"_s}));
}

TEST_F(ExecScriptTest, LayoutIsKeptInTheSettings)
{
    window->spl1->setSizes({150, 200});
    window->spl2->setSizes({220, 300});
    // Read back rather than taken from setSizes, because a splitter fits the requested sizes to
    // the space it has.
    const int header = window->spl1->sizes().value(0);
    const int list = window->spl2->sizes().value(0);
    window->SaveWindowSize();
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(u"GUI\\EXECSCRIPT"_s), false));
    EXPECT_EQ(Registry->GetInteger(u"HeaderHeight"_s, 0), header);
    EXPECT_EQ(Registry->GetInteger(u"ListWidth"_s, 0), list);
    EXPECT_EQ(Registry->GetInteger(u"Width"_s, 0), window->width());
    EXPECT_EQ(Registry->GetInteger(u"Height"_s, 0), window->height());
    // Overwrites the saved values so that the next window has to take its size from the settings;
    // the key is closed before that window is created.
    Registry->WriteInteger(u"Width"_s, 600);
    Registry->WriteInteger(u"Height"_s, 400);
    Registry->WriteInteger(u"HeaderHeight"_s, 10);   // below the splitter's minimum
    Registry->CloseKey();

    // The size is read at creation, before the multiple-document area places the window.
    auto* again = new TfrmExecScript(*owner);
    EXPECT_EQ(again->size(), QSize(600, 400));
    again->ShowChild();
    // Lets the event loop run so that the layout settles before the splitter sizes are read.
    QTest::qWait(20);
    // The stored header height of 10 is raised to the minimum, while the stored list width is
    // restored as it was.
    EXPECT_EQ(again->spl1->sizes().value(0), TfrmExecScript::kSplitterMinimum);
    EXPECT_EQ(again->spl2->sizes().value(0), list);
}

} // namespace

} // namespace fexecscr_test
