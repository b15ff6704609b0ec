/*
 * Drives a modal window that edits one table of script names. Picking a connection fills the
 * database, schema and name boxes from the server's stored entry, and reads, edits, creation and
 * initial rows all take the table's name from those boxes. Registering runs in a fixed order:
 * reload, existence test, creation, initial rows, then storing the entry. A user's change to one
 * of the three boxes closes the grid's query, so no rows of the former table stay on screen.
 * m_layoutOk carries the outcome of the last read to the registering step.
 */
#include "operations/fnametbl.h"

#include "controls/qvimagelist.h"
#include "controls/qvstdctl.h"
#include "controls/rdata.h"
#include "controls/qvdbgrid.h"
#include "controls/qvdbgrid_h.h"
#include "core/qvreg.h"
#include "core/qvsub.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/qvdropdown.h"
#include "operations/fnametbl_build.h"
#include "operations/fsoption.h"
#include "operations/nametable_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kNameTableHelpContext = 50300;
constexpr int kNameTableButtonWidth = 78;
constexpr int kNameTableImage = 45;   // a table
// Shared by both callers of cmbConnectionSelect: the first fill in ShowWindow and a later pick by
// the user.
const QString kNotRead = u"スクリプト名テーブルを読み込めませんでした。"_s;

// Loading and saving the size both go through this key, so that one finds what the other wrote.
QString nameTableWindowKey()
{
    return RegistryPath(u"GUI\\NAMETABLE"_s);
}

// Selects text in a pick-only box, adding it when the list lacks it, without change signals.
void selectText(QComboBox* box, const QString& text)
{
    // The database box reports index changes to cmbSchemaChange, which closes the query; a choice
    // made by code must not do that.
    const QSignalBlocker quiet(box);
    // findText compares exactly and with case by default, so "Sales" is added even when the list
    // holds "sales".
    int index = box->findText(text);
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

// For the editable boxes, whose text needs no matching list item. The blocker is needed because
// editTextChanged also leads to cmbSchemaChange.
void setBoxText(TqvComboBox* box, const QString& text)
{
    const QSignalBlocker quiet(box);
    box->setEditText(text);
}

} // namespace

void TfrmNameTable::ShowWindow(TfrmObject& AOwner)
{
    auto* window = new TfrmNameTable(AOwner);
    window->FormCreate();
    // The box has to be filled before AOwner's entry can be selected in it; m_forms is filled
    // along with it and is needed by each later SelectedConnection call.
    CopyConnectionBox(window->mainForm(), window->cmbConnection, window->m_forms);
    SelectOwnerEntry(window->cmbConnection, window->m_forms, AOwner);
    try {
        // The activated signal comes only from a pick by the user, so the entry selected by code
        // above needs this direct call to fill the boxes and read the table.
        window->cmbConnectionSelect();
    } catch (const std::exception& e) {
        // The window opens anyway: the user can pick another connection.
        ShowErrorBox(e, kNotRead);
    }
    ShowModalForm(*window);
}

TfrmNameTable::TfrmNameTable(TfrmObject& AOwner) : TqvForm(AOwner.mainForm())
{
    setObjectName(u"frmNameTable"_s);
    // CustomizeWindowHint drops the default title bar buttons and only minimize and maximize are
    // asked for again; btnExit is the window's own way out.
    setParent(&AOwner.mainForm(), Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowMinMaxButtonsHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(u"スクリプト名テーブル"_s);
    SetHelpContext(this, kNameTableHelpContext);
    SetObjType(kNameTableImage);
    // The order matters: connectSignals and the second RegisterQuery use widgets and the frame's
    // query, which exist only after createLayout.
    createLayout();
    connectSignals();
    RegisterQuery(m_qry);
    RegisterQuery(fraData->qryData, fraData);
    SetOwnerForm(&AOwner);
    CreateTaskButton();
}

TfrmNameTable::~TfrmNameTable() = default;

void TfrmNameTable::createLayout()
{
    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    const TqvImageList& images = mainForm().imgButton();

    btnCommit = new QToolButton(tolCmd);
    btnCommit->setObjectName(u"btnCommit"_s);
    btnCommit->setText(u"登録(&C)"_s);
    btnCommit->setIcon(images.icon(28));
    btnCommit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnCommit->setPopupMode(QToolButton::MenuButtonPopup);
    auto* menu = new QMenu(btnCommit);
    mnuInstData = menu->addAction(u"初期データ登録"_s);
    mnuInstData->setObjectName(u"mnuInstData"_s);
    mnuInstData->setToolTip(u"初期データ登録"_s);
    mnuInstData->setStatusTip(u"初期データを登録します。"_s);
    btnCommit->setMenu(menu);
    tolCmd->addWidget(btnCommit);

    btnExit = new QToolButton(tolCmd);
    btnExit->setObjectName(u"btnExit"_s);
    btnExit->setText(u"終了(&X)"_s);
    btnExit->setIcon(images.icon(42));
    btnExit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addWidget(btnExit);

    cmbConnection = new QComboBox(tolCmd);
    cmbConnection->setObjectName(u"cmbConnection"_s);
    cmbConnection->setMinimumWidth(180);
    tolCmd->addWidget(cmbConnection);

    auto* pnlName = new QWidget(this);
    pnlName->setObjectName(u"pnlName"_s);
    auto* row = new QHBoxLayout(pnlName);
    row->setContentsMargins(4, 0, 4, 0);
    cmbDatabase = new QComboBox(pnlName);
    cmbDatabase->setObjectName(u"cmbDatabase"_s);
    cmbDatabase->setMinimumWidth(100);
    // The schema and name lists are read when their box drops down, using what the other boxes
    // hold at that moment, so a change of database needs no refill here.
    cmbSchema = new DropDownComboBox(pnlName, [this] { cmbSchemaDropDown(); });
    cmbSchema->setObjectName(u"cmbSchema"_s);
    cmbSchema->setMinimumWidth(80);
    cmbName = new DropDownComboBox(pnlName, [this] { cmbNameDropDown(); });
    cmbName->setObjectName(u"cmbName"_s);
    cmbName->setMinimumWidth(140);
    const std::pair<QString, QWidget*> boxes[] = {
        {u"データベース"_s, cmbDatabase}, {u"所有者"_s, cmbSchema}, {u"名前"_s, cmbName}};
    for (const auto& [caption, box] : boxes) {
        auto* label = new QLabel(caption, pnlName);
        label->setBuddy(box);
        row->addWidget(label);
        row->addWidget(box);
    }
    // Beside the tool bar rather than in it: a tool bar hides what does not fit behind its
    // extension button, and the three boxes are what the window is about.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    header->addWidget(tolCmd);
    header->addWidget(pnlName);
    header->addStretch(1);

    fraData = new TfraData(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(fraData, 1);
    resize(960, 480);
}

void TfrmNameTable::connectSignals()
{
    connect(btnCommit, &QToolButton::clicked, this, &TfrmNameTable::btnCommitClick);
    connect(btnExit, &QToolButton::clicked, this, &TfrmNameTable::btnExitClick);
    connect(mnuInstData, &QAction::triggered, this, &TfrmNameTable::mnuInstDataClick);
    // activated also fires when the current entry is picked again, which gives the user a way to
    // retry a failed read. The exception is caught here because it must not leave a slot and pass
    // through Qt's event loop.
    connect(cmbConnection, &QComboBox::activated, this, [this] {
        try {
            cmbConnectionSelect();
        } catch (const std::exception& e) {
            ShowErrorBox(e, kNotRead);
        }
    });
    // One handler serves all three boxes, since a change to a part of the name makes the open rows
    // belong to another table. The signals' arguments are dropped because the slot takes none.
    connect(cmbDatabase, &QComboBox::currentIndexChanged, this, &TfrmNameTable::cmbSchemaChange);
    connect(cmbSchema, &QComboBox::editTextChanged, this, &TfrmNameTable::cmbSchemaChange);
    connect(cmbName, &QComboBox::editTextChanged, this, &TfrmNameTable::cmbSchemaChange);
}

void TfrmNameTable::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // Show events can come more than once in a window's life; the button widths and tool bar
    // settings are applied at the first one only.
    if (m_shown)
        return;
    m_shown = true;
    for (QToolButton* button : {btnCommit, btnExit})
        button->setMinimumWidth(kNameTableButtonWidth);
    tolCmd->setFloatable(false);
    tolCmd->setMovable(false);
}

QString TfrmNameTable::database() const
{
    return cmbDatabase->currentText();
}

QString TfrmNameTable::schema() const
{
    return cmbSchema->currentText();
}

QString TfrmNameTable::table() const
{
    return cmbName->currentText();
}

// The name under which btnCommitClick stores the entry. It follows the owner form, which
// cmbConnectionSelect replaces at each pick, and is empty without an owner.
QString TfrmNameTable::server() const
{
    const TfrmObject* owner = OwnerForm();
    return owner ? owner->dmSQLServer()->Server() : QString();
}

// Moves the window to the selected connection. The owner is set first because server(), the
// drop-down lists and registering all reach the server through OwnerForm(). When the entry has no
// form, boxes and grid stay as they are and only the enabled state is refreshed.
void TfrmNameTable::cmbConnectionSelect()
{
    if (TfrmObject* owner = SelectedConnection(cmbConnection, m_forms)) {
        SetOwnerForm(owner);
        bool listed = false;
        {
            // The blocker covers just the refill, which would otherwise report index changes and
            // close the query; selectText below sets its own.
            const QSignalBlocker quiet(cmbDatabase);
            listed = FillDatabaseBox(cmbDatabase, *owner);
        }
        const TdmSQLServer* dm = owner->dmSQLServer();
        const NameTableBoxes boxes =
            SplitNameTableBoxes(NameTableEntry(dm->Server()), dm->DataBase(), owner->GetCurrentSchema());
        // A part that is nullopt leaves its box alone: the database box keeps the item current
        // after the refill, the schema box the text it had before this pick.
        if (boxes.database)
            selectText(cmbDatabase, *boxes.database);
        if (boxes.schema)
            setBoxText(cmbSchema, *boxes.schema);
        setBoxText(cmbName, boxes.table);
        // Built from the boxes rather than from the split entry, so that a part the entry did not
        // give still appears in the title.
        setWindowTitle(NameTableCaption(database(), schema(), table(), dm->Server()));
        SetTaskCaption(table());
        // After a refused database list (told with the server's text) the table would be
        // read on the same failing connection: the boxes show the entry, the grid nothing.
        if (listed)
            Reload(this);
        else
            showNoTable();
    }
    // Comes last because it looks at whether the read above left the query open.
    applyConnectionState();
}

// The cleared layout flag matters to registerTable: if the table turns out to exist after all, the
// flag makes it report a layout mismatch.
void TfrmNameTable::showNoTable()
{
    m_layoutOk = false;
    fraData->qryData.setUpdateTableName(QString());
    fraData->qryData.close();
}

void TfrmNameTable::applyConnectionState()
{
    const TfrmObject* owner = SelectedConnection(cmbConnection, m_forms);
    // The box is disabled for an Azure connection only; with no connection selected it stays
    // enabled.
    cmbDatabase->setEnabled(!(owner && owner->IsAzure()));
    // The frame gets schema and table without the database, and only while rows are open, so that
    // it does not name a table that was not read.
    if (fraData->qryData.active())
        fraData->SetTableName(schema() + u'.' + table());
}

// When the pending edit cannot be posted, nothing is read and the open rows stay. The result of
// reloadTable is dropped because a failure was already told and m_layoutOk holds the outcome.
void TfrmNameTable::Reload(QObject* Sender)
{
    Q_UNUSED(Sender);
    // A name typed into the grid and not yet posted is posted before the rows are read again.
    if (!fraData->PostPendingEdit())
        return;
    (void)reloadTable();
}

// Returns true for a missing table or wrong columns too, with m_layoutOk false; registerTable then
// asks the server which of the two it is.
bool TfrmNameTable::reloadTable()
{
    Query& q = fraData->qryData;
    try {
        // The old rows and the old edit target go first, so that nothing of the former table is
        // left if a later step throws.
        q.close();
        q.setUpdateTableName(QString());
        // With a blank schema or table nothing is read: the query stays closed, the target empty,
        // and the layout counts as matching.
        if (!schema().trimmed().isEmpty() && !table().trimmed().isEmpty()) {
            fraData->SetSQL(NameTableReloadSql(database(), schema(), table()));
            // Rows are read by a two-part name after a use line, but edits are sent with the
            // database in the name, so they do not depend on the database current at that time.
            q.setUpdateTableName(NameTableEditTarget(database(), schema(), table()));
            fraData->Prepare();
            fraData->Open();
        }
        // The SELECT names its five columns, so opening without an error proves that they exist.
        // Further columns in the table go unnoticed.
        m_layoutOk = true;
    } catch (const std::exception& e) {
        showNoTable();
        // A table that is missing or has other columns is what this window is there to
        // mend: the empty grid and "登録" tell it. Anything else would look the same and
        // leave the user guessing.
        if (!IsNameTableAbsent(e)) {
            MsgBox(ReadFailureMessage(e, u"スクリプト名テーブル %1 を読み込めませんでした。"_s.arg(
                                             NameTableEntryText(database(), schema(), table()))),
                   MB_ICONERROR);
            return false;
        }
    }
    return true;
}

void TfrmNameTable::btnCommitClick()
{
    if (cmbName->IsNull()) {
        MsgBox(u"名前を入力して下さい。"_s, MB_ICONWARNING);
        cmbName->setFocus();
        return;
    }
    if (cmbSchema->IsNull()) {
        MsgBox(u"スキーマ名を入力して下さい。"_s, MB_ICONWARNING);
        cmbSchema->setFocus();
        return;
    }
    // Copied before registering, which can show several dialogs, so that the stored entry and the
    // frame's name come from the same text.
    const QString db = database();
    const QString sch = schema();
    const QString tbl = table();
    registerTable();
    // Reached on each way out of registerTable, also when the user answers "No" to creating the
    // table.
    SetNameTableEntry(server(), NameTableEntryText(db, sch, tbl));
    fraData->SetTableName(sch + u'.' + tbl);
}

void TfrmNameTable::registerTable()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const QString db = database();
    const QString sch = schema();
    const QString tbl = table();
    try {
        // Called directly instead of through Reload because the result decides whether to go on.
        if (!reloadTable())
            return;   // told; the existence test would fail the same way
        int count = 0;
        {
            // The inner block ends the wait cursor before a message box can appear.
            const WaitCursor wait;
            // The values are bound by position, schema before table, as the statement lists them.
            OpenCatalogQuery(m_qry, NameTableExistsQuery(), {sch, tbl}, db);
            count = CatalogCell(m_qry, 0, 0).toInt();
            m_qry.close();
        }
        // A count of 1 with m_layoutOk false means the table is there but lacks a column, which is
        // only reported. A count of 1 with a matching layout leaves nothing to do, and 0 leads to
        // the creation question.
        if (count > 0) {
            if (!m_layoutOk)
                MsgBox(u"テーブルレイアウトが一致しません。"_s, MB_ICONWARNING);
            return;
        }
        if (MsgBox(u"テーブルが見つかりません。新規作成しますか？"_s, MB_ICONQUESTION | MB_YESNO) != IDYES)
            return;
        bool created = true;
        try {
            const WaitCursor wait;
            // The statements run in order and the first failure ends the loop, so on Azure the
            // table can exist without its index.
            for (const QString& statement : NameTableCreateStatements(db, sch, tbl, owner->IsAzure()))
                owner->ExecuteSQL(statement);
        } catch (const std::exception& e) {
            // The reload below shows what exists; the entry is stored whatever happened.
            created = false;
            ShowErrorBox(e, u"スクリプト名テーブルを作成できませんでした。"_s);
        }
        // This must come before the initial rows: mnuInstDataClick returns at once unless the
        // query is open on the new table.
        Reload(this);
        if (created)
            mnuInstDataClick();
    } catch (const std::exception& e) {
        // The existence test failed (no rights on the database, a name the server refuses):
        // the grid stays as the reload left it and the entry is still stored.
        MsgBox(ReadFailureMessage(e, u"スクリプト名テーブルがあるか確かめられませんでした。"_s), MB_ICONERROR);
    }
}

// Serves both as the menu command and as the last step of registering a new table.
void TfrmNameTable::mnuInstDataClick()
{
    TfrmObject* owner = OwnerForm();
    // An open query shows that the table could be read and that no box was changed by the user
    // since.
    if (!owner || !fraData->qryData.active())
        return;
    bool all = false;
    // The check box writes its state into all through the reference. It starts unchecked, which
    // limits the rows to the schema in the box.
    const TCheckList checks{{u"全オブジェクトを登録する(非チェック時は所有オブジェクトのみ)"_s, std::ref(all)}};
    if (MsgDlgCheck(u"初期データを登録しますか？"_s, MB_ICONQUESTION | MB_YESNO, checks) != IDYES)
        return;
    try {
        const WaitCursor wait;
        owner->ExecuteSQL(initialDataBatch(owner->serverKind(), database(), schema(), table(), all));
    } catch (const std::exception& e) {
        ShowErrorBox(e, u"%1.%2.%3 に初期データを登録できませんでした。"_s.arg(database(), schema(), table()));
    }
    // Runs after a failure as well, so that the grid shows whatever rows the table now holds.
    Reload(this);
}

void TfrmNameTable::btnExitClick()
{
    close();
}

// Runs at each keystroke in the editable boxes, so it only closes the query and reads nothing.
// Rows come back with "登録" or a new pick of the connection.
void TfrmNameTable::cmbSchemaChange()
{
    fraData->qryData.close();
}

void TfrmNameTable::cmbSchemaDropDown()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    QStringList names;
    try {
        owner->GetUser(names, database(), false);
    } catch (const std::exception& e) {
        MsgBox(ReadFailureMessage(e, u"データベース %1 のスキーマ一覧を読み込めませんでした。"_s.arg(database())),
               MB_ICONERROR);
    }
    // Reached after a failure too, so the list then shows just the names collected before the
    // error, if there are any.
    refillDropDown(cmbSchema, names);
}

void TfrmNameTable::cmbNameDropDown()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    QStringList names;
    try {
        // The list depends on both other boxes: only tables of the schema in the database now
        // shown.
        owner->GetObject(names, database(), schema(), u"TABLE"_s);
    } catch (const std::exception& e) {
        MsgBox(ReadFailureMessage(e, u"スキーマ %1.%2 のテーブル一覧を読み込めませんでした。"_s.arg(database(), schema())),
               MB_ICONERROR);
    }
    refillDropDown(cmbName, names);
}

// Takes the frame's query away from both grids before the window goes, so that neither still
// refers to it during the teardown.
void TfrmNameTable::ReleaseForClose()
{
    fraData->grdData1->setDataSet(nullptr);
    fraData->grdData2->setDataSet(nullptr);
}

void TfrmNameTable::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    if (!KeepConnectionEntry(mainForm(), cmbConnection, m_forms))
        close();
}

void TfrmNameTable::LoadWindowSize()
{
    if (!Registry || !Registry->OpenKey(nameTableWindowKey(), true))
        return;
    // The current size is passed as the fallback, so a first opening without stored values keeps
    // the 960 by 480 of createLayout.
    if (!isMaximized() && !isMinimized())
        resize(Registry->GetInteger(u"Width"_s, width()), Registry->GetInteger(u"Height"_s, height()));
    Registry->CloseKey();
}

void TfrmNameTable::SaveWindowSize()
{
    if (!Registry || !Registry->OpenKey(nameTableWindowKey(), true))
        return;
    // A maximized or minimized window has no size worth keeping; skipping it preserves the last
    // normal width and height.
    if (!isMaximized() && !isMinimized()) {
        Registry->WriteInteger(u"Width"_s, width());
        Registry->WriteInteger(u"Height"_s, height());
    }
    Registry->CloseKey();
}

// The script options get a callback instead of a direct call, so they can open this window without
// knowing its class. It has to run before their command is used.
void InstallNameTableWindow()
{
    TfrmScriptOption::SetNameTableOpener([](TfrmObject& owner) { TfrmNameTable::ShowWindow(owner); });
}
