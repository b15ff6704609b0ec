/*
 * Runs the canvas of the query builder: it keeps the table boxes and joins, scrolls and drags
 * them, finds the join under the mouse and takes column drops for the grid. Text and design follow
 * each other: focus entering the canvas or the grid calls SQLToDesignShown, and the loss of a box
 * ends in DesignToSQL. The editor's text is compared with FSaveSQL to decide whether boxes are
 * enabled. Joins hold plain pointers to boxes, so they are freed before or along with them, and
 * m_destroying stops the grid and text updates during teardown.
 */
#include "sqleditor/qvsqlbld.h"

#include "controls/qvgrid.h"
#include "controls/qvmemo.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

using namespace Qt::StringLiterals;


void TqvGraphicControl::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (OnPaint) {
        QPainter painter(this);
        OnPaint(painter);
    }
}

TqvSQLDesigner::TqvSQLDesigner(QWidget* parent) : QAbstractScrollArea(parent)
{
    createLayout();
    connectSignals();
}

TqvSQLDesigner::~TqvSQLDesigner()
{
    // Set before Clear, so that boxGone leaves the grid and the text alone. The boxes have to go
    // here, while the lists that boxGone changes still exist; the base destructor runs after those
    // members are gone.
    m_destroying = true;
    for (const QMetaObject::Connection& c : m_gridLinks)
        disconnect(c);
    for (const QMetaObject::Connection& c : m_memoLinks)
        disconnect(c);
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    Clear();
}

void TqvSQLDesigner::createLayout()
{
    setFocusPolicy(Qt::StrongFocus);
    FBackGround = new TqvGraphicControl(viewport());
    // Mouse input on the canvas belongs to the designer: the lines are hit there.
    FBackGround->setAttribute(Qt::WA_TransparentForMouseEvents);
    FBackGround->OnPaint = [this](QPainter& p) { PaintConnects(p); };
    // Without tracking, move events would come only while a button is down, and the cursor could
    // not change over a join.
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setSingleStep(kIncrement);
        bar->setTracking(true);
    }
    updateScrollRanges();
}

void TqvSQLDesigner::connectSignals()
{
    connect(qApp, &QApplication::focusChanged, this, &TqvSQLDesigner::focusChanged);
}

void TqvSQLDesigner::updateScrollRanges()
{
    const QSize client = viewport()->size();
    // With a client width of 400 the range is 0 to 624; a client wider than 1024 leaves nothing to
    // scroll.
    horizontalScrollBar()->setRange(0, std::max(0, kRange - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, kRange - client.height()));
    verticalScrollBar()->setPageStep(client.height());
    FBackGround->setGeometry(QRect(QPoint(0, 0), client));
}

void TqvSQLDesigner::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
}

// Boxes keep client coordinates, as the lines' formulas expect: scrolling moves them.
void TqvSQLDesigner::scrollContentsBy(int dx, int dy)
{
    // Scrolling right by 32 gives dx = -32, so a box at x 100 goes to 68.
    for (TqvSQLBuildTable* box : std::as_const(FTables))
        box->move(box->pos() + QPoint(dx, dy));
    FBackGround->update();
}

QPoint TqvSQLDesigner::ScrollPos() const
{
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

QList<TqvSQLBuildConnect*> TqvSQLDesigner::Connects() const
{
    QList<TqvSQLBuildConnect*> out;
    out.reserve(qsizetype(FConnects.size()));
    for (const auto& c : FConnects)
        out.append(c.get());
    return out;
}

TqvStringGrid* TqvSQLDesigner::Grid() const
{
    return FGrid;
}

TqvMemo* TqvSQLDesigner::SQLText() const
{
    return FSQLText;
}

void TqvSQLDesigner::setSQLText(TqvMemo* memo)
{
    for (const QMetaObject::Connection& c : m_memoLinks)
        disconnect(c);
    m_memoLinks.clear();
    FSQLText = memo;
    if (memo)
        m_memoLinks.push_back(connect(memo, &QsciScintilla::textChanged, this, &TqvSQLDesigner::UpdateEnabled));
    UpdateEnabled();
}

void TqvSQLDesigner::setSaveSQL(const QString& text)
{
    FSaveSQL = text;
    UpdateEnabled();
}

// Outside the destructor a deleted box still passes through boxGone with its grid and text
// updates; setSQLType holds a TqvDesignGuard around the call.
void TqvSQLDesigner::Clear()
{
    setSelected(nullptr);
    FConnects.clear();
    while (!FTables.isEmpty())
        delete FTables.last();   // its destructor takes it off the list
    FBackGround->update();
}

void TqvSQLDesigner::setSQLType(TqvSQLType value)
{
    if (value == FSQLType)
        return;
    FSQLType = value;
    // While FSQLDesign is set, only the type changes and applyGridKind runs; otherwise the boxes,
    // joins, grid and text of the former type are thrown away.
    if (!FSQLDesign) {
        const TqvDesignGuard guard(this);
        Clear();
        if (FGrid)
            FGrid->Clear();
        if (FSQLText)
            FSQLText->clear();
        setSaveSQL(QString());
    }
    applyGridKind();
}

void TqvSQLDesigner::setSelected(TqvSQLBuildTable* box)
{
    FSelected = box;
    for (TqvSQLBuildTable* t : std::as_const(FTables)) {
        QPalette pal = t->Header()->palette();
        const bool on = t == box;
        pal.setColor(QPalette::Window, on ? palette().color(QPalette::Highlight) : palette().color(QPalette::Button));
        pal.setColor(QPalette::WindowText, on ? palette().color(QPalette::HighlightedText) : QColor(Qt::black));
        t->Header()->setPalette(pal);
    }
}

TqvSQLBuildConnect* TqvSQLDesigner::AddConnect(TqvSQLBuildTable* from, TqvSQLBuildTable* to,
                                               const QString& fromColumn, const QString& toColumn)
{
    // The vector holds pointers, so the returned join stays where it is when the vector grows; it
    // is valid until it is removed or one of its boxes goes.
    FConnects.push_back(std::make_unique<TqvSQLBuildConnect>(this, from, to, fromColumn, toColumn));
    FBackGround->update();
    return FConnects.back().get();
}

void TqvSQLDesigner::RemoveConnect(TqvSQLBuildConnect* connect)
{
    std::erase_if(FConnects, [connect](const auto& c) { return c.get() == connect; });
    FBackGround->update();
}

void TqvSQLDesigner::RemoveTable(TqvSQLBuildTable* box)
{
    // The list is asked first, so a null or unknown pointer is ignored.
    if (FTables.contains(box))
        delete box;
}

// Runs while the box is going away, yet its header and alias must still be usable: setSelected
// recolours the header and the grid search reads the alias. Selection, joins and list are cleared
// before DesignToSQL, so the design it writes no longer holds the box.
void TqvSQLDesigner::boxGone(TqvSQLBuildTable* box)
{
    if (FSelected == box)
        setSelected(nullptr);
    std::erase_if(FConnects, [box](const auto& c) { return c->FromTable() == box || c->ToTable() == box; });
    FTables.removeOne(box);
    if (m_destroying)
        return;
    FBackGround->update();
    if (FGrid) {
        const QString prefix = box->Alias() + u'.';
        // Bottom up, since deleting a row moves the ones below it. The dot in the prefix keeps
        // alias "a" from matching "ab.id".
        for (int r = FGrid->RowCount() - 1; r >= FGrid->FixedRows(); --r) {
            if (FGrid->Cells(gcItem, r).trimmed().startsWith(prefix))
                FGrid->DeleteRow(r);
        }
        ensureEmptyLastRow();
    }
    DesignToSQL();
}

void TqvSQLDesigner::UpdateEnabled()
{
    if (m_destroying)
        return;
    const bool inStep = !FSQLText || FSQLText->text() == FSaveSQL;
    const QWidget* focus = QApplication::focusWidget();
    for (TqvSQLBuildTable* box : std::as_const(FTables)) {
        // A box with the focus is left as it is, since disabling it would take the focus away in
        // mid-edit; focusChanged checks again when the focus moves.
        const bool focused = focus && (focus == box || box->isAncestorOf(focus));
        if (!focused)
            box->setEnabled(inStep);
    }
}

void TqvSQLDesigner::focusChanged(QWidget* old, QWidget* now)
{
    if (m_destroying)
        return;
    const auto inside = [](const QWidget* w, const QWidget* area) {
        return w && area && (w == area || area->isAncestorOf(w));
    };
    // Each area is tested alone: moving between two widgets of the canvas is no entry, coming from
    // the editor is.
    const bool enters = (inside(now, this) && !inside(old, this)) || (inside(now, m_gridWidget) && !inside(old, m_gridWidget));
    if (enters)
        SQLToDesignShown();
    UpdateEnabled();
}

void TqvSQLDesigner::BeginMove(TqvSQLBuildTable* box, QPoint globalPos)
{
    box->raise();
    setFocus(Qt::MouseFocusReason);
    FState = dsMoving;
    setSelected(box);
    FDragStartPos = viewport()->mapFromGlobal(globalPos);
}

void TqvSQLDesigner::MoveTo(QPoint globalPos)
{
    if (FState != dsMoving || !FSelected)
        return;
    const QPoint p = viewport()->mapFromGlobal(globalPos);
    // Moves by the distance since the last call: with the last position at x 100 and the mouse now
    // at 110, a box at 40 goes to 50. The clamp below holds it at the left and top edges.
    const QPoint to = FSelected->pos() + (p - FDragStartPos);
    FSelected->move(std::max(0, to.x()), std::max(0, to.y()));
    FDragStartPos = p;
    if (!FConnects.empty())
        FBackGround->update();
}

void TqvSQLDesigner::EndMove()
{
    FState = dsNormal;
}

void TqvSQLDesigner::BoxGeometryChanged()
{
    FBackGround->update();
}

void TqvSQLDesigner::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QAbstractScrollArea::mousePressEvent(event);
}

void TqvSQLDesigner::mouseMoveEvent(QMouseEvent* event)
{
    if (FState == dsMoving)
        return;
    viewport()->setCursor(ConnectAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TqvSQLDesigner::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (TqvSQLBuildConnect* c = ConnectAt(event->position().toPoint()))
        emit OnConnectDblClick(this, c);
}

TqvSQLBuildConnect* TqvSQLDesigner::ConnectAt(QPoint clientPos) const
{
    // Where joins overlap, the one added first wins.
    for (const auto& c : FConnects) {
        if (c->HitTest(clientPos))
            return c.get();
    }
    return nullptr;
}

bool TqvSQLDesigner::eventFilter(QObject* watched, QEvent* event)
{
    if (watched && watched == m_gridViewport.data()) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both.
            auto* e = static_cast<QDragMoveEvent*>(event);
            const auto* source = qobject_cast<const TListBoxEx*>(e->source());
            if (source && source->box()->designer() == this && !source->selectedItems().isEmpty())
                e->acceptProposedAction();
            else
                e->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            const auto* source = qobject_cast<const TListBoxEx*>(e->source());
            // A list of another designer is turned away; returning true keeps the grid from
            // handling the drop itself.
            if (source && source->box()->designer() == this && FGrid) {
                gridDrop(source);
                e->acceptProposedAction();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}
