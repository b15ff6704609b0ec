/*
 * Builds the frame around an SQL editor, its header bar and tool palette, binds them to the
 * hosting window and saves the text to a file. The constructor builds the widgets once; ShowData
 * refills them for the host, while DBChanged renews just the connection side. The palette's state
 * lives in m_paletteShown, m_paletteWidth and L_wPaletteWidth, changed through setPaletteWidth,
 * ShowPalette and HidePalette. A font size goes from the spin box to the editor, so Ctrl+wheel
 * steps the box. Events of the editor, strip, splitter and search field pass through eventFilter.
 */
#include "sqleditor/rmemo.h"

#include "controls/qvcmdbar.h"
#include "controls/qvmemo.h"
#include "controls/qvsub_editor.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvmsgdlg.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"
#include "platform/text/textcodec.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/qvforms.h"
#include "sqleditor/feoption.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QToolBox>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace {

constexpr int kHeaderImageSize = 20;
// The code a source window shows at least beside the palette: a line of the usual length.
constexpr int kCodeColumns = 80;
// Positions in the main window's button images, so they must stay in step with that image list.
constexpr int kSaveImage = 18;
constexpr int kEditorOptionImage = 148;
constexpr TColor kStripHoverColor = 16766920;   // $FFD7C8
// Limits of the spin box and of Ctrl+wheel; a size set elsewhere may lie outside them.
constexpr int kMinFontSize = 6;
constexpr int kMaxFontSize = 50;

// The main window's editing commands on the header, by group.
const QStringList kHeaderGroups[] = {
    {u"actEditUndo"_s, u"actEditRedo"_s},
    {u"actEditFind"_s, u"actEditFindNext"_s, u"actEditFindPrev"_s, u"actEditReplace"_s, u"actEditFindClear"_s,
     u"actEditJump"_s},
    {u"actEditUpperCase"_s, u"actEditLowerCase"_s, u"actEditHanToZen"_s, u"actEditZenToHan"_s},
    {u"actEditIndentF"_s, u"actEditIndentR"_s, u"actEditComment"_s, u"actEditFormat"_s},
    {u"actEditMacroRec"_s, u"actEditMacroExec"_s, u"actEditMacroSave"_s, u"actEditMacroLoad"_s},
    {u"actEditJumpDefine"_s, u"actViewField"_s, u"actViewTemplate"_s},
};

// The main window's command that opens the editor options.
const QString kEditorOptionAction = u"actToolEditorOption"_s;

// The Window colour shows because createLayout turns on autoFillBackground for the strip. The
// normal colour is read from the application palette at each call, so a changed theme shows after
// the next Leave.
void setStripColor(QLabel* strip, bool hover)
{
    QPalette palette = strip->palette();
    palette.setColor(QPalette::Window, hover ? QColorFromTColor(kStripHoverColor)
                                             : QApplication::palette().color(QPalette::Button));
    strip->setPalette(palette);
}

} // namespace

// The order matters: createLayout puts the actions into the header and the close button, and
// connectSignals needs the editor and the spin box.
TfraMemo::TfraMemo(QWidget* AOwner) : QWidget(AOwner), m_owner(AOwner)
{
    setObjectName(u"fraMemo"_s);
    createActions();
    createLayout();
    connectSignals();
    if (TqvForm* form = hostForm()) {
        form->RegisterQuery(qryObjTree, this);
        form->RegisterQuery(qryObjList, this);
    }
}

TfraMemo::~TfraMemo() = default;

// Null when the owner is gone (m_owner is a QPointer) or is not a TqvForm; callers must check.
TqvForm* TfraMemo::hostForm() const
{
    return qobject_cast<TqvForm*>(m_owner.data());
}

// The host's own main window comes first; without a host the first TfrmMain among the top-level
// widgets is taken. Null when there is none, and the header then goes without the main window's
// commands.
TfrmMain* TfraMemo::mainWindow() const
{
    if (TqvForm* form = hostForm())
        return &form->mainForm();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<TfrmMain*>(top))
            return main;
    }
    return nullptr;
}

void TfraMemo::createActions()
{
    TfrmMain* main = mainWindow();
    actSaveNewFile = new QAction(u"名前を付けて保存"_s, this);
    actSaveNewFile->setObjectName(u"actSaveNewFile"_s);
    // The editor starts empty; the textChanged handler in connectSignals enables the action once
    // there is text.
    actSaveNewFile->setEnabled(false);
    actOpenEditOption = new QAction(u"エディタオプション"_s, this);
    actOpenEditOption->setObjectName(u"actOpenEditOption"_s);
    if (main) {
        actSaveNewFile->setIcon(main->imgButton().icon(kSaveImage));
        actOpenEditOption->setIcon(main->imgButton().icon(kEditorOptionImage));
    }
    // The options dialog is a command of the main window; until a window opens for it the
    // frame's button has nothing to run.
    QAction* command = main ? main->Action(kEditorOptionAction) : nullptr;
    actOpenEditOption->setEnabled(command && command->isEnabled());
    if (command) {
        // Mirrors the command's enabled state for as long as both actions live.
        connect(command, &QAction::changed, actOpenEditOption,
                [this, command] { actOpenEditOption->setEnabled(command->isEnabled()); });
        // With command as the context object the connection ends when the command is destroyed, so
        // the captured pointer is not used after that.
        connect(actOpenEditOption, &QAction::triggered, command, [this, command] {
            if (!command->isEnabled())
                return;
            // trigger() returns no result, so the counter taken before and after tells whether the
            // dialog was accepted.
            const int accepted = TfrmEditorOption::AcceptedCount();
            command->trigger();
            // The dialog is modal: when it ended with OK, the box shows the new size.
            if (TfrmEditorOption::AcceptedCount() != accepted) {
                // The box clamps to its range. With signals on, an editor font of 60 would show as
                // 50, and spnFontSizeChange would then shrink the editor to 50 as well.
                const QSignalBlocker quiet(spnFontSize);
                spnFontSize->setValue(txtSQL->Prop().Font.Size);
            }
        });
    }
    actHidePalette = new QAction(u"パレットを閉じる"_s, this);
    actHidePalette->setObjectName(u"actHidePalette"_s);
}

void TfraMemo::addHeaderButton(QAction* action)
{
    QToolButton* button = tlbHeader->addAction(action);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(kHeaderImageSize, kHeaderImageSize));
}

// Puts the main window's own QAction on the bar instead of a copy, so one command serves both
// places. A name the main window does not know is skipped without a message.
void TfraMemo::addMainAction(const QString& name)
{
    TfrmMain* main = mainWindow();
    if (QAction* action = main ? main->Action(name) : nullptr)
        addHeaderButton(action);
}

QWidget* TfraMemo::createHeader()
{
    auto* pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(u"pnlHeader"_s);
    // Its buttons take a second row where the frame is narrower than all of them: the
    // frame opens in windows narrower than the bar, and a command put away is lost.
    tlbHeader = new TqvCommandBar(pnlHeader);
    tlbHeader->setObjectName(u"tlbHeader"_s);
    addHeaderButton(actSaveNewFile);
    for (const QStringList& group : kHeaderGroups) {
        // The separator precedes its group, so the first one parts save-as from undo.
        tlbHeader->addSeparator();
        for (const QString& name : group)
            addMainAction(name);
    }
    tlbHeader->addSeparator();
    addHeaderButton(actOpenEditOption);
    tlbHeader->setWrapable(true);
    auto* layout = new QHBoxLayout(pnlHeader);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tlbHeader);
    return pnlHeader;
}

// The order of the pages counts: resetPanels returns to index 0, the object tree.
QWidget* TfraMemo::createPalette()
{
    pnlToolPalette = new QWidget(this);
    pnlToolPalette->setObjectName(u"pnlToolPalette"_s);
    ctgToolPalette = new QToolBox(pnlToolPalette);
    ctgToolPalette->setObjectName(u"ctgToolPalette"_s);
    ctgToolPalette->addItem(createObjTreePanel(), u"オブジェクトツリー"_s);
    ctgToolPalette->addItem(createRefSearchPanel(), u"逆引き検索"_s);
    ctgToolPalette->addItem(createConvertPanel(), u"SQLのプログラムソース化"_s);

    auto* lblFontSize = new QLabel(u"フォントサイズ"_s, pnlToolPalette);
    spnFontSize = new QSpinBox(pnlToolPalette);
    spnFontSize->setObjectName(u"spnFontSize"_s);
    // Raising the minimum moves the box from 0 to 6 and emits valueChanged. Nothing listens yet,
    // because connectSignals runs later; otherwise the editor would take size 6 here.
    spnFontSize->setRange(kMinFontSize, kMaxFontSize);
    auto* btnToolPaletteClose = new QPushButton(u"パレットを閉じる"_s, pnlToolPalette);
    btnToolPaletteClose->setObjectName(u"btnToolPaletteClose"_s);
    // Runs the action rather than HidePalette, so the button and a host that triggers
    // actHidePalette take the same path.
    connect(btnToolPaletteClose, &QPushButton::clicked, actHidePalette, &QAction::trigger);

    auto* footer = new QHBoxLayout;
    footer->addWidget(lblFontSize);
    footer->addWidget(spnFontSize);
    footer->addStretch();
    footer->addWidget(btnToolPaletteClose);
    auto* layout = new QVBoxLayout(pnlToolPalette);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ctgToolPalette, 1);
    layout->addLayout(footer);
    return pnlToolPalette;
}

// From left to right: editor, strip, splitter, palette. The strip stands in while the palette is
// hidden, and the splitter shows beside an open palette. The editor alone stretches, so it takes
// up the width the others give back.
void TfraMemo::createLayout()
{
    txtSQL = new TqvMemo(this);
    txtSQL->setObjectName(u"txtSQL"_s);
    // Wheel and drag events of a scroll area arrive at its viewport, not at the editor widget
    // itself.
    txtSQL->viewport()->installEventFilter(this);

    pnlPaletteOpen = new QLabel(u"<<"_s, this);
    pnlPaletteOpen->setObjectName(u"pnlPaletteOpen"_s);
    pnlPaletteOpen->setAlignment(Qt::AlignCenter);
    pnlPaletteOpen->setAutoFillBackground(true);
    pnlPaletteOpen->installEventFilter(this);
    setStripColor(pnlPaletteOpen, false);

    splPalette = new QWidget(this);
    splPalette->setObjectName(u"splPalette"_s);
    splPalette->setFixedWidth(kPaletteSplitterWidth);
    splPalette->setCursor(Qt::SplitHCursor);
    splPalette->installEventFilter(this);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(txtSQL, 1);
    body->addWidget(pnlPaletteOpen);
    body->addWidget(splPalette);
    body->addWidget(createPalette());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createHeader());
    layout->addLayout(body, 1);
    setPaletteWidth(kPaletteDataWidth);
    ShowPalette();
}

void TfraMemo::connectSignals()
{
    connect(actSaveNewFile, &QAction::triggered, this, &TfraMemo::actSaveNewFileExecute);
    connect(actHidePalette, &QAction::triggered, this, &TfraMemo::HidePalette);
    connect(txtSQL, &QsciScintilla::textChanged, this, [this] { actSaveNewFile->setEnabled(txtSQL->length() > 0); });
    connect(spnFontSize, &QSpinBox::valueChanged, this, &TfraMemo::spnFontSizeChange);
    // The application outlives the frame; this as the context object ends the connection with the
    // frame.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            appDeactivate();
    });
}

// ---- hosting ----------------------------------------------------------------------------

void TfraMemo::ShowData()
{
    // Without a TqvForm as host nothing is bound or loaded.
    TqvForm* form = hostForm();
    if (!form)
        return;
    L_wOwnerForm = form->OwnerForm();
    {
        // The inner block limits the wait cursor to the work before ShowObjTree.
        const WaitCursor wait;
        setPaletteWidth(kPaletteDataWidth);
        resetPanels();
        LoadRuleIndex();
        LoadRules();
        // A saved position past the end selects nothing: with 3 rules, a saved 5 becomes -1.
        cmbRule->setCurrentIndex(L_wRuleInf.iItemIndex < cmbRule->count() ? L_wRuleInf.iItemIndex : -1);
        // Called directly because setCurrentIndex emits no change signal when the index stays the
        // same, though the rules were just reloaded.
        cmbRuleChange();
        ResetObjPanels();
        ApplyOptionFont(txtSQL);
        txtSQL->update();
        {
            // Reads the size ApplyOptionFont has just set, so it must follow that call. Blocked
            // signals keep a clamped value from going back into the editor.
            const QSignalBlocker quiet(spnFontSize);
            spnFontSize->setValue(txtSQL->Prop().Font.Size);
        }
        // Without the registry, the key or the value, L_nSchemaDisp keeps what it had, at first 1.
        if (Registry && Registry->OpenKeyReadOnly(RegistryPath(u"EDITOR"_s))) {
            if (Registry->ValueExists(u"SchemaDisp"_s))
                L_nSchemaDisp = Registry->GetInteger(u"SchemaDisp"_s, 1);
            Registry->CloseKey();
        }
        fitPalette();
    }
    ShowObjTree();
}

// Lighter than ShowData: the rules, the font and the palette's width stay as they are.
void TfraMemo::DBChanged()
{
    TqvForm* form = hostForm();
    if (!form)
        return;
    L_wOwnerForm = form->OwnerForm();
    ShowObjTree();
    ClearObjList();
}

// Null before the first ShowData or DBChanged with a host, and again once that window is
// destroyed.
TfrmObject* TfraMemo::OwnerForm() const
{
    return L_wOwnerForm;
}

// ---- palette ----------------------------------------------------------------------------

void TfraMemo::setPaletteWidth(int width)
{
    // Setting a width also marks the palette as shown, even at width 0. Callers that want it
    // hidden must call HidePalette afterwards, as fitPalette does.
    m_paletteWidth = qMax(0, width);
    pnlToolPalette->setFixedWidth(m_paletteWidth);
    m_paletteShown = true;
    pnlToolPalette->show();
}

void TfraMemo::fitPalette()
{
    // What the editor would keep beside a palette of the default width. If palette and splitter
    // took 254 pixels, a frame of 900 would leave 646: enough when 80 columns need 640, too little
    // when they need 700.
    const int beside = width() - kPaletteDataWidth - kPaletteSplitterWidth;
    // Before the frame is visible its width says nothing, so the option alone decides for now and
    // showEvent asks again. A call on the visible frame clears the flag.
    m_fitPaletteOnShow = !isVisible();
    if (EditorOption.ShowToolPalette && (m_fitPaletteOnShow || beside >= txtSQL->WidthForColumns(kCodeColumns)))
        ShowPalette();
    else
        HidePalette();
}

void TfraMemo::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Once the window that shows the frame has taken its opening size.
    if (m_fitPaletteOnShow)
        QTimer::singleShot(0, this, [this] {
            // The frame may have been hidden or already fitted before the timer fires. If hidden,
            // the flag stays set and the next show tries again.
            if (m_fitPaletteOnShow && isVisible())
                fitPalette();
        });
}

void TfraMemo::ShowPalette()
{
    // The remembered width is judged against the frame's present width, which may have changed
    // since the palette was hidden.
    setPaletteWidth(PaletteShowWidth(L_wPaletteWidth, width()));
    pnlPaletteOpen->setFixedWidth(0);
    pnlPaletteOpen->hide();
    splPalette->show();
}

void TfraMemo::HidePalette()
{
    // Must come before m_paletteShown is cleared, since PaletteWidth returns 0 for a hidden
    // palette.
    L_wPaletteWidth = PaletteWidth();
    m_paletteShown = false;
    pnlToolPalette->hide();
    splPalette->hide();
    pnlPaletteOpen->setFixedWidth(kPaletteStripWidth);
    pnlPaletteOpen->show();
}

bool TfraMemo::PaletteShown() const
{
    // A flag of its own, because isVisible would also be false while the whole frame sits on a
    // hidden page.
    return m_paletteShown;
}

int TfraMemo::PaletteWidth() const
{
    return m_paletteShown ? m_paletteWidth : 0;
}

void TfraMemo::resetPanels()
{
    ctgToolPalette->setCurrentIndex(0);
}

void TfraMemo::spnFontSizeChange(int size)
{
    // Nothing to assign when the editor already has the size.
    if (txtSQL->Prop().Font.Size == size)
        return;
    // The properties are copied, changed and assigned as a whole, so the other settings stay. The
    // editor options are not written here.
    TqvMemoProp prop = txtSQL->Prop();
    prop.Font.Size = size;
    txtSQL->AssignProp(prop);
}

void TfraMemo::stepFontSize(int delta)
{
    // Going through the box updates the editor by valueChanged. At 50 a further step up is clamped
    // to 50, and the unchanged value emits nothing.
    spnFontSize->setValue(qBound(kMinFontSize, spnFontSize->value() + delta, kMaxFontSize));
}

void TfraMemo::wheelEvent(QWheelEvent* event)
{
    // Serves the parts of the frame outside the editor's viewport, which eventFilter handles. One
    // event is one step, whatever the size of its delta.
    if (event->modifiers() & Qt::ControlModifier && event->angleDelta().y() != 0) {
        stepFontSize(event->angleDelta().y() > 0 ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void TfraMemo::appDeactivate()
{
    // The release of an Alt key held while switching programs goes to the other program, so the
    // editor's Alt state and selection mode are reset here.
    txtSQL->SetSelectionMode(smLine);
    txtSQL->SetKeyDownAltKey(false);
}

// Returning true keeps the event from the watched widget; false lets it have the event as well.
bool TfraMemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtListSearch)
        return searchFieldEvent(event);
    if (watched == pnlPaletteOpen) {
        if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
            setStripColor(pnlPaletteOpen, event->type() == QEvent::Enter);
        else if (event->type() == QEvent::MouseButtonRelease)
            ShowPalette();
        return false;
    }
    if (watched == splPalette) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Global coordinates, because the splitter itself moves as the palette resizes and
            // local ones would shift with it.
            m_splitPressX = int(static_cast<QMouseEvent*>(event)->globalPosition().x());
            m_splitPressWidth = m_paletteWidth;
        } else if (event->type() == QEvent::MouseMove) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Moving left widens the palette: pressed at x 1000 with width 250, a pointer at 940
            // gives 250 + 1000 - 940 = 310. The result stays between 0 and the frame's width.
            if (mouse->buttons() & Qt::LeftButton)
                setPaletteWidth(
                    qBound(0, m_splitPressWidth + m_splitPressX - int(mouse->globalPosition().x()), width()));
        }
        return false;
    }
    if (watched == txtSQL->viewport()) {
        if (event->type() == QEvent::Wheel) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            if (wheel->modifiers() & Qt::ControlModifier) {
                if (wheel->angleDelta().y() != 0)
                    stepFontSize(wheel->angleDelta().y() > 0 ? 1 : -1);
                // Taken even without a vertical delta, so the editor's own Ctrl+wheel zoom does
                // not run beside the font size.
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove || event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // Qt reports a source object only for drags that began in this program; for others it
            // is null.
            QObject* source = drop->source();
            // The editor's own text drags and drags from other programs stay the editor's.
            if (!source || source == txtSQL || source == txtSQL->viewport())
                return false;
            // Copy tells the source to keep its entry. Enter and move events must be accepted too,
            // or Qt would deliver no drop.
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
            if (event->type() == QEvent::Drop)
                txtSQLDragDrop(source, drop->position().toPoint());
            else
                txtSQLDragOver(source, drop->position().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- save as ----------------------------------------------------------------------------

QString TfraMemo::DefaultFileName() const
{
    TqvForm* form = hostForm();
    if (!form)
        return MemoDefaultFileName(0, QString(), QString());
    // IMemoFrameHost is an interface beside TqvForm and no QObject, hence dynamic_cast. A host
    // that does not implement it gives empty schema and name texts.
    const auto* host = dynamic_cast<const IMemoFrameHost*>(form);
    return MemoDefaultFileName(form->ObjType(), host ? host->MemoSchemaText() : QString(),
                               host ? host->MemoNameText() : QString());
}

void TfraMemo::actSaveNewFileExecute()
{
    auto* dialog = new QFileDialog(this, u"名前を付けて保存"_s);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(MemoSaveFilters());
    dialog->selectFile(DefaultFileName());
    // Holds the dialog until the method ends, since its file and filter are still read after it
    // has closed.
    const std::unique_ptr<QFileDialog> done = execModal(dialog);
    if (!done || done->result() != QDialog::Accepted || done->selectedFiles().isEmpty())
        return;
    // The chosen filter goes along as its position in MemoSaveFilters, so the list given to the
    // dialog and the one searched here must be the same.
    const QString path =
        MemoSaveFileName(done->selectedFiles().constFirst(), int(MemoSaveFilters().indexOf(done->selectedNameFilter())));
    try {
        // The text is split and joined again, so the line ends written are those of joinTextLines,
        // whatever the editor holds. The option decides the encoding.
        writeFileBytes(path, OptionEncoding().encode(joinTextLines(splitTextLines(txtSQL->text()))));
    } catch (const TextFileError& e) {
        MsgBox(QString::fromUtf8(e.what()), MB_ICONERROR);
        return;
    }
    // Reached after a successful write; a cancelled dialog or a TextFileError leaves the modified
    // mark alone.
    txtSQL->setModified(false);
    MsgBox(u"ファイルに出力しました。"_s, MB_ICONINFORMATION);
}

int TfraMemo::StrByteLength(const QString& i_sText) const
{
    // The leading :: is needed: the member of the same name hides the free function, which takes
    // the tab width as its second argument.
    return ::StrByteLength(i_sText, txtSQL->Prop().Caret.TabSpaceCount);
}
