// The filegroup and file list's construction, connection, columns, list and drawing.
#include "admin/fstorage.h"

#include "admin/adminaction.h"
#include "admin/adminsession.h"
#include "admin/adminwidgets.h"
#include "admin/fstorage_build.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/qvstatusline.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dbquery.h"
#include "platform/settings/settingsstore.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Serves as the window title, as the start of the longer title Reload writes, and as the base of
// the key by which an open window is found.
const QString kStorageCaption = u"ファイルグループ情報"_s;
constexpr int kStorageHelpContext = 40500;
// Least time in milliseconds between two repaints of the list while rows are being added.
constexpr qint64 kStorageProgressPaintMs = 40;

// Draws every cell but the caption: the selection colours, the usage column as a bar, the
// other texts on one line with an ellipsis, 5 pixels in from the sides, aligned like their
// column.
class StorageCellDelegate final : public QStyledItemDelegate {
public:
    // The window is also the Qt parent, so the delegate is deleted with the window its reference
    // points to.
    explicit StorageCellDelegate(TfrmStorage& window) : QStyledItemDelegate(&window), m_window(window) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The first column keeps Qt's standard drawing.
        if (index.column() == 0) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        // Paired with the restore at the end: the pen and font set for this cell must not carry
        // over to the next one.
        painter->save();
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const QString text = index.data(Qt::DisplayRole).toString();
        // The view holds just the shown columns, so its column number is first turned into a tag,
        // the column's place in the page's full column list.
        const int tag = m_window.tagOf(index.column());
        if (tag == StorageUsageTag(m_window.page())) {
            // The usage text is not drawn but turned into two rectangles. The frame is painted in
            // full first and the fill on top, so swapping the two would hide the fill.
            const StorageUsageBar bar = StorageUsageBarOf(option.rect, text);
            painter->fillRect(bar.frame, QColor(Qt::magenta));
            if (!bar.fill.isEmpty())
                painter->fillRect(bar.fill, QColor(Qt::blue));
        } else {
            const QList<StorageColumn>& columns = m_window.columns(m_window.page());
            // value() gives a default column for a tag outside the list, where indexing would go
            // out of bounds.
            const Qt::Alignment align = columns.value(tag).Align;
            const QRect area = option.rect.adjusted(5, 0, -5, 0);
            painter->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
            painter->setFont(option.font);
            painter->drawText(area, int(align | Qt::AlignVCenter) | Qt::TextSingleLine,
                              option.fontMetrics.elidedText(text, Qt::ElideRight, area.width()));
        }
        painter->restore();
    }

private:
    TfrmStorage& m_window;
};

// Painting held while a list fills without progress.
class StoragePaintHold {
public:
    // The choice is kept in a member, so the destructor undoes exactly what was begun here, also
    // when an exception ends the filling or the option changes meanwhile.
    StoragePaintHold(TqvListView& list, bool hold) : m_list(list), m_hold(hold)
    {
        if (m_hold)
            m_list.BeginUpdate();
    }
    ~StoragePaintHold()
    {
        if (m_hold)
            m_list.EndUpdate();
    }
    // A copy would call EndUpdate a second time for one BeginUpdate.
    StoragePaintHold(const StoragePaintHold&) = delete;
    StoragePaintHold& operator=(const StoragePaintHold&) = delete;

private:
    TqvListView& m_list;
    bool m_hold;
};

} // namespace

// Builds the window, binds it to a connection and reads the list before it is shown. Ends in
// SilentAbort when a window of the key is already open or no usable connection is found. Any
// exception up to the end of the first read deletes the half-made window and goes on to the
// caller, so a window that is returned has its first read behind it.
TfrmStorage* TfrmStorage::Create(TfrmObject& AOwner, const QString& Database)
{
    const QString key = ServerWindowKey(kStorageCaption, AOwner);
    if (AOwner.mainForm().FindWindow<TfrmStorage>(key, true))
        throw SilentAbort();
    auto* window = new TfrmStorage(AOwner.mainForm());
    try {
        TfrmObject* owner = OpenServerWindow(*window, *window->m_connections, kStorageFileGroupImage, key, AOwner);
        if (!owner)
            throw SilentAbort();   // only an Azure connection is current: it has no files
        // Without a name the connection change does both steps, filling the box and reading. With
        // a name the box is filled first and the entry chosen before the single read.
        if (Database.trimmed().isEmpty()) {
            window->cmbConnectionChange();
        } else {
            window->fillDatabases(*owner);
            // A name the box does not hold gives -1, which clears the choice; Reload then asks for
            // a database and ends. Setting the index from code does not emit activated, so no
            // second read starts.
            window->cmbDatabase->setCurrentIndex(window->cmbDatabase->findText(Database.trimmed()));
            window->Reload(nullptr);
        }
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

// The order matters: the layout puts the actions on the tool bar, the connection helper needs the
// finished box, and the signals come after all of them, so that setting up the controls starts no
// read.
TfrmStorage::TfrmStorage(TfrmMain& main) : TqvForm(main)
{
    setObjectName(u"frmStorage"_s);
    setWindowTitle(kStorageCaption);
    resize(1155, 587);
    SetHelpContext(this, kStorageHelpContext);
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbConnection, NoAzure);
    connectSignals();
    FormCreate();
}

TfrmStorage::~TfrmStorage() = default;

void TfrmStorage::createActions()
{
    const auto make = [this](const QString& name, const QString& caption, int image) {
        return AdminAction(*this, name, caption, image, QString());
    };
    actNew = make(u"actNew"_s, u"新規(&N)"_s, -1);
    // Stands for the page in front; ChangePage sets it again on each switch.
    actNew->setIcon(mainForm().imgMain().icon(kStorageFileGroupImage));
    actOpen = make(u"actOpen"_s, u"開く(&O)"_s, 17);
    actScript = make(u"actScript"_s, u"スクリプト出力(&S)"_s, 18);
    actOnline = make(u"actOnline"_s, u"オンラインに構成変更"_s, -1);
    actOffline = make(u"actOffline"_s, u"オフラインに構成変更"_s, -1);
    actDefault = make(u"actDefault"_s, u"既定ファイルグループに設定"_s, -1);
    actReadOnly = make(u"actReadOnly"_s, StorageReadOnlyCaption(false), -1);
    actShrink = make(u"actShrink"_s, u"最適サイズに縮小"_s, -1);
    actDelete = make(u"actDelete"_s, u"削除(&D)"_s, 41);
    actRefresh = make(u"actRefresh"_s, u"最新(&R)"_s, 16);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42);
    mnuObject = new QMenu(u"ファイルグループ情報(&O)"_s, this);
    mnuObject->setObjectName(u"mnuObject"_s);
    // The tool bar and this menu share the action objects, so a state set on an action shows in
    // both.
    for (QAction* action :
         {actNew, actOpen, actScript, actOnline, actOffline, actDefault, actReadOnly, actShrink, actDelete})
        mnuObject->addAction(action);
    // The columns follow the stored settings only: the column submenu stays out of reach.
    QAction* separator = mnuObject->addSeparator();
    mnuColList = new QMenu(u"列表示"_s, mnuObject);
    mnuColList->setObjectName(u"mnuColList"_s);
    QAction* colList = mnuObject->addMenu(mnuColList);
    for (QAction* hidden : {separator, colList}) {
        hidden->setVisible(false);
        hidden->setEnabled(false);
    }
}

void TfrmStorage::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    for (QAction* action : {actNew, actOpen, actDelete, actRefresh, actExit})
        tolCmd->addAction(action);
    tolCmd->addSeparator();
    auto* panel = new QWidget(tolCmd);
    panel->setObjectName(u"pnlName"_s);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(4, 0, 4, 0);
    // Adds a label and its box side by side and names the label; the box must already exist.
    const auto label = [panel, row](const QString& name, const QString& text, QWidget* box) {
        auto* l = new QLabel(text, panel);
        l->setObjectName(name);
        row->addWidget(l);
        row->addWidget(box);
    };
    cmbSize = new TqvComboBox(panel);
    cmbSize->setObjectName(u"cmbSize"_s);
    cmbSize->setEditable(false);
    cmbSize->addItems({u"MB"_s, u"KB"_s, u"B"_s});
    // KB is the starting unit. The change handler is not connected yet, so this does not start a
    // read.
    cmbSize->setCurrentIndex(1);
    label(u"lblSize"_s, u"サイズ"_s, cmbSize);
    cmbConnection = new QComboBox(panel);
    cmbConnection->setObjectName(u"cmbConnection"_s);
    cmbConnection->setMinimumWidth(330);
    label(u"lblConnection"_s, u"接続"_s, cmbConnection);
    cmbDatabase = new QComboBox(panel);
    cmbDatabase->setObjectName(u"cmbDatabase"_s);
    cmbDatabase->setMinimumWidth(179);
    label(u"lblDatabase"_s, u"データベース"_s, cmbDatabase);
    tolCmd->addWidget(panel);
    root->addWidget(tolCmd);

    pagStorage = new TqvPageControl(this);
    pagStorage->setObjectName(u"pagStorage"_s);
    // Each tab needs a layout of its own, because ChangePage moves the list by adding it to the
    // layout of the current tab.
    const auto page = [this](const QString& name) {
        auto* tab = new QWidget(pagStorage);
        tab->setObjectName(name);
        auto* box = new QVBoxLayout(tab);
        box->setContentsMargins(0, 0, 0, 0);
        return tab;
    };
    tabTBS = page(u"tabTBS"_s);
    tabFile = page(u"tabFile"_s);
    const TqvImageList& images = mainForm().imgMain();
    pagStorage->addTab(tabTBS, images.icon(kStorageFileGroupImage), u"ファイルグループ"_s);
    pagStorage->addTab(tabFile, images.icon(kStorageFileImage), u"ファイル"_s);
    // One list serves both pages. It starts on the filegroup tab and is moved between the tabs, so
    // its columns and rows belong to the page last read.
    lstObject = new TqvListView(tabTBS);
    lstObject->setObjectName(u"lstObject"_s);
    lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObject->setReadOnly(true);
    QList<QIcon> icons;
    // Copied in order, so that the image number of a row means the same picture as in the shared
    // object images.
    for (int i = 0; i < ObjectImages().count(); ++i)
        icons.append(ObjectImages().icon(i));
    lstObject->setImageList(icons);
    lstObject->setItemDelegate(new StorageCellDelegate(*this));
    // Without this policy Qt would not emit the signal that opens the menu.
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    tabTBS->layout()->addWidget(lstObject);
    root->addWidget(pagStorage, 1);
}

// Ties the controls to their handlers. A handler may stop by throwing SilentAbort, so the reads
// and commands are started through RunWindowAction and not called straight from the slot.
void TfrmStorage::connectSignals()
{
    const auto bind = [this](QAction* action, void (TfrmStorage::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] { RunWindowAction([this, handler] { (this->*handler)(); }); });
    };
    bind(actNew, &TfrmStorage::actNewExecute);
    bind(actOpen, &TfrmStorage::actOpenExecute);
    bind(actScript, &TfrmStorage::actScriptExecute);
    bind(actOnline, &TfrmStorage::actOnlineExecute);
    bind(actOffline, &TfrmStorage::actOfflineExecute);
    bind(actDefault, &TfrmStorage::actDefaultExecute);
    bind(actReadOnly, &TfrmStorage::actReadOnlyExecute);
    bind(actShrink, &TfrmStorage::actShrinkExecute);
    bind(actDelete, &TfrmStorage::actDeleteExecute);
    connect(actRefresh, &QAction::triggered, this, [this] { RunWindowAction([this] { Reload(actRefresh); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseServerWindow(*this); });
    connect(m_connections, &ServerWindowConnections::connectionChosen, this,
            [this] { RunWindowAction([this] { cmbConnectionChange(); }); });
    // currentIndexChanged also fires for a change made from code, unlike activated used for the
    // database box below. That box is refilled and reset by the window itself, and those changes
    // must not start a read.
    connect(cmbSize, &QComboBox::currentIndexChanged, this, [this] { RunWindowAction([this] { Reload(cmbSize); }); });
    connect(cmbDatabase, &QComboBox::activated, this, [this] { RunWindowAction([this] { Reload(cmbDatabase); }); });
    // A switch can arrive as a request or as a change the tab control has already made. Both lead
    // to ChangePage, and m_pageSwitching keeps the change that ChangePage makes itself from coming
    // back here.
    pagStorage->setChangeRequest([this](int index) { ChangePage(index); });
    connect(pagStorage, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_pageSwitching)
            ChangePage(index);
    });
    connect(lstObject, &QAbstractItemView::doubleClicked, this, [this] { RunWindowAction([this] { actOpenExecute(); }); });
    connect(lstObject, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuObject->popup(lstObject->viewport()->mapToGlobal(at)); });
    // Return and the keypad's Enter are separate keys for Qt. The widget context limits them to
    // the list, so pressing them in one of the boxes opens nothing.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, lstObject, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { RunWindowAction([this] { actOpenExecute(); }); });
    }
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), lstObject, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] { RunWindowAction([this] { actDeleteExecute(); }); });
    // The actions are brought up to date four times a second while the event loop runs, so no
    // handler here has to refresh them after a change of selection.
    auto* idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TfrmStorage::UpdateActions);
    idle->start();
}

void TfrmStorage::FormActivate()
{
    TqvForm::FormActivate();
    mainForm().MergeChildMenu(subWindow());
}

StoragePage TfrmStorage::page() const
{
    // Everything but the file tab counts as the filegroup page.
    return pagStorage->currentWidget() == tabFile ? StoragePage::File : StoragePage::FileGroup;
}

const QList<StorageColumn>& TfrmStorage::columns(StoragePage p) const
{
    return p == StoragePage::FileGroup ? FTBSCol : FFILECol;
}

QList<StorageColumn>& TfrmStorage::activeColumns()
{
    return page() == StoragePage::FileGroup ? FTBSCol : FFILECol;
}

const StorageRow& TfrmStorage::rowOf(int listRow) const
{
    // The item carries the index of its row in m_rows, so the lookup does not depend on the item's
    // place in the list. m_rows must not be reordered or shortened while items are shown.
    return m_rows.at(size_t(lstObject->item(listRow).data.toInt()));
}

// ---- connection ---------------------------------------------------------------------------

void TfrmStorage::cmbConnectionChange()
{
    // Nothing selected leaves the database box and the list as they are.
    TfrmObject* owner = m_connections->Selected();
    if (!owner)
        return;
    fillDatabases(*owner);
    Reload(nullptr);
}

void TfrmStorage::fillDatabases(TfrmObject& owner)
{
    if (!FillDatabaseBox(cmbDatabase, owner)) {
        // The refusal was told with the server's text; the files would fail the same way,
        // and "データベースを指定してください。" would blame the user for it. No rows of the
        // connection left behind stay shown.
        lstObject->clear();
        // Emptied along with the list, since the items hold indexes into it.
        m_rows.clear();
        throw SilentAbort();
    }
}

void TfrmStorage::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The window closes itself when its connection went.
    (void)m_connections->DBChange();
}

// ---- list ----------------------------------------------------------------------------------

void TfrmStorage::storeShownWidths()
{
    // Copies the widths on screen back into the column settings. With m_tags {0, 2, 3} the width
    // of view column 1 goes to columns[2]; hidden columns keep the size they had.
    QList<StorageColumn>& columns = activeColumns();
    const QList<TqvListColumn>& shown = lstObject->columns();
    // Before the first read m_tags is empty, so nothing is stored then.
    for (int i = 0; i < shown.size() && i < m_tags.size(); ++i)
        if (m_tags[i] >= 0 && m_tags[i] < columns.size())
            columns[m_tags[i]].Size = lstObject->columnWidth(i);
}

void TfrmStorage::ChangePage(int index)
{
    storeShownWidths();
    {
        // While set, the currentChanged handler does nothing; otherwise setCurrentIndex would call
        // this method again from within itself. The flag falls back at the end of the block, also
        // after an exception.
        const QScopedValueRollback switching(m_pageSwitching, true);
        pagStorage->setCurrentIndex(index);
    }
    QWidget* current = pagStorage->currentWidget();
    // Adding the list to this layout makes the current tab its new parent and takes it off the
    // other one.
    current->layout()->addWidget(lstObject);
    actNew->setIcon(mainForm().imgMain().icon(StorageImage(page())));
    RunWindowAction([this] { Reload(pagStorage); });
}

// Reads the page in front anew: checks connection and database, empties the list, sets up the
// shown columns and then fills the rows. The checks come first, so a call that stops at them
// leaves the old rows on screen.
void TfrmStorage::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    const TdmSQLServer& dm = *owner->dmSQLServer();
    if (cmbDatabase->currentText().trimmed().isEmpty()) {
        MsgBox(u"データベースを指定してください。"_s, MB_ICONERROR);
        // The box goes back to the connection's own database with its signals blocked. The call
        // still ends here, so the user sees the changed choice before anything is read.
        const QSignalBlocker quiet(cmbDatabase);
        cmbDatabase->setCurrentIndex(cmbDatabase->findText(dm.DataBase().trimmed()));
        cmbDatabase->setFocus();
        throw SilentAbort();
    }
    // This and the keeper below are locals of the whole method, so they hold until fillRows has
    // returned or thrown.
    const WaitCursor wait;
    // The list is read in the chosen database; the session goes back where it was.
    const WindowDatabaseKeeper keep(owner);
    setWindowTitle(kStorageCaption + u" - "_s + owner->ConnectionCaption());
    SetTaskCaption(owner->GetConnectInfo(QString(), QString(), false));
    lstObject->clear();
    m_rows.clear();
    const QList<StorageColumn>& shown = activeColumns();
    // Sets the order for everything that follows: the heads here, the cells in fillRows, and later
    // the widths stored back all go by m_tags.
    m_tags = StorageShownTags(shown);
    QList<TqvListColumn> heads;
    for (const int tag : std::as_const(m_tags))
        heads << TqvListColumn{shown[tag].Name, shown[tag].Size, shown[tag].Align};
    lstObject->setColumns(heads);
    fillRows(SizeUnitOf(cmbSize->currentText()));
}

// Reads the rows of the current page into m_rows and the list side by side. Expects both to be
// empty and m_tags and the columns to be set, as Reload leaves them.
void TfrmStorage::fillRows(SizeUnit unit)
{
    const CancelScope busy;
    IStatusLine* status = StatusLine();
    // Puts the default message back on every way out: the normal end, a break by Esc, or an
    // exception from one of the queries.
    const auto reset = qScopeGuard([status] {
        if (status)
            status->SetDefMessage();
    });
    if (status)
        status->SetLoopMessage(0, 0);
    TfrmObject* owner = OwnerForm();
    Connection& connection = owner->dmSQLServer()->Connection();
    const QString database = cmbDatabase->currentText();
    const bool groups = page() == StoragePage::FileGroup;
    Query q(&connection);
    // The filegroup query takes no parameter. The file query takes the database name as one from
    // server version 9 on and none below that, so the text and the parameter list have to change
    // together.
    if (groups)
        OpenCatalogQuery(q, storageFileGroupQuery(), {}, database);
    else
        OpenCatalogQuery(q, storageFileQuery(owner->DBVer()), owner->DBVer() >= 9 ? QVariantList{database} : QVariantList{},
                         database);
    const StoragePaintHold hold(*lstObject, !Option.Progress);
    // Progress shows the rows as they come, at a pace the eye follows: a repaint per row
    // would cost more than the row's own read.
    QElapsedTimer sincePaint;
    sincePaint.start();
    // A second query, because q still holds the filegroup rows the loop is walking while the
    // maximum of each group is read.
    Query max(&connection);
    for (int r = 0; r < q.loadedCount(); ++r) {
        // Esc ends the loop but not the call: the rows added so far stay in the list and can be
        // used.
        if (EscPressed())
            break;
        const auto cell = [&q, r](int col) { return CatalogCell(q, r, col); };
        StorageRow row;
        if (groups) {
            // The cells are passed by place and start at column 1, so a change to the query's
            // column order has to be made here too.
            const StorageFileGroupRead read{cell(1), cell(2), cell(3), cell(4), cell(5), cell(6), cell(7)};
            OpenCatalogQuery(max, storageMaxQuery(), {read.groupId.trimmed()}, database);
            // A group for which the second query returns no row is built with an empty maximum.
            row = StorageFileGroupRow(read, max.isEmpty() ? QString() : CatalogCell(max, 0, 1), unit);
        } else {
            row = StorageFileRow(StorageFileRead{cell(0), cell(1), cell(2), cell(3), cell(4), cell(5), cell(6), cell(7)},
                                 unit);
        }
        TqvListItem item;
        item.imageIndex = row.image;
        // The first shown column is the item's caption and the others its sub-items: with m_tags
        // {0, 2} the caption is cells[0] and the one sub-item cells[2]. With no column shown,
        // value(0) falls back to tag 0.
        item.caption = row.cells.value(m_tags.value(0));
        for (int i = 1; i < m_tags.size(); ++i)
            item.subItems << row.cells.value(m_tags[i]);
        // Taken before the push, when the size is still the index the row is about to get.
        item.data = int(m_rows.size());
        m_rows.push_back(std::move(row));
        lstObject->addItem(std::move(item));
        if (Option.Progress && sincePaint.elapsed() >= kStorageProgressPaintMs) {
            // repaint() draws at once; update() would wait for the event loop, which this loop
            // does not return to between rows.
            lstObject->viewport()->repaint();
            sincePaint.restart();
        }
    }
}

// ---- settings ------------------------------------------------------------------------------

void TfrmStorage::LoadWindowSize()
{
    const QString key = QString::fromUtf16(AdminWindowKey::Storage);
    LoadNormalWindowSize(*this, key);
    // The defaults are laid down first, so a missing registry, key or value leaves a usable set of
    // columns.
    FTBSCol = StorageFileGroupColumns();
    FFILECol = StorageFileColumns();
    if (!Registry || !Registry->OpenKeyReadOnly(RegistryPath(key)))
        return;
    for (const StoragePage p : {StoragePage::FileGroup, StoragePage::File}) {
        QList<StorageColumn>& columns = p == StoragePage::FileGroup ? FTBSCol : FFILECol;
        for (int tag = 0; tag < columns.size(); ++tag) {
            // The value already in the column is passed as the default. The tag is part of the
            // value's name, so moving a column within its list would give it another column's
            // stored settings.
            columns[tag].Size = Registry->GetInteger(StorageSizeValue(p, tag), columns[tag].Size);
            columns[tag].Visible = Registry->GetBool(StorageVisibleValue(p, tag), columns[tag].Visible);
        }
    }
    Registry->CloseKey();
}

void TfrmStorage::SaveWindowSize()
{
    const QString key = QString::fromUtf16(AdminWindowKey::Storage);
    SaveNormalWindowSize(*this, key);
    // The widths of the page in front exist just in the list until now; they have to be in the
    // columns before these are written.
    storeShownWidths();
    if (!Registry)
        return;
    try {
        // true creates the key when it is not there yet, as on the first save.
        if (!Registry->OpenKey(RegistryPath(key), true))
            return;
        // Both pages are written, whichever is in front, under the same value names LoadWindowSize
        // reads.
        for (const StoragePage p : {StoragePage::FileGroup, StoragePage::File}) {
            const QList<StorageColumn>& columns = this->columns(p);
            for (int tag = 0; tag < columns.size(); ++tag) {
                Registry->WriteInteger(StorageSizeValue(p, tag), columns[tag].Size);
                Registry->WriteBool(StorageVisibleValue(p, tag), columns[tag].Visible);
            }
        }
        Registry->CloseKey();
    } catch (const SettingsError&) {
        // Kept in memory: the program's save at exit writes it.
    }
}

void InstallStorageWindow(TfrmMain& main)
{
    // Does nothing when the current window yields no connection. The empty name makes Create take
    // the database from the filled box.
    main.SetWindowOpener(u"actAdminStorage"_s, [](QWidget* current) {
        if (TfrmObject* owner = OpenerConnection(current))
            TfrmStorage::Create(*owner, QString());
    });
    // The tree hands over the database it was called for, so the window opens with that one
    // chosen.
    TfrmObject::SetTreeCommand(u"actStorage"_s, [](TfrmObject& window, const QString& database) {
        TfrmStorage::Create(window, database);
    });
}
