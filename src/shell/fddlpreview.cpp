/*
 * Shows a generated script in a modal read-only editor and gives its lines back when the user
 * starts the run. ShowWindow drives the dialog: it fills the editor from PreviewLines, waits for
 * the user and, on acceptance, replaces the caller's list with the lines read back from the
 * editor. Saving writes those same lines to a file and leaves the dialog open, so the user can
 * still start or cancel.
 */
#include "shell/fddlpreview.h"

#include "controls/qvmemo.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/qvsub_sqlutil.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "shell/formbounds.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kPreviewBoundsKey = u"GUI\\SQLPREVIEW"_s;
// The one batch that is run rather than compiled; its script has no object name to carry.
const QString kDefragName = u"インデックスの断片化解消"_s;
constexpr int kPreviewWindowImage = 10;

} // namespace

QString TfrmDDLPreview::CaptionFor(const QString& Schema, const QString& ObjName)
{
    if (ObjName == kDefragName)
        return ObjName + u"を実行"_s;
    if (!Schema.isEmpty())
        return Schema + u"."_s + ObjName + u" のコンパイル"_s;
    return ObjName + u" のコンパイル"_s;
}

QString TfrmDDLPreview::FileNameFor(const QString& Schema, const QString& ObjName)
{
    const QString name = ObjName == kDefragName ? u"script"_s : ObjName;
    // Schema "dbo" and object "T1" give the stem "dbo.T1". The extension is added before
    // FitFileName, so the fitting works on the complete name.
    const QString stem = Schema.isEmpty() ? name : Schema + u"."_s + name;
    return FitFileName(ValidFileName(stem) + u".sql"_s);
}

QStringList TfrmDDLPreview::PreviewLines(const QStringList& ASQL, const QString& DataBase)
{
    QStringList lines = ASQL;
    PrependUse(lines, DataBase);
    // Runs after the prepend, so the line just added is there when repeats of it are looked for.
    RemoveRepeatedUse(lines);
    return lines;
}

TfrmDDLPreview::TfrmDDLPreview(TfrmMain& main, const QString& Schema, const QString& ObjName)
    : QDialog(&main), FSchema(Schema), FObjName(ObjName == kDefragName ? u"script"_s : ObjName)
{
    // Takes the parameter and not FObjName, which already holds "script" for the defragmentation
    // batch and would no longer match kDefragName.
    setWindowTitle(CaptionFor(Schema, ObjName));
    setWindowIcon(main.imgMain().icon(kPreviewWindowImage));
    createLayout();
    resize(640, 480);
}

void TfrmDDLPreview::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_txtLog = new TqvMemo(this);
    m_txtLog->setObjectName(u"txtLog"_s);
    layout->addWidget(m_txtLog, 1);

    auto* buttons = new QHBoxLayout;
    m_btnSave = new QPushButton(u"&SQL出力"_s, this);
    m_btnSave->setObjectName(u"btnSave"_s);
    // Buttons in a QDialog are auto-default unless told otherwise. With this off, Enter on the
    // save or cancel button still goes to the default button, which starts the run.
    m_btnSave->setAutoDefault(false);
    m_btnOK = new QPushButton(u"開始(&E)"_s, this);
    m_btnOK->setObjectName(u"btnOK"_s);
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(u"キャンセル"_s, this);
    m_btnCancel->setObjectName(u"btnCancel"_s);
    m_btnCancel->setAutoDefault(false);
    buttons->addWidget(m_btnSave);
    buttons->addStretch(1);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);

    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnSave, &QPushButton::clicked, this, &TfrmDDLPreview::btnSaveClick);
}

QStringList MemoLines(const QsciScintilla& memo)
{
    QStringList lines;
    const int count = memo.lines();
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        // QScintilla returns a line with its line end. The loop strips one character at a time, so
        // "go\r\n" becomes "go\r" and then "go", and a line without an end stays as it is.
        QString line = memo.text(i);
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        lines.append(line);
    }
    return lines;
}

QStringList TfrmDDLPreview::Lines() const
{
    return MemoLines(*m_txtLog);
}

void TfrmDDLPreview::btnSaveClick()
{
    auto* dialog = new QFileDialog(this, u"SQL文の保存"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(u"SQL"_s);
    dialog->setNameFilters({u"SQLファイル(*.sql)"_s, u"すべてのファイル(*.*)"_s});
    dialog->selectFile(FileNameFor(FSchema, FObjName));
    // The result is owned here, so the file dialog goes away on every return. A null result counts
    // as a cancel.
    const std::unique_ptr<QFileDialog> done = execModal(dialog);
    if (!done || done->result() != QDialog::Accepted || done->selectedFiles().isEmpty())
        return;
    const QString path = done->selectedFiles().constFirst();
    try {
        // Saves what the editor shows, including any lines PreviewLines added, not the caller's
        // script.
        writeTextLines(path, Lines(), OptionEncoding());
    } catch (const TextFileError& e) {
        MsgBox(u"SQL文を保存できませんでした。\n%1"_s.arg(QString::fromUtf8(e.what())), MB_ICONERROR);
        return;
    }
    MsgBox(u"SQL文の保存が完了しました。"_s, MB_ICONINFORMATION);
}

bool TfrmDDLPreview::ShowWindow(TfrmMain& main, QStringList& ASQL, const QString& DataBase, const QString& Schema,
                                const QString& ObjName)
{
    if (!Option.ShowDDL)
        return true;
    auto* dialog = new TfrmDDLPreview(main, Schema, ObjName);
    if (!LoadFormBounds(*dialog, kPreviewBoundsKey))
        CentreWindowOn(*dialog, &main);
    ApplyOptionFont(dialog->m_txtLog);
    dialog->m_txtLog->setText(PreviewLines(ASQL, DataBase).join(u"\r\n"_s));
    dialog->m_txtLog->setReadOnly(true);
    const std::unique_ptr<TfrmDDLPreview> done = execModal(dialog);
    if (!done)
        return false;
    // Saved before the result is checked, so a cancelled preview keeps its place and size too.
    SaveFormBounds(*done, kPreviewBoundsKey);
    if (done->result() != QDialog::Accepted)
        return false;
    // The caller's list changes only here. On a cancel it still holds the script without the
    // preview's additions.
    ASQL = done->Lines();
    return true;
}
