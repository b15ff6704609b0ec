// The filegroup and file window's construction, controls, commands and window settings.
#include "admin/ftbs.h"

#include "admin/admin_model.h"
#include "admin/adminaction.h"
#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/qvstdctl.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_action.h"
#include "objects/common/qvdropdown.h"
#include "objects/common/qvpagectl.h"
#include "platform/settings/settingsstore.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/fobject_open_model.h"
#include "controls/qvmemo.h"
#include "sqleditor/rmemo.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// m_cols is computed from m_kind, which works because the class declares m_kind first; swapping
// the two members would read an unset kind. The actions must exist before createLayout puts them
// on the command bar, and connectSignals needs the widgets of both. The constructor does not load
// the page itself: Create does that once the object is complete.
TfrmTBS::TfrmTBS(TfrmObject& owner, const QString& database, const QString& name, int tabImage, TOpenMode mode)
    : TqvForm(owner), m_kind(TbsKindOf(tabImage)), m_cols(TbsColumnsOf(m_kind))
{
    setObjectName(u"frmTBS"_s);
    m_server = owner.serverKind();
    setWindowTitle(u"ファイル - 新規"_s);
    resize(1035, 379);
    createActions();
    createLayout();
    connectSignals();
    FormCreate();
    CreateTaskButton();
    SetObjType(tabImage);
    FDatabase = database;
    cmbDatabase->setEditText(database);
    // Any other mode keeps the page the window starts on, the source page.
    {
        // While the flag is up the currentChanged handler does nothing, so choosing the first page
        // here does not start a load of its own.
        const QScopedValueRollback switching(m_pageSwitching, true);
        pagObject->setCurrentWidget(mode == omDefine || mode == omData ? tabDefine : tabSource);
    }
    SetHelpContext(this, TbsHelpContext(m_kind));
    {
        // Setting the name fires textChanged; with m_loading up OnChange does not take it for an
        // edit.
        const QScopedValueRollback loading(m_loading, true);
        txtName->setText(name.trimmed());
    }
    // An empty name is what marks a new object. The test uses the name as passed, while the box
    // shows it trimmed.
    SetIsNew(name.isEmpty());
}

TfrmTBS::~TfrmTBS() = default;

TfrmTBS* TfrmTBS::Create(TfrmObject& AOwner, const QString& Database, const QString& ObjectName, int TabImage,
                         TOpenMode OpenMode)
{
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    // The key covers kind, database, object, server and connection, so the same name on another
    // connection gets its own window.
    const QString key =
        TbsWindowKey(TbsKindOf(TabImage), Database, ObjectName, dm.Server(), dm.DataBase()) + AOwner.ConnectionSuffix();
    if (AOwner.mainForm().FindWindow<TfrmTBS>(key, true))
        throw SilentAbort();
    auto* window = new TfrmTBS(AOwner, Database, ObjectName, TabImage, OpenMode);
    try {
        // The first load is called directly, not through the signal's RunWindowAction, so that a
        // failure reaches the catch: the window, not yet shown, is deleted and the caller gets the
        // exception. ShowChild comes only after a successful load.
        window->pagObjectChange();
    } catch (...) {
        delete window;
        throw;
    }
    window->ShowChild();
    return window;
}

void TfrmTBS::createActions()
{
    const auto make = [this](const QString& name, const QString& caption, int image, const QString& hint) {
        return AdminAction(*this, name, caption, image, hint);
    };
    actCompile = make(u"actCompile"_s, u"作成(&C)"_s, 15, u"現在の設定値を元にオブジェクトを作成・修正します。"_s);
    actDelete = make(u"actDelete"_s, u"削除(&D)"_s, 41, u"オブジェクトを削除します。"_s);
    actRefresh = make(u"actRefresh"_s, u"戻す(&R)"_s, 16, u"表示中の情報を変更前の状態に戻します。"_s);
    actExit = make(u"actExit"_s, u"終了(&X)"_s, 42, u"画面を閉じます。"_s);
    // This menu is what MergedMenu hands out. It shares the action objects with the command bar,
    // so enabling or disabling one shows in both places.
    mnuFile = new QMenu(u"ファイル情報(&O)"_s, this);
    mnuFile->setObjectName(u"mnuFile"_s);
    mnuFile->addAction(actCompile);
    mnuFile->addAction(actDelete);
    popOpen = new QAction(mainForm().imgButton().icon(17), u"開く(&O)"_s, this);
    popOpen->setObjectName(u"popOpen"_s);
    popDel = new QAction(mainForm().imgButton().icon(41), u"削除(&D)"_s, this);
    popDel->setObjectName(u"popDel"_s);
    popObject = new QMenu(this);
    popObject->setObjectName(u"popObject"_s);
    popObject->addAction(popOpen);
    popObject->addAction(popDel);
}

void TfrmTBS::createLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    for (QAction* action : {actCompile, actDelete, actRefresh, actExit})
        tolCmd->addAction(action);
    pnlName = new QWidget(tolCmd);
    pnlName->setObjectName(u"pnlName"_s);
    auto* row = new QHBoxLayout(pnlName);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(new QLabel(u"データベース"_s, pnlName));
    // The database names are not read when the window opens; the callback fetches them when the
    // list drops down.
    cmbDatabase = new DropDownComboBox(pnlName, [this] { RunWindowAction([this] { cmbDatabaseDropDown(); }); });
    cmbDatabase->setObjectName(u"cmbDatabase"_s);
    cmbDatabase->setMinimumContentsLength(16);
    row->addWidget(cmbDatabase);
    row->addWidget(new QLabel(u"名前"_s, pnlName));
    txtName = new TqvStrEdit(pnlName);
    txtName->setObjectName(u"txtName"_s);
    txtName->setMinimumWidth(200);
    row->addWidget(txtName);
    tolCmd->addWidget(pnlName);
    layout->addWidget(tolCmd);

    pagObject = new TqvPageControl(this);
    pagObject->setObjectName(u"pagObject"_s);
    // Makes a page with an empty, marginless layout but does not add it to the control; the addTab
    // calls further down set the order the user sees: definition, source, stored objects.
    const auto page = [this](const QString& name) {
        auto* tab = new QWidget(pagObject);
        tab->setObjectName(name);
        auto* box = new QVBoxLayout(tab);
        box->setContentsMargins(0, 0, 0, 0);
        return tab;
    };
    // The source page comes first: a window opened in no particular mode starts there.
    tabSource = page(u"tabSource"_s);
    fraMemo = new TfraMemo(this);
    fraMemo->setObjectName(u"fraMemo"_s);
    tabSource->layout()->addWidget(fraMemo);
    tabDefine = page(u"tabDefine"_s);
    grdFile = new TqvStringGrid(tabDefine);
    grdFile->setObjectName(u"grdFile"_s);
    tabDefine->layout()->addWidget(grdFile);
    tabContents = page(u"tabContents"_s);
    lstObject = new TqvListView(tabContents);
    lstObject->setObjectName(u"lstObject"_s);
    lstObject->setColumns({{u"オブジェクト名"_s, 200}, {u"所有者"_s, 100}, {u"タイプ"_s, 120}});
    // Several rows can be selected because the open and delete commands work on the whole
    // selection.
    lstObject->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstObject->setReadOnly(true);
    // The icons are copied in index order, so an item's image number is the same as in
    // ObjectImages.
    QList<QIcon> icons;
    for (int i = 0; i < ObjectImages().count(); ++i)
        icons.append(ObjectImages().icon(i));
    lstObject->setImageList(icons);
    lstObject->setContextMenuPolicy(Qt::CustomContextMenu);
    tabContents->layout()->addWidget(lstObject);
    {
        const QScopedValueRollback switching(m_pageSwitching, true);
        pagObject->addTab(tabDefine, u"定義情報"_s);
        pagObject->addTab(tabSource, u"ソース"_s);
        pagObject->addTab(tabContents, u"格納オブジェクト"_s);
        // Qt makes the first added tab current, which is the definition page, so the source page
        // has to be chosen explicitly.
        pagObject->setCurrentWidget(tabSource);
    }
    layout->addWidget(pagObject, 1);

    // With no fixed column, grid column numbers equal those in m_cols. The one fixed row is the
    // heading, so file rows begin at row 1.
    grdFile->setFixedCols(0);
    grdFile->setFixedRows(1);
    grdFile->setGridMode(geNormal);
    grdFile->setOptions(goEditing | goTabs);
}

// Wires the controls to their handlers. Commands go through RunWindowAction, while plain change
// notices call their handler directly. Signals raised by the program itself arrive here as well,
// which is why m_loading and m_pageSwitching exist: code that fills the boxes or switches pages
// must raise the matching flag first.
void TfrmTBS::connectSignals()
{
    connect(actCompile, &QAction::triggered, this, [this] { RunWindowAction([this] { Compile(actCompile); }); });
    connect(actDelete, &QAction::triggered, this, [this] { RunWindowAction([this] { actDeleteExecute(); }); });
    connect(popDel, &QAction::triggered, this, [this] { RunWindowAction([this] { popDelClick(); }); });
    connect(actRefresh, &QAction::triggered, this, [this] { RunWindowAction([this] { Reload(actRefresh); }); });
    connect(actExit, &QAction::triggered, this, [this] {
        // Inside the main window the MDI frame has to be closed, since closing only the inner
        // widget would leave the frame behind.
        if (subWindow())
            subWindow()->close();
        else
            close();
    });
    connect(txtName, &QLineEdit::textChanged, this, [this] { OnChange(); });
    connect(cmbDatabase, &QComboBox::editTextChanged, this, [this] { OnChange(); });
    connect(fraMemo->txtSQL, &QsciScintilla::textChanged, this, [this] { OnChange(); });
    // A page change the user asks for goes to ChangePage, which may refuse it. currentChanged
    // fires only after a switch has taken place, and then loads the new page.
    pagObject->setChangeRequest([this](int index) { ChangePage(index); });
    connect(pagObject, &QTabWidget::currentChanged, this, [this] {
        if (!m_pageSwitching)
            RunWindowAction([this] { pagObjectChange(); });
    });

    // The connection belongs to the present selection model; if the grid were given another one,
    // it would have to be made again.
    connect(grdFile->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { grdFileSelectCell(grdFile->Col(), grdFile->Row()); });
    connect(grdFile, &TqvStringGrid::OnSetEditText, this, [this](int col, int row) { grdFileSetEditText(col, row); });
    // The handler fills items through a reference the grid reads as soon as the signal returns, so
    // the call must be direct; a queued one would come too late.
    connect(grdFile, &TqvStringGrid::OnGetPickListitems, this,
            [this](int col, int row, QStringList& items) {
                RunWindowAction([&] { grdFileGetPickListitems(col, row, items); });
            },
            Qt::DirectConnection);
    connect(grdFile, &TqvStringGrid::OnEditButtonClick, this,
            [this] { RunWindowAction([this] { grdFileEditButtonClick(); }); });
    // The pattern accepts anything but a point: "10" and "10%" pass, "1.5" is refused. For other
    // columns the null validator removes one set earlier on the same editor. Each validator is a
    // child of its editor and is freed with it.
    connect(grdFile, &TqvStringGrid::OnShowEditor, this, [this](TqvStringGrid*, int col, int, TqvInplaceEditor* editor) {
        // Sizes and growth are typed in whole numbers; the maximum takes a point.
        editor->setValidator(col == m_cols.C_SIZE || col == m_cols.C_NEXT
                                 ? new QRegularExpressionValidator(QRegularExpression(u"[^.]*"_s), editor)
                                 : nullptr);
    });
    grdFile->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        drawCell(painter, col, row, option);
    });

    connect(popOpen, &QAction::triggered, this, [this] { RunWindowAction([this] { popOpenClick(); }); });
    connect(lstObject, &QAbstractItemView::doubleClicked, this, [this] { RunWindowAction([this] { popOpenClick(); }); });
    connect(lstObject, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popObject->popup(lstObject->viewport()->mapToGlobal(at)); });
    // Return and the keypad's Enter are different keys in Qt; both are passed on as Key_Return,
    // the only one of the two lstObjectKeyDown tests. WidgetShortcut limits them to the list
    // having the focus, so Enter in the grid or the script is left alone.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, lstObject, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { lstObjectKeyDown(Qt::Key_Return); });
    }
    // UpdateActions runs four times a second for as long as the window lives, so it must stay
    // quick and must not read from the server.
    auto* idle = new QTimer(this);
    idle->setInterval(250);
    connect(idle, &QTimer::timeout, this, &TfrmTBS::UpdateActions);
    idle->start();
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), lstObject, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] { lstObjectKeyDown(Qt::Key_Delete); });
}

void TfrmTBS::FormActivate()
{
    TqvForm::FormActivate();
    mainForm().MergeChildMenu(subWindow());
}

bool TfrmTBS::pageActive(const QWidget* page) const
{
    return pagObject->currentWidget() == page;
}

void TfrmTBS::lstObjectKeyDown(int key)
{
    // While an item is being edited, Return and Delete belong to its text and must not open or
    // drop objects.
    if (lstObject->isEditing())
        return;
    if (key == Qt::Key_Return)
        RunWindowAction([this] { popOpenClick(); });
    else if (key == Qt::Key_Delete)
        RunWindowAction([this] { popDelClick(); });
}

// Opening the list is enough to empty the name, even if no other database is then picked. The
// clearing goes through OnChange like typing, so a name that stood there leaves the window marked
// as modified.
void TfrmTBS::cmbDatabaseDropDown()
{
    QStringList names;
    OwnerForm()->GetDatabase(names);
    refillDropDown(cmbDatabase, names);
    txtName->clear();
}

void TfrmTBS::OnChange()
{
    if (!m_loading)
        SetModified(true);
}

// ---- window settings ----------------------------------------------------------------------

void TfrmTBS::LoadWindowSize()
{
    const QString key = QString::fromUtf16(AdminWindowKey::FileGroup);
    LoadNormalWindowSize(*this, key);
    // The column widths the user left: both kinds share them by position, and a stored
    // width wins over the kind's default.
    m_storedWidths.clear();
    // When the key cannot be opened the list stays empty, so code using m_storedWidths has to
    // expect no entries at all as well as -1 for a single missing one.
    if (!Registry || !Registry->OpenKeyReadOnly(RegistryPath(key)))
        return;
    // Reads COL0 to COL9 and always adds an entry, keeping index and grid column equal: with only
    // COL2 stored as 150 the list is -1, -1, 150, then seven times -1.
    for (int i = 0; i < 10; ++i) {
        const QString name = u"COL"_s + QString::number(i);
        m_storedWidths << (Registry->ValueExists(name) ? Registry->GetInteger(name, -1) : -1);
    }
    Registry->CloseKey();
}

// Writes the widths under the names LoadWindowSize reads. The position is the only link between a
// value and its column, so inserting a grid column gives the stored widths to its neighbours.
void TfrmTBS::SaveWindowSize()
{
    const QString key = QString::fromUtf16(AdminWindowKey::FileGroup);
    SaveNormalWindowSize(*this, key);
    if (!Registry)
        return;
    try {
        // The second argument lets the key be created on the first save.
        if (!Registry->OpenKey(RegistryPath(key), true))
            return;
        for (int i = 0; i < grdFile->ColCount(); ++i)
            Registry->WriteInteger(u"COL"_s + QString::number(i), grdFile->ColWidths(i));
        Registry->CloseKey();
    } catch (const SettingsError&) {
        // Kept in memory: the program's save at exit writes it.
    }
}

void InstallFileGroupWindow()
{
    // The arguments are, in order, database, object name, type code and open mode. QList::value
    // gives an invalid QVariant for an absent one, which reads as an empty text or 0, so a call
    // without a name opens a new object's window.
    RegisterObjectOpener({kTbsFileGroupType}, [](TfrmObject& owner, const QVariantList& a) -> QWidget* {
        return TfrmTBS::Create(owner, a.value(0).toString(), a.value(1).toString(), a.value(2).toInt(),
                               TOpenMode(a.value(3).toInt()));
    });
}
