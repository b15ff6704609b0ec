#pragma once
// The shortcut keys of the main window's configurable actions as the settings keep them
// (key SHORTCUT), and the registry through which the window that owns the actions lends
// them to the load and save of the options without this layer knowing the window.
#include <QKeySequence>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <span>

class QAction;

inline constexpr int kShortcutCount = 80;

// The stored value names, in the order they are written.
[[nodiscard]] std::span<const char16_t* const> ShortcutValueNames();
// The action a value belongs to: X gives actX, ObjectX gives actX (the object list's
// commands have no "Object" in their action names) and EditOpen gives actEditJumpDefine.
[[nodiscard]] QString ShortcutActionName(const QString& valueName);

// What an action without shortcut is stored as. An empty text would read back as missing
// and bring the built-in key back at the next start; this text is no key sequence, so it
// reads back as none.
inline const QString kNoShortcutText = QStringLiteral("なし");

// The stored text of a shortcut, and back. A text that is not a key sequence (unknown key
// names, kNoShortcutText, "") gives an empty sequence.
[[nodiscard]] QString ShortcutToText(const QKeySequence& shortcut);
[[nodiscard]] QKeySequence TextToShortcut(const QString& text);

// Actions by name ("actEditCopy"): how to read and set each one's shortcut.
class TqvShortcutActions {
public:
    struct Entry {
        std::function<QKeySequence()> get;
        std::function<void(const QKeySequence&)> set;
        std::function<bool()> alive;   // empty: lives as long as the registration
    };
    void Register(const QString& actionName, Entry entry);
    // Under its object name; an action destroyed later counts as unregistered.
    void Register(QAction* action);
    void Unregister(const QString& actionName);
    void Clear();
    // Null when no live action has that name.
    [[nodiscard]] const Entry* Find(const QString& actionName) const;

private:
    std::map<QString, Entry> m_entries;
};

// The one registry of the process; the main window fills it with its actions.
[[nodiscard]] TqvShortcutActions& ShortcutActions();

// The SHORTCUT steps of LoadOptions and SaveOptions over the registered actions. A value
// whose action is not registered is neither read nor written, so it stays as stored.
void LoadShortcuts();
void SaveShortcuts();
