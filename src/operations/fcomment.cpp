/*
 * Shows the comment lines found in the sources of the programs selected in an object list. The
 * constructor copies the selection into m_programs; each Reload reads that same set again into
 * m_rows, from which showRows derives m_segments and the grid's cells. Grid row r stands for entry
 * r - 1 of both vectors, and painting, tooltips and the jump to the source all rely on that
 * offset. The exports take their text from the grid.
 */
#include "operations/fcomment.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvmemo_prop.h"
#include "controls/qvtableexport.h"
#include "core/qvsub_objtype.h"
#include "core/widgets/qvsub_msg.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "objects/common/qvdefform.h"
#include "operations/fcomment_load.h"
#include "operations/scriptout.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/rmemo.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCommentImage = 88;
// The widths of the first three columns. showRows sets the same three numbers one by one, so a
// change there must be made here too, or the comment column no longer fits.
constexpr int kFixedWidths = 150 + 100 + 50;
const QString kCommentSizeKey = QStringLiteral("GUI\\COMMENT");

QString connectionCaption(const TfrmObject& owner)
{
    const TdmSQLServer& dm = *owner.dmSQLServer();
    // This goes into the window title and also into the caption by which sourceWindow looks for an
    // open window, so another format here changes what that search finds.
    return dm.Login().trimmed() + u" @ "_s + dm.Server().trimmed() + u'.' + dm.DataBase().trimmed();
}

// A cell's text for the exports: each CR LF pair one blank.
QString exportCell(const QString& text)
{
    // replace changes the string it is called on, hence the copy. Only the CR LF pair is replaced;
    // a lone LF stays.
    QString out = text;
    return out.replace(u"\r\n"_s, u" "_s);
}

} // namespace

TfrmComment::TfrmComment(TfrmObject& AOwner) : TqvForm(AOwner)
{
    setObjectName(u"frmComment"_s);
    // Closing the window deletes it, so whoever opens it does not have to keep or free the
    // pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"コメントチェック"_s);
    // The actions come first because createLayout puts them and their menu into the command bar.
    createActions();
    createLayout();
    FormCreate();
    CreateTaskButton();
    SetObjectIcon(kCommentImage);
    const TqvListView& list = *AOwner.lstObject();
    // The selection is copied once, so a later change of selection in the list does not alter what
    // a refresh reads.
    for (int row : list.selectedRows()) {
        const TqvListItem& item = list.item(row);
        // A list item's image is its type code; the type name is the fallback.
        const int type = item.imageIndex > 0 ? item.imageIndex : ObjectTypeOfName(item.subItems.value(2));
        m_programs.push_back({item.caption, type, item.subItems.value(0), item.subItems.value(1),
                              item.subItems.value(2)});
    }
}

TfrmComment::~TfrmComment() = default;

TfrmComment* TfrmComment::ShowWindow(TfrmObject& AOwner)
{
    auto* window = new TfrmComment(AOwner);
    try {
        // Read before the window is shown, so a failed read leaves no empty window behind. The
        // handler must delete it by hand, because a window that was not shown gets no close to do
        // it.
        window->Reload(nullptr);
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

void TfrmComment::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    // The hint holds two texts with a bar between them, the tooltip before it and the status line
    // text after it. An image below zero means no icon, as for mnuSource.
    const auto make = [this, &images](const QString& name, const QString& caption, int image, const QString& hint) {
        auto* a = new QAction(image >= 0 ? images.icon(image) : QIcon(), caption, this);
        a->setObjectName(name);
        if (!hint.isEmpty()) {
            a->setToolTip(hint.section(u'|', 0, 0));
            a->setStatusTip(hint.section(u'|', 1));
        }
        return a;
    };
    const QString refreshHint = u"一覧の内容を最新の状態に更新します。|一覧の内容を最新の状態に更新します。"_s;
    actRefresh = make(u"actRefresh"_s, u"最新(&R)"_s, 16, refreshHint);
    actOutput = make(u"actOutput"_s, u"出力(&P)"_s, 36, {});
    actExcel = make(u"actExcel"_s, u"Excel出力(&E)"_s, 44, {});
    actCopy = make(u"actCopy"_s, u"クリップボード出力(&C)"_s, 21, {});
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42, {});
    mnuSource = make(u"mnuSource"_s, u"ソースを表示(&V)"_s, -1, u"該当のソースを表示します。|該当のソースを表示します。"_s);
    popOutput = new QMenu(this);
    popOutput->setObjectName(u"popOutput"_s);
    popOutput->addAction(actExcel);
    popOutput->addAction(actCopy);
    popComment = new QMenu(this);
    popComment->setObjectName(u"popComment"_s);
    popComment->addAction(mnuSource);
    mnuComment = new QMenu(u"コメントチェック(&O)"_s, this);
    mnuComment->setObjectName(u"mnuComment"_s);
    mnuComment->addAction(actRefresh);
    mnuComment->addAction(actExcel);
    mnuComment->addAction(actCopy);
    mnuComment->addSeparator();
    mnuComment->addAction(actExit);
    // ShowWindow calls Reload directly and passes a failure on to its caller; from this action it
    // runs inside RunUserAction, under the window's title.
    connect(actRefresh, &QAction::triggered, this, [this] { RunUserAction([this] { Reload(actRefresh); }, windowTitle()); });
    connect(actExcel, &QAction::triggered, this, [this] { actExcelExecute(); });
    connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    connect(mnuSource, &QAction::triggered, this, [this] { mnuSourceClick(); });
}

void TfrmComment::createLayout()
{
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->addAction(actRefresh);
    tolCmd->addAction(actOutput, popOutput);
    tolCmd->addAction(actExit);

    lblDescription = new QLabel(
        u"ソースからコメント行のみ抽出し一覧表示します。※不要なコメントの消し忘れや、コメント規約の確認などに使用することができます。"_s,
        this);
    lblDescription->setObjectName(u"lblDescription"_s);
    lblDescription->setWordWrap(true);
    lblDescription->setContentsMargins(4, 4, 4, 4);

    grdComment = new TqvStringGrid(this);
    grdComment->setObjectName(u"grdComment"_s);
    grdComment->setOptions(goTabs);
    grdComment->setFixedRows(1);
    grdComment->setFixedCols(0);
    grdComment->setColCount(4);
    grdComment->setRowCount(2);
    grdComment->setDefaultCellSize(64, 16);
    grdComment->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdComment->setContextMenuPolicy(Qt::CustomContextMenu);
    grdComment->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        drawCell(painter, col, row, option);
    });
    // Qt delivers the mouse and tooltip events of an item view to its viewport, so a filter on the
    // grid itself would miss them.
    grdComment->viewport()->installEventFilter(this);
    // For a scroll area the position comes in viewport coordinates, so the viewport has to map it.
    connect(grdComment, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popComment->popup(grdComment->viewport()->mapToGlobal(pos));
    });
    connect(grdComment, &QAbstractItemView::doubleClicked, this, [this] { mnuSourceClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(lblDescription);
    layout->addWidget(grdComment, 1);
    resize(640, 480);
}

void TfrmComment::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // A window gets a show event each time it is shown again; the command bar needs its set-up
    // only at the first.
    if (m_shown)
        return;
    m_shown = true;
    tolCmd->setButtonWidth(78);
    tolCmd->setWrapable(true);
    fitCommentColumn();
}

void TfrmComment::resizeEvent(QResizeEvent* event)
{
    TqvForm::resizeEvent(event);
    fitCommentColumn();
}

void TfrmComment::fitCommentColumn()
{
    // The comment column takes what the other three leave: a viewport 640 wide gives 640 - 350 - 3
    // = 287. From 369 down it stays at 16, so that it does not vanish or go negative.
    if (grdComment)
        grdComment->setColWidths(3, std::max(16, grdComment->viewport()->width() - kFixedWidths - 3));
}

bool TfrmComment::eventFilter(QObject* watched, QEvent* event)
{
    if (grdComment && watched == grdComment->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A right click first moves the current cell to the row under the mouse, because the
            // menu's command works on the current row. The header row is left alone, and the event
            // still goes on to the base class.
            const QModelIndex ix = grdComment->indexAt(mouse->position().toPoint());
            if (mouse->button() == Qt::RightButton && ix.isValid() && ix.row() >= grdComment->FixedRows())
                grdComment->setCurrentCell(ix.column(), ix.row());
        } else if (event->type() == QEvent::ToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex ix = grdComment->indexAt(help->pos());
            // The header gives -1 and so does a spot outside the cells; both hide the tooltip, as
            // does a row without a text.
            const int at = ix.isValid() ? ix.row() - 1 : -1;
            if (at >= 0 && size_t(at) < m_rows.size() && !m_rows[size_t(at)].toolTip.isEmpty())
                QToolTip::showText(help->globalPos(), m_rows[size_t(at)].toolTip, grdComment->viewport());
            else
                QToolTip::hideText();
            // The event ends here, so the grid's own tooltip handling does not run after it.
            return true;
        }
    }
    return TqvForm::eventFilter(watched, event);
}

void TfrmComment::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Without the list window there is no connection to read from, and the rows shown stay as they
    // are.
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    setWindowTitle(u"コメントチェック - "_s + connectionCaption(*owner));
    SetTaskCaption(owner->GetConnectInfo(QString(), QString(), true));
    const CancelScope busy;
    // This guard and the one above last until the method returns, the message box included, and
    // also end when the read throws.
    const auto status = qScopeGuard([this] { mainForm().SetDefMessage(); });
    CommentReadOptions options;
    options.zeroBase = mainForm().prpEditor().Leftbar.ZeroBase;
    options.cancelled = [] { return EscPressed(); };
    // m_rows changes only once the read has returned, so an exception leaves the old rows and the
    // grid in step.
    m_rows = readCommentRows(owner->dmSQLServer()->Connection(), ListScriptEnv(*owner), m_programs, options);
    showRows();
    // The grid marks each program whose script could not be written; the box says it once,
    // with the server's reasons, so a refused read is not taken for a program without comments.
    QStringList failed;
    // Only a row for a script that could not be written carries a tooltip, so the filled ones are
    // the failures to name.
    for (const CommentRow& row : m_rows)
        if (!row.toolTip.isEmpty())
            failed << row.program + u": "_s + row.toolTip;
    if (!failed.isEmpty())
        MsgBox(u"スクリプトを作成できなかったプログラムがあります。\n"_s + failed.join(u'\n'), MB_ICONWARNING);
}

void TfrmComment::showRows()
{
    // Taken from the editor settings at each fill, so a new tab width shows after the next
    // refresh.
    const int tabSize = mainForm().prpEditor().Caret.TabSpaceCount;
    // Built from the same rows in the same order as the cells below; an entry skipped here would
    // shift the colours of the rows after it.
    m_segments.clear();
    m_segments.reserve(m_rows.size());
    for (const CommentRow& row : m_rows)
        m_segments.push_back(paintSegments(row.text, row.startState, tabSize));
    // Painting stays off while the cells are being replaced. The guard turns it on again and asks
    // for one repaint, also when filling throws.
    grdComment->setUpdatesEnabled(false);
    const auto on = qScopeGuard([this] {
        grdComment->setUpdatesEnabled(true);
        grdComment->viewport()->update();
    });
    // Dropping the data rows empties them at once, where clearing would touch each cell.
    grdComment->setRowCount(1);
    // One row per comment and one for the header, but at least two: 5 comments give 6 rows, none
    // gives the header and one blank row. That blank row has no entry in m_rows, which is why the
    // other methods check their index.
    grdComment->setRowCount(std::max<int>(2, int(m_rows.size()) + 1));
    grdComment->setHeader({u"プログラム名"_s, u"タイプ"_s, u"行番号"_s, u"コメント"_s});
    grdComment->setColWidths(0, 150);
    grdComment->setColWidths(1, 100);
    grdComment->setColWidths(2, 50);
    fitCommentColumn();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const CommentRow& row = m_rows[i];
        const int r = int(i) + 1;
        grdComment->setCells(0, r, row.program);
        grdComment->setCells(1, r, row.typeName);
        grdComment->setCells(2, r, row.lineNumber);
        grdComment->setCells(3, r, row.text);
    }
}

const std::vector<PaintSegment>& TfrmComment::segments(int gridRow) const
{
    // The result is a reference, so a row without segments needs an empty vector that outlives the
    // call.
    static const std::vector<PaintSegment> none;
    const int at = gridRow - 1;
    return at >= 0 && size_t(at) < m_segments.size() ? m_segments[size_t(at)] : none;
}

void TfrmComment::drawCell(QPainter* painter, int col, int row, const QStyleOptionViewItem& option) const
{
    // Only the comment column is painted here, and only for rows that have segments; the blank row
    // of an empty list has none.
    if (col != 3 || row < 1 || size_t(row - 1) >= m_segments.size())
        return;
    // The grid hands every cell the same painter: whatever is set here must not outlive the cell.
    painter->save();
    const auto restore = qScopeGuard([painter] { painter->restore(); });
    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(rect, selected ? option.palette.highlight() : option.palette.base());
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    int x = rect.left() + 2;
    const QRect area = rect.adjusted(0, 1, 0, 0);
    // Clipped to the cell, so that a long comment does not run into its neighbours.
    painter->setClipRect(rect);
    for (const PaintSegment& run : segments(row)) {
        // Only plain text follows the selection. Comment and message runs keep their green and red
        // in a selected row too.
        QColor colour = selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
        if (run.colour == CommentColour::Comment)
            colour = QColor(0, 128, 0);
        else if (run.colour == CommentColour::Message)
            colour = Qt::red;
        painter->setPen(colour);
        // The width is held at zero or more, since the first run could start right of a very
        // narrow cell.
        painter->drawText(QRect(x, area.top(), std::max(0, rect.right() - x), area.height()),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, run.text);
        x += metrics.horizontalAdvance(run.text);
        // What follows lies outside the cell, so a long line costs no more than its visible part.
        if (x > rect.right())
            break;
    }
}

QWidget* TfrmComment::sourceWindow(const CommentProgram& program)
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return nullptr;
    // Gives "type - database.schema.name @ login @ server.database" plus the connection's suffix.
    // It has to match the title of the source window exactly as that window writes it, or the
    // object is opened again instead of being found.
    const QString caption = ObjectTypeName(program.type) + u" - "_s + program.database + u'.' + program.schema + u'.'
                            + program.name + u" @ "_s + connectionCaption(*owner) + owner->ConnectionSuffix();
    if (QWidget* open = mainForm().FindWindow(QWidget::staticMetaObject, caption, true))
        return open;
    // The opener tells the user itself why a window did not open.
    return owner->OpenObject(program.type, program.database, program.schema, program.name, omSource, false, 0,
                             QString());
}

void TfrmComment::mnuSourceClick()
{
    // Row 0 is the header. The bounds test also covers a double click on the blank row of an empty
    // list.
    const int at = grdComment->Row() - 1;
    if (at < 0 || size_t(at) >= m_rows.size())
        return;
    const CommentRow& row = m_rows[size_t(at)];
    // A row that points to no program has no source to show.
    if (row.programIndex < 0 || size_t(row.programIndex) >= m_programs.size())
        return;
    QWidget* window = sourceWindow(m_programs[size_t(row.programIndex)]);
    bool numeric = false;
    // The line number is kept as text. When it is not a number the source window still opens, as
    // that has already happened, but there is no line to jump to.
    const int line = row.lineNumber.toInt(&numeric);
    if (!window || !numeric)
        return;
    // The window may be of another class or have no memo yet, so each step is checked before the
    // jump.
    if (auto* form = qobject_cast<TqvDefinitionForm*>(window); form && form->fraMemo && form->fraMemo->txtSQL)
        form->fraMemo->txtSQL->Jump(line);
}

ExportTable TfrmComment::exportTable() const
{
    // The program name gets the line-break rule too, like every other cell.
    ExportTable table;
    table.captions = grdComment->Header();
    // Starts below the header, whose texts already went into the captions.
    for (int r = 1; r < grdComment->RowCount(); ++r) {
        QStringList cells = grdComment->Rows(r);
        // value(0) is safe on a short list but the assignment is not: it needs at least one cell,
        // which the grid's four columns provide.
        cells[0] = exportCell(cells.value(0));
        table.rows.push_back(cells);
    }
    return table;
}

void TfrmComment::actExcelExecute()
{
    ExportTableToExcel(this, exportTable(), u"COMMENT"_s, GridWidths{{0, 0, 0, 100}});
}

void TfrmComment::actCopyExecute()
{
    CopyTableToClipboard(exportTable(), ClipboardRules{false, true});
}

void TfrmComment::LoadWindowSize()
{
    // Must use the same key as SaveWindowSize, or the stored size is not found again.
    LoadNormalWindowSize(*this, kCommentSizeKey);
}

void TfrmComment::SaveWindowSize()
{
    SaveNormalWindowSize(*this, kCommentSizeKey);
}

void InstallCommentWindow()
{
    TfrmObject::SetObjectCommand(u"actComment"_s, [](TfrmObject& window) {
        // With nothing selected m_programs would be empty and there would be nothing to read, so
        // no window opens. The returned pointer can be ignored, as the window deletes itself when
        // closed.
        if (window.SelectedObjectCount() > 0)
            TfrmComment::ShowWindow(window);
    });
}
