/*
 * Builds and wires a frame that shows one query's result in either of two grids, beside a bar of
 * commands and with popup menus for records and columns. The constructor makes actions, menus,
 * layout and then signals, since later steps use the objects of earlier ones. Both grids are bound
 * to the same qryData, and btnGridTypeClick flips which one is visible. m_handled holds the
 * commands that have something to run; setEnabledIfHandled keeps the others disabled.
 */
#include "controls/rdata.h"

#include "controls/qvdbgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_options.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// The frame's side bar: its buttons stand without gaps, and where the host wants it whole it
// asks its window for room for all of them, so that none is put away behind the bar's
// extension button.
class SideBar final : public QToolBar {
public:
    explicit SideBar(QWidget* parent) : QToolBar(parent) { tighten(); }
    // When whole is set, the minimum is the full size, so a layout that respects minimum sizes
    // cannot shrink the bar below its last button.
    [[nodiscard]] QSize minimumSizeHint() const override { return whole ? sizeHint() : QToolBar::minimumSizeHint(); }
    bool whole = false;

protected:
    void changeEvent(QEvent* event) override
    {
        // The base class handles the change first, so that tighten has the last word on the gaps.
        QToolBar::changeEvent(event);
        if (event->type() == QEvent::StyleChange)
            tighten();
    }

private:
    // The style's gaps come back with every change of style.
    void tighten()
    {
        layout()->setSpacing(0);
        layout()->setContentsMargins(0, 0, 0, 0);
    }
};

// Every frame alive, for FramesOn.
std::vector<TfraData*>& liveFrames()
{
    // Holds plain pointers and owns nothing: the constructor adds a frame and the destructor must
    // remove it, or FramesOn would read a deleted one.
    static std::vector<TfraData*> frames;
    return frames;
}

} // namespace

std::vector<TfraData*> TfraData::FramesOn(const Connection* connection)
{
    std::vector<TfraData*> out;
    // The null test keeps a null argument from matching frames whose query has no connection.
    for (TfraData* frame : liveFrames())
        if (connection && frame->qryData.connection() == connection)
            out.push_back(frame);
    return out;
}

TfraData::TfraData(QWidget* parent, IDataFrameHost* host)
    : QWidget(parent), m_host(host)
{
    setObjectName(u"fraData"_s);
    qryData.setFetchMode(Query::FetchMode::All);
    createActions();
    createMenus();
    createLayout();
    connectSignals();
    // SetCommandHandler ends in qryDataAfterOpenClose, so these calls come after the actions,
    // menus and grids exist.
    SetCommandHandler(btnInsert, [this] { btnInsertClick(); });
    SetCommandHandler(btnCopy, [this] { btnCopyClick(); });
    SetCommandHandler(btnExcel, [this] { btnExcelClick(); });
    ApplyOptionFont(grdData1);
    ApplyOptionFont(grid2Widget());
    btnUpdate->setEnabled(true);
    btnUpdate->setChecked(Option.UpdateMode);
    // Called once here to flip FGridType from its initial value, which sets the visibility of both
    // grids and binds them.
    btnGridTypeClick();
    qryDataAfterOpenClose();
    // Last, so that FramesOn finds only frames that are completely built.
    liveFrames().push_back(this);
}

TfraData::~TfraData()
{
    std::erase(liveFrames(), this);
    // The listener captures this, so it goes before the grids are detached. The grids are child
    // widgets and are deleted by the QWidget base after qryData is gone; they must let go of it
    // here.
    qryData.removeListener(m_listener);
    grdData1->setDataSet(nullptr);
    unbindGrid2();
}

QAction* TfraData::addButton(const QString& name, int image, const QString& hint)
{
    // The hint is also the action's text, which the bar itself does not show because it is set to
    // icons only.
    auto* a = new QAction(ObjectImages().icon(image), hint, this);
    a->setObjectName(name);
    a->setToolTip(hint);
    tolLeft->addAction(a);
    return a;
}

void TfraData::SetSideBarWhole(bool on)
{
    // The cast holds because createActions makes tolLeft a SideBar. The flag alone changes nothing
    // on screen: updateGeometry makes the layout ask for the size hints again.
    static_cast<SideBar*>(tolLeft)->whole = on;
    tolLeft->updateGeometry();
}

void TfraData::createActions()
{
    tolLeft = new SideBar(this);
    tolLeft->setObjectName(u"tolLeft"_s);
    tolLeft->setOrientation(Qt::Vertical);
    tolLeft->setIconSize(QSize(16, 16));
    tolLeft->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnUpdate = addButton(u"btnUpdate"_s, 88, u"結果を編集可能にする"_s);
    btnUpdate->setCheckable(true);
    btnGridType = addButton(u"btnGridType"_s, 87, u"出力方向変更"_s);
    btnExcel = addButton(u"btnExcel"_s, 44, u"結果をExcelファイルに出力する"_s);
    btnInsert = addButton(u"btnInsert"_s, 11, u"結果のINSERT文を出力する"_s);
    btnCopy = addButton(u"btnCopy"_s, 21, u"結果をクリップボードに出力する"_s);
    btnS1 = tolLeft->addSeparator();
    btnS1->setObjectName(u"btnS1"_s);
    btnIns = addButton(u"btnIns"_s, 39, u"レコードの挿入"_s);
    btnDel = addButton(u"btnDel"_s, 40, u"レコードの削除"_s);
    btnS2 = tolLeft->addSeparator();
    btnS2->setObjectName(u"btnS2"_s);
    // The navigation buttons speak for themselves: no hints.
    btnFirst = addButton(u"btnFirst"_s, 37, QString());
    btnPrev = addButton(u"btnPrev"_s, 35, QString());
    btnNext = addButton(u"btnNext"_s, 36, QString());
    btnLast = addButton(u"btnLast"_s, 38, QString());
    // connectSignals ties these to the frame's own slots, so they count as handled without a call
    // to SetCommandHandler.
    for (QAction* a : {btnGridType, btnFirst, btnPrev, btnNext, btnLast})
        m_handled.insert(a);
}

namespace {

QAction* addItem(QMenu* menu, const QString& name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    return a;
}

} // namespace

void TfraData::createMenus()
{
    popRecord = new QMenu(this);
    popRecord->setObjectName(u"popRecord"_s);
    mnuIns = addItem(popRecord, u"mnuIns"_s, u"レコードの挿入(&I)"_s);
    mnuCopy = addItem(popRecord, u"mnuCopy"_s, u"レコードのコピー(&C)"_s);
    mnuPaste = addItem(popRecord, u"mnuPaste"_s, u"レコードの貼り付け(&V)"_s);
    mnuDel = addItem(popRecord, u"mnuDel"_s, u"レコードの削除(&D)"_s);

    popColumn = new QMenu(this);
    popColumn->setObjectName(u"popColumn"_s);
    mnuSort = addItem(popColumn, u"mnuSort"_s, u"並び替え(&S)"_s);
    m_handled.insert(mnuSort);
    mnugroup = popColumn->addMenu(u"集計情報を表示(&T)"_s);
    mnugroup->setObjectName(u"mnugroup"_s);
    // A submenu's entry in its parent menu is its menuAction. Marked as handled, it can be enabled
    // while the items inside are still disabled.
    m_handled.insert(mnugroup->menuAction());
    mnuCount = addItem(mnugroup, u"mnuCount"_s, u"件数(&C)"_s);
    mnuSum = addItem(mnugroup, u"mnuSum"_s, u"合計(&S)"_s);
    mnuAverage = addItem(mnugroup, u"mnuAverage"_s, u"平均(&A)"_s);
    mnuMax = addItem(mnugroup, u"mnuMax"_s, u"最大(&M)"_s);
    mnuMin = addItem(mnugroup, u"mnuMin"_s, u"最小(&N)"_s);
    // The aggregates work when their handlers are connected; until then they stay disabled.
    for (QAction* a : {mnuCount, mnuSum, mnuAverage, mnuMax, mnuMin})
        a->setEnabled(false);
}

void TfraData::createLayout()
{
    grdData1 = new TqvDBGridV(this);
    grdData1->setObjectName(u"grdData1"_s);
    grdData1->SetOptions(TqvDBGridV::kDefaultOptions | dgMultiSelect);
    createGrid2();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tolLeft->setFixedWidth(24);
    layout->addWidget(tolLeft);
    layout->addWidget(grdData1, 1);
    // Both grids have the same stretch, but a hidden widget takes no room in the layout, so the
    // visible one fills the whole width.
    layout->addWidget(grid2Widget(), 1);
}

void TfraData::connectSignals()
{
    grdData1->setDataSet(&qryData);
    bindGrid2();
    // After the grids' own listeners: the columns exist when the frame hears of an open.
    m_listener = qryData.addListener([this](DataSet::Event e, int row) { onDataSetEvent(e, row); });
    grdData1->OnTitleClick = [this](TColumn* column) { grdData1TitleClick(column); };
    grdData1->OnDrawColumnCell = [this](TqvDBGridV* sender, QPainter* canvas, const QRect& rect, int dataCol,
                                        TColumn* column, TGridDrawState state) {
        grdData1DrawColumnCell(sender, canvas, rect, dataCol, column, state);
    };
    watchGrid(grdData1);
    connect(btnGridType, &QAction::triggered, this, &TfraData::btnGridTypeClick);
    connect(btnFirst, &QAction::triggered, this, &TfraData::btnFirstClick);
    connect(btnPrev, &QAction::triggered, this, &TfraData::btnPrevClick);
    connect(btnNext, &QAction::triggered, this, &TfraData::btnNextClick);
    connect(btnLast, &QAction::triggered, this, &TfraData::btnLastClick);
    connect(mnuSort, &QAction::triggered, this, &TfraData::mnuSortClick);
    createEditCommands();
}

void TfraData::watchGrid(QWidget* grid)
{
    // The cast is unchecked: the caller must pass a QTableView. Context menu events arrive at the
    // viewport and the headers, not first at the view, so the filter is installed on those three.
    auto* view = static_cast<QTableView*>(grid);
    for (QWidget* w : {static_cast<QWidget*>(view->viewport()), static_cast<QWidget*>(view->horizontalHeader()),
                       static_cast<QWidget*>(view->verticalHeader())})
        w->installEventFilter(this);
}

bool TfraData::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return QWidget::eventFilter(watched, event);
    auto* w = static_cast<QWidget*>(watched);
    QWidget* grid = w->parentWidget();
    // Climbs from the viewport or header that got the event to the grid it belongs to. Without
    // one, the event goes on to its widget.
    while (grid && grid != grdData1 && grid != grid2Widget())
        grid = grid->parentWidget();
    if (!grid)
        return false;
    auto* e = static_cast<QContextMenuEvent*>(event);
    // The event's position is relative to the viewport or header; PopupMenuAt and popColumnPopup
    // are given it relative to the grid.
    const QPoint pos = w->mapTo(grid, e->pos());
    QMenu* menu = PopupMenuAt(grid, pos);
    if (!menu)
        return false;
    // Must run before the menu is shown, since popup returns at once and does not wait for a
    // choice.
    if (menu == popColumn)
        popColumnPopup(grid, pos);
    menu->popup(e->globalPos());
    return true;
}

void TfraData::SetCommandHandler(QAction* item, std::function<void()> handler)
{
    // Inserted before qryDataAfterOpenClose runs, so that the item already counts as handled
    // there. The connection adds to earlier ones: a second call for the same item makes both
    // handlers run.
    m_handled.insert(item);
    connect(item, &QAction::triggered, this, [h = std::move(handler)] { h(); });
    qryDataAfterOpenClose();
}

void TfraData::setEnabledIfHandled(QAction* item, bool on)
{
    // Asking for true is not enough: an item missing from m_handled stays disabled.
    item->setEnabled(on && m_handled.contains(item));
}

void TfraData::SetSQL(const QString& sql)
{
    restoreRefusedToggle();
    FSQL = sql;
    m_held = false;
    // The sort belongs to the previous statement's columns, so a new statement starts without one
    // and ascending.
    FSort.clear();
    FDesc = false;
}

void TfraData::SetGridType(bool rows)
{
    // Switching goes through the toggle so that visibility, binding and button styles change
    // together; asking for the current type does nothing.
    if (rows != FGridType)
        btnGridTypeClick();
}

QWidget* TfraData::VisibleGrid() const
{
    return FGridType ? static_cast<QWidget*>(grdData1) : grid2Widget();
}

void TfraData::btnGridTypeClick()
{
    // True shows grdData1, false the second grid. Both are bound again on each switch, the hidden
    // one included.
    FGridType = !FGridType;
    grdData1->setVisible(FGridType);
    grid2Widget()->setVisible(!FGridType);
    grdData1->setDataSet(&qryData);
    bindGrid2();
    SetButtonStyles();
}
