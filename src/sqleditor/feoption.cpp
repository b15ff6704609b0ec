/*
 * Runs the modal editor options dialog and writes its result to the settings when OK is pressed.
 * ShowWindow builds the window, SetupDialog fills it, and a nested event loop waits until the
 * window is destroyed. Changes to fonts, colours and editing behaviour go straight from the
 * widgets into m_sample, which drives the sample memo; the other pages are read when OK is
 * pressed. btnOkClick checks the input first and then lets StoreProp copy everything out, so a
 * refused or cancelled dialog leaves the settings alone. L_wEnableEvent is the shared guard that
 * stops widget signals from writing to m_sample while the code itself is filling the widgets.
 */
#include "sqleditor/feoption.h"

#include "controls/qvcomctrls.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/qvsub_format.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/fmain.h"
#include "shell/foption_shortcut.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
constexpr int kEditorOptionHelpContext = 50200;
// Counts OK presses over all windows of this dialog since the program started; cancelling leaves
// it unchanged.
int s_acceptedCount = 0;
TfrmEditorOption::ColorPicker s_colorPicker;

// The second line has the same text as kHitSample, so the search-hit colour has something to match
// in the sample; change the two together. The other lines supply plain text, a comment, a string
// literal, keywords, tabs and a full-width blank.
const QStringList kSampleLines = {
    u"文字列"_s,
    u"検索一致文字"_s,
    u"\t/* 表示サンプル */"_s,
    u"\tSELECT COL01, 'ABC' FROM SAMPLE01"_s,
    u"\t\tORDER BY 1; -- COL01\u3000でソート"_s,
};
const QString kHitSample = u"検索一致文字"_s;
const QString kFormatSample =
    u"/* 表示サンプル */\r\nBEGIN SELECT S01.COL01, S01.COL02 FROM SAMPLE01 S01, SMAPLE02 S02 WHERE "
    u"S01.COL01 = S02.COL1 AND S01.COL2 IS NOT NULL GROUP BY COL1 HAVING COL1 > 1 AND COL2 IS NOT NULL "
    u"ORDER BY COL1, COL2 DESC; END;"_s;

// Each pointer must be a zero-terminated UTF-16 literal, because fromUtf16 is given no length and
// reads up to the terminator.
QStringList names(std::initializer_list<const char16_t*> list)
{
    QStringList out;
    for (const char16_t* n : list)
        out << QString::fromUtf16(n);
    return out;
}

// The groups and action names the key page offers. LoadProp passes each lookup by name to
// m_main.Action, so an entry must be spelled exactly as the main window knows it, and an action
// gets a row only if it is named here.
QList<TShortCutGroup> shortCutGroups()
{
    return {
        {u"ファイルメニュー"_s, names({u"actDBCommit", u"actDBRollback", u"actDBLogon", u"actDBLogoff", u"actFileExit"})},
        {u"編集メニュー"_s,
         names({u"actEditUndo", u"actEditRedo", u"actEditCut", u"actEditCopy", u"actEditPaste", u"actEditDelete",
                u"actEditSelectAll", u"actEditSelectMode", u"actEditFind", u"actEditFindNext", u"actEditFindPrev",
                u"actEditFindClear", u"actEditReplace", u"actEditJump", u"actEditUpperCase", u"actEditLowerCase",
                u"actEditHanToZen", u"actEditZenToHan", u"actEditIndentF", u"actEditIndentR", u"actEditComment",
                u"actEditFormat", u"actEditMacroRec", u"actEditMacroExec", u"actEditMacroSave",
                u"actEditMacroLoad", u"actEditJumpDefine"})},
        // Only holders whose key an object list copies: the list's delete takes the edit
        // menu's key (offered above), and the list has no compile command, so rows for the
        // "actDelete" and "actCompile" holders would change nothing. Their stored keys are
        // still read and written back with the others.
        {u"オブジェクトリストメニュー"_s,
         names({u"actNew", u"actOpen", u"actOpenDefine", u"actOpenSource", u"actOpenData", u"actOpenDataTop",
                u"actExec", u"actScript", u"actPrint", u"actSynonym", u"actCross", u"actMatrix", u"actGrant",
                u"actAnalyze", u"actComment", u"actGrep", u"actLoad"})},
        {u"表示メニュー"_s, names({u"actViewSQL", u"actViewScript", u"actViewField", u"actViewTemplate"})},
        {u"管理メニュー"_s,
         names({u"actAdminUser", u"actAdminStorage", u"actAdminSession", u"actAdminLock", u"actAdminDatabase",
                u"actAdminLoad"})},
        {u"ツールメニュー"_s,
         names({u"actToolCommandSetup", u"actToolReportSetup", u"actViewComp", u"actToolIndexAdviser",
                u"actViewSQLCatch", u"actViewSQLCRUD", u"actToolOption", u"actToolEditorOption",
                u"actToolScriptOption"})},
    };
}

// The range also clamps what is loaded: setValue on a 6 to 50 box turns a stored 4 into 6, and the
// next copy to the sample then carries the 6.
QSpinBox* spin(QWidget* parent, const QString& name, int min, int max, int step = 1)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    s->setSingleStep(step);
    return s;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& caption)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

// A group of radio buttons in a box captioned caption; the button ids are the choices'
// positions, as the settings keep them.
QButtonGroup* radios(QWidget* parent, QLayout* into, const QString& name, const QString& caption,
                     const QStringList& choices, QGroupBox** box = nullptr)
{
    // The button group belongs to the box, so both go away with the page. The box itself is handed
    // out through the last parameter only for callers that must enable or disable it later.
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    auto* layout = new QHBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    for (int i = 0; i < choices.size(); ++i) {
        auto* b = new QRadioButton(choices[i], group);
        buttons->addButton(b, i);
        layout->addWidget(b);
    }
    layout->addStretch(1);
    into->addWidget(group);
    if (box)
        *box = group;
    return buttons;
}

// An id with no button changes nothing. With two choices, a stored 5 leaves the group unchecked,
// and checkedId below then reports it as 0.
void check(QButtonGroup* group, int id)
{
    if (QAbstractButton* b = group->button(id))
        b->setChecked(true);
}

int checkedId(const QButtonGroup* group)
{
    // QButtonGroup returns -1 when nothing is checked; max turns that into 0, the first choice, so
    // a negative id never reaches the settings.
    return std::max(0, group->checkedId());
}

// The returned row has no parent yet. The caller must add it to a layout, which then takes
// ownership.
QHBoxLayout* pixels(QWidget* parent, const QString& caption, QSpinBox* box, const QString& unit)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, parent));
    row->addWidget(box);
    row->addWidget(new QLabel(unit, parent));
    row->addStretch(1);
    return row;
}

// The button face the panels show for "未指定".
TColor buttonFace(const QWidget* w)
{
    return TColorFromQColor(w->palette().color(QPalette::Button));
}
} // namespace

// A sunken colour swatch that acts like a button: it shows a colour and emits clicked on a mouse
// release or on Enter or Space. It does not open a dialog itself; the form does that in PickColor.
TEditorColorPanel::TEditorColorPanel(QWidget* parent) : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // Without this the frame would not paint the Window palette role, which is where setColor puts
    // the colour.
    setAutoFillBackground(true);
    setMinimumSize(60, 22);
}

void TEditorColorPanel::setColor(TColor color)
{
    // The colour is kept exactly as given, even when it has no valid QColor and the panel can only
    // show the button face. color() therefore hands back the original value and not the substitute
    // on screen.
    m_color = color;
    QPalette p = palette();
    const QColor shown = QColorFromTColor(color);
    p.setColor(QPalette::Window, shown.isValid() ? shown : palette().color(QPalette::Button));
    setPalette(p);
}

void TEditorColorPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    emit clicked();
}

void TEditorColorPanel::keyPressEvent(QKeyEvent* event)
{
    // Returning without calling the base class keeps the event accepted, so Enter on a panel picks
    // a colour and does not travel on to the parent widgets.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

int TfrmEditorOption::AcceptedCount()
{
    return s_acceptedCount;
}

// Replaces the colour dialog for all later windows, since the picker is kept per program and not
// per window. Passing an empty picker brings the standard dialog back.
void TfrmEditorOption::SetColorPicker(ColorPicker picker)
{
    s_colorPicker = std::move(picker);
}

// Blocks the caller until the window is gone and returns true only if OK was accepted. Cancel,
// Escape and the close button all leave the flag at false.
bool TfrmEditorOption::ShowWindow(TfrmMain& main, TqvMemoProp& prop)
{
    // The window is created on the heap and is not deleted here; the call returns once its
    // destroyed signal has arrived.
    auto* window = new TfrmEditorOption(main, prop);
    window->FormCreate();
    window->SetupDialog();

    // The flag is shared because it is read after the window has been destroyed. A member of the
    // window could no longer be read at that point.
    const auto accepted = std::make_shared<bool>(false);
    window->m_result = accepted;
    QEventLoop loop;
    // The loop waits for destruction, not for hiding. If closing only hid the window, this call
    // would never return.
    connect(window, &TfrmEditorOption::destroyed, &loop, &QEventLoop::quit);
    window->show();
    // Centres the window in the screen area left free by task bars. With a free area of 1920 x
    // 1040 the centre is (959, 519); a 620 x 560 window has its own centre at (309, 279), so it
    // moves to (650, 240).
    if (const QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    window->activateWindow();
    loop.exec();
    return *accepted;
}

// m_sample starts from the caller's properties and takes all edits while the dialog is open.
// L_wEditorProp is written only in StoreProp.
TfrmEditorOption::TfrmEditorOption(TfrmMain& main, TqvMemoProp& prop)
    : TqvForm(main), m_main(main), L_wEditorProp(prop), m_sample(prop)
{
    setObjectName(u"frmEditorOption"_s);
    // The Dialog flag keeps this a window of its own although it has a parent; without it,
    // setParent would embed the form in the main window.
    setParent(&main, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint
                         | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(u"エディタオプション"_s);
    SetHelpContext(this, kEditorOptionHelpContext);
    createLayout();
    resize(620, 560);
}

TfrmEditorOption::~TfrmEditorOption() = default;

// Builds all pages before the sample host and the buttons. The page functions set m_basicLayout
// and m_colorLayout, which are needed to place the sample, so they have to run first.
void TfrmEditorOption::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_pagEditor = new QTabWidget(this);
    m_pagEditor->setObjectName(u"pagEditor"_s);
    // Tabs take their index from the order of these calls, and the rest of the form compares that
    // index with the Page constants. A new page must be inserted at the same position in both.
    const auto page = [this](QWidget* w, const QString& name, const QString& caption) {
        w->setObjectName(name);
        m_pagEditor->addTab(w, caption);
    };
    page(createBasicPage(), u"tabBasic"_s, u"表示"_s);
    page(createColorPage(), u"tabColor"_s, u"フォントスタイル"_s);
    page(createGeneralPage(), u"tabGeneral"_s, u"編集動作"_s);
    page(createReservePage(), u"tabReserve"_s, u"予約語"_s);
    page(createSqlFormatPage(), u"tabSqlFormat"_s, u"SQL整形"_s);
    m_fraShortCut = new TfraShortCut(m_pagEditor);
    page(m_fraShortCut, u"tabKey"_s, u"キー操作"_s);
    page(new QWidget(m_pagEditor), u"tabOther"_s, u"その他"_s);
    layout->addWidget(m_pagEditor, 1);

    // The sample sits under whichever of the first two pages is shown.
    m_sampleHost = new QWidget(this);
    auto* hostLayout = new QVBoxLayout(m_sampleHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_txtSample = new TqvMemo(m_sampleHost);
    m_txtSample->setObjectName(u"txtSample"_s);
    m_txtSample->setMinimumHeight(110);
    hostLayout->addWidget(m_txtSample);
    m_basicLayout->addWidget(m_sampleHost);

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

    connect(m_btnOk, &QPushButton::clicked, this, &TfrmEditorOption::btnOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &TfrmEditorOption::btnCancelClick);
    connect(m_btnHelp, &QPushButton::clicked, this, [this] { ShowWidgetHelp(this); });
    // Connected last on purpose: adding the first tab already emits currentChanged, and
    // pagEditorChange uses the sample host, the buttons and the shortcut frame.
    connect(m_pagEditor, &QTabWidget::currentChanged, this, &TfrmEditorOption::pagEditorChange);
}

QWidget* TfrmEditorOption::createBasicPage()
{
    auto* page = new QWidget(this);
    m_basicLayout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;

    auto* fontColumn = new QVBoxLayout;
    fontColumn->addWidget(new QLabel(u"フォント"_s, page));
    m_lstFontName = new QListWidget(page);
    m_lstFontName->setObjectName(u"lstFontName"_s);
    fontColumn->addWidget(m_lstFontName, 1);
    m_spnFontSize = spin(page, u"spnFontSize"_s, 6, 50);
    fontColumn->addLayout(pixels(page, u"サイズ"_s, m_spnFontSize, QString()));
    top->addLayout(fontColumn, 1);

    auto* right = new QVBoxLayout;
    // With a step of 2 and typing blocked below, the arrows lead from 2 through 4 and 6 to 8.
    m_spnTabSize = spin(page, u"spnTabSize"_s, 2, 8, 2);
    m_spnTabSize->findChild<QLineEdit*>()->setReadOnly(true);   // arrows only
    right->addLayout(pixels(page, u"タブ文字幅"_s, m_spnTabSize, QString()));
    m_chkRulerVisible = check(page, u"chkRulerVisible"_s, u"ルーラーを表示する"_s);
    right->addWidget(m_chkRulerVisible);
    m_rdoRulerRange = radios(page, right, u"rdoRulerRange"_s, u" ルーラー区切り "_s, {u"10"_s, u"8"_s});
    m_chkLeftBarVisible = check(page, u"chkLeftBarVisible"_s, u"行番号を表示する"_s);
    m_chkZeroBase = check(page, u"chkZeroBase"_s, u"0番を表示する"_s);
    m_chkZeroLead = check(page, u"chkZeroLead"_s, u"0埋めで表示"_s);
    for (QCheckBox* c : {m_chkLeftBarVisible, m_chkZeroBase, m_chkZeroLead})
        right->addWidget(c);

    auto* margins = new QGroupBox(u"レイアウト"_s, page);
    auto* marginLayout = new QVBoxLayout(margins);
    m_spnMarginChar = spin(margins, u"spnMarginChar"_s, 0, 20);
    m_spnMarginLine = spin(margins, u"spnMarginLine"_s, 0, 20);
    m_spnMarginTop = spin(margins, u"spnMarginTop"_s, 0, 20);
    m_spnMarginLeft = spin(margins, u"spnMarginLeft"_s, 0, 20);
    marginLayout->addLayout(pixels(margins, u"文字の間隔"_s, m_spnMarginChar, u"ピクセル"_s));
    marginLayout->addLayout(pixels(margins, u"行の間隔"_s, m_spnMarginLine, u"ピクセル"_s));
    marginLayout->addLayout(pixels(margins, u"開始位置(縦)"_s, m_spnMarginTop, u"ピクセル"_s));
    marginLayout->addLayout(pixels(margins, u"開始位置(横)"_s, m_spnMarginLeft, u"ピクセル"_s));
    right->addWidget(margins);

    // Word wrap is not offered here; its values pass through unchanged.
    m_chkWordWrap = check(page, u"chkWordWrap"_s, u"折り返して表示する"_s);
    m_spnWarpLength = spin(page, u"spnWarpLength"_s, 20, 2000);
    m_chkWordWrap->hide();
    m_spnWarpLength->hide();
    right->addStretch(1);
    top->addLayout(right, 1);
    m_basicLayout->addLayout(top, 1);

    // Every control on this page reports through the same call, which copies the whole page to the
    // sample. A new control needs a connection here, a line in LoadControls and a line in
    // ApplyToSample.
    connect(m_lstFontName, &QListWidget::currentRowChanged, this, [this] { DoOptionChange(pgBasic); });
    for (QSpinBox* s : {m_spnFontSize, m_spnTabSize, m_spnMarginChar, m_spnMarginLine, m_spnMarginTop,
                        m_spnMarginLeft, m_spnWarpLength})
        connect(s, &QSpinBox::valueChanged, this, [this] { DoOptionChange(pgBasic); });
    for (QCheckBox* c : {m_chkRulerVisible, m_chkLeftBarVisible, m_chkZeroBase, m_chkZeroLead, m_chkWordWrap})
        connect(c, &QCheckBox::toggled, this, [this] { DoOptionChange(pgBasic); });
    // Changing a radio choice sends two signals, one for the button going off and one for the
    // button going on. Acting on the second alone updates the sample once, with the new choice
    // already in place.
    connect(m_rdoRulerRange, &QButtonGroup::idToggled, this, [this](int, bool on) {
        if (on)
            DoOptionChange(pgBasic);
    });
    return page;
}

// One set of controls serves every entry of the colour list. Selecting a row loads that entry
// through ShowColorItem, and changing a control writes it back to the selected entry through
// ApplyToSample.
QWidget* TfrmEditorOption::createColorPage()
{
    auto* page = new QWidget(this);
    m_colorLayout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    m_lstColors = new QListWidget(page);
    m_lstColors->setObjectName(u"lstColors"_s);
    top->addWidget(m_lstColors, 1);

    m_grpColor = new QGroupBox(page);
    m_grpColor->setObjectName(u"grpColor"_s);
    auto* grid = new QGridLayout(m_grpColor);
    m_lblForeColor = new QLabel(u"文字色"_s, m_grpColor);
    m_pnlForeColor = new TEditorColorPanel(m_grpColor);
    m_pnlForeColor->setObjectName(u"pnlForeColor"_s);
    m_chkSameColorFC = check(m_grpColor, u"chkSameColorFC"_s, u"未指定"_s);
    m_lblBackColor = new QLabel(u"文字の背景色"_s, m_grpColor);
    m_pnlBackColor = new TEditorColorPanel(m_grpColor);
    m_pnlBackColor->setObjectName(u"pnlBackColor"_s);
    m_chkSameColorBC = check(m_grpColor, u"chkSameColorBC"_s, u"未指定"_s);
    m_chkColorEnable = check(m_grpColor, u"chkColorEnable"_s, u"表示する"_s);
    grid->addWidget(m_chkColorEnable, 0, 0, 1, 3);
    grid->addWidget(m_lblForeColor, 1, 0);
    grid->addWidget(m_pnlForeColor, 1, 1);
    grid->addWidget(m_chkSameColorFC, 1, 2);
    grid->addWidget(m_lblBackColor, 2, 0);
    grid->addWidget(m_pnlBackColor, 2, 1);
    grid->addWidget(m_chkSameColorBC, 2, 2);
    m_grpStyle = new QGroupBox(u"文字のスタイル"_s, m_grpColor);
    m_grpStyle->setObjectName(u"grpStyle"_s);
    auto* style = new QHBoxLayout(m_grpStyle);
    m_chkBold = check(m_grpStyle, u"chkBold"_s, u"太字"_s);
    m_chkUL = check(m_grpStyle, u"chkUL"_s, u"下線"_s);
    style->addWidget(m_chkBold);
    style->addWidget(m_chkUL);
    grid->addWidget(m_grpStyle, 3, 0, 1, 3);
    grid->setRowStretch(4, 1);
    top->addWidget(m_grpColor, 1);
    m_colorLayout->addLayout(top, 1);

    connect(m_lstColors, &QListWidget::currentRowChanged, this, &TfrmEditorOption::ShowColorItem);
    for (QCheckBox* c : {m_chkSameColorFC, m_chkSameColorBC, m_chkColorEnable, m_chkBold, m_chkUL})
        connect(c, &QCheckBox::toggled, this, [this] { DoOptionChange(pgColor); });
    // A panel does not change its own colour on a click; PickColor asks for one, sets it and then
    // updates the sample.
    for (TEditorColorPanel* p : {m_pnlForeColor, m_pnlBackColor})
        connect(p, &TEditorColorPanel::clicked, this, [this, p] { PickColor(p); });
    return page;
}

QWidget* TfrmEditorOption::createGeneralPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* group = new QGroupBox(u"編集時の動作"_s, page);
    auto* g = new QVBoxLayout(group);
    const auto add = [group, g](const QString& name, const QString& caption) {
        QCheckBox* c = check(group, name, caption);
        g->addWidget(c);
        return c;
    };
    m_chkAutoIndent = add(u"chkAutoIndent"_s, u"オートインデント"_s);
    m_chkBackSpaceUnIndent = add(u"chkBackSpaceUnIndent"_s, u"バックスペース アンインデント"_s);
    m_chkFreeCaret = add(u"chkFreeCaret"_s, u"フリーカーソル ( 改行コードを超えてカーソルを移動できる )"_s);
    m_chkInTab = add(u"chkInTab"_s, u"タブ文字上を移動可能にする"_s);
    m_chkNextLine = add(u"chkNextLine"_s, u"行末から次行の先頭にカーソルを移動する"_s);
    m_chkTabIndent = add(u"chkTabIndent"_s, u"タブ文字を使ってインデントする"_s);
    m_chkSoftTab = add(u"chkSoftTab"_s, u"タブ文字を空白に置き換える"_s);
    m_chkSelMove = add(u"chkSelMove"_s, u"選択領域のマウス・ドラッグを許可"_s);
    m_chkCodeAssistCallOfDot = add(u"chkCodeAssistCallOfDot"_s, u"ドットを入力した際にコード補完機能を呼び出す"_s);
    m_chkCodeAssistDelayShow =
        add(u"chkCodeAssistDelayShow"_s, u"ドットを入力した際にコード補完の遅延表示を行う"_s);
    // Wide enough to take any typed number, so that OK can refuse one out of range.
    m_spnCodeAssistDelayTime = spin(group, u"spnCodeAssistDelayTime"_s, 0, 99999, 200);
    g->addLayout(pixels(group, QString(), m_spnCodeAssistDelayTime, u"ミリ秒"_s));
    m_chkShowToolPalette = add(u"chkShowToolPalette"_s, u"新しい画面を開いた際はツールパレットを開いた状態にする"_s);
    layout->addWidget(group);
    layout->addStretch(1);

    // Only the options that belong to the memo properties are connected. The code assist controls
    // and the tool palette box have no effect on the sample and are read in StoreProp.
    for (QCheckBox* c : {m_chkAutoIndent, m_chkBackSpaceUnIndent, m_chkFreeCaret, m_chkInTab, m_chkNextLine,
                         m_chkTabIndent, m_chkSoftTab, m_chkSelMove})
        connect(c, &QCheckBox::toggled, this, [this] { DoOptionChange(pgGeneral); });
    return page;
}

QWidget* TfrmEditorOption::createReservePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    m_txtReserve = new QPlainTextEdit(page);
    m_txtReserve->setObjectName(u"txtReserve"_s);
    // Each line is one entry, since the text is joined and split at line ends; without wrapping, a
    // long entry cannot look like two.
    m_txtReserve->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(m_txtReserve, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* init = new QPushButton(u"初期値"_s, page);
    init->setObjectName(u"btnInitReserveword"_s);
    row->addWidget(init);
    layout->addLayout(row);
    connect(init, &QPushButton::clicked, this, &TfrmEditorOption::btnInitReservewordClick);
    return page;
}

QWidget* TfrmEditorOption::createSqlFormatPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* choices = new QGridLayout;
    auto* c0 = new QVBoxLayout;
    auto* c1 = new QVBoxLayout;
    // The ids follow the order of the captions and are stored as they are, so reordering or
    // inserting a choice changes the meaning of saved settings. For the item line breaks, 0 is one
    // per line and 1 is none.
    m_rdoItemReturn = radios(page, c0, u"rdoItemReturn"_s, u"項目の改行"_s, {u"1行ずつ"_s, u"なし"_s});
    m_rdoCommaPos = radios(page, c0, u"rdoCommaPos"_s, u"カンマの位置"_s, {u"行頭"_s, u"行末"_s}, &m_grpCommaPos);
    m_rdoAndPos = radios(page, c0, u"rdoAndPos"_s, u"AND(OR)の位置"_s, {u"行頭"_s, u"行末"_s}, &m_grpAndPos);
    m_rdoReserveTran =
        radios(page, c1, u"rdoReserveTran"_s, u"予約語の変換"_s, {u"大文字"_s, u"小文字"_s, u"変更しない"_s});
    m_rdoItemTran = radios(page, c1, u"rdoItemTran"_s, u"項目の変換"_s, {u"大文字"_s, u"小文字"_s, u"変更しない"_s});
    m_rdoReservePos = radios(page, c1, u"rdoReservePos"_s, u"予約語の位置"_s, {u"右揃え"_s, u"左揃え"_s});
    choices->addLayout(c0, 0, 0);
    choices->addLayout(c1, 0, 1);
    layout->addLayout(choices);
    m_txtIndent = new TqvNumEdit(page);
    m_txtIndent->setObjectName(u"txtIndent"_s);
    m_txtIndent->setMaxLength(2);
    auto* indentRow = new QHBoxLayout;
    indentRow->addWidget(new QLabel(u"インデント"_s, page));
    indentRow->addWidget(m_txtIndent);
    indentRow->addStretch(1);
    layout->addLayout(indentRow);
    m_txtFormat = new TqvMemo(page);
    m_txtFormat->setObjectName(u"txtFormat"_s);
    m_txtFormat->setReadOnly(true);
    layout->addWidget(m_txtFormat, 1);

    // idClicked and textEdited fire only for user input. LoadProp can therefore set the stored
    // values without formatting the preview again for each one.
    for (QButtonGroup* g : {m_rdoItemReturn, m_rdoCommaPos, m_rdoAndPos, m_rdoReserveTran, m_rdoItemTran,
                            m_rdoReservePos})
        connect(g, &QButtonGroup::idClicked, this, &TfrmEditorOption::DoFormatChange);
    connect(m_txtIndent, &QLineEdit::textEdited, this, &TfrmEditorOption::DoFormatChange);
    return page;
}

// Fills the lists before the values, because LoadControls selects rows in them. The guard is off
// during the fill and on again before the three ApplyToSample calls, which would otherwise return
// at once.
void TfrmEditorOption::SetupDialog()
{
    L_wEnableEvent = false;
    // Hiding a tab keeps its index, so the other Page constants still match.
    m_pagEditor->setTabVisible(pgOther, false);
    m_pagEditor->setCurrentIndex(pgBasic);
    m_txtSample->setText(kSampleLines.join(u"\r\n"_s));
    FillFontList();
    m_lstColors->clear();
    m_lstColors->addItems(EditorColorItemNames());
    ShowFormatSample();
    LoadProp();
    LoadControls();
    L_wEnableEvent = true;
    ApplyToSample(pgBasic);
    ApplyToSample(pgColor);
    ApplyToSample(pgGeneral);
    pagEditorChange();
}

void TfrmEditorOption::FillFontList()
{
    m_lstFontName->clear();
    // The fixed-pitch test is passed in as a function, so EditorFontList works on plain family
    // names and does not ask the font database itself.
    m_lstFontName->addItems(EditorFontList(QFontDatabase::families(), [](const QString& family) {
        return QFontDatabase::isFixedPitch(family);
    }));
}

void TfrmEditorOption::ShowFormatSample()
{
    m_txtFormat->setText(FormatSQL(kFormatSample));
}

void TfrmEditorOption::LoadProp()
{
    // The small sample is shown without scroll bars. This changes m_sample itself, which is why
    // StoreProp has to switch both back on in the result.
    m_sample.HorzScrollBar = m_sample.VertScrollBar = false;
    m_txtSample->AssignProp(m_sample);
    m_fraShortCut->ShowShortCuts(shortCutGroups(), [this](const QString& name) { return m_main.Action(name); });
    check(m_rdoItemReturn, FormatOption.ItemReturn);
    check(m_rdoCommaPos, FormatOption.CommaPos);
    check(m_rdoAndPos, FormatOption.AndPos);
    check(m_rdoReserveTran, FormatOption.ReserveTrans);
    check(m_rdoItemTran, FormatOption.ItemTrans);
    check(m_rdoReservePos, FormatOption.ReservePos);
    m_txtIndent->setValueInt(FormatOption.Indent);
    // The comma and AND positions can be chosen only when items go on separate lines, which is id
    // 0. DoFormatChange applies the same rule after each click.
    const bool each = checkedId(m_rdoItemReturn) == 0;
    m_grpCommaPos->setEnabled(each);
    m_grpAndPos->setEnabled(each);
}

// Copies the working properties and the code assist settings into the widgets. It must run with
// L_wEnableEvent off: the first setter would otherwise trigger ApplyToSample, which would copy the
// widgets not yet loaded over the values still to be shown.
void TfrmEditorOption::LoadControls()
{
    const TqvMemoProp& p = m_sample;
    int row = EditorFontIndex(
        [this] {
            QStringList l;
            for (int i = 0; i < m_lstFontName->count(); ++i)
                l << m_lstFontName->item(i)->text();
            return l;
        }(),
        p.Font.Name, ResolveFontFamily(p.Font.Name));
    // A stored name that stands for an installed font stays as stored unless the user
    // picks another entry; any other unknown name takes the first entry.
    m_keptFontRow = row >= 0 && m_lstFontName->item(row)->text() != p.Font.Name ? row : -1;
    // A font that was not found gives -1, which selects the first entry. m_keptFontRow is then -1
    // as well, so the next copy to the sample takes that entry's name.
    m_lstFontName->setCurrentRow(std::max(row, 0));
    m_spnFontSize->setValue(p.Font.Size);
    m_spnTabSize->setValue(p.Caret.TabSpaceCount);
    m_chkRulerVisible->setChecked(p.Ruler.Visible);
    // The stored gauge becomes a button id here: 8 gives id 1, and anything else gives id 0, the
    // button for 10. ApplyToSample converts it back.
    check(m_rdoRulerRange, EditorRulerGauge(p.Ruler.GaugeRange) == 8 ? 1 : 0);
    m_chkLeftBarVisible->setChecked(p.Leftbar.Visible);
    m_chkZeroBase->setChecked(p.Leftbar.ZeroBase);
    m_chkZeroLead->setChecked(p.Leftbar.ZeroLead);
    m_spnMarginChar->setValue(p.Margin.Character);
    m_spnMarginLine->setValue(p.Margin.Line);
    m_spnMarginTop->setValue(p.Margin.Top);
    m_spnMarginLeft->setValue(p.Margin.Left);
    m_chkWordWrap->setChecked(p.WordWrap);
    m_spnWarpLength->setValue(p.WrapByte);

    m_chkAutoIndent->setChecked(p.Caret.AutoIndent);
    m_chkBackSpaceUnIndent->setChecked(p.Caret.BackSpaceUnIndent);
    m_chkFreeCaret->setChecked(p.Caret.FreeCaret);
    m_chkInTab->setChecked(p.Caret.InTab);
    m_chkNextLine->setChecked(p.Caret.NextLine);
    m_chkTabIndent->setChecked(p.Caret.TabIndent);
    m_chkSoftTab->setChecked(p.Caret.SoftTab);
    m_chkSelMove->setChecked(p.Caret.SelMove);
    m_chkCodeAssistCallOfDot->setChecked(EditorOption.CodeAssistCallOfDot);
    m_chkCodeAssistDelayShow->setChecked(EditorOption.CodeAssistDelayShow);
    m_spnCodeAssistDelayTime->setValue(EditorOption.CodeAssistDelayTime);
    m_chkShowToolPalette->setChecked(EditorOption.ShowToolPalette);

    m_txtReserve->setPlainText(p.ReserveWordList.join(u'\n'));
    m_lstColors->setCurrentRow(0);
    // Called directly because setCurrentRow sends no signal when row 0 is already the current one,
    // and the colour controls must be loaded in that case too.
    ShowColorItem();
}

void TfrmEditorOption::DoOptionChange(Page page)
{
    ApplyToSample(page);
}

// Copies one page's controls into m_sample and then shows the result in the sample memo. Pages
// without a case return before the memo is touched, and nothing happens while the guard is off.
void TfrmEditorOption::ApplyToSample(Page page)
{
    if (!L_wEnableEvent)
        return;
    TqvMemoProp& p = m_sample;
    switch (page) {
    case pgBasic:
        // currentRow is -1 when the list is empty or nothing is selected; the test keeps item()
        // from returning null and leaves the font name as it is.
        if (const int row = m_lstFontName->currentRow(); row >= 0 && row != m_keptFontRow)
            p.Font.Name = m_lstFontName->item(row)->text();
        p.Font.Size = m_spnFontSize->value();
        p.WordWrap = m_chkWordWrap->isChecked();
        // A width under 30 is not copied although the box accepts 20 and up. A stored 25 thus
        // stays 25 because it is left alone, while 30 or more is taken from the box.
        if (m_spnWarpLength->value() >= 30)
            p.WrapByte = m_spnWarpLength->value();
        p.Caret.TabSpaceCount = m_spnTabSize->value();
        p.Ruler.Visible = m_chkRulerVisible->isChecked();
        p.Ruler.GaugeRange = checkedId(m_rdoRulerRange) == 1 ? 8 : 10;
        p.Leftbar.Visible = m_chkLeftBarVisible->isChecked();
        p.Leftbar.ZeroBase = m_chkZeroBase->isChecked();
        p.Leftbar.ZeroLead = m_chkZeroLead->isChecked();
        p.Margin.Character = m_spnMarginChar->value();
        p.Margin.Line = m_spnMarginLine->value();
        p.Margin.Top = m_spnMarginTop->value();
        p.Margin.Left = m_spnMarginLeft->value();
        break;
    case pgColor:
        ApplyColorItem();
        break;
    case pgGeneral:
        p.Caret.AutoIndent = m_chkAutoIndent->isChecked();
        p.Caret.BackSpaceUnIndent = m_chkBackSpaceUnIndent->isChecked();
        p.Caret.FreeCaret = m_chkFreeCaret->isChecked();
        p.Caret.InTab = m_chkInTab->isChecked();
        p.Caret.NextLine = m_chkNextLine->isChecked();
        p.Caret.TabIndent = m_chkTabIndent->isChecked();
        p.Caret.SoftTab = m_chkSoftTab->isChecked();
        p.Caret.SelMove = m_chkSelMove->isChecked();
        // The tab width control sits on the first page but is part of the caret settings, so both
        // cases copy it.
        p.Caret.TabSpaceCount = m_spnTabSize->value();
        break;
    default:
        return;
    }
    m_txtSample->AssignProp(p);
    // Selection and search hit are set again after the new properties have been assigned, so the
    // sample goes on showing those two colours.
    MarkSample();
}

// The list row is cast directly to the item, so EditorColorItemNames must list the names in the
// order of TEditorColorItem. No selection, or a row past the last item, counts as the base item.
TEditorColorItem TfrmEditorOption::currentColorItem() const
{
    const int row = m_lstColors->currentRow();
    return row >= 0 && row < kEditorColorItems ? TEditorColorItem(row) : eciBase;
}

TEditorColorState TfrmEditorOption::ColorState() const
{
    // Starts from the item's stored state to get the flags that say which controls apply to it;
    // the values themselves are then replaced by what the controls hold now.
    TEditorColorState s = ShowEditorColorItem(m_sample, currentColorItem(), buttonFace(this));
    s.fore = m_pnlForeColor->color();
    s.back = m_pnlBackColor->color();
    s.sameFore = m_chkSameColorFC->isChecked();
    s.sameBack = m_chkSameColorBC->isChecked();
    s.enable = m_chkColorEnable->isChecked();
    s.bold = m_chkBold->isChecked();
    s.underline = m_chkUL->isChecked();
    return s;
}

void TfrmEditorOption::SelectColorItem(TEditorColorItem item)
{
    // Loading the controls follows from the list's currentRowChanged signal, so nothing more is
    // done here. If the row is already current, there is no signal and no reload.
    m_lstColors->setCurrentRow(int(item));
}

// Loads the selected item into the shared controls and hides those that do not apply to it.
void TfrmEditorOption::ShowColorItem()
{
    // The old value is kept and restored, not simply set to true, because LoadControls calls this
    // with the guard already off and still needs it off. Without the guard, the first setChecked
    // would write the previous item's remaining values into the newly selected item.
    const bool enabled = L_wEnableEvent;
    L_wEnableEvent = false;
    const TEditorColorItem item = currentColorItem();
    const TEditorColorState s = ShowEditorColorItem(m_sample, item, buttonFace(this));
    m_grpColor->setTitle(EditorColorItemNames().value(int(item)));
    m_lblForeColor->setVisible(s.showFore);
    m_pnlForeColor->setVisible(s.showFore);
    m_lblBackColor->setVisible(s.showBack);
    m_pnlBackColor->setVisible(s.showBack);
    m_chkSameColorFC->setVisible(s.showSameFore);
    m_chkSameColorBC->setVisible(s.showSameBack);
    m_chkColorEnable->setVisible(s.showEnable);
    m_grpStyle->setVisible(s.showStyle);
    m_pnlForeColor->setColor(s.fore);
    m_pnlBackColor->setColor(s.back);
    m_chkSameColorFC->setChecked(s.sameFore);
    m_chkSameColorBC->setChecked(s.sameBack);
    m_chkColorEnable->setChecked(s.enable);
    m_chkBold->setChecked(s.bold);
    m_chkUL->setChecked(s.underline);
    L_wEnableEvent = enabled;
    MarkSample();
}

void TfrmEditorOption::ApplyColorItem()
{
    ApplyEditorColorItem(m_sample, currentColorItem(), ColorState());
}

void TfrmEditorOption::PickColor(TEditorColorPanel* panel)
{
    TColor color = panel->color();
    // The picker gets the current colour to start from and changes it in place. When it returns
    // false the colour is dropped, so neither panel nor sample changes.
    const bool chosen = s_colorPicker ? s_colorPicker(this, color) : ColorDialogExecute(this, color);
    if (!chosen)
        return;
    panel->setColor(color);
    ApplyToSample(pgColor);   // the panels live on the colour page
}

void TfrmEditorOption::MarkSample()
{
    m_txtSample->setSelection(0, 0, 0, 3);
    m_txtSample->SetHitText(kHitSample);
}

TFormatOption TfrmEditorOption::formatFromControls() const
{
    // Starts from the current settings so that any field without a control on the page keeps its
    // value when the result is stored as a whole.
    TFormatOption f = FormatOption;
    f.ItemReturn = checkedId(m_rdoItemReturn);
    f.CommaPos = checkedId(m_rdoCommaPos);
    f.AndPos = checkedId(m_rdoAndPos);
    f.ReserveTrans = checkedId(m_rdoReserveTran);
    f.ItemTrans = checkedId(m_rdoItemTran);
    f.ReservePos = checkedId(m_rdoReservePos);
    f.Indent = m_txtIndent->ValueInt();
    return f;
}

void TfrmEditorOption::DoFormatChange()
{
    // The preview formats with the page's choices; the settings themselves change only on OK.
    m_txtFormat->setText(FormatSQL(m_txtFormat->text(), formatFromControls()));
    const bool each = checkedId(m_rdoItemReturn) == 0;
    m_grpCommaPos->setEnabled(each);
    m_grpAndPos->setEnabled(each);
}

void TfrmEditorOption::btnInitReservewordClick()
{
    if (MsgBox(u"予約語を初期値に戻しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    // Only the text box is reset. The words take effect with OK, so Cancel still keeps the old
    // list.
    m_txtReserve->setPlainText(DefaultReserveWords().join(u'\n'));
}

// Moves the single sample memo to the page being shown and adjusts keyboard focus for the key
// page. SetupDialog also calls it directly, since setting the index that is already current sends
// no signal.
void TfrmEditorOption::pagEditorChange()
{
    const int index = m_pagEditor->currentIndex();
    if (index == pgBasic || index == pgColor) {
        QVBoxLayout* into = index == pgBasic ? m_basicLayout : m_colorLayout;
        if (m_sampleHost->parentWidget() != m_pagEditor->widget(index)) {
            m_sampleHost->setParent(m_pagEditor->widget(index));
            into->addWidget(m_sampleHost);
            // Giving a widget a new parent hides it, so the sample has to be shown again after the
            // move.
            m_sampleHost->show();
        }
        MarkSample();
    }
    const bool keys = index == pgKey;
    // On the key page the buttons cannot take the keyboard focus by click or Tab, so it stays with
    // the page's own controls. The shortcut list is enabled only while its tab is shown.
    for (QPushButton* b : {m_btnOk, m_btnCancel, m_btnHelp})
        b->setFocusPolicy(keys ? Qt::NoFocus : Qt::StrongFocus);
    m_fraShortCut->lstShortCut()->setEnabled(keys);
}

// Both checks come before StoreProp, so a refusal stores nothing. Each one opens the page at fault
// and puts the focus on the field to correct, and the dialog stays open.
void TfrmEditorOption::btnOkClick()
{
    bool numeric = false;
    // Reads the text in the box, not value(), so that text which is no number can be told apart
    // through numeric. With \"300\" in the box, numeric is true and delay is 300.
    const int delay = m_spnCodeAssistDelayTime->cleanText().toInt(&numeric);
    if (!numeric || !CodeAssistDelayValid(delay)) {
        MsgBox(u"コード補完遅延(ミリ秒)は200以上5000以下の整数で入力して下さい。"_s, MB_ICONWARNING);
        m_pagEditor->setCurrentIndex(pgGeneral);
        m_spnCodeAssistDelayTime->setFocus();
        return;
    }
    const QStringList lines = m_txtReserve->toPlainText().split(u'\n');
    if (const std::optional<QString> word = ReserveWordWithBlank(lines)) {
        MsgBox(u"予約語に空白が含まれているため登録できません。("_s + *word + u")"_s);
        m_pagEditor->setCurrentIndex(pgReserve);
        m_txtReserve->setFocus();
        return;
    }
    StoreProp();
    ++s_acceptedCount;
    // The flag is set only when the window was opened through ShowWindow, and it has to be set
    // before close(), because the caller reads it once the window is gone.
    if (m_result)
        *m_result = true;
    close();
}

void TfrmEditorOption::btnCancelClick()
{
    close();
}

// Writes the accepted choices to the shared settings. Font, layout, colour and editing options are
// not read from the widgets here, as ApplyToSample has kept m_sample up to date with them.
void TfrmEditorOption::StoreProp()
{
    // Stays off from here on, so no late widget signal can change m_sample; the window is about to
    // close.
    L_wEnableEvent = false;
    EditorOption.CodeAssistCallOfDot = m_chkCodeAssistCallOfDot->isChecked();
    EditorOption.CodeAssistDelayShow = m_chkCodeAssistDelayShow->isChecked();
    EditorOption.CodeAssistDelayTime = m_spnCodeAssistDelayTime->cleanText().toInt();
    EditorOption.ShowToolPalette = m_chkShowToolPalette->isChecked();

    const QStringList words = NormalizeReserveWords(m_txtReserve->toPlainText().split(u'\n'));
    // The words go into m_sample before it is copied to L_wEditorProp below; in the other order
    // the caller's properties would keep the old list. The shared ReserveWordList gets the same
    // normalised words.
    m_sample.ReserveWordList = words;
    ReserveWordList = words;

    L_wEditorProp = m_sample;
    L_wEditorProp.HorzScrollBar = L_wEditorProp.VertScrollBar = true;

    FormatOption = formatFromControls();

    m_fraShortCut->StoreShortCuts();
    // The main window sets up its keys only after the frame has stored the new ones.
    m_main.SetShortCut();
}

bool TfrmEditorOption::FormKeyDown(QKeyEvent* event)
{
    // Only a plain Escape cancels. With a modifier such as Shift, the key goes to the base class
    // like any other.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        btnCancelClick();
        return true;
    }
    return TqvForm::FormKeyDown(event);
}

// Brings memos that are already open in line with the current settings. findChildren searches the
// whole object tree below main, so memos nested in child windows are reached, but one without main
// among its ancestors is not.
void ApplyEditorOptionsToWindows(TfrmMain& main)
{
    for (TqvMemo* memo : main.findChildren<TqvMemo*>()) {
        ApplyOptionFont(memo);
        // Asks for a repaint of the text area itself; Qt does it on return to the event loop and
        // merges repeated requests.
        memo->viewport()->update();
    }
}
