/*
 * Shows the saved SQL texts in a dialog, history on one tab and favorites on the other, and
 * reports the chosen one as a letter plus a row number. Both tabs share one list view, which
 * BuildList moves to the current page and refills from that page's index list. List rows and index
 * entries must stay at equal positions, because preview, deletion, moving and renaming find the
 * entry by its row. Changes go straight into the index lists, so leaving with cancel does not take
 * them back.
 */
#include "sqleditor/fsqllog.h"

#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvsub_editor.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "shell/qvforms.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSqlColumnMargin = 21;
// Pixels of the toolbar's width that the find panel leaves to the buttons beside it.
constexpr int kFindPanelMargin = 370;

// Each page has its own key for the width; without a registry or the key, 160 stands.
int captionColumnWidth(bool history)
{
    int width = 160;
    if (Registry && Registry->OpenKeyReadOnly(RegistryPath(history ? u"GUI\\SQLLOGHIS"_s : u"GUI\\SQLLOGFAV"_s))) {
        width = Registry->GetInteger(u"INDEX1"_s, width);
        Registry->CloseKey();
    }
    return width;
}

} // namespace

SqlHistoryStore ProgramHistoryStore(const TfrmMain& main)
{
    // The encoding goes in by address, so the object OptionEncoding returns must outlive the
    // store.
    return {Option.TempDir, &OptionEncoding(), main.SQLLogIndexWritable(), main.SQLLogFavoriteIndexWritable()};
}

QString LoadHistoryEntryText(const TfrmMain& main, const QString& fileName)
{
    const WaitCursor wait;
    try {
        return ReadEntryText(ProgramHistoryStore(main), fileName);
    } catch (const TextFileError&) {
        // An entry whose file is gone shows as an empty editor.
        return QString();
    }
}

// Returns "H2", for example, for the third history entry and "F0" for the first favorite; a
// cancelled dialog gives -1 as its number. The size is loaded before exec and saved after it, also
// on cancel.
QString TfrmSQLLog::ShowWindow(TqvForm& AOwner)
{
    TfrmSQLLog dialog(AOwner, ProgramHistoryStore(AOwner.mainForm()));
    const QPoint origin = AOwner.mapToGlobal(QPoint(0, 0));
    dialog.move(origin.x() + dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight), origin.y());
    dialog.LoadWindowSize();
    dialog.exec();
    const QString result = dialog.Result();
    dialog.SaveWindowSize();
    return result;
}

TfrmSQLLog::TfrmSQLLog(TqvForm& AOwner, SqlHistoryStore store)
    : QDialog(&AOwner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                           | Qt::WindowStaysOnTopHint),
      m_store(std::move(store))
{
    setObjectName(u"frmSQLLog"_s);
    setWindowTitle(u"SQL 一覧"_s);
    setWindowIcon(AOwner.windowIcon());
    // The toolbars take the actions and the signals need the widgets, so actions, layout and
    // signals come in this order.
    createActions(AOwner);
    createLayout();
    connectSignals();
    ApplyOptionFont(txtSQL);
}

TfrmSQLLog::~TfrmSQLLog() = default;

void TfrmSQLLog::createActions(TqvForm& owner)
{
    const TqvImageList& images = owner.mainForm().imgButton();
    const auto make = [this, &images](const QString& name, const QString& caption, int image) {
        auto* a = new QAction(images.icon(image), caption, this);
        a->setObjectName(name);
        return a;
    };
    btnSelect = make(u"btnSelect"_s, u"選択(&S)"_s, 15);
    btnRegist = make(u"btnRegist"_s, u"登録(&R)"_s, 103);
    btnDel = make(u"btnDel"_s, u"削除(&D)"_s, 41);
    btnExit = make(u"btnExit"_s, u"終了(&X)"_s, 42);
    btnUp = make(u"btnUp"_s, u"上に移動"_s, 35);
    btnDown = make(u"btnDown"_s, u"下に移動"_s, 36);
    btnFind = make(u"btnFind"_s, u"検索"_s, 23);
    mnuRename = new QAction(u"名前の変更(&M)"_s, this);
    mnuRename->setObjectName(u"mnuRename"_s);
    mnuRename->setToolTip(u"名前の変更"_s);
    mnuRename->setStatusTip(u"選択中のオブジェクトの名前を変更します。"_s);
}

void TfrmSQLLog::createLayout()
{
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction* a : {btnSelect, btnRegist, btnDel, btnExit})
        tolCmd->addAction(a);
    tolOption = new QToolBar(tolCmd);
    tolOption->setObjectName(u"tolOption"_s);
    tolOption->setIconSize(QSize(16, 16));
    tolOption->addAction(btnUp);
    tolOption->addAction(btnDown);
    tolOption->addSeparator();
    tolOption->addAction(btnFind);
    // The small toolbar sits in the large one as a widget, so showEvent's cast to QToolButton
    // passes over it.
    tolCmd->addWidget(tolOption);
    pnlFind = new QWidget(tolCmd);
    pnlFind->setObjectName(u"pnlFind"_s);
    auto* findRow = new QHBoxLayout(pnlFind);
    findRow->setContentsMargins(2, 0, 2, 0);
    txtFind = new QLineEdit(pnlFind);
    txtFind->setObjectName(u"txtFind"_s);
    findRow->addWidget(txtFind);
    tolCmd->addWidget(pnlFind);

    pagSQLList = new QTabWidget(this);
    pagSQLList->setObjectName(u"pagSQLList"_s);
    for (QWidget** page : {&tabSQLHistory, &tabFavoriteSQL}) {
        *page = new QWidget(pagSQLList);
        auto* box = new QVBoxLayout(*page);
        box->setContentsMargins(0, 0, 0, 0);
    }
    tabSQLHistory->setObjectName(u"tabSQLHistory"_s);
    tabFavoriteSQL->setObjectName(u"tabFavoriteSQL"_s);
    // HistoryPage tests for index 0, so the history has to be the first tab.
    pagSQLList->addTab(tabSQLHistory, u"SQL履歴"_s);
    pagSQLList->addTab(tabFavoriteSQL, u"お気に入りSQL"_s);
    lstSQL = new TqvListView(tabSQLHistory);
    lstSQL->setObjectName(u"lstSQL"_s);
    lstSQL->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSQL->setSortID(0);
    // Rows stand in the order of their index file: a sort would point them at other entries.
    lstSQL->header()->setSectionsClickable(false);
    lstSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    tabSQLHistory->layout()->addWidget(lstSQL);
    popSqlLogMenu = new QMenu(this);
    popSqlLogMenu->setObjectName(u"popSqlLogMenu"_s);
    popSqlLogMenu->addAction(mnuRename);

    txtSQL = new TqvMemo(this);
    txtSQL->setObjectName(u"txtSQL"_s);
    txtSQL->setReadOnly(true);
    m_split = new QSplitter(Qt::Vertical, this);
    m_split->setChildrenCollapsible(false);
    m_split->addWidget(pagSQLList);
    m_split->addWidget(txtSQL);
    m_split->setStretchFactor(0, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tolCmd);
    column->addWidget(m_split, 1);
    resize(640, 480);
}

void TfrmSQLLog::connectSignals()
{
    connect(btnSelect, &QAction::triggered, this, &TfrmSQLLog::btnSelectClick);
    connect(btnExit, &QAction::triggered, this, &TfrmSQLLog::btnExitClick);
    connect(btnDel, &QAction::triggered, this, &TfrmSQLLog::btnDelClick);
    connect(btnUp, &QAction::triggered, this, [this] { MoveSelected(-1); });
    connect(btnDown, &QAction::triggered, this, [this] { MoveSelected(1); });
    connect(btnRegist, &QAction::triggered, this, &TfrmSQLLog::btnRegistClick);
    connect(btnFind, &QAction::triggered, this, &TfrmSQLLog::btnFindClick);
    connect(mnuRename, &QAction::triggered, this, &TfrmSQLLog::StartRename);
    // setText moves the cursor to the end, hence the saved position; it emits textChanged but not
    // textEdited, so this handler does not call itself.
    connect(txtFind, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int at = txtFind->cursorPosition();
        txtFind->setText(text.toUpper());
        txtFind->setCursorPosition(at);
    });
    connect(txtFind, &QLineEdit::returnPressed, this, &TfrmSQLLog::btnFindClick);
    // Connected after the tabs were added, because the first addTab changes the current index and
    // would build the list too early.
    connect(pagSQLList, &QTabWidget::currentChanged, this, &TfrmSQLLog::BuildList);
    connect(lstSQL, &QAbstractItemView::doubleClicked, this, &TfrmSQLLog::btnSelectClick);
    connect(lstSQL, &QAbstractItemView::clicked, this, &TfrmSQLLog::ShowPreview);
    connect(lstSQL->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        UpdateButtons();
        ShowPreview();
    });
    // The slot rewrites the caption through the reference, so it has to run before the signal
    // returns; a queued call could not do that.
    connect(lstSQL, &TqvListView::OnEdited, this, &TfrmSQLLog::lstSQLEdited, Qt::DirectConnection);
    connect(lstSQL, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        mnuRename->setVisible(!HistoryPage());
        mnuRename->setEnabled(lstSQL->Selected() >= 0);
        if (!HistoryPage())
            popSqlLogMenu->popup(lstSQL->viewport()->mapToGlobal(at));
    });
    lstSQL->installEventFilter(this);
}

bool TfrmSQLLog::HistoryPage() const
{
    return pagSQLList->currentIndex() == 0;
}

QStringList& TfrmSQLLog::PageIndex() const
{
    return HistoryPage() ? SQLLogIndex : SQLLogFavoriteIndex;
}

void TfrmSQLLog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come again, for instance after minimizing; the list is built only for the
    // first.
    if (m_built)
        return;
    for (QAction* a : tolCmd->actions())
        if (auto* button = qobject_cast<QToolButton*>(tolCmd->widgetForAction(a)))
            button->setMinimumWidth(78);
    BuildList();
}

// Refills the shared list for the current tab, on the first show and on each tab change; one row
// is added per index line, whatever became of its file.
void TfrmSQLLog::BuildList()
{
    const WaitCursor wait;
    m_built = true;
    const bool history = HistoryPage();
    QWidget* page = history ? tabSQLHistory : tabFavoriteSQL;
    if (lstSQL->parentWidget() != page) {
        lstSQL->setParent(page);
        page->layout()->addWidget(lstSQL);
        // setParent hides a widget, so it must be shown again on the new page.
        lstSQL->show();
    }
    lstSQL->clear();
    txtSQL->setText(QString());
    lstSQL->setColumns({{history ? u"発行日時"_s : u"SQL名"_s, captionColumnWidth(history)}, {u"SQL文"_s, 100}});
    // Editing is open on the favorites page alone, where lstSQLEdited stores the new name.
    lstSQL->setReadOnly(history);
    UpdateButtons();
    const QString dateTimeFormat = Option.DateFormat + u' ' + Option.TimeFormat;
    std::vector<TqvListItem> items;
    items.reserve(size_t(PageIndex().size()));
    for (const QString& line : std::as_const(PageIndex())) {
        TqvListItem item;
        // A history line is the file name itself, while a favorite line also carries a name and
        // has to be parsed.
        const FavoriteEntry favorite = history ? FavoriteEntry{line, QString()} : ParseFavoriteLine(line);
        // A file that went missing keeps its row, so positions still match the index.
        const EntrySummary summary = ReadEntrySummary(m_store, favorite.fileName);
        item.caption = history ? (summary.ok ? summary.modified.toString(dateTimeFormat) : QString()) : favorite.name;
        item.subItems << summary.sqlText;
        items.push_back(std::move(item));
    }
    lstSQL->addItems(std::move(items));
    fitSqlColumn();
    UpdateButtons();
}

void TfrmSQLLog::fitSqlColumn()
{
    // The SQL column takes what the first one leaves: 620 - 160 - 21 gives 439; a narrow list
    // gives 0, not a negative width.
    lstSQL->setColumnWidth(1, qMax(0, lstSQL->width() - lstSQL->columnWidth(0) - kSqlColumnMargin));
}

void TfrmSQLLog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    fitSqlColumn();
    // A toolbar 640 wide inside gives 270; below 370 the panel gets width 0.
    pnlFind->setFixedWidth(qMax(0, tolCmd->contentsRect().width() - kFindPanelMargin));
}

void TfrmSQLLog::UpdateButtons()
{
    const bool selected = lstSQL->count() > 0 && lstSQL->Selected() >= 0;
    for (QAction* a : {btnSelect, btnDel, btnUp, btnDown})
        a->setEnabled(selected);
    btnRegist->setEnabled(selected && HistoryPage());
}

void TfrmSQLLog::ShowPreview()
{
    const int row = lstSQL->Selected();
    if (row < 0)
        return;
    // value() returns an empty string for a row past the end of the index instead of asserting as
    // at() would.
    const QString line = PageIndex().value(row);
    const QString file = HistoryPage() ? line : ParseFavoriteLine(line).fileName;
    QString text;
    try {
        text = ReadEntryText(m_store, file);
    } catch (const TextFileError&) {
        // An entry whose file is gone previews as nothing.
    }
    txtSQL->setText(text);
    txtSQL->setCursorPosition(0, 0);
}

QString TfrmSQLLog::Result() const
{
    return (HistoryPage() ? u"H"_s : u"F"_s) + QString::number(m_chosen);
}

void TfrmSQLLog::btnSelectClick()
{
    const int row = lstSQL->Selected();
    if (row < 0)
        return;
    // Stored before accept, since ShowWindow reads it through Result after exec has returned.
    m_chosen = row;
    accept();
}

void TfrmSQLLog::btnExitClick()
{
    reject();
}

// The Esc key and the window's close button end here too, so each way of cancelling resets the
// choice to -1.
void TfrmSQLLog::reject()
{
    m_chosen = -1;
    QDialog::reject();
}

// Drops the index lines and the rows; the entries' files are not touched here.
void TfrmSQLLog::btnDelClick()
{
    QList<int> rows = lstSQL->selectedRows();
    QStringList& index = PageIndex();
    // Goes from the last row back, which relies on ascending rows: with 1 and 3 selected, 3 goes
    // first, whereas removing 1 first would make 3 point at the former row 4.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        if (*it < index.size())
            index.removeAt(*it);
        lstSQL->removeItem(*it);
    }
    txtSQL->setText(QString());
    UpdateButtons();
}

void TfrmSQLLog::MoveSelected(int step)
{
    const QList<int> rows = lstSQL->selectedRows();
    if (rows.size() > 1) {
        MsgBox(u"同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"_s, MB_ICONWARNING);
        return;
    }
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    const int to = row + step;
    QStringList& index = PageIndex();
    // The first row cannot go up (0 - 1 = -1) nor the last one down; both rows must also exist in
    // the index, as swapItemsAt needs valid positions.
    if (to < 0 || to >= lstSQL->count() || to >= index.size() || row >= index.size())
        return;
    // Index and list are swapped alike to stay in step. The list row is copied before it is
    // overwritten, so that it can be written to its new place.
    index.swapItemsAt(row, to);
    TqvListItem moved = lstSQL->item(row);
    lstSQL->setItem(row, lstSQL->item(to));
    lstSQL->setItem(to, std::move(moved));
    // The selection follows the moved row, so pressing the button again moves the same entry on.
    lstSQL->selectOnly(to);
    lstSQL->setFocus();
}

void TfrmSQLLog::btnRegistClick()
{
    if (!HistoryPage())
        return;
    const QList<int> rows = lstSQL->selectedRows();
    try {
        // From the last to the first, so the first selected ends at the top.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            RegisterFavorite(SQLLogFavoriteIndex, SQLLogIndex.value(*it), m_store);
    } catch (const TextFileError&) {
        // Entries registered before the failing one are not taken back.
        MsgBox(u"ファイルの書き込みに失敗しました。"_s, MB_ICONERROR);
        return;
    }
    MsgBox(u"お気に入りSQLに登録しました。"_s, MB_ICONINFORMATION);
}

void TfrmSQLLog::btnFindClick()
{
    if (txtFind->text().trimmed().isEmpty())
        return;
    FindInListView(txtFind, lstSQL);
}

void TfrmSQLLog::StartRename()
{
    if (HistoryPage() || lstSQL->Selected() < 0)
        return;
    lstSQL->edit(lstSQL->model()->index(lstSQL->Selected(), 0));
}

void TfrmSQLLog::lstSQLEdited(int row, QString& caption)
{
    if (HistoryPage() || row < 0 || row >= SQLLogFavoriteIndex.size())
        return;
    // Keeps the file name and replaces the name. The line is then parsed again so that the list
    // shows the name exactly as it was stored.
    SQLLogFavoriteIndex[row] = FavoriteLine(ParseFavoriteLine(SQLLogFavoriteIndex[row]).fileName, caption);
    caption = ParseFavoriteLine(SQLLogFavoriteIndex[row]).name;
}

bool TfrmSQLLog::eventFilter(QObject* watched, QEvent* event)
{
    // While a caption is being edited the keys pass through; otherwise Delete would remove the
    // entry and Enter would close the dialog.
    if (watched != lstSQL || event->type() != QEvent::KeyPress || lstSQL->isEditing())
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        btnSelectClick();
        // Returning true swallows the key, so the list does not act on it as well.
        return true;
    case Qt::Key_Delete:
        btnDelClick();
        return true;
    case Qt::Key_F2:
        // The history's captions are dates, not names.
        StartRename();
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

void TfrmSQLLog::LoadWindowSize()
{
    if (!Registry || !Registry->OpenKeyReadOnly(RegistryPath(u"GUI\\SQLLOG"_s)))
        return;
    if (!isMaximized() && !isMinimized())
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
    Registry->CloseKey();
}

void TfrmSQLLog::SaveWindowSize() const
{
    // A maximized or minimized window leaves the last saved size in place. The key is opened by
    // the last operand, so an early return has no open key to close.
    if (isMaximized() || isMinimized() || !Registry || !Registry->OpenKey(RegistryPath(u"GUI\\SQLLOG"_s), true))
        return;
    Registry->WriteInteger(u"Width"_s, width());
    Registry->WriteInteger(u"Height"_s, height());
    Registry->CloseKey();
}
