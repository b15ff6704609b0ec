/*
 * Edits a folder of stored SQL commands in a modal dialog: the list picks a command, the fields
 * and the SQL box show it, and the toolbar stores, adds, deletes or rereads it. Two positions are
 * kept apart: the list's current row is what is selected, while FBIndex is the row whose command
 * the fields stand for. FModified records edits since the fields were last filled or stored.
 * LoadCommandList fills the list and ends in ShowCommand, which reads the file; RegisterCommand
 * does the writing for the toolbar and for the questions asked on changing rows and on closing.
 */
#include "sqleditor/fusrcmd.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvhotkey.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/qvsub_editor.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain_start.h"
#include "sqleditor/fusrcmd_model.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kButtonWidth = 78;
constexpr int kSeqRole = Qt::UserRole;

// Runs a step the user started; a failure is told here and ends only that step.
void reportingErrors(const std::function<void()>& step)
{
    // These steps are started from slots, and Qt does not support exceptions leaving a slot into
    // its event loop, so they have to end here.
    try {
        step();
    } catch (const SilentAbort&) {
        // The user was already told.
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
}

const QString kChangedQuestion = u"情報が変更されています。登録しますか？"_s;

// The help panel's lines as written, where "&&" stands for one "&".
const char16_t* const kHelpLines[] = {
    u"【 利用可能な置換変数 】",
    u"&&0 または &&NAME  →オブジェクト名",
    u"&&1 または &&DATABASE →データベース名",
    u"&&2 または &&OWNER →スキーマ名",
    u"&&3 または &&TYPE  →オブジェクトタイプ",
    u"&&4～ 　　        →その他の情報",
    u"※数値はオブジェクトリスト中の詳細情報の連番です。",
};
}

// The order of the calls matters: createLayout places the toolbar made by createActions,
// connectSignals needs the widgets and actions of both, and updateActions reads the list and the
// name box. No command is loaded yet; ShowWindow does that.
TfrmUserCommand::TfrmUserCommand(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                         | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmUserCommand"_s);
    setWindowTitle(u"ユーザー定義コマンド"_s);
    SetHelpContext(this, 50400);
    createActions();
    createLayout();
    connectSignals();
    resize(632, 424);
    // Centring uses the dialog's own rectangle, so it has to follow resize.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    updateActions();
}

TfrmUserCommand::~TfrmUserCommand() = default;

// Blocks until the dialog is closed. The guard is declared before the dialog and therefore runs
// after the dialog is destroyed, also when LoadCommandList throws and the window never opens. As
// it runs in a destructor, afterClose must not throw.
void TfrmUserCommand::ShowWindow(QWidget* owner, const std::function<void()>& afterClose)
{
    // The menu follows the documents whatever happened here, an error included.
    const auto rebuildMenu = qScopeGuard([&afterClose] {
        if (afterClose)
            afterClose();
    });
    TfrmUserCommand dlg(owner);
    dlg.LoadCommandList();
    ApplyOptionFont(dlg.m_txtSQL);
    dlg.exec();
}

void TfrmUserCommand::createActions()
{
    // Besides making the toolbar this fills the action members, which connectSignals and
    // updateActions use without a check.
    m_tolMain = CreateToolCommands(
        this,
        {
            {&m_actSave, u"actSave", u"保存(&S)", 15, u"現在の設定内容を選択中のコマンドに上書きします。"},
            {&m_actAdd, u"actAdd", u"追加(&A)", 39, u"現在の設定内容を新たに追加します。"},
            {&m_actDelete, u"actDelete", u"削除(&D)", 41, u"選択中のコマンドを削除します。"},
            {&m_actRefresh, u"actRefresh", u"戻す(&R)", 16, u"表示中の情報を変更前の状態に戻します。"},
            {&m_actExit, u"actExit", u"終了(&X)", 42, u"画面を閉じます。"},
        },
        kButtonWidth);
    m_tolMain->setObjectName(u"tolMain"_s);
}

QWidget* TfrmUserCommand::createFields()
{
    auto* fields = new QWidget(this);
    auto* grid = new QGridLayout(fields);
    grid->setContentsMargins(4, 4, 4, 4);
    m_txtName = new TqvStrEdit(fields);
    m_txtName->setObjectName(u"txtName"_s);
    m_txtSeq = new TqvNumEdit(fields);
    m_txtSeq->setObjectName(u"txtSeq"_s);
    m_txtSeq->setMaximumWidth(80);
    m_hotCommand = new TqvHotKey(fields);
    m_hotCommand->setObjectName(u"hotCommand"_s);
    m_chkDialog = new TqvCheckBox(u"実行時に確認画面を表示する"_s, fields);
    m_chkDialog->setObjectName(u"chkDialog"_s);
    m_chkSQLWindow = new TqvCheckBox(u"SQL実行画面を使用する"_s, fields);
    m_chkSQLWindow->setObjectName(u"chkSQLWindow"_s);
    m_chkError = new TqvCheckBox(u"エラーを無視する"_s, fields);
    m_chkError->setObjectName(u"chkError"_s);
    grid->addWidget(new QLabel(u"名　前"_s, fields), 0, 0);
    grid->addWidget(m_txtName, 0, 1);
    grid->addWidget(new QLabel(u"コマンド番号"_s, fields), 1, 0);
    grid->addWidget(m_txtSeq, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(u"ショートカット"_s, fields), 2, 0);
    grid->addWidget(m_hotCommand, 2, 1);
    grid->addWidget(m_chkDialog, 3, 0, 1, 2);
    grid->addWidget(m_chkSQLWindow, 4, 0, 1, 2);
    grid->addWidget(m_chkError, 5, 0, 1, 2);
    // The empty row below the fields takes the spare height, so the fields stay together at the
    // top when the splitter is moved.
    grid->setRowStretch(6, 1);
    return fields;
}

QWidget* TfrmUserCommand::createHelpPanel()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(u"pnlHelp"_s);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    for (const char16_t* line : kHelpLines) {
        // A label without a buddy shows "&" as it is.
        auto* label = new QLabel(QString::fromUtf16(line).replace(u"&&"_s, u"&"_s), panel);
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    layout->addStretch(1);
    return panel;
}

void TfrmUserCommand::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_tolMain);

    auto* top = new QWidget(this);
    top->setObjectName(u"pnlTop"_s);
    auto* row = new QHBoxLayout(top);
    row->setContentsMargins(0, 0, 0, 0);
    m_lstCommand = new TqvListBox(top);
    m_lstCommand->setObjectName(u"lstCommand"_s);
    m_lstCommand->setFixedWidth(160);
    auto* line = new QFrame(top);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    row->addWidget(m_lstCommand);
    row->addWidget(line);
    row->addWidget(createFields(), 1);
    row->addWidget(createHelpPanel());

    m_txtSQL = new TqvMemo(this);
    m_txtSQL->setObjectName(u"txtSQL"_s);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(u"Splitter1"_s);
    // Neither pane can be dragged down to nothing, which would hide the list or the SQL text.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(top);
    m_splitter->addWidget(m_txtSQL);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({200, 200});
    layout->addWidget(m_splitter, 1);
}

void TfrmUserCommand::connectSignals()
{
    connect(m_actSave, &QAction::triggered, this, &TfrmUserCommand::actSaveExecute);
    connect(m_actAdd, &QAction::triggered, this, &TfrmUserCommand::actAddExecute);
    connect(m_actDelete, &QAction::triggered, this, &TfrmUserCommand::actDeleteExecute);
    connect(m_actRefresh, &QAction::triggered, this, &TfrmUserCommand::actRefreshExecute);
    connect(m_actExit, &QAction::triggered, this, &TfrmUserCommand::reject);

    // textChanged also fires when code sets the text, so loading a command marks the dialog as
    // modified; ShowCommand takes that back when it ends.
    connect(m_txtName, &QLineEdit::textChanged, this, &TfrmUserCommand::setModified);
    connect(m_txtSeq, &QLineEdit::textChanged, this, &TfrmUserCommand::setModified);
    connect(m_hotCommand, &TqvHotKey::hotKeyChanged, this, &TfrmUserCommand::setModified);
    connect(m_txtSQL, &QsciScintilla::textChanged, this, &TfrmUserCommand::setModified);
    // clicked, unlike toggled, comes from the user only, so setChecked does not count as an edit.
    for (TqvCheckBox* box : {m_chkDialog, m_chkSQLWindow, m_chkError})
        connect(box, &QAbstractButton::clicked, this, &TfrmUserCommand::setModified);

    // Queued: a question box must not open inside the list's own mouse press. A change the
    // dialog made itself arrives for the entry already shown and does nothing.
    connect(m_lstCommand, &QListWidget::currentRowChanged, this, [this](int row) {
        // The selection may have moved on before the queued call arrives; comparing with the
        // current row drops such an outdated one.
        if (row >= 0 && row == m_lstCommand->currentRow() && row != FBIndex)
            lstCommandClick(row);
    }, Qt::QueuedConnection);
    // A click on the entry that was already current changes no row, yet reads it again.
    connect(m_lstCommand, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // By the time of the click the press has already moved the current row, so the row
        // remembered before the press is compared. With row 2 current, a click on 5 finds 2
        // remembered and leaves the loading to the queued handler; a click on 2 reads it again
        // here.
        const int row = m_lstCommand->row(item);
        if (row == m_pressRow)
            lstCommandClick(row);
    });
    // Mouse events go to the viewport, not to the list itself, so the filter has to sit there.
    m_lstCommand->viewport()->installEventFilter(this);
}

// Sees the press before the list handles it, while currentRow is still the old row. The event is
// passed on, so the list works as usual.
bool TfrmUserCommand::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lstCommand->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pressRow = m_lstCommand->currentRow();
    return QDialog::eventFilter(watched, event);
}

void TfrmUserCommand::setModified()
{
    FModified = true;
    updateActions();
}

// Save is for overwriting the selected command, so it is offered only while the name is unchanged;
// with an edited name Add remains. Has to be called after each change of the selection or of
// FModified made with signals blocked.
void TfrmUserCommand::updateActions()
{
    const bool selected = m_lstCommand->currentRow() >= 0;
    m_actSave->setEnabled(selected && FModified && !m_txtName->IsChanged());
    m_actAdd->setEnabled(FModified);
    m_actDelete->setEnabled(selected);
    m_actRefresh->setEnabled(FModified);
}

// Moves the selection without starting the load that a user's move would start; -1 leaves no
// current row.
void TfrmUserCommand::selectRow(int row)
{
    const QSignalBlocker block(m_lstCommand);
    m_lstCommand->setCurrentRow(row);
}

// Finds an entry again after the list was rebuilt, hence the exact comparison.
int TfrmUserCommand::rowOfName(const QString& name) const
{
    for (int row = 0; row < m_lstCommand->count(); ++row) {
        if (m_lstCommand->item(row)->text() == name)
            return row;
    }
    return -1;
}

// Tells whether a typed name means a command already listed; RegisterCommand and actAddExecute
// must agree on this, so both ask here.
int TfrmUserCommand::rowEqualIgnoringCase(const QString& name) const
{
    const QString key = upperAscii(name);
    for (int row = 0; row < m_lstCommand->count(); ++row) {
        if (upperAscii(m_lstCommand->item(row)->text()) == key)
            return row;
    }
    return -1;
}

// Rereads the folder and shows the first command; with an empty folder ShowCommand finds no
// current row and stops before reading a file.
void TfrmUserCommand::LoadCommandList()
{
    {
        const QSignalBlocker block(m_lstCommand);
        m_lstCommand->clear();
        for (const UserCommandEntry& entry : ReadUserCommands(UserCommandFolder(), MissingVersion::TooNew)) {
            // The item adds itself to the list given as its parent, which then owns it; clear()
            // deletes it.
            auto* item = new QListWidgetItem(entry.name, m_lstCommand);
            item->setData(kSeqRole, entry.seq);
        }
    }
    // The old index must go before sorting, because SortCommandList looks up the item at FBIndex,
    // and that row may now be missing or hold another command.
    FBIndex = -1;
    SortCommandList();
    if (m_lstCommand->count() > 0)
        selectRow(0);
    ShowCommand();
}

// Rebuilds the list from the names and numbers stored in its items, without reading files. Row
// numbers do not survive this, so callers must look up their rows again by name.
void TfrmUserCommand::SortCommandList()
{
    std::vector<UserCommandEntry> entries;
    for (int row = 0; row < m_lstCommand->count(); ++row) {
        const QListWidgetItem* item = m_lstCommand->item(row);
        entries.push_back({item->text(), item->data(kSeqRole).toInt(), 0});
    }
    SortUserCommands(entries);
    // The shown and the selected entry keep their places in the dialog's state when the
    // order changes under them.
    const QString shown = FBIndex >= 0 ? m_lstCommand->item(FBIndex)->text() : QString();
    const int current = m_lstCommand->currentRow();
    const QString selected = current >= 0 ? m_lstCommand->item(current)->text() : QString();
    {
        const QSignalBlocker block(m_lstCommand);
        m_lstCommand->clear();
        for (const UserCommandEntry& entry : entries) {
            auto* item = new QListWidgetItem(entry.name, m_lstCommand);
            item->setData(kSeqRole, entry.seq);
        }
    }
    // A null string, as opposed to an empty one, means there was no such row.
    FBIndex = shown.isNull() ? -1 : rowOfName(shown);
    selectRow(selected.isNull() ? -1 : rowOfName(selected));
}

// Reads the current row's file into the fields. FBIndex is set first, so after a failed read the
// fields stand for the new row with an empty name and SQL text.
void TfrmUserCommand::ShowCommand()
{
    FBIndex = m_lstCommand->currentRow();
    // Whatever the document holds, the fields end up shown as unchanged.
    const auto unchanged = qScopeGuard([this] {
        // Clearing and filling the fields calls setModified through their signals. The guard
        // undoes that on every way out: the early return, an exception and the normal end. Save()
        // makes the present name the one later edits are compared with.
        m_txtName->Save();
        FModified = false;
        updateActions();
    });
    m_txtName->clear();
    m_txtSeq->clear();
    for (TqvCheckBox* box : {m_chkDialog, m_chkSQLWindow, m_chkError})
        box->setChecked(false);
    m_txtSQL->clear();
    if (FBIndex < 0)
        return;
    const QString name = m_lstCommand->item(FBIndex)->text();
    UserCommand command;
    try {
        command = ReadUserCommand(UserCommandPath(name));
    } catch (const UserCommandError& e) {
        // Only a file that is not XML is reported here; SilentAbort then stops the caller without
        // a second message. Other errors go up to reportingErrors, or out of ShowWindow on the
        // first load.
        if (e.kind() != UserCommandError::Kind::NotXml)
            throw;
        MsgBox(e.message(), MB_ICONERROR);
        throw SilentAbort();
    }
    m_txtName->setText(name);
    m_txtSeq->setValueInt(command.seq);
    m_hotCommand->setHotKey(command.shortCut);
    m_chkDialog->setChecked(command.dialog);
    m_chkSQLWindow->setChecked(command.sqlWindow);
    m_chkError->setChecked(command.ignoreError);
    m_txtSQL->setText(SqlFromDocument(command.sql));
    // Without this, undo would bring back the text of the command shown before.
    m_txtSQL->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    m_txtSQL->setCursorPosition(0, 0);
}

void TfrmUserCommand::showSelected()
{
    reportingErrors([this] { ShowCommand(); });
}

// Checks the fields, writes the file and brings the list in line with it. False means that the
// command was not stored and the user was told why; the callers then keep the dialog and its edits
// as they are.
bool TfrmUserCommand::RegisterCommand()
{
    if (m_txtName->IsNull()) {
        MsgBox(u"名前を入力して下さい。"_s, MB_ICONWARNING);
        m_txtName->setFocus();
        return false;
    }
    // The name becomes a file name: it must name one file inside the folder.
    const QString name = m_txtName->text();
    if (!IsValidCommandName(name)) {
        MsgBox(u"コマンド名に使用できない文字が含まれています。"_s, MB_ICONWARNING);
        m_txtName->setFocus();
        return false;
    }
    // Trimming serves this check only; the text is stored with its blanks and line ends as
    // SqlToDocument returns them.
    if (m_txtSQL->text().trimmed().isEmpty()) {
        MsgBox(u"ＳＱＬ文を入力して下さい。"_s, MB_ICONWARNING);
        m_txtSQL->setFocus();
        return false;
    }
    UserCommand command;
    command.seq = m_txtSeq->ValueInt();
    command.name = name;
    command.shortCut = m_hotCommand->HotKey();
    command.dialog = m_chkDialog->isChecked();
    command.sqlWindow = m_chkSQLWindow->isChecked();
    command.ignoreError = m_chkError->isChecked();
    command.sql = SqlToDocument(m_txtSQL->text());
    // A name that differs from a listed one only in letter case stores over that command's
    // file, as one entry of the list stands for one file.
    const int existing = rowEqualIgnoringCase(name);
    // With "Backup" listed and "BACKUP" typed, the file of "Backup" is written and the list keeps
    // its spelling.
    const QString fileName = existing >= 0 ? m_lstCommand->item(existing)->text() : name;
    try {
        WriteUserCommand(UserCommandPath(fileName), command);
    } catch (const std::exception& e) {
        // Returning before the list and FModified are touched keeps the edits pending, so the user
        // can try again.
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
        return false;
    }
    if (existing >= 0) {
        // The number may have been edited, and SortCommandList takes it from the item, not from
        // the file.
        m_lstCommand->item(existing)->setData(kSeqRole, command.seq);
    } else {
        auto* item = new QListWidgetItem(fileName, m_lstCommand);
        item->setData(kSeqRole, command.seq);
    }
    // The stored command is the one the fields show from now on.
    selectRow(rowOfName(fileName));
    // Must be set before sorting, which carries FBIndex over to the entry's new row by its name.
    FBIndex = m_lstCommand->currentRow();
    SortCommandList();
    m_txtName->Save();
    FModified = false;
    updateActions();
    return true;
}

// The result can be ignored, as RegisterCommand has already told of a failure. updateActions
// enables this only with an unchanged name, so the selected command is the one overwritten.
void TfrmUserCommand::actSaveExecute()
{
    RegisterCommand();
}

void TfrmUserCommand::actAddExecute()
{
    // A match on the current row is let through and stores over that command; a match on another
    // row is refused. With no match a new entry is made, and the command selected before keeps its
    // file.
    const int same = rowEqualIgnoringCase(m_txtName->text());
    if (same >= 0 && same != m_lstCommand->currentRow()) {
        MsgBox(u"同名のコマンドが既に存在しています。"_s, MB_ICONWARNING);
        m_txtName->setFocus();
        return;
    }
    RegisterCommand();
}

void TfrmUserCommand::actDeleteExecute()
{
    const int row = m_lstCommand->currentRow();
    if (row < 0)
        return;
    // The second button is the default, so a hasty Enter does not delete.
    if (MsgBox(u"選択中のコマンドを削除しますか？"_s, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    // A file that cannot be removed stays listed after the reload, which tells enough.
    QFile::remove(UserCommandPath(m_lstCommand->item(row)->text()));
    // The reload also selects the first command and refills the fields, so edits pending for the
    // deleted one end with it.
    reportingErrors([this] { LoadCommandList(); });
}

void TfrmUserCommand::actRefreshExecute()
{
    // Going back means reading the file again; no earlier state is kept in memory.
    if (MsgBox(u"全ての変更を取り消しますか？"_s, MB_ICONQUESTION | MB_YESNO) == IDYES)
        showSelected();
}

// Handles a move to another entry, asking first when edits are pending. Yes stores them and goes
// on, No goes on and lets ShowCommand replace them, Cancel stays.
void TfrmUserCommand::lstCommandClick(int row)
{
    if (FModified && row != FBIndex) {
        const int answer = MsgBox(kChangedQuestion, MB_ICONQUESTION | MB_YESNOCANCEL);
        if (answer == IDCANCEL) {
            // The fields still show FBIndex, so the selection returns there; selectRow blocks the
            // signal, which keeps the question from coming up again.
            selectRow(FBIndex);
            return;
        }
        if (answer == IDYES) {
            // The name is kept because storing may add an entry and sort the list: if the new
            // command lands above a clicked row 3, that entry is afterwards in row 4.
            const QString clicked = m_lstCommand->item(row)->text();
            if (!RegisterCommand()) {
                // The list keeps the clicked entry while the fields keep what they show.
                selectRow(rowOfName(clicked));
                return;
            }
            row = rowOfName(clicked);
        }
    }
    selectRow(row);
    showSelected();
}

// Qt leads Escape and the window's close button here as well as the exit action, so the question
// covers all three. Cancel, or a Yes whose storing fails, keeps the dialog open; No closes it and
// drops the edits.
void TfrmUserCommand::reject()
{
    if (FModified) {
        const int answer = MsgBox(kChangedQuestion, MB_ICONQUESTION | MB_YESNOCANCEL);
        if (answer == IDCANCEL || (answer == IDYES && !RegisterCommand()))
            return;
    }
    QDialog::reject();
}
