#pragma once
// The main window's command vocabulary as data: every action with its category, caption,
// default shortcut, picture and hint, and which of them open windows of higher libraries.
#include <QString>

#include <span>

// How an action's window is reached. Windows of libraries above the shell register an opener
// at program start; the action stays disabled until one is there.
enum class ActionOpener {
    None,           // handled by the main window itself, or by a later part of the shell
    OnConnection,   // opens on the current connection; nothing without one
    Free,           // needs no connection
};

struct MainActionDef {
    const char16_t* name;       // the action's object name ("actEditCopy")
    const char16_t* category;
    const char16_t* caption;
    const char16_t* shortcut;   // default key in portable text, "" for none
    int image;                  // picture index of imgButton, -1 for none
    const char16_t* hint;       // "short|status", or one text serving as both
    ActionOpener opener = ActionOpener::None;
};

// The category of the object list's command holders: their keys are the user's settings for
// the object list windows' commands of the same name; the main window never runs them.
inline constexpr char16_t kObjectListCategory[] = u"オブジェクトリスト";

[[nodiscard]] std::span<const MainActionDef> MainActionTable();
[[nodiscard]] const MainActionDef* FindMainAction(const QString& name);

// The parts of a hint: the tool tip before "|", the status text after it; a hint without
// "|" is both.
[[nodiscard]] QString ShortHint(const QString& hint);
[[nodiscard]] QString LongHint(const QString& hint);

// A caption as a list shows it: without its mnemonic ("(&C)" and a lone "&" go, "&&" stands
// for "&"). "コミット(&C)" gives "コミット", "検索&&置換(&R)" gives "検索&置換".
[[nodiscard]] QString CaptionWithoutMnemonic(const QString& caption);

// A command's caption as a message names it: without its accelerator ("(&S)", "&") and
// without a trailing ellipsis. "SQLウィンドウ(&S)..." gives "SQLウィンドウ".
[[nodiscard]] QString CommandTitle(const QString& caption);
// "「<title>」を実行できませんでした。": the first line of a command's failure message.
[[nodiscard]] QString CommandFailureText(const QString& caption);

// The new-object buttons: object name, hint and the object type they create, which is also
// their picture.
struct NewObjectButtonDef {
    const char16_t* name;
    const char16_t* hint;
    int objType;
};
[[nodiscard]] std::span<const NewObjectButtonDef> NewObjectButtons();
