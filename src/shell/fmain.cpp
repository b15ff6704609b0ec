#include "shell/fmain.h"

#include "controls/qvprinter.h"
#include "core/qvsub_app.h"
#include "core/widgets/qvhhelp.h"
#include "shell/ilogonstep.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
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
    FormCreate();
}

TfrmMain::~TfrmMain()
{
    if (m_hookInstalled)
        qApp->removeEventFilter(this);
}

void TfrmMain::createActions()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(u"mnuMain"_s);

    QMenu* file = bar->addMenu(u"ファイル(&F)"_s);
    file->setObjectName(u"mnuFile"_s);
    QAction* exitAction = file->addAction(u"終了(&X)"_s, this, &QWidget::close);
    exitAction->setObjectName(u"mnuFileExit"_s);
    exitAction->setStatusTip(u"アプリケーションを終了します。"_s);

    QMenu* tool = bar->addMenu(u"ツール(&T)"_s);
    tool->setObjectName(u"mnuTool"_s);
    m_mnuCommandMenu = tool->addMenu(u"ユーザー定義コマンド"_s);
    m_mnuCommandMenu->setObjectName(u"mnuCommandMenu"_s);
    m_mnuTB1 = m_mnuCommandMenu->addSeparator();
    m_mnuTB1->setObjectName(u"mnuTB1"_s);
    m_mnuReportMenu = tool->addMenu(u"レポート出力"_s);
    m_mnuReportMenu->setObjectName(u"mnuReportMenu"_s);
    m_mnuTB2 = m_mnuReportMenu->addSeparator();
    m_mnuTB2->setObjectName(u"mnuTB2"_s);

    QMenu* help = bar->addMenu(u"ヘルプ(&H)"_s);
    help->setObjectName(u"mnuHelp"_s);
    m_mnuHelpHomePage = help->addMenu(u"ホームページを開く"_s);
    m_mnuHelpHomePage->setObjectName(u"mnuHelpHomePage"_s);

    m_mnuQvInfo = bar->addAction(u"Pelmora(&I)"_s);
    m_mnuQvInfo->setObjectName(u"mnuQvInfo"_s);
}

void TfrmMain::createLayout()
{
    m_mdi = new QMdiArea;
    m_mdi->setObjectName(u"mdiMain"_s);
    m_lstWorkSpace = new QListWidget;
    m_lstWorkSpace->setObjectName(u"lstWorkSpace"_s);
    m_splWorkSpace = new QSplitter(Qt::Vertical);
    m_splWorkSpace->setObjectName(u"splWorkSpace"_s);
    m_splWorkSpace->setChildrenCollapsible(false);
    m_splWorkSpace->setHandleWidth(3);
    m_splWorkSpace->addWidget(m_mdi);
    m_splWorkSpace->addWidget(m_lstWorkSpace);
    m_lstWorkSpace->setMinimumSize(1, 1);
    setCentralWidget(m_splWorkSpace);
    SetWorkSpaceAlign(kAlignBottom);
    SetWorkSpaceStyle(1);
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

    m_tolTask = new QToolBar(u"タスクバー"_s, this);
    m_tolTask->setObjectName(u"tolTask"_s);
    m_tolTask->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, m_tolTask);

    QStatusBar* sts = statusBar();
    sts->setObjectName(u"stsMain"_s);
    m_pnlHint = new QLabel;
    m_pnlHint->setFixedWidth(200);
    m_pnlHint->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pnlMiddle = new QLabel;
    m_pnlMiddle->setFixedWidth(20);
    m_pnlMiddle->setAlignment(Qt::AlignCenter);
    m_pnlMessage = new QLabel;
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
    connect(m_mnuQvInfo, &QAction::triggered, this, &TfrmMain::mnuQvInfoClick);
    connect(m_cmbDBName, &QComboBox::activated, this, [this] { cmbDBNameChange(); });
}

void TfrmMain::SetWorkSpaceAlign(int align)
{
    if (align < kAlignTop || align > kAlignRight)
        align = kAlignBottom;
    m_workSpaceAlign = align;
    const bool vertical = align == kAlignTop || align == kAlignBottom;
    const bool listFirst = align == kAlignTop || align == kAlignLeft;
    m_splWorkSpace->setOrientation(vertical ? Qt::Vertical : Qt::Horizontal);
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
    const bool icons = style <= 1;
    m_lstWorkSpace->setViewMode(icons ? QListView::IconMode : QListView::ListMode);
    m_lstWorkSpace->setIconSize(style == 0 ? QSize(32, 32) : QSize(16, 16));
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
    next[1 - listIndex] = std::max(0, total - size);
    m_splWorkSpace->setSizes(next);
}

bool TfrmMain::event(QEvent* event)
{
    // Hints of highlighted commands belong in the first panel, not over the whole bar.
    if (event->type() == QEvent::StatusTip) {
        m_pnlHint->setText(static_cast<QStatusTipEvent*>(event)->tip());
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
    if (m_dialog == dialog)
        m_dialog = nullptr;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // F1 is the help key in every window of the program, dialogs included.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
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
        const QObject* owner = watched;
        while (owner && owner != m_dialog)
            owner = owner->parent();
        if (!owner)
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
