// The object list's menu: the new-object submenu, the commands on the selected objects, the
// list's keys and context menu, and what a row carries when it is dragged out.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "core/widgets/qvsub_error.h"
#include "shell/execprocopener.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/fobject_drag.h"
#include "shell/fobject_model.h"
#include "shell/fobject_open_model.h"
#include "shell/objactions_model.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Function-local static, so one table serves every TfrmObject in the process and exists from the
// first call on, whenever a command is registered. SetObjectCommand writes it; commandAvailable
// and runObjectCommand read it.
QHash<QString, TfrmObject::ObjectCommand>& objectCommands()
{
    static QHash<QString, TfrmObject::ObjectCommand> table;
    return table;
}

// Shared by all windows like the command table. It stays empty until SetObjectMenuUpdate fills it,
// which is why mnuObjectClick tests it before the call.
TfrmObject::ObjectMenuUpdate& objectMenuUpdate()
{
    static TfrmObject::ObjectMenuUpdate update;
    return update;
}

// objectType does three jobs: it picks the picture in imgMain, travels as the action's data, and
// is the key mnuNew1Click passes to ObjectOpenerFor. A new row therefore needs a number that is
// valid for both the picture list and the openers.
struct NewItem {
    const char16_t* name;
    const char16_t* caption;
    int objectType;
};
constexpr NewItem kNewItems[] = {
    {u"actNewTable", u"テーブル(&T)", 45},     {u"actNewIndex", u"インデックス(&I)", 46},
    {u"actNewView", u"ビュー(&V)", 47},        {u"actNewProc", u"プロシージャ(&P)", 51},
    {u"actNewFunc", u"ファンクション(&F)", 52}, {u"actNewTrigger", u"トリガー(&G)", 57},
    {u"actNewSequence", u"シーケンス(&Q)", 58}, {u"actNewSynonym", u"シノニム(&S)", 60},
    {u"actNewConst", u"制約(&N)", 66},
};

// The window's own commands: caption and picture of imgButton (-1 for none).
struct ListActionDef {
    const char16_t* name;
    const char16_t* caption;
    int image;
    const char16_t* hint = nullptr;   // "short|status"
};
// A command named in kMenuLayout needs a row here unless its action already exists as a child of
// the window, as with actNew and actPrint. Names starting with "mnu" are built by their own
// branches in createObjectMenu.
constexpr ListActionDef kListActions[] = {
    {u"actOpen", u"開く(&O)", 17},
    {u"actCopy", u"コピー(&C)", 21},
    {u"actPaste", u"貼り付け(&V)", 22},
    {u"actDelete", u"削除(&D)", 41, u"削除|選択中のオブジェクトを削除します。"},
    {u"actOpenDefine", u"定義情報を開く", 17},
    {u"actOpenData", u"データを開く", -1},
    {u"actOpenDataTop", u"データを開く(件数指定)", -1},
    {u"actOpenSource", u"ソースを開く", -1},
    {u"actIndexReorganize", u"再編成(REORGANIZE)", -1},
    {u"actIndexRebuild", u"再構築(REBUILD)", -1},
    {u"actIndexThreshold", u"自動判定", -1},
    {u"actScript", u"スクリプト出力(&S)", 18},
    {u"actLoad", u"BCP(&L)", 9},
    {u"actGrant", u"権限(&G)", 91},
    {u"actCross", u"依存関係 - クロスリファレンス(&F)", 92},
    {u"actMatrix", u"マトリックス表(&M)", -1},
    {u"actAnalyze", u"統計情報(&A)", -1},
    {u"actComment", u"コメントチェック(&O)", -1, u"コメントチェック|選択中のソースに含まれるコメントを抽出します。"},
    {u"actExec", u"実行(&E)", 28},
    {u"actConstEnable", u"制約を有効にする", -1, u"制約を有効にする|選択中の制約を有効状態にします。"},
    {u"actConstDisable", u"制約を無効にする", -1, u"制約を無効にする|選択中の制約を無効状態にします。"},
    {u"actSynonym", u"シノニム作成(&Y)", 60},
    {u"actGrep", u"全文検索", 24},
    {u"actAddWorkSpace", u"ワークスペースに追加(&W)", -1,
     u"ワークスペースに追加|選択中のオブジェクトをワークスペースに追加する事により、すばやくオブジェクトを参照できます。"},
};

// The object menu in its order; nullptr separates groups. The "mnu" names are submenus and
// entries that are not commands of the window.
constexpr const char16_t* kMenuLayout[] = {
    u"mnuNew1",       u"actNew",        u"actCopy",       u"actPaste",      u"actDelete",   nullptr,
    u"actOpenDefine", u"actOpenData",   u"actOpenDataTop", u"actOpenSource", u"mnuIndexFragment", nullptr,
    u"actScript",     u"mnuReport",     u"actPrint",      u"mnuExport",     u"actLoad",     nullptr,
    u"mnuField",      u"actGrant",      u"actCross",      u"actMatrix",     u"actAnalyze",  u"actComment",
    u"mnuCommand",    nullptr,
    u"actExec",       u"actConstEnable", u"actConstDisable", u"actSynonym", u"actGrep",     u"actAddWorkSpace",
};

// Commands that open a window for the selection and do nothing without one.
bool runsOnlyWithSelection(const QString& name)
{
    return name == u"actMatrix"_s || name == u"actGrant"_s || name == u"actComment"_s;
}

// An empty result means the name is not an opening command, and callers go on to their other
// cases. For actOpen the mode is read from Option at each call, so a changed setting applies to
// the next double click or Enter. actOpenDataTop is left out because it has its own execute
// method.
std::optional<TOpenMode> openModeOf(const QString& name)
{
    if (name == u"actOpen"_s)
        return Option.OpenMode;
    if (name == u"actOpenDefine"_s)
        return omDefine;
    if (name == u"actOpenSource"_s)
        return omSource;
    if (name == u"actOpenData"_s)
        return omData;
    return std::nullopt;
}

// Hands the list's keys to the window before the program's shortcuts see them.
class ListKeys final : public QObject {
public:
    // The target becomes the parent, so the filter is deleted together with the widget it watches
    // and needs no other owner.
    ListKeys(QWidget* target, std::function<bool(QKeyEvent*, bool press)> handler)
        : QObject(target), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
        // Qt offers a key first as ShortcutOverride and, if that is accepted, delivers it as an
        // ordinary KeyPress instead of firing a shortcut. The handler therefore sees one key
        // twice, with press false and then true, and must act only the second time. The cast holds
        // because both event types are QKeyEvent.
        if ((press || event->type() == QEvent::ShortcutOverride) && m_handler(static_cast<QKeyEvent*>(event), press)) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent*, bool)> m_handler;
};

} // namespace

// Registering a name again replaces its command, and an empty command removes it. Open menus do
// not follow at once: the enabled state changes when mnuObjectClick next runs.
void TfrmObject::SetObjectCommand(const QString& actionName, ObjectCommand command)
{
    if (command)
        objectCommands().insert(actionName, std::move(command));
    else
        objectCommands().remove(actionName);
}

void TfrmObject::SetObjectMenuUpdate(ObjectMenuUpdate update)
{
    objectMenuUpdate() = std::move(update);
}

// Gives nullptr for a name that is not in the map. The items of the new-object submenu and the
// fragmentation submenu's own action are not kept there.
QAction* TfrmObject::ObjectAction(const QString& name) const
{
    return m_objectActions.value(name);
}

// Returns the action called name, creating it from kListActions when the window has no direct
// child of that name. An existing action is returned untouched: it gets no trigger connection,
// picture or shortcut context here, so whoever made it must have wired it.
QAction* TfrmObject::createListAction(const QString& name)
{
    // Some are there already: the print command, and the tree popup's "actNew" that the
    // menu shares.
    if (QAction* existing = findChild<QAction*>(name, Qt::FindDirectChildrenOnly))
        return existing;
    const auto def = std::ranges::find_if(kListActions, [&name](const ListActionDef& d) {
        return QString::fromUtf16(d.name) == name;
    });
    // A name that neither exists nor has a row is a programming error; def is dereferenced right
    // after this.
    Q_ASSERT(def != std::end(kListActions));
    auto* action = new QAction(QString::fromUtf16(def->caption), this);
    action->setObjectName(name);
    if (def->image >= 0)
        action->setIcon(m_main.imgButton().icon(def->image));
    if (def->hint) {
        const QString hint = QString::fromUtf16(def->hint);
        action->setToolTip(ShortHint(hint));
        action->setStatusTip(LongHint(hint));
    }
    // The list answers the keys itself (connectListKeys): the program's own editing commands
    // hold the same keys.
    action->setShortcutContext(Qt::WidgetShortcut);
    connect(action, &QAction::triggered, this, [this, name] { runObjectCommand(name); });
    return action;
}

// Runs once the list, the find box, the grep button and the report and command menus exist, since
// it uses them directly. The loop must finish before connectListKeys, which looks up actCopy and
// actPaste in m_objectActions, and the closing mnuObjectClick gives the actions their first state.
void TfrmObject::createObjectMenu()
{
    m_mnuObject = new QMenu(u"オブジェクトリスト(&O)"_s, this);
    m_mnuObject->setObjectName(u"mnuObject"_s);
    m_mnuCommand->setTitle(u"ユーザー定義コマンド(&U)"_s);
    m_mnuCommand->setObjectName(u"mnuCommand"_s);
    m_mnuReport->setTitle(u"レポート出力(&X)"_s);
    m_mnuReport->setObjectName(u"mnuReport"_s);
    for (const char16_t* entry : kMenuLayout) {
        if (!entry) {
            m_mnuObject->addSeparator();
            continue;
        }
        const QString name = QString::fromUtf16(entry);
        if (name == u"mnuNew1"_s) {
            m_mnuNew1 = m_mnuObject->addMenu(u"新規作成(&N)"_s);
            m_mnuNew1->setObjectName(name);
            for (const NewItem& item : kNewItems) {
                QAction* action =
                    m_mnuNew1->addAction(m_main.imgMain().icon(item.objectType), QString::fromUtf16(item.caption));
                action->setObjectName(QString::fromUtf16(item.name));
                action->setData(item.objectType);
                connect(action, &QAction::triggered, this, [this, action] { actNewExecute(action); });
            }
            // Availability is worked out each time the submenu opens, because it depends on the
            // registered openers and the connected server.
            connect(m_mnuNew1, &QMenu::aboutToShow, this, &TfrmObject::mnuNew1Click);
        } else if (name == u"mnuIndexFragment"_s) {
            m_mnuIndexFragment = m_mnuObject->addMenu(u"インデックスの断片化解消"_s);
            m_mnuIndexFragment->setObjectName(name);
            // The menu and its action carry different names: mnuObjectClick asks for the state
            // under "actIndexFragment", not "mnuIndexFragment".
            m_mnuIndexFragment->menuAction()->setObjectName(u"actIndexFragment"_s);
            // These three also go into m_objectActions, so mnuObjectClick sets their state and the
            // key filter considers their shortcuts just as for top-level commands.
            for (const QString& item : {u"actIndexReorganize"_s, u"actIndexRebuild"_s, u"actIndexThreshold"_s}) {
                QAction* action = createListAction(item);
                m_objectActions.insert(item, action);
                m_mnuIndexFragment->addAction(action);
            }
        } else if (name == u"mnuReport"_s) {
            m_mnuObject->addMenu(m_mnuReport);
        } else if (name == u"mnuCommand"_s) {
            m_mnuObject->addMenu(m_mnuCommand);
        } else if (name == u"mnuField"_s) {
            // This action belongs to the main window and stays out of m_objectActions, so
            // mnuObjectClick leaves its state alone. Without it the menu simply has no such item.
            if (QAction* field = m_main.Action(u"actViewField"_s))
                m_mnuObject->addAction(field);
        } else if (name == u"mnuExport"_s) {
            // Never shown: it only gives the backup command a place in the list's menu.
            QAction* exportItem = m_mnuObject->addAction(QString());
            exportItem->setObjectName(name);
            exportItem->setVisible(false);
        } else {
            QAction* action = createListAction(name);
            // Being in this map is what subjects an action to mnuObjectClick, to the key filter
            // and to SetShortCut.
            m_objectActions.insert(name, action);
            m_mnuObject->addAction(action);
        }
    }
    // The list's double click and Enter: not an item of the menu.
    m_objectActions.insert(u"actOpen"_s, createListAction(u"actOpen"_s));
    connect(m_mnuObject, &QMenu::aboutToShow, this, &TfrmObject::mnuObjectClick);
    connect(m_btnGrep, &QToolButton::clicked, this, [this] { runObjectCommand(u"actGrep"_s); });

    m_lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstObject, &QWidget::customContextMenuRequested, this, [this] {
        mnuObjectClick();
        m_mnuObject->popup(QCursor::pos());
    });
    // A click can change the selection, so the actions are brought up to date even when no menu
    // opens.
    connect(m_lstObject, &QAbstractItemView::clicked, this, &TfrmObject::mnuObjectClick);
    connectListKeys();
    m_lstObject->setDragData([this](const QList<int>& rows) { return dragData(rows); });
    mnuObjectClick();
}

// Needs actCopy and actPaste in m_objectActions, since both are dereferenced below without a test.
void TfrmObject::connectListKeys()
{
    new ListKeys(m_lstObject, [this](QKeyEvent* key, bool press) {
        // While a name is edited in place, keys such as Delete and Ctrl+C must reach the editor.
        if (m_lstObject->isEditing())
            return false;
        QAction* action = nullptr;
        // Delete works without a shortcut on the action. With a modifier, such as Shift+Delete, it
        // goes through the shortcut comparison instead.
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            action = m_objectActions.value(u"actDelete"_s);
        } else {
            const QKeySequence pressed(key->keyCombination());
            for (QAction* candidate : std::as_const(m_objectActions)) {
                // The whole sequence must be equal, so a shortcut made of two successive key
                // strokes never matches the single stroke held in pressed.
                if (!candidate->shortcut().isEmpty() && candidate->shortcut() == pressed) {
                    action = candidate;
                    break;
                }
            }
        }
        if (!action)
            return false;
        // The selection may have moved by keyboard since the last click, so the state is
        // recomputed before isEnabled is trusted.
        mnuObjectClick();
        // Without its command the list's copy keeps copying the captions.
        if (!action->isEnabled())
            return action == m_objectActions.value(u"actCopy"_s) ? false : press;
        // The override pass only claims the key by returning true; triggering there as well would
        // run the command twice.
        if (press)
            action->trigger();
        return true;
    });

    // Copy and paste keys belong to the find box while the user types in it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        // Qt reports no widget when the application loses focus; the shortcuts then stay as they
        // were.
        if (!now)
            return;
        QAction* copy = m_objectActions.value(u"actCopy"_s);
        QAction* paste = m_objectActions.value(u"actPaste"_s);
        // In an editable combo box the focus usually sits on the inner line edit, hence the
        // ancestor test.
        if (now == m_cmbFind || m_cmbFind->isAncestorOf(now)) {
            copy->setShortcut(QKeySequence());
            paste->setShortcut(QKeySequence());
        } else if (now == m_lstObject && copy->shortcut().isEmpty() && paste->shortcut().isEmpty()) {
            // Reached only when both shortcuts are empty, as the branch above leaves them, so keys
            // assigned elsewhere are not overwritten on every focus change. The values come from
            // the main window's edit commands rather than from the fixed Ctrl+C and Ctrl+V set
            // below.
            if (QAction* edit = m_main.Action(u"actEditCopy"_s))
                copy->setShortcut(edit->shortcut());
            if (QAction* edit = m_main.Action(u"actEditPaste"_s))
                paste->setShortcut(edit->shortcut());
        }
    });
    m_objectActions.value(u"actCopy"_s)->setShortcut(QKeySequence(u"Ctrl+C"_s));
    m_objectActions.value(u"actPaste"_s)->setShortcut(QKeySequence(u"Ctrl+V"_s));
}

// Tells whether something exists to carry out the command, regardless of the selection;
// mnuObjectClick combines it with the menu state. The built-in names must agree with the branches
// of runObjectCommand: one missing here would stay greyed unless registered in the command table.
bool TfrmObject::commandAvailable(const QString& name) const
{
    if (openModeOf(name) || name == u"actOpenDataTop"_s || name == u"actCross"_s || name == u"actNew"_s)
        return true;
    if (name == u"actLoad"_s)
        return HasBulkLoadOpener();
    if (name == u"actExec"_s)
        return HasExecProcOpener();
    // 60 is the synonym type, the same number actNewSynonym carries in kNewItems.
    if (name == u"actSynonym"_s)
        return ObjectOpenerFor(60) != nullptr;
    return objectCommands().contains(name);
}

// Tries the opening modes first, then the built-in commands, and last the registered table. A
// built-in name therefore wins over a registration under the same name, and an unknown name does
// nothing.
void TfrmObject::runObjectCommand(const QString& name)
{
    if (const std::optional<TOpenMode> mode = openModeOf(name)) {
        // Each window that does not open tells it, naming its object.
        OpenSelectedObjects(*mode);
        return;
    }
    if (name == u"actOpenDataTop"_s)
        return actOpenDataTopExecute();
    if (name == u"actCross"_s)
        return actCrossExecute();
    if (name == u"actLoad"_s)
        return actLoadExecute();
    if (name == u"actExec"_s)
        return actExecExecute();
    if (name == u"actSynonym"_s)
        return actSynonymExecute();
    // Selected() is negative when no row is selected. Other registered commands are called even
    // then and have to cope with an empty selection themselves.
    if (runsOnlyWithSelection(name) && m_lstObject->Selected() < 0)
        return;
    const auto it = objectCommands().constFind(name);
    if (it == objectCommands().constEnd())
        return;
    // Copied: the command may register another while it runs.
    const ObjectCommand command = it.value();
    // The failure text uses the caption the user sees and falls back to the internal name if the
    // action is not in the map.
    const QAction* action = m_objectActions.value(name);
    RunUserAction([&] { command(*this); }, CommandFailureText(action ? action->text() : name));
}

// Copies what the menu depends on out of the widgets and members into plain values, so
// computeObjectMenuState can decide without touching the window.
ObjectMenuInputs TfrmObject::objectMenuInputs() const
{
    ObjectMenuInputs in;
    const int first = m_lstObject->Selected();
    in.hasSel = first >= 0;
    // With several rows selected, only the row Selected() returns supplies the type; -1 stands for
    // no selection.
    in.firstType = in.hasSel ? m_lstObject->item(first).imageIndex : -1;
    in.kindList = IsKindList(listTreeLevel(), Option.TreeSort);
    in.version = m_dbVer;
    in.azure = m_isAzure;
    in.fragmentList = Fragment_flg;
    in.fragmentAllowed = Fragment_Gflg;
    in.fragmentShown = m_btnShowFragment->isChecked();
    in.clipboardCount = int(CopyObjects.size());
    in.reportItems = int(m_mnuReport->actions().size());
    in.commandItems = int(m_mnuCommand->actions().size());
    // Without a selected node both image fields keep the defaults of ObjectMenuInputs. For a
    // top-level node only the parent's image does.
    if (const TqvTreeNode* node = m_lstTree->selectedNode()) {
        in.nodeImage = node->imageIndex();
        if (const auto* parent = dynamic_cast<const TqvTreeNode*>(node->parent()))
            in.nodeParentImage = parent->imageIndex();
    }
    return in;
}

// Recomputes the visibility and enabled state of the list's commands. It runs when the menu opens,
// on a click in the list, before a key is acted on and once at creation, so it must stay cheap and
// free of side effects on the selection.
void TfrmObject::mnuObjectClick()
{
    const ObjectMenuState state = computeObjectMenuState(objectMenuInputs());
    for (auto it = m_objectActions.cbegin(); it != m_objectActions.cend(); ++it) {
        const QString& name = it.key();
        QAction* action = it.value();
        const MenuEntryState entry = state.entry(name);
        action->setVisible(entry.visible);
        if (name == u"actPrint"_s)
            continue;    // also needs the script source: decides for itself
        // Both conditions must hold: the state may allow actLoad for the selected row, yet it
        // stays greyed while HasBulkLoadOpener() is false.
        bool enabled = entry.enabled && commandAvailable(name);
        // Permissions depend on two entries: if actGrant is enabled but mnuGrant is not, the
        // command is greyed.
        if (name == u"actGrant"_s)
            enabled = enabled && state.entry(u"mnuGrant"_s).enabled;
        action->setEnabled(enabled);
        if (name == u"actNew"_s) {
            // actNew follows the listing: a newType of 47 gives it the data and picture that
            // actNewView has in the submenu.
            action->setData(state.newType);
            action->setIcon(m_main.imgMain().icon(state.newType));
        }
    }
    // Submenu actions are not in m_objectActions, so the loop above does not reach them. The
    // report and command menus change only their enabled state and are not hidden here.
    m_mnuNew1->menuAction()->setVisible(state.entry(u"mnuNew1"_s).visible);
    const MenuEntryState fragment = state.entry(u"actIndexFragment"_s);
    m_mnuIndexFragment->menuAction()->setVisible(fragment.visible);
    m_mnuIndexFragment->menuAction()->setEnabled(fragment.enabled);
    m_mnuReport->menuAction()->setEnabled(state.entry(u"mnuReport"_s).enabled);
    m_mnuCommand->menuAction()->setEnabled(state.entry(u"mnuCommand"_s).enabled);
    // Called last, so the registered callback sees the finished state and can override it.
    if (const ObjectMenuUpdate& update = objectMenuUpdate())
        update(*this);
}

// An item needs an opener for its type, and two types also need a server version. On version 10
// the synonym (60) passes, as 10 >= 9, while the sequence (58) is greyed because it needs 11; on
// Azure the sequence is greyed at any version.
void TfrmObject::mnuNew1Click()
{
    for (QAction* action : m_mnuNew1->actions()) {
        const int type = action->data().toInt();
        bool enabled = ObjectOpenerFor(type) != nullptr;
        if (type == 60)
            enabled = enabled && m_dbVer >= 9;
        else if (type == 58)
            enabled = enabled && m_dbVer >= 11 && !m_isAzure;
        action->setEnabled(enabled);
    }
}

// Copies shortcuts from the main window's actions to the list's or, if the list has no such
// action, the tree's. These are copies, not links, so it must run again after a holder's shortcut
// changes. A pair with either side missing is skipped.
void TfrmObject::SetShortCut()
{
    for (const ShortcutCopy& copy : ObjectListShortcutCopies()) {
        QAction* holder = m_main.Action(copy.holder);
        QAction* own = m_objectActions.value(copy.listAction);
        if (!own)
            own = TreeAction(copy.listAction);
        if (holder && own)
            own->setShortcut(holder->shortcut());
    }
}

// Packs the given rows under the list's own MIME type. The result has no parent, so the caller
// takes ownership.
QMimeData* TfrmObject::dragData(const QList<int>& rows) const
{
    QList<DraggedObject> objects;
    for (const int row : rows) {
        const TqvListItem& item = m_lstObject->item(row);
        // value() yields an empty string for a column the row does not have, so short rows are
        // accepted.
        DraggedObject o{item.imageIndex, item.subItems.value(0), item.subItems.value(1), item.caption, {}};
        // An index (46) or constraint (66) also carries its parent. For an index it is derived
        // from the columns and the tree's level and sort order; for a constraint it is the fifth
        // sub-item. For other types the parent stays empty.
        if (item.imageIndex == 46)
            o.parent = IndexTableName(QString(), true, item.subItems, listTreeLevel(), Option.TreeSort);
        else if (item.imageIndex == 66)
            o.parent = item.subItems.value(4);
        objects.append(o);
    }
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kObjectListMimeType), EncodeDraggedObjects(objects));
    return data;
}
