// The リソース page: the list of securables, the grid of their permissions, the cell rules.
#include "security/rsecres.h"

#include "controls/qvcomctrls.h"
#include "controls/qvgrid.h"
#include "controls/qvimagelist.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_msg.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kGridRowHeight = 18;
// One width per grid column, 530 in total, indexed like the headers in createLayout: permission,
// grantor, then the three check columns. Another column needs an entry here as well as a new
// column count.
const int kGridWidths[] = {175, 130, 75, 75, 75};

} // namespace

// The widgets must exist before the connections and event filters are set. The radio buttons are
// connected by clicked, which a setChecked from code does not emit, so only a user's choice asks
// the host to reload.
TfraSecResource::TfraSecResource(ISecResourceHost& host, QWidget* parent) : QFrame(parent), m_host(host)
{
    setObjectName(u"fraResource"_s);
    createLayout();
    connect(rdogrant, &QRadioButton::clicked, this, [this] { m_host.ResourceReload(); });
    connect(rdoall, &QRadioButton::clicked, this, [this] { m_host.ResourceReload(); });
    connect(lstResource->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { lstResourceSelectItem(); });
    connect(grdGrant, &TqvStringGrid::OnSetEditText, this, &TfraSecResource::grdGrantSetEditText);
    lstResource->viewport()->installEventFilter(this);
    grdGrant->viewport()->installEventFilter(this);
}

TfraSecResource::~TfraSecResource() = default;

void TfraSecResource::createLayout()
{
    pnlvisible = new QWidget(this);
    pnlvisible->setObjectName(u"pnlvisible"_s);
    lblvisible = new QLabel(u"表示対象"_s, pnlvisible);
    lblvisible->setObjectName(u"lblvisible"_s);
    rdogrant = new QRadioButton(u"権限付与済みのリソースを表示"_s, pnlvisible);
    rdogrant->setObjectName(u"rdogrant"_s);
    // The page starts with the granted securables only; ShowResource reads rdoall to choose the
    // wider list.
    rdogrant->setChecked(true);
    rdoall = new QRadioButton(u"全ての保護可能なリソースを表示"_s, pnlvisible);
    rdoall->setObjectName(u"rdoall"_s);
    auto* top = new QHBoxLayout(pnlvisible);
    top->setContentsMargins(4, 2, 4, 2);
    top->addWidget(lblvisible);
    top->addWidget(rdogrant);
    top->addWidget(rdoall);
    top->addStretch(1);

    spl2 = new QSplitter(Qt::Vertical, this);
    spl2->setObjectName(u"spl2"_s);
    lstResource = new TqvListView(spl2);
    lstResource->setObjectName(u"lstResource"_s);
    lstResource->setColumns({{u"リソース名"_s, 150}, {u"種別"_s, 140}});
    lstResource->setSelectionMode(QAbstractItemView::SingleSelection);
    lstResource->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstResource->setRootIsDecorated(false);
    lstResource->setReadOnly(true);
    // The icons are copied in their ObjectImages order, so the image number of a securable class
    // can be used directly as the list item's image index.
    QList<QIcon> images;
    for (int i = 0; i < ObjectImages().count(); ++i)
        images.append(ObjectImages().icon(i));
    lstResource->setImageList(images);
    // The selection stays marked while the grid has the focus.
    QPalette palette = lstResource->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    lstResource->setPalette(palette);

    auto* pnlGrant = new QWidget(spl2);
    pnlGrant->setObjectName(u"pnlGrant"_s);
    pnlGrantTitle = new QLabel(u"明示的な権限"_s, pnlGrant);
    pnlGrantTitle->setObjectName(u"pnlGrantTitle"_s);
    pnlGrantTitle->setFrameShape(QFrame::Panel);
    grdGrant = new TqvStringGrid(pnlGrant);
    grdGrant->setObjectName(u"grdGrant"_s);
    grdGrant->setColCount(5);
    // One fixed header row and one empty row: the grid's resting state, to which ShowResource
    // returns it.
    grdGrant->setRowCount(2);
    grdGrant->setFixedCols(0);
    grdGrant->setFixedRows(1);
    grdGrant->setHeader({u"権限名"_s, u"権限の許可者"_s, u"許可"_s, u"許可の有無"_s, u"拒否"_s});
    for (int c = 0; c < 5; ++c)
        grdGrant->setColWidths(c, kGridWidths[c]);
    grdGrant->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    grdGrant->setGridMode(geNormal);
    setCheckCells(false);
    auto* grant = new QVBoxLayout(pnlGrant);
    grant->setContentsMargins(0, 0, 0, 0);
    grant->setSpacing(0);
    grant->addWidget(pnlGrantTitle);
    grant->addWidget(grdGrant, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlvisible);
    layout->addWidget(spl2, 1);
}

// Editing by typing is switched off in both cases; the argument only decides whether the check
// columns react to a click or merely show their state.
void TfraSecResource::setCheckCells(bool editable)
{
    // Names and grantors are never edited; the check cells only while a securable is shown.
    grdGrant->setOptions(grdGrant->Options() & ~TqvGridOptions(goEditing));
    for (int c = kColGrant; c <= kColDeny; ++c)
        grdGrant->SetEditStyles(c, editable ? geCheckBox : geViewCheckBox);
}

// Watches the viewports instead of the frame because moving the splitter or showing a scroll bar
// changes their size too. The event is passed on, so the views still handle their own resize.
bool TfraSecResource::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == lstResource->viewport())
            fitListColumns();
        else if (watched == grdGrant->viewport())
            fitGridColumns();
    }
    return QFrame::eventFilter(watched, event);
}

// The second column takes what the first leaves, less 20 pixels. With a viewport of 400 and a
// first column of 150 it becomes 230. A result of zero or less keeps the old width.
void TfraSecResource::fitListColumns()
{
    const int width = lstResource->viewport()->width() - lstResource->columnWidth(0) - 20;
    if (width > 0)
        lstResource->setColumnWidth(1, width);
}

// The grantor column takes the rest of the width. With the starting widths the others need 175 + 3
// * 75 = 400, so a viewport of 600 gives it 180.
void TfraSecResource::fitGridColumns()
{
    int others = 0;
    for (int c : {0, 2, 3, 4})
        others += grdGrant->columnWidth(c);
    const int width = grdGrant->viewport()->width() - others - 20;
    if (width > 0)
        grdGrant->setColWidths(1, width);
}

// Replaces source, records and list together. Edits in the old records are lost, so a caller that
// wants to ask about them must do so first.
void TfraSecResource::ShowResource()
{
    Connection* db = m_host.ResourceConnection();
    if (!db)
        return;
    const WaitCursor wait;
    m_source = m_host.ResourceSource();
    // Forgetting the current record before the grid is cleared makes grdGrantSetEditText return
    // early, so emptied cells cannot be written into a record.
    m_current = -1;
    grdGrant->Clear();
    grdGrant->setRowCount(2);
    setCheckCells(false);
    std::optional<SecResourceData> data = loadSecResource(*db, m_source, rdoall->isChecked());
    if (!data) {
        // Records and list are emptied together, so no row is left that points at a record which
        // is gone. The message depends on the source mode, the abort does not.
        m_data = {};
        lstResource->clear();
        if (m_host.ResourceScriptEnv().sourceMode == smShow)
            MsgBox(u"定義情報を読み込めませんでした。"_s, MB_ICONERROR);
        throw SilentAbort();
    }
    m_data = std::move(*data);
    std::vector<TqvListItem> items;
    items.reserve(m_data.items.size());
    for (const SecurableItem& item : std::as_const(m_data.items)) {
        // Not tested for null: loadSecResource has already left out the kinds that no class in
        // this same list covers.
        const SecurableClass* cls = SecurableClassOfKind(m_source.classes, item.kindCode);
        // The last of the four sub items is the record index as text. lstResourceSelectItem reads
        // it back from position 3, so the order of the sub items must not change without it.
        items.push_back(TqvListItem{item.name,
                                    {cls->kindText, item.kindCode, item.marked ? u"1"_s : u"0"_s,
                                     QString::number(item.record)},
                                    cls->image,
                                    item.record});
    }
    // One insertion for the whole list. (BeginUpdate would keep the list from painting: the
    // window's load runs with painting off and it would restore that state.)
    lstResource->clear();
    lstResource->addItems(std::move(items));
}

// Shows the record behind the selected row. It reads NewAut, not OldAut, so edits made earlier
// reappear when the user comes back to a securable.
void TfraSecResource::lstResourceSelectItem()
{
    const int row = lstResource->Selected();
    if (row < 0)
        return;   // the grid keeps the last securable
    const int index = lstResource->item(row).subItems.value(3).toInt();
    if (index < 0 || index >= m_data.grants.size())
        return;
    const RecGrants& record = m_data.grants[index];
    const SecurableClass* cls = SecurableClassOf(m_source.classes, record.RsType);
    if (!cls)
        return;
    // Set before the cells are ticked, because an edit notice from the grid is written to the
    // record m_current names.
    m_current = index;
    // While this is set, edit notices still update the record but are not reported to the host.
    // Showing a record edited earlier would otherwise count as a new change. The flag is restored
    // on leaving the method.
    const QScopedValueRollback filling(m_filling, true);
    grdGrant->Clear();
    grdGrant->setRowCount(int(cls->permissions.size()) + 1);
    setCheckCells(true);
    // Permission k stands in row k + 1, below the header; grdGrantSetEditText subtracts the 1
    // again.
    for (int k = 0; k < cls->permissions.size(); ++k) {
        grdGrant->setCells(0, k + 1, cls->permissions[k]);
        grdGrant->setCells(1, k + 1, record.Grantor.value(k));
        const QString state = record.NewAut.value(k);
        // Ticked as a click would tick them, so a W row shows its grant too.
        if (state == kStateGrant)
            grdGrant->SetChecked(kColGrant, k + 1, true);
        else if (state == kStateGrantWithOption)
            grdGrant->SetChecked(kColWithGrant, k + 1, true);
        else if (state == kStateDeny)
            grdGrant->SetChecked(kColDeny, k + 1, true);
    }
}

// Turns a change of one check cell into a state of the whole row: the three cells are read, the
// click rule is applied, and the result goes back to the grid and the record. Other columns, the
// header row and a grid without a current record are ignored.
void TfraSecResource::grdGrantSetEditText(int col, int row, const QString& value)
{
    const int k = row - 1;
    if (col < kColGrant || col > kColDeny || m_current < 0 || m_current >= m_data.grants.size())
        return;
    RecGrants& record = m_data.grants[m_current];
    if (k < 0 || k >= record.NewAut.size())
        return;
    const GrantRow before{grdGrant->GetChecked(kColGrant, row), grdGrant->GetChecked(kColWithGrant, row),
                          grdGrant->GetChecked(kColDeny, row)};
    const GrantRow after = applyGrantCell(before, col, value == u"1"_s);
    // All three cells are written back, since a click on one may change the others.
    grdGrant->setCells(kColGrant, row, after.grant ? u"1"_s : QString());
    grdGrant->setCells(kColWithGrant, row, after.withGrant ? u"1"_s : QString());
    grdGrant->setCells(kColDeny, row, after.deny ? u"1"_s : QString());
    // SetGrantState stands first in the condition on purpose: it stores the state, and behind the
    // m_filling test it would be skipped during a fill.
    if (SetGrantState(record, k, GrantRowState(after)) && !m_filling)
        m_host.ResourceModified();
}

// Takes the records with their edits and the source of the last ShowResource, while principal,
// database and env are asked from the host at the time of the call. Statements are appended; what
// S already holds stays.
void TfraSecResource::GetSourceGrant(QStringList& S) const
{
    S << grantStatements(m_data.grants, m_source.classes, m_host.ResourcePrincipal(), m_host.ResourceHeadDatabase(),
                         m_host.ResourceScriptEnv());
}
