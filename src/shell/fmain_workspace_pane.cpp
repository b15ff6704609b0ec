/*
 * Shows one list of workspace entries through two views, an icon view and a report tree, stacked
 * so that one is visible at a time. Both views read the same item model and share one selection
 * model, so switching the style changes only the presentation. SetEntries rebuilds the rows, and
 * entry turns a row back into a record. User actions leave as signals: the views' events pass
 * through eventFilter, and caption edits pass through the model's change signal into itemChanged.
 * The m_filling flag separates changes made by the pane's own code from edits by the user.
 */
#include "shell/fmain_workspace_pane.h"

#include "shell/fobject_drag.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace {

enum Column { colTitle, colObjectName, colDataBase, colSchema, colParentObject, colConnect, colCount };
// The caption the item had before the user edited it, so an edit to the same text is no change.
constexpr int kTitleRole = Qt::UserRole + 1;
// The object type has no column of its own; it is kept on the title item, where mimeData and entry
// read it back.
constexpr int kTypeRole = Qt::UserRole + 2;

// Items dragged out of the pane carry what object list rows carry, so the windows that take
// objects from a list take them from here too.
class WorkSpaceModel final : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;
    QStringList mimeTypes() const override { return {QString::fromLatin1(kObjectListMimeType)}; }
    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        QList<DraggedObject> objects;
        QList<int> rows;
        // The indexes name cells, so a row can occur several times. Cells of rows 4, 4, 1 and 1
        // become rows 1 and 4, giving one dragged object per row in list order.
        for (const QModelIndex& ix : indexes) {
            if (!rows.contains(ix.row()))
                rows.append(ix.row());
        }
        std::sort(rows.begin(), rows.end());
        for (const int row : rows) {
            objects.append({item(row, colTitle)->data(kTypeRole).toInt(), item(row, colDataBase)->text(),
                            item(row, colSchema)->text(), item(row, colObjectName)->text(),
                            item(row, colParentObject)->text()});
        }
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kObjectListMimeType), EncodeDraggedObjects(objects));
        return data;
    }
};

// The views' editing state is protected; the pane must know it to leave keys to the editor.
class IconView final : public QListView {
public:
    using QListView::QListView;
    [[nodiscard]] bool editing() const { return state() == EditingState; }
};
class ReportView final : public QTreeView {
public:
    using QTreeView::QTreeView;
    [[nodiscard]] bool editing() const { return state() == EditingState; }
};

} // namespace

TWorkSpaceList::TWorkSpaceList(const TqvImageList& images, QWidget* parent)
    : QStackedWidget(parent)
    , m_images(images)
{
    // The model starts with no rows but all its columns, so the header sections that are hidden
    // and sized below already exist.
    m_model = new WorkSpaceModel(0, colCount, this);
    m_model->setHorizontalHeaderLabels({u"タイトル"_s, u"オブジェクト名"_s, u"データベース名"_s, u"所有者"_s,
                                        QString(), QString()});
    m_icons = new IconView;
    m_icons->setObjectName(u"lstWorkSpaceIcons"_s);
    m_icons->setModel(m_model);
    m_icons->setModelColumn(colTitle);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setWordWrap(true);
    m_report = new ReportView;
    m_report->setObjectName(u"lstWorkSpaceReport"_s);
    m_report->setModel(m_model);
    // This has to follow both setModel calls: setModel gives a view a selection model of its own,
    // and a view refuses a selection model that belongs to a different model.
    m_report->setSelectionModel(m_icons->selectionModel());
    m_report->setRootIsDecorated(false);
    m_report->setUniformRowHeights(true);
    m_report->setAllColumnsShowFocus(true);
    m_report->header()->setStretchLastSection(false);
    m_report->setColumnHidden(colParentObject, true);
    m_report->setColumnHidden(colConnect, true);
    const int widths[] = {200, 160, 160, 160};
    for (int c = 0; c < 4; ++c)
        m_report->setColumnWidth(c, widths[c]);
    setUpView(m_icons);
    setUpView(m_report);
    addWidget(m_icons);
    addWidget(m_report);
    // The signal comes for a change to any item or role, so other columns are dropped here and
    // itemChanged sorts out what changed in the title.
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (item->column() == colTitle)
            itemChanged(item->row());
    });
    SetViewStyle(1);
}

void TWorkSpaceList::setUpView(QAbstractItemView* view)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Only the edit key starts an editor from the user's side, which leaves the double click free
    // to mean open.
    view->setEditTriggers(QAbstractItemView::EditKeyPressed);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::CopyAction);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->installEventFilter(this);
    // The filter sits on both objects because key presses arrive at the view, while drag and drop
    // events arrive at its viewport.
    view->viewport()->installEventFilter(this);
    connect(view, &QAbstractItemView::doubleClicked, this, [this] { Q_EMIT openRequested(); });
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& pos) {
        // For a scroll area the requested position is in viewport coordinates, so the viewport and
        // not the view must map it.
        Q_EMIT popupRequested(view->viewport()->mapToGlobal(pos));
    });
}

const TqvImageList& TWorkSpaceList::largeImages() const
{
    // Filled on first use and then kept; the count of 0 marks it as not yet built. The member is
    // mutable so that this const method can do it.
    if (m_large.count() == 0)
        m_large.addImages(m_images);
    return m_large;
}

void TWorkSpaceList::SetViewStyle(int style)
{
    // A stored style outside 0 to 3, such as -1 or 7, falls back to large icons.
    if (style < 0 || style > 3)
        style = 0;
    m_style = style;
    if (style == 3) {
        setCurrentWidget(m_report);
        return;
    }
    if (style == 0)
        (void)largeImages();
    m_icons->setViewMode(style == 2 ? QListView::ListMode : QListView::IconMode);
    m_icons->setFlow(style == 2 ? QListView::TopToBottom : QListView::LeftToRight);
    m_icons->setWrapping(true);
    m_icons->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
    m_icons->setGridSize(style == 0 ? QSize(96, 64) : QSize());
    // Icon mode switches to moving items; the pane's order is always the sorted one.
    m_icons->setMovement(QListView::Static);
    // A static movement switches dragging and dropping off in a QListView, so this must come after
    // setMovement to switch them on again.
    m_icons->setDragDropMode(QAbstractItemView::DragDrop);
    setCurrentWidget(m_icons);
}

QAbstractItemView* TWorkSpaceList::view() const
{
    return m_style == 3 ? static_cast<QAbstractItemView*>(m_report) : m_icons;
}

void TWorkSpaceList::SetEntries(const QList<TqvWorkSpace>& entries)
{
    // From here until the flag is cleared, itemChanged ignores whatever the model reports, so
    // filling the list is never taken for a user's edit.
    m_filling = true;
    m_model->removeRows(0, m_model->rowCount());
    const TqvImageList& large = largeImages();
    for (const TqvWorkSpace& e : entries) {
        auto* title = new QStandardItem(e.Title);
        QIcon icon;
        // One icon carries both sizes and the view picks the one that suits its icon size, so a
        // change of style needs no refill.
        icon.addPixmap(m_images.pixmap(e.ObjectType));
        icon.addPixmap(large.pixmap(e.ObjectType));
        title->setIcon(icon);
        title->setData(e.Title, kTitleRole);
        title->setData(e.ObjectType, kTypeRole);
        title->setEditable(true);
        QList<QStandardItem*> row{title};
        // The order of these texts must match the Column values from colObjectName on, because
        // every reader finds a cell by its column number.
        for (const QString& text : {e.ObjectName, e.DataBase, e.Schema, e.ParentObject, e.Connect}) {
            auto* cell = new QStandardItem(text);
            cell->setEditable(false);
            row.append(cell);
        }
        m_model->appendRow(row);
    }
    m_filling = false;
}

int TWorkSpaceList::count() const
{
    return m_model->rowCount();
}

TqvWorkSpace TWorkSpaceList::entry(int row) const
{
    TqvWorkSpace e;
    // A row outside the list yields a default-constructed entry instead of a null item being read.
    if (row < 0 || row >= count())
        return e;
    const QStandardItem* title = m_model->item(row, colTitle);
    e.ObjectType = title->data(kTypeRole).toInt();
    e.Title = title->text();
    e.ObjectName = m_model->item(row, colObjectName)->text();
    e.DataBase = m_model->item(row, colDataBase)->text();
    e.Schema = m_model->item(row, colSchema)->text();
    e.ParentObject = m_model->item(row, colParentObject)->text();
    e.Connect = m_model->item(row, colConnect)->text();
    return e;
}

QList<int> TWorkSpaceList::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& ix : m_icons->selectionModel()->selectedRows(colTitle))
        rows.append(ix.row());
    // The selection model makes no promise about order: rows 5 and 2 may come in that order and
    // are returned as 2 and 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TWorkSpaceList::setSelected(int row, bool selected)
{
    const QModelIndex ix = m_model->index(row, colTitle);
    // The Rows flag extends the change to every column, since Qt's selectedRows reports a row only
    // when all of its columns are selected.
    m_icons->selectionModel()->select(ix, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                              | QItemSelectionModel::Rows);
    // NoUpdate moves the current item without touching the selection, so several rows can be
    // selected by repeated calls. Deselecting leaves the current item where it is.
    if (selected)
        m_icons->selectionModel()->setCurrentIndex(ix, QItemSelectionModel::NoUpdate);
}

void TWorkSpaceList::EditCaption(int row)
{
    const QModelIndex ix = m_model->index(row, colTitle);
    if (!ix.isValid())
        return;
    view()->setCurrentIndex(ix);
    view()->edit(ix);
}

bool TWorkSpaceList::isEditing() const
{
    // The casts hold because the constructor creates exactly these classes. Only the shown view is
    // asked.
    if (m_style == 3)
        return static_cast<const ReportView*>(m_report)->editing();
    return static_cast<const IconView*>(m_icons)->editing();
}

void TWorkSpaceList::itemChanged(int row)
{
    if (m_filling)
        return;
    QStandardItem* title = m_model->item(row, colTitle);
    const QString before = title->data(kTitleRole).toString();
    const QString now = title->text();
    // A change of another role, or an edit that ends in the same text, stops here. With "A" stored
    // and "B" typed, the code goes on, stores "B" and emits one signal.
    if (now == before)
        return;
    // Storing the role makes the model report a change again; the flag ends that nested call at
    // once.
    m_filling = true;
    title->setData(now, kTitleRole);
    m_filling = false;
    // Emitted last, with the stored caption updated and the flag cleared, so a slot may call
    // SetEntries: the title item is not touched afterwards.
    Q_EMIT captionEdited(row, now);
}

bool TWorkSpaceList::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The cast serves both cases because QDragEnterEvent derives from QDragMoveEvent.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (m_dropCheck && m_dropCheck(drag->source(), drag->mimeData())) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // Returning true even for a refusal keeps the event from the view, whose own handling
        // would decide by the model's MIME types instead of m_dropCheck.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (m_dropCheck && m_dropCheck(drop->source(), drop->mimeData())) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            // The pane inserts nothing itself; whoever receives the signal acts on the data. The
            // check is asked again just above, so the drop does not rely on the answer given while
            // moving.
            Q_EMIT dropped(drop->source(), drop->mimeData());
        } else {
            drop->ignore();
        }
        return true;
    }
    case QEvent::KeyPress: {
        if (watched != m_icons && watched != m_report)
            break;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys belong to the caption editor while one is open. The Enter key of the number pad
        // carries KeypadModifier and still counts as plain, whereas Ctrl+Enter or Shift+Delete
        // goes on to the view.
        if (isEditing() || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            break;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Q_EMIT openRequested();
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            Q_EMIT deleteRequested();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QStackedWidget::eventFilter(watched, event);
}
