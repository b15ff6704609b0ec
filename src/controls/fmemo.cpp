#include "controls/fmemo.h"

#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvprinter.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/widgets/qvmsgdlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kClientWidth = 392;
constexpr int kClientHeight = 266;
constexpr int kMargin = 5;
constexpr int kBottomHeight = 37;

// The main window is registered with the printing unit, which owns its dialogs the same way.
QWidget* mainWindow()
{
    if (QWidget* w = PrintHostWindow())
        return w;
    return QApplication::activeWindow();
}

} // namespace

TfrmMemo::TfrmMemo(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmMemo"_s);
    setWindowTitle(u"文字列の編集"_s);
    setWindowIcon(ObjectImages().icon(93));
    resize(kClientWidth, kClientHeight);
    createLayout();
    connectSignals();
    centreOn(owner);
}

QString TfrmMemo::BoundsKey()
{
    return RegistryPath(u"GUI\\COMMENT"_s);
}

void TfrmMemo::createLayout()
{
    txtComment = new TqvMemo(this);
    txtComment->setObjectName(u"txtComment"_s);
    // The dialog's own look, before the shared editor settings are applied over it.
    TqvMemoProp own = txtComment->Prop();
    own.Marks.RetMark.Visible = true;
    own.Leftbar.Visible = false;
    own.Ruler.Visible = false;
    own.WordWrap = false;
    own.VertScrollBar = true;
    txtComment->AssignProp(own);

    auto* pnlButtom = new QWidget(this);
    pnlButtom->setObjectName(u"pnlButtom"_s);
    pnlButtom->setFixedHeight(kBottomHeight);
    auto* pnlButtons = new QWidget(pnlButtom);
    pnlButtons->setObjectName(u"pnlButtons"_s);
    btnOk = new QPushButton(u"OK"_s, pnlButtons);
    btnOk->setObjectName(u"btnOk"_s);
    btnCancel = new QPushButton(u"キャンセル"_s, pnlButtons);
    btnCancel->setObjectName(u"btnCancel"_s);
    // A default button would take Return away from the editor.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* bottom = new QHBoxLayout(pnlButtom);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch(1);
    bottom->addWidget(pnlButtons);
    bottom->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, 0);
    layout->setSpacing(0);
    layout->addWidget(txtComment, 1);
    layout->addWidget(pnlButtom);
}

void TfrmMemo::connectSignals()
{
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmMemo::centreOn(QWidget* owner)
{
    if (!owner)
        return;
    const QRect area = owner->geometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void LoadCommentBounds(QWidget& dialog)
{
    // Restored only from a key an earlier use wrote; the first use keeps the centred design.
    if (!Registry || !Registry->OpenKey(TfrmMemo::BoundsKey(), false))
        return;
    dialog.move(Registry->GetInteger(u"Left"_s, dialog.x()), Registry->GetInteger(u"Top"_s, dialog.y()));
    dialog.resize(Registry->GetInteger(u"Width"_s, dialog.width()), Registry->GetInteger(u"Height"_s, dialog.height()));
    try {
        Registry->CloseKey();
    } catch (...) {
        // Nothing was changed, so nothing can fail to save.
    }
}

void SaveCommentBounds(const QWidget& dialog)
{
    if (!Registry || !Registry->OpenKey(TfrmMemo::BoundsKey(), true))
        return;
    Registry->WriteInteger(u"Left"_s, dialog.x());
    Registry->WriteInteger(u"Top"_s, dialog.y());
    Registry->WriteInteger(u"Width"_s, dialog.width());
    Registry->WriteInteger(u"Height"_s, dialog.height());
    try {
        Registry->CloseKey();
    } catch (...) {
        // An edited text must not be lost over a window position; the program's own save
        // at exit reports a settings file that cannot be written.
    }
}

void TfrmMemo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TfrmMemo::FormActivate()
{
    txtComment->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}

int TfrmMemo::ShowWindow(QString& AComment)
{
    auto* dlg = new TfrmMemo(mainWindow());
    LoadCommentBounds(*dlg);
    ApplyOptionFont(dlg->txtComment);
    dlg->txtComment->setText(AComment);
    const std::unique_ptr<TfrmMemo> shown = execModal(dlg);
    // The main window closed and took the dialog along: nothing was confirmed.
    if (!shown)
        return 2;
    const int result = shown->result() == QDialog::Accepted ? 1 : 2;
    if (result == 1)
        AComment = shown->txtComment->text();
    SaveCommentBounds(*shown);
    return result;
}
