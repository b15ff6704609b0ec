// The sequence window as a user drives it, over the scripted session.
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvpagectl.h"
#include "objects/schema/fseq.h"
#include "objects/schema/schemawindow_test.h"
#include "shell/fddlexec.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace fseq_gui_test {

using namespace Qt::StringLiterals;

namespace {

QJsonObject fixture()
{
    const QString dir = QStringLiteral(QV_TEST_DATA_DIR);
    return logonFixtureWith({dir + u"/fixtures/sequence.json"_s, dir + u"/fixtures/sequence-ddl.json"_s});
}

void closeLogWhenDone(int triesLeft = 100000)
{
    // Tries again from the event loop until the log reports its run as finished. Call it before
    // triggering the compile, which does not return until the log has been dealt with.
    QTimer::singleShot(0, [=] {
        TfrmDDLExec* log = TfrmDDLExec::Current();
        if (log && log->FEndProc())
            log->btnCancel()->click();
        else if (triesLeft > 0)
            closeLogWhenDone(triesLeft - 1);
    });
}

// Arms the reply to the next message box, so it has to come before the action that shows it.
// `text` is written later, when the box appears, and must still exist then.
void answer(int id, QString* text = nullptr)
{
    whenModal<TqvMsgDialog>([=](TqvMsgDialog& box) {
        if (text)
            *text = box.message();
        // Comes after the text has been read, since the click ends the box.
        box.button(id)->click();
    });
}

// Each test gets a fresh owner window and its own scripted session. `script` is set while the
// connection is built and is not owned here.
class SequenceWindow : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        owner = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                   std::make_unique<FixtureConnection>(fixture(), script));
    }
    TfrmSeq* open(const QString& name, TOpenMode mode = omDefine)
    {
        return TfrmSeq::Create(*owner, u"Sales"_s, u"dbo"_s, name, mode);
    }
    // The statements sent since `from` that were no catalog read, without their use lines.
    // The source page's editor frame reads the server version for its object tree.
    QStringList sentSince(std::size_t from) const
    {
        QStringList sent;
        for (std::size_t i = from; i < script->calls().size(); ++i) {
            if (!script->calls()[i].queryId.isEmpty() || script->calls()[i].sql.startsWith(u"SELECT SERVERPROPERTY"_s))
                continue;
            QStringList lines = script->calls()[i].sql.split(u"\r\n"_s);
            // Strips the leading use lines, so a batch of a use line followed by DROP SEQUENCE is
            // reported as the DROP alone. A call with nothing but use lines leaves no entry.
            while (!lines.isEmpty() && lines.first().startsWith(u"use "_s))
                lines.removeFirst();
            if (!lines.isEmpty())
                sent << lines.join(u"\r\n"_s);
        }
        return sent;
    }
    std::size_t callCount() const { return script->calls().size(); }

    TfrmObject* owner = nullptr;
    ScriptedBackEnd* script = nullptr;
};

} // namespace

// Follows the window from new to existing: what makes sense only for a stored sequence, such as
// its current value and the increment button, stays hidden until the compile has succeeded.
TEST_F(SequenceWindow, ANewSequenceWithOnlyANameIsCreatedWithTheDefaults)
{
    TfrmSeq* w = open(QString());
    EXPECT_EQ(w->windowTitle(), u"SEQUENCE - 新規"_s);
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabGrant)));
    EXPECT_FALSE(w->btnInc->isVisibleTo(w));
    EXPECT_FALSE(w->pnlCurrent->isVisibleTo(w));
    EXPECT_FALSE(w->rdoCacheSpecified->isEnabled());
    EXPECT_FALSE(w->txtPrecision->isEnabled());
    // The lower bound of bigint, the type that the CREATE below names when none has been chosen.
    EXPECT_EQ(w->txtMin->text(), u"-9223372036854775808"_s);
    EXPECT_FALSE(w->Modified());

    w->txtName->setText(u"S1"_s);
    const std::size_t before = callCount();
    closeLogWhenDone();
    w->actCompile->trigger();
    // The default cache setting writes CACHE with a trailing blank and no size, and the comparison
    // is exact, blanks included.
    EXPECT_EQ(sentSince(before),
              QStringList{u"CREATE SEQUENCE [dbo].[S1]\r\nAS bigint\r\nINCREMENT BY 1\r\nNO MINVALUE\r\nNO MAXVALUE\r\n"
                          u"NO CYCLE \r\nCACHE "_s});
    EXPECT_FALSE(w->IsNew());
    EXPECT_EQ(w->windowTitle(), u"SEQUENCE - Sales.dbo.S1 @ srv.Sales"_s);
    // The 5 comes from the scripted catalog row, which shows that the window read the sequence
    // back instead of keeping its own input.
    EXPECT_EQ(w->pnlCurrent->text(), u"5"_s);
    EXPECT_TRUE(w->btnInc->isVisibleTo(w));
    EXPECT_FALSE(w->cmbDataType->isEnabled()) << "the type of an existing sequence is fixed";
}

TEST_F(SequenceWindow, ANewSequencesTypeSetsPrecisionAndLimits)
{
    TfrmSeq* w = open(QString());
    // Changing the text is enough to fetch the type's precision and limits. No exit handler has to
    // be called here.
    w->cmbDataType->setEditText(u"decimal"_s);
    EXPECT_EQ(w->txtPrecision->text(), u"18"_s);
    EXPECT_TRUE(w->txtPrecision->isEnabled());
    EXPECT_EQ(w->txtMin->text(), u"-999999999999999999"_s);
    EXPECT_EQ(w->txtMax->text(), u"999999999999999999"_s);
    w->cmbDataType->setEditText(u"tinyint"_s);
    EXPECT_EQ(w->txtMax->text(), u"255"_s);
    EXPECT_FALSE(w->txtPrecision->isEnabled());
    w->chkNoMin->setChecked(false);
    EXPECT_TRUE(w->txtMin->isEnabled());
}

TEST_F(SequenceWindow, APointIsRefusedAndOnlyTheChangedIncrementIsAltered)
{
    TfrmSeq* w = open(u"S1"_s);
    EXPECT_TRUE(w->chkNoMin->isChecked());
    EXPECT_TRUE(w->rdoCacheDefault->isChecked());
    // The whole text is refused and the box keeps its 1. Dropping just the point would have turned
    // 1.5 into 15.
    w->txtInc->setText(u"1.5"_s);
    EXPECT_EQ(w->txtInc->text(), u"1"_s) << "not 15";
    EXPECT_FALSE(w->Modified());
    w->txtInc->setText(u"5"_s);
    EXPECT_TRUE(w->Modified());
    w->chkNoMin->setChecked(false);   // without a minimum typed: no clause
    // Both edits are in place by now, yet only the increment may appear in the ALTER.
    const std::size_t before = callCount();
    closeLogWhenDone();
    w->actCompile->trigger();
    EXPECT_EQ(sentSince(before), QStringList{u"ALTER SEQUENCE [dbo].[S1]\r\nINCREMENT BY 5"_s});
    EXPECT_FALSE(w->Modified());
}

TEST_F(SequenceWindow, TheSourcePageRecreatesOnlyAnEditedTextWithItsPermissions)
{
    TfrmSeq* w = open(u"S1"_s, omSource);
    ASSERT_EQ(w->pagObject->currentWidget(), w->tabSource);
    // The command is available on the source page even without an edit. Whether there is anything
    // to do is decided when it runs.
    EXPECT_TRUE(w->actCompile->isEnabled());
    std::size_t before = callCount();
    QString message;
    answer(IDOK, &message);
    w->actCompile->trigger();
    EXPECT_EQ(message, u"変更箇所が見つかりませんでした。"_s);
    EXPECT_TRUE(sentSince(before).isEmpty()) << "an unedited text would restart the sequence";

    w->fraMemo->txtSQL->setText(u"CREATE SEQUENCE [dbo].[S1] AS int START WITH 10\r\ngo"_s);
    // Marked again, so that the check covers only the second compile.
    before = callCount();
    const qsizetype events = script->events().size();
    closeLogWhenDone();
    w->actCompile->trigger();
    // Dropping a sequence also drops its permissions, so the GRANT and the DENY have to follow the
    // CREATE. All four statements run between one begin and one commit.
    EXPECT_EQ(sentSince(before), (QStringList{u"DROP SEQUENCE [dbo].[S1]"_s,
                                              u"CREATE SEQUENCE [dbo].[S1] AS int START WITH 10"_s,
                                              u"GRANT UPDATE ON [dbo].[S1] TO [app]"_s,
                                              u"DENY SELECT ON [dbo].[S1] TO [auditor]"_s}));
    EXPECT_EQ(script->events().mid(events), (QStringList{u"begin"_s, u"commit"_s}));
}

TEST_F(SequenceWindow, IncrementAndResetRunTheirStatementsOrSayWhyNot)
{
    TfrmSeq* w = open(u"S1"_s);
    std::size_t before = callCount();
    w->actIncExecute();
    EXPECT_EQ(sentSince(before), QStringList{u"SELECT NEXT VALUE FOR [dbo].[S1]"_s});
    // The last call is a catalog read, so the value shown is fetched again after the increment and
    // not counted up in the window.
    EXPECT_EQ(script->calls().back().queryId, u"sequence.qrySeq"_s) << "the window reloads";

    before = callCount();
    // Resetting asks first, and the restart is sent only after Yes.
    answer(IDYES);
    w->actResetExecute();
    EXPECT_EQ(sentSince(before), QStringList{u"ALTER SEQUENCE [dbo].[S1] RESTART WITH 1"_s});

    TfrmSeq* tiny = open(u"TinySeq"_s);
    before = callCount();
    QString message;
    answer(IDOK, &message);
    // This sequence is loaded at its maximum, so the command stays enabled but explains itself in
    // a box and sends nothing.
    tiny->actInc->trigger();
    EXPECT_EQ(message, u"現在値が最大に達しているため加算できません。\n新しい値を生成できるようにリセットしてください。"_s)
        << "the box shows the CR LF as one line break";
    EXPECT_TRUE(sentSince(before).isEmpty());

    // An unsaved edit takes the command away, since it would act on the stored definition and not
    // on what the boxes show.
    tiny->txtInc->setText(u"2"_s);
    EXPECT_FALSE(tiny->actInc->isEnabled()) << "offered only while unmodified";
}

TEST_F(SequenceWindow, ASecondOpeningBringsTheFirstWindowForward)
{
    // Registers the window with the object list for this test, and ClearObjectOpeners() at the end
    // takes the registration back.
    InstallSequenceWindow();
    QWidget* first = owner->OpenObject(58, u"Archive"_s, u"dbo"_s, u"Other"_s, omDefine, false, 0, QString());
    auto* w = qobject_cast<TfrmSeq*>(first);
    ASSERT_NE(w, nullptr);
    // The sequence lies in another database than the one the owner was opened on, and the session
    // stays there after the read.
    EXPECT_EQ(script->currentDatabase(), u"Archive"_s) << "the read moved the session";
    EXPECT_EQ(owner->OpenObject(58, u"Archive"_s, u"dbo"_s, u"Other"_s, omDefine, false, 0, QString()), nullptr);

    const std::size_t before = callCount();
    QString message;
    // One reply is enough: when the values are equal, the refusal takes the place of the question.
    answer(IDOK, &message);
    w->actResetExecute();
    EXPECT_EQ(message, u"現在値と初期値が同じです。"_s);
    EXPECT_TRUE(sentSince(before).isEmpty());
    ClearObjectOpeners();
}

TEST_F(SequenceWindow, AMissingSequenceSaysSoAndBuildsNoWindow)
{
    QString message;
    // Armed before open(), because the message is shown while the window is still being created.
    // The exception follows it, so the caller never receives a window.
    answer(IDOK, &message);
    EXPECT_THROW(open(u"gone"_s), SilentAbort);
    EXPECT_EQ(message, u"定義情報を読み込めませんでした。"_s);
}

} // namespace fseq_gui_test
