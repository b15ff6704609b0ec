// The backup window: controls, the connection and database boxes, the destination and
// file-group grids, and the run.
#include "admin/fbackup.h"

#include "admin/admin_model.h"
#include "admin/adminwidgets.h"
#include "admin/fbackup_build.h"
#include "admin/fbackup_folder.h"
#include "admin/fbackup_load.h"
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
#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QValidator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kBackupCaption = u"バックアップ"_s;
constexpr int kBackupHelpContext = 41400;
constexpr int kBackupImage = 7;
const QString kSameFileText = u"同一ファイルを指定することはできません。"_s;
const QString kBackupFilter = u"バックアップファイル(*.bak);;トランザクション ログ バックアップファイル(*.trn)"_s;

} // namespace

// A new window is filled in a fixed order: database text, backup name, showing, then the read of
// the destinations. The read comes last so that its failure leaves a usable window on screen.
TfrmBackup* TfrmBackup::ShowWindow(TfrmObject& AOwner, const QString& Database)
{
    const QString key = ServerWindowKey(kBackupCaption, AOwner);
    if (AOwner.mainForm().FindWindow<TfrmBackup>(key, true))
        throw SilentAbort();
    auto* window = new TfrmBackup(AOwner.mainForm());
    const TfrmObject& owner = OpenNewServerWindow(window, *window->m_connections, kBackupImage, key, AOwner, kBackupCaption);
    {
        // connectSignals ties editTextChanged to cmbDatabaseChange, which reads from the server;
        // unblocked, filling the box would start that read before the window is shown.
        const QSignalBlocker quiet(window->cmbDatabase);
        window->cmbDatabase->setEditText(Database.trimmed().isEmpty() ? owner.dmSQLServer()->DataBase() : Database);
    }
    // The blocked signal would have set the name through applyKindName, so it is set here, for the
    // full backup.
    window->txtName->setText(BackupDefaultName(window->cmbDatabase->currentText(), BackupKind::Full));
    window->ShowChild();
    try {
        window->GetBakPath();
    } catch (const SilentAbort&) {
        // The failed read was told; the window stays for destinations typed by hand.
    }
    return window;
}

TfrmBackup::TfrmBackup(TfrmMain& main)
    : TfrmAdminRun(main, {u"frmBackup"_s, QSize(735, 603), kBackupHelpContext, QString::fromUtf16(AdminWindowKey::Backup),
                          u"バックアップを実行します。"_s, u"pagBackup"_s})
{
    // Called in the body, when this class's overrides and null-initialised members are in place;
    // during the base constructor neither would be.
    build(pagBackup);
}

TfrmBackup::~TfrmBackup() = default;

QWidget* TfrmBackup::createSelectPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(u"tabSelect"_s);
    auto* layout = new QVBoxLayout(page);

    QFormLayout* target = createTargetGroup(page, u" バックアップ対象"_s, u"データベース"_s);
    txtName = new TqvStrEdit(grpTarget);
    txtName->setObjectName(u"txtName"_s);
    txtExplain = new TqvStrEdit(grpTarget);
    txtExplain->setObjectName(u"txtExplain"_s);
    target->addRow(u"名前"_s, txtName);
    target->addRow(u"説明"_s, txtExplain);
    auto* media = new QGroupBox(grpTarget);
    media->setObjectName(u"pnlOverWrite"_s);
    // The captions must keep the order of BackupMedia, because form() casts the checked button's
    // id straight to that enum.
    rdoOverWrite = AdminRadioGroup(media, {u"メディアに追加"_s, u"既存のメディアに上書き"_s,
                                      u"既存のメディアを破棄し、新規作成"_s}, 1);
    chkOverwrite = new TqvCheckBox(u"既存メディアの有効期限をチェックする"_s, media);
    chkOverwrite->setObjectName(u"chkOverwrite"_s);
    chkOverwrite->setChecked(true);
    // Stays off until rdoOverWriteClick sees the overwrite choice; the other two choices write
    // SKIP whatever this box says.
    chkOverwrite->setEnabled(false);
    // The cast is unchecked: AdminRadioGroup must have given the box a QGridLayout.
    static_cast<QGridLayout*>(media->layout())->addWidget(chkOverwrite, 1, 1);
    target->addRow(media);
    layout->addWidget(grpTarget);

    grpBackupType = new QGroupBox(u" バックアップの種類"_s, page);
    grpBackupType->setObjectName(u"rdoBackupType"_s);
    // As with the media choice, the captions must keep the order of BackupKind, which kind() casts
    // the id to.
    rdoBackupType = AdminRadioGroup(grpBackupType, {u"データベース - 完全"_s, u"データベース - 差分"_s,
                                               u"トランザクション ログ"_s, u"ファイル・グループ"_s}, 4);
    layout->addWidget(grpBackupType);

    grpOutput = new QGroupBox(u" 出力先"_s, page);
    grpOutput->setObjectName(u"grpOutput"_s);
    grdOutput = createFileList(grpOutput, u"grdOutput"_s, 0, geSimple);
    layout->addWidget(grpOutput, 1);

    grpFilegroup = new QGroupBox(u" ファイル・グループの選択"_s, page);
    grpFilegroup->setObjectName(u"grpFilegroup"_s);
    // Column 0 holds the tick and columns 1 to 3 hold database, file group and file; GetFileGroup
    // writes and form() reads them by these numbers.
    grdFilegroup = createTickList(grpFilegroup, u"grdFilegroup"_s,
                                  {u" "_s, u"データベース"_s, u"ファイルグループ"_s, u"ファイル"_s}, {35, 169, 169, 169});
    layout->addWidget(grpFilegroup, 1);
    return page;
}

QWidget* TfrmBackup::createOptionPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(u"tabOption"_s);
    auto* layout = new QVBoxLayout(page);
    grpOption = new QGroupBox(u" オプション"_s, page);
    grpOption->setObjectName(u"grpOption"_s);
    auto* options = new QGridLayout(grpOption);
    const auto check = [&](const QString& name, const QString& caption, bool on) {
        auto* box = new TqvCheckBox(caption, grpOption);
        box->setObjectName(name);
        box->setChecked(on);
        return box;
    };
    chkBackupCheck = check(u"chkBackupCheck"_s, u"完了時にバックアップを検証"_s, true);
    // The starting state comes from a default BackupForm, so the box and the model cannot
    // disagree. The box is enabled for log backups alone, the one kind whose statement looks at
    // it.
    chkDeleteTRN = check(u"chkDeleteTRN"_s, u"トランザクション ログを削除する"_s, BackupForm().truncateLog);
    chkDeleteTRN->setEnabled(false);
    chkBackupSet = check(u"chkBackupSet"_s, u"バックアップセットの有効期限"_s, false);
    options->addWidget(chkBackupCheck, 0, 0, 1, 3);
    options->addWidget(chkDeleteTRN, 1, 0, 1, 3);
    options->addWidget(chkBackupSet, 2, 0, 1, 3);
    auto* period = new QRadioButton(u"期限指定(日)"_s, grpOption);
    auto* date = new QRadioButton(u"指定日時(YYYY/MM/DD)"_s, grpOption);
    rdoBackupSet = new QButtonGroup(grpOption);
    // The ids are the values form() casts to BackupExpiry, and the click handlers compare with
    // them: 0 for a number of days, 1 for a date.
    rdoBackupSet->addButton(period, 0);
    rdoBackupSet->addButton(date, 1);
    period->setChecked(true);
    txtPeriod = UpperCaseEdit(grpOption, u"txtPeriod"_s);
    txtDate = UpperCaseEdit(grpOption, u"txtDate"_s);
    options->addWidget(period, 3, 1);
    options->addWidget(txtPeriod, 3, 2);
    options->addWidget(date, 4, 1);
    options->addWidget(txtDate, 4, 2);
    options->setColumnMinimumWidth(0, 20);
    options->setRowStretch(5, 1);
    // Matches chkBackupSet starting unticked; chkBackupSetClick enables these controls later.
    for (QAbstractButton* b : rdoBackupSet->buttons())
        b->setEnabled(false);
    txtPeriod->setEnabled(false);
    txtDate->setEnabled(false);
    layout->addWidget(grpOption, 1);
    return page;
}

void TfrmBackup::connectSignals()
{
    connect(btnExec, &QAction::triggered, this, [this] {
        RunUserAction([this] { Compile(); },
                      u"データベース %1 をバックアップできませんでした。"_s.arg(cmbDatabase->currentText().trimmed()));
    });
    connect(btnExit, &QAction::triggered, this, [this] { CloseServerWindow(*this); });
    connect(m_connections, &ServerWindowConnections::connectionChosen, this,
            [this] { RunUserAction([this] { cmbConnectionChange(); }, windowTitle()); });
    // Fires for typed text as well as for a chosen item, so each change reads the history again.
    // Code that fills the box has to block the signal.
    connect(cmbDatabase, &QComboBox::editTextChanged, this, [this] { RunUserAction([this] { cmbDatabaseChange(); }, windowTitle()); });
    // idClicked comes from the user's clicks and not from setChecked in code, so a kind set by
    // code would need rdoBackupTypeClick called by hand.
    connect(rdoBackupType, &QButtonGroup::idClicked, this, [this] { RunUserAction([this] { rdoBackupTypeClick(); }, windowTitle()); });
    connect(rdoOverWrite, &QButtonGroup::idClicked, this, [this] { rdoOverWriteClick(); });
    connect(chkBackupSet, &QCheckBox::clicked, this, [this] { chkBackupSetClick(); });
    connect(rdoBackupSet, &QButtonGroup::idClicked, this, [this] { rdoBackupSetClick(); });
    connect(grdOutput->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    grdOutputSelectCell(current.column(), current.row());
            });
    connect(grdOutput, &TqvStringGrid::OnEditButtonClick, this,
            [this] { RunUserAction([this] { grdOutputEditButtonClick(); }, windowTitle()); });
    // The slot changes value through the reference, and the grid needs the result as soon as the
    // signal returns; a queued call would come too late.
    connect(
        grdOutput, &TqvStringGrid::OnBeforeSetEditText, this,
        [this](TqvStringGrid*, int col, int row, QString& value) { grdOutputBeforeSetEditText(col, row, value); },
        Qt::DirectConnection);
    connect(btnColInsert, &QToolButton::clicked, this, [this] { btnColInsertClick(); });
    connect(btnColDelete, &QToolButton::clicked, this, [this] { btnColDeleteClick(); });
}

BackupKind TfrmBackup::kind() const
{
    // checkedId is -1 when no button is checked; max turns that into 0, the first kind, so the
    // cast never sees a negative number.
    return BackupKind(std::max(0, rdoBackupType->checkedId()));
}

// Takes a snapshot of the controls without judging it: texts go in as typed, and Compile passes
// the result to CheckBackupForm before building the statement.
BackupForm TfrmBackup::form() const
{
    BackupForm f;
    f.database = cmbDatabase->currentText();
    f.name = txtName->text();
    f.description = txtExplain->text();
    f.kind = kind();
    f.media = BackupMedia(std::max(0, rdoOverWrite->checkedId()));
    f.checkMediaExpiry = chkOverwrite->isChecked();
    // This grid has no title row, so destinations start at row 0; blank rows are kept here and
    // left to the later steps.
    for (int r = 0; r < grdOutput->RowCount(); ++r)
        f.destinations << grdOutput->Cells(0, r);
    // Row 0 of this grid holds the titles, so files start at row 1. Unticked rows are included
    // too; backupStatement picks out the ticked ones.
    for (int r = 1; r < grdFilegroup->RowCount(); ++r)
        f.files.append({grdFilegroup->GetChecked(0, r), grdFilegroup->Cells(1, r), grdFilegroup->Cells(2, r),
                        grdFilegroup->Cells(3, r)});
    f.verify = chkBackupCheck->isChecked();
    f.truncateLog = chkDeleteTRN->isChecked();
    f.expires = chkBackupSet->isChecked();
    f.expiry = BackupExpiry(std::max(0, rdoBackupSet->checkedId()));
    f.days = txtPeriod->text();
    f.date = txtDate->text();
    return f;
}

// Collects the rows in a local list and touches the grid only after the reads have succeeded, so a
// failed read leaves the destinations as they were.
void TfrmBackup::GetBakPath()
{
    const WaitCursor wait;
    const QString database = cmbDatabase->currentText();
    QStringList rows;
    RunRead([&] { rows = loadBackupHistory(connection(), database); },
            u"データベース %1 のバックアップ履歴を読み込めませんでした。"_s.arg(database));
    // With no earlier backup on record the grid still gets one row, the default folder's file for
    // this database.
    if (rows.isEmpty()) {
        rows = {backupDefaultDestination(readBackupFolder(connection()), database)};
    }
    grdOutput->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        grdOutput->setCells(0, r, rows[r]);
}

void TfrmBackup::GetFileGroup()
{
    const WaitCursor wait;
    const QString database = cmbDatabase->currentText();
    QList<BackupFileRow> rows;
    RunRead([&] { rows = loadBackupFiles(connection(), OwnerForm()->serverKind(), database); },
            u"データベース %1 のファイルグループを読み込めませんでした。"_s.arg(database));
    // One row more than the files, for the titles: three files make four rows, and rows[0] goes to
    // grid row 1.
    grdFilegroup->setRowCount(int(rows.size()) + 1);
    for (int r = 0; r < rows.size(); ++r) {
        grdFilegroup->setCells(1, r + 1, rows[r].database);
        grdFilegroup->setCells(2, r + 1, rows[r].fileGroup);
        grdFilegroup->setCells(3, r + 1, rows[r].file);
    }
}

// Replaces whatever txtName holds, so a name typed by hand lasts until the database, the
// connection or the kind changes.
void TfrmBackup::applyKindName()
{
    txtName->setText(BackupDefaultName(cmbDatabase->currentText(), kind()));
    if (kind() == BackupKind::Files)
        GetFileGroup();
}

void TfrmBackup::cmbConnectionChange()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    QStringList databases;
    // The list is read into a local first; if that fails, the box keeps its old entries.
    RunRead([&] { owner->GetDatabase(databases); }, u"データベースの一覧を読み込めませんでした。"_s);
    {
        // clear, addItems and setCurrentIndex can each change the text, and every change would
        // read the history; the single call below stands in for them all.
        const QSignalBlocker quiet(cmbDatabase);
        cmbDatabase->clear();
        cmbDatabase->addItems(databases);
        const int index = int(databases.indexOf(owner->dmSQLServer()->DataBase().trimmed()));
        // indexOf gives -1 when the connection's database is not in the list; then no entry is
        // selected and the text is emptied.
        cmbDatabase->setCurrentIndex(index);
        if (index < 0)
            cmbDatabase->setEditText(QString());
    }
    cmbDatabaseChange();
}

void TfrmBackup::cmbDatabaseChange()
{
    GetBakPath();
    applyKindName();
}

void TfrmBackup::rdoBackupTypeClick()
{
    // Only a log backup can choose whether to truncate the log, and only a file backup uses the
    // file list, so each control follows its kind.
    chkDeleteTRN->setEnabled(kind() == BackupKind::Log);
    grpFilegroup->setEnabled(kind() == BackupKind::Files);
    applyKindName();
}

void TfrmBackup::rdoOverWriteClick()
{
    chkOverwrite->setEnabled(rdoOverWrite->checkedId() == int(BackupMedia::Overwrite));
}

void TfrmBackup::chkBackupSetClick()
{
    const bool on = chkBackupSet->isChecked();
    for (QAbstractButton* b : rdoBackupSet->buttons())
        b->setEnabled(on);
    // A field needs both the box ticked and its own button chosen: ticked with id 1 enables
    // txtDate alone, and unticked disables both.
    txtPeriod->setEnabled(on && rdoBackupSet->checkedId() == 0);
    txtDate->setEnabled(on && rdoBackupSet->checkedId() == 1);
}

void TfrmBackup::rdoBackupSetClick()
{
    // Need not test chkBackupSet: the buttons can be clicked only while that box is ticked.
    const bool days = rdoBackupSet->checkedId() == 0;
    txtPeriod->setEnabled(days);
    txtDate->setEnabled(!days);
    (days ? txtPeriod : txtDate)->setFocus();
}

void TfrmBackup::grdOutputSelectCell(int col, int row)
{
    Q_UNUSED(row);
    if (col == 0)
        grdOutput->SetEditStyles(0, geEllipsis);
}

// Lets the user pick the current row's file in the server-path dialog. The path is stored only
// after the dialog is accepted and no other row holds it; otherwise the row stays as it was.
void TfrmBackup::grdOutputEditButtonClick()
{
    const int row = grdOutput->Row();
    if (row < 0)
        return;
    QString path = grdOutput->Cells(0, row).trimmed();
    // A blank row gets a suggested path for the dialog to start from. The block ends before the
    // dialog opens, and the wait cursor with it.
    if (path.isEmpty()) {
        const WaitCursor wait;
        path = JoinServerPath(readBackupFolder(connection()), OwnerForm()->dmSQLServer()->DataBase() + u".bak"_s);
    }
    // The file is the server's: nothing here can tell whether it exists.
    if (!ServerPathDialog::Execute(this, u"出力ファイルの追加"_s, ServerPathDialog::Kind::Save, path, kBackupFilter))
        return;
    if (destinationElsewhere(row, path)) {
        MsgBox(kSameFileText, MB_ICONINFORMATION);
        return;
    }
    grdOutput->setCells(0, row, path);
    // An editor open on this row still holds the old text and would store it over the new path on
    // losing the focus, so it is given the path too.
    if (TqvInplaceEditor* editor = grdOutput->InplaceEditor(); editor && editor->row() == row)
        editor->setText(path);
}

bool TfrmBackup::destinationElsewhere(int row, const QString& path) const
{
    const QString file = path.trimmed();
    if (file.isEmpty())
        return false;
    for (int r = 0; r < grdOutput->RowCount(); ++r) {
        // The row itself is passed over, so storing its own path again is no clash. With "a.bak"
        // and "b.bak" in rows 0 and 1, " a.bak " is refused for row 1 and accepted for row 0.
        if (r != row && grdOutput->Cells(0, r).trimmed() == file)
            return true;
    }
    return false;
}

void TfrmBackup::grdOutputBeforeSetEditText(int col, int row, QString& value)
{
    if (col != 0 || !destinationElsewhere(row, value))
        return;
    const QString refused = value;
    // Handing back the row's present text makes the grid store what it already had, so the refused
    // path never gets in. The flag tells Compile, which may have caused this store itself.
    value = grdOutput->Cells(col, row);
    m_destinationRefused = true;
    // The text is stored as the editor loses the focus, or on a key inside the editor: the
    // box, which takes the focus, waits until that has returned. One key may store the text
    // twice, and the box's focus may store it again: one box tells them all. The open editor
    // then shows the row's text again.
    if (m_sameFileTelling)
        return;
    m_sameFileTelling = true;
    // Having this window as context drops the call if the window is destroyed first. row and
    // refused are captured by value, since the slot has returned by then.
    QMetaObject::invokeMethod(
        this,
        [this, row, refused] {
            MsgBox(kSameFileText, MB_ICONINFORMATION);
            // By now the user may have moved on or typed something else, so the editor is reset
            // only if it is still open on the same row with the refused text.
            if (TqvInplaceEditor* editor = grdOutput->InplaceEditor();
                editor && grdOutput->isEditorShowing() && editor->row() == row && editor->text() == refused)
                editor->setText(grdOutput->Cells(0, row));
            // Cleared last, so that refusals raised while the box is up do not queue another one.
            m_sameFileTelling = false;
        },
        Qt::QueuedConnection);
}

void TfrmBackup::btnColInsertClick()
{
    // The new row is added at the end and starts without a path; a row left empty adds no DISK to
    // the statement.
    grdOutput->setRowCount(grdOutput->RowCount() + 1);
}

void TfrmBackup::btnColDeleteClick()
{
    // The last row is emptied rather than removed, so the grid keeps a row to type into.
    if (grdOutput->RowCount() <= 1) {
        grdOutput->setCells(0, 0, QString());
        return;
    }
    const int row = grdOutput->Row();
    if (row >= 0)
        grdOutput->DeleteRow(row);
}

void TfrmBackup::Compile()
{
    // Reset before ExitActiveControl, because leaving the active control can store an open
    // editor's text and so set the flag through grdOutputBeforeSetEditText.
    m_destinationRefused = false;
    ExitActiveControl();
    // A destination typed the same as another's was refused as it was stored: its box follows.
    if (m_destinationRefused)
        throw SilentAbort();
    // Read only after the active control has been left; earlier, the text still being typed in the
    // grid would be missing.
    const BackupForm f = form();
    // The first refusal ends the run with its message, and the focus goes to the name or the
    // destinations when one of these is at fault.
    if (const std::optional<BackupRefusal> refusal = CheckBackupForm(f)) {
        MsgBox(refusal->message, MB_ICONWARNING);
        if (refusal->focus == BackupFocus::Name)
            txtName->setFocus();
        else if (refusal->focus == BackupFocus::Destinations)
            grdOutput->setFocus();
        throw SilentAbort();
    }
    // An empty question means there is nothing to confirm. Otherwise No is the default button, and
    // any answer but Yes ends the run before a statement is built.
    if (const QString question = BackupNoTruncateQuestion(f);
        !question.isEmpty() && MsgBox(question, MB_ICONWARNING | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        throw SilentAbort();
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    // The lambda below copies only this pointer, so the connection must outlive the run.
    Connection* conn = &owner->dmSQLServer()->Connection();
    DdlRequest request{backupStatement(f), QString(), QString(), f.database, {}, false, {}};
    // A backup does not run inside open work (BACKUP refuses a transaction).
    request.beforeRun = [conn] {
        // If the open transaction is not committed, SilentAbort leaves beforeRun and the backup
        // does not start.
        if (!commitOpenTransaction(*conn))
            throw SilentAbort();
    };
    (void)services().runDdl(*owner, std::move(request));
}

void InstallBackupWindow(TfrmMain& main)
{
    main.SetWindowOpener(u"actAdminBackup"_s, [](QWidget* current) {
        // Without a connection to take from the current window, the command does nothing. The
        // blank database makes ShowWindow use the connection's current one.
        if (TfrmObject* owner = OpenerConnection(current))
            TfrmBackup::ShowWindow(*owner, QString());
    });
    TfrmObject::SetTreeCommand(u"actBackUp"_s, [](TfrmObject& window, const QString& database) {
        TfrmBackup::ShowWindow(window, database);
    });
}
