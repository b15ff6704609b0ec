/*
 * Lets the user edit and revoke permissions on the objects selected in an object list window.
 * GetSelectedObjects copies the selection to m_items, ShowGrant reads the privileges and listed
 * permissions of each object, and lstUserClick reads the marks of the chosen principal and fills
 * the grid. Clicks in the grid go to m_edit; Compile turns its changes into statements, runs them
 * and reads everything again. m_items, m_privileges and m_marks are parallel, so they must be
 * refilled in that order. m_busy holds off reloads on activation, m_filling the grid's edit
 * signal.
 */
#include "security/fgrant.h"

#include "controls/qvcmdbar.h"
#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "controls/selectionloop.h"
#include "core/qvsub_options.h"
#include "core/qvsub_text.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "objects/common/rgrant.h"
#include "security/fgrant_build.h"
#include "security/fgrant_load.h"
#include "security/secform_sql.h"
#include "security/frole.h"
#include "security/fuser.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "shell/transaction_sql.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSplitter>
#include <QVBoxLayout>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kGrantSizeKey = u"GUI\\GRANT"_s;
constexpr int kGrantHelpContext = 20800;
constexpr int kGrantIcon = 91;
// Grid columns 1 to 3 are the boxes for grant, grant option and deny; column 0 holds the privilege
// name.
constexpr int kGrantCheckColumns = 3;
const QString kMixedMark = u"―"_s;

QLabel* captionPanel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // A label does not fill its background by default; without this the role set next would not
    // show.
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Mid);
    label->setForegroundRole(QPalette::BrightText);
    label->setContentsMargins(2, 2, 2, 2);
    return label;
}

} // namespace

TfrmGrant* TfrmGrant::Create(TfrmObject& AOwner)
{
    const TdmSQLServer& dm = *AOwner.dmSQLServer();
    const QString caption = GrantCaption(dm.Login(), dm.Server(), dm.DataBase()) + AOwner.ConnectionSuffix();
    // The caption carries login, server, database and connection suffix and serves as the key of
    // the search. The title set below must be the same string, or a second window for the same
    // connection would not find this one.
    if (AOwner.mainForm().FindWindow<TfrmGrant>(caption, true))
        throw SilentAbort();
    auto* window = new TfrmGrant(AOwner);
    try {
        window->CreateTaskButton();
        window->SetObjectIcon(kGrantIcon);
        window->FormCreate();
        // Must be set before ShowUser, which reads the principals of this database.
        window->m_database = dm.DataBase();
        window->setWindowTitle(caption);
        window->SetTaskCaption(AOwner.GetConnectInfo(QString(), QString(), true));
        window->ShowUser();
    } catch (...) {
        // ShowUser queries the server and can throw. The window has not been shown yet, so it is
        // deleted here before the error goes on.
        delete window;
        throw;
    }
    window->ShowChild();
    // Activation reads the selection; a window shown without becoming active reads it now.
    if (window->m_items.empty())
        window->refresh();
    return window;
}

TfrmGrant::TfrmGrant(TfrmObject& owner) : TqvForm(owner)
{
    setObjectName(u"frmGrant"_s);
    setWindowTitle(u"権限付与"_s);
    resize(760, 520);
    SetHelpContext(this, kGrantHelpContext);
    // The order matters: the layout puts the actions on the command bar, and the signals need both
    // actions and widgets.
    createActions();
    createLayout();
    connectSignals();
}

TfrmGrant::~TfrmGrant() = default;

void TfrmGrant::createActions()
{
    const TqvImageList& images = mainForm().imgButton();
    actExec = new QAction(images.icon(28), u"実行(&E)"_s, this);
    actExec->setObjectName(u"actExec"_s);
    actExec->setToolTip(u"権限の付与を行います。"_s);
    actExec->setStatusTip(u"権限の付与を行います。"_s);
    actExit = new QAction(images.icon(42), u"終了(&X)"_s, this);
    actExit->setObjectName(u"actExit"_s);
    popRevoke = new QAction(u"権限の取消(&R)"_s, this);
    popRevoke->setObjectName(u"popRevoke"_s);
    mnuObject = new QMenu(u"権限付与(&O)"_s, this);
    mnuObject->setObjectName(u"mnuObject"_s);
    mnuObject->addAction(actExec);
    popObj = new QMenu(this);
    popObj->setObjectName(u"popObj"_s);
    popObj->addAction(popRevoke);
}

void TfrmGrant::createLayout()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    tolCmd = new TqvCommandBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setButtonWidth(78);
    tolCmd->addAction(actExec);
    tolCmd->addAction(actExit);
    root->addWidget(tolCmd);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(u"splGrant"_s);
    auto* pnlGrant = new QWidget(split);
    pnlGrant->setObjectName(u"pnlGrant"_s);
    auto* grantBox = new QVBoxLayout(pnlGrant);
    grantBox->setContentsMargins(0, 0, 0, 0);
    grantBox->setSpacing(0);
    auto* header = new QWidget(pnlGrant);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(0);
    pnlTop = captionPanel(u" ユーザー一覧"_s, u"pnlTop"_s, header);
    lblTopRight = captionPanel(u" 権限一覧"_s, u"lblTopRight"_s, header);
    headerRow->addWidget(pnlTop, 1);
    // The stretch of 1 to 2 repeats that of the list and the grid below, so each caption stays
    // above its pane.
    headerRow->addWidget(lblTopRight, 2);
    grantBox->addWidget(header);
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    lstUser = new TqvListView(pnlGrant);
    lstUser->setObjectName(u"lstUser"_s);
    lstUser->setColumns({{u"名前"_s, 160}, {u"タイプ"_s, 60}});
    lstUser->setSelectionMode(QAbstractItemView::SingleSelection);
    lstUser->header()->setStretchLastSection(false);
    // The name column takes the spare width; the type column keeps its own because the last
    // section no longer stretches.
    lstUser->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // The icons are copied in index order, so the image numbers given to the items in ShowUser are
    // positions in the main window's list.
    QList<QIcon> icons;
    for (int i = 0; i < mainForm().imgMain().count(); ++i)
        icons.append(mainForm().imgMain().icon(i));
    lstUser->setImageList(icons);
    body->addWidget(lstUser, 1);
    grdGrant = new TqvStringGrid(pnlGrant);
    grdGrant->setObjectName(u"grdGrant"_s);
    SetUpPermissionGrid(*grdGrant, 174, geCheckBox);
    body->addWidget(grdGrant, 2);
    grantBox->addLayout(body, 1);
    split->addWidget(pnlGrant);

    auto* pnlList = new QWidget(split);
    auto* listBox = new QVBoxLayout(pnlList);
    listBox->setContentsMargins(0, 0, 0, 0);
    listBox->setSpacing(0);
    pnlBottom = captionPanel(u" 付与済みの権限"_s, u"pnlBottom"_s, pnlList);
    listBox->addWidget(pnlBottom);
    lstGrant = new TqvListView(pnlList);
    lstGrant->setObjectName(u"lstGrant"_s);
    lstGrant->setColumns({{u"権限付与先"_s, 140}, {u"権限名"_s, 120}, {u"状態"_s, 124}, {u"オブジェクト名"_s, 200}});
    lstGrant->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstGrant->setContextMenuPolicy(Qt::CustomContextMenu);
    listBox->addWidget(lstGrant, 1);
    split->addWidget(pnlList);
    split->setSizes({300, 200});
    root->addWidget(split, 1);

    // A privilege the objects hold differently: the boxes give way to a grey "―".
    grdGrant->setOnDrawCell([this](QPainter* painter, int col, int row, const QStyleOptionViewItem& option) {
        // Grid row 0 is the header, so grid row 1 is entry 0 of m_edit. The range check also
        // covers the blank body row shown when there are no entries.
        const int index = row - 1;
        if (col < 1 || index < 0 || index >= int(m_edit.rows().size()) || !m_edit.rows()[std::size_t(index)].mixed)
            return;
        painter->fillRect(option.rect, grdGrant->palette().color(QPalette::Button));
        painter->setPen(grdGrant->palette().color(QPalette::Disabled, QPalette::Text));
        painter->drawText(option.rect, Qt::AlignCenter, kMixedMark);
    });
}

void TfrmGrant::connectSignals()
{
    connect(actExec, &QAction::triggered, this, [this] {
        if (actExec->isEnabled())
            RunUserAction([this] { Compile(this); }, windowTitle());
    });
    connect(actExit, &QAction::triggered, this, [this] {
        // Inside the MDI area the frame has to be closed along with its content; without a frame
        // the window closes itself.
        if (QMdiSubWindow* sub = subWindow())
            sub->close();
        else
            close();
    });
    // A failure's box names this window: the editor works beside the object list it serves.
    connect(popRevoke, &QAction::triggered, this,
            [this] { RunUserAction([this] { popRevokeClick(); }, windowTitle()); });
    connect(lstUser, &TqvListView::OnChange, this,
            [this] { RunUserAction([this] { lstUserClick(); }, windowTitle()); });
    connect(lstUser, &QAbstractItemView::doubleClicked, this,
            [this] { RunUserAction([this] { lstUserDblClick(); }, windowTitle()); });
    connect(grdGrant, &TqvStringGrid::OnSetEditText, this, &TfrmGrant::grdGrantSetEditText);
    connect(lstGrant, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Enabled afresh at each opening, since popRevokeClick does nothing without selected rows.
        popRevoke->setEnabled(!lstGrant->selectedRows().isEmpty());
        popObj->popup(lstGrant->viewport()->mapToGlobal(at));
    });
}

// An empty string means that no principal is selected; lstUserClick and Compile test for it.
QString TfrmGrant::SelectedPrincipal() const
{
    const int row = lstUser->Selected();
    return row < 0 ? QString() : lstUser->item(row).caption;
}

void TfrmGrant::updateActions()
{
    actExec->setEnabled(lstUser->Selected() >= 0);
}

// Reads the owner's selection again whenever the window becomes active. The m_busy test matters
// because an activation in the middle of a run would replace m_items and m_privileges while a loop
// is still indexing them.
void TfrmGrant::FormActivate()
{
    TqvForm::FormActivate();
    // Ticks not yet run stay: a read now would drop them unasked, and the window keeps
    // showing the objects they are for until they run or the user chooses a principal again.
    if (!m_busy && OwnerForm() && !m_edit.touched())
        RunUserAction([this] { refresh(); }, windowTitle());
}

void TfrmGrant::refresh()
{
    // Comes first, as ShowGrant loads for whatever m_items holds.
    GetSelectedObjects();
    ShowGrant();
}

void TfrmGrant::GetSelectedObjects()
{
    // Cleared before the owner is checked, so without an owner the window is left with no objects
    // rather than with old ones.
    m_items.clear();
    const TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const TqvListView& list = *owner->lstObject();
    for (const int row : list.selectedRows()) {
        const TqvListItem& item = list.item(row);
        m_items.push_back(GrantObject{item.subItems.value(0), item.subItems.value(1), item.caption, item.imageIndex});
    }
}

void TfrmGrant::ShowUser()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    QStringList names;
    owner->GetUser(names, m_database, true);
    Connection& db = owner->dmSQLServer()->Connection();
    // The items are complete before the list is touched; a read that throws leaves the list as it
    // was.
    std::vector<TqvListItem> items;
    for (const QString& name : names) {
        // This runs one query for each name.
        const bool user = loadIsUser(db, m_database, name);
        // The image number is more than decoration: lstUserDblClick uses 2 and 68 to choose
        // between the user and the role window. Change both places together.
        items.push_back(TqvListItem{name, {user ? u"USER"_s : u"ROLE"_s}, user ? 2 : 68});
    }
    lstUser->BeginUpdate();
    // Declared right after BeginUpdate, so the list is released on an exception too.
    const auto done = qScopeGuard([this] { lstUser->EndUpdate(); });
    lstUser->clear();
    lstUser->addItems(std::move(items));
}

void TfrmGrant::ShowGrant()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const WaitCursor wait;
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    const ServerKind server = owner->serverKind();
    Connection& db = owner->dmSQLServer()->Connection();
    // Refilled below with one entry per object, at the same index as in m_items.
    m_privileges.clear();
    {
        lstGrant->BeginUpdate();
        const auto listDone = qScopeGuard([this] { lstGrant->EndUpdate(); });
        lstGrant->clear();
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const GrantObject& object = m_items[i];
            m_privileges.push_back(ObjectPrivileges(object.type, server));
            QList<ListedGrant> listed;
            RunRead([&] { listed = loadObjectGrants(db, object, server); },
                    u"%1 の権限を読み込めませんでした。"_s.arg(object.shown()));
            std::vector<TqvListItem> rows;
            for (const ListedGrant& g : listed) {
                // The item carries the index of its object in m_items. Row numbers would not do,
                // because the list is sorted afterwards and popRevokeClick removes rows.
                rows.push_back(TqvListItem{g.grantee, {g.privilege, PrivTypeText(g.privType), object.shown()}, -1,
                                           QVariant(int(i))});
            }
            lstGrant->addItems(std::move(rows));
        }
    }
    // The rows follow the last object alone. With mixed selections another object may lack one of
    // these privileges; GrantStatements leaves that row out for it.
    m_edit.setPrivileges(m_privileges.empty() ? QStringList() : m_privileges.back());
    lstGrant->Sort();
    // Has to follow the loop, because the marks are read against m_privileges.
    lstUserClick();
}

void TfrmGrant::lstUserClick()
{
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const WaitCursor wait;
    // ShowGrant calls this while it is busy itself. Restoring the earlier value, not false, keeps
    // the flag up until the outer load ends; after a plain click it falls back to false.
    const bool wasBusy = m_busy;
    m_busy = true;
    const auto idle = qScopeGuard([this, wasBusy] { m_busy = wasBusy; });
    const QString principal = SelectedPrincipal();
    // Gives each object an empty set of marks, so nothing of the previous principal remains and
    // the index matches m_items even when no principal is chosen.
    m_marks.assign(m_items.size(), ObjectMarks());
    if (principal.isEmpty()) {
        m_edit.clear();
    } else {
        const ServerKind server = owner->serverKind();
        Connection& db = owner->dmSQLServer()->Connection();
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // Needs m_privileges[i], so ShowGrant must have run for the present m_items.
            RunRead([&] { m_marks[i] = loadPrincipalMarks(db, m_items[i], principal, m_privileges[i], server); },
                    u"%1 に対する %2 の権限を読み込めませんでした。"_s.arg(m_items[i].shown(), principal));
        }
        m_edit.load(m_privileges, m_marks);
    }
    showGrid();
    // The grid now shows what was just read, so there is nothing pending.
    SetModified(false);
    updateActions();
}

void TfrmGrant::showGrid()
{
    const bool any = lstUser->Selected() >= 0;
    // Writing the cells can raise the grid's edit signal; with the flag up, grdGrantSetEditText
    // ignores it and the fill is not taken for clicks of the user.
    m_filling = true;
    const auto filled = qScopeGuard([this] { m_filling = false; });
    grdGrant->setUpdatesEnabled(false);
    const auto painted = qScopeGuard([this] { grdGrant->setUpdatesEnabled(true); });
    const std::vector<GrantGridRow>& rows = m_edit.rows();
    // A grid keeps one body row even when there is nothing to show.
    grdGrant->setRowCount(1 + std::max<int>(1, int(rows.size())));
    // Five entries give six grid rows with the header. No entries give two, and the single body
    // row is written from a default entry, which clears what stood there before.
    for (int r = 0; r < std::max<int>(1, int(rows.size())); ++r) {
        const GrantGridRow row = r < int(rows.size()) ? rows[std::size_t(r)] : GrantGridRow{};
        grdGrant->setCells(0, r + 1, row.privilege);
        grdGrant->setCells(1, r + 1, row.row.grant ? u"1"_s : QString());
        grdGrant->setCells(2, r + 1, row.row.withGrant ? u"1"_s : QString());
        grdGrant->setCells(3, r + 1, row.row.deny ? u"1"_s : QString());
    }
    // Without a principal the cells take the button face and the grid takes no clicks.
    QPalette palette = grdGrant->palette();
    const QColor base = any ? palette.color(QPalette::Active, QPalette::Base)
                            : palette.color(QPalette::Active, QPalette::Button);
    // All three groups are set because a disabled grid paints with the Disabled group and an
    // inactive window with the Inactive one.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, any ? QColor(Qt::white) : base);
    grdGrant->setPalette(palette);
    grdGrant->setEnabled(any);
    grdGrant->viewport()->update();
}

void TfrmGrant::grdGrantSetEditText(int col, int row, const QString& value)
{
    // Lets through only clicks on the boxes of real entries. With no entries the size is 0, so the
    // blank body row 1 is rejected before m_edit is indexed.
    if (m_filling || col < 1 || col > kGrantCheckColumns || row < 1 || row > int(m_edit.rows().size()))
        return;
    m_edit.click(row - 1, GrantColumn(col), value == u"1"_s);
    m_filling = true;
    const auto filled = qScopeGuard([this] { m_filling = false; });
    // One click can affect the other boxes of the row, so all three are written back from the
    // model instead of trusting the cell that was edited. The flag set above stops these writes
    // from coming back in here as clicks.
    const GrantRow shown = m_edit.rows()[std::size_t(row - 1)].row;
    grdGrant->setCells(1, row, shown.grant ? u"1"_s : QString());
    grdGrant->setCells(2, row, shown.withGrant ? u"1"_s : QString());
    grdGrant->setCells(3, row, shown.deny ? u"1"_s : QString());
    grdGrant->viewport()->update();
}

void TfrmGrant::Compile(QObject* Sender)
{
    Q_UNUSED(Sender);
    TfrmObject* owner = OwnerForm();
    if (!owner)
        return;
    const QString principal = SelectedPrincipal();
    if (principal.isEmpty()) {
        MsgBox(u"ユーザーを選択して下さい。"_s, MB_ICONWARNING);
        throw SilentAbort();
    }
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    // The principals and objects are listed as the server names them.
    const QString grantee = BracketRawName(principal);
    // All statements are built before the question is asked, so nothing is sent if there is no
    // change or the user declines. Entry i belongs to m_items[i]; an empty entry is an object that
    // needs no change.
    std::vector<QStringList> perObject;
    bool anyChange = false;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        perObject.push_back(GrantStatements(m_edit, m_privileges[i], m_marks[i], m_items[i].twoPartName(), grantee));
        anyChange = anyChange || !perObject.back().isEmpty();
    }
    if (!anyChange) {
        // The grid holds what the objects already have: there is nothing to grant.
        MsgBox(u"変更箇所が見つかりませんでした。"_s, MB_ICONWARNING);
        return;
    }
    if (MsgBox(u"権限を付与しますか？"_s, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Connection& connection = owner->dmSQLServer()->Connection();
    bool stopped = false;
    {
        // The block ends the cancel scope and resets the status message before the reload and the
        // closing message box.
        const CancelScope cancel;
        const auto status = qScopeGuard([this] { mainForm().SetDefMessage(); });
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // Esc is looked at between objects, not between statements, so a REVOKE and the GRANT
            // that follows it for the same object are not separated by a cancel.
            if (EscPressed()) {
                stopped = true;
                break;
            }
            mainForm().SetLoopMessage(int(i) + 1, int(m_items.size()));
            const GrantObject& object = m_items[i];
            // A refused GRANT, DENY or REVOKE ends the run; what ran before it stays.
            const bool ran = RunUserAction(
                [&] {
                    for (const QString& statement : perObject[i]) {
                        // Outside any open work: each change stands on its own.
                        if (!runOutsideTransaction(connection, [&] {
                                // The use line is put before each single statement, because the
                                // selected objects may lie in different databases.
                                owner->ExecuteSQL(ServerDatabaseUse(object.database) + statement);
                            }))
                            throw SilentAbort();
                    }
                },
                u"%1 に対する %2 の権限を変更できませんでした。"_s.arg(object.shown(), principal));
            // This leaves before the reload and the closing message, so the ticks in the grid stay
            // as the user set them.
            if (!ran)
                throw SilentAbort();
        }
    }
    // Read again after a cancel as well: part of the objects may have changed, and the marks that
    // the next run compares with must match the server.
    ShowGrant();
    if (stopped)
        MsgBox(u"権限の付与を中断しました。中断までに付与した権限はそのままです。"_s, MB_ICONWARNING);
    else
        MsgBox(u"権限を付与しました。"_s, MB_ICONINFORMATION);
}

void TfrmGrant::popRevokeClick()
{
    TfrmObject* owner = OwnerForm();
    if (!owner || lstGrant->selectedRows().isEmpty())
        return;
    if (MsgDlgCheck(u"オブジェクト権限を取り消しますか？"_s, MB_YESNO | MB_ICONQUESTION, {}) != IDYES)
        return;
    // Keeps an activation from reloading m_items and the list while the walk below depends on
    // both.
    m_busy = true;
    const auto idle = qScopeGuard([this] { m_busy = false; });
    TqvListSelection selection(*lstGrant);
    {
        ListLoopScope scope(*lstGrant);
        (void)walkSelection(selection, ListLoopScope::cancelFn(), scope.progressFn(), [&](int row) {
            // A copy, so the values stay usable whatever happens to the row during the step.
            const TqvListItem item = lstGrant->item(row);
            const int index = item.data.toInt();
            // An index outside m_items names no object, so the row is kept and nothing is sent for
            // it.
            if (index < 0 || index >= int(m_items.size()))
                return StepResult::Keep;
            const GrantObject& object = m_items[std::size_t(index)];
            // Sub-item 0 is the privilege as ShowGrant stored it; the caption is the principal it
            // was given to, which need not be the one chosen in the upper list.
            const QString privilege = item.subItems.value(0).trimmed();
            // The walk ends at a refusal; the permissions revoked before it leave the list.
            if (!RunUserAction(
                    [&] {
                        owner->ExecuteSQL(ServerDatabaseUse(object.database)
                                          + RevokeListedSql(privilege, object.twoPartName(), BracketRawName(item.caption)));
                    },
                    u"%1 に対する %2 の %3 権限を取り消せませんでした。"_s.arg(object.shown(), item.caption, privilege)))
                throw SilentAbort();
            // The revoked row is taken out of the list directly, without another read from the
            // server.
            return StepResult::Remove;
        });
    }
    MsgBox(u"権限を取り消しました。"_s, MB_ICONINFORMATION);
}

void TfrmGrant::lstUserDblClick()
{
    TfrmObject* owner = OwnerForm();
    const int row = lstUser->Selected();
    if (!owner || row < 0)
        return;
    const TqvListItem item = lstUser->item(row);
    // The kind is told by the image number that ShowUser assigned, not by the type text in the
    // second column.
    if (item.imageIndex == 2 || item.imageIndex == 3) {
        // On Azure a user opens no window while the owner's current database is master, in
        // whatever case the name is written.
        if (owner->IsAzure() && owner->g_DataBase.toLower() == u"master"_s)
            return;
        TfrmUser::Create(*owner, owner->g_DataBase, item.caption, Option.OpenMode);
    } else if (item.imageIndex == 68) {
        // The role window is given the role's owner as well, which the list does not hold; the
        // name is empty when the query finds no row.
        const QString roleOwner = loadRoleOwner(owner->dmSQLServer()->Connection(), item.caption, owner->serverKind());
        TfrmRole::Create(*owner, owner->g_DataBase, roleOwner, item.caption, Option.OpenMode);
    }
}

bool TfrmGrant::FormKeyDown(QKeyEvent* event)
{
    // Delete revokes only while the permission list has the focus and no modifier is held;
    // otherwise the key goes on to the base class. Returning true marks it as handled.
    if (lstGrant->hasFocus() && event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        RunUserAction([this] { popRevokeClick(); }, windowTitle());
        return true;
    }
    return TqvForm::FormKeyDown(event);
}

void TfrmGrant::LoadWindowSize()
{
    (void)LoadNormalWindowSize(*this, kGrantSizeKey);
}

// Uses the same key as LoadWindowSize; the two must stay equal for a saved size to be found again.
void TfrmGrant::SaveWindowSize()
{
    SaveNormalWindowSize(*this, kGrantSizeKey);
}

void InstallGrantWindow()
{
    // The handler receives the window the command was called on and captures nothing, so one
    // registration serves them all.
    TfrmObject::SetObjectCommand(u"actGrant"_s, [](TfrmObject& window) {
        if (window.lstObject()->Selected() >= 0)
            TfrmGrant::Create(window);
    });
}
