/*
 * Gives an object window its common frame: a command bar, a definition page and a source page, and
 * the route for compiling, deleting and reloading. Edits set the modified flag through OnChange;
 * leaving a page while it is set leads to a compile, a discard or a refusal, and an accepted
 * change reloads through pagObjectChange. In a compile, runScript comes first and finishCompile
 * belongs after it has returned true, since it turns the window into that of an existing object.
 * createToolBar must run before addNamePanel, which places its panel in the bar.
 */
#include "agent/agentform.h"

#include "controls/qvcmdbar.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/formenv.h"
#include "objects/common/paintfreeze.h"
#include "objects/common/qvpagectl.h"
#include "objects/common/sourcehistory_sql.h"
#include "shell/ddlroad.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/rmemo.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAgentForm::TAgentForm(TfrmObject& owner, const QString& sizeKey) : TqvForm(owner), m_sizeKey(sizeKey)
{
    m_actionTimer = new QTimer(this);
    m_actionTimer->setInterval(300);
    // Polling every 300 ms lets the actions follow changes that do not call UpdateActions
    // themselves. The ticks arrive through the event loop, not from within start(), and the timer
    // ends with the form, its parent.
    connect(m_actionTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
    m_actionTimer->start();
}

TAgentForm::~TAgentForm() = default;

void TAgentForm::createPages(QWidget* definePage)
{
    pagObject = new TqvPageControl(this);
    pagObject->setObjectName(u"pagObject"_s);
    tabDefine = definePage;
    tabDefine->setObjectName(u"tabDefine"_s);
    pagObject->addTab(tabDefine, u"定義情報"_s);
    tabSource = new QWidget(pagObject);
    tabSource->setObjectName(u"tabSource"_s);
    auto* source = new QVBoxLayout(tabSource);
    source->setContentsMargins(0, 0, 0, 0);
    fraMemo = new TfraMemo(this);
    fraMemo->setObjectName(u"fraMemo"_s);
    source->addWidget(fraMemo);
    pagObject->addTab(tabSource, u"ソース"_s);
    // The control hands over the wanted index and ChangePage moves the page itself, so a refusal
    // simply leaves the current page in place. That is why the result can be dropped here.
    pagObject->setChangeRequest([this](int index) { ChangePage(index); });
}

// The actions are refreshed after a reported failure too, since the step may have changed the
// window's state before it stopped. With no text given, the window title names what failed.
void TAgentForm::runAction(const std::function<void()>& action, const QString& whatFailed)
{
    RunUserAction(action, whatFailed.isEmpty() ? windowTitle() : whatFailed);
    UpdateActions();
}

QString TAgentForm::CompileFailureText() const
{
    return (IsNew() ? u"%1 を作成できませんでした。"_s : u"%1 を変更できませんでした。"_s).arg(ObjectText());
}

// Filling the controls during a load also raises change signals. Without the m_loading test a
// freshly read object would count as edited.
void TAgentForm::OnChange()
{
    if (m_loading)
        return;
    SetModified(true);
    UpdateActions();
}

// Answers whether the current page may be left. It does not move the page; ChangePage does that
// after a true.
bool TAgentForm::pagObjectChanging()
{
    if (!Modified())
        return true;
    switch (MsgBox(u"情報が変更されています。コンパイルしますか？"_s, MB_ICONQUESTION | MB_YESNOCANCEL)) {
    case IDYES:
        if (!RunUserAction([this] { Compile(this); }, CompileFailureText()))
            return false;
        // A compile can end without an error and still not be done, as when runScript returns
        // false. The flag then remains set and keeps the user on the page with the edits.
        return !Modified();
    case IDNO:
        // Only the flag is cleared here; the edits themselves are replaced when ChangePage reloads
        // the definition.
        SetModified(false);
        return true;
    default:
        return false;
    }
}

void TAgentForm::pagObjectChange()
{
    {
        // The freeze covers the reload only and ends before ShowData. When ChangePage is the
        // caller, its own freeze still lasts until the whole change is over.
        const PaintFreeze freeze(this);
        ShowDefine(false);
    }
    if (pagObject->currentWidget() == tabSource)
        fraMemo->ShowData();
}

bool TAgentForm::ChangePage(int index)
{
    if (index == pagObject->currentIndex())
        return true;
    // Has to come before setCurrentIndex, because a compile works on the edits and the reload
    // after the move overwrites them.
    if (!pagObjectChanging())
        return false;
    const PaintFreeze freeze(this);
    pagObject->setCurrentIndex(index);
    runAction([this] { pagObjectChange(); });
    return true;
}

void TAgentForm::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (Modified() && MsgBox(u"全ての変更を取り消しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
        return;
    runAction([this] { pagObjectChange(); });
}

void TAgentForm::LoadWindowSize()
{
    LoadFormSize(*this, m_sizeKey);
}

void TAgentForm::SaveWindowSize()
{
    SaveFormSize(*this, m_sizeKey);
}

void LoadFormSize(TqvForm& form, const QString& sizeKey)
{
    // Without a registry or a stored key the form keeps its size. A single missing value falls
    // back to the current width or height.
    if (!Registry || !Registry->OpenKeyReadOnly(RegistryPath(sizeKey)))
        return;
    form.resize(Registry->GetInteger(u"Width"_s, form.width()), Registry->GetInteger(u"Height"_s, form.height()));
    try {
        Registry->CloseKey();
    } catch (...) {
        // reading changes nothing that would need saving
    }
}

TfrmObject* CommandOwner(QWidget* current)
{
    // The object window is tested first because it is the owner itself; any other form is asked
    // for its owner. The result is null for a null or foreign widget, so callers must check it.
    if (auto* owner = dynamic_cast<TfrmObject*>(current))
        return owner;
    if (auto* form = dynamic_cast<TqvForm*>(current))
        return form->OwnerForm();
    return nullptr;
}

void SaveFormSize(TqvForm& form, const QString& sizeKey)
{
    // Inside an MDI area the minimized or maximized state belongs to the surrounding subwindow,
    // not to the form. A size taken in such a state would come back as the normal size at the next
    // load, so none is written.
    const QWidget* frame = form.subWindow() ? static_cast<QWidget*>(form.subWindow()) : static_cast<QWidget*>(&form);
    if (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))
        return;
    if (!Registry || !Registry->OpenKey(RegistryPath(sizeKey), true))
        return;
    // The form's own size is stored, not the frame's, because LoadFormSize passes it to the form's
    // resize(). Storing the frame would make the window grow by its border each time.
    Registry->WriteInteger(u"Width"_s, form.width());
    Registry->WriteInteger(u"Height"_s, form.height());
    try {
        Registry->CloseKey();
    } catch (...) {
        // kept in memory; the program's save at exit writes it
    }
}

QAction* TAgentForm::newAction(const QString& name, const QString& caption, int image, const QString& hint)
{
    auto* action = new QAction(mainForm().imgButton().icon(image), caption, this);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

// Connects only refresh and exit, which work the same for every window; compile and delete are
// created here without a handler.
void TAgentForm::createCommonActions(const QString& menuCaption)
{
    actCompile = newAction(u"actCompile"_s, u"作成(&C)"_s, 15, u"現在の設定値を元にオブジェクトを作成・修正します。"_s);
    actDelete = newAction(u"actDelete"_s, u"削除(&D)"_s, 41, u"オブジェクトを削除します。"_s);
    actRefresh = newAction(u"actRefresh"_s, u"戻す(&R)"_s, 16, u"表示中の情報を変更前の状態に戻します。"_s);
    actExit = newAction(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。"_s);
    mnuTool = new QMenu(menuCaption, this);
    mnuTool->setObjectName(u"mnuTool"_s);
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(this); });
    connect(actExit, &QAction::triggered, this, &QWidget::close);
}

QVBoxLayout* TAgentForm::createToolBar(const QList<QAction*>& actions)
{
    // Installs the form's top-level layout. A widget holds just one, so this is called once per
    // form, and further content goes into the returned layout below the bar.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    for (QAction* action : actions)
        tolCmd->addAction(action);
    root->addWidget(tolCmd);
    return root;
}

QWidget* TAgentForm::addNamePanel(const QString& name, const QString& caption, QWidget* box)
{
    auto* panel = new QWidget(tolCmd);
    panel->setObjectName(name);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(new QLabel(caption, panel));
    // The panel becomes the box's parent, so the box is deleted with the bar and must not be
    // deleted by the caller.
    box->setParent(panel);
    layout->addWidget(box);
    tolCmd->addWidget(panel);
    return panel;
}

// Returns true only when the statements ran to the end. A missing owner leaves by SilentAbort
// instead of false.
bool TAgentForm::runScript(const QStringList& script, const QString& name, bool allOrNothing)
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        throw SilentAbort();
    DdlRequest request{ScriptLines(script), QString(), QString(), name, {}, allOrNothing, {}};
    if (!IsNew()) {
        // Only an existing object has an earlier source to keep. The step is stored in the request
        // and run later by runDdl, so the history name is captured by value, while the window and
        // the owner are plain pointers that must still be alive then.
        request.beforeRun = [this, owner, history = HistoryName(name)] {
            RunStep(
                [&] {
                    CurrentSourceHistory().SaveBeforeSource(owner->dmSQLServer()->Connection(), FormScriptEnv(*this),
                                                            QString(), QString(), history, ObjType());
                },
                u"%1 の変更前ソースを保存できませんでした。"_s.arg(ObjectText()), CompileFailureText());
        };
    }
    // Not run, or stopped at an error: the window keeps the user's edits.
    return services().runDdl(*owner, std::move(request)) == DdlOutcome::Done;
}

void TAgentForm::deleteObject(const QString& question, const QString& statement, const QString& done)
{
    TfrmObject* owner = OwnerForm();
    if (IsNew() || !owner)
        return;
    // The second button, No, is the default, so pressing Enter by habit does not delete the
    // object.
    if (MsgBox(question, MB_ICONQUESTION | MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    try {
        {
            // The inner block ends the wait cursor before the message box appears.
            const WaitCursor wait;
            owner->ExecuteSQL(statement);
        }
        MsgBox(done, MB_ICONINFORMATION);
        // Cleared before close(), so that the window does not close with pending edits of an
        // object that is gone. After an error neither line is reached and the window stays open.
        SetModified(false);
        close();
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"%1 を削除できませんでした。"_s.arg(ObjectText()));
    }
}

void TAgentForm::finishCompile(const QString& name, bool readBack)
{
    // The owner is used without a check, so it must exist; runScript has already thrown if it did
    // not.
    TfrmObject& owner = *OwnerForm();
    if (const QString history = HistoryName(name); !history.isEmpty())
        RunStep(
            [&] {
                CurrentSourceHistory().SaveAfterSource(owner.dmSQLServer()->Connection(), FormScriptEnv(*this),
                                                       QString(), QString(), history, ObjType());
            },
            u"%1 の変更後ソースを保存できませんでした。"_s.arg(ObjectText()));
    // Set before the read-back, so that ShowDefine runs for an existing object and not for a new
    // one.
    SetIsNew(false);
    if (readBack)
        pagObjectChange();
    else
        SetModified(false);
}

void TAgentForm::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // Show events repeat, for instance when a hidden window is shown again, so the bar is set up
    // once. If there is no bar yet, m_shown stays false and a later show tries again.
    if (m_shown || !tolCmd)
        return;
    m_shown = true;
    tolCmd->setButtonWidth(78);
    tolCmd->setWrapable(true);
}
