/*
 * Compares the objects of two places, each given by a connection, a database and a schema, and
 * lists them with their result. Picking a connection sets that side's form, OwnerForm for side 1
 * and FOwnerForm2 for side 2, and the later steps read these forms together with the boxes.
 * btnExecClick checks the input, then CompareObjects reads both key lists and starts
 * runComparison, which fetches scripts through a lambda and hands rows back to addRows in batches.
 * openRows later works from the list items alone and the boxes, so the sub-item order set in
 * listItemOf must match what it reads.
 */
#include "operations/fcomp.h"

#include "controls/qvcomctrls.h"
#include "controls/qvimagelist.h"
#include "controls/qvstdctl.h"
#include "controls/selectionloop.h"
#include "core/qvsub.h"
#include "core/qvsub_objtype.h"
#include "core/qvsub_options.h"
#include "core/widgets/qvhhelp.h"
#include "core/widgets/qvsub_cancel.h"
#include "core/widgets/qvsub_error.h"
#include "core/widgets/qvsub_msg.h"
#include "operations/fcomp_load.h"
#include "operations/listexport.h"
#include "operations/scriptout.h"
#include "platform/text/textcodec.h"
#include "shell/dsqlserver.h"
#include "shell/fmain.h"
#include "shell/fobject.h"
#include "sqleditor/connboxes.h"
#include "sqleditor/windowsize.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCompareHelpContext = 50600;
constexpr int kCompareImage = 135;
constexpr int kExecImage = 28;
constexpr int kExitImage = 42;
// Counted from 1, so openRows subtracts 1 to index subItems: 5 becomes index 4, the parent.
constexpr int kParentSubItem = 5;

const QString kCompareSizeKey = QStringLiteral("GUI\\COMP");

// The schema box: its items are read when it drops down.
class SchemaBox final : public TqvComboBox {
public:
    using TqvComboBox::TqvComboBox;
    std::function<void()> onDropDown;
    void showPopup() override
    {
        // The handler runs before the popup opens, so the list shows the items it has just filled
        // in. The test is needed because calling an empty std::function throws.
        if (onDropDown)
            onDropDown();
        TqvComboBox::showPopup();
    }
};

TqvListItem listItemOf(CompareRow&& row)
{
    TqvListItem item;
    item.caption = std::move(row.name);
    // openRows reads these by position: 1 is the schema, 3 the result and 4 the parent. Changing
    // the order here means changing it there and in the column titles.
    item.subItems = {row.database, row.schema, row.typeName, row.result, row.parent};
    item.imageIndex = row.image;
    item.toolTip = std::move(row.toolTip);
    return item;
}

} // namespace

TfrmComp::TfrmComp(TfrmObject& AOwner) : TqvForm(AOwner)
{
    setObjectName(u"frmComp"_s);
    // Closing the window also destroys it, so the pointer returned by ShowWindow must not be
    // deleted or kept past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    SetHelpContext(this, kCompareHelpContext);
    setWindowTitle(u"オブジェクト比較"_s);
    createActions();
    createLayout();
    connectSignals();
    resize(880, 552);
    FormCreate();
    CreateTaskButton();
    SetObjectIcon(kCompareImage);
    SetTaskCaption(AOwner.GetConnectInfo(QString(), QString(), true));
    // Both sides start on the same object list window. This is set before the boxes are filled,
    // because connectSideChange for side 1 looks at the other side's form.
    FOwnerForm2 = &AOwner;
    chkEqurl->setChecked(CompOption.Equrl);
    chkNotEqurl->setChecked(CompOption.NotEqurl);
    chkOnly1->setChecked(CompOption.Only1);
    chkOnly2->setChecked(CompOption.Only2);
    // Side 1 must be complete before side 2 is filled. While m_starting is still set,
    // cmbConnect2Change copies the database list of side 1, which would be empty in the other
    // order. The change methods are called directly, so each side is set up even if selecting its
    // entry raised no index change.
    CopyConnectionBox(mainForm(), cmbConnect1, m_forms1);
    SelectOwnerEntry(cmbConnect1, m_forms1, AOwner);
    cmbConnect1Change();
    CopyConnectionBox(mainForm(), cmbConnect2, m_forms2);
    SelectOwnerEntry(cmbConnect2, m_forms2, AOwner);
    cmbConnect2Change();
    m_starting = false;
}

TfrmComp::~TfrmComp() = default;

TfrmComp* TfrmComp::ShowWindow(TfrmObject& AOwner)
{
    auto* window = new TfrmComp(AOwner);
    window->ShowChild();
    return window;
}

// ---- construction -------------------------------------------------------------------------

void TfrmComp::createActions()
{
    actExec = new QAction(ObjectImages().icon(kExecImage), u"実行(&E)"_s, this);
    actExec->setObjectName(u"actExec"_s);
    actExec->setToolTip(u"オブジェクト比較を実行します。"_s);
    actExec->setStatusTip(u"オブジェクト比較を実行します。"_s);
    actExit = new QAction(ObjectImages().icon(kExitImage), u"終了(&X)"_s, this);
    actExit->setObjectName(u"actExit"_s);
    actExit->setToolTip(u"画面を閉じます。"_s);
    actExit->setStatusTip(u"画面を閉じます。"_s);
    popObject = new QMenu(this);
    popObject->setObjectName(u"popObject"_s);
    mnuOpen = popObject->addAction(u"開く(&O)"_s);
    mnuOpen->setObjectName(u"mnuOpen"_s);
    mnuOpen1 = popObject->addAction(u"比較先１のオブジェクトを開く"_s);
    mnuOpen1->setObjectName(u"mnuOpen1"_s);
    mnuOpen2 = popObject->addAction(u"比較先２のオブジェクトを開く"_s);
    mnuOpen2->setObjectName(u"mnuOpen2"_s);
}

QGroupBox* TfrmComp::createSide(int side)
{
    auto* group = new QGroupBox(side == 1 ? u"比較先１"_s : u"比較先２"_s, pnlComp);
    group->setObjectName(side == 1 ? u"grpComp1"_s : u"grpComp2"_s);
    auto* grid = new QGridLayout(group);
    auto* connect = new QComboBox(group);
    auto* database = new QComboBox(group);
    auto* schema = new SchemaBox(group);
    schema->setMaxVisibleItems(20);
    // Without a completer the typed schema stays as typed and is not completed from the items.
    schema->setCompleter(nullptr);
    const QString n = QString::number(side);
    connect->setObjectName(u"cmbConnect"_s + n);
    database->setObjectName(u"cmbDBName"_s + n);
    schema->setObjectName(u"cmbSchema"_s + n);
    // The side number is captured by value, since the handler runs long after createSide has
    // returned.
    schema->onDropDown = [this, side] { schemaDropDown(side); };
    grid->addWidget(new QLabel(u"接続"_s, group), 0, 0);
    grid->addWidget(connect, 0, 1);
    grid->addWidget(new QLabel(u"DB"_s, group), 1, 0);
    grid->addWidget(database, 1, 1);
    grid->addWidget(new QLabel(u"所有者"_s, group), 2, 0);
    grid->addWidget(schema, 2, 1);
    grid->setColumnStretch(1, 1);
    (side == 1 ? cmbConnect1 : cmbConnect2) = connect;
    (side == 1 ? cmbDBName1 : cmbDBName2) = database;
    (side == 1 ? cmbSchema1 : cmbSchema2) = schema;
    return group;
}

void TfrmComp::createLayout()
{
    pnlComp = new QWidget(this);
    pnlComp->setObjectName(u"pnlComp"_s);
    grpOption = new QGroupBox(u" 表示するオブジェクトの条件 "_s, pnlComp);
    grpOption->setObjectName(u"grpOption"_s);
    auto* options = new QVBoxLayout(grpOption);
    const auto check = [this, options](const QString& name, const QString& caption) {
        auto* box = new QCheckBox(caption, grpOption);
        box->setObjectName(name);
        options->addWidget(box);
        return box;
    };
    chkEqurl = check(u"chkEqurl"_s, u"内容一致"_s);
    chkNotEqurl = check(u"chkNotEqurl"_s, u"内容不一致"_s);
    chkOnly1 = check(u"chkOnly1"_s, u"比較先１にのみ存在する"_s);
    chkOnly2 = check(u"chkOnly2"_s, u"比較先２にのみ存在する"_s);
    grpComp1 = createSide(1);
    grpComp2 = createSide(2);
    auto* top = new QHBoxLayout(pnlComp);
    top->setContentsMargins(4, 4, 4, 4);
    top->addWidget(grpOption);
    top->addWidget(grpComp1, 1);
    top->addWidget(grpComp2);
    // Sends the panel's resize events through eventFilter, which works out the width of side 2
    // again.
    pnlComp->installEventFilter(this);

    pnlNewObj = new QToolBar(this);
    pnlNewObj->setObjectName(u"pnlNewObj"_s);
    pnlNewObj->addWidget(new QLabel(u"オブジェクト"_s, pnlNewObj));
    // Names and images are parallel arrays in CompPart order. typeButtons is filled by position
    // here but read by CompPart value below, so an entry out of place would make a button choose
    // another type. The order shown on the bar is set separately.
    const std::pair<QString, QString> types[] = {
        {u"btnTable"_s, u"テーブル"_s},     {u"btnIndex"_s, u"インデックス"_s},
        {u"btnView"_s, u"ビュー"_s},        {u"btnProc"_s, u"プロシージャ"_s},
        {u"btnFunc"_s, u"ファンクション"_s}, {u"btnTrigger"_s, u"トリガー"_s},
        {u"btnSynonym"_s, u"シノニム"_s},   {u"btnSequence"_s, u"シーケンス"_s},
    };
    constexpr int images[] = {kObjTable, kObjIndex, kObjView, kObjProcedure,
                              kObjFunction, kObjTrigger, kObjSynonym, kObjSequence};
    for (int i = 0; i < kCompPartCount; ++i) {
        auto* button = new QToolButton(pnlNewObj);
        button->setObjectName(types[i].first);
        button->setText(types[i].second);
        button->setToolTip(types[i].second);
        button->setCheckable(true);
        button->setIcon(ObjectImages().icon(images[i]));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        typeButtons[size_t(i)] = button;
    }
    btnSynonym = typeButtons[size_t(CompPart::Synonym)];
    btnSequence = typeButtons[size_t(CompPart::Sequence)];
    // The bar shows the sequence button before the synonym button.
    for (CompPart part : {CompPart::Table, CompPart::Index, CompPart::View, CompPart::Proc, CompPart::Func,
                          CompPart::Trigger, CompPart::Sequence, CompPart::Synonym})
        pnlNewObj->addWidget(typeButtons[size_t(part)]);

    lstComp = new TqvListView(this);
    lstComp->setObjectName(u"lstComp"_s);
    lstComp->setColumns({{u"オブジェクト名"_s, 200}, {u"データベース"_s, 120}, {u"スキーマ"_s, 120},
                         {u"タイプ"_s, 120}, {u"比較結果"_s, 120}});
    lstComp->header()->setStretchLastSection(true);
    lstComp->setReadOnly(true);
    lstComp->setSelectionMode(QAbstractItemView::SingleSelection);
    lstComp->setSelectionBehavior(QAbstractItemView::SelectRows);
    QList<QIcon> icons;
    // The images are copied whole and in order, so the image number of a CompareRow can serve as
    // the index here without translation.
    for (int i = 0; i < ObjectImages().count(); ++i)
        icons.append(ObjectImages().icon(i));
    lstComp->setImageList(icons);
    lstComp->setContextMenuPolicy(Qt::CustomContextMenu);

    tolCmd = new QToolBar(this);
    tolCmd->setObjectName(u"tolCmd"_s);
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    tolCmd->addAction(actExec);
    tolCmd->widgetForAction(actExec)->setObjectName(u"btnExec"_s);
    // The parent object under sub-item 5 stays in the list: five columns leave it.
    m_output = new TListExport(this, *lstComp, 5, u"OBJECTCOMP"_s);
    m_output->addTo(tolCmd);
    tolCmd->addAction(actExit);
    tolCmd->widgetForAction(actExit)->setObjectName(u"btnExit"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tolCmd);
    layout->addWidget(pnlComp);
    layout->addWidget(pnlNewObj);
    layout->addWidget(lstComp, 1);
}

void TfrmComp::connectSignals()
{
    connect(actExec, &QAction::triggered, this, [this] { btnExecClick(); });
    connect(actExit, &QAction::triggered, this, [this] { btnExitClick(); });
    connect(cmbConnect1, &QComboBox::currentIndexChanged, this, [this] { cmbConnect1Change(); });
    connect(cmbConnect2, &QComboBox::currentIndexChanged, this, [this] { cmbConnect2Change(); });
    connect(mnuOpen, &QAction::triggered, this, [this] { mnuOpenClick(); });
    connect(mnuOpen1, &QAction::triggered, this, [this] { mnuOpen1Click(); });
    connect(mnuOpen2, &QAction::triggered, this, [this] { mnuOpen2Click(); });
    // popObjectPopup runs first, so the menu opens with its items already enabled or disabled for
    // the current selection.
    connect(lstComp, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        popObjectPopup();
        popObject->popup(lstComp->viewport()->mapToGlobal(pos));
    });
    connect(lstComp, &QAbstractItemView::doubleClicked, this, [this] { mnuOpenClick(); });
}

void TfrmComp::showEvent(QShowEvent* event)
{
    TqvForm::showEvent(event);
    // The steps below run on the first show only; later size changes come in through eventFilter.
    if (m_shown)
        return;
    m_shown = true;
    for (QAction* action : tolCmd->actions())
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(78);
    pnlCompResize();
}

bool TfrmComp::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed: it still goes on to the base class, so the panel lays itself out
    // as usual.
    if (watched == pnlComp && event->type() == QEvent::Resize)
        pnlCompResize();
    return TqvForm::eventFilter(watched, event);
}

void TfrmComp::pnlCompResize()
{
    // Side 2 gets half of what the filter group leaves; side 1 stretches over the rest.
    const int half = (pnlComp->contentsRect().width() - grpOption->width()) / 2;
    // A panel 880 wide with a filter group of 200 gives side 2 a width of 340. If the group is
    // wider than the panel the half is negative, and the clamp makes it 0.
    grpComp2->setFixedWidth(std::max(0, half));
}

// ---- the two sides --------------------------------------------------------------------------

void TfrmComp::connectSideChange(int side)
{
    QComboBox* box = side == 1 ? cmbConnect1 : cmbConnect2;
    if (box->currentIndex() < 0)
        return;
    TfrmObject* form = SelectedConnection(box, side == 1 ? m_forms1 : m_forms2);
    if (!form)
        return;
    // The other side's form counts only when its box has a selection. During construction side 1
    // is set up while the box of side 2 is still empty, so the two type buttons are first adjusted
    // when side 2 follows.
    TfrmObject* other = side == 1 ? FOwnerForm2.data() : OwnerForm();
    QComboBox* otherBox = side == 1 ? cmbConnect2 : cmbConnect1;
    if (otherBox->currentIndex() >= 0 && other) {
        // A disabled button keeps its state: a type left down still takes part.
        btnSynonym->setEnabled(form->DBVer() >= 9 || other->DBVer() >= 9);
        // One qualifying side is enough. Version 10 against a non-Azure 11 enables the button; 10
        // against an Azure 11 does not, as neither half of the condition holds.
        btnSequence->setEnabled((form->DBVer() >= 11 && !form->IsAzure()) || (other->DBVer() >= 11 && !other->IsAzure()));
    }
    // The form is stored before the database box is filled, because the test below compares the
    // new form with OwnerForm. Side 2 is kept in a guarded pointer, which its users check for
    // null.
    if (side == 1)
        SetOwnerForm(form);
    else
        FOwnerForm2 = form;
    QComboBox* databases = side == 1 ? cmbDBName1 : cmbDBName2;
    if (m_starting && side == 2 && form == OwnerForm()) {
        // Both sides start on one connection: side 2 takes side 1's list rather than reading
        // it again (and telling a failed read twice).
        const QSignalBlocker quiet(databases);
        databases->clear();
        for (int i = 0; i < cmbDBName1->count(); ++i)
            databases->addItem(cmbDBName1->itemText(i));
        // If the form's database is not in the list, findText returns -1 and the box is left
        // without a selection.
        databases->setCurrentIndex(databases->findText(form->g_DataBase, Qt::MatchExactly));
        databases->setEnabled(!form->IsAzure());
    } else {
        FillDatabaseBox(databases, *form);
    }
    (side == 1 ? cmbSchema1 : cmbSchema2)->setCurrentText(AllSchemasText());
}

void TfrmComp::cmbConnect1Change()
{
    connectSideChange(1);
}

void TfrmComp::cmbConnect2Change()
{
    connectSideChange(2);
}

void TfrmComp::schemaDropDown(int side)
{
    TfrmObject* form = side == 1 ? OwnerForm() : FOwnerForm2.data();
    TqvComboBox* box = side == 1 ? cmbSchema1 : cmbSchema2;
    if (!form)
        return;
    // Refilling the box clears its text, so the text is kept here and put back at the end, even
    // when it is not among the schemas read.
    const QString typed = box->currentText();
    QStringList schemas;
    // A failed read is reported and caught here, so it does not escape into showPopup. The box
    // then still gets the entry for all schemas, and the drop-down goes on.
    try {
        form->GetUser(schemas, (side == 1 ? cmbDBName1 : cmbDBName2)->currentText(), false);
    } catch (const std::exception& e) {
        MsgBox(ReadFailureMessage(e, u"データベース %1 のスキーマ一覧を読み込めませんでした。"_s.arg(
                                         (side == 1 ? cmbDBName1 : cmbDBName2)->currentText())),
               MB_ICONERROR);
    }
    schemas.prepend(AllSchemasText());
    // Clearing and refilling would otherwise send change signals for a selection the user did not
    // make.
    const QSignalBlocker quiet(box);
    box->clear();
    box->addItems(schemas);
    box->setCurrentText(typed);
}

void TfrmComp::cmbSchema1DropDown()
{
    schemaDropDown(1);
}

void TfrmComp::cmbSchema2DropDown()
{
    schemaDropDown(2);
}

void TfrmComp::DBChange(QObject* Sender)
{
    Q_UNUSED(Sender);
    // Both results are stored before the test so that both boxes are handled. Written inside the
    // condition, a false first call would skip the second.
    const bool keep1 = KeepConnectionEntry(mainForm(), cmbConnect1, m_forms1);
    const bool keep2 = KeepConnectionEntry(mainForm(), cmbConnect2, m_forms2);
    // Losing the connection of either side closes the window. The timer is bound to this object,
    // so its call is dropped if the window has been destroyed by then.
    if (!keep1 || !keep2) {
        // The window closes after the broadcast that got here has walked the child windows.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

// ---- start and run -------------------------------------------------------------------------

void TfrmComp::btnExecClick()
{
    // The checks run from the filters to the places and stop at the first failure, putting the
    // focus on the control to correct. CompareObjects starts only when all of them pass.
    if (!chkEqurl->isChecked() && !chkNotEqurl->isChecked() && !chkOnly1->isChecked() && !chkOnly2->isChecked()) {
        MsgBox(u"表示するオブジェクト条件を指定して下さい。"_s, MB_ICONWARNING);
        chkEqurl->setFocus();
        return;
    }
    if (cmbSchema1->currentText().trimmed().isEmpty()) {
        MsgBox(u"比較先１のスキーマを指定して下さい。"_s, MB_ICONWARNING);
        cmbSchema1->setFocus();
        return;
    }
    if (cmbSchema2->currentText().trimmed().isEmpty()) {
        MsgBox(u"比較先２のスキーマを指定して下さい。"_s, MB_ICONWARNING);
        cmbSchema2->setFocus();
        return;
    }
    // Two logons with one label (their entries told apart by a number) reach one place.
    const auto label = [](const TfrmObject* form) {
        return form ? form->GetConnectInfo(QString(), QString(), true) : QString();
    };
    // Label, database and schema must all match for the run to be refused, so comparing two
    // schemas of one database is allowed.
    if (label(SelectedConnection(cmbConnect1, m_forms1)) == label(SelectedConnection(cmbConnect2, m_forms2))
        && cmbDBName1->currentText() == cmbDBName2->currentText()
        && cmbSchema1->currentText() == cmbSchema2->currentText()) {
        MsgBox(u"比較先が同一の場所を示しています。"_s, MB_ICONWARNING);
        cmbSchema1->setFocus();
        return;
    }
    RunUserAction([this] { CompareObjects(); }, windowTitle());
}

void TfrmComp::btnExitClick()
{
    close();
}

CompParts TfrmComp::buttonParts() const
{
    CompParts parts{};
    for (int i = 0; i < kCompPartCount; ++i)
        parts[size_t(i)] = typeButtons[size_t(i)]->isChecked();
    return parts;
}

QString TfrmComp::SetObjectSQL(int side) const
{
    const TfrmObject* form = side == 1 ? OwnerForm() : FOwnerForm2.data();
    CompareQueryInput in;
    // The default ServerKind only covers a null form; CompareObjects tests both forms before it
    // asks for the SQL.
    in.server = form ? form->serverKind() : ServerKind{};
    in.database = (side == 1 ? cmbDBName1 : cmbDBName2)->currentText();
    in.schema = (side == 1 ? cmbSchema1 : cmbSchema2)->currentText();
    in.parts = buttonParts();
    in.showSysObj = Option.ShowSysObj;
    in.side = side;
    in.useLowerName = Option.UseLowerName;
    return compareObjectsText(in);
}

void TfrmComp::addRows(std::vector<CompareRow>&& rows)
{
    std::vector<TqvListItem> items;
    items.reserve(rows.size());
    for (CompareRow& row : rows)
        items.push_back(listItemOf(std::move(row)));
    lstComp->addItems(std::move(items));
    // Each batch scrolls the list to its last row, so the newest results stay in view during the
    // run.
    lstComp->scrollTo(lstComp->model()->index(lstComp->count() - 1, 0));
}

void TfrmComp::CompareObjects()
{
    // The filters are stored before anything can stop the run. The constructor reads CompOption,
    // so the next window opens with these choices.
    CompOption.Equrl = chkEqurl->isChecked();
    CompOption.NotEqurl = chkNotEqurl->isChecked();
    CompOption.Only1 = chkOnly1->isChecked();
    CompOption.Only2 = chkOnly2->isChecked();
    TfrmObject* form1 = OwnerForm();
    TfrmObject* form2 = FOwnerForm2.data();
    if (!form1 || !form2)
        return;
    const QString sql1 = SetObjectSQL(1);
    const QString sql2 = SetObjectSQL(2);
    CompareRunInput in;
    in.side1 = {cmbDBName1->currentText(), cmbSchema1->currentText()};
    in.side2 = {cmbDBName2->currentText(), cmbSchema2->currentText()};
    in.filters = {chkEqurl->isChecked(), chkNotEqurl->isChecked(), chkOnly1->isChecked(), chkOnly2->isChecked()};
    // This one flag goes to both key reads and both script environments, so the two sides are
    // always read and written under the same schema rule.
    const bool twoSchemas = twoSpecificSchemas(in.side1.schema, in.side2.schema);

    const CancelScope busy;
    // The destructor puts the default message back on every way out, including the early returns
    // below and an exception from a read.
    struct DefaultMessage {
        TfrmMain& main;
        ~DefaultMessage() { main.SetDefMessage(); }
    } restore{mainForm()};
    mainForm().SetMessage(u" 比較中... [ESC]キーを押すと処理を中断します。"_s);
    const auto cancelled = [] { return pollCancel(); };
    // When a key read gives no value the method returns here, before the list is cleared, so the
    // results of the previous run stay visible.
    auto keys1 = readCompareKeys(form1->dmSQLServer()->Connection(), sql1, twoSchemas, cancelled);
    if (!keys1)
        return;
    auto keys2 = readCompareKeys(form2->dmSQLServer()->Connection(), sql2, twoSchemas, cancelled);
    if (!keys2)
        return;
    in.keys1 = std::move(*keys1);
    in.keys2 = std::move(*keys2);

    const bool databasesDiffer = in.side1.database != in.side2.database;
    const ScriptEnv env1 = compareScriptEnv(ListScriptEnv(*form1), databasesDiffer, twoSchemas);
    const ScriptEnv env2 = compareScriptEnv(ListScriptEnv(*form2), databasesDiffer, twoSchemas);
    // The guarded pointers turn null if a connection window is destroyed while the run goes on.
    // The lambda looks at them for each request and answers with a reason instead of using a dead
    // form.
    const QPointer<TfrmObject> side1 = form1;
    const QPointer<TfrmObject> side2 = form2;
    // Produces one script for runComparison. Each result other than a complete text returns false
    // with a reason, and the order matters: a failure is told with the writer's own reason before
    // the missing and empty cases are looked at. The environment follows the side, so each script
    // is written with the settings of its own connection.
    const auto script = [&](const CompareScriptRequest& r) -> CompareScript {
        TfrmObject* form = r.side == 1 ? side1.data() : side2.data();
        if (!form)
            return {false, {}, u"接続が閉じられました。"_s};
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        const ScriptRequest request{r.database, r.schema, r.name, {}, {}, r.parent};
        const ScriptWriteResult written = OutputScript(form->dmSQLServer()->Connection(), r.side == 1 ? env1 : env2,
                                                       r.objectType, request, ScriptStream{&buffer, true}, false);
        if (written.status == ScriptWriteStatus::Failed)
            return {false, {}, written.reason};
        // A definition with a part the server would not describe cannot be judged equal.
        if (!written.leftOut.isEmpty())
            return {false, {}, written.leftOut.join(u'\n')};
        if (written.status == ScriptWriteStatus::Missing)
            return {false, {}, u"%1 が見つかりません。"_s.arg(r.name)};
        // An empty script is treated as a failure, so it neither reaches the decode below nor
        // counts as a text to compare.
        if (buffer.data().isEmpty())
            return {false, {}, u"スクリプトが空です。"_s};
        return {true, TextCodec::of(TextEncoding::Utf16LE).decode(buffer.data()), {}};
    };
    // Cleared only now, with both key lists in hand. From here on rows arrive in batches through
    // addRows, and a cancelled run keeps those already added but shows no closing message.
    lstComp->clear();
    const CompareRunResult result =
        runComparison(in, script, cancelled, [this](std::vector<CompareRow>&& rows) { addRows(std::move(rows)); });
    if (!result.cancelled)
        MsgBox(u"オブジェクト比較を終了しました。"_s, MB_ICONINFORMATION);
}

// ---- opening objects ------------------------------------------------------------------------

void TfrmComp::popObjectPopup()
{
    // With nothing selected all three items are disabled; openRows repeats the test because a
    // double click reaches it without this menu.
    const bool any = !lstComp->selectedRows().isEmpty();
    mnuOpen->setEnabled(any);
    mnuOpen1->setEnabled(any);
    mnuOpen2->setEnabled(any);
}

void TfrmComp::mnuOpenClick()
{
    openRows(true, true);
}

void TfrmComp::mnuOpen1Click()
{
    openRows(true, false);
}

void TfrmComp::mnuOpen2Click()
{
    openRows(false, true);
}

void TfrmComp::openRows(bool side1, bool side2)
{
    if (lstComp->selectedRows().isEmpty())
        return;
    TqvListSelection selection(*lstComp);
    ListLoopScope loop(*lstComp);
    // When both sides name their own schema, a row's single schema cannot stand for both. With dbo
    // on side 1 and sales on side 2, the row Orders opens dbo.Orders and sales.Orders. Otherwise
    // the schema is taken from the row.
    const bool twoSchemas = twoSpecificSchemas(cmbSchema1->currentText(), cmbSchema2->currentText());
    const auto open = [&](int side, const TqvListItem& item) {
        TfrmObject* form = side == 1 ? OwnerForm() : FOwnerForm2.data();
        if (!form)
            return;
        const QString database = (side == 1 ? cmbDBName1 : cmbDBName2)->currentText();
        const QString schema = twoSchemas ? (side == 1 ? cmbSchema1 : cmbSchema2)->currentText() : item.subItems.value(1);
        const QString parent = item.subItems.value(kParentSubItem - 1);
        // The image number is passed as the object type, so a row's image has to be the one
        // belonging to its type.
        form->OpenObject(item.imageIndex, database, schema, item.caption, Option.OpenMode, false, 0, parent);
        mainForm().RecentObjectCheck(form, item.imageIndex, database, schema, item.caption, parent);
    };
    walkSelection(selection, ListLoopScope::cancelFn(), loop.progressFn(), [&](int row) {
        const TqvListItem item = lstComp->item(row);
        const QString result = item.subItems.value(3);
        // Equal and different objects exist on both sides, so either side may be opened. A row
        // found only on side 2 opens nothing through mnuOpen1Click, as there is no such object on
        // side 1.
        const bool paired = result == CompareEqualText() || result == CompareDifferText();
        if (side1 && (paired || result == CompareOnly1Text()))
            open(1, item);
        if (side2 && (paired || result == CompareOnly2Text()))
            open(2, item);
        return StepResult::Done;
    });
}

// ---- layout kept in the settings ----------------------------------------------------------

void TfrmComp::LoadWindowSize()
{
    // Loading and saving share one key; if they differed, the saved size would not be found again.
    LoadNormalWindowSize(*this, kCompareSizeKey);
}

void TfrmComp::SaveWindowSize()
{
    SaveNormalWindowSize(*this, kCompareSizeKey);
}

void InstallCompareWindow(TfrmMain& main)
{
    main.SetWindowOpener(u"actViewComp"_s, [](QWidget* currentForm) {
        // The cast gives null when the current window is not an object list, and the command then
        // does nothing.
        if (auto* owner = qobject_cast<TfrmObject*>(currentForm))
            TfrmComp::ShowWindow(*owner);
    });
}
