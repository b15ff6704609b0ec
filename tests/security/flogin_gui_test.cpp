// The login window as a user drives it over a scripted session: a new login compiled through
// the preview and the log with its password masked, an existing login's ALTER, the checks,
// and the re-creation from the ソース page that the server refuses.
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/defform_fakes_test.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbscripted.h"
#include "security/flogin.h"
#include "security/secfakes_test.h"
#include "shell/ddlmask_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "shell/shell_sql.h"
#include "sqleditor/rmemo.h"
#include "support/cellbutton.h"
#include "support/msgboxrecorder.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QPointer>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace flogin_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Keeps the log's lines once its run is over and closes it.
void closeLogWhenDone(QStringList* lines, int triesLeft = 100000)
{
    // The zero timer fires only when an event loop turns, so this must be called before the
    // compile is triggered; the polling then runs inside the loop that keeps the log window up.
    // The lambda copies the pointer, not the list, so the caller's list has to outlive the run.
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        if (log && log->FEndProc()) {
            *lines = log->LogLines();
            // The lines are copied before this click, because the log window may be gone once it
            // closes.
            log->btnCancel()->click();
        } else if (triesLeft > 0) {
            // Each turn without a finished log uses up one try. At zero the polling stops and the
            // caller's list stays empty.
            closeLogWhenDone(lines, triesLeft - 1);
        }
    });
}

class LoginWindowTest : public SecurityWindowTest {
protected:
    LoginWindowTest() : SecurityWindowTest(u"login.json"_s) {}
    // The program's own DDL road instead of the recording services.
    void useTheRoad() { SetServices(nullptr); }
    // The login app on a connection whose schema list of Sales gets `answer` (its columns and
    // rows, or an error) ahead of the login fixture's own answers.
    QPointer<TfrmLogin> loginWithSchemaList(QJsonObject answer)
    {
        QJsonObject f = securityFixture(u"login.json"_s);
        QJsonArray statements = f.value(u"statements"_s).toArray();
        // The statement's text comes from the same UserListSql builder for the owner's server
        // kind, so the scripted answer follows a change of the query instead of matching a copied
        // string.
        answer.insert(u"sql"_s, UserListSql(owner->serverKind(), u"Sales"_s, false));
        statements.prepend(answer);
        f.insert(u"statements"_s, statements);
        // This is a second connection next to the fixture's own, but it reports to the same
        // `script`, so sent() sees its statements too.
        TfrmObject* list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                              std::make_unique<ScriptedConnection>(f, script));
        return TfrmLogin::Create(*list, u"app"_s, omDefine);
    }
    int rowOf(TfrmLogin& w, const QString& database)
    {
        // The search starts at row 1, so a found row is greater than zero and a missing database
        // gives -1. Callers check for that before they use the row as a grid index.
        for (int r = 1; r < w.grdUser->RowCount(); ++r) {
            if (w.grdUser->Cells(0, r) == database)
                return r;
        }
        return -1;
    }
    QStringList sent() const
    {
        // Returns the texts of the recorded calls in the order they were sent, those of the
        // window's loading included.
        QStringList texts;
        for (const ScriptedCall& call : script->calls())
            texts << call.sql;
        return texts;
    }
};

} // namespace

TEST_F(LoginWindowTest, ANewLoginsPasswordIsMaskedInThePreviewAndTheLogButSent)
{
    useTheRoad();
    // ShowDDL brings up the preview that the whenModal handler below answers. With CloseDDL off
    // the log stays up after the run, which gives closeLogWhenDone time to read it.
    Option.ShowDDL = true;
    Option.CloseDDL = false;
    TfrmLogin* w = TfrmLogin::Create(*owner, QString(), omDefine);
    EXPECT_EQ(w->windowTitle(), u"LOGIN - 新規"_s);
    EXPECT_EQ(w->cmbDatabase->currentText(), u"master"_s);
    EXPECT_EQ(w->cmbLanguage->currentText(), u"us_english"_s);
    EXPECT_EQ(w->txtPassword1->echoMode(), QLineEdit::Password);
    w->txtName->setText(u"newbie"_s);
    w->txtPassword1->setText(u"秘密のpw"_s);
    w->txtPassword2->setText(u"秘密のpw"_s);
    w->chkPassPolicy->setChecked(true);
    EXPECT_TRUE(w->chkPassPeriod->isChecked()) << "the policy brings the expiration";
    const int sales = rowOf(*w, u"Sales"_s);
    ASSERT_GT(sales, 0);
    // Ticking column 1 fills column 2 with the login name typed above and column 3 with dbo. The
    // CREATE USER statement looked for after the run is made of these two cells.
    w->grdUser->SetChecked(1, sales, true);
    EXPECT_EQ(w->grdUser->Cells(2, sales), u"newbie"_s);
    EXPECT_EQ(w->grdUser->Cells(3, sales), u"dbo"_s);

    QString preview;
    // The handler has to be in place before the trigger, which does not return while the preview
    // is up. The text is taken before OK, since the dialog cannot be relied on afterwards.
    whenModal<TfrmDDLPreview>([&](TfrmDDLPreview& dialog) {
        preview = dialog.txtLog()->text();
        dialog.btnOK()->click();
    });
    QStringList log;
    closeLogWhenDone(&log);
    // By the time this returns both the preview and the log have been closed by the handlers
    // above, so `preview` and `log` are filled and can be checked at once.
    w->actCompile->trigger();
    EXPECT_TRUE(preview.contains(u"PASSWORD = N'********'"_s)) << preview.toStdString();
    EXPECT_FALSE(preview.contains(u"秘密"_s));
    EXPECT_TRUE(log.join(u'\n').contains(kSecretMask));
    EXPECT_FALSE(log.join(u'\n').contains(u"秘密"_s));
    const QStringList texts = sent();
    // filter() keeps the statements containing the literal, so a size of 1 proves both that the
    // real password was sent and that it was sent in a single statement.
    EXPECT_TRUE(texts.filter(u"PASSWORD = N'秘密のpw'"_s).size() == 1) << "the server gets the real password";
    EXPECT_TRUE(texts.contains(u"CREATE USER [newbie] FOR LOGIN [newbie] WITH DEFAULT_SCHEMA = [dbo]"_s));

    EXPECT_FALSE(w->IsNew()) << "the reload found the login";
    EXPECT_EQ(w->txtPassword1->text(), kPasswordPlaceholder) << "the typed password is gone after the run";
    w->close();
    // A deferred delete waits for the event loop. Sending it here destroys the closed window now,
    // so anything it writes on its way out is on disk before the files are searched.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing the program wrote under its home holds the password.
    QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // Files are read as raw bytes whatever their format, and one that cannot be opened stops
        // the test instead of counting as searched.
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_FALSE(bytes.contains(QStringLiteral("秘密のpw").toUtf8())) << f.fileName().toStdString();
        EXPECT_FALSE(bytes.contains(QByteArray(reinterpret_cast<const char*>(u"秘密のpw"), 12)))
            << f.fileName().toStdString();
    }
}

TEST_F(LoginWindowTest, AnExistingLoginsAlterKeepsItsPasswordAndUnlocksWithoutOne)
{
    TfrmLogin* w = TfrmLogin::Create(*owner, u"app"_s, omDefine);
    EXPECT_EQ(w->windowTitle(), u"LOGIN - app @ srv.Sales"_s);
    EXPECT_FALSE(w->rdoWIN->isChecked());
    EXPECT_TRUE(w->chkLock->isVisibleTo(w)) << "a locked-out login";
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabResource)));
    w->chkLogin->setChecked(true);
    // The recording services are in force here, so Compile leaves its script in services.requests
    // and nothing is run. The size is asserted because the checks below index into the vector.
    w->Compile(w);
    ASSERT_EQ(services.requests.size(), 1u);
    const QString alter = services.requests[0].script.join(u'\n');
    EXPECT_FALSE(alter.contains(u"PASSWORD"_s)) << "the untouched placeholder";
    EXPECT_TRUE(alter.contains(u"ALTER LOGIN [app] DISABLE"_s));
    // Secrets are the texts to be masked in the preview and the log. A script without a password
    // has none to hand over.
    EXPECT_TRUE(services.requests[0].secrets.isEmpty());
    EXPECT_TRUE(services.requests[0].database.isEmpty());
    EXPECT_EQ(services.requests[0].objName, u"app"_s);

    // click() acts as the user's own click and emits clicked(), which setChecked() would not do.
    w->chkLock->click();
    EXPECT_EQ(w->txtPassword1->text(), kPasswordPlaceholder) << "unlocking keeps the fields";
    w->Compile(w);   // no question: an unexpected box would stop the test here
    ASSERT_EQ(services.requests.size(), 2u);
    const QStringList unlock = services.requests[1].script;
    // Switching the policy off and on again clears a lockout without setting a new password. The
    // order matters: ending with ON leaves the policy as it was loaded, while the reverse would
    // leave the login without it. Only the head of the script is compared, since the other changes
    // follow it.
    EXPECT_EQ(unlock.mid(0, 4), (QStringList{u"ALTER LOGIN [app] WITH CHECK_POLICY = OFF"_s, u"go"_s,
                                             u"ALTER LOGIN [app] WITH CHECK_POLICY = ON"_s, u"go"_s}));
    EXPECT_FALSE(unlock.join(u'\n').contains(u"PASSWORD"_s));
}

TEST_F(LoginWindowTest, PasswordChecks)
{
    TfrmLogin* w = TfrmLogin::Create(*owner, QString(), omDefine);
    w->txtName->setText(u"newbie"_s);
    w->txtPassword1->setText(u"a"_s);
    w->txtPassword2->setText(u"b"_s);
    QString text;
    // answer() is armed before the call that raises the box: it presses the given button and keeps
    // the box's text for the check afterwards.
    answer(IDOK, &text);
    // The mismatch is told in a box first and the compile is then left by SilentAbort, so the
    // caller has nothing more to report.
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(text, u"パスワードが一致しません。"_s);
    // Two empty fields are equal, so the mismatch check lets them through and the question about a
    // blank password is reached.
    w->txtPassword1->clear();
    w->txtPassword2->clear();
    answer(IDNO, &text);
    EXPECT_THROW(w->Compile(w), SilentAbort);
    EXPECT_EQ(text, u"パスワードが空白です。\nこのまま実行しますか？"_s);
    // Neither the mismatch nor the answer No may leave a request behind, so the one counted after
    // Yes comes from that last compile alone.
    EXPECT_TRUE(services.requests.empty());
    answer(IDYES);
    w->Compile(w);
    EXPECT_EQ(services.requests.size(), 1u) << "Yes runs with the blank password the user accepted";
}

TEST_F(LoginWindowTest, TheSourcePageOfAnExistingLoginIsRefusedAndRolledBack)
{
    useTheRoad();
    TfrmLogin* w = TfrmLogin::Create(*owner, u"app"_s, omSource);
    const QString text = w->fraMemo->txtSQL->text();
    // The server does not give a login's password back, so the script carries a comment where the
    // literal belongs. CREATE LOGIN is then incomplete and gets refused until the user types a
    // password; an empty literal would instead create the login with a blank one.
    EXPECT_TRUE(text.contains(u"PASSWORD = /* パスワードを指定してください */"_s));
    EXPECT_FALSE(text.contains(u"''"_s));
    // The events so far belong to opening the window. Remembering their number lets the check
    // below look only at what the compile adds.
    const qsizetype events = script->events().size();
    QStringList log;
    closeLogWhenDone(&log);
    w->actCompile->trigger();   // no blank question: an unexpected box would stop the test here
    // The DROP really goes out before the CREATE fails, so it is the rollback checked next that
    // brings the login back.
    EXPECT_TRUE(sent().contains(u"DROP LOGIN [app]"_s));
    const QStringList tran = script->events().mid(events);
    EXPECT_TRUE(tran.contains(u"rollback"_s)) << tran.join(u", "_s).toStdString();
    EXPECT_TRUE(log.join(u'\n').contains(u"すべての変更を取り消しました"_s));
    EXPECT_EQ(w->fraMemo->txtSQL->text(), text) << "the run stopped: the window stays as it was";
    EXPECT_FALSE(w->IsNew());
}

TEST_F(LoginWindowTest, Version8DeleteCommitsFirstAndStartsATransactionAfterwardsEvenWhenItFails)
{
    Option.AutoTran = true;
    // Version 8 drops a login with sp_droplogin, which SQL Server does not allow inside a user
    // transaction. An open one therefore has to be committed before the call, and AutoTran wants a
    // new one afterwards.
    ForcedDBVersion = 8;
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failing" : "succeeding");
        // Each round gets its own trace, connection and windows, so the steps of the succeeding
        // delete cannot show up in the failing one.
        auto trace = std::make_shared<SessionTrace>();
        QJsonObject f = securityFixture(u"login.json"_s);
        QJsonArray statements = f.value(u"statements"_s).toArray();
        // Without an error entry the scripted statement simply succeeds. The failing round adds
        // the server's refusal to this same statement.
        QJsonObject drop{{u"sql"_s, u"EXEC sp_droplogin [app]"_s}};
        if (fails) {
            drop.insert(u"error"_s, QJsonObject{{u"number"_s, 15434},
                                                {u"state"_s, u"42000"_s},
                                                {u"message"_s, u"Could not drop login 'app' as the user is currently logged in."_s}});
        }
        statements << drop;
        f.insert(u"statements"_s, statements);
        TfrmObject* list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv8"_s,
                                              std::make_unique<TracingConnection>(f, trace));
        TfrmLogin* w = TfrmLogin::Create(*list, u"app"_s, omDefine);
        Connection& db = list->dmSQLServer()->Connection();
        // The commit expected below needs an open transaction, so one is started if loading the
        // window has not left one open.
        if (!db.inTransaction())
            db.startTransaction();
        const qsizetype from = trace->steps.size();
        QString told;
        // The click on Yes ends the question, but the delete goes on only when this handler has
        // returned. Arming the answer for the following box after the click is therefore still in
        // time.
        whenModal<TqvMsgDialog>([&told](TqvMsgDialog& box) {
            box.button(IDYES)->click();
            answer(IDOK, &told);
        });
        w->actDelete->trigger();
        if (fails) {
            EXPECT_EQ(told, u"ログイン app を削除できませんでした。\nCould not drop login 'app' as the user is currently logged in."_s)
                << "the error box names what was not dropped";
        }
        QStringList steps;
        // The reads around the delete are left out, so that only the transaction steps and the
        // procedure call are compared, in their order.
        for (const QString& step : trace->steps.mid(from)) {
            if (step == u"commit"_s || step == u"begin"_s || step.startsWith(u"EXEC "_s))
                steps << step;
        }
        // Both rounds expect the same three steps: the new transaction begins even when the drop
        // was refused, otherwise the session would go on without the one AutoTran promises.
        EXPECT_EQ(steps, (QStringList{u"commit"_s, u"EXEC sp_droplogin [app]"_s, u"begin"_s}));
        // The window of this round is destroyed before the next round opens one with the same
        // login and server.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LoginWindowTest, ANameTypedInBracketsIsTheNameInsideAndOneFromTheServerIsItself)
{
    // The server's answers for an existing SQL Server login without users.
    const auto loginOf = [](const QString& name) {
        const auto cols = [](const QStringList& names) {
            QJsonArray out;
            for (const QString& n : names)
                out << QJsonObject{{u"name"_s, n}, {u"type"_s, u"nvarchar"_s}};
            return out;
        };
        // The three reads are matched by query id and by the exact name as parameter. A window
        // that asked for the name with brackets too many or too few would get no answer here and
        // would not find its login.
        return QJsonArray{
            QJsonObject{{u"id"_s, u"login.qryLogin"_s}, {u"database"_s, u"master"_s}, {u"params"_s, QJsonArray{name}},
                        {u"columns"_s, cols({u"logintype"_s, u"db"_s, u"alias"_s, u"is_disabled"_s})},
                        {u"rows"_s, QJsonArray{QJsonArray{u"2"_s, u"master"_s, u"us_english"_s, u"0"_s}}}},
            QJsonObject{{u"id"_s, u"login.qryLoginOpt"_s}, {u"params"_s, QJsonArray{name}},
                        {u"columns"_s, cols({u"p"_s, u"e"_s, u"l"_s})},
                        {u"rows"_s, QJsonArray{QJsonArray{u"0"_s, u"0"_s, u"0"_s}}}},
            QJsonObject{{u"id"_s, u"login.qryUser"_s}, {u"params"_s, QJsonArray{name}},
                        {u"columns"_s, cols({u"name"_s, u"schema"_s})}, {u"rows"_s, QJsonArray{}}}};
    };
    QJsonObject f = securityFixture(u"login.json"_s);
    QJsonArray statements = f.value(u"statements"_s).toArray();
    // The first name has the brackets as part of itself. The second is what should be left of the
    // typed "[new one]", so the reload succeeds only if the brackets were taken off before asking.
    for (const QString& name : {u"[x]"_s, u"new one"_s}) {
        for (const QJsonValue& v : loginOf(name))
            statements << v;
    }
    // Quoting doubles each closing bracket inside the name: [x] becomes [x]], and the outer pair
    // makes it [[x]]]. The form [x] would name another login.
    statements << QJsonObject{{u"sql"_s, u"DROP LOGIN [[x]]]"_s}};
    f.insert(u"statements"_s, statements);
    TfrmObject* list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                          std::make_unique<ScriptedConnection>(f, script));

    // The fixture's own logon has this label first: this one's windows carry its number.
    TfrmLogin* existing = TfrmLogin::Create(*list, u"[x]"_s, omDefine);
    EXPECT_EQ(existing->windowTitle(), u"LOGIN - [x] @ srv.Sales (2)"_s);
    whenModal<TqvMsgDialog>([](TqvMsgDialog& box) {
        box.button(IDYES)->click();
        answer(IDOK);
    });
    existing->actDelete->trigger();
    EXPECT_TRUE(sent().contains(u"DROP LOGIN [[x]]]"_s)) << "the login called [x], not the one called x";

    TfrmLogin* fresh = TfrmLogin::Create(*list, QString(), omDefine);
    fresh->txtName->setText(u"[new one]"_s);
    fresh->txtPassword1->setText(u"pw"_s);
    fresh->txtPassword2->setText(u"pw"_s);
    // The recorder collects the boxes of the compile; a name in brackets must go through without a
    // question or a complaint.
    MsgBoxRecorder boxes;
    fresh->actCompile->trigger();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'\n').toStdString();
    // The delete above went straight to the connection, so the compile is the first request the
    // services record.
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_EQ(services.requests[0].script.value(0), u"CREATE LOGIN [new one] WITH"_s);
    EXPECT_EQ(services.requests[0].objName, u"new one"_s);
    EXPECT_FALSE(fresh->IsNew()) << "the reload found the login under the name inside the brackets";
    EXPECT_EQ(fresh->txtName->text(), u"new one"_s);
    EXPECT_EQ(fresh->windowTitle(), u"LOGIN - new one @ srv.Sales (2)"_s);
}

// A mapped database's default schema is picked from the "▼" of its cell, whose list the
// server reads: a picked schema fills the cell, Escape leaves it as it was. Whether a cell
// takes text follows its own row's mapping.
TEST_F(LoginWindowTest, TheDefaultSchemaIsPickedFromTheCellsList)
{
    QPointer<TfrmLogin> w = loginWithSchemaList(
        {{u"columns"_s, QJsonArray{QJsonObject{{u"name"_s, u"name"_s}, {u"type"_s, u"nvarchar"_s}}}},
         {u"rows"_s, QJsonArray{QJsonArray{u"dbo"_s}, QJsonArray{u"sales"_s}}}});
    const int row = rowOf(*w, u"Sales"_s);
    ASSERT_GT(row, 0);
    ASSERT_EQ(w->grdUser->Cells(3, row), u"dbo"_s);
    // An ASSERT that fails in here leaves only the lambda, not the test, so the steps after a call
    // still run.
    const auto dropSchemas = [&w, row] {
        ASSERT_NE(openCellEditor(*w->grdUser, 3, row), nullptr);
        ASSERT_EQ(w->grdUser->InplaceEditor()->editStyle(), gePickList);
        clickCellButton(*w->grdUser);
        // The click makes the window read the list from the server while events may be handled, so
        // the QPointer is checked again before the grid is used.
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->grdUser->InplaceEditor()->isDroppedDown());
        EXPECT_EQ(w->grdUser->InplaceEditor()->pickList(), (QStringList{u"dbo"_s, u"sales"_s}));
    };

    dropSchemas();
    // Escape goes to the popup and closes just the list. The Return after it goes to the editor
    // and ends the edit with the old text, which must not count as a change.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTest::keyClick(w->grdUser->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(w->grdUser->Cells(3, row), u"dbo"_s);
    EXPECT_FALSE(w->Modified());

    dropSchemas();
    ASSERT_TRUE(pickFromDroppedList(u"sales"_s));
    // The pick lands in the editor's text first; the grid's cell is checked only after Return has
    // ended the edit.
    EXPECT_EQ(w->grdUser->InplaceEditor()->text(), u"sales"_s);
    QTest::keyClick(w->grdUser->InplaceEditor(), Qt::Key_Return);
    EXPECT_EQ(w->grdUser->Cells(3, row), u"sales"_s);
    EXPECT_TRUE(w->Modified());
    // This change is never compiled, so its mark is cleared by hand before the window goes away.
    w->SetModified(false);

    // The row below, a database without the login's user, takes no schema.
    w->grdUser->setCurrentCell(3, row + 1);
    EXPECT_FALSE(w->grdUser->Options() & goEditing);
}

// A default schema typed while the server refuses the schema list: the list is asked for
// once in the edit and its refusal told once, Return on the box goes back to the cell, and
// every key typed lands in it.
TEST_F(LoginWindowTest, ASchemaTypedOverARefusedListIsToldOnceAndKeptAsTyped)
{
    const QString refusal = u"The server principal \"app\" is not able to access the database \"Sales\"."_s;
    QPointer<TfrmLogin> w = loginWithSchemaList(
        {{u"error"_s, QJsonObject{{u"number"_s, 916}, {u"state"_s, u"42000"_s}, {u"message"_s, refusal}}}});
    const int row = rowOf(*w, u"Sales"_s);
    ASSERT_GT(row, 0);
    QPointer<TqvInplaceEditor> editor = openCellEditor(*w->grdUser, 3, row);
    ASSERT_TRUE(editor);
    // The boxes are answered with the Return key as a user would, which could also reach the cell
    // editor and end the edit too early.
    MsgBoxRecorder boxes{MsgBoxRecorder::AnswerWithReturn{}};
    for (const QChar c : u"sales"_s) {
        // Checked before every key: a box raised by the previous one may have closed the window,
        // destroyed the editor or ended the edit, and the next key would then go astray.
        ASSERT_TRUE(w && editor && w->grdUser->isEditorShowing()) << "a box ended the edit";
        QTest::keyClick(editor.data(), c.toLatin1());
    }
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->grdUser->Cells(3, row), u"sales"_s);
    // Five letters and a Return were typed, yet one box is expected: asking for the list again at
    // each key would give more.
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(u'\n').toStdString();
    // Only the end is compared, which leaves room for the program's own words ahead of the
    // server's message.
    EXPECT_TRUE(boxes.texts().front().endsWith(refusal)) << boxes.texts().front().toStdString();
    w->SetModified(false);
    w->close();
}

TEST_F(LoginWindowTest, TheDefinitionPageIsDrawn)
{
    TfrmLogin* w = TfrmLogin::Create(*owner, u"app"_s, omDefine);
    // The image is saved for a person to look at. The test itself proves only that the page can be
    // grabbed and written, not how it looks.
    EXPECT_TRUE(w->grab().save(QDir::temp().filePath(u"login-define-page.png"_s)));
    EXPECT_TRUE(w->ChangePage(w->pagObject->indexOf(w->tabResource)));
    EXPECT_EQ(w->fraResource->lstResource->count(), 2) << "B and the server";
    EXPECT_TRUE(w->fraResource->lstResource->updatesEnabled()) << "the list paints after the load";
    w->fraResource->lstResource->selectOnly(0);
    // The selection's pending events are handled first, so the second image shows the page with
    // its first securable selected.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->grab().save(QDir::temp().filePath(u"login-resource-page.png"_s)));
}

} // namespace flogin_gui_test
