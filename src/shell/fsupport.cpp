/*
 * Shows a read-only text of facts about the program and the system, which can be copied or
 * printed. ShowWindow gathers the facts with CollectFacts, has SupportText turn them into lines
 * and waits in its own event loop until the window is gone. Copying and printing both work from
 * the text box, not from the facts, so they give out exactly what is on screen.
 */
#include "shell/fsupport.h"

#include "controls/fprint.h"
#include "controls/qvcmdbar.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub_options.h"
#include "core/qvsub_sysinfo.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

// Returns 1 when the window was left through OK and 0 when it was closed in another way. It blocks
// the caller like a modal dialog, although the window is a form shown with show().
int TfrmSupport::ShowWindow(TfrmMain& main)
{
    auto* window = new TfrmSupport(main);
    window->FormCreate();
    window->m_txtSupport->setPlainText(SupportText(window->CollectFacts()).join(u'\n'));
    window->show();
    // Subtracting half the window's own size from the centre of the main window puts the two
    // centres together.
    window->move(main.frameGeometry().center() - window->rect().center());
    window->activateWindow();
    // The window frees itself on close; OK tells its answer before that.
    int result = 0;
    QEventLoop loop;
    // Writing to the local result is fine because loop.exec() keeps this function running, and the
    // connection ends with the loop, its context object.
    connect(window->m_actExit, &QAction::triggered, &loop, [&result] { result = 1; });
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

TfrmSupport::TfrmSupport(TfrmMain& main)
    : TqvForm(main)
{
    setObjectName(u"frmSupport"_s);
    // The main window becomes the parent, and the Dialog flag keeps this a window of its own
    // instead of a child area inside it.
    setParent(&main, Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(u"サポート情報"_s);
    // The actions must exist before the layout, which puts them on the tool button, the menu and
    // the OK button.
    createActions();
    createLayout();
    setFixedSize(594, 292);
}

TfrmSupport::~TfrmSupport() = default;

void TfrmSupport::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    const auto make = [this, &images](const QString& name, const QString& caption, int image) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        // An image of -1 means no icon, as for OK.
        if (image >= 0)
            action->setIcon(images.icon(image));
        return action;
    };
    m_actOutput = make(u"actOutput"_s, u"出力(&P)"_s, 36);
    m_actCopy = make(u"actCopy"_s, u"クリップボード出力(&C)"_s, 21);
    m_actPrint = make(u"actPrint"_s, u"印刷(&P)"_s, 98);
    m_actExit = make(u"actExit"_s, u"OK"_s, -1);
    connect(m_actCopy, &QAction::triggered, this, &TfrmSupport::actCopyExecute);
    connect(m_actPrint, &QAction::triggered, this, &TfrmSupport::actPrintExecute);
    connect(m_actExit, &QAction::triggered, this, &QWidget::close);
}

void TfrmSupport::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    auto* bar = new QToolBar(this);
    bar->setObjectName(u"tolSupport"_s);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_btnOutput = new QToolButton(bar);
    m_btnOutput->setObjectName(u"btnOutput"_s);
    m_btnOutput->setDefaultAction(m_actOutput);
    m_btnOutput->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* menu = new QMenu(m_btnOutput);
    menu->addAction(m_actCopy);
    menu->addAction(m_actPrint);
    SetDropDownMenu(m_btnOutput, menu);
    bar->addWidget(m_btnOutput);
    layout->addWidget(bar);

    m_txtSupport = new QPlainTextEdit(this);
    m_txtSupport->setObjectName(u"txtSupport"_s);
    m_txtSupport->setReadOnly(true);
    m_txtSupport->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtSupport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtSupport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(ResolveFontFamily(kDefaultFontName));
    // If the family cannot be matched, the hint makes Qt look for a fixed-width font, which keeps
    // columns aligned.
    font.setStyleHint(QFont::Monospace);
    m_txtSupport->setFont(font);
    layout->addWidget(m_txtSupport, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(m_actExit->text(), this);
    ok->setObjectName(u"btnOK"_s);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // The button goes through the action, so one signal both closes the window and lets ShowWindow
    // record the 1.
    connect(ok, &QPushButton::clicked, m_actExit, &QAction::trigger);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

SupportFacts TfrmSupport::CollectFacts() const
{
    SupportFacts facts;
    const QString program = QCoreApplication::applicationFilePath();
    facts.programBitness = GetFileBitness(program);
    facts.programPath = program;
    // Without an owner form there is no connection to ask, and driverName keeps its initial value.
    if (const TfrmObject* owner = OwnerForm())
        facts.driverName = owner->dmSQLServer()->GetSQLDriverName();
    facts.managementStudio = Option.MS_EXE;
    facts.importExport = Option.DTS_EXE;
    facts.profiler = Option.SPF_EXE;
    const QString unknown = u"Unknown"_s;
    // The entries are functions, so these queries run when they are called, not while the list is
    // built. They carry no label, so their order matters. Each one holds its own copy of the
    // fallback text and does not depend on this method's locals.
    facts.osFacts = {
        [unknown] { return GetWindowsName(unknown); },
        [unknown] { return GetOSDescription(0, unknown); },
        [unknown] { return GetOSDescription(9, unknown); },
        [unknown] { return GetOSDescription(6, unknown); },
        [unknown] { return GetUserGroups(unknown); },
        [] { return GetUACState(); },
        [unknown] {
            const double mb = GetMemorySize();
            // A size of 0 or less counts as not known; 7963.6 is shown as "7964 MB".
            return mb > 0 ? QString::number(qRound64(mb)) + u" MB"_s : unknown;
        },
    };
    facts.userGroup = GetUserGroups(unknown);
    facts.path = qEnvironmentVariable("PATH");
    return facts;
}

bool TfrmSupport::FormKeyDown(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier)
        return TqvForm::FormKeyDown(event);
    // Closes directly instead of through m_actExit, so ShowWindow returns 0. Escape with a
    // modifier, like other keys, is left to the base class.
    close();
    return true;
}

void TfrmSupport::actCopyExecute()
{
    QApplication::clipboard()->setText(m_txtSupport->toPlainText());
    MsgBox(u"クリップボードに出力しました。"_s, MB_ICONINFORMATION);
}

void TfrmSupport::actPrintExecute()
{
    const QStringList lines = m_txtSupport->toPlainText().split(u'\n');
    try {
        TfrmPrint::ShowWindow(u"サポート情報"_s, [&lines] {
            // BeginPrint stands outside the inner try, so EndPrint runs only for a print that was
            // begun.
            TfrmPrint::BeginPrint();
            try {
                TfrmPrint::PrintSource(u"サポート情報"_s, lines, true);
            } catch (...) {
                // Ends the print on failure too, then passes the exception on to the outer
                // handlers, which decide whether the user is told.
                TfrmPrint::EndPrint();
                throw;
            }
            TfrmPrint::EndPrint();
        });
    } catch (const SilentAbort&) {
        // Told where it happened, or the user cancelled: nothing more to say.
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
    }
    // Reached after success, cancel and reported errors alike, so the user comes back to the text
    // in this window.
    activateWindow();
    m_txtSupport->setFocus();
}
