/*
 * Holds the fixed descriptions of the main window's commands and new-object buttons, and turns
 * caption and hint strings into plain text. The tables are constant data handed out as spans or
 * row pointers that stay valid for the whole run; nothing here creates an action or keeps changing
 * state. A row's hint splits at its bar into a short and a long part, and its caption loses the
 * menu markup when a message has to name the command. The text functions accept any string, not
 * just table text, and need no order of calls.
 */
#include "shell/fmain_actions.h"


#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
using enum ActionOpener;

// One constant per category keeps the rows of a group from drifting apart in spelling. As
// constexpr arrays they are ready before any code runs, whatever order other static objects are
// built in.
constexpr char16_t kFile[] = u"ファイル";
constexpr char16_t kEdit[] = u"編集";
constexpr char16_t kView[] = u"表示";
constexpr char16_t kAdmin[] = u"管理";
constexpr char16_t kTool[] = u"ツール";
constexpr char16_t kWindow[] = u"ウィンドウ";
constexpr char16_t kHelp[] = u"ヘルプ";
// Refers to the shared constant instead of repeating its text, so a change there reaches these
// rows too.
constexpr const char16_t* kList = kObjectListCategory;

// Names must stay unique, since FindMainAction returns the first match. The category does not
// follow from the name's prefix: actViewComp stands under kTool. Picture numbers may repeat, as 41
// does for actEditDelete and actDelete, so they cannot identify a command, and -1 is no position
// in an image list. Of those two delete commands only actDelete carries the Del key; the key
// column of actEditDelete is empty.
const MainActionDef kActions[] = {
    {u"actDBCommit", kFile, u"コミット(&C)", u"", 15, u"COMMIT|現在継続中のトランザクション操作を確定します。"},
    {u"actDBRollback", kFile, u"ロールバック(&R)", u"", 16, u"ROLLBACK|現在継続中のトランザクション操作を取り消します。"},
    {u"actDBLogon", kFile, u"データベース接続(&L)", u"", 13, u"データベース接続|データベースに接続します。", Free},
    {u"actDBLogoff", kFile, u"データベース切断(&D)", u"", 14, u"データベース切断|データベースから切断します。"},
    {u"actFileExit", kFile, u"終了(&X)", u"", -1, u"終了|アプリケーションを終了します。"},

    {u"actEditUndo", kEdit, u"元に戻す(&U)", u"Ctrl+Z", 19, u"元に戻す"},
    {u"actEditRedo", kEdit, u"やり直し(&R)", u"Ctrl+Y", 143, u"やり直し"},
    {u"actEditCut", kEdit, u"切り取り(&T)", u"Ctrl+X", 20, u"切り取り"},
    {u"actEditCopy", kEdit, u"コピー(&C)", u"Ctrl+C", 21, u"コピー"},
    {u"actEditPaste", kEdit, u"貼り付け(&P)", u"Ctrl+V", 22, u"貼り付け"},
    {u"actEditDelete", kEdit, u"削除(&D)", u"", 41, u"削除"},
    {u"actEditSelectAll", kEdit, u"すべて選択(&L)", u"Ctrl+A", 149, u"すべて選択"},
    {u"actEditSelectMode", kEdit, u"矩形選択モード(&B)", u"", 150,
     u"矩形選択モード|エディタの文字列選択方式を、通常の方式または矩形選択方式に切り替えます。"},
    {u"actEditFind", kEdit, u"検索(&F)", u"Ctrl+F", 23, u"検索"},
    {u"actEditFindNext", kEdit, u"次を検索(&S)", u"F3", 140, u"次を検索"},
    {u"actEditFindPrev", kEdit, u"前を検索(&P)", u"Shift+F3", 141, u"前を検索"},
    {u"actEditReplace", kEdit, u"置換(&E)...", u"Ctrl+R", 139, u"置換"},
    {u"actEditFindClear", kEdit, u"検索クリア", u"", 142, u"検索クリア"},
    {u"actEditJump", kEdit, u"行ジャンプ(&J)...", u"Ctrl+G", 157, u"行ジャンプ"},
    {u"actEditUpperCase", kEdit, u"大文字に変更", u"", 161, u"大文字に変更"},
    {u"actEditLowerCase", kEdit, u"小文字に変更", u"", 160, u"小文字に変更"},
    {u"actEditHanToZen", kEdit, u"全角に変換", u"", 162, u"全角に変換"},
    {u"actEditZenToHan", kEdit, u"半角に変換", u"", 159, u"半角に変換"},
    {u"actEditIndentF", kEdit, u"インデント", u"Ctrl+Shift+I", 151, u"インデント"},
    {u"actEditIndentR", kEdit, u"逆インデント", u"Ctrl+Shift+U", 152, u"逆インデント"},
    {u"actEditComment", kEdit, u"コメント挿入/削除", u"Ctrl+-", 147, u"コメント挿入/削除"},
    {u"actEditFormat", kEdit, u"SQL整形(&O)", u"", 145, u"SQL整形"},
    {u"actEditGetSQL", kEdit, u"SQL抽出(&G)", u"", -1, u""},
    {u"actEditMacroRec", kEdit, u"キーマクロ記録開始", u"Ctrl+Shift+M", 154,
     u"マクロ記録開始|キーボードマクロの記録を開始します。"},
    {u"actEditMacroExec", kEdit, u"キーマクロ実行", u"Ctrl+Shift+L", 153, u"マクロ実行|キーボードマクロを実行します。"},
    {u"actEditMacroSave", kEdit, u"キーマクロの保存", u"", 164, u"キーマクロの保存|キーボードマクロを保存します。"},
    {u"actEditMacroLoad", kEdit, u"キーマクロを開く", u"", 165,
     u"キーマクロを開く|キーボードマクロをファイルから開きます。"},
    {u"actEditJumpDefine", kEdit, u"定義情報ジャンプ", u"", 158,
     u"定義情報ジャンプ|選択中の文字列を元にオブジェクト定義画面を開きます。"},

    {u"actViewSQL", kView, u"SQL実行(&S)", u"Ctrl+S", 10, u"SQL実行|SQL実行画面を開きます。", OnConnection},
    {u"actViewScript", kView, u"スクリプト実行", u"", 11, u"スクリプト実行|スクリプト実行画面を開きます。", OnConnection},
    {u"actViewField", kView, u"表・列", u"Ctrl+T", 12, u"表・列|表・列選択画面を開きます。", OnConnection},
    {u"actViewTemplate", kView, u"SQLリファレンス", u"Ctrl+J", 163, u"SQLリファレンス|SQLリファレンスを開きます。", Free},

    {u"actAdminUser", kAdmin, u"ユーザー情報(&U)", u"", 3, u"ユーザー情報|ユーザー情報を表示します。", OnConnection},
    {u"actAdminSession", kAdmin, u"プロセス情報(&S)", u"", 124, u"プロセス情報|プロセス情報を表示します。", OnConnection},
    {u"actAdminLock", kAdmin, u"ロック情報(&L)", u"", 6, u"ロック情報|ロック情報を表示します。", OnConnection},
    {u"actAdminStorage", kAdmin, u"ファイルグループ情報(&F)", u"", 69,
     u"ファイルグループ情報|ファイルグループ情報を表示します。", OnConnection},
    {u"actAdminDatabase", kAdmin, u"データベース情報(&D)", u"", 116,
     u"データベース情報|データベースの設定情報を表示します。", OnConnection},
    {u"actAdminJob", kAdmin, u"ジョブ情報(&J)", u"", 97, u"ジョブ情報|ジョブ情報を表示します。", OnConnection},
    {u"actAdminBackup", kAdmin, u"バックアップ(&B)", u"", 7, u"バックアップ|バックアップを行います。", OnConnection},
    {u"actAdminRestore", kAdmin, u"復元(&R)", u"", 8, u"復元|復元を行います。", OnConnection},
    {u"actAdminLoad", kAdmin, u"BCP(&O)", u"", 9, u"BCP|BCP操作画面を開きます。", OnConnection},
    {u"actAdminAttach", kAdmin, u"アタッチ(&A)", u"", 1, u"アタッチ|データベースのアタッチを行ないます。", OnConnection},

    {u"actToolCommandSetup", kTool, u"ユーザー定義コマンドの登録(&M)", u"", -1,
     u"ユーザー定義コマンドの登録|ユーザー定義コマンドの登録画面を開きます。", Free},
    {u"actToolReportSetup", kTool, u"レポート定義の登録(&R)", u"", -1,
     u"レポート定義の登録|レポート定義の登録画面を開きます。", Free},
    {u"actViewComp", kTool, u"オブジェクト比較(&C)", u"", 135, u"オブジェクト比較|オブジェクト比較画面を開きます。",
     OnConnection},
    {u"actToolIndexAdviser", kTool, u"インデックスアドバイザ(&I)", u"", 134,
     u"インデックスアドバイザ|インデックスアドバイザ画面を開きます。", OnConnection},
    {u"actViewSQLCatch", kTool, u"SQLキャッチ(&T)", u"", 105,
     u"SQLキャッチ|データベースで実行されているSQL文を監視します。", OnConnection},
    {u"actViewSQLCRUD", kTool, u"テーブルアクセス表(&A)", u"", 106, u"テーブルアクセス表", OnConnection},
    {u"actViewMS", kTool, u"SQL Server Management Studio", u"", 132, u"SQL Server Management Studio"},
    {u"actViewMSDTS", kTool, u"SSIS(DTS)", u"", 131, u"SSIS(DTS)"},
    {u"actViewMSProfiler", kTool, u"SQL Server Profiler", u"", 133, u"SQL Server Profiler"},
    {u"actToolOption", kTool, u"オプション(&P)...", u"", 156, u"オプション|アプリケーションの環境設定を行います。", Free},
    {u"actToolEditorOption", kTool, u"エディタオプション(&E)...", u"", 148,
     u"エディタオプション|エディタの環境設定を行います。", Free},
    {u"actToolScriptOption", kTool, u"スクリプト出力オプション(&S)...", u"", -1,
     u"スクリプト出力オプション|スクリプト出力の設定を行います。", Free},

    {u"actWindowCascade", kWindow, u"重ねて表示(&C)", u"", 25, u"重ねて表示|ウィンドウを重ねて表示します。"},
    {u"actWindowTileH", kWindow, u"上下に並べて表示(&H)", u"", 26, u"上下に並べる|ウィンドウを垂直方向に並べます。"},
    {u"actWindowTileV", kWindow, u"左右に並べて表示(&V)", u"", 27, u"左右に並べる|ウィンドウを水平方向に並べます。"},
    {u"actWindowMinimizeAll", kWindow, u"全てを最小化(&M)", u"", -1, u"最小化|ウィンドウを最小化します。"},
    {u"actWindowArrange", kWindow, u"アイコンの整列(&A)", u"", -1, u""},
    {u"actWindowClose", kWindow, u"閉じる(&L)", u"", -1, u"閉じる|ウィンドウを閉じます。"},

    {u"actHelp", kHelp, u"Quarvel ヘルプ(&C)", u"", -1, u"Quarvel ヘルプ(&C)|ヘルプファイルを開きます。"},
    {u"actHelpHomePageTop", kHelp, u"Quarvel ホームページ(&P)", u"", -1,
     u"Quarvel ホームページ|Quarvel ホームページを開きます。"},
    {u"actHelpHomePageTech", kHelp, u"Quarvel 便利機能紹介(&T)", u"", -1, u""},
    {u"actHelpHomePageFAQ", kHelp, u"Quarvel FAQ(&F)", u"", -1, u"Quarvel FAQ|Quarvel FAQページを開きます。"},
    {u"actHelpAbout", kHelp, u"バージョン情報(&A)...", u"", -1, u"バージョン情報|バージョン情報を表示します。", Free},
    {u"actHelpSupport", kHelp, u"サポート情報(&S)...", u"", -1, u"サポート情報|サポートに必要な情報を表示します。",
     Free},

    {u"actNew", kList, u"新規作成(&N)", u"", -1, u""},
    {u"actOpen", kList, u"開く(&O)", u"", 17, u""},
    {u"actOpenDefine", kList, u"定義情報を開く", u"", 17, u""},
    {u"actOpenSource", kList, u"ソースを開く", u"", -1, u""},
    {u"actOpenData", kList, u"データを開く", u"", -1, u""},
    {u"actOpenDataTop", kList, u"データを開く(件数指定)", u"", -1, u""},
    {u"actExec", kList, u"実行(&E)", u"", 28, u""},
    {u"actCompile", kList, u"再コンパイル(&C)", u"", 15, u""},
    {u"actScript", kList, u"スクリプト出力(&S)", u"", 18, u""},
    {u"actPrint", kList, u"印刷(&P)", u"", 98, u""},
    {u"actSynonym", kList, u"シノニム作成(&Y)", u"", 60, u""},
    {u"actCross", kList, u"クロスリファレンス(&F)", u"", 92, u""},
    {u"actMatrix", kList, u"マトリックス表(&M)", u"", -1, u""},
    {u"actGrant", kList, u"権限(&G)", u"", 91, u""},
    {u"actAnalyze", kList, u"統計情報(&A)", u"", -1, u""},
    {u"actDelete", kList, u"削除(&D)", u"Del", 41, u""},
    {u"actGrep", kList, u"全文検索", u"", 24, u""},
    {u"actExport", kList, u"エクスポート(&R)", u"", 7, u""},
    {u"actRestore", kList, u"復元(&R)", u"", 8, u""},
    {u"actLoad", kList, u"BCP(&O)", u"", 9, u""},
    {u"actComment", kList, u"コメントチェック(&O)", u"", -1, u""},
    {u"actAddWorkSpace", kList, u"ワークスペースに追加(&W)", u"", -1, u""},
    {u"actConstEnable", kList, u"制約を有効にする", u"", -1, u""},
    {u"actConstDisable", kList, u"制約を無効にする", u"", -1, u""},
};

// These names belong to tool bar items, not to commands: none of them occurs in kActions, so
// FindMainAction answers nullptr for them. The captions hold no ampersand, so they can be shown as
// they stand.
const NewObjectButtonDef kNewObjectButtons[] = {
    {u"btnNewTable", u"新規テーブル", 45},     {u"btnNewIndex", u"新規インデックス", 46},
    {u"btnNewView", u"新規ビュー", 47},        {u"btnNewProc", u"新規プロシージャ", 51},
    {u"btnNewFunc", u"新規ファンクション", 52}, {u"btnNewTrigger", u"新規トリガー", 57},
    {u"btnNewSequence", u"新規シーケンス", 58}, {u"btnNewSynonym", u"新規シノニム", 60},
    {u"btnNewConst", u"新規制約", 66},
};
} // namespace

// The span keeps the order in which the rows are written and copies nothing, so a caller may hold
// on to it or to pointers into it.
std::span<const MainActionDef> MainActionTable()
{
    return kActions;
}

// The match is exact and case sensitive: "actEditCopy" finds its row, while "acteditcopy" or an
// empty name gives nullptr, which callers must expect.
const MainActionDef* FindMainAction(const QString& name)
{
    const auto it = std::ranges::find_if(kActions, [&name](const MainActionDef& a) {
        // The table stores zero-terminated UTF-16 text, so a temporary QString is built for each
        // row until one matches.
        return QString::fromUtf16(a.name) == name;
    });
    // Points at the table row itself, not at a copy, so the result outlives this call.
    return it == std::end(kActions) ? nullptr : &*it;
}

// Takes the text before the first bar: "COMMIT|..." gives "COMMIT". A hint without a bar serves as
// both parts, so this and LongHint then return the same text.
QString ShortHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    // The + 1 leaves out the bar itself. Later bars stay in the long part: "a|b|c" splits into "a"
    // and "b|c", and a hint ending in its only bar has an empty long part.
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// Copies the caption in one pass, leaving out the access key markup: "コミット(&C)" becomes "コミット",
// "&File" becomes "File" and "A && B" becomes "A & B".
QString CaptionWithoutMnemonic(const QString& caption)
{
    // Gives a null character past the end, because QString::at requires a valid index. The tests
    // below can then look up to three characters ahead even at the last one.
    const auto at = [&caption](qsizetype k) { return k < caption.size() ? caption.at(k) : QChar(); };
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption.at(i);
        // Only the complete four-character form is removed, brackets included. "(&&)" is excluded
        // because a doubled ampersand is literal text; it comes out as "(&)".
        if (c == u'(' && at(i + 1) == u'&' && !at(i + 2).isNull() && at(i + 2) != u'&' && at(i + 3) == u')') {
            // Together with the loop's own increment this passes all four characters.
            i += 3;
        } else if (c == u'&') {
            // A doubled ampersand stands for a literal one: the first is kept and the second
            // skipped, so that it is not taken for the start of another mark. "&&&A" thus gives
            // "&A". A single ampersand is dropped, also at the end of the text.
            if (at(i + 1) == u'&') {
                out += c;
                ++i;
            }
        } else {
            out += c;
        }
    }
    return out;
}

// Makes the name of a command as a sentence can quote it: "置換(&E)..." loses its dots, then its
// access key, and leaves "置換".
QString CommandTitle(const QString& caption)
{
    QString title = caption.trimmed();
    // Each ending is tried once, in this order: "x…..." loses both, but "x...…" loses only the
    // last character and keeps its three dots.
    for (const QString& tail : {u"..."_s, u"…"_s})
        if (title.endsWith(tail))
            title.chop(tail.size());
    // The second trim removes a space that stood before the access key: "Open (&O)" would
    // otherwise end as "Open ".
    return CaptionWithoutMnemonic(title).trimmed();
}

QString CommandFailureText(const QString& caption)
{
    // With a single arg call the inserted title is not searched again, so a caption that itself
    // contains "%1" appears unchanged.
    return u"「%1」を実行できませんでした。"_s.arg(CommandTitle(caption));
}

// The rows come in table order and live as long as the program, as with MainActionTable.
std::span<const NewObjectButtonDef> NewObjectButtons()
{
    return kNewObjectButtons;
}
