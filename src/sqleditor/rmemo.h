#pragma once
// TfraMemo: the editor frame of the SQL window and of every source page. The host reads and
// writes txtSQL itself; the frame adds a header tool bar (save as, the main window's editing
// commands, the editor options) and a tool palette with the object tree, the reverse lookup
// of columns and the conversion of SQL into program source.
#include "controls/qvmemo_assist.h"
#include "platform/db/dbquery.h"
#include "sqleditor/rmemo_model.h"
#include "sqleditor/rmemo_objtree_model.h"
#include "sqleditor/rmemo_rules_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QToolButton;
class QTreeWidgetItem;
class QPushButton;
class QSpinBox;
class TqvCommandBar;
class QToolBox;
class TfrmMain;
class TfrmObject;
class TqvForm;
class TqvListView;
class TqvMemo;
class TqvTreeView;

// What a hosting window gives the frame besides being a TqvForm: the texts its save-as name
// is made of (the host's schema box and name field; empty for hosts without them).
class IMemoFrameHost {
public:
    virtual ~IMemoFrameHost() = default;
    [[nodiscard]] virtual QString MemoSchemaText() const { return {}; }
    [[nodiscard]] virtual QString MemoNameText() const { return {}; }
};

// A palette list whose entries can be put into the editor: its widget (the drag source) and
// the text of its selected entry ("" when none is selected).
struct TMemoInsertSource {
    QPointer<QWidget> widget;
    std::function<QString()> text;
    std::function<void()> dropped;   // after a drop from it; may be empty
};

class TfraMemo : public QWidget, public ICodeAssistOwner {
    Q_OBJECT
public:
    // AOwner is the hosting window; the frame is inert unless it is a TqvForm. The frame's
    // queries are registered with it, so they follow its connection.
    explicit TfraMemo(QWidget* AOwner);
    ~TfraMemo() override;

    TqvMemo* txtSQL = nullptr;
    Query qryObjTree;
    Query qryObjList;

    // Binds the frame to the host's connection window and rebuilds palette, rules and
    // object tree; hosts call it whenever the page holding the frame becomes active.
    void ShowData();
    // The host's connection window changed.
    void DBChanged();
    // The connection window the frame works with since the last ShowData or DBChanged.
    [[nodiscard]] TfrmObject* OwnerForm() const;
    [[nodiscard]] int SchemaDisp() const { return L_nSchemaDisp; }

    // Palette. The hide action is what the SQL window runs when it shows its bind variables.
    QAction* actHidePalette = nullptr;
    void ShowPalette();
    void HidePalette();
    [[nodiscard]] bool PaletteShown() const;
    [[nodiscard]] int PaletteWidth() const;

    // Editor columns of text by the editor's tab width.
    [[nodiscard]] int StrByteLength(const QString& i_sText) const;

    // The object tree and the lookup list register themselves here; insertion and drops
    // take their texts from them.
    void SetObjTreeSource(TMemoInsertSource source) { m_objTree = std::move(source); }
    void SetObjListSource(TMemoInsertSource source) { m_objList = std::move(source); }
    void InsertTreeText();
    void InsertListText();
    // Puts text at the caret (replacing a selection) and moves the caret behind it.
    void InsertText(const QString& text);

    // Drags onto the editor from another widget of the program: the caret follows the
    // pointer (viewport coordinates), and a drop from the tree or the list inserts there.
    void txtSQLDragOver(QObject* Source, const QPoint& pt);
    void txtSQLDragDrop(QObject* Source, const QPoint& pt);

    // ---- object tree and column lookup (rmemo_objtree.cpp) -------------------------------
    TqvTreeView* trvObject = nullptr;
    QComboBox* cmbTree = nullptr;         // the tree's databases: all, the connection's, chosen
    TqvListView* lstObjList = nullptr;    // the lookup's tables and views with their columns
    QComboBox* cmbList = nullptr;
    QLineEdit* txtListSearch = nullptr;
    QToolButton* btnListSearch = nullptr;
    // Rebuilds the tree: server, the scope's databases, their kinds. Errors reach the caller.
    void BuildObjectTree();
    // Reads the objects of a kind or the columns of a table or view the first time it opens;
    // errors are shown and leave the node empty until the next rebuild.
    void trvObjectExpanding(QTreeWidgetItem* item);
    [[nodiscard]] QString GetTreeInsertText() const;
    [[nodiscard]] QString GetListInsertText() const;
    // Lists the columns whose name holds the search text in the lookup's databases.
    void SearchColumns();
    void actTreeSelectAllColExecute();
    void actTreeExpandAllNodeExecute();
    void actTreeCollapseAllNodeExecute();
    void actOpenDefineForTreeExecute();
    void actOpenDefineForListExecute();
    void cmbTreeChange(int index);
    void cmbListChange(int index);
    // Decides the tree menu's items; several selected nodes shrink to the focused one.
    void popObjTreePopup();

    // The code-assist request of txtSQL (its caret in pixels): the host's database (the SQL
    // window's database box), the connection's default schema (rmemo_assist.cpp).
    void WMCodeAssist(int x, int y) override;

    void actSaveNewFileExecute();
    [[nodiscard]] QString DefaultFileName() const;

    // Conversion rules.
    [[nodiscard]] const TRuleInf& RuleInf() const { return L_wRuleInf; }
    void LoadRuleIndex();
    void LoadRules();
    void SaveRuleIndex();
    void SaveRules();
    void cmbRuleChange();
    void btnRuleAddClick();
    void btnRuleDelClick();
    void btnRuleUpdClick();
    // "btnSource" or "btnSQL".
    void btnClick(QObject* Sender);
    // The lines a conversion works on; a selection is widened to whole lines and shown so.
    [[nodiscard]] ConvertLines GetConvertLines();
    void ConvertToSource();
    void ConvertToSQL();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void createActions();
    void createLayout();
    QWidget* createHeader();
    QWidget* createPalette();
    QWidget* createConvertPanel();
    void connectSignals();
    [[nodiscard]] TqvForm* hostForm() const;
    [[nodiscard]] TfrmMain* mainWindow() const;
    void addHeaderButton(QAction* action);
    void addMainAction(const QString& name);
    void setPaletteWidth(int width);
    // Shows the palette as the option says where the code keeps its columns beside it, else
    // leaves it behind its strip; a frame not shown yet decides once it shows at its size.
    void fitPalette();
    void resetPanels();
    void spnFontSizeChange(int size);
    void stepFontSize(int delta);
    void appDeactivate();
    // What the object tree and the reverse lookup add to ShowData and DBChanged.
    void ResetObjPanels();
    void ShowObjTree();
    void ClearObjList();
    QWidget* createObjTreePanel();
    [[nodiscard]] QList<QIcon> objectImages() const;
    // The server's chosen databases through their dialog; false when cancelled or failed.
    bool chooseDatabases();
    QWidget* createRefSearchPanel();
    [[nodiscard]] QStringList scopeDatabases(int scope);
    [[nodiscard]] TqvObjName objectParts(const QTreeWidgetItem* item) const;
    void openDefinition(int objectType, const QString& database, const TqvObjName& parts);
    void showSearchPlaceholder(bool on);
    bool searchFieldEvent(QEvent* event);
    bool panelKey(QKeyEvent* key, bool tree);
    // Rules: the fields shown and the rule they describe.
    [[nodiscard]] TRuleDetails ruleFields() const;
    void setRuleFields(const TRuleDetails& rule);
    void fillRuleBox();
    bool editorDropPosition(const QPoint& pt, int& row, int& col) const;
    [[nodiscard]] int tabWidth() const;

    QPointer<QWidget> m_owner;
    QPointer<TfrmObject> L_wOwnerForm;
    int L_wPaletteWidth = 0;
    TRuleInf L_wRuleInf;
    int L_nSchemaDisp = 1;
    bool L_bObjRtnKey = false;

    TMemoInsertSource m_objTree;
    TMemoInsertSource m_objList;
    QMenu* popObjTree = nullptr;
    QMenu* popObjList = nullptr;
    int m_listScope = 1;
    bool m_searchPlaceholder = true;

    QAction* actSaveNewFile = nullptr;
    QAction* actOpenEditOption = nullptr;
    TqvCommandBar* tlbHeader = nullptr;
    QLabel* pnlPaletteOpen = nullptr;
    QWidget* splPalette = nullptr;
    QWidget* pnlToolPalette = nullptr;
    QToolBox* ctgToolPalette = nullptr;
    QSpinBox* spnFontSize = nullptr;
    QComboBox* cmbRule = nullptr;
    QPushButton* btnRuleDel = nullptr;
    QPushButton* btnRuleUpd = nullptr;
    QLineEdit* txtRowSt = nullptr;
    QLineEdit* txtRowEd = nullptr;
    QLineEdit* txtStrChar = nullptr;
    QLineEdit* txtBefore[3] = {};
    QLineEdit* txtAfter[3] = {};
    QCheckBox* chkHdSpaceOn = nullptr;
    int m_paletteWidth = kPaletteDataWidth;   // while shown
    bool m_paletteShown = true;
    bool m_fitPaletteOnShow = false;
    int m_splitPressX = 0;       // where a drag of the splitter started
    int m_splitPressWidth = 0;
};
