// The trigger window as a user drives it, over the scripted session.
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvsub_abort.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/scriptwriter_sql.h"
#include "objects/schema/ftrigger.h"
#include "objects/schema/srcwindow_test.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "sqleditor/rmemo.h"

#include <QAction>
#include <QBuffer>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace ftrigger_gui_test {

using namespace Qt::StringLiterals;

namespace {

// Drives the trigger window through its boxes, editor and compile action, and checks what the user
// sees and what reaches the server. Editor text is set directly and marked as modified, while
// names are typed between the window's enter and leave calls. A compile test notes the lengths of
// the script's event and call lists once the window is ready, compiles, and then looks only at
// what was added after those marks. The owner window and its scripted back end are shared by the
// windows a test opens.
void setEditor(TfrmTrigger* w, const QStringList& lines)
{
    w->fraMemo->txtSQL->setText(lines.join(u"\r\n"_s));
    w->SetModified(true);
}

// Wraps the change in the window's own enter and leave calls, because the editor's template is
// rewritten on leaving a box, not on each change of its text. The box must be a line edit or a
// combo box: what is not a line edit is cast to a combo box without a check.
void typeInto(TfrmTrigger* w, QWidget* box, const QString& text)
{
    w->BoxEntered(box);
    if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->setText(text);
    else
        static_cast<QComboBox*>(box)->setEditText(text);
    w->BoxLeft(box);
}

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

// Opens the owner window on one fixture file for each test. The base class's SetUp has to run
// first, since openOwner dereferences the main window.
class TriggerWindow : public SourceWindowTest {
protected:
    void SetUp() override
    {
        SourceWindowTest::SetUp();
        openOwner(u"trigger-window.json"_s);
    }
    TfrmTrigger* open(const QString& name, const QString& table = QString(), const QString& database = u"Sales"_s)
    {
        return TfrmTrigger::Create(*owner, database, u"dbo"_s, name, omSource, table);
    }
    // The answer is armed before the action is triggered, because a modal box holds up the call
    // that shows it. The text is written into a local variable through a pointer, so the box must
    // have been answered by the time trigger() returns.
    QString compile(TfrmTrigger* w)
    {
        QString text;
        answerBox(IDOK, &text);
        w->actCompile->trigger();
        return text;
    }
};

// The template from its third line on. The two lines before it depend on the names in the boxes,
// so the tests put those in front themselves.
const QStringList kTemplateTail{u"FOR INSERT             /* FOR or AFTER *//* INSERT or UPDATE or DELETE */ "_s, u"AS"_s,
                                u"BEGIN"_s, u"  /* 実行するSQL */"_s, u"  SELECT 1 ;"_s, u"END"_s, u"go"_s};

} // namespace

TEST_F(TriggerWindow, OpeningTheSameTriggerAgainBringsTheFirstWindowForward)
{
    TfrmTrigger* first = open(u"trgArchive"_s, QString(), u"Archive"_s);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(script->currentDatabase(), u"Archive"_s) << "the load left the session in the trigger's database";
    // The second open does not return the window it found; it ends in SilentAbort. A caller has to
    // expect the exception, not a null pointer.
    EXPECT_THROW(open(u"trgArchive"_s, QString(), u"Archive"_s), SilentAbort);
    int count = 0;
    // Counts the trigger windows among the subwindows, so that other windows in the same area do
    // not matter.
    for (QMdiSubWindow* sub : main->findChild<QMdiArea*>()->subWindowList())
        count += qobject_cast<TfrmTrigger*>(sub->widget()) ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST_F(TriggerWindow, ANewTriggerOnATableStartsFromItsTemplateAndFollowsTheNames)
{
    TfrmTrigger* w = open(QString(), u"Orders"_s);
    EXPECT_EQ(w->windowTitle(), u"TRIGGER - 新規"_s);
    typeInto(w, w->txtName, u"trgAudit"_s);
    EXPECT_EQ(w->EditorLines(),
              QStringList({u"CREATE TRIGGER [dbo].[trgAudit]"_s, u"ON [dbo].[Orders]"_s}) + kTemplateTail);
    // The schema box governs both lines: the trigger and the table it is on move from dbo to sales
    // together.
    typeInto(w, w->cmbSchema, u"sales"_s);
    EXPECT_EQ(w->EditorLines().mid(0, 2),
              (QStringList{u"CREATE TRIGGER [sales].[trgAudit]"_s, u"ON [sales].[Orders]"_s}));
}

TEST_F(TriggerWindow, WithoutATableLeavingAnyBoxWritesThePlaceholderTemplate)
{
    TfrmTrigger* w = open(QString());
    // Joined before the test, so that no lines at all and one empty line both count as an empty
    // editor.
    EXPECT_TRUE(w->EditorLines().join(QString()).isEmpty());
    // Leaving the database box is enough to write the template, though no name has been given. The
    // trigger's name then stays an empty pair of brackets, and a comment stands where the table's
    // name belongs.
    typeInto(w, w->cmbDatabase, u"Sales"_s);
    EXPECT_EQ(w->EditorLines(),
              QStringList({u"CREATE TRIGGER [dbo].[]"_s, u"ON [dbo].[/*参照先テーブル*/]"_s}) + kTemplateTail);
}

TEST_F(TriggerWindow, LoadsItsTextWithTheNameIntactOrHeadAndGoWithoutRows)
{
    TfrmTrigger* w = open(u"trgPersonUpdate"_s);
    EXPECT_EQ(w->EditorLines().mid(0, 4), (QStringList{u"use [Sales]"_s, u"go"_s,
                                                       u"CREATE TRIGGER [dbo].[trgPersonUpdate]"_s,
                                                       u"on dbo.Person after update as"_s}));
    TfrmTrigger* empty = open(u"trgEmpty"_s);
    // Without text rows the head and the closing go are still written, with one empty line between
    // them where the trigger's text would be.
    EXPECT_EQ(empty->EditorLines(), (QStringList{u"use [Sales]"_s, u"go"_s, QString(), u"go"_s}));
    EXPECT_FALSE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabDefine)));
    EXPECT_TRUE(w->pagObject->isTabVisible(w->pagObject->indexOf(w->tabCross)));
}

TEST_F(TriggerWindow, TheWriterWithDropWritesTheExistenceTestAndTheDrop)
{
    InstallTriggerWindow();
    ScriptEnv env;
    env.sourceMode = smText;
    env.server = ServerKind{13, false, 13};
    // Differs from the request's database on purpose: the use line expected below names Sales, so
    // it follows the request and not the environment.
    env.database = u"master"_s;
    env.script.Drop = true;
    env.script.Database = 0;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ScriptRequest request;
    request.database = u"Sales"_s;
    request.schema = u"dbo"_s;
    request.name = u"trgAudit"_s;
    // The writer is looked up by the type number 57, after InstallTriggerWindow has run.
    const ScriptWriteResult r = ScriptWriters().write(57, owner->dmSQLServer()->Connection(), request, env,
                                                      ScriptStream{&buffer, true});
    EXPECT_EQ(r.status, ScriptWriteStatus::Written) << r.reason.toStdString();
    const QByteArray bytes = buffer.data();
    // The stream holds UTF-16, two bytes to a code unit, so half the byte count is the string's
    // length.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2),
              u"use [Sales]\r\ngo\r\nIF EXISTS (SELECT * FROM sysobjects WHERE id = object_id(N'[dbo].[trgAudit]'))\r\n"
              u"DROP TRIGGER [dbo].[trgAudit]\r\ngo\r\n"_s);
}

TEST_F(TriggerWindow, ACompileErrorRollsBackAndListsTheLinesUnshifted)
{
    TfrmTrigger* w = open(u"trgPersonUpdate"_s);
    setEditor(w, {u"use [Sales]"_s, u"go"_s, u"CREATE TRIGGER [dbo].[trgPersonUpdate]"_s,
                  u"on dbo.Person after update as"_s, u"SELECT * FROM nowhere"_s, u"go"_s});
    // Marks taken after the load, so that the statements and events of opening the window are not
    // counted as the compile's.
    const qsizetype events = script->events().size();
    const std::size_t from = script->calls().size();
    EXPECT_EQ(compile(w), u"コンパイルエラーが発生しました。"_s);
    // The drop goes out before the new text, but after begin, so the rollback also brings the old
    // trigger back.
    EXPECT_EQ(sentSince(from).value(0), u"drop trigger [dbo].[trgPersonUpdate]"_s);
    EXPECT_EQ(transactionSteps(events), (QStringList{u"begin"_s, u"rollback"_s}));
    EXPECT_EQ(items(w->lstError),
              (QStringList{u"Ln 3: Invalid object name 'nowhere'."_s, u"The statement could not be prepared."_s}));
    w->fraMemo->txtSQL->setCursorPosition(4, 2);
    w->lstError->setCurrentRow(1);
    w->lstErrorDblClick();
    int line = -1;
    int index = -1;
    w->fraMemo->txtSQL->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 0);
}

TEST_F(TriggerWindow, ADisabledTriggerIsDisabledAgainInsideTheTransaction)
{
    TfrmTrigger* w = open(u"trgPersonUpdate"_s);
    setEditor(w, {u"use [Sales]"_s, u"go"_s, u"CREATE TRIGGER [dbo].[trgPersonUpdate]"_s,
                  u"on dbo.Person after update as"_s,
                  u"SELECT * FROM ::fn_listextendedproperty(NULL, NULL, NULL, NULL, NULL, NULL, NULL)"_s, u"go"_s});
    const qsizetype events = script->events().size();
    const std::size_t from = script->calls().size();
    EXPECT_EQ(compile(w), u"コンパイルは正常に終了しました。"_s);
    // A trigger that has just been created is enabled, so its disabled state has to be set again
    // after the CREATE. Done before the commit, it leaves no moment at which others see the
    // trigger enabled.
    EXPECT_EQ(sentSince(from).mid(0, 3),
              (QStringList{u"drop trigger [dbo].[trgPersonUpdate]"_s,
                           u"CREATE TRIGGER [dbo].[trgPersonUpdate]\r\non dbo.Person after update as\r\n"
                           u"SELECT * FROM ::fn_listextendedproperty(NULL, NULL, NULL, NULL, NULL, NULL, NULL)"_s,
                           u"DISABLE TRIGGER [dbo].[trgPersonUpdate] ON [dbo].[Person]"_s}));
    EXPECT_EQ(transactionSteps(events), (QStringList{u"begin"_s, u"commit"_s}));
}

TEST_F(TriggerWindow, ANewTriggerNamedLikeAnExistingOneIsNotDropped)
{
    // Opened without a name, so the window holds a new trigger even after an existing trigger's
    // name is typed in. That decides against the drop: the existing trigger stays, and the
    // server's own error about the name is what the user gets.
    TfrmTrigger* w = open(QString(), u"Person"_s);
    typeInto(w, w->txtName, u"trgPersonUpdate"_s);
    const std::size_t from = script->calls().size();
    EXPECT_EQ(compile(w), u"コンパイルエラーが発生しました。"_s);
    EXPECT_EQ(sentSince(from).filter(u"drop "_s).size(), 0);
    EXPECT_EQ(items(w->lstError),
              QStringList{u"Ln 1: There is already an object named 'trgPersonUpdate' in the database."_s});
}

} // namespace ftrigger_gui_test
