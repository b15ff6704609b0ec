// The restore window: controls, the backup-file, backup-set and database-file grids, the
// recovery state and the run.
#include "admin/frestore.h"

#include "admin/admin_model.h"
#include "core/qvsub_sessiondb.h"
#include "admin/adminwidgets.h"
#include "admin/fbackup_folder.h"
#include "admin/fbackup_load.h"
#include "admin/frestore_build.h"
#include "admin/frestore_load.h"
#include "admin/fserverpath.h"
#include "controls/qvcmdbar.h"
#include "controls/qvgrid.h"
#include "controls/qvstdctl.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_gui.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dbconnection.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"
#include "sqleditor/connboxes.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString kRestoreCaption = u"復元"_s;
constexpr int kRestoreHelpContext = 41500;
constexpr int kRestoreImage = 8;
const QString kRestoreFilter = u"バックアップファイル(*.bak);;トランザクション ログ バックアップファイル(*.trn)"_s;
const QString kStandbyFilter = u"バックアップファイル(*.bak)"_s;
constexpr int kSetName = 1;
constexpr int kSetKind = 2;
constexpr int kSetDatabase = 3;
constexpr int kSetPosition = 4;

} // namespace

TfrmRestore* TfrmRestore::ShowWindow(TfrmObject& AOwner, const QString& Item)
{
    const QString key = ServerWindowKey(kRestoreCaption, AOwner);
    if (AOwner.mainForm().FindWindow<TfrmRestore>(key, true))
        throw SilentAbort();
    auto* window = new TfrmRestore(AOwner.mainForm());
    (void)OpenNewServerWindow(window, *window->m_connections, kRestoreImage, key, AOwner, kRestoreCaption);
    if (!Item.isEmpty()) {
        const QSignalBlocker quiet(window->cmbDatabase);
        window->cmbDatabase->setEditText(Item);
    }
    window->ShowChild();
    return window;
}

TfrmRestore::TfrmRestore(TfrmMain& main)
    : TfrmAdminRun(main, {u"frmRestore"_s, QSize(528, 586), kRestoreHelpContext, QString::fromUtf16(AdminWindowKey::Restore),
                          u"復元を実行します。"_s, u"pagRestore"_s})
{
    build(pagRestore);
}

TfrmRestore::~TfrmRestore() = default;

QWidget* TfrmRestore::createSelectPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(u"tabSelect"_s);
    auto* layout = new QVBoxLayout(page);

    (void)createTargetGroup(page, u" 復元先の指定"_s, u"復元先データベース"_s);
    layout->addWidget(grpTarget);

    grpDevice = new QGroupBox(u" バックアップファイルの選択"_s, page);
    grpDevice->setObjectName(u"grpDevice"_s);
    // The files are the server's: typed freely, or chosen through the server-path dialog.
    grdBackupFile = createFileList(grpDevice, u"grdBackupFile"_s, 413, geEllipsis);
    layout->addWidget(grpDevice);

    grpRestoreType = new QGroupBox(u" 復元の種類"_s, page);
    grpRestoreType->setObjectName(u"rdoRestoreType"_s);
    grpRestoreType->setFocusPolicy(Qt::StrongFocus);
    rdoRestoreType =
        AdminRadioGroup(grpRestoreType, {u"データベース"_s, u"トランザクション ログ"_s, u"ファイルとグループ"_s}, 3);
    layout->addWidget(grpRestoreType);

    grpBackupSet = new QGroupBox(u" 復元するバックアップセット"_s, page);
    grpBackupSet->setObjectName(u"grpBackupSet"_s);
    grdBackupSet = createTickList(grpBackupSet, u"grdBackupSet"_s,
                                  {u" "_s, u"バックアップセット名"_s, u"種類"_s, u"データベース"_s, u" "_s}, {32, 126, 126, 126});
    grdBackupSet->setColumnHidden(kSetPosition, true);
    layout->addWidget(grpBackupSet, 1);
    return page;
}

QWidget* TfrmRestore::createOptionPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(u"tabOption"_s);
    auto* layout = new QVBoxLayout(page);
    grpOption = new QGroupBox(u" オプション"_s, page);
    grpOption->setObjectName(u"grpOption"_s);
    auto* options = new QVBoxLayout(grpOption);
    chkOverWrite = new TqvCheckBox(u"既存のデータベースを上書きする"_s, grpOption);
    chkOverWrite->setObjectName(u"chkOverWrite"_s);
    options->addWidget(chkOverWrite);
    auto* lblDatabaseFile = new QLabel(u"次のデータベースファイルに復元する"_s, grpOption);
    lblDatabaseFile->setObjectName(u"lblDatabaseFile"_s);
    options->addWidget(lblDatabaseFile);
    grdDatabaseFile = new TqvStringGrid(grpOption);
    grdDatabaseFile->setObjectName(u"grdDatabaseFile"_s);
    grdDatabaseFile->setColCount(2);
    grdDatabaseFile->setRowCount(2);
    grdDatabaseFile->setFixedCols(0);
    grdDatabaseFile->setFixedRows(1);
    grdDatabaseFile->setHeader({u"論理ファイル名"_s, u"物理ファイル"_s});
    grdDatabaseFile->setColWidths(0, 114);
    grdDatabaseFile->setColWidths(1, 289);
    grdDatabaseFile->horizontalHeader()->setStretchLastSection(true);
    options->addWidget(grdDatabaseFile, 1);

    grpRestoreState = new QGroupBox(u" 復旧状態"_s, grpOption);
    grpRestoreState->setObjectName(u"rdoRestoreState"_s);
    grpRestoreState->setFocusPolicy(Qt::StrongFocus);
    rdoRestoreState = AdminRadioGroup(
        grpRestoreState,
        {u"データベースを使用可能状態にする。(別のトランザクションログの復元は不可)"_s,
         u"データベースを使用不可状態にする。(別のトランザクションログの復元は可能)"_s,
         u"データベースを読み取り専用にする。(別のトランザクションログの復元は可能)"_s},
        1);
    options->addWidget(grpRestoreState);
    auto* standby = new QHBoxLayout;
    auto* lblStandbyFile = new QLabel(u"スタンバイ ファイル"_s, grpOption);
    lblStandbyFile->setObjectName(u"lblStandbyFile"_s);
    // A server path, kept as typed: on a Linux server another case names another file.
    txtStandbyFile = new TqvStrEdit(grpOption);
    txtStandbyFile->setObjectName(u"txtStandbyFile"_s);
    txtStandbyFile->setEnabled(false);
    btnStandbyFile = new QPushButton(u"..."_s, grpOption);
    btnStandbyFile->setObjectName(u"btnStandbyFile"_s);
    btnStandbyFile->setEnabled(false);
    standby->addWidget(lblStandbyFile);
    standby->addWidget(txtStandbyFile, 1);
    standby->addWidget(btnStandbyFile);
    options->addLayout(standby);
    layout->addWidget(grpOption, 1);
    return page;
}

void TfrmRestore::connectSignals()
{
    const auto run = [this](void (TfrmRestore::*handler)()) {
        return [this, handler] { RunUserAction([this, handler] { (this->*handler)(); }, windowTitle()); };
    };
    connect(btnExec, &QAction::triggered, this, [this] {
        RunUserAction([this] { btnExecClick(); },
                      u"データベース %1 を復元できませんでした。"_s.arg(cmbDatabase->currentText().trimmed()));
    });
    connect(btnExit, &QAction::triggered, this, [this] { CloseServerWindow(*this); });
    connect(cmbDatabase, &QComboBox::editTextChanged, this, run(&TfrmRestore::cmbDatabaseChange));
    connect(pagRestore, &QTabWidget::currentChanged, this, run(&TfrmRestore::pagRestoreChange));
    connect(rdoRestoreType, &QButtonGroup::idClicked, this, run(&TfrmRestore::rdoRestoreTypeClick));
    connect(rdoRestoreState, &QButtonGroup::idClicked, this, run(&TfrmRestore::rdoRestoreStateClick));
    connect(btnStandbyFile, &QPushButton::clicked, this, run(&TfrmRestore::btnStandbyFileClick));
    connect(grdBackupFile, &TqvStringGrid::OnEditButtonClick, this, run(&TfrmRestore::grdBackupFileEditButtonClick));
    // A typed path waits with the row's text before it; it is read once the edit's own events
    // are over, since the read may open a box, which must not open while the editor closes.
    connect(
        grdBackupFile, &TqvStringGrid::OnBeforeSetEditText, this,
        [this](TqvStringGrid*, int col, int row, QString&) {
            if (col == 0 && (!m_typed || m_typed->row != row))
                m_typed = TypedFile{row, grdBackupFile->Cells(0, row)};
        },
        Qt::DirectConnection);
    connect(grdBackupFile, &TqvStringGrid::OnSetEditText, this, run(&TfrmRestore::grdBackupFileSetEditText),
            Qt::QueuedConnection);
    connect(btnColInsert, &QToolButton::clicked, this, run(&TfrmRestore::btnColInsertClick));
    connect(btnColDelete, &QToolButton::clicked, this, run(&TfrmRestore::btnColDeleteClick));
    connect(grdDatabaseFile->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    grdDatabaseFileSelectCell(current.column(), current.row() + 1);
            });
    // Leaving the grid for another control of this window: a dialog or message box that opens
    // over it is no exit, or a failing read would open its box again under the first. The
    // exit runs once the focus has moved: the focus leaves the grid also while the page
    // control hides its page, and going back to the first page from inside that switch
    // would leave the tab bar marking one page over the other.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inGrid = [this](QWidget* w) { return w && (w == grdBackupFile || grdBackupFile->isAncestorOf(w)); };
        if (inGrid(old) && now && isAncestorOf(now) && !inGrid(now))
            QMetaObject::invokeMethod(
                this, [this] { RunUserAction([this] { grdBackupFileExit(); }, windowTitle()); }, Qt::QueuedConnection);
    });
}

QStringList TfrmRestore::namedFiles() const
{
    // Trimmed: on a Linux server a leading blank names another file.
    QStringList files;
    for (int r = 0; r < grdBackupFile->RowCount(); ++r)
        if (const QString file = grdBackupFile->Cells(0, r).trimmed(); !file.isEmpty())
            files << file;
    return files;
}

QStringList TfrmRestore::fileListFiles() const
{
    // The database files are those of the first listed set, which lies on its own files.
    if (const QStringList first = m_setFiles.value(0); !first.isEmpty())
        return first;
    return namedFiles();
}

QString TfrmRestore::backupFolder()
{
    const WaitCursor wait;
    return readBackupFolder(connection());
}

QString TfrmRestore::standbyDefault()
{
    return JoinServerPath(backupFolder(), u"ROLLBACK_UNDO_"_s + cmbDatabase->currentText().trimmed() + u".bak"_s);
}

RestoreKind TfrmRestore::kind() const
{
    return RestoreKind(std::max(0, rdoRestoreType->checkedId()));
}

RestoreState TfrmRestore::state() const
{
    return RestoreState(std::max(0, rdoRestoreState->checkedId()));
}

RestoreForm TfrmRestore::form() const
{
    RestoreForm f;
    f.target = cmbDatabase->currentText();
    for (int r = 0; r < grdBackupFile->RowCount(); ++r)
        f.backupFiles << grdBackupFile->Cells(0, r);
    f.kind = kind();
    f.setsEnabled = grdBackupSet->isEnabled();
    for (int r = 1; r < grdBackupSet->RowCount(); ++r)
        f.sets.append({grdBackupSet->GetChecked(0, r), grdBackupSet->Cells(kSetName, r), grdBackupSet->Cells(kSetKind, r),
                       grdBackupSet->Cells(kSetDatabase, r), grdBackupSet->Cells(kSetPosition, r),
                       m_setFiles.value(r - 1)});
    f.replace = chkOverWrite->isChecked();
    for (int r = 1; r < grdDatabaseFile->RowCount(); ++r)
        f.files.append({grdDatabaseFile->Cells(0, r), grdDatabaseFile->Cells(1, r)});
    f.state = state();
    f.standby = txtStandbyFile->text();
    if (TfrmObject* owner = OwnerForm())
        f.connectionDatabase = owner->dmSQLServer()->DataBase();
    return f;
}

void TfrmRestore::backToSelection(QWidget* focus)
{
    pagRestore->setCurrentWidget(tabSelect);
    focus->setFocus();
    throw SilentAbort();
}

void TfrmRestore::tellReadFailure(const std::exception& e, const QString& what, bool typing)
{
    // The same unreadable file is told once, not at every key typed into the target box;
    // every other attempt of the user's is told again.
    const QString text = ReadFailureMessage(e, what);
    if (typing && text == m_lastFailure)
        return;
    m_lastFailure = text;
    MsgBox(text, MB_ICONWARNING);
}

void TfrmRestore::clearSets()
{
    for (int r = 1; r < grdBackupSet->RowCount(); ++r) {
        grdBackupSet->SetChecked(0, r, false);
        for (int c = kSetName; c <= kSetPosition; ++c)
            grdBackupSet->setCells(c, r, QString());
    }
    grdBackupSet->setRowCount(2);
    m_setFiles.clear();
}

void TfrmRestore::setsUnread()
{
    clearSets();
    grdBackupSet->setEnabled(false);
    m_setsReadFor = namedFiles();
    m_readFailed = true;
}

bool TfrmRestore::setsReadForNamedFiles() const
{
    return !m_readFailed && m_setsReadFor == namedFiles();
}

bool TfrmRestore::GetBackupSet()
{
    clearSets();
    const QStringList files = namedFiles();
    m_setsReadFor = files;
    m_readFailed = false;
    if (files.isEmpty()) {
        grpBackupSet->setEnabled(false);
        grdBackupSet->setEnabled(false);
        backToSelection(grpRestoreType);
    }
    grpBackupSet->setEnabled(true);
    grdBackupSet->setEnabled(true);
    QList<RestoreSet> sets;
    try {
        const WaitCursor wait;
        sets = loadRestoreSets(connection(), files, kind());
        m_lastFailure.clear();
    } catch (const DbError& e) {
        // One box: the file list would fail on the same files. The target the user typed
        // stays, since nothing was read to replace it.
        setsUnread();
        tellReadFailure(e, u"バックアップセットを読み込めませんでした。"_s, false);
        return false;
    }
    for (int i = 0; i < sets.size(); ++i) {
        const int r = i + 1;
        if (r >= grdBackupSet->RowCount())
            grdBackupSet->setRowCount(r + 1);
        grdBackupSet->SetChecked(0, r, sets[i].ticked);
        grdBackupSet->setCells(kSetName, r, RestoreSetCaption(sets[i]));
        grdBackupSet->setCells(kSetKind, r, sets[i].kindText);
        grdBackupSet->setCells(kSetDatabase, r, sets[i].database);
        grdBackupSet->setCells(kSetPosition, r, sets[i].position);
        m_setFiles << sets[i].files;
    }
    {
        const QSignalBlocker quiet(cmbDatabase);
        cmbDatabase->setEditText(grdBackupSet->Cells(kSetDatabase, 1));
    }
    if (sets.isEmpty())
        grdBackupSet->setEnabled(false);
    if (GetDatabaseFile())
        return true;
    m_readFailed = true;
    return false;
}

bool TfrmRestore::GetDatabaseFile(bool typing)
{
    if (namedFiles().isEmpty())
        backToSelection(grdBackupFile);
    QList<RestoreFileInfo> list;
    QString folder;
    try {
        const WaitCursor wait;
        list = loadRestoreFiles(connection(), fileListFiles());
        folder = RestoreDataFolder(loadBackupFolder(connection()));
    } catch (const DbError& e) {
        tellReadFailure(e, u"データベースファイルを読み込めませんでした。"_s, typing);
        return false;
    }
    QList<RestoreFileRow> previous;
    for (int r = 1; r < grdDatabaseFile->RowCount(); ++r)
        previous.append({grdDatabaseFile->Cells(0, r), grdDatabaseFile->Cells(1, r)});
    const QList<RestoreFileRow> rows =
        RestoreFileProposals(JoinServerPath(folder, cmbDatabase->currentText().trimmed()), list, previous);
    grdDatabaseFile->setRowCount(std::max<int>(2, int(rows.size()) + 1));
    for (int i = 0; i < std::max<int>(1, int(rows.size())); ++i) {
        grdDatabaseFile->setCells(0, i + 1, i < rows.size() ? rows[i].logical : QString());
        grdDatabaseFile->setCells(1, i + 1, i < rows.size() ? rows[i].physical : QString());
    }
    return true;
}

void TfrmRestore::cmbDatabaseChange()
{
    // The proposals name the target: they follow it while a backup file is named.
    if (!grdBackupFile->Cells(0, 0).trimmed().isEmpty())
        GetDatabaseFile(true);
}

void TfrmRestore::pagRestoreChange()
{
    if (pagRestore->currentWidget() == tabOption)
        GetDatabaseFile();
}

void TfrmRestore::rdoRestoreTypeClick()
{
    GetBackupSet();
    if (kind() == RestoreKind::Files)
        setStateItem(RestoreState::Recovery);
}

void TfrmRestore::setStateItem(RestoreState value)
{
    rdoRestoreState->button(int(value))->setChecked(true);
    rdoRestoreStateClick();
}

void TfrmRestore::rdoRestoreStateClick()
{
    if (state() != RestoreState::Standby) {
        txtStandbyFile->clear();
        txtStandbyFile->setEnabled(false);
        btnStandbyFile->setEnabled(false);
        return;
    }
    if (kind() == RestoreKind::Files) {
        MsgBox(u"ファイル・グループの復元において、このオプションを指定することはできません。"_s, MB_ICONINFORMATION);
        setStateItem(RestoreState::Recovery);
        return;
    }
    txtStandbyFile->setEnabled(true);
    btnStandbyFile->setEnabled(true);
    txtStandbyFile->setText(standbyDefault());
}

void TfrmRestore::btnStandbyFileClick()
{
    QString path = standbyDefault();
    if (ServerPathDialog::Execute(this, u"スタンバイファイルの保存"_s, ServerPathDialog::Kind::Save, path, kStandbyFilter))
        txtStandbyFile->setText(path);
}

void TfrmRestore::grdBackupFileEditButtonClick()
{
    const int row = grdBackupFile->Row();
    if (row < 0)
        return;
    QString path = JoinServerPath(backupFolder(), cmbDatabase->currentText().trimmed() + u".bak"_s);
    bool chosen = false;
    {
        // Opening the dialog may store what the editor holds: that waits for the answer.
        const QScopedValueRollback choosing(m_choosing, true);
        // The file is the server's: nothing here can tell whether it exists.
        chosen = ServerPathDialog::Execute(this, u"復元対象ファイルの選択"_s, ServerPathDialog::Kind::Open, path,
                                           kRestoreFilter);
    }
    if (!chosen) {
        // The dialog leaves the cell's edit open: what was typed is read as when it ends.
        if (TqvInplaceEditor* editor = grdBackupFile->InplaceEditor();
            editor && grdBackupFile->isEditorShowing() && editor->row() == row && !editor->InputComplite())
            return;
        (void)takeTypedFile();
        return;
    }
    // The chosen file replaces whatever was typed into the row.
    m_typed.reset();
    (void)takeBackupFile(row, path.trimmed(), grdBackupFile->Cells(0, row));
}

bool TfrmRestore::takeBackupFile(int row, const QString& path, const QString& previous)
{
    const QString file = path.trimmed();
    const auto showInRow = [&](const QString& text) {
        grdBackupFile->setCells(0, row, text);
        if (TqvInplaceEditor* editor = grdBackupFile->InplaceEditor(); editor && editor->row() == row)
            editor->setText(text);
    };
    const auto refuse = [&](const QString& message) {
        MsgBox(message, MB_ICONINFORMATION);
        showInRow(previous);
        return false;
    };
    for (int r = 0; r < grdBackupFile->RowCount(); ++r) {
        if (r != row && grdBackupFile->Cells(0, r).trimmed() == file)
            return refuse(u"同一ファイルを指定することはできません。"_s);
    }
    showInRow(path);
    // The files of one striped backup hold one set; a file of another backup cannot join them.
    bool sameBackup = true;
    try {
        const WaitCursor wait;
        std::optional<QString> chosenSet;
        for (int r = 0; r < grdBackupFile->RowCount() && sameBackup; ++r) {
            const QString other = grdBackupFile->Cells(0, r).trimmed();
            if (r == row || other.isEmpty())
                continue;
            if (!chosenSet)
                chosenSet = loadBackupSetName(connection(), file);
            sameBackup = loadBackupSetName(connection(), other) == *chosenSet;
        }
    } catch (const DbError& e) {
        setsUnread();
        tellReadFailure(e, u"バックアップセットを読み込めませんでした。"_s, false);
        return false;
    }
    if (!sameBackup)
        return refuse(u"異なるバックアップセットのファイルを指定することはできません。"_s);
    return GetBackupSet();
}

void TfrmRestore::grdBackupFileSetEditText()
{
    // The dialog of the cell's button is open over the grid: its answer decides.
    if (!m_choosing)
        (void)takeTypedFile();
}

bool TfrmRestore::takeTypedFile()
{
    if (!m_typed)
        return true;
    const TypedFile typed = *std::exchange(m_typed, std::nullopt);
    // Read already: leaving the grid read it, or nothing but blanks changed.
    if (namedFiles() == m_setsReadFor || typed.row >= grdBackupFile->RowCount())
        return true;
    const QString path = grdBackupFile->Cells(0, typed.row);
    if (!path.trimmed().isEmpty())
        return takeBackupFile(typed.row, path, typed.previous);
    // An emptied row: the sets of the files left; with none left, no sets.
    if (!namedFiles().isEmpty())
        return GetBackupSet();
    clearSets();
    grpBackupSet->setEnabled(false);
    grdBackupSet->setEnabled(false);
    m_setsReadFor.clear();
    m_readFailed = false;
    return true;
}

void TfrmRestore::grdBackupFileExit()
{
    if (!takeTypedFile())
        return;
    // With two or more files named the sets come from the dialog, the typed paths and the row
    // buttons only. Files read already are not read again.
    if (const QStringList files = namedFiles(); files.size() <= 1 && (files.isEmpty() || files != m_setsReadFor))
        GetBackupSet();
}

void TfrmRestore::grdDatabaseFileSelectCell(int col, int row)
{
    Q_UNUSED(row);
    // Only the physical names take input: the logical ones are the backup's.
    const TqvGridOptions options = grdDatabaseFile->Options();
    grdDatabaseFile->setOptions(col == 1 ? options | goEditing : options & ~TqvGridOptions(goEditing));
}

void TfrmRestore::btnColInsertClick()
{
    grdBackupFile->setRowCount(grdBackupFile->RowCount() + 1);
    GetBackupSet();
}

void TfrmRestore::btnColDeleteClick()
{
    if (grdBackupFile->RowCount() <= 1)
        grdBackupFile->setCells(0, 0, QString());
    else if (grdBackupFile->Row() >= 0)
        grdBackupFile->DeleteRow(grdBackupFile->Row());
    GetBackupSet();
}

void TfrmRestore::btnExecClick()
{
    ExitActiveControl();
    // The sets come from the files named now: a path typed and not yet read, or one whose
    // read failed, is read before the form is judged. A refusal or a failure is told there
    // and ends the run.
    const QString target = cmbDatabase->currentText();
    if (!takeTypedFile())
        throw SilentAbort();
    if (!namedFiles().isEmpty() && !setsReadForNamedFiles() && !GetBackupSet())
        throw SilentAbort();
    if (cmbDatabase->currentText() != target) {
        // The read put the sets' database in the target box: a restore must not go to a
        // database the user has not seen named.
        MsgBox(u"復元先データベースをバックアップセットのデータベース %1 にしました。確認してから実行して下さい。"_s.arg(
                   cmbDatabase->currentText()),
               MB_ICONINFORMATION);
        pagRestore->setCurrentWidget(tabSelect);
        cmbDatabase->setFocus();
        throw SilentAbort();
    }
    const RestoreForm f = form();
    if (const std::optional<RestoreRefusal> refusal = CheckRestoreForm(f)) {
        MsgBox(refusal->message, refusal->warning ? MB_ICONWARNING : MB_ICONINFORMATION);
        pagRestore->setCurrentWidget(refusal->page == RestorePage::Select ? tabSelect : tabOption);
        if (refusal->disableSets)
            grdBackupSet->setEnabled(false);
        QWidget* const focus[] = {grdBackupFile, cmbDatabase, txtStandbyFile, grdBackupSet, grpRestoreState, grdDatabaseFile};
        focus[int(refusal->focus)]->setFocus();
        throw SilentAbort();
    }
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    Connection& conn = owner->dmSQLServer()->Connection();
    // RESTORE refuses to run inside a transaction: open work is committed first, and the next
    // transaction starts once the session is back in its database.
    const bool ran = runOutsideTransaction(conn, [&] {
        // The run goes to master first (a database being restored must have no session in it).
        SessionDatabaseKeeper keeper(conn);
        DdlRequest request{restoreStatements(f), QString(), QString(), f.target, {}, false, {}};
        request.beforeRun = [&conn] {
            if (!commitOpenTransaction(conn))
                throw SilentAbort();
        };
        // A stopped run leaves the way back to the keeper's destructor: the log already shows
        // why it stopped, and the database may be left restoring, which no session can enter.
        if (services().runDdl(*owner, std::move(request)) == DdlOutcome::Stopped)
            return;
        // The database is restored: a session that cannot go back is told as that, and the
        // tree still shows what the restore made.
        (void)RunUserAction([&keeper] { keeper.restore(); },
                            u"現行データベースを %1 に戻せませんでした。"_s.arg(keeper.database()));
        owner->ShowTreeTold();
        mainForm().SetDefMessage();
    });
    if (!ran)
        throw SilentAbort();
}

void InstallRestoreWindow(TfrmMain& main)
{
    main.SetWindowOpener(u"actAdminRestore"_s, [](QWidget* current) {
        if (TfrmObject* owner = OpenerConnection(current))
            TfrmRestore::ShowWindow(*owner, QString());
    });
    TfrmObject::SetTreeCommand(u"actRestore"_s, [](TfrmObject& window, const QString& database) {
        try {
            TfrmRestore::ShowWindow(window, database);
        } catch (const SilentAbort&) {
            // An open window came forward.
        }
    });
}
