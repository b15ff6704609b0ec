/*
 * Turns command and report files in a folder into ordered lists, and follows the command list on
 * into the main window's menu and its connection windows. Most tests write small documents into
 * the temporary home, call the reader on that folder and compare names, order and numbers. The
 * menu test goes the whole way, from file to menu entry to the connection window that runs the
 * command. The failure text is checked by itself, since it depends on the caption alone.
 */
#include "core/qvsub.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/fmain_start.h"
#include "support/qvtest.h"
#include "fmain_fakes_test.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMenu>

namespace fmain_menus_test {

using namespace Qt::StringLiterals;

namespace {
// Creates missing folders first, because QFile does not. The file is flushed and closed when it
// goes out of scope, so a reader called next sees the full content.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The shortcut goes in as one decimal number with the modifier bit added to the key code: 0x4000 |
// 'K' is 16384 + 75, written as 16459.
QByteArray userCommand(int seq, int shortCut = 0)
{
    return "<?xml version=\"1.0\"?><QVDOC QVDOC-VERSION=\"2\"><USERCMD SEQ=\"" + QByteArray::number(seq)
           + "\" SHORTCUT=\"" + QByteArray::number(shortCut) + "\"/></QVDOC>";
}

QStringList names(const std::vector<UserCommandEntry>& entries)
{
    QStringList list;
    for (const auto& e : entries)
        list.append(e.name);
    return list;
}
}

TEST_F(TempHomeTest, UserCommandsFollowTheirPositionThenName)
{
    const QString dir = home.path() + u"/USERCMD"_s;
    writeFile(dir + u"/b.cmd"_s, userCommand(0));
    writeFile(dir + u"/a.cmd"_s, userCommand(2));
    writeFile(dir + u"/c.cmd"_s, userCommand(1, 0x4000 | 'K'));
    EXPECT_EQ(names(ReadUserCommands(dir)), (QStringList{u"b"_s, u"c"_s, u"a"_s}));

    // This document and the next carry position 9, which would sort them behind "a" at position 2
    // if it were honoured. Their wrong root element or too new version makes the reader ignore
    // both position and shortcut.
    writeFile(dir + u"/0-foreign.cmd"_s, "<OTHER><USERCMD SEQ=\"9\" SHORTCUT=\"65\"/></OTHER>");
    writeFile(dir + u"/newer.cmd"_s, "<QVDOC QVDOC-VERSION=\"3\"><USERCMD SEQ=\"9\"/></QVDOC>");
    writeFile(dir + u"/notes.txt"_s, userCommand(0));
    writeFile(dir + u"/.a.cmd"_s, userCommand(0));               // an editor's backup
    const std::vector<UserCommandEntry> all = ReadUserCommands(dir);
    // The five are b, c, a, 0-foreign and newer; the text file and the dot file are left out.
    ASSERT_EQ(names(all).size(), 5);
    EXPECT_EQ(all.back().name, u"a"_s) << "unreadable documents are listed at position 0";
    for (const auto& e : all) {
        if (e.name == u"0-foreign"_s || e.name == u"newer"_s) {
            EXPECT_EQ(e.shortCut, 0) << e.name.toStdString();
        }
        if (e.name == u"c"_s) {
            EXPECT_EQ(TfrmMain::ShortCutToKeySequence(e.shortCut), QKeySequence(u"Ctrl+K"_s));
        }
    }
}

TEST_F(TempHomeTest, ReportTagsComeOnlyFromKnownTypesAfterTheFirst)
{
    const QString dir = home.path() + u"/xlsdef"_s;
    // A null version leaves the attribute out altogether, which is a different case from an empty
    // one.
    const auto def = [](const char* version, const char* type) {
        return QByteArray("<QVDOC") + (version ? QByteArray(" QVDOC-VERSION=\"") + version + "\"" : QByteArray())
               + "><XLSDEF TYPE=\"" + type + "\" OUTPUTTYPE=\"1\"/></QVDOC>";
    };
    writeFile(dir + u"/Tables.def"_s, def("2", "TABLE"));
    writeFile(dir + u"/first.def"_s, def("2", "FIRST"));
    writeFile(dir + u"/noversion.def"_s, def(nullptr, "TABLE"));
    writeFile(dir + u"/.Tables.def"_s, def("2", "TABLE"));     // an editor's backup
    writeFile(dir + u"/.def"_s, def("2", "TABLE"));
    writeFile(dir + u"/Upper.DEF"_s, def("2", "TABLE"));      // opened as "Upper.def": not there
    // Stands in for the caller's type table: 0 is the first type, -1 an unknown one. Index 3 for
    // TABLE comes out as tag 2 below, while FIRST at index 0 gets tag 0.
    const auto index = [](const QString& type) {
        return type == u"FIRST"_s ? 0 : type == u"TABLE"_s ? 3 : -1;
    };
    const std::vector<ReportEntry> reports = ReadReportList(dir, index);
    // Names sort without regard to case: a plain character comparison would put "Tables" before
    // "first". A document without a version is still listed, but its type is not used and its tag
    // stays 0.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].name, u"first"_s);
    EXPECT_EQ(reports[0].tag, 0);
    EXPECT_EQ(reports[1].name, u"noversion"_s);
    EXPECT_EQ(reports[1].tag, 0);
    EXPECT_EQ(reports[2].name, u"Tables"_s);
    EXPECT_EQ(reports[2].tag, 2);
}

TEST_F(TempHomeTest, UserCommandMenuIsRebuiltAboveItsSeparatorAndHandedOn)
{
    // The scope is given the temporary home as its data folder, so AppDataDir may be used only
    // after unit exists.
    QvSubStartup startup;
    startup.appDataFolder = home.path();
    const QvSubScope unit(startup);
    writeFile(AppDataDir + u"USERCMD/count rows.cmd"_s, userCommand(0));
    TfrmMain main;
    auto* list = new FakeObjectList(u"sa @ srv.db"_s);
    main.mdiArea()->addSubWindow(list);
    main.AddConnection(list, u"sa @ srv.db"_s);

    writeFile(AppDataDir + u"USERCMD/list users.cmd"_s, userCommand(1));
    // A second call would show doubled entries if the rebuild added to the old ones. Each call
    // also hands the list to the open connection window, hence the two copies counted below.
    main.SetCommandList();
    main.SetCommandList();
    QStringList captions;
    for (QAction* a : main.mnuCommandMenu()->actions())
        captions.append(a->isSeparator() ? u"-"_s : a->text());
    EXPECT_EQ(captions,
              (QStringList{u"count rows"_s, u"list users"_s, u"-"_s, u"ユーザー定義コマンドの登録(&M)"_s}));
    EXPECT_EQ(list->commandListCopies, 2);

    // Entry 1 is "list users", after "count rows" at position 0. Triggering it must reach the
    // connection window under the command's name.
    main.mnuCommandMenu()->actions()[1]->trigger();
    EXPECT_EQ(list->ran, QStringList{u"list users"_s});
}

TEST(CommandFailureText, NamesTheCommandWithoutItsAcceleratorOrEllipsis)
{
    struct Case {
        const char* why;
        QString caption;
        QString text;
    };
    // A bracketed accelerator such as "(&E)" goes completely, together with a trailing ellipsis,
    // whereas inside a word only the mark is dropped and "&SQL" keeps its S.
    const Case cases[] = {
        {"accelerator in brackets", u"実行(&E)"_s, u"「実行」を実行できませんでした。"_s},
        {"accelerator and ellipsis", u"オプション(&O)..."_s, u"「オプション」を実行できませんでした。"_s},
        {"accelerator inside the word", u"&SQL"_s, u"「SQL」を実行できませんでした。"_s},
        {"plain", u"コピー"_s, u"「コピー」を実行できませんでした。"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CommandFailureText(c.caption), c.text);
    }
}

} // namespace fmain_menus_test
