// The object list's menu: the new-object submenu, the commands on the selected objects, the
// list's keys and context menu, and what a row carries when it is dragged out.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "core/widgets/qvsub_error.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/fobject_drag.h"
#include "shell/fobject_open_model.h"

#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

QHash<QString, TfrmObject::ObjectCommand>& objectCommands()
{
    static QHash<QString, TfrmObject::ObjectCommand> table;
    return table;
}

TfrmObject::ObjectMenuUpdate& objectMenuUpdate()
{
    static TfrmObject::ObjectMenuUpdate update;
    return update;
}

struct NewItem {
    const char16_t* caption;
    int objectType;
};
constexpr NewItem kNewItems[] = {
    {u"テーブル(&T)", 45},   {u"インデックス(&I)", 46}, {u"ビュー(&V)", 47},
    {u"プロシージャ(&P)", 51}, {u"ファンクション(&F)", 52}, {u"トリガー(&G)", 57},
    {u"シーケンス(&Q)", 58}, {u"シノニム(&S)", 60},     {u"制約(&N)", 66},
};

// The menu's commands in their order; nullptr separates groups. The captions, pictures and
// default keys are those of the main window's command holders of the same names.
constexpr const char16_t* kMenuActions[] = {
    u"actOpen",   u"actOpenDefine", u"actOpenSource", u"actOpenData",  u"actOpenDataTop", nullptr,
    u"actExec",   u"actCompile",    u"actScript",     u"actPrint",     nullptr,
    u"actSynonym", u"actCross",     u"actMatrix",     u"actGrant",     u"actAnalyze",     nullptr,
    u"actCopy",   u"actPaste",      u"actDelete",     nullptr,
    u"actGrep",   u"actExport",     u"actRestore",    u"actLoad",
};

// Commands that act on the selected rows: without a selection they are off.
bool needsSelection(const QString& name)
{
    return name != u"actPaste"_s && name != u"actGrep"_s && name != u"actRestore"_s && name != u"actLoad"_s;
}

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
    ListKeys(QWidget* target, std::function<bool(QKeyEvent*, bool press)> handler)
        : QObject(target), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const bool press = event->type() == QEvent::KeyPress;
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

QAction* TfrmObject::ObjectAction(const QString& name) const
{
    return m_objectActions.value(name);
}

void TfrmObject::createObjectMenu()
{
    m_mnuObject = new QMenu(u"オブジェクトリスト(&O)"_s, this);
    m_mnuObject->setObjectName(u"mnuObject"_s);
    m_mnuNew1 = m_mnuObject->addMenu(u"新規作成(&N)"_s);
    m_mnuNew1->setObjectName(u"mnuNew1"_s);
    for (const NewItem& item : kNewItems) {
        QAction* action = m_mnuNew1->addAction(m_main.imgMain().icon(item.objectType), QString::fromUtf16(item.caption));
        action->setData(item.objectType);
        const int type = item.objectType;
        connect(action, &QAction::triggered, this, [this, type] { NewObject(type); });
    }
    connect(m_mnuNew1, &QMenu::aboutToShow, this, &TfrmObject::mnuNew1Click);

    const auto makeAction = [this](const QString& name, const QString& caption, const QString& key, int image) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        if (image >= 0)
            action->setIcon(m_main.imgButton().icon(image));
        action->setShortcut(QKeySequence(key, QKeySequence::PortableText));
        // The list answers the keys itself (see below): the program's own editing commands
        // hold the same keys.
        action->setShortcutContext(Qt::WidgetShortcut);
        return action;
    };
    for (const char16_t* entry : kMenuActions) {
        if (!entry) {
            m_mnuObject->addSeparator();
            continue;
        }
        const QString name = QString::fromUtf16(entry);
        QAction* action = findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
        if (!action) {
            if (const MainActionDef* def = FindMainAction(name))
                action = makeAction(name, QString::fromUtf16(def->caption), QString::fromUtf16(def->shortcut), def->image);
            else if (name == u"actCopy"_s)
                action = makeAction(name, u"コピー(&C)"_s, u"Ctrl+C"_s, 21);
            else
                action = makeAction(name, u"貼り付け(&V)"_s, u"Ctrl+V"_s, 22);
            connect(action, &QAction::triggered, this, [this, name] { runObjectCommand(name); });
        }
        m_objectActions.insert(name, action);
        m_mnuObject->addAction(action);
    }
    connect(m_mnuObject, &QMenu::aboutToShow, this, &TfrmObject::mnuObjectClick);
    connect(m_btnGrep, &QToolButton::clicked, this, [this] { runObjectCommand(u"actGrep"_s); });

    m_lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstObject, &QWidget::customContextMenuRequested, this, [this] {
        mnuObjectClick();
        m_mnuObject->popup(QCursor::pos());
    });
    connect(m_lstObject, &QAbstractItemView::clicked, this, &TfrmObject::mnuObjectClick);
    new ListKeys(m_lstObject, [this](QKeyEvent* key, bool press) {
        if (m_lstObject->isEditing())
            return false;
        QAction* action = nullptr;
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            action = m_objectActions.value(u"actDelete"_s);
        } else {
            const QKeySequence pressed(key->keyCombination());
            for (QAction* candidate : std::as_const(m_objectActions)) {
                if (!candidate->shortcut().isEmpty() && candidate->shortcut() == pressed) {
                    action = candidate;
                    break;
                }
            }
        }
        if (!action)
            return false;
        mnuObjectClick();
        // Without its command the list's copy keeps copying the captions.
        if (!action->isEnabled())
            return action == m_objectActions.value(u"actCopy"_s) ? false : press;
        if (press)
            action->trigger();
        return true;
    });

    // Copy and paste keys belong to the find box while the user types in it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now)
            return;
        QAction* copy = m_objectActions.value(u"actCopy"_s);
        QAction* paste = m_objectActions.value(u"actPaste"_s);
        if (now == m_cmbFind || m_cmbFind->isAncestorOf(now)) {
            copy->setShortcut(QKeySequence());
            paste->setShortcut(QKeySequence());
        } else if (now == m_lstObject && copy->shortcut().isEmpty() && paste->shortcut().isEmpty()) {
            if (QAction* edit = m_main.Action(u"actEditCopy"_s))
                copy->setShortcut(edit->shortcut());
            if (QAction* edit = m_main.Action(u"actEditPaste"_s))
                paste->setShortcut(edit->shortcut());
        }
    });

    m_lstObject->setDragData([this](const QList<int>& rows) { return dragData(rows); });
    mnuObjectClick();
}

void TfrmObject::runObjectCommand(const QString& name)
{
    if (const std::optional<TOpenMode> mode = openModeOf(name)) {
        // Each window that does not open tells it, naming its object.
        OpenSelectedObjects(*mode);
        return;
    }
    const auto it = objectCommands().constFind(name);
    if (it == objectCommands().constEnd())
        return;
    // Copied: the command may register another while it runs.
    const ObjectCommand command = it.value();
    const QAction* action = m_objectActions.value(name);
    RunUserAction([&] { command(*this); }, CommandFailureText(action ? action->text() : name));
}

void TfrmObject::mnuObjectClick()
{
    const bool selected = !m_lstObject->selectedRows().isEmpty();
    for (auto it = m_objectActions.cbegin(); it != m_objectActions.cend(); ++it) {
        if (it.key() == u"actPrint"_s)
            continue;    // decides for itself
        const bool available = openModeOf(it.key()).has_value() || objectCommands().contains(it.key());
        it.value()->setEnabled(available && (selected || !needsSelection(it.key())));
    }
    if (const ObjectMenuUpdate& update = objectMenuUpdate())
        update(*this);
}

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

void TfrmObject::SetShortCut()
{
    for (auto it = m_objectActions.cbegin(); it != m_objectActions.cend(); ++it) {
        QAction* holder = m_main.Action(it.key());
        if (holder && holder->property("category").toString() == QString::fromUtf16(kObjectListCategory))
            it.value()->setShortcut(holder->shortcut());
    }
}

QMimeData* TfrmObject::dragData(const QList<int>& rows) const
{
    QList<DraggedObject> objects;
    for (const int row : rows) {
        const TqvListItem& item = m_lstObject->item(row);
        DraggedObject o{item.imageIndex, item.subItems.value(0), item.subItems.value(1), item.caption, {}};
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
