/*
 * Lets the user edit a T-SQL command in a modal dialog and have the server check it on request.
 * ShowWindow builds the dialog, fills the editor, runs it modally and, on OK, hands the text back
 * through sqlMemoOkText. While the dialog is open, the analyze button sends the current text batch
 * by batch over the owner's connection with NOEXEC on, so statements are compiled but not run. The
 * check is independent of OK: an unchecked text can be confirmed too.
 */
#include "agent/fsqlmemo.h"

#include "agent/fjob_grid_model.h"
#include "controls/fmemo.h"
#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/db/dberror.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kSqlMemoWidth = 381;
constexpr int kSqlMemoHeight = 237;
constexpr int kSqlMemoMargin = 5;
constexpr int kSqlMemoBottom = 37;

} // namespace

// An empty database name becomes master, so the check has a database to name in its USE.
TfrmSqlMemo::TfrmSqlMemo(TfrmObject& owner, const QString& database, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_owner(&owner), m_database(database.isEmpty() ? u"master"_s : database)
{
    setObjectName(u"frmSqlMemo"_s);
    setWindowTitle(u"SQLコマンドの編集"_s);
    setWindowIcon(ObjectImages().icon(93));
    resize(kSqlMemoWidth, kSqlMemoHeight);
    createLayout();
    // Centring uses the dialog's width and height, so it has to come after resize.
    if (parent)
        move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAnalyze, &QPushButton::clicked, this, [this] { RunUserAction([this] { btnAnalyzeClick(); }, windowTitle()); });
}

void TfrmSqlMemo::createLayout()
{
    txtComment = new TqvMemo(this);
    txtComment->setObjectName(u"txtComment"_s);
    // own is a copy; the changes reach the editor only through AssignProp.
    TqvMemoProp own = txtComment->Prop();
    own.Leftbar.Visible = false;
    own.Ruler.Visible = false;
    own.WordWrap = false;
    own.VertScrollBar = true;
    txtComment->AssignProp(own);

    auto* pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(u"pnlBottom"_s);
    pnlBottom->setFixedHeight(kSqlMemoBottom);
    auto* buttons = new QHBoxLayout(pnlBottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    const auto button = [pnlBottom, buttons](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, pnlBottom);
        b->setObjectName(name);
        b->setFixedSize(75, 25);
        // A default button would take Return away from the editor.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnOk = button(u"btnOk"_s, u"OK"_s);
    btnCancel = button(u"btnCancel"_s, u"キャンセル"_s);
    btnAnalyze = button(u"btnAnalyze"_s, u"解析"_s);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kSqlMemoMargin, kSqlMemoMargin, kSqlMemoMargin, 0);
    layout->setSpacing(0);
    layout->addWidget(txtComment, 1);
    layout->addWidget(pnlBottom);
}

int TfrmSqlMemo::ShowWindow(TfrmObject& AOwner, const QString& Database, QString& AComment)
{
    // The main window is the parent and would delete the dialog along with itself, which is why
    // the pointer from execModal is tested before the dialog is read again.
    auto* dlg = new TfrmSqlMemo(AOwner, Database, &AOwner.mainForm());
    LoadCommentBounds(*dlg);
    ApplyOptionFont(dlg->txtComment);
    dlg->txtComment->setText(AComment);
    const std::unique_ptr<TfrmSqlMemo> shown = execModal(dlg);
    // The main window closed and took the dialog along: nothing was confirmed.
    if (!shown)
        return 2;
    const int result = shown->result() == QDialog::Accepted ? 1 : 2;
    // On cancel AComment keeps the caller's text, while the window bounds are saved in both cases.
    if (result == 1)
        AComment = sqlMemoOkText(shown->txtComment->text());
    SaveCommentBounds(*shown);
    return result;
}

void TfrmSqlMemo::btnAnalyzeClick()
{
    // The QPointer turns null once the owner is destroyed; the check then does nothing.
    if (!m_owner)
        return;
    TfrmObject& owner = *m_owner;
    const WaitCursor wait;
    // NOEXEC goes off again however the check ends: the connection is shared by every
    // window of the object list.
    struct NoExecOff {
        TfrmObject& owner;
        ~NoExecOff()
        {
            try {
                owner.ExecuteSQL(u"SET NOEXEC OFF"_s);
            } catch (const std::exception&) {
                // The check's own failure is what the user sees; a session that refuses this too
                // is told by its next statement.
            }
        }
    };
    {
        // The guard lives in its own block so that NOEXEC OFF has been sent before the success
        // message appears and waits for the user.
        const NoExecOff off{owner};
        owner.ExecuteSQL(u"USE "_s + BracketName(m_database));
        owner.ExecuteSQL(u"SET NOEXEC ON"_s);
        // GO is a separator for client tools and no statement the server knows, so the command
        // goes over as separate batches.
        for (const QString& batch : sqlMemoCheckBatches(txtComment->text())) {
            try {
                owner.ExecuteSQL(batch);
            } catch (const DbError& e) {
                MsgBox(e.message(), MB_ICONWARNING);
                return;
            }
        }
    }
    MsgBox(u"コマンドが正常に解析されました。"_s, MB_ICONINFORMATION);
}

void TfrmSqlMemo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Puts the caret at the end of the text whenever the dialog is shown.
    txtComment->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
}
