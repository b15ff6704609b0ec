#pragma once
// The shortcut page of the options dialogs: a tree of action groups whose action rows show
// the action's caption and its shortcut text, where a released key assigns a shortcut to
// the selected row. Nothing reaches the actions before StoreShortCuts. Each dialog gives
// its own list of groups.
#include <QKeyCombination>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>

class QAction;
class QLabel;
class TqvTreeNode;
class TqvTreeView;

struct TShortCutGroup {
    QString caption;
    QStringList actions;   // action names ("actDBCommit")
};

// What a released key does on an action row of the shortcut page.
struct TShortCutCapture {
    enum Kind { Ignore, Clear, Assign } kind = Ignore;
    QString text;   // Assign: the shortcut text of the key with its Shift, Ctrl and Alt
};
[[nodiscard]] TShortCutCapture CaptureShortCut(QKeyCombination key);

class TfraShortCut : public QWidget {
    Q_OBJECT
public:
    explicit TfraShortCut(QWidget* parent = nullptr);
    ~TfraShortCut() override;

    static inline const QString kHintText =
        QStringLiteral("項目を選択し、割り当てたいショートカットキーを入力して下さい。(削除したい場合はSPACEキー)");

    using ActionLookup = std::function<QAction*(const QString& name)>;
    // Clears the tree, adds each group with the actions that lookup finds, expands every row
    // and puts the first row at the top.
    void ShowShortCuts(const QList<TShortCutGroup>& groups, const ActionLookup& lookup);
    // Every action row's action takes the shortcut of its row's text (empty: none).
    void StoreShortCuts() const;

    TqvTreeView* lstShortCut() const { return m_tree; }
    // The shortcut text an action's row shows; empty when it shows none or has no row.
    [[nodiscard]] QString ShortCutText(const QString& actionName) const;
    // The names of the actions the page shows a row for, in row order.
    [[nodiscard]] QStringList ActionNames() const;
    // Selects the row of that action (tests and the dialogs' own focus moves).
    void SelectAction(const QString& actionName);

    // A released key on the selected row: Space clears it, an accepted key assigns its text
    // unless another row shows that text already (then the user is told and nothing changes).
    void lstShortCutKeyUp(QKeyCombination key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createLayout();
    void lstShortCutEnter();
    void lstShortCutExit();
    [[nodiscard]] TqvTreeNode* actionRow(const QString& actionName) const;
    [[nodiscard]] QList<TqvTreeNode*> actionRows() const;

    TqvTreeView* m_tree = nullptr;
    QLabel* m_lblHint = nullptr;
    std::map<QString, QPointer<QAction>> m_actions;
    bool m_helpDetached = false;
};
