/*
 * Runs the modal dialog that edits the global ScriptOption, either just before a script run on a
 * connection or on its own from the main window. Both ShowWindow overloads build the form, set its
 * title, call Load to copy the options into the controls, run it modally and call Store only after
 * it was accepted. The owner pointer separates the two uses: without it there is no server, so the
 * name-table controls stay disabled and no name-table entry is read or written. The click handlers
 * keep dependent controls in step, and Load calls them directly as well. The OK handler only
 * validates and closes; writing is left to ShowWindow.
 */
#include "operations/fsoption.h"

#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "operations/nametable_sql.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_print.h"
#include "shell/foption_model.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

constexpr int kScriptOptionHelpContext = 20300;
constexpr int kNameTableListRows = 20;
// Dynamic data masking came with this major version.
constexpr int kMaskingVersion = 13;
// Also a mode marker: Load compares the window title with this text to recognise the form shown
// before a run, so the title has to be set before Load.
const QString kRunCaption = u"スクリプト出力"_s;
const QString kGlobalCaption = u"スクリプト出力オプション"_s;

// Holds the one opener shared by all forms. It is created empty on first use, and callers test it
// as a bool before relying on it.
TfrmScriptOption::NameTableOpener& nameTableOpener()
{
    static TfrmScriptOption::NameTableOpener opener;
    return opener;
}

// Checks the button whose id is index, pulled into the group's range first, so a stored value that
// is out of range still selects something. With four buttons, 7 becomes 3 and -1 becomes 0. The
// group must already hold at least one button, because the upper bound is its size minus one.
void checkItem(QButtonGroup* group, int index)
{
    const QList<QAbstractButton*> buttons = group->buttons();
    if (QAbstractButton* button = group->button(std::clamp(index, 0, int(buttons.size()) - 1)))
        button->setChecked(true);
}

} // namespace

// Replaces the shared opener. A form that is already open enables its button for it only when
// cmbNameTableChange runs next.
void TfrmScriptOption::SetNameTableOpener(NameTableOpener opener)
{
    nameTableOpener() = std::move(opener);
}

// Signals are connected after the controls are built, so the defaults set in createLayout trigger
// no handler. The form does not show the stored options until Load is called.
TfrmScriptOption::TfrmScriptOption(QWidget* parent, TfrmObject* owner)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      m_owner(owner)
{
    setObjectName(u"frmScriptOption"_s);
    setWindowTitle(kRunCaption);
    SetHelpContext(this, kScriptOptionHelpContext);
    createLayout();
    connectSignals();
}

// Builds a titled box of radio buttons and hands their button group back through group. Each id is
// the item's position in items; Store saves that id and checkItem looks it up again, so reordering
// the items changes the meaning of stored options. The grid fills row by row: with three columns,
// item 2 lands in row 0, column 2; with one column, in row 2. The group is a child of the box and
// is deleted with it.
QGroupBox* TfrmScriptOption::radioGroup(const QString& name, const QString& caption, const QStringList& items,
                                        int columns, QButtonGroup*& group)
{
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(name);
    auto* grid = new QGridLayout(box);
    group = new QButtonGroup(box);
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items[i], box);
        radio->setObjectName(name + QString::number(i));
        group->addButton(radio, int(i));
        grid->addWidget(radio, int(i) / columns, int(i) % columns);
    }
    return box;
}

void TfrmScriptOption::createLayout()
{
    // The boxes start as children of the dialog; those placed in the grid of grpOutput are
    // reparented to it when the layout takes them.
    const auto check = [this](const QString& name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(name);
        return box;
    };

    grpOutput = new QGroupBox(u"出力先"_s, this);
    grpOutput->setObjectName(u"grpOutput"_s);
    chkOneScript = check(u"chkOneScript"_s, u"同時に出力するスクリプトを一つにまとめる"_s);
    chkDir = check(u"chkDir"_s, u"タイプに応じたサブフォルダを作成する"_s);
    lblNameTable = new QLabel(u"名前TBL"_s, grpOutput);
    lblNameTable->setObjectName(u"lblNameTable"_s);
    // The name-table box fills its list from the catalog as it drops down.
    cmbNameTable = new DropDownComboBox(grpOutput, [this] { cmbNameTableDropDown(); });
    cmbNameTable->setObjectName(u"cmbNameTable"_s);
    cmbNameTable->setMaxVisibleItems(kNameTableListRows);
    lblNameTable->setBuddy(cmbNameTable);
    btnNameTable = new QPushButton(u"設定"_s, grpOutput);
    btnNameTable->setObjectName(u"btnNameTable"_s);
    // Stays off until cmbNameTableChange finds a name, an owner and a registered opener.
    btnNameTable->setEnabled(false);
    btnNameTable->setAutoDefault(false);
    lblDir = new QLabel(u"出力先"_s, grpOutput);
    lblDir->setObjectName(u"lblDir"_s);
    txtDir = new TqvStrEdit(grpOutput);
    txtDir->setObjectName(u"txtDir"_s);
    txtDir->setMinimumWidth(360);
    lblDir->setBuddy(txtDir);
    btnDialog = new QToolButton(grpOutput);
    btnDialog->setObjectName(u"btnDialog"_s);
    btnDialog->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    chkSameName = check(u"chkSameName"_s, u"すでに同じファイルが存在する場合は上書きする"_s);
    chkSameName->setChecked(true);

    auto* output = new QGridLayout(grpOutput);
    output->addWidget(chkOneScript, 0, 0, 1, 4);
    output->addWidget(chkDir, 1, 0, 1, 4);
    output->addWidget(lblNameTable, 2, 0);
    output->addWidget(cmbNameTable, 2, 1, 1, 2);
    output->addWidget(btnNameTable, 2, 3);
    output->addWidget(lblDir, 3, 0);
    output->addWidget(txtDir, 3, 1, 1, 2);
    output->addWidget(btnDialog, 3, 3);
    output->addWidget(chkSameName, 4, 0, 1, 4);
    output->setColumnStretch(1, 1);

    const QStringList whenWritten = {u"常に出力する"_s, u"ログインデータベースと違うデータベースの場合に出力する"_s,
                                     u"オブジェクト所有者と違うデータベースの場合に出力する"_s, u"出力しない"_s};
    rdoDatabase = radioGroup(u"rdoDatabase"_s, u"データベース名の出力"_s, whenWritten, 1, rdoDatabaseItems);
    rdoOwner = radioGroup(u"rdoOwner"_s, u"スキーマ名の出力"_s,
                          {u"常に出力する"_s, u"ログインユーザーと違うスキーマの場合に出力する"_s,
                           u"オブジェクト所有者と違うスキーマの場合に出力する"_s, u"出力しない"_s},
                          1, rdoOwnerItems);
    // Stands only until Load selects the stored item. The other three groups have no checked
    // button before that, and checkedId would return -1 for them.
    rdoOwnerItems->button(2)->setChecked(true);

    const QStringList whereTo = {u"自身のスクリプトに追加"_s, u"別フォルダに出力"_s, u"別ファイルに出力"_s};
    chkIndex = check(u"chkIndex"_s, u"テーブルスクリプトに従属インデックスも追加する"_s);
    chkInsert = check(u"chkInsert"_s, u"テーブルスクリプト出力時、データも出力(INSERT文)"_s);
    rdoInsert = radioGroup(u"rdoInsert"_s, QString(), whereTo, 3, rdoInsertItems);
    // Matches the unticked box above it: toggled is emitted only on a change, so the starting
    // state has to be set by hand.
    rdoInsert->setEnabled(false);
    chkFilegroup = check(u"chkFilegroup"_s, u"ファイルグループの出力"_s);
    chkListViewCol = check(u"chkListViewCol"_s, u"ビューのスクリプト出力時、項目名を出力する"_s);
    chkGrant = check(u"chkGrant"_s, u"オブジェクト権限を出力する"_s);
    rdoGrant = radioGroup(u"rdoGrant"_s, QString(), whereTo, 3, rdoGrantItems);
    rdoGrant->setEnabled(false);
    chkDrop = check(u"chkDrop"_s, u"DROP文を出力する"_s);
    chkNullLine = check(u"chkNullLine"_s, u"空白行を出力しない"_s);
    chkMaskOutput = check(u"chkMaskOutput"_s, u"テーブルスクリプト出力時、動的データマスク設定情報を出力する"_s);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Enter means "開始"/"OK" wherever the focus is, never the button that has it.
    const auto push = [this, buttons](const QString& name, const QString& caption) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        buttons->addWidget(button);
        return button;
    };
    btnOk = push(u"btnOk"_s, u"開始"_s);
    btnOk->setDefault(true);
    btnCancel = push(u"btnCancel"_s, u"キャンセル"_s);
    btnHelp = push(u"btnHelp"_s, u"ヘルプ"_s);

    // The data and permission boxes head their choice groups, on the line above them.
    const auto headed = [](QCheckBox* head, QGroupBox* group) {
        auto* column = new QVBoxLayout;
        column->setSpacing(0);
        column->addWidget(head);
        column->addWidget(group);
        return column;
    };

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grpOutput);
    auto* names = new QHBoxLayout;
    names->addWidget(rdoDatabase);
    names->addWidget(rdoOwner);
    layout->addLayout(names);
    layout->addWidget(chkIndex);
    layout->addLayout(headed(chkInsert, rdoInsert));
    layout->addWidget(chkFilegroup);
    layout->addWidget(chkListViewCol);
    layout->addLayout(headed(chkGrant, rdoGrant));
    layout->addWidget(chkDrop);
    layout->addWidget(chkNullLine);
    layout->addWidget(chkMaskOutput);
    layout->addLayout(buttons);
    // Ties the dialog to its size hint: the user cannot resize it, and it shrinks by itself when
    // ShowWindow hides the masking box.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The tab sequence, chained in pairs below: for A, B, C the calls are (A, B) and then (B, C).
    // The pairs must run front to back, and a new control needs an entry here at the place where
    // it appears on the form.
    std::vector<QWidget*> order = {chkOneScript, chkDir, cmbNameTable, btnNameTable, txtDir, btnDialog, chkSameName};
    for (QButtonGroup* group : {rdoDatabaseItems, rdoOwnerItems})
        for (QAbstractButton* b : group->buttons())
            order.push_back(b);
    order.push_back(chkIndex);
    order.push_back(chkInsert);
    for (QAbstractButton* b : rdoInsertItems->buttons())
        order.push_back(b);
    order.insert(order.end(), {chkFilegroup, chkListViewCol, chkGrant});
    for (QAbstractButton* b : rdoGrantItems->buttons())
        order.push_back(b);
    order.insert(order.end(), {chkDrop, chkNullLine, chkMaskOutput, btnOk, btnCancel, btnHelp});
    for (size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The check boxes use toggled rather than clicked, so the handlers also run when code changes a
// tick, as Load does. editTextChanged likewise covers typing, picking from the list and
// setEditText.
void TfrmScriptOption::connectSignals()
{
    connect(chkOneScript, &QCheckBox::toggled, this, &TfrmScriptOption::chkOneScriptClick);
    connect(chkInsert, &QCheckBox::toggled, this, &TfrmScriptOption::chkInsertClick);
    connect(chkGrant, &QCheckBox::toggled, this, &TfrmScriptOption::chkGrantClick);
    connect(cmbNameTable, &QComboBox::editTextChanged, this, &TfrmScriptOption::cmbNameTableChange);
    connect(btnNameTable, &QPushButton::clicked, this, &TfrmScriptOption::btnNameTableClick);
    connect(btnDialog, &QToolButton::clicked, this, &TfrmScriptOption::btnDialogClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmScriptOption::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmScriptOption::btnCancelClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmScriptOption::btnHelpClick);
}

// Centres the dialog on the usable area of its screen. With an area of 1920x1040 at the origin and
// a dialog of 600x700, the centres are (959, 519) and (299, 349), so it moves to (660, 170).
void TfrmScriptOption::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// The key under which the name-table entry is kept. It is empty without an owner, so callers check
// m_owner before using it to read or write an entry.
QString TfrmScriptOption::ownerServer() const
{
    return m_owner ? m_owner->dmSQLServer()->Server() : QString();
}

void TfrmScriptOption::Load()
{
    const TScriptOption& o = ScriptOption;
    chkOneScript->setChecked(o.OneScript);
    // If OneScript and Dir are both stored as true, this ticks the box, and the chkOneScriptClick
    // call further down clears it again; the form then ends with Dir off.
    chkDir->setChecked(o.Dir);
    txtDir->setText(o.Path);
    chkSameName->setChecked(o.SameName);
    if (m_owner)
        cmbNameTable->setEditText(NameTableEntry(ownerServer()));
    checkItem(rdoDatabaseItems, o.Database);
    checkItem(rdoOwnerItems, o.Owner);
    chkIndex->setChecked(o.Index);
    chkInsert->setChecked(o.Insert);
    checkItem(rdoInsertItems, o.InsertMode);
    chkListViewCol->setChecked(o.ViewCol);
    chkFilegroup->setChecked(o.Filegroup);
    chkGrant->setChecked(o.Grant);
    checkItem(rdoGrantItems, o.GrantMode);
    chkNullLine->setChecked(o.NullLine);
    chkDrop->setChecked(o.Drop);
    chkMaskOutput->setChecked(o.MaskOutput);
    // The boxes' states follow their values whether or not a value changed the tick.
    chkOneScriptClick();
    chkInsertClick();
    chkGrantClick();
    cmbNameTableChange();
    // Azure SQL Database has no use line and no storage clauses; the values stay stored.
    if (windowTitle() == kRunCaption && m_owner && m_owner->IsAzure()) {
        // Disabling leaves the checked item alone, so Store writes the loaded value back
        // unchanged. This comes after the handler calls, none of which touches these two controls.
        rdoDatabase->setEnabled(false);
        chkFilegroup->setEnabled(false);
    }
}

void TfrmScriptOption::Store()
{
    // A one-file run keeps the path as typed, since it names a file. Otherwise the mended folder
    // text goes back into the box first, because both o.Path and ShowWindow read it from there.
    if (!chkOneScript->isChecked())
        txtDir->setText(OptionFolderText(txtDir->text(), u"/"_s));
    TScriptOption& o = ScriptOption;
    o.OneScript = chkOneScript->isChecked();
    o.Dir = chkDir->isChecked();
    o.Path = txtDir->text();
    o.SameName = chkSameName->isChecked();
    // The entry belongs to a server and lives outside ScriptOption; the global form has no server
    // to store it under.
    if (m_owner)
        SetNameTableEntry(ownerServer(), cmbNameTable->currentText());
    // The id is the item's position. Load has checked one button in each group, and an exclusive
    // group cannot be cleared by clicking, so -1 does not arise after Load.
    o.Database = rdoDatabaseItems->checkedId();
    o.Owner = rdoOwnerItems->checkedId();
    o.Index = chkIndex->isChecked();
    o.Insert = chkInsert->isChecked();
    o.InsertMode = rdoInsertItems->checkedId();
    o.ViewCol = chkListViewCol->isChecked();
    o.Filegroup = chkFilegroup->isChecked();
    o.Grant = chkGrant->isChecked();
    o.GrantMode = rdoGrantItems->checkedId();
    o.NullLine = chkNullLine->isChecked();
    o.Drop = chkDrop->isChecked();
    o.MaskOutput = chkMaskOutput->isChecked();
}

// One combined file leaves no use for subfolders or a name table. The folder tick is removed as
// well as disabled, since Store reads the tick regardless of the enabled state; clearing this box
// later does not bring it back.
void TfrmScriptOption::chkOneScriptClick()
{
    const bool one = chkOneScript->isChecked();
    if (one)
        chkDir->setChecked(false);
    chkDir->setEnabled(!one);
    cmbNameTable->setEnabled(!one && m_owner);
}

// Only the enabled state changes. The chosen item survives and is stored even while the box is
// unticked, so ticking it again shows the earlier choice.
void TfrmScriptOption::chkInsertClick()
{
    rdoInsert->setEnabled(chkInsert->isChecked());
}

void TfrmScriptOption::chkGrantClick()
{
    rdoGrant->setEnabled(chkGrant->isChecked());
}

// Text made only of spaces counts as no name.
void TfrmScriptOption::cmbNameTableChange()
{
    btnNameTable->setEnabled(!cmbNameTable->currentText().trimmed().isEmpty() && m_owner && nameTableOpener());
}

// Queries the catalog each time the list drops down, for the owner's current database and schema.
// On failure the user gets a message and the list keeps its previous items; the exception is
// caught here because it must not travel through Qt's event handling.
void TfrmScriptOption::cmbNameTableDropDown()
{
    if (!m_owner)
        return;
    QStringList tables;
    try {
        m_owner->GetObject(tables, m_owner->g_DataBase, m_owner->GetCurrentSchema(), u"TABLE"_s);
    } catch (const std::exception& e) {
        MsgBox(ReadFailureMessage(e, u"テーブルの一覧を読み込めませんでした。"_s), MB_ICONERROR);
        return;
    }
    refillDropDown(cmbNameTable, tables);
}

void TfrmScriptOption::btnNameTableClick()
{
    // Copied: the window it opens may register another.
    const NameTableOpener opener = nameTableOpener();
    if (!m_owner || !opener)
        return;
    // Read once, so that the entry is written and read back under the same key.
    const QString server = ownerServer();
    // Stored before the window opens, so that the window can find the name just typed. This write
    // happens at once and does not wait for the dialog to be accepted.
    SetNameTableEntry(server, cmbNameTable->currentText());
    opener(*m_owner);
    // The window may have changed the entry, so the box takes the stored value again; a changed
    // text also refreshes the button through editTextChanged.
    cmbNameTable->setEditText(NameTableEntry(server));
}

void TfrmScriptOption::btnDialogClick()
{
    if (chkOneScript->isChecked()) {
        QString start = txtDir->text();
        // Turns a folder such as "C:/out/" into "C:/out", so that selectFile gets a last path part
        // to use as the file name. The shortened text is put in the box before the dialog opens
        // and remains there if the user cancels.
        if (start.endsWith(u'/'))
            start.chop(1);
        txtDir->setText(start);
        auto* dialog = new QFileDialog(this);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setNameFilters({u"SQLファイル(*.sql)"_s, u"すべてのファイル(*.*)"_s});
        dialog->selectFile(start);
        const std::unique_ptr<QFileDialog> done = execModal(dialog);
        if (done && done->result() == QDialog::Accepted && !done->selectedFiles().isEmpty())
            txtDir->setText(done->selectedFiles().constFirst());
        return;
    }
    auto* dialog = new QFileDialog(this, u"出力先を選択して下さい。"_s, txtDir->text());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    const std::unique_ptr<QFileDialog> done = execModal(dialog);
    // The chosen folder is shown as returned; Store brings it into its final form. A null result
    // is treated like a cancelled dialog.
    if (done && done->result() == QDialog::Accepted && !done->selectedFiles().isEmpty())
        txtDir->setText(done->selectedFiles().constFirst());
}

// Tests the name by splitting it and opening a select on it through the owner's connection. It
// dereferences m_owner, so the caller must have checked that first.
bool TfrmScriptOption::nameTableReadable()
{
    const QString text = cmbNameTable->currentText().trimmed();
    // No value means the text could not be split into name parts; no SQL is then built from it.
    const std::optional<QStringList> parts = SplitNameTableName(text);
    QString reason;
    if (!parts) {
        reason = u"テーブル名の形式が正しくありません。"_s;
    } else {
        try {
            Query& q = m_owner->OpenSQL(NameTableSelectSql(*parts));
            // Only whether the statement opens matters; no row is read.
            q.close();
            return true;
        } catch (const std::exception& e) {
            reason = ErrorText(e);
        }
    }
    MsgBox(u"名前TBL名が無効です。\n"_s + reason, MB_ICONWARNING);
    cmbNameTable->setFocus();
    return false;
}

void TfrmScriptOption::btnOkClick()
{
    if (txtDir->text().trimmed().isEmpty()) {
        MsgBox(u"出力先を入力して下さい。"_s, MB_ICONWARNING);
        txtDir->setFocus();
        return;
    }
    // The order of the conditions matters: nameTableReadable queries the server and may show a
    // message, so it comes last. In one-file mode the box is disabled but can still hold a name,
    // which is then not checked.
    if (m_owner && cmbNameTable->isEnabled() && !cmbNameTable->currentText().trimmed().isEmpty()
        && !nameTableReadable())
        return;
    accept();
}

void TfrmScriptOption::btnCancelClick()
{
    reject();
}

void TfrmScriptOption::btnHelpClick()
{
    ShowWidgetHelp(this);
}

bool TfrmScriptOption::ShowWindow(TfrmObject& owner, QString& ScriptPath, QString& NameTable)
{
    auto* form = new TfrmScriptOption(&owner, &owner);
    form->setWindowTitle(kRunCaption);
    form->btnOk->setText(u"開始"_s);
    form->Load();
    // A hidden box is still loaded and stored, so the saved masking option passes through
    // unchanged. Version 12 hides it; 13 and later show it, except on Azure.
    form->chkMaskOutput->setVisible(owner.DBVer() >= kMaskingVersion && !owner.IsAzure());
    const std::unique_ptr<TfrmScriptOption> done = execModal(form);
    if (!done || done->result() != QDialog::Accepted)
        return false;
    // Must come before the two reads below, because Store may rewrite the folder text that becomes
    // ScriptPath.
    done->Store();
    ScriptPath = done->txtDir->text();
    NameTable = done->cmbNameTable->currentText();
    return true;
}

bool TfrmScriptOption::ShowWindow(QWidget* parent)
{
    auto* form = new TfrmScriptOption(parent, nullptr);
    form->setWindowTitle(kGlobalCaption);
    form->btnOk->setText(u"OK"_s);
    form->Load();
    // Done after Load, whose handlers set the enabled states anew. Toggling the one-file box later
    // cannot re-enable the name box, because that handler also requires an owner.
    form->lblNameTable->setEnabled(false);
    form->cmbNameTable->setEnabled(false);
    form->btnNameTable->setEnabled(false);
    const std::unique_ptr<TfrmScriptOption> done = execModal(form);
    if (!done || done->result() != QDialog::Accepted)
        return false;
    done->Store();
    return true;
}

void InstallScriptOptionWindow(TfrmMain& main)
{
    SetScriptOptionPrompt([](TfrmObject& list, QString& path, QString& nameTable) {
        return TfrmScriptOption::ShowWindow(list, path, nameTable);
    });
    // The lambda keeps a reference to main, so main must outlive the registered opener. The result
    // can be dropped, as ShowWindow has already stored accepted options.
    main.SetWindowOpener(u"actToolScriptOption"_s, [&main](QWidget*) { (void)TfrmScriptOption::ShowWindow(&main); });
}
