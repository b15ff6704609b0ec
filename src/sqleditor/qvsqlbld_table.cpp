/*
 * Implements the table box, a frame holding a caption, an alias field and a list of columns, and
 * the drags between such lists. Presses on the frame resize the box, while other presses on it go
 * to the designer, which carries out the move. Dragging from one list to another asks the
 * designer's CanConnect on the way and ConnectDrop at the end; a double click hands the selected
 * columns to the grid. Moving, resizing and list scrolling report to BoxGeometryChanged, since the
 * join lines depend on all three. A box enters the designer's FTables on construction and reports
 * itself with boxGone on destruction.
 */
#include "sqleditor/qvsqlbld.h"

#include "core/qvsub_text.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// A row: its rectangle filled, the name 2 pixels in from the left and top, bold for a key.
class ColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& ix) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        painter->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        QFont font = option.font;
        // Rows without kKeyRole return an invalid value, which reads as false and leaves them in
        // normal weight.
        font.setBold(ix.data(TListBoxEx::kKeyRole).toBool());
        painter->setFont(font);
        painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
        const QRect text = option.rect.adjusted(2, 2, 0, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, ix.data().toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& ix) const override
    {
        // The height comes from the font alone, so key and plain rows are equally high, as
        // setUniformItemSizes expects.
        return {QStyledItemDelegate::sizeHint(option, ix).width(), TListBoxEx::rowHeight(option.font)};
    }
};

// Presses closer to an edge than this resize the box; it reaches one pixel past the frame.
constexpr int kSizeZone = TqvSQLBuildTable::kFrame + 1;

} // namespace

TListBoxEx::TListBoxEx(TqvSQLBuildTable* box, QWidget* parent) : TqvListBox(parent), m_box(box)
{
    setItemDelegate(new ColumnDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // The lines follow the rows as the list scrolls.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_box->designer()->BoxGeometryChanged(); });
}

int TListBoxEx::rowHeight(const QFont& font)
{
    // Measured with the bold font so that a key's name fits as well. The 4 extra pixels include
    // the 2 that the delegate leaves above the text.
    QFont bold = font;
    bold.setBold(true);
    return QFontMetrics(bold).height() + 4;
}

void TListBoxEx::addColumn(const QString& name, bool key)
{
    // Giving the list as parent both appends the item and makes the list its owner.
    auto* item = new QListWidgetItem(name, this);
    if (key)
        item->setData(kKeyRole, true);
}

QStringList TListBoxEx::columns() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(item(i)->text());
    return out;
}

QStringList TListBoxEx::selectedColumns() const
{
    QStringList out;
    // Walking the rows keeps the list's order, whatever order the user selected them in.
    for (int i = 0; i < count(); ++i) {
        if (item(i)->isSelected())
            out.append(item(i)->text());
    }
    return out;
}

std::optional<QRect> TListBoxEx::columnRect(const QString& column) const
{
    const QList<QListWidgetItem*> found = findItems(column, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (found.isEmpty())
        return std::nullopt;
    // The rectangle is in viewport coordinates and can lie outside the visible part when the list
    // is scrolled; CalcLinePoints clamps it.
    return visualItemRect(found.first());
}

void TListBoxEx::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base class handles the click first, so the selection is up to date when ColumnsToGrid
    // reads it. The whole selection is sent, not just the row under the mouse.
    TqvListBox::mouseDoubleClickEvent(event);
    m_box->designer()->ColumnsToGrid(m_box);
}

void TListBoxEx::focusOutEvent(QFocusEvent* event)
{
    TqvListBox::focusOutEvent(event);
    // Columns picked here do not stay selected once the user turns to another widget.
    clearSelection();
}

// A drag only names columns: a move would take them out of the list.
void TListBoxEx::startDrag(Qt::DropActions)
{
    TqvListBox::startDrag(Qt::CopyAction);
}

void TListBoxEx::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag from another program has no source widget, so the cast gives null and it is refused.
    // Whether the row fits is left to dragMoveEvent.
    if (qobject_cast<const TListBoxEx*>(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListBoxEx::dragMoveEvent(QDragMoveEvent* event)
{
    const auto* source = qobject_cast<const TListBoxEx*>(event->source());
    // Over empty space the index is invalid, and the -1 passed on makes CanConnect refuse.
    const QModelIndex ix = indexAt(event->position().toPoint());
    if (source && m_box->designer()->CanConnect(source, this, ix.isValid() ? ix.row() : -1))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TListBoxEx::dropEvent(QDropEvent* event)
{
    const auto* source = qobject_cast<const TListBoxEx*>(event->source());
    const QModelIndex ix = indexAt(event->position().toPoint());
    // The base handler is not called: it would insert the dragged names as new rows, while a drop
    // here is meant to create a join.
    if (source && m_box->designer()->ConnectDrop(source, this, ix.isValid() ? ix.row() : -1))
        event->acceptProposedAction();
    else
        event->ignore();
}

TqvSQLBuildTable::TqvSQLBuildTable(TqvSQLDesigner* owner) : QFrame(owner->FBackGround), FOwner(owner)
{
    createLayout();
    connectSignals();
    // Registered last, when the child widgets exist, so code walking FTables can use ItemList()
    // and Alias().
    owner->FTables.append(this);
}

TqvSQLBuildTable::~TqvSQLBuildTable()
{
    // The child widgets are still alive at this point; the base class deletes them afterwards.
    FOwner->boxGone(this);
}

void TqvSQLBuildTable::createLayout()
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(kFrame);
    // Without tracking, moves would arrive only with a button held, and the sizing cursors would
    // not show on hover.
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrame, kFrame, kFrame, kFrame);
    layout->setSpacing(0);
    FHeaderPanel = new QLabel(this);
    // Presses on the name move the box.
    FHeaderPanel->setAttribute(Qt::WA_TransparentForMouseEvents);
    FHeaderPanel->setAutoFillBackground(true);
    FHeaderPanel->setFixedHeight(fontMetrics().height() + 4);
    FAlias = new QLineEdit(this);
    FItemList = new TListBoxEx(this, this);
    layout->addWidget(FHeaderPanel);
    layout->addWidget(FAlias);
    layout->addWidget(FItemList, 1);
    // The alias field and the list take their own mouse presses, so the box watches them to select
    // itself. For the list it must be the viewport, which is where its mouse events arrive.
    FAlias->installEventFilter(this);
    FItemList->viewport()->installEventFilter(this);
}

void TqvSQLBuildTable::connectSignals()
{
    connect(FAlias, &QLineEdit::textChanged, this, &TqvSQLBuildTable::onAliasChanged);
}

void TqvSQLBuildTable::setTableDatabase(const QString& value)
{
    FTableDatabase = value;
    recaption();
}

void TqvSQLBuildTable::setTableSchema(const QString& value)
{
    FTableSchema = value;
    recaption();
}

void TqvSQLBuildTable::setTableName(const QString& value)
{
    FTableName = value;
    recaption();
}

void TqvSQLBuildTable::recaption()
{
    // The database is shown only together with a schema: "db.dbo.t", "dbo.t" or "t".
    QString caption = FTableName;
    if (!FTableDatabase.isEmpty() && !FTableSchema.isEmpty())
        caption = FTableDatabase + u'.' + FTableSchema + u'.' + FTableName;
    else if (!FTableSchema.isEmpty())
        caption = FTableSchema + u'.' + FTableName;
    FHeaderPanel->setText(caption);
}

QString TqvSQLBuildTable::Alias() const
{
    // Without an alias the table is referred to by its own name.
    return FAlias->text().isEmpty() ? FTableName : FAlias->text();
}

void TqvSQLBuildTable::setAlias(const QString& value)
{
    FAlias->setText(value);
}

QString TqvSQLBuildTable::GetRefName() const
{
    const TqvSQLType type = FOwner->SQLType();
    // INSERT, UPDATE and DELETE use bare column names unless the user typed an alias. A SELECT on
    // table t without alias gets "t.".
    const bool dml = type == sqltInsert || type == sqltUpdate || type == sqltDelete;
    if (dml && FAlias->text().isEmpty())
        return {};
    return Alias() + u'.';
}

QString TqvSQLBuildTable::GetDatabase() const
{
    const QString db = FTableDatabase.trimmed();
    // The connection's own database is left out, ignoring case. Trimming serves the comparison;
    // the name itself is written as stored.
    if (db.isEmpty() || db.compare(FOwner->ConnectionDatabase(), Qt::CaseInsensitive) == 0)
        return {};
    return BracketName(FTableDatabase) + u'.';
}

QString TqvSQLBuildTable::GetSchema() const
{
    // Once a database is written the schema must follow, even when it is the default one, since
    // the name would otherwise lack its middle part.
    if (!GetDatabase().isEmpty())
        return BracketName(FTableSchema) + u'.';
    const QString schema = FTableSchema.trimmed();
    // The default schema is asked for only when there is a schema to compare, because finding it
    // may cost catalog reads.
    if (schema.isEmpty() || schema.compare(FOwner->GetDefSchema(), Qt::CaseInsensitive) == 0)
        return {};
    return BracketName(FTableSchema) + u'.';
}

int TqvSQLBuildTable::listTop() const
{
    // geometry() counts from the box's outer corner, while TqvLineEnd wants the top inside the
    // frame.
    return FItemList->geometry().top() - kFrame;
}

void TqvSQLBuildTable::onAliasChanged()
{
    // The text has already changed when this runs, so the former alias comes from FPrevAliasName.
    // It runs on each change of the text: typing "abc" after "a" passes through "ab", and the
    // grid's references follow every step. Emptying the field turns them to the table name.
    const QString old = FPrevAliasName;
    FPrevAliasName = Alias();
    FOwner->AliasChanged(this, old);
}

// Frame presses size the box; any other press on it (its name included) moves it.
Qt::Edges TqvSQLBuildTable::edgesAt(QPoint p) const
{
    // Near a corner two edges are set, and both sides are then dragged together.
    Qt::Edges edges;
    if (p.x() < kSizeZone)
        edges |= Qt::LeftEdge;
    if (p.x() >= width() - kSizeZone)
        edges |= Qt::RightEdge;
    if (p.y() < kSizeZone)
        edges |= Qt::TopEdge;
    if (p.y() >= height() - kSizeZone)
        edges |= Qt::BottomEdge;
    return edges;
}

void TqvSQLBuildTable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QFrame::mousePressEvent(event);
        return;
    }
    m_sizing = edgesAt(event->position().toPoint());
    if (m_sizing) {
        // Global positions are used because dragging the left or top edge moves the box itself,
        // which would shift local coordinates under the mouse.
        m_sizeStart = event->globalPosition().toPoint();
        m_sizeFrom = geometry();
        FOwner->setSelected(this);
        return;
    }
    FOwner->BeginMove(this, event->globalPosition().toPoint());
}

void TqvSQLBuildTable::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (m_sizing && (event->buttons() & Qt::LeftButton)) {
        // The offset is counted from the press and applied to the starting rectangle, not to the
        // last one, so being held at the minimum size leaves no error behind when the mouse comes
        // back.
        const QPoint d = global - m_sizeStart;
        QRect r = m_sizeFrom;
        // Keeps the two sizing zones apart. The dragged edge stops this far from the opposite one,
        // which stays in place.
        const int minSide = 2 * kSizeZone + 24;
        if (m_sizing & Qt::LeftEdge)
            r.setLeft(std::min(r.left() + d.x(), r.right() - minSide));
        if (m_sizing & Qt::RightEdge)
            r.setRight(std::max(r.right() + d.x(), r.left() + minSide));
        if (m_sizing & Qt::TopEdge)
            r.setTop(std::min(r.top() + d.y(), r.bottom() - minSide));
        if (m_sizing & Qt::BottomEdge)
            r.setBottom(std::max(r.bottom() + d.y(), r.top() + minSide));
        setGeometry(r);
        return;
    }
    if (FOwner->State() == dsMoving) {
        FOwner->MoveTo(global);
        return;
    }
    // Reached when neither sizing nor moving is under way, so the cursor just announces what a
    // press here would do.
    const Qt::Edges e = edgesAt(event->position().toPoint());
    const bool horizontal = e & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = e & (Qt::TopEdge | Qt::BottomEdge);
    // Top left and bottom right lie on one diagonal, the other two corners on the other.
    if (horizontal && vertical)
        setCursor(e == (Qt::LeftEdge | Qt::TopEdge) || e == (Qt::RightEdge | Qt::BottomEdge) ? Qt::SizeFDiagCursor
                                                                                            : Qt::SizeBDiagCursor);
    else if (horizontal)
        setCursor(Qt::SizeHorCursor);
    else if (vertical)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

void TqvSQLBuildTable::mouseReleaseEvent(QMouseEvent* event)
{
    // Both kinds of drag end here, since the release does not check which one was running.
    m_sizing = {};
    FOwner->EndMove();
    QFrame::mouseReleaseEvent(event);
}

void TqvSQLBuildTable::moveEvent(QMoveEvent* event)
{
    QFrame::moveEvent(event);
    FOwner->BoxGeometryChanged();
}

void TqvSQLBuildTable::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    FOwner->BoxGeometryChanged();
}

bool TqvSQLBuildTable::eventFilter(QObject* watched, QEvent* event)
{
    // Seen in passing: the event still goes on to the child, so typing and selecting work as
    // usual.
    if (event->type() == QEvent::MouseButtonPress)
        FOwner->setSelected(this);
    else if (watched == FAlias && event->type() == QEvent::FocusIn)
        FPrevAliasName = Alias();
    return QFrame::eventFilter(watched, event);
}
