/*
 * Lets the user choose where trace files are kept, and shows the trace's questions and reports as
 * message boxes. The folder has two paths: the one the server writes to and the one this machine
 * reads from. The dialog starts from the stored paths, and its OK stores both before closing, so
 * EnsureTraceFolder can test the stored local path again as soon as the dialog returns.
 * TraceFolderChosen asks just whether a server path is stored and does not look at the disk.
 */
#include "agent/ftracefolder.h"

#include "core/qvsub_options.h"
#include "core/widgets/qvsub_msg.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmTraceFolder::TfrmTraceFolder(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmTraceFolder"_s);
    setWindowTitle(u"トレースファイル格納フォルダの選択"_s);
    txtServerFolder = new QLineEdit(TraceServerFolder(), this);
    txtServerFolder->setObjectName(u"txtServerFolder"_s);
    txtLocalFolder = new QLineEdit(TrcOption.LocalPath, this);
    txtLocalFolder->setObjectName(u"txtLocalFolder"_s);
    // Leaving this field empty is valid input: it means that the server's path also holds on this
    // machine.
    txtLocalFolder->setPlaceholderText(u"(サーバーから見たフォルダと同じ)"_s);
    btnBrowse = new QPushButton(u"参照..."_s, this);
    btnBrowse->setObjectName(u"btnBrowse"_s);
    btnOk = new QPushButton(u"OK"_s, this);
    btnOk->setObjectName(u"btnOk"_s);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(u"キャンセル"_s, this);
    btnCancel->setObjectName(u"btnCancel"_s);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(u"サーバーから見たフォルダ"_s, this), 0, 0);
    fields->addWidget(txtServerFolder, 0, 1, 1, 2);
    fields->addWidget(new QLabel(u"このマシンから見たフォルダ"_s, this), 1, 0);
    fields->addWidget(txtLocalFolder, 1, 1);
    fields->addWidget(btnBrowse, 1, 2);
    fields->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 140);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { btnBrowseClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmTraceFolder::btnBrowseClick()
{
    // Browsing starts at the local folder, or at the server's path when the local field is empty,
    // as both then name the same folder.
    const QString start = txtLocalFolder->text().isEmpty() ? txtServerFolder->text() : txtLocalFolder->text();
    const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), start);
    // A cancelled directory dialog returns an empty string; the field then keeps its text.
    if (!chosen.isEmpty())
        txtLocalFolder->setText(chosen);
}

void TfrmTraceFolder::btnOkClick()
{
    // Without a folder the server writes where no path of the program's finds the files.
    if (txtServerFolder->text().trimmed().isEmpty()) {
        MsgBox(u"サーバーから見たフォルダを指定してください。"_s, MB_ICONWARNING);
        txtServerFolder->setFocus();
        return;
    }
    // Storing comes before accept, because callers read the stored folders once exec has returned.
    SetTraceFolder(traceServerFolderText(txtServerFolder->text().trimmed()),
                   traceLocalFolderText(txtLocalFolder->text().trimmed()));
    accept();
}

bool ChooseTraceFolder(QWidget* parent)
{
    TfrmTraceFolder dialog(parent);
    return dialog.exec() == QDialog::Accepted;
}

namespace {

bool traceFolderExists()
{
    // The empty test is needed: QDir takes an empty path as the current directory, which would
    // count as an existing trace folder.
    const QString local = TraceLocalFolder();
    return !local.isEmpty() && QDir(local).exists();
}

} // namespace

bool EnsureTraceFolder(QWidget* parent)
{
    if (traceFolderExists())
        return true;
    // A cancel is the user's own choice and needs no word.
    if (!ChooseTraceFolder(parent))
        return false;
    // OK only guarantees a non-empty server folder, so the disk is tested again. When this fails
    // the new folders stay stored, and the message names the stored local one.
    if (traceFolderExists())
        return true;
    MsgBox(u"トレースファイル格納フォルダ %1 が見つかりません。"_s.arg(QDir::toNativeSeparators(TraceLocalFolder())),
           MB_ICONWARNING);
    return false;
}

bool TraceFolderChosen()
{
    if (!TraceServerFolder().isEmpty())
        return true;
    MsgBox(u"トレースファイル格納フォルダが選択されていません。\n"
           u"選択ボタンよりトレースファイル格納フォルダを指定してください。"_s,
           MB_ICONWARNING);
    return false;
}

QString TraceCommandFailureText(TraceCommand command)
{
    // The switch has no default, so a compiler can warn when a new command lacks its text; the
    // empty return is reached just for a value outside the enumeration.
    switch (command) {
    case TraceCommand::Start: return u"トレースを開始できませんでした。"_s;
    case TraceCommand::Stop: return u"トレースを停止できませんでした。"_s;
    case TraceCommand::SelectFolder: return u"トレースファイル格納フォルダを設定できませんでした。"_s;
    case TraceCommand::Plan: return u"実行計画を取得できませんでした。"_s;
    case TraceCommand::CopySql: return u"SQLをコピーできませんでした。"_s;
    case TraceCommand::Excel: return u"Excelに出力できませんでした。"_s;
    case TraceCommand::Copy: return u"クリップボードにコピーできませんでした。"_s;
    }
    return {};
}

bool MsgBoxTraceDialogs::confirm(const QString& text, const QString& checkCaption, bool& checked)
{
    // Only Yes confirms; any other result of the box counts as a refusal.
    return MsgDlgCheck(text, MB_YESNO | MB_ICONINFORMATION, {{checkCaption, checked}}) == IDYES;
}

void MsgBoxTraceDialogs::tell(const QString& text, Icon icon)
{
    switch (icon) {
    case Icon::Error:
        MsgBox(text, MB_ICONERROR);
        return;
    case Icon::Warning:
        MsgBox(text, MB_ICONWARNING);
        return;
    // Information leaves the switch for the box below, which also serves a value outside the
    // enumeration.
    case Icon::Information:
        break;
    }
    MsgBox(text, MB_ICONINFORMATION);
}
