/*
 * Tests the dialog that maintains user commands, one .cmd file each, against the files it leaves
 * on disk. Commands are prepared through the model, LoadCommandList reads them and shows the
 * first, and the tests then change fields and call the dialog's handlers directly. BoxAnswers
 * supplies the answers to message boxes and collects their texts; it has to exist before the call
 * that raises the box. The last test runs the dialog from the main window and checks the menu
 * built from the same files.
 */
#include "controls/qvhotkey.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain.h"
#include "sqleditor/fusrcmd.h"
#include "sqleditor/fusrcmd_model.h"
#include "sqleditor/sqleditor_openers.h"
#include "core/widgets/qvmsgdlg_test.h"
#include "support/qvtest.h"
#include "sqleditor_boxes_test.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QTest>

namespace fusrcmd_test {

using namespace Qt::StringLiterals;

namespace {
// Sets up a temporary application data folder and offers short ways to look into the dialog and
// its folder.
class UserCommandDialogTest : public TempHomeTest {
protected:
    UserCommandDialogTest()
    {
        QvSubStartup startup;
        startup.appDataFolder = home.path();
        m_unit.emplace(startup);
    }

    // Writes the file through the model and not through the dialog, so a list already loaded does
    // not show it until LoadCommandList runs again.
    static void store(const QString& name, int seq, const QString& sql = u"select 1"_s)
    {
        UserCommand c;
        c.seq = seq;
        c.name = name;
        c.sql = SqlToDocument(sql);
        WriteUserCommand(UserCommandPath(name), c);
    }

    // Gives the names in the order the list shows them, which depends on the position; files()
    // below sorts by file name instead.
    static QStringList listed(TfrmUserCommand& dlg)
    {
        QStringList names;
        auto* list = dlg.findChild<QListWidget*>(u"lstCommand"_s);
        for (int i = 0; i < list->count(); ++i)
            names.append(list->item(i)->text());
        return names;
    }

    static QStringList files()
    {
        QStringList names = QDir(UserCommandFolder()).entryList({u"*.cmd"_s}, QDir::Files, QDir::Name);
        return names;
    }

    // Looks a control up by object name and type. If either does not fit, findChild returns null
    // and the caller's dereference crashes instead of failing a check.
    template <class W>
    static W* field(TfrmUserCommand& dlg, const QString& name)
    {
        return dlg.findChild<W*>(name);
    }

    static bool enabled(TfrmUserCommand& dlg, const QString& action)
    {
        return dlg.findChild<QAction*>(action)->isEnabled();
    }

private:
    std::optional<QvSubScope> m_unit;
};
}

TEST_F(UserCommandDialogTest, ListFollowsThePositionThenTheName)
{
    store(u"B"_s, 1);
    store(u"A"_s, 2);
    store(u"C"_s, 0);
    TfrmUserCommand dlg;
    dlg.LoadCommandList();
    // Positions 0, 1 and 2 belong to C, B and A, so the list runs against the order of the names.
    EXPECT_EQ(listed(dlg), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
    EXPECT_EQ(dlg.ShownIndex(), 0);
    EXPECT_EQ(field<TqvStrEdit>(dlg, u"txtName"_s)->text(), u"C"_s);

    // Equal positions: the exchange sort may turn the name order round.
    store(u"A"_s, 1);
    dlg.LoadCommandList();
    // In name order the files start as A 1, B 1, C 0. Exchanging A with C to bring the lowest
    // position forward gives C, B, A, so B now stands before A.
    EXPECT_EQ(listed(dlg), (QStringList{u"C"_s, u"B"_s, u"A"_s}));
}

TEST_F(UserCommandDialogTest, ShowsEveryFieldAndStoresWhatWasShown)
{
    UserCommand c;
    c.seq = 3;
    c.name = u"ignored"_s;
    c.shortCut = 0x4000 | 'Q';
    c.dialog = true;
    c.ignoreError = true;
    c.sql = SqlToDocument(u"select *\r\n  from &0"_s);
    WriteUserCommand(UserCommandPath(u"rows"_s), c);

    TfrmUserCommand dlg;
    dlg.LoadCommandList();
    EXPECT_EQ(field<TqvStrEdit>(dlg, u"txtName"_s)->text(), u"rows"_s) << "the name comes from the file";
    EXPECT_EQ(field<TqvNumEdit>(dlg, u"txtSeq"_s)->ValueInt(), 3);
    EXPECT_EQ(field<TqvHotKey>(dlg, u"hotCommand"_s)->HotKey(), 0x4000 | 'Q');
    EXPECT_TRUE(field<TqvCheckBox>(dlg, u"chkDialog"_s)->isChecked());
    EXPECT_FALSE(field<TqvCheckBox>(dlg, u"chkSQLWindow"_s)->isChecked());
    EXPECT_TRUE(field<TqvCheckBox>(dlg, u"chkError"_s)->isChecked());
    EXPECT_EQ(field<TqvMemo>(dlg, u"txtSQL"_s)->text(), u"select *\r\n  from &0"_s);
    // Filling the fields from a file must not count as a change; otherwise switching commands
    // would ask about storing without cause.
    EXPECT_FALSE(dlg.Modified());
    EXPECT_FALSE(enabled(dlg, u"actSave"_s));
    EXPECT_TRUE(enabled(dlg, u"actDelete"_s));

    field<TqvCheckBox>(dlg, u"chkSQLWindow"_s)->click();
    EXPECT_TRUE(dlg.Modified());
    EXPECT_TRUE(enabled(dlg, u"actSave"_s));
    dlg.actSaveExecute();
    EXPECT_FALSE(dlg.Modified());
    const UserCommand read = ReadUserCommand(UserCommandPath(u"rows"_s));
    EXPECT_TRUE(read.sqlWindow);
    // The memo showed the SQL without its closing line break and saving put it back, so the stored
    // text is the same as before.
    EXPECT_EQ(read.sql, c.sql);
    EXPECT_EQ(read.shortCut, c.shortCut);
    EXPECT_EQ(files(), QStringList{u"rows.cmd"_s});
}

TEST_F(UserCommandDialogTest, RenamingDisablesSaveAndAddStoresASecondCommand)
{
    store(u"first"_s, 1);
    TfrmUserCommand dlg;
    dlg.LoadCommandList();
    // With another name in the box Save is off, because the text no longer belongs to the shown
    // file. Add writes a new file and leaves first.cmd alone.
    field<TqvStrEdit>(dlg, u"txtName"_s)->setText(u"second"_s);
    field<TqvNumEdit>(dlg, u"txtSeq"_s)->setValueInt(0);
    EXPECT_FALSE(enabled(dlg, u"actSave"_s));
    EXPECT_TRUE(enabled(dlg, u"actAdd"_s));
    dlg.actAddExecute();
    EXPECT_EQ(files(), (QStringList{u"first.cmd"_s, u"second.cmd"_s}));
    // The new command has position 0 and first has 1, so it moves to the top of the reloaded list.
    EXPECT_EQ(listed(dlg), (QStringList{u"second"_s, u"first"_s}));
    // The stored command is the one shown and selected now, wherever the order put it.
    EXPECT_EQ(dlg.ShownIndex(), 0);
    EXPECT_EQ(dlg.findChild<QListWidget*>(u"lstCommand"_s)->currentRow(), 0);
    EXPECT_FALSE(dlg.Modified());
}

TEST_F(UserCommandDialogTest, RefusedNamesStoreNothing)
{
    store(u"Count"_s, 1);
    store(u"other"_s, 2);
    TfrmUserCommand dlg;
    // Count, with position 1, is the command shown; OTHER therefore clashes with a different
    // command, and case makes no difference.
    dlg.LoadCommandList();
    dlg.show();
    auto* name = field<TqvStrEdit>(dlg, u"txtName"_s);
    const struct {
        QString name;
        QString message;
    } cases[] = {
        {u"OTHER"_s, u"同名のコマンドが既に存在しています。"_s},
        {u"../x"_s, u"コマンド名に使用できない文字が含まれています。"_s},
        {u"  "_s, u"名前を入力して下さい。"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        name->setText(c.name);
        // Created anew for each case, so texts holds the message of this case alone.
        BoxAnswers boxes;
        dlg.actAddExecute();
        EXPECT_EQ(boxes.texts, QStringList{c.message});
        EXPECT_EQ(dlg.focusWidget(), name);
        EXPECT_EQ(files(), (QStringList{u"Count.cmd"_s, u"other.cmd"_s}));
        // Seen from the USERCMD folder, ../x would end up as x.cmd in the folder above it.
        EXPECT_FALSE(QFile::exists(AppDataDir + u"x.cmd"_s));
    }

    name->setText(u"ok"_s);
    // Blanks and line breaks alone count as no SQL. The name is valid here, so the check for the
    // statement is the one that answers.
    field<TqvMemo>(dlg, u"txtSQL"_s)->setText(u" \r\n "_s);
    BoxAnswers boxes;
    dlg.actAddExecute();
    EXPECT_EQ(boxes.texts, QStringList{u"ＳＱＬ文を入力して下さい。"_s});
    EXPECT_EQ(files().size(), 2);
}

TEST_F(UserCommandDialogTest, ACaseOnlyRenameOfTheShownCommandStoresOverItsFile)
{
    store(u"count"_s, 1);
    TfrmUserCommand dlg;
    dlg.LoadCommandList();
    field<TqvStrEdit>(dlg, u"txtName"_s)->setText(u"COUNT"_s);
    field<TqvNumEdit>(dlg, u"txtSeq"_s)->setValueInt(4);
    // COUNT matches the name of the shown command itself, so Add stores over its file instead of
    // reporting a duplicate. The file keeps its old spelling, and so does the list, which takes
    // names from files.
    dlg.actAddExecute();
    EXPECT_EQ(files(), QStringList{u"count.cmd"_s});
    EXPECT_EQ(ReadUserCommand(UserCommandPath(u"count"_s)).seq, 4);
    EXPECT_EQ(listed(dlg), QStringList{u"count"_s});
}

TEST_F(UserCommandDialogTest, DeleteAsksWithNoAsTheDefault)
{
    store(u"a"_s, 1);
    store(u"b"_s, 2);
    TfrmUserCommand dlg;
    dlg.LoadCommandList();
    {
        // With the answer 0 both files stay in place. IDYES in the next block removes the shown
        // command a, and the dialog moves on to b.
        BoxAnswers boxes({0});
        dlg.actDeleteExecute();
        EXPECT_EQ(boxes.texts, QStringList{u"選択中のコマンドを削除しますか？"_s});
    }
    EXPECT_EQ(files(), (QStringList{u"a.cmd"_s, u"b.cmd"_s}));
    {
        BoxAnswers boxes({IDYES});
        dlg.actDeleteExecute();
    }
    EXPECT_EQ(files(), QStringList{u"b.cmd"_s});
    EXPECT_EQ(listed(dlg), QStringList{u"b"_s});
    EXPECT_EQ(field<TqvStrEdit>(dlg, u"txtName"_s)->text(), u"b"_s);
}

TEST_F(UserCommandDialogTest, SwitchingWithChangesAsksAndFollowsTheAnswer)
{
    store(u"a"_s, 1, u"select 'a'"_s);
    store(u"b"_s, 2, u"select 'b'"_s);
    TfrmUserCommand dlg;
    dlg.LoadCommandList();
    auto* sql = field<TqvMemo>(dlg, u"txtSQL"_s);
    auto* list = dlg.findChild<QListWidget*>(u"lstCommand"_s);

    sql->setText(u"select 'changed'"_s);
    {
        // Cancel undoes the click: the list goes back to row 0 and the edited text stays in the
        // memo.
        BoxAnswers boxes({IDCANCEL});
        dlg.lstCommandClick(1);
        EXPECT_EQ(boxes.texts, QStringList{u"情報が変更されています。登録しますか？"_s});
    }
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(sql->text(), u"select 'changed'"_s);

    {
        // No drops the edit, so b is shown and the file of a still holds its first text.
        BoxAnswers boxes({IDNO});
        dlg.lstCommandClick(1);
    }
    EXPECT_EQ(sql->text(), u"select 'b'"_s);
    EXPECT_EQ(ReadUserCommand(UserCommandPath(u"a"_s)).sql, u"select 'a'\r\n"_s);

    sql->setText(u"select 'b2'"_s);
    {
        // Yes stores the edit under b, the command shown so far, before a is loaded into the
        // fields.
        BoxAnswers boxes({IDYES});
        dlg.lstCommandClick(0);
    }
    EXPECT_EQ(ReadUserCommand(UserCommandPath(u"b"_s)).sql, u"select 'b2'\r\n"_s);
    EXPECT_EQ(dlg.ShownIndex(), 0);
    EXPECT_EQ(sql->text(), u"select 'a'"_s);

    // Yes with a field missing: the clicked entry stays selected, the fields stay as typed.
    field<TqvStrEdit>(dlg, u"txtName"_s)->clear();
    {
        // Two boxes appear here, the question and then the complaint about the name, so the second
        // text is the one to check. value(1) gives an empty string if there was just one box,
        // which fails the check without an index error.
        BoxAnswers boxes({IDYES});
        dlg.lstCommandClick(1);
        EXPECT_EQ(boxes.texts.value(1), u"名前を入力して下さい。"_s);
    }
    // After a failed store the selected row and the shown command differ: row 1 is selected while
    // the fields still belong to command 0.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(dlg.ShownIndex(), 0);
    EXPECT_TRUE(dlg.Modified());

    // Closing with changes: Cancel keeps the dialog open, No closes without storing.
    dlg.show();
    {
        // reject() goes through the same question as switching, so a changed command is not lost
        // by closing.
        BoxAnswers boxes({IDCANCEL});
        dlg.reject();
    }
    EXPECT_TRUE(dlg.isVisible());
    {
        BoxAnswers boxes({IDNO});
        dlg.reject();
    }
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(files(), (QStringList{u"a.cmd"_s, u"b.cmd"_s}));
}

TEST_F(UserCommandDialogTest, DocumentsThatCannotBeShownAreListedAndTold)
{
    // Position -1 puts good ahead of the two unreadable files at 0. The SEQ of -5 in the newer
    // document must not count, or that file would come first.
    store(u"good"_s, -1);
    QDir().mkpath(UserCommandFolder());
    for (const auto& [name, content] : {std::pair{u"newer"_s, QByteArray(R"(<QVDOC QVDOC-VERSION="3"><USERCMD SEQ="-5"/></QVDOC>)")},
                                        std::pair{u"text"_s, QByteArray("select 1")}}) {
        QFile f(UserCommandPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TfrmUserCommand dlg;
    dlg.LoadCommandList();
    EXPECT_EQ(listed(dlg), (QStringList{u"good"_s, u"newer"_s, u"text"_s})) << "unreadable documents sit at 0";
    {
        BoxAnswers boxes;
        // Row 2 is the plain text file. It is reported when it is clicked; loading the list raised
        // nothing.
        dlg.lstCommandClick(2);
        EXPECT_EQ(boxes.texts, QStringList{u"指定されたファイルの形式を認識できません。"_s});
    }
    // A failed load empties the fields, so the previous command does not stay visible under the
    // wrong row.
    EXPECT_EQ(field<TqvStrEdit>(dlg, u"txtName"_s)->text(), QString());
    {
        BoxAnswers boxes;
        dlg.lstCommandClick(1);
        EXPECT_EQ(boxes.texts, QStringList{u"このバージョンのファイルには対応していません。"_s});
    }
    EXPECT_FALSE(dlg.Modified()) << "emptied fields hold nothing to store";
}

TEST_F(UserCommandDialogTest, TheMainWindowMenuIsRebuiltWheneverTheDialogEnds)
{
    TfrmMain main;
    RegisterSQLEditorOpeners(main);
    QAction* open = main.Action(u"actToolCommandSetup"_s);
    ASSERT_TRUE(open->isEnabled());

    // Stored and closed through the dialog's own commands.
    whenModal<TfrmUserCommand>([](TfrmUserCommand& dlg) {
        dlg.findChild<TqvStrEdit*>(u"txtName"_s)->setText(u"new one"_s);
        dlg.findChild<TqvMemo*>(u"txtSQL"_s)->setText(u"select 1"_s);
        dlg.actAddExecute();
        dlg.reject();
    });
    open->trigger();
    // The menu was rebuilt on the way out of the dialog, so the new command is there without a
    // restart.
    EXPECT_EQ(main.mnuCommandMenu()->actions().first()->text(), u"new one"_s);

    // A first command that cannot be shown keeps the dialog from opening; the menu still
    // follows the files.
    QFile f(UserCommandPath(u"0 newer"_s));
    // The leading digit puts this name before "new one", which makes it the command the dialog
    // would show first.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<QVDOC QVDOC-VERSION="3"/>)");
    // Closing flushes the buffered bytes; without it the dialog could find an empty file and
    // report another error.
    f.close();
    BoxAnswers boxes;
    open->trigger();
    // The message joins the title of the failed action and, after a line break, the reason given
    // for the document.
    EXPECT_EQ(boxes.texts, QStringList{u"「ユーザー定義コマンドの登録」を実行できませんでした。\n"
                                       "このバージョンのファイルには対応していません。"_s});
    EXPECT_EQ(main.mnuCommandMenu()->actions().first()->text(), u"0 newer"_s);
}

} // namespace fusrcmd_test
