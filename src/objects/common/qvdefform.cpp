// The definition window's construction, controls, caption, commands, menu and size.
#include "objects/common/qvdefform.h"

#include "controls/qvcmdbar.h"
#include "controls/qvmemo.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/qvsub_codeassist.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "platform/db/dberror.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fmain_actions.h"
#include "shell/fobject_open_model.h"
#include "sqleditor/rmemo.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Builds and runs the window that shows one database object or creates a new one; a DefinitionKind
// decides its commands, texts and size key. The constructor makes actions, layout and signals in
// that order; start() then fills the name boxes, picks the page, runs the first load and shows the
// window. Edits reach OnChange(), which sets Modified, and UpdateActions() derives the commands'
// states from that, the new flag and the current page. Two flags guard this flow: m_loading keeps
// filled boxes from counting as edits, m_pageSwitching keeps page moves made by code from loading.
constexpr int kCommandButtonWidth = 78;

// Cross leaves the switch for the last return, which also gives a value outside the enum a
// caption. With no default label, a compiler that checks enum switches can point out a role added
// later.
QString pageCaption(TqvDefinitionForm::PageRole role)
{
    switch (role) {
    case TqvDefinitionForm::PageRole::Define:
        return u"定義情報"_s;
    case TqvDefinitionForm::PageRole::Source:
        return u"ソース"_s;
    case TqvDefinitionForm::PageRole::Data:
        return u"データ"_s;
    case TqvDefinitionForm::PageRole::Storage:
        return u"領域情報"_s;
    case TqvDefinitionForm::PageRole::Grant:
        return u"権限"_s;
    case TqvDefinitionForm::PageRole::Resource:
        return u"リソース"_s;
    case TqvDefinitionForm::PageRole::Cross:
        break;
    }
    return u"依存関係"_s;
}

// One generator shared by all definition windows, empty until SetDataGenerator() fills it. As a
// local static it is constructed on first use, so it can be set at any point of the program's
// start.
TqvDefinitionForm::DataGenerator& dataGenerator()
{
    static TqvDefinitionForm::DataGenerator generator;
    return generator;
}

} // namespace

// ---- construction --------------------------------------------------------------------------

TqvDefinitionForm::TqvDefinitionForm(TfrmObject& owner, const DefinitionKind& kind) : TqvForm(owner), m_kind(kind)
{
    // The order matters: the layout places the actions and skips null ones, and the signals need
    // both actions and widgets. The object type is set only in start(), so nothing here may rely
    // on ObjType().
    createActions();
    createLayout();
    connectSignals();
}

// The menu's item leaves the main menu with the menu.
TqvDefinitionForm::~TqvDefinitionForm() = default;

// Adds the server, its current database and the connection's suffix to the identity, so the same
// object name on two connections need not give the same key. It works from its arguments alone, so
// a key can be had before any window exists.
QString TqvDefinitionForm::captionKeyOf(TfrmObject& owner, const DefinitionKind& kind, const DefinitionIdentity& id)
{
    const TdmSQLServer* dm = owner.dmSQLServer();
    return DefinitionCaptionKey(kind, id, dm->Server(), dm->DataBase()) + owner.ConnectionSuffix();
}

// Leaves by exception when a window with this key is found, so it belongs before the new window is
// constructed; code after the call runs only when none was found.
void TqvDefinitionForm::refuseOpenTwice(TfrmObject& owner, const QMetaObject& windowClass, const QString& key)
{
    if (owner.mainForm().FindWindow(windowClass, key, true))
        throw SilentAbort();
}

void TqvDefinitionForm::start(const DefinitionIdentity& id, TOpenMode mode)
{
    FormCreate();
    CreateTaskButton();
    SetObjType(m_kind.objType);
    // No box shows the table, so it is kept here for Identity() to hand back.
    m_table = id.table;
    {
        // Filling the boxes is no edit of the user's, and setting up the pages loads nothing:
        // the new flag hides pages and may move the current one, and the one load follows.
        const QScopedValueRollback loading(m_loading, true);
        // Both guards fall at the end of the block, also when something in it throws. The box
        // signals are already connected, so without m_loading setEditText() and setText() would
        // mark the window modified.
        const QScopedValueRollback switching(m_pageSwitching, true);
        cmbDatabase->setEditText(id.database);
        cmbSchema->setEditText(id.schema);
        txtName->setText(id.name);
        SetQuerySQL();
        // The page is chosen before the new flag is set, so that hiding pages can still correct
        // the choice: opening with omSource and an empty name picks the source page first, then
        // ends on the definition page.
        setCurrentPageQuietly(FirstPage(mode));
        SetIsNew(id.name.isEmpty());
    }
    {
        // While m_opening is set, RunLoadRead() also passes the text for a failed opening. It is
        // reset before the window shows, so later loads pass an empty one. An exception leaving
        // this load skips ShowChild().
        const QScopedValueRollback opening(m_opening, true);
        pagObjectChange();
    }
    ShowChild();
}

// The hint holds a short and a long text around "|", for the tool tip and the status bar. The
// image number is also kept as a property, because a QIcon does not tell which list entry it came
// from.
QAction* TqvDefinitionForm::newAction(const QString& name, const QString& caption, int image, const QString& hint)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setIcon(mainForm().imgButton().icon(image));
    action->setProperty("imageIndex", image);
    action->setToolTip(ShortHint(hint));
    action->setStatusTip(LongHint(hint));
    return action;
}

// Commands the kind lacks are not created, and later code tests the pointer before using it.
// actOutput, actPrint and actSave are created together, so testing actOutput is enough for all
// three.
void TqvDefinitionForm::createActions()
{
    actCompile = newAction(u"actCompile"_s, u"作成(&C)"_s, 15,
                           u"現在の設定値を元にオブジェクトを作成・修正します。|現在の設定値を元にオブジェクトを作成・修正します。"_s);
    actRefresh = newAction(u"actRefresh"_s, u"戻す(&R)"_s, 16,
                           u"表示中の情報を変更前の状態に戻します。|表示中の情報を変更前の状態に戻します。"_s);
    actDelete = newAction(u"actDelete"_s, u"削除(&D)"_s, 41, u"オブジェクトを削除します。|オブジェクトを削除します。"_s);
    if (m_kind.hasDataGenerate) {
        actDataGenerate = newAction(u"actDataGenerate"_s, u"生成(&W)"_s, 103,
                                    u"テーブルデータを自動生成します。|テーブルデータを自動生成します。"_s);
    }
    if (m_kind.hasOutput) {
        actOutput = newAction(u"actOutput"_s, u"出力(&P)"_s, 36,
                              u"オブジェクトの情報を外部に出力します。|オブジェクトの情報を外部に出力します。"_s);
        actPrint = newAction(u"actPrint"_s, u"印刷(&P)"_s, 98, u"印刷|オブジェクトの情報を印刷します。"_s);
        // Only the wording of the save hint depends on this. Codes 51 and 52 are ModuleKind's
        // Procedure and Function; a view, 47, gets the general wording although its text is stored
        // too.
        const bool programSource = m_kind.objType == 46 || m_kind.objType == 51 || m_kind.objType == 52;
        actSave = newAction(u"actSave"_s, u"ファイル保存(&S)"_s, 18,
                            programSource ? u"ファイル保存|プログラムソースをファイルに保存します。"_s
                                          : u"ファイル保存|オブジェクトの情報をファイルに保存します。"_s);
    }
    actExit = newAction(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。|画面を閉じます。"_s);
}

void TqvDefinitionForm::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    popOutput = new QMenu(this);
    popOutput->setObjectName(u"popOutput"_s);
    // actOutput alone gets a drop-down menu, which holds print and save; the tool menu further
    // down lists those two directly instead.
    for (QAction* action : {actCompile, actRefresh, actDelete, actDataGenerate, actOutput, actExit}) {
        if (action)
            tolCmd->addAction(action, action == actOutput ? popOutput : nullptr);
    }
    if (actOutput) {
        popOutput->addAction(actPrint);
        popOutput->addAction(actSave);
    }
    layout->addWidget(tolCmd);

    pnlName = new QWidget(this);
    pnlName->setObjectName(u"pnlName"_s);
    auto* grid = new QGridLayout(pnlName);
    grid->setContentsMargins(4, 0, 4, 0);
    cmbDatabase = new DropDownComboBox(pnlName, [this] { runAction([this] { cmbDatabaseDropDown(); }); });
    cmbDatabase->setObjectName(u"cmbDatabase"_s);
    cmbSchema = new DropDownComboBox(pnlName, [this] { runAction([this] { cmbSchemaDropDown(); }); });
    cmbSchema->setObjectName(u"cmbSchema"_s);
    txtName = new TqvStrEdit(pnlName);
    txtName->setObjectName(u"txtName"_s);
    // The order here is the column order, 0 to 2, so the stretch set on column 2 gives spare width
    // to the name box.
    const std::pair<QString, QWidget*> boxes[] = {
        {u"データベース"_s, cmbDatabase}, {u"所有者"_s, cmbSchema}, {u"名前"_s, txtName}};
    int column = 0;
    // Caption and box share a column, in rows 0 and 1; the column advances only after the box is
    // placed. The label's object name drops the first three letters of the box's, cmbDatabase
    // giving lblDatabase, so a box needs its name set before this loop and a three-letter prefix.
    for (const auto& [caption, box] : boxes) {
        auto* label = new QLabel(caption, pnlName);
        // lblDatabase, lblSchema, lblName: windows without a box hide its caption too.
        label->setObjectName(u"lbl"_s + box->objectName().mid(3));
        label->setBuddy(box);
        grid->addWidget(label, 0, column);
        grid->addWidget(box, 1, column++);
    }
    grid->setColumnStretch(2, 1);
    layout->addWidget(pnlName);

    pagObject = new TqvPageControl(this);
    pagObject->setObjectName(u"pagObject"_s);
    layout->addWidget(pagObject, 1);
    // Every window gets this page: FirstPage() and ChangedIsNew() fall back on tabDefine when the
    // wanted page is absent or hidden.
    tabDefine = addPage(PageRole::Define);

    lblLoadNote = new QLabel(this);
    lblLoadNote->setObjectName(u"lblLoadNote"_s);
    // Lets the user select and copy the server's message from the note.
    lblLoadNote->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblLoadNote->setWordWrap(true);
    lblLoadNote->hide();
    layout->addWidget(lblLoadNote);

    mnuTool = new QMenu(m_kind.kindWord + u"(&O)"_s, this);
    mnuTool->setObjectName(u"mnuTool"_s);
    for (QAction* action : {actCompile, actRefresh, actDelete, actDataGenerate}) {
        if (action)
            mnuTool->addAction(action);
    }
    if (actOutput) {
        mnuTool->addSeparator();
        mnuTool->addAction(actPrint);
        mnuTool->addAction(actSave);
    }
    mnuTool->addSeparator();
    mnuTool->addAction(actExit);
}

void TqvDefinitionForm::connectSignals()
{
    // Commands that may throw run inside runAction(), since Qt does not support exceptions leaving
    // a slot. The failure text is built at each trigger, not once at connection.
    connect(actCompile, &QAction::triggered, this,
            [this] { runAction([this] { Compile(actCompile); }, CompileFailureText()); });
    connect(actRefresh, &QAction::triggered, this, [this] { Reload(actRefresh); });
    connect(actDelete, &QAction::triggered, this, [this] { actDeleteExecute(); });
    if (actDataGenerate)
        connect(actDataGenerate, &QAction::triggered, this, [this] { runAction([this] { actDataGenerateExecute(); }); });
    if (actOutput) {
        connect(actPrint, &QAction::triggered, this,
                [this] { runAction([this] { actPrintExecute(); }, u"%1 を印刷できませんでした。"_s.arg(ObjectText())); });
        connect(actSave, &QAction::triggered, this, [this] { actSaveExecute(); });
    }
    connect(actExit, &QAction::triggered, this, [this] { close(); });
    // These signals also fire when code sets the text, not only when the user types; OnChange()
    // tells the two apart by m_loading.
    connect(cmbDatabase, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    connect(cmbSchema, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    connect(txtName, &QLineEdit::textChanged, this, [this] { OnChange(); });
    pagObject->setChangeRequest([this](int index) { ChangePage(index); });
    // A page change that did not come through ChangePage (none of the user's) still loads.
    connect(pagObject, &QTabWidget::currentChanged, this, [this] {
        if (!m_pageSwitching)
            runAction([this] { pagObjectChange(); });
    });
    // Frames and grids set Modified directly: the commands follow on the next tick.
    auto* idle = new QTimer(this);
    // Four updates a second, so UpdateActions() has to stay cheap and must not read from the
    // server. The timer is the window's child and ends with it.
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TqvDefinitionForm::UpdateActions);
    idle->start();
}

// Adds a page at the end and records its role. QTabWidget makes the first added tab current and
// signals it, hence the guard: adding a page must not start a load. A role should be added once,
// because page() answers the first match.
QWidget* TqvDefinitionForm::addPage(PageRole role, QWidget* content)
{
    auto* tab = new QWidget(pagObject);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    if (content)
        layout->addWidget(content);
    {
        const QScopedValueRollback switching(m_pageSwitching, true);
        pagObject->addTab(tab, pageCaption(role));
    }
    m_pages.append({role, tab});
    return tab;
}

// Call it before start(): FirstPage() can choose the source page, and ChangedIsNew() can hide it,
// only once it is in m_pages. The memo is created under the window and moves to the tab when the
// layout takes it. Code that fills the memo has to hold m_loading, or the text counts as an edit.
QWidget* TqvDefinitionForm::addSourcePage()
{
    tabSource = addPage(PageRole::Source);
    fraMemo = new TfraMemo(this);
    fraMemo->setObjectName(u"fraMemo"_s);
    tabSource->layout()->addWidget(fraMemo);
    connect(fraMemo->txtSQL, &QsciScintilla::textChanged, this, [this] { OnChange(); });
    return tabSource;
}

// Answers null for a role this window has no page for; callers use that to test whether the page
// exists.
QWidget* TqvDefinitionForm::page(PageRole role) const
{
    for (const auto& [r, tab] : m_pages) {
        if (r == role)
            return tab;
    }
    return nullptr;
}

bool TqvDefinitionForm::pageActive(PageRole role) const
{
    QWidget* tab = page(role);
    return tab && pagObject->currentWidget() == tab;
}

// A mode whose page the window lacks falls back to the definition page: omGrant without a grant
// page gives tabDefine.
QWidget* TqvDefinitionForm::FirstPage(TOpenMode mode) const
{
    QWidget* chosen = nullptr;
    switch (mode) {
    case omSource:
        chosen = page(PageRole::Source);
        break;
    case omData:
        chosen = page(PageRole::Data);
        break;
    case omCross:
        chosen = page(PageRole::Cross);
        break;
    case omGrant:
        chosen = page(PageRole::Grant);
        break;
    case omDefine:
        break;
    }
    return chosen ? chosen : tabDefine;
}

// Moves the page without loading it, so the caller has to see to the load. The rollback restores
// the earlier value rather than false, so a call inside start()'s own guard leaves that guard on.
void TqvDefinitionForm::setCurrentPageQuietly(QWidget* tab)
{
    const QScopedValueRollback switching(m_pageSwitching, true);
    pagObject->setCurrentWidget(tab);
}

// Read from the boxes at each call, so for a new object it follows what is being typed; keep a
// copy where the names must not change midway.
DefinitionIdentity TqvDefinitionForm::Identity() const
{
    return DefinitionIdentity{cmbDatabase->currentText(), cmbSchema->currentText(), txtName->text(), m_table};
}

QString TqvDefinitionForm::MemoSchemaText() const
{
    return cmbSchema->currentText();
}

QString TqvDefinitionForm::MemoNameText() const
{
    return txtName->text();
}

// ---- state -------------------------------------------------------------------------------

void TqvDefinitionForm::ChangedIsNew()
{
    // Brings captions, name boxes and pages in line with the new flag. The existing object's
    // caption is made from the boxes, so they must be filled before the flag is set.
    if (IsNew()) {
        setWindowTitle(m_kind.kindWord + u" - 新規"_s);
        SetTaskCaption(u"新規"_s);
    } else {
        setWindowTitle(ExistingCaption());
        SetTaskCaption(Identity().name);
    }
    // The names can be edited only while the object is new; afterwards the boxes identify the
    // stored object that loads and commands refer to.
    pnlName->setEnabled(IsNew());
    for (const auto& [role, tab] : m_pages) {
        if (PageHiddenWhileNew(role))
            pagObject->setTabVisible(pagObject->indexOf(tab), !IsNew());
    }
    if (IsNew()) {
        // The current page may be one of those just hidden; the definition page stays visible for
        // a new object.
        if (!pagObject->isTabVisible(pagObject->currentIndex()))
            setCurrentPageQuietly(tabDefine);
        txtName->setFocus();
    }
    UpdateActions();
}

// Without an owner window the connection part is empty and the caption ends after the database
// name and its dot.
QString TqvDefinitionForm::ExistingCaption() const
{
    const DefinitionIdentity id = Identity();
    const TfrmObject* owner = OwnerForm();
    const QString info =
        owner ? owner->GetConnectInfo(id.schema, DefinitionObjectName(m_kind, id), true) + owner->ConnectionSuffix()
              : QString();
    return m_kind.kindWord + u" - "_s + id.database + u'.' + info;
}

// These pages show what belongs to an object already on the server; the definition and storage
// pages stay, as they can be filled in beforehand.
bool TqvDefinitionForm::PageHiddenWhileNew(PageRole role) const
{
    return role == PageRole::Source || role == PageRole::Data || role == PageRole::Grant || role == PageRole::Cross
        || role == PageRole::Resource;
}

void TqvDefinitionForm::OnChange()
{
    if (m_loading)
        return;
    SetModified(true);
    UpdateActions();
}

// Derives each state afresh from the window's flags and current page, so it can be called at any
// time and repeatedly.
void TqvDefinitionForm::UpdateActions()
{
    const bool existing = !IsNew();
    const bool clean = existing && !Modified();
    // An unmodified object can still be compiled from its source page when CompileNeedsModified()
    // answers false; on other pages an edit is needed first.
    actCompile->setEnabled(Modified() || (!CompileNeedsModified() && pageActive(PageRole::Source)));
    // For kinds with data generation, the command is off on the data page, so deleting the object
    // cannot be mistaken there for deleting rows.
    actDelete->setEnabled(existing && !(m_kind.hasDataGenerate && pageActive(PageRole::Data)));
    if (actDataGenerate)
        actDataGenerate->setEnabled(existing && bool(dataGenerator()));
    // Output needs an existing object without pending edits, so what is printed or saved does not
    // mix in changes not yet compiled.
    for (QAction* action : {actOutput, actPrint, actSave}) {
        if (action)
            action->setEnabled(clean);
    }
}

// ---- drop-downs and code assist ----------------------------------------------------------

void TqvDefinitionForm::cmbDatabaseDropDown()
{
    if (!OwnerForm())
        return;
    // A list the server refuses leaves the box's list as it was.
    QStringList names;
    if (TryRead([&] { OwnerForm()->GetDatabase(names); }, u"データベースの一覧を読み込めませんでした。"_s))
        refillDropDown(cmbDatabase, names);
}

void TqvDefinitionForm::cmbSchemaDropDown()
{
    if (!OwnerForm())
        return;
    QStringList names;
    // Lists the schemas of the database named in the box at this moment, so choosing another
    // database changes the next list.
    if (TryRead([&] { OwnerForm()->GetUser(names, cmbDatabase->currentText(), false); },
                u"スキーマの一覧を読み込めませんでした。"_s))
        refillDropDown(cmbSchema, names);
}

void TqvDefinitionForm::WMCodeAssist(int x, int y)
{
    TfrmObject* owner = OwnerForm();
    // Windows without a source page have no fraMemo, and an editor without the code assist
    // interface gives null; either way the request is ignored.
    auto* memo = fraMemo ? dynamic_cast<ICodeAssistMemo*>(fraMemo->txtSQL) : nullptr;
    if (!owner || !memo)
        return;
    // The connection's own database and schema: what unqualified names resolve to.
    ShowCodeAssist(*memo, this, owner->dmSQLServer()->Connection(), owner->dmSQLServer()->DataBase(),
                   owner->GetCurrentSchema(), owner->DBVer(), x, y);
}

void TqvDefinitionForm::actDataGenerateExecute()
{
    // Tests the conditions again, because the action's enabled state is only as fresh as the last
    // UpdateActions().
    if (IsNew() || !dataGenerator() || !OwnerForm())
        return;
    dataGenerator()(*OwnerForm(), Identity());
}

// Replaces the generator for all windows; open ones follow at their next UpdateActions(). An empty
// function turns the command off.
void TqvDefinitionForm::SetDataGenerator(DataGenerator generator)
{
    dataGenerator() = std::move(generator);
}

// ---- errors --------------------------------------------------------------------------------

void TqvDefinitionForm::ShowError(const std::exception& e, const QString& whatFailed) const
{
    ShowActionError(e, whatFailed);
}

QString TqvDefinitionForm::ObjectText() const
{
    const DefinitionIdentity id = Identity();
    return ObjectNameText(ObjType(), id.schema, id.name);
}

QString TqvDefinitionForm::LoadFailureText() const
{
    return u"%1 の定義情報を読み込めませんでした。"_s.arg(ObjectText());
}

// Runs a read that the load cannot do without; use LoadOptionalPart() for one whose failure should
// leave the rest of the window usable.
void TqvDefinitionForm::RunLoadRead(const std::function<void()>& read, const QString& whatFailed) const
{
    const DefinitionIdentity id = Identity();
    RunRead(read, whatFailed, m_opening ? OpenFailureText(ObjType(), id.schema, id.name) : QString());
}

void TqvDefinitionForm::NotePartialLoad(const QString& serverText)
{
    NoteLoad(u"一部の情報を読み込めませんでした: "_s + serverText.trimmed());
}

// Appends instead of replacing, so two parts that failed in one load both show, one per line.
void TqvDefinitionForm::NoteLoad(const QString& note)
{
    const QString before = lblLoadNote->text();
    lblLoadNote->setText(before.isEmpty() ? note : before + u'\n' + note);
    lblLoadNote->show();
}

// Only a database error becomes a note; any other exception passes on and ends the load. Whatever
// the read had filled in before the error stays.
void TqvDefinitionForm::LoadOptionalPart(const std::function<void()>& read)
{
    try {
        read();
    } catch (const DbError& e) {
        NotePartialLoad(e.message());
    }
}

QString TqvDefinitionForm::LoadNote() const
{
    return lblLoadNote->text();
}

// Without a text of its own, a failed action is reported under the window's title.
void TqvDefinitionForm::runAction(const std::function<void()>& action, const QString& whatFailed)
{
    RunWindowAction(action, whatFailed.isEmpty() ? windowTitle() : whatFailed);
}

// ---- window --------------------------------------------------------------------------------

void TqvDefinitionForm::LoadWindowSize()
{
    // An invalid size means nothing usable was stored; m_storedSize then stays as it is and
    // sizeHint() goes on to the designed size. Windows with the same size key share one stored
    // size.
    if (const QSize stored = LoadNormalWindowSize(*this, m_kind.sizeKey); stored.isValid())
        m_storedSize = stored;
}

void TqvDefinitionForm::SaveWindowSize()
{
    SaveNormalWindowSize(*this, m_kind.sizeKey);
}

QSize TqvDefinitionForm::sizeHint() const
{
    // The multiple-document area sizes a new child by its hint: the stored size wins.
    if (m_storedSize.isValid())
        return m_storedSize;
    return m_designedSize.isValid() ? m_designedSize : TqvForm::sizeHint();
}

// Sets the hint as well as the size, because a resize alone would be lost when the
// multiple-document area sizes the new child by its hint.
void TqvDefinitionForm::SetDesignedSize(QSize size)
{
    m_designedSize = size;
    resize(size);
}

void TqvDefinitionForm::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // A window gets a show event each time it is shown again after being hidden; the command bar
    // is set up on the first only.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    tolCmd->setButtonWidth(kCommandButtonWidth);
    tolCmd->setWrapable(true);
}

// Ctrl+PageUp and Ctrl+PageDown step through the visible pages and wrap around at the ends; other
// keys go to the base class.
bool TqvDefinitionForm::FormKeyDown(QKeyEvent* event)
{
    const bool pageKey = (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)
        && event->modifiers().testFlag(Qt::ControlModifier);
    if (!pageKey)
        return TqvForm::FormKeyDown(event);
    const int step = event->key() == Qt::Key_PageUp ? -1 : 1;
    const int count = pagObject->count();
    for (int i = 1; i < count; ++i) {
        // Adding count keeps the left side of % from going negative, as step * i is at least 1 -
        // count. With 4 pages, page 0 current and PageUp, the first try is (0 - 1 + 4) % 4 = 3,
        // and if that page is hidden the next is 2.
        const int index = (pagObject->currentIndex() + step * i + count) % count;
        if (pagObject->isTabVisible(index)) {
            // Goes through ChangePage(), as a click on a tab does, so the keys follow the same
            // rules for leaving a page.
            ChangePage(index);
            break;
        }
    }
    return true;
}

void TqvDefinitionForm::FormActivate()
{
    TqvForm::FormActivate();
    // The menu may have been built after the window first became active.
    mainForm().MergeChildMenu(subWindow());
    // Sets the states at once instead of up to a quarter of a second later, when the timer next
    // fires.
    UpdateActions();
}
