/*
 * Lets the user pick a primary database file on the server, lists the files recorded in it and
 * attaches them as a database. ShowWindow opens the window and binds it to a connection;
 * btnMDFFileClick passes the chosen path to ReadPrimaryFile, which fills the name box and the
 * grid. The user may edit both before actExecExecute builds the statement from them. The path box
 * itself only enables the command and supplies the folder remembered after a successful run.
 */
#include "admin/fattach.h"

#include "admin/admin_model.h"
#include "admin/adminaction.h"
#include "admin/adminwidgets.h"
#include "admin/fattach_build.h"
#include "admin/fserverpath.h"
#include "controls/qvcmdbar.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvstatusline.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/catalog_sql.h"
#include "platform/db/dbconnection.h"
#include "platform/db/dbquery.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Serves three ends: the window key is made from it, and with the key the title, and the refusal
// for Azure connections names it.
const QString kAttachCaption = u"アタッチ"_s;
constexpr int kAttachImage = 1;

} // namespace

// One window per key: when one is found, SilentAbort ends the call before a second is built. On
// success the new window is returned already shown.
TfrmAttach* TfrmAttach::ShowWindow(TfrmObject& AOwner)
{
    const QString key = ServerWindowKey(kAttachCaption, AOwner);
    if (AOwner.mainForm().FindWindow<TfrmAttach>(key, true))
        throw SilentAbort();
    // No clean-up is needed here, as OpenNewServerWindow deletes the window when binding fails.
    // ShowChild waits until the window is bound.
    auto* window = new TfrmAttach(AOwner.mainForm());
    // Refused, with a word, when only an Azure connection is current: nothing to attach to.
    (void)OpenNewServerWindow(window, *window->m_connections, kAttachImage, key, AOwner, kAttachCaption);
    window->ShowChild();
    return window;
}

// The order is fixed: the layout puts the actions on the bar and creates cmbConnection, which
// m_connections needs, and connectSignals uses the widgets of both steps.
TfrmAttach::TfrmAttach(TfrmMain& main) : TqvForm(main)
{
    setObjectName(u"frmAttach"_s);
    resize(735, 300);
    createActions();
    createLayout();
    m_connections = new ServerWindowConnections(*this, cmbConnection, NoAzure);
    connectSignals();
    FormCreate();
}

TfrmAttach::~TfrmAttach() = default;

void TfrmAttach::createActions()
{
    actExec = AdminAction(*this, u"actExec"_s, u"実行(&E)"_s, 28, QString());
    actExit = AdminAction(*this, u"actExit"_s, u"終了(&X)"_s, 42, QString());
}

void TfrmAttach::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setButtonWidth(78);
    tolCmd->addAction(actExec);
    tolCmd->addAction(actExit);
    tolCmd->addSeparator();
    cmbConnection = AddConnectionPanel(*tolCmd);
    root->addWidget(tolCmd);

    // The grid takes the panel's width; the path box stretches and its button follows it.
    auto* attach = new QWidget(this);
    attach->setObjectName(u"pnlAttach"_s);
    auto* grid = new QGridLayout(attach);
    grid->setContentsMargins(6, 6, 6, 6);
    lblMdfFile = new QLabel(u"MDFファイル"_s, attach);
    lblMdfFile->setObjectName(u"lblMdfFile"_s);
    txtMdfFile = new TqvStrEdit(attach);
    txtMdfFile->setObjectName(u"txtMdfFile"_s);
    btnMDFFile = new QToolButton(attach);
    btnMDFFile->setObjectName(u"btnMDFFile"_s);
    btnMDFFile->setText(u"..."_s);
    auto* lblDatabase = new QLabel(u"データベース名"_s, attach);
    lblDatabase->setObjectName(u"lblDatabase"_s);
    txtdatabase = new TqvStrEdit(attach);
    txtdatabase->setObjectName(u"txtdatabase"_s);
    grid->addWidget(lblMdfFile, 0, 0);
    grid->addWidget(txtMdfFile, 0, 1);
    grid->addWidget(btnMDFFile, 0, 2);
    grid->addWidget(lblDatabase, 1, 0);
    grid->addWidget(txtdatabase, 1, 1);
    grid->setColumnStretch(1, 1);
    grdFile = new TqvStringGrid(attach);
    grdFile->setObjectName(u"grdFile"_s);
    grid->addWidget(grdFile, 2, 0, 1, 3);
    grid->setRowStretch(2, 1);
    root->addWidget(attach, 1);

    grdFile->setColCount(2);
    grdFile->setFixedRows(1);
    grdFile->setFixedCols(0);
    grdFile->setHeader({u"ファイル名"_s, u"ファイルの種類"_s});
    grdFile->setColWidths(0, 547);
    grdFile->setColWidths(1, 142);
    // Replaces the whole option set; goEditing is what lets the user correct a path in the grid.
    grdFile->setOptions(goEditing | goTabs);
    clearGrid();
}

void TfrmAttach::connectSignals()
{
    connect(actExec, &QAction::triggered, this, [this] { RunWindowAction([this] { actExecExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseServerWindow(*this); });
    connect(btnMDFFile, &QToolButton::clicked, this, [this] { RunWindowAction([this] { btnMDFFileClick(); }); });
    connect(txtMdfFile, &QLineEdit::textChanged, this, [this] { UpdateActions(); });
    // No textChanged has arrived yet, so the first state is set by hand: the path box is empty and
    // the run command starts disabled.
    UpdateActions();
}

void TfrmAttach::UpdateActions()
{
    // Only the path is tested here; a missing name or too few files is reported by actExecExecute
    // when the command runs.
    actExec->setEnabled(!txtMdfFile->text().isEmpty());
}

void TfrmAttach::clearGrid()
{
    grdFile->Clear();
    // One header row and one blank row, the same shape ReadPrimaryFile leaves when the server
    // lists no file.
    grdFile->setRowCount(2);
}

QStringList TfrmAttach::Files() const
{
    QStringList files;
    // Row 0 is the header, so a grid of 3 rows gives 2 entries. Cells are taken as they stand, a
    // blank one as an empty string.
    for (int row = 1; row < grdFile->RowCount(); ++row)
        files << grdFile->Cells(0, row);
    return files;
}

void TfrmAttach::btnMDFFileClick()
{
    // The dialog starts from the path in the box and changes only this copy, so cancelling leaves
    // the box and the grid untouched.
    QString path = txtMdfFile->text();
    if (!ServerPathDialog::Execute(this, u"MDFファイル"_s, ServerPathDialog::Kind::Open, path,
                                   u"MDFファイル(*.mdf);;すべてのファイル(*)"_s))
        return;
    ReadPrimaryFile(path);
}

void TfrmAttach::ReadPrimaryFile(const QString& path)
{
    // The path stays in the box whatever the server says of it.
    txtMdfFile->setText(path);
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const WaitCursor wait;
    Connection& connection = owner->dmSQLServer()->Connection();
    // The name is read only into an empty box, so one already there is kept. The query gives pairs
    // of property and value, and the row labelled "Database name" holds the one wanted.
    if (txtdatabase->text().isEmpty()) {
        Query q(&connection);
        OpenCatalogQuery(q, attachPrimaryFileQuery(2), {path});
        for (int row = 0; row < q.loadedCount(); ++row)
            if (CatalogCell(q, row, 0) == u"Database name"_s)
                txtdatabase->setText(CatalogCell(q, row, 1));
    }
    // Emptied before the read, so that files of an earlier path do not stay listed if the query
    // throws.
    clearGrid();
    Query q(&connection);
    OpenCatalogQuery(q, attachPrimaryFileQuery(3), {path});
    // Every file the primary file records is listed as the server sees it: none of them can
    // be looked at from this machine, and the user types over a path that moved.
    grdFile->setRowCount(std::max(q.loadedCount(), 1) + 1);
    // Result row 0 goes to grid row 1, below the header: 2 files make a grid of 3 rows.
    for (int row = 0; row < q.loadedCount(); ++row) {
        // Trimmed once for both uses, the path shown and later attached, and the test for the
        // file's kind.
        const QString file = CatalogCell(q, row, 3).trimmed();
        grdFile->setCells(0, row + 1, file);
        grdFile->setCells(1, row + 1, attachFileKind(file));
    }
}

void TfrmAttach::actExecExecute()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    if (txtdatabase->text().trimmed().isEmpty()) {
        MsgBox(u"データベース名を入力して下さい。"_s, MB_ICONWARNING);
        txtdatabase->setFocus();
        return;
    }
    // The header row is not counted: 3 rows leave 2 files and pass, 2 rows leave 1 and are
    // refused. Rows are counted whether or not their cells are filled.
    if (grdFile->RowCount() - 1 < 2) {
        MsgBox(u"ファイルを入力して下さい。"_s, MB_ICONWARNING);
        grdFile->setFocus();
        return;
    }
    Connection& connection = owner->dmSQLServer()->Connection();
    // Holds an error until the status line is reset, so that this happens after success and
    // failure alike; the error is then rethrown to RunWindowAction. When runOutsideTransaction
    // returns false, the method leaves at once, with no success message and no reset.
    std::exception_ptr failure;
    try {
        // Told once the session is back in its transaction.
        if (!runOutsideTransaction(connection, [&] { owner->ExecuteSQL(attachStatement(txtdatabase->text(), Files())); }))
            return;
        MsgBox(u"アタッチを実行しました。"_s, MB_OK);
        owner->ShowTree();
        // Reached only after the statement ran, so a failed attempt does not change the remembered
        // folder. It comes from the path box, not from paths edited in the grid.
        AttachOption.Path = attachFolderOf(txtMdfFile->text());
    } catch (...) {
        failure = std::current_exception();
    }
    if (IStatusLine* status = StatusLine())
        status->SetDefMessage();
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmAttach::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    // The window closes itself when its connection went.
    (void)m_connections->DBChange();
}

void TfrmAttach::LoadWindowSize()
{
    LoadNormalWindowSize(*this, QString::fromUtf16(AdminWindowKey::Attach));
}

void TfrmAttach::SaveWindowSize()
{
    // Must stay the key that LoadWindowSize reads, or the saved size would not be found again.
    SaveNormalWindowSize(*this, QString::fromUtf16(AdminWindowKey::Attach));
}

void InstallAttachWindow(TfrmMain& main)
{
    // Without a connection behind the current window the command does nothing. The SilentAbort
    // that ShowWindow may throw passes through to whoever calls the opener.
    main.SetWindowOpener(u"actAdminAttach"_s, [](QWidget* current) {
        if (TfrmObject* owner = OpenerConnection(current))
            TfrmAttach::ShowWindow(*owner);
    });
}
