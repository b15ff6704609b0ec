/*
 * Keeps a drawn query and the editor's text in step. Picked or dropped tables, column rows and the
 * statement type change the design held by SQLDesign, and DesignToSQL then writes it out as text;
 * showing the pane goes the other way and reads the text into the design. The frame lives in the
 * window's pnlBuild and uses its memo, splitters and actions, so those must exist before it is
 * constructed. Failures while adding tables or changing the type are shown here and do not reach
 * the caller.
 */
#include "sqleditor/fsql_design.h"

#include "controls/qvgrid.h"
#include "controls/qvmemo.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_drag.h"
#include "sqleditor/fsql.h"
#include "sqleditor/fsqlbldc.h"
#include "sqleditor/ftablelist.h"
#include "sqleditor/qvsqlbld.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <numeric>

using namespace Qt::StringLiterals;

namespace {

constexpr int kTableImage = 45;
constexpr int kViewImage = 47;
constexpr int kIdleUpdateMs = 250;

// The menu lists the types in this order; each action carries its enum value as data, which comes
// back to ChooseSQLType.
const std::pair<TqvSQLType, QString> kTypes[] = {
    {sqltSelect, u"SELECT"_s}, {sqltInsert, u"INSERT"_s},           {sqltUpdate, u"UPDATE"_s},
    {sqltDelete, u"DELETE"_s}, {sqltCreateView, u"CREATE VIEW"_s},
};

// A dragged table or view as the builder reads a three-part name.
QString droppedName(const DraggedObject& o)
{
    return BracketName(o.database, true) + u'.' + BracketName(o.schema, true) + u'.' + BracketName(o.name, true);
}

// Dragged objects of other kinds are passed over. A drag with no table or view gives an empty
// list, which AddDroppedTables turns down.
QStringList droppedTables(const QMimeData* data)
{
    QStringList names;
    for (const DraggedObject& o : DecodeDraggedObjects(data))
        if (o.objectType == kTableImage || o.objectType == kViewImage)
            names.append(droppedName(o));
    return names;
}

void showError(const std::exception& e)
{
    // A read the builder made told its own failure and ended the step with the silent abort.
    if (IsSilentAbort(e))
        return;
    MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
}

} // namespace

// The order of the calls at the end matters: createLayout makes the designer, grid and buttons,
// createTypeMenu the menu and its group, and connectSignals and UpdateActions use them.
TfraSQLBuild::TfraSQLBuild(TfrmSQL& window) : QWidget(window.pnlBuild), m_window(window)
{
    setObjectName(u"fraSQLBuild"_s);
    // The three dialogs are reached through callable members, so the methods below depend only on
    // their answers. Without an owner form no dialog opens and the list stays empty, which
    // addTables takes as nothing to do.
    PickTables = [this] {
        QStringList names;
        if (TfrmObject* owner = m_window.OwnerForm())
            TfrmTableList::ShowWindow(*owner, names, TableListMode::Multi, m_window.cmbDatabase->currentText());
        return names;
    };
    AskViewName = [this](QString& name) {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, QApplication::applicationDisplayName(), u"ビュー名"_s,
                                                     QLineEdit::Normal, name, &ok);
        // The caller's name changes only on OK; a cancelled dialog leaves it as it was and returns
        // false.
        if (ok)
            name = answer;
        return ok;
    };
    EditConnect = [this](TqvSQLBuildConnect* c) { return TfrmSQLBldConnect::ShowWindow(c, this->window()); };
    createLayout();
    createTypeMenu();
    connectSignals();
    UpdateActions();
}

TfraSQLBuild::~TfraSQLBuild() = default;

void TfraSQLBuild::createLayout()
{
    auto* host = new QVBoxLayout(m_window.pnlBuild);
    host->setContentsMargins(0, 0, 0, 0);
    host->addWidget(this);
    // The pane shares the column with the editor, a little more than half of it.
    if (auto* column = qobject_cast<QVBoxLayout*>(m_window.pnlSQL->layout()))
        column->setStretchFactor(m_window.pnlBuild, 3);

    splBuild = new QSplitter(Qt::Vertical, this);
    splBuild->setObjectName(u"splBuild"_s);
    splBuild->setChildrenCollapsible(false);
    pnlDesign = new QWidget(splBuild);
    pnlDesign->setObjectName(u"pnlDesign"_s);
    SQLDesign = new TqvSQLDesigner(pnlDesign);
    SQLDesign->setObjectName(u"SQLDesign"_s);
    // With this policy Qt emits customContextMenuRequested instead of opening a menu itself;
    // connectSignals answers it with popSQLDesign.
    SQLDesign->setContextMenuPolicy(Qt::CustomContextMenu);
    SQLDesign->viewport()->setAcceptDrops(true);
    // In a scroll area, drag and drop events go to the viewport, so both the drop flag and the
    // filter are set there and not on the designer itself.
    SQLDesign->viewport()->installEventFilter(this);
    auto* designBox = new QVBoxLayout(pnlDesign);
    designBox->setContentsMargins(0, 0, 0, 0);
    designBox->addWidget(SQLDesign);
    splBuild->addWidget(pnlDesign);

    auto* pnlColumn = new QWidget(splBuild);
    pnlColumn->setObjectName(u"pnlColumn"_s);
    tolDesign = new QToolBar(pnlColumn);
    tolDesign->setObjectName(u"tolDesign"_s);
    tolDesign->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolDesign->setIconSize(QSize(16, 16));
    const TqvImageList& images = m_window.mainForm().imgButton();
    btnSQLType = new QToolButton(tolDesign);
    btnSQLType->setObjectName(u"btnSQLType"_s);
    btnSQLType->setText(u"SQLタイプ選択"_s);
    btnSQLType->setToolTip(u"SQLタイプ選択"_s);
    btnSQLType->setIcon(images.icon(10));
    btnSQLType->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolDesign->addWidget(btnSQLType);
    tolDesign->addSeparator();
    const auto button = [this, &images](const QString& name, const QString& caption, int image) {
        QAction* a = tolDesign->addAction(images.icon(image), caption);
        a->setObjectName(name);
        return a;
    };
    btnInsColumn = button(u"btnInsColumn"_s, u"列の追加"_s, 39);
    btnDelColumn = button(u"btnDelColumn"_s, u"列の削除"_s, 40);
    btnUpColumn = button(u"btnUpColumn"_s, u"上に移動"_s, 35);
    btnDownColumn = button(u"btnDownColumn"_s, u"下に移動"_s, 36);
    createGrid();
    auto* columnBox = new QVBoxLayout(pnlColumn);
    columnBox->setContentsMargins(0, 0, 0, 0);
    columnBox->setSpacing(0);
    columnBox->addWidget(tolDesign);
    columnBox->addWidget(grdColumn, 1);
    splBuild->addWidget(pnlColumn);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splBuild);

    // The menu holds the window's own actions, so the enabled state set by UpdateActions holds
    // here too.
    popSQLDesign = new QMenu(this);
    popSQLDesign->setObjectName(u"popSQLDesign"_s);
    popSQLDesign->addAction(m_window.actInsTable);
    popSQLDesign->addAction(m_window.actDelTable);
}

// Runs in the middle of createLayout: SQLDesign must already exist to be given the grid and the
// editor, and the grid must exist before the column box takes it in.
void TfraSQLBuild::createGrid()
{
    grdColumn = new TqvStringGrid(this);
    grdColumn->setObjectName(u"grdColumn"_s);
    SQLDesign->setGrid(grdColumn);
    grdColumn->setHeader({u"項目名/式"_s, u"別名"_s, u"表示"_s, u"ソート"_s, u"ソート順序"_s, u"グルーピング"_s,
                          u"抽出条件"_s});
    grdColumn->SetEditStyles(gcItem, gePickList);
    grdColumn->SetEditStyles(gcShow, geCheckBox);
    grdColumn->SetEditStyles(gcSort, geDropList);
    grdColumn->SetEditStyles(gcGroup, geDropList);
    grdColumn->setColWidths(gcItem, 160);
    grdColumn->setColWidths(gcCondition, 200);
    grdColumn->Save();
    SQLDesign->setSQLText(m_window.fraMemo->txtSQL);
}

void TfraSQLBuild::createTypeMenu()
{
    popSQLType = new QMenu(this);
    popSQLType->setObjectName(u"popSQLType"_s);
    // An action group is exclusive by default, so checking one type clears the others.
    m_typeGroup = new QActionGroup(popSQLType);
    for (const auto& [type, caption] : kTypes) {
        QAction* a = popSQLType->addAction(caption);
        a->setCheckable(true);
        a->setData(int(type));
        m_typeGroup->addAction(a);
    }
}

void TfraSQLBuild::connectSignals()
{
    m_window.SetCommandHandler(m_window.actInsTable, [this] { InsertTables(); });
    m_window.SetCommandHandler(m_window.actDelTable, [this] { DeleteTable(); });
    // This button is connected directly rather than through SetCommandHandler, because its handler
    // needs the checked state and a command handler takes no argument.
    m_window.btnShowDesign->setEnabled(true);
    connect(m_window.btnShowDesign, &QAction::triggered, this, [this](bool down) {
        ShowDesignPane(down);
        m_window.fraMemo->txtSQL->CloseCodeAssist();
    });
    connect(btnSQLType, &QToolButton::clicked, this,
            [this] { popSQLType->popup(btnSQLType->mapToGlobal(btnSQLType->rect().bottomLeft())); });
    // The check mark is set each time the menu opens, as the current type is kept by SQLDesign and
    // not by the menu.
    connect(popSQLType, &QMenu::aboutToShow, this, [this] {
        for (QAction* a : m_typeGroup->actions())
            a->setChecked(a->data().toInt() == int(SQLDesign->SQLType()));
    });
    connect(popSQLType, &QMenu::triggered, this, [this](QAction* a) { ChooseSQLType(TqvSQLType(a->data().toInt())); });
    connect(btnInsColumn, &QAction::triggered, this, &TfraSQLBuild::InsertColumn);
    connect(btnDelColumn, &QAction::triggered, this, &TfraSQLBuild::DeleteColumn);
    connect(btnUpColumn, &QAction::triggered, this, &TfraSQLBuild::MoveColumnUp);
    connect(btnDownColumn, &QAction::triggered, this, &TfraSQLBuild::MoveColumnDown);
    connect(SQLDesign, &TqvSQLDesigner::customContextMenuRequested, this,
            [this](const QPoint& p) { popSQLDesign->popup(SQLDesign->mapToGlobal(p)); });
    connect(SQLDesign, &TqvSQLDesigner::OnConnectDblClick, this, [this](TqvSQLDesigner*, TqvSQLBuildConnect* c) {
        // The text is rewritten only when EditConnect answers true.
        if (EditConnect(c)) {
            SQLDesign->viewport()->update();
            SQLDesign->DesignToSQL();
        }
    });
    // The table commands follow the design as the program's idle update did.
    m_idle = new QTimer(this);
    // Nothing here is connected to a change of the designer's selection, so the timer asks for it
    // four times a second.
    connect(m_idle, &QTimer::timeout, this, &TfraSQLBuild::UpdateActions);
    m_idle->start(kIdleUpdateMs);
}

void TfraSQLBuild::UpdateActions()
{
    // An empty design takes a first table whatever its type; after that only types for which
    // ShowsAllColumns holds take more.
    const bool kindTakesMore = SQLDesign->Tables().isEmpty() || ShowsAllColumns(SQLDesign->SQLType());
    m_window.actInsTable->setEnabled(kindTakesMore);
    m_window.actDelTable->setEnabled(SQLDesign->Selected() != nullptr);
}

void TfraSQLBuild::ConnectionChanged(TfrmObject* owner)
{
    // Without an owner the designer loses its connection and the Azure flag becomes false; the
    // test of owner comes first, so a null owner is not dereferenced.
    SQLDesign->setConnection(owner ? &owner->dmSQLServer()->Connection() : nullptr);
    SQLDesign->setIsAzure(owner && owner->IsAzure());
}

void TfraSQLBuild::ShowDesignPane(bool Visible)
{
    m_window.pnlBuild->setVisible(Visible);
    // Drops the minimum set by an earlier showing. Otherwise a pane opened in a tall window would
    // insist on that height after the window had shrunk.
    m_window.pnlBuild->setMinimumHeight(0);
    if (!Visible)
        return;
    // The palette's panels want more height than the editor keeps under the builder, and
    // would take it from the builder; its strip brings it back.
    if (m_window.fraMemo->PaletteShown())
        m_window.fraMemo->actHidePalette->trigger();
    // Beside open result pages the editor's column takes four fifths of the height: the
    // editor keeps its least height and the builder needs room for its diagram and several
    // rows of its grid.
    QList<int> rows = m_window.splResult->sizes();
    const int total = std::accumulate(rows.begin(), rows.end(), 0);
    const int wanted = total * 4 / 5;
    // Sizes 400, 300 and 300 make a total of 1000 and a wanted 800: the two lower parts share the
    // remaining 200 as 300 * 200 / 600 = 100 each. Since rows[0] is less than wanted here, below
    // is greater than zero and can be divided by.
    if (rows.size() > 1 && rows[0] < wanted) {
        const int below = total - rows[0];
        for (qsizetype i = 1; i < rows.size(); ++i)
            rows[i] = int(qint64(rows[i]) * (total - wanted) / below);
        // The first row takes what the integer divisions left over, so the sizes still add up to
        // total.
        rows[0] = total - std::accumulate(rows.begin() + 1, rows.end(), 0);
        m_window.splResult->setSizes(rows);
    }
    // The pane's height is known only once the column around it is laid out again. A short
    // column would be shared about evenly with the editor (a layout short of room shrinks its
    // tallest item first): the pane keeps three quarters of it, the editor its least height.
    if (QLayout* column = m_window.pnlSQL->layout()) {
        column->activate();
        const int whole = m_window.pnlSQL->height();
        // With a column 600 high, an editor minimum of 120 and a spacing of 6, room is 474 and
        // three quarters are 450, so share is 450. At 400 high room is 274, less than 300, and the
        // editor's minimum decides.
        const int room = whole - m_window.splParam->minimumSizeHint().height() - column->spacing();
        const int share = std::min(whole * 3 / 4, room);
        if (m_window.pnlBuild->height() < share) {
            // An explicit minimum height overrides the size hint in Qt, so the larger of the two
            // is set; a small share alone would let the pane shrink below what its contents need.
            m_window.pnlBuild->setMinimumHeight(std::max(share, m_window.pnlBuild->minimumSizeHint().height()));
            column->activate();
        }
    }
    // Read again, as the second activate may have changed it. An odd pixel goes to the grid: 451
    // splits into 225 and 226.
    const int height = m_window.pnlBuild->height();
    splBuild->setSizes({height / 2, height - height / 2});
    // The design is read at each showing, so text typed while the pane was hidden is taken in.
    SQLDesign->SQLToDesignShown();
}

void TfraSQLBuild::InsertTables()
{
    // The action's enabled state can be as old as the last timer tick, so the same condition is
    // tested again before the dialog opens.
    if (!(SQLDesign->Tables().isEmpty() || ShowsAllColumns(SQLDesign->SQLType())))
        return;
    addTables(PickTables());
}

void TfraSQLBuild::addTables(const QStringList& names)
{
    // Three names given to a type that does not show all columns add only the first; the loop
    // stops after it.
    const bool every = ShowsAllColumns(SQLDesign->SQLType());
    int added = 0;
    try {
        for (const QString& name : names) {
            // Counted before the call, so that an AddTable that throws still leads to DesignToSQL
            // below and the text follows whatever the design now holds. Tables added before the
            // failure stay.
            ++added;
            SQLDesign->AddTable(name);
            if (!every)
                break;
        }
    } catch (const std::exception& e) {
        showError(e);
    }
    // A try of its own: a failure in writing the text is shown as well, and UpdateActions still
    // runs.
    if (added > 0) {
        try {
            SQLDesign->DesignToSQL();
        } catch (const std::exception& e) {
            showError(e);
        }
    }
    UpdateActions();
}

// True means the drop was taken up, even if adding a table failed, since addTables has shown that
// failure itself.
bool TfraSQLBuild::AddDroppedTables(const QStringList& names)
{
    if (names.isEmpty())
        return false;
    addTables(names);
    return true;
}

void TfraSQLBuild::DeleteTable()
{
    if (TqvSQLBuildTable* box = SQLDesign->Selected())
        SQLDesign->RemoveTable(box);
    UpdateActions();
}

void TfraSQLBuild::ChooseSQLType(TqvSQLType type)
{
    // Read before any change, as the choice between keeping and not keeping the design depends on
    // the type being left.
    const TqvSQLType from = SQLDesign->SQLType();
    // SELECT and CREATE VIEW differ only in their first line: between them the design stays.
    const auto change = [&](TqvSQLType keepFrom) {
        if (from == keepFrom) {
            const TqvDesignGuard keep(SQLDesign);
            SQLDesign->setSQLType(type);
        } else {
            SQLDesign->setSQLType(type);
        }
    };
    try {
        if (type == sqltCreateView) {
            QString name = SQLDesign->ViewName();
            // A cancelled name returns before the type or the view name has been touched.
            if (!AskViewName(name))
                return;
            SQLDesign->setViewName(name);
            change(sqltSelect);
            SQLDesign->DesignToSQL();
        } else if (type == sqltSelect) {
            change(sqltCreateView);
            SQLDesign->DesignToSQL();
        } else {
            SQLDesign->setSQLType(type);
        }
    } catch (const std::exception& e) {
        showError(e);
    }
    UpdateActions();
}

void TfraSQLBuild::InsertColumn()
{
    grdColumn->setFocus();
    // The larger of the two keeps the new row out of the header: with one fixed row and row 0
    // current, row 1 is passed.
    grdColumn->InsertRow(std::max(grdColumn->Row(), grdColumn->FixedRows()));
}

void TfraSQLBuild::DeleteColumn()
{
    // The last row is the entry row and is never removed, only emptied. With five rows and row 4
    // current nothing is deleted and its cells are cleared; a delete that leaves the current row
    // last clears that row as well.
    const int last = grdColumn->RowCount() - 1;
    if (grdColumn->Row() < last) {
        grdColumn->setFocus();
        grdColumn->DeleteRow(grdColumn->Row());
    }
    // The entry row stays, empty.
    if (grdColumn->Row() == grdColumn->RowCount() - 1)
        for (int c = 0; c < grdColumn->ColCount(); ++c)
            grdColumn->setCells(c, grdColumn->Row(), QString());
    grdColumn->viewport()->update();
    SQLDesign->DesignToSQL();
}

// Does no range check: callers make sure that row + delta is a data row. The current cell moves
// along with the row, so repeated clicks carry the same column further.
void TfraSQLBuild::swapRows(int delta)
{
    const int row = grdColumn->Row();
    grdColumn->setFocus();
    grdColumn->MoveRow(row, row + delta);
    grdColumn->setCurrentCell(grdColumn->Col(), row + delta);
    SQLDesign->DesignToSQL();
}

// The first row below the header stays where it is, so nothing is moved into the fixed rows.
void TfraSQLBuild::MoveColumnUp()
{
    if (grdColumn->Row() > grdColumn->FixedRows())
        swapRows(-1);
}

// With six rows, row 5 is the entry row and row 4 the last with data: row 3 can still move to 4,
// while rows 4 and 5 stay.
void TfraSQLBuild::MoveColumnDown()
{
    // Neither the last row holding data nor the entry row moves down.
    if (grdColumn->Row() < grdColumn->RowCount() - 2)
        swapRows(1);
}

bool TfraSQLBuild::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != SQLDesign->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events. Only the
        // format is tested during the drag; the objects are decoded on the drop, so a drag without
        // tables is refused only then.
        auto* e = static_cast<QDragMoveEvent*>(event);
        if (e->mimeData()->hasFormat(QString::fromLatin1(kObjectListMimeType)))
            e->acceptProposedAction();
        else
            e->ignore();
        // Returning true ends the event here, so the designer's own drag handling does not see it.
        return true;
    }
    // A drop with no table or view is not accepted, but it is still consumed.
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        if (AddDroppedTables(droppedTables(e->mimeData())))
            e->acceptProposedAction();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// ---- the window's side ---------------------------------------------------------------------

void TfrmSQL::ShowDesignPane(bool Visible)
{
    fraBuild->ShowDesignPane(Visible);
}

void TfrmSQL::RebuildDesign()
{
    // A hidden pane is skipped, since ShowDesignPane reads the text when it opens. isHidden tells
    // the pane's own state, so a pane set to show in a window not yet on screen is rebuilt too.
    if (!pnlBuild->isHidden())
        fraBuild->SQLDesign->SQLToDesignShown();
}
