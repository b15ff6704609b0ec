/*
 * Builds the main window and steers its events. The constructor makes the actions first, then the
 * layout, then the signal connections that use both, and ends with FormCreate. The document area
 * and the workspace list share one splitter, whose orientation, order and sizes the SetWorkSpace
 * methods change. The first show queues FormPaint once. The event filter handles F1, then holds
 * back shortcuts from outside an active registered dialog, then offers the event to the macro keys
 * and the editor before the base class.
 */
#include "shell/fmain.h"

#include "controls/qvprinter.h"
#include "controls/qvstsbar.h"
#include "core/qvsub_app.h"
#include "core/widgets/qvhhelp.h"
#include "shell/fmain_workspace_pane.h"
#include "shell/ilogonstep.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {
// Object names double as the stored names of each bar's layout values.
struct BarInfo {
    const char16_t* name;
    const char16_t* caption;
};
// createLayout adds the bars in this order and puts the database box into the first one, so pnlDB
// has to stay at the head.
constexpr BarInfo kBars[] = {
    {u"pnlDB", u"データベース"}, {u"pnlEdit", u"編集"},  {u"pnlTool", u"ツール"},
    {u"pnlTool2", u"ツール"},    {u"pnlAdmin", u"管理"}, {u"pnlNewObj", u"新規オブジェクト"},
};
constexpr int kWorkSpaceDesignHeight = 46;
}

TfrmMain::TfrmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(u"frmMain"_s);
    m_prtData = new TqvPrintdata(this);
    SetPrintHost(this, m_prtData);
    createActions();
    createLayout();
    connectSignals();
    SetStatusLine(this);
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    // The child windows go after this body: their activation must not reach a half-gone window.
    if (m_mdi)
        disconnect(m_mdi, nullptr, this, nullptr);
    // Another object may have taken over the status line since, and then it keeps it.
    if (StatusLine() == this)
        SetStatusLine(nullptr);
    if (m_hookInstalled)
        qApp->removeEventFilter(this);
}

void TfrmMain::createLayout()
{
    m_mdi = new QMdiArea;
    m_mdi->setObjectName(u"mdiMain"_s);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &TfrmMain::MergeChildMenu);
    m_lstWorkSpace = new TWorkSpaceList(m_imgMain);
    m_lstWorkSpace->setObjectName(u"lstWorkSpace"_s);
    m_splWorkSpace = new QSplitter(Qt::Vertical);
    m_splWorkSpace->setObjectName(u"splWorkSpace"_s);
    // Together with the list's minimum of one pixel this lets the user drag the list very small
    // but not make it vanish.
    m_splWorkSpace->setChildrenCollapsible(false);
    m_splWorkSpace->setHandleWidth(3);
    m_splWorkSpace->addWidget(m_mdi);
    m_splWorkSpace->addWidget(m_lstWorkSpace);
    m_lstWorkSpace->setMinimumSize(1, 1);
    setCentralWidget(m_splWorkSpace);
    SetWorkSpaceAlign(kAlignBottom);
    SetWorkSpaceStyle(1);
    // Sizes go by position, so this follows SetWorkSpaceAlign, which put the list second: 720 - 46
    // = 674 for the documents and 46 for the list.
    m_splWorkSpace->setSizes({720 - kWorkSpaceDesignHeight, kWorkSpaceDesignHeight});

    for (const BarInfo& info : kBars) {
        auto* bar = new QToolBar(QString::fromUtf16(info.caption), this);
        bar->setObjectName(QString::fromUtf16(info.name));
        addToolBar(Qt::TopToolBarArea, bar);
        m_bars.push_back(bar);
    }
    m_cmbDBName = new QComboBox;
    m_cmbDBName->setObjectName(u"cmbDBName"_s);
    m_cmbDBName->setEditable(false);
    m_cmbDBName->setFixedWidth(330);
    m_cmbDBName->setFocusPolicy(Qt::ClickFocus);
    m_cmbDBName->setMaxVisibleItems(20);
    m_cmbDBName->setToolTip(u"現行データベース"_s);
    m_bars.front()->addWidget(m_cmbDBName);
    createToolBarButtons();
    ResetToolBars();

    m_tolTask = new QToolBar(u"タスクバー"_s, this);
    m_tolTask->setObjectName(u"tolTask"_s);
    m_tolTask->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, m_tolTask);

    QStatusBar* sts = statusBar();
    sts->setObjectName(u"stsMain"_s);
    m_pnlHint = new TqvPanelLabel;
    m_pnlHint->setFixedWidth(200);
    m_pnlHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pnlMiddle = new QLabel;
    m_pnlMiddle->setFixedWidth(20);
    m_pnlMiddle->setAlignment(Qt::AlignCenter);
    m_pnlMessage = new TqvPanelLabel;
    m_pnlMessage->setMinimumWidth(50);
    sts->addWidget(m_pnlHint);
    sts->addWidget(m_pnlMiddle);
    sts->addWidget(m_pnlMessage, 1);

    resize(1024, 720);

    m_hlpMain = new THTMLHelp(this);
    SetHelpContext(this, 100);
}

void TfrmMain::connectSignals()
{
    connectToolCommands();
    connectWindowCommands();
    connectEditCommands();
    createWorkSpaceCommands();
    connect(m_mnuQvInfo, &QAction::triggered, this, &TfrmMain::mnuQvInfoClick);
    // The activated signal comes from a choice by the user, not from code that fills the box or
    // sets its index.
    connect(m_cmbDBName, &QComboBox::activated, this, [this] { cmbDBNameChange(); });
    m_tolTask->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tolTask, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // popTaskPopup gets the position relative to the bar, while popup needs it in screen
        // coordinates.
        popTaskPopup(pos);
        m_popTask->popup(m_tolTask->mapToGlobal(pos));
    });
}

void TfrmMain::SetWorkSpaceAlign(int align)
{
    if (align < kAlignTop || align > kAlignRight)
        align = kAlignBottom;
    m_workSpaceAlign = align;
    const bool vertical = align == kAlignTop || align == kAlignBottom;
    const bool listFirst = align == kAlignTop || align == kAlignLeft;
    m_splWorkSpace->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
    // insertWidget moves a widget the splitter already holds. From bottom to left the list goes
    // from position 1 to 0 and the document area to 1, so the stretch factors below are looked up
    // by widget after the move.
    m_splWorkSpace->insertWidget(listFirst ? 0 : 1, m_lstWorkSpace);
    // The document area takes every change of the window's size; the list keeps its own.
    m_splWorkSpace->setStretchFactor(m_splWorkSpace->indexOf(m_mdi), 1);
    m_splWorkSpace->setStretchFactor(m_splWorkSpace->indexOf(m_lstWorkSpace), 0);
}

void TfrmMain::SetWorkSpaceStyle(int style)
{
    if (style < 0 || style > 3)
        style = 0;
    m_workSpaceStyle = style;
    m_lstWorkSpace->SetViewStyle(style);
}

void TfrmMain::SetWorkSpaceSize(int size)
{
    const QList<int> sizes = m_splWorkSpace->sizes();
    int total = 0;
    for (int s : sizes)
        total += s;
    const int listIndex = m_splWorkSpace->indexOf(m_lstWorkSpace);
    QList<int> next(2);
    next[listIndex] = size;
    // The other of the two positions takes the rest: with sizes 674 and 46, a size of 100 gives
    // 620 and 100. A size above the total of 720 leaves the documents 0, not a negative number.
    next[1 - listIndex] = std::max(0, total - size);
    m_splWorkSpace->setSizes(next);
}

bool TfrmMain::event(QEvent* event)
{
    // Hints of highlighted commands belong in the first panel, not over the whole bar.
    if (event->type() == QEvent::StatusTip) {
        m_pnlHint->setText(static_cast<QStatusTipEvent*>(event)->tip());
        // Reporting the event as handled keeps the base class from showing the tip itself.
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_firstPaintDone)
        return;
    // Layout, command line and logon wait until the window is on screen, so that the logon
    // dialog opens over a painted main window; the flag keeps them to the first show.
    m_firstPaintDone = true;
    QMetaObject::invokeMethod(this, &TfrmMain::FormPaint, Qt::QueuedConnection);
}

void TfrmMain::SetLogonStep(std::shared_ptr<ILogonStep> step)
{
    m_logon = std::move(step);
}

void TfrmMain::SetCommandLine(const QStringList& args)
{
    m_commandLine = args;
}

void TfrmMain::RegisterDialog(QWidget* dialog)
{
    m_dialog = dialog;
}

void TfrmMain::UnregisterDialog(QWidget* dialog)
{
    // One dialog is registered at a time; a late call from one already replaced leaves the newer
    // in place.
    if (m_dialog == dialog)
        m_dialog = nullptr;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // F1 is the help key in every window of the program, dialogs included.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // F1 with Shift, Ctrl or Alt goes on to the checks below.
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            // A key reaches the window system's window first, then the focused control.
            QWidget* target = qobject_cast<QWidget*>(watched);
            if (!target)
                target = QApplication::focusWidget();
            ShowWidgetHelp(target ? target : QApplication::activeWindow());
            return true;
        }
    }
    // While a registered modeless dialog is active its keys are its own: an application-wide
    // shortcut of the frame must not fire from inside it.
    if (event->type() == QEvent::Shortcut && m_dialog && m_dialog->isActiveWindow()) {
        // Climbs from the shortcut's receiver through its parents. A null owner means the dialog
        // was not among them, and the event is swallowed; shortcuts of the dialog and its children
        // go on.
        const QObject* owner = watched;
        while (owner && owner != m_dialog)
            owner = owner->parent();
        if (!owner)
            return true;
    }
    // The edit actions are refreshed before anything below can claim the key. A key claimed as a
    // macro does not reach handleEditorKey.
    refreshEditActionsForKey(event);
    if (claimMacroKey(watched, event))
        return true;
    if (handleEditorKey(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}
