/*
 * Builds the script runner window and keeps it tied to one connection at a time. The constructor
 * makes the actions, the layout and the signal links, then copies the main window's connection
 * box; from there cmbDBNameChange carries the chosen entry into the owner form, the database box
 * and the captions. DBChange lets go of the connection and closes the window once its entry is
 * gone. Splitter places are read into members by LoadWindowSize, applied by the first showEvent
 * that finds them, and written back by SaveWindowSize.
 */
#include "sqleditor/fexecscr.h"

#include "controls/qvimagelist.h"
#include "controls/qvmemo.h"
#include "controls/qvsub_editor.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

constexpr int kScriptRunnerHelpContext = 30200;
constexpr int kScriptRunnerImage = 11;

QString scriptRunnerKey()
{
    return RegistryPath(u"GUI\\EXECSCRIPT"_s);
}

// ShowWindow finds an open runner by this exact text, so the constructor and cmbDBNameChange must
// build their titles here as well.
QString windowCaption(const QString& label)
{
    return u"スクリプト実行 - "_s + label;
}

// The opener's entry text: another logon with the same label has a script runner of its own.
QString openerLabel(const TfrmObject& opener)
{
    return opener.ConnectionCaption();
}

} // namespace

// The order of the calls counts: createLayout puts the actions on the bars, connectSignals needs
// both actions and boxes, and makeLogOneColoured needs txtLog. The connection box is filled after
// all of these.
TfrmExecScript::TfrmExecScript(TfrmObject& AOwner) : TqvForm(AOwner.mainForm())
{
    setObjectName(u"frmExecScript"_s);
    // Closing the window deletes it, so a pointer from ShowWindow must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(this, kScriptRunnerHelpContext);
    const QString label = openerLabel(AOwner);
    setWindowTitle(windowCaption(label));
    createActions();
    createLayout();
    connectSignals();
    qryExec.setParamCreation(false);
    RegisterQuery(qryExec);
    FormCreate();
    CreateTaskButton();
    SetTaskCaption(label);
    SetObjectIcon(kScriptRunnerImage);
    applyImages();
    makeLogOneColoured();
    txtLog->setReadOnly(true);
    setAcceptDrops(true);
    CopyConnectionBox(mainForm(), cmbDBName, m_boxForms);
    if (TfrmObject* owner = OwnerForm())
        SelectOwnerEntry(cmbDBName, m_boxForms, *owner);
    // Called by hand because QComboBox::activated is sent for the user's choices, not for a
    // selection made in code. Without it the database box would stay unfilled at the start.
    cmbDBNameChange();
    if (!Option.ScrExecDir.isEmpty())
        SetFolder(Option.ScrExecDir);
    updateActions();
}

TfrmExecScript::~TfrmExecScript() = default;

TfrmExecScript* TfrmExecScript::ShowWindow(TfrmObject& AOwner)
{
    // The search goes by the present title, which follows the connection box: a runner opened from
    // A and then switched to B is found when the opener is B, and A gets a new one.
    const QString caption = windowCaption(openerLabel(AOwner));
    if (auto* open = AOwner.mainForm().FindWindow<TfrmExecScript>(caption, true))
        return open;
    auto* window = new TfrmExecScript(AOwner);
    window->ShowChild();
    return window;
}

// ---- construction -------------------------------------------------------------------------

void TfrmExecScript::createActions()
{
    // A hint holds two texts parted by "|": ShortHint supplies the tool tip and LongHint the
    // status tip. The window is the action's parent and deletes it.
    const auto make = [this](const QString& name, const QString& caption, const QString& hint) {
        auto* a = new QAction(caption, this);
        a->setObjectName(name);
        a->setToolTip(ShortHint(hint));
        a->setStatusTip(LongHint(hint));
        return a;
    };
    actExec = make(u"actExec"_s, u"実行(&E)"_s, u"実行|選択したスクリプトファイルを実行します。"_s);
    actSelect = make(u"actSelect"_s, u"≪"_s, u"選択|選択中のスクリプトを実行予定リストに追加します。"_s);
    actUp = make(u"actUp"_s, u"上に移動"_s, u"上に移動|選択したスクリプトファイルを上に移動します。"_s);
    actDown = make(u"actDown"_s, u"下に移動"_s, u"下に移動|選択したスクリプトファイルを下に移動します。"_s);
    actDelete = make(u"actDelete"_s, u"削除"_s, u"削除|選択したスクリプトファイルを実行予定リストより削除します。"_s);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, u"終了|画面を閉じます。"_s);
}

void TfrmExecScript::createToolBar()
{
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The buttons carry hints of their own, as the tool bar shows them.
    const std::tuple<QAction*, QString, QString> buttons[] = {
        {actExec, u"btnExec"_s, u"選択したスクリプトファイルを実行します。"_s},
        {actExit, u"btnExit"_s, u"画面を閉じます。"_s},
    };
    for (const auto& [action, name, hint] : buttons) {
        tolCmd->addAction(action);
        // The bar makes the button when the action is added, so it can be asked for only after
        // addAction.
        QWidget* button = tolCmd->widgetForAction(action);
        button->setObjectName(name);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setMinimumWidth(78);
    }
    tolOption = new QToolBar(tolCmd);
    tolOption->setObjectName(u"tolOption"_s);
    tolOption->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const std::pair<QAction*, QString> options[] = {
        {actUp, u"btnUp"_s}, {actDown, u"btnDown"_s}, {actDelete, u"btnDel"_s}};
    for (const auto& [action, name] : options) {
        tolOption->addAction(action);
        tolOption->widgetForAction(action)->setObjectName(name);
    }
    // The list buttons sit on a bar of their own inside tolCmd, which keeps them together between
    // the run and exit buttons and the connection boxes.
    tolCmd->addWidget(tolOption);
    tolCmd->addWidget(createNamePanel());
}

QWidget* TfrmExecScript::createNamePanel()
{
    // Both box members are still null at this point and are set by this call; connectSignals and
    // the constructor rely on them afterwards.
    pnlName = CreateConnectionPanel(this, cmbDBName, cmbDatabase);
    return pnlName;
}

void TfrmExecScript::createLayout()
{
    createToolBar();
    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(u"pnlHeader"_s);
    pnlHeader->setMinimumHeight(kSplitterMinimum);
    spl2 = new QSplitter(Qt::Horizontal, pnlHeader);
    spl2->setObjectName(u"spl2"_s);
    // Without this a drag could fold a side away to nothing in spite of its minimum size.
    spl2->setChildrenCollapsible(false);
    lstScript = new QListWidget(spl2);
    lstScript->setObjectName(u"lstScript"_s);
    lstScript->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstScript->setMinimumWidth(kSplitterMinimum);
    createFilePanel();
    // lstScript joined the splitter through its parent already; adding both again in turn fixes
    // the order. The run list has to be index 0, as SaveWindowSize reads its width from there.
    spl2->addWidget(lstScript);
    spl2->addWidget(pnlFile);
    auto* header = new QVBoxLayout(pnlHeader);
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(spl2);

    txtLog = new TqvMemo(this);
    txtLog->setObjectName(u"txtLog"_s);
    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(u"spl1"_s);
    spl1->setChildrenCollapsible(false);
    spl1->addWidget(pnlHeader);
    spl1->addWidget(txtLog);
    // With the other side at 0, extra height goes to the log and, by the line below, extra width
    // to the file panel, while the header and the run list keep their size. The factors go by
    // index, so the children must be in place first.
    spl1->setStretchFactor(1, 1);
    spl2->setStretchFactor(1, 1);

    mnuTool = new QMenu(u"スクリプト実行(&O)"_s, this);
    mnuTool->setObjectName(u"mnuTool"_s);
    mnuTool->addAction(actExec);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tolCmd);
    column->addWidget(spl1, 1);
    resize(720, 540);
}

void TfrmExecScript::connectSignals()
{
    connect(actExec, &QAction::triggered, this, &TfrmExecScript::actExecClick);
    connect(actExit, &QAction::triggered, this, [this] {
        // Inside the MDI area the frame around the window has to be closed; without a frame the
        // window closes itself.
        if (subWindow())
            subWindow()->close();
        else
            close();
    });
    connect(cmbDBName, &QComboBox::activated, this, [this] { cmbDBNameChange(); });
    connectListSignals();
}

void TfrmExecScript::applyImages()
{
    const TqvImageList& images = mainForm().imgButton();
    const std::pair<QAction*, int> pictures[] = {
        {actExec, 28}, {actUp, 35}, {actDown, 36}, {actDelete, 41}, {actExit, 42}};
    for (const auto& [action, index] : pictures)
        action->setIcon(images.icon(index));
}

void TfrmExecScript::makeLogOneColoured()
{
    // A log is no script: words that look like SQL keep the text's colour.
    TqvMemoProp prop = txtLog->Prop();
    // Search hits and the selection are left out, so they still stand out in the log. This works
    // on a copy, and the memo changes only with AssignProp.
    for (const int kind : {ccComment, ccStr, ccSymbol, ccInt, ccReserve})
        prop.View.Colors[std::size_t(kind)].Color = prop.Font.Color;
    // The bracket pairs carry item colours of their own, which would still tint a block comment in
    // the log after the loop above.
    prop.View.Brackets.clear();
    txtLog->AssignProp(prop);
}

// ---- the connection boxes -----------------------------------------------------------------

void TfrmExecScript::cmbDBNameChange()
{
    TfrmObject* owner = SelectedConnection(cmbDBName, m_boxForms);
    // Without its connection window the database box keeps what it shows.
    if (!owner)
        return;
    SetOwnerForm(owner);
    FillDatabaseBox(cmbDatabase, *owner);
    // Title and task caption must change together with the owner, or ShowWindow would go on
    // finding this window under its former connection.
    const QString label = owner->ConnectionCaption();
    setWindowTitle(windowCaption(label));
    SetTaskCaption(label);
}

void TfrmExecScript::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!KeepConnectionEntry(mainForm(), cmbDBName, m_boxForms)) {
        // The query leaves the connection now, before it goes; the window closes later, as
        // the broadcast that got here is still walking the child windows.
        SetOwnerForm(nullptr);
        // Passing this as the context drops the call if the window is destroyed before the event
        // loop gets to it.
        QTimer::singleShot(0, this, [this] { actExit->trigger(); });
    }
}

void TfrmExecScript::FormActivate()
{
    TqvForm::FormActivate();
    // The menu may have been built after the window first became active.
    mainForm().MergeChildMenu(subWindow());
}

// ---- layout kept in the settings ----------------------------------------------------------

void TfrmExecScript::LoadWindowSize()
{
    // With no settings to read, m_headerHeight and m_listWidth stay 0, which showEvent takes as
    // nothing to apply.
    if (!Registry || !Registry->OpenKey(scriptRunnerKey(), true))
        return;
    if (!isMaximized() && !isMinimized())
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
    // The fallbacks are worked out after the resize, so they follow the restored size: a window of
    // 720 by 540 gives 270 and 360. Smaller stored values are raised to 30, so a loaded height is
    // never 0.
    m_headerHeight = std::max(kSplitterMinimum, Registry->GetInteger(u"HeaderHeight"_s, height() / 2));
    m_listWidth = std::max(kSplitterMinimum, Registry->GetInteger(u"ListWidth"_s, width() / 2));
    Registry->CloseKey();
}

void TfrmExecScript::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // A window can be shown many times; m_placed keeps later shows from undoing the places the
    // user has dragged the splitters to.
    if (m_placed || m_headerHeight <= 0)
        return;
    m_placed = true;
    // The second side takes what is left: of 500, a header of 270 leaves 230. A header of 600
    // would leave -100, so the log asks for 30 and QSplitter fits the two into the room there is.
    spl1->setSizes({m_headerHeight, std::max(kSplitterMinimum, spl1->height() - m_headerHeight)});
    spl2->setSizes({m_listWidth, std::max(kSplitterMinimum, spl2->width() - m_listWidth)});
}

void TfrmExecScript::SaveWindowSize()
{
    if (!Registry || !Registry->OpenKey(scriptRunnerKey(), true))
        return;
    // In the MDI area it is the frame that gets maximized or minimized, so its state is asked. The
    // size written is still the window's own, matching the resize in LoadWindowSize.
    const QWidget* frame = subWindow() ? static_cast<QWidget*>(subWindow()) : this;
    // The size of a maximized or minimized window is not written, so the last normal one stays
    // stored; the splitter places are written in either case.
    if (!frame->isMaximized() && !frame->isMinimized()) {
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
    }
    // Index 0 is the header here and the run list below. value(0) gives 0 for an empty list, which
    // is then raised to 30.
    Registry->WriteInteger(u"HeaderHeight"_s, std::max(kSplitterMinimum, spl1->sizes().value(0)));
    Registry->WriteInteger(u"ListWidth"_s, std::max(kSplitterMinimum, spl2->sizes().value(0)));
    Registry->CloseKey();
}
