/*
 * Builds the modal options dialog and runs it from opening to answer. ShowWindow creates the
 * window, fills its controls and waits in a local event loop until the window is destroyed. OK
 * checks the input and stores it; after any other ending the destructor puts the formatter
 * settings back. The answer travels through a shared flag, because the window is gone by the time
 * ShowWindow returns.
 */
#include "shell/foption.h"

#include "controls/qvcomctrls.h"
#include "controls/qvstdctl.h"
#include "core/qvsub_format.h"
#include "core/widgets/qvhhelp.h"
#include "shell/fmain.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kHelpContext = 50100;
// These page numbers follow the order of the page() calls in createLayout, counted from 0, so a
// page inserted before them shifts both. Hiding the formatter tab does not renumber the key page.
constexpr int kFormatPage = 4;
constexpr int kKeyPage = 5;

const QString kSampleSQL = u"SELECT A.COL01, B.COL02 FROM TABLE01 A, TABLE02 B "
                           u"WHERE A.COL01 = B.COL01 AND B.COL02 IS NOT NULL ORDER BY A.COL01"_s;
} // namespace

QList<TShortCutGroup> TfrmOption::ShortCutGroups()
{
    // Each entry must be a null-terminated literal, as fromUtf16 is given no length.
    const auto names = [](std::initializer_list<const char16_t*> list) {
        QStringList out;
        for (const char16_t* n : list)
            out << QString::fromUtf16(n);
        return out;
    };
    return {
        {u"ファイルメニュー"_s,
         names({u"actDBCommit", u"actDBRollback", u"actDBLogon", u"actDBLogoff", u"actFileExit"})},
        {u"編集メニュー"_s,
         names({u"actEditUndo", u"actEditRedo", u"actEditCut", u"actEditCopy", u"actEditPaste", u"actEditDelete",
                u"actEditSelectAll", u"actEditSelectMode", u"actEditFind", u"actEditFindNext", u"actEditFindPrev",
                u"actEditReplace", u"actEditJump", u"actEditFormat", u"actEditGetSQL", u"actEditComment",
                u"actEditUpperCase", u"actEditLowerCase", u"actEditIndentF", u"actEditIndentR",
                u"actEditMacroSave", u"actEditMacroExec", u"actEditJumpDefine"})},
        {u"オブジェクトリストメニュー"_s,
         names({u"actNew", u"actOpenDefine", u"actOpenData", u"actOpenDataTop", u"actOpenSource", u"actScript",
                u"actPrint", u"actLoad", u"actViewField", u"actGrant", u"actCross", u"actMatrix", u"actAnalyze",
                u"actComment", u"actExec", u"actConstEnable", u"actConstDisable", u"actSynonym", u"actGrep",
                u"actAddWorkSpace"})},
        {u"表示メニュー"_s, names({u"actViewSQL", u"actViewScript", u"actViewTemplate"})},
        {u"管理メニュー"_s,
         names({u"actAdminUser", u"actAdminSession", u"actAdminLock", u"actAdminStorage", u"actAdminDatabase",
                u"actAdminJob", u"actAdminBackup", u"actAdminRestore", u"actAdminLoad", u"actAdminAttach"})},
        {u"ツールメニュー"_s,
         names({u"actToolCommandSetup", u"actToolReportSetup", u"actViewComp", u"actToolIndexAdviser",
                u"actViewSQLCatch", u"actViewSQLCRUD", u"actViewMS", u"actViewMSDTS", u"actViewMSProfiler",
                u"actToolOption", u"actToolEditorOption", u"actToolScriptOption"})},
    };
}

bool TfrmOption::ShowWindow(TfrmMain& main)
{
    auto* window = new TfrmOption(main);
    window->FormCreate();
    window->m_pagOption->setCurrentIndex(0);
    window->m_pagOption->setTabVisible(kFormatPage, false);
    // Called by hand because setCurrentIndex emits currentChanged only on a change, and page 0 is
    // already current once the tabs have been added.
    window->pagOptionChange();
    window->ShowOptions();
    window->m_formatBefore = FormatOption;
    window->m_txtFormat->setPlainText(FormatSQL(kSampleSQL));

    // Shared with the window so that btnOkClick can set it and it can still be read after the
    // window has been destroyed.
    const auto accepted = std::make_shared<bool>(false);
    window->m_result = accepted;
    QEventLoop loop;
    // The loop waits for destruction, not just closing, so the destructor has already restored
    // FormatOption when the caller goes on. The window pointer must not be used after exec
    // returns.
    connect(window, &TfrmOption::destroyed, &loop, &QEventLoop::quit);
    window->show();
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->activateWindow();
    loop.exec();
    return *accepted;
}

// m_formatBefore is filled here so that the destructor has real settings to put back even before
// ShowWindow takes its own snapshot.
TfrmOption::TfrmOption(TfrmMain& main) : TqvForm(main), m_formatBefore(FormatOption)
{
    setObjectName(u"frmOption"_s);
    // Passing window flags along with the parent keeps the dialog a separate window owned by the
    // main one; setParent without them would embed it as a child widget.
    setParent(&main, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint
                         | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(u"オプション"_s);
    SetHelpContext(this, kHelpContext);
    createLayout();
    resize(640, 560);
}

TfrmOption::~TfrmOption()
{
    // Whatever ends the dialog without OK leaves the formatter settings as they were.
    if (!m_accepted)
        FormatOption = m_formatBefore;
}

void TfrmOption::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_pagOption = new QTabWidget(this);
    m_pagOption->setObjectName(u"pagOption"_s);
    const auto page = [this](QWidget* w, const QString& name, const QString& caption) {
        w->setObjectName(name);
        m_pagOption->addTab(w, caption);
    };
    page(createObjectListPage(), u"tabObjectList"_s, u"オブジェクトリスト"_s);
    page(createDefinePage(), u"tabDefine"_s, u"定義情報"_s);
    page(createSQLPage(), u"tabSQL"_s, u"SQL実行"_s);
    page(createQueryPage(), u"tabQuery"_s, u"データ"_s);
    page(createFormatPage(), u"TabFormat"_s, u"整形出力"_s);
    m_fraShortCut = new TfraShortCut(m_pagOption);
    page(m_fraShortCut, u"tabKey"_s, u"キー操作"_s);
    page(createOutputPage(), u"tabOutput"_s, u"外部出力"_s);
    page(createOtherPage(), u"tabOther"_s, u"詳細設定"_s);
    layout->addWidget(m_pagOption, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto button = [this, buttons](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    m_btnOk = button(u"btnOk"_s, u"OK"_s);
    m_btnCancel = button(u"btnCancel"_s, u"キャンセル"_s);
    m_btnHelp = button(u"btnHelp"_s, u"ヘルプ"_s);
    m_btnOk->setDefault(true);
    layout->addLayout(buttons);

    connect(m_btnOk, &QPushButton::clicked, this, &TfrmOption::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmOption::btnCancelClick);
    connect(m_btnHelp, &QPushButton::clicked, this, &TfrmOption::btnHelpClick);
    // Connected last: the first addTab already emits currentChanged, and pagOptionChange uses the
    // buttons and the shortcut page, which do not exist at that point.
    connect(m_pagOption, &QTabWidget::currentChanged, this, &TfrmOption::pagOptionChange);
}

void TfrmOption::btnOkClick()
{
    // A failed check leaves the dialog open and m_accepted unset, so the user can correct the
    // entry or still cancel.
    if (!CheckInput())
        return;
    Option.DTS_EXE = m_txtMSDTSFile->text();
    Option.MS_EXE = m_txtMSFile->text();
    Option.SPF_EXE = m_txtMSProfilerFile->text();
    // Must be set before the window is destroyed, or the destructor would undo the formatter
    // settings.
    m_accepted = true;
    if (m_result)
        *m_result = true;
    StoreOptions();
    close();
}

void TfrmOption::btnCancelClick()
{
    close();
}

void TfrmOption::btnHelpClick()
{
    ShowWidgetHelp(this);
}

void TfrmOption::pagOptionChange()
{
    // On the key page the buttons cannot take the focus by Tab or click, so it is not drawn away
    // from the shortcut list. On the other pages the list is disabled instead.
    const bool keys = m_pagOption->currentIndex() == kKeyPage;
    for (QPushButton* b : {m_btnOk, m_btnCancel, m_btnHelp})
        b->setFocusPolicy(keys ? Qt::NoFocus : Qt::StrongFocus);
    m_fraShortCut->lstShortCut()->setEnabled(keys);
}

bool TfrmOption::FormKeyDown(QKeyEvent* event)
{
    // Escape counts as cancel only without modifiers; with one held it goes to the base class like
    // other keys.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return true;
    }
    return TqvForm::FormKeyDown(event);
}
