/*
 * Checks the commands of the main window against tables written out by hand, each test building
 * its own TfrmMain. Menu tests describe entries as Row values, and expectMenu walks a real menu
 * and such a table in step, reading picture and hint back through imageOf and hintOf. Tool bars
 * and the editor popup are reduced to lists of object names, which fixes their order. Item finds
 * an entry by its own name and Action finds a command; the two may or may not give the same
 * QAction, and several tests depend on which.
 */
#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/qvsub_shortcut.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "support/qvtest.h"
#include "fmain_fakes_test.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace fmain_commands_test {

using namespace Qt::StringLiterals;

namespace {
class MainCommands : public TempHomeTest {
protected:
    // A fixture member is built before the test body runs and destroyed after it, so this scope
    // surrounds the whole life of the TfrmMain that the body creates as a local.
    QvSubScope unit;
};

// One menu entry as a user reads it: "-" for a separator, else the item with its caption,
// key, picture and hint ("short|status", or one text when both are the same).
struct Row {
    // Looked up through TfrmMain::Item after a Latin-1 conversion. For "-" the other fields are
    // not read.
    const char* item;
    QString caption;
    // Written in Qt's portable form, such as "Ctrl+Shift+I". An empty text stands for an action
    // without a shortcut.
    QString key;
    // The expected imageIndex, or -1 for an action that has neither that property nor an icon.
    int image;
    QString hint;
};
const Row kSep{"-", {}, {}, -1, {}};

// A tool tip alone is no hint: actions show their caption there by default.
QString hintOf(const QAction* a)
{
    // The status tip decides because QAction::toolTip() falls back to the caption. The mnuToolbar
    // row can therefore expect an empty hint although its toolTip() is not empty.
    if (a->statusTip().isEmpty())
        return QString();
    // Equal texts collapse to one, as for mnuEditUndo. Different ones are joined with a bar, so
    // the mnuDBCommit row reads "COMMIT|" followed by the longer status text.
    return a->toolTip() == a->statusTip() ? a->toolTip() : a->toolTip() + u'|' + a->statusTip();
}

// Gives -1 when the property was never set. A plain toInt() would turn the missing value into 0,
// which could not be told from picture number 0.
int imageOf(const QAction* a)
{
    const QVariant index = a->property("imageIndex");
    return index.isValid() ? index.toInt() : -1;
}

// Compares a menu with its expected rows by position, so a moved entry fails as surely as a
// changed one. The menu must not be null, since it is used at once. A failed ASSERT leaves just
// this function, and the calling test goes on to its next menu.
void expectMenu(const TfrmMain& main, const QMenu* menu, std::span<const Row> rows)
{
    const QList<QAction*> actions = menu->actions();
    // Has to stop here on a mismatch, because the loop indexes the actions by row number and would
    // run past the end of a shorter menu. The object name in the message tells which menu it was.
    ASSERT_EQ(actions.size(), qsizetype(rows.size())) << menu->objectName().toStdString();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        QAction* a = actions[qsizetype(i)];
        SCOPED_TRACE(r.item);
        // Wrapping the name in QByteArray compares the characters; comparing two const char
        // pointers would compare addresses.
        if (QByteArray(r.item) == "-") {
            EXPECT_TRUE(a->isSeparator());
            continue;
        }
        // Compares pointers, so the name must lead to the very action shown at this position and
        // not to another one with the same caption.
        EXPECT_EQ(main.Item(QString::fromLatin1(r.item)), a);
        EXPECT_EQ(a->text(), r.caption);
        // The format is given because QKeySequence reads a string as native text by default, which
        // differs between platforms.
        EXPECT_EQ(a->shortcut(), QKeySequence(r.key, QKeySequence::PortableText));
        EXPECT_EQ(imageOf(a), r.image);
        // Ties the number to a real picture: a row with an image needs a non-null icon, and a row
        // with -1 needs a null one. An index that loads nothing fails here even though the line
        // above passes.
        EXPECT_EQ(a->icon().isNull(), r.image < 0);
        EXPECT_EQ(hintOf(a), r.hint);
    }
}

// Searches just the direct children of the menu bar, so a submenu further down is not found by its
// name. The result is null when nothing matches, and expectMenu needs a menu, so pass names of
// existing top menus.
QMenu* topMenu(const TfrmMain& main, const char* name)
{
    return main.menuBar()->findChild<QMenu*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}
}

// Goes through the menus of a newly built window from left to right. No menu is opened and no
// command is run first, so captions, keys and visibility are those the window starts with.
TEST_F(MainCommands, MenusListTheirItemsInOrderWithCaptionsKeysPicturesAndHints)
{
    TfrmMain main;
    QStringList titles;
    for (QAction* top : main.menuBar()->actions())
        titles.append(top->text());
    // The titles were gathered without asking for visibility, so a hidden top entry would still
    // count here. That is why visibility is checked separately below.
    EXPECT_EQ(titles, (QStringList{u"ファイル(&F)"_s, u"編集(&E)"_s, u"表示(&V)"_s, u"管理(&A)"_s, u"ツール(&T)"_s,
                                   u"ウィンドウ(&W)"_s, u"ヘルプ(&H)"_s, u"新機能(&N)"_s, u"Pelmora(&I)"_s}));
    EXPECT_FALSE(main.Item(u"mnuQvInfo"_s)->isVisible()) << "no news page address is set";

    const Row file[] = {
        {"mnuDBCommit", u"コミット(&C)"_s, {}, 15, u"COMMIT|現在継続中のトランザクション操作を確定します。"_s},
        {"mnuDBRollback", u"ロールバック(&R)"_s, {}, 16, u"ROLLBACK|現在継続中のトランザクション操作を取り消します。"_s},
        {"mnuDBLogon", u"データベース接続(&L)"_s, {}, 13, u"データベース接続|データベースに接続します。"_s},
        {"mnuDBLogoff", u"データベース切断(&D)"_s, {}, 14, u"データベース切断|データベースから切断します。"_s},
        kSep,
        {"mnuRecentObject", u"最近開いたオブジェクト"_s, {}, -1, u"現在の接続先で最近表示したオブジェクト10件を表示します。"_s},
        kSep,
        {"mnuFileExit", u"終了(&X)"_s, {}, -1, u"終了|アプリケーションを終了します。"_s},
    };
    expectMenu(main, topMenu(main, "mnuFile"), file);
    // The entries for recent objects exist from the start under the names mnuRecentObject0 to
    // mnuRecentObject9 and are hidden while there is nothing to show. The count is asserted first
    // because the loop indexes ten entries.
    const QMenu* recent = main.Item(u"mnuRecentObject"_s)->menu();
    ASSERT_EQ(recent->actions().size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(recent->actions()[i], main.Item(u"mnuRecentObject"_s + QString::number(i)));
        EXPECT_FALSE(recent->actions()[i]->isVisible());
    }

    const Row edit[] = {
        {"mnuEditUndo", u"元に戻す(&U)"_s, u"Ctrl+Z"_s, 19, u"元に戻す"_s},
        {"mnuEditRedo", u"やり直し(&R)"_s, u"Ctrl+Y"_s, 143, u"やり直し"_s},
        kSep,
        {"mnuEditCut", u"切り取り(&T)"_s, u"Ctrl+X"_s, 20, u"切り取り"_s},
        {"mnuEditCopy", u"コピー(&C)"_s, u"Ctrl+C"_s, 21, u"コピー"_s},
        {"mnuEditPaste", u"貼り付け(&P)"_s, u"Ctrl+V"_s, 22, u"貼り付け"_s},
        {"mnuEditDelete", u"削除(&D)"_s, {}, 41, u"削除"_s},
        {"mnuEditSelectAll", u"すべて選択(&L)"_s, u"Ctrl+A"_s, 149, u"すべて選択"_s},
        {"mnuEditSelectMode", u"矩形選択モード(&B)"_s, {}, 150,
         u"矩形選択モード|エディタの文字列選択方式を、通常の方式または矩形選択方式に切り替えます。"_s},
        kSep,
        {"mnuEditFind", u"検索(&F)"_s, u"Ctrl+F"_s, 23, u"検索"_s},
        {"mnuEditFindNext", u"次を検索(&S)"_s, u"F3"_s, 140, u"次を検索"_s},
        {"mnuEditFindPrev", u"前を検索(&P)"_s, u"Shift+F3"_s, 141, u"前を検索"_s},
        {"mnuEditReplace", u"置換(&E)..."_s, u"Ctrl+R"_s, 139, u"置換"_s},
        {"N7", u"検索クリア"_s, {}, 142, u"検索クリア"_s},
        {"G1", u"行ジャンプ(&J)..."_s, u"Ctrl+G"_s, 157, u"行ジャンプ"_s},
        kSep,
        {"mnuEditUpperCase", u"大文字に変更"_s, {}, 161, u"大文字に変更"_s},
        {"mnuEditLowerCase", u"小文字に変更"_s, {}, 160, u"小文字に変更"_s},
        {"N9", u"全角に変換"_s, {}, 162, u"全角に変換"_s},
        {"N10", u"半角に変換"_s, {}, 159, u"半角に変換"_s},
        kSep,
        {"mnuEditIndentF", u"インデント"_s, u"Ctrl+Shift+I"_s, 151, u"インデント"_s},
        {"mnuEditIndentR", u"逆インデント"_s, u"Ctrl+Shift+U"_s, 152, u"逆インデント"_s},
        {"mnuEditComment", u"コメント挿入/削除"_s, u"Ctrl+-"_s, 147, u"コメント挿入/削除"_s},
        {"SQL1", u"SQL整形(&O)"_s, {}, 145, u"SQL整形"_s},
        kSep,
        // The record command's caption follows the macro from the first update on.
        {"mnuEditMacroSave", u"マクロ記録開始"_s, u"Ctrl+Shift+M"_s, 154, u"マクロ記録開始|キーボードマクロの記録を開始します。"_s},
        {"mnuEditMacroExec", u"キーマクロ実行"_s, u"Ctrl+M"_s, 153, u"マクロ実行|キーボードマクロを実行します。"_s},
        {"N11", u"キーマクロの保存"_s, {}, 164, u"キーマクロの保存|キーボードマクロを保存します。"_s},
        {"N12", u"キーマクロを開く"_s, {}, 165, u"キーマクロを開く|キーボードマクロをファイルから開きます。"_s},
        kSep,
        {"mnuEditOpen", u"定義情報ジャンプ"_s, {}, 158, u"定義情報ジャンプ|選択中の文字列を元にオブジェクト定義画面を開きます。"_s},
    };
    expectMenu(main, topMenu(main, "mnuEdit"), edit);
    // The mnuEditMacroExec row above expects Ctrl+M while the command has Ctrl+Shift+L. The menu
    // item is therefore a QAction of its own, and copying the key from one to the other would
    // break one of the two checks.
    EXPECT_EQ(main.Action(u"actEditMacroExec"_s)->shortcut(), QKeySequence(u"Ctrl+Shift+L"_s))
        << "the command keeps its own key beside the item's";

    const Row view[] = {
        {"mnuViewSQL", u"SQL実行(&S)"_s, u"Ctrl+S"_s, 10, u"SQL実行|SQL実行画面を開きます。"_s},
        {"mnuViewScript", u"スクリプト実行"_s, {}, 11, u"スクリプト実行|スクリプト実行画面を開きます。"_s},
        {"mnuViewField", u"表・列"_s, u"Ctrl+T"_s, 12, u"表・列|表・列選択画面を開きます。"_s},
        {"mnuViewTmplate", u"SQLリファレンス"_s, u"Ctrl+J"_s, 163, u"SQLリファレンス|SQLリファレンスを開きます。"_s},
        kSep,
        {"mnuToolbar", u"ツールバー"_s, {}, -1, {}},
        {"mnuWorkSpace", u"ワークスペース"_s, {}, -1, {}},
        {"mnuTaskBar", u"タスクバー"_s, {}, -1, {}},
        {"mnuStsbar", u"ステータスバー"_s, {}, -1, {}},
        kSep,
        {"mnuDispList", u"一覧(&L)"_s, {}, -1, {}},
        {"mnuDispReport", u"詳細(&D)"_s, {}, -1, {}},
        kSep,
        {"mnuReload", u"最新の情報に更新(&R)"_s, u"F5"_s, -1, {}},
    };
    expectMenu(main, topMenu(main, "mnuDisplay"), view);
    // The order is that of the menu and not of the numbers in the names: mnuTool6 stands before
    // mnuTool5.
    const Row toolbar[] = {
        {"mnuTool1", u"標準"_s, {}, -1, {}},   {"mnuTool2", u"編集"_s, {}, -1, {}},
        {"mnuTool3", u"表示"_s, {}, -1, {}},   {"mnuTool4", u"管理"_s, {}, -1, {}},
        {"mnuTool6", u"ツール"_s, {}, -1, {}}, {"mnuTool5", u"新規作成"_s, {}, -1, {}},
        kSep,
        {"N6", u"位置の初期化"_s, {}, -1, {}},
    };
    expectMenu(main, main.Item(u"mnuToolbar"_s)->menu(), toolbar);

    const Row admin[] = {
        {"mnuAdminUser", u"ユーザー情報(&U)"_s, {}, 3, u"ユーザー情報|ユーザー情報を表示します。"_s},
        {"mnuAdminSession", u"プロセス情報(&S)"_s, {}, 124, u"プロセス情報|プロセス情報を表示します。"_s},
        {"mnuAdminLock", u"ロック情報(&L)"_s, {}, 6, u"ロック情報|ロック情報を表示します。"_s},
        {"mnuAdminStorage", u"ファイルグループ情報(&F)"_s, {}, 69, u"ファイルグループ情報|ファイルグループ情報を表示します。"_s},
        {"mnuAdminDatabase", u"データベース情報(&D)"_s, {}, 116, u"データベース情報|データベースの設定情報を表示します。"_s},
        {"mnuAdminJob", u"ジョブ情報(&J)"_s, {}, 97, u"ジョブ情報|ジョブ情報を表示します。"_s},
        kSep,
        {"mnuAdminBackup", u"バックアップ(&B)"_s, {}, 7, u"バックアップ|バックアップを行います。"_s},
        {"mnuAdminRestore", u"復元(&R)"_s, {}, 8, u"復元|復元を行います。"_s},
        {"mnuAdminLoad", u"BCP(&O)"_s, {}, 9, u"BCP|BCP操作画面を開きます。"_s},
        {"mnuAdminAttach", u"アタッチ(&A)"_s, {}, 1, u"アタッチ|データベースのアタッチを行ないます。"_s},
    };
    expectMenu(main, topMenu(main, "mnuAdmin"), admin);

    // The first two entries are submenus and are recognised by their menu pointers instead of by a
    // Row. The size is asserted first so that both indexes exist.
    const QMenu* tool = topMenu(main, "mnuTool");
    ASSERT_GE(tool->actions().size(), 2);
    EXPECT_EQ(tool->actions()[0]->menu(), main.mnuCommandMenu());
    EXPECT_EQ(tool->actions()[1]->menu(), main.mnuReportMenu());
    // With no user commands set up in this test, the menu holds a separator and the setup entry,
    // in that order. The report menu below has the same form.
    const Row commandMenu[] = {
        kSep,
        {"mnuCommandSetup", u"ユーザー定義コマンドの登録(&M)"_s, {}, -1,
         u"ユーザー定義コマンドの登録|ユーザー定義コマンドの登録画面を開きます。"_s},
    };
    expectMenu(main, main.mnuCommandMenu(), commandMenu);
    const Row reportMenu[] = {
        kSep,
        {"mnuReportSetup", u"レポート定義の登録(&R)"_s, {}, -1, u"レポート定義の登録|レポート定義の登録画面を開きます。"_s},
    };
    expectMenu(main, main.mnuReportMenu(), reportMenu);
    const Row toolRest[] = {
        {"mnuViewComp", u"オブジェクト比較(&C)"_s, {}, 135, u"オブジェクト比較|オブジェクト比較画面を開きます。"_s},
        {"I1", u"インデックスアドバイザ(&I)"_s, {}, 134, u"インデックスアドバイザ|インデックスアドバイザ画面を開きます。"_s},
        {"mnuViewSQLCatch", u"SQLキャッチ(&T)"_s, {}, 105, u"SQLキャッチ|データベースで実行されているSQL文を監視します。"_s},
        {"mnuViewSQLCRUD", u"テーブルアクセス表(&A)"_s, {}, 106, u"テーブルアクセス表"_s},
        kSep,
        {"ManagementStudio1", u"SQL Server Management Studio"_s, {}, 132, u"SQL Server Management Studio"_s},
        {"ManagementStudioDTS1", u"SSIS(DTS)"_s, {}, 131, u"SSIS(DTS)"_s},
        {"N4", u"SQL Server Profiler"_s, {}, 133, u"SQL Server Profiler"_s},
        kSep,
        {"mnuToolOption", u"オプション(&P)..."_s, {}, 156, u"オプション|アプリケーションの環境設定を行います。"_s},
        {"mnuToolEditorOption", u"エディタオプション(&E)..."_s, {}, 148, u"エディタオプション|エディタの環境設定を行います。"_s},
        {"mnuToolScriptOption", u"スクリプト出力オプション(&S)..."_s, {}, -1,
         u"スクリプト出力オプション|スクリプト出力の設定を行います。"_s},
    };
    // expectMenu compares whole menus, so the entries after the two submenus are gathered in a
    // temporary one. QMenu::addAction does not take ownership and an action may sit in several
    // menus, so the window keeps its actions when this menu goes away.
    QMenu rest;
    for (QAction* a : tool->actions().mid(2))
        rest.addAction(a);
    expectMenu(main, &rest, toolRest);

    // The separator at the end is part of the expectation: the table has eight rows, and a menu
    // without that last line would fail the size check.
    const Row window[] = {
        {"mnuWindowCascade", u"重ねて表示(&C)"_s, {}, 25, u"重ねて表示|ウィンドウを重ねて表示します。"_s},
        {"mnuWindowTileH", u"上下に並べて表示(&H)"_s, {}, 26, u"上下に並べる|ウィンドウを垂直方向に並べます。"_s},
        {"mnuWindowTileV", u"左右に並べて表示(&V)"_s, {}, 27, u"左右に並べる|ウィンドウを水平方向に並べます。"_s},
        {"mnuWindowMinimizeAll", u"全てを最小化(&M)"_s, {}, -1, u"最小化|ウィンドウを最小化します。"_s},
        {"mnuWindowArrange", u"アイコンの整列(&A)"_s, {}, -1, {}},
        kSep,
        {"mnuWindowClose", u"閉じる(&L)"_s, {}, -1, u"閉じる|ウィンドウを閉じます。"_s},
        kSep,
    };
    expectMenu(main, topMenu(main, "mnuWindow"), window);

    const Row help[] = {
        {"mnuHelpContents", u"Quarvel ヘルプ(&C)"_s, {}, -1, u"Quarvel ヘルプ(&C)|ヘルプファイルを開きます。"_s},
        kSep,
        {"mnuHelpHomePage", u"ホームページを開く"_s, {}, -1, {}},
        kSep,
        {"mnuHelpAbout", u"バージョン情報(&A)..."_s, {}, -1, u"バージョン情報|バージョン情報を表示します。"_s},
        {"S1", u"サポート情報(&S)..."_s, {}, -1, u"サポート情報|サポートに必要な情報を表示します。"_s},
    };
    expectMenu(main, topMenu(main, "mnuHelp"), help);
}

TEST_F(MainCommands, HomePageItemsAreThePageCommandsWhoseAddressesAreSet)
{
    // The value is written and the key closed before the window is built. No call between building
    // the window and reading the menu would refresh it, so an address stored later would not be
    // seen by this test.
    ASSERT_TRUE(Registry->OpenKey(RegistryPath(), true));
    Registry->WriteString(u"FAQPageUrl"_s, u"https://example.invalid/faq"_s);
    Registry->CloseKey();
    TfrmMain main;
    const QList<QAction*> pages = main.mnuHelpHomePage()->actions();
    ASSERT_EQ(pages.size(), 1);
    // Here the menu shows the command itself, so Item and Action lead to one object, unlike the
    // macro entry in the edit menu.
    EXPECT_EQ(pages[0], main.Action(u"actHelpHomePageFAQ"_s));
    EXPECT_EQ(pages[0]->text(), u"Quarvel FAQ(&F)"_s);
    EXPECT_EQ(main.Item(u"QuarvelFAQ"_s), pages[0]);
    // A page without an address gets no entry at all: the lookup returns null rather than a hidden
    // action.
    EXPECT_EQ(main.Item(u"mnuHelpHomePageTop"_s), nullptr);
}

TEST_F(MainCommands, ToolBarsCarryTheirButtonsInOrder)
{
    TfrmMain main;
    // Turns a tool bar into a list of names, with "-" for a separator. An action without an object
    // name gives an empty string. The bar is used without a null check, so the name passed in must
    // belong to an existing one.
    const auto buttons = [&main](const char* barName) {
        QStringList names;
        const auto* bar = main.findChild<QToolBar*>(QString::fromLatin1(barName));
        for (QAction* a : bar->actions())
            names.append(a->isSeparator() ? u"-"_s : a->objectName());
        return names;
    };
    // The empty third name is the action that stands for the connection box, a widget placed in
    // the bar rather than a named command.
    EXPECT_EQ(buttons("pnlDB"), (QStringList{u"actDBLogon"_s, u"actDBLogoff"_s, QString(), u"actDBCommit"_s,
                                             u"actDBRollback"_s}))
        << "the connection box sits between logoff and commit";
    EXPECT_EQ(buttons("pnlEdit"),
              (QStringList{u"actEditUndo"_s, u"-"_s, u"actEditCut"_s, u"actEditCopy"_s, u"actEditPaste"_s}));
    EXPECT_EQ(buttons("pnlTool"), (QStringList{u"actViewSQL"_s, u"actViewScript"_s, u"actViewField"_s}));
    EXPECT_EQ(buttons("pnlAdmin"), (QStringList{u"actAdminUser"_s, u"actAdminSession"_s, u"actAdminLock"_s,
                                                u"actAdminStorage"_s, u"actAdminDatabase"_s, u"actAdminJob"_s}));
    EXPECT_EQ(buttons("pnlTool2"),
              (QStringList{u"actViewComp"_s, u"actToolIndexAdviser"_s, u"actViewSQLCRUD"_s, u"actViewSQLCatch"_s,
                           u"btnViewMS"_s, u"actViewMSDTS"_s, u"btnViewMSProfiler"_s}));
    // These two buttons have shorter captions than their entries in the tool menu. The Profiler
    // button keeps the full name in its tool tip, where the menu item N4 has it as its caption.
    EXPECT_EQ(main.Item(u"btnViewMS"_s)->text(), u"Management Studio"_s);
    EXPECT_EQ(main.Item(u"btnViewMSProfiler"_s)->text(), u"Profiler"_s);
    EXPECT_EQ(main.Item(u"btnViewMSProfiler"_s)->toolTip(), u"SQL Server Profiler"_s);

    struct NewButton { const char* name; QString hint; int type; };
    const NewButton newButtons[] = {
        {"btnNewTable", u"新規テーブル"_s, 45},       {"btnNewIndex", u"新規インデックス"_s, 46},
        {"btnNewView", u"新規ビュー"_s, 47},          {"btnNewProc", u"新規プロシージャ"_s, 51},
        {"btnNewFunc", u"新規ファンクション"_s, 52},  {"btnNewTrigger", u"新規トリガー"_s, 57},
        {"btnNewSequence", u"新規シーケンス"_s, 58},  {"btnNewSynonym", u"新規シノニム"_s, 60},
        {"btnNewConst", u"新規制約"_s, 66},
    };
    // Built from the same table that supplies hints and pictures, so a button added to the table
    // is checked for its place in the bar as well.
    QStringList expected;
    for (const NewButton& b : newButtons) {
        expected.append(QString::fromLatin1(b.name));
        const QAction* a = main.Item(QString::fromLatin1(b.name));
        ASSERT_TRUE(a);
        EXPECT_EQ(a->toolTip(), b.hint);
        // Reading the property without imageOf is enough here: a missing one gives 0, and no type
        // in the table is 0.
        EXPECT_EQ(a->property("imageIndex").toInt(), b.type) << "the picture is the type it creates";
    }
    EXPECT_EQ(buttons("pnlNewObj"), expected);
}

TEST_F(MainCommands, ObjectListHoldersKeepTheirKeysWithoutAnsweringThem)
{
    TfrmMain main;
    struct Holder { const char* value; QString caption; QString key; int image; };
    const Holder holders[] = {
        {"ObjectNew", u"新規作成(&N)"_s, {}, -1},          {"ObjectOpen", u"開く(&O)"_s, {}, 17},
        {"ObjectOpenDefine", u"定義情報を開く"_s, {}, 17},   {"ObjectOpenSource", u"ソースを開く"_s, {}, -1},
        {"ObjectOpenData", u"データを開く"_s, {}, -1},       {"ObjectOpenDataTop", u"データを開く(件数指定)"_s, {}, -1},
        {"ObjectExec", u"実行(&E)"_s, {}, 28},               {"ObjectCompile", u"再コンパイル(&C)"_s, {}, 15},
        {"ObjectScript", u"スクリプト出力(&S)"_s, {}, 18},   {"ObjectPrint", u"印刷(&P)"_s, {}, 98},
        {"ObjectSynonym", u"シノニム作成(&Y)"_s, {}, 60},    {"ObjectCross", u"クロスリファレンス(&F)"_s, {}, 92},
        {"ObjectMatrix", u"マトリックス表(&M)"_s, {}, -1},   {"ObjectGrant", u"権限(&G)"_s, {}, 91},
        {"ObjectAnalyze", u"統計情報(&A)"_s, {}, -1},        {"ObjectDelete", u"削除(&D)"_s, u"Del"_s, 41},
        {"ObjectGrep", u"全文検索"_s, {}, 24},               {"ObjectExport", u"エクスポート(&R)"_s, {}, 7},
        {"ObjectRestore", u"復元(&R)"_s, {}, 8},             {"ObjectLoad", u"BCP(&O)"_s, {}, 9},
        {"Comment", u"コメントチェック(&O)"_s, {}, -1},      {"AddWorkSpace", u"ワークスペースに追加(&W)"_s, {}, -1},
        {"ConstEnable", u"制約を有効にする"_s, {}, -1},      {"ConstDisable", u"制約を無効にする"_s, {}, -1},
    };
    // The table holds the values of object list entries, and ShortcutActionName turns each into
    // the name under which its action is registered. Among them just ObjectDelete has a default
    // key.
    for (const Holder& h : holders) {
        SCOPED_TRACE(h.value);
        const QString name = ShortcutActionName(QString::fromLatin1(h.value));
        QAction* a = main.Action(name);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->text(), h.caption);
        EXPECT_EQ(a->shortcut(), QKeySequence(h.key));
        EXPECT_EQ(imageOf(a), h.image);
        EXPECT_EQ(a->property("category").toString(), u"オブジェクトリスト"_s);
        EXPECT_TRUE(a->associatedObjects().isEmpty()) << "in no menu, bar or window";
        // A widget shortcut needs a widget that holds the action. As these actions belong to none,
        // pressing Del does not trigger the holder; it merely stores the key for the settings.
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetShortcut);
        ASSERT_TRUE(ShortcutActions().Find(name)) << "its key is loaded and saved with the options";
    }
}

TEST_F(MainCommands, EditorPopupListsTheEditingCommandsAndIsTheEditorsMenu)
{
    TfrmMain main;
    // The free function and the window must hand out the same menu object, not two menus with
    // equal contents.
    EXPECT_EQ(EditorPopupMenu(), main.popEditor());
    QStringList names;
    for (QAction* a : main.popEditor()->actions())
        names.append(a->isSeparator() ? u"-"_s : a->objectName());
    // Most entries are the commands themselves and so share their caption, key and state.
    // popEditJumpDefine is a separate item with its own key, which is why its link to the command
    // is tested below.
    EXPECT_EQ(names, (QStringList{
                         u"actEditUndo"_s,      u"actEditRedo"_s,       u"-"_s,
                         u"actEditCut"_s,       u"actEditCopy"_s,       u"actEditPaste"_s,     u"actEditDelete"_s,
                         u"actEditSelectAll"_s, u"actEditSelectMode"_s, u"-"_s,
                         u"actEditFind"_s,      u"actEditFindNext"_s,   u"actEditFindPrev"_s,  u"actEditReplace"_s,
                         u"actEditFindClear"_s, u"actEditJump"_s,       u"-"_s,
                         u"actEditUpperCase"_s, u"actEditLowerCase"_s,  u"actEditHanToZen"_s,  u"actEditZenToHan"_s,
                         u"-"_s,
                         u"actEditIndentF"_s,   u"actEditIndentR"_s,    u"actEditComment"_s,   u"actEditFormat"_s,
                         u"actEditGetSQL"_s,    u"-"_s,
                         u"actEditMacroRec"_s,  u"actEditMacroExec"_s,  u"actEditMacroSave"_s, u"actEditMacroLoad"_s,
                         u"-"_s,
                         u"popEditJumpDefine"_s, u"actViewField"_s,     u"actViewTemplate"_s,
                     }));
    EXPECT_EQ(main.Action(u"actEditGetSQL"_s)->text(), u"SQL抽出(&G)"_s);
    const QAction* jump = main.Item(u"popEditJumpDefine"_s);
    EXPECT_EQ(jump->text(), u"定義情報ジャンプ"_s);
    EXPECT_EQ(jump->shortcut(), QKeySequence(u"Ctrl+O"_s));

    // The item follows its command's state and runs it.
    int runs = 0;
    // The lambda holds a reference to runs, so no trigger may happen after that variable is gone.
    // The count shows how often the command fires, whichever action started it.
    QObject::connect(main.Action(u"actEditJumpDefine"_s), &QAction::triggered, [&runs] { ++runs; });
    // Sets the state both ways so that the result does not depend on what the window chose at
    // first. trigger() does nothing on a disabled action, so reaching one run also proves that the
    // item was enabled again. A second run would mean that the item passes the call on twice.
    main.Action(u"actEditJumpDefine"_s)->setEnabled(false);
    EXPECT_FALSE(jump->isEnabled());
    main.Action(u"actEditJumpDefine"_s)->setEnabled(true);
    // Fetched again because trigger() is not const and jump points to a const action.
    main.Item(u"popEditJumpDefine"_s)->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(MainCommands, EveryCommandOfTheTableIsRegisteredForTheShortcutSettings)
{
    TfrmMain main;
    // Driven by the table the window itself uses, so a new command is covered without touching
    // this test. ASSERT ends the test at the first command without an action, and the trace gives
    // its name.
    for (const MainActionDef& def : MainActionTable()) {
        const QString name = QString::fromUtf16(def.name);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(main.Action(name));
        EXPECT_TRUE(ShortcutActions().Find(name));
    }
}

} // namespace fmain_commands_test
