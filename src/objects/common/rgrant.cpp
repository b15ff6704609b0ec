/*
 * Shows one object's permissions as a list of users and a grid of check boxes, and turns clicks
 * into changes of m_model. ShowData reads the grants into the model and fills the list; selecting
 * users merges their marks into the grid; a click goes through GrantRowAfterClick into the model,
 * then to the list, and the host is told. GetSource scripts the model, not the widgets. The list's
 * items carry indexes into m_model.grantees, so list and model have to be cleared and filled
 * together. Without an owner window ShowData and GetSource do nothing.
 */
#include "objects/common/rgrant.h"

#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "core/widgets/qvsub_cancel.h"
#include "objects/common/rgrant_build.h"
#include "objects/common/rgrant_load.h"
#include "objects/common/rgrant_output_sql.h"
#include "objects/common/scriptenv_sql.h"
#include "shell/dsqlserver.h"
#include "shell/fobject.h"
#include "shell/fobject_grant.h"
#include "shell/qvforms.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The check boxes are grid columns 1 to 3: grant, grant with the right to pass it on, and deny.
// Column 0 holds the caption, so loops start at 1. SetUpPermissionGrid writes its column numbers
// out itself and has to change along with this value.
constexpr int kCheckColumns = 3;
const QString kLegend = u"\u3000* : 許可\u3000G : 許可/許可の付与\u3000D : 拒否"_s;

} // namespace

TfrmObject* TqvFormGrantHost::GrantOwnerForm() const
{
    return m_form.OwnerForm();
}

int TqvFormGrantHost::GrantObjType() const
{
    return m_form.ObjType();
}

void TqvFormGrantHost::GrantReload()
{
    m_form.ReloadRequest();
}

void TqvFormGrantHost::GrantModified()
{
    m_form.SetModified(true);
}

TfraGrant::TfraGrant(TqvForm& owner, QWidget* parent)
    : TfraGrant(std::make_unique<TqvFormGrantHost>(owner), nullptr, parent ? parent : &owner)
{
}

TfraGrant::TfraGrant(IGrantHost& host, QWidget* parent) : TfraGrant(nullptr, &host, parent) {}

// The two public constructors end here, one passing `own`, the other `host`; one of them must be
// set. The reference is taken from m_ownHost because `own` is already empty after the move, so
// m_ownHost has to be declared before m_host.
TfraGrant::TfraGrant(std::unique_ptr<IGrantHost> own, IGrantHost* host, QWidget* parent)
    : QFrame(parent), m_ownHost(std::move(own)), m_host(host ? *host : *m_ownHost)
{
    setObjectName(u"fraGrant"_s);
    createLayout();
    connectSignals();
}

TfraGrant::~TfraGrant() = default;

void TfraGrant::createLayout()
{
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(u"pnlTop"_s);

    rdoShowMode = new QGroupBox(u" 表示対象 "_s, pnlTop);
    rdoShowMode->setObjectName(u"rdoShowMode"_s);
    rdoShowOnlyGranted = new QRadioButton(u"権限付与済みのユーザーのみ表示"_s, rdoShowMode);
    rdoShowAll = new QRadioButton(u"全てのユーザーを表示"_s, rdoShowMode);
    m_showModeGroup = new QButtonGroup(this);
    // The button ids are the mode numbers that ShowMode returns and setShowMode takes: 0 for users
    // with a grant, 1 for all users.
    m_showModeGroup->addButton(rdoShowOnlyGranted, 0);
    m_showModeGroup->addButton(rdoShowAll, 1);
    rdoShowOnlyGranted->setChecked(true);
    auto* modes = new QVBoxLayout(rdoShowMode);
    modes->addWidget(rdoShowOnlyGranted);
    modes->addWidget(rdoShowAll);
    modes->addStretch();

    grpGrantOption = new QGroupBox(u" 選択したユーザーの権限"_s, pnlTop);
    grpGrantOption->setObjectName(u"grpGrantOption"_s);
    grdGrant = new TqvStringGrid(grpGrantOption);
    grdGrant->setObjectName(u"grdGrant"_s);
    // The boxes start in the view style; lstGrantSelectItem changes them to the clickable style at
    // the first selection.
    SetUpPermissionGrid(*grdGrant, 284, geViewCheckBox);
    grdGrant->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grdGrant->setCurrentCell(1, 1);
    grdGrant->setEnabled(false);
    paintCells(false);
    lblComment = new QLabel(kLegend, grpGrantOption);
    lblComment->setObjectName(u"lblComment"_s);
    lblComment->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* grant = new QVBoxLayout(grpGrantOption);
    grant->addWidget(grdGrant, 1);
    grant->addWidget(lblComment);

    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(rdoShowMode);
    top->addWidget(grpGrantOption, 1);
    pnlTop->setFixedHeight(200);

    lstGrant = new TqvListView(this);
    lstGrant->setObjectName(u"lstGrant"_s);
    lstGrant->setColumns({{u"ユーザー名"_s, 200}});
    lstGrant->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstGrant->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstGrant->setRootIsDecorated(false);
    lstGrant->setReadOnly(true);
    QList<QIcon> images;
    // Copies the icons in their own order, so an image number in a list item is an index into
    // ObjectImages.
    for (int i = 0; i < ObjectImages().count(); ++i)
        images.append(ObjectImages().icon(i));
    lstGrant->setImageList(images);
    // The selection stays marked while the grid has the focus.
    QPalette palette = lstGrant->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    lstGrant->setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlTop);
    layout->addWidget(lstGrant, 1);
}

void TfraGrant::connectSignals()
{
    // The signal idClicked comes from a user's click and not from setChecked, so setting the mode
    // in code does not start a reload.
    connect(m_showModeGroup, &QButtonGroup::idClicked, this, [this] { rdoShowModeClick(); });
    connect(lstGrant->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lstGrantSelectItem(); });
    connect(grdGrant, &TqvStringGrid::OnSetEditText, this, &TfraGrant::grdGrantSetEditText);
}

int TfraGrant::ShowMode() const
{
    // With no button checked checkedId() is -1, which counts as mode 0.
    return m_showModeGroup->checkedId() == 1 ? 1 : 0;
}

void TfraGrant::setShowMode(int mode)
{
    (mode == 1 ? rdoShowAll : rdoShowOnlyGranted)->setChecked(true);
}

// Needs FSchema and FObjName set and an owner window, which ShowData sees to before the call. Once
// a kind is found ShowData does not come here again, so the rights and columns stay for the later
// objects shown in this frame.
void TfraGrant::setUpRights()
{
    TfrmObject* owner = m_host.GrantOwnerForm();
    m_model.kind = GrantKindOf(m_host.GrantObjType(), FSchema, FObjName);
    m_model.rights = GrantRightsOf(m_model.kind, owner->serverKind());
    const int count = int(m_model.rights.size());
    // A kind without rights keeps the grid's one empty row.
    grdGrant->setRowCount(1 + std::max(count, 1));
    QList<TqvListColumn> columns{{u"ユーザー名"_s, 200}};
    for (int r = 0; r < count; ++r) {
        const GrantRight& right = m_model.rights[std::size_t(r)];
        // Right r sits in grid row r + 1, below the header, and in list column r + 1, after the
        // user name. In a list item's subItems, which leave out the name, its index is r itself.
        grdGrant->setCells(0, r + 1, right.caption);
        for (int c = 1; c <= kCheckColumns; ++c)
            grdGrant->setCells(c, r + 1, QString());
        columns.append({right.name, GrantColumnWidth(m_model.kind), Qt::AlignHCenter});
    }
    lstGrant->setColumns(columns);
}

void TfraGrant::ShowData(const QString& Database, const QString& Schema, const QString& ObjName)
{
    TfrmObject* owner = m_host.GrantOwnerForm();
    if (!owner)
        return;
    // Kept for later calls: setUpRights reads the names next, GetSource puts them in the script,
    // and rdoShowModeClick loads the same object again with them.
    FDatabase = Database;
    FSchema = Schema;
    FObjName = ObjName;
    // A frame without its object looks again: the window may know it now.
    if (m_model.kind == 0 || m_model.kind == kGrantNoObjectKind)
        setUpRights();

    const WaitCursor wait;
    // Remembers the mode the list is filled with, so that rdoShowModeClick can tell whether a
    // reload took place.
    m_filledMode = ShowMode();
    lstGrant->setUpdatesEnabled(false);
    // Turns painting on again however the function is left, also by the early return below or by
    // an exception.
    const auto listBack = qScopeGuard([this] { lstGrant->setUpdatesEnabled(true); });
    // The list is cleared before the grantees: if clearing sends a selection change, the indexes
    // in its items still point at existing grantees.
    lstGrant->clear();
    m_model.grantees.clear();
    // Called directly so that the grid is emptied and disabled even when clear() sends no
    // selection change.
    lstGrantSelectItem();
    if (m_model.kind == kGrantNoObjectKind) {
        lblComment->setText(u"オブジェクトのスキーマと名前を読み取れなかったため、権限を表示・変更できません。"_s);
        return;
    }
    lblComment->setText(kLegend);

    QStringList grantees;
    owner->GetUser(grantees, Database, true);
    loadGrants(owner->dmSQLServer()->Connection(), owner->serverKind(),
               GrantTarget{Database, Schema, ObjName}, grantees, ShowMode() == 1, m_model);
    fillList();
}

// Each item's last value is its index in m_model.grantees, which selectedGrantees reads back. The
// grantees must therefore not be reordered or removed while the list stands.
void TfraGrant::fillList()
{
    std::vector<TqvListItem> items;
    items.reserve(m_model.grantees.size());
    for (std::size_t i = 0; i < m_model.grantees.size(); ++i) {
        const Grantee& g = m_model.grantees[i];
        QStringList marks;
        marks.reserve(qsizetype(g.current.size()));
        for (GrantMark m : g.current)
            marks << GrantMarkText(m);
        items.push_back(TqvListItem{g.name, std::move(marks), g.image, int(i)});
    }
    lstGrant->addItems(std::move(items));
}

// Appends to S without reading the server, so changes clicked but not yet saved are in the script.
void TfraGrant::GetSource(QStringList& S) const
{
    TfrmObject* owner = m_host.GrantOwnerForm();
    if (!owner)
        return;
    const ScriptEnv env = ScriptEnvFromOptions(smShow, owner->serverKind(),
                                               owner->g_DataBase, owner->g_Schema, owner->g_Server);
    S << grantScript(m_model, FSchema, FObjName, env);
}

void TfraGrant::rdoShowModeClick()
{
    switch (m_model.kind) {
    case 45:
    case 47:
    case 51:
    case 52:
    case 58:
    case 60:
        // For these kinds the host does the reload and may decline it. A reload that reaches
        // ShowData sets m_filledMode to the new mode, so a difference afterwards means the old
        // list is still there. Filled with 0, switched to 1 and declined, the buttons go back to
        // 0.
        m_host.GrantReload();
        // A host that kept its changes did not fill the list again: the buttons say what it shows.
        if (ShowMode() != m_filledMode) {
            const QSignalBlocker quiet(m_showModeGroup);
            setShowMode(m_filledMode);
        }
        break;
    default:
        ShowData(FDatabase, FSchema, FObjName);
        break;
    }
}

// Returns indexes into m_model.grantees, not list rows, as the model's mergedRow and apply are
// given them.
std::vector<int> TfraGrant::selectedGrantees() const
{
    std::vector<int> selected;
    for (int row : lstGrant->selectedRows())
        selected.push_back(lstGrant->item(row).data.toInt());
    return selected;
}

void TfraGrant::paintCells(bool selected)
{
    // Without a selection the cells take the button face, as the disabled grid shows them.
    QPalette palette = grdGrant->palette();
    const QColor base = selected ? QColor(Qt::white) : palette.color(QPalette::Active, QPalette::Button);
    // The three groups get the same color; otherwise the cells would change their look when the
    // grid loses the focus or is disabled.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, base);
    grdGrant->setPalette(palette);
}

void TfraGrant::showRow(int right, const GrantRow& row)
{
    grdGrant->setCells(1, right + 1, row.grant ? u"1"_s : QString());
    grdGrant->setCells(2, right + 1, row.withGrant ? u"1"_s : QString());
    grdGrant->setCells(3, right + 1, row.deny ? u"1"_s : QString());
}

// Runs on each selection change and from ShowData. With several users the grid shows one row per
// right, merged by the model from their marks; with none it shows empty rows and is disabled.
void TfraGrant::lstGrantSelectItem()
{
    const std::vector<int> selected = selectedGrantees();
    const bool any = !selected.empty();
    grdGrant->setUpdatesEnabled(false);
    const auto gridBack = qScopeGuard([this] { grdGrant->setUpdatesEnabled(true); });
    // Done once per frame; from then on setEnabled alone decides whether the boxes take clicks.
    if (any && !m_editable) {
        m_editable = true;
        for (int c = 1; c <= kCheckColumns; ++c)
            grdGrant->SetEditStyles(c, geCheckBox);
    }
    grdGrant->setEnabled(any);
    paintCells(any);
    // Only shows: the marks of the selection stay as they are.
    for (int r = 0; r < int(m_model.rights.size()); ++r)
        showRow(r, any ? m_model.mergedRow(selected, r) : GrantRow{});
}

// Takes a click on one box for all selected users. Column 3 in grid row 2 is deny for right 1, so
// the model's right 1 changes and the list gets its new mark in subItems[1].
void TfraGrant::grdGrantSetEditText(int col, int row, const QString& value)
{
    const int right = row - 1;
    // Also stops a click in the one empty row of a kind without rights: there right is 0 and so is
    // the number of rights.
    if (col < 1 || col > kCheckColumns || right < 0 || right >= int(m_model.rights.size()))
        return;
    const std::vector<int> selected = selectedGrantees();
    if (selected.empty())
        return;
    const GrantRow before{grdGrant->GetChecked(1, row), grdGrant->GetChecked(2, row), grdGrant->GetChecked(3, row)};
    const GrantRow after = GrantRowAfterClick(before, GrantColumn(col), value == u"1"_s);
    // A click can change the other boxes of the row too, so all three are written back, and this
    // before apply, whose false return ends the function.
    showRow(right, after);
    if (!m_model.apply(selected, right, after))
        return;
    const QString mark = GrantMarkText(GrantMarkOf(after));
    // Just the one mark is replaced in each selected row, so the list is not filled again and the
    // selection can stay.
    for (int listRow : lstGrant->selectedRows()) {
        TqvListItem item = lstGrant->item(listRow);
        if (right < item.subItems.size())
            item.subItems[right] = mark;
        lstGrant->setItem(listRow, std::move(item));
    }
    m_host.GrantModified();
}

// Prepares the grid with the header and one empty row; the caller sets the real row count later,
// as setUpRights does.
void SetUpPermissionGrid(TqvStringGrid& grid, int privilegeWidth, int checkStyle)
{
    grid.setColCount(4);
    grid.setRowCount(2);
    grid.setFixedCols(0);
    grid.setFixedRows(1);
    grid.setHeader({u"権限"_s, u"許可"_s, u"許可の付与"_s, u"拒否"_s});
    // A width of 284 for the captions and three times 75 make 509; the minimum width below adds
    // the scroll bar and the frame to that.
    const int widths[] = {privilegeWidth, 75, 75, 75};
    for (int c = 0; c < 4; ++c)
        grid.setColWidths(c, widths[c]);
    for (int c = 1; c <= 3; ++c)
        grid.SetEditStyles(c, TqvGridEditStyle(checkStyle));
    grid.setGridMode(geNormal);
    // Captions are not edited; only the check boxes take clicks.
    grid.setOptions(grid.Options() & ~TqvGridOptions(goEditing));
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    // The four columns side by side, beside the scroll bar.
    grid.setMinimumWidth(privilegeWidth + 3 * 75 + grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                         2 * grid.frameWidth() + 2);
}

void InstallGrantOutput()
{
    // The function captures nothing and takes connection, server kind and script options from the
    // `list` it is given, so it serves any object list and can be installed before one exists.
    SetGrantOutput([](TfrmObject& list, const QString& Database, const QString& Schema, const QString& ObjectName,
                      QIODevice& stream, bool memory, bool IsDB) {
        const ScriptEnv env = ScriptEnvFromOptions(smText, list.serverKind(), list.g_DataBase,
                                                   list.g_Schema, list.g_Server);
        OutputGrant(list.dmSQLServer()->Connection(), env, GrantOutputRequest{Database, Schema, ObjectName, IsDB},
                    ScriptStream{&stream, memory});
    });
}
