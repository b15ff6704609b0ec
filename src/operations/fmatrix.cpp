/*
 * Shows a matrix for the objects selected in the owning list, on three tab pages, and exports it
 * to an Excel workbook or the clipboard. Reload takes the owner's selection, lets readMatrix fill
 * a MatrixBuilder and passes the result to showGrid; the exports read the cells back from the grid
 * instead of the database. One grid widget serves all pages: it moves to the page that is shown,
 * and a page change reads the data anew. m_reloading keeps such a change from starting a second
 * read inside a running one.
 */
#include "operations/fmatrix.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/fxlssql.h"
#include "controls/qvtableexport.h"
#include "controls/rdata_export.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/fmatrix_excel.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kReadFailed = u"マトリックス表を読み込めませんでした。"_s;

constexpr int kMatrixImage = 1;
constexpr int kCellSize = 18;
const QString kMatrixSizeKey = QStringLiteral("GUI\\MATRIX");
// Maps the tab index to the page's content: tab 0 is UsedBy, 1 is Uses, 2 is Fields. createLayout
// takes the captions from it and page() the kind to read, so the two stay in step.
constexpr MatrixPage kPageOrder[] = {MatrixPage::UsedBy, MatrixPage::Uses, MatrixPage::Fields};

QString matrixCaption(const TfrmObject& owner)
{
    const TdmSQLServer& dm = *owner.dmSQLServer();
    return u"マトリックス表 - "_s + dm.Login().trimmed() + u" @ "_s + dm.Server().trimmed() + u'.'
           + dm.DataBase().trimmed();
}

} // namespace

TfrmMatrix::TfrmMatrix(TfrmObject& AOwner) : TqvForm(AOwner)
{
    setObjectName(u"frmMatrix"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"マトリックス表"_s);
    // The toolbar built in createLayout takes these actions, so they have to exist first. Nothing
    // is read from the database here; ShowWindow starts the first read.
    createActions();
    createLayout();
    FormCreate();
    CreateTaskButton();
    SetObjectIcon(kMatrixImage);
}

TfrmMatrix::~TfrmMatrix() = default;

// Reads before showing, so a window whose first read throws never appears. It is deleted here,
// since no close will come to do it, and the error goes on to the caller. Once shown, the window
// deletes itself on closing, and the returned pointer is good only until then.
TfrmMatrix* TfrmMatrix::ShowWindow(TfrmObject& AOwner)
{
    auto* window = new TfrmMatrix(AOwner);
    try {
        window->Reload(nullptr);
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

void TfrmMatrix::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    const auto make = [this, &images](const QString& name, const QString& caption, int image) {
        auto* a = new QAction(images.icon(image), caption, this);
        a->setObjectName(name);
        return a;
    };
    actRefresh = make(u"actRefresh"_s, u"最新(&R)"_s, 16);
    actOutput = make(u"actOutput"_s, u"出力(&O)"_s, 36);
    actExcel = make(u"actExcel"_s, u"Excel出力(&E)"_s, 44);
    actCopy = make(u"actCopy"_s, u"クリップボード出力(&C)"_s, 21);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42);
    popOutput = new QMenu(this);
    popOutput->setObjectName(u"popOutput"_s);
    popOutput->addAction(actExcel);
    popOutput->addAction(actCopy);
    mnuMatrix = new QMenu(u"マトリックス表(&O)"_s, this);
    mnuMatrix->setObjectName(u"mnuMatrix"_s);
    mnuMatrix->addAction(actRefresh);
    mnuMatrix->addAction(actExcel);
    mnuMatrix->addAction(actCopy);
    mnuMatrix->addSeparator();
    mnuMatrix->addAction(actExit);
    // Reload lets read errors through. Here and on a page change RunUserAction takes the call
    // together with the failure text, while the first read's errors go to the caller of
    // ShowWindow.
    connect(actRefresh, &QAction::triggered, this, [this] { RunUserAction([this] { Reload(actRefresh); }, kReadFailed); });
    connect(actExcel, &QAction::triggered, this, [this] { actExcelExecute(); });
    connect(actCopy, &QAction::triggered, this, [this] { actCopyExecute(); });
    connect(actExit, &QAction::triggered, this, [this] { close(); });
}

void TfrmMatrix::createLayout()
{
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tolCmd->addAction(actRefresh);
    tolCmd->addAction(actOutput);
    // actOutput has no handler connected here; its button gets the menu with the two export
    // actions.
    if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(actOutput)))
        SetDropDownMenu(button, popOutput);
    tolCmd->addAction(actExit);

    pagMatrix = new QTabWidget(this);
    pagMatrix->setObjectName(u"pagMatrix"_s);
    // Stands in tab order, not in the order of the digits: tabObject2 is the first tab. names,
    // pages and kPageOrder share one index.
    const QString names[] = {u"tabObject2"_s, u"tabObject1"_s, u"tabField"_s};
    for (int i = 0; i < 3; ++i) {
        auto* page = new QWidget(pagMatrix);
        page->setObjectName(names[i]);
        auto* box = new QVBoxLayout(page);
        box->setContentsMargins(0, 0, 0, 0);
        pages[size_t(i)] = page;
        pagMatrix->addTab(page, MatrixPageCaption(kPageOrder[i]));
    }
    grdMatrix = new TqvStringGrid(pages[0]);
    grdMatrix->setObjectName(u"grdMatrix"_s);
    grdMatrix->setOptions({});
    // Two header rows and columns from the start, so their headers are the ones sized below.
    grdMatrix->setFixedRows(2);
    grdMatrix->setFixedCols(2);
    grdMatrix->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grdMatrix->setDefaultCellSize(kCellSize, kCellSize);
    grdMatrix->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdMatrix->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdMatrix->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        drawCell(painter, col, row, option.rect);
    });
    pages[0]->layout()->addWidget(grdMatrix);
    // Connected after the tabs and the grid are made: adding the first tab already emits
    // currentChanged, and pagMatrixChange would then use a grid that does not exist yet.
    connect(pagMatrix, &QTabWidget::currentChanged, this, [this] { pagMatrixChange(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pagMatrix, 1);
    resize(640, 480);
}

void TfrmMatrix::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // The button widths are set at the first show only; later shows stop here.
    if (m_shown)
        return;
    m_shown = true;
    for (QAction* action : tolCmd->actions())
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(78);
}

MatrixPage TfrmMatrix::page() const
{
    // currentIndex() is -1 when no tab is current; the clamp turns that into the first page.
    return kPageOrder[std::clamp(pagMatrix->currentIndex(), 0, 2)];
}

// Copies the owner's selected rows into items: sub-items 0 and 1 are database and schema, the
// caption is the name, and sub-item 2 holds the type's name, which is turned into its number.
// Without an owner the result is empty.
std::vector<MatrixItem> TfrmMatrix::selectedItems() const
{
    std::vector<MatrixItem> items;
    const TfrmObject* owner = OwnerForm();
    if (!owner)
        return items;
    const TqvListView& list = *owner->lstObject();
    for (int row : list.selectedRows()) {
        const TqvListItem& item = list.item(row);
        items.push_back({item.subItems.value(0), item.subItems.value(1), item.caption,
                         ObjectTypeOfName(item.subItems.value(2))});
    }
    return items;
}

void TfrmMatrix::pagMatrixChange()
{
    QWidget* target = pages[size_t(std::clamp(pagMatrix->currentIndex(), 0, 2))];
    // The grid is taken along to the page now shown. setParent() hides a widget, hence the show()
    // after it.
    if (grdMatrix->parentWidget() != target) {
        grdMatrix->setParent(target);
        target->layout()->addWidget(grdMatrix);
        grdMatrix->show();
    }
    if (!m_reloading)
        RunUserAction([this] { Reload(pagMatrix); }, kReadFailed);
}

void TfrmMatrix::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    setWindowTitle(matrixCaption(*owner));
    SetTaskCaption(owner->GetConnectInfo(QString(), QString(), true));
    const std::vector<MatrixItem> items = selectedItems();
    // Taken once, so that the builder and the read below work for the same page.
    const MatrixPage shown = page();
    MatrixBuilder builder(shown != MatrixPage::Fields);
    const CancelScope busy;
    // Guards run in reverse order on every way out, exceptions included: m_reloading is cleared
    // first, then the status message is reset, and busy ends last.
    const auto status = qScopeGuard([this] { mainForm().SetDefMessage(); });
    MatrixReadOptions options;
    options.server = owner->serverKind();
    options.useLowerName = Option.UseLowerName;
    options.cancelled = [] { return EscPressed(); };
    options.progress = [this](int k, int n) { mainForm().SetLoopMessage(k, n); };
    m_reloading = true;
    const auto done = qScopeGuard([this] { m_reloading = false; });
    // On an error the grid shows what the builder holds so far, without fixed headers, so that the
    // previous contents do not stay under the new caption; then the error goes on to the caller.
    try {
        readMatrix(owner->dmSQLServer()->Connection(), shown, items, builder, options);
    } catch (...) {
        showGrid(builder.grid(false), false);
        throw;
    }
    showGrid(builder.grid(true), true);
}

void TfrmMatrix::showGrid(const MatrixGrid& grid, bool fixHeaders)
{
    // Painting is off while the cells are filled. The guard turns it on again at the early return
    // below as well.
    grdMatrix->setUpdatesEnabled(false);
    const auto on = qScopeGuard([this] {
        grdMatrix->setUpdatesEnabled(true);
        grdMatrix->viewport()->update();
    });
    // The fixed counts drop to 0 first, because the grid then passes through 0 rows and 1 column,
    // fewer than the two it normally keeps fixed.
    grdMatrix->setFixedRows(0);
    grdMatrix->setFixedCols(0);
    // Dropping every row empties the grid at once, where clearing would touch each cell.
    grdMatrix->setRowCount(0);
    grdMatrix->setColCount(1);
    grdMatrix->setRowCount(grid.rows);
    grdMatrix->setColCount(grid.cols);
    for (const MatrixCell& cell : grid.cells) {
        grdMatrix->setCells(cell.col, cell.row, cell.text);
        // drawCell makes the same test, so a cell without a positive type gets no icon.
        if (cell.type > 0)
            grdMatrix->setObjects(cell.col, cell.row, cell.type);
    }
    // After a failed read the grid stays without fixed rows and columns; the next successful
    // Reload sets both back to 2.
    if (!fixHeaders)
        return;
    grdMatrix->setFixedRows(2);
    grdMatrix->setFixedCols(2);
    const QFontMetrics metrics(font());
    // The present sizes go in with a function that measures text in the window's font, and the
    // four results are applied to the two header rows and columns.
    MatrixHeaderSizes current{grdMatrix->RowHeights(0), grdMatrix->RowHeights(1), grdMatrix->ColWidths(0),
                              grdMatrix->ColWidths(1)};
    const MatrixHeaderSizes sizes =
        matrixHeaderSizes(grid, [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }, current);
    grdMatrix->setRowHeights(0, sizes.row0Height);
    grdMatrix->setRowHeights(1, sizes.row1Height);
    grdMatrix->setColWidths(0, sizes.col0Width);
    grdMatrix->setColWidths(1, sizes.col1Width);
}

// Paints two kinds of cell: column 0 from row 1 down as upright row headers, and rows 0 and 1 from
// column 1 on as turned column headers. Other cells, the corner (0, 0) among them, are left alone.
void TfrmMatrix::drawCell(QPainter* painter, int col, int row, const QRect& rect) const
{
    const bool rowHeader = col == 0 && row >= 1;
    const bool turned = (row == 0 || row == 1) && col >= 1;
    if (!rowHeader && !turned)
        return;
    const QString text = grdMatrix->Cells(col, row);
    const int type = grdMatrix->Objects(col, row).toInt();
    // Leaves the cell's last pixel column and row unfilled.
    painter->fillRect(rect.adjusted(0, 0, -1, -1), palette().button());
    painter->setPen(palette().color(QPalette::ButtonText));
    if (rowHeader) {
        // The icon covers 16 pixels from left + 2, so text starting at left + 20 clears it by two.
        // The max() keeps the width from going negative in a narrow column.
        painter->drawText(QRect(rect.left() + 20, rect.top() + 2, std::max(0, rect.width() - 20), rect.height()),
                          Qt::AlignLeft | Qt::AlignTop, text);
        if (type > 0)
            ObjectImages().icon(type).paint(painter, QRect(rect.left() + 2, rect.top(), 16, 16));
        return;
    }
    // Turned a quarter to the left, the text reads upwards from the cell's foot.
    const int foot = row == 0 ? rect.bottom() - 2 : rect.bottom() - 22;
    painter->save();
    // In a cell from 0 to 99, foot is 97 in row 0 and 77 in row 1, where the icon takes 79 to 94
    // below the text. After the turn the text's width runs up the cell, so the rectangle is foot -
    // top wide and as high as the cell is broad, less two.
    painter->translate(rect.left() + 2, foot);
    painter->rotate(-90);
    painter->drawText(QRect(0, 0, std::max(0, foot - rect.top()), rect.width() - 2), Qt::AlignLeft | Qt::AlignTop, text);
    // The icon below is placed in the cell's own coordinates, so the turn has to be undone first.
    painter->restore();
    if (row == 1 && type > 0)
        ObjectImages().icon(type).paint(painter, QRect(rect.left() + 1, rect.bottom() - 20, 16, 16));
}

// Takes every row as text, headers included, for both exports; the object types kept beside the
// cells are not part of it.
std::vector<QStringList> TfrmMatrix::gridRows() const
{
    std::vector<QStringList> rows;
    rows.reserve(size_t(grdMatrix->RowCount()));
    for (int r = 0; r < grdMatrix->RowCount(); ++r)
        rows.push_back(grdMatrix->Rows(r));
    return rows;
}

void TfrmMatrix::actExcelExecute()
{
    const QString suggested = UniqueFileName(QDir(Option.ExcelDir).filePath(u"MATRIX.xlsx"_s));
    const std::optional<QString> file = AskExportFile(this, suggested, ExcelFileFilters());
    if (!file)
        return;
    InstallMatrixTemplate(QCoreApplication::applicationDirPath() + u"/xlsdef"_s, AppDataDir);
    // With no template set in the options, the name of the output file goes to matrixTemplateFile
    // instead.
    const QString named = Option.ExcelFormMatrix.isEmpty() ? *file : Option.ExcelFormMatrix;
    const QString templateFile = matrixTemplateFile(named);
    // Both names are tested, since an .xlsx target can still be paired with an .xls template.
    // Nothing has been written to the target yet.
    if (isOldWorkbookName(*file) || isOldWorkbookName(templateFile)) {
        MsgBox(u"Excel 97-2003形式(.xls)のファイルは使用できません。"_s, MB_ICONWARNING);
        return;
    }
    MatrixWorkbookInput in;
    in.rows = gridRows();
    in.cols = grdMatrix->ColCount();
    in.caption = MatrixPageCaption(page());
    in.file = *file;
    in.templateFile = templateFile;
    in.blockRows = Option.ExcelMatrixRow;
    in.blockCols = Option.ExcelMatrixCol;
    MatrixWorkbookResult result;
    try {
        // Both guards end with the try block, so the status message is reset before any of the
        // boxes below opens.
        const CancelScope busy;
        const auto status = qScopeGuard([this] { mainForm().SetDefMessage(); });
        result = writeMatrixWorkbook(in, [] { return EscPressed(); },
                                     [this](int done, int count) { mainForm().SetLoopMessage(done, count); });
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"ファイル %1 を出力できませんでした。"_s.arg(QDir::toNativeSeparators(*file)));
        return;
    }
    // The folder is remembered after a cancelled export too, but not after a failed one.
    // absolutePath() gives C:/out for C:/out/MATRIX.xlsx, and the slash is added to it.
    Option.ExcelDir = QFileInfo(*file).absolutePath() + u'/';
    // The total in this message counts all grid rows, the header rows among them.
    if (result.cancelled) {
        // The rows written before Esc were saved: the file holds only part of the matrix.
        MsgBox(u"処理を中断しました。\n%1 / %2 行を出力しました。"_s.arg(result.rowsWritten).arg(in.rows.size()),
               MB_ICONWARNING);
        return;
    }
    MsgBox(u"ファイルが出力されました。"_s, MB_ICONINFORMATION);
}

void TfrmMatrix::actCopyExecute()
{
    // Every row and column, the headers included, the cells as they stand.
    ExportTable table;
    table.rows = gridRows();
    CopyTableToClipboard(table, ClipboardRules{false, false});
}

// Uses the same key as SaveWindowSize; if the two differed, a saved size would not be found again.
void TfrmMatrix::LoadWindowSize()
{
    LoadNormalWindowSize(*this, kMatrixSizeKey);
}

void TfrmMatrix::SaveWindowSize()
{
    SaveNormalWindowSize(*this, kMatrixSizeKey);
}

void InstallMatrixWindow()
{
    TfrmObject::SetObjectCommand(u"actMatrix"_s, [](TfrmObject& window) {
        // With nothing selected the command does nothing, as the matrix is built from the
        // selection.
        if (window.SelectedObjectCount() > 0)
            TfrmMatrix::ShowWindow(window);
    });
}
