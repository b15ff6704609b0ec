#pragma once
// The object list's menu as a function of what is selected, what the tree shows and what the
// server is, and the small rules of its open, record-count, dependency and bulk-load
// commands. Widget-free: the window copies the answers onto its actions.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The list shows the objects of one kind: a kind node below a database (level 2, databases
// first), or a kind node or a database below one (level 1 or 2, kinds first).
[[nodiscard]] bool IsKindList(int treeLevel, int treeSort);

struct ObjectMenuInputs {
    bool hasSel = false;
    int firstType = -1;            // type code of the first selected item
    bool kindList = false;
    int version = 0;               // server major version (forced or the server's)
    bool azure = false;
    bool fragmentList = false;     // the list shows indexes (Fragment_flg)
    bool fragmentAllowed = false;  // the login may read fragmentation (Fragment_Gflg)
    bool fragmentShown = false;    // the fragmentation toggle is down
    int clipboardCount = 0;        // entries of the object clipboard
    int reportItems = 0;
    int commandItems = 0;
    int nodeImage = -1;            // the tree's selected node, -1 without one
    int nodeParentImage = -1;      // that node's parent, -1 without one
};

struct MenuEntryState {
    bool enabled = true;
    bool visible = true;
    friend bool operator==(const MenuEntryState&, const MenuEntryState&) = default;
};

struct ObjectMenuState {
    // By action name ("actOpenData"), or by menu name for the entries that are submenus
    // ("mnuNew1", "mnuReport", "mnuCommand") or that refine an action ("mnuGrant").
    QHash<QString, MenuEntryState> entries;
    // The type code "新規作成(&N)" creates in a kind list.
    int newType = -1;
    // An entry the table does not name is enabled and visible.
    [[nodiscard]] MenuEntryState entry(const QString& name) const { return entries.value(name); }
};

[[nodiscard]] ObjectMenuState computeObjectMenuState(const ObjectMenuInputs& in);

// The object list's own command names whose keys come from a main-window holder, and the
// holder each copies: the same name, except "actDelete" (the edit menu's "actEditDelete")
// and "actBackUp" ("actExport"). Copy and paste keep their own keys.
struct ShortcutCopy {
    QString listAction;
    QString holder;
};
[[nodiscard]] QList<ShortcutCopy> ObjectListShortcutCopies();

// The record count typed in "データを開く(件数指定)": an empty text counts as 0; nullopt
// for a text that is not a whole number ("1.5").
[[nodiscard]] std::optional<int> RecordCountOf(const QString& text);
// "'1.5' は有効な整数値ではありません。"
[[nodiscard]] QString NotWholeNumberText(const QString& text);
// Whether a typed count replaces the default record count: only a positive one, and only
// with "既定値にする" ticked.
[[nodiscard]] bool RecordCountBecomesDefault(int count, bool makeDefault);

// Kinds whose windows have a dependency page.
[[nodiscard]] bool OpensOnDependencyPage(int objectType);

// One selected object handed to the bulk-copy window, its parts trimmed. The parts stay
// apart, so a name holding "." is never split.
struct BulkLoadItem {
    QString database;
    QString schema;
    QString name;
    // database "." schema "." name
    [[nodiscard]] QString line() const;
    friend bool operator==(const BulkLoadItem&, const BulkLoadItem&) = default;
};
[[nodiscard]] BulkLoadItem BulkLoadItemOf(const QString& database, const QString& schema, const QString& name);
