/*
 * Lets the user type parameter values for one stored program, runs it and shows the resulting
 * text. Create builds the window, reads the catalog type and then the parameter list, because the
 * list query depends on whether the program returns a table. A single line edit floats over the
 * value column of the current row; FPreNode is the row it belongs to, and typed text reaches the
 * list only through StorePreNode. A run therefore stores the editor first, rebuilds the parameters
 * from the list and hands them to runExecProc.
 */
#include "objects/schema/fexecprc.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/schema/fexecprc_load.h"
#include "shell/dsqlserver.h"
#include "shell/execprocopener.h"
#include "shell/fmain.h"
#include "shell/fobject.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kExecProcSizeKey = u"GUI\\EXECPROC"_s;
// Column 0 is the caption and the sub-items start at column 1, so this column is sub-item 1
// wherever a value is read or stored.
constexpr int kValueColumn = 2;

void showError(const QString& message)
{
    MsgBox(message, MB_ICONERROR);
}

} // namespace

QString TfrmExecProc::WindowKey(const QString& server, const QString& DataBase, const QString& Schema,
                                const QString& ObjectName)
{
    return u"ストアドプログラム実行 - "_s + Schema + u'.' + ObjectName + u" @ "_s + server + u'.' + DataBase;
}

TfrmExecProc* TfrmExecProc::Create(TfrmObject& AOwner, const QString& DataBase, const QString& Schema,
                                   const QString& ObjectName, int ObjectType)
{
    // The connection suffix is added here and not in WindowKey, so the text searched for and the
    // title set below must both come from this variable.
    const QString key =
        WindowKey(AOwner.dmSQLServer()->Server(), DataBase, Schema, ObjectName) + AOwner.ConnectionSuffix();
    if (AOwner.mainForm().FindWindow<TfrmExecProc>(key, true))
        throw SilentAbort();
    auto* window = new TfrmExecProc(AOwner, DataBase, Schema, ObjectName, ObjectType);
    try {
        window->setWindowTitle(key);
        window->CreateTaskButton();
        window->SetTaskCaption(ObjectName);
        window->SetObjectIcon(28);
        window->FormCreate();
        {
            const WaitCursor wait;
            // Must be known before ShowParam: the table-function flag derived from it goes into
            // the parameter query, and both are used again to pick the form of the call.
            window->m_kind = loadExecKind(AOwner.dmSQLServer()->Connection(), window->server(), DataBase, Schema,
                                          ObjectName);
            window->flg_TblFnc = isTableFunctionType(window->m_kind);
        }
        window->ShowParam();
    } catch (...) {
        // ShowChild has not run yet, so a failure in the setup or the catalog reads is cleaned up
        // here and passed on to the caller.
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

// Only builds widgets and reads no catalog; the reads that can fail are left to Create, which can
// delete the finished object.
TfrmExecProc::TfrmExecProc(TfrmObject& owner, const QString& DataBase, const QString& Schema,
                           const QString& ObjectName, int ObjectType)
    : TqvForm(owner), m_database(DataBase), m_schema(Schema), m_name(ObjectName), FObjType(ObjectType)
{
    setObjectName(u"frmExecProc"_s);
    SetObjType(ObjectType);
    // The order matters: the layout puts the actions on the command bar, and the signals connect
    // to objects made by both earlier steps.
    createActions();
    createLayout();
    connectSignals();
    m_cmbDataBase->setEditText(DataBase);
    m_cmbSchema->setEditText(Schema);
    m_txtName->setText(ObjectName);
    m_cmbDataBase->setEnabled(!owner.IsAzure());
}

TfrmExecProc::~TfrmExecProc() = default;

void TfrmExecProc::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    m_actExec = new QAction(images.icon(28), u"実行(&E)"_s, this);
    m_actExec->setObjectName(u"actExec"_s);
    m_actExit = new QAction(images.icon(42), u"終了(&X)"_s, this);
    m_actExit->setObjectName(u"actExit"_s);
}

void TfrmExecProc::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    m_tolCmd = new TqvCommandBar(this);
    m_tolCmd->setObjectName(u"tolCmd"_s);
    m_tolCmd->setButtonWidth(78);
    m_tolCmd->addAction(m_actExec);
    m_tolCmd->addAction(m_actExit);
    auto* pnlName = new QWidget(m_tolCmd);
    pnlName->setObjectName(u"pnlName"_s);
    auto* names = new QHBoxLayout(pnlName);
    names->setContentsMargins(8, 0, 0, 0);
    m_cmbDataBase = new QComboBox(pnlName);
    m_cmbDataBase->setObjectName(u"cmbDataBase"_s);
    m_cmbSchema = new QComboBox(pnlName);
    m_cmbSchema->setObjectName(u"cmbSchema"_s);
    for (QComboBox* box : {m_cmbDataBase, m_cmbSchema})
        box->setEditable(true);
    m_txtName = new QLineEdit(pnlName);
    m_txtName->setObjectName(u"txtName"_s);
    names->addWidget(new QLabel(u"データベース"_s, pnlName));
    names->addWidget(m_cmbDataBase);
    names->addWidget(new QLabel(u"所有者"_s, pnlName));
    names->addWidget(m_cmbSchema);
    names->addWidget(new QLabel(u"名前"_s, pnlName));
    names->addWidget(m_txtName);
    // Display only: the window runs the program it was opened for, in its database, so
    // nothing typed here could change what runs.
    pnlName->setEnabled(false);
    m_txtName->setReadOnly(true);
    m_tolCmd->addWidget(pnlName);
    root->addWidget(m_tolCmd);

    m_spl1 = new QSplitter(Qt::Vertical, this);
    m_spl1->setObjectName(u"spl1"_s);
    m_lstParam = new TqvTreeView(m_spl1);
    m_lstParam->setObjectName(u"lstParam"_s);
    m_lstParam->setHeaderSections({{u"名前"_s, 200}, {u"タイプ"_s, 110}, {u"値"_s, 200}});
    m_lstParam->header()->setStretchLastSection(true);
    m_lstParam->setRootIsDecorated(false);
    m_lstParam->setFrameShape(QFrame::NoFrame);
    m_lstParam->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Copied in index order, so an image index set on a row picks the icon at the same position in
    // imgMain.
    QList<QIcon> images;
    for (int i = 0; i < mainForm().imgMain().count(); ++i)
        images.append(mainForm().imgMain().icon(i));
    m_lstParam->setImageList(images);
    // The selected parameter stays marked, white on the highlight, while the editor has the focus.
    QPalette palette = m_lstParam->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::All, QPalette::HighlightedText, Qt::white);
    m_lstParam->setPalette(palette);
    // A child of the viewport, not of the tree, so the row and column positions PlaceEditor gets
    // can be used as its geometry without conversion.
    m_txtParam = new QLineEdit(m_lstParam->viewport());
    m_txtParam->setObjectName(u"txtParam"_s);
    m_txtParam->setFrame(false);
    m_txtParam->hide();
    m_txtParam->installEventFilter(this);
    m_txtOutput = new QPlainTextEdit(m_spl1);
    m_txtOutput->setObjectName(u"txtOutput"_s);
    m_txtOutput->setReadOnly(true);
    m_txtOutput->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtOutput->setPlainText(u"【 実行後パラメータ値 】"_s);
    // Extra height goes to the list; the output pane keeps its own when the window grows.
    m_spl1->setStretchFactor(0, 1);
    root->addWidget(m_spl1, 1);
    resize(600, 420);
}

void TfrmExecProc::connectSignals()
{
    connect(m_actExec, &QAction::triggered, this, &TfrmExecProc::btnExecClick);
    connect(m_actExit, &QAction::triggered, this, &TfrmExecProc::btnExitClick);
    connect(m_lstParam, &QTreeWidget::currentItemChanged, this, &TfrmExecProc::lstParamChange);
    connect(m_lstParam, &TqvTreeView::OnScroll, this, &TfrmExecProc::pnlParamResize);
    connect(m_lstParam->header(), &QHeaderView::sectionResized, this, &TfrmExecProc::pnlParamResize);
}

ServerKind TfrmExecProc::server() const
{
    return OwnerForm()->serverKind();
}

void TfrmExecProc::ShowParam()
{
    const WaitCursor wait;
    m_txtParam->hide();
    // Clearing the list below deletes its nodes. The pointer has to go first, or the next
    // StorePreNode would write to a freed node.
    FPreNode = nullptr;
    // Keeps lstParamChange from running, and opening the editor, while the list is only partly
    // filled.
    const QSignalBlocker quiet(m_lstParam);
    const QList<ExecParam> params = loadExecParams(OwnerForm()->dmSQLServer()->Connection(), server(), m_database,
                                                   m_schema, m_name, FObjType, flg_TblFnc);
    m_lstParam->clear();
    m_loadedParams = params;
    for (const ExecParam& p : params) {
        TqvTreeNode* node = m_lstParam->addNode(nullptr, p.caption);
        node->setSubItems({p.type, p.value});
        // The image index is more than decoration: Params casts it back to the role, so a
        // different icon here would change how the parameter is bound.
        node->setImageIndex(int(p.role));
    }
}

QList<ExecParam> TfrmExecProc::Params() const
{
    QList<ExecParam> params;
    for (int i = 0; i < m_lstParam->topLevelItemCount(); ++i) {
        const TqvTreeNode* node = m_lstParam->node(m_lstParam->topLevelItem(i));
        ExecParam p;
        p.caption = node->text(0);
        p.type = node->SubItems().value(0);
        p.value = node->SubItems().value(1);
        p.role = ExecParamRole(node->imageIndex());
        // Rows and loaded parameters are matched by position. This holds because ShowParam adds
        // one top-level row per parameter in the same order; sorting or inserting rows would give
        // a value another parameter's precision and scale.
        if (i < m_loadedParams.size()) {
            p.precision = m_loadedParams[i].precision;
            p.scale = m_loadedParams[i].scale;
        }
        params << p;
    }
    return params;
}

// Stores the text as typed, without checking it against the type; a value that cannot be converted
// is reported when the program is run. Does nothing while no row is being edited.
void TfrmExecProc::StorePreNode()
{
    if (FPreNode)
        FPreNode->setSubItem(1, m_txtParam->text());
}

void TfrmExecProc::lstParamChange()
{
    // Has to come before the editor is refilled: it still holds the text of the row being left,
    // and FPreNode still points to that row.
    StorePreNode();
    TqvTreeNode* node = m_lstParam->node(m_lstParam->currentItem());
    if (!node) {
        m_txtParam->hide();
        FPreNode = nullptr;
        return;
    }
    m_txtParam->setText(node->SubItems().value(1));
    PlaceEditor(node);
    m_txtParam->setFocus();
    m_txtParam->selectAll();
    FPreNode = node;
}

// Lays the editor over the row's value cell, cut off at the viewport's right edge. With the value
// column at 310, 200 wide, in a viewport of 450, right is 450 and the editor starts at 312 with
// width 138. A column scrolled out to the right gives width 0, not a negative one.
void TfrmExecProc::PlaceEditor(TqvTreeNode* node)
{
    const QRect row = m_lstParam->visualItemRect(node);
    const QHeaderView* header = m_lstParam->header();
    const int left = header->sectionViewportPosition(kValueColumn);
    const int right = std::min(m_lstParam->viewport()->width(), left + header->sectionSize(kValueColumn));
    m_txtParam->setGeometry(left + 2, row.top(), std::max(right - left - 2, 0), row.height());
    m_txtParam->show();
    m_txtParam->raise();
}

// The editor is placed by hand and does not follow its row, so scrolling, column resizing and
// window resizing all come through here.
void TfrmExecProc::pnlParamResize()
{
    if (FPreNode)
        PlaceEditor(FPreNode);
    else
        m_txtParam->hide();
}

// Changing the current item triggers lstParamChange, which stores the value and moves the editor.
// At either end of the list nothing happens. With no current row the index is -1, so a step of 1
// selects the first row.
void TfrmExecProc::SelectSibling(int step)
{
    const int at = m_lstParam->indexOfTopLevelItem(m_lstParam->currentItem()) + step;
    if (at >= 0 && at < m_lstParam->topLevelItemCount())
        m_lstParam->setCurrentItem(m_lstParam->topLevelItem(at));
}

bool TfrmExecProc::eventFilter(QObject* watched, QEvent* event)
{
    // The handled keys are swallowed even at the ends of the list, so Tab does not move the focus
    // out of the editor. Other keys go on to the base class and reach the line edit as usual.
    if (watched == m_txtParam && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Backtab:
        case Qt::Key_Up:
            SelectSibling(-1);
            return true;
        case Qt::Key_Tab:
            // Shift+Tab can arrive as Key_Backtab or as Key_Tab with the modifier; both go up one
            // row.
            SelectSibling(key->modifiers() & Qt::ShiftModifier ? -1 : 1);
            return true;
        case Qt::Key_Down:
            SelectSibling(1);
            return true;
        default:
            break;
        }
    }
    return TqvForm::eventFilter(watched, event);
}

void TfrmExecProc::btnExecClick()
{
    // The row being edited has not been left, so without this its latest text would be missing
    // from the run.
    StorePreNode();
    const QList<ExecParam> params = Params();
    ExecRunResult result;
    mainForm().SetMessage(u"ストアドプログラム実行中..."_s);
    // The line says a run is on only while it is: a run that failed, was refused or ended
    // on anything the server did not answer clears it; one that completed shows its time.
    auto running = qScopeGuard([this] { mainForm().SetMessage(QString()); });
    {
        const WaitCursor wait;
        try {
            const TfrmObject& owner = *OwnerForm();
            ScriptEnv env;
            env.option.UseLowerName = UseLowerName();
            env.server = server();
            // execFormOf checks for a table function first, then for object type 52. A name such
            // as "p;2" runs as a numbered procedure only when m_kind is empty; anything else
            // becomes a plain call.
            result = runExecProc(owner.dmSQLServer()->Connection(), env, m_database, m_schema, m_name, params,
                                 execFormOf(FObjType, flg_TblFnc, m_kind, m_name));
        } catch (const ExecValueError& e) {
            showError(e.message());
            return;
        } catch (const DbError& e) {
            showError(e.message());
            return;
        }
    }
    // Reached only when runExecProc returns. A refused value or a thrown DbError leaves the status
    // and output of the previous run in place.
    ExecStatus = result.status;
    m_txtOutput->setPlainText(result.output);
    if (result.error)
        showError(result.error->message());
    if (ExecStatus == esEndComplite) {
        // Without the dismissal the guard would clear the elapsed time as soon as this method
        // returns. 65250 ms is shown as 00:01:05.250.
        running.dismiss();
        mainForm().SetMessage(u"処理時間(HH:MM:SS.Ms)："_s + elapsedText(result.elapsedMs));
        MsgBox(u"プログラムを実行しました。"_s, MB_ICONINFORMATION);
    }
}

void TfrmExecProc::btnExitClick()
{
    close();
}

void TfrmExecProc::LoadWindowSize()
{
    if (!Registry || !Registry->OpenKeyReadOnly(RegistryPath(kExecProcSizeKey)))
        return;
    resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
    const int output = Registry->GetInteger(u"OutputHeight"_s, m_txtOutput->height());
    try {
        Registry->CloseKey();
    } catch (...) {
        // reading changes nothing that would need saving
    }
    // The list gets what the output leaves: a splitter 380 high with a stored output of 120 is
    // split into 260 and 120. An output taller than the splitter leaves the list 0.
    const int total = m_spl1->height();
    m_spl1->setSizes({std::max(total - output, 0), output});
}

void TfrmExecProc::SaveWindowSize()
{
    if (!Registry || !Registry->OpenKey(RegistryPath(kExecProcSizeKey), true))
        return;
    // Inside the MDI area the subwindow carries the minimized or maximized state. In those states
    // width and height are not written, so the last normal size stays stored.
    const QWidget* frame = subWindow() ? static_cast<QWidget*>(subWindow()) : static_cast<const QWidget*>(this);
    if (!(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
    }
    Registry->WriteInteger(u"OutputHeight"_s, m_txtOutput->height());
    try {
        Registry->CloseKey();
    } catch (...) {
        // kept in memory; the program's save at exit writes it
    }
}

void TfrmExecProc::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // A show event comes again whenever the window is hidden and shown, so the flag limits the
    // setup below to the first one.
    if (m_shown)
        return;
    m_shown = true;
    m_tolCmd->setWrapable(true);
}

void TfrmExecProc::resizeEvent(QResizeEvent* event)
{
    TqvForm::resizeEvent(event);
    pnlParamResize();
}

void InstallExecProc()
{
    // A program's window already open throws SilentAbort on: the object list's run command
    // ends its loop there, and OpenExecProc takes it as the window coming to the front.
    SetExecProcOpener([](TfrmObject& owner, const QString& database, const QString& schema, const QString& name,
                         int objectType) { TfrmExecProc::Create(owner, database, schema, name, objectType); });
}
