// The source search on an object list window over the scripted session: which candidates
// are searched, the hits left in the list, Esc, failed scripts and the dialog.
#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "objects/schema/schemawindow_test.h"
#include "objects/tables/ftable_script_sql.h"
#include "operations/fgrep.h"
#include "shell/fobject.h"
#include "shell/fobject_fakes_test.h"
#include "support/msgboxrecorder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QThread>
#include <QTreeWidgetItemIterator>

#include <stdexcept>

namespace fgrep_test {

using namespace Qt::StringLiterals;

namespace {

// The JSON answers for the scripted connection are read from below this folder.
const QString kDir = QStringLiteral(QV_TEST_DATA_DIR);

// Answers the dialog with word, mode and case rule.
void answerGrep(const QString& word, int mode, bool charCase = false)
{
    // The handler has to be registered before the search starts, because the modal dialog blocks
    // until it is answered. It runs after this function has returned, so the word is captured by
    // copy.
    whenModal<TfrmGrep>([=](TfrmGrep& dlg) {
        dlg.txtGrepWord->setText(word);
        // The mode is the button's id in the group. In the tests below 0 searches the selected
        // objects, 1 the listed ones and 2 those of the tree node.
        dlg.rdoObject->button(mode)->setChecked(true);
        dlg.chkCharCase->setChecked(charCase);
        namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
    });
}

// Gives each test an object list window over fixture answers. A test fills the list, queues the
// dialog's answer and runs the search, then compares the scripts asked for, the items left in the
// list and the message boxes.
class GrepTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // ScriptOption is global and a test changes it, so its value is saved here and put back in
        // TearDown.
        m_script = ScriptOption;
        list = TfrmObject::Create(*main, u"Sales"_s, u"sa"_s, u"pw"_s, u"srv"_s,
                                  std::make_unique<FixtureConnection>(
                                      logonFixtureWith({kDir + u"/fixtures/table-items.json"_s,
                                                        kDir + u"/fixtures/grep-list.json"_s}),
                                      script));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use list
        // without checking it.
        ASSERT_NE(list, nullptr);
        list->lstObject()->setColumns({{u"名前"_s}, {u"DB"_s}, {u"スキーマ"_s}, {u"種類"_s}});
        // Views write one line naming what they read; "broken" cannot be written.
        ScriptWriters().add(47, [this](Connection&, const ScriptRequest& r, const ScriptEnv& env, ScriptSink& sink) {
            // Recorded before the throw below, so a candidate whose script fails still counts
            // towards escAt.
            written << r.name;
            if (r.name == u"broken"_s)
                throw std::runtime_error("VIEW DEFINITION permission denied");
            // The size includes the current candidate, so escAt = 2 presses Esc while the second
            // one is being written. The default of -1 never matches.
            if (escAt == written.size()) {
                // Posted rather than sent, so the key waits in the queue until the search next
                // handles events, and the current script is still finished. The queue owns the
                // event and deletes it.
                QCoreApplication::postEvent(list->lstObject(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                QThread::msleep(60);   // past the cancel service's pump interval
            }
            // Names starting with "o" read dbo.Orders and the others do not, so a search for
            // "orders" hits o1 but not v2.
            const QString body = r.name.startsWith(u"o"_s) ? u"SELECT * FROM dbo.Orders"_s : u"SELECT 1"_s;
            WriteScriptItems(sink, {u"CREATE VIEW [dbo].["_s + r.name + u"] AS "_s + body, kGoItem}, env);
            return ScriptWriteResult::written();
        });
        // Tables go through the program's own writer, so their scripts are built from the
        // fixture's answers.
        ScriptWriters().add(45, writeTableScript);
    }
    void TearDown() override
    {
        ScriptOption = m_script;
        WindowTest::TearDown();
    }
    // The caption is followed by database, schema and kind, in the order of the columns set above.
    // The type 47 leads to the view writer registered in SetUp.
    void addItems(const QStringList& names, int type = 47)
    {
        for (const QString& name : names)
            list->lstObject()->addItem(TqvListItem{name, {u"Sales"_s, u"dbo"_s, u"VIEW"_s}, type});
    }
    // The captions in display order, which after a search are those of the hits.
    QStringList listed() const
    {
        QStringList names;
        for (int row = 0; row < list->lstObject()->count(); ++row)
            names << list->lstObject()->item(row).caption;
        return names;
    }

    TfrmObject* list = nullptr;
    ScriptedBackEnd* script = nullptr;
    QStringList written;
    qsizetype escAt = -1;

private:
    TScriptOption m_script;
};

} // namespace

TEST_F(GrepTest, TheSelectedOrTheListedObjectsAreSearchedAndHitsKeepTheirOrder)
{
    addItems({u"o1"_s, u"v2"_s, u"o3"_s, u"o4"_s});
    // Rows 2 and 3 are o3 and o4. The unselected o1 would match too, so its absence shows that
    // only the selection was searched.
    list->lstObject()->setSelected(2, true);
    list->lstObject()->setSelected(3, true);
    const MsgBoxRecorder boxes;
    answerGrep(u"orders"_s, 0);
    actGrepExecute(*list);
    EXPECT_EQ(written, (QStringList{u"o3"_s, u"o4"_s}));
    EXPECT_EQ(listed(), (QStringList{u"o3"_s, u"o4"_s}));

    written.clear();
    list->lstObject()->clear();
    addItems({u"o1"_s, u"v2"_s, u"o3"_s});
    answerGrep(u"orders"_s, 1, true);
    actGrepExecute(*list);
    EXPECT_EQ(written, (QStringList{u"o1"_s, u"v2"_s, u"o3"_s}));
    EXPECT_TRUE(listed().isEmpty()) << "case counts: \"orders\" is not \"Orders\"";
    EXPECT_EQ(boxes.texts(), (QStringList{u"検索を完了しました。"_s, u"検索を完了しました。"_s}));
}

// Mode 2 reads the selected node's objects anew (here three views) and searches those, not
// the objects the list held.
TEST_F(GrepTest, TheNodeModeSearchesTheNodesObjectsReadAnew)
{
    addItems({u"stale"_s});
    QTreeWidget* tree = list->lstTree();
    QTreeWidgetItem* own = nullptr;
    // Stops at the first node with image index 116. Items of another class make the cast return
    // null and are passed over.
    for (QTreeWidgetItemIterator it(tree); *it && !own; ++it) {
        auto* node = dynamic_cast<TqvTreeNode*>(*it);
        if (node && node->imageIndex() == 116)
            own = node;
    }
    ASSERT_NE(own, nullptr);
    {
        // Without the blocker, changing the current item would send the tree's signals. The list
        // should still hold the stale item when the search starts.
        const QSignalBlocker quiet(tree);
        tree->setCurrentItem(own);
    }
    const MsgBoxRecorder boxes;
    answerGrep(u"orders"_s, 2);
    actGrepExecute(*list);
    // In the order the refilled list shows them (sorted by name), never the stale item.
    EXPECT_EQ(written, (QStringList{u"o1"_s, u"o3"_s, u"v2"_s}));
    EXPECT_EQ(listed(), (QStringList{u"o1"_s, u"o3"_s}));
    EXPECT_EQ(boxes.texts(), QStringList{u"検索を完了しました。"_s});
}

// With nothing to search the list keeps its items. Emptying it, as a search without hits does,
// would lose what the user sees.
TEST_F(GrepTest, SelectedModeWithNothingSelectedChangesNothing)
{
    addItems({u"o1"_s, u"v2"_s});
    const MsgBoxRecorder boxes;
    answerGrep(u"orders"_s, 0);
    actGrepExecute(*list);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(listed(), (QStringList{u"o1"_s, u"v2"_s}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The second candidate is finished and kept although Esc came during it. The items never reached,
// o3 and o4, leave the list as well.
TEST_F(GrepTest, EscAfterTwoCandidatesKeepsTheirHitsWithoutAMessage)
{
    addItems({u"o1"_s, u"o2"_s, u"o3"_s, u"o4"_s});
    escAt = 2;
    const MsgBoxRecorder boxes;
    answerGrep(u"orders"_s, 1);
    actGrepExecute(*list);
    EXPECT_EQ(written, (QStringList{u"o1"_s, u"o2"_s}));
    EXPECT_EQ(listed(), (QStringList{u"o1"_s, u"o2"_s}));
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(GrepTest, ACandidateWithoutAScriptIsNamedWithTheServersReasonAndNoHit)
{
    addItems({u"broken"_s, u"v2"_s});
    const MsgBoxRecorder boxes;
    // Each view script contains SELECT, so v2 is a hit whatever its name. "broken" has no text to
    // match and appears only in the message, with its schema in front.
    answerGrep(u"select"_s, 1);
    actGrepExecute(*list);
    EXPECT_EQ(listed(), QStringList{u"v2"_s});
    EXPECT_EQ(boxes.texts(), QStringList{u"検索を完了しました。\nスクリプトを作成できなかったオブジェクト: 1 件\n"
                                         u"dbo.broken: VIEW DEFINITION permission denied"_s});

    // Esc ends the search without its closing message; what failed before is still told.
    list->lstObject()->clear();
    addItems({u"broken"_s, u"o2"_s, u"o3"_s});
    // escAt is compared with the size of this list, so it has to be empty for the count to start
    // again. "broken" is then the first candidate and o2 the second, where Esc arrives.
    written.clear();
    escAt = 2;
    const MsgBoxRecorder afterEsc;
    answerGrep(u"select"_s, 1);
    actGrepExecute(*list);
    EXPECT_EQ(afterEsc.texts(), QStringList{u"検索を中断しました。\nスクリプトを作成できなかったオブジェクト: 1 件\n"
                                            u"dbo.broken: VIEW DEFINITION permission denied"_s});
}

// With Insert on in the options the table's script still holds no rows: the fixture answers
// no SELECT *, and the rows' words are never searched.
TEST_F(GrepTest, ATableIsSearchedByItsDefinitionOnly)
{
    ScriptOption.Insert = true;
    ScriptOption.Index = false;
    // Type 45 leads to the real table writer, the one that the Insert option could make read rows.
    list->lstObject()->addItem(TqvListItem{u"Items"_s, {u"Sales"_s, u"dbo"_s, u"TABLE"_s}, 45});
    const MsgBoxRecorder boxes;
    // The word matches nothing, so the list ends up empty. The plain closing message then shows
    // that the script was written without a failure.
    answerGrep(u"no such word"_s, 1);
    actGrepExecute(*list);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(boxes.texts(), QStringList{u"検索を完了しました。"_s});
    EXPECT_TRUE(ScriptOption.Insert) << "the user's options stay as they were";
    // Goes through every statement sent on the connection, because a query for rows would not show
    // in the list or in the message.
    for (const ScriptedCall& call : script->calls())
        EXPECT_FALSE(call.sql.contains(u"SELECT *"_s)) << call.sql.toStdString();
}

// One handler clicks OK twice: first with a word of blanks, which brings a message and leaves the
// dialog open, then with a real word, which closes it.
TEST_F(GrepTest, TheDialogRefusesABlankWordAndUpperCasesWithoutCharCase)
{
    const MsgBoxRecorder boxes;
    whenModal<TfrmGrep>([](TfrmGrep& dlg) {
        dlg.txtGrepWord->setText(u"  "_s);
        namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
        EXPECT_TRUE(dlg.isVisible());
        dlg.txtGrepWord->setText(u"select"_s);
        dlg.rdoObject->button(3)->setChecked(true);
        dlg.adjustSize();
        // Leaves a picture of the dialog next to the test program, and the test fails if it cannot
        // be saved.
        const QString png = QDir(QCoreApplication::applicationDirPath()).filePath(u"grep-dialog.png"_s);
        EXPECT_TRUE(dlg.grab().toImage().save(png));
        namedChild<QPushButton>(dlg, u"btnOk"_s)->click();
    });
    // The starting values differ from the expected ones, so the checks show that the dialog writes
    // back both the word and the mode.
    QString word = u"x"_s;
    int mode = 1;
    bool charCase = false;
    ASSERT_TRUE(TfrmGrep::ShowWindow(word, mode, charCase));
    EXPECT_EQ(word, u"SELECT"_s);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(boxes.texts(), QStringList{u"検索する文字列を指定して下さい。"_s});
}

} // namespace fgrep_test
