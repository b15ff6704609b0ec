// The object list: refilling it from the catalog for the node selected in the tree.
#include "shell/fobject.h"

#include "controls/qvcomctrls.h"
#include "controls/qvstatusline.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/qvsub.h"
#include "core/qvsub_sessiondb.h"
#include "core/qvsub_where.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbquery.h"
#include "platform/db/dbunit.h"
#include "shell/dsqlserver.h"
#include "shell/fobject_draw.h"
#include "shell/fobject_fill.h"
#include "shell/fobject_list_sql.h"
#include "shell/fobject_tree_model.h"
#include "shell/fproject_model.h"

#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QHeaderView>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Rows go to the list in blocks: one model insertion per block, not per row.
constexpr int kListBlock = 4096;

ServerKind serverOf(const TfrmObject& w)
{
    return ServerKind{w.DBVer(), w.IsAzure()};
}

std::optional<ObjectListNode> nodeOf(TqvTreeView* tree)
{
    QTreeWidgetItem* item = tree ? tree->currentItem() : nullptr;
    if (!item)
        return std::nullopt;
    ObjectListNode node;
    node.caption = item->text(0);
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++node.level;
    if (node.level == 2)
        node.parentCaption = item->parent()->text(0);
    return node;
}

// Hands the key presses of a widget to a handler first; true from it consumes the key.
class KeyHook final : public QObject {
public:
    KeyHook(QWidget* target, std::function<bool(QKeyEvent*)> handler)
        : QObject(target), m_handler(std::move(handler))
    {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_handler(static_cast<QKeyEvent*>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent*)> m_handler;
};

} // namespace

void TfrmObject::StoreListWidths()
{
    if (!Registry || m_listWidthValues.isEmpty())
        return;
    try {
        if (Registry->OpenKey(RegistryPath(u"GUI\\OBJECT"_s), true)) {
            for (int i = 0; i < m_listWidthValues.size() && i < m_lstObject->header()->count(); ++i)
                Registry->WriteInteger(m_listWidthValues[i], m_lstObject->columnWidth(i));
            Registry->CloseKey();
        }
    } catch (const SettingsError&) {
        // The widths stay in memory for the program's final save.
    }
}

void TfrmObject::BuildListLayout(const ObjectListLayout& layout)
{
    QList<TqvListColumn> columns;
    m_listWidthValues.clear();
    const bool open = Registry && Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\OBJECT"_s));
    for (const ObjectListColumn& c : layout.columns) {
        const int width = open ? Registry->GetInteger(c.widthValue, c.defaultWidth) : c.defaultWidth;
        columns << TqvListColumn{c.caption, width, Qt::AlignLeft};
        m_listWidthValues << c.widthValue;
    }
    if (open) {
        try {
            Registry->CloseKey();
        } catch (const SettingsError&) {
        }
    }
    m_lstObject->setColumns(columns);
    FViewType = layout.name;
    Fragment_flg = layout.indexes;
}

bool TfrmObject::CheckFragmentPermission(const QString& database)
{
    Fragment_Gflg = false;
    try {
        m_qryFragmentPerms->close();
        m_qryFragmentPerms->setParamCreation(false);
        m_qryFragmentPerms->setSQL(FragmentPermsSql(serverOf(*this), database));
        m_qryFragmentPerms->open();
        const auto closer = qScopeGuard([this] { m_qryFragmentPerms->close(); });
        if (m_qryFragmentPerms->eof())
            return false;
        const int columns = m_dbVer >= 9 ? 1 : std::min(3, m_qryFragmentPerms->fieldCount());
        for (int i = 0; i < columns; ++i) {
            if (m_qryFragmentPerms->field(i).asString().trimmed() == u"1"_s)
                Fragment_Gflg = true;
        }
    } catch (const DbError&) {
        // Without the check's answer the list shows "(権限がありません)".
    }
    return Fragment_Gflg;
}

void TfrmObject::CollectFragmentation(const QString& database)
{
    bool exists = false;
    try {
        m_qryIdxFragment->close();
        m_qryIdxFragment->setParamCreation(false);
        m_qryIdxFragment->setSQL(TempIdxExistsSql());
        m_qryIdxFragment->open();
        exists = !m_qryIdxFragment->eof();
    } catch (const DbError&) {
        // Counted as no table: it is created below.
    }
    m_qryIdxFragment->close();
    if (!exists) {
        ExecuteSQL(TempIdxCreateSql(database));
    } else {
        ExecuteSQL(TempIdxTruncateSql());
    }
    ExecuteSQL(TempIdxFillSql(database));
}

std::optional<QString> TfrmObject::RenameListItem(int row, const QString& newName)
{
    const TqvListItem& item = m_lstObject->item(row);
    const QString owner = item.subItems.value(1);
    try {
        QString sql;
        if (item.imageIndex == 46) {
            Query& count = OpenSQL(IndexIsObjectSql(item.subItems.value(0), item.caption));
            const bool isObject = !count.eof() && count.field(0).asString().toLongLong() != 0;
            count.close();
            sql = isObject ? RenameObjectSql(owner, item.caption, newName)
                           : RenameIndexSql(owner, item.subItems.value(3), item.caption, newName);
        } else {
            // In the row's own database: the list may show several, and the same name in the
            // session's database would be renamed instead.
            sql = Use(item.subItems.value(0)) + RenameObjectSql(owner, item.caption, newName);
        }
        ExecuteChange(sql);
        return std::nullopt;
    } catch (const DbError& e) {
        return SessionFailureText(m_dm->Connection(), e);
    }
}

void TfrmObject::InstallListDrawing()
{
    // Captions of tables, indexes, sequences, synonyms and constraints are renamed in place.
    m_lstObject->setReadOnly(false);
    connect(m_lstObject, &TqvListView::OnEditing, this, [this](int row, bool& allowEdit) {
        static const QList<int> renamable{45, 46, 58, 60, 66};
        allowEdit = renamable.contains(m_lstObject->item(row).imageIndex);
    });
    // Items leave the list by drag; nothing is dropped into it.
    m_lstObject->setDragDropMode(QAbstractItemView::DragOnly);
    m_lstObject->setAcceptDrops(false);
    connect(m_lstObject, &QAbstractItemView::doubleClicked, this, [this] { OpenSelectedObjects(); });
    new KeyHook(m_lstObject, [this](QKeyEvent* key) {
        if (m_lstObject->isEditing() || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        OpenSelectedObjects();
        return true;
    });
    connect(m_lstObject, &TqvListView::WalkEnded, this, [this] {
        // Queued: the loop's scope ends inside the click or key that started it.
        if (const std::optional<bool> grep = std::exchange(m_refillAfterWalk, std::nullopt))
            QTimer::singleShot(0, this, [this, isGrep = *grep] { refillTold(isGrep); });
    });
    connect(m_lstObject, &TqvListView::OnChange, this, [this] {
        if (m_listFilling)
            return;
        if (IStatusLine* status = StatusLine())
            status->SetDefMessage();
    });
    connect(m_lstObject, &TqvListView::OnEdited, this, [this](int row, QString& caption) {
        const QString old = m_lstObject->item(row).caption;
        if (caption == old)
            return;
        // A name of blanks only would reach the server and fail there, or worse.
        if (caption.trimmed().isEmpty()) {
            caption = old;
            return;
        }
        // A refused rename brings the old caption back and says why, once the edit has ended.
        if (const std::optional<QString> refused = RenameListItem(row, caption)) {
            const QString message = RenameFailureText(old, caption) + u'\n' + *refused;
            caption = old;
            QTimer::singleShot(0, this, [message] { MsgBox(message, MB_ICONERROR); });
        }
    });

    m_lstObject->setItemDelegate(new ObjectListDelegate(
        [this] {
            ObjectListDrawState s;
            s.ownDrawing = !m_isAzure && (m_listKind == u"INDEX"_s || !Option.TreeData);
            s.fragmentShown = Fragment_flg && Fragment_Gflg && m_btnShowFragment->isChecked();
            s.rowSelect = m_lstObject->selectionBehavior() == QAbstractItemView::SelectRows;
            s.reorganize = Option.IdxReorganize;
            s.rebuild = Option.IdxRebuild;
            return s;
        },
        m_lstObject));
}

void TfrmObject::ShowObject(bool IsGrep)
{
    // The fill lets timers run (Esc is polled): a refill the tree's timer asks for meanwhile
    // would empty the list under the running one, which already lists the current node.
    if (m_refilling)
        return;
    // A loop over the selected objects (open, script, delete) reads its items by row; its
    // boxes and Esc polls let the tree's timer run. The list keeps its rows until the loop
    // has ended, and the refill follows then.
    if (m_lstObject->walked()) {
        m_refillAfterWalk = m_refillAfterWalk.value_or(false) || IsGrep;
        return;
    }
    QList<ObjectListReadFailure> failures;
    bool allDatabases = false;
    {
        const QScopedValueRollback refilling(m_refilling, true);
        m_listReadFailed = false;
        FillList(IsGrep, failures, allDatabases);
    }
    // An empty list must not pass for an empty database: a failed read is told once per fill,
    // with the server's text for each database it came from.
    const QList<ObjectListReadFailure> told = ObjectListFailuresToTell(failures, allDatabases);
    if (told.isEmpty())
        return;
    m_listReadFailed = true;
    if (IStatusLine* status = StatusLine())
        status->SetDefMessage();
    MsgBox(ObjectListFailureMessage(told), MB_ICONERROR);
}

void TfrmObject::FillList(bool IsGrep, QList<ObjectListReadFailure>& failures, bool& allDatabases)
{
    Fragment_flg = false;
    Fragment_Gflg = false;
    const ServerKind server = serverOf(*this);
    for (const QString& sql : PlanModeOffSql(server)) {
        try {
            m_qryExec->close();
            m_qryExec->setSQL(sql);
            m_qryExec->execSQL();
        } catch (const DbError&) {
            // A session that never switched a plan mode on may refuse to switch it off.
        }
    }
    const WaitCursor wait;

    if (m_lstObject->header()->count() > 0)
        StoreListWidths();
    {
        m_listFilling = true;
        m_qryObject->close();
        m_qryObject->setSQL(QString());
        m_lstObject->clear();
        m_lstObject->setColumns({});
        m_listWidthValues.clear();
        m_listKind.clear();
        m_listFilling = false;
    }

    const std::optional<ObjectListTarget> target =
        ObjectListTargetFor(nodeOf(m_lstTree), treeOrder() == TreeOrder::KindsFirst, Disp, m_dm->DataBase(),
                            Option.ShowLevel0, Option.ShowLevel1);
    m_btnShowFragment->setEnabled(!m_isAzure && target && target->kind == u"INDEX"_s);
    if (!target)
        return;
    m_listKind = target->kind;
    allDatabases = target->database == u"%"_s;
    const QStringList configured = ReadChosenDatabases(m_dm->Server());

    const QString findText = m_cmbFind->currentText();
    const QString typed = findText.trimmed();
    QString filter = u"%"_s;
    if (Option.Find && !typed.isEmpty() && !IsGrep) {
        filter = ObjectListNamePattern(findText, Option.FindAuto);
        QStringList history;
        for (int i = 0; i < m_cmbFind->count(); ++i)
            history << m_cmbFind->itemText(i);
        history = ObjectListFindHistory(history, findText);
        {
            const QSignalBlocker quiet(m_cmbFind);
            m_cmbFind->clear();
            m_cmbFind->addItems(history);
            m_cmbFind->setCurrentIndex(0);
        }
        try {
            SaveWhereHistory(u"%"_s, u"%"_s, u"%"_s, u"%"_s, history.mid(0, kWhereHistoryMax));
        } catch (const std::exception&) {
            // A history that cannot be written only loses this entry for the next session.
        }
    }

    const bool toggleDown = m_btnShowFragment->isChecked() && !m_isAzure;
    const ObjectListLayout layout = ObjectListLayoutFor(target->kind, Option.TreeData, server, toggleDown);
    BuildListLayout(layout);
    const ObjectListBranch branch = ObjectListBranchFor(target->kind, Option.TreeData, server);

    IStatusLine* status = StatusLine();
    bool suspended = false;
    const auto restore = qScopeGuard([&] {
        m_qryObject->close();
        if (status)
            status->SetDefMessage();
        m_listFilling = false;
        if (suspended)
            m_lstObject->EndUpdate();
    });

    QStringList databases;
    try {
        Query& q = OpenSQL(DatabaseListSql(server));
        for (q.first(); !q.eof(); q.next())
            databases << q.field(0).asString();
        q.close();
    } catch (const DbError& e) {
        failures.append({QString(), e.native(), SessionFailureText(m_dm->Connection(), e)});
        return;
    }

    if (!Option.Progress) {
        m_lstObject->BeginUpdate();
        suspended = true;
    }
    const CancelScope cancel;
    bool stopped = false;
    // Each database's statement starts with its "use": the session goes back to the database
    // it was in, so that what the user runs next runs where the connection box says, not in
    // the database listed last.
    SessionDatabaseKeeper keeper(m_dm->Connection());
    bool moved = false;
    for (const QString& database : std::as_const(databases)) {
        if (!ObjectListTakesDatabase(database, target->database, Disp, configured))
            continue;
        moved = moved || database.compare(keeper.database(), Qt::CaseInsensitive) != 0;
        ObjectListRequest request;
        request.server = server;
        request.database = database;
        request.filter = filter;
        request.kind = target->kind;
        request.showSystem = Option.ShowSysObj;
        request.fragmentShown = toggleDown;
        try {
            if (layout.indexes) {
                CheckFragmentPermission(database);
                request.fragment = Fragment_Gflg && toggleDown;
                if (!m_isAzure && m_dbVer < 9 && toggleDown
                    && (branch == ObjectListBranch::PlainIndex || request.fragment))
                    CollectFragmentation(database);
                if (layout.name == u"INDEX2_"_s)
                    Fragment_Gflg = true;
            }
            FillFromStatement(ObjectListStatement(branch, request), layout, toggleDown, typed, stopped);
        } catch (const DbError& e) {
            // The rows read so far stay; the other databases are still listed.
            m_qryObject->close();
            failures.append({database, e.native(), SessionFailureText(m_dm->Connection(), e)});
        }
    }
    try {
        if (moved)
            keeper.restore();
        else
            keeper.dismiss();
    } catch (const DbError& e) {
        failures.append({keeper.database(), e.native(), SessionFailureText(m_dm->Connection(), e)});
    }
    m_lstObject->Sort();
}

void TfrmObject::FillFromStatement(const QString& sql, const ObjectListLayout& layout, bool toggleDown,
                                   const QString& typed, bool& stopped)
{
    m_listFilling = true;
    if (IStatusLine* status = StatusLine())
        status->SetLoopMessage(0, 0);
    Query& q = *m_qryObject;
    q.close();
    q.setParamCreation(false);
    q.setFetchMode(Query::FetchMode::RowByRow);
    q.setSQL(sql);
    q.open();
    ObjectListFill fill;
    fill.typed = typed;
    // The index layouts' fragmentation columns (7 and 8 counted from 1) go while the toggle is up.
    fill.dropFragment = layout.indexes && !m_isAzure && !toggleDown;
    fill.repaint = Option.Progress ? this : nullptr;
    FillObjectList(q, *m_lstObject, fill, stopped);
    q.close();
}

void FillObjectList(Query& q, TqvListView& list, const ObjectListFill& fill, bool& stopped)
{
    // Most rows repeat the row before in the type, database and owner columns: those are
    // compared where they are stored and become strings only when they change. Rows share
    // one copy of each database and owner text, and the type letters are looked up once per
    // kind.
    struct Kind {
        int image;
        QString name;
    };
    std::vector<std::pair<QString, Kind>> kinds;
    const auto kindOf = [&](QStringView letters) -> const Kind& {
        for (const auto& [known, kind] : kinds)
            if (known == letters)
                return kind;
        const QString text = letters.toString();
        return kinds.emplace_back(text, Kind{ObjectTypeOfXType(text), ObjectTypeNameOfXType(text)}).second;
    };
    QHash<QString, QString> shared;
    QString last[2];   // of columns 2 and 3
    const auto share = [&](int col, QStringView text) -> const QString& {
        QString& before = last[col - 2];
        if (before.isNull() || before != text) {
            const QString t = text.toString();
            auto it = shared.constFind(t);
            before = it != shared.constEnd() ? *it : *shared.insert(t, t);
        }
        return before;
    };
    // A column whose shown text is its stored text can be read in place; dates and floats
    // are formatted by the field.
    const int columns = q.fieldCount();
    std::vector<char> stored(size_t(std::max(columns, 0)));
    for (int i = 0; i < columns; ++i)
        stored[size_t(i)] = !showsDisplayText(q.field(i).dataType());
    const auto textOf = [&](int row, int col) -> QStringView {
        return q.cellIsNull(row, col) ? QStringView() : q.cellText(row, col);
    };
    QString scratch;
    std::vector<TqvListItem> block;
    const auto flush = [&] {
        if (!block.empty())
            list.addItems(std::exchange(block, {}));
    };
    try {
        for (; !q.eof() && !stopped; q.next()) {
            if (EscPressed()) {
                stopped = true;
                break;
            }
            const int row = q.currentRow();
            const auto view = [&](int col) -> QStringView {
                if (stored[size_t(col)])
                    return textOf(row, col);
                scratch = q.field(col).asString();
                return scratch;
            };
            if (!fill.typed.isEmpty() && !view(1).contains(fill.typed, Qt::CaseSensitive))
                continue;
            TqvListItem item;
            item.caption = q.field(1).asString();
            item.imageIndex = kindOf(view(0)).image;
            item.subItems.reserve(columns - 2);
            for (int i = 2; i < columns; ++i) {
                if (fill.dropFragment && (i == 6 || i == 7))
                    continue;
                if (i == 4)
                    item.subItems << kindOf(view(i)).name;
                else if (i < 4)
                    item.subItems << share(i, view(i));
                else
                    item.subItems << q.field(i).asString();
            }
            if (fill.repaint) {
                list.addItem(std::move(item));
                fill.repaint->repaint();
                continue;
            }
            if (block.empty())
                block.reserve(kListBlock);
            block.push_back(std::move(item));
            if (int(block.size()) >= kListBlock)
                flush();
        }
    } catch (const DbError&) {
        // The rows read so far stay listed; the caller tells the failure.
        flush();
        throw;
    }
    flush();
}
