#pragma once
// TfraCross: the dependency page ("依存関係") of the table, view, sequence, trigger and
// procedure or function windows: on the left what the object uses, on the right what uses
// it, each to the depth of the CrossLevel option; from version 10 off Azure also across the
// databases chosen in Tfrmdbselect, remembered per server. The frame only reads.
#include "objects/common/rcross_load.h"

#include <QFrame>
#include <QStringList>

#include <functional>

class QLabel;
class QMenu;
class QSplitter;
class QToolButton;
class TfrmObject;
class TqvForm;
class TqvTreeNode;
class TqvTreeView;

class TfraCross : public QFrame {
    Q_OBJECT
public:
    explicit TfraCross(TqvForm& owner, QWidget* parent = nullptr);
    ~TfraCross() override;

    QWidget* pnlTop = nullptr;
    QToolButton* btnTree1Table = nullptr;
    QToolButton* btnTree1Index = nullptr;
    QToolButton* btnTree1View = nullptr;
    QToolButton* btnTree1Proc = nullptr;
    QToolButton* btnTree1Func = nullptr;
    QToolButton* btnTree1Trigger = nullptr;
    QToolButton* btnTree1Sequence = nullptr;
    QToolButton* btnTree1Synonym = nullptr;
    QToolButton* btnDbSelect = nullptr;
    QSplitter* splTree = nullptr;
    QWidget* pnlTree1 = nullptr;
    QLabel* pnlTree1Top = nullptr;
    TqvTreeView* lstTree1 = nullptr;
    QWidget* pnlTree2 = nullptr;
    QLabel* pnlTree2Top = nullptr;
    TqvTreeView* lstTree2 = nullptr;
    QMenu* popTree = nullptr;
    QAction* popOpen = nullptr;
    QAction* popExpand = nullptr;
    QAction* popCollapse = nullptr;
    QAction* popExpandAll = nullptr;
    QAction* popCollapseAll = nullptr;

    // Rebuilds both trees for the object; complete when it returns unless Esc stopped it.
    // Catalog errors reach the caller with the trees holding what was read so far.
    void ShowData(const QString& DataBase, const QString& Schema, const QString& ObjName);
    // The trees as text: one line per node, one TAB per level.
    [[nodiscard]] QString TreeText(const TqvTreeView* tree) const;
    [[nodiscard]] const QStringList& DbSelectNames() const { return FDbSelectNames; }

    void btnDbSelectClick();
    void popOpenClick();
    void popExpandClick();
    void popCollapseClick();
    void popExpandAllClick();
    void popCollapseAllClick();

    // Called after a node's window opened; by default it enters the object in the main
    // window's recent objects.
    using OpenedHook = std::function<void(TfrmObject& owner, int objType, const QString& database,
                                          const QString& schema, const QString& name)>;
    static void setOnObjectOpened(OpenedHook hook);

    // The registry key of the chosen databases of a server.
    [[nodiscard]] static QString DbSelectKey(const QString& server);

    // What the trees are built with: the CrossLevel option, the kinds whose button is up
    // left out, the chosen databases still accessible, Esc polled. Empty without an owner.
    [[nodiscard]] CrossSettings Settings();
    // The same for an object that no frame shows (a report of the object list): every kind,
    // and the databases saved for the owner's server.
    [[nodiscard]] static CrossSettings DefaultSettings(TfrmObject& owner);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void createLayout();
    void createMenu();
    void connectSignals();
    void loadDbSelectNames(TfrmObject& owner);
    void saveDbSelectNames(TfrmObject& owner) const;
    [[nodiscard]] TqvTreeView* focusedTree() const;
    void insertNodes(TqvTreeView* tree, TqvTreeNode* parent, const CrossNode& node);
    void FrameResize();

    TqvForm& m_owner;
    QString FDatabase;
    QString FSchema;
    QString FObjName;
    QStringList FDbSelectNames;
};
