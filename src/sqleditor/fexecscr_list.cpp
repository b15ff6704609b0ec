// The file browser and the run list of the script runner: adding, ordering, removing and
// opening scripts, and files dropped on the window.
#include "sqleditor/fexecscr.h"

#include "controls/qvmemo.h"
#include "core/widgets/qvsub_msg.h"
#include "sqleditor/filedrop.h"
#include "sqleditor/fexecscr_model.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The folder and every folder above it, the top first: the folder box offers the way up.
QStringList folderChain(const QString& folder)
{
    // Prepending turns the climb round: for /home/ann the list is /, /home, /home/ann. The folder
    // itself is thus the last entry, which is why both callers select count() - 1.
    QStringList chain;
    QDir dir(folder);
    chain.prepend(dir.absolutePath());
    while (dir.cdUp())
        chain.prepend(dir.absolutePath());
    return chain;
}

} // namespace

void TfrmExecScript::createFilePanel()
{
    pnlFile = new QWidget(spl2);
    pnlFile->setObjectName(u"pnlFile"_s);
    pnlFile->setMinimumWidth(kSplitterMinimum);
    cmbFolder = new QComboBox(pnlFile);
    cmbFolder->setObjectName(u"cmbFolder"_s);
    cmbFolder->setEditable(true);
    cmbFolder->setInsertPolicy(QComboBox::NoInsert);
    cmbFolder->setMaxVisibleItems(20);
    auto* btnSelect = new QToolButton(pnlFile);
    btnSelect->setObjectName(u"btnSelect"_s);
    btnSelect->setDefaultAction(actSelect);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(u"ファイルの場所"_s, pnlFile));
    top->addWidget(cmbFolder, 1);

    m_files = new QFileSystemModel(this);
    m_files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_files->setReadOnly(false);   // names are edited in place
    // The model stays at the top of the file system; which folder shows is the view's root index,
    // set below and in SetFolder.
    m_files->setRootPath(QDir::rootPath());
    lstFile = new QTreeView(pnlFile);
    lstFile->setObjectName(u"lstFile"_s);
    lstFile->setModel(m_files);
    lstFile->setRootIsDecorated(false);
    // Folders do not open in place: a double click enters one through lstFileDoubleClick, so the
    // view shows one level at a time.
    lstFile->setItemsExpandable(false);
    lstFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFile->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A double click is left out of the edit triggers, because it opens a folder or adds a script.
    lstFile->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    lstFile->header()->setSectionsClickable(true);
    lstFile->header()->setSortIndicatorShown(true);
    lstFile->setRootIndex(m_files->index(QDir::homePath()));
    cmbFolder->addItems(folderChain(QDir::homePath()));
    cmbFolder->setCurrentIndex(cmbFolder->count() - 1);

    auto* body = new QHBoxLayout;
    body->addWidget(btnSelect, 0, Qt::AlignTop);
    body->addWidget(lstFile, 1);
    auto* column = new QVBoxLayout(pnlFile);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(top);
    column->addLayout(body, 1);
}

void TfrmExecScript::connectListSignals()
{
    connect(actSelect, &QAction::triggered, this, &TfrmExecScript::actSelectExecute);
    connect(actUp, &QAction::triggered, this, &TfrmExecScript::actUpExecute);
    connect(actDown, &QAction::triggered, this, &TfrmExecScript::actDownExecute);
    connect(actDelete, &QAction::triggered, this, &TfrmExecScript::actDeleteExecute);
    connect(lstScript, &QListWidget::itemSelectionChanged, this, &TfrmExecScript::updateActions);
    connect(lstScript, &QListWidget::itemDoubleClicked, this, &TfrmExecScript::openSelectedScripts);
    // setModel creates the selection model, so this must follow createFilePanel; setting another
    // model later would leave the connection on the old one.
    connect(lstFile->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TfrmExecScript::updateActions);
    connect(lstFile, &QTreeView::doubleClicked, this, &TfrmExecScript::lstFileDoubleClick);
    connect(lstFile->header(), &QHeaderView::sectionClicked, this, &TfrmExecScript::lstFileColumnClick);
    connect(cmbFolder, &QComboBox::activated, this, [this](int index) { SetFolder(cmbFolder->itemText(index)); });
    connect(cmbFolder->lineEdit(), &QLineEdit::returnPressed, this, [this] { SetFolder(cmbFolder->currentText()); });
    lstScript->installEventFilter(this);
    // Drops on a scroll area reach its viewport, so the filter sits there and not on txtLog
    // itself.
    txtLog->viewport()->installEventFilter(this);
}

void TfrmExecScript::SetFolder(const QString& path)
{
    // Anything but an existing folder, empty text included, is ignored: the view and the typed
    // text stay as they were.
    const QFileInfo info(path);
    if (!info.isDir())
        return;
    const QString folder = info.absoluteFilePath();
    lstFile->setRootIndex(m_files->index(folder));
    // Rows selected in the former folder would stay selected out of sight, and actSelectExecute
    // would add them.
    lstFile->clearSelection();
    const QSignalBlocker quiet(cmbFolder);
    cmbFolder->clear();
    cmbFolder->addItems(folderChain(folder));
    cmbFolder->setCurrentIndex(cmbFolder->count() - 1);
    updateActions();
}

QString TfrmExecScript::Folder() const
{
    // The view's root is the folder really shown; the box may hold text still being typed.
    return m_files->filePath(lstFile->rootIndex());
}

QStringList TfrmExecScript::Scripts() const
{
    // List order is run order, and finishRun matches result.completed to the entries by the same
    // index.
    QStringList paths;
    for (int i = 0; i < lstScript->count(); ++i)
        paths << lstScript->item(i)->text();
    return paths;
}

void TfrmExecScript::AddScripts(const QStringList& paths)
{
    // Only the new paths are sorted; they go after the entries already there, so an order made by
    // hand survives. With b.sql listed, adding C.sql and a.sql gives b.sql, a.sql, C.sql. A path
    // already listed is added again.
    lstScript->addItems(SortScriptPaths(paths));
    updateActions();
}

void TfrmExecScript::actSelectExecute()
{
    QModelIndexList rows = lstFile->selectionModel()->selectedRows();
    std::ranges::sort(rows, [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList paths;
    // A folder would only fail when the run reads it.
    for (const QModelIndex& row : std::as_const(rows))
        if (!m_files->isDir(row))
            paths << m_files->filePath(row);
    AddScripts(paths);
}

void TfrmExecScript::lstFileDoubleClick()
{
    const QModelIndex current = lstFile->currentIndex();
    if (!current.isValid())
        return;
    if (m_files->isDir(current))
        SetFolder(m_files->filePath(current));
    else
        actSelectExecute();
}

void TfrmExecScript::lstFileColumnClick(int column)
{
    if (column < 0 || size_t(column) >= m_descending.size())
        return;
    // The flag holds the direction of the column's next click. From false, the first click sorts
    // ascending and flips it, the second sorts descending; the other columns keep theirs.
    bool& descending = m_descending[size_t(column)];
    lstFile->sortByColumn(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    descending = !descending;
}

void TfrmExecScript::moveScript(int step)
{
    const QList<QListWidgetItem*> selected = lstScript->selectedItems();
    if (selected.size() > 1) {
        MsgBox(u"同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"_s, MB_ICONWARNING);
        return;
    }
    if (selected.isEmpty())
        return;
    const int row = lstScript->row(selected.front());
    const int target = row + step;
    if (target < 0 || target >= lstScript->count())
        return;
    // takeItem hands the entry to the caller and insertItem gives it back, so no return may come
    // between them. target counts rows after the removal: moving b down in a, b, c leaves a, c,
    // and inserting at 2 gives a, c, b.
    QListWidgetItem* item = lstScript->takeItem(row);
    lstScript->insertItem(target, item);
    lstScript->clearSelection();
    item->setSelected(true);
    lstScript->setCurrentItem(item);
}

void TfrmExecScript::actUpExecute()
{
    moveScript(-1);
}

void TfrmExecScript::actDownExecute()
{
    moveScript(1);
}

void TfrmExecScript::actDeleteExecute()
{
    // From the end, a removal shifts only rows already looked at. Counting up with rows 1 and 2
    // selected, removing 1 would move the other into its place and skip it. The list gives up
    // ownership in takeItem, hence the delete.
    for (int i = lstScript->count() - 1; i >= 0; --i)
        if (lstScript->item(i)->isSelected())
            delete lstScript->takeItem(i);
    updateActions();
}

void TfrmExecScript::openSelectedScripts()
{
    for (const QListWidgetItem* item : lstScript->selectedItems())
        QDesktopServices::openUrl(QUrl::fromLocalFile(item->text()));
}

void TfrmExecScript::updateActions()
{
    // Adding entries changes the count without changing a selection, so code that alters the count
    // calls this itself, beside the two selection signals.
    const qsizetype selected = lstScript->selectedItems().size();
    actExec->setEnabled(lstScript->count() > 0);
    actUp->setEnabled(selected == 1);
    actDown->setEnabled(selected == 1);
    actDelete->setEnabled(selected > 0);
    actSelect->setEnabled(lstFile->selectionModel()->hasSelection());
}

bool TfrmExecScript::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstScript && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            actDeleteExecute();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            openSelectedScripts();
            return true;
        }
    }
    // The log's editor would take dropped file names as text.
    if (txtLog && watched == txtLog->viewport() && (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
                                          event->type() == QEvent::Drop)) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (DroppedLocalFiles(drop->mimeData()).isEmpty())
            return true;
        // Accepting enter and move matters too: Qt delivers the drop only where the drag was
        // accepted.
        drop->acceptProposedAction();
        // Enter and move come while the pointer still hovers; adding there would list the files
        // before they are dropped.
        if (event->type() == QEvent::Drop)
            AddScripts(DroppedLocalFiles(drop->mimeData()));
        return true;
    }
    return TqvForm::eventFilter(watched, event);
}

void TfrmExecScript::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance dropEvent would not be called for the window; a drag without local
    // files is left unaccepted.
    if (!DroppedLocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmExecScript::dropEvent(QDropEvent* event)
{
    const QStringList paths = DroppedLocalFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    AddScripts(paths);
}
